// Every font resource of a few corpus packages loads; the Chinese fonts
// that 999.ofd names without programs get stand-ins of the table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ofd/font/FontLookup.h"
#include "ofd/page/CFont.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/FontAliases.h"
#include "ofd/render/CRipPubFun.h"
#include "tests/ofd/font/CorpusFonts.h"

namespace XK {
namespace {

using namespace XK::test;

// A package that cannot be opened is passed over, and the counter decides the outcome: the test is
// skipped only when no font was checked in any of the four files.
TEST(FontCorpus, EveryFontResourceLoads) {
    const char* const files[] = {"zsbk.ofd", "ano.ofd", "y.ofd", "999.ofd"};
    int checked = 0;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::unique_ptr<CParser> parser = OpenCorpusPackage(file);
        if (!parser) continue;
        // DocRef{0, -1} is the same reference the package fixture uses for a package with a single
        // document.
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_NE(document, nullptr);
        const std::vector<CorpusFont> fonts = ListCorpusFonts(document);
        EXPECT_FALSE(fonts.empty());
        for (const CorpusFont& entry : fonts) {
            SCOPED_TRACE(entry.idText);
            Font* font = GetFontByID(entry.page, entry.idText);
            // An ASSERT returns from the whole test body, so the first font that fails to load
            // also ends the check of the remaining files.
            ASSERT_NE(font, nullptr);
            EXPECT_TRUE(font->HasFace());
            EXPECT_FALSE(font->GetFaceName().empty());
            ++checked;
        }
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

TEST(FontCorpus, ChineseFontsWithoutProgramsGetStandIns) {
    std::unique_ptr<CParser> parser = OpenCorpusPackage("999.ofd");
    if (!parser) GTEST_SKIP() << "corpus not present";
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    CPage* page = document->GetPage(0);
    ASSERT_NE(page, nullptr);
    std::set<std::string> standIns;
    for (const FontAliasGroup& group : FontAliasGroups())
        standIns.insert(group.standIns.begin(), group.standIns.end());
    for (const char* id : {"2", "3", "5"}) {  // 楷体, 宋体, 黑体
        SCOPED_TRACE(id);
        auto* resource = dynamic_cast<CFont*>(CRipPubFun::GetResourceByIDText(page, id));
        ASSERT_NE(resource, nullptr);
        Font* font = GetFontByID(page, id);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->GetSubstitute(), nullptr);
        const std::string family = font->GetSubstitute()->family;
        EXPECT_EQ(standIns.count(family), 1u) << family;
        EXPECT_EQ(family.find("DejaVu"), std::string::npos);
        EXPECT_NE(font->GlyphFromCharCode(0x4E2D), 0u);
    }
}

}  // namespace
}  // namespace XK
