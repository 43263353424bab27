// The catalogue shares the process's fontconfig configuration and applies
// the Chinese stand-in rules to its own requests after the system's. It must
// answer every request exactly as a configuration of its own with the rules
// loaded after the system's did: the substituted request (every element) and
// the face fontconfig picks, for the stand-in names, the generic families and
// the fonts the corpus documents name.
#include "ofd/pdfext/FontCatalog.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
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

namespace XK {
namespace {

// A configuration of its own: the system's, then the stand-in rules.
struct OwnConfiguration {
    FcConfig* config = nullptr;
    OwnConfiguration() {
        config = FcInitLoadConfigAndFonts();
        const std::string rules = FontAliasConfigXml();
        if (config &&
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) !=
                FcTrue) {
            FcConfigDestroy(config);
            config = nullptr;
        }
    }
    ~OwnConfiguration() {
        if (config) FcConfigDestroy(config);
    }
    OwnConfiguration(const OwnConfiguration&) = delete;
    OwnConfiguration& operator=(const OwnConfiguration&) = delete;

    FcPattern* Request(const std::vector<std::string>& families, bool bold, bool italic,
                       const std::string& lang) const {
        FcPattern* pattern = FcPatternCreate();
        for (const std::string& family : families)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        return pattern;
    }
};

std::string Unparsed(FcPattern* pattern) {
    FcChar8* text = FcNameUnparse(pattern);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    if (text) FcStrFree(text);
    return out;
}

// The FontName and FamilyName of every font resource of every corpus OFD
// (document resources and the resources of its pages).
std::set<std::string> CorpusFontNames() {
    std::set<std::string> names;
    const std::filesystem::path root = std::filesystem::path(KR_CORPUS_DIR) / "ofd";
    std::error_code error;
    if (!std::filesystem::exists(root, error)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".ofd") continue;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(entry.path().string())));
        CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        if (!document) continue;
        auto collect = [&](CResources* resources) {
            for (int i = 0; resources && i < resources->GetItemCount(); ++i) {
                CResource* part = resources->GetItemAt(i);
                for (int j = 0; part && j < part->GetResourceCount(); ++j) {
                    CResourceObject* object = part->GetResourceAt(j);
                    if (!object || object->GetType() != kResourceFont) continue;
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

TEST(FontCatalogConfiguration, AnswersAsAConfigurationOfItsOwnWithTheStandInRules) {
    OwnConfiguration own;
    ASSERT_NE(own.config, nullptr);
    if (GetInstalledFaces()->empty()) GTEST_SKIP() << "no installed fonts";

    // The stand-in and generic names in every style and language the mapper
    // asks with, alone and followed by SimSun (a styled name and its
    // family); the corpus fonts as the mapper asks for them most.
    struct Request {
        std::vector<std::string> families;
        bool bold;
        bool italic;
        std::string lang;
    };
    std::vector<Request> requests;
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
    const std::set<std::string> corpus = CorpusFontNames();
    for (const std::string& name : corpus) {
        if (names.count(name)) continue;
        for (const bool bold : {false, true})
            for (const char* lang : {"", "zh-cn"}) requests.push_back({{name}, bold, false, lang});
    }

    int compared = 0;
    for (const Request& request : requests) {
        const std::string label = request.families.front() + (request.families.size() > 1 ? "+SimSun" : "") +
                                  (request.bold ? " bold" : "") + (request.italic ? " italic" : "") +
                                  " lang=" + request.lang;
        FcPattern* expected = own.Request(request.families, request.bold, request.italic, request.lang);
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
        EXPECT_EQ(match.file, file ? reinterpret_cast<const char*>(file) : "") << label;
        EXPECT_EQ(match.index, index & 0xFFFF) << label;
        FcPatternDestroy(font);
        ++compared;
    }
    EXPECT_GT(compared, 0);
    if (corpus.empty()) GTEST_SKIP() << "corpus not present: only the stand-in and generic names compared";
}

}  // namespace
}  // namespace XK
