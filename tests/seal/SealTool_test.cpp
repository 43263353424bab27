// The OFD seal tool in the reader's real window on the offscreen platform,
// driven with the mouse: the preview under the pointer (held inside the
// page), cancelling, sealing at the release point, fine adjustment through
// a "SignAdjust" placeholder and its "锁定签章" menu item, and the public
// AddSeal entry.
#include "seal/CQD_Seal_OFD_ToolHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QTest>

#include "app/ExportRendering.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/tools/ViewToolRendering.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "seal/CQD_SignPanelWidget.h"
#include "seal/CQD_SignTreeWidget.h"
#include "seal/CSeal_Verify.h"
#include "support/SealProviderFixture.h"
#include "tests/docview/FindWindowFixture.h"
#include "tests/seal/SealPlacementFixture.h"
#include "tests/seal/SealTestSupport.h"

namespace {

using findtest::WaitFor;
using sealtest::EnvScope;
using sealtest::ReadBytes;
using XK::test::CSealProviderFolder;

// The check is EXPECT, not ASSERT, because a fatal assertion can only return from a void function
// and this one must hand back a path to the fixture's initializer list.
std::string ProviderHome(CSealProviderFolder& scratch) {
    EXPECT_TRUE(scratch.Add("p"));
    return scratch.Path("p");
}

// The share of strongly red pixels in a rectangle of an image.
double RedShare(const QImage& image, const QRect& area) {
    // Only the part of the area that lies on the image is counted, both for the red pixels and for
    // the total. A rectangle half off the image is thus judged by its visible half.
    const QRect box = area.intersected(image.rect());
    // Without this return the division below would be by zero. An area wholly off the image gives
    // 0, which passes a "less than" check, so callers testing for absence must pick an area that
    // is really on the image.
    if (box.isEmpty()) return 0.0;
    qint64 red = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Red has to be high while green and blue both stay low. White paper (255, 255, 255)
            // fails on green and blue, and black text fails on red.
            if (qRed(p) > 180 && qGreen(p) < 120 && qBlue(p) < 120) ++red;
        }
    // The width is made a double before multiplying, so the area is not computed in int and the
    // quotient keeps its fraction.
    return static_cast<double>(red) / (static_cast<double>(box.width()) * box.height());
}

// Fixture that opens generated OFD packages in the real window with a test seal provider, and
// gives the tests short ways to the tool, the signing object, the document and the screen pixels.
// A test calls OpenPages first and ChooseSeal next, because most helpers dereference the active
// view. The checks then compare three things: the signatures in the document model, the bytes on
// disk and the red pixels drawn.
class SealToolTest : public findtest::FindWindowTest {
protected:
    // ProviderHome uses m_scratch while m_home is being initialized, so m_scratch must stay
    // declared before m_home. OESV2_HOME is unset so that a value from the surrounding environment
    // cannot reach the tests.
    SealToolTest() : m_home("OES_HOME", ProviderHome(m_scratch)), m_v2("OESV2_HOME", std::nullopt) {}

    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }
    // Gives null when the provider has no handler under that name or when the handler is of
    // another type.
    CQD_Seal_OFD_ToolHandler* Tool() {
        return dynamic_cast<CQD_Seal_OFD_ToolHandler*>(Provider()->GetToolHandler(QStringLiteral("Seal Tool")));
    }
    CSeal_Sign* Sign() { return CQD_Seal_Instance::From(m_app.get())->GetSealSign(); }
    // Null while no view is active. SignCount uses the result without a check, so it needs an open
    // document.
    CQD_OFD_Document* Document() { return ActiveView() ? ActiveView()->GetDocument() : nullptr; }
    int SignCount() {
        XK::CSigns* signs = Document()->GetSdkDocument()->GetSignatures();
        // A document without a signature list counts as zero signatures, which lets the tests
        // compare the count before anything has been sealed.
        return signs ? signs->GetSignCount() : 0;
    }
    QWidget* View() { return ActiveView(); }
    // A generated package of pages in the test's folder, opened.
    void OpenPages(int pages) {
        m_file = WriteFile(QStringLiteral("doc.ofd"), sealtest::PagesPackage(pages));
        ASSERT_TRUE(Open(m_file));
        // PageRect and SealSize dereference the page view, so the helper waits until page 0 has
        // one instead of relying on Open to have created it.
        ASSERT_TRUE(WaitFor([this] { return ActiveView() && ActiveView()->GetPageView(0); }));
        QCoreApplication::processEvents();
    }
    // What the seal command leaves: the seal chosen, the tool current.
    void ChooseSeal(bool fineAdjust = false) {
        // The seal is picked while its provider is set, and the tool is made current last. Leaving
        // the tool drops the chosen seal, so a later switch of tools means choosing again.
        CSeal_Sign* sign = Sign();
        sign->SetProvider(QStringLiteral("TestSealCo"), QString());
        ASSERT_TRUE(sign->SelectSeal(QStringLiteral("测试章一")));
        sign->SetFineAdjust(fineAdjust);
        Provider()->SetCurrentTool(QStringLiteral("Seal Tool"));
        ASSERT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Seal Tool"));
    }
    QRect PageRect(int page = 0) {
        // The float edges are truncated to whole pixels and the result is cut to the view. For a
        // page taller than the window, center() is therefore the middle of the visible part, a
        // point the mouse can really reach.
        const XK::CFX_RectF r = ActiveView()->GetPageView(page)->GetPageRect();
        return QRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                     static_cast<int>(r.height))
            .intersected(View()->rect());
    }
    QSize SealSize(int page = 0) {
        // The device size of a box of 40 by 40 page units, the size at which the tests expect the
        // seal. It depends on the current zoom, so it is asked for again in each test and not
        // kept.
        return ActiveView()->GetPageView(page)->PageRectToDevice({0, 0, 40, 40}).size();
    }
    QImage Grab() { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The signature panel of the active window, shown.
    CQD_SignPanelWidget* Panel() {
        IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
        const QString key = TranslatedPanelKey(kSignaturePanel);
        // The page is shown before it is looked up. The cast gives null if the widget found under
        // the key is not the signature panel.
        panels->ShowPage(m_window->GetActiveChildFrame(), key);
        return dynamic_cast<CQD_SignPanelWidget*>(panels->FindPageWidget(m_window->GetActiveChildFrame(), key));
    }

    CSealProviderFolder m_scratch;
    EnvScope m_home, m_v2;
    QString m_file;
};

TEST_F(SealToolTest, ThePreviewFollowsThePointerAndStopsAtThePageEdges) {
    OpenPages(1);
    ChooseSeal();
    CQD_Seal_OFD_ToolHandler* tool = Tool();
    const QRect page = PageRect();
    const QPoint centre = page.center();
    // A move to where the cursor already is makes no event: one step first.
    QTest::mouseMove(View(), centre + QPoint(7, 9));
    QTest::mouseMove(View(), centre);
    EXPECT_EQ(tool->GetPointerPos(), centre);
    EXPECT_TRUE(tool->IsTracking());
    const QSize size = SealSize();
    // Painting happens later than the mouse event, so the grab is repeated until red shows. The
    // rectangle is the seal's size laid around the pointer.
    EXPECT_TRUE(WaitFor(
        [&] { return RedShare(Grab(), QRect(centre - QPoint(size.width() / 2, size.height() / 2), size)) > 0.05; }));
    // Near the left and top edges the seal's half size keeps it on the page.
    const XK::CFX_RectF exact = ActiveView()->GetPageView(0)->GetPageRect();
    // The pointer is put 2 and 3 pixels inside the corner, nearer than half a seal, so the tool
    // has to report a shifted position. The expected value adds the integer half size to the float
    // edge and truncates last, which keeps the page's fractional offset in the sum.
    QTest::mouseMove(View(), QPoint(page.left() + 2, page.top() + 3));
    EXPECT_EQ(tool->GetPointerPos(), QPoint(static_cast<int>(exact.left + size.width() / 2),
                                            static_cast<int>(exact.top + size.height() / 2)));
    // Off the page the pointer is not followed.
    const QPoint before = tool->GetPointerPos();
    // A page that fills the view leaves no margin to move into, so this part runs only when there
    // is one.
    if (page.left() > 3) {
        QTest::mouseMove(View(), QPoint(page.left() - 3, centre.y()));
        EXPECT_EQ(tool->GetPointerPos(), before);
    }
}

TEST_F(SealToolTest, TheClampHoldsTheSealInsideEveryEdge) {
    // The fractional left edge is there to test the rounding. The page spans 100.5 to 500.5 across
    // and 20 to 580 down.
    const XK::CFX_RectF page{100.5f, 20.0f, 400.0f, 560.0f};
    const QSize seal(81, 60);  // halves 40 and 30
    struct Row {
        QPoint in;
        QPoint out;
    };
    // For (101, 21) the lowest centre is 100.5 + 40 = 140.5, truncated to 140, and 20 + 30 = 50.
    // For (499, 579) the highest is 500.5 - 40 = 460.5, truncated to 460, and 580 - 30 = 550. The
    // last row shows that each axis is held separately: x stays 141 while y moves from 49 to 50.
    for (const Row& row : {Row{{300, 300}, {300, 300}}, Row{{101, 21}, {140, 50}}, Row{{499, 579}, {460, 550}},
                           Row{{140, 300}, {140, 300}}, Row{{141, 49}, {141, 50}}})
        EXPECT_EQ(ClampSealPointer(row.in, page, seal), row.out) << row.in.x() << "," << row.in.y();
    // The left and top edges belong to the page and the bottom edge does not: y = 20 is on it, y =
    // 580 is off. Across, 100 lies before 100.5 and 501 lies beyond 500.5.
    EXPECT_TRUE(IsPointOnSealPage(page, QPoint(101, 20)));
    EXPECT_FALSE(IsPointOnSealPage(page, QPoint(100, 20)));
    EXPECT_FALSE(IsPointOnSealPage(page, QPoint(501, 20)));
    EXPECT_FALSE(IsPointOnSealPage(page, QPoint(101, 580)));
}

TEST_F(SealToolTest, AReleaseOffThePageDoesNothingAndARightClickCancels) {
    OpenPages(1);
    ChooseSeal();
    const std::string original = ReadBytes(m_file.toStdString());
    const QRect page = PageRect();
    // Without this margin the click below would land on the page and seal it, and the test would
    // be checking something else.
    ASSERT_GT(page.left(), 4) << "the view shows a margin beside the page";
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(page.left() - 4, page.center().y()));
    // A miss keeps both the tool and the seal, so the user can simply click again. The right click
    // further down is what gives them up.
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Seal Tool"));
    EXPECT_TRUE(Sign()->GetCurrentSeal());
    EXPECT_EQ(SignCount(), 0);

    QTest::mouseMove(View(), page.center());
    QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, page.center());
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    EXPECT_FALSE(Sign()->GetCurrentSeal());
    EXPECT_EQ(SignCount(), 0);
    EXPECT_FALSE(Document()->IsModified());
    // Comparing the file's bytes shows that neither the miss nor the cancel wrote to disk, which
    // the signature count alone would not tell.
    EXPECT_EQ(ReadBytes(m_file.toStdString()), original);
}

TEST_F(SealToolTest, AReleaseOnThePageSealsThere) {
    findtest::MessageAnswerer answers;
    OpenPages(1);
    // The panel is opened and found empty before sealing, so the one entry seen afterwards can
    // only come from a refresh during the click.
    CQD_SignPanelWidget* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Tree()->GetTopLevelCount(), 0);
    ChooseSeal();
    // The point is moved off the page's centre so that a stamp placed at a fixed central position
    // would fail the checks below.
    const QPoint at = PageRect().center() + QPoint(-30, 40);
    QTest::mouseMove(View(), at + QPoint(3, 5));
    QTest::mouseMove(View(), at);
    const std::string original = ReadBytes(m_file.toStdString());
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join("|").toStdString();
    // The panel was refreshed: it lists the new seal.
    EXPECT_EQ(panel->Tree()->GetTopLevelCount(), 1);
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    ASSERT_EQ(SignCount(), 1);
    // Sealing writes the file itself: the bytes differ afterwards, yet the document has no unsaved
    // change.
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_NE(ReadBytes(m_file.toStdString()), original);
    EXPECT_FALSE(Sign()->IsSigning());
    // The stamp is centred on the release point and drawn there in red.
    XK::CSign* sign = Document()->GetSdkDocument()->GetSignatures()->GetSign(0);
    ASSERT_EQ(sign->GetStampAnnotCount(), 1);
    const XK::OfdBox b = sign->GetStampAnnot(0)->GetBoundary();
    IQD_PageView* view = ActiveView()->GetPageView(0);
    // The release point is converted to page units and compared with the middle of the stamp's
    // boundary, so the check does not depend on the zoom.
    const QPointF centre = view->DevicePointToPage(at.x(), at.y());
    EXPECT_NEAR(b.x + b.width / 2, centre.x(), 0.01);
    EXPECT_NEAR(b.y + b.height / 2, centre.y(), 0.01);
    const QRect device = view->PageRectToDevice({b.x, b.y, b.width, b.height});
    ASSERT_TRUE(WaitFor([&] { return RedShare(Grab(), device) > 0.05; }));
    // The same rectangle moved right by its width plus 10 pixels must hold almost no red, which
    // shows that the colour comes from the stamp and not from the page.
    EXPECT_LT(RedShare(Grab(), device.translated(device.width() + 10, 0)), 0.01);
}

TEST_F(SealToolTest, DeactivatingDropsTheChosenSeal) {
    OpenPages(1);
    ChooseSeal();
    Provider()->SetCurrentTool(QStringLiteral("Hand"));
    EXPECT_FALSE(Sign()->GetCurrentSeal());
}

TEST_F(SealToolTest, FineAdjustmentLeavesAPlaceholderThatTheLockItemSeals) {
    findtest::MessageAnswerer answers;
    OpenPages(1);
    const QDir stamps(GetDataDir() + QStringLiteral("/tempstamp"));
    // The folder is listed before the placeholder is made, so files already in it do not disturb
    // the comparison.
    const QStringList stampFiles = stamps.entryList(QDir::Files);
    ChooseSeal(true);
    const QPoint at = PageRect().center();
    QTest::mouseMove(View(), at + QPoint(3, 5));
    QTest::mouseMove(View(), at);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, at);
    CQD_OFD_Document* document = Document();
    ASSERT_TRUE(document->HasUnlockedSeal());
    IQD_Annot* placeholder = document->GetUnlockedSeal();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetSubtype(), L"SignAdjust");
    EXPECT_TRUE(placeholder->IsSelected());
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    EXPECT_EQ(SignCount(), 0);
    EXPECT_EQ(stamps.entryList(QDir::Files), stampFiles) << "no picture file is written";
    // The placeholder shows the seal.
    IQD_PageView* view = ActiveView()->GetPageView(0);
    // The box is kept by value because the placeholder is gone once it has been locked, and the
    // final stamp is compared with it.
    const XK::CFX_RectF box = placeholder->GetBoundary();
    ASSERT_TRUE(WaitFor([&] { return RedShare(Grab(), view->PageRectToDevice(box)) > 0.05; }));

    // The lock item shows on the current placeholder only, and seals there.
    document->SetCurrentAnnot(placeholder);
    EXPECT_TRUE(SealIsCommandVisible(m_app.get(), kCmdSealLockAdjusted));
    // Locking turns the placeholder into a signature in the same place: the stamp takes over its
    // left, top and width, and the document no longer reports an unlocked seal.
    ASSERT_TRUE(SealOnCommand(m_app.get(), kCmdSealLockAdjusted));
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join("|").toStdString();
    ASSERT_EQ(SignCount(), 1);
    const XK::OfdBox b = Document()->GetSdkDocument()->GetSignatures()->GetSign(0)->GetStampAnnot(0)->GetBoundary();
    EXPECT_FLOAT_EQ(b.x, box.left);
    EXPECT_FLOAT_EQ(b.y, box.top);
    EXPECT_FLOAT_EQ(b.width, box.width);
    EXPECT_FALSE(document->HasUnlockedSeal());
    EXPECT_EQ(document->GetUnlockedSeal(), nullptr);
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(SealIsCommandVisible(m_app.get(), kCmdSealLockAdjusted));
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
}

TEST_F(SealToolTest, TheAddSealEntrySealsWithTheCurrentSeal) {
    findtest::MessageAnswerer answers;
    OpenPages(2);
    ChooseSeal();
    // The page index counts from 0, so a document of two pages has no page 5. Neither refused call
    // may use up the chosen seal, since the third call seals with it.
    EXPECT_FALSE(Tool()->AddSeal(5, QRectF(10, 10, 40, 40))) << "no such page";
    EXPECT_FALSE(Tool()->AddSeal(1, QRectF())) << "an empty rectangle";
    ASSERT_TRUE(Tool()->AddSeal(1, QRectF(30, 50, 40, 40)));
    EXPECT_TRUE(answers.texts.isEmpty());
    ASSERT_EQ(SignCount(), 1);
    const XK::CStamp* stamp = Document()->GetSdkDocument()->GetSignatures()->GetSign(0)->GetStampAnnot(0);
    // A stamp names its page by ID and not by index, so the ID of the page at index 1 is looked up
    // for the comparison.
    EXPECT_EQ(stamp->GetPageRef(), Document()->GetSdkDocument()->GetPage(1)->GetID());
    EXPECT_FLOAT_EQ(stamp->GetBoundary().x, 30);
    EXPECT_FLOAT_EQ(stamp->GetBoundary().y, 50);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(SealToolTest, ACrossPageSealSpreadsOverElevenPagesAndVerifies) {
    findtest::MessageAnswerer answers;
    OpenPages(11);
    ChooseSeal();
    Provider()->SetCurrentTool(QStringLiteral("Hand"));
    // Switching to the hand tool has dropped the seal, so it is selected again. This way the
    // cross-page seal runs without the seal tool being current.
    ASSERT_TRUE(Sign()->SelectSeal(QStringLiteral("测试章一")));
    Sign()->AddPageSeal();
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join("|").toStdString();
    EXPECT_FALSE(Sign()->IsSigning());
    ASSERT_EQ(SignCount(), 1);
    XK::CSign* sign = Document()->GetSdkDocument()->GetSignatures()->GetSign(0);
    // Twenty stamps on eleven pages mean that some pages carry more than one. The loop below goes
    // by stamp, so such a page is rendered once for each of them.
    ASSERT_EQ(sign->GetStampAnnotCount(), 20);
    EXPECT_FALSE(Document()->IsModified());
    QString id, message;
    EXPECT_EQ(CQD_Seal_Instance::From(m_app.get())->GetSealVerify()->VerifyOfdSignature(sign, id, message, false,
                                                                                       nullptr),
              0);
    // Every page drawn shows its slice of the seal at its right edge, inside
    // the stamp's clip, and no red to the left of it.
    XK::CDocument* model = Document()->GetSdkDocument();
    for (int i = 0; i < sign->GetStampAnnotCount(); ++i) {
        const XK::CStamp* stamp = sign->GetStampAnnot(i);
        XK::CPage* sealed = model->GetPageByID(stamp->GetPageRef());
        ASSERT_NE(sealed, nullptr);
        const int index = model->GetPageIndex(sealed);
        SCOPED_TRACE(index);
        const PageBitmap bitmap = RenderOfdPageAtDpi(model, index, 96, false, true, true, true);
        ASSERT_TRUE(bitmap);
        const QImage image = BitmapToImage(bitmap.get());
        // Pixels per page unit for a page 210 units wide. An image 794 pixels wide gives about
        // 3.78.
        const double px = image.width() / 210.0;
        const XK::OfdBox b = stamp->GetBoundary();
        const XK::OfdBox c = stamp->GetClip();
        // The clip is relative to the stamp's boundary, so the two origins are added. The
        // rectangle is drawn in by about a pixel on each side to keep blended edge pixels out of
        // the share.
        const QRect slice(static_cast<int>((b.x + c.x) * px + 1), static_cast<int>((b.y + c.y) * px + 1),
                          static_cast<int>(c.width * px) - 2, static_cast<int>(c.height * px) - 2);
        EXPECT_NEAR((b.x + c.x + c.width) * px, image.width(), 2.0);
        EXPECT_GT(RedShare(image, slice), 0.02);
        // This strip has the slice's height and runs from the page's left edge to just short of
        // the slice. Red in it would mean that the stamp was drawn outside its clip.
        EXPECT_LT(RedShare(image, QRect(0, slice.top(), slice.left() - 2, slice.height())), 0.005);
    }
    // Page 0 shows its slice against its right edge on screen, inside the
    // stamp.
    IQD_PageView* view = ActiveView()->GetPageView(0);
    const XK::CStamp* first = sign->GetStampAnnot(0);
    const XK::OfdBox b = first->GetBoundary();
    const XK::OfdBox c = first->GetClip();
    // The same sum of boundary and clip, now taken through the view's own conversion, checks the
    // on-screen drawing separately from the bitmap rendering above.
    const QRect slice = view->PageRectToDevice({b.x + c.x, b.y + c.y, c.width, c.height});
    const QRect page = PageRect();
    EXPECT_NEAR(slice.right(), page.right(), 2);
    ASSERT_TRUE(WaitFor([&] { return RedShare(Grab(), slice) > 0.02; }));
    // Nothing red beside the slice on the page.
    EXPECT_LT(RedShare(Grab(), slice.translated(-slice.width() - 4, 0)), 0.005);
}

}  // namespace
