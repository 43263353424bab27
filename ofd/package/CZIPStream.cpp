#include "ofd/package/CZIPStream.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "ofd/package/ZipArchive_p.h"

namespace XK {

namespace {

constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();
constexpr size_t kSkipStep = 8192;
// Compressed bytes read from the package at a time.
constexpr uint64_t kInputBlock = 16 * 1024;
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

uint32_t Crc(uint32_t crc, const uint8_t* data, uint64_t length) {
    return static_cast<uint32_t>(crc32_z(crc, data, static_cast<z_size_t>(length)));
}

}  // namespace

// zlib's raw inflation of one entry and where it stands.
struct CZIPStream::Inflater {
    Inflater() = default;
    ~Inflater() {
        if (initialised) inflateEnd(&z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream z{};
    bool initialised = false;
    std::vector<uint8_t> input;
    uint64_t consumed = 0;   // compressed bytes read from the package
    uint64_t produced = 0;   // bytes inflated
    uint32_t crc = 0;        // of the bytes inflated
    bool ended = false;      // the deflate stream ended, checked
    bool broken = true;      // must start over before the next read
};

CZIPStream::CZIPStream(std::shared_ptr<ZipArchiveCore> archive, const ZipDirEntry* entry,
                       uint64_t dataOffset, SharedArchiveLock lock)
    : m_archive(std::move(archive)),
      m_mode(entry->method == 0 ? Mode::kStored : Mode::kDeflated),
      m_entry(entry),
      m_dataOffset(dataOffset),
      m_index(entry->record.index),
      m_size(entry->record.size),
      m_lock(std::move(lock)) {}

CZIPStream::CZIPStream(std::shared_ptr<ZipArchiveCore> archive, zip_file* file, uint64_t index,
                       uint64_t size, bool stored, SharedArchiveLock lock)
    : m_archive(std::move(archive)),
      m_mode(Mode::kLibzip),
      m_file(file),
      m_index(index),
      m_size(size),
      m_stored(stored),
      m_lock(std::move(lock)) {}

CZIPStream::~CZIPStream() {
    if (!m_file) return;
    // Closing an entry changes the libzip archive's list of open sources.
    CArchiveLockGuard guard(m_archive->lock.get());
    zip_fclose(m_file);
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
    auto* out = static_cast<uint8_t*>(buffer);

    CArchiveLockGuard outer(m_lock.get());
    CArchiveLockGuard inner(m_archive->lock.get());
    uint64_t got = want;
    bool ok = false;
    switch (m_mode) {
        case Mode::kStored: ok = ReadStored(out, start, want); break;
        case Mode::kDeflated: ok = ReadDeflated(out, start, want); break;
        case Mode::kLibzip: ok = ReadThroughLibzip(out, start, want, got); break;
    }
    if (!ok) return false;
    m_position = start + got;
    if (bytesRead) *bytesRead = static_cast<size_t>(got);
    return true;
}

// ---- stored entries -------------------------------------------------------------

bool CZIPStream::ReadStored(uint8_t* out, uint64_t start, uint64_t count) {
    const ZipDirectory& directory = m_archive->directory;
    // The data range was checked against the package when the entry opened;
    // a short read here is a failing stream.
    if (!m_archive->stream ||
        !ReadExact(m_archive->stream.Get(), out,
                   directory.base + static_cast<FileSize>(m_dataOffset + start), static_cast<size_t>(count)))
        return false;
    const uint64_t end = start + count;
    if (start <= m_checkedTo && end > m_checkedTo) {
        m_crc = Crc(m_crc, out + (m_checkedTo - start), end - m_checkedTo);
        m_checkedTo = end;
        if (m_checkedTo == m_size) m_damaged = m_crc != m_entry->crc;
    }
    // Damaged data is not delivered once it is known to be damaged.
    return !(end == m_size && m_damaged);
}

// ---- deflated entries -------------------------------------------------------------

bool CZIPStream::RestartInflation() {
    if (!m_inflater) m_inflater = std::make_unique<Inflater>();
    Inflater& f = *m_inflater;
    if (!f.initialised) {
        if (inflateInit2(&f.z, -MAX_WBITS) != Z_OK) return false;
        f.initialised = true;
    } else if (inflateReset(&f.z) != Z_OK) {
        return false;
    }
    f.input.resize(static_cast<size_t>(std::min<uint64_t>(kInputBlock, std::max<uint64_t>(m_entry->compressedSize, 1))));
    f.z.next_in = nullptr;
    f.z.avail_in = 0;
    f.consumed = 0;
    f.produced = 0;
    f.crc = Crc(0, nullptr, 0);
    f.ended = false;
    f.broken = false;
    return true;
}

// Inflates exactly count bytes into out (the next ones of the entry); false
// when the data is damaged, ends early, or its end does not check.
bool CZIPStream::Inflate(uint8_t* out, uint64_t count) {
    Inflater& f = *m_inflater;
    const ZipDirectory& directory = m_archive->directory;
    while (count > 0) {
        if (f.ended) return false;  // the entry holds fewer bytes than asked
        if (f.z.avail_in == 0) {
            const uint64_t left = m_entry->compressedSize - f.consumed;
            if (left == 0) return false;  // the deflate stream is cut off
            const size_t take = static_cast<size_t>(std::min<uint64_t>(left, f.input.size()));
            if (!m_archive->stream ||
                !ReadExact(m_archive->stream.Get(), f.input.data(),
                           directory.base + static_cast<FileSize>(m_dataOffset + f.consumed), take))
                return false;
            f.consumed += take;
            f.z.next_in = f.input.data();
            f.z.avail_in = static_cast<uInt>(take);
        }
        const uInt room = static_cast<uInt>(std::min<uint64_t>(count, 1u << 30));
        f.z.next_out = out;
        f.z.avail_out = room;
        const int result = inflate(&f.z, Z_NO_FLUSH);
        const uInt made = room - f.z.avail_out;
        f.crc = Crc(f.crc, out, made);
        f.produced += made;
        out += made;
        count -= made;
        if (result == Z_STREAM_END) {
            f.ended = true;
            if (f.produced != m_entry->size || f.crc != m_entry->crc) return false;
        } else if (result != Z_OK && !(result == Z_BUF_ERROR && f.z.avail_in == 0)) {
            return false;
        }
    }
    return true;
}

// At the entry's end: the deflate stream must end here too, with the check
// value of the entry.
bool CZIPStream::CheckInflatedEnd() {
    Inflater& f = *m_inflater;
    if (!f.ended) {
        // One more byte comes only when the entry runs on past its declared
        // size; otherwise Inflate meets the stream's end (and checks it
        // there) or damaged data.
        uint8_t probe = 0;
        if (Inflate(&probe, 1)) return false;
    }
    return f.ended && f.produced == m_entry->size && f.crc == m_entry->crc;
}

bool CZIPStream::ReadDeflated(uint8_t* out, uint64_t start, uint64_t count) {
    if (!m_inflater || m_inflater->broken || m_inflater->produced > start) {
        if (!RestartInflation()) return false;
    }
    Inflater& f = *m_inflater;
    // Skip forward in fixed steps, so a far offset costs no large buffer.
    uint8_t scratch[kSkipStep];
    while (f.produced < start) {
        if (!Inflate(scratch, std::min<uint64_t>(start - f.produced, kSkipStep))) {
            f.broken = true;
            return false;
        }
    }
    if (!Inflate(out, count) || (f.produced == m_size && !CheckInflatedEnd())) {
        f.broken = true;
        return false;
    }
    return true;
}

// ---- entries read through libzip --------------------------------------------------

bool CZIPStream::ReadThroughLibzip(uint8_t* out, uint64_t start, uint64_t count, uint64_t& got) {
    if (!MoveTo(start)) {
        m_filePosition = kUnknown;
        return false;
    }
    int64_t read = ReadFully(m_file, out, count);
    if (read <= 0) {
        m_filePosition = kUnknown;
        return false;
    }
    uint64_t reached = start + static_cast<uint64_t>(read);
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
    got = static_cast<uint64_t>(read);
    return true;
}

bool CZIPStream::Rewind() {
    if (m_file) {
        zip_fclose(m_file);
        m_file = nullptr;
    }
    // libzip 1.7.3 seeks only in stored entries; a compressed entry is opened
    // anew, which restarts its decompression from the first byte.
    zip_t* archive = m_archive->FallbackLocked();
    m_file = archive ? zip_fopen_index(archive, m_index, 0) : nullptr;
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
    uint64_t bytes = sizeof(*this);
    if (m_mode == Mode::kLibzip && m_file && !m_stored) bytes += kInflaterBytes;
    if (m_inflater) bytes += kInflaterBytes + m_inflater->input.size();
    return bytes;
}

}  // namespace XK
