// Zip fixtures for the zip layer's tests, made with libzip directly so that
// the layer under test is not used to build its own inputs. Header-only: the
// test binaries compile only their own folder's sources.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"

namespace XK::test {

struct FixtureEntry {
    std::string name;  // stored as given
    std::string data;
    int method = ZIP_CM_STORE;
    // ZIP_FL_ENC_UTF_8 sets the UTF-8 flag for non-ASCII names;
    // ZIP_FL_ENC_CP437 stores the bytes without it.
    zip_flags_t nameFlags = ZIP_FL_ENC_UTF_8;
};

// A zip archive of the entries in this order; empty when libzip fails.
inline std::string MakeZip(const std::vector<FixtureEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return {};
    zip_source_keep(buffer);  // read back after zip_close
    std::string result;
    if (zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error)) {
        bool ok = true;
        for (const FixtureEntry& e : entries) {
            zip_source_t* data = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
            zip_int64_t index = data ? zip_file_add(archive, e.name.c_str(), data, e.nameFlags) : -1;
            if (index < 0) {
                zip_source_free(data);
                ok = false;
                break;
            }
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), e.method, 0);
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 1700000000, 0);
        }
        if (ok && zip_close(archive) == 0) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
                result.resize(st.size);
                if (zip_source_read(buffer, result.data(), st.size) != static_cast<zip_int64_t>(st.size))
                    result.clear();
                zip_source_close(buffer);
            }
        } else {
            zip_discard(archive);
        }
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

// Deterministic bytes that deflate shrinks somewhat but not to nothing.
inline std::string Pattern(size_t size, uint32_t seed) {
    std::string out(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<char>((i % 64 < 32) ? 'a' + (x >> 16) % 8 : (x >> 24));
    }
    return out;
}

inline CStreamRef StreamOf(const std::string& bytes) {
    return CreateMemoryStreamCopy(bytes.data(), bytes.size());
}

inline std::string BytesOf(IFileStream* stream) {
    std::string out;
    if (!stream || !ReadWholeStream(stream, out)) return "<unreadable>";
    return out;
}

// One central directory record, as stored.
struct CentralRecord {
    std::string name;
    uint16_t flags = 0;       // general-purpose bits of the central record
    uint16_t localFlags = 0;  // and of the local header
    uint16_t method = 0;
    uint32_t localOffset = 0;
    uint32_t dataOffset = 0;  // where the entry's data begins
};

inline uint32_t FixtureLe(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}

// The central directory of a plain (not zip64) archive; empty when the bytes
// are no such archive.
inline std::vector<CentralRecord> ListCentral(const std::string& zip) {
    std::vector<CentralRecord> out;
    if (zip.size() < 22) return out;
    size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) return out;
    size_t count = FixtureLe(zip, end + 10, 2);
    size_t at = FixtureLe(zip, end + 16, 4);
    for (size_t i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || FixtureLe(zip, at, 4) != 0x02014b50) return {};
        CentralRecord r;
        r.flags = static_cast<uint16_t>(FixtureLe(zip, at + 8, 2));
        r.method = static_cast<uint16_t>(FixtureLe(zip, at + 10, 2));
        size_t nameLength = FixtureLe(zip, at + 28, 2);
        size_t extra = FixtureLe(zip, at + 30, 2);
        size_t comment = FixtureLe(zip, at + 32, 2);
        r.localOffset = FixtureLe(zip, at + 42, 4);
        r.name = zip.substr(at + 46, nameLength);
        if (r.localOffset + 30 <= zip.size()) {
            r.localFlags = static_cast<uint16_t>(FixtureLe(zip, r.localOffset + 6, 2));
            r.dataOffset = r.localOffset + 30 + FixtureLe(zip, r.localOffset + 26, 2) +
                           FixtureLe(zip, r.localOffset + 28, 2);
        }
        out.push_back(r);
        at += 46 + nameLength + extra + comment;
    }
    return out;
}

constexpr uint16_t kUtf8NameFlag = 1u << 11;

// With KR_FUZZ_SEED_DIR set, keeps a small package the tests made as a seed
// for the package fuzzer.
inline void SaveSeed(const std::string& bytes, const std::string& name) {
    const char* dir = std::getenv("KR_FUZZ_SEED_DIR");
    if (!dir || !*dir || bytes.empty() || bytes.size() >= 64 * 1024) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::ofstream out(std::filesystem::path(dir) / (name + ".zip"), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A read-only stream over bytes that can be told to fail reads from an
// offset on, and reports its destruction.
class CTestStream final : public IFileStream {
public:
    explicit CTestStream(std::string bytes, bool* destroyed = nullptr)
        : m_bytes(std::move(bytes)), m_destroyed(destroyed) {}

    // Reads touching [offset, end) fail from now on; -1 disarms.
    void FailFrom(FileSize offset) { m_failFrom = offset; }

    using IFileStream::ReadBlock;
    bool IsEOF() override { return m_position >= GetSize(); }
    FileSize GetPosition() override { return m_position; }
    FileSize GetSize() override { return static_cast<FileSize>(m_bytes.size()); }
    size_t ReadBlock(void* buffer, size_t size) override {
        size_t got = 0;
        if (!ReadBlock(buffer, m_position, size, &got)) return 0;
        m_position += static_cast<FileSize>(got);
        return got;
    }
    bool ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        if (!buffer || size == 0 || offset < 0 || offset >= GetSize()) return false;
        size_t n = std::min(size, m_bytes.size() - static_cast<size_t>(offset));
        if (m_failFrom >= 0 && offset + static_cast<FileSize>(n) > m_failFrom) return false;
        std::memcpy(buffer, m_bytes.data() + offset, n);
        if (bytesRead) *bytesRead = n;
        return true;
    }
    void* GetInnerStream() override { return nullptr; }

private:
    ~CTestStream() override {
        if (m_destroyed) *m_destroyed = true;
    }

    std::string m_bytes;
    bool* m_destroyed;
    FileSize m_failFrom = -1;
    FileSize m_position = 0;
};

}  // namespace XK::test
