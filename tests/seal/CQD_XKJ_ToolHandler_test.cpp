// The two-stage XKJ tool in the reader's real window on the offscreen
// platform, with the test seal provider: the preview held on the page,
// the first stage's seal and "Sign" signature with the reserved ID room,
// the second stage's seal and "xkj" annotation made from that room, and
// the cases where a stage does nothing.
#include "seal/CQD_XKJ_ToolHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QTest>

#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "panels/CQD_PanelProxyBase.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_Seal_OFD_ToolHandler.h"
#include "seal/CQD_SignPanelWidget.h"
#include "seal/CQD_SignTreeWidget.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"
#include "support/OfdFixture.h"
#include "support/SealProviderFixture.h"
#include "tests/docview/FindWindowFixture.h"
#include "tests/seal/SealPlacementFixture.h"
#include "tests/seal/SealTestSupport.h"

namespace {

using findtest::WaitFor;
using sealtest::EnvScope;
using sealtest::ModalScript;
using sealtest::ReadBytes;
using XK::test::CSealProviderFolder;

// Fills the folder that it is given and returns the path for OES_HOME. The folder must already be
// constructed, which matters because the fixture calls this from its initialiser list.
std::string ProviderHome(CSealProviderFolder& scratch) {
    EXPECT_TRUE(scratch.Add("p"));
    return scratch.Path("p");
}

// One A4 page whose grey square has the ID given, under a MaxUnitID of 4
// (an object beyond MaxUnitID uses up the room the first stage reserves),
// and, with simSun, the font resource "宋体" (ID 4) in PublicRes.
std::string PageWithObjectId(uint32_t objectId, bool simSun = false) {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    // The page has ID 1 and the layer ID 2, and the font takes 4 when it is present, so the object
    // ID passed in must be another one.
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page " + ns +
        "><ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"" + std::to_string(objectId) +
        "\" Boundary=\"20 20 30 30\" Fill=\"true\"><ofd:FillColor Value=\"128 128 128\"/>"
        "<ofd:AbbreviatedData>M 0 0 L 30 0 L 30 30 L 0 30 C</ofd:AbbreviatedData>"
        "</ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>";
    const std::string document = XK::test::DocumentXml(
        "<ofd:MaxUnitID>4</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>" +
            std::string(simSun ? "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>" : ""),
        "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
    std::vector<XK::test::PartText> parts = {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                                             {"Doc_0/Document.xml", document},
                                             {"Doc_0/Pages/Page_0/Content.xml", content}};
    // The part is added under the same condition as its reference in Document.xml, so the package
    // never names a resource file that it lacks.
    if (simSun)
        parts.push_back({"Doc_0/PublicRes.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res " + ns +
                                                    " BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"4\" FontName=\"宋体\" "
                                                    "FamilyName=\"宋体\" Charset=\"prc\"/></ofd:Fonts></ofd:Res>"});
    return XK::test::MakePackage(parts);
}

// How many pixels of the rectangle are strongly red, and how many dark.
int CountPixels(const QImage& image, const QRect& area, bool red) {
    // The area is cut to the image, since pixel() must not be called outside it. An area fully
    // outside gives an empty box, the loops do not run and the count is 0.
    const QRect box = area.intersected(image.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The limits leave a gap between the classes: the grey square with 128 in each channel
            // counts neither as red nor as dark, and neither does white paper.
            if (red ? (qRed(p) > 180 && qGreen(p) < 120 && qBlue(p) < 120)
                    : (qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90))
                ++count;
        }
    return count;
}

// Runs the tool in a real window: OpenPackage loads a document, Arm chooses the seal and the
// stage, ClickAt places it, and the model or the file is then inspected. A stage ends with the
// "Hand" tool, so Arm is needed again before each click that should start one.
class XkjToolTest : public findtest::FindWindowTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so both variables are set before
    // the window exists. OESV2_HOME is unset to leave the test folder as the only source of seals.
    XkjToolTest() : m_home("OES_HOME", ProviderHome(m_scratch)), m_v2("OESV2_HOME", std::nullopt) {}

    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }
    CQD_XKJ_ToolHandler* Tool() {
        return dynamic_cast<CQD_XKJ_ToolHandler*>(Provider()->GetToolHandler(QStringLiteral("XKJ Tool")));
    }
    CSeal_Sign* Sign() { return CQD_Seal_Instance::From(m_app.get())->GetSealSign(); }
    CQD_OFD_Document* Document() { return ActiveView() ? ActiveView()->GetDocument() : nullptr; }
    XK::CDocument* Model() { return Document()->GetSdkDocument(); }
    // A document that was never signed has no signature list at all, which counts as 0.
    int SignCount() {
        XK::CSigns* signs = Model()->GetSignatures();
        return signs ? signs->GetSignCount() : 0;
    }
    std::vector<std::wstring> SignTypes() {
        std::vector<std::wstring> types;
        for (int i = 0; i < SignCount(); ++i) types.push_back(Model()->GetSignatures()->GetSign(i)->GetType());
        return types;
    }
    QWidget* View() { return ActiveView(); }
    // Converted to one fixed format, so that CountPixels reads the same channels whatever the
    // platform's own format is.
    QImage Grab() { return View()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void OpenPackage(const std::string& bytes) {
        // The path is kept because the tests compare and parse the file on disk, not only the
        // model in memory.
        m_file = WriteFile(QStringLiteral("doc.ofd"), bytes);
        ASSERT_TRUE(Open(m_file));
        // The page view may come some time after Open returns, and the helpers below use
        // GetPageView(0) without a check.
        ASSERT_TRUE(WaitFor([this] { return ActiveView() && ActiveView()->GetPageView(0); }));
        QCoreApplication::processEvents();
    }
    // The seal chosen and the tool current in the mode, as its owner
    // leaves it.
    void Arm(int mode, const QString& text = QString()) {
        // The provider is set first, as the seal is then looked up by its name among that
        // provider's seals.
        Sign()->SetProvider(QStringLiteral("TestSealCo"), QString());
        ASSERT_TRUE(Sign()->SelectSeal(QStringLiteral("测试章一")));
        // The mode and the text are set after the tool has become current, so that switching to it
        // cannot overwrite them.
        Provider()->SetCurrentTool(QStringLiteral("XKJ Tool"));
        ASSERT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("XKJ Tool"));
        Tool()->SetMode(mode);
        Tool()->SetText(text);
    }
    QRect PageRect() {
        // Only the part of the page inside the view is returned. Its centre is therefore a point
        // that can be clicked, even when the page is larger than the window.
        const XK::CFX_RectF r = ActiveView()->GetPageView(0)->GetPageRect();
        return QRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                     static_cast<int>(r.height))
            .intersected(View()->rect());
    }
    // Moves there (from a step beside, so that the move is an event) and
    // clicks.
    void ClickAt(const QPoint& at) {
        QTest::mouseMove(View(), at + QPoint(3, 5));
        QTest::mouseMove(View(), at);
        QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Returns the verifier's status, where 0 means an intact signature of a known signer. The ID
    // and the message are not looked at.
    int Verify(int index) {
        QString id, message;
        return CQD_Seal_Instance::From(m_app.get())
            ->GetSealVerify()
            ->VerifyOfdSignature(Model()->GetSignatures()->GetSign(index), id, message, false, nullptr);
    }
    // The side bar's signature panel of the window, shown.
    CQD_SignPanelWidget* ShownSignaturePanel() {
        IQD_PanelMgr* panels = m_app->GetUIMgr()->GetPanelMgr();
        const QString key = TranslatedPanelKey(kSignaturePanel);
        panels->ShowPage(m_window->GetActiveChildFrame(), key);
        return dynamic_cast<CQD_SignPanelWidget*>(panels->FindPageWidget(m_window->GetActiveChildFrame(), key));
    }
    static QStringList TopTexts(CQD_SignPanelWidget* panel) {
        QStringList texts;
        for (int i = 0; i < panel->Tree()->GetTopLevelCount(); ++i) texts << panel->Tree()->GetTopLevelItem(i)->text();
        return texts;
    }
    // The page's annotations of subtype "xkj".
    std::vector<XK::CAnnot*> XkjAnnots(XK::CDocument* model) {
        // The pointers belong to the model passed in, so a document parsed from the file must stay
        // alive while they are used. Only the first page is searched, and a missing annotation
        // list gives an empty result.
        std::vector<XK::CAnnot*> found;
        XK::CAnnotations* annotations = model->GetAnnotations();
        XK::CAnnots* list = annotations ? annotations->GetPageAnnots(0) : nullptr;
        for (int i = 0; list && i < list->GetAnnotCount(); ++i)
            if (list->GetAnnot(i)->GetSubtype() == L"xkj") found.push_back(list->GetAnnot(i));
        return found;
    }

    // Must stay in front of m_home: members are initialised in the order of declaration, and
    // m_home takes its value from this folder.
    CSealProviderFolder m_scratch;
    EnvScope m_home, m_v2;
    QString m_file;
};

TEST_F(XkjToolTest, ThePreviewStaysOnThePageAndAClickOffThePageDoesNothing) {
    // Lives for the whole test, so that a dialog opened at any step is recorded and does not
    // block; the last check wants none.
    ModalScript script;
    OpenPackage(sealtest::PagesPackage(1));
    Arm(CQD_XKJ_ToolHandler::kFirstStage);
    const QRect page = PageRect();
    QTest::mouseMove(View(), page.center() + QPoint(7, 9));
    QTest::mouseMove(View(), page.center());
    EXPECT_EQ(Tool()->GetPointerPos(), page.center());
    EXPECT_TRUE(Tool()->IsTracking());
    // The seal's picture follows the pointer.
    const QSize size = ActiveView()->GetPageView(0)->PageRectToDevice({0, 0, 40, 40}).size();
    const QRect around(page.center() - QPoint(size.width() / 2, size.height() / 2), size);
    // Painting follows the move with a delay, so the grab is repeated until more than a twentieth
    // of the seal's area is red. A low share is enough because the picture is not a filled block.
    ASSERT_TRUE(WaitFor([&] { return CountPixels(Grab(), around, true) > around.width() * around.height() / 20; }));
    // Near the top left corner the seal's half size on screen holds it.
    const XK::CFX_RectF exact = ActiveView()->GetPageView(0)->GetPageRect();
    // The exact page rectangle is used and not PageRect(), whose edges are already cut to whole
    // pixels; the tool's position is truncated only after half the seal has been added.
    const QSize seal = ActiveView()->GetPageView(0)->PageRectToDevice({0, 0, 40, 40}).size();
    QTest::mouseMove(View(), QPoint(page.left() + 2, page.top() + 3));
    // Moving to 2 and 3 pixels inside the corner would let the seal hang over the edge, so the
    // position is held half a seal inside: a seal 150 pixels wide stops at 75 from the left edge.
    EXPECT_EQ(Tool()->GetPointerPos(), QPoint(static_cast<int>(exact.left + seal.width() / 2),
                                              static_cast<int>(exact.top + seal.height() / 2)));

    const std::string original = ReadBytes(m_file.toStdString());
    // The click below goes 4 pixels to the left of the page; without this margin it would land
    // outside the view.
    ASSERT_GT(page.left(), 4) << "the view shows a margin beside the page";
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(page.left() - 4, page.center().y()));
    EXPECT_EQ(SignCount(), 0);
    // Stricter than a count of 0: not even an empty list may have been created.
    EXPECT_EQ(Model()->GetSignatures(), nullptr);
    EXPECT_EQ(ReadBytes(m_file.toStdString()), original);
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(XkjToolTest, TheTwoStagesSignAndTheFirstSealStillVerifies) {
    ModalScript script;
    OpenPackage(sealtest::PagesPackage(1));
    // Read before anything is placed, as the base for the ID arithmetic after the first stage.
    const uint32_t maxBefore = Model()->GetMaxUnitID();
    // The panel is open before the first seal is placed, so the rows found later must have come
    // from a refresh by the tool.
    CQD_SignPanelWidget* panel = ShownSignaturePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(TopTexts(panel).isEmpty());
    Arm(CQD_XKJ_ToolHandler::kFirstStage);
    // Away from the centre, and on the other side of it than the second click, so the second
    // stage's text lands on paper that the first seal does not cover.
    const QPoint first = PageRect().center() + QPoint(-40, -60);
    ClickAt(first);
    EXPECT_TRUE(script.boxes.empty()) << script.boxes.size();
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    EXPECT_FALSE(Sign()->IsSigning());
    ASSERT_EQ(SignTypes(), (std::vector<std::wstring>{L"Seal", L"Sign"}));
    // Both signatures leave annotations unprotected. Otherwise the annotation that the second
    // stage adds would break the first seal.
    EXPECT_TRUE(Model()->GetSignatures()->GetSign(0)->HasParameter(L"Protect_Annot", L"None"));
    EXPECT_TRUE(Model()->GetSignatures()->GetSign(1)->HasParameter(L"Protect_Annot", L"None"));
    // The font resource takes one ID, the seal reserves 100000 more.
    const uint32_t reserved = Model()->GetMaxUnitID();
    // With a MaxUnitID of 4 this would be 4 + 1 + 100000 = 100005. The room is written now because
    // raising the value later would change Document.xml, which the first seal covers.
    EXPECT_EQ(reserved, maxBefore + 1 + 100000);
    EXPECT_NE(CQD_XKJ_ToolHandler::FindSimSunFontID(Model()), 0u);
    // The annotation parts already exist after the first stage, although no text has been placed,
    // so the second stage need not add references to them in signed parts.
    ASSERT_NE(Model()->GetAnnotations(), nullptr);
    EXPECT_NE(Model()->GetAnnotations()->GetPageAnnots(0), nullptr);
    EXPECT_FALSE(Document()->IsModified());
    // The seal stands centred on the release point.
    const XK::OfdBox box = Model()->GetSignatures()->GetSign(0)->GetStampAnnot(0)->GetBoundary();
    // The click is in view pixels and the stamp in page units, so the point is converted before
    // the two are compared.
    const QPointF centre = ActiveView()->GetPageView(0)->DevicePointToPage(first.x(), first.y());
    EXPECT_NEAR(box.x + box.width / 2, centre.x(), 0.01);
    EXPECT_NEAR(box.y + box.height / 2, centre.y(), 0.01);
    EXPECT_EQ(Verify(0), 0);
    EXPECT_EQ(Verify(1), 0);
    EXPECT_EQ(TopTexts(panel), (QStringList{"电子签章在第1页上", "数字签名"})) << "the panel is refreshed";
    // The highest ID really in use, far below the reserved maximum. The second stage has to take
    // its IDs from between the two.
    const uint32_t usedBefore = Model()->CalcMaxUsedID();

    Arm(CQD_XKJ_ToolHandler::kSecondStage, QStringLiteral("同意AB"));
    const QPoint second = PageRect().center() + QPoint(30, 80);
    ClickAt(second);
    EXPECT_TRUE(script.boxes.empty()) << script.boxes.size();
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    // Three and not four: the earlier "Sign" signature gives way to a new one, and the new seal
    // stands in front of it.
    ASSERT_EQ(SignTypes(), (std::vector<std::wstring>{L"Seal", L"Seal", L"Sign"}));
    EXPECT_EQ(Model()->GetMaxUnitID(), reserved) << "Document.xml is not changed";
    EXPECT_FALSE(Document()->IsModified());
    // Every seal and the new "Sign" signature verify: the first seal did
    // not cover what the second stage changed.
    EXPECT_EQ(Verify(0), 0);
    EXPECT_EQ(Verify(1), 0);
    EXPECT_EQ(Verify(2), 0);
    EXPECT_EQ(TopTexts(panel), (QStringList{"电子签章在第1页上", "电子签章在第1页上", "数字签名"}));
    // The text shows to the right of and below the release point, in the
    // window, on the page.
    IQD_PageView* pageView = ActiveView()->GetPageView(0);
    const QPointF where = pageView->DevicePointToPage(second.x(), second.y());
    // A strip of 25 by 12 page units with its top left corner at the click, where the start of the
    // text must appear.
    const QRect line = pageView->PageRectToDevice({static_cast<float>(where.x()), static_cast<float>(where.y()), 25, 12});
    ASSERT_TRUE(WaitFor([&] { return CountPixels(Grab(), line, false) > 20; }));
    // The strip just above, 4 pixels clear of the text, holds nothing dark. This proves that the
    // text hangs below the point and is not centred on it.
    EXPECT_EQ(CountPixels(Grab(), line.translated(0, -line.height() - 4), false), 0) << "nothing dark above it";

    // The annotation, as the file has it now.
    std::unique_ptr<XK::CParser> reread = XK::test::OpenPackage(ReadBytes(m_file.toStdString()));
    ASSERT_NE(reread, nullptr);
    XK::CDocument* model = reread->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetMaxUnitID(), reserved);
    const std::vector<XK::CAnnot*> annots = XkjAnnots(model);
    ASSERT_EQ(annots.size(), 1u);
    XK::CAnnot* annot = annots[0];
    // Above every ID used before and not above the reserved maximum: this is what lets the
    // annotation in without touching MaxUnitID. The text object inside it is held to the same
    // range.
    EXPECT_GT(annot->GetID(), usedBefore);
    EXPECT_LE(annot->GetID(), reserved);
    EXPECT_EQ(annot->GetType(), XK::kAnnotPath);
    const QPointF at = ActiveView()->GetPageView(0)->DevicePointToPage(second.x(), second.y());
    float bx = 0, by = 0, bw = 0, bh = 0;
    annot->GetBoundary(bx, by, bw, bh);
    EXPECT_NEAR(bx, at.x(), 0.01);
    EXPECT_NEAR(by, at.y(), 0.01);
    // The box has a fixed size and does not depend on the length of the text.
    EXPECT_FLOAT_EQ(bw, 200);
    EXPECT_FLOAT_EQ(bh, 70);
    EXPECT_FALSE(annot->IsPrint());
    EXPECT_TRUE(annot->IsNoZoom());
    EXPECT_TRUE(annot->IsNoRotate());
    ASSERT_NE(annot->GetAppearance(), nullptr);
    ASSERT_EQ(annot->GetAppearance()->GetObjectCount(), 1);
    auto* text = dynamic_cast<XK::CTextObject*>(annot->GetAppearance()->GetObject(0));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->GetID(), usedBefore);
    EXPECT_LE(text->GetID(), reserved);
    EXPECT_EQ(text->GetFontID(), CQD_XKJ_ToolHandler::FindSimSunFontID(model));
    // Equal to 15 / 72 * 25.4, that is 15 units of a 72nd of an inch expressed in millimetres.
    EXPECT_FLOAT_EQ(text->GetSize(), 5.2916665f);
    ASSERT_EQ(text->GetTextCodeGroupCount(), 1);
    const XK::CTextCode* code = text->GetTextCodeGroup(0)->GetTextCode();
    EXPECT_EQ(code->GetText(), L"同意AB");
    // One advance for each of the four characters, not one for each gap between them, which would
    // be three.
    EXPECT_EQ(code->GetDeltaXCount(), 4);
    // 15 pixels of "宋体": a CJK character is wider than a Latin one.
    EXPECT_GT(code->GetDeltaX(0), code->GetDeltaX(2));
    float x = 0;
    float y = 0;
    code->GetPosition(x, y);
    EXPECT_FLOAT_EQ(x, 0);
    // The text starts at the left edge of the box, but its baseline is moved down, so that the
    // glyphs stand inside the box and not above it.
    EXPECT_GT(y, 2.73f);
}

TEST_F(XkjToolTest, TheFirstStageLeavesASignedDocumentAlone) {
    ModalScript script;
    OpenPackage(sealtest::PagesPackage(1));
    // Also chooses the provider and the seal that AddSeal uses below.
    Arm(CQD_XKJ_ToolHandler::kFirstStage);
    auto* seal = dynamic_cast<CQD_Seal_OFD_ToolHandler*>(Provider()->GetToolHandler(QStringLiteral("Seal Tool")));
    ASSERT_TRUE(seal->AddSeal(0, QRectF(20, 20, 40, 40)));
    // Read after the seal tool has signed, so the comparison covers only what the click does.
    const std::string signedFile = ReadBytes(m_file.toStdString());
    const uint32_t max = Model()->GetMaxUnitID();
    ClickAt(PageRect().center());
    EXPECT_EQ(SignTypes(), std::vector<std::wstring>{L"Seal"});
    // The refusal comes before the ID room is reserved, so no trace of a half-done first stage
    // remains.
    EXPECT_EQ(Model()->GetMaxUnitID(), max);
    EXPECT_EQ(ReadBytes(m_file.toStdString()), signedFile);
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(XkjToolTest, TheSecondStageNeedsTwoSignatures) {
    ModalScript script;
    // The font resource is in the package from the start. The missing second signature is then the
    // only reason left for the stage to do nothing.
    OpenPackage(PageWithObjectId(3, true));
    ASSERT_EQ(CQD_XKJ_ToolHandler::FindSimSunFontID(Model()), 4u);
    auto* seal = dynamic_cast<CQD_Seal_OFD_ToolHandler*>(Provider()->GetToolHandler(QStringLiteral("Seal Tool")));
    Arm(CQD_XKJ_ToolHandler::kSecondStage, QStringLiteral("x"));
    ASSERT_TRUE(seal->AddSeal(0, QRectF(20, 20, 40, 40)));
    const std::string before = ReadBytes(m_file.toStdString());
    ClickAt(PageRect().center());
    EXPECT_EQ(SignTypes(), std::vector<std::wstring>{L"Seal"});
    EXPECT_EQ(ReadBytes(m_file.toStdString()), before);
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(XkjToolTest, TheSecondStageNeedsTheFont) {
    ModalScript script;
    OpenPackage(sealtest::PagesPackage(1));
    auto* seal = dynamic_cast<CQD_Seal_OFD_ToolHandler*>(Provider()->GetToolHandler(QStringLiteral("Seal Tool")));
    // With one signature two conditions are missing; with two only the font is, so the second pass
    // shows that the font alone is enough to stop the stage.
    for (int signatures = 1; signatures <= 2; ++signatures) {
        SCOPED_TRACE(signatures);
        // Repeated in each pass to make sure that sealing with the seal tool has not brought the
        // font in.
        ASSERT_EQ(CQD_XKJ_ToolHandler::FindSimSunFontID(Model()), 0u);
        // Sealed by the seal tool: no "宋体" resource.
        Arm(CQD_XKJ_ToolHandler::kSecondStage, QStringLiteral("x"));
        // The seals are stacked without overlap: the first starts at 70 and ends at 110, the
        // second starts at 120.
        ASSERT_TRUE(seal->AddSeal(0, QRectF(20, 20.0 + 50 * signatures, 40, 40)));
        ASSERT_EQ(SignCount(), signatures);
        const std::string before = ReadBytes(m_file.toStdString());
        ClickAt(PageRect().center());
        EXPECT_EQ(SignCount(), signatures);
        EXPECT_EQ(ReadBytes(m_file.toStdString()), before);
        EXPECT_TRUE(XkjAnnots(Model()).empty());
        // The tool is given up even when the stage did nothing, which is why Arm is called inside
        // the loop.
        EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    }
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(XkjToolTest, WithTheReservedRoomUsedUpNoAnnotationAndNoSignatureAreAdded) {
    ModalScript script;
    // The square's ID is where the reserved room ends after the first stage
    // (MaxUnitID 4, the font resource 5, then 100000 more).
    OpenPackage(PageWithObjectId(100005));
    Arm(CQD_XKJ_ToolHandler::kFirstStage);
    ClickAt(PageRect().center());
    ASSERT_EQ(SignTypes(), (std::vector<std::wstring>{L"Seal", L"Sign"}));
    ASSERT_EQ(Model()->GetMaxUnitID(), 100005u);
    // The square counts as used, so the highest used ID equals the maximum and not one ID is left
    // for the annotation and its text.
    ASSERT_EQ(Model()->CalcMaxUsedID(), 100005u);
    const std::string before = ReadBytes(m_file.toStdString());

    Arm(CQD_XKJ_ToolHandler::kSecondStage, QStringLiteral("x"));
    ClickAt(PageRect().center() + QPoint(0, 40));
    EXPECT_EQ(SignTypes(), (std::vector<std::wstring>{L"Seal", L"Sign"}));
    EXPECT_TRUE(XkjAnnots(Model()).empty());
    // No second seal either: the lack of IDs has to be found before anything is signed, or the
    // file would keep a seal without its text.
    EXPECT_EQ(ReadBytes(m_file.toStdString()), before);
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_TRUE(script.boxes.empty());
}

}  // namespace
