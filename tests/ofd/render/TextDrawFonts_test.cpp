// How a glyph is shaped and which font draws it: CharDirection, HScale and
// Size on the glyph outline, Italic only for faces that are not italic,
// symbol fonts read at 0xF000, the Marlett glyph 0, and the fallback chain
// for characters the text's font lacks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ofd/font/FontLookup.h"
#include "ofd/pdfext/CInstalledFamilyList.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/WeightedGlyph.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/CRipPubFun.h"
#include "support/FakeTraceSink.h"
#include "tests/ofd/render/TextDrawFixture.h"

namespace XK {
namespace {

constexpr float kTolerance = 0.02f;  // mm; outlines are loaded at 64 pixels per em

// The box of the text's glyph outlines in its own space.
CFX_FloatRect OutlineBox(CPage* page, CTextObject* text) {
    CFX_PathData path;
    CTextRip rip(nullptr, nullptr, CFX_Matrix(), page, text);
    EXPECT_TRUE(rip.BuildTextOutline(nullptr, nullptr, path));
    EXPECT_FALSE(path.IsEmpty());
    return path.GetBoundingBox();
}

TEST(TextDrawFonts, CharDirectionTurnsAndHScaleNarrowsEachGlyph) {
    // The em square 'B' at (10, 20), Size 5, HScale 0.5: 2.5 mm wide and 5 mm
    // high whatever the direction; page y points down, so CharDirection 90
    // (clockwise) puts it below and right of its origin.
    struct Case {
        int direction;
        float left, top, right, bottom;  // relative to the origin
    };
    const Case cases[] = {
        {0, 0, -5, 2.5f, 0},
        {90, 0, 0, 2.5f, 5},
        {180, -2.5f, 0, 0, 5},
        {270, -2.5f, -5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        std::string attributes = "HScale=\"0.5\" CharDirection=\"" + std::to_string(c.direction) + "\"";
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
            test::TextXml(attributes, "<ofd:TextCode X=\"10\" Y=\"20\">B</ofd:TextCode>", "10", "5")));
        CTextObject* text = test::FirstText(doc.Page(0));
        ASSERT_TRUE(text);
        CFX_FloatRect box = OutlineBox(doc.Page(0), text);
        // CFX_FloatRect keeps the smaller y as bottom.
        EXPECT_NEAR(box.left, 10 + c.left, kTolerance);
        EXPECT_NEAR(box.right, 10 + c.right, kTolerance);
        EXPECT_NEAR(box.bottom, 20 + c.top, kTolerance);
        EXPECT_NEAR(box.top, 20 + c.bottom, kTolerance);
    }
}

TEST(TextDrawFonts, ItalicSlantsOnlyFacesThatAreNotItalic) {
    // The em square at Size 10 leans by tan 12 degrees: 2.126 mm at its top.
    struct Case {
        const char* name;
        bool italicFace;
        bool italicText;
        float width;
    };
    const Case cases[] = {
        {"upright face, Italic text", false, true, 10 * (1 + CTextRip::kItalicSlant)},
        {"italic face, Italic text", true, true, 10},
        {"upright face, upright text", false, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextDocFonts fonts;
        fonts.recipe.italic = c.italicFace;
        fonts.recipe.style = c.italicFace ? "Italic" : "Regular";
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
            test::TextXml(c.italicText ? "Italic=\"true\"" : "", "<ofd:TextCode X=\"10\" Y=\"20\">B</ofd:TextCode>"),
            fonts));
        CTextObject* text = test::FirstText(doc.Page(0));
        ASSERT_TRUE(text);
        ASSERT_EQ(GetTextObjectFont(doc.Page(0), text)->IsItalic(), c.italicFace);
        CFX_FloatRect box = OutlineBox(doc.Page(0), text);
        EXPECT_NEAR(box.right - box.left, c.width, kTolerance);
        EXPECT_NEAR(box.left, 10, kTolerance);  // the baseline stays put
    }
}

TEST(TextDrawFonts, SymbolFontsAndMarlettKeepTheirOwnGlyphs) {
    struct Case {
        const char* name;
        const char* font;
        const char* text;
        uint32_t glyph;
    };
    const Case cases[] = {
        {"U+0041 in a symbol-only font is read as 0xF041", "11", "A", 1},
        {"0xF042 as written", "11", "\xEF\x81\x82", 2},
        {"glyph 0 of Marlett is drawn without fallback", "12", "Z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(test::TextXml(
            "", std::string("<ofd:TextCode X=\"10\" Y=\"20\">") + c.text + "</ofd:TextCode>", c.font)));
        CTextObject* text = test::FirstText(doc.Page(0));
        ASSERT_TRUE(text);
        Font* font = GetTextObjectFont(doc.Page(0), text);
        ASSERT_TRUE(font);
        CTextRip rip(nullptr, nullptr, CFX_Matrix(), doc.Page(0), text);
        std::vector<test::CollectedGlyph> got = test::CollectGlyphs(rip, text, font);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].glyph, c.glyph);
        EXPECT_EQ(got[0].font, font);
    }
}

TEST(TextDrawFonts, MissingCharactersFallBackAlongTheChain) {
    // The embedded font first, then the installed font of its FontName, then
    // SimSun's stand-in for a CJK character or the installed family that
    // covers any other; a font without program goes to the last step at
    // once. Fallback fonts are the document's cached system fonts.
    std::shared_ptr<CInstalledFamilyList> families = CInstalledFamilyList::Get();
    ASSERT_TRUE(families);
    int charset = 0;
    const std::string parenthesizedFamily = families->FamilyForCharacter(0x2474, &charset);
    if (parenthesizedFamily.empty()) GTEST_SKIP() << "no installed family covers U+2474";
    const int parenthesizedCharset = charset;
    // Thai: covered on machines with a Thai face; without one the fallback
    // is the general one, which lacks it too.
    const std::string thaiFamily = families->FamilyForCharacter(0x0E01, &charset);
    const int thaiCharset = thaiFamily.empty() ? 0 : charset;

    struct Case {
        const char* name;
        const char* font;         // the Font attribute
        const char* fontName;     // FontName of both font resources
        const char* text;         // two characters: one from the font, one not
        std::string wantFamily;   // the fallback's cache name
        int wantCodePage;
    };
    const Case cases[] = {
        {"the installed font of the embedded font's FontName", "10", "DejaVu Sans", "A\xC3\xA9", "DejaVu Sans", 0},
        {"a CJK character the installed font lacks", "10", "DejaVu Sans", "A\xE4\xB8\xAD", "宋体", 134},
        {"another character the installed font lacks", "10", "DejaVu Sans", "A\xE2\x91\xB4", parenthesizedFamily,
         parenthesizedCharset},
        {"a font without program falls back at once", "20", "DejaVu Sans", "A\xE4\xB8\xAD", "宋体", 134},
        {"a Thai character", "10", "DejaVu Sans", "A\xE0\xB8\x81", thaiFamily, thaiCharset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextDocFonts fonts;
        fonts.embeddedName = c.fontName;
        fonts.installedName = c.fontName;
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
            test::TextXml("", std::string("<ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"4\">") + c.text + "</ofd:TextCode>",
                          c.font),
            fonts));
        CPage* page = doc.Page(0);
        CTextObject* text = test::FirstText(page);
        ASSERT_TRUE(text);
        Font* font = GetTextObjectFont(page, text);
        ASSERT_TRUE(font);
        CTextRip rip(nullptr, nullptr, CFX_Matrix(), page, text);
        std::vector<test::CollectedGlyph> got = test::CollectGlyphs(rip, text, font);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].font, font);
        Font* want = GetCachedSystemFont(page, c.wantFamily, 0, c.wantCodePage);
        ASSERT_TRUE(want);
        EXPECT_EQ(got[1].font, want);
        EXPECT_EQ(got[1].glyph == kInvisibleGlyph, want->GlyphFromCharCode(got[1].unicode) == 0);
        EXPECT_EQ(got[1].unicode, static_cast<uint32_t>(text->GetTextCodeGroup(0)->GetTextCode()->GetText()[1]));
        EXPECT_FLOAT_EQ(got[1].x, 14);
    }
}

// Text whose Font names no resource is drawn and extracted in the default
// font instead of being lost; a Font naming another kind of resource still
// draws nothing.
TEST(TextDrawFonts, TextWhoseFontNamesNothingKeepsItsText) {
    for (const char* font : {"999", ""}) {
        SCOPED_TRACE(font);
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
            test::TextXml("", "<ofd:TextCode X=\"4\" Y=\"20\" DeltaX=\"8 8 8 8\">Hello</ofd:TextCode>", font)));
        CPage* page = doc.Page(0);
        CTextObject* text = test::FirstText(page);
        ASSERT_TRUE(text);
        int result = -1;
        std::unique_ptr<CFX_DIBitmap> bitmap = test::DrawText(page, text, 255, nullptr, 2.0f, 128, &result);
        EXPECT_EQ(result, 0);
        EXPECT_GT(test::FindInk(*bitmap).count, 20);
        std::shared_ptr<CDataManager> data = CreateDataManager(page);
        ASSERT_TRUE(data);
        std::u32string codes;
        for (const CTextLine& line : data->GetTextLines())
            for (const CTextChar& ch : line.chars) codes.push_back(static_cast<char32_t>(ch.code));
        EXPECT_EQ(codes, U"Hello");
    }
    // A Font that names a draw parameter draws nothing.
    test::DocSpec spec = test::TextDocSpec(
        test::TextXml("", "<ofd:TextCode X=\"4\" Y=\"20\">Hello</ofd:TextCode>", "30"));
    spec.resources += "<ofd:DrawParams><ofd:DrawParam ID=\"30\"/></ofd:DrawParams>";
    test::RenderDoc doc = test::OpenDoc(spec);
    CTextObject* text = test::FirstText(doc.Page(0));
    ASSERT_TRUE(text);
    int result = 0;
    std::unique_ptr<CFX_DIBitmap> bitmap = test::DrawText(doc.Page(0), text, 255, nullptr, 2.0f, 128, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(test::FindInk(*bitmap).count, 0);
}

TEST(TextDrawFonts, LatinOfInstalledSongTextIsHalfWidth) {
    // The Windows Song face gives 'W' half an em; the stand-in's own Latin
    // is wider. Hei keeps the CJK face's ideographs and draws its Latin from
    // a half-width face as well; 微软雅黑 keeps proportional Latin.
    struct Case {
        const char* fontName;
        bool halfWidth;
    };
    const Case cases[] = {{"宋体", true}, {"SimSun", true}, {"仿宋_GB2312", true}, {"黑体", true}, {"微软雅黑", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontName);
        test::TextDocFonts fonts;
        fonts.installedName = c.fontName;
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
            test::TextXml("", "<ofd:TextCode X=\"4\" Y=\"40\" DeltaX=\"12\">W\xE4\xB8\xAD</ofd:TextCode>", "20"), fonts));
        CPage* page = doc.Page(0);
        CTextObject* text = test::FirstText(page);
        ASSERT_TRUE(text);
        CTextRip rip(nullptr, nullptr, CFX_Matrix(), page, text);
        Font* latin = rip.GetLatinStandInFont();
        if (!c.halfWidth) {
            EXPECT_FALSE(latin);
        }
        if (c.halfWidth && !latin) GTEST_SKIP() << "no half-width face is installed for " << c.fontName;
        Font* font = GetTextObjectFont(page, text);
        ASSERT_TRUE(font);
        std::vector<test::CollectedGlyph> got = test::CollectGlyphs(rip, text, font);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].font, c.halfWidth ? latin : font) << "W";
        EXPECT_EQ(got[1].font, font) << "the ideograph stays in the CJK stand-in";
        if (!c.halfWidth) continue;
        // The ink of "W" at Size 10: at most 5.5 mm wide (4 pixels per mm).
        auto bitmap = test::DrawText(page, text, 255, nullptr, 4.0f, 256);
        test::InkBox ink;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 4 * 15; ++x)
                if (!test::Near(bitmap->GetPixel(x, y), test::kWhite, 8)) {
                    if (ink.count++ == 0) ink = {x, y, x, y, 1};
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
        ASSERT_GT(ink.count, 0);
        EXPECT_LE(ink.right - ink.left + 1, 22) << "pixels at 4 per mm";
    }
}

TEST(TextDrawFonts, TraceReplacementDrawsTheSinksCodesInItsFont) {
    // Text in a SimSun resource is traced: the sink's codes ('C', the half-em
    // square) are drawn in the sink's font at the TextCode's positions.
    test::TextDocFonts fonts;
    fonts.embeddedName = "宋体";
    test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
        test::TextXml("", "<ofd:TextCode X=\"10\" Y=\"40\" DeltaX=\"25\">AA</ofd:TextCode>", "10", "20"), fonts));
    CPage* page = doc.Page(0);
    CTextObject* text = test::FirstText(page);
    ASSERT_TRUE(text);
    Font sinkFont;
    const std::string program = test::MakeDrawFont({});
    ASSERT_TRUE(sinkFont.LoadEmbedded(reinterpret_cast<const uint8_t*>(program.data()), program.size()));
    // Every character becomes 'C' in a font of the sink's own.
    test::FakeTraceSink sink;
    sink.fonts[L"Replacement"] = &sinkFont;
    sink.map = [](const test::FakeTraceSink::MapCall& call) {
        return test::FakeTraceSink::Answer{1, std::wstring(call.text.size(), L'C'), L"Replacement", false};
    };
    const uint8_t first[] = "first";
    ASSERT_TRUE(page->SetTraceSink(&sink, first, 5, nullptr, 0, nullptr, 0, 0));
    ASSERT_TRUE(page->RunTrace());
    CRipPubFun* helper = page->GetRipPubFun();
    ASSERT_TRUE(helper);
    auto bitmap = test::DrawText(page, text);
    helper->SetTraceSink(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    // Two 10 mm squares from (10, 30) and (35, 30) instead of two stems.
    test::InkBox ink = test::FindInk(*bitmap, 100);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 30);
    EXPECT_EQ(ink.right, 44);
    EXPECT_EQ(ink.bottom, 39);
    EXPECT_EQ(ink.count, 200);
}

TEST(TextDrawFonts, CjkCodePoints) {
    struct Case {
        uint32_t codePoint;
        bool cjk;
    };
    const Case cases[] = {{0x4E2D, true},  {0x3400, true},  {0x4DB6, false}, {0xAC00, true}, {0x3042, true},
                          {0xE000, true},  {0xF8FF, true},  {0x2600, true},  {0x0041, false}, {0x2474, false},
                          {0xFF01, true},  {0x20000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_EQ(IsCJKCodePoint(c.codePoint), c.cjk);
    }
}

}  // namespace
}  // namespace XK
