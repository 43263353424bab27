// Links and text boxes in the reader's window, on boxes written by the
// test: their boxes, hit tests with handles, hover cursors, moves and
// resizes through the handler manager with undo, and the text box's
// behaviour while its tool edits it in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "annot/AnnotBoxHandles.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_AnnotPropertyMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/CreateSdkAnnotation.h"
#include "annot/special/link/CQD_Link.h"
#include "annot/special/link/CQD_LinkAnnotHandler.h"
#include "annot/special/textbox/CQD_TextBoxAnnot.h"
#include "annot/special/textbox/CQD_TextBoxAnnotHandler.h"
#include "annot/special/textbox/IQD_AnnotEditTool.h"
#include "app/CQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "tests/annot/graphic/DrawingWindow.h"
#include "tests/annot/special/RecordingActions.h"

namespace annottest {
namespace {

// The text box tool's stand-in: edits the annotation it is told.
struct FakeTextBoxTool : IQD_ToolHandler, IQD_AnnotEditTool {
    QString GetName() override { return QStringLiteral("TextBox"); }
    // The null check matters while nothing is edited: without it a null annotation would equal the
    // null member and count as edited.
    bool IsEditingAnnot(IQD_Annot* annot) override { return annot && annot == editing; }
    // Set by the test to open or close the pretended edit. It only points at the annotation and
    // must be cleared before that goes away.
    IQD_Annot* editing = nullptr;
};

// Fixed notation with a decimal point in any locale, so no exponent or comma gets into the XML.
QString Num(float v) { return QString::number(v, 'f', 4); }

// A tool named "Link" where the module has none.
struct LinkStandIn : IQD_ToolHandler {
    QString GetName() override { return QStringLiteral("Link"); }
};

// The annotations are written as XML rather than drawn, so their frames are known to the
// millimetre beforehand. Hits asks the handler directly, while Hover and Select go through the
// window's mouse input and so also depend on the current tool.
class FrameHandlersTest : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        // The base may have skipped or failed without ending this function; the provider is not to
        // be used then.
        if (IsSkipped() || HasFatalFailure()) return;
        // Tests make the "Link" tool current by name, so some tool must carry it. One that is
        // already registered is kept.
        if (!m_provider->GetToolHandler(QStringLiteral("Link"))) m_provider->RegisterToolHandler(new LinkStandIn);
    }
    // An annotation around the page box r (x, y, w, h) stored as the link
    // tool and the text box tool store theirs: a frame path 3 mm inside
    // the Boundary (with inner, e.g. actions, in its path object), then
    // more appearance objects.
    IQD_Annot* AddFramed(const char* type, const char* subtype, const XK::CFX_RectF& r, const QString& inner,
                         const QString& more) {
        // The box {40, 40, 30, 20} gets a Boundary of 37 37 36 26, and its path runs from (3, 3)
        // to (33, 23) inside that, which is (40, 40) to (70, 60) on the page.
        const float w = r.width + 6, h = r.height + 6;
        // The eight values go in with a single arg call, which replaces the markers in one pass,
        // so a percent sign inside inner or more is not taken for a marker.
        const QString xml = AnnotElement(
            QStringLiteral("Type=\"%1\" Subtype=\"%2\" Creator=\"t\" LastModDate=\"2024-01-01T00:00:00\"")
                .arg(QLatin1String(type), QLatin1String(subtype)),
            QStringLiteral("<ofd:Appearance Boundary=\"%1 %2 %3 %4\"><ofd:PathObject Boundary=\"0 0 %3 %4\" "
                           "LineWidth=\"0.3\"><ofd:StrokeColor Value=\"255 0 0\"/>%7"
                           "<ofd:AbbreviatedData>M 3 3 L %5 3 L %5 %6 L 3 %6 C</ofd:AbbreviatedData>"
                           "</ofd:PathObject>%8</ofd:Appearance>")
                .arg(Num(r.left - 3), Num(r.top - 3), Num(w), Num(h), Num(r.width + 3), Num(r.height + 3), inner,
                     more));
        return AddAnnotXml(0, xml);
    }
    // The action sits inside the path object, ahead of the path data. Tests that click the link
    // under another tool rely on its URI.
    IQD_Annot* AddLink(const XK::CFX_RectF& r, const QString& more = {}) {
        return AddFramed("Link", "Link", r,
                         QStringLiteral("<ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:URI URI=\"https://example.org/\"/>"
                                        "</ofd:Action></ofd:Actions>"),
                         more);
    }
    // The Type is "Path" here and only the Subtype says text box, so whatever picks a handler must
    // look at the Subtype.
    IQD_Annot* AddTextBox(const XK::CFX_RectF& r, const QString& more = {}) {
        return AddFramed("Path", "TextBox", r, QString(), more);
    }
    IQD_AnnotHandler* HandlerOf(IQD_Annot* annot) {
        return Manager()->FindHandler(QString::fromStdWString(annot->GetSubtype()));
    }
    bool Hits(IQD_Annot* annot, const QPoint& at) { return HandlerOf(annot)->HitTest(PageView(0), annot, at); }
    // Built from the path bounds, so it is the visible frame without the 3 mm margin of the
    // Boundary. Handle positions in the tests are counted from its edges.
    QRect DeviceBox(IQD_Annot* annot) {
        return PageView(0)->PageRectToDevice(CQD_BaseAnnot::GetAppearancePathBounds(annot));
    }
    Qt::CursorShape Hover(const QPoint& at) {
        Move(at);
        // Lets events queued by the move run before the cursor is read.
        QApplication::processEvents();
        return View()->cursor().shape();
    }
    // Subtracting the converted origin cancels the page's place in the window, leaving only the
    // offset in millimetres.
    QPointF PageDelta(const QPoint& offset) {
        return PageView(0)->DevicePointToPage(offset.x(), offset.y()) - PageView(0)->DevicePointToPage(0, 0);
    }
    // Selects the annotation with a click at its middle.
    void Select(IQD_Annot* annot) {
        Click(DeviceBox(annot).center());
        // A fatal assertion in a helper returns from the helper only; the calling test runs on,
        // with the annotation not selected.
        ASSERT_TRUE(annot->IsSelected());
    }
    // The first path object's records.
    static std::vector<XK::CPathPoint> Points(IQD_Annot* annot) {
        // The cast is unchecked: it needs the frame path as the first appearance object, which is
        // the order AddFramed writes.
        auto* path = static_cast<XK::CPathObject*>(annot->GetAppearance()->GetObject(0));
        return path->GetPathData()->GetPoints();
    }
    // A thousandth of a millimetre absorbs float rounding and the four decimals of the XML, yet is
    // far below one pixel.
    static void ExpectBox(const XK::CFX_RectF& got, const XK::CFX_RectF& want, float tolerance = 1e-3f) {
        EXPECT_NEAR(got.left, want.left, tolerance);
        EXPECT_NEAR(got.top, want.top, tolerance);
        EXPECT_NEAR(got.width, want.width, tolerance);
        EXPECT_NEAR(got.height, want.height, tolerance);
    }
};

TEST_F(FrameHandlersTest, LinkHitIsHalfOpenWithHandles) {
    Use(QStringLiteral("Link"));
    IQD_Annot* link = AddLink({40, 40, 30, 20});
    ASSERT_NE(link, nullptr);
    ASSERT_NE(dynamic_cast<CQD_Link*>(link), nullptr);
    ExpectBox(dynamic_cast<CQD_Link*>(link)->GetOutlineBox(true), {40, 40, 30, 20});
    const QRect r = DeviceBox(link);
    // A height between the right edge's corner and middle handles.
    const int y = r.top() + (r.bottom() - r.top()) / 4 + 1;
    ASSERT_GT(y - r.top(), 3);
    // The first pixel column whose page x is on the right edge or past it.
    int x = r.right() - 3;
    while (PagePoint(0, QPoint(x, y)).x() < 70.0) ++x;
    EXPECT_TRUE(Hits(link, QPoint(x - 1, y)));
    // The right edge itself is outside the body, while the column before it is inside.
    EXPECT_FALSE(Hits(link, QPoint(x, y)));
    // The same column at the middle handle, and its square's edge.
    const int midY = (r.top() + r.bottom()) / 2;
    // The same column that just missed now hits, because the handle's square reaches over the
    // edge.
    EXPECT_TRUE(Hits(link, QPoint(x, midY)));
    EXPECT_TRUE(Hits(link, QPoint(r.right() + 3, midY + 3)));
    // One pixel further than the hit before it: a square extends three pixels from its centre, and
    // the fourth is outside.
    EXPECT_FALSE(Hits(link, QPoint(r.right() + 4, midY)));
    EXPECT_TRUE(Hits(link, r.topLeft() - QPoint(3, 3)));
    EXPECT_FALSE(Hits(link, r.topLeft() - QPoint(4, 0)));
}

TEST_F(FrameHandlersTest, LinkOutlineFromPathsOnly) {
    // An image object beside the path does not count.
    IQD_Annot* link = AddLink({40, 40, 30, 20}, QStringLiteral("<ofd:ImageObject Boundary=\"0 0 100 100\" "
                                                                "ResourceID=\"999\" CTM=\"100 0 0 100 0 0\"/>"));
    ASSERT_NE(link, nullptr);
    ExpectBox(dynamic_cast<CQD_Link*>(link)->GetOutlineBox(true), {40, 40, 30, 20});
    // A link without an appearance measures, hits and draws from its
    // Boundary.
    XK::CAnnot* bare = CreateSdkAnnotation(m_app.get(), 0, QStringLiteral("Link"), XK::kAnnotLink);
    ASSERT_NE(bare, nullptr);
    bare->SetBoundary(100, 100, 20, 10);
    // The record needs a page object around it before a handler can work on it; the test releases
    // that object itself at the end.
    IQD_Annot* wrapped = Manager()->WrapAnnot(bare, PageView(0));
    ASSERT_NE(wrapped, nullptr);
    ExpectBox(dynamic_cast<CQD_Link*>(wrapped)->GetOutlineBox(true), {100, 100, 20, 10});
    Use(QStringLiteral("Link"));
    EXPECT_TRUE(Hits(wrapped, Device(0, 110, 105)));
    // The box ends at x = 120, so 125 is 5 mm or about 19 pixels past it, well clear of the handle
    // squares too.
    EXPECT_FALSE(Hits(wrapped, Device(0, 125, 105)));
    wrapped->SetSelected(true);
    // As large as the view, so device coordinates serve directly as pixel positions in the image.
    QImage canvas(View()->size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        HandlerOf(wrapped)->Draw(PageView(0), wrapped, &painter, &canvas);
    }
    const QRect frame = PageView(0)->PageRectToDevice({100, 100, 20, 10});
    // The outline between the corner and the middle handle squares.
    EXPECT_EQ(canvas.pixelColor(frame.left() + frame.width() / 4, frame.top()), SelectionFrameColor());
    Manager()->ReleaseAnnot(wrapped, true);
}

TEST_F(FrameHandlersTest, LinkMoveChangesOnlyTheBoundary) {
    Use(QStringLiteral("Link"));
    IQD_Annot* link = AddLink({40, 40, 30, 20});
    ASSERT_NE(link, nullptr);
    Select(link);
    // Path points are relative to the Boundary. A move that shifts the Boundary carries them
    // along, so they are compared exactly afterwards, without a tolerance.
    const std::vector<XK::CPathPoint> before = Points(link);
    const XK::CFX_RectF b0 = link->GetBoundary();
    const QPoint from = DeviceBox(link).center();
    Drag(from, from + QPoint(40, 20));
    // The drag is given in pixels and the Boundary is in millimetres, so the expected shift goes
    // through the page's own conversion.
    const QPointF d = PageDelta(QPoint(40, 20));
    const XK::CFX_RectF b = link->GetBoundary();
    EXPECT_NEAR(b.left, b0.left + d.x(), 1e-3);
    EXPECT_NEAR(b.top, b0.top + d.y(), 1e-3);
    EXPECT_NEAR(b.width, b0.width, 1e-4);
    const std::vector<XK::CPathPoint> after = Points(link);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x);
        EXPECT_EQ(after[i].y, before[i].y);
    }
    // The path object's box lies within the appearance and must stay at 0 with its width of 36;
    // shifting it as well would move the frame twice.
    const XK::OfdBox own = static_cast<XK::CPathObject*>(link->GetAppearance()->GetObject(0))->GetBoundary();
    EXPECT_EQ(own.x, 0);
    EXPECT_NEAR(own.width, b0.width, 1e-4);
    // The working path follows the move; one undo step puts it back.
    const XK::CPathPoint first = *dynamic_cast<CQD_Link*>(link)->GetWorkingPath()->GetPoint(0);
    EXPECT_NEAR(first.x, 40 + d.x(), 1e-3);
    ASSERT_TRUE(Undo()->Undo(Document()));
    // Taken from the page again instead of reusing link, so the check holds even if the undo put
    // another object in its place. It relies on the link being the last object of the page.
    IQD_Annot* again = PageView(0)->GetAnnotObjects().back();
    ExpectBox(again->GetBoundary(), b0);
    EXPECT_NEAR(dynamic_cast<CQD_Link*>(again)->GetWorkingPath()->GetPoint(0)->x, 40, 1e-3);
}

// The first drag grows the box and checks what is written; the second shrinks it too far and must
// leave the first result in place.
TEST_F(FrameHandlersTest, LinkResizeWritesFivePointsAndRefusesSmallBoxes) {
    Use(QStringLiteral("Link"));
    IQD_Annot* link = AddLink({40, 40, 30, 20});
    ASSERT_NE(link, nullptr);
    Select(link);
    const QRect r = DeviceBox(link);
    // The hover comes before the press because it is the hover that picks the handle; the drag
    // then resizes instead of moving.
    Move(r.bottomRight());
    Drag(r.bottomRight(), r.bottomRight() + QPoint(30, 20));
    const QRect grown(r.topLeft(), r.bottomRight() + QPoint(30, 20));
    const XK::CFX_RectF want = PageView(0)->DeviceRectToPage(grown.left(), grown.top(), grown.right(), grown.bottom());
    // The dragged rectangle is the frame, so the stored Boundary lies 3 mm outside it on each
    // side, as it did before the resize.
    ExpectBox(link->GetBoundary(), {want.left - 3, want.top - 3, want.width + 6, want.height + 6});
    const std::vector<XK::CPathPoint> points = Points(link);
    // The path read from the XML was a move, three lines and a close. After the resize it is a
    // move and four lines, the last returning to the first point.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].type, XK::kPathMoveTo);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(points[i].type, XK::kPathLineTo);
    EXPECT_NEAR(points[0].x, 3, 1e-3);
    // Point 2 is the corner opposite the start: the 3 mm margin plus the full width.
    EXPECT_NEAR(points[2].x, want.width + 3, 1e-3);
    EXPECT_EQ(points[4].x, points[0].x);
    EXPECT_EQ(points[4].y, points[0].y);
    ASSERT_TRUE(Undo()->CanUndo(Document()));

    // Down to 2 mm across: refused, nothing changes.
    const XK::CFX_RectF kept = link->GetBoundary();
    const QRect now = DeviceBox(link);
    // 6 pixels are 1.6 mm.
    const QPoint small = now.topLeft() + QPoint(5, 40);
    Move(now.bottomRight());
    Drag(now.bottomRight(), small);
    ExpectBox(link->GetBoundary(), kept);
}

TEST_F(FrameHandlersTest, LinkLeftHandlePastTheRightEdge) {
    Use(QStringLiteral("Link"));
    IQD_Annot* link = AddLink({40, 40, 30, 20});
    ASSERT_NE(link, nullptr);
    // Selected directly, without a click, as this test calls the handler's own methods and not the
    // window's mouse input.
    link->SetSelected(true);
    auto* handler = dynamic_cast<CQD_LinkAnnotHandler*>(HandlerOf(link));
    ASSERT_NE(handler, nullptr);
    const QRect r = DeviceBox(link);
    const QPoint leftMiddle(r.left(), (r.top() + r.bottom()) / 2);
    handler->OnMouseHover(PageView(0), link, leftMiddle);
    // Handle 2 is the left middle one. The press below relies on the hover having set it.
    ASSERT_EQ(handler->Handle(), 2);
    ASSERT_TRUE(handler->OnLButtonDown(PageView(0), link, leftMiddle));
    // Both targets lie beyond the right edge, so the dragged left edge crosses it on the first
    // step and the rectangle has to be normalised.
    const int p1 = r.right() + 20, p2 = r.right() + 50;
    handler->OnResizeDrag(PageView(0), link, QPoint(p1, leftMiddle.y()));
    // With the right edge at R, the left edge goes to R + 20. Normalising swaps the two, which
    // gives R to R + 20.
    EXPECT_EQ(handler->DragRect(), QRect(QPoint(r.right(), r.top()), QPoint(p1, r.bottom())));
    // From then on the left edge of the normalised rectangle follows.
    handler->OnResizeDrag(PageView(0), link, QPoint(p2, leftMiddle.y()));
    // The step starts from the last rectangle, R to R + 20. Its left edge goes to R + 50 and the
    // swap gives R + 20 to R + 50, so the original edge R is no longer part of it.
    EXPECT_EQ(handler->DragRect(), QRect(QPoint(p1, r.top()), QPoint(p2, r.bottom())));
    // No button release ends this drag, so the ink is cleared by hand.
    PageView(0)->ClearInk();
}

TEST_F(FrameHandlersTest, HoverCursorsAndNoPropertiesOnDoubleClick) {
    Use(QStringLiteral("Link"));
    IQD_Annot* link = AddLink({40, 40, 30, 20});
    ASSERT_NE(link, nullptr);
    Select(link);
    const QRect r = DeviceBox(link);
    const int midX = (r.left() + r.right()) / 2, midY = (r.top() + r.bottom()) / 2;
    // Opposite corners share one diagonal cursor and opposite sides one straight one. The top
    // middle is probed three pixels above the edge, on the outermost row of its square; the last
    // point is inside the body, away from every handle.
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {r.topLeft(), Qt::SizeFDiagCursor},        {QPoint(r.left(), midY), Qt::SizeHorCursor},
        {r.bottomLeft(), Qt::SizeBDiagCursor},     {QPoint(midX, r.bottom()), Qt::SizeVerCursor},
        {r.bottomRight(), Qt::SizeFDiagCursor},    {QPoint(r.right(), midY), Qt::SizeHorCursor},
        {r.topRight(), Qt::SizeBDiagCursor},       {QPoint(midX, r.top() - 3), Qt::SizeVerCursor},
        {r.center() + QPoint(10, 5), Qt::ArrowCursor},
    };
    for (const auto& c : cases) EXPECT_EQ(Hover(c.at), c.shape) << c.at.x() << "," << c.at.y();
    DoubleClick(r.center());
    EXPECT_FALSE(Module()->GetPropertyMgr()->IsAnnotPropertiesVisible());
}

TEST_F(FrameHandlersTest, UnderTheHandALinkIsNotTaken) {
    IQD_Annot* link = AddLink({40, 40, 30, 20});
    ASSERT_NE(link, nullptr);
    Use(QStringLiteral("Hand"));
    EXPECT_FALSE(HandlerOf(link)->IsEnabled(0));
    RecordingActions recorder;
    IQD_OFD_ActionMgr* previous = m_provider->GetActionMgr();
    // The recorder takes the actions in place of the real manager, so the click notes the URI and
    // does not open it.
    m_provider->SetActionMgr(&recorder);
    Click(DeviceBox(link).center());
    // Put back before the fatal assertion below: recorder is a local, and an early return would
    // leave the provider pointing at it.
    m_provider->SetActionMgr(previous);
    EXPECT_FALSE(link->IsSelected());
    // The click went on to the hand tool, which ran the link's action.
    ASSERT_EQ(recorder.uris.size(), 1u);
    EXPECT_EQ(recorder.uris[0], L"https://example.org/");
    Use(QStringLiteral("Link"));
    // The answer depends on both the current tool and the number passed. 0 was refused under the
    // hand tool and is accepted now; 3 is refused even under the link tool.
    EXPECT_TRUE(HandlerOf(link)->IsEnabled(0));
    EXPECT_TRUE(HandlerOf(link)->IsEnabled(1));
    EXPECT_TRUE(HandlerOf(link)->IsEnabled(2));
    EXPECT_FALSE(HandlerOf(link)->IsEnabled(3));
}

TEST_F(FrameHandlersTest, TextBoxBounds) {
    // Only text objects: the Boundary.
    const QString text = QStringLiteral("<ofd:TextObject Boundary=\"4 4 20 5\" Font=\"1\" Size=\"5\"/>");
    const QString xml = AnnotElement(
        QStringLiteral("Type=\"Path\" Subtype=\"TextBox\" Creator=\"t\" LastModDate=\"2024-01-01T00:00:00\""),
        QStringLiteral("<ofd:Appearance Boundary=\"30 30 40 20\">%1</ofd:Appearance>").arg(text));
    IQD_Annot* onlyText = AddAnnotXml(0, xml);
    ASSERT_NE(onlyText, nullptr);
    ASSERT_NE(dynamic_cast<CQD_TextBoxAnnot*>(onlyText), nullptr);
    // With no path to measure, the whole Boundary is the result; the smaller box of the text
    // object plays no part.
    ExpectBox(CQD_BaseAnnot::GetAppearancePathBounds(onlyText), {30, 30, 40, 20});
    // Two path objects: their union.
    IQD_Annot* two = AddTextBox({40, 100, 30, 20}, QStringLiteral("<ofd:PathObject Boundary=\"10 10 50 50\">"
                                                                  "<ofd:AbbreviatedData>M 0 0 L 40 30</ofd:AbbreviatedData>"
                                                                  "</ofd:PathObject>"));
    ASSERT_NE(two, nullptr);
    // Frame (40, 100) to (70, 120); the second path (47, 107) to (87, 137).
    ExpectBox(CQD_BaseAnnot::GetAppearancePathBounds(two), {40, 100, 47, 37});
    // The overload with an output argument has to agree with the one that returns the box.
    XK::CFX_RectF out;
    CQD_BaseAnnot::GetAppearancePathBounds(two, out);
    ExpectBox(out, {40, 100, 47, 37});
}

TEST_F(FrameHandlersTest, TextBoxHitsHandleSquaresAndMisses) {
    // The hand tool is enough here: text boxes can be selected, moved and resized under it,
    // whereas a link cannot be selected.
    Use(QStringLiteral("Hand"));
    IQD_Annot* box = AddTextBox({40, 40, 30, 20});
    ASSERT_NE(box, nullptr);
    const QRect r = DeviceBox(box);
    EXPECT_TRUE(Hits(box, r.center()));
    // A square half over the body, half outside.
    EXPECT_TRUE(Hits(box, QPoint(r.left() - 3, r.top() - 3)));
    EXPECT_TRUE(Hits(box, QPoint(r.right() + 3, r.bottom() + 3)));
    // Just outside every square and the body.
    EXPECT_FALSE(Hits(box, QPoint(r.left() - 4, r.top() + 10)));
    // Ten pixels off the middle avoids the bottom middle handle, and four below the edge is past
    // the reach of any square.
    EXPECT_FALSE(Hits(box, QPoint(r.center().x() + 10, r.bottom() + 4)));
    EXPECT_FALSE(Hits(box, QPoint(r.left() - 4, r.top() - 4)));
}

TEST_F(FrameHandlersTest, TextBoxMoveAndSmallResize) {
    Use(QStringLiteral("TextBox"));
    Use(QStringLiteral("Hand"));
    IQD_Annot* box = AddTextBox({40, 40, 30, 20});
    ASSERT_NE(box, nullptr);
    Select(box);
    auto* text = dynamic_cast<CQD_TextBoxAnnot*>(box);
    ASSERT_NE(text, nullptr);
    ASSERT_NEAR(text->GetWorkingPath()->GetPoint(0)->x, 40, 1e-3);
    const QPoint from = DeviceBox(box).center();
    Drag(from, from + QPoint(30, 10));
    const QPointF d = PageDelta(QPoint(30, 10));
    // The Boundary started at 37, 3 mm left of the frame at 40.
    EXPECT_NEAR(box->GetBoundary().left, 37 + d.x(), 1e-3);
    // The working path is loaded again: the frame at its new place, closes
    // on the point before them.
    const XK::CPathData* working = text->GetWorkingPath();
    // Loading gives the move, three lines and the close as five points. The close has no
    // coordinates in the XML and takes those of the point before it, not those of the start.
    ASSERT_EQ(working->GetPointCount(), 5u);
    EXPECT_NEAR(working->GetPoint(0)->x, 40 + d.x(), 1e-3);
    EXPECT_EQ(working->GetPoint(4)->type, XK::kPathClose);
    EXPECT_EQ(working->GetPoint(4)->x, working->GetPoint(3)->x);

    const XK::CFX_RectF kept = box->GetBoundary();
    const QRect r = DeviceBox(box);
    Move(r.bottomRight());
    // The corner stops five pixels from the opposite one, which leaves 6 by 6 pixels or about 1.6
    // mm each way. The resize is refused and the Boundary stays as the move left it.
    Drag(r.bottomRight(), r.topLeft() + QPoint(5, 5));
    ExpectBox(box->GetBoundary(), kept);
}

TEST_F(FrameHandlersTest, TextBoxResizeUnderATurnedFrame) {
    // The frame's path turned by a CTM, one text object scaled by its own.
    const QString more = QStringLiteral("<ofd:TextObject Boundary=\"5 5 20 5\" Font=\"1\" Size=\"5\" "
                                        "CTM=\"0.5 0 0 2 0 0\"/><ofd:TextObject Boundary=\"5 12 20 5\" "
                                        "Font=\"1\" Size=\"5\"/>");
    IQD_Annot* box = AddTextBox({40, 40, 30, 20}, more);
    ASSERT_NE(box, nullptr);
    // The matrix is a plain shift by 2 along x, with no rotation or scale. It is set on the loaded
    // object because AddFramed writes no CTM for the frame.
    static_cast<XK::CPathObject*>(box->GetAppearance()->GetObject(0))->SetCTM(XK::OfdMatrix{1, 0, 0, 1, 2, 0});
    Use(QStringLiteral("Hand"));
    Select(box);
    const QRect r = DeviceBox(box);
    Move(r.bottomRight());
    Drag(r.bottomRight(), r.bottomRight() + QPoint(40, 30));
    const QRect grown(r.topLeft(), r.bottomRight() + QPoint(40, 30));
    const XK::CFX_RectF f = PageView(0)->DeviceRectToPage(grown.left(), grown.top(), grown.right(), grown.bottom());
    // The Boundary again follows from the dragged frame plus 3 mm on each side; the frame's matrix
    // does not change that rule.
    ExpectBox(box->GetBoundary(), {f.left - 3, f.top - 3, f.width + 6, f.height + 6});
    const XK::OfdBox turned = static_cast<XK::CGraphicUnit*>(box->GetAppearance()->GetObject(1))->GetBoundary();
    // A text object with its own scale gets a new corner, (1 - scale) * 3 plus the frame's corner:
    // 0.5 across adds 1.5 mm to the left, 2 down takes 3 mm off the top. Its size is kept.
    EXPECT_NEAR(turned.x, (1 - 0.5) * 3 + f.left, 1e-3);
    EXPECT_NEAR(turned.y, (1 - 2) * 3 + f.top, 1e-3);
    EXPECT_EQ(turned.width, 20);
    const XK::OfdBox plain = static_cast<XK::CGraphicUnit*>(box->GetAppearance()->GetObject(2))->GetBoundary();
    // The text object without a CTM stays where the XML put it, at (5, 12).
    EXPECT_EQ(plain.x, 5);
    EXPECT_EQ(plain.y, 12);
}

// The same frame and corner are checked twice, first with no edit as the baseline and then with
// the tool claiming the box, so the edit alone accounts for the difference.
TEST_F(FrameHandlersTest, AnEditedTextBoxShowsNoFrameAndNoHandle) {
    auto* tool = new FakeTextBoxTool;
    m_provider->RegisterToolHandler(tool);
    IQD_Annot* box = AddTextBox({40, 40, 30, 20});
    ASSERT_NE(box, nullptr);
    Use(QStringLiteral("TextBox"));
    Select(box);
    auto* handler = dynamic_cast<CQD_TextBoxAnnotHandler*>(HandlerOf(box));
    ASSERT_NE(handler, nullptr);
    const QRect r = DeviceBox(box);
    // Each call paints onto a new black canvas, so a frame from an earlier call cannot be mistaken
    // for a current one.
    auto frameDrawn = [&] {
        QImage canvas(View()->size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            handler->Draw(PageView(0), box, &painter, &canvas);
        }
        // A quarter along the top edge is between the corner and middle squares, so the pixel
        // shows the frame line itself.
        return canvas.pixelColor(r.left() + r.width() / 4, r.top()) == SelectionFrameColor();
    };
    EXPECT_TRUE(frameDrawn());
    EXPECT_EQ(Hover(r.bottomRight()), Qt::SizeFDiagCursor);
    // Handle 5 is the bottom right one; it is picked only while the box is not being edited.
    EXPECT_EQ(handler->Handle(), 5);
    tool->editing = box;
    // The pointer leaves the corner first, so that coming back is a real move and the cursor is
    // worked out again under the edit.
    Hover(r.center());
    EXPECT_EQ(Hover(r.bottomRight()), Qt::ArrowCursor);
    // 0 means no handle, so the one picked before the edit is not kept.
    EXPECT_EQ(handler->Handle(), 0);
    EXPECT_FALSE(frameDrawn());
    // The tool still points at the box, so the pretended edit is ended and the hand tool made
    // current before the window is torn down.
    tool->editing = nullptr;
    Use(QStringLiteral("Hand"));
}

}  // namespace
}  // namespace annottest
