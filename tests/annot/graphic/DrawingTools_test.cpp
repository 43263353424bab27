// The drawing tools and their handlers in the reader's window, on a copy of
// the generated text page at 100 %: annotations made by dragging, their rubber
// bands on screen, thresholds, Shift, the page edge, saving, reopening and
// drawing, undo and redo, hit tests, hover cursors, moves, resizes and
// re-pointing through the handler manager, a turned page and documents
// that forbid annotations.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/graphic/CQD_ArrowToolHandler.h"
#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/CQD_LineAnnotHandler.h"
#include "annot/graphic/CQD_LineToolHandler.h"
#include "annot/graphic/CQD_RectangleToolHandler.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

using DrawingToolsTest = DrawingWindow;

// One row of the table in the first test. The tool name is also looked up as the style and
// compared with the Subtype, so it must match both exactly.
struct Expected {
    const char* tool;
    bool filled;
};

// Each row drags out one annotation, checks its appearance and Boundary, saves and rereads it,
// then undoes and redoes it. The redo leaves the annotation on the page, so the count taken at the
// start of a row grows by one each time.
TEST_F(DrawingToolsTest, EachToolCreatesSavesDrawsAndUndoes) {
    // Rows start at 32, 54, 76, 98 and 120 mm and are 15 mm high. With the 4 mm margin checked
    // below, a rectangle from 32 to 47 ends at about 51, just short of the next press at 54.
    float top = 10;
    for (const Expected& row : {Expected{"Rectangle", false}, Expected{"Rectangle", true}, Expected{"Ellipse", false},
                                Expected{"Line", false}, Expected{"Arrow", false}}) {
        // Each row below the last: a press on an annotation goes to it.
        top += 22;
        SCOPED_TRACE(std::string(row.tool) + (row.filled ? " filled" : ""));
        const QString tool = QString::fromLatin1(row.tool);
        // The style has to be set before the drag, since the pixel checks further down expect its
        // red stroke and, for the filled row, its blue fill.
        Style(tool, 1.0f, row.filled);
        Use(tool);
        const size_t before = PageView(0)->GetAnnotObjects().size();
        const QPoint from = At(30, top), to = At(70, top + 15);
        Drag(from, to);
        ASSERT_EQ(PageView(0)->GetAnnotObjects().size(), before + 1);
        IQD_Annot* annot = PageView(0)->GetAnnotObjects().back();
        EXPECT_EQ(annot->GetSubtype(), tool.toStdWString());
        EXPECT_EQ(annot->GetType(), 1);
        // A finished drag also makes the new annotation current and selected.
        EXPECT_EQ(Document()->GetCurrentAnnot(), annot);
        EXPECT_TRUE(annot->IsSelected());
        // The appearance in page millimetres, and the Boundary around it.
        const std::vector<XK::CPathPoint> points = PagePoints(annot);
        // The rectangle covers both end pixels, so it is one pixel wider and higher than the
        // distance between the two points below. Rectangle and ellipse follow this box; line and
        // arrow follow the bare points. All are computed back from the device pixels, because At
        // yields whole pixels and the millimetres passed to it would miss the 1e-3 tolerance.
        const XK::CFX_RectF box = PageView(0)->DeviceRectToPage(from.x(), from.y(), to.x(), to.y());
        const QPointF a = PageView(0)->DevicePointToPage(from.x(), from.y());
        const QPointF b = PageView(0)->DevicePointToPage(to.x(), to.y());
        std::vector<XK::CPathPoint> want;
        if (tool == "Rectangle") {
            // Five records: the four corners clockwise from the top left, then the first corner
            // again with a type of its own.
            want = {{box.left, box.top, 2}, {box.right(), box.top, 3}, {box.right(), box.bottom(), 3},
                    {box.left, box.bottom(), 3}, {box.left, box.top, 7}};
        } else if (tool == "Ellipse") {
            // Only the start is compared by position, the left end of the ellipse at half height.
            // The rest is covered by the record count and the Boundary.
            want = {{box.left, box.top + box.height / 2, 2}};
        } else {
            // The ends keep the order of the drag, press point first, and are not sorted into left
            // and right.
            want = {{float(a.x()), float(a.y()), 2}, {float(b.x()), float(b.y()), 3}};
        }
        // Must stop the test on failure, as the loop below indexes points by the length of want.
        ASSERT_GE(points.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(points[i].x, want[i].x, 1e-3) << i;
            EXPECT_NEAR(points[i].y, want[i].y, 1e-3) << i;
            EXPECT_EQ(points[i].type, want[i].type) << i;
        }
        if (tool == "Ellipse") {
            // One start point and four curves of three points each: 1 + 4 × 3 = 13.
            EXPECT_EQ(points.size(), 13u);
        }
        if (tool == "Arrow") {
            // The two shaft ends compared above and three more records.
            EXPECT_EQ(points.size(), 5u);
        }
        // The extent runs over every record, so the arrow's extra points and the ellipse's curve
        // points count towards the Boundary too.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const XK::CPathPoint& p : points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const XK::CFX_RectF boundary = annot->GetBoundary();
        // The Boundary lies 4 mm outside the points on each side, hence 8 mm more in width and
        // height: an extent of 40 × 15 mm gives 48 × 23 mm.
        EXPECT_NEAR(boundary.left, minX - 4, 1e-3);
        EXPECT_NEAR(boundary.top, minY - 4, 1e-3);
        EXPECT_NEAR(boundary.width, maxX - minX + 8, 1e-3);
        EXPECT_NEAR(boundary.height, maxY - minY + 8, 1e-3);

        // Saved and read again: the same record, drawn in its colours.
        const uint32_t id = annot->GetXKAnnot()->GetID();
        std::unique_ptr<XK::CParser> parser = SaveAndReopen(QStringLiteral("created.ofd"));
        // A failed reopening leaves a null document, so one assertion covers both failures.
        XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        ASSERT_NE(reread, nullptr);
        XK::CAnnot* saved = FindAnnot(reread, 0, id);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->GetSubtype(), tool.toStdWString());
        float x, y, w, h;
        saved->GetBoundary(x, y, w, h);
        EXPECT_NEAR(x, boundary.left, 1e-3);
        EXPECT_NEAR(w, boundary.width, 1e-3);
        // The scale must equal the one given to Pixel, or page points would be looked up at the
        // wrong place in the picture.
        const QImage picture = RenderPage(reread, 0, 4.0f);
        // The stroke's middle: the top edge of the box for the rectangle
        // and the ellipse, the middle of the line otherwise.
        const QPointF stroke = tool == "Line" || tool == "Arrow" ? (a + b) / 2
                                                                 : QPointF(box.left + box.width / 2, box.top);
        EXPECT_TRUE(IsColour(Pixel(picture, reread, stroke, 4.0f), QColor(255, 0, 0)))
            << Pixel(picture, reread, stroke, 4.0f).name().toStdString();
        const QColor inside = Pixel(picture, reread, QPointF(box.left + box.width / 2, box.top + box.height / 2), 4.0f);
        if (row.filled) {
            EXPECT_TRUE(IsColour(inside, QColor(0, 0, 255))) << inside.name().toStdString();
        }
        if (tool == "Rectangle" && !row.filled) {
            EXPECT_FALSE(IsColour(inside, QColor(255, 0, 0)));
        }

        // Undo removes it; redo brings the same ID back.
        ASSERT_TRUE(Undo()->Undo(Document()));
        // Both the record in the document and the object list of the page view are checked, as
        // undo and redo have to keep the two in step.
        EXPECT_EQ(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
        EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), before);
        ASSERT_TRUE(Undo()->Redo(Document()));
        EXPECT_NE(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
        EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), before + 1);
    }
}

TEST_F(DrawingToolsTest, RubberBandsShowInTheStylesPen) {
    for (const char* name : {"Rectangle", "Ellipse", "Line", "Arrow"}) {
        SCOPED_TRACE(name);
        const QString tool = QString::fromLatin1(name);
        Style(tool, 1.0f, false);
        Use(tool);
        const QPoint from = At(30, 100), to = At(70, 120);
        Press(from);
        // Multiplying before dividing makes the eighth step land exactly on the end. Dividing
        // first would round: 151 / 8 gives 19, and 19 × 8 is 152.
        for (int i = 1; i <= 8; ++i) Move(from + (to - from) * i / 8);
        Paint();
        // The screen is taken before the release, while the drag is still open.
        const QImage screen = View()->grab().toImage();
        // A point on the band: the top edge's middle, the ellipse's top, or
        // the line's middle.
        const QPoint probe = name == std::string("Line") || name == std::string("Arrow")
                                 ? (from + to) / 2
                                 : QPoint((from.x() + to.x()) / 2, from.y());
        EXPECT_TRUE(NearColour(screen, probe, QColor(255, 0, 0), 1)) << probe.x() << "," << probe.y();
        Release(to);
        Paint();
    }
}

// Rectangle, line and arrow need a drag of 3 pixels along one axis, whichever it is. The ellipse
// is measured in page millimetres instead and needs about 2 mm both ways.
TEST_F(DrawingToolsTest, SizeThresholds) {
    struct Case {
        const char* tool;
        QPoint delta;
        bool created;
    } cases[] = {
        {"Rectangle", {2, 0}, false}, {"Rectangle", {3, 0}, true}, {"Line", {2, 0}, false},
        {"Line", {3, 0}, true},       {"Arrow", {0, 2}, false},    {"Arrow", {0, 3}, true},
        {"Arrow", {8, 0}, true},      {"Ellipse", {9, 7}, true},   {"Ellipse", {6, 7}, false},
        {"Ellipse", {9, 6}, false},   {"Ellipse", {7, 7}, true},
    };
    // The first press is at 22 mm and each later one 12 mm further. The widest ellipse, 2.6 mm
    // plus its 4 mm margin, ends well before the next press.
    float left = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(c.delta.x()) + "," + std::to_string(c.delta.y()));
        Use(QString::fromLatin1(c.tool));
        const size_t before = PageView(0)->GetAnnotObjects().size();
        // Apart from the rows before: a press on an annotation goes to it.
        left += 12;
        const QPoint from = At(left, 100);
        Drag(from, from + c.delta);
        ASSERT_EQ(PageView(0)->GetAnnotObjects().size(), before + (c.created ? 1 : 0));
        // Without a new annotation, the last object would belong to an earlier case.
        if (!c.created) continue;
        IQD_Annot* annot = PageView(0)->GetAnnotObjects().back();
        if (std::string(c.tool) == "Rectangle") {
            // 4 × 1 pixels of page.
            const XK::CFX_RectF box = PageView(0)->DeviceRectToPage(from.x(), from.y(), from.x() + 3, from.y());
            // The only rectangle created here is the 3,0 drag. It counts as 4 pixels by 1, about
            // 1.06 × 0.26 mm, so even a flat drag has a height before the margin is added.
            EXPECT_NEAR(annot->GetBoundary().width, box.width + 8, 1e-3);
            EXPECT_NEAR(annot->GetBoundary().height, box.height + 8, 1e-3);
        }
        if (std::string(c.tool) == "Ellipse") {
            // A QRect built from two corners includes both, so a delta of 9 spans 10 pixels, and
            // right() is the end pixel itself.
            const QRect r(from, from + c.delta);
            const XK::CFX_RectF box = PageView(0)->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom());
            EXPECT_GT(box.width, 2.0f);
            EXPECT_GE(box.height, 2.0f);
        }
    }
    // Widths and heights in millimetres for the ellipse rows above: 10 × 8
    // pixels is 2.6 × 2.1 mm, 7 pixels 1.85 mm.
    const XK::CFX_RectF seven = PageView(0)->DeviceRectToPage(0, 0, 6, 6);
    // Ties the table to the zoom: the rejected ellipses are 7 pixels on one side, which is below 2
    // mm only at this scale.
    EXPECT_LT(seven.width, 2.0f);
}

TEST_F(DrawingToolsTest, ShiftSquaresAndSnaps) {
    Use("Rectangle");
    auto* rectangle = dynamic_cast<CQD_RectangleToolHandler*>(Tool("Rectangle"));
    ASSERT_NE(rectangle, nullptr);
    const QPoint p = At(60, 120);
    Press(p, Qt::ShiftModifier);
    ShiftMove(p + QPoint(10, -30));
    // The pointer is 10 right and 30 up. The shorter side sets the square, counted with both end
    // pixels as 11, and the upward direction is kept.
    EXPECT_EQ(rectangle->Current(), p + QPoint(11, -11));
    // Back at the start the drag is under the threshold, so nothing is left at p, where the line
    // and the arrow are pressed next.
    ShiftMove(p);
    Release(p, Qt::ShiftModifier);

    for (const char* name : {"Line", "Arrow"}) {
        SCOPED_TRACE(name);
        Use(QString::fromLatin1(name));
        // The cast holds for the arrow as well, so End can be read from both tools.
        auto* line = dynamic_cast<CQD_LineToolHandler*>(Tool(name));
        ASSERT_NE(line, nullptr);
        // Directions snap to steps of 45 degrees, changing over at 22.5, and the length is kept
        // and truncated. For 10,5 the length is 11.18, and 11.18 × cos 45° = 7.9 gives 7,7; for
        // 10,4 it is 10.77, giving 10,0.
        struct Case {
            QPoint delta, want;
        } cases[] = {
            {{10, 4}, {10, 0}},   // 21.8 degrees
            {{10, 5}, {7, 7}},    // 26.6 degrees
            {{2, 1}, {2, 1}},     // too short to snap
            {{-4, 20}, {0, 20}},  // straight down
        };
        for (const Case& c : cases) {
            Press(p, Qt::ShiftModifier);
            ShiftMove(p + c.delta);
            EXPECT_EQ(line->End(), p + c.want) << c.delta.x() << "," << c.delta.y();
            // Back onto the start: the release makes nothing that a later
            // press would land on.
            ShiftMove(p);
            Release(p, Qt::ShiftModifier);
        }
        // A snapped end past the page's top stops on the edge, on the
        // snapped direction: from (x, top + 5) at -45 degrees, the line's
        // end (x + 7, top - 3) (the sum truncated) crosses the top at
        // x + 4.375, the arrow's (x + 7, top - 2) at x + 5.
        const QRect page = PageDeviceRect(PageView(0));
        const QPoint start(page.left() + 200, page.top() + 5);
        Use(QString::fromLatin1(name));
        Press(start, Qt::ShiftModifier);
        ShiftMove(QPoint(start.x() + 10, page.top()));
        // The top edge is 5 pixels above the start. The line rises 8 over 7 columns, 5 / 8 × 7 =
        // 4.375, truncated to 4; the arrow rises 7 over 7, which gives 5.
        EXPECT_EQ(line->End(), QPoint(start.x() + (name == std::string("Line") ? 4 : 5), page.top()));
        ShiftMove(start);
        Release(start, Qt::ShiftModifier);
    }
    Use("Rectangle");
}

TEST_F(DrawingToolsTest, DragsStopAtThePageEdgeAndOnlyTheArrowSwallowsKeys) {
    Use("Rectangle");
    auto* rectangle = dynamic_cast<CQD_RectangleToolHandler*>(Tool("Rectangle"));
    const QRect page = PageDeviceRect(PageView(0));
    const QPoint start = page.topLeft() + QPoint(30, 30);
    Press(start);
    Move(start - QPoint(20, 20));
    Move(page.topLeft() - QPoint(15, 25));
    // Each axis is clamped by itself, which gives the corner. Cutting the drag where it crosses
    // the edge, as for the snapped line, would stop about 5 pixels to the right of it.
    EXPECT_EQ(rectangle->Current(), page.topLeft());
    Release(page.topLeft() - QPoint(15, 25));

    auto* line = Tool("Line");
    auto* arrow = Tool("Arrow");
    Use("Line");
    Press(start);
    Move(start + QPoint(20, 5));
    EXPECT_FALSE(line->OnKeyDown(Qt::Key_A, {}));
    Release(start + QPoint(20, 5));
    Use("Arrow");
    // The arrow is asked before, during and after its drag: it takes the key only between press
    // and release, while the line lets it pass even in mid-drag.
    EXPECT_FALSE(arrow->OnKeyDown(Qt::Key_A, {}));
    Press(start);
    Move(start + QPoint(20, 5));
    EXPECT_TRUE(arrow->OnKeyDown(Qt::Key_A, {}));
    Release(start + QPoint(20, 5));
    EXPECT_FALSE(arrow->OnKeyDown(Qt::Key_A, {}));
}

TEST_F(DrawingToolsTest, NoToolCreatesWithoutAnnotateOrEditPermission) {
    // One permission is denied at a time, on a freshly opened document, so each denial has to be
    // enough alone.
    for (uint32_t denied : {kPermissionAnnot, kPermissionEdit}) {
        ASSERT_TRUE(Open(SampleFile("text.ofd")));
        Document()->RestrictPermissions(denied);
        // Cleared after the restriction, so that the check at the end of the round sees only what
        // the tools did.
        Document()->SetModified(false);
        for (const char* name : {"Rectangle", "Ellipse", "Line", "Arrow", "Pencil"}) {
            Use(QString::fromLatin1(name));
            const size_t before = PageView(0)->GetAnnotObjects().size();
            // 40 × 20 mm is far above every size threshold, so a missing annotation cannot be put
            // down to a short drag.
            Drag(At(30, 40), At(70, 60));
            EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), before) << name << " " << denied;
        }
        for (const char* name : {"Polygon", "PolyLine", "Cloudy"}) {
            Use(QString::fromLatin1(name));
            const size_t before = PageView(0)->GetAnnotObjects().size();
            Click(At(30, 40));
            Click(At(70, 45));
            // Two clicks and a double click give three vertices, enough for each of these tools to
            // finish a shape when it is allowed to.
            DoubleClick(At(50, 70));
            EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), before) << name << " " << denied;
        }
        EXPECT_FALSE(Document()->IsModified());
        // The hand tool is chosen while the document is still open, so no drawing tool is current
        // when its window closes and the next round opens the file again.
        Use("Hand");
        m_window->CloseAllChildFrames();
    }
}

}  // namespace
}  // namespace annottest
