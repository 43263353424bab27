// The drawing annotations' handlers in the reader's window: hit tests,
// hover cursors, moves, resizes and re-pointing through the handler
// manager with their undo and redo, and a page turned by its Rotate.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/CQD_LineAnnotHandler.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathData.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

// Fixture in which the tests draw their own annotations with the real tools on page view 0 and
// then act on them through the handler manager. Make ends in the hand tool, because with a drawing
// tool still current the next drag would draw another shape instead of moving or resizing this
// one.
class DrawingHandlersTest : public DrawingWindow {
protected:
    // A new annotation of the tool from the drag, then the hand tool.
    IQD_Annot* Make(const char* tool, const QPoint& from, const QPoint& to) {
        Style(QString::fromLatin1(tool), 1.0f, false);
        Use(QString::fromLatin1(tool));
        // The count taken before the drag is what proves that exactly one annotation came out of
        // it; otherwise the answer is null, so tests assert the pointer before using it. Returning
        // back() relies on new objects being appended at the end of the view's list.
        const size_t before = PageView(0)->GetAnnotObjects().size();
        Drag(from, to);
        Use(QStringLiteral("Hand"));
        if (PageView(0)->GetAnnotObjects().size() != before + 1) return nullptr;
        return PageView(0)->GetAnnotObjects().back();
    }
    bool Hits(IQD_Annot* annot, const QPoint& at) {
        // Asks the handler directly, without a mouse event. False means either a miss or that no
        // handler is filed under the subtype.
        IQD_AnnotHandler* handler = Manager()->FindHandler(QString::fromStdWString(annot->GetSubtype()));
        return handler && handler->HitTest(PageView(0), annot, at);
    }
    Qt::CursorShape Hover(const QPoint& at) {
        Move(at);
        // Pending events run before the cursor is read, so a change that comes through the event
        // queue is seen too.
        QApplication::processEvents();
        return View()->cursor().shape();
    }
    // The page distance of a device offset at the current zoom.
    QPointF PageDelta(const QPoint& offset) {
        // Subtracting the mapped origin cancels the page's position in the view and leaves only
        // scale and turn. At 96 dpi and zoom 1, an offset of 24 by 12 pixels gives 6.35 by 3.175
        // mm on an unturned page.
        return PageView(0)->DevicePointToPage(offset.x(), offset.y()) - PageView(0)->DevicePointToPage(0, 0);
    }
    // A drag through the manager: hover first, so that the handler knows
    // the handle under the pointer.
    void ManagerDrag(const QPoint& from, const QPoint& to) {
        Move(from);
        Drag(from, to);
    }
    static XK::CPathPoint WorkingPoint(IQD_Annot* annot, size_t i) {
        // The annotation must be a CQD_Graphic_BaseAnnot whose working path has more than i
        // points, as neither the cast nor the pointer is checked. The point is returned by value,
        // so a test can keep it and compare it after the path has changed.
        return *dynamic_cast<CQD_Graphic_BaseAnnot*>(annot)->GetWorkingPath()->GetPoint(i);
    }
};

TEST_F(DrawingHandlersTest, HitTable) {
    IQD_Annot* rect = Make("Rectangle", At(20, 20), At(50, 40));
    IQD_Annot* ellipse = Make("Ellipse", At(70, 20), At(110, 50));
    IQD_Annot* line = Make("Line", At(20, 70), At(60, 90));
    ASSERT_TRUE(rect && ellipse && line);
    EXPECT_TRUE(Hits(rect, At(35, 30)));  // inside, unfilled
    // This point is 10 mm below the drawn bottom edge, so it is outside the Boundary as well,
    // which reaches 4 mm past the drawn box.
    EXPECT_FALSE(Hits(rect, At(35, 50)));
    // The ellipse: not its centre, its outline ring and its four handles.
    const QRect e = PageBoxToDevice(PageView(0), [&] {
        // GetAppearanceBox fills an out parameter, hence a lambda called on the spot. The points
        // below are taken from this box and not from the wider Boundary, because the handles sit
        // on it.
        XK::CFX_RectF box;
        dynamic_cast<CQD_Graphic_BaseAnnot*>(ellipse)->GetAppearanceBox(box);
        return box;
    }());
    // A rectangle is hit anywhere inside, while an ellipse is missed at its centre although that
    // lies within its box.
    EXPECT_FALSE(Hits(ellipse, e.center()));
    EXPECT_TRUE(Hits(ellipse, QPoint(e.center().x(), e.top() + 1)));
    // The right and top points are 3 pixels outside the box, so a hit has to reach that far beyond
    // the edge.
    for (const QPoint& handle : {QPoint(e.left(), (e.top() + e.bottom()) / 2), QPoint((e.left() + e.right()) / 2, e.bottom()),
                                 QPoint(e.right() + 3, (e.top() + e.bottom()) / 2), QPoint((e.left() + e.right()) / 2, e.top() - 3)})
        EXPECT_TRUE(Hits(ellipse, handle)) << handle.x() << "," << handle.y();
    // The line: within max(width / 2, 1) mm of it, and 4 pixels about its
    // ends.
    const QPointF a(20, 70), b(60, 90);
    // The middle is (40, 80), far from both ends, so the 4-pixel rule of the ends cannot cause a
    // hit there.
    const QPointF mid = (a + b) / 2;
    // Perpendicular offsets from the middle, in millimetres.
    const QPointF normal(-0.4472136, 0.8944272);
    // The normal has length 1, so mm is a true distance: 0.7 gives about (39.69, 80.63) and 1.6
    // about (39.28, 81.43). With a 1 mm pen the limit is max(0.5, 1) = 1 mm. Both offsets stay
    // more than a 96 dpi pixel (0.26 mm) away from it, so rounding to a device point cannot change
    // the answer.
    auto at = [&](double mm) {
        const QPointF p = mid + normal * mm;
        return Device(0, static_cast<float>(p.x()), static_cast<float>(p.y()));
    };
    EXPECT_TRUE(Hits(line, at(0.7)));
    EXPECT_FALSE(Hits(line, at(1.6)));
    const QPoint start = At(20, 70);
    EXPECT_TRUE(Hits(line, start + QPoint(-4, -4)));
    // Beyond the end's 4 pixels and also about 7 pixels off the line's direction, which is 1.9 mm
    // at 96 dpi, so neither rule takes it.
    EXPECT_FALSE(Hits(line, start + QPoint(-6, 5)));
}

TEST_F(DrawingHandlersTest, HoverCursors) {
    IQD_Annot* rect = Make("Rectangle", At(20, 20), At(50, 40));
    ASSERT_NE(rect, nullptr);
    // The click selects the rectangle first; the handle cursors below are expected on a selected
    // annotation.
    Click(At(35, 30));
    ASSERT_TRUE(rect->IsSelected());
    XK::CFX_RectF box;
    dynamic_cast<CQD_Graphic_BaseAnnot*>(rect)->GetAppearanceBox(box);
    const QRect r = PageBoxToDevice(PageView(0), box);
    // A handle's square reaches 3 pixels from its corner and not 4, the same limit as in
    // HitResizeHandle. The point 4 pixels along is still on the top edge, yet shows the plain
    // arrow.
    EXPECT_EQ(Hover(r.topLeft() + QPoint(3, 0)), Qt::SizeFDiagCursor);
    EXPECT_EQ(Hover(r.topLeft() + QPoint(4, 0)), Qt::ArrowCursor);
    EXPECT_EQ(Hover(r.bottomLeft() + QPoint(0, -2)), Qt::SizeBDiagCursor);

    IQD_Annot* line = Make("Line", At(20, 70), At(60, 90));
    ASSERT_NE(line, nullptr);
    Click(At(40, 80));
    ASSERT_TRUE(line->IsSelected());
    const QPointF s = PageView(0)->PagePointToDevice(WorkingPoint(line, 0).x, WorkingPoint(line, 0).y);
    // The cast truncates where toPoint() would round: 75.6 becomes 75, not 76. The checks at
    // exactly 4 pixels depend on starting from that pixel.
    const QPoint start(static_cast<int>(s.x()), static_cast<int>(s.y()));
    EXPECT_EQ(Hover(start + QPoint(0, -4)), Qt::SizeAllCursor);
    // The grab range about an end is half open: 4 pixels above takes hold of it, 4 pixels below
    // does not. HitTest accepts both, so at the lower point the annotation is hit without its end
    // being grabbed.
    EXPECT_EQ(Hover(start + QPoint(0, 4)), Qt::ArrowCursor);
    EXPECT_TRUE(Hits(line, start + QPoint(0, -4)));
    EXPECT_TRUE(Hits(line, start + QPoint(0, 4)));
}

TEST_F(DrawingHandlersTest, MovesByThePageDistanceAndUndo) {
    struct Row {
        const char* tool;
        // grab has to hit the shape away from its handles, or the drag would resize or re-point
        // it. The ellipse has its centre at (90, 35) and half axes 20 and 15, so its point at 45
        // degrees is 90 + 20 × 0.7071 = 104.142 and 35 - 15 × 0.7071 = 24.393.
        QPoint from, to, grab;
    } rows[] = {
        {"Rectangle", At(20, 20), At(50, 40), At(35, 30)},
        // On the outline away from the four handles.
        {"Ellipse", At(70, 20), At(110, 50), Device(0, 90 + 14.142f, 35 - 10.607f)},
        {"Line", At(20, 70), At(60, 90), At(40, 80)},
        {"Arrow", At(80, 70), At(120, 90), At(100, 80)},
    };
    const QPoint offset(24, 12);
    // Worked out once for all rows, which holds as long as nothing in the loop changes the zoom.
    const QPointF delta = PageDelta(offset);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        IQD_Annot* annot = Make(row.tool, row.from, row.to);
        ASSERT_NE(annot, nullptr);
        // Boundary and points are copied before the drag, since the same annotation object is read
        // again after it.
        const XK::CFX_RectF before = annot->GetBoundary();
        const std::vector<XK::CPathPoint> points = PagePoints(annot);
        ManagerDrag(row.grab, row.grab + offset);
        const XK::CFX_RectF after = annot->GetBoundary();
        EXPECT_NEAR(after.left, before.left + delta.x(), 1e-3);
        EXPECT_NEAR(after.top, before.top + delta.y(), 1e-3);
        // A move must not stretch, so the width is held to a tighter margin than the position.
        EXPECT_NEAR(after.width, before.width, 1e-4);
        const std::vector<XK::CPathPoint> moved = PagePoints(annot);
        ASSERT_EQ(moved.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(moved[i].x, points[i].x + delta.x(), 1e-3);
        // The working path follows (an ellipse's holds its Boundary's
        // corners).
        const bool ellipse = std::string(row.tool) == "Ellipse";
        EXPECT_NEAR(WorkingPoint(annot, 0).x, ellipse ? after.left : moved[0].x, 1e-3);
        // One undo step puts it back, redo moves it again.
        ASSERT_TRUE(Undo()->Undo(Document()));
        // After the undo the object is looked up again by its XK annotation, so the checks read
        // what the page view holds now.
        IQD_Annot* back = PageView(0)->FindAnnotObject(annot->GetXKAnnot());
        ASSERT_NE(back, nullptr);
        EXPECT_NEAR(back->GetBoundary().left, before.left, 1e-3);
        EXPECT_NEAR(WorkingPoint(back, 0).x, ellipse ? before.left : points[0].x, 1e-3);
        ASSERT_TRUE(Undo()->Redo(Document()));
        EXPECT_NEAR(back->GetBoundary().left, after.left, 1e-3);
        EXPECT_NEAR(WorkingPoint(back, 0).x, ellipse ? after.left : moved[0].x, 1e-3);
    }
}

TEST_F(DrawingHandlersTest, ResizeRectangleAndEllipse) {
    IQD_Annot* rect = Make("Rectangle", At(20, 20), At(50, 40));
    ASSERT_NE(rect, nullptr);
    Click(At(35, 30));
    XK::CFX_RectF box;
    dynamic_cast<CQD_Graphic_BaseAnnot*>(rect)->GetAppearanceBox(box);
    QRect r = PageBoxToDevice(PageView(0), box);
    // The bottom-right handle to a new corner.
    const QPoint corner = r.bottomRight() + QPoint(30, 20);
    ManagerDrag(r.bottomRight(), corner);
    // The top-left corner stays fixed and the drop point becomes the opposite corner; mapping that
    // device box to the page gives the expected size. The Boundary is 4 mm wider on each side,
    // hence the 8 below.
    const XK::CFX_RectF want = PageView(0)->DeviceRectToPage(r.left(), r.top(), corner.x(), corner.y());
    EXPECT_NEAR(rect->GetBoundary().width, want.width + 8, 1e-3);
    EXPECT_NEAR(rect->GetBoundary().height, want.height + 8, 1e-3);
    std::vector<XK::CPathPoint> points = PagePoints(rect);
    ASSERT_EQ(points.size(), 6u);
    // Point 2 of the rectangle's six is its bottom-right corner, the one that was dragged.
    EXPECT_NEAR(points[2].x, want.right(), 1e-3);
    EXPECT_NEAR(points[2].y, want.bottom(), 1e-3);
    // To 2 mm height or less: unchanged.
    const std::vector<XK::CPathPoint> kept = PagePoints(rect);
    const XK::CFX_RectF keptBox = rect->GetBoundary();
    // The first resize moved the handles, so the box must be read again before the bottom one can
    // be grabbed.
    dynamic_cast<CQD_Graphic_BaseAnnot*>(rect)->GetAppearanceBox(box);
    r = PageBoxToDevice(PageView(0), box);
    // Six pixels of height are about 1.6 mm at 96 dpi and zoom 1, under the 2 mm limit.
    ManagerDrag(QPoint((r.left() + r.right()) / 2, r.bottom()), QPoint((r.left() + r.right()) / 2, r.top() + 6));
    EXPECT_EQ(PagePoints(rect), kept);
    EXPECT_NEAR(rect->GetBoundary().height, keptBox.height, 1e-5);
    // Undo of the resize, redo, and the next resize starts from the redone
    // shape.
    ASSERT_TRUE(Undo()->Undo(Document()));
    IQD_Annot* again = PageView(0)->FindAnnotObject(rect->GetXKAnnot());
    ASSERT_NE(again, nullptr);
    // A single undo has to bring back the size as drawn, so the refused resize may not have left a
    // step of its own. The width is 30 mm plus one pixel (0.2646 mm) plus the margin of 8, about
    // 38.26, within roughly a pixel.
    EXPECT_NEAR(again->GetBoundary().width, 30 + 0.2645833f + 8, 0.3);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_NEAR(again->GetBoundary().width, want.width + 8, 1e-3);

    IQD_Annot* ellipse = Make("Ellipse", At(70, 60), At(110, 90));
    ASSERT_NE(ellipse, nullptr);
    // The ellipse's topmost point is (90, 60). The click goes on the outline because its centre is
    // not a hit.
    Click(Device(0, 90, 60.1f));
    ASSERT_TRUE(ellipse->IsSelected());
    dynamic_cast<CQD_Graphic_BaseAnnot*>(ellipse)->GetAppearanceBox(box);
    r = PageBoxToDevice(PageView(0), box);
    const QPoint right(r.right(), (r.top() + r.bottom()) / 2);
    ManagerDrag(right, right + QPoint(40, 0));
    // Refitted: four Béziers in the new box.
    const std::vector<XK::CPathPoint> curve = PagePoints(ellipse);
    // One move and three points for each of four curves: 1 + 4 × 3 = 13.
    ASSERT_EQ(curve.size(), 13u);
    dynamic_cast<CQD_Graphic_BaseAnnot*>(ellipse)->GetAppearanceBox(box);
    EXPECT_NEAR(PageBoxToDevice(PageView(0), box).right(), right.x() + 40, 2);
}

TEST_F(DrawingHandlersTest, RePointLinesAndArrows) {
    IQD_Annot* line = Make("Line", At(20, 70), At(60, 90));
    ASSERT_NE(line, nullptr);
    Click(At(40, 80));
    const QPointF e = PageView(0)->PagePointToDevice(WorkingPoint(line, 1).x, WorkingPoint(line, 1).y);
    const QPoint end(static_cast<int>(e.x()), static_cast<int>(e.y()));
    ManagerDrag(end, end + QPoint(30, -20));
    // The expected point starts from the truncated pixel that was grabbed and not from the exact
    // end, so the end is taken to the pointer's position rather than shifted by the drag's
    // distance.
    const QPointF moved = PageView(0)->DevicePointToPage(end.x() + 30, end.y() - 20);
    EXPECT_NEAR(WorkingPoint(line, 1).x, moved.x(), 1e-3);
    EXPECT_NEAR(PagePoints(line)[1].y, moved.y(), 1e-3);
    EXPECT_NEAR(WorkingPoint(line, 0).x, 20, 0.3);

    IQD_Annot* arrow = Make("Arrow", At(80, 70), At(120, 90));
    ASSERT_NE(arrow, nullptr);
    Click(At(100, 80));
    const std::vector<XK::CPathPoint> head = PagePoints(arrow);
    // Points 1 and 3 of the arrow are both the tip, with a barb's end at 2 between them, so
    // re-pointing has to change both tip points and rebuild the barbs.
    ASSERT_EQ(head.size(), 5u);
    const QPointF t = PageView(0)->PagePointToDevice(WorkingPoint(arrow, 1).x, WorkingPoint(arrow, 1).y);
    const QPoint tip(static_cast<int>(t.x()), static_cast<int>(t.y()));
    ManagerDrag(tip, tip + QPoint(0, 40));
    const std::vector<XK::CPathPoint> rebuilt = PagePoints(arrow);
    ASSERT_EQ(rebuilt.size(), 5u);
    const QPointF newTip = PageView(0)->DevicePointToPage(tip.x(), tip.y() + 40);
    EXPECT_NEAR(rebuilt[1].y, newTip.y(), 1e-3);
    EXPECT_NEAR(rebuilt[3].y, newTip.y(), 1e-3);
    // The barbs are about the new tip, 2 × (10 + pen) pixels long.
    const float barb = std::hypot(rebuilt[2].x - rebuilt[3].x, rebuilt[2].y - rebuilt[3].y);
    // With a pen of 1 mm, or 3.78 pixels, this is 13.78 × 2 = 27.56 pixels, about 7.29 mm.
    EXPECT_NEAR(barb, (10 + 3.78f) * 2 * 25.4f / 96, 0.6);
    // An end dragged onto the start keeps a finite head.
    const QPointF s = PageView(0)->PagePointToDevice(WorkingPoint(arrow, 0).x, WorkingPoint(arrow, 0).y);
    const QPointF t2 = PageView(0)->PagePointToDevice(WorkingPoint(arrow, 1).x, WorkingPoint(arrow, 1).y);
    // When both ends meet there is no direction to build a head from; ArrowHeadPoints answers
    // false for a zero length and leaves the barbs untouched. What counts here is that no NaN or
    // infinity reaches the path.
    ManagerDrag(QPoint(int(t2.x()), int(t2.y())), QPoint(int(s.x()), int(s.y())));
    for (const XK::CPathPoint& p : PagePoints(arrow)) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    // A resize step from another page view is ignored.
    auto* handler = dynamic_cast<CQD_LineAnnotHandler*>(Manager()->FindHandler(QStringLiteral("Line")));
    ASSERT_NE(handler, nullptr);
    const XK::CPathPoint before = WorkingPoint(line, 1);
    // The calls below bypass the manager, so the selection is set by hand.
    Document()->ClearAnnotSelection();
    Document()->AddSelectedAnnot(line);
    handler->OnMouseHover(PageView(0), line, end + QPoint(30, -20));
    // Grabbed() counts from 1, so 2 is the line's end, which is working point 1. The pointer is
    // where the first drag left that end.
    ASSERT_EQ(handler->Grabbed(), 2);
    handler->OnLButtonDown(PageView(0), line, end + QPoint(30, -20));
    // The press was on page view 0. This step comes from page view 1, or from null if there is
    // none, and either differs from the view that was pressed.
    handler->OnResizeDrag(PageView(1) ? PageView(1) : nullptr, line, end + QPoint(60, 10));
    // The release comes from the right view and with a new point, yet the end must stay: no step
    // was accepted, so there is nothing to store.
    handler->OnResizeEnd(PageView(0), line, end + QPoint(60, 10));
    EXPECT_EQ(WorkingPoint(line, 1), before);
}

TEST_F(DrawingHandlersTest, TurnedPageBoxesAndHandles) {
    // The turn is saved and the file reopened, so the view is built from a page that is already
    // turned.
    Document()->GetSdkDocument()->GetPage(0)->SetRotate(90);
    ASSERT_TRUE(Document()->SaveAs(TempPath(QStringLiteral("turned.ofd"))));
    m_window->CloseAllChildFrames();
    ASSERT_TRUE(Open(TempPath(QStringLiteral("turned.ofd"))));
    ASSERT_EQ(Document()->GetSdkDocument()->GetPage(0)->GetRotate(), 90);
    const QRect page = PageDeviceRect(PageView(0));
    // The turned page is wider than the view: a box inside both.
    const QPoint from(std::max(page.left(), 0) + 60, page.top() + 60), to = from + QPoint(80, 40);
    IQD_Annot* rect = Make("Rectangle", from, to);
    ASSERT_NE(rect, nullptr);
    // On a page turned by a quarter, the 80 pixels across the screen run along the page's height
    // and the 40 down along its width. DeviceRectToPage gives the box in page terms, so the checks
    // need no swap of their own.
    const XK::CFX_RectF want = PageView(0)->DeviceRectToPage(from.x(), from.y(), to.x(), to.y());
    EXPECT_NEAR(rect->GetBoundary().left, want.left - 4, 1e-3);
    EXPECT_NEAR(rect->GetBoundary().width, want.width + 8, 1e-3);
    EXPECT_NEAR(rect->GetBoundary().height, want.height + 8, 1e-3);
    // The bottom-right handle on screen moves the right and bottom edges on
    // screen.
    Click(from + QPoint(40, 20));
    XK::CFX_RectF box;
    dynamic_cast<CQD_Graphic_BaseAnnot*>(rect)->GetAppearanceBox(box);
    const QRect r = PageBoxToDevice(PageView(0), box);
    ManagerDrag(r.bottomRight(), r.bottomRight() + QPoint(20, 10));
    dynamic_cast<CQD_Graphic_BaseAnnot*>(rect)->GetAppearanceBox(box);
    const QRect after = PageBoxToDevice(PageView(0), box);
    // The edges opposite the handle stay in place on screen. One pixel is allowed because the box
    // goes from page to device units and is rounded.
    EXPECT_NEAR(after.left(), r.left(), 1);
    EXPECT_NEAR(after.top(), r.top(), 1);
    EXPECT_NEAR(after.right(), r.right() + 20, 1);
    EXPECT_NEAR(after.bottom(), r.bottom() + 10, 1);
}

}  // namespace
}  // namespace annottest
