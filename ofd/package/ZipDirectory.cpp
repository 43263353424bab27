#include "ofd/package/ZipDirectory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "ofd/package/EntryDeflate.h"

namespace XK {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;

constexpr size_t kEndBytes = 22;
constexpr size_t kLocatorBytes = 20;
constexpr size_t kZip64EndBytes = 56;
constexpr size_t kCentralBytes = 46;
constexpr size_t kLocalBytes = 30;
constexpr size_t kMaxComment = 0xFFFF;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

// Whether [offset, offset + length) lies inside [0, limit), without
// overflow.
bool Inside(uint64_t offset, uint64_t length, uint64_t limit) {
    return offset <= limit && length <= limit - offset;
}

// What the end record (and a Zip64 end record) say about the directory.
struct DirectoryPlace {
    uint64_t entries = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
    // Where the records after the directory start (the Zip64 end record or
    // the end record), as stream offsets: the directory must end before.
    uint64_t limit = 0;
    bool zip64 = false;
};

// Reads the 4-byte signature at a stream offset.
bool SignatureAt(IFileStream* stream, uint64_t at, uint64_t streamSize, uint32_t signature) {
    uint8_t bytes[4];
    return Inside(at, 4, streamSize) &&
           ReadExact(stream, bytes, static_cast<FileSize>(at), 4) && Le32(bytes) == signature;
}

// The place of the directory from the end record at endAt (a stream
// offset) and its bytes, and from the Zip64 records when the locator is
// there. False with error set when they are damaged.
bool ReadEnd(IFileStream* stream, uint64_t streamSize, uint64_t endAt, const uint8_t* end,
                  DirectoryPlace& place, std::string& error) {
    uint32_t disk = Le16(end + 4);
    uint32_t directoryDisk = Le16(end + 6);
    uint64_t entriesHere = Le16(end + 8);
    place.entries = Le16(end + 10);
    place.size = Le32(end + 12);
    place.offset = Le32(end + 16);
    place.limit = endAt;

    uint8_t locator[kLocatorBytes];
    if (endAt >= kLocatorBytes &&
        ReadExact(stream, locator, static_cast<FileSize>(endAt - kLocatorBytes), kLocatorBytes) &&
        Le32(locator) == kZip64LocatorSignature) {
        // The locator names the Zip64 end record; when a prefix moved the
        // archive, the record is the one right before the locator.
        const uint64_t locatorAt = endAt - kLocatorBytes;
        uint64_t recordAt = Le64(locator + 8);
        if (Le32(locator + 16) > 1) {
            error = "the archive spans several disks";
            return false;
        }
        if (!Inside(recordAt, kZip64EndBytes, locatorAt) ||
            !SignatureAt(stream, recordAt, streamSize, kZip64EndSignature)) {
            if (locatorAt < kZip64EndBytes ||
                !SignatureAt(stream, locatorAt - kZip64EndBytes, streamSize, kZip64EndSignature)) {
                error = "the Zip64 end record is not where its locator says";
                return false;
            }
            recordAt = locatorAt - kZip64EndBytes;
        }
        uint8_t record[kZip64EndBytes];
        if (!ReadExact(stream, record, static_cast<FileSize>(recordAt), kZip64EndBytes)) {
            error = "the Zip64 end record cannot be read";
            return false;
        }
        const uint64_t entries64 = Le64(record + 32);
        const uint64_t size64 = Le64(record + 40);
        const uint64_t offset64 = Le64(record + 48);
        // A value the end record holds in full must agree with the Zip64
        // one.
        if ((place.entries != 0xFFFF && place.entries != entries64) ||
            (place.size != 0xFFFFFFFF && place.size != size64) ||
            (place.offset != 0xFFFFFFFF && place.offset != offset64)) {
            error = "the end record and the Zip64 end record disagree";
            return false;
        }
        disk = Le32(record + 16);
        directoryDisk = Le32(record + 20);
        entriesHere = Le64(record + 24);
        place.entries = entries64;
        place.size = size64;
        place.offset = offset64;
        place.limit = recordAt;
        place.zip64 = true;
    }
    if (disk != 0 || directoryDisk != 0 || entriesHere != place.entries) {
        error = "the archive spans several disks";
        return false;
    }
    return true;
}

// The hash of the name table: the standard library's hash of the bytes.
size_t NameHash(std::string_view name) { return std::hash<std::string_view>{}(name); }

// Enters every entry's name in the hash table, the first of a name only.
void BuildNameTable(ZipDirectory& directory) {
    size_t capacity = 16;
    while (capacity < directory.entries.size() * 2) capacity <<= 1;
    directory.slots.assign(capacity, 0);
    const size_t mask = capacity - 1;
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        const std::string_view name = directory.NameOf(i);
        for (size_t slot = NameHash(name) & mask;; slot = (slot + 1) & mask) {
            const uint32_t held = directory.slots[slot];
            if (held == 0) {
                directory.slots[slot] = static_cast<uint32_t>(i + 1);
                break;
            }
            if (directory.NameOf(held - 1) == name) {
                directory.duplicateNames = true;
                break;
            }
        }
    }
}

// The Zip64 values an entry's saturated fields stand for, from its extra
// field 0x0001 (in the order size, compressed size, offset, disk: each only
// when its field is saturated). A field area that ends in padding shorter
// than a field header is accepted, as other readers accept it.
bool ApplyZip64Extra(const uint8_t* extra, size_t length, ZipDirEntry& entry, bool needSize,
                     bool needCompressed, bool needOffset, std::string& error) {
    if (!needSize && !needCompressed && !needOffset) return true;
    for (size_t at = 0; at + 4 <= length;) {
        const uint16_t id = Le16(extra + at);
        const size_t fieldLength = Le16(extra + at + 2);
        at += 4;
        if (fieldLength > length - at) break;
        if (id == 0x0001) {
            const uint8_t* p = extra + at;
            size_t left = fieldLength;
            auto take = [&](uint64_t& value) {
                if (left < 8) return false;
                value = Le64(p);
                p += 8;
                left -= 8;
                return true;
            };
            if ((needSize && !take(entry.size)) || (needCompressed && !take(entry.compressedSize)) ||
                (needOffset && !take(entry.localOffset))) {
                error = "a Zip64 extra field lacks a value its entry needs";
                return false;
            }
            return true;
        }
        at += fieldLength;
    }
    error = "an entry needs a Zip64 extra field and has none";
    return false;
}

// Parses the directory's bytes into entries and names. place.entries is the
// count the end record gives.
bool ParseDirectory(const std::vector<uint8_t>& bytes, const DirectoryPlace& place,
                    ZipDirectory& directory, std::string& error) {
    directory.entries.clear();
    directory.names.clear();
    // No more entries than the directory can hold; the count of a large
    // directory written without Zip64 may have wrapped at 65,536.
    directory.entries.reserve(static_cast<size_t>(std::min<uint64_t>(place.entries, bytes.size() / kCentralBytes)));
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kCentralBytes || Le32(bytes.data() + at) != kCentralSignature) {
            error = "the central directory holds something that is no entry record";
            return false;
        }
        if (directory.entries.size() >= kZipMaxEntries) {
            error = "the archive has more entries than this reader takes";
            return false;
        }
        const uint8_t* r = bytes.data() + at;
        const size_t nameLength = Le16(r + 28);
        const size_t extraLength = Le16(r + 30);
        const size_t commentLength = Le16(r + 32);
        const size_t recordLength = kCentralBytes + nameLength + extraLength + commentLength;
        if (recordLength > bytes.size() - at) {
            error = "an entry record runs past the end of the central directory";
            return false;
        }
        const char* name = reinterpret_cast<const char*>(r + kCentralBytes);
        if (nameLength > kZipMaxNameBytes) {
            error = "an entry name is longer than " + std::to_string(kZipMaxNameBytes) + " bytes";
            return false;
        }
        ZipDirEntry entry{};
        entry.record.index = directory.entries.size();
        entry.flags = Le16(r + 8);
        entry.method = Le16(r + 10);
        entry.crc = Le32(r + 16);
        entry.compressedSize = Le32(r + 20);
        entry.size = Le32(r + 24);
        entry.localOffset = Le32(r + 42);
        if (!ApplyZip64Extra(r + kCentralBytes + nameLength, extraLength, entry,
                             entry.size == 0xFFFFFFFF, entry.compressedSize == 0xFFFFFFFF,
                             entry.localOffset == 0xFFFFFFFF, error))
            return false;
        entry.nameAt = static_cast<uint32_t>(directory.names.size());
        entry.nameLength = static_cast<uint16_t>(nameLength);
        // A NUL inside a name becomes a blank, as libzip reads it, so that
        // every name is one C string.
        const size_t nameAt = directory.names.size();
        directory.names.append(name, nameLength);
        std::replace(directory.names.begin() + static_cast<std::ptrdiff_t>(nameAt), directory.names.end(), '\0', ' ');
        directory.names.push_back('\0');
        const bool plainStored = entry.method == 0 && !(entry.flags & kZipFlagEncrypted);
        entry.record.size = BoundedZipEntrySize(entry.size, entry.compressedSize, plainStored);
        directory.entries.push_back(entry);
        at += recordLength;
    }
    const uint64_t found = directory.entries.size();
    // A count written without Zip64 keeps only its low 16 bits.
    if (found != place.entries && (place.zip64 || (found & 0xFFFF) != place.entries)) {
        error = "the end record's entry count (" + std::to_string(place.entries) + ") is not the directory's (" +
                std::to_string(found) + ")";
        return false;
    }
    return true;
}

}  // namespace

uint64_t BoundedZipEntrySize(uint64_t declared, uint64_t compressed, bool plainStored) {
    constexpr uint64_t kLargestRatio = InflateLimits{}.ratio;
    const uint64_t bound = plainStored ? compressed
                           : compressed > (UINT64_MAX - 64) / kLargestRatio ? UINT64_MAX
                                                                            : compressed * kLargestRatio + 64;
    return std::min(declared, bound);
}

bool ReadZipDirectory(IFileStream* stream, ZipDirectory& directory, std::string& error) {
    directory = ZipDirectory();
    const FileSize streamSize = stream ? stream->GetSize() : 0;
    if (streamSize < static_cast<FileSize>(kEndBytes)) {
        error = "too short for a zip archive";
        return false;
    }
    const auto size = static_cast<uint64_t>(streamSize);
    const uint64_t tailAt = size > kEndBytes + kMaxComment ? size - (kEndBytes + kMaxComment) : 0;
    std::vector<uint8_t> tail(static_cast<size_t>(size - tailAt));
    if (!ReadExact(stream, tail.data(), static_cast<FileSize>(tailAt), tail.size())) {
        error = "the end of the archive cannot be read";
        return false;
    }

    // The end record nearest the end whose directory is where it says (or
    // where a prefix moved it): a comment or stored data may hold the bytes
    // of another end record.
    error = "no end of central directory record";
    for (size_t at = tail.size() - kEndBytes + 1; at-- > 0;) {
        const uint8_t* end = tail.data() + at;
        if (Le32(end) != kEndSignature || at + kEndBytes + Le16(end + 20) > tail.size()) continue;
        DirectoryPlace place;
        std::string why;
        if (!ReadEnd(stream, size, tailAt + at, end, place, why)) {
            error = why;
            return false;
        }
        if (!Inside(place.offset, place.size, place.limit)) {
            error = "the central directory lies outside the archive or over its end records";
            return false;
        }
        // An empty archive has no directory to find.
        uint64_t base = 0;
        if (place.size > 0 || place.entries > 0) {
            if (!SignatureAt(stream, place.offset, size, kCentralSignature)) {
                // Bytes before the archive's start that its offsets do not
                // count: the directory then ends right before its end records.
                const uint64_t moved = place.limit - place.size;
                if (moved <= place.offset || !SignatureAt(stream, moved, size, kCentralSignature)) {
                    error = "the central directory is not where the end record says";
                    continue;
                }
                base = moved - place.offset;
            }
        }
        if (place.size > kZipMaxDirectoryBytes) {
            error = "the central directory is larger than this reader takes";
            return false;
        }
        // Only the wrapped 16-bit count of a large directory may be smaller
        // than what it holds; none may be larger than what fits.
        if (place.entries > place.size / kCentralBytes) {
            error = "the end record gives more entries than the central directory can hold";
            return false;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(place.size));
        if (!bytes.empty() &&
            !ReadExact(stream, bytes.data(), static_cast<FileSize>(base + place.offset), bytes.size())) {
            error = "the central directory cannot be read";
            return false;
        }
        if (!ParseDirectory(bytes, place, directory, error)) return false;
        if (directory.names.size() > std::numeric_limits<uint32_t>::max()) {
            error = "the central directory is larger than this reader takes";
            return false;
        }
        directory.base = static_cast<FileSize>(base);
        directory.directoryOffset = place.offset;
        directory.archiveSize = size - base;
        BuildNameTable(directory);
        error.clear();
        return true;
    }
    return false;
}

int64_t FindZipEntry(const ZipDirectory& directory, std::string_view stored) {
    if (directory.slots.empty()) return -1;
    const size_t mask = directory.slots.size() - 1;
    for (size_t slot = NameHash(stored) & mask;; slot = (slot + 1) & mask) {
        const uint32_t held = directory.slots[slot];
        if (held == 0) return -1;
        if (directory.NameOf(held - 1) == stored) return static_cast<int64_t>(held - 1);
    }
}

std::vector<uint64_t> SortedZipOffsets(const ZipDirectory& directory) {
    std::vector<uint64_t> offsets;
    offsets.reserve(directory.entries.size());
    for (const ZipDirEntry& e : directory.entries) offsets.push_back(e.localOffset);
    // Producers write the headers in directory order: usually sorted already.
    if (!std::is_sorted(offsets.begin(), offsets.end())) std::sort(offsets.begin(), offsets.end());
    return offsets;
}

bool ZipLocateEntryData(IFileStream* stream, const ZipDirectory& directory,
                        const std::vector<uint64_t>& sortedOffsets, size_t index,
                        uint64_t& dataOffset, std::string& error) {
    if (index >= directory.entries.size()) {
        error = "no such entry";
        return false;
    }
    const ZipDirEntry& entry = directory.entries[index];
    const uint64_t limit = directory.directoryOffset;
    if (!Inside(entry.localOffset, kLocalBytes, limit)) {
        error = "the entry's local header lies outside the archive's data";
        return false;
    }
    uint8_t header[kLocalBytes];
    if (!ReadExact(stream, header, directory.base + static_cast<FileSize>(entry.localOffset), kLocalBytes) ||
        Le32(header) != kLocalSignature) {
        error = "the entry has no local header where the directory says";
        return false;
    }
    const uint64_t start = entry.localOffset + kLocalBytes + Le16(header + 26) + Le16(header + 28);
    if (!Inside(start, entry.compressedSize, limit)) {
        error = "the entry's data runs past the start of the central directory";
        return false;
    }
    const uint64_t end = start + entry.compressedSize;
    // Another entry's header inside this one's header or data: overlapping
    // entries, the shape of a zip bomb that reuses one stream many times.
    auto first = std::lower_bound(sortedOffsets.begin(), sortedOffsets.end(), entry.localOffset);
    auto past = std::upper_bound(sortedOffsets.begin(), sortedOffsets.end(), entry.localOffset);
    if (past - first > 1 || (past != sortedOffsets.end() && *past < end)) {
        error = "the entry's data overlaps another entry";
        return false;
    }
    dataOffset = start;
    return true;
}

}  // namespace XK
