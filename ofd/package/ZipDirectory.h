// The central directory of a zip archive opened for reading, read by the
// project's own code: one read of the archive's tail (end record, Zip64
// locator and end record), one read of the whole directory, and the entries
// kept as one compact table with their names in one block. Nothing is
// allocated per entry and no date is converted; names are found through a
// hash table of their stored bytes.
//
// The bytes are hostile input. Every offset and size is checked against the
// stream's size without overflow; the directory must lie inside the archive
// and before its end record, its records must fill it exactly, the entry
// count is bounded by what the directory can hold, and names are bounded in
// length. What fails gives a sentence saying why. Entry data is checked when
// the entry is opened (ZipLocateEntryData), so that one bad entry does not
// close the whole package, as with other zip readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ofd/package/IFileStream.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

// Bounds on what a directory may hold; beyond them the archive is refused.
constexpr uint64_t kZipMaxEntries = uint64_t{1} << 22;
constexpr uint64_t kZipMaxDirectoryBytes = uint64_t{1} << 30;
constexpr size_t kZipMaxNameBytes = 4096;

// General purpose flags that matter to a reader.
constexpr uint16_t kZipFlagEncrypted = 0x0001;
constexpr uint16_t kZipFlagStrongEncryption = 0x0040;

// One entry of the directory. record is what the archive layer hands out
// (its index and its size as far as it can be true); it comes first, so a
// record's address is its entry's.
struct ZipDirEntry {
    ZipEntryRecord record;
    uint64_t localOffset;     // of its local header, from the archive's start
    uint64_t compressedSize;  // stored bytes
    uint64_t size;            // declared uncompressed size
    uint32_t nameAt;          // offset of the name in ZipDirectory::names
    uint32_t crc;
    uint16_t nameLength;
    uint16_t method;
    uint16_t flags;
};

struct ZipDirectory {
    std::vector<ZipDirEntry> entries;
    // Every stored name followed by a NUL, in entry order; a NUL inside a
    // stored name is kept as a blank, as libzip reads it.
    std::string names;
    // Open addressing over the stored names: entry index + 1, 0 for a free
    // slot; a power of two long. Only the first of several entries of one
    // name is entered.
    std::vector<uint32_t> slots;
    bool duplicateNames = false;
    // Bytes of the stream before the archive's start: a prefix some
    // producers write without counting it in the offsets.
    FileSize base = 0;
    // Where the central directory starts (archive offsets): entry data ends
    // before it.
    uint64_t directoryOffset = 0;
    // The stream's size after base.
    uint64_t archiveSize = 0;

    std::string_view NameOf(size_t index) const {
        const ZipDirEntry& e = entries[index];
        return std::string_view(names.data() + e.nameAt, e.nameLength);
    }
};

// Reads the directory of the archive in stream. False with error set (a
// sentence) when the bytes are no zip archive or its directory is damaged;
// directory is then unspecified.
bool ReadZipDirectory(IFileStream* stream, ZipDirectory& directory, std::string& error);

// The first entry stored under exactly these bytes; -1 when none is.
int64_t FindZipEntry(const ZipDirectory& directory, std::string_view stored);

// The size of an entry as far as it can be true: the declared size, never
// more than a stored entry's stored bytes or than deflate's largest
// expansion of a compressed one.
uint64_t BoundedZipEntrySize(uint64_t declared, uint64_t compressed, bool plainStored);

// Where the data of entry index starts (archive offset), read from its local
// header, after checking that the header and the data lie inside the archive
// before the central directory and that no other entry's header lies inside
// them. sortedOffsets: every entry's local header offset, sorted (see
// SortedZipOffsets). False with error set otherwise.
bool ZipLocateEntryData(IFileStream* stream, const ZipDirectory& directory,
                        const std::vector<uint64_t>& sortedOffsets, size_t index,
                        uint64_t& dataOffset, std::string& error);

// Every entry's local header offset, sorted.
std::vector<uint64_t> SortedZipOffsets(const ZipDirectory& directory);

}  // namespace XK
