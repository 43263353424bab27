// Callouts in the reader's window at 100 %, through the callout handler and
// the handler manager: the hit test of leader and frame, the grips' hover
// cursors, and each grip's drag (the whole callout by its leader, the
// anchor, the knee, the frame's body and its resize grips), each followed
// by undo and redo.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "annot/AnnotBoxHandles.h"
#include "annot/AnnotToolStyle.h"
#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/CQD_CallOutAnnot.h"
#include "annot/special/textbox/CQD_CallOutAnnotHandler.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "annot/special/textbox/CalloutRecord.h"
#include "annot/special/textbox/IQD_AnnotEditTool.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextObject.h"
#include "tests/annot/graphic/DrawingWindow.h"
#include "tests/annot/special/CalloutWindow.h"

namespace annottest {
namespace {

class CalloutHandlerTest : public CalloutWindow {
protected:
    Qt::CursorShape Hover(const QPoint& at) {
        Move(at);
        QApplication::processEvents();
        return View()->cursor().shape();
    }
    QRect FrameDevice(IQD_Annot* annot) { return PageView(0)->PageRectToDevice(Frame(annot)); }
    QPoint DeviceOf(const QPointF& page) {
        const QPointF d = PageView(0)->PagePointToDevice(static_cast<float>(page.x()), static_cast<float>(page.y()));
        return QPoint(static_cast<int>(d.x()), static_cast<int>(d.y()));
    }
    // Selects the callout with a click inside its frame.
    void Select(IQD_Annot* annot) {
        Click(FrameDevice(annot).center());
        ASSERT_TRUE(annot->IsSelected());
    }
    // Hovers the grip's point, then drags it by delta in steps; the grip
    // hovered is returned.
    int DragGrip(IQD_Annot* annot, const QPoint& from, const QPoint& to) {
        // A move to where the pointer already is sends nothing.
        Hover(from + QPoint(1, 0));
        Hover(from);
        const int grip = Handler()->CurrentGrip();
        (void)annot;
        Drag(from, to);
        return grip;
    }
    // Undo gives back the record before, redo the one after; the object of
    // the record afterwards.
    IQD_Annot* ExpectUndoRedo(IQD_Annot* annot, const std::string& before) {
        const std::string after = AnnotXml(annot->GetXKAnnot());
        EXPECT_NE(after, before);
        const uint32_t id = annot->GetXKAnnot()->GetID();
        EXPECT_TRUE(Undo()->Undo(Document()));
        IQD_Annot* now = FindObject(id);
        EXPECT_NE(now, nullptr);
        if (!now) return nullptr;
        EXPECT_EQ(AnnotXml(now->GetXKAnnot()), before);
        EXPECT_TRUE(Undo()->Redo(Document()));
        now = FindObject(id);
        EXPECT_NE(now, nullptr);
        if (now) {
            EXPECT_EQ(AnnotXml(now->GetXKAnnot()), after);
        }
        return now;
    }
};

TEST_F(CalloutHandlerTest, PointNearSegment) {
    struct Case {
        QPointF a, b, p;
        bool near;
    };
    const Case cases[] = {
        // Vertical, whichever end is higher.
        {{50, 40}, {50, 80}, {50.9, 60}, true},
        {{50, 80}, {50, 40}, {50.9, 60}, true},
        {{50, 80}, {50, 40}, {49.1, 41}, true},
        {{50, 80}, {50, 40}, {51.1, 60}, false},
        {{50, 80}, {50, 40}, {50, 81}, false},
        // Horizontal, either direction.
        {{70, 30}, {20, 30}, {40, 30.9}, true},
        {{70, 30}, {20, 30}, {71, 30}, false},
        // Slanted, rising and falling: 0.7 mm off the line.
        {{0, 0}, {40, 30}, {20 - 0.42, 15 + 0.56}, true},
        {{0, 0}, {40, 30}, {20 - 0.9, 15 + 1.2}, false},
        {{40, 30}, {0, 60}, {20 + 0.42, 45 + 0.56}, true},
        {{40, 30}, {0, 60}, {20 + 0.9, 45 + 1.2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x() << "," << c.a.y() << " - " << c.b.x() << "," << c.b.y() << " @ "
                                        << c.p.x() << "," << c.p.y());
        EXPECT_EQ(CQD_CallOutAnnotHandler::IsPointNearSegment(c.a, c.b, c.p, 1.0f), c.near);
    }
}

TEST_F(CalloutHandlerTest, HitOnLeaderAndFrame) {
    // The anchor straight above the frame: the leader runs down to the
    // middle of the top edge, vertical on both segments.
    IQD_Annot* callout = MakeCallout(At(80 + 17.5f, 20), At(80, 70));
    ASSERT_NE(callout, nullptr);
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    ASSERT_NEAR(a.x(), k.x(), 0.3);
    ASSERT_NEAR(k.x(), t.x(), 1e-4);
    IQD_AnnotHandler* handler = Handler();
    const float mid = static_cast<float>((a.y() + k.y()) / 2);
    EXPECT_TRUE(handler->HitTest(PageView(0), callout, At(static_cast<float>(a.x()) + 0.7f, mid)));
    EXPECT_TRUE(handler->HitTest(PageView(0), callout, At(static_cast<float>(a.x()) - 0.7f, mid)));
    EXPECT_FALSE(handler->HitTest(PageView(0), callout, At(static_cast<float>(a.x()) + 1.6f, mid)));
    // Inside the frame, and off everything inside the Boundary.
    const XK::CFX_RectF frame = Frame(callout);
    EXPECT_TRUE(handler->HitTest(PageView(0), callout, At(frame.left + 2, frame.top + 2)));
    EXPECT_FALSE(handler->HitTest(PageView(0), callout, At(frame.left - 2, frame.top - 2)));

    // Without the three leader points only the frame is hit, and the
    // leader has no grip.
    callout->GetXKAnnot()->SetVertices(L"1 2 3 4");
    EXPECT_FALSE(handler->HitTest(PageView(0), callout, At(static_cast<float>(a.x()), mid)));
    EXPECT_TRUE(handler->HitTest(PageView(0), callout, At(frame.left + 2, frame.top + 2)));
    auto* callouts = dynamic_cast<CQD_CallOutAnnotHandler*>(handler);
    EXPECT_EQ(callouts->HitCalloutHandle(PageView(0), callout, DeviceOf(a)), CQD_CallOutAnnotHandler::kNone);
    EXPECT_EQ(callouts->HitCalloutHandle(PageView(0), callout, At(frame.left + 2, frame.top + 2)),
              CQD_CallOutAnnotHandler::kBody);
}

TEST_F(CalloutHandlerTest, HoverCursorsOfTheTwelveGrips) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50));
    ASSERT_NE(callout, nullptr);
    // Not selected: no grip, the arrow.
    const QRect frame = FrameDevice(callout);
    EXPECT_EQ(Hover(frame.center()), Qt::ArrowCursor);
    EXPECT_EQ(Handler()->CurrentGrip(), 0);
    Select(callout);
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_EQ(Hover(DeviceOf(k)), Qt::SizeHorCursor);
    EXPECT_EQ(Handler()->CurrentGrip(), CQD_CallOutAnnotHandler::kKnee);
    EXPECT_EQ(Hover(DeviceOf((a + k) / 2)), Qt::SizeAllCursor);
    EXPECT_EQ(Handler()->CurrentGrip(), CQD_CallOutAnnotHandler::kLeader);
    EXPECT_EQ(Hover(DeviceOf(a) + QPoint(1, -1)), Qt::SizeAllCursor);
    EXPECT_EQ(Handler()->CurrentGrip(), CQD_CallOutAnnotHandler::kAnchor);
    EXPECT_EQ(Hover(frame.center()), Qt::SizeAllCursor);
    EXPECT_EQ(Handler()->CurrentGrip(), CQD_CallOutAnnotHandler::kBody);
    const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
                                      Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor};
    for (int grip = 5; grip <= 12; ++grip) {
        SCOPED_TRACE(grip);
        // The leader ends at the left edge's middle: there the leader
        // wins, and a drag moves the whole callout.
        if (grip == 6) {
            EXPECT_EQ(Hover(HandlePoint(frame, 2) - QPoint(2, 0)), Qt::SizeAllCursor);
            EXPECT_EQ(Handler()->CurrentGrip(), CQD_CallOutAnnotHandler::kLeader);
            continue;
        }
        // The square's outer corner: outside the frame, still the grip.
        const QPoint p = HandlePoint(frame, grip - 4);
        const QPoint outward((p.x() > frame.center().x()) - (p.x() < frame.center().x()),
                             (p.y() > frame.center().y()) - (p.y() < frame.center().y()));
        EXPECT_EQ(Hover(p + outward * 3), shapes[grip - 5]);
        EXPECT_EQ(Handler()->CurrentGrip(), grip);
    }
}

TEST_F(CalloutHandlerTest, DraggingTheLeaderMovesTheWholeCallout) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50), {{1, 1, 20, 4}});
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const std::string before = AnnotXml(callout->GetXKAnnot());
    QPointF a0, k0, t0;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a0, k0, t0));
    const XK::CFX_RectF b0 = callout->GetBoundary();
    const QPoint from = DeviceOf((a0 + k0) / 2);
    EXPECT_EQ(DragGrip(callout, from, from + QPoint(40, 30)), CQD_CallOutAnnotHandler::kLeader);
    const QPointF d = PagePoint(0, QPoint(40, 30)) - PagePoint(0, QPoint(0, 0));
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(a.x(), a0.x() + d.x(), 1e-3);
    EXPECT_NEAR(a.y(), a0.y() + d.y(), 1e-3);
    EXPECT_NEAR(t.x(), t0.x() + d.x(), 1e-3);
    EXPECT_NEAR(callout->GetBoundary().left, b0.left + d.x(), 1e-3);
    EXPECT_NEAR(callout->GetBoundary().width, b0.width, 1e-4);
    // The text object keeps its place in the frame.
    const XK::OfdBox text = static_cast<XK::CGraphicUnit*>(callout->GetAppearance()->GetObject(1))->GetBoundary();
    EXPECT_EQ(text.x, 1);
    ExpectUndoRedo(callout, before);
}

TEST_F(CalloutHandlerTest, AnchorAcrossTheFrameAttachesToTheOtherEdge) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50), {{1, 1, 20, 4}});
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const std::string before = AnnotXml(callout->GetXKAnnot());
    const XK::CFX_RectF frame = Frame(callout);
    QPointF a0, k0, t0;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a0, k0, t0));
    ASSERT_NEAR(t0.x(), frame.left, 0.3);
    // The preview follows the pointer before the release.
    const QPoint from = DeviceOf(a0), to = At(frame.right() + 30, 70);
    Hover(from);
    ASSERT_EQ(Handler()->CurrentGrip(), CQD_CallOutAnnotHandler::kAnchor);
    Press(from);
    for (int i = 1; i <= 40; ++i) Move(from + (to - from) * i / 40);
    EXPECT_EQ(Handler()->DragLayout().anchor, to);
    EXPECT_EQ(Handler()->DragLayout().attach.x(), FrameDevice(callout).right());
    Release(to);
    Paint();
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(a.x(), frame.right() + 30, 0.3);
    EXPECT_NEAR(t.x(), frame.right(), 0.3);
    EXPECT_NEAR(k.x(), frame.right() + 3, 0.4);
    EXPECT_NEAR(k.y(), t.y(), 1e-4);
    // The frame stays, the Boundary spans the new anchor, the path starts
    // at the new arrow head.
    const XK::CFX_RectF after = Frame(callout);
    EXPECT_NEAR(after.left, frame.left, 0.3);
    EXPECT_NEAR(after.width, frame.width, 0.3);
    const XK::CFX_RectF b = callout->GetBoundary();
    EXPECT_LT(b.left, frame.left);
    EXPECT_GT(b.right(), a.x());
    const std::vector<XK::CPathPoint> points = PagePoints(callout);
    ASSERT_GE(points.size(), 11u);
    EXPECT_NEAR(points[1].x, a.x(), 1e-3);
    EXPECT_NEAR(points[4].x, k.x(), 1e-3);
    ExpectUndoRedo(callout, before);
}

TEST_F(CalloutHandlerTest, KneeStopsOneMillimetreLeftOfTheFrame) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50));
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const std::string before = AnnotXml(callout->GetXKAnnot());
    const XK::CFX_RectF frame = Frame(callout);
    QPointF a0, k0, t0;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a0, k0, t0));
    // Dragged right, into the frame and down: x stops at the frame's left
    // edge less 1 mm, y stays.
    EXPECT_EQ(DragGrip(callout, DeviceOf(k0), At(frame.left + 10, 70)), CQD_CallOutAnnotHandler::kKnee);
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_LE(k.x(), frame.left - 1 + 0.3);
    EXPECT_GE(k.x(), frame.left - 1 - 0.3);
    EXPECT_NEAR(k.y(), k0.y(), 0.3);
    EXPECT_NEAR(t.x(), t0.x(), 1e-3);
    EXPECT_NEAR(a.x(), a0.x(), 1e-3);
    callout = ExpectUndoRedo(callout, before);
    ASSERT_NE(callout, nullptr);

    // Left of the limit it follows the pointer along x only.
    Select(callout);
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a0, k0, t0));
    DragGrip(callout, DeviceOf(k0), At(40, 90));
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(k.x(), 40, 0.3);
    EXPECT_NEAR(k.y(), k0.y(), 0.3);
    // The Boundary takes in the knee, so the renderer does not cut it off.
    EXPECT_LT(callout->GetBoundary().left, 40);
}

TEST_F(CalloutHandlerTest, KneeRightOfTheFrameStaysRight) {
    IQD_Annot* callout = MakeCallout(At(170, 60), At(80, 50));
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const XK::CFX_RectF frame = Frame(callout);
    QPointF a0, k0, t0;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a0, k0, t0));
    ASSERT_GT(k0.x(), frame.right());
    DragGrip(callout, DeviceOf(k0), At(frame.right() - 5, 50));
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(k.x(), frame.right() + 1, 0.3);
}

TEST_F(CalloutHandlerTest, KneeOnATurnedPageMovesAlongThePageHeight) {
    Document()->GetSdkDocument()->GetPage(0)->SetRotate(90);
    ASSERT_TRUE(Document()->SaveAs(TempPath(QStringLiteral("turned.ofd"))));
    m_window->CloseAllChildFrames();
    ASSERT_TRUE(Open(TempPath(QStringLiteral("turned.ofd"))));
    Use(QStringLiteral("CalloutBox"));
    const QRect page = PageDeviceRect(PageView(0));
    const QPoint anchor(std::max(page.left(), 0) + 40, page.top() + 200);
    IQD_Annot* callout = MakeCallout(anchor, anchor + QPoint(120, -40));
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const XK::CFX_RectF frame = Frame(callout);
    QPointF a0, k0, t0;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a0, k0, t0));
    // On the screen the knee is left of the frame: on the page, below it.
    ASSERT_GT(k0.y(), frame.bottom());
    const std::string before = AnnotXml(callout->GetXKAnnot());
    // Dragged to the right on the screen, into the frame: on the page the
    // knee moves up to 1 mm below the frame, its x unchanged.
    DragGrip(callout, DeviceOf(k0), DeviceOf(k0) + QPoint(60, 25));
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(k.y(), frame.bottom() + 1, 0.3);
    EXPECT_NEAR(k.x(), k0.x(), 0.3);
    EXPECT_NEAR(t.y(), t0.y(), 1e-3);
    ExpectUndoRedo(callout, before);
}

TEST_F(CalloutHandlerTest, FrameResizeStopsAtThirtyFiveByEightPixels) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50), {{1, 1, 20, 4}});
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const std::string before = AnnotXml(callout->GetXKAnnot());
    const QRect frame = FrameDevice(callout);
    // Grip 9 dragged past the top-left corner.
    EXPECT_EQ(DragGrip(callout, frame.bottomRight(), frame.topLeft() - QPoint(20, 20)), 9);
    const QRect now = FrameDevice(callout);
    EXPECT_NEAR(now.left(), frame.left(), 1);
    EXPECT_NEAR(now.top(), frame.top(), 1);
    EXPECT_NEAR(now.right() - now.left(), 35, 1);
    EXPECT_NEAR(now.bottom() - now.top(), 8, 1);
    // The text object lies in the frame, half a line width inside.
    const XK::CFX_RectF b = callout->GetBoundary();
    const XK::CFX_RectF box = Frame(callout);
    const XK::OfdBox text = static_cast<XK::CGraphicUnit*>(callout->GetAppearance()->GetObject(1))->GetBoundary();
    EXPECT_NEAR(text.x + b.left, box.left + 0.15, 1e-3);
    EXPECT_NEAR(text.y + b.top, box.top + 0.15, 1e-3);
    EXPECT_EQ(text.width, 20);
    ExpectUndoRedo(callout, before);
}

TEST_F(CalloutHandlerTest, GrowingTheFrameRelaysTheLeader) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50));
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const QRect frame = FrameDevice(callout);
    const QPoint bottom = HandlePoint(frame, 4);
    EXPECT_EQ(DragGrip(callout, bottom, bottom + QPoint(0, 60)), 8);
    const XK::CFX_RectF box = Frame(callout);
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    // Still on the left edge, at its new middle, the knee 3 mm out.
    EXPECT_NEAR(t.x(), box.left, 0.3);
    EXPECT_NEAR(t.y(), box.top + box.height / 2, 0.4);
    EXPECT_NEAR(t.x() - k.x(), 3, 0.4);
}

TEST_F(CalloutHandlerTest, BodyKeepsTheFrameInsideThePage) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50), {{1, 1, 20, 4}});
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const std::string before = AnnotXml(callout->GetXKAnnot());
    const QRect frame = FrameDevice(callout);
    const QRect page = PageDeviceRect(PageView(0));
    const QPoint from = frame.center();
    // The frame's middle to the page's right edge: the frame is moved
    // back inside.
    EXPECT_EQ(DragGrip(callout, from, QPoint(page.right() - 2, from.y())), CQD_CallOutAnnotHandler::kBody);
    const QRect now = FrameDevice(callout);
    EXPECT_LE(now.right(), page.right() + 1);
    EXPECT_GT(now.left(), frame.left() + 100);
    EXPECT_NEAR(now.width(), frame.width(), 1);
    // The anchor stays; the text object follows the frame.
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    EXPECT_NEAR(a.x(), 20, 0.3);
    const XK::CFX_RectF b = callout->GetBoundary();
    const XK::OfdBox text = static_cast<XK::CGraphicUnit*>(callout->GetAppearance()->GetObject(1))->GetBoundary();
    EXPECT_NEAR(text.x + b.left, Frame(callout).left + 0.15, 1e-3);
    ExpectUndoRedo(callout, before);
}

TEST_F(CalloutHandlerTest, LeaderOnTheTopEdgeKeepsItsKnee) {
    // A leader down to the top edge; moving the frame sideways lays it out
    // again with its 3 mm knee, not folded into the edge.
    IQD_Annot* callout = MakeCallout(At(80 + 17.5f, 20), At(80, 70));
    ASSERT_NE(callout, nullptr);
    Select(callout);
    const QRect frame = FrameDevice(callout);
    DragGrip(callout, frame.center(), frame.center() + QPoint(20, 0));
    QPointF a, k, t;
    ASSERT_TRUE(ParseCalloutVertices(callout->GetXKAnnot()->GetVertices(), a, k, t));
    const XK::CFX_RectF box = Frame(callout);
    EXPECT_NEAR(t.y(), box.top, 0.3);
    EXPECT_NEAR(t.y() - k.y(), 3, 0.4);
}

TEST_F(CalloutHandlerTest, NoGripsWhileEdited) {
    IQD_Annot* callout = MakeCallout(At(20, 60), At(80, 50));
    ASSERT_NE(callout, nullptr);
    Select(callout);
    QImage canvas(View()->size(), QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        Handler()->Draw(PageView(0), callout, &painter, &canvas);
    };
    const QRect frame = FrameDevice(callout);
    const QPoint onEdge(frame.left() + frame.width() / 4, frame.top());
    paint();
    EXPECT_EQ(canvas.pixelColor(onEdge), SelectionFrameColor());
    SetEditing(callout);
    paint();
    EXPECT_EQ(canvas.pixelColor(onEdge), QColor(Qt::black));
    Hover(frame.center());
    EXPECT_EQ(Handler()->CurrentGrip(), 0);
    SetEditing(nullptr);
}

}  // namespace
}  // namespace annottest
