// Page text extraction: characters, lines, walk order and the page text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ofd/page/CLayer.h"
#include "ofd/render/CDataManager.h"
#include "tests/ofd/render/PageTextFixture.h"

namespace XK {
namespace {

using test::BodyLayer;
using test::Code;
using test::ExtractContent;
using test::TextObj;

// Keeps the line boundaries that test::AddedCodes drops, so a test can tell one line AB from two
// lines A and B.
std::vector<std::u32string> LineCodes(const CDataManager& data) {
    std::vector<std::u32string> lines;
    for (const CTextLine& line : data.GetTextLines()) {
        lines.emplace_back();
        for (const CTextChar& c : line.chars) lines.back().push_back(static_cast<char32_t>(c.code));
    }
    return lines;
}

TEST(PageText, LinesByBaseline) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::u32string> lines;  // codes of each line, in creation order
    };
    // The limit is exclusive: 0.9 mm joins and 1.0 mm does not. In the third case C at 20.8 lies
    // 0.8 from A and 0.7 from B, yet it joins A, so the order of creation decides and not the
    // nearest line. In the fourth, C at 21.6 is only 0.8 from B but 1.6 from A, whose baseline of
    // 20 stays the key of the line; a key that followed the latest character would give one line
    // ABC.
    const Case cases[] = {
        {"0.9 mm apart: one line",
         BodyLayer(TextObj(1, Code("A", "10", "20")) + TextObj(2, Code("B", "30", "20.9"))), {U"AB"}},
        {"1.0 mm apart: two lines",
         BodyLayer(TextObj(1, Code("A", "10", "20")) + TextObj(2, Code("B", "30", "21"))), {U"A", U"B"}},
        {"within 1 mm of two lines: the first made",
         BodyLayer(TextObj(1, Code("A", "10", "20")) + TextObj(2, Code("B", "30", "21.5")) +
                   TextObj(3, Code("C", "50", "20.8"))),
         {U"AC", U"B"}},
        {"a line's key stays with its first character",
         BodyLayer(TextObj(1, Code("A", "10", "20")) + TextObj(2, Code("B", "30", "20.8")) +
                   TextObj(3, Code("C", "50", "21.6"))),
         {U"AB", U"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OnePageText page = ExtractContent(c.content);
        ASSERT_TRUE(page.data);
        // Compares the lines as extracted, before any sorting for the page text, so the expected
        // order is that of creation.
        EXPECT_EQ(LineCodes(*page.data), c.lines);
    }
}

TEST(PageText, ColumnsAreOneLineInTextOrder) {
    // A TextCode whose pen moves down (DeltaY) or across the page at a turn
    // of its CTM is one line in its own order, which no other character
    // joins; a TextCode wrapped into lines of its own stays several lines.
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::u32string> lines;  // in creation order
        std::wstring text;                  // the page text
    };
    // In the first case "g 3 0" stands for three steps of 0, so the pen stays at x = 100 and goes
    // through y = 20, 32, 44 and 56. B then shares baseline 32 with EF, and grouping by baseline
    // alone would mix them. In the second, the turn puts the origins near (50, 100), (57.1, 92.9)
    // and (64.1, 85.9): about 7 mm apart in height, still one line. In the third, the pen goes
    // back to x = 10 while moving down 8 mm, and that starts a second line.
    const Case cases[] = {
        {"a column beside a line that crosses it",
         BodyLayer(TextObj(1, "<ofd:TextCode X=\"100\" Y=\"20\" DeltaX=\"g 3 0\" DeltaY=\"12\">ABCD</ofd:TextCode>") +
                   TextObj(2, Code("EF", "10", "32"))),
         {U"ABCD", U"EF"},
         L"ABCD\nEF"},
        {"turned 45 degrees upwards",
         BodyLayer(TextObj(1, Code("ABC", "0", "0", "10"), " CTM=\"0.7071 -0.7071 0.7071 0.7071 50 100\"")),
         {U"ABC"},
         L"ABC"},
        {"a TextCode wrapped into two lines",
         BodyLayer(TextObj(1, "<ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"6 -6 6\" DeltaY=\"0 8 0\">ABCD</ofd:TextCode>")),
         {U"AB", U"CD"},
         L"AB\nCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OnePageText page = ExtractContent(c.content);
        ASSERT_TRUE(page.data);
        EXPECT_EQ(LineCodes(*page.data), c.lines);
        std::wstring text;
        std::vector<CFX_RectF> rects;
        ASSERT_TRUE(page.data->BuildPageText(L'\n', text, rects, CFX_Matrix()));
        EXPECT_EQ(text, c.text);
        // The selection data is built apart from the page text and has to agree with it on the
        // reading order.
        std::vector<CCharEntry> entries;
        std::vector<std::vector<CCharEntry>> lines;
        ASSERT_TRUE(page.data->BuildSelectionData(entries, lines));
        std::u32string selected;
        for (const CCharEntry& entry : entries) selected.push_back(static_cast<char32_t>(entry.code));
        // The flat entry list holds no separators, so the expected lines are joined without any.
        std::u32string all;
        for (const std::u32string& line : c.lines) all += line;
        EXPECT_EQ(selected, all) << "the selection reads in the same order";
    }
}

// Pen positions and codes: DeltaX, TextCodes without X or Y, CGTransforms
// and the symbol fonts. The plain test font maps A-H to glyphs 1-8; glyphs
// 9-11 have no code.
TEST(PageText, PenPositionsAndCodes) {
    struct Case {
        const char* name;
        std::string inner;
        const char* font;
        // A code of 0 stands for a glyph that has no character.
        std::u32string codes;
        // In the order the characters were added, line by line, while ys are compared in ascending
        // order and so are not paired with xs.
        std::vector<float> xs;
        std::vector<float> ys;
    };
    // Left open after the quote of CodeCount: each case that uses it adds the count, the closing
    // of the tag and the glyphs.
    const std::string cg1 = "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"";
    // In the first case the steps are 2, 3 and 3 again: 10, 12, 15, 18. In the second, C has no X
    // and starts at 10, the last X given, not where the pen stopped after B; D likewise takes Y =
    // 30 from C. With glyphs 9 and 10 for one code point, both get code 0 and use up the places of
    // p and q, so the walk goes on with r at 22. In the symbol case glyph 1 maps back to 0x41 and
    // is moved to 0xF041, while the second A lies outside the transform and stays plain. The \U
    // escape takes exactly eight digits, so the A after it is a separate character.
    const Case cases[] = {
        {"DeltaX shorter than the text keeps its last entry", Code("ABCD", "10", "20", "2 3"), test::kPlainFont,
         U"ABCD", {10, 12, 15, 18}, {20, 20, 20, 20}},
        {"TextCodes without X or Y go on from the last given",
         Code("AB", "10", "20", "3") + Code("C", "", "30", "") + Code("D", "40", "", ""), test::kPlainFont,
         U"ABCD", {10, 13, 10, 40}, {20, 20, 30, 30}},
        {"DeltaY moves the pen down",
         "<ofd:TextCode X=\"10\" Y=\"20\" DeltaY=\"5\">AB</ofd:TextCode>", test::kPlainFont, U"AB", {10, 10},
         {20, 25}},
        {"one glyph for two code points, the walk goes on at 2",
         cg1 + "2\"><ofd:Glyphs>8</ofd:Glyphs></ofd:CGTransform>" + Code("xyB", "10", "20"), test::kPlainFont,
         U"HB", {10, 16}, {20, 20}},
        {"two glyphs for one code point: both by reverse map, the second point never emitted",
         cg1 + "1\"><ofd:Glyphs>3 4</ofd:Glyphs></ofd:CGTransform>" + Code("xy", "10", "20"), test::kPlainFont,
         U"CD", {10, 16}, {20, 20}},
        {"glyphs without code, paired one to one: the text's code points",
         cg1 + "2\"><ofd:Glyphs>9 10</ofd:Glyphs></ofd:CGTransform>" + Code("pq", "10", "20"), test::kPlainFont,
         U"pq", {10, 16}, {20, 20}},
        {"glyphs without code, not paired: no code",
         cg1 + "1\"><ofd:Glyphs>9 10</ofd:Glyphs></ofd:CGTransform>" + Code("pqr", "10", "20"), test::kPlainFont,
         std::u32string{0, 0, U'r'}, {10, 16, 22}, {20, 20, 20}},
        {"a transform in the middle of the text",
         "<ofd:CGTransform CodePosition=\"1\" CodeCount=\"1\"><ofd:Glyphs>8</ofd:Glyphs></ofd:CGTransform>" +
             Code("ABC", "10", "20"),
         test::kPlainFont, U"AHC", {10, 16, 22}, {20, 20, 20}},
        {"Wingdings with the symbol code page: glyph codes in the private area",
         cg1 + "1\"><ofd:Glyphs>1</ofd:Glyphs></ofd:CGTransform>" + Code("AA", "10", "20"), test::kSymbolFont,
         U"\U0000F041A", {10, 16}, {20, 20}},
        {"Wingdings without the symbol code page: codes unchanged",
         cg1 + "1\"><ofd:Glyphs>1</ofd:Glyphs></ofd:CGTransform>" + Code("AA", "10", "20"),
         test::kWingdingsNoSymbol, U"AA", {10, 16}, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default attributes and page-wide boundary are passed only to reach the font
        // parameter, which comes last.
        test::OnePageText page = ExtractContent(BodyLayer(TextObj(1, c.inner, {}, "0 0 210 297", c.font)));
        ASSERT_TRUE(page.data);
        EXPECT_EQ(test::AddedCodes(*page.data), c.codes);
        std::vector<float> xs, ys;
        for (const CTextLine& line : page.data->GetTextLines())
            for (const CTextChar& ch : line.chars) xs.push_back(ch.originX), ys.push_back(ch.originY);
        // Sorting makes the expected list independent of how the characters were grouped into
        // lines.
        std::sort(ys.begin(), ys.end());
        // Characters of one line come in the order added; lines by creation.
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
    }
}

// The glyph cell (5 mm wide, 8 mm above the baseline to 2 mm below at
// Size 10) through HScale, CharDirection, Italic, CTM and Boundary.
TEST(PageText, CharacterBoxes) {
    struct Case {
        const char* name;
        std::string attributes;
        std::string boundary;
        // Given as left, top, width and height in page millimetres.
        CFX_RectF box;
        float originX, originY, halfSize;
    };
    // Plain: the pen at (10, 20) gives top 20 - 8 = 12 and height 8 + 2 = 10. A CharDirection of
    // 180 turns the cell about the pen, so it runs from x = 5 to 10 and from y = 18 to 28; at 90
    // the 8 mm above the baseline come to lie right of the pen and the 2 mm below it left, giving
    // x from 8 to 18. In the last case the CTM applies before the Boundary origin is added: (10,
    // 20) becomes (20, 40), then (25, 45), and the top is 45 - 16 = 29.
    const Case cases[] = {
        {"plain", "", "0 0 210 297", {10, 12, 5, 10}, 10, 20, 5},
        {"HScale 0.5", " HScale=\"0.5\"", "0 0 210 297", {10, 12, 2.5f, 10}, 10, 20, 5},
        {"CharDirection 180", " CharDirection=\"180\"", "0 0 210 297", {5, 18, 5, 10}, 10, 20, 5},
        {"CharDirection 90", " CharDirection=\"90\"", "0 0 210 297", {8, 20, 10, 5}, 10, 20, 5},
        {"Italic", " Italic=\"true\"", "0 0 210 297", {8.296f, 12, 7.13f, 10}, 10, 20, 5},
        {"CTM and Boundary origin", " CTM=\"2 0 0 2 0 0\"", "5 5 200 280", {25, 29, 10, 20}, 25, 45, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OnePageText page = ExtractContent(BodyLayer(TextObj(1, Code("A", "10", "20"), c.attributes, c.boundary)));
        ASSERT_TRUE(page.data);
        // Both sizes are checked fatally because the first character is indexed right after.
        ASSERT_EQ(page.data->GetTextLines().size(), 1u);
        ASSERT_EQ(page.data->GetTextLines()[0].chars.size(), 1u);
        const CTextChar& ch = page.data->GetTextLines()[0].chars[0];
        EXPECT_NEAR(ch.box.left, c.box.left, 1e-3);
        EXPECT_NEAR(ch.box.top, c.box.top, 1e-3);
        EXPECT_NEAR(ch.box.width, c.box.width, 1e-3);
        EXPECT_NEAR(ch.box.height, c.box.height, 1e-3);
        EXPECT_NEAR(ch.originX, c.originX, 1e-4);
        EXPECT_NEAR(ch.originY, c.originY, 1e-4);
        // Half of Size 10, doubled by the CTM of the last case but unchanged by HScale.
        EXPECT_NEAR(ch.halfSize, c.halfSize, 1e-4);
        // The same in each case: the advance is kept in the units of the text object, so neither
        // HScale 0.5 nor the CTM factor of 2 changes it.
        EXPECT_NEAR(ch.advance, 5.0f, 1e-4);
    }
}

// What gives no characters at all.
TEST(PageText, ObjectsWithoutCharacters) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The page edge is exclusive: A at x = 210 starts exactly where the 210 mm page ends and is
    // dropped. Font 77 does exist, but as a draw parameter, so finding the ID is not enough. Unit
    // 60 really holds the text AB, so the composite case shows that its content is not entered,
    // not that it is empty.
    const Case cases[] = {
        {"Boundary of width 0", BodyLayer(TextObj(1, Code("AB", "10", "20"), {}, "0 0 0 297"))},
        {"Boundary of height 0", BodyLayer(TextObj(1, Code("AB", "10", "20"), {}, "0 0 210 0"))},
        {"Font names a draw parameter", BodyLayer(TextObj(1, Code("AB", "10", "20"), {}, "0 0 210 297", "77"))},
        {"no TextCode", BodyLayer(TextObj(1, ""))},
        {"empty TextCode", BodyLayer(TextObj(1, Code("", "10", "20")))},
        {"wholly outside the page", BodyLayer(TextObj(1, Code("AB", "-30", "20")))},
        {"touching the page edge only", BodyLayer(TextObj(1, Code("A", "210", "20")))},
        {"text inside a composite object",
         BodyLayer("<ofd:CompositeObject ID=\"5\" ResourceID=\"60\" Boundary=\"0 0 50 50\"/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextDocSpec spec;
        spec.pages.resize(1);
        spec.pages[0].content = c.content;
        // Added to each case alike, so the IDs 60 and 77 resolve wherever a case refers to them.
        spec.moreResources =
            "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"60\" Width=\"50\" Height=\"50\"><ofd:Content>" +
            TextObj(61, Code("AB", "10", "20")) + "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>" +
            "<ofd:DrawParams><ofd:DrawParam ID=\"77\"/></ofd:DrawParams>";
        test::TextDoc doc = test::OpenTextDoc(spec);
        ASSERT_TRUE(doc.Page(0));
        std::shared_ptr<CDataManager> data = CreateDataManager(doc.Page(0));
        ASSERT_TRUE(data);
        // Extraction counts as done even when it found nothing, which keeps an empty page apart
        // from one not yet read.
        EXPECT_TRUE(data->IsExtracted());
        EXPECT_TRUE(data->GetTextLines().empty());
        // A marker value: when BuildPageText returns false it must leave the caller's string as it
        // was, not clear it.
        std::wstring text = L"keep";
        std::vector<CFX_RectF> rects;
        EXPECT_FALSE(data->BuildPageText(L'\n', text, rects, CFX_Matrix()));
        EXPECT_EQ(text, L"keep");
        EXPECT_TRUE(rects.empty());
        EXPECT_EQ(data->GetPageText(), L"");
    }
    // Without a page there is no data object at all, unlike a page without text, which gives an
    // empty one.
    EXPECT_FALSE(CreateDataManager(nullptr));
}

TEST(PageText, CharacterPartlyOnThePageIsTaken) {
    // The step of -210 takes the pen from 207 to -3, so one object tries both side edges.
    // Overlapping the page is enough; a character need not lie inside it.
    test::OnePageText page = ExtractContent(BodyLayer(TextObj(1, Code("AB", "207", "20", "-210"))));
    ASSERT_TRUE(page.data);
    // A at 207-212 reaches over the right edge, B at -3..2 over the left.
    EXPECT_EQ(test::AddedCodes(*page.data), U"AB");
}

TEST(PageText, PageTextByTable) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // test::LinesContent
        std::wstring text;
        std::vector<float> rectLefts;  // -1 for an all-zero rectangle
    };
    // Lines join without a feed only where the character before the break and the one after it are
    // both ideographs; one on either side alone is not enough. Right-to-left runs are reversed in
    // place, and each rectangle moves with its character: aאבc stands at 10, 16, 22, 28, and its
    // text reads from 10, 22, 16, 28. In the last case x at 22 parts two runs, which turn round
    // separately.
    const Case cases[] = {
        {"ideographic lines join", {"第一", "第二"}, L"第一第二", {10, 16, 10, 16}},
        {"other lines get a line feed", {"ab", "cd"}, L"ab\ncd", {10, 16, -1, 10, 16}},
        {"ideograph over Latin", {"第一", "ab"}, L"第一\nab", {10, 16, -1, 10, 16}},
        {"Latin over a line that starts with an ideograph", {"ab", "第c"}, L"ab\n第c", {10, 16, -1, 10, 16}},
        {"an all right-to-left line comes out reversed", {"אבג"}, L"גבא", {22, 16, 10}},
        {"a mixed line keeps every character", {"aאבc"}, L"aבאc", {10, 22, 16, 28}},
        {"two runs reversed each in place", {"אבxגד"}, L"באxדג", {16, 10, 22, 34, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::OnePageText page = ExtractContent(test::LinesContent(c.lines));
        ASSERT_TRUE(page.data);
        std::wstring text;
        std::vector<CFX_RectF> rects;
        ASSERT_TRUE(page.data->BuildPageText(L'\n', text, rects, CFX_Matrix()));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.find(L'\0'), std::wstring::npos);
        // One rectangle for each character of the text, the line feed included, so an index into
        // the text is also an index into rects. The check is fatal because the loop below indexes
        // both lists.
        ASSERT_EQ(rects.size(), c.rectLefts.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE(i);
            // A separator has no place on the page, so its rectangle is zero in all four values.
            if (c.rectLefts[i] < 0) {
                EXPECT_EQ(rects[i].left, 0.0f);
                EXPECT_EQ(rects[i].top, 0.0f);
                EXPECT_EQ(rects[i].width, 0.0f);
                EXPECT_EQ(rects[i].height, 0.0f);
            } else {
                EXPECT_FLOAT_EQ(rects[i].left, c.rectLefts[i]);
                EXPECT_FLOAT_EQ(rects[i].width, 5.0f);
            }
        }
        // GetPageText must give the same text as BuildPageText with a line feed as separator.
        EXPECT_EQ(page.data->GetPageText(), c.text);
    }
}

TEST(PageText, LinesTopFirstCharactersLeftFirst) {
    // The objects come in neither reading order. B and A differ by 0.5 mm in baseline, so they
    // share a line, and A goes first because it stands at 10 and B at 30, although B was added
    // earlier.
    test::OnePageText page = ExtractContent(
        BodyLayer(TextObj(1, Code("C", "50", "60")) + TextObj(2, Code("B", "30", "20")) +
                  TextObj(3, Code("A", "10", "20.5")) + TextObj(4, Code("D", "10", "40"))));
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->GetPageText(), L"AB\nD\nC");
    // A separator of 0 joins the lines.
    std::wstring text;
    std::vector<CFX_RectF> rects;
    ASSERT_TRUE(page.data->BuildPageText(0, text, rects, CFX_Matrix()));
    EXPECT_EQ(text, L"ABDC");
    // With no separator character there is no zero rectangle either: four characters, four
    // rectangles.
    EXPECT_EQ(rects.size(), 4u);
}

// Templates by the ZOrder of the page's reference, layers by Type: the
// characters are added in the drawing order. A template page that names
// itself, or one that names it back, is walked once.
TEST(PageText, TemplatesAndLayersInDrawingOrder) {
    // Everything sits on baseline 20 and so falls into one line. AddedCodes then shows the order
    // of drawing, while the page text sorts the same characters by x.
    auto one = [](int id, const char* text, int x) { return TextObj(id, Code(text, std::to_string(x), "20")); };
    test::TextDocSpec spec;
    // The TemplatePage entries all say Background: the page's references decide.
    spec.templates = {
        {50, "Background", {{}, {}, BodyLayer(one(501, "1", 60))}},
        {51, "Background", {{}, {}, BodyLayer(one(511, "3", 40))}},
        {52, "Background", {{}, {}, BodyLayer(one(521, "5", 20))}},
        {53, "Background",
         {{}, "<ofd:Template TemplateID=\"53\"/><ofd:Template TemplateID=\"54\"/>", BodyLayer(one(531, "7", 20))}},
        {54, "Background", {{}, "<ofd:Template TemplateID=\"53\"/>", BodyLayer(one(541, "8", 40))}},
    };
    test::TextPageSpec first;
    // Listed out of drawing order on purpose of the test: the foreground template comes first here
    // but is drawn after the others. No template has ID 99, and that reference must be skipped
    // without stopping the walk.
    first.templates = "<ofd:Template TemplateID=\"52\" ZOrder=\"Foreground\"/>"
                      "<ofd:Template TemplateID=\"50\" ZOrder=\"Background\"/>"
                      "<ofd:Template TemplateID=\"51\" ZOrder=\"Body\"/>"
                      "<ofd:Template TemplateID=\"99\" ZOrder=\"Body\"/>";
    // The layers are listed in reverse as well. Within each of the three levels the template comes
    // before the page's own layer, which gives 1 and 2 for Background, 3 and 4 for Body, 5 and 6
    // for Foreground.
    first.content = BodyLayer(one(11, "6", 10), 901, "Foreground") + BodyLayer(one(12, "4", 30), 902, "Body") +
                    BodyLayer(one(13, "2", 50), 903, "Background");
    test::TextPageSpec second;
    // Template 53 names itself and 54, and 54 names 53 again, so a walk that did not remember the
    // templates it had entered would not end.
    second.templates = "<ofd:Template TemplateID=\"53\"/>";
    second.content = BodyLayer(one(21, "9", 60));
    spec.pages = {first, second};
    test::TextDoc doc = test::OpenTextDoc(spec);
    ASSERT_TRUE(doc.Page(1));

    std::shared_ptr<CDataManager> data = CreateDataManager(doc.Page(0));
    ASSERT_TRUE(data);
    EXPECT_EQ(test::AddedCodes(*data), U"123456");
    // The x positions fall from 60 for 1 to 10 for 6, so reading from the left gives the drawing
    // order backwards.
    EXPECT_EQ(data->GetPageText(), L"654321");

    data = CreateDataManager(doc.Page(1));
    ASSERT_TRUE(data);
    // The template of a template is drawn before its own content: 8 from 54, then 7 from 53, then
    // 9 from the page.
    EXPECT_EQ(test::AddedCodes(*data), U"879");
}

TEST(PageText, PageBlocksAreEnteredAtAnyDepth) {
    // A lies two blocks deep, B one block deep after the inner block, and C directly in the layer,
    // so the expected ABC needs each block to be walked in place, before what follows it.
    const std::string nested = "<ofd:PageBlock ID=\"30\"><ofd:PageBlock ID=\"31\">" + TextObj(32, Code("A", "10", "20")) +
                               "</ofd:PageBlock>" + TextObj(33, Code("B", "30", "20")) + "</ofd:PageBlock>";
    test::OnePageText page = ExtractContent(BodyLayer(nested + TextObj(34, Code("C", "50", "20"))));
    ASSERT_TRUE(page.data);
    EXPECT_EQ(test::AddedCodes(*page.data), U"ABC");
    // Each character knows its text object.
    ASSERT_EQ(page.data->GetEntryLines().size(), 1u);
    std::vector<uint32_t> ids;
    // The ID is read through the entry's object, so it must point to the text object itself and
    // not to the enclosing block 30 or 31.
    for (const CCharEntry& entry : page.data->GetEntryLines()[0].entries) ids.push_back(entry.object->GetID());
    EXPECT_EQ(ids, (std::vector<uint32_t>{32, 33, 34}));
}

// The data is made once: the page text does not follow later edits, while
// new data does; the characters keep their text object alive.
TEST(PageText, ExtractedOnce) {
    test::OnePageText page = ExtractContent(BodyLayer(TextObj(1, Code("AB", "10", "20"))));
    ASSERT_TRUE(page.data);
    EXPECT_EQ(page.data->GetPageText(), L"AB");
    CPage* model = page.doc.Page(0);
    ASSERT_TRUE(model->GetLayer(0));
    // Removes the only text object of the page, after the data was made from it.
    ASSERT_TRUE(model->GetLayer(0)->RemoveObject(0));
    EXPECT_EQ(page.data->GetPageText(), L"AB");
    // The object has left its layer by now, so reading its ID relies on the entry's own hold on
    // it.
    EXPECT_EQ(page.data->GetEntryLines()[0].entries[0].object->GetID(), 1u);
    EXPECT_EQ(CreateDataManager(model)->GetPageText(), L"");
}

}  // namespace
}  // namespace XK
