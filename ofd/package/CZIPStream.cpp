#include "ofd/package/CZIPStream.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "ofd/package/ZipArchive_p.h"

namespace XK {

namespace {

constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();
constexpr size_t kSkipStep = 8192;
// What an open inflater holds (zlib's state and its 32 KiB window), for the
// memory estimate.
constexpr uint64_t kInflaterBytes = 48 * 1024;

// Reads until size bytes arrived or the entry ends; the count, or -1 on a
// libzip error.
int64_t ReadFully(zip_file_t* file, void* buffer, uint64_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < size) {
        zip_int64_t got = zip_fread(file, out + done, size - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<uint64_t>(got);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

CZIPStream::CZIPStream(std::shared_ptr<ZipArchiveCore> archive, zip_file* file, uint64_t index,
                       uint64_t size, bool stored, SharedArchiveLock lock)
    : m_archive(std::move(archive)),
      m_file(file),
      m_index(index),
      m_size(size),
      m_stored(stored),
      m_lock(std::move(lock)) {}

CZIPStream::~CZIPStream() {
    // Closing an entry changes the archive's list of open sources.
    CArchiveLockGuard guard(m_archive->lock.get());
    if (m_file) zip_fclose(m_file);
}

bool CZIPStream::IsEOF() { return m_position >= m_size; }

FileSize CZIPStream::GetPosition() { return static_cast<FileSize>(m_position); }

FileSize CZIPStream::GetSize() {
    return static_cast<FileSize>(
        std::min<uint64_t>(m_size, static_cast<uint64_t>(std::numeric_limits<FileSize>::max())));
}

size_t CZIPStream::ReadBlock(void* buffer, size_t size) {
    size_t got = 0;
    if (!ReadBlock(buffer, FileSize{0}, size, &got)) return 0;
    return got;
}

bool CZIPStream::ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) {
    if (!buffer || size == 0 || offset < 0) return false;
    const auto start = static_cast<uint64_t>(offset);
    if (start >= m_size) return false;  // also every read of an empty entry
    // Cut to the bytes left: nothing past the entry's end is delivered or
    // claimed.
    const uint64_t want = std::min<uint64_t>(size, m_size - start);

    CArchiveLockGuard outer(m_lock.get());
    CArchiveLockGuard inner(m_archive->lock.get());
    if (!MoveTo(start)) {
        m_filePosition = kUnknown;
        return false;
    }
    int64_t got = ReadFully(m_file, buffer, want);
    if (got <= 0) {
        m_filePosition = kUnknown;
        return false;
    }
    uint64_t reached = start + static_cast<uint64_t>(got);
    if (reached == m_size) {
        // libzip checks the CRC only when a read meets the entry's end: ask
        // for one more byte, so that damaged data fails instead of being
        // delivered.
        uint8_t probe;
        zip_int64_t extra = zip_fread(m_file, &probe, 1);
        if (extra < 0) {
            m_filePosition = kUnknown;
            return false;
        }
        reached += static_cast<uint64_t>(extra);
    }
    m_filePosition = reached;
    m_position = start + static_cast<uint64_t>(got);
    if (bytesRead) *bytesRead = static_cast<size_t>(got);
    return true;
}

bool CZIPStream::Rewind() {
    if (m_file) {
        zip_fclose(m_file);
        m_file = nullptr;
    }
    // libzip 1.7.3 seeks only in stored entries; a compressed entry is opened
    // anew, which restarts its decompression from the first byte.
    m_file = zip_fopen_index(m_archive->archive, m_index, 0);
    m_filePosition = m_file ? 0 : kUnknown;
    return m_file != nullptr;
}

bool CZIPStream::MoveTo(uint64_t offset) {
    if (m_file && m_filePosition == offset) return true;
    if (m_file && m_stored &&
        offset <= static_cast<uint64_t>(std::numeric_limits<zip_int64_t>::max()) &&
        zip_fseek(m_file, static_cast<zip_int64_t>(offset), SEEK_SET) == 0) {
        m_filePosition = offset;
        return true;
    }
    // Behind us, lost after an error, or a seek that failed (and left its
    // error on the file): start over.
    if (!m_file || m_stored || m_filePosition == kUnknown || m_filePosition > offset) {
        if (!Rewind()) return false;
    }
    // Skip forward in fixed steps, so a far offset costs no large buffer.
    uint8_t scratch[kSkipStep];
    while (m_filePosition < offset) {
        uint64_t step = std::min<uint64_t>(offset - m_filePosition, kSkipStep);
        int64_t got = ReadFully(m_file, scratch, step);
        if (got <= 0) return false;  // the entry ended early or is damaged
        m_filePosition += static_cast<uint64_t>(got);
    }
    return true;
}

void* CZIPStream::GetInnerStream() { return m_file; }

uint64_t CZIPStream::GetMemoryUsage() {
    return sizeof(*this) + (m_file && !m_stored ? kInflaterBytes : 0);
}

}  // namespace XK
