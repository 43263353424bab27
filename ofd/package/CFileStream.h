// File and memory streams.
//
// A CFileStream wraps one raw store (a file, a memory block, or a growable
// block list) and carries a name: the file path, the part name of a named
// memory stream, or nothing. Every factory returns a stream holding one
// reference for the caller, or null on failure.
#pragma once

#include <memory>
#include <string>

#include "ofd/package/IFileStream.h"

namespace XK {

// The storage under a CFileStream. Offsets passed in lie within [0, Size()].
class IRawStore {
public:
    virtual ~IRawStore() = default;
    virtual FileSize Size() = 0;
    virtual bool ReadAt(void* buffer, FileSize offset, size_t size, size_t* bytesRead) = 0;
    virtual bool WriteAt(const void* data, FileSize offset, size_t size) = 0;
    virtual bool Flush() { return true; }
    virtual uint64_t MemoryUsage() = 0;
};

class CFileStream final : public IFileStream {
public:
    CFileStream(std::unique_ptr<IRawStore> store, std::wstring name);

    using IFileStream::ReadBlock;
    using IFileStream::WriteBlock;

    bool IsEOF() override;
    FileSize GetPosition() override;
    FileSize GetSize() override;
    size_t ReadBlock(void* buffer, size_t size) override;
    bool ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override;
    bool WriteBlock(const void* data, FileSize offset, size_t size) override;
    bool Flush() override;
    void* GetInnerStream() override;
    uint64_t GetMemoryUsage() override;

    // Replaces the raw store; false (and nothing changes) for null.
    bool Attach(std::unique_ptr<IRawStore> store);
    std::wstring GetName() const { return m_name; }

private:
    ~CFileStream() override = default;

    std::unique_ptr<IRawStore> m_store;
    std::wstring m_name;
    FileSize m_position = 0;
};

// File modes.
enum FileMode : int {
    kFileReadWrite = 0,      // read and write, created when missing
    kFileReadOnly = 1,       // read only; the file must exist
    kFileCreateTruncate = 2  // read and write, created anew and emptied
};

// A stream over a file, named with its path (UTF-8 to the OS); null when the
// file cannot be opened or is not a regular file (a device, FIFO, socket or
// folder is never read or written).
IFileStream* OpenFileStream(const std::wstring& path, int mode);

// A stream over size bytes at buffer. With takeOver the stream owns the
// buffer, which must come from std::malloc, frees it with std::free and may
// grow it when written past the end; otherwise the caller keeps the buffer
// alive for the stream's life and writes stay inside it.
IFileStream* CreateMemoryStream(uint8_t* buffer, size_t size, bool takeOver);

// An empty, growable memory stream with a name, for parts being written. Its
// bytes are kept in blocks, so it grows without copying.
IFileStream* CreateNamedMemoryStream(const std::wstring& name);

// The same, already held by a CStreamRef.
CStreamRef CreateMemoryStreamShared(uint8_t* buffer, size_t size, bool takeOver);
CStreamRef CreateNamedMemoryStreamShared(const std::wstring& name);

// A memory stream holding a copy of the bytes.
CStreamRef CreateMemoryStreamCopy(const void* data, size_t size);

// The most bytes one part may take when it is read into memory whole; a
// larger one (an entry that inflates to gigabytes) is refused.
inline constexpr uint64_t kMaxPartBytes = uint64_t{256} << 20;

// Whether a stream of this size may be read into memory whole.
inline bool PartFitsInMemory(FileSize size) {
    return size >= 0 && static_cast<uint64_t>(size) <= kMaxPartBytes;
}

// Reads a whole stream into memory; false when it cannot be read or does
// not fit (PartFitsInMemory).
bool ReadWholeStream(IFileStream* stream, std::string& out);

}  // namespace XK
