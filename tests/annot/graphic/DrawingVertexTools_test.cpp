// The vertex tools (polygon, polyline, cloud) and the pencil in the
// reader's window, with their handlers: collection by clicks, finishing by
// a double click, strokes joined by the annotation clock, undo of a
// continued stroke, the pencil's safety across undo, deletion and
// documents, vertex drags, moves and scaling.
#include <gtest/gtest.h>

#include <clocale>

#include <QApplication>
#include <QFile>
#include <QTest>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/CQD_CloudyToolHandler.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/CQD_Pencil_ToolHandler.h"
#include "annot/graphic/CQD_PolygonToolHandler.h"
#include "annot/graphic/DrawingGeometry.h"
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
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

class VertexToolsTest : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        m_now = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0));
        SetAnnotClock([this] { return m_now; });
    }
    size_t Count() { return PageView(0)->GetAnnotObjects().size(); }
    IQD_Annot* Last() { return PageView(0)->GetAnnotObjects().back(); }
    static CQD_Graphic_BaseAnnot* G(IQD_Annot* annot) { return dynamic_cast<CQD_Graphic_BaseAnnot*>(annot); }
    static XK::CPathObject* FirstPath(IQD_Annot* annot) {
        XK::CPageBlockObject* block = annot->GetAppearance();
        XK::CGraphicObject* first = block && block->GetObjectCount() ? block->GetObject(0) : nullptr;
        return first && first->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(first) : nullptr;
    }
    bool Hits(IQD_Annot* annot, const QPoint& at) {
        IQD_AnnotHandler* handler = Manager()->FindHandler(QString::fromStdWString(annot->GetSubtype()));
        return handler && handler->HitTest(PageView(0), annot, at);
    }
    void Stroke(const std::vector<QPoint>& points) {
        Press(points.front());
        for (size_t i = 1; i < points.size(); ++i) Move(points[i]);
        Release(points.back());
        Paint();
    }
    void Later(int seconds) { m_now = m_now.addSecs(seconds); }
    int Subpaths(IQD_Annot* annot) {
        int moves = 0;
        for (const XK::CPathPoint& p : FirstPath(annot)->GetPathData()->GetPoints()) moves += p.type == XK::kPathMoveTo;
        return moves;
    }
    QDateTime m_now;
};

TEST_F(VertexToolsTest, PolygonAndPolylineCollectAndFinish) {
    for (const char* name : {"Polygon", "PolyLine"}) {
        SCOPED_TRACE(name);
        const bool polygon = std::string(name) == "Polygon";
        Use(QString::fromLatin1(name));
        auto* tool = dynamic_cast<CQD_PolygonToolHandler*>(Tool(name));
        ASSERT_NE(tool, nullptr);
        const float y = polygon ? 20 : 70;
        const QPoint a = At(20, y), b = At(60, y + 5), c = At(40, y + 30);
        const size_t before = Count();
        Click(a);
        Click(b);
        DoubleClick(c);
        ASSERT_EQ(Count(), before + 1);
        IQD_Annot* annot = Last();
        EXPECT_EQ(annot->GetSubtype(), QString::fromLatin1(name).toStdWString());
        EXPECT_TRUE(annot->IsSelected());
        const std::vector<XK::CPathPoint> points = PagePoints(annot);
        ASSERT_EQ(points.size(), polygon ? 4u : 3u);
        const QPointF pc = PageView(0)->DevicePointToPage(c.x(), c.y());
        EXPECT_NEAR(points[2].x, pc.x(), 1e-3);
        EXPECT_EQ(points[0].type, XK::kPathMoveTo);
        if (polygon) {
            EXPECT_EQ(points[3].type, XK::kPathClose);
            EXPECT_EQ(points[3].x, points[0].x);
        }
        EXPECT_FALSE(tool->IsCollecting());
        // Two vertices and a double click: nothing, the tool idle.
        Click(At(100, 20));
        DoubleClick(At(120, 30));
        EXPECT_EQ(Count(), before + 1);
        EXPECT_FALSE(tool->IsCollecting());
        // One pixel clicked twice is one vertex; clicks past the page edge
        // add its clamped point once.
        Click(At(100, 40));
        Click(At(100, 40));
        EXPECT_EQ(tool->Vertices().size(), 1u);
        // (Presses off the pages do not reach the tool: sent to it here.)
        const QRect page = PageDeviceRect(PageView(0));
        tool->OnLButtonDown(PageView(0), QPoint(page.left() + 30, page.top() - 8));
        tool->OnLButtonDown(PageView(0), QPoint(page.left() + 30, page.top() - 6));
        EXPECT_EQ(tool->Vertices().size(), 2u);
        EXPECT_EQ(tool->Vertices().back(), QPoint(page.left() + 30, page.top()));
        // A right button release abandons without a trace.
        Click(At(120, 60), {}, Qt::RightButton);
        EXPECT_TRUE(tool->Vertices().empty());
        EXPECT_FALSE(tool->IsCollecting());
        EXPECT_EQ(Count(), before + 1);
    }
}

TEST_F(VertexToolsTest, CloudCollectsUntilThreeVertices) {
    Style(QStringLiteral("Cloudy"), 0.5f, false);
    Use(QStringLiteral("Cloudy"));
    auto* tool = dynamic_cast<CQD_CloudyToolHandler*>(Tool("Cloudy"));
    ASSERT_NE(tool, nullptr);
    const size_t before = Count();
    const QPoint a = At(30, 30), b = At(80, 35), c = At(50, 70);
    Click(a);
    Move(a + QPoint(30, 10));
    Paint();
    // The rubber cloud shows around the vertex and the pointer.
    DoubleClick(b);
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(tool->IsCollecting());
    EXPECT_EQ(tool->Vertices().size(), 2u);
    DoubleClick(c);
    ASSERT_EQ(Count(), before + 1);
    IQD_Annot* cloud = Last();
    EXPECT_EQ(cloud->GetSubtype(), L"Cloudy");
    const std::vector<QPointF> vertices = ParseVerticesText(cloud->GetXKAnnot()->GetVertices());
    ASSERT_GE(vertices.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QPoint d = (i == 0 ? a : i == 1 ? b : c);
        const QPointF p = PageView(0)->DevicePointToPage(d.x(), d.y());
        EXPECT_NEAR(vertices[static_cast<size_t>(i)].x(), p.x(), 1e-4);
        EXPECT_NEAR(vertices[static_cast<size_t>(i)].y(), p.y(), 1e-4);
    }
    // Two arcs per sample: 8 samples per vertex, each a forward arc of one
    // piece at least and a backward one of one piece.
    int curves = 0;
    for (const XK::CPathPoint& p : FirstPath(cloud)->GetPathData()->GetPoints()) curves += p.type == XK::kPathBezierTo;
    EXPECT_GE(curves, 2 * 8 * 3);
    EXPECT_EQ(FirstPath(cloud)->GetPathData()->GetPoints().back().type, XK::kPathClose);
    // Inside hits, well outside does not.
    EXPECT_TRUE(Hits(cloud, At(50, 45)));
    EXPECT_FALSE(Hits(cloud, At(120, 45)));
    // Undo and redo.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Count(), before);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(Count(), before + 1);
}

// A drawing tool keeps the page view of its last drawing while another
// tool is current; closing that document drops it, so the tool chosen again
// over the next document follows the pointer and draws there.
TEST_F(VertexToolsTest, DrawingToolsForgetTheViewOfAClosedDocument) {
    enum class Gesture { kDrag, kClicks, kClick };
    const struct {
        const char* tool;
        Gesture gesture;
    } rows[] = {{"Rectangle", Gesture::kDrag}, {"Ellipse", Gesture::kDrag},  {"Line", Gesture::kDrag},
                {"Arrow", Gesture::kDrag},     {"Cloudy", Gesture::kClicks}, {"TextBox", Gesture::kDrag},
                {"CalloutBox", Gesture::kDrag}, {"Link", Gesture::kClick}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tool);
        auto draw = [&] {
            if (row.gesture == Gesture::kClicks) {
                Click(At(30, 30));
                Click(At(80, 35));
                DoubleClick(At(50, 70));
            } else if (row.gesture == Gesture::kClick) {
                Click(At(30, 30));
            } else {
                Stroke({At(30, 30), At(50, 45), At(80, 70)});
            }
            Use(QStringLiteral("Hand"));
        };
        m_window->CloseAllChildFrames();
        ASSERT_TRUE(Open(SampleFile("text.ofd")));
        Use(QLatin1String(row.tool));
        draw();
        const size_t made = Count();
        m_window->CloseAllChildFrames();
        ASSERT_TRUE(Open(SampleFile("text.ofd")));
        Use(QLatin1String(row.tool));
        Move(At(40, 40));
        Release(At(40, 40));
        Paint();
        draw();
        EXPECT_EQ(Count(), made);
    }
}

TEST_F(VertexToolsTest, CloudVerticesSurviveEveryWriterUnderAGermanLocale) {
    Use(QStringLiteral("Cloudy"));
    Click(At(30, 30));
    Click(At(80, 35));
    DoubleClick(At(50, 70));
    IQD_Annot* cloud = Last();
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    CQD_Graphic_BaseAnnot* g = G(cloud);
    g->LoadWorkingPath();
    const std::vector<XK::CPathPoint> before = g->GetWorkingPath()->GetPoints();
    g->UpdateAppearance();
    g->LoadWorkingPath();
    EXPECT_EQ(g->GetWorkingPath()->GetPointCount(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(g->GetWorkingPath()->GetPoint(i)->x, before[i].x, 1e-3);
    g->Translate(1.5f, -2.25f);
    g->LoadWorkingPath();
    EXPECT_NEAR(g->GetWorkingPath()->GetPoint(0)->x, before[0].x + 1.5f, 1e-4);
    EXPECT_NEAR(g->GetWorkingPath()->GetPoint(0)->y, before[0].y - 2.25f, 1e-4);
    g->StoreVerticesFromWorkingPath();
    const std::wstring text = cloud->GetXKAnnot()->GetVertices();
    EXPECT_EQ(text.find(L','), std::wstring::npos);
    g->LoadWorkingPath();
    EXPECT_NEAR(g->GetWorkingPath()->GetPoint(1)->x, before[1].x + 1.5f, 1e-4);
    std::setlocale(LC_NUMERIC, restore.c_str());
}

TEST_F(VertexToolsTest, PencilStrokesJoinByTheClock) {
    Style(QStringLiteral("Pencil"), 0.6f, false);
    Use(QStringLiteral("Pencil"));
    auto* tool = dynamic_cast<CQD_Pencil_ToolHandler*>(Tool("Pencil"));
    ASSERT_NE(tool, nullptr);
    const size_t before = Count();
    // A click leaves a dot: a second point 0.02 mm right and below.
    Click(At(30, 30));
    ASSERT_EQ(Count(), before + 1);
    IQD_Annot* pencil = Last();
    EXPECT_FALSE(pencil->IsSelected());
    EXPECT_NE(Document()->GetCurrentAnnot(), pencil);
    std::vector<XK::CPathPoint> points = PagePoints(pencil);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[1].x - points[0].x, 0.02, 1e-4);
    EXPECT_NEAR(points[1].y - points[0].y, 0.02, 1e-4);
    EXPECT_EQ(FirstPath(pencil)->GetCap(false), 1);
    EXPECT_EQ(FirstPath(pencil)->GetJoin(false), 1);
    // Within the next second on the same page: the same annotation. A far
    // stroke grows the Boundary and leaves the first where it was.
    const std::string xmlBefore = AnnotXml(pencil->GetXKAnnot());
    const XK::CFX_RectF firstBox = pencil->GetBoundary();
    Later(1);
    Stroke({At(100, 80), At(105, 82), At(110, 90)});
    ASSERT_EQ(Count(), before + 1);
    EXPECT_EQ(Subpaths(pencil), 2);
    points = PagePoints(pencil);
    EXPECT_NEAR(points[0].x, PagePoint(0, At(30, 30)).x(), 1e-3);
    EXPECT_NEAR(points[0].y, PagePoint(0, At(30, 30)).y(), 1e-3);
    EXPECT_GT(pencil->GetBoundary().right(), firstBox.right() + 60);
    EXPECT_NEAR(pencil->GetBoundary().left, firstBox.left, 1e-3);
    // One undo removes the second stroke only, back to the exact XML.
    ASSERT_TRUE(Undo()->Undo(Document()));
    IQD_Annot* again = PageView(0)->FindAnnotObject(pencil->GetXKAnnot());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AnnotXml(again->GetXKAnnot()), xmlBefore);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(Subpaths(again), 2);
    // Two seconds later: a new annotation.
    Later(2);
    Stroke({At(40, 100), At(50, 100)});
    EXPECT_EQ(Count(), before + 2);
    // Within a second again, but after leaving the tool: new.
    Use(QStringLiteral("Pencil"));
    Stroke({At(40, 110), At(50, 110)});
    EXPECT_EQ(Count(), before + 3);
    // Points dragged off the page are dropped.
    const QRect page = PageDeviceRect(PageView(0));
    Later(5);
    Stroke({QPoint(page.left() + 20, page.top() + 20), QPoint(page.left() + 20, page.top() - 30),
            QPoint(page.left() + 40, page.top() + 20)});
    EXPECT_EQ(PagePoints(Last()).size(), 2u);
}

TEST_F(VertexToolsTest, PencilNeverWritesIntoAGoneAnnotation) {
    Use(QStringLiteral("Pencil"));
    const size_t before = Count();
    Stroke({At(30, 30), At(40, 35)});
    ASSERT_EQ(Count(), before + 1);
    // Undo the creation, then stroke again within the second.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Count(), before);
    Stroke({At(30, 50), At(40, 55)});
    ASSERT_EQ(Count(), before + 1);
    EXPECT_EQ(Subpaths(Last()), 1);
    // Delete it with the Delete key (through the hand tool), then stroke.
    IQD_Annot* pencil = Last();
    Use(QStringLiteral("Hand"));
    Click(At(35, 52));
    ASSERT_EQ(Document()->GetCurrentAnnot(), pencil);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Count(), before);
    m_provider->SetCurrentTool(QStringLiteral("Pencil"));
    auto* tool = dynamic_cast<CQD_Pencil_ToolHandler*>(Tool("Pencil"));
    Stroke({At(30, 70), At(40, 75)});
    ASSERT_EQ(Count(), before + 1);
    // A deletion while the tool stays current drops its annotation too.
    IQD_Annot* current = tool->CurrentAnnot();
    ASSERT_EQ(current, Last());
    Manager()->DeleteAnnot(current);
    EXPECT_EQ(tool->CurrentAnnot(), nullptr);
    Stroke({At(30, 90), At(40, 95)});
    ASSERT_EQ(Count(), before + 1);
    EXPECT_EQ(Subpaths(Last()), 1);
    // The same page index in another document: a new annotation there.
    CQD_OFD_Document* first = Document();
    const QString copy = TempPath(QStringLiteral("second.ofd"));
    ASSERT_TRUE(QFile::copy(SampleFile("text.ofd"), copy));
    ASSERT_NE(tool->CurrentAnnot(), nullptr);
    ASSERT_TRUE(Open(copy));
    ASSERT_NE(Document(), first);
    // The window selected the hand tool: the pencil is driven directly, its
    // last stroke still within the second and on page 0.
    ASSERT_TRUE(tool->OnLButtonDown(PageView(0), At(30, 30)));
    tool->OnMouseMove(PageView(0), At(40, 35));
    tool->OnLButtonUp(PageView(0), At(40, 35));
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Subpaths(Last()), 1);
}

TEST_F(VertexToolsTest, VertexHandlers) {
    Style(QStringLiteral("Polygon"), 0.5f, false);
    Use(QStringLiteral("Polygon"));
    const QPoint a = At(20, 20), b = At(60, 20), c = At(60, 60), d = At(30, 45);
    Click(a);
    Click(b);
    Click(c);
    DoubleClick(d);
    IQD_Annot* polygon = Last();
    ASSERT_EQ(PagePoints(polygon).size(), 5u);
    Use(QStringLiteral("Hand"));
    // Not inside; on the prolongation of the side C-D past D, inside the
    // box.
    EXPECT_FALSE(Hits(polygon, At(45, 30)));
    EXPECT_TRUE(Hits(polygon, At(24, 42)));
    // Drag the first vertex: it and its close record move, the sides follow.
    Click(At(40, 20.1f));
    ASSERT_TRUE(polygon->IsSelected());
    Move(a);
    Drag(a, a + QPoint(-10, 10));
    std::vector<XK::CPathPoint> points = PagePoints(polygon);
    ASSERT_EQ(points.size(), 5u);
    const QPointF moved = PageView(0)->DevicePointToPage(a.x() - 10, a.y() + 10);
    EXPECT_NEAR(points[0].x, moved.x(), 1e-3);
    EXPECT_NEAR(points[4].x, moved.x(), 1e-3);
    EXPECT_NEAR(points[4].y, moved.y(), 1e-3);
    EXPECT_NEAR(points[1].x, PagePoint(0, b).x(), 1e-3);
    // Undo, redo, and the next edit starts from the redone shape.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_NEAR(PagePoints(polygon)[0].x, PagePoint(0, a).x(), 1e-3);
    ASSERT_TRUE(Undo()->Redo(Document()));
    Move(b);
    Drag(b, b + QPoint(8, 0));
    points = PagePoints(polygon);
    EXPECT_NEAR(points[0].x, moved.x(), 1e-3);
    EXPECT_NEAR(points[1].x, PagePoint(0, b + QPoint(8, 0)).x(), 1e-3);
    // A move of the whole polygon by the page distance of the offset.
    const XK::CFX_RectF box = polygon->GetBoundary();
    const QPoint grab = (PageView(0)->PagePointToDevice(points[1].x, points[1].y).toPoint() +
                         PageView(0)->PagePointToDevice(points[2].x, points[2].y).toPoint()) / 2;
    Move(grab);
    Drag(grab, grab + QPoint(20, 10));
    const QPointF delta = PagePoint(0, QPoint(20, 10)) - PagePoint(0, QPoint(0, 0));
    EXPECT_NEAR(polygon->GetBoundary().left, box.left + delta.x(), 1e-3);

    // The cloud: its Vertices and outline follow a vertex drag and a move.
    Use(QStringLiteral("Cloudy"));
    const QPoint ca = At(90, 20), cb = At(130, 25), cc = At(110, 60);
    Click(ca);
    Click(cb);
    DoubleClick(cc);
    IQD_Annot* cloud = Last();
    ASSERT_EQ(cloud->GetSubtype(), L"Cloudy");
    Use(QStringLiteral("Hand"));
    Click(At(110, 40));
    ASSERT_TRUE(cloud->IsSelected());
    const std::vector<XK::CPathPoint> outline = PagePoints(cloud);
    Move(ca);
    Drag(ca, ca + QPoint(-12, -6));
    std::vector<QPointF> vertices = ParseVerticesText(cloud->GetXKAnnot()->GetVertices());
    ASSERT_GE(vertices.size(), 4u);
    const QPointF va = PageView(0)->DevicePointToPage(ca.x() - 12, ca.y() - 6);
    EXPECT_NEAR(vertices[0].x(), va.x(), 1e-3);
    EXPECT_NEAR(vertices.back().x(), va.x(), 1e-3);
    EXPECT_NE(PagePoints(cloud), outline);
    const XK::CFX_RectF cloudBox = cloud->GetBoundary();
    Move(At(110, 40));
    Drag(At(110, 40), At(110, 40) + QPoint(10, 20));
    const QPointF cd = PagePoint(0, QPoint(10, 20)) - PagePoint(0, QPoint(0, 0));
    EXPECT_NEAR(cloud->GetBoundary().left, cloudBox.left + cd.x(), 1e-3);
    vertices = ParseVerticesText(cloud->GetXKAnnot()->GetVertices());
    EXPECT_NEAR(vertices[0].x(), va.x() + cd.x(), 1e-3);

    // The pencil: hit near a segment, moved, scaled by a handle.
    Use(QStringLiteral("Pencil"));
    Stroke({At(20, 100), At(40, 110), At(60, 100)});
    IQD_Annot* pencil = Last();
    Use(QStringLiteral("Hand"));
    EXPECT_TRUE(Hits(pencil, At(30, 105)));
    EXPECT_FALSE(Hits(pencil, At(30, 125)));
    Click(At(30, 105));
    ASSERT_TRUE(pencil->IsSelected());
    const XK::CFX_RectF pbox = pencil->GetBoundary();
    Move(At(30, 105));
    Drag(At(30, 105), At(30, 105) + QPoint(10, 10));
    const QPointF pd = PagePoint(0, QPoint(10, 10)) - PagePoint(0, QPoint(0, 0));
    EXPECT_NEAR(pencil->GetBoundary().left, pbox.left + pd.x(), 1e-3);
    // The right edge handle doubles the width.
    XK::CFX_RectF grown;
    G(pencil)->GetAppearanceBox(grown);
    const float half = G(pencil)->GetFirstLineWidth() / 2;
    const QRect r = PageBoxToDevice(PageView(0), GrowBox(grown, half));
    const QPoint handle(r.right(), (r.top() + r.bottom()) / 2);
    const std::vector<XK::CPathPoint> strokeBefore = PagePoints(pencil);
    Move(handle);
    Drag(handle, handle + QPoint(r.width(), 0));
    const std::vector<XK::CPathPoint> scaled = PagePoints(pencil);
    ASSERT_EQ(scaled.size(), strokeBefore.size());
    EXPECT_GT(scaled[2].x - scaled[0].x, 1.5f * (strokeBefore[2].x - strokeBefore[0].x));
    EXPECT_NEAR(scaled[1].y, strokeBefore[1].y, 1e-3);
}

}  // namespace
}  // namespace annottest
