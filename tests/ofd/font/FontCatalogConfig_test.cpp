// The catalogue shares the process's fontconfig configuration and applies
// the Chinese stand-in rules to its own requests after the system's. It must
// answer every request exactly as a configuration of its own with the rules
// loaded after the system's did: the substituted request (every element) and
// the face fontconfig picks, for the stand-in names, the generic families and
// the fonts the corpus documents name. Answers kept in the answer file and
// read back by a new catalogue must be the same, and every fault of that
// file must lead back to fontconfig.
#include "ofd/pdfext/FontCatalog.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/FontAliases.h"
#include "ofd/pdfext/FontAnswerCache.h"

namespace XK {
namespace {

// A configuration of its own: the system's, then the stand-in rules.
struct OwnConfiguration {
    // Owned by this struct. Null when the configuration could not be loaded or the rules did not
    // parse, so a test checks it before making a request.
    FcConfig* config = nullptr;
    OwnConfiguration() {
        // This builds a separate configuration and does not make it the process's current one, so
        // the catalogue under test is not affected by it.
        config = FcInitLoadConfigAndFonts();
        const std::string rules = FontAliasConfigXml();
        if (config &&
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) !=
                FcTrue) {
            // Without the rules the comparison would be against the wrong reference, so a failed
            // parse leaves no configuration at all.
            FcConfigDestroy(config);
            config = nullptr;
        }
    }
    ~OwnConfiguration() {
        if (config) FcConfigDestroy(config);
    }
    OwnConfiguration(const OwnConfiguration&) = delete;
    OwnConfiguration& operator=(const OwnConfiguration&) = delete;

    // The caller owns the returned pattern and destroys it. Families are added in order of
    // preference, and an empty language adds no language element.
    FcPattern* Request(const std::vector<std::string>& families, bool bold, bool italic,
                       const std::string& lang) const {
        FcPattern* pattern = FcPatternCreate();
        for (const std::string& family : families)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
        // The rules run before the defaults are filled in, the order fontconfig expects ahead of a
        // match. Swapped, the rules would see default values as if the request had named them.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        return pattern;
    }
};

std::string Unparsed(FcPattern* pattern) {
    FcChar8* text = FcNameUnparse(pattern);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    // FcNameUnparse hands over an allocated string, so it is copied into out first and then freed.
    // A null result gives an empty string.
    if (text) FcStrFree(text);
    return out;
}

// The FontName and FamilyName of every font resource of every corpus OFD
// (document resources and the resources of its pages).
std::set<std::string> ReadCorpusFontNames() {
    std::set<std::string> names;
    const std::filesystem::path root = std::filesystem::path(KR_CORPUS_DIR) / "ofd";
    std::error_code error;
    if (!std::filesystem::exists(root, error)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".ofd") continue;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(entry.path().string())));
        // A package that cannot be opened or has no such document is passed over, so one bad
        // corpus file does not stop the scan.
        CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        if (!document) continue;
        auto collect = [&](CResources* resources) {
            for (int i = 0; resources && i < resources->GetItemCount(); ++i) {
                CResource* part = resources->GetItemAt(i);
                for (int j = 0; part && j < part->GetResourceCount(); ++j) {
                    CResourceObject* object = part->GetResourceAt(j);
                    if (!object || object->GetType() != kResourceFont) continue;
                    // The type check above is what permits this unchecked cast.
                    const auto* font = static_cast<CFont*>(object);
                    for (const std::wstring& name : {font->GetFontName(), font->GetFamilyName()})
                        if (!name.empty()) names.insert(WideToUtf8(name));
                }
            }
        };
        collect(document->GetResources());
    }
    return names;
}

const std::set<std::string>& CorpusFontNames() {
    // Scanned on the first call and kept for the process, because two tests need the names and
    // opening every corpus package is slow. Without a corpus the set is empty.
    static const std::set<std::string> names = ReadCorpusFontNames();
    return names;
}

// One question to the catalogue: families in order of preference, the style, and a language that
// may be empty.
struct Request {
    std::vector<std::string> families;
    bool bold;
    bool italic;
    std::string lang;
};

// Needs at least one family. A second family is printed as SimSun because that is the second one
// in every two-family request here: KaiTi and SimSun in zh-cn give "KaiTi+SimSun lang=zh-cn".
std::string Label(const Request& request) {
    return request.families.front() + (request.families.size() > 1 ? "+SimSun" : "") +
           (request.bold ? " bold" : "") + (request.italic ? " italic" : "") + " lang=" + request.lang;
}

// The stand-in and generic names in every style and language the mapper
// asks with, alone and followed by SimSun (a styled name and its family);
// the corpus fonts as the mapper asks for them most.
std::vector<Request> ComparedRequests(const std::set<std::string>& corpus) {
    std::vector<Request> requests;
    // A set, so a name that occurs in several alias groups is asked for once. The invented family
    // has no rule and no face of its own and so exercises the fallback.
    std::set<std::string> names = {"sans-serif", "serif", "monospace", "sans", "mono", "Kelvane No Such Family"};
    for (const FontAliasGroup& group : FontAliasGroups()) {
        names.insert(group.names.begin(), group.names.end());
        names.insert(group.standIns.begin(), group.standIns.end());
        names.insert(group.latinStandIns.begin(), group.latinStandIns.end());
    }
    for (const std::string& name : names)
        for (int style = 0; style < 4; ++style)
            for (const char* lang : {"", "zh-cn", "zh-tw", "ja", "ko", "th"}) {
                requests.push_back({{name}, (style & 1) != 0, (style & 2) != 0, lang});
                requests.push_back({{name, "SimSun"}, (style & 1) != 0, (style & 2) != 0, lang});
            }
    for (const std::string& name : corpus) {
        // Names already in the first set were asked for in every style above. The remaining corpus
        // names get four requests each: plain and bold, with no language and with zh-cn.
        if (names.count(name)) continue;
        for (const bool bold : {false, true})
            for (const char* lang : {"", "zh-cn"}) requests.push_back({{name}, bold, false, lang});
    }
    return requests;
}

FontMatch Match(const Request& request) {
    return MatchInstalledFont(request.families, request.bold, request.italic, request.lang);
}

// The face of the configuration of its own for the request.
std::pair<std::string, int> OwnFace(const OwnConfiguration& own, const Request& request) {
    // The request pattern is needed just for the match and is released right after it. No match
    // gives an empty path and index 0, the same values the pair starts with.
    FcPattern* expected = own.Request(request.families, request.bold, request.italic, request.lang);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(own.config, expected, &result);
    FcPatternDestroy(expected);
    std::pair<std::string, int> face;
    if (!font) return face;
    FcChar8* file = nullptr;
    FcPatternGetString(font, FC_FILE, 0, &file);
    FcPatternGetInteger(font, FC_INDEX, 0, &face.second);
    // The file string belongs to the font pattern, so it is copied before the pattern is
    // destroyed.
    face.first = file ? reinterpret_cast<const char*>(file) : "";
    // In a variable font the upper 16 bits of the index carry the named instance and the lower 16
    // the face: 0x00020001 becomes 1. The catalogue reports the face number alone, so the
    // reference has to be cut the same way.
    face.second &= 0xFFFF;
    FcPatternDestroy(font);
    return face;
}

// The label is added to every check because thousands of requests may pass through here, and a
// bare mismatch would not tell which one failed.
void ExpectSameMatch(const FontMatch& got, const FontMatch& want, const std::string& label) {
    EXPECT_EQ(got.found, want.found) << label;
    EXPECT_EQ(got.accepted, want.accepted) << label;
    EXPECT_EQ(got.family, want.family) << label;
    EXPECT_EQ(got.file, want.file) << label;
    EXPECT_EQ(got.index, want.index) << label;
    EXPECT_EQ(got.bold, want.bold) << label;
    EXPECT_EQ(got.italic, want.italic) << label;
}

void ExpectSameFaces(const std::vector<InstalledFace>& got, const std::vector<InstalledFace>& want) {
    // The loop indexes both lists together, so unequal sizes have to stop it here. The order of
    // the faces counts too. A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].file);
        EXPECT_EQ(got[i].families, want[i].families);
        EXPECT_EQ(got[i].postscriptName, want[i].postscriptName);
        EXPECT_EQ(got[i].file, want[i].file);
        EXPECT_EQ(got[i].index, want[i].index);
        EXPECT_EQ(got[i].weight, want[i].weight);
        EXPECT_EQ(got[i].bold, want[i].bold);
        EXPECT_EQ(got[i].italic, want[i].italic);
        EXPECT_EQ(got[i].charsetBits, want[i].charsetBits);
        EXPECT_EQ(got[i].charset, want[i].charset);
        // Coverage is checked for presence alone; asking it about a character may start
        // fontconfig, which some callers go on to rule out.
        ASSERT_NE(got[i].coverage, nullptr);
    }
}

// A catalogue over an answer file of its own in a fresh folder, for one
// test; the process goes back to no answer file afterwards.
class AnswerFileCatalogue {
public:
    AnswerFileCatalogue() {
        // The process ID and test name keep parallel runs and the tests of one run out of each
        // other's folders. The folder is removed but not created here, so a test that finds the
        // file also shows that writing it makes the folder.
        m_folder = std::filesystem::temp_directory_path() /
                   ("kr_font_answers_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        m_file = (m_folder / "answers").string();
        // A catalogue left by an earlier test goes first, so that the next request builds one that
        // reads the new file.
        ReleaseFontCatalog();
        SetFontAnswerFile(m_file);
    }
    ~AnswerFileCatalogue() {
        // The reverse of the constructor's order: releasing a catalogue writes its answers, so the
        // file is detached first and nothing is written into a folder about to be deleted.
        SetFontAnswerFile("");
        ReleaseFontCatalog();
        // With an error code the removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    AnswerFileCatalogue(const AnswerFileCatalogue&) = delete;
    AnswerFileCatalogue& operator=(const AnswerFileCatalogue&) = delete;
    const std::string& File() const { return m_file; }

private:
    std::filesystem::path m_folder;
    std::string m_file;
};

TEST(FontCatalogConfiguration, AnswersAsAConfigurationOfItsOwnWithTheStandInRules) {
    OwnConfiguration own;
    ASSERT_NE(own.config, nullptr);
    if (GetInstalledFaces()->empty()) GTEST_SKIP() << "no installed fonts";

    const std::set<std::string> corpus = CorpusFontNames();
    const std::vector<Request> requests = ComparedRequests(corpus);

    int compared = 0;
    for (const Request& request : requests) {
        const std::string label = Label(request);
        FcPattern* expected = own.Request(request.families, request.bold, request.italic, request.lang);
        // The substituted request is compared as well as the face, since two different requests
        // can still end at the same face.
        EXPECT_EQ(DescribeSubstitutedRequest(request.families, request.bold, request.italic, request.lang),
                  Unparsed(expected))
            << label;
        FcResult result = FcResultNoMatch;
        FcPattern* font = FcFontMatch(own.config, expected, &result);
        FcPatternDestroy(expected);
        ASSERT_NE(font, nullptr) << label;
        FcChar8* file = nullptr;
        int index = 0;
        FcPatternGetString(font, FC_FILE, 0, &file);
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        const FontMatch match = MatchInstalledFont(request.families, request.bold, request.italic, request.lang);
        // The file string still belongs to the font pattern, which is therefore destroyed after
        // these checks.
        EXPECT_EQ(match.file, file ? reinterpret_cast<const char*>(file) : "") << label;
        EXPECT_EQ(match.index, index & 0xFFFF) << label;
        FcPatternDestroy(font);
        ++compared;
    }
    EXPECT_GT(compared, 0);
    // The skip comes after the comparisons, so a mismatch found above still fails the test; it
    // merely reports that the corpus names were left out.
    if (corpus.empty()) GTEST_SKIP() << "corpus not present: only the stand-in and generic names compared";
}

TEST(FontCatalogConfiguration, AnswersReadBackFromTheAnswerFileAreFontconfigsWithoutStartingIt) {
    OwnConfiguration own;
    ASSERT_NE(own.config, nullptr);
    // Set up before the first call to the catalogue, so that even the check for installed fonts
    // goes to one that uses the answer file.
    AnswerFileCatalogue catalogue;
    if (GetInstalledFaces()->empty()) GTEST_SKIP() << "no installed fonts";
    const std::vector<Request> requests = ComparedRequests(CorpusFontNames());

    // First through fontconfig; the release writes the answers.
    std::vector<FontMatch> live;
    for (const Request& request : requests) live.push_back(Match(request));
    // A copy of the list, because the catalogue that made it is released before the comparison.
    const std::vector<InstalledFace> liveFaces = *GetInstalledFaces();
    // Shows that the answers to be compared are fontconfig's own, not read from an earlier file.
    EXPECT_TRUE(FontCatalogAskedFontconfig());
    ReleaseFontCatalog();
    ASSERT_TRUE(std::filesystem::is_regular_file(catalogue.File()));
    // The file has to be readable and writable by its owner alone, mode 0600.
    EXPECT_EQ(std::filesystem::status(catalogue.File()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A new catalogue answers every request from the file alone, as
    // fontconfig did and as a configuration of its own does.
    ExpectSameFaces(*GetInstalledFaces(), liveFaces);
    for (size_t i = 0; i < requests.size(); ++i) {
        const std::string label = Label(requests[i]);
        const FontMatch match = Match(requests[i]);
        ExpectSameMatch(match, live[i], label);
        // The reference configuration is asked directly, not through the catalogue, so it does not
        // disturb the check after the loop.
        const std::pair<std::string, int> face = OwnFace(own, requests[i]);
        EXPECT_EQ(match.file, face.first) << label;
        EXPECT_EQ(match.index, face.second) << label;
    }
    // This has to stand before the coverage checks, which do start fontconfig.
    EXPECT_FALSE(FontCatalogAskedFontconfig());

    // The faces read from the file take fontconfig's coverage when asked.
    const std::shared_ptr<const std::vector<InstalledFace>> faces = GetInstalledFaces();
    // Samples about a dozen faces: 100 faces give step 8 and 13 samples. With fewer than 12 the
    // division gives 0, and the lower bound of 1 keeps the loop moving.
    const size_t step = std::max<size_t>(1, faces->size() / 12);
    // The characters span Latin, Han, kana, Hangul and Thai, and end with the last code point of
    // Unicode.
    for (size_t i = 0; i < faces->size(); i += step)
        for (const uint32_t codePoint : {0x41u, 0xE9u, 0x4E2Du, 0x3042u, 0xAC00u, 0x0E01u, 0x10FFFFu})
            EXPECT_EQ((*faces)[i].coverage->Covers(codePoint), liveFaces[i].coverage->Covers(codePoint))
                << (*faces)[i].file << " U+" << std::hex << codePoint;
    EXPECT_TRUE(FontCatalogAskedFontconfig());
}

std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string, which the size check in the test
    // below catches.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // Removing the name first gives a new file each time. Writing in place would follow a link
    // left by one case into its target and keep the mode or owner set by another.
    std::filesystem::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// The file's body checksum (64-bit FNV-1a), for a damage that keeps it valid.
void FixChecksum(std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 28; i < bytes.size(); ++i) {
        // The cast matters where char is signed: a byte 0xFF would otherwise widen to all ones and
        // flip the whole hash instead of its low eight bits.
        hash ^= static_cast<uint8_t>(bytes[i]);
        hash *= 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i) bytes[20 + i] = static_cast<char>(hash >> (8 * i));
}

TEST(FontCatalogConfiguration, AChangedKeyADamagedFileAndAGoneFaceFileFallBackToFontconfigAndAreWrittenAnew) {
    AnswerFileCatalogue catalogue;
    if (GetInstalledFaces()->empty()) GTEST_SKIP() << "no installed fonts";
    // Named apart from the list because the last case has to find the stored answer for exactly
    // this request.
    const Request gone = {{"SimSun"}, false, false, "zh-cn"};
    const std::vector<Request> requests = {gone,
                                           {{"sans-serif"}, false, false, ""},
                                           {{"serif"}, true, false, "zh-cn"},
                                           {{"宋体"}, false, false, "zh-cn"},
                                           {{"Kelvane No Such Family"}, false, true, ""},
                                           {{"Times New Roman"}, true, true, ""},
                                           {{"KaiTi", "SimSun"}, false, false, "zh-cn"}};
    std::vector<FontMatch> live;
    for (const Request& request : requests) live.push_back(Match(request));
    const std::vector<InstalledFace> liveFaces = *GetInstalledFaces();
    ReleaseFontCatalog();
    const std::string good = ReadBytes(catalogue.File());
    // The first 28 bytes come before the body, so this makes sure that there is a body to damage.
    ASSERT_GT(good.size(), 28u);
    const std::string& path = catalogue.File();

    // Each damage is done to the good file.
    auto throughData = [&](const std::function<void(FontAnswerData&)>& change) {
        // The file is decoded, changed and written by the regular writer, so it stays well formed
        // and the changed content alone can cause the fallback.
        FontAnswerData data;
        ASSERT_TRUE(ReadFontAnswerFile(path, data));
        change(data);
        ASSERT_TRUE(WriteFontAnswerFile(path, data));
    };
    auto throughBytes = [&](const std::function<void(std::string&)>& change) {
        // Starts from the good bytes and leaves the checksum as it was, unless the change
        // recomputes it.
        std::string bytes = good;
        change(bytes);
        WriteBytes(path, bytes);
    };
    const std::string target = path + ".target";
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"a configuration file or font folder changed",
         [&] { throughData([](FontAnswerData& data) { data.key.files.front().modifiedNs += 1; }); }},
        {"a place that was missing exists",
         [&] {
             // Marks the first place recorded as missing as present. If none was missing, the last
             // one is marked missing instead, so the key differs in either case.
             throughData([](FontAnswerData& data) {
                 for (FontFileStamp& stamp : data.key.files)
                     if (!stamp.exists) {
                         stamp.exists = true;
                         return;
                     }
                 data.key.files.back().exists = false;
             });
         }},
        {"another fontconfig, program or environment",
         [&] { throughData([](FontAnswerData& data) { data.key.fingerprint += "\nFC_LANG=ja"; }); }},
        {"truncated", [&] { throughBytes([](std::string& bytes) { bytes.resize(bytes.size() / 2); }); }},
        {"one byte garbled", [&] { throughBytes([](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x5A; }); }},
        {"a count beyond its bytes with a valid checksum",
         [&] {
             throughBytes([](std::string& bytes) {
                 // The count of stamps follows the fingerprint's length and text.
                 uint32_t length = 0;
                 // The length is read lowest byte first from bytes 28 to 31 and the text starts at
                 // 32. A fingerprint of 100 bytes therefore puts the count at bytes 132 to 135.
                 for (int i = 0; i < 4; ++i) length |= uint32_t{static_cast<uint8_t>(bytes[28 + i])} << (8 * i);
                 // The count becomes 0xFFFFFFFF, far more than the file can hold. With the
                 // checksum corrected below, the reader has to notice this from the count itself.
                 for (int i = 0; i < 4; ++i) bytes[32 + length + i] = static_cast<char>(0xFF);
                 FixChecksum(bytes);
             });
         }},
        {"a foreign file", [&] { WriteBytes(path, "<fontconfig><dir>/tmp</dir></fontconfig>\n"); }},
        {"an empty file", [&] { WriteBytes(path, ""); }},
        {"a link to a good file",
         [&] {
             WriteBytes(target, good);
             // The name has to be free, since creating a link fails where a file exists.
             std::filesystem::remove(path);
             std::filesystem::create_symlink(target, path);
         }},
        // Answers that anyone could have written are not the user's.
        {"a good file writable by group and others",
         [&] { std::filesystem::permissions(path, std::filesystem::perms(0666)); }},
        {"a good file writable by the group",
         [&] { std::filesystem::permissions(path, std::filesystem::perms(0620)); }},
        {"a good file of another user", [&] { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); }},
        {"a face file gone",
         [&] {
             throughData([&](FontAnswerData& data) {
                 // FontRequestText builds the key under which the answer is stored. A key that
                 // differed in style or language would add a new entry and leave the real answer
                 // untouched.
                 FontMatch& answer = data.answers[FontRequestText(gone.families, gone.bold, gone.italic, gone.lang)];
                 answer.found = true;
                 answer.file = "/nonexistent/kelvane-gone-face.ttf";
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the good file and with no catalogue in memory, so the damage of
        // one case does not reach the next.
        WriteBytes(path, good);
        c.damage();
        for (size_t i = 0; i < requests.size(); ++i) ExpectSameMatch(Match(requests[i]), live[i], Label(requests[i]));
        ExpectSameFaces(*GetInstalledFaces(), liveFaces);
        // The right answers are not enough: this shows that they came from fontconfig and not from
        // the damaged file.
        EXPECT_TRUE(FontCatalogAskedFontconfig());
        // Written anew: the next catalogue answers from it again.
        ReleaseFontCatalog();
        // symlink_status looks at the name itself, so a link left in place would fail here even if
        // it led to a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        for (size_t i = 0; i < requests.size(); ++i) ExpectSameMatch(Match(requests[i]), live[i], Label(requests[i]));
        EXPECT_FALSE(FontCatalogAskedFontconfig());
        // Without this release the next round would be answered from memory and never read its
        // damaged file.
        ReleaseFontCatalog();
    }
    // The link's target was never written through.
    EXPECT_EQ(ReadBytes(target), good);

    // A FIFO at the file's name neither blocks the start nor is replaced:
    // the answers come from fontconfig.
    std::filesystem::remove(path);
    // Opening a FIFO for reading normally waits for a writer, so a plain open of the answer file
    // would hang the test here.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    for (size_t i = 0; i < requests.size(); ++i) ExpectSameMatch(Match(requests[i]), live[i], Label(requests[i]));
    EXPECT_TRUE(FontCatalogAskedFontconfig());
    ReleaseFontCatalog();
    // The release above would normally write the answers, but it has to leave something that is
    // not a regular file where it is.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(path)));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace XK
