// The predefined CJK CMaps through the MuPDF door, and the glyph names of
// Differences arrays.
#include "ofd/pdfext/PdfPredefinedCMap.h"

#include <gtest/gtest.h>

namespace XK {
namespace {

TEST(PdfPredefinedCMap, LoadsTheCjkCMapsWithTheirCodespaces) {
    struct Case {
        const char* name;
        std::string code;  // a code of the encoding
        int codeBytes;     // a range of this length exists
    };
    for (const Case& c : {Case{"UniGB-UCS2-H", "\x4E\x2D", 2}, Case{"ETenms-B5-H", "\xA4\xA4", 2},
                          Case{"90ms-RKSJ-H", "\x92\x86", 2}, Case{"KSCms-UHC-H", "\xC1\xDF", 2},
                          Case{"90ms-RKSJ-H", "A", 1}, Case{"UniGB-UCS2-V", "\x4E\x2D", 2}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PredefinedCMap> cmap = PredefinedCMap::Load(c.name);
        ASSERT_TRUE(cmap);
        EXPECT_EQ(cmap->Name(), c.name);
        EXPECT_GT(cmap->CidOfCode(c.code), 0u);
        bool found = false;
        for (const CMapCodeRange& range : cmap->Codespace()) found = found || range.bytes == c.codeBytes;
        EXPECT_TRUE(found);
    }
    // Adobe-GB1 numbers the ASCII characters from CID 1 (space), so "A"
    // is 34; other characters have other CIDs; a cut code and an unknown
    // CMap give nothing.
    std::unique_ptr<PredefinedCMap> gb = PredefinedCMap::Load("UniGB-UCS2-H");
    ASSERT_TRUE(gb);
    EXPECT_EQ(gb->CidOfCode(std::string("\x00\x41", 2)), 34u);
    EXPECT_NE(gb->CidOfCode("\x4E\x2D"), gb->CidOfCode("\x65\x87"));
    EXPECT_EQ(gb->CidOfCode("\x4E"), 0u);
    EXPECT_EQ(gb->CidOfCode(""), 0u);
    EXPECT_FALSE(PredefinedCMap::Load("No-Such-CMap-H"));
}

TEST(PdfPredefinedCMap, GlyphNamesMapBackToTheirCharacters) {
    EXPECT_EQ(GlyphNameOfUnicode(0), ".notdef");
    EXPECT_EQ(GlyphNameOfUnicode('A'), "A");
    EXPECT_EQ(GlyphNameOfUnicode(0x20AC), "Euro");
    EXPECT_EQ(GlyphNameOfUnicode(0x2014), "emdash");
    const std::string cyrillic = GlyphNameOfUnicode(0x0410);
    EXPECT_TRUE(cyrillic == "afii10017" || cyrillic == "Acyrillic") << cyrillic;
    // Without a name of the list: the list's own rule.
    EXPECT_EQ(GlyphNameOfUnicode(0x0E01), "uni0E01");
    EXPECT_EQ(GlyphNameOfUnicode(0x20000), "u20000");
}

}  // namespace
}  // namespace XK
