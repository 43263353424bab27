// The eraser on pencil strokes (splits, lone points, deletions, what it
// leaves alone, one undo step per drag that undoes cleanly after earlier
// edits) and on soft-pen pictures: the pixels under the drag cleared and
// shown cleared while the button is held, the edit stored as a new picture
// at the release, undone and redone, saved and drawn; a picture rubbed
// clean deleted; turned pages, pictures drawn at another zoom, broken
// picture bytes and stamps.
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QBuffer>
#include <QPaintEvent>
#include <QRegion>

#include "annot/CBA_Undo.h"
#include "annot/graphic/CQD_EraserToolHandler.h"
#include "annot/graphic/CQD_SoftPen_ToolHandler.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/IUndoMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_StampAnnot.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/ImageDecoder.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

// Draws and rubs on page 0 with mouse events, then reads the result from the view's annotation
// objects or from the document. PencilStroke and EraseDown choose their own tool, so a test can
// call them in turn, but the tool of the last call stays current afterwards.
class EraserTest : public DrawingWindow {
protected:
    // A horizontal pencil stroke from (30, y) to (90, y), one point per
    // 5 pixels; its model annotation.
    XK::CAnnot* PencilStroke(float y) {
        Style("Pencil", 0.5f, false);
        Use("Pencil");
        // A stroke can be joined to an annotation already there. Then the count does not grow, and
        // null tells the test that it has no stroke of its own.
        const size_t before = PageView(0)->GetAnnotObjects().size();
        Drag(At(30, y), At(90, y));
        if (PageView(0)->GetAnnotObjects().size() != before + 1) return nullptr;
        return PageView(0)->GetAnnotObjects().back()->GetXKAnnot();
    }
    // An eraser drag straight down through page x.
    void EraseDown(float x, float top, float bottom) {
        Use("Eraser");
        Drag(At(x, top), At(x, bottom));
    }
    // Each move-to starts a subpath, so a stroke cut once in the middle counts 2. An annotation
    // without a path has no records and counts 0.
    static int Subpaths(IQD_Annot* annot) {
        int moves = 0;
        for (const XK::CPathPoint& p : PagePoints(annot)) moves += p.type == XK::kPathMoveTo;
        return moves;
    }
    // Asks the document by ID, because a pointer to the annotation is no use once the eraser may
    // have deleted it.
    bool Exists(uint32_t id) { return FindAnnot(Document()->GetSdkDocument(), 0, id) != nullptr; }
};

// The same view object is read before and after the cut, so a split must change the annotation in
// place rather than put two in its stead. After the undo the object is looked up afresh.
TEST_F(EraserTest, ACrossingSplitsTheStroke) {
    XK::CAnnot* stroke = PencilStroke(60);
    ASSERT_NE(stroke, nullptr);
    IQD_Annot* object = PageView(0)->FindAnnotObject(stroke);
    ASSERT_EQ(Subpaths(object), 1);
    const size_t before = PagePoints(object).size();
    EraseDown(60, 50, 70);
    EXPECT_EQ(Subpaths(object), 2);
    EXPECT_LT(PagePoints(object).size(), before);
    EXPECT_TRUE(Document()->IsModified());
    // One undo step brings the whole stroke back.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Subpaths(PageView(0)->FindAnnotObject(stroke)), 1);
    EXPECT_EQ(PagePoints(PageView(0)->FindAnnotObject(stroke)).size(), before);
}

// The drag starts 2 mm before the stroke and ends 2 mm after it, so both end records come under
// the square. With no record left the annotation goes, and the undo must bring it back under the
// same ID.
TEST_F(EraserTest, AStrokeRubbedOutIsDeleted) {
    XK::CAnnot* stroke = PencilStroke(60);
    ASSERT_NE(stroke, nullptr);
    const uint32_t id = stroke->GetID();
    Use("Eraser");
    // Back and forth along the whole stroke.
    Drag(At(28, 60), At(92, 60));
    EXPECT_FALSE(Exists(id));
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(Exists(id));
}

TEST_F(EraserTest, OtherAnnotationsAndTheRightButtonEraseNothing) {
    XK::CAnnot* stroke = PencilStroke(60);
    ASSERT_NE(stroke, nullptr);
    IQD_Annot* object = PageView(0)->FindAnnotObject(stroke);
    const size_t points = PagePoints(object).size();
    Style("Rectangle", 0.5f, false);
    Use("Rectangle");
    Drag(At(40, 80), At(80, 100));
    const size_t count = PageView(0)->GetAnnotObjects().size();
    Use("Eraser");
    Drag(At(40, 80), At(80, 80));
    EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), count);
    // The right button held over the stroke (its context menu chooses
    // nothing).
    static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([](QMenu*, const QPoint&) -> QAction* {
        return nullptr;
    });
    // The same way down splits a stroke when the left button is held, so the unchanged count is
    // due to the button.
    Press(At(60, 50), {}, Qt::RightButton);
    Move(At(60, 60));
    Move(At(60, 70));
    Release(At(60, 70), {}, Qt::RightButton);
    EXPECT_EQ(PagePoints(object).size(), points);
}

TEST_F(EraserTest, WithoutAnnotatePermissionNothingIsErased) {
    XK::CAnnot* stroke = PencilStroke(60);
    ASSERT_NE(stroke, nullptr);
    const size_t points = PagePoints(PageView(0)->FindAnnotObject(stroke)).size();
    // Restricted after the stroke is drawn, so that there is something to erase.
    Document()->RestrictPermissions(kPermissionAnnot);
    EraseDown(60, 50, 70);
    EXPECT_EQ(PagePoints(PageView(0)->FindAnnotObject(stroke)).size(), points);
}

// A deletion comes between the move and its undo. The first undo must put the annotation back
// under its old ID so that the move's step still has something to act on; the second then takes
// the stroke from about y 80 back to 60.
TEST_F(EraserTest, UndoAfterAMoveAndAnErasure) {
    XK::CAnnot* stroke = PencilStroke(60);
    ASSERT_NE(stroke, nullptr);
    const uint32_t id = stroke->GetID();
    // Moved with the hand tool: a change item of its own.
    Use("Hand");
    IQD_Annot* object = PageView(0)->FindAnnotObject(stroke);
    Click(At(60, 60));
    Drag(At(60, 60), At(60, 80));
    const float moved = PagePoints(PageView(0)->FindAnnotObject(FindAnnot(Document()->GetSdkDocument(), 0, id)))[0].y;
    EXPECT_GT(moved, 70);
    (void)object;
    // Rubbed out, then both steps undone in turn.
    Use("Eraser");
    Drag(At(28, moved), At(92, moved));
    ASSERT_FALSE(Exists(id));
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_TRUE(Exists(id));
    ASSERT_TRUE(Undo()->Undo(Document()));
    XK::CAnnot* back = FindAnnot(Document()->GetSdkDocument(), 0, id);
    ASSERT_NE(back, nullptr);
    // One view pixel is 25.4 / 96 = 0.26 mm, so 1 mm leaves room for mouse positions in whole
    // pixels.
    EXPECT_NEAR(PagePoints(PageView(0)->FindAnnotObject(back))[0].y, 60, 1.0);
}

TEST_F(EraserTest, ALonePointLeftBetweenTwoErasuresGoes) {
    XK::CAnnot* stroke = PencilStroke(60);
    ASSERT_NE(stroke, nullptr);
    IQD_Annot* object = PageView(0)->FindAnnotObject(stroke);
    const std::vector<XK::CPathPoint> points = PagePoints(object);
    ASSERT_GT(points.size(), 8u);
    // A record in the middle: the first square ends just before it, the
    // second starts just after it.
    const XK::CPathPoint lone = points[points.size() / 2];
    // The engine tests a record by its truncated pixel, so the clicks are measured from that
    // pixel.
    const QPointF at = PageView(0)->PagePointToDevice(lone.x, lone.y);
    const QPoint device(static_cast<int>(at.x()), static_cast<int>(at.y()));
    Use("Eraser");
    // The square reaches 12 pixels from its centre. Set 13 away, it spares this record but takes
    // the neighbours on that side, about 5 pixels apart.
    Click(device - QPoint(13, 0));
    ASSERT_EQ(Subpaths(object), 2);
    Click(device + QPoint(13, 0));
    const std::vector<XK::CPathPoint> left = PagePoints(object);
    // Had the lone record stayed, it would be a third subpath between the left and the right part,
    // and its distance below would be 0.
    EXPECT_EQ(Subpaths(object), 2);
    for (const XK::CPathPoint& p : left) {
        const QPointF d = PageView(0)->PagePointToDevice(p.x, p.y);
        EXPECT_GT(std::abs(static_cast<int>(d.x()) - device.x()), 12) << p.x;
    }
}

// The regions the display view was asked to paint.
class PaintLog : public QObject {
public:
    // Listens for as long as it lives, so the widget must outlive it.
    explicit PaintLog(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintLog() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // Adds up the regions of successive paints in the widget's own coordinates; returning
        // false lets the widget paint as usual.
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion region;

private:
    QWidget* m_widget;
};

// At each zoom a drag is pressed clear of the strokes and moved onto them in four places. After
// each move the view as painted in part is compared with the view painted whole. The undo at the
// end gives the next zoom the same strokes to start from.
TEST_F(EraserTest, AMoveDrawsAgainOnlyWhatItChanged) {
    // A wide straight stroke and a wide zigzag, in red.
    Style("Pencil", 2.0f, false);
    Use("Pencil");
    Drag(At(30, 60), At(90, 60));
    Press(At(30, 80));
    for (int i = 1; i <= 40; ++i) {
        // y swings between 80 and 86 in steps of 1.5, with a corner at every fourth move: move 3
        // is at 84.5, move 4 at 86, move 5 at 84.5 and move 8 at 80.
        const float corner = static_cast<float>((i / 4) % 2 ? 6 : 0), step = static_cast<float>(i % 4) * 1.5f;
        Move(At(30 + 1.5f * static_cast<float>(i), 80 + ((i / 4) % 2 ? corner - step : corner + step)));
    }
    Release(At(90, 80));
    // The pencil may join the second stroke to the first annotation.
    const size_t count = PageView(0)->GetAnnotObjects().size();
    ASSERT_GE(count, 1u);
    auto* engine = dynamic_cast<CQD_RenderEngine*>(View()->GetRenderEngine());
    ASSERT_NE(engine, nullptr);
    // At 137 % the page lies between pixels.
    for (const float zoom : {1.0f, 1.37f}) {
        SCOPED_TRACE(zoom);
        ActiveFrame()->SetZoom(0, zoom);
        Use("Eraser");
        Paint();
        // 15 mm above the first stroke, beyond the square's reach, so the press starts the drag
        // and changes nothing.
        Press(At(60, 45));
        Paint();
        for (const QPointF& at : {QPointF(60, 59), QPointF(61.5, 61), QPointF(48, 84), QPointF(51, 82.5)}) {
            SCOPED_TRACE(at.x());
            // Pending paints are dealt with first and the grab is made before the log exists,
            // because grab sends the widget a paint event too.
            QApplication::processEvents();
            const QImage before = View()->grab().toImage();
            PaintLog log(View());
            Move(At(at.x(), at.y()));
            // Read before events are processed, so that a repaint cannot have cleared the flag.
            EXPECT_FALSE(engine->IsDirty());
            QApplication::processEvents();
            // Taken at once: the grab on the next line would add its own paint to the log.
            const QRect painted = log.region.boundingRect();
            const QImage partial = View()->grab().toImage();
            EXPECT_NE(partial, before);
            // Only near the square.
            EXPECT_FALSE(painted.isEmpty());
            EXPECT_LT(painted.width() * painted.height(), View()->width() * View()->height() / 20);
            EXPECT_TRUE(painted.contains(At(at.x(), at.y())));
            // Drawn again from scratch, the view is the same. Only the
            // smoothing of a few pixels on the strokes' edges may move a
            // little: the scan converter cuts edges at the rectangle's sides
            // and steps them from there.
            Document()->UpdateView(true);
            const QImage full = View()->grab().toImage();
            ASSERT_EQ(partial.size(), full.size());
            const qreal ratio = partial.devicePixelRatio();
            int differ = 0, rounded = 0, outside = 0;
            for (int y = 0; y < partial.height(); ++y)
                for (int x = 0; x < partial.width(); ++x) {
                    const QRgb p = partial.pixel(x, y), f = full.pixel(x, y);
                    // The channel that is furthest off decides. A pixel off by 10 counts as
                    // rounded, one off by 20 as differ too; the first may happen on under 1 % of
                    // the painted rectangle, the second nowhere.
                    const int most = std::max({std::abs(qRed(p) - qRed(f)), std::abs(qGreen(p) - qGreen(f)),
                                               std::abs(qBlue(p) - qBlue(f))});
                    differ += most > 16;
                    rounded += most > 0;
                    if (!log.region.contains(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio))))
                        outside += p != before.pixel(x, y);
                }
            EXPECT_EQ(differ, 0);
            EXPECT_LT(rounded, painted.width() * painted.height() / 100);
            EXPECT_EQ(outside, 0);
        }
        Release(At(51, 82.5));
        // The drag's one undo step brings both strokes back whole.
        ASSERT_TRUE(Undo()->Undo(Document()));
        ASSERT_EQ(PageView(0)->GetAnnotObjects().size(), count);
    }
}

TEST_F(EraserTest, ErasingASelectedStrokeLeavesNoPartOfItsFrame) {
    // A zigzag 12 mm high, so that its frame lies away from the stroke.
    Style("Pencil", 0.5f, false);
    Use("Pencil");
    Press(At(30, 60));
    for (int i = 1; i <= 40; ++i)
        Move(At(30 + 1.5f * static_cast<float>(i), 60 + static_cast<float>((i % 8) < 4 ? (i % 4) * 4 : 12 - (i % 4) * 4)));
    Release(At(90, 60));
    ASSERT_EQ(PageView(0)->GetAnnotObjects().size(), 1u);
    // A press on the stroke with the pencil still current selects it and
    // drags it along.
    Drag(At(30, 60), At(40, 60));
    ASSERT_EQ(Document()->GetSelectedAnnotCount(), 1);
    Use("Eraser");
    Paint();
    QApplication::processEvents();
    const QImage framed = View()->grab().toImage();
    PaintLog log(View());
    // The rub runs from y 54 to 76 while the stroke spans 60 to 72, so it passes over the frame's
    // upper and lower sides as well.
    Press(At(70, 54));
    for (int y = 55; y <= 76; ++y) {
        Move(At(70, static_cast<float>(y)));
        // Lets each move paint by itself instead of leaving one merged paint for the end.
        QApplication::processEvents();
    }
    Release(At(70, 76));
    QApplication::processEvents();
    // Every pixel that differs from the framed picture was painted again:
    // a pixel left out would still show the old frame on the screen.
    const QImage now = View()->grab().toImage();
    ASSERT_EQ(now.size(), framed.size());
    const qreal ratio = now.devicePixelRatio();
    int stale = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x)
            if (now.pixel(x, y) != framed.pixel(x, y) &&
                !log.region.contains(QPoint(static_cast<int>(x / ratio), static_cast<int>(y / ratio))))
                ++stale;
    EXPECT_EQ(stale, 0);
}

// ---- soft-pen pictures ------------------------------------------------------------------------

class PictureEraserTest : public EraserTest {
protected:
    CQD_SoftPen_ToolHandler* Pen() {
        return dynamic_cast<CQD_SoftPen_ToolHandler*>(m_provider->GetToolHandler(QStringLiteral("SoftPen")));
    }
    // Red soft-pen strokes between the page points in steps of 16 ms,
    // committed as one picture: its annotation.
    XK::CAnnot* Picture(const std::vector<std::pair<QPointF, QPointF>>& strokes) {
        Style("SoftPen", 0.5f, false);
        Use("SoftPen");
        // The pen reads its time from m_clock, so strokes are timed alike however fast the machine
        // is.
        Pen()->SetClock([this] { return m_clock; });
        for (const auto& [from, to] : strokes) {
            Press(At(from.x(), from.y()));
            // Twelve moves and the release take 13 * 16 = 208 ms; the next stroke's press follows
            // at that same clock value.
            for (int i = 1; i <= 12; ++i) {
                m_clock += 16;
                const QPointF p = from + (to - from) * i / 12;
                Move(At(p.x(), p.y()));
            }
            m_clock += 16;
            Release(At(to.x(), to.y()));
        }
        // The strokes become an annotation here, before the pen is put away for the eraser.
        Pen()->CommitStroke();
        Use("Eraser");
        std::vector<XK::CAnnot*> pens = SoftPens();
        return pens.empty() ? nullptr : pens.back();
    }
    std::vector<XK::CAnnot*> SoftPens() {
        std::vector<XK::CAnnot*> out;
        XK::CDocument* document = Document()->GetSdkDocument();
        for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(0)))
            for (int j = 0; j < list->GetAnnotCount(); ++j)
                if (list->GetAnnot(j)->GetSubtype() == L"SoftPen") out.push_back(list->GetAnnot(j));
        return out;
    }
    // A soft-pen drawing is one image object that points by ID to a picture in the document's
    // resources. The tests compare that ID to see whether the picture was edited. An appearance of
    // another form gives null.
    static XK::CImageObject* Image(XK::CAnnot* annot) {
        XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
        if (!appearance || appearance->GetObjectCount() != 1) return nullptr;
        return dynamic_cast<XK::CImageObject*>(appearance->GetObject(0));
    }
    // The picture of a resource of the document, straight ARGB.
    static QImage Stored(XK::CDocument* document, uint32_t id) {
        // Reads the stored bytes rather than a bitmap held for drawing. An unknown ID, a resource
        // without a stream and bytes Qt cannot read give a null image.
        auto media = std::dynamic_pointer_cast<XK::CMultimedia>(document->GetResources()->GetResourceByID(id));
        XK::CStreamRef stream = media ? media->GetMediaFileStream() : XK::CStreamRef();
        std::string bytes;
        if (!stream || !XK::ReadWholeStream(stream.Get(), bytes)) return {};
        return QImage::fromData(QByteArray::fromStdString(bytes)).convertToFormat(QImage::Format_ARGB32);
    }
    // Whether the page drawn at 4 pixels per millimetre shows red near the
    // page point.
    static bool Red(const QImage& page, float x, float y) {
        // The page point (65, 40) is pixel (260, 160), tried with the 8 pixels around it. The
        // factor must match the one Page renders with, and unlike in Pixel no page origin is
        // subtracted.
        return NearColour(page, QPoint(static_cast<int>(x * 4), static_cast<int>(y * 4)), QColor(255, 0, 0), 1);
    }
    QImage Page() { return RenderPage(Document()->GetSdkDocument(), 0, 4.0f); }
    // A press, moves of at most 5 pixels through the page points, a release.
    void Rub(const std::vector<QPointF>& path) {
        Press(At(path[0].x(), path[0].y()));
        for (size_t i = 1; i < path.size(); ++i) {
            const QPoint from = At(path[i - 1].x(), path[i - 1].y()), to = At(path[i].x(), path[i].y());
            // Rounds the longer distance up to fives: 12 pixels take (12 + 4) / 5 = 3 moves of 4.
            // The square is 24 pixels wide, so the places it clears overlap. Two equal points
            // still give one move.
            const int steps = std::max(1, (std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) + 4) / 5);
            for (int k = 1; k <= steps; ++k) Move(from + (to - from) * k / steps);
        }
        Release(At(path.back().x(), path.back().y()));
    }

    int64_t m_clock = 1000;
};

// Follows one edit through the view, the stored picture, a rendered page, a saved file and the
// undo stack. The two strokes are one picture and both cross x = 65, where the eraser goes down;
// the points at x 40 and 90 must stay red.
TEST_F(PictureEraserTest, TheDragClearsItsPixelsWithoutAnUndoStep) {
    XK::CAnnot* annot = Picture({{{30, 40}, {100, 40}}, {{30, 60}, {100, 60}}});
    ASSERT_NE(annot, nullptr);
    XK::CImageObject* image = Image(annot);
    ASSERT_NE(image, nullptr);
    const uint32_t prior = image->GetResourceID();
    XK::CDocument* document = Document()->GetSdkDocument();
    const QImage before = Stored(document, prior);
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(Red(Page(), 65, 40) && Red(Page(), 65, 60));

    // While the button is held the view shows the cleared pixels.
    Press(At(65, 30));
    // The drag halts at y 50. The square reaches 3.2 mm further, so the stroke at 40 is cut and
    // the one at 60 is not yet touched.
    for (float y = 31; y <= 50; y += 1) Move(At(65, y));
    Paint();
    const QImage shown = View()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    EXPECT_FALSE(NearColour(shown, At(65, 40) * ratio, QColor(255, 0, 0), 1));
    EXPECT_TRUE(NearColour(shown, At(40, 40) * ratio, QColor(255, 0, 0), 1));
    EXPECT_TRUE(NearColour(shown, At(65, 60) * ratio, QColor(255, 0, 0), 1));
    for (float y = 51; y <= 70; y += 1) Move(At(65, y));
    Release(At(65, 70));

    // A new picture: clear under the drag, as it was elsewhere.
    ASSERT_EQ(SoftPens().size(), 1u);
    const uint32_t edited = image->GetResourceID();
    EXPECT_NE(edited, prior);
    EXPECT_NE(edited, 0u);
    const QImage after = Stored(document, edited);
    ASSERT_EQ(after.size(), before.size());
    float bx, by, bw, bh;
    annot->GetBoundary(bx, by, bw, bh);
    // Page millimetres become picture pixels by the picture's own width. With a left edge at 29
    // and 3.78 pixels per mm, the cut would run from column (65 - 3.175 - 29) * 3.78 = 124 to
    // column 148.
    const double perMm = after.width() / bw;
    const double half = 12 / (96 / 25.4);  // the square's half side in millimetres
    const int cutLeft = static_cast<int>((65 - half - bx) * perMm), cutRight = static_cast<int>((65 + half - bx) * perMm);
    int cleared = 0, kept = 0;
    for (int py = 0; py < after.height(); ++py)
        for (int px = 0; px < after.width(); ++px) {
            // The drag passes the picture's full height, so the column alone decides. Three
            // columns around each edge of the cut are left unchecked for rounding; the others must
            // be fully clear or exactly as before.
            if (px > cutLeft + 1 && px < cutRight - 1) {
                ASSERT_EQ(qAlpha(after.pixel(px, py)), 0) << px << "," << py;
                cleared += qAlpha(before.pixel(px, py)) > 0;
            } else if (px < cutLeft - 1 || px > cutRight + 1) {
                ASSERT_EQ(after.pixel(px, py), before.pixel(px, py)) << px << "," << py;
                kept += qAlpha(after.pixel(px, py)) > 0;
            }
        }
    // Shows that there was something to clear. Each stroke is 70 mm long and loses about 6.4 mm,
    // so more is kept than cleared.
    EXPECT_GT(cleared, 0);
    EXPECT_GT(kept, cleared);
    QImage page = Page();
    EXPECT_FALSE(Red(page, 65, 40));
    EXPECT_FALSE(Red(page, 65, 60));
    EXPECT_TRUE(Red(page, 40, 40) && Red(page, 90, 60));
    EXPECT_TRUE(Document()->IsModified());


    // Saved, reopened and drawn as edited.
    const uint32_t id = SoftPens()[0]->GetID();
    // The ID finds the annotation again in the reread document, where its picture must decode to
    // the same pixels, not just look alike on the page.
    std::unique_ptr<XK::CParser> parser = SaveAndReopen("erased.ofd");
    XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    ASSERT_NE(reread, nullptr);
    XK::CAnnot* saved = FindAnnot(reread, 0, id);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(Image(saved), nullptr);
    EXPECT_EQ(Stored(reread, Image(saved)->GetResourceID()), after);
    page = RenderPage(reread, 0, 4.0f);
    EXPECT_FALSE(Red(page, 65, 40));
    EXPECT_TRUE(Red(page, 40, 40) && Red(page, 90, 60));

    // A picture's edit is no undo step: the next undo takes away the drawing
    // made before it.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(SoftPens().empty());
}

// The way goes along y 47 and back along y 53. With 3.175 mm to each side, the cleared bands end
// at 50.175 and begin at 49.825, so no gap is left at the stroke on 50. A picture with nothing
// visible left is deleted, and that deletion, unlike an edit of pixels, is an undo step.
TEST_F(PictureEraserTest, APictureRubbedCleanIsDeleted) {
    XK::CAnnot* annot = Picture({{{60, 50}, {70, 50}}});
    ASSERT_NE(annot, nullptr);
    const uint32_t id = annot->GetID();
    const uint32_t prior = Image(annot)->GetResourceID();
    ASSERT_TRUE(Red(Page(), 65, 50));
    Rub({{50, 47}, {80, 47}, {80, 53}, {50, 53}});
    EXPECT_TRUE(SoftPens().empty());
    EXPECT_FALSE(Red(Page(), 65, 50));
    // Undone, the annotation is back with the picture it had.
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_EQ(SoftPens().size(), 1u);
    EXPECT_EQ(SoftPens()[0]->GetID(), id);
    EXPECT_EQ(Image(SoftPens()[0])->GetResourceID(), prior);
    EXPECT_TRUE(Red(Page(), 65, 50));
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_TRUE(SoftPens().empty());
}

// One drag crosses both kinds of annotation, but its undo concerns the stroke alone. The picture
// must go on pointing to the edited resource.
TEST_F(PictureEraserTest, UndoOfADragOverAStrokeAndAPictureBringsBackTheStrokeOnly) {
    XK::CAnnot* pencil = PencilStroke(80);
    ASSERT_NE(pencil, nullptr);
    const size_t points = PagePoints(PageView(0)->FindAnnotObject(pencil)).size();
    XK::CAnnot* annot = Picture({{{30, 50}, {100, 50}}});
    ASSERT_NE(annot, nullptr);
    const uint32_t prior = Image(annot)->GetResourceID();
    Rub({{65, 40}, {65, 90}});
    const uint32_t edited = Image(annot)->GetResourceID();
    EXPECT_NE(edited, prior);
    EXPECT_EQ(Subpaths(PageView(0)->FindAnnotObject(pencil)), 2);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Image(SoftPens()[0])->GetResourceID(), edited);
    EXPECT_EQ(PagePoints(PageView(0)->FindAnnotObject(pencil)).size(), points);
}

// The page is turned in the model, saved and opened again, so that the view is set up from a file
// with a turned page. One click is enough, because a press erases pictures without a move.
TEST_F(PictureEraserTest, ATurnedPageClearsThePixelsUnderTheSquare) {
    ASSERT_TRUE(Open(SampleFile("text.ofd")));
    Document()->GetSdkDocument()->GetPage(0)->SetRotate(90);
    const QString turned = TempPath(QStringLiteral("turned.ofd"));
    ASSERT_TRUE(Document()->SaveAs(turned));
    m_window->CloseAllChildFrames();
    ASSERT_TRUE(Open(turned));
    ASSERT_NE(Picture({{{40, 55}, {90, 55}}}), nullptr);
    ASSERT_TRUE(Red(Page(), 65, 55));
    Click(At(65, 55));
    // The square is 6.35 mm on the page.
    const QImage page = Page();
    // Half of 6.35 mm is 3.175: 63 and 67 lie 2 mm from the click and are cleared, 50 and 80 lie
    // 15 mm away and stay.
    EXPECT_FALSE(Red(page, 65, 55));
    EXPECT_FALSE(Red(page, 63, 55));
    EXPECT_FALSE(Red(page, 67, 55));
    EXPECT_TRUE(Red(page, 50, 55));
    EXPECT_TRUE(Red(page, 80, 55));
}

// The pen draws at 2 * 96 / 25.4 = 7.56 picture pixels per mm. At 100 % the eraser's 24 view
// pixels are 6.35 mm, which is 48 of those, so the square must be scaled to the picture and not
// taken as 24 of its pixels.
TEST_F(PictureEraserTest, APictureDrawnAt200PercentLosesTheSquareItShowsAt100) {
    ActiveFrame()->SetZoom(0, 2.0f);
    Paint();
    XK::CAnnot* annot = Picture({{{40, 50}, {90, 50}}});
    ASSERT_NE(annot, nullptr);
    const uint32_t prior = Image(annot)->GetResourceID();
    ActiveFrame()->SetZoom(0, 1.0f);
    Paint();
    Click(At(65, 50));
    XK::CDocument* document = Document()->GetSdkDocument();
    // The picture from before the edit is still among the document's resources, so both can be
    // read and compared.
    const QImage before = Stored(document, prior), after = Stored(document, Image(annot)->GetResourceID());
    ASSERT_FALSE(after.isNull());
    ASSERT_EQ(after.size(), before.size());
    float bx, by, bw, bh;
    annot->GetBoundary(bx, by, bw, bh);
    // The cleared square: 24 view pixels, 48 picture pixels on each side.
    int left = after.width(), right = -1, top = after.height(), bottom = -1;
    // Finds the bounds of the pixels that were visible and are now clear. With none, left stays at
    // the width and right at -1, and the width check below fails.
    for (int py = 0; py < after.height(); ++py)
        for (int px = 0; px < after.width(); ++px)
            if (qAlpha(before.pixel(px, py)) > 0 && qAlpha(after.pixel(px, py)) == 0) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    const double perMm = after.width() / bw;
    EXPECT_NEAR(perMm, 2 * 96 / 25.4, 0.1);
    EXPECT_NEAR(right - left + 1, 48, 1);
    EXPECT_NEAR((left + right + 1) / 2.0 / perMm + bx, 65, 0.3);
    // The bounds hold visible pixels alone and the stroke is thinner than the square, so the
    // height has just an upper limit.
    EXPECT_LE(bottom - top + 1, 49);
}

// Compares the bitmap the eraser takes for a shown picture with one decoded here from the stored
// bytes. They must agree to the byte, or an edit would write back pixels the picture never had.
TEST_F(PictureEraserTest, APictureShownIsTakenFromTheDrawingsDecode) {
    XK::CAnnot* annot = Picture({{{30, 50}, {100, 50}}, {{40, 70}, {90, 55}}});
    ASSERT_NE(annot, nullptr);
    XK::CImageObject* image = Image(annot);
    ASSERT_NE(image, nullptr);
    const uint32_t id = image->GetResourceID();
    XK::CDocument* document = Document()->GetSdkDocument();
    Paint();
    // Makes sure that the paint left a bitmap in the registry; without one the eraser could not
    // take its copy from there.
    ASSERT_NE(XK::GetDocumentRegistry()->GetBitmap(document->GetPage(0)->GetDocumentKey(), id), nullptr);
    // The file's own decode, as the eraser made it before.
    auto media = std::dynamic_pointer_cast<XK::CMultimedia>(document->GetResources()->GetResourceByID(id));
    XK::CStreamRef stream = media ? media->GetMediaFileStream() : XK::CStreamRef();
    std::string bytes;
    ASSERT_TRUE(stream && XK::ReadWholeStream(stream.Get(), bytes));
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    XK::ImageInfo info;
    ASSERT_EQ(XK::ReadImageInfo(data, bytes.size(), info), XK::kDecodeFinished);
    std::unique_ptr<XK::CFX_DIBitmap> decoded;
    ASSERT_EQ(XK::DecodeImage(data, bytes.size(), info, 0, decoded), XK::kDecodeFinished);
    ASSERT_EQ(decoded->GetFormat(), XK::DibFormat::kBgra);
    // A drag pressed where the picture is clear, then its picture asked
    // for.
    Press(At(20, 30));
    auto* eraser = dynamic_cast<CQD_EraserToolHandler*>(m_provider->GetCurrentToolHandler());
    ASSERT_NE(eraser, nullptr);
    const XK::CFX_DIBitmap* taken = eraser->GetDecodedBitmap(annot, image);
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(taken->GetWidth(), decoded->GetWidth());
    ASSERT_EQ(taken->GetHeight(), decoded->GetHeight());
    ASSERT_EQ(taken->GetFormat(), XK::DibFormat::kBgra);
    int differ = 0;
    // Compares 4 bytes per pixel, which leaves out padding at a row's end, and does so before the
    // release ends the drag.
    for (int y = 0; y < taken->GetHeight(); ++y)
        differ += std::memcmp(taken->GetScanline(y), decoded->GetScanline(y), static_cast<size_t>(taken->GetWidth()) * 4) != 0;
    EXPECT_EQ(differ, 0);
    Release(At(20, 30));
}

// The bytes start like a PNG file but do not decode. A picture that cannot be read must not count
// as rubbed clean: the annotation stays and points to the same resource.
TEST_F(PictureEraserTest, BrokenPictureBytesAreLeftLinkedAndUntouched) {
    XK::CAnnot* annot = Picture({{{30, 50}, {100, 50}}});
    ASSERT_NE(annot, nullptr);
    const uint32_t prior = Image(annot)->GetResourceID();
    XK::CDocument* document = Document()->GetSdkDocument();
    auto media = std::dynamic_pointer_cast<XK::CMultimedia>(document->GetResources()->GetResourceByID(prior));
    ASSERT_NE(media, nullptr);
    const char broken[] = "\x89PNG\r\n\x1a\n not a picture";
    ASSERT_TRUE(media->SetMediaFileData(XK::CreateMemoryStreamCopy(broken, sizeof broken), L"Image", L"png"));
    // Taken after the bytes are replaced, so the comparison covers the rub alone.
    const std::string xml = AnnotXml(annot);
    Rub({{65, 40}, {65, 60}});
    ASSERT_EQ(SoftPens().size(), 1u);
    EXPECT_EQ(Image(annot)->GetResourceID(), prior);
    EXPECT_EQ(AnnotXml(annot), xml);
}

// The stamp is a solid red picture over x 50 to 80 and y 40 to 60, and the rub goes right through
// its middle. It shows a picture just as a soft-pen drawing does, so the eraser has to tell the
// two kinds of annotation apart.
TEST_F(PictureEraserTest, StampsAreNotErased) {
    IQD_StampAnnot* service = m_provider->GetStampService();
    ASSERT_NE(service, nullptr);
    QImage red(200, 200, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    ASSERT_TRUE(service->AddStampData(Document()->GetSdkDocument()->GetPage(0)->GetID(), png, QStringLiteral("png"),
                                      {50, 40, 30, 20}, {}, false, QStringLiteral("Stamp")));
    XK::CAnnot* stamp = PageView(0)->GetAnnotObjects().back()->GetXKAnnot();
    ASSERT_EQ(stamp->GetType(), XK::kAnnotStamp);
    const std::string xml = AnnotXml(stamp);
    ASSERT_TRUE(Red(Page(), 65, 50));
    Use("Eraser");
    Rub({{65, 35}, {65, 65}});
    EXPECT_EQ(AnnotXml(stamp), xml);
    EXPECT_TRUE(Red(Page(), 65, 50));
}

}  // namespace
}  // namespace annottest
