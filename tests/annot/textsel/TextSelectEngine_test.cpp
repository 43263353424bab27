// The text selection tool's gesture rules without a window: flow or band by
// the press, the band's page box, the flow's spans over one page and over
// several in either direction, and the character boxes a band cuts.
#include "annot/textsel/TextSelectEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

using Mode = TextSelectEngine::Mode;

// Exact float comparison is fine here: the expected values are whole or half numbers, which a
// float holds without rounding.
bool SameBox(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// The second argument of Press says whether a character was hit, and that alone picks flow or
// band. The fake page starts at pixel (10, 20) with 2 pixels per mm, so pixel (30, 40) is page
// point (10, 10).
TEST(TextSelectEngine, APressOnACharacterFlowsAndOneBesideDragsABand) {
    FakePageView view;
    const ToolPage page = ToolPageOf(&view);
    TextSelectEngine engine;
    EXPECT_EQ(engine.Move(page, page, QPoint(40, 40)).mode, Mode::kNone) << "no press";
    EXPECT_FALSE(engine.IsPressed());

    engine.Press(QPoint(70, 100), false);
    EXPECT_EQ(engine.GetMode(), Mode::kArea);
    // Dragged up and left: the band's corners are the press and the pointer.
    TextSelectEngine::Selection band = engine.Move(page, page, QPoint(30, 40));
    EXPECT_EQ(band.mode, Mode::kArea);
    EXPECT_EQ(engine.Band(), QRect(QPoint(30, 40), QPoint(70, 100)));
    // A QRect built from two corners includes both, so 30 to 70 is 41 pixels and 40 to 100 is 61;
    // halved, they give 20.5 and 30.5 mm.
    EXPECT_TRUE(SameBox(band.area, {10, 10, 20.5f, 30.5f})) << band.area.left << " " << band.area.width;
    EXPECT_TRUE(band.spans.empty());
    engine.Release();
    EXPECT_FALSE(engine.IsPressed());
    EXPECT_EQ(engine.Move(page, page, QPoint(40, 40)).mode, Mode::kNone) << "after the release";

    engine.Press(QPoint(30, 40), true);
    EXPECT_EQ(engine.GetMode(), Mode::kFlow);
    const TextSelectEngine::Selection flow = engine.Move(page, page, QPoint(50, 60));
    ASSERT_EQ(flow.mode, Mode::kFlow);
    ASSERT_EQ(flow.spans.size(), 1u);
    EXPECT_EQ(flow.spans[0].page, 0);
    EXPECT_EQ(flow.spans[0].from, QPointF(10, 10));
    // Pixel (50, 60) is (50 - 10) / 2 = 20 across and (60 - 20) / 2 = 20 down.
    EXPECT_EQ(flow.spans[0].to, QPointF(20, 20));
    // The press's page view gone: nothing to select from.
    EXPECT_EQ(engine.Move(ToolPage{}, page, QPoint(50, 60)).mode, Mode::kNone);
    // A missing page view yields no selection for that move but does not end the gesture; the
    // press lasts until Release.
    EXPECT_TRUE(engine.IsPressed());
}

TEST(TextSelectEngine, AFlowOverSeveralPages) {
    // Three pages one under the other, 2 pixels per mm, page 1 at pixel
    // y 400 and page 2 at y 800.
    FakePageView p0(0, 10, 20), p2(2, 10, 800);
    const ToolPage page0 = ToolPageOf(&p0), page2 = ToolPageOf(&p2);
    struct Case {
        const char* what;
        const ToolPage* pressPage;
        QPoint press;
        const ToolPage* page;
        QPoint pointer;
        // An absent from means the span begins at the page's start, an absent to that it runs to
        // the page's end. Both cases want the same list, because spans go in page order whichever
        // end was pressed.
        std::vector<TextSelectEngine::Span> want;
    } cases[] = {
        {"forwards: from the press to page 0's end, page 1 whole, page 2 to the pointer",
         &page0,
         {30, 40},
         &page2,
         {50, 820},
         {{0, QPointF(10, 10), std::nullopt}, {1, std::nullopt, std::nullopt}, {2, std::nullopt, QPointF(20, 10)}}},
        {"backwards: from the pointer on page 0, to the press on page 2",
         &page2,
         {50, 820},
         &page0,
         {30, 40},
         {{0, QPointF(10, 10), std::nullopt}, {1, std::nullopt, std::nullopt}, {2, std::nullopt, QPointF(20, 10)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case, so no press carries over from the one before.
        TextSelectEngine engine;
        engine.Press(c.press, true);
        const TextSelectEngine::Selection got = engine.Move(*c.pressPage, *c.page, c.pointer);
        ASSERT_EQ(got.mode, Mode::kFlow);
        // Stops here on a wrong count, since the loop below indexes both lists.
        ASSERT_EQ(got.spans.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(got.spans[i].page, c.want[i].page) << i;
            EXPECT_EQ(got.spans[i].from, c.want[i].from) << i;
            EXPECT_EQ(got.spans[i].to, c.want[i].to) << i;
        }
    }
}

TEST(TextSelectEngine, TheBoxesABandCuts) {
    // Three boxes 4 wide with gaps of 1 on the first line, and a fourth below the first, from y 6
    // to 11.
    const std::vector<XK::CFX_RectF> boxes = {{0, 0, 4, 5}, {5, 0, 4, 5}, {10, 0, 4, 5}, {0, 6, 4, 5}};
    struct Case {
        const char* what;
        XK::CFX_RectF area;
        // Indices into boxes, in the order the result must have. The band {3, 1, 3, 1} spans x 3
        // to 6 and so overlaps box 0 (0 to 4) and box 1 (5 to 9), while {4, 0, 1, 5} just fills
        // the gap between them and takes neither.
        std::vector<size_t> want;
    } cases[] = {
        {"a band over two boxes of the first line", {3, 1, 3, 1}, {0, 1}},
        {"touching an edge is no cut", {4, 0, 1, 5}, {}},
        {"inside one box", {11, 1, 1, 1}, {2}},
        {"over both lines", {1, 4, 1, 3}, {0, 3}},
        {"an empty band", {1, 1, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<XK::CFX_RectF> got = TextSelectEngine::BoxesCutBy(boxes, c.area);
        ASSERT_EQ(got.size(), c.want.size());
        // A cut box comes back whole, not clipped to the band.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameBox(got[i], boxes[c.want[i]])) << i;
    }
}

}  // namespace
}  // namespace annottest
