// The stamp service and the stamp tool: printed sizes, the picture's
// matrix for the page's rotation, stamps laid by the service (with clip,
// as the unlocked seal, from memory), stamps placed with the mouse, and
// what survives a save, a reopening and a drawing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "annot/special/stamp/CQD_Stamp_Instance.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/stamp/StampGeometry.h"
#include "app/IUndoMgr.h"
#include "app/helpers/AppDirs.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_StampAnnot.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "tests/annot/stamp/StampWindow.h"

namespace annottest {
namespace {

// Checks stamps at three levels: the size and matrix arithmetic, the service that lays a stamp
// into a given box, and the mouse tool that places, resizes and cancels. The window tests share
// one pattern: place a stamp, look it up in the document and in the page view, then in some cases
// save, reopen and compare pixels of the drawn page. Service stamps end up selected but not
// current and without an undo step, while tool stamps become current and can be undone. The tool
// has to be armed with a picture before each placement.
void ExpectMatrix(const XK::OfdMatrix& m, std::initializer_list<float> want) {
    // The list is read by index up to 5 without a length check, so a caller must pass six values
    // in the order a, b, c, d, e, f.
    const float* w = want.begin();
    // Exact: the zeros are written as zeros.
    EXPECT_EQ(m.a, w[0]);
    EXPECT_EQ(m.b, w[1]);
    EXPECT_EQ(m.c, w[2]);
    EXPECT_EQ(m.d, w[3]);
    EXPECT_EQ(m.e, w[4]);
    EXPECT_EQ(m.f, w[5]);
}

// Pixels become millimetres by 25.4 / 96, then limits apply, width first. 300 x 100 pixels would
// be 79.4 mm wide, so it becomes 50 x 16.667. 1000 x 2000 also gets width 50, and its height
// follows to 100. 100 x 300 is only 26.5 mm wide but too tall, so its height becomes 15.5 and its
// width 5.167. 96 x 48 stays at 25.4 x 12.7.
TEST(StampGeometry, PrintedSizeAt96Dpi) {
    struct Case {
        int w, h;
        double mmW, mmH;
    } cases[] = {
        {300, 100, 50, 16.667}, {100, 300, 5.167, 15.5}, {1000, 2000, 50, 100}, {100, 1000, 1.55, 15.5},
        {96, 48, 25.4, 12.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const QSizeF size = StampPrintedSize(c.w, c.h, 96);
        EXPECT_NEAR(size.width(), c.mmW, 1e-3);
        EXPECT_NEAR(size.height(), c.mmH, 1e-3);
    }
    // A picture without width has no printed size; the result is empty and not a division by zero.
    EXPECT_TRUE(StampPrintedSize(0, 10, 96).isEmpty());
}

// The matrix maps the unit square onto a 30 x 10 box by x' = a*x + c*y + e and y' = b*x + d*y + f.
// For one turn (0,0) goes to (0,10) and (1,1) to (30,0), so the picture is turned but still fills
// the box. Turns count modulo four, so -1 equals 3.
TEST(StampGeometry, UprightMatrixPerQuarterTurn) {
    ExpectMatrix(UprightImageMatrix(30, 10, 0), {30, 0, 0, 10, 0, 0});
    ExpectMatrix(UprightImageMatrix(30, 10, 1), {0, -10, 30, 0, 0, 10});
    ExpectMatrix(UprightImageMatrix(30, 10, 2), {-30, 0, 0, -10, 30, 10});
    ExpectMatrix(UprightImageMatrix(30, 10, 3), {0, 10, -30, 0, 30, 0});
    ExpectMatrix(UprightImageMatrix(30, 10, -1), {0, 10, -30, 0, 30, 0});
}

TEST(StampFolder, EmptiedOfFilesAndLinksOnly) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath("tempstamp");
    ASSERT_TRUE(QDir().mkpath(folder + "/kept"));
    const QString outside = root.filePath("outside.png");
    for (const QString& name : {folder + "/a.png", folder + "/.hidden", folder + "/kept/inner.png", outside}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The link's target lies outside the folder, so deleting the link must leave outside.png
    // alone.
    ASSERT_TRUE(QFile::link(outside, folder + "/link.png"));
    // This link leads to the parent of the folder being emptied. Following it would reach
    // outside.png and the kept subfolder.
    ASSERT_TRUE(QFile::link(root.path(), folder + "/dirlink"));
    EmptyStampFolder(folder);
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.png"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/.hidden"));
    // exists() follows a link and reports on its target, so isSymLink() is used to see whether the
    // link itself is gone.
    EXPECT_FALSE(QFileInfo(folder + "/link.png").isSymLink());
    EXPECT_FALSE(QFileInfo(folder + "/dirlink").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(folder + "/kept/inner.png"));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("outside.png")));
}

// Works on the folder the module itself uses, not on one of the test's own. The module is built
// without an application and deleted at once; the old file must be gone and the subfolder still
// there.
TEST(StampFolder, TheModuleEmptiesItAtStart) {
    const QString folder = TempStampFolder();
    ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
    QFile file(folder + "/old.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Closed before the module starts, so no open handle can hinder the deletion.
    file.close();
    delete new CQD_Stamp_Instance(nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder + "/old.png"));
    EXPECT_TRUE(QFileInfo(folder + "/sub").isDir());
}

class StampServiceTest : public StampWindow {};

// Every file below a folder, for "nothing was written" checks.
QStringList FilesUnder(const QString& folder) {
    QStringList out;
    // Hidden files count too, otherwise a dot file left behind would go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out.append(it.next());
    // The iterator promises no order, so the list is sorted to make two snapshots comparable.
    out.sort();
    return out;
}

TEST_F(StampServiceTest, PlacedFromMemorySavesReopensAndDraws) {
    // Both snapshots are taken before the stamp is placed and compared before SaveAndReopen, which
    // writes a file itself.
    const QStringList dataBefore = FilesUnder(GetDataDir());
    const QStringList tempBefore = FilesUnder(m_dir.path());
    const XK::CFX_RectF box{40, 60, 50, 20};
    // The empty box in the fifth place means no clip, which the null GetClips() below confirms.
    ASSERT_TRUE(Service()->AddStampData(PageId(0), Png(300, 120, QColor(255, 0, 0)), "png", box, {}, false,
                                        "Stamp"));
    std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(stamps.size(), 1u);
    XK::CAnnot* stamp = stamps[0];
    EXPECT_EQ(stamp->GetSubtype(), L"Stamp");
    float x, y, w, h;
    stamp->GetBoundary(x, y, w, h);
    EXPECT_FLOAT_EQ(x, 40);
    EXPECT_FLOAT_EQ(w, 50);
    XK::CImageObject* picture = PictureOf(stamp);
    ASSERT_NE(picture, nullptr);
    // On an unturned page the unit picture is simply scaled to the box, 50 wide and 20 high. The
    // position is in the boundary, not in the matrix.
    ExpectMatrix(picture->GetCTM(), {50, 0, 0, 20, 0, 0});
    EXPECT_EQ(picture->GetAlpha(), 255);
    EXPECT_EQ(picture->GetClips(), nullptr);
    // The cast gives null if the resource is missing or is no multimedia, so one check covers
    // both.
    auto media = std::dynamic_pointer_cast<XK::CMultimedia>(
        Document()->GetSdkDocument()->GetResources()->GetResourceByID(picture->GetResourceID()));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetMediaType(), L"Image");

    // Selected, not current, no undo step.
    IQD_Annot* object = PageView(0)->FindAnnotObject(stamp);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsSelected());
    EXPECT_EQ(Document()->GetCurrentAnnot(), nullptr);
    // Unlike a stamp placed with the mouse, this one cannot be undone, though the document counts
    // as modified.
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    EXPECT_TRUE(Document()->IsModified());
    // Nothing on disk: neither the data folder nor the test folder grew.
    EXPECT_EQ(FilesUnder(GetDataDir()), dataBefore);
    EXPECT_EQ(FilesUnder(m_dir.path()), tempBefore);

    // Pointers mean nothing in the reopened document, so the stamp is found there by its id.
    const uint32_t id = stamp->GetID();
    // The parser stays in scope for the rest of the test because the reread document is reached
    // through it.
    std::unique_ptr<XK::CParser> parser = SaveAndReopen("stamped.ofd");
    XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    ASSERT_NE(reread, nullptr);
    XK::CAnnot* saved = FindAnnot(reread, 0, id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetType(), XK::kAnnotStamp);
    ASSERT_NE(PictureOf(saved), nullptr);
    const QImage page = RenderPage(reread, 0, 4.0f);
    // The box covers x 40 to 90 and y 60 to 80, so (65, 70) is its middle and (30, 70) lies 10 mm
    // to its left. The scale given to Pixel must be the one the page was drawn with.
    EXPECT_TRUE(IsColour(Pixel(page, reread, QPointF(65, 70), 4.0f), QColor(255, 0, 0)));
    EXPECT_FALSE(IsColour(Pixel(page, reread, QPointF(30, 70), 4.0f), QColor(255, 0, 0)));
}

// The clip is given relative to the stamp's box, not to the page: {5, 6, 20, 10} in a box at (30,
// 40) leaves x 35 to 55 and y 46 to 56 visible.
TEST_F(StampServiceTest, ClipIsOneClosedFilledPath) {
    const QString file = PngFile("seal.png", 100, 100, QColor(0, 0, 255));
    ASSERT_TRUE(Service()->AddStamp(PageId(0), file, {30, 40, 40, 40}, {5, 6, 20, 10}, false, "Stamp"));
    std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(stamps.size(), 1u);
    XK::CImageObject* picture = PictureOf(stamps[0]);
    ASSERT_NE(picture, nullptr);
    XK::CClips* clips = picture->GetClips();
    ASSERT_NE(clips, nullptr);
    EXPECT_FALSE(clips->GetTransFlag());
    ASSERT_EQ(clips->GetClipCount(), 1);
    ASSERT_EQ(clips->GetClip(0)->GetAreaCount(), 1);
    XK::CPathObject* path = clips->GetClip(0)->GetArea(0)->GetPath();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->IsFill());
    EXPECT_FALSE(path->IsStroke());
    // The clip path's own boundary is as wide as the whole picture, 40, and not as wide as the
    // clip, 20; the points are set inside it.
    const XK::OfdBox own = path->GetBoundary();
    EXPECT_FLOAT_EQ(own.width, 40);
    const std::vector<XK::CPathPoint>& points = path->GetPathData()->GetPoints();
    ASSERT_EQ(points.size(), 5u);
    // The corners run down the left side first: 6 + 10 = 16 is the bottom and 5 + 20 = 25 the
    // right edge. The fifth point only closes the path.
    const float want[4][2] = {{5, 6}, {5, 16}, {25, 16}, {25, 6}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(points[i].x, want[i][0]);
        EXPECT_FLOAT_EQ(points[i].y, want[i][1]);
    }
    EXPECT_EQ(points[4].type, XK::kPathClose);
    // The picture was read at the call: the file may go.
    ASSERT_TRUE(QFile::remove(file));
    std::unique_ptr<XK::CParser> parser = SaveAndReopen("clipped.ofd");
    XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(Stamps(reread, 0).size(), 1u);
    ASSERT_NE(PictureOf(Stamps(reread, 0)[0])->GetClips(), nullptr);
    const QImage page = RenderPage(reread, 0, 4.0f);
    // (45, 51) is the middle of the visible part. (60, 70) is inside the stamp's box but outside
    // the clip, so only the clip can keep it from being blue.
    EXPECT_TRUE(IsColour(Pixel(page, reread, QPointF(45, 51), 4.0f), QColor(0, 0, 255)));
    EXPECT_FALSE(IsColour(Pixel(page, reread, QPointF(60, 70), 4.0f), QColor(0, 0, 255)));
}

// The subtype alone makes the difference: the same service call with "SignAdjust" also registers
// the new object as the document's unlocked seal.
TEST_F(StampServiceTest, SignAdjustIsTheUnlockedSeal) {
    ASSERT_TRUE(Service()->AddStampData(PageId(0), Png(80, 80, QColor(255, 0, 0)), "png", {50, 50, 30, 30}, {},
                                        false, "SignAdjust"));
    std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]->GetSubtype(), L"SignAdjust");
    IQD_Annot* object = PageView(0)->FindAnnotObject(stamps[0]);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsSelected());
    EXPECT_EQ(Document()->GetCurrentAnnot(), nullptr);
    EXPECT_EQ(Document()->GetUnlockedSeal(), object);
    EXPECT_FALSE(Undo()->CanUndo(Document()));
}

// The service returns true in these cases too, so its result does not tell whether a stamp was
// placed. Only the counts in the document and in the page view do.
TEST_F(StampServiceTest, RefusalsPlaceNothing) {
    const size_t before = PageView(0)->GetAnnotObjects().size();
    // An unknown page, a missing file, bytes that are no picture.
    EXPECT_TRUE(Service()->AddStampData(0xFFFFFFF0u, Png(10, 10, Qt::red), "png", {10, 10, 10, 10}, {}, false,
                                        "Stamp"));
    EXPECT_TRUE(Service()->AddStamp(PageId(0), TempPath("missing.png"), {10, 10, 10, 10}, {}, false, "Stamp"));
    EXPECT_TRUE(Service()->AddStampData(PageId(0), QByteArray("not a picture"), "png", {10, 10, 10, 10}, {}, false,
                                        "Stamp"));
    // A folder is no picture file, whatever its name.
    ASSERT_TRUE(QDir().mkpath(TempPath("folder.png")));
    EXPECT_TRUE(Service()->AddStamp(PageId(0), TempPath("folder.png"), {10, 10, 10, 10}, {}, false, "Stamp"));
    EXPECT_TRUE(Stamps(Document()->GetSdkDocument(), 0).empty());
    EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), before);
}

TEST_F(StampServiceTest, WithoutActiveDocumentNothingIsPlaced) {
    // The page id is read while the document is still open, since there is none to ask after the
    // windows close.
    const uint32_t id = PageId(0);
    m_window->CloseAllChildFrames();
    EXPECT_TRUE(Service()->AddStampData(id, Png(10, 10, Qt::red), "png", {10, 10, 10, 10}, {}, false, "Stamp"));
}

// ---- the tool ------------------------------------------------------------------------------------

class StampToolTest : public StampWindow {
protected:
    // The subtype is set and the tool made current before the picture is loaded, so a test starts
    // with the tool active and holding its picture. A failed load ends only this helper, not the
    // test that called it.
    void Arm(const QString& file, const QString& subtype = QStringLiteral("Stamp")) {
        StampTool()->SetStampSubtype(subtype);
        Use("StampToolHandler");
        ASSERT_TRUE(StampTool()->SetStampImage(file));
    }
};

TEST_F(StampToolTest, ClickPlacesThePictureAtItsPrintedSize) {
    // Opacity and creator of a stamp placed by the tool come from the settings; both values are
    // read back from the stamp below.
    m_settings->SetValue("Stamp/Alpha", 200, "Annot");
    m_settings->SetValue("Stamp/Creator", "Seal Office", "Annot");
    const QString file = PngFile("approved.png", 300, 100, QColor(255, 0, 0));
    Arm(file);
    // The file goes once armed: the picture was read already.
    ASSERT_TRUE(QFile::remove(file));
    const QPoint at = At(100, 60);
    Move(at);
    Paint();
    EXPECT_TRUE(StampTool()->IsArmed());
    Click(at);
    EXPECT_EQ(m_provider->GetCurrentToolHandler()->GetName(), "Hand");
    std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(stamps.size(), 1u);
    XK::CAnnot* stamp = stamps[0];
    EXPECT_EQ(stamp->GetCreator(), L"Seal Office");
    float x, y, w, h;
    stamp->GetBoundary(x, y, w, h);
    // 50 × 16.667 mm centred on the pointer, within a pixel.
    EXPECT_NEAR(w, 50, 0.6);
    // 300 x 100 pixels are limited to 50 mm wide, which gives 16.667 mm of height. The tolerance
    // is needed because the preview is made of whole pixels before it is turned back into
    // millimetres.
    EXPECT_NEAR(h, 16.667, 0.6);
    EXPECT_NEAR(x + w / 2, 100, 0.6);
    EXPECT_NEAR(y + h / 2, 60, 0.6);
    XK::CImageObject* picture = PictureOf(stamp);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetAlpha(), 200);
    // Compared with the measured w and h and not with 50 and 16.667, because the matrix has to
    // match the rounded box exactly.
    ExpectMatrix(picture->GetCTM(), {w, 0, 0, h, 0, 0});
    IQD_Annot* object = PageView(0)->FindAnnotObject(stamp);
    // A stamp placed with the mouse becomes the current annotation, which the service does not do.
    EXPECT_EQ(Document()->GetCurrentAnnot(), object);
    EXPECT_TRUE(object->IsSelected());

    // A second click without a new picture places nothing.
    Use("StampToolHandler");
    // Placing used up the picture, so the tool is active here but has nothing to place.
    Click(At(60, 60));
    EXPECT_EQ(Stamps(Document()->GetSdkDocument(), 0).size(), 1u);

    // Saved, reopened and drawn.
    const uint32_t id = stamp->GetID();
    std::unique_ptr<XK::CParser> parser = SaveAndReopen("placed.ofd");
    XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    ASSERT_NE(reread, nullptr);
    ASSERT_NE(FindAnnot(reread, 0, id), nullptr);
    const QImage page = RenderPage(reread, 0, 4.0f);
    EXPECT_TRUE(IsColour(Pixel(page, reread, QPointF(100, 60), 4.0f), QColor(255, 0, 0)));

    // Undo removes it, redo brings it back.
    ASSERT_TRUE(Undo()->Undo(Document()));
    // The stamp is looked up by id after undo and redo, so the check does not depend on the old
    // pointer still being valid.
    EXPECT_EQ(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_NE(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
}

TEST_F(StampToolTest, NearACornerThePreviewIsPushedInside) {
    Arm(PngFile("corner.png", 300, 100, QColor(255, 0, 0)));
    XK::CPage* page = Document()->GetSdkDocument()->GetPage(0);
    XK::CFX_RectF area;
    page->GetVisibleBox(area);
    // The point is 1 mm inside the corner. Centred there, a stamp of 50 x 16.667 mm would stick
    // out 24 mm to the left and about 7.3 mm at the top.
    const QPoint corner = At(area.left + 1, area.top + 1);
    Move(corner);
    Paint();
    // Read before the click, because placing the stamp puts the tool back to the hand.
    const QRect preview = StampTool()->PreviewRect();
    const XK::CFX_RectF pageRect = PageView(0)->GetPageRect();
    EXPECT_EQ(preview.left(), static_cast<int>(pageRect.left));
    EXPECT_EQ(preview.top(), static_cast<int>(pageRect.top));
    Click(corner);
    std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(stamps.size(), 1u);
    float x, y, w, h;
    stamps[0]->GetBoundary(x, y, w, h);
    // right() and bottom() of a QRect name the last pixel inside it, and the conversion counts
    // that pixel in. The placed box must equal the preview that was shown, not one worked out
    // again from the press.
    const XK::CFX_RectF want = PageView(0)->DeviceRectToPage(preview.left(), preview.top(), preview.right(),
                                                             preview.bottom());
    EXPECT_FLOAT_EQ(x, want.left);
    EXPECT_FLOAT_EQ(y, want.top);
    EXPECT_FLOAT_EQ(w, want.width);
}

TEST_F(StampToolTest, EscapeAndRightButtonCancel) {
    Arm(PngFile("cancel.png", 100, 100, QColor(255, 0, 0)));
    Move(At(80, 80));
    Key(Qt::Key_Escape);
    EXPECT_EQ(m_provider->GetCurrentToolHandler()->GetName(), "Hand");
    EXPECT_FALSE(StampTool()->IsArmed());
    EXPECT_FALSE(StampTool()->HasPicture());
    // A click after Escape goes to the hand tool. The empty list at the end of the test covers
    // this click and the cancelled one below.
    Click(At(80, 80));
    Arm(PngFile("cancel.png", 100, 100, QColor(255, 0, 0)));
    Move(At(80, 80));
    // The right button cancels even while a preview follows the pointer, and places nothing.
    Click(At(80, 80), {}, Qt::RightButton);
    EXPECT_EQ(m_provider->GetCurrentToolHandler()->GetName(), "Hand");
    EXPECT_TRUE(Stamps(Document()->GetSdkDocument(), 0).empty());
}

TEST_F(StampToolTest, AMissingFileDisarms) {
    Arm(PngFile("first.png", 100, 100, QColor(255, 0, 0)));
    // A failed load also drops the picture that was armed before, so the following click cannot
    // place first.png by mistake.
    EXPECT_FALSE(StampTool()->SetStampImage(TempPath("gone.png")));
    EXPECT_FALSE(StampTool()->IsArmed());
    EXPECT_FALSE(StampTool()->HasPicture());
    Move(At(80, 80));
    Click(At(80, 80));
    EXPECT_TRUE(Stamps(Document()->GetSdkDocument(), 0).empty());
}

TEST_F(StampToolTest, RotatedPagesTurnThePicture) {
    for (int rotate : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotate);
        // The rotation is set in the document only, without reloading the view. That is enough
        // here, as only the stored matrix is checked.
        Document()->GetSdkDocument()->GetPage(0)->SetRotate(rotate);
        // The stamps of the earlier rounds stay on the page, so each round expects one more than
        // before and looks at the last one.
        const size_t before = Stamps(Document()->GetSdkDocument(), 0).size();
        ASSERT_TRUE(Service()->AddStampData(PageId(0), Png(60, 30, QColor(255, 0, 0)), "png", {20, 30, 40, 20}, {},
                                            true, "Stamp"));
        std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
        ASSERT_EQ(stamps.size(), before + 1);
        XK::CImageObject* picture = PictureOf(stamps.back());
        ASSERT_NE(picture, nullptr);
        // 270 degrees are 3 turns, for which a 40 x 20 box gives {0, 20, -40, 0, 40, 0}.
        const XK::OfdMatrix want = UprightImageMatrix(40, 20, rotate / 90);
        ExpectMatrix(picture->GetCTM(), {want.a, want.b, want.c, want.d, want.e, want.f});
    }
}

TEST_F(StampToolTest, ResizesBelowTwoMillimetresAreIgnored) {
    ASSERT_TRUE(Service()->AddStampData(PageId(0), Png(60, 30, QColor(255, 0, 0)), "png", {40, 40, 30, 10}, {},
                                        false, "Stamp"));
    XK::CAnnot* stamp = Stamps(Document()->GetSdkDocument(), 0)[0];
    IQD_Annot* object = PageView(0)->FindAnnotObject(stamp);
    // The service leaves its stamp selected but not current, so the test sets both states itself
    // before it drags a handle.
    Document()->ClearAnnotSelection();
    Document()->AddSelectedAnnot(object);
    Document()->SetCurrentAnnot(object);
    Paint();
    // The right-middle handle dragged left, to under 2 mm wide (with the
    // inclusive right pixel), then to more than 2 mm.
    struct Case {
        float right;
        bool resized;
    } cases[] = {{41.5f, false}, {42.5f, true}};
    // The left edge stays at 40. Dragging the right edge to 41.5 leaves 1.5 mm plus a pixel, which
    // is ignored; 42.5 leaves a little over 2.5 mm, which is accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        float x, y, w, h;
        // Measured anew in each round. The first drag is ignored, so the second still starts from
        // the handle at (70, 45).
        stamp->GetBoundary(x, y, w, h);
        const QPoint handle = Device(0, x + w, y + h / 2);
        Move(handle);
        Drag(handle, Device(0, c.right, y + h / 2));
        float x2, y2, w2, h2;
        stamp->GetBoundary(x2, y2, w2, h2);
        if (c.resized) {
            EXPECT_GT(w2, 2.0f);
            EXPECT_LT(w2, 3.2f);
            EXPECT_NEAR(h2, h, 0.3);
            // The picture's matrix has to follow the new box, or the picture would no longer fill
            // the stamp.
            ExpectMatrix(PictureOf(stamp)->GetCTM(), {w2, 0, 0, h2, 0, 0});
        } else {
            EXPECT_FLOAT_EQ(w2, w);
        }
    }
}

TEST_F(StampToolTest, HoverShowsHandleCursorsOnSelectedStampsOnly) {
    ASSERT_TRUE(Service()->AddStampData(PageId(0), Png(60, 30, QColor(255, 0, 0)), "png", {40, 40, 30, 10}, {},
                                        false, "Stamp"));
    XK::CAnnot* stamp = Stamps(Document()->GetSdkDocument(), 0)[0];
    IQD_Annot* object = PageView(0)->FindAnnotObject(stamp);
    ASSERT_NE(object, nullptr);
    Document()->ClearAnnotSelection();
    Paint();
    // Moves 40 pixels away first, so that the second move is a real one, then handles pending
    // events before the view's cursor is read.
    auto hover = [this](const QPoint& at) {
        // A move to where the pointer is already sends nothing.
        Move(at + QPoint(0, 40));
        Move(at);
        QApplication::processEvents();
        return View()->cursor().shape();
    };
    const QRect device = PageView(0)->PageRectToDevice(object->GetBoundary());
    // Each handle point below is set 2 pixels inwards, so it is inside the stamp as well as on the
    // handle.
    const QPoint rightMiddle(device.right(), (device.top() + device.bottom()) / 2);
    // Unselected: the arrow, also over a handle's place.
    EXPECT_EQ(hover(rightMiddle - QPoint(2, 0)), Qt::ArrowCursor);
    Document()->AddSelectedAnnot(object);
    Paint();
    // The cursor follows the direction in which the handle resizes: sideways at the right middle,
    // up and down at the bottom middle, and one diagonal for each of the two corners. Near the
    // centre there is no handle, so the arrow stays.
    struct Case {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        // Inside the stamp, within the handles' squares.
        {rightMiddle - QPoint(2, 0), Qt::SizeHorCursor},
        {device.topLeft() + QPoint(2, 2), Qt::SizeFDiagCursor},
        {QPoint((device.left() + device.right()) / 2, device.bottom() - 2), Qt::SizeVerCursor},
        {device.topRight() + QPoint(-2, 2), Qt::SizeBDiagCursor},
        {device.center() + QPoint(5, 0), Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(hover(c.at), c.shape);
    }
}

// A picture whose left half is red and right half blue, to see which way
// it stands.
QByteArray HalvesPng(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    // With a width of 300, columns 0 to 149 become red and 150 to 299 keep the blue fill.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(StampToolTest, MousePlacementOnTurnedPagesStandsUpright) {
    // Per quarter turn: where, in the unturned box (fractions), the red half
    // of the picture lands once it stands upright on the turned page.
    struct Case {
        // The points follow from the upright matrix. For one turn a picture point (u, v) lands at
        // (v, 1 - u) of the box, so red at (0.2, 0.5) goes to (0.5, 0.8) and blue at (0.8, 0.5) to
        // (0.5, 0.2).
        int rotate;
        QPointF red, blue;
    } cases[] = {
        {90, {0.5, 0.8}, {0.5, 0.2}},
        {180, {0.8, 0.5}, {0.2, 0.5}},
        {270, {0.5, 0.2}, {0.5, 0.8}},
    };
    const QString picture = TempPath("halves.png");
    {
        // The inner block closes the file at its end, so the bytes are on disk before the tool
        // reads them.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(HalvesPng(300, 100));
    }
    // Kept before the first round closes the document it is asked from.
    const QString source = Document()->GetFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotate);
        const QString turned = TempPath(QStringLiteral("turned%1.ofd").arg(c.rotate));
        // Each round opens the unstamped source, turns the page, saves under a new name and opens
        // that file. The page view is thus built with the rotation already in place, and one stamp
        // is the right count each time.
        m_window->CloseAllChildFrames();
        ASSERT_TRUE(Open(source));
        Document()->GetSdkDocument()->GetPage(0)->SetRotate(c.rotate);
        ASSERT_TRUE(Document()->SaveAs(turned));
        m_window->CloseAllChildFrames();
        ASSERT_TRUE(Open(turned));
        ASSERT_EQ(Document()->GetSdkDocument()->GetPage(0)->GetRotate(), c.rotate);

        Arm(picture);
        const XK::CFX_RectF page = PageView(0)->GetPageRect();
        // The middle of the page's part in sight (the view may open scrolled).
        const QRect shown = QRect(static_cast<int>(page.left), static_cast<int>(page.top),
                                  static_cast<int>(page.width), static_cast<int>(page.height))
                                .intersected(View()->rect());
        // The preview needs room around the pointer. If it were pushed back inside the page, the
        // stamp would not be centred on the click and the centre checks below would fail.
        ASSERT_GT(shown.width(), 250);
        ASSERT_GT(shown.height(), 250);
        const QPoint at = shown.center();
        Move(at);
        Paint();
        ASSERT_TRUE(StampTool()->IsArmed());
        // On screen the preview keeps the picture's shape: 50 × 16.667 mm.
        const QRect preview = StampTool()->PreviewRect();
        // Measures the zoom: pixels 0 to 99 are 100 pixels, so the converted length divided by 100
        // is the millimetres per pixel.
        const XK::CFX_RectF unit = PageView(0)->DeviceRectToPage(0, 0, 99, 99);
        const float mmPerPixel = c.rotate == 180 ? unit.width / 100 : unit.height / 100;
        EXPECT_NEAR(preview.width() * mmPerPixel, 50, 0.6);
        EXPECT_NEAR(preview.height() * mmPerPixel, 16.667, 0.6);
        Click(at);
        std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
        ASSERT_EQ(stamps.size(), 1u);
        float x, y, w, h;
        stamps[0]->GetBoundary(x, y, w, h);
        // At 90 and 270 degrees the page's own axes are swapped against the screen, so the stored
        // box is 16.667 wide and 50 high although the preview looks 50 wide.
        const bool odd = c.rotate != 180;
        EXPECT_NEAR(w, odd ? 16.667 : 50, 0.6);
        EXPECT_NEAR(h, odd ? 50 : 16.667, 0.6);
        // The boundary is in the page's unturned coordinates, so the click point is converted into
        // them before the centres are compared.
        const QPointF centre = PageView(0)->DevicePointToPage(at.x(), at.y());
        EXPECT_NEAR(x + w / 2, centre.x(), 0.6);
        EXPECT_NEAR(y + h / 2, centre.y(), 0.6);
        XK::CImageObject* image = PictureOf(stamps[0]);
        ASSERT_NE(image, nullptr);
        const XK::OfdMatrix want = UprightImageMatrix(w, h, c.rotate / 90);
        ExpectMatrix(image->GetCTM(), {want.a, want.b, want.c, want.d, want.e, want.f});

        std::unique_ptr<XK::CParser> parser = SaveAndReopen(QStringLiteral("turned%1-stamped.ofd").arg(c.rotate));
        XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        ASSERT_NE(reread, nullptr);
        const QImage rendered = RenderPage(reread, 0, 4.0f);
        // Turns a fraction of the box into a page point. At 90 degrees red (0.5, 0.8) is about 8.3
        // mm right of and 40 mm below the box's corner.
        auto at_ = [&](const QPointF& f) { return Pixel(rendered, reread, QPointF(x + f.x() * w, y + f.y() * h), 4.0f); };
        // Both halves are checked, so a picture standing upside down, with its colours swapped,
        // fails even though its box is right.
        EXPECT_TRUE(IsColour(at_(c.red), QColor(255, 0, 0)));
        EXPECT_TRUE(IsColour(at_(c.blue), QColor(0, 0, 255)));
    }
}

}  // namespace
}  // namespace annottest
