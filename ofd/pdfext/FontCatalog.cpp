#include "ofd/pdfext/FontCatalog.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_set>

#include "ofd/pdfext/FontAliases.h"
#include "ofd/pdfext/FontAnswerCache.h"

namespace XK {

namespace {

// The font-mapper lock: the catalogue's references to fontconfig, its
// matching and the catalogue's state.
std::mutex g_mapperLock;
// The process's fontconfig configuration (the one Qt and every other user
// in the process share), referenced while the catalogue uses it.
FcConfig* g_config = nullptr;
// A configuration that holds only the Chinese stand-in rules: a request is
// substituted by the process configuration first, then by these rules, which
// is what one configuration with the rules loaded after the system's does,
// without loading the system's configuration and font caches a second time.
FcConfig* g_standIns = nullptr;
bool g_configFailed = false;
std::shared_ptr<const std::vector<InstalledFace>> g_faces;
// Leading families of the generic expansions, per style and language.
std::map<std::string, std::vector<std::vector<std::string>>> g_genericHeads;

// The answers kept on disk (FontAnswerCache.h). Read on the catalogue's
// first use; while its key holds, faces and answers come from it and
// fontconfig is not started. Answers found through fontconfig join it, and
// the catalogue's release writes it back.
enum class AnswerFileState { kUnread, kHolds, kNone };
std::string g_answerFile;  // empty: none
AnswerFileState g_answerState = AnswerFileState::kUnread;
FontAnswerData g_answers;
bool g_answersChanged = false;
// Answer files whose existence was checked since the answers were read.
std::unordered_set<std::string> g_checkedFiles;
// Whether the catalogue started (referenced) fontconfig since its release.
bool g_askedFontconfig = false;
// The faces as fontconfig lists them now, with their coverage: built when a
// face from the answer file is first asked for its coverage.
std::shared_ptr<const std::vector<InstalledFace>> g_liveFaces;

const char* const kGenericFamilies[] = {"sans-serif", "serif", "monospace"};
// How many leading families of a generic expansion must line up to say that
// the expansion starts there.
constexpr size_t kGenericHeadLength = 3;

class FcCoverage final : public IFontCoverage {
public:
    explicit FcCoverage(FcCharSet* set) : m_set(set ? FcCharSetCopy(set) : nullptr) {}
    ~FcCoverage() override {
        if (m_set) FcCharSetDestroy(m_set);
    }
    FcCoverage(const FcCoverage&) = delete;
    FcCoverage& operator=(const FcCoverage&) = delete;
    bool Covers(uint32_t codePoint) const override {
        return m_set && FcCharSetHasChar(m_set, codePoint) == FcTrue;
    }

private:
    FcCharSet* m_set;
};

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// fontconfig's own family comparison: ASCII case and blanks ignored.
bool SameFamily(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == ' ') ++i;
        while (j < b.size() && b[j] == ' ') ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (FoldAscii(a[i]) != FoldAscii(b[j])) return false;
        ++i;
        ++j;
    }
}

// The configuration, referenced on first use; null when fontconfig fails.
// The mapper lock is held.
FcConfig* ConfigLocked() {
    if (g_config || g_configFailed) return g_config;
    g_askedFontconfig = true;
    FcConfig* config = FcConfigReference(nullptr);
    if (!config) {
        g_configFailed = true;
        std::clog << "fonts: fontconfig could not load its configuration\n";
        return nullptr;
    }
    FcConfig* standIns = FcConfigCreate();
    const std::string rules = FontAliasConfigXml();
    if (!standIns ||
        FcConfigParseAndLoadFromMemory(standIns, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) !=
            FcTrue) {
        // The catalogue still works, only without the Chinese stand-ins.
        std::clog << "fonts: the stand-in rules for Chinese fonts were not loaded\n";
        if (standIns) FcConfigDestroy(standIns);
        standIns = nullptr;
    }
    g_config = config;
    g_standIns = standIns;
    return g_config;
}

std::vector<std::string> FamiliesOf(FcPattern* pattern) {
    std::vector<std::string> names;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        names.emplace_back(reinterpret_cast<const char*>(value));
    return names;
}

uint32_t CharsetBitsOf(FcLangSet* langs, int& mainCharset) {
    struct LangBit {
        const char* lang;
        uint32_t bit;
        int charset;  // -1: not a main charset
    };
    static const LangBit kLangBits[] = {
        {"zh-cn", 0x20, 134}, {"zh-tw", 0x40, 136}, {"ja", 0x4, 128},   {"ko", 0x8, 129},   {"th", 0x80, 222},
        {"en", 0x1, -1},      {"pl", 0x100, -1},    {"ru", 0x200, -1},  {"el", 0x400, -1},  {"tr", 0x800, -1},
        {"vi", 0x1000, -1},   {"he", 0x2000, -1},   {"ar", 0x4000, -1}, {"lt", 0x8000, -1},
    };
    uint32_t bits = 0;
    mainCharset = -1;
    if (langs) {
        for (const LangBit& entry : kLangBits) {
            const FcLangResult result = FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(entry.lang));
            // A Chinese variant must match exactly: "zh-tw" fonts also
            // answer "zh-cn" with a different territory.
            const bool has = entry.charset == 134 || entry.charset == 136 ? result == FcLangEqual
                                                                          : result != FcLangDifferentLang;
            if (!has) continue;
            bits |= entry.bit;
            if (entry.charset >= 0 && mainCharset < 0) mainCharset = entry.charset;
        }
    }
    if (bits == 0) bits = 0x2;
    if (mainCharset < 0) mainCharset = (bits & 0x1) ? 0 : 2;
    return bits;
}

std::shared_ptr<const std::vector<InstalledFace>> BuildFacesLocked() {
    auto faces = std::make_shared<std::vector<InstalledFace>>();
    FcConfig* config = ConfigLocked();
    if (!config) return faces;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, FC_WEIGHT,
                                            FC_SLANT, FC_CHARSET, FC_LANG, FC_SCALABLE, nullptr);
    FcFontSet* set = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            FcBool scalable = FcFalse;
            if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
            int index = 0;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // Named instances of variable fonts repeat their base face.
            if ((index >> 16) != 0) continue;
            InstalledFace face;
            face.families = FamiliesOf(font);
            if (face.families.empty() || face.families.front().empty() || face.families.front()[0] == '@')
                continue;
            face.file = reinterpret_cast<const char*>(file);
            face.index = index;
            FcChar8* ps = nullptr;
            if (FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &ps) == FcResultMatch)
                face.postscriptName = reinterpret_cast<const char*>(ps);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &face.weight);
            face.bold = face.weight >= FC_WEIGHT_BOLD;
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            face.italic = slant != FC_SLANT_ROMAN;
            FcLangSet* langs = nullptr;
            if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) langs = nullptr;
            face.charsetBits = CharsetBitsOf(langs, face.charset);
            FcCharSet* chars = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) chars = nullptr;
            face.coverage = std::make_shared<FcCoverage>(chars);
            faces->push_back(std::move(face));
        }
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    std::sort(faces->begin(), faces->end(), [](const InstalledFace& a, const InstalledFace& b) {
        return std::tie(a.file, a.index) < std::tie(b.file, b.index);
    });
    return faces;
}

std::shared_ptr<const IFontCoverage> LiveCoverageOf(const std::string& file, int index);
FontMatch MatchWithFontconfigLocked(const std::vector<std::string>& families, bool bold, bool italic,
                                    const std::string& lang);

// The coverage of a face read from the answer file: fontconfig's own
// charset of the face, fetched on the first question.
class LiveFaceCoverage final : public IFontCoverage {
public:
    LiveFaceCoverage(std::string file, int index) : m_file(std::move(file)), m_index(index) {}
    bool Covers(uint32_t codePoint) const override {
        std::call_once(m_once, [this] { m_live = LiveCoverageOf(m_file, m_index); });
        return m_live && m_live->Covers(codePoint);
    }

private:
    const std::string m_file;
    const int m_index;
    mutable std::once_flag m_once;
    mutable std::shared_ptr<const IFontCoverage> m_live;
};

// Reads the answer file once per catalogue; the mapper lock is held.
void ReadAnswersLocked() {
    if (g_answerState != AnswerFileState::kUnread) return;
    g_answerState = AnswerFileState::kNone;
    FontAnswerData data;
    if (!g_answerFile.empty() && ReadFontAnswerFile(g_answerFile, data) && FontAnswerKeyHolds(data.key)) {
        g_answers = std::move(data);
        g_answerState = AnswerFileState::kHolds;
    }
}

// The file's answers no longer hold (a face file they name is gone): from
// now on fontconfig answers, and the release writes the file anew.
void DropAnswersLocked() {
    g_answerState = AnswerFileState::kNone;
    g_answers = FontAnswerData{};
    g_faces.reset();
    g_answersChanged = true;
}

bool FaceFileThereLocked(const std::string& file) {
    if (g_checkedFiles.count(file)) return true;
    struct stat info {};
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    g_checkedFiles.insert(file);
    return true;
}

std::shared_ptr<const std::vector<InstalledFace>> FacesFromAnswersLocked() {
    auto faces = std::make_shared<std::vector<InstalledFace>>(g_answers.faces);
    for (InstalledFace& face : *faces) face.coverage = std::make_shared<LiveFaceCoverage>(face.file, face.index);
    return faces;
}

void KeepFacesLocked(const std::vector<InstalledFace>& faces) {
    g_answers.faces = faces;
    for (InstalledFace& face : g_answers.faces) face.coverage.reset();
    g_answers.hasFaces = true;
    g_answersChanged = true;
}

// Writes the answers back when fontconfig added to them and the
// configuration this process loaded is still the one on disk.
void WriteAnswersLocked() {
    if (!g_answersChanged || g_answerFile.empty() || !g_config) return;
    if (FcConfigUptoDate(g_config) != FcTrue) return;
    // Answers read from the file hold only while its key does.
    if (g_answerState == AnswerFileState::kHolds && !FontAnswerKeyHolds(g_answers.key)) return;
    if (!g_answers.hasFaces) {
        if (!g_liveFaces) g_liveFaces = BuildFacesLocked();
        KeepFacesLocked(*g_liveFaces);
    }
    g_answers.key = FontAnswerKeyOf(g_config);
    if (!WriteFontAnswerFile(g_answerFile, g_answers))
        std::clog << "fonts: the font answers were not written to " << g_answerFile << "\n";
}

FcPattern* NewRequest(const std::vector<std::string>& families, bool bold, bool italic,
                      const std::string& lang) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    for (const std::string& family : families)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    return pattern;
}

// A request substituted as for matching: the process rules, the stand-in
// rules, the defaults. The mapper lock is held.
void SubstituteRequestLocked(FcConfig* config, FcPattern* pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    if (g_standIns) FcConfigSubstitute(g_standIns, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
}

// The substituted family list of a request.
std::vector<std::string> SubstitutedFamilies(FcConfig* config, FcPattern* pattern) {
    SubstituteRequestLocked(config, pattern);
    return FamiliesOf(pattern);
}

const std::vector<std::vector<std::string>>& GenericHeadsLocked(FcConfig* config, bool bold, bool italic,
                                                                const std::string& lang) {
    const std::string key = std::string(bold ? "b" : "-") + (italic ? "i" : "-") + lang;
    auto found = g_genericHeads.find(key);
    if (found != g_genericHeads.end()) return found->second;
    std::vector<std::vector<std::string>> heads;
    for (const char* generic : kGenericFamilies) {
        FcPattern* pattern = NewRequest({generic}, bold, italic, lang);
        if (!pattern) continue;
        std::vector<std::string> list = SubstitutedFamilies(config, pattern);
        FcPatternDestroy(pattern);
        if (list.size() > kGenericHeadLength) list.resize(kGenericHeadLength);
        if (!list.empty()) heads.push_back(std::move(list));
    }
    return g_genericHeads.emplace(key, std::move(heads)).first->second;
}

bool IsGenericName(const std::string& name) {
    for (const char* generic : kGenericFamilies)
        if (EqualNoCase(name, generic)) return true;
    return EqualNoCase(name, "sans") || EqualNoCase(name, "mono");
}

// The families of the substituted list that answer the request: the given
// ones, and those before the first generic family or its expansion.
std::vector<std::string> AcceptedFamilies(const std::vector<std::string>& list, size_t requested,
                                          const std::vector<std::vector<std::string>>& heads) {
    size_t end = list.size();
    for (size_t i = 0; i < list.size() && end == list.size(); ++i) {
        if (i < requested) continue;
        if (IsGenericName(list[i])) {
            end = i;
            break;
        }
        for (const std::vector<std::string>& head : heads) {
            if (i + head.size() > list.size()) continue;
            if (std::equal(head.begin(), head.end(), list.begin() + static_cast<std::ptrdiff_t>(i))) {
                end = i;
                break;
            }
        }
    }
    return std::vector<std::string>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

std::shared_ptr<const std::vector<InstalledFace>> GetInstalledFaces() {
    std::lock_guard lock(g_mapperLock);
    if (g_faces) return g_faces;
    ReadAnswersLocked();
    if (g_answerState == AnswerFileState::kHolds && g_answers.hasFaces) {
        g_faces = FacesFromAnswersLocked();
        return g_faces;
    }
    g_faces = BuildFacesLocked();
    g_liveFaces = g_faces;
    if (!g_configFailed) KeepFacesLocked(*g_faces);
    return g_faces;
}

FontMatch MatchInstalledFont(const std::vector<std::string>& families, bool bold, bool italic,
                             const std::string& lang) {
    if (families.empty()) return FontMatch{};
    std::lock_guard lock(g_mapperLock);
    ReadAnswersLocked();
    const std::string request = FontRequestText(families, bold, italic, lang);
    if (g_answerState == AnswerFileState::kHolds) {
        auto found = g_answers.answers.find(request);
        if (found != g_answers.answers.end()) {
            if (!found->second.found || FaceFileThereLocked(found->second.file)) return found->second;
            DropAnswersLocked();
        }
    }
    FontMatch match = MatchWithFontconfigLocked(families, bold, italic, lang);
    if (!g_configFailed && g_answers.answers.size() < kMaxFontAnswerCount) {
        g_answers.answers[request] = match;
        g_answersChanged = true;
    }
    return match;
}

namespace {

FontMatch MatchWithFontconfigLocked(const std::vector<std::string>& families, bool bold, bool italic,
                                    const std::string& lang) {
    FontMatch match;
    FcConfig* config = ConfigLocked();
    if (!config) return match;
    FcPattern* pattern = NewRequest(families, bold, italic, lang);
    if (!pattern) return match;
    const std::vector<std::string> list = SubstitutedFamilies(config, pattern);
    const std::vector<std::string> accepted =
        AcceptedFamilies(list, families.size(), GenericHeadsLocked(config, bold, italic, lang));
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font) return match;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
        match.found = true;
        match.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(font, FC_INDEX, 0, &match.index);
        match.index &= 0xFFFF;
        int weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
        match.bold = weight >= FC_WEIGHT_BOLD;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        match.italic = slant != FC_SLANT_ROMAN;
        const std::vector<std::string> names = FamiliesOf(font);
        if (!names.empty()) match.family = names.front();
        for (const std::string& name : names) {
            for (const std::string& candidate : accepted) {
                if (SameFamily(name, candidate)) {
                    match.accepted = true;
                    break;
                }
            }
            if (match.accepted) break;
        }
    }
    FcPatternDestroy(font);
    return match;
}

std::shared_ptr<const IFontCoverage> LiveCoverageOf(const std::string& file, int index) {
    std::lock_guard lock(g_mapperLock);
    if (!g_liveFaces) g_liveFaces = BuildFacesLocked();
    const std::vector<InstalledFace>& faces = *g_liveFaces;
    auto found = std::lower_bound(faces.begin(), faces.end(), 0, [&](const InstalledFace& face, int) {
        return std::tie(face.file, face.index) < std::tie(file, index);
    });
    if (found == faces.end() || found->file != file || found->index != index) return nullptr;
    return found->coverage;
}

}  // namespace

std::string DescribeSubstitutedRequest(const std::vector<std::string>& families, bool bold, bool italic,
                                       const std::string& lang) {
    std::lock_guard lock(g_mapperLock);
    FcConfig* config = ConfigLocked();
    if (!config) return {};
    FcPattern* pattern = NewRequest(families, bold, italic, lang);
    if (!pattern) return {};
    SubstituteRequestLocked(config, pattern);
    std::string text;
    if (FcChar8* unparsed = FcNameUnparse(pattern)) {
        text = reinterpret_cast<const char*>(unparsed);
        FcStrFree(unparsed);
    }
    FcPatternDestroy(pattern);
    return text;
}

std::string ResolveInstalledFamily(const std::string& name) {
    if (name.empty()) return {};
    FontMatch match = MatchInstalledFont({name}, false, false, {});
    return match.accepted ? match.family : std::string();
}

bool FaceHasFamily(const InstalledFace& face, const std::string& name) {
    for (const std::string& family : face.families)
        if (EqualNoCase(family, name)) return true;
    return false;
}

std::string LangForCodePage(int codePageOrCharset) {
    switch (codePageOrCharset) {
        case 936:
        case 134:
            return "zh-cn";
        case 950:
        case 136:
            return "zh-tw";
        case 932:
        case 128:
            return "ja";
        case 949:
        case 1361:
        case 129:
            return "ko";
        case 874:
        case 222:
            return "th";
        case 864:
        case 178:
            return "ar";
        default:
            return {};
    }
}

void SetFontAnswerFile(const std::string& path) {
    std::lock_guard lock(g_mapperLock);
    g_answerFile = path;
}

bool FontCatalogAskedFontconfig() {
    std::lock_guard lock(g_mapperLock);
    return g_askedFontconfig;
}

void ReleaseFontCatalog() {
    std::lock_guard lock(g_mapperLock);
    WriteAnswersLocked();
    g_answerState = AnswerFileState::kUnread;
    g_answers = FontAnswerData{};
    g_answersChanged = false;
    g_checkedFiles.clear();
    g_askedFontconfig = false;
    g_liveFaces.reset();
    g_faces.reset();
    g_genericHeads.clear();
    // Drops the catalogue's reference; the process configuration stays for
    // its other users.
    if (g_config) FcConfigDestroy(g_config);
    if (g_standIns) FcConfigDestroy(g_standIns);
    g_config = nullptr;
    g_standIns = nullptr;
    g_configFailed = false;
}

}  // namespace XK
