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
    if (archive) zip_discard(archive);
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

std::shared_ptr<ZipArchiveCore> OpenCore(IFileStream* package) {
    if (!package || package->GetSize() < 1) return nullptr;
    auto core = std::make_shared<ZipArchiveCore>();
    core->archive = OpenSkippingPrefix(package, [&](FileSize base) -> zip_t* {
        auto state = std::make_unique<ZipReadSourceState>();
        state->stream = CStreamRef::Share(package);
        state->base = base;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_function_create(ReadSourceCallback, state.get(), &error);
        zip_t* archive = nullptr;
        if (source) {
            ZipReadSourceState* owned = state.release();  // freed with the source now
            archive = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (archive) {
                owned->readAhead = false;
                owned->ahead = {};
                core->source = owned;
            } else {
                zip_source_free(source);
            }
        }
        zip_error_fini(&error);
        return archive;
    });
    if (!core->archive) return nullptr;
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

// FNV-1a over a stored name's bytes.
uint64_t RawNameHash(const char* name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char* p = name; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
    return hash;
}

// The read archive's index of stored names (ZipArchiveCore::rawNames); the
// caller holds the archive's word.
const std::vector<std::pair<uint64_t, uint64_t>>& RawNamesLocked(ZipArchiveCore& core) {
    if (core.rawNamesMade) return core.rawNames;
    core.rawNamesMade = true;
    const zip_int64_t count = zip_get_num_entries(core.archive, 0);
    core.rawNames.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* raw = zip_get_name(core.archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
            core.rawNames.emplace_back(RawNameHash(raw), static_cast<uint64_t>(i));
    // Stable: of names that share a hash, the lower entry comes first, as a
    // scan from the first entry finds it.
    std::stable_sort(core.rawNames.begin(), core.rawNames.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return core.rawNames;
}

// LocateRaw through the read archive's index of stored names.
zip_int64_t LocateRawIndexed(ZipArchiveCore& core, const std::string& raw) {
    const auto& names = RawNamesLocked(core);
    const uint64_t hash = RawNameHash(raw.c_str());
    auto it = std::lower_bound(names.begin(), names.end(), hash,
                               [](const auto& entry, uint64_t value) { return entry.first < value; });
    for (; it != names.end() && it->first == hash; ++it) {
        const char* name = zip_get_name(core.archive, it->second, ZIP_FL_ENC_RAW);
        if (name && raw == name) return static_cast<zip_int64_t>(it->second);
    }
    return -1;
}

// The entry of a name: its UTF-8 form, else (Windows tools store names in
// their code page without the UTF-8 flag) its GB18030 bytes, looked up by
// rawLookup.
template <class RawLookup>
zip_int64_t LocateWideWith(zip_t* archive, const std::wstring& name, RawLookup rawLookup) {
    if (name.empty() || name.find(L'\0') != std::wstring::npos) return -1;
    zip_int64_t index = LocateUtf8(archive, WideToUtf8(name));
    if (index >= 0) return index;
    if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0 && c < 0x80; }))
        return -1;
    std::string local = WideToGb18030(name);
    return local.empty() ? -1 : rawLookup(local);
}

// For an archive being written, whose entries change: a scan.
zip_int64_t LocateWide(zip_t* archive, const std::wstring& name) {
    return LocateWideWith(archive, name, [archive](const std::string& raw) { return LocateRaw(archive, raw); });
}

// For a read archive: through its index.
zip_int64_t LocateWide(ZipArchiveCore& core, const std::wstring& name) {
    return LocateWideWith(core.archive, name,
                          [&core](const std::string& raw) { return LocateRawIndexed(core, raw); });
}

// ---- read handle helpers -------------------------------------------------------------

// The entry's size as far as it can be true: the declared size, never more
// than a stored entry's stored bytes or than deflate's largest expansion of
// a compressed one. A header that claims gigabytes for a few bytes of data
// must not size a buffer.
uint64_t BoundedEntrySize(const zip_stat_t& st) {
    uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    if (!(st.valid & ZIP_STAT_COMP_SIZE)) return size;
    const bool plainStored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE &&
                             (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) ||
                              st.encryption_method == ZIP_EM_NONE);
    constexpr uint64_t kLargestRatio = InflateLimits{}.ratio;
    const uint64_t bound = plainStored ? st.comp_size
                           : st.comp_size > UINT64_MAX / kLargestRatio
                               ? UINT64_MAX
                               : st.comp_size * kLargestRatio + 64;
    return std::min(size, bound);
}

// The cached record of an entry, made on first use. The core's word is held.
const ZipEntryRecord* RecordFor(ZipArchiveCore& core, uint64_t index) {
    auto found = core.records.find(index);
    if (found != core.records.end()) return found->second.get();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(core.archive, index, 0, &st) != 0) return nullptr;
    auto record = std::make_unique<ZipEntryRecord>(ZipEntryRecord{index, BoundedEntrySize(st)});
    const ZipEntryRecord* result = record.get();
    core.records.emplace(index, std::move(record));
    core.known.insert(result);
    return result;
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

// ---- reading ------------------------------------------------------------------------

ZipArchiveHandle* ZipOpenArchive(IFileStream* package) {
    auto core = OpenCore(package);
    if (!core) return nullptr;
    return new ZipArchiveHandle{std::move(core)};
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
    handle->core = OpenCore(package);
    return handle->core != nullptr;
}

bool ZipSetSourceStream(ZipArchiveHandle* handle, IFileStream* package) {
    if (!handle || !handle->core || !package) return false;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    ZipReadSourceState& source = *core.source;
    if (package->GetSize() != source.stream->GetSize()) return false;
    source.stream = CStreamRef::Share(package);
    return true;
}

uint64_t ZipGetEntryCount(ZipArchiveHandle* handle) {
    if (!handle || !handle->core) return 0;
    CArchiveLockGuard guard(handle->core->lock.get());
    zip_int64_t count = zip_get_num_entries(handle->core->archive, 0);
    return count > 0 ? static_cast<uint64_t>(count) : 0;
}

const ZipEntryRecord* ZipGetEntryByIndex(ZipArchiveHandle* handle, uint64_t index) {
    if (!handle || !handle->core) return nullptr;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    zip_int64_t count = zip_get_num_entries(core.archive, 0);
    if (count <= 0 || index >= static_cast<uint64_t>(count)) return nullptr;
    return RecordFor(core, index);
}

const ZipEntryRecord* ZipFindEntry(ZipArchiveHandle* handle, const std::wstring& name) {
    if (!handle || !handle->core || name.empty()) return nullptr;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    zip_int64_t index = LocateWide(core, name);
    return index < 0 ? nullptr : RecordFor(core, static_cast<uint64_t>(index));
}

int64_t ZipLocateEntry(ZipArchiveHandle* handle, const std::wstring& name) {
    if (!handle || !handle->core || name.empty()) return -1;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    return LocateWide(core, name);
}

bool ZipHasDuplicateNames(ZipArchiveHandle* handle) {
    if (!handle || !handle->core) return false;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    if (core.duplicateNames < 0) {
        core.duplicateNames = 0;
        // Only names of one hash are compared, and no set of them is built
        // (a package may hold tens of thousands of entries).
        const auto& names = RawNamesLocked(core);
        for (size_t group = 0; group < names.size() && core.duplicateNames == 0;) {
            size_t end = group + 1;
            while (end < names.size() && names[end].first == names[group].first) ++end;
            for (size_t a = group; a + 1 < end && core.duplicateNames == 0; ++a) {
                const char* first = zip_get_name(core.archive, names[a].second, ZIP_FL_ENC_RAW);
                for (size_t b = a + 1; first && b < end; ++b) {
                    const char* second = zip_get_name(core.archive, names[b].second, ZIP_FL_ENC_RAW);
                    if (second && std::strcmp(first, second) == 0) {
                        core.duplicateNames = 1;
                        break;
                    }
                }
            }
            group = end;
        }
    }
    return core.duplicateNames == 1;
}

namespace {

// The name of entry index as UTF-8 (see ZipGetEntryName); the caller holds
// the archive's word.
bool EntryNameLocked(ZipArchiveCore& core, uint64_t index, std::string& utf8) {
    const char* raw = zip_get_name(core.archive, index, ZIP_FL_ENC_RAW);
    if (!raw) return false;
    if (IsUtf8(raw)) {
        utf8 = raw;
        return true;
    }
    utf8 = Gb18030ToUtf8(raw);
    if (utf8.empty()) {
        // Not GB18030 either: libzip's reading as CP437, the zip default.
        const char* guessed = zip_get_name(core.archive, index, 0);
        utf8 = guessed ? guessed : "";
    }
    return true;
}

}  // namespace

bool ZipGetEntryName(ZipArchiveHandle* handle, const ZipEntryRecord* record, std::string& utf8) {
    if (!handle || !handle->core || !record) return false;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    if (!core.known.count(record)) return false;
    return EntryNameLocked(core, record->index, utf8);
}

bool ZipGetEntryNameAt(ZipArchiveHandle* handle, uint64_t index, std::string& utf8) {
    if (!handle || !handle->core) return false;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    const zip_int64_t count = zip_get_num_entries(core.archive, 0);
    if (count <= 0 || index >= static_cast<uint64_t>(count)) return false;
    return EntryNameLocked(core, index, utf8);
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

}  // namespace

IFileStream* ZipOpenEntryStream(ZipArchiveHandle* handle, const ZipEntryRecord* record,
                                SharedArchiveLock lock) {
    if (!handle || !handle->core || !record) return nullptr;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    if (!core.known.count(record)) return nullptr;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(core.archive, record->index, 0, &st) != 0) return nullptr;
    zip_file_t* file = zip_fopen_index(core.archive, record->index, 0);
    if (!file) return nullptr;
    return new CZIPStream(handle->core, file, record->index, record->size, IsSeekableStored(st), lock);
}

bool ZipIsEntryStored(ZipArchiveHandle* handle, const ZipEntryRecord* record) {
    if (!handle || !handle->core || !record) return false;
    ZipArchiveCore& core = *handle->core;
    CArchiveLockGuard guard(core.lock.get());
    if (!core.known.count(record)) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    return zip_stat_index(core.archive, record->index, 0, &st) == 0 && IsSeekableStored(st);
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
