// The stamp tool's gesture rules without a window: the preview centred on
// the pointer and pushed inside the page, and where a press puts the stamp
// (the preview shown on that page view, else centred on the press).
#include "annot/special/stamp/StampEngine.h"

#include <gtest/gtest.h>

#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

bool SameBox(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

TEST(StampEngine, ThePreviewIsCentredOnThePointerInsideThePage) {
    // The fake page's pixels: x 10..209, y 20..319.
    FakePageView view;
    const XK::CFX_RectF pagePixels = view.GetPageRect();
    struct Case {
        const char* what;
        QSize size;
        QPoint pointer;
        QRect want;
    } cases[] = {
        {"centred", {40, 30}, {100, 100}, QRect(QPoint(80, 85), QPoint(119, 114))},
        {"an odd size: left and top truncated", {41, 31}, {100, 100}, QRect(QPoint(79, 84), QPoint(119, 114))},
        {"pushed off the left edge", {40, 30}, {15, 100}, QRect(QPoint(10, 85), QPoint(49, 114))},
        {"pushed off the bottom right corner", {40, 30}, {205, 318}, QRect(QPoint(170, 290), QPoint(209, 319))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StampEngine::PreviewRect(pagePixels, c.size, c.pointer), c.want);
    }
}

TEST(StampEngine, APressPlacesThePreviewShownOnItsPageViewElseCentresOnThePress) {
    FakePageView first, second(1, 10, 400);
    const ToolPage a = ToolPageOf(&first), b = ToolPageOf(&second);
    const QSize size(40, 30);
    StampEngine engine;
    EXPECT_FALSE(engine.Press(a, QPoint(5, 100))) << "off the page";
    EXPECT_EQ(engine.Pointer(), QPoint(5, 100));
    EXPECT_FALSE(engine.Press(ToolPage{}, QPoint(50, 50))) << "no page";
    EXPECT_FALSE(engine.Place(a, QPoint(5, 100), size).place);

    // Nothing shown yet: centred on the press.
    ASSERT_TRUE(engine.Press(a, QPoint(60, 60)));
    StampEngine::Placement placed = engine.Place(a, QPoint(60, 60), size);
    ASSERT_TRUE(placed.place);
    EXPECT_EQ(placed.pixels, QRect(QPoint(40, 45), QPoint(79, 74)));
    EXPECT_TRUE(SameBox(placed.box, {15, 12.5f, 20, 15}));
    EXPECT_EQ(engine.PageKey(), &first);

    // Shown at the pointer: the press takes the preview, wherever it is.
    engine.Hover(a);
    engine.Follow(QPoint(100, 100));
    EXPECT_EQ(engine.Show(a, size), QRect(QPoint(80, 85), QPoint(119, 114)));
    ASSERT_TRUE(engine.Press(a, QPoint(150, 150)));
    placed = engine.Place(a, QPoint(150, 150), size);
    EXPECT_EQ(placed.pixels, QRect(QPoint(80, 85), QPoint(119, 114)));
    EXPECT_TRUE(SameBox(placed.box, {35, 32.5f, 20, 15}));

    // Shown over another page view: its preview, in that page's
    // millimetres.
    engine.Hover(b);
    engine.Follow(QPoint(100, 500));
    ASSERT_EQ(engine.Show(b, size), QRect(QPoint(80, 485), QPoint(119, 514)));
    placed = engine.Place(b, QPoint(60, 430), size);
    EXPECT_TRUE(SameBox(placed.box, {35, 42.5f, 20, 15}));

    // Pressed where the pointer was not (no move over that page view since
    // the last one went): centred on the press.
    engine.Forget();
    ASSERT_TRUE(engine.Press(b, QPoint(60, 430)));
    placed = engine.Place(b, QPoint(60, 430), size);
    EXPECT_EQ(placed.pixels, QRect(QPoint(40, 415), QPoint(79, 444)));
    EXPECT_TRUE(SameBox(placed.box, {15, 7.5f, 20, 15}));
    EXPECT_EQ(engine.PageKey(), &second);

    engine.Release();
    EXPECT_EQ(engine.Pointer(), QPoint(0, 0));
}

}  // namespace
}  // namespace annottest
