// The font object: loading a program, the character-map walk, the adjusted
// ascent and descent, the declared charset and the format of a face.
#include "ofd/pdfext/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/pdfext/FontCatalog.h"
#include "tests/ofd/font/TinyFont.h"

namespace XK {
namespace {

using test::MakeTinyFont;
using test::TinyFontRecipe;

// Returns null when the program is refused, which the callers assert against. The byte string ends
// with this function while the font lives on, so the later queries rely on the font not needing
// that buffer.
std::unique_ptr<Font> Embedded(const TinyFontRecipe& recipe) {
    const std::string bytes = MakeTinyFont(recipe);
    auto font = std::make_unique<Font>();
    if (!font->LoadEmbedded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return nullptr;
    return font;
}

TEST(Font, EmbeddedProgramKeepsItsBytesAndNames) {
    TinyFontRecipe recipe;
    recipe.family = "Kelvane Tiny";
    recipe.style = "Bold";
    const std::string bytes = MakeTinyFont(recipe);
    Font font;
    ASSERT_TRUE(font.LoadEmbedded(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(font.HasFace());
    EXPECT_TRUE(font.IsEmbedded());
    EXPECT_EQ(font.GetSubstitute(), nullptr);
    // The face name is the family and the style joined by a space, not the family alone.
    EXPECT_EQ(font.GetFaceName(), "Kelvane Tiny Bold");
    EXPECT_EQ(font.GetFontFormat(), kFontFormatTrueType);
    // Asserted, not just expected: the next line reads bytes.size() bytes from the program data
    // and would run past its end if the stored program were shorter.
    ASSERT_EQ(font.GetProgramSize(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.GetProgramData()), bytes.size()), bytes);
    EXPECT_EQ(font.GetGlyphWidth(1), 500);
    FontGlyphBox box;
    ASSERT_TRUE(font.GetGlyphBBox(1, box));
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 100);
    // The box has its y axis pointing up, so top is larger than bottom.
    EXPECT_EQ(box.top, 100);
    EXPECT_EQ(box.bottom, 0);
}

// A refused program must leave the object usable: loading can be tried again on it, and every
// query below has to return without a face behind it.
TEST(Font, BytesThatAreNoFontGiveNoFace) {
    const std::string junk = "this is no font program at all";
    Font font;
    EXPECT_FALSE(font.LoadEmbedded(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
    EXPECT_FALSE(font.HasFace());
    EXPECT_FALSE(font.LoadEmbedded(nullptr, 0));
    // Queries on a font without face answer their neutral values.
    EXPECT_EQ(font.GetGlyphWidth(1), 0);
    EXPECT_EQ(font.GetFontFormat(), kFontFormatNone);
    // Without a face the code itself comes back, so a non-zero answer proves that a glyph exists
    // only after HasFace() has been checked.
    EXPECT_EQ(font.GlyphFromCharCode(0x41), 0x41u);
    EXPECT_EQ(font.CharCodeFromGlyph(1), -1);
}

// GlyphFromCharCode walks the maps itself: a Unicode map answers even with
// 0, and only without one do the other maps speak.
TEST(Font, GlyphFromCharCodeWalksTheMapsInOrder) {
    struct Case {
        const char* name;
        bool unicode;
        bool prc;
        uint32_t code;
        uint32_t glyph;
    };
    // The last two rows both give 0 for different reasons: U+4E00 has a GBK code that the tiny map
    // lacks, while U+1F600 has no GBK code to look up.
    const Case cases[] = {
        {"unicode map hit", true, true, 0x41, 1},
        // U+4E2D is not in the Unicode map: 0, although the GB2312 map has it.
        {"unicode map miss is final", true, true, 0x4E2D, 0},
        // Only a GB2312 map: U+4E2D is found at its GBK code 0xD6D0.
        {"gb2312 map through gbk", false, true, 0x4E2D, 2},
        {"gb2312 map without the character", false, true, 0x4E00, 0},
        {"character outside gbk", false, true, 0x1F600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TinyFontRecipe recipe;
        recipe.unicodeMap = c.unicode;
        recipe.unicode = {{0x41, 1}};
        recipe.prcMap = c.prc;
        // The letter 0x41 is glyph 3 here but glyph 1 in the Unicode map, so the first row shows
        // which map answered.
        recipe.prc = {{0xD6D0, 2}, {0x41, 3}};
        std::unique_ptr<Font> font = Embedded(recipe);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GlyphFromCharCode(c.code), c.glyph);
    }
}

// The result is a code of whichever map holds the glyph, not always a Unicode value: glyph 3 is
// found in the Unicode map at 0x42, while glyph 2 exists only in the GB2312 map and returns the
// raw 0xD6D0, not 0x4E2D.
TEST(Font, CharCodeFromGlyphFindsTheFirstCodeOverTheMaps) {
    TinyFontRecipe recipe;
    recipe.unicode = {{0x41, 1}, {0x42, 3}};
    recipe.prcMap = true;
    recipe.prc = {{0xD6D0, 2}};
    std::unique_ptr<Font> font = Embedded(recipe);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->CharCodeFromGlyph(3), 0x42);
    EXPECT_EQ(font->CharCodeFromGlyph(2), 0xD6D0);
    EXPECT_EQ(font->CharCodeFromGlyph(99), -1);
    // The walk leaves the Unicode map selected for MuPDF's own lookups.
    EXPECT_EQ(font->GlyphFromCharCode(0x42), 3u);
    EXPECT_FALSE(font->IsSymbolOnly());
    EXPECT_FALSE(font->HasOnlyAppleRomanCharmap());
}

// Values are scaled to 1000 units per em and cut toward zero: 1638 * 1000 / 2048 = 799.8 gives
// 799, and -56 * 1000 / 256 = -218.75 gives -218. Rounding or flooring would change these results.
TEST(Font, AdjustedAscentAndDescent) {
    struct Case {
        const char* family;
        uint16_t unitsPerEm;
        int16_t ascender;
        int16_t descender;
        int ascent;
        int descent;
    };
    // Two families are treated by name. FzBookMaker0001 with ascender 1 gets the fixed pair 859
    // and -241. SimHei is scaled by 256 even with an EM of 1000, where the plain values would be
    // 220 and -56.
    const Case cases[] = {
        {"FzBookMaker0001", 1000, 1, 0, 859, -241},
        {"FzBookMaker0001", 1000, 2, 0, 2, 0},  // ascender 2: the plain values
        {"SimHei", 1000, 220, -56, 859, -218},  // 256 units whatever the EM says
        {"SimHei", 256, 220, -56, 859, -218},   // EM 256: plain 220 * 1000 / 256 as well
        {"Tiny Test", 2048, 1638, -410, 799, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.ascender));
        TinyFontRecipe recipe;
        recipe.family = c.family;
        recipe.unitsPerEm = c.unitsPerEm;
        recipe.ascender = c.ascender;
        recipe.descender = c.descender;
        std::unique_ptr<Font> font = Embedded(recipe);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetAscentAdjusted(), c.ascent);
        EXPECT_EQ(font->GetDescentAdjusted(), c.descent);
    }
}

// The charset is derived from the code page bits of the OS/2 table or, when these are empty, from
// the maps: the "gb2312 map" row has no bits set and no Unicode map, and still gives 134.
TEST(Font, DeclaredCharsetFromCodePagesAndMaps) {
    struct Case {
        const char* name;
        uint32_t codePages;
        bool unicode;
        bool prc;
        int charset;
    };
    const Case cases[] = {
        {"only 936 with a Unicode map", 1u << 18, true, false, 134},
        {"950", 1u << 20, true, false, 136},
        {"932", 1u << 17, true, false, 128},
        {"949", 1u << 19, true, false, 129},
        {"thai", 1u << 16, true, false, 222},
        {"latin only", 1u, true, false, 0},
        {"gb2312 map", 0, false, true, 134},
        // Several code pages: Simplified Chinese wins.
        {"936 and 950", (1u << 18) | (1u << 20), true, false, 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TinyFontRecipe recipe;
        // The table is written in every row, so the row with 0 tests an OS/2 table without code
        // pages, not a missing one.
        recipe.os2 = true;
        recipe.codePageRange1 = c.codePages;
        recipe.unicodeMap = c.unicode;
        recipe.prcMap = c.prc;
        recipe.prc = {{0xD6D0, 2}};
        std::unique_ptr<Font> font = Embedded(recipe);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->DeduceCharset(), c.charset);
    }
}

TEST(Font, InstalledNotoCjkFaceIsCff) {
    // Kept in a variable for the whole test, because noto points into this list.
    auto faces = GetInstalledFaces();
    const InstalledFace* noto = nullptr;
    for (const InstalledFace& face : *faces)
        if (FaceHasFamily(face, "Noto Sans CJK SC")) noto = &face;
    if (!noto) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    Font font;
    // A font file can be a collection of several faces, so the index matters as much as the path.
    // A wrong index would open a sibling face, which the family name check below would reveal.
    ASSERT_TRUE(font.LoadInstalled(noto->file, noto->index));
    EXPECT_FALSE(font.IsEmbedded());
    EXPECT_EQ(font.GetFontFormat(), kFontFormatCFF);
    EXPECT_EQ(font.GetFamilyName(), "Noto Sans CJK SC");
    EXPECT_NE(font.GlyphFromCharCode(0x4E2D), 0u);
    EXPECT_NE(font.GetCodePageMask() & 0x40, 0u);  // declares 936
}

}  // namespace
}  // namespace XK
