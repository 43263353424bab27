// The one byte-stream interface of the OFD library.
//
// Package files, parts in memory, parts being written, decrypted parts and
// single zip entries are all IFileStream. Streams are reference-counted: a
// factory hands out a stream holding one reference, Retain adds one and
// Release drops one, deleting the stream at zero. CStreamRef holds a
// reference for a scope. A stream object is used by one thread at a time
// unless its class says otherwise.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace XK {

using FileSize = int64_t;

class IFileStream {
public:
    // Reference counting.
    IFileStream* Retain();
    void Release();

    // Read side.
    virtual bool IsEOF() = 0;
    virtual FileSize GetPosition() = 0;
    virtual FileSize GetSize() = 0;
    // Sequential read from the current position; the number of bytes read.
    virtual size_t ReadBlock(void* buffer, size_t size) = 0;
    // Positioned read. False for a null buffer, a size of 0, an offset
    // outside [0, size) or a read error. A read that runs past the end reads
    // the bytes up to the end; the count read goes to *bytesRead. Callers that
    // need every byte use ReadExact.
    virtual bool ReadBlock(void* buffer, FileSize offset, size_t size,
                           size_t* bytesRead = nullptr) = 0;
    // Ranges limit a stream to a window; no stream of the library supports
    // them, so the defaults refuse.
    virtual bool SetRange(FileSize offset, FileSize size, bool use);
    virtual void ClearRange();

    // Write side; read-only streams refuse every write.
    virtual bool WriteBlock(const void* data, FileSize offset, size_t size);
    // Appends at the end of the stream.
    bool WriteBlock(const void* data, size_t size) { return WriteBlock(data, GetSize(), size); }
    bool WriteByte(uint8_t value) { return WriteBlock(&value, 1); }
    virtual bool Flush();

    // The object that does the work (the raw file or memory store of a
    // CFileStream, the zip entry handle of a CZIPStream); null when none.
    virtual void* GetInnerStream() = 0;
    // An estimate of the heap memory the stream holds.
    virtual uint64_t GetMemoryUsage();

    IFileStream(const IFileStream&) = delete;
    IFileStream& operator=(const IFileStream&) = delete;

protected:
    IFileStream() = default;
    virtual ~IFileStream() = default;

private:
    std::atomic<int32_t> m_refs{1};
};

// Reads exactly size bytes at offset; false when fewer are there.
bool ReadExact(IFileStream* stream, void* buffer, FileSize offset, size_t size);

// Holds one reference to a stream for a scope.
class CStreamRef {
public:
    CStreamRef() = default;
    // Takes over a reference the caller already holds (from a factory).
    static CStreamRef Adopt(IFileStream* stream) { return CStreamRef(stream); }
    // Adds a reference of its own.
    static CStreamRef Share(IFileStream* stream) {
        return CStreamRef(stream ? stream->Retain() : nullptr);
    }
    ~CStreamRef() { Reset(); }
    CStreamRef(const CStreamRef& other) : m_stream(other.m_stream) {
        if (m_stream) m_stream->Retain();
    }
    CStreamRef& operator=(const CStreamRef& other) {
        CStreamRef copy(other);
        Swap(copy);
        return *this;
    }
    CStreamRef(CStreamRef&& other) noexcept : m_stream(std::exchange(other.m_stream, nullptr)) {}
    CStreamRef& operator=(CStreamRef&& other) noexcept {
        CStreamRef moved(std::move(other));
        Swap(moved);
        return *this;
    }

    IFileStream* Get() const { return m_stream; }
    IFileStream* operator->() const { return m_stream; }
    explicit operator bool() const { return m_stream != nullptr; }
    // Hands the reference to the caller.
    IFileStream* Detach() { return std::exchange(m_stream, nullptr); }
    void Reset() {
        if (m_stream) std::exchange(m_stream, nullptr)->Release();
    }
    void Swap(CStreamRef& other) noexcept { std::swap(m_stream, other.m_stream); }

private:
    explicit CStreamRef(IFileStream* stream) : m_stream(stream) {}
    IFileStream* m_stream = nullptr;
};

}  // namespace XK
