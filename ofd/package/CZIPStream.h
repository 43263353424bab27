// A read-only stream over one entry of an opened zip package.
//
// Made only by ZipOpenEntryStream, which hands out one reference. The stream
// decompresses the entry on demand, without copying it into memory: a read
// ahead of the current position skips forward, a read behind it rewinds the
// entry (stored entries seek directly; compressed ones are opened again and
// skipped forward from the start). Every read takes the lock given at
// opening (the package archive's, when there is one) and then the archive's
// own lock, so entry streams of one package may be read from several threads.
// The stream keeps the archive alive: it stays readable after the read handle
// was closed.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/package/ArchiveLock.h"
#include "ofd/package/IFileStream.h"

struct zip_file;

namespace XK {

struct ZipArchiveCore;

class CZIPStream final : public IFileStream {
public:
    // Takes over the opened entry file. stored: the entry is stored without
    // compression, so libzip can seek in it.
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
    // The libzip file handle of the entry (null after a failed rewind).
    void* GetInnerStream() override;
    uint64_t GetMemoryUsage() override;

    uint64_t GetEntryIndex() const { return m_index; }

private:
    ~CZIPStream() override;

    // Both need the archive's word held.
    bool Rewind();
    bool MoveTo(uint64_t offset);

    std::shared_ptr<ZipArchiveCore> m_archive;
    zip_file* m_file;
    uint64_t m_index;
    uint64_t m_size;
    bool m_stored;
    SharedArchiveLock m_lock;
    // The offset reported by GetPosition: where the last successful read
    // ended.
    uint64_t m_position = 0;
    // The offset of the next byte libzip delivers; kUnknown after a failed
    // read, which forces a rewind.
    uint64_t m_filePosition = 0;
};

}  // namespace XK
