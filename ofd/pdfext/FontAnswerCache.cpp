/*
 * Stores font match answers on disk together with a key describing the fontconfig setup they came
 * from. A key joins a process fingerprint with file stamps; a caller reads the file, tests the key
 * against the present state, and uses the answers only when it holds. On disk a fixed header
 * (magic, version, body size, checksum) precedes a little-endian body, built by Writer and taken
 * apart by Reader in the same field order. Loading is all or nothing: a single bad value refuses
 * the whole file.
 */
#include "ofd/pdfext/FontAnswerCache.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "ofd/package/SafeSave.h"
#include "ofd/pdfext/FontAliases.h"

namespace XK {

namespace {

// Eight characters without a terminating NUL, so sizeof is 8 and the header comes to 8 + 4 + 8 + 8
// = 28 bytes.
constexpr char kMagic[8] = {'K', 'R', 'F', 'O', 'N', 'T', 'A', 'N'};
// Raised whenever the layout of the file or the meaning of an answer
// changes (the catalogue's acceptance rules, the face fields).
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderBytes = sizeof(kMagic) + 4 + 8 + 8;
// These bounds apply on reading, where one breach refuses the whole file. Lowering one therefore
// turns away files already written within the old bound.
constexpr uint32_t kMaxStringBytes = 64u << 10;
constexpr uint32_t kMaxFiles = 100000;
constexpr uint32_t kMaxFaces = 200000;
constexpr uint32_t kMaxFamiliesPerFace = 256;

// 64-bit FNV-1a, XOR before multiply. It detects accidental damage and changed rule text; it is no
// cryptographic digest. Changing it alters both the stored checksum and the fingerprint, so
// existing files stop matching.
uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 14695981039346656037ull) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Appends fields to a growing byte string. Values are split by shifts, so the bytes do not depend
// on the machine's byte order: 0x1234 through U32 becomes 34 12 00 00. Each change of order or
// width here needs the same change in Reader and a new kFormatVersion.
class Writer {
public:
    void U8(uint8_t v) { m_out.push_back(static_cast<char>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    // The length goes first, so text containing NUL bytes, such as the request texts, survives the
    // round trip.
    void Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        m_out += s;
    }
    std::string& Bytes() { return m_out; }

private:
    std::string m_out;
};

// Reads little-endian values off a buffer; any read past the end or over a
// bound fails the reader for good.
class Reader {
public:
    Reader(const char* data, size_t size) : m_data(data), m_size(size) {}
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_pos == m_size; }
    // After a failure the read methods return zero or an empty string and m_pos stays put, so a
    // caller can read a whole record and test Ok() once at the end.
    uint8_t U8() {
        if (!Need(1)) return 0;
        return static_cast<uint8_t>(m_data[m_pos++]);
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(m_data[m_pos++])} << (8 * i);
        return v;
    }
    uint64_t U64() {
        if (!Need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<uint8_t>(m_data[m_pos++])} << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    std::string Str(uint32_t limit = kMaxStringBytes) {
        const uint32_t size = U32();
        // The limit is tested before anything is allocated, so a damaged length cannot ask for a
        // huge string.
        if (size > limit) m_ok = false;
        if (!m_ok || !Need(size)) return {};
        std::string s(m_data + m_pos, size);
        m_pos += size;
        return s;
    }
    // A count that must not pass its bound, nor promise more records than
    // the bytes left could hold (each at least minBytes).
    uint32_t Count(uint32_t limit, size_t minBytes) {
        const uint32_t n = U32();
        // With 100 bytes left and minBytes 45, a count of 3 would need 135 bytes and fails at
        // once, before a caller reserves memory or loops. The product is computed in 64 bits so it
        // cannot wrap.
        if (n > limit || static_cast<uint64_t>(n) * minBytes > m_size - m_pos) m_ok = false;
        return m_ok ? n : 0;
    }
    void Fail() { m_ok = false; }

private:
    bool Need(size_t n) {
        // Compares with the bytes left instead of adding n to m_pos, which could wrap for a large
        // n. m_pos never passes m_size, so the subtraction cannot underflow.
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    const char* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

// A face whose charset is not listed here makes ReadFace fail the reader, and with it the whole
// file. A charset newly reported by the catalogue must be added to this list too.
bool ValidCharset(int charset) {
    switch (charset) {
        case 0:
        case 2:
        case 128:
        case 129:
        case 134:
        case 136:
        case 222:
            return true;
        default:
            return false;
    }
}

// Field order must match ReadStamp. A missing path is stored as well, since its later appearance
// has to invalidate the answers.
void WriteStamp(Writer& w, const FontFileStamp& s) {
    w.Str(s.path);
    w.U8(s.exists ? 1 : 0);
    w.U64(s.device);
    w.U64(s.inode);
    w.U64(s.size);
    w.I64(s.modifiedNs);
    w.I64(s.changedNs);
    w.U32(s.mode);
}

FontFileStamp ReadStamp(Reader& r) {
    FontFileStamp s;
    s.path = r.Str(4096);
    const uint8_t exists = r.U8();
    // An exists byte other than 0 or 1, or an empty path, cannot come from a real stamp and is
    // treated as damage.
    if (exists > 1 || s.path.empty()) r.Fail();
    s.exists = exists == 1;
    s.device = r.U64();
    s.inode = r.U64();
    s.size = r.U64();
    s.modifiedNs = r.I64();
    s.changedNs = r.I64();
    s.mode = r.U32();
    return s;
}

void WriteFace(Writer& w, const InstalledFace& f) {
    w.U32(static_cast<uint32_t>(f.families.size()));
    for (const std::string& family : f.families) w.Str(family);
    w.Str(f.postscriptName);
    w.Str(f.file);
    w.I32(f.index);
    w.I32(f.weight);
    // Bold is bit 0 and italic bit 1, so a bold italic face stores 3; ReadFace refuses anything
    // above that.
    w.U8(static_cast<uint8_t>((f.bold ? 1 : 0) | (f.italic ? 2 : 0)));
    w.U32(f.charsetBits);
    w.I32(f.charset);
}

InstalledFace ReadFace(Reader& r) {
    InstalledFace f;
    const uint32_t families = r.Count(kMaxFamiliesPerFace, 4);
    for (uint32_t i = 0; i < families && r.Ok(); ++i) f.families.push_back(r.Str());
    f.postscriptName = r.Str();
    f.file = r.Str(4096);
    f.index = r.I32();
    f.weight = r.I32();
    const uint8_t flags = r.U8();
    f.bold = (flags & 1) != 0;
    f.italic = (flags & 2) != 0;
    f.charsetBits = r.U32();
    f.charset = r.I32();
    // The catalogue lists only faces with a first family name that is not
    // vertical, a file and a plain face index.
    if (f.families.empty() || f.families.front().empty() || f.families.front()[0] == '@' || f.file.empty() ||
        f.index < 0 || f.index > 0xFFFF || f.weight < 0 || f.weight > 1000 || flags > 3 ||
        !ValidCharset(f.charset) || f.charsetBits == 0 || f.charsetBits > 0xFFFF)
        r.Fail();
    return f;
}

void WriteAnswer(Writer& w, const std::string& request, const FontMatch& m) {
    w.Str(request);
    // A found, accepted, italic match stores 1 + 2 + 8 = 11. All four flags give 15, the highest
    // value ReadAnswer takes.
    w.U8(static_cast<uint8_t>((m.found ? 1 : 0) | (m.accepted ? 2 : 0) | (m.bold ? 4 : 0) | (m.italic ? 8 : 0)));
    w.Str(m.family);
    w.Str(m.file);
    w.I32(m.index);
}

FontMatch ReadAnswer(Reader& r, std::string& request) {
    FontMatch m;
    request = r.Str();
    const uint8_t flags = r.U8();
    m.found = (flags & 1) != 0;
    m.accepted = (flags & 2) != 0;
    m.bold = (flags & 4) != 0;
    m.italic = (flags & 8) != 0;
    m.family = r.Str();
    m.file = r.Str(4096);
    m.index = r.I32();
    // Besides ranges, this checks that the fields agree: a found match must name a file, and one
    // not found must be neither accepted nor carry a file. An empty request is refused because
    // FontRequestText yields at least its two style characters.
    if (request.empty() || flags > 15 || m.index < 0 || m.index > 0xFFFF || (m.found && m.file.empty()) ||
        (!m.found && (m.accepted || !m.file.empty())))
        r.Fail();
    return m;
}

std::string ProgramName() {
    // fontconfig adds the program's file name to every request it
    // substitutes (rules may test it), as read from /proc/self/exe.
    char buffer[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    // "/usr/bin/viewer" gives "viewer"; a failed read gives an empty name.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return {};
    const std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The user's configuration places that fontconfig's standard configuration
// reads when they exist: stamped as missing, so that making one is seen.
std::vector<std::string> UserConfigurationPlaces() {
    std::vector<std::string> places;
    const std::string home = EnvOrEmpty("HOME");
    std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config. With no HOME either, config
    // stays empty and its places are left out.
    if (config.empty() || config[0] != '/') config = home.empty() ? std::string() : home + "/.config";
    if (!config.empty()) {
        places.push_back(config);
        places.push_back(config + "/fontconfig");
        places.push_back(config + "/fontconfig/conf.d");
        places.push_back(config + "/fontconfig/fonts.conf");
    }
    if (!home.empty()) {
        places.push_back(home + "/.fonts.conf");
        places.push_back(home + "/.fonts.conf.d");
    }
    return places;
}

// Copies the strings before FcStrListDone frees the list that holds them. A null list adds
// nothing.
void AddPaths(FcStrList* list, std::vector<std::string>& paths) {
    if (!list) return;
    while (FcChar8* path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
}

// The answer file only when it is this user's own regular file that nobody
// else may write; opened without blocking, so a FIFO at its name cannot
// stall every start.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    // The size test guarantees a complete header, which ReadFontAnswerFile relies on when it
    // compares the magic and reads the header fields.
    return ReadPrivateFile(path, kMaxFontAnswerFileBytes, bytes, nullptr, false) == PrivateFileRead::kRead &&
           bytes.size() >= kHeaderBytes;
}

bool MakeFolder(const std::string& folder) {
    // EEXIST also comes back for a plain file of that name, hence the check that it is a folder.
    // stat follows links, so a link to a folder is accepted.
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat info {};
        return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

}  // namespace

FontFileStamp StampFontFile(const std::string& path) {
    FontFileStamp stamp;
    stamp.path = path;
    struct stat info {};
    // Any stat failure, not only a missing path, yields the stamp with exists false and zero
    // fields. Such stamps compare equal until stat succeeds on the path.
    if (stat(path.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<uint64_t>(info.st_size);
    // Seconds and nanoseconds join into one number: 2 s and 5 ns become 2000000005. The change
    // time is kept too, as it moves even when a tool sets the modification time back.
    stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    stamp.mode = static_cast<uint32_t>(info.st_mode);
    return stamp;
}

const std::string& CurrentFontAnswerFingerprint() {
    // Built on first use and kept for the life of the process, so environment changes made after
    // that are not noticed. Initialisation of a function-local static is thread-safe.
    static const std::string fingerprint = [] {
        const std::string rules = FontAliasConfigXml();
        std::string text = "format=" + std::to_string(kFormatVersion) +
                           "\nfontconfig=" + std::to_string(FcGetVersion()) +
                           "\nrules=" + std::to_string(Fnv1a(rules.data(), rules.size())) +
                           "\nprogram=" + ProgramName();
        // What steers which configuration loads and the default language
        // that substitution adds to a request without one.
        for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                                 "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "FC_LANG", "LC_ALL",
                                 "LC_CTYPE", "LANG"}) {
            // Name and value are both written, so a value moving from one variable to another
            // changes the text. An unset variable and an empty one look the same.
            text += '\n';
            text += name;
            text += '=';
            text += EnvOrEmpty(name);
        }
        return text;
    }();
    return fingerprint;
}

FontAnswerKey FontAnswerKeyOf(FcConfig* config) {
    FontAnswerKey key;
    key.fingerprint = CurrentFontAnswerFingerprint();
    std::vector<std::string> paths;
    AddPaths(FcConfigGetConfigFiles(config), paths);
    // A file added beside a configuration file (conf.d, local.conf) shows
    // in its folder's times.
    const size_t configFiles = paths.size();
    // The bound was taken before the loop because the loop itself appends to paths; only
    // configuration files get their folder added. "/etc/fonts/fonts.conf" adds "/etc/fonts", while
    // a file directly under the root adds none.
    for (size_t i = 0; i < configFiles; ++i) {
        const size_t slash = paths[i].rfind('/');
        if (slash != std::string::npos && slash > 0) paths.push_back(paths[i].substr(0, slash));
    }
    AddPaths(FcConfigGetConfigDirs(config), paths);
    AddPaths(FcConfigGetFontDirs(config), paths);
    for (std::string& place : UserConfigurationPlaces()) paths.push_back(std::move(place));
    // Several configuration files often share a folder, so each path is stamped once, in order of
    // first appearance.
    std::set<std::string> seen;
    for (const std::string& path : paths)
        if (!path.empty() && seen.insert(path).second) key.files.push_back(StampFontFile(path));
    return key;
}

bool FontAnswerKeyHolds(const FontAnswerKey& key) {
    // The fingerprint is compared first, which spares the stat calls when it differs. A key
    // without files is refused, since the loop below would otherwise accept it without checking
    // anything.
    if (key.fingerprint != CurrentFontAnswerFingerprint() || key.files.empty()) return false;
    for (const FontFileStamp& stamp : key.files)
        if (!(StampFontFile(stamp.path) == stamp)) return false;
    return true;
}

// Bold, upright, language "zh" and families A and B give "b-zh", NUL, "A", NUL, "B". The two style
// characters have fixed places and NUL separates the names, so neighbouring names cannot run
// together. Family order counts: the same names in another order are another request.
std::string FontRequestText(const std::vector<std::string>& families, bool bold, bool italic,
                            const std::string& lang) {
    std::string text;
    text += bold ? 'b' : '-';
    text += italic ? 'i' : '-';
    text += lang;
    for (const std::string& family : families) {
        text += '\0';
        text += family;
    }
    return text;
}

bool ReadFontAnswerFile(const std::string& path, FontAnswerData& data) {
    std::string bytes;
    if (path.empty() || !ReadWholeFile(path, bytes)) return false;
    // Limited to the header bytes, so header reads cannot stray into the body.
    Reader header(bytes.data(), kHeaderBytes);
    if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return false;
    for (size_t i = 0; i < sizeof(kMagic); ++i) header.U8();
    if (header.U32() != kFormatVersion) return false;
    const uint64_t bodySize = header.U64();
    const uint64_t checksum = header.U64();
    // The stored size must equal what follows the header, so a truncated or extended file is
    // refused before the checksum runs over it.
    if (!header.Ok() || bodySize != bytes.size() - kHeaderBytes) return false;
    const char* body = bytes.data() + kHeaderBytes;
    if (Fnv1a(body, static_cast<size_t>(bodySize)) != checksum) return false;

    Reader r(body, static_cast<size_t>(bodySize));
    // Cleared only once the checksum fits. Later failures can leave data partly filled, so callers
    // must not use it after false.
    data = FontAnswerData{};
    data.key.fingerprint = r.Str();
    const uint32_t files = r.Count(kMaxFiles, 45);
    for (uint32_t i = 0; i < files && r.Ok(); ++i) data.key.files.push_back(ReadStamp(r));
    const uint8_t hasFaces = r.U8();
    if (hasFaces > 1) r.Fail();
    data.hasFaces = hasFaces == 1;
    // 33 is the smallest face record: 29 bytes of fixed fields and length prefixes, plus 4 for the
    // length of the one family name a face must have.
    const uint32_t faces = r.Count(kMaxFaces, 33);
    if (!data.hasFaces && faces != 0) r.Fail();
    data.faces.reserve(r.Ok() ? faces : 0);
    for (uint32_t i = 0; i < faces && r.Ok(); ++i) data.faces.push_back(ReadFace(r));
    // 17 is an answer with empty strings: three 4-byte lengths, one flag byte and a 4-byte index.
    const uint32_t answers = r.Count(static_cast<uint32_t>(kMaxFontAnswerCount), 17);
    for (uint32_t i = 0; i < answers && r.Ok(); ++i) {
        std::string request;
        FontMatch match = ReadAnswer(r, request);
        // A request appearing twice counts as damage, because the map written out holds each
        // request once.
        if (r.Ok() && !data.answers.emplace(std::move(request), std::move(match)).second) r.Fail();
    }
    // Bytes left over after the last answer also refuse the file.
    return r.Ok() && r.AtEnd();
}

bool WriteFontAnswerFile(const std::string& path, const FontAnswerData& data) {
    if (path.empty()) return false;
    Writer w;
    w.Str(data.key.fingerprint);
    w.U32(static_cast<uint32_t>(data.key.files.size()));
    for (const FontFileStamp& stamp : data.key.files) WriteStamp(w, stamp);
    w.U8(data.hasFaces ? 1 : 0);
    // Without faces a zero count is still written, which keeps the layout fixed and is what the
    // reader demands when hasFaces is 0.
    w.U32(data.hasFaces ? static_cast<uint32_t>(data.faces.size()) : 0);
    if (data.hasFaces)
        for (const InstalledFace& face : data.faces) WriteFace(w, face);
    // Past the bound, the answers first in the map's key order are kept and the rest dropped. The
    // stored count must equal the number of records the loop writes.
    const size_t answers = std::min(data.answers.size(), kMaxFontAnswerCount);
    w.U32(static_cast<uint32_t>(answers));
    size_t written = 0;
    for (const auto& [request, match] : data.answers) {
        if (written++ == answers) break;
        WriteAnswer(w, request, match);
    }
    const std::string& body = w.Bytes();
    // Tested before anything on disk is touched, so oversized data leaves the existing file alone.
    if (body.size() + kHeaderBytes > kMaxFontAnswerFileBytes) return false;
    Writer head;
    for (char c : kMagic) head.U8(static_cast<uint8_t>(c));
    head.U32(kFormatVersion);
    head.U64(body.size());
    head.U64(Fnv1a(body.data(), body.size()));
    const std::string bytes = head.Bytes() + body;

    // The cache folder and those above it (~/.cache) may be new.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (!MakeFolder(path.substr(0, slash))) return false;
    // A link in the file's place is damage like any other: it goes (its
    // target is never written through), and the answers are written anew.
    struct stat existing {};
    // lstat looks at the link itself, where stat would report its target. When the link cannot be
    // removed, nothing is written.
    if (lstat(path.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode) && unlink(path.c_str()) != 0) return false;
    // Owner-only. Unsynced: the answers are made again when the file is lost.
    CSafeFile file;
    // Commit comes last and only after a complete write; a failure at any step makes the function
    // return false.
    return file.Open(path, SafeTargetRule::kReplace, SafeFileSync::kUnsynced, 0600) &&
           file.Write(bytes.data(), bytes.size()) && file.Commit();
}

std::string DefaultFontAnswerFile() {
    std::string base = EnvOrEmpty("XDG_CACHE_HOME");
    if (base.empty() || base[0] != '/') {
        const std::string home = EnvOrEmpty("HOME");
        if (home.empty() || home[0] != '/') return {};
        base = home + "/.cache";
    }
    // One file per program: the program's name is part of the key (above),
    // so programs sharing a file would only push each other's answers out.
    std::string program = ProgramName();
    // Works byte by byte, so "my app.bin" becomes "my_app_bin". Two programs may end up with one
    // file name, but the fingerprint holds the unaltered name, so neither accepts the other's
    // answers.
    for (char& c : program)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            c = '_';
    if (program.empty()) program = "_";
    return base + "/KelvaneReaderPer/font-answers-" + program;
}

}  // namespace XK
