// A read-only stream over one entry of an opened zip package.
//
// Made only by ZipOpenEntryStream, which hands out one reference. The stream
// reads the entry on demand, without copying it into memory. Stored entries
// are read in place from the package stream; deflated ones are inflated with
// zlib (raw deflate), a read ahead of the current position skipping forward
// and a read behind it starting the inflation over. Entries of other
// compression methods are read through libzip. The check value is compared
// once every byte from the first has been read: a read that reaches the end
// of an entry whose bytes do not match fails, and so does one of an entry
// whose data ends before its declared size or runs on past it.
//
// Every read takes the lock given at opening (the package archive's, when
// there is one) and then the archive's own lock, so entry streams of one
// package may be read from several threads. The stream keeps the archive
// alive: it stays readable after the read handle was closed.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/package/ArchiveLock.h"
#include "ofd/package/IFileStream.h"

struct zip_file;

namespace XK {

struct ZipArchiveCore;
struct ZipDirEntry;

class CZIPStream final : public IFileStream {
public:
    // An entry read by this stream itself: stored (method 0) or deflated
    // (method 8), its data starting at dataOffset (an archive offset).
    CZIPStream(std::shared_ptr<ZipArchiveCore> archive, const ZipDirEntry* entry,
               uint64_t dataOffset, SharedArchiveLock lock);
    // An entry read through libzip: takes over the opened entry file.
    // stored: the entry is stored without compression, so libzip can seek
    // in it.
    CZIPStream(std::shared_ptr<ZipArchiveCore> archive, zip_file* file, uint64_t index,
               uint64_t size, bool stored, SharedArchiveLock lock);

    bool IsEOF() override;
    FileSize GetPosition() override;
    FileSize GetSize() override;
    // Reads the first bytes of the entry, up to size: every call starts at the
    // beginning (for callers that read a whole entry at once). 0 for a null
    // buffer, an empty entry or a read error.
    size_t ReadBlock(void* buffer, size_t size) override;
    // Positioned read; a read running past the end is cut to the bytes left,
    // whose count goes to *bytesRead. A failed read leaves the position as it
    // was.
    bool ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override;
    // The libzip file handle of an entry read through libzip (null after a
    // failed rewind); null for the entries this stream reads itself.
    void* GetInnerStream() override;
    uint64_t GetMemoryUsage() override;

    uint64_t GetEntryIndex() const { return m_index; }

private:
    struct Inflater;
    enum class Mode { kStored, kDeflated, kLibzip };

    ~CZIPStream() override;

    // All need the archive's word held.
    bool ReadStored(uint8_t* out, uint64_t start, uint64_t count);
    bool ReadDeflated(uint8_t* out, uint64_t start, uint64_t count);
    bool RestartInflation();
    bool Inflate(uint8_t* out, uint64_t count);
    bool CheckInflatedEnd();
    bool ReadThroughLibzip(uint8_t* out, uint64_t start, uint64_t count, uint64_t& got);
    bool Rewind();
    bool MoveTo(uint64_t offset);

    std::shared_ptr<ZipArchiveCore> m_archive;
    Mode m_mode;
    const ZipDirEntry* m_entry = nullptr;  // not for libzip entries
    uint64_t m_dataOffset = 0;
    zip_file* m_file = nullptr;  // libzip entries only
    uint64_t m_index;
    uint64_t m_size;
    bool m_stored = false;  // libzip entries: libzip seeks in it
    SharedArchiveLock m_lock;
    // The offset reported by GetPosition: where the last successful read
    // ended.
    uint64_t m_position = 0;
    // libzip entries: the offset of the next byte libzip delivers; kUnknown
    // after a failed read, which forces a rewind.
    uint64_t m_filePosition = 0;

    // The check value of the bytes [0, m_checkedTo) of a stored entry, and
    // whether the whole entry was found not to match it.
    uint32_t m_crc = 0;
    uint64_t m_checkedTo = 0;
    bool m_damaged = false;
    std::unique_ptr<Inflater> m_inflater;  // deflated entries, made on first read
};

}  // namespace XK
