// The exchange marks' geometry and drag without a window: the meander of
// each kind, the size a dragged rectangle needs, the preview in view
// pixels, the segment moves with their 3 mm steps and page limits, the
// handles, and the marks' stroke hit test and anchors over a fake page
// view.
#include <gtest/gtest.h>

#include <memory>

#include "annot/proofread/ExchangeEngine.h"
#include "annot/proofread/ExchangeGeometry.h"
#include "annot/proofread/ProofReadMarks.h"
#include "ofd/page/CPathData.h"
#include "tests/annot/support/FakePageView.h"

namespace annottest {
namespace {

// A fake page view at a zoom of its own (the hit test's stroke width).
class ZoomedPageView : public FakePageView {
public:
    // The scale maps millimetres to pixels, while the zoom is only what GetZoom reports, so a test
    // can widen the stroke without moving the path on screen.
    ZoomedPageView(float zoom, float scale) : FakePageView(0, 0, 0, scale, 200, 280), m_zoom(zoom) {}
    float GetZoom() override { return m_zoom; }
    // The size is converted at a fixed 10 pixels a millimetre, so the rectangle agrees with
    // PagePointToDevice only when the view is built with a scale of 10, as the tests below do.
    QRect PageRectToDevice(const XK::CFX_RectF& r) override {
        const QPointF a = PagePointToDevice(r.left, r.top);
        // Adding 0.5 before the cast rounds a positive coordinate to the nearest pixel; a float
        // result of 399.99 would otherwise drop to 399.
        const int left = static_cast<int>(a.x() + 0.5), top = static_cast<int>(a.y() + 0.5);
        return QRect(left, top, static_cast<int>(r.width * 10 + 0.5), static_cast<int>(r.height * 10 + 0.5));
    }

private:
    float m_zoom;
};

// The path stays open: the first point becomes a move and the others lines. A test that needs a
// closing edge calls ClosePath itself.
std::unique_ptr<XK::CPathData> Path(const std::vector<QPointF>& points) {
    std::unique_ptr<XK::CPathData> path(XK::CPathData::Create());
    for (size_t i = 0; i < points.size(); ++i) {
        const float x = static_cast<float>(points[i].x()), y = static_cast<float>(points[i].y());
        if (i == 0)
            path->MoveTo(x, y);
        else
            path->LineTo(x, y);
    }
    return path;
}

// Record types are dropped here, so comparisons through this helper cover coordinates and their
// order only.
std::vector<QPointF> Points(const XK::CPathData* path) {
    std::vector<QPointF> out;
    for (const XK::CPathPoint& p : path->GetPoints()) out.emplace_back(p.x, p.y);
    return out;
}

// Both kinds start at the upper left corner and go down first. A far mark has three panels of
// width / 3 (30 / 3 = 10 mm) and ends at the top right; a near mark has two of width / 2 (15 mm)
// and ends at the bottom right.
TEST(ExchangeGeometry, MeanderOfEachKind) {
    const XK::CFX_RectF r{50, 100, 30, 8};
    EXPECT_EQ(ExchangePoints(ExchangeKind::kFar, r),
              (std::vector<QPointF>{{50, 100}, {50, 108}, {60, 108}, {60, 100}, {70, 100}, {70, 108}, {80, 108},
                                    {80, 100}}));
    EXPECT_EQ(ExchangePoints(ExchangeKind::kNear, r),
              (std::vector<QPointF>{{50, 100}, {50, 108}, {65, 108}, {65, 100}, {80, 100}, {80, 108}}));
    std::unique_ptr<XK::CPathData> path(NewExchangePath(ExchangeKind::kFar, r));
    // This must stop the test on a wrong count, because the checks below index the points up to 7.
    ASSERT_EQ(path->GetPointCount(), 8u);
    EXPECT_EQ(path->GetPoints()[0].type, XK::kPathMoveTo);
    for (size_t i = 1; i < 8; ++i) EXPECT_EQ(path->GetPoints()[i].type, XK::kPathLineTo) << i;
    // The preview's inner verticals divide the pixel width in integers.
    EXPECT_EQ(ExchangePreviewPoints(ExchangeKind::kFar, QRect(QPoint(10, 20), QPoint(40, 30))),
              (std::vector<QPoint>{{10, 20}, {10, 30}, {20, 30}, {20, 20}, {30, 20}, {30, 30}, {40, 30}, {40, 20}}));
    // The inner vertical is at 10 + 15 = 25: integer division gives 15 whether the width is
    // counted as 30 pixels or, with both end pixels, as 31.
    EXPECT_EQ(ExchangePreviewPoints(ExchangeKind::kNear, QRect(QPoint(10, 20), QPoint(40, 30))),
              (std::vector<QPoint>{{10, 20}, {10, 30}, {25, 30}, {25, 20}, {40, 20}, {40, 30}}));
}

// At 10 pixels a millimetre a drag of n pixels spans n / 10 mm exactly
// (the end pixel included).
TEST(ExchangeEngine, SizeLimitsAtTheDefaultLineWidth) {
    FakePageView fake(0, 0, 0, 10, 200, 280);
    const ToolPage page = ToolPageOf(&fake);
    struct Case {
        ExchangeKind kind;
        // The limits themselves are refused: a far mark needs more than 4 x 0.3 + 9 = 10.2 mm, so
        // 102 pixels fail and 103 pass. The height must exceed 5 mm, so 50 pixels fail and 51
        // pass.
        int widthPixels, heightPixels;
        bool accepted;
    } cases[] = {
        {ExchangeKind::kFar, 102, 60, false},  {ExchangeKind::kFar, 103, 60, true},
        {ExchangeKind::kFar, 200, 50, false},  {ExchangeKind::kFar, 200, 51, true},
        {ExchangeKind::kNear, 69, 60, false},  {ExchangeKind::kNear, 70, 60, true},
        {ExchangeKind::kNear, 200, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kind == ExchangeKind::kFar ? "far " : "near ") << c.widthPixels << " x "
                                        << c.heightPixels);
        ExchangeEngine engine(c.kind);
        ASSERT_TRUE(engine.Press(page, QPoint(500, 1000)));
        // The end pixel belongs to the drag, hence the - 1: a width of 102 runs from pixel 500 to
        // pixel 601.
        const std::vector<QPoint> preview =
            engine.Move(page, QPoint(500 + c.widthPixels - 1, 1000 + c.heightPixels - 1), 0.3f);
        // The preview and the release must apply the same limit, so that the user sees a preview
        // exactly when letting go would make a mark.
        EXPECT_EQ(preview.empty(), !c.accepted);
        const ExchangeEngine::Answer answer = engine.Release(page, 0.3f);
        EXPECT_EQ(answer.action, c.accepted ? ExchangeEngine::Action::kNewMark : ExchangeEngine::Action::kDrop);
        // The box is filled in for a dropped drag as well: pixel (500, 1000) is (50, 100) mm in
        // either case.
        EXPECT_FLOAT_EQ(answer.box.left, 50);
        EXPECT_FLOAT_EQ(answer.box.top, 100);
        EXPECT_FALSE(engine.IsDragging());
    }
    // The limit grows with the line width: 4 x 2 + 9 mm for a far mark.
    ExchangeEngine far(ExchangeKind::kFar);
    ASSERT_TRUE(far.Press(page, QPoint(0, 0)));
    // Pixels 0 to 169 span 17.0 mm, which equals the limit for a 2 mm line and is therefore still
    // refused, although the same drag would do at 0.3 mm.
    far.Move(page, QPoint(169, 59), 2.0f);
    EXPECT_EQ(far.Release(page, 2.0f).action, ExchangeEngine::Action::kDrop);
}

TEST(ExchangeEngine, PressOffThePageAndEndsClampedIntoIt) {
    // The page covers pixels 10 to 209 across and 20 to 319 down: 100 x 150 mm at 2 pixels a
    // millimetre, with its corner at (10, 20).
    FakePageView fake(0, 10, 20, 2, 100, 150);
    const ToolPage page = ToolPageOf(&fake);
    ExchangeEngine engine(ExchangeKind::kNear);
    EXPECT_FALSE(engine.Press(page, QPoint(5, 30)));
    EXPECT_FALSE(engine.IsDragging());
    // A release without an accepted press answers kNone, which differs from the kDrop of a drag
    // that was too small.
    EXPECT_EQ(engine.Release(page, 0.3f).action, ExchangeEngine::Action::kNone);
    ASSERT_TRUE(engine.Press(page, QPoint(150, 250)));
    engine.Move(page, QPoint(900, 900), 0.3f);
    // The end is held on the last pixel inside the page: 10 + 100 x 2 - 1 = 209 and 20 + 150 x 2 -
    // 1 = 319.
    EXPECT_EQ(engine.End(), QPoint(209, 319));
    const ExchangeEngine::Answer answer = engine.Release(page, 0.3f);
    EXPECT_EQ(answer.action, ExchangeEngine::Action::kNewMark);
    // Because the end pixel counts, the box reaches the page edge exactly: (209 + 1 - 10) / 2 =
    // 100 mm.
    EXPECT_FLOAT_EQ(answer.box.right(), 100);
    EXPECT_FLOAT_EQ(answer.box.bottom(), 150);
}

// Segment k joins points k - 1 and k. Odd segments are vertical and push their neighbours along to
// keep 3 mm between them; even ones move their whole row, which stops 3 mm short of the other row
// instead of pushing it.
TEST(ExchangeGeometry, SegmentMovesKeepTheirSteps) {
    const XK::CFX_RectF r{50, 100, 30, 8};
    struct Case {
        const char* what;
        ExchangeKind kind;
        int k;
        // A vertical segment takes only x and a horizontal one only y, so the cases for even k
        // pass 0 for x. In the second case x = 78 sends segment 5 to 81, and that sends segment 7
        // to 84.
        float x, y;
        // The whole path is listed, so a point that should have stayed in place is checked too.
        std::vector<QPointF> want;
    } cases[] = {
        {"far k = 3 within 2 mm of segment 1 pushes it left", ExchangeKind::kFar, 3, 52, 104,
         {{49, 100}, {49, 108}, {52, 108}, {52, 100}, {70, 100}, {70, 108}, {80, 108}, {80, 100}}},
        {"far k = 3 to the right pushes 5 and 7", ExchangeKind::kFar, 3, 78, 104,
         {{50, 100}, {50, 108}, {78, 108}, {78, 100}, {81, 100}, {81, 108}, {84, 108}, {84, 100}}},
        {"far k = 4 below the bottom row stops 3 mm above it", ExchangeKind::kFar, 4, 0, 115,
         {{50, 105}, {50, 108}, {60, 108}, {60, 105}, {70, 105}, {70, 108}, {80, 108}, {80, 105}}},
        {"far k = 2 moves the bottom row", ExchangeKind::kFar, 2, 0, 112,
         {{50, 100}, {50, 112}, {60, 112}, {60, 100}, {70, 100}, {70, 112}, {80, 112}, {80, 100}}},
        {"far k = 6 above the top row stops 3 mm below it", ExchangeKind::kFar, 6, 0, 90,
         {{50, 100}, {50, 103}, {60, 103}, {60, 100}, {70, 100}, {70, 103}, {80, 103}, {80, 100}}},
        {"near k = 5 to the left pushes 3 and 1", ExchangeKind::kNear, 5, 55, 104,
         {{49, 100}, {49, 108}, {52, 108}, {52, 100}, {55, 100}, {55, 108}}},
        {"near k = 4 on the top row", ExchangeKind::kNear, 4, 0, 96,
         {{50, 96}, {50, 108}, {65, 108}, {65, 96}, {80, 96}, {80, 108}}},
        {"near k = 7 is past its path", ExchangeKind::kNear, 7, 10, 10,
         {{50, 100}, {50, 108}, {65, 108}, {65, 100}, {80, 100}, {80, 108}}},
        {"k = 0 does nothing", ExchangeKind::kFar, 0, 10, 10,
         {{50, 100}, {50, 108}, {60, 108}, {60, 100}, {70, 100}, {70, 108}, {80, 108}, {80, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<XK::CPathData> path(NewExchangePath(c.kind, r));
        ResizeExchangeSegment(path.get(), c.k, c.x, c.y);
        EXPECT_EQ(Points(path.get()), c.want);
    }
    // A path of fewer than six points is left alone.
    std::unique_ptr<XK::CPathData> short_ = Path({{0, 0}, {0, 8}, {10, 8}});
    ResizeExchangeSegment(short_.get(), 1, 5, 5);
    EXPECT_EQ(Points(short_.get()), (std::vector<QPointF>{{0, 0}, {0, 8}, {10, 8}}));
    // A null path is accepted and ignored; the test only needs the call to return.
    ResizeExchangeSegment(nullptr, 1, 5, 5);
}

// A vertical keeps room for the segments between it and the page edge, 3 mm for each plus half the
// line width. Far segment 1 has three to its right: 210 - (0.15 + 9) = 200.85, cut to 200. Far
// segment 7 has three to its left: 9.15, cut to 9.
TEST(ExchangeGeometry, VerticalSegmentsStayOffThePageEdges) {
    const XK::CFX_RectF page{0, 0, 210, 297};
    struct Case {
        ExchangeKind kind;
        int k;
        float x;
        // Only a clamped value is cut to whole millimetres: 100.5 lies within the limits and comes
        // back unchanged. Segment 2 is horizontal, so its x passes through even at 500.
        float want;
    } cases[] = {
        {ExchangeKind::kNear, 1, 209, 203},  // 210 - (0.15 + 6), truncated
        {ExchangeKind::kNear, 3, 209, 206},  {ExchangeKind::kNear, 3, 1, 3},
        {ExchangeKind::kNear, 5, 2, 6},      {ExchangeKind::kFar, 1, 209, 200},
        {ExchangeKind::kFar, 3, 209, 203},   {ExchangeKind::kFar, 3, 0, 3},
        {ExchangeKind::kFar, 5, 209, 206},   {ExchangeKind::kFar, 5, 1, 6},
        {ExchangeKind::kFar, 7, 4, 9},       {ExchangeKind::kFar, 7, 120, 120},
        {ExchangeKind::kFar, 2, 500, 500},   {ExchangeKind::kNear, 3, 100.5f, 100.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << " at " << c.x);
        const QPointF p = ConstrainExchangeHandle(c.kind, c.k, QPointF(c.x, 50), page, 0.3f);
        EXPECT_FLOAT_EQ(static_cast<float>(p.x()), c.want);
        EXPECT_FLOAT_EQ(static_cast<float>(p.y()), 50);
    }
}

TEST(ExchangeGeometry, HandlesAtTheMiddleOfTheSegments) {
    const std::vector<QPointF> points{{10, 20}, {10, 31}, {21, 31}};
    // Flag i tells whether a line leads to point i from the one before, so the first is false.
    // Middles are cut to whole pixels: (20 + 31) / 2 = 25 and (10 + 21) / 2 = 15.
    const std::vector<QPoint> centres = ExchangeHandleCentres(points, {false, true, true});
    EXPECT_EQ(centres, (std::vector<QPoint>{{10, 25}, {15, 31}}));
    // The answer is the handle's number from 1, or 0 for none. This point is within 3 pixels of
    // both centres on each axis, and the lower number wins although the second centre is nearer.
    EXPECT_EQ(ExchangeHandleAt(centres, QPoint(13, 28)), 1);
    EXPECT_EQ(ExchangeHandleAt(centres, QPoint(12, 31)), 2);
    EXPECT_EQ(ExchangeHandleAt(centres, QPoint(14, 25)), 0);
    EXPECT_TRUE(ExchangeHandleCentres(points, {false}).empty());
}

// The stroke is zoom x 1.3 x max(1, line width) pixels wide and hits when it
// touches the 5 x 5 square around the point, so a point hits up to half
// the width + 2.5 pixels off the line.
TEST(StrokeHitTest, WidthFollowsZoomAndLineWidth) {
    // The line lies at y = 100 pixels from x = 100 to 500, so probes at x = 300 are far from its
    // ends and only the stroke's width decides.
    std::unique_ptr<XK::CPathData> line = Path({{10, 10}, {50, 10}});
    struct Case {
        float zoom, lineWidth;
        int off;
        bool hit;
    } cases[] = {
        // 5.2 px: hits to 5.1 px off the line.
        {2, 2, 2, true}, {2, 2, 4, true}, {2, 2, 5, true}, {2, 2, 6, false},
        // 0.3 mm counts as 1 mm: 1.3 px, hits to 3.15 px.
        {1, 0.3f, 3, true}, {1, 0.3f, 4, false}, {1, 1, 4, false},
        // At zoom 2, 2.6 px against 5.2 px for 2 mm.
        {2, 0.3f, 4, false}, {2, 1, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " line " << c.lineWidth << " off " << c.off);
        // The scale stays at 10 whatever the zoom, so the line keeps its place. At zoom 2 a 1 mm
        // line reaches 1.3 + 2.5 = 3.8 pixels and misses at 4.
        ZoomedPageView view(c.zoom, 10);
        EXPECT_EQ(StrokeHitTest(&view, c.lineWidth, QPoint(300, 100 + c.off), line.get()), c.hit);
        EXPECT_EQ(StrokeHitTest(&view, c.lineWidth, QPoint(300, 100 - c.off), line.get()), c.hit);
    }
}

TEST(StrokeHitTest, CloseRecordsCloseTheSubpath) {
    std::unique_ptr<XK::CPathData> box = Path({{10, 10}, {50, 10}, {50, 40}, {10, 40}});
    box->ClosePath();
    ZoomedPageView view(1, 10);
    // The closing edge runs down x = 10 mm (100 px).
    EXPECT_TRUE(StrokeHitTest(&view, 0.3f, QPoint(101, 250), box.get()));
    std::unique_ptr<XK::CPathData> open = Path({{10, 10}, {50, 10}, {50, 40}, {10, 40}});
    // Without the close record the same corners leave the left side open; the hit test does not
    // close a subpath by itself.
    EXPECT_FALSE(StrokeHitTest(&view, 0.3f, QPoint(101, 250), open.get()));
    // Bounds and anchors leave the close record out.
    EXPECT_EQ(MarkDeviceRect(&view, box.get()), QRect(100, 100, 400, 300));
    EXPECT_EQ(CornerPopupAnchor(&view, nullptr, box.get()), QPoint(500, 100));
    EXPECT_EQ(OutlinePopupAnchor(&view, nullptr, box.get()), QPoint(500, 400));
    // This anchor is one pixel inside the others' corner, in keeping with QRect, whose right() and
    // bottom() name the last pixel: 100 + 400 - 1 = 499.
    EXPECT_EQ(BoxPopupAnchor(&view, nullptr, box.get()), QPoint(499, 399));
    // The second path counts too.
    std::unique_ptr<XK::CPathData> empty(XK::CPathData::Create());
    EXPECT_TRUE(StrokeHitTest(&view, 0.3f, QPoint(300, 101), empty.get(), box.get()));
}

TEST(StrokeHitTest, PathsWithoutTwoPointsNeverHit) {
    ZoomedPageView view(1, 10);
    std::unique_ptr<XK::CPathData> empty(XK::CPathData::Create());
    std::unique_ptr<XK::CPathData> single = Path({{10, 10}});
    const std::vector<const XK::CPathData*> paths{nullptr, empty.get(), single.get()};
    for (const XK::CPathData* path : paths) {
        // The probe sits exactly on the lone point, which still does not count as a stroke.
        EXPECT_FALSE(StrokeHitTest(&view, 0.3f, QPoint(100, 100), path));
        // A lone point does give a rectangle that is not empty, so a non-empty rectangle does not
        // mean that the mark can be hit.
        EXPECT_EQ(MarkDeviceRect(&view, path).isEmpty(), path != single.get());
        // No annotation and no points: the anchor stays at the origin.
        if (path != single.get()) {
            EXPECT_EQ(CornerPopupAnchor(&view, nullptr, path), QPoint());
        }
    }
    EXPECT_FALSE(StrokeHitTest(nullptr, 0.3f, QPoint(100, 100), single.get()));
}

}  // namespace
}  // namespace annottest
