// Where the glyphs of a text object go: TextCode X and Y, the DeltaX and
// DeltaY entries counted by glyph items, the X and Y carried over from an
// earlier TextCode, CGTransform glyphs, and the invisible item of a
// character no font provides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofd/font/FontLookup.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/WeightedGlyph.h"
#include "tests/ofd/render/TextDrawFixture.h"

namespace XK {
namespace {

// One expected item of the collected list, in drawing order. A glyph that came from a CGTransform
// carries unicode 0 in the table below, while one found through the font's character map carries
// its character.
struct Expected {
    uint32_t glyph;
    float x;
    float y;
    uint32_t unicode;
};

// Each case goes from XML through the parsed text object to the items CollectGlyphs returns, so
// nothing is rasterized here and the numbers are compared directly. In the test font 'A', 'B' and
// 'C' are glyphs 1, 2 and 3.
TEST(TextDrawPositions, GlyphsFollowTextCodesDeltasAndTransforms) {
    struct Case {
        const char* name;
        std::string attributes;
        std::string children;
        std::vector<Expected> want;
    };
    // Delta entries are increments, not offsets from X: DeltaX "2 3" from X 10 gives 10, 12 and
    // 15. In the mixed case DeltaX "1" repeats, giving 5, 6, 7, while DeltaY "2 3" gives 20, 22,
    // 25. In the three-for-two CGTransform, glyphs 3 2 1 replace "AB" and sit at 10, 11 and 13, so
    // the remaining 'A' is the fourth item and takes the third entry: 13 + 3 = 16.
    const Case cases[] = {
        {"DeltaX moves each further glyph",
         "",
         "<ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"2 3\">AAA</ofd:TextCode>",
         {{1, 10, 20, 'A'}, {1, 12, 20, 'A'}, {1, 15, 20, 'A'}}},
        {"a TextCode without X starts at the X of the last one with it",
         "",
         "<ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"2\">AB</ofd:TextCode><ofd:TextCode Y=\"30\" DeltaX=\"4\">CA</ofd:TextCode>",
         {{1, 10, 20, 'A'}, {2, 12, 20, 'B'}, {3, 10, 30, 'C'}, {1, 14, 30, 'A'}}},
        {"DeltaY and a DeltaX list shorter than the text (its last entry repeats)",
         "",
         "<ofd:TextCode X=\"5\" Y=\"20\" DeltaX=\"1\" DeltaY=\"2 3\">AAA</ofd:TextCode>",
         {{1, 5, 20, 'A'}, {1, 6, 22, 'A'}, {1, 7, 25, 'A'}}},
        {"a CGTransform's glyphs take DeltaX entries by glyph, not by character",
         "",
         "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"2\" GlyphCount=\"3\"><ofd:Glyphs>3 2 1</ofd:Glyphs>"
         "</ofd:CGTransform><ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"1 2 3\">ABA</ofd:TextCode>",
         {{3, 10, 20, 0}, {2, 11, 20, 0}, {1, 13, 20, 0}, {1, 16, 20, 'A'}}},
        {"CodeCount 0 consumes one character",
         "",
         "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"0\" GlyphCount=\"1\"><ofd:Glyphs>3</ofd:Glyphs>"
         "</ofd:CGTransform><ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"5\">AB</ofd:TextCode>",
         {{3, 10, 20, 0}, {2, 15, 20, 'B'}}},
        {"a CGTransform glyph 0 is drawn as given",
         "",
         "<ofd:CGTransform CodePosition=\"1\" CodeCount=\"1\" GlyphCount=\"1\"><ofd:Glyphs>0</ofd:Glyphs>"
         "</ofd:CGTransform><ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"5\">AB</ofd:TextCode>",
         {{1, 10, 20, 'A'}, {0, 15, 20, 0}}},
        {"ReadDirection 180 without DeltaX moves no glyph",
         "ReadDirection=\"180\"",
         "<ofd:TextCode X=\"30\" Y=\"20\">ABC</ofd:TextCode>",
         {{1, 30, 20, 'A'}, {2, 30, 20, 'B'}, {3, 30, 20, 'C'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(test::TextXml(c.attributes, c.children)));
        CTextObject* text = test::FirstText(doc.Page(0));
        // The checks on pointers are ASSERTs because the lines after them use the result; a
        // failure ends the whole test, not just this case.
        ASSERT_TRUE(text);
        Font* font = GetTextObjectFont(doc.Page(0), text);
        ASSERT_TRUE(font);
        // The matrix is a default one, and the expected positions are plain sums of the TextCode
        // numbers.
        CTextRip rip(nullptr, nullptr, CFX_Matrix(), doc.Page(0), text);
        std::vector<test::CollectedGlyph> got = test::CollectGlyphs(rip, text, font);
        // Must stop on a mismatch, since the loop indexes c.want by the positions of got.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].glyph, c.want[i].glyph);
            EXPECT_FLOAT_EQ(got[i].x, c.want[i].x);
            EXPECT_FLOAT_EQ(got[i].y, c.want[i].y);
            EXPECT_EQ(got[i].unicode, c.want[i].unicode);
            // Also proves that no item was taken from a fallback font, whose glyph numbers would
            // mean something else.
            EXPECT_EQ(got[i].font, font);
        }
    }
}

// A rip whose fallback fonts cannot be made.
class CNoFallbackRip : public CTextRip {
public:
    using CTextRip::CTextRip;
    // Both sources of a substitute font are closed. If one stayed open, 'x' could be drawn from
    // whatever fonts the machine has, and the result would differ between machines.
    Font* GetStyledSystemFont() override { return nullptr; }
    Font* GetFallbackFont(const Font*, uint32_t) override { return nullptr; }
};

TEST(TextDrawPositions, CharacterWithoutAnyFontKeepsTheLaterGlyphsInTheirSlots) {
    // 'x' is not in the font and no fallback font can be made: it leaves an
    // invisible item, so 'B' still takes the second DeltaX entry.
    test::RenderDoc doc = test::OpenDoc(
        test::TextDocSpec(test::TextXml("", "<ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"1 2\">AxB</ofd:TextCode>")));
    CTextObject* text = test::FirstText(doc.Page(0));
    ASSERT_TRUE(text);
    Font* font = GetTextObjectFont(doc.Page(0), text);
    ASSERT_TRUE(font);
    // The same arguments as for a plain CTextRip work because the derived class inherits its
    // constructors.
    CNoFallbackRip rip(nullptr, nullptr, CFX_Matrix(), doc.Page(0), text);
    std::vector<test::CollectedGlyph> got = test::CollectGlyphs(rip, text, font);
    // Three items for three characters: the one without a font is counted too, which keeps the
    // indices below in step with the text.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].glyph, 1u);
    EXPECT_EQ(got[1].glyph, kInvisibleGlyph);
    EXPECT_FLOAT_EQ(got[1].x, 11);
    EXPECT_EQ(got[2].glyph, 2u);
    // 10 + 1 + 2 = 13. Had 'x' been dropped from the list, 'B' would have taken the first entry
    // and landed at 11.
    EXPECT_FLOAT_EQ(got[2].x, 13);
}

TEST(TextDrawPositions, TransformsOnAnInstalledFontDrawTheirCharactersOnTheirSlots) {
    // Font 20 has no font program: CGTransform glyph indices mean nothing in
    // the installed font, whose character map draws the covered characters.
    // A ligature's further characters follow at their advance without a
    // slot of their own; glyph slots without a character stay empty.
    struct Case {
        const char* name;
        std::string children;
        // Per glyph: the character and where it starts; advanceFrom names
        // the item whose advance is added to x (-1 none).
        std::vector<std::pair<char, float>> want;
        // Parallel to want, so both lists need the same length. An entry must name an earlier item
        // in the same case, because its glyph is read from got.
        std::vector<int> advanceFrom;
    };
    // In the ligature case four characters share three slots, 10, 12 and 15: 'B' and 'C' both
    // start from 12, and 'C' is then moved on by the advance of item 1. In the last case the slot
    // at 12 belongs to the second glyph and yields no item, so 'B' is at 10 + 2 + 3 = 15.
    const Case cases[] = {
        {"one glyph per character",
         "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"3\" GlyphCount=\"3\"><ofd:Glyphs>7 8 9</ofd:Glyphs>"
         "</ofd:CGTransform><ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"2 3\">ABC</ofd:TextCode>",
         {{'A', 10}, {'B', 12}, {'C', 15}},
         {-1, -1, -1}},
        {"two characters in one glyph: the next glyph keeps its slot",
         "<ofd:CGTransform CodePosition=\"1\" CodeCount=\"2\" GlyphCount=\"1\"><ofd:Glyphs>99</ofd:Glyphs>"
         "</ofd:CGTransform><ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"2 3\">ABCA</ofd:TextCode>",
         {{'A', 10}, {'B', 12}, {'C', 12}, {'A', 15}},
         {-1, -1, 1, -1}},
        {"one character in two glyphs: the second slot stays empty",
         "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"1\" GlyphCount=\"2\"><ofd:Glyphs>5 6</ofd:Glyphs>"
         "</ofd:CGTransform><ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"2 3\">AB</ofd:TextCode>",
         {{'A', 10}, {'B', 15}},
         {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(test::TextXml("", c.children, "20")));
        CTextObject* text = test::FirstText(doc.Page(0));
        ASSERT_TRUE(text);
        Font* font = GetTextObjectFont(doc.Page(0), text);
        ASSERT_TRUE(font);
        // The expectations hold just for a font without a program of its own, so a fixture that
        // started to embed one must fail here and not in the glyph checks.
        ASSERT_FALSE(font->IsEmbedded());
        CTextRip rip(nullptr, nullptr, CFX_Matrix(), doc.Page(0), text);
        std::vector<test::CollectedGlyph> got = test::CollectGlyphs(rip, text, font);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            // Going through unsigned char keeps a char with its high bit set from being
            // sign-extended into a huge code.
            const uint32_t ch = static_cast<unsigned char>(c.want[i].first);
            EXPECT_EQ(got[i].unicode, ch);
            // Which font is installed varies, so the expected glyph is asked from the font itself
            // and not written into the table.
            EXPECT_EQ(got[i].glyph, font->GlyphFromCharCode(ch));
            // Without this, a font lacking the character would give 0 on both sides of the check
            // above and pass.
            EXPECT_NE(got[i].glyph, 0u);
            float x = c.want[i].second;
            // The glyph width is scaled by 10 / 1000. For example, if 'B' were 600 wide, 'C' would
            // be expected at 12 + 6 = 18.
            if (c.advanceFrom[i] >= 0)
                x += static_cast<float>(font->GetGlyphWidth(got[static_cast<size_t>(c.advanceFrom[i])].glyph)) *
                     10 / 1000.0f;
            // A small tolerance, as x may hold an advance worked out in floating point along
            // another path.
            EXPECT_NEAR(got[i].x, x, 1e-4);
            EXPECT_FLOAT_EQ(got[i].y, 20);
        }
    }
}

TEST(TextDrawPositions, TransformsChangeTheDrawingOnlyInTheDocumentsOwnFont) {
    // The same text with and without a CGTransform naming other glyphs:
    // identical pixels in an installed font, the given glyphs in the
    // document's program (glyph 3 is the half-em square, unlike 'A').
    struct Case {
        const char* name;
        const char* font;
        // True when both drawings must match in each pixel, false when at least one pixel must
        // differ.
        bool same;
    };
    const Case cases[] = {{"installed font", "20", true}, {"font program of the document", "10", false}};
    const std::string code = "<ofd:TextCode X=\"4\" Y=\"40\" DeltaX=\"12 12\">AAA</ofd:TextCode>";
    const std::string transform =
        "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"3\" GlyphCount=\"3\"><ofd:Glyphs>3 3 3</ofd:Glyphs>"
        "</ofd:CGTransform>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string second = test::TextXml("", transform + code, c.font);
        // TextXml gives both objects ID 5, so the second one is renumbered to keep the IDs
        // distinct. The 6 is the length of ID="5" with its quotes. If the fixture used another ID,
        // find would return npos and replace would throw.
        second.replace(second.find("ID=\"5\""), 6, "ID=\"6\"");
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(test::TextXml("", code, c.font) + second));
        // The index follows the order in which the two objects were joined: 0 is the plain text, 1
        // the one with the CGTransform.
        CTextObject* plain = test::FirstText(doc.Page(0), 0);
        CTextObject* transformed = test::FirstText(doc.Page(0), 1);
        ASSERT_TRUE(plain && transformed);
        auto a = test::DrawText(doc.Page(0), plain, 255, nullptr, 4.0f, 256);
        auto b = test::DrawText(doc.Page(0), transformed, 255, nullptr, 4.0f, 256);
        // Two blank bitmaps would be equal too, so the installed-font case needs proof that
        // something was drawn.
        ASSERT_GT(test::FindInk(*a).count, 0);
        // Each comparison adds 0 or 1, giving a count that the failure message can report.
        int differing = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) differing += a->GetPixel(x, y) != b->GetPixel(x, y);
        EXPECT_EQ(differing == 0, c.same) << differing << " pixels differ";
        // Differing pixels alone do not tell which glyphs were drawn, so the items are collected
        // as well and must be glyph 3 throughout.
        if (!c.same) {
            Font* font = GetTextObjectFont(doc.Page(0), transformed);
            ASSERT_TRUE(font && font->IsEmbedded());
            CTextRip rip(nullptr, nullptr, CFX_Matrix(), doc.Page(0), transformed);
            for (const test::CollectedGlyph& glyph : test::CollectGlyphs(rip, transformed, font))
                EXPECT_EQ(glyph.glyph, 3u);
        }
    }
}

}  // namespace
}  // namespace XK
