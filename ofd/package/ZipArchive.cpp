#include "ofd/package/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CZIPStream.h"
#include "ofd/package/EntryDeflate.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive_p.h"
#include "ofd/package/ZipDirectory.h"

namespace XK {

// ---- the handles ------------------------------------------------------------

// The archive lives in a core shared with the entry streams; a failed
// ZipReopenArchive leaves the handle without one.
struct ZipArchiveHandle {
    std::shared_ptr<ZipArchiveCore> core;
};

// State of the source that reads the package for a read handle. Owned by its
// libzip source, which frees it with ZIP_SOURCE_FREE.
struct ZipReadSourceState {
    ZipReadSourceState() { zip_error_init(&error); }
    ~ZipReadSourceState() { zip_error_fini(&error); }
    ZipReadSourceState(const ZipReadSourceState&) = delete;
    ZipReadSourceState& operator=(const ZipReadSourceState&) = delete;

    CStreamRef stream;  // the package, retained while the archive is open
    FileSize base = 0;  // bytes before the archive's start
    uint64_t position = 0;
    zip_error_t error;
    // While the archive opens, libzip reads the central directory in small
    // pieces; they are served from one read-ahead block instead of a system
    // call each. ahead holds the bytes from aheadAt on (archive offsets).
    // Afterwards every read goes to the stream, so that a read that fails
    // there fails here too.
    bool readAhead = true;
    std::vector<uint8_t> ahead;
    uint64_t aheadAt = 0;
};

ZipArchiveCore::~ZipArchiveCore() {
    if (fallback) zip_discard(fallback);
}

namespace {

// State of the source of a writer: the package being rewritten (none for a
// new archive) and the output. Owned by the writer handle, which discards the
// archive before it lets the state go.
struct ZipWriterSourceState {
    ZipWriterSourceState() { zip_error_init(&error); }
    ~ZipWriterSourceState() { zip_error_fini(&error); }
    ZipWriterSourceState(const ZipWriterSourceState&) = delete;
    ZipWriterSourceState& operator=(const ZipWriterSourceState&) = delete;

    CStreamRef input;
    FileSize inputBase = 0;
    CStreamRef output;
    uint64_t readPosition = 0;
    uint64_t writePosition = 0;
    bool newArchive = false;
    // libzip asked to remove the archive: nothing was left to write.
    bool removed = false;
    zip_error_t error;
};

// State of the source of one added entry: the writer's copy of the input.
// Owned by its libzip source.
struct ZipEntrySourceState {
    ZipEntrySourceState() { zip_error_init(&error); }
    ~ZipEntrySourceState() { zip_error_fini(&error); }
    ZipEntrySourceState(const ZipEntrySourceState&) = delete;
    ZipEntrySourceState& operator=(const ZipEntrySourceState&) = delete;

    CStreamRef data;
    uint64_t position = 0;
    zip_error_t error;
};

}  // namespace

struct ZipWriterHandle {
    ZipWriterHandle() = default;
    ~ZipWriterHandle() {
        if (archive) zip_discard(archive);
    }
    ZipWriterHandle(const ZipWriterHandle&) = delete;
    ZipWriterHandle& operator=(const ZipWriterHandle&) = delete;

    zip_t* archive = nullptr;
    std::unique_ptr<ZipWriterSourceState> source = std::make_unique<ZipWriterSourceState>();
    uint64_t originalCount = 0;  // entries of the package opened for update
    bool changed = false;
    bool keepMarkedOnly = false;
    std::set<uint64_t> kept;
    std::set<uint64_t> added;  // added or replaced through this writer
};

namespace {

constexpr size_t kCopyBlock = 8192;
constexpr size_t kInputChunk = 64 * 1024;

// ---- byte helpers -------------------------------------------------------------

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | static_cast<uint64_t>(Le32(p + 4)) << 32; }

uint64_t SizeAfter(IFileStream* stream, FileSize base) {
    FileSize size = stream ? stream->GetSize() : 0;
    return size > base ? static_cast<uint64_t>(size - base) : 0;
}

// Some producers write bytes before the first local header (a stub or a
// signature block) without adding their length to the offsets of the
// central directory; libzip 1.7.3 then finds no archive. The end record tells
// where the central directory should end: the distance to where it really
// ends is the length of that prefix. 0 when there is none or the records do
// not agree with it.
FileSize FindArchiveStart(IFileStream* stream) {
    constexpr FileSize kEndRecord = 22;
    constexpr FileSize kLocator = 20;
    constexpr FileSize kZip64End = 56;
    const FileSize size = stream->GetSize();
    if (size < kEndRecord) return 0;
    const FileSize tailStart = std::max<FileSize>(0, size - (kEndRecord + 0xFFFF));
    std::vector<uint8_t> tail(static_cast<size_t>(size - tailStart));
    if (!ReadExact(stream, tail.data(), tailStart, tail.size())) return 0;

    for (FileSize at = static_cast<FileSize>(tail.size()) - kEndRecord; at >= 0; --at) {
        const uint8_t* end = tail.data() + at;
        if (Le32(end) != 0x06054b50) continue;
        if (at + kEndRecord + Le16(end + 20) > static_cast<FileSize>(tail.size())) continue;

        const FileSize endPos = tailStart + at;
        uint64_t dirSize = Le32(end + 12);
        uint64_t dirOffset = Le32(end + 16);
        FileSize dirEnd = endPos;
        uint8_t locator[kLocator];
        if (endPos >= kLocator + kZip64End &&
            ReadExact(stream, locator, endPos - kLocator, kLocator) &&
            Le32(locator) == 0x07064b50) {
            // A zip64 end record, assumed to sit right before its locator.
            uint8_t record[kZip64End];
            const FileSize recordPos = endPos - kLocator - kZip64End;
            if (!ReadExact(stream, record, recordPos, kZip64End) || Le32(record) != 0x06064b50)
                return 0;
            dirSize = Le64(record + 40);
            dirOffset = Le64(record + 48);
            dirEnd = recordPos;
        }
        if (dirOffset > static_cast<uint64_t>(dirEnd) ||
            dirSize > static_cast<uint64_t>(dirEnd) - dirOffset)
            return 0;
        const FileSize prefix = dirEnd - static_cast<FileSize>(dirOffset + dirSize);
        if (prefix <= 0) return 0;
        if (dirSize > 0) {
            uint8_t sig[4];
            if (!ReadExact(stream, sig, prefix + static_cast<FileSize>(dirOffset), 4) ||
                Le32(sig) != 0x02014b50)
                return 0;
        }
        return prefix;
    }
    return 0;
}

// ---- zip sources over IFileStream ----------------------------------------------

zip_int64_t ReadAt(IFileStream* stream, FileSize base, uint64_t& position, void* data,
                   zip_uint64_t length, zip_error_t* error) {
    const uint64_t size = SizeAfter(stream, base);
    if (position >= size || length == 0) return 0;
    const uint64_t want = std::min<uint64_t>(length, size - position);
    size_t got = 0;
    if (!stream->ReadBlock(data, base + static_cast<FileSize>(position), static_cast<size_t>(want),
                           &got)) {
        zip_error_set(error, ZIP_ER_READ, EIO);
        return -1;
    }
    position += got;
    return static_cast<zip_int64_t>(got);
}

// Reads shorter than this come from the read-ahead block, which is read in
// pieces of kReadAheadBytes.
constexpr uint64_t kSmallRead = 4096;
constexpr uint64_t kReadAheadBytes = 64 * 1024;

zip_int64_t ReadPackage(ZipReadSourceState& s, void* data, zip_uint64_t length) {
    if (!s.readAhead || length >= kSmallRead)
        return ReadAt(s.stream.Get(), s.base, s.position, data, length, &s.error);
    const uint64_t size = SizeAfter(s.stream.Get(), s.base);
    if (s.position >= size || length == 0) return 0;
    const uint64_t want = std::min<uint64_t>(length, size - s.position);
    if (s.position < s.aheadAt || s.position + want > s.aheadAt + s.ahead.size()) {
        uint64_t at = s.position;
        s.ahead.resize(static_cast<size_t>(std::min<uint64_t>(kReadAheadBytes, size - at)));
        const zip_int64_t got = ReadAt(s.stream.Get(), s.base, at, s.ahead.data(), s.ahead.size(), &s.error);
        if (got < 0) {
            s.ahead.clear();
            return -1;
        }
        s.ahead.resize(static_cast<size_t>(got));
        s.aheadAt = s.position;
    }
    const uint64_t from = s.position - s.aheadAt;
    const uint64_t count = std::min<uint64_t>(want, s.ahead.size() - from);
    std::memcpy(data, s.ahead.data() + from, static_cast<size_t>(count));
    s.position += count;
    return static_cast<zip_int64_t>(count);
}

zip_int64_t StatSize(void* data, zip_uint64_t length, uint64_t size, zip_error_t* error) {
    zip_stat_t* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, error);
    if (!st) return -1;
    zip_stat_init(st);
    st->size = size;
    st->valid |= ZIP_STAT_SIZE;
    return sizeof(zip_stat_t);
}

zip_int64_t SeekIn(uint64_t& position, uint64_t size, void* data, zip_uint64_t length,
                   zip_error_t* error) {
    zip_int64_t to = zip_source_seek_compute_offset(position, size, data, length, error);
    if (to < 0) return -1;
    position = static_cast<uint64_t>(to);
    return 0;
}

zip_int64_t Unsupported(zip_error_t* error) {
    zip_error_set(error, ZIP_ER_OPNOTSUPP, 0);
    return -1;
}

// The exceptions of a stream must not unwind through libzip.
template <typename Body>
zip_int64_t Guarded(zip_error_t* error, Body body) {
    try {
        return body();
    } catch (...) {
        zip_error_set(error, ZIP_ER_INTERNAL, 0);
        return -1;
    }
}

zip_int64_t ReadSourceCallback(void* userdata, void* data, zip_uint64_t length,
                               zip_source_cmd_t command) {
    auto* s = static_cast<ZipReadSourceState*>(userdata);
    return Guarded(&s->error, [&]() -> zip_int64_t {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!s->stream) {
                zip_error_set(&s->error, ZIP_ER_OPEN, ENOENT);
                return -1;
            }
            s->position = 0;
            return 0;
        case ZIP_SOURCE_READ: return ReadPackage(*s, data, length);
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT:
            return StatSize(data, length, SizeAfter(s->stream.Get(), s->base), &s->error);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, length);
        case ZIP_SOURCE_FREE: delete s; return 0;
        case ZIP_SOURCE_SEEK:
            return SeekIn(s->position, SizeAfter(s->stream.Get(), s->base), data, length,
                          &s->error);
        case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(s->position);
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default: return Unsupported(&s->error);
        }
    });
}

zip_int64_t EntrySourceCallback(void* userdata, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
    auto* s = static_cast<ZipEntrySourceState*>(userdata);
    return Guarded(&s->error, [&]() -> zip_int64_t {
        switch (command) {
        case ZIP_SOURCE_OPEN: s->position = 0; return 0;
        case ZIP_SOURCE_READ:
            return ReadAt(s->data.Get(), 0, s->position, data, length, &s->error);
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: return StatSize(data, length, SizeAfter(s->data.Get(), 0), &s->error);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, length);
        case ZIP_SOURCE_FREE: delete s; return 0;
        case ZIP_SOURCE_SEEK:
            return SeekIn(s->position, SizeAfter(s->data.Get(), 0), data, length, &s->error);
        case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(s->position);
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default: return Unsupported(&s->error);
        }
    });
}

// Reads come from the input, writes go to the output: rewriting a package
// never writes into the stream it reads from.
zip_int64_t WriterSourceCallback(void* userdata, void* data, zip_uint64_t length,
                                 zip_source_cmd_t command) {
    auto* s = static_cast<ZipWriterSourceState*>(userdata);
    return Guarded(&s->error, [&]() -> zip_int64_t {
        const uint64_t inputSize = SizeAfter(s->input.Get(), s->inputBase);
        const uint64_t outputSize = SizeAfter(s->output.Get(), 0);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            if (!s->newArchive && !s->input) {
                zip_error_set(&s->error, ZIP_ER_OPEN, ENOENT);
                return -1;
            }
            s->readPosition = 0;
            return 0;
        case ZIP_SOURCE_READ:
            if (s->newArchive) return 0;
            return ReadAt(s->input.Get(), s->inputBase, s->readPosition, data, length, &s->error);
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT:
            return StatSize(data, length, s->newArchive ? outputSize : inputSize, &s->error);
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&s->error, data, length);
        case ZIP_SOURCE_FREE: return 0;  // the writer owns the state
        case ZIP_SOURCE_SEEK:
            return SeekIn(s->readPosition, s->newArchive ? 0 : inputSize, data, length, &s->error);
        case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(s->readPosition);
        case ZIP_SOURCE_BEGIN_WRITE:
            if (!s->output) {
                zip_error_set(&s->error, ZIP_ER_WRITE, EBADF);
                return -1;
            }
            s->writePosition = 0;
            s->removed = false;
            return 0;
        case ZIP_SOURCE_WRITE:
            if (!s->output || (length > 0 && !s->output->WriteBlock(
                                                 data, static_cast<FileSize>(s->writePosition),
                                                 static_cast<size_t>(length)))) {
                zip_error_set(&s->error, ZIP_ER_WRITE, EIO);
                return -1;
            }
            s->writePosition += length;
            return static_cast<zip_int64_t>(length);
        case ZIP_SOURCE_SEEK_WRITE:
            return SeekIn(s->writePosition, outputSize, data, length, &s->error);
        case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(s->writePosition);
        case ZIP_SOURCE_COMMIT_WRITE:
        case ZIP_SOURCE_ROLLBACK_WRITE: return 0;
        case ZIP_SOURCE_REMOVE: s->removed = true; return 0;
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default: return Unsupported(&s->error);
        }
    });
}

// Tries the stream as it is, then with a prefix skipped when the end record
// shows one. open(base) returns the archive or null.
template <typename Open>
zip_t* OpenSkippingPrefix(IFileStream* stream, Open open) {
    if (zip_t* archive = open(FileSize{0})) return archive;
    FileSize prefix = FindArchiveStart(stream);
    return prefix > 0 ? open(prefix) : nullptr;
}


// A libzip archive over the package read from base on, read-only, or null.
// Its source state goes to *state (freed with the source).
zip_t* OpenLibzipReader(IFileStream* package, FileSize base, ZipReadSourceState** state) {
    auto owned = std::make_unique<ZipReadSourceState>();
    owned->stream = CStreamRef::Share(package);
    owned->base = base;
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = nullptr;
    if (zip_source_t* source = zip_source_function_create(ReadSourceCallback, owned.get(), &error)) {
        ZipReadSourceState* raw = owned.release();  // freed with the source now
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (archive) {
            raw->readAhead = false;
            raw->ahead = {};
            *state = raw;
        } else {
            zip_source_free(source);
        }
    }
    zip_error_fini(&error);
    return archive;
}

std::shared_ptr<ZipArchiveCore> OpenCore(IFileStream* package, std::string* error) {
    std::string why;
    if (!package || package->GetSize() < 1) {
        if (error) *error = "no package bytes";
        return nullptr;
    }
    auto core = std::make_shared<ZipArchiveCore>();
    if (!ReadZipDirectory(package, core->directory, why)) {
        if (error) *error = why;
        return nullptr;
    }
    core->stream = CStreamRef::Share(package);
    return core;
}

// ---- names ------------------------------------------------------------------------

zip_int64_t LocateUtf8(zip_t* archive, const std::string& utf8) {
    if (utf8.empty() || utf8.find('\0') != std::string::npos) return -1;
    return zip_name_locate(archive, utf8.c_str(), ZIP_FL_ENC_UTF_8);
}

// Byte-for-byte comparison with the stored names. zip_name_locate cannot do
// it: libzip 1.7.3 looks names up in a table of their guessed (CP437 to
// UTF-8) forms even with ZIP_FL_ENC_RAW.
zip_int64_t LocateRaw(zip_t* archive, const std::string& raw) {
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name && raw == name) return i;
    }
    return -1;
}

// The entry of a name: its UTF-8 form, else (Windows tools store names in
// their code page without the UTF-8 flag) its GB18030 bytes, looked up by
// rawLookup.
template <class Utf8Lookup, class RawLookup>
int64_t LocateWideWith(const std::wstring& name, Utf8Lookup utf8Lookup, RawLookup rawLookup) {
    if (name.empty() || name.find(L'\0') != std::wstring::npos) return -1;
    const std::string utf8 = WideToUtf8(name);
    int64_t index = utf8Lookup(utf8);
    if (index >= 0) return index;
    if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0 && c < 0x80; }))
        return -1;
    std::string local = WideToGb18030(name);
    index = local.empty() ? -1 : rawLookup(local);
    return index;
}

// For an archive being written, whose entries change: libzip's lookup, then
// a scan.
zip_int64_t LocateWide(zip_t* archive, const std::wstring& name) {
    return LocateWideWith(
        name, [archive](const std::string& utf8) { return LocateUtf8(archive, utf8); },
        [archive](const std::string& raw) { return LocateRaw(archive, raw); });
}

// The unicode characters of CP437's upper half, the zip format's default
// code page, which libzip and other zip tools use for names that are no
// UTF-8.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const char16_t u = kCp437High[c - 0x80];
        if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        }
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    return out;
}

size_t TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// The stored name of entry index as a C string (the names block ends each
// name with a NUL).
const char* StoredName(const ZipArchiveCore& core, uint64_t index) {
    return core.directory.names.data() + core.directory.entries[index].nameAt;
}

// The CP437 readings of the names that are no UTF-8 (ZipArchiveCore::
// cp437Names); the core's word is held.
const std::vector<std::pair<size_t, uint64_t>>& Cp437NamesLocked(ZipArchiveCore& core) {
    if (core.cp437Made) return core.cp437Names;
    core.cp437Made = true;
    for (uint64_t i = 0; i < core.directory.entries.size(); ++i) {
        const char* stored = StoredName(core, i);
        if (!IsUtf8(stored)) core.cp437Names.emplace_back(TextHash(Cp437ToUtf8(stored)), i);
    }
    // Stable: of names that share a hash, the lower entry comes first.
    std::stable_sort(core.cp437Names.begin(), core.cp437Names.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return core.cp437Names;
}

// For a read archive: the stored bytes through the directory's name table
// (the UTF-8 form, then the GB18030 bytes), then the CP437 readings of the
// names that are no UTF-8, which is how libzip and other zip tools show
// them and so how a caller may ask for them. The directory never changes;
// only the CP437 index, made on first need, takes the core's word.
int64_t LocateWide(ZipArchiveCore& core, const std::wstring& name) {
    const ZipDirectory& directory = core.directory;
    auto raw = [&directory](const std::string& bytes) { return FindZipEntry(directory, bytes); };
    int64_t index = LocateWideWith(name, raw, raw);
    if (index >= 0 || name.empty() || name.find(L'\0') != std::wstring::npos) return index;
    if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0 && c < 0x80; })) return -1;
    const std::string utf8 = WideToUtf8(name);
    CArchiveLockGuard guard(core.lock.get());
    const auto& names = Cp437NamesLocked(core);
    const size_t hash = TextHash(utf8);
    auto it = std::lower_bound(names.begin(), names.end(), hash,
                               [](const auto& entry, size_t value) { return entry.first < value; });
    for (; it != names.end() && it->first == hash; ++it)
        if (Cp437ToUtf8(StoredName(core, it->second)) == utf8) return static_cast<int64_t>(it->second);
    return -1;
}


// ---- writer helpers ---------------------------------------------------------------------

// A copy of the whole input in a stream of the writer's own.
CStreamRef CopyInput(IFileStream* input) {
    const FileSize size = input->GetSize();
    if (size < 0) return {};
    CStreamRef copy = CreateNamedMemoryStreamShared(std::wstring());
    if (!copy) return {};
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<FileSize>(size, kInputChunk)));
    for (FileSize at = 0; at < size;) {
        size_t want = static_cast<size_t>(std::min<FileSize>(size - at, kInputChunk));
        size_t got = 0;
        if (!input->ReadBlock(chunk.data(), at, want, &got) || got == 0) return {};
        if (!copy->WriteBlock(chunk.data(), at, got)) return {};
        at += static_cast<FileSize>(got);
    }
    return copy;
}

bool MethodWritable(int method) {
    return method == kZipMethodDefault || zip_compression_method_supported(method, 1);
}

bool AddEntry(ZipWriterHandle& writer, IFileStream* input, const std::string& utf8,
              zip_int64_t existing, int method) {
    if (!MethodWritable(method)) return false;
    CStreamRef copy = CopyInput(input);
    if (!copy) return false;
    auto state = std::make_unique<ZipEntrySourceState>();
    state->data = std::move(copy);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(EntrySourceCallback, state.get(), &error);
    zip_error_fini(&error);
    if (!source) return false;
    state.release();  // freed with the source now

    zip_t* archive = writer.archive;
    zip_int64_t index = existing;
    if (existing >= 0) {
        const auto at = static_cast<zip_uint64_t>(existing);
        if (zip_file_replace(archive, at, source, 0) != 0) {
            zip_source_free(source);
            return false;
        }
        // An entry found by its code-page name is written under its UTF-8
        // name from now on; when the rename fails it keeps the old one.
        const char* stored = zip_get_name(archive, at, ZIP_FL_ENC_RAW);
        if (stored && utf8 != stored) zip_file_rename(archive, at, utf8.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        index = zip_file_add(archive, utf8.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             method == kZipMethodDefault ? ZIP_CM_DEFAULT : method, 0);
    writer.added.insert(static_cast<uint64_t>(index));
    writer.changed = true;
    return true;
}

ZipWriterHandle* OpenWriter(IFileStream* input, IFileStream* output) {
    auto writer = std::make_unique<ZipWriterHandle>();
    ZipWriterSourceState& state = *writer->source;
    state.newArchive = input == nullptr;
    state.input = CStreamRef::Share(input);
    state.output = CStreamRef::Share(output);
    auto open = [&](FileSize base) -> zip_t* {
        state.inputBase = base;
        zip_error_t error;
        zip_error_init(&error);
        zip_t* archive = nullptr;
        if (zip_source_t* source = zip_source_function_create(WriterSourceCallback, &state, &error)) {
            archive = zip_open_from_source(source, state.newArchive ? ZIP_CREATE | ZIP_TRUNCATE : 0,
                                           &error);
            if (!archive) zip_source_free(source);
        }
        zip_error_fini(&error);
        return archive;
    };
    writer->archive = state.newArchive ? open(0) : OpenSkippingPrefix(input, open);
    if (!writer->archive) return nullptr;
    zip_int64_t count = zip_get_num_entries(writer->archive, 0);
    writer->originalCount = count > 0 ? static_cast<uint64_t>(count) : 0;
    return writer.release();
}

// Whether a stored name leaves the package root: an absolute path, a drive
// letter, or a ".." step (with either slash).
bool NameEscapesPackage(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return true;
    if (name.size() >= 2 && name[1] == ':') return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Whether the entry inflates to its end with a matching check value, within
// the part cap; the bytes are read and dropped.
bool EntryReadsBack(zip_t* archive, uint64_t index) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0) return false;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxPartBytes) return false;
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    std::vector<uint8_t> block(size_t{64} * 1024);
    uint64_t total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, block.data(), block.size());
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
        if (total > kMaxPartBytes) {
            ok = false;
            break;
        }
    }
    return zip_fclose(file) == 0 && ok;
}

// The input copied to the output unchanged, from offset 0.
bool CopyUnchanged(IFileStream* input, IFileStream* output) {
    const FileSize size = input->GetSize();
    uint8_t block[kCopyBlock];
    for (FileSize at = 0; at < size;) {
        size_t n = static_cast<size_t>(std::min<FileSize>(size - at, kCopyBlock));
        // A short or failed read must fail the save: a truncated copy would
        // replace the package.
        if (!ReadExact(input, block, at, n)) return false;
        if (!output->WriteBlock(block, at, n)) return false;
        at += static_cast<FileSize>(n);
    }
    return true;
}

// An archive without entries: only the end record.
bool WriteEmptyArchive(IFileStream* output) {
    uint8_t end[22] = {0x50, 0x4b, 0x05, 0x06};
    return output && output->WriteBlock(end, FileSize{0}, sizeof end);
}

}  // namespace

// ---- the read core ------------------------------------------------------------------

const ZipDirEntry* ZipArchiveCore::EntryOf(const ZipEntryRecord* record) const {
    if (!record || directory.entries.empty()) return nullptr;
    const auto* first = reinterpret_cast<const char*>(directory.entries.data());
    const auto* at = reinterpret_cast<const char*>(record);
    if (at < first) return nullptr;
    const auto distance = static_cast<size_t>(at - first);
    const size_t index = distance / sizeof(ZipDirEntry);
    if (index >= directory.entries.size() || distance % sizeof(ZipDirEntry) != 0) return nullptr;
    return &directory.entries[index];
}

const std::vector<uint64_t>& ZipArchiveCore::SortedOffsetsLocked() {
    if (!offsetsMade) {
        sortedOffsets = SortedZipOffsets(directory);
        offsetsMade = true;
    }
    return sortedOffsets;
}

zip_t* ZipArchiveCore::FallbackLocked() {
    if (fallbackTried) return fallback;
    fallbackTried = true;
    fallback = OpenLibzipReader(stream.Get(), directory.base, &fallbackSource);
    // Its entries must be the directory's, index for index.
    if (fallback && zip_get_num_entries(fallback, 0) != static_cast<zip_int64_t>(directory.entries.size())) {
        zip_discard(fallback);
        fallback = nullptr;
        fallbackSource = nullptr;
    }
    return fallback;
}

// ---- reading ------------------------------------------------------------------------

ZipArchiveHandle* ZipOpenArchive(IFileStream* package, std::string* error) {
    auto core = OpenCore(package, error);
    if (!core) return nullptr;
    return new ZipArchiveHandle{std::move(core)};
}

ZipArchiveHandle* ZipShareArchive(ZipArchiveHandle* handle) {
    if (!handle || !handle->core) return nullptr;
    return new ZipArchiveHandle{handle->core};
}

bool ZipHasEndRecord(IFileStream* package) {
    constexpr FileSize kEndRecord = 22;
    if (!package) return false;
    const FileSize size = package->GetSize();
    if (size < kEndRecord) return false;
    const FileSize tailStart = std::max<FileSize>(0, size - (kEndRecord + 0xFFFF));
    std::vector<uint8_t> tail(static_cast<size_t>(size - tailStart));
    if (!ReadExact(package, tail.data(), tailStart, tail.size())) return false;
    for (size_t at = tail.size() - static_cast<size_t>(kEndRecord) + 1; at-- > 0;)
        if (Le32(tail.data() + at) == 0x06054b50) return true;
    return false;
}

void ZipCloseArchive(ZipArchiveHandle* handle) { delete handle; }

bool ZipReopenArchive(ZipArchiveHandle* handle, IFileStream* package) {
    if (!handle || !package) return false;
    handle->core = OpenCore(package, nullptr);
    return handle->core != nullptr;
}

bool ZipSetSourceStream(ZipArchiveHandle* handle, IFileStream* package) {
    if (!handle || !handle->core || !package) return false;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    if (!core.stream || package->GetSize() != core.stream->GetSize()) return false;
    core.stream = CStreamRef::Share(package);
    if (core.fallbackSource) core.fallbackSource->stream = CStreamRef::Share(package);
    return true;
}

uint64_t ZipGetEntryCount(ZipArchiveHandle* handle) {
    if (!handle || !handle->core) return 0;
    return handle->core->directory.entries.size();
}

const ZipEntryRecord* ZipGetEntryByIndex(ZipArchiveHandle* handle, uint64_t index) {
    if (!handle || !handle->core) return nullptr;
    return handle->core->Record(index);
}

const ZipEntryRecord* ZipFindEntry(ZipArchiveHandle* handle, const std::wstring& name) {
    if (!handle || !handle->core || name.empty()) return nullptr;
    ZipArchiveCore& core = *handle->core;
    const int64_t index = LocateWide(core, name);
    return index < 0 ? nullptr : core.Record(static_cast<uint64_t>(index));
}

int64_t ZipLocateEntry(ZipArchiveHandle* handle, const std::wstring& name) {
    if (!handle || !handle->core || name.empty()) return -1;
    return LocateWide(*handle->core, name);
}

bool ZipHasDuplicateNames(ZipArchiveHandle* handle) {
    return handle && handle->core && handle->core->directory.duplicateNames;
}

namespace {

// Whether a stored name is UTF-8; most are ASCII, checked eight bytes at a
// time.
bool IsUtf8Name(std::string_view name, const char* cString) {
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        if (word & 0x8080808080808080ull) return IsUtf8(cString);
    }
    for (; i < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) >= 0x80) return IsUtf8(cString);
    return true;
}

// The name of entry index as UTF-8 (see ZipGetEntryName).
bool EntryName(const ZipArchiveCore& core, uint64_t index, std::string& utf8) {
    if (index >= core.directory.entries.size()) return false;
    const char* raw = StoredName(core, index);
    if (IsUtf8Name(core.directory.NameOf(index), raw)) {
        utf8 = raw;
        return true;
    }
    utf8 = Gb18030ToUtf8(raw);
    // Not GB18030 either: the zip default, CP437.
    if (utf8.empty()) utf8 = Cp437ToUtf8(raw);
    return true;
}

}  // namespace

bool ZipGetEntryName(ZipArchiveHandle* handle, const ZipEntryRecord* record, std::string& utf8) {
    if (!handle || !handle->core) return false;
    const ZipDirEntry* entry = handle->core->EntryOf(record);
    return entry && EntryName(*handle->core, entry->record.index, utf8);
}

bool ZipGetEntryNameAt(ZipArchiveHandle* handle, uint64_t index, std::string& utf8) {
    if (!handle || !handle->core) return false;
    return EntryName(*handle->core, index, utf8);
}

bool ZipVisitEntryNames(ZipArchiveHandle* handle,
                        const std::function<void(uint64_t, std::string_view)>& visit) {
    if (!handle || !handle->core) return false;
    const ZipArchiveCore& core = *handle->core;
    std::string converted;
    for (uint64_t i = 0; i < core.directory.entries.size(); ++i) {
        const std::string_view name = core.directory.NameOf(i);
        if (IsUtf8Name(name, StoredName(core, i))) {
            visit(i, name);
        } else if (EntryName(core, i, converted)) {
            visit(i, converted);
        }
    }
    return true;
}

int64_t ZipGetEntrySize(ZipArchiveHandle*, const ZipEntryRecord* record) {
    if (!record) return -1;
    return static_cast<int64_t>(
        std::min<uint64_t>(record->size, static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));
}

namespace {

// Only a consistent stored entry is read through libzip's seek: for one
// whose stored size differs from its size libzip 1.7.3 substitutes an
// empty buffer source, and seeking in that crashes
// (tests/corpus/package/stored_size_mismatch.zip).
bool IsSeekableStored(const zip_stat_t& st) {
    return (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE &&
           (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_SIZE) && st.comp_size == st.size &&
           (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE);
}

// Why the entry cannot be read by this layer's own reader; empty when it
// can. Other methods go to libzip.
std::string OwnReadRefusal(const ZipDirEntry& entry) {
    if (entry.flags & (kZipFlagEncrypted | kZipFlagStrongEncryption)) return "the entry is encrypted";
    if (entry.method == 0 && entry.compressedSize != entry.size)
        return "a stored entry whose stored and declared sizes differ";
    if (entry.method == 8 && entry.record.size < entry.size)
        return "the entry declares more bytes than its data can hold";
    return {};
}

}  // namespace

IFileStream* ZipOpenEntryStream(ZipArchiveHandle* handle, const ZipEntryRecord* record,
                                SharedArchiveLock lock, std::string* error) {
    if (!handle || !handle->core) return nullptr;
    ZipArchiveCore& core = *handle->core;
    const ZipDirEntry* entry = core.EntryOf(record);
    if (!entry) return nullptr;
    CArchiveLockGuard guard(core.lock.get());
    std::string why;
    if (entry->method == 0 || entry->method == 8) {
        why = OwnReadRefusal(*entry);
        uint64_t dataOffset = 0;
        if (why.empty() &&
            ZipLocateEntryData(core.stream.Get(), core.directory, core.SortedOffsetsLocked(),
                               static_cast<size_t>(entry->record.index), dataOffset, why))
            return new CZIPStream(handle->core, entry, dataOffset, lock);
    } else if (entry->flags & (kZipFlagEncrypted | kZipFlagStrongEncryption)) {
        why = "the entry is encrypted";
    } else if (!zip_compression_method_supported(entry->method, 0)) {
        why = "the entry is compressed with method " + std::to_string(entry->method) + ", which this reader cannot read";
    } else if (zip_t* archive = core.FallbackLocked()) {
        // Other methods libzip can decompress (bzip2): read through it.
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, entry->record.index, 0, &st) == 0) {
            if (zip_file_t* file = zip_fopen_index(archive, entry->record.index, 0))
                return new CZIPStream(handle->core, file, entry->record.index, entry->record.size,
                                      IsSeekableStored(st), lock);
        }
        why = "libzip cannot open the entry";
    } else {
        why = "libzip cannot open the archive";
    }
    if (error) *error = why;
    return nullptr;
}

bool ZipIsEntryStored(ZipArchiveHandle* handle, const ZipEntryRecord* record) {
    if (!handle || !handle->core) return false;
    const ZipDirEntry* entry = handle->core->EntryOf(record);
    return entry && entry->method == 0 && OwnReadRefusal(*entry).empty();
}

// ---- writing ------------------------------------------------------------------------

ZipWriterHandle* ZipCreateArchive(IFileStream* output) {
    if (!output) return nullptr;
    return OpenWriter(nullptr, output);
}

ZipWriterHandle* ZipOpenForUpdate(IFileStream* package) {
    if (!package || package->GetSize() <= 0) return nullptr;
    return OpenWriter(package, nullptr);
}

bool ZipSetOutput(ZipWriterHandle* writer, IFileStream* output) {
    if (!writer || !writer->archive || !output) return false;
    ZipWriterSourceState& state = *writer->source;
    if (state.newArchive) return true;
    if (output == state.input.Get()) return false;
    state.output = CStreamRef::Share(output);
    return true;
}

bool ZipAddEntry(ZipWriterHandle* writer, IFileStream* input, const std::wstring& name,
                 int method) {
    if (!writer || !writer->archive || !input || name.empty() ||
        name.find(L'\0') != std::wstring::npos)
        return false;
    zip_int64_t existing = LocateWide(writer->archive, name);
    return AddEntry(*writer, input, WideToUtf8(name), existing, method);
}

bool ZipAddEntryA(ZipWriterHandle* writer, IFileStream* input, const std::string& utf8Name,
                  int method) {
    if (!writer || !writer->archive || !input || utf8Name.empty() ||
        utf8Name.find('\0') != std::string::npos || !IsUtf8(utf8Name.c_str()))
        return false;
    zip_int64_t existing = LocateUtf8(writer->archive, utf8Name);
    return AddEntry(*writer, input, utf8Name, existing, method);
}

bool ZipDeleteEntry(ZipWriterHandle* writer, const std::wstring& name) {
    if (!writer || !writer->archive) return false;
    zip_int64_t index = LocateWide(writer->archive, name);
    if (index < 0) return false;
    const auto at = static_cast<uint64_t>(index);
    // Its data belongs to this save; deleting it would lose the part.
    if (writer->added.count(at)) return false;
    if (zip_delete(writer->archive, at) != 0) return false;
    writer->kept.erase(at);
    writer->changed = true;
    return true;
}

bool ZipKeepEntry(ZipWriterHandle* writer, const std::wstring& name) {
    if (!writer || !writer->archive) return false;
    zip_int64_t index = LocateWide(writer->archive, name);
    if (index < 0) return false;
    writer->kept.insert(static_cast<uint64_t>(index));
    return true;
}

bool ZipSetKeepMarkedOnly(ZipWriterHandle* writer, bool on) {
    if (!writer || !writer->archive) return false;
    writer->keepMarkedOnly = on;
    return true;
}

void ZipDiscardWriter(ZipWriterHandle* writer) {
    // libzip writes only at zip_close; the handle's destructor discards.
    delete writer;
}

bool ZipCommit(ZipWriterHandle* writer, std::string* failedEntry) {
    std::unique_ptr<ZipWriterHandle> owned(writer);
    if (!writer || !writer->archive) return false;
    zip_t* archive = writer->archive;
    ZipWriterSourceState& state = *writer->source;

    bool changed = writer->changed;
    if (writer->keepMarkedOnly) {
        // Dropping an entry is a change, so an unkept entry is never carried
        // over by the byte-for-byte copy below.
        for (uint64_t i = 0; i < writer->originalCount; ++i) {
            if (writer->kept.count(i) || writer->added.count(i)) continue;
            if (!zip_get_name(archive, i, ZIP_FL_ENC_RAW)) continue;  // deleted already
            if (zip_delete(archive, i) != 0) return false;
            changed = true;
        }
    }

    // What is carried over from the package is only what can be read back
    // whole with its check value, under a name inside the package, once: a
    // second entry of one name (the first is the one read) and a name that
    // climbs out of the package root are dropped.
    std::set<std::string> names;
    for (uint64_t i = 0; i < writer->originalCount; ++i) {
        if (writer->added.count(i)) continue;
        const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
        if (!raw) continue;  // deleted already
        if (NameEscapesPackage(raw) || !names.insert(raw).second) {
            if (zip_delete(archive, i) != 0) return false;
            changed = true;
            continue;
        }
        if (!EntryReadsBack(archive, i)) {
            if (failedEntry) *failedEntry = raw;
            return false;
        }
    }

    if (!changed) {
        bool ok = false;
        if (state.input && state.output) {
            ok = CopyUnchanged(state.input.Get(), state.output.Get());
        } else if (state.newArchive) {
            ok = WriteEmptyArchive(state.output.Get());
        }
        return ok;  // the handle's destructor discards the archive
    }

    writer->archive = nullptr;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    // libzip writes nothing for an archive left without entries.
    return !state.removed || WriteEmptyArchive(state.output.Get());
}

}  // namespace XK
