/*
 * Provides reference-counted streams over a file, a single memory buffer or a list of memory
 * blocks. CFileStream checks the arguments and keeps the sequential position, then passes each
 * access to its raw store, which relies on those checks and does not repeat them. The factories at
 * the end pair a store with a stream. Reads and writes by offset leave the sequential position
 * alone; only the ReadBlock without an offset advances it, and Attach resets it.
 */
#include "ofd/package/CFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ofd/package/TextEncoding.h"

namespace XK {

// ---- IFileStream defaults -------------------------------------------------

IFileStream* IFileStream::Retain() {
    // Relaxed order is enough here, since the caller already holds a reference that keeps the
    // object alive. Release needs the stronger order, so that the thread that deletes the object
    // sees what the others wrote before they let go.
    m_refs.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void IFileStream::Release() {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// Base answers for streams that do not override these: ranges, writing and flushing are refused,
// and no memory use is reported.
bool IFileStream::SetRange(FileSize, FileSize, bool) { return false; }
void IFileStream::ClearRange() {}
bool IFileStream::WriteBlock(const void*, FileSize, size_t) { return false; }
bool IFileStream::Flush() { return false; }
uint64_t IFileStream::GetMemoryUsage() { return 0; }

// ReadBlock may succeed with fewer bytes than asked for. Reading 10 bytes at offset 95 of a
// 100-byte CFileStream succeeds with 5, which this function turns into false.
bool ReadExact(IFileStream* stream, void* buffer, FileSize offset, size_t size) {
    if (!stream) return false;
    size_t got = 0;
    return stream->ReadBlock(buffer, offset, size, &got) && got == size;
}

// The size is checked before the cast to size_t and the allocation. An empty stream skips the
// read, because CFileStream refuses reads of zero bytes, and gives an empty string. The output is
// assigned only on success, so a failure leaves the caller's string as it was.
bool ReadWholeStream(IFileStream* stream, std::string& out) {
    if (!stream) return false;
    FileSize size = stream->GetSize();
    if (!PartFitsInMemory(size)) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && !ReadExact(stream, bytes.data(), 0, bytes.size())) return false;
    out = std::move(bytes);
    return true;
}

namespace {

// ---- raw stores -------------------------------------------------------------

// The size is taken once at open and then kept up to date by the store's
// own writes: every read checks its offset against it, and a system call
// per read (a zip's central directory is read in many small pieces) costs
// more than the read. A change made to the file by another process is not
// seen.
class CPosixFileStore final : public IRawStore {
public:
    // The store owns the descriptor from here on and closes it in its destructor, so the caller
    // must not close it as well.
    CPosixFileStore(int fd, FileSize size) : m_fd(fd), m_size(size) {}
    ~CPosixFileStore() override { ::close(m_fd); }

    FileSize Size() override { return m_size.load(std::memory_order_relaxed); }
    bool ReadAt(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        auto* p = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < size) {
            // pread may return less than asked or be interrupted by a signal, hence the loop. Zero
            // means the file ends here, which counts as success with a smaller count in bytesRead.
            ssize_t got = ::pread(m_fd, p + done, size - done, offset + static_cast<FileSize>(done));
            if (got < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (got == 0) break;
            done += static_cast<size_t>(got);
        }
        *bytesRead = done;
        return true;
    }
    bool WriteAt(const void* data, FileSize offset, size_t size) override {
        const auto* p = static_cast<const char*>(data);
        size_t done = 0;
        while (done < size) {
            ssize_t put = ::pwrite(m_fd, p + done, size - done, offset + static_cast<FileSize>(done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<size_t>(put);
        }
        const FileSize end = offset + static_cast<FileSize>(size);
        FileSize known = m_size.load(std::memory_order_relaxed);
        // Raises the known size but never lowers it. If writes ending at 150 and 200 race on a
        // file of 100 bytes, a failed exchange reloads the known size and tests again, so the
        // result is 200 in either order.
        while (end > known && !m_size.compare_exchange_weak(known, end, std::memory_order_relaxed)) {
        }
        return true;
    }
    bool Flush() override { return ::fsync(m_fd) == 0; }
    uint64_t MemoryUsage() override { return sizeof(*this); }

private:
    int m_fd;
    std::atomic<FileSize> m_size;
};

// One contiguous buffer, the caller's or (with ownership) the store's.
class CBufferStore final : public IRawStore {
public:
    // The capacity starts equal to the size. An owned buffer must come from malloc, because it is
    // resized with realloc and released with free; a borrowed one must outlive the store, and
    // writes go straight into the caller's memory.
    CBufferStore(uint8_t* buffer, size_t size, bool owned)
        : m_data(buffer), m_size(size), m_capacity(size), m_owned(owned) {}
    ~CBufferStore() override {
        if (m_owned) std::free(m_data);
    }

    FileSize Size() override { return static_cast<FileSize>(m_size); }
    bool ReadAt(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        // The offset must not exceed the size, or the subtraction would wrap around.
        // CFileStream::ReadBlock ensures this by refusing offsets at or past the end.
        size_t n = std::min(size, m_size - static_cast<size_t>(offset));
        if (n) std::memcpy(buffer, m_data + offset, n);
        *bytesRead = n;
        return true;
    }
    bool WriteAt(const void* data, FileSize offset, size_t size) override {
        size_t end = static_cast<size_t>(offset) + size;
        if (end > m_capacity) {
            // A borrowed buffer cannot grow, so a write that does not fit is refused whole, before
            // a byte is copied.
            if (!m_owned) return false;
            // Doubling keeps a run of small appends from reallocating each time: with a capacity
            // of 100, a write ending at 130 grows it to 200, and one ending at 500 grows it to
            // 500. If realloc fails, the old buffer remains valid and m_data still points to it.
            size_t capacity = std::max(end, m_capacity * 2);
            auto* grown = static_cast<uint8_t*>(std::realloc(m_data, capacity));
            if (!grown) return false;
            m_data = grown;
            m_capacity = capacity;
        }
        if (size) std::memcpy(m_data + offset, data, size);
        m_size = std::max(m_size, end);
        return true;
    }
    uint64_t MemoryUsage() override { return sizeof(*this) + (m_owned ? m_capacity : 0); }

private:
    uint8_t* m_data;
    size_t m_size;
    size_t m_capacity;
    bool m_owned;
};

// Growable storage in fixed blocks: writing never moves what is there.
class CBlockStore final : public IRawStore {
public:
    static constexpr size_t kBlock = 64 * 1024;

    FileSize Size() override { return static_cast<FileSize>(m_size); }
    bool ReadAt(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        size_t pos = static_cast<size_t>(offset);
        size_t n = std::min(size, m_size - pos);
        auto* out = static_cast<uint8_t*>(buffer);
        for (size_t done = 0; done < n;) {
            // A position splits into a block number and an offset in that block. Reading 100000
            // bytes from 70000 starts in block 1 at 4464, takes 61072 bytes up to the block's end,
            // then the other 38928 from the start of block 2.
            size_t block = (pos + done) / kBlock, in = (pos + done) % kBlock;
            size_t chunk = std::min(n - done, kBlock - in);
            std::memcpy(out + done, m_blocks[block].get() + in, chunk);
            done += chunk;
        }
        *bytesRead = n;
        return true;
    }
    bool WriteAt(const void* data, FileSize offset, size_t size) override {
        size_t pos = static_cast<size_t>(offset);
        size_t end = pos + size;
        try {
            // Blocks are added before anything is copied: an end of 65536 needs one block, 65537
            // needs two. If memory runs out, m_size and the stored bytes are unchanged, and blocks
            // already added stay as spare room.
            while (m_blocks.size() * kBlock < end)
                m_blocks.push_back(std::make_unique<uint8_t[]>(kBlock));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const auto* in = static_cast<const uint8_t*>(data);
        for (size_t done = 0; done < size;) {
            size_t block = (pos + done) / kBlock, at = (pos + done) % kBlock;
            size_t chunk = std::min(size - done, kBlock - at);
            std::memcpy(m_blocks[block].get() + at, in + done, chunk);
            done += chunk;
        }
        // Overwriting bytes in the middle must not shorten the stream, so the size only grows.
        m_size = std::max(m_size, end);
        return true;
    }
    uint64_t MemoryUsage() override { return sizeof(*this) + m_blocks.size() * kBlock; }

private:
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    size_t m_size = 0;
};

}  // namespace

// ---- CFileStream ------------------------------------------------------------

CFileStream::CFileStream(std::unique_ptr<IRawStore> store, std::wstring name)
    : m_store(std::move(store)), m_name(std::move(name)) {}

bool CFileStream::IsEOF() { return m_position >= GetSize(); }
FileSize CFileStream::GetPosition() { return m_position; }
FileSize CFileStream::GetSize() { return m_store ? m_store->Size() : 0; }

// Advances by the bytes actually read, so a short read continues at the right place. Zero is
// returned at the end of the stream as well as on failure.
size_t CFileStream::ReadBlock(void* buffer, size_t size) {
    size_t got = 0;
    if (!ReadBlock(buffer, m_position, size, &got)) return 0;
    m_position += static_cast<FileSize>(got);
    return got;
}

bool CFileStream::ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) {
    // The stores depend on this check for an offset inside their data. Reads of zero bytes and
    // reads starting exactly at the end are therefore failures, not empty successes.
    if (!m_store || !buffer || size == 0 || offset < 0 || offset >= m_store->Size()) return false;
    // Stores write the count unconditionally, while callers of this method may pass null for it,
    // so a local takes it first. On failure the caller's count is left untouched.
    size_t got = 0;
    if (!m_store->ReadAt(buffer, offset, size, &got)) return false;
    if (bytesRead) *bytesRead = got;
    return true;
}

bool CFileStream::WriteBlock(const void* data, FileSize offset, size_t size) {
    if (!m_store || offset < 0 || (size > 0 && !data)) return false;
    // An offset equal to the size appends: with 100 bytes stored, 100 is accepted and 101 is
    // refused. The stores need this, since they would otherwise count bytes nobody wrote as
    // content.
    if (offset > m_store->Size()) return false;  // no holes
    return m_store->WriteAt(data, offset, size);
}

bool CFileStream::Flush() { return m_store && m_store->Flush(); }
// The pointer is an IRawStore still owned by the stream; it dangles once Attach replaces the store
// or the stream is deleted.
void* CFileStream::GetInnerStream() { return m_store.get(); }

uint64_t CFileStream::GetMemoryUsage() {
    return sizeof(*this) + (m_store ? m_store->MemoryUsage() : 0);
}

// Replacing the store destroys the old one, which closes its file or frees the memory it owned.
// The position returns to the start and the name is kept. A null store is refused and leaves the
// current one in place.
bool CFileStream::Attach(std::unique_ptr<IRawStore> store) {
    if (!store) return false;
    m_store = std::move(store);
    m_position = 0;
    return true;
}

// ---- factories ----------------------------------------------------------------

IFileStream* OpenFileStream(const std::wstring& path, int mode) {
    if (path.empty()) return nullptr;
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever; the
    // flag is cleared again once the file is known to be a regular one.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (mode) {
    case kFileReadOnly: flags |= O_RDONLY; break;
    case kFileCreateTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    // Modes other than the two above open for reading and writing, create a missing file and keep
    // existing content.
    default: flags |= O_RDWR | O_CREAT; break;
    }
    std::string utf8 = WideToUtf8(path);
    int fd;
    do {
        fd = ::open(utf8.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    // Until the store takes it over, the descriptor is held by hand, so the failure path below has
    // to close it.
    struct stat st;
    // Only regular files: a device, FIFO or socket would block a read or
    // take writes meant for a file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    return new CFileStream(std::make_unique<CPosixFileStore>(fd, static_cast<FileSize>(st.st_size)), path);
}

IFileStream* CreateMemoryStream(uint8_t* buffer, size_t size, bool takeOver) {
    // A null buffer is accepted only with size zero, which makes an empty stream. With takeOver
    // the stream can grow later; without it, its size stays limited to the given buffer.
    if (!buffer && size > 0) return nullptr;
    return new CFileStream(std::make_unique<CBufferStore>(buffer, size, takeOver), std::wstring());
}

IFileStream* CreateNamedMemoryStream(const std::wstring& name) {
    return new CFileStream(std::make_unique<CBlockStore>(), name);
}

CStreamRef CreateMemoryStreamShared(uint8_t* buffer, size_t size, bool takeOver) {
    return CStreamRef::Adopt(CreateMemoryStream(buffer, size, takeOver));
}

CStreamRef CreateNamedMemoryStreamShared(const std::wstring& name) {
    return CStreamRef::Adopt(CreateNamedMemoryStream(name));
}

// The bytes go into blocks the stream owns, so the source can be freed or changed after the call.
// Size zero gives an empty stream, even for null data; a failed write gives a null reference, and
// the half-filled stream is released.
CStreamRef CreateMemoryStreamCopy(const void* data, size_t size) {
    CStreamRef stream = CreateNamedMemoryStreamShared(std::wstring());
    if (stream && size > 0 && !stream->WriteBlock(data, FileSize{0}, size)) return {};
    return stream;
}

}  // namespace XK
