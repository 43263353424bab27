// Text selection between two points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofd/render/CTextSelection.h"
#include "tests/ofd/render/PageTextFixture.h"

namespace XK {
namespace {

// Coordinates are in millimetres with y growing downwards, like the expected rectangles below.
struct Point {
    float x, y;
};

// Three lines of ten characters, baselines 20, 40 and 60: character i of a
// line covers x 10 + 5i .. 15 + 5i, and y from 8 mm above the baseline to
// 2 mm below it.
std::string ThreeLines() {
    // Each line becomes its own text object, with IDs 10, 11 and 12, so a selected character can
    // be traced back to its line. The code points are plain ASCII, which Selected() relies on when
    // it narrows them to char.
    std::string objects;
    const char* texts[] = {"ABCDEFGHIJ", "KLMNOPQRST", "abcdefghij"};
    for (int i = 0; i < 3; ++i)
        objects += test::TextObj(10 + i, test::Code(texts[i], "10", std::to_string(20 + 20 * i), "5"));
    return test::BodyLayer(objects);
}

// Joins the selected characters in result order, so a comparison with its text checks both which
// characters were taken and their sequence.
std::string Selected(const CTextSelectionResult& result) {
    std::string text;
    for (int i = 0; i < result.GetCount(); ++i) {
        CSelectedChar c;
        EXPECT_TRUE(result.GetAt(i, c));
        text += static_cast<char>(c.GetCode());
    }
    return text;
}

TEST(TextSelection, BetweenTwoPoints) {
    struct Case {
        const char* name;
        Point start, end;
        bool ok;
        std::string chars;
        std::vector<CFX_RectF> lineRects;
    };
    const std::vector<CFX_RectF> threeLineRects = {{30, 12, 30, 10}, {10, 32, 50, 10}, {10, 52, 25, 10}};
    const Case cases[] = {
        {"middle of line 1 to middle of line 3", {32, 17}, {33, 57}, true,
         "EFGHIJKLMNOPQRSTabcde", threeLineRects},
        {"the same dragged upwards", {33, 57}, {32, 17}, true, "EFGHIJKLMNOPQRSTabcde", threeLineRects},
        {"one line, lower point a little left of the upper", {42, 16}, {27, 18}, true, "DEFG",
         {{25, 12, 20, 10}}},
        {"start outside the visible box stays at (0, 0)", {-5, 47}, {32, 57}, true,
         "ABCDEFGHIJKLMNOPQRSTabcde", {{10, 12, 50, 10}, {10, 32, 50, 10}, {10, 52, 25, 10}}},
        {"start on the visible box's right edge stays at (0, 0)", {210, 47}, {32, 57}, true,
         "ABCDEFGHIJKLMNOPQRSTabcde", {{10, 12, 50, 10}, {10, 32, 50, 10}, {10, 52, 25, 10}}},
        {"start and end on one y", {12, 30}, {50, 30}, false, "", {}},
        {"start and end on one x", {30, 17}, {30, 57}, false, "", {}},
        {"nothing between the points", {5, 25}, {200, 28}, true, "", {}},
    };
    test::OnePageText page = test::ExtractContent(ThreeLines());
    ASSERT_TRUE(page.data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh selection per case matters: the two cases whose start point is refused expect it
        // to be still at (0, 0), not at the point a previous case left.
        std::unique_ptr<CTextSelection> selection = CreateTextSelection(page.data);
        ASSERT_TRUE(selection);
        selection->SetStartPoint(c.start.x, c.start.y);
        selection->SetEndPoint(c.end.x, c.end.y);
        CTextSelectionResult result;
        std::vector<CFX_RectF> rects;
        // The return value does not say whether anything was selected: a band between two lines
        // gives true with no characters, while points sharing an x or a y give false.
        EXPECT_EQ(selection->GetSelection(result, rects), c.ok);
        EXPECT_EQ(Selected(result), c.chars);
        // The page ID is filled in only along with characters; an empty result keeps 0.
        EXPECT_EQ(result.GetPageID(), c.chars.empty() ? 0u : 100u);
        // Must stop the test on a mismatch, because the loop below indexes the expected rectangles
        // by the actual count.
        ASSERT_EQ(rects.size(), c.lineRects.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(rects[i].left, c.lineRects[i].left);
            EXPECT_FLOAT_EQ(rects[i].top, c.lineRects[i].top);
            EXPECT_FLOAT_EQ(rects[i].width, c.lineRects[i].width);
            EXPECT_FLOAT_EQ(rects[i].height, c.lineRects[i].height);
        }
    }
}

TEST(TextSelection, SelectedCharactersKeepTheirObjectAndBox) {
    test::OnePageText page = test::ExtractContent(ThreeLines());
    ASSERT_TRUE(page.data);
    std::unique_ptr<CTextSelection> selection = CreateTextSelection(page.data);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->GetEntries().size(), 30u);
    // The page view's full selection: the visible area's corners.
    selection->SetStartPoint(0, 0);
    selection->SetEndPoint(210, 297);
    CTextSelectionResult result;
    std::vector<CFX_RectF> rects;
    ASSERT_TRUE(selection->GetSelection(result, rects));
    ASSERT_EQ(result.GetCount(), 30);
    CSelectedChar c;
    ASSERT_TRUE(result.GetAt(12, c));
    EXPECT_EQ(c.GetText(), L"M");
    EXPECT_EQ(c.GetObject()->GetID(), 11u);
    EXPECT_FLOAT_EQ(c.GetBox().left, 20);
    EXPECT_FLOAT_EQ(c.GetBox().top, 32);

    // An index past the end leaves the caller's character as it was.
    CSelectedChar kept;
    // Loads a known character first, so that the two failing calls would show if they overwrote
    // it.
    ASSERT_TRUE(result.GetAt(0, kept));
    EXPECT_FALSE(result.GetAt(30, kept));
    EXPECT_FALSE(result.GetAt(-1, kept));
    EXPECT_EQ(kept.GetText(), L"A");

    EXPECT_FALSE(CreateTextSelection(nullptr));
}

TEST(TextSelection, PageWithoutCharacters) {
    test::OnePageText page = test::ExtractContent(test::BodyLayer(""));
    ASSERT_TRUE(page.data);
    std::unique_ptr<CTextSelection> selection = CreateTextSelection(page.data);
    selection->SetStartPoint(10, 10);
    selection->SetEndPoint(100, 100);
    CTextSelectionResult result;
    std::vector<CFX_RectF> rects;
    // The points differ in x and in y, yet the call fails: a page with no characters at all gives
    // false, unlike a page whose characters merely lie outside the points.
    EXPECT_FALSE(selection->GetSelection(result, rects));
    EXPECT_EQ(result.GetCount(), 0);
}

}  // namespace
}  // namespace XK
