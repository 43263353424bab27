// Pasting the clipboard as page content, through the reader's window with
// the offscreen clipboard: the branch each mix of text, HTML and image
// takes, plain text laid out in a box from the point to the page's edges in
// one undo step, an image object turned with the page and stored as PNG,
// and the triggers (Ctrl+V, the "Default" menu's "粘贴(&P)") with the Edit
// permission.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_PageObjectOperate.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/PageViewGeometry.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/IFileStream.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/paste/CQD_PageObjectOperate.h"
#include "pageobj/textedit/CQD_Edit.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"
#include "pageobj/tools/CQD_AddTextObjectToolHandler.h"
#include "tests/pageobj/support/PageObjectWindow.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using pageobjtest::PageObjectWindow;
using Branch = CQD_PageObjectOperate::Branch;

// Command numbers are dispatched together with this module name, so the tests reach the paste item
// and the text tool the way the interface does.
const QString kModule = QStringLiteral("OFD_PageObjectOperate");

// Joins the text of all the object's groups. A null object gives an empty string, and a group
// without a text code is passed over.
QString TextOf(XK::CTextObject* object) {
    std::wstring text;
    for (int i = 0; object && i < object->GetTextCodeGroupCount(); ++i)
        if (XK::CTextCode* code = object->GetTextCodeGroup(i)->GetTextCode()) text += code->GetText();
    return QString::fromStdWString(text);
}

// The objects of the page's first layer after the built lines (IDs above
// 1000001), in order.
std::vector<XK::CGraphicUnit*> Added(XK::CPage* page) {
    std::vector<XK::CGraphicUnit*> out;
    // A null page or a page without layers leaves this null, and the result is then an empty list.
    // Tests that expect nothing added should therefore check first that the document opened.
    XK::CLayer* layer = page && page->GetLayerCount() > 0 ? page->GetLayer(0) : nullptr;
    for (int i = 0; layer && i < layer->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = layer->GetObject(i);
        if (object && object->GetID() > 1000001 && object->GetObjectKind() != XK::kObjectPageBlock)
            out.push_back(static_cast<XK::CGraphicUnit*>(object));
    }
    return out;
}

// Keeps the layer's order, so comparing with a list also checks the order in which lines were
// pasted. Objects of other kinds are left out; tests that care about them look at Added() instead.
QStringList AddedTexts(XK::CPage* page) {
    QStringList out;
    for (XK::CGraphicUnit* object : Added(page))
        if (object->GetObjectKind() == XK::kObjectText) out.append(TextOf(static_cast<XK::CTextObject*>(object)));
    return out;
}

std::string Lines(const XK::test::TextPackageExtras& extras = {}) {
    return XK::test::MakeTextPackage({{"Alpha line", "Beta line"}}, extras);
}

// A PNG of width x height millimetres at 10 pixels a millimetre, red.
QByteArray RedPng(int widthMm, int heightMm) {
    QImage image(widthMm * 10, heightMm * 10, QImage::Format_RGB32);
    image.fill(QColor(220, 0, 0));
    // 10000 dots a metre is 10 a millimetre, matching the pixel count above: 40 x 20 mm is 400 x
    // 200 pixels. Without this density the size in millimetres would be lost; at 96 dots an inch,
    // 400 pixels would be about 106 mm.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PasteTest : public PageObjectWindow {
protected:
    // The clipboard is shared by the whole process, so it is emptied before and after each test.
    // Otherwise the data of one test would decide what the next one pastes.
    void SetUp() override {
        PageObjectWindow::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        QGuiApplication::clipboard()->clear();
        PageObjectWindow::TearDown();
    }
    IQD_PageObjectOperate* Service() { return m_app->GetPageObjectOperate(); }
    // Null when the installed service is of another type, which is what the installation test
    // checks for.
    CQD_PageObjectOperate* Operate() { return dynamic_cast<CQD_PageObjectOperate*>(Service()); }
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    XK::CPage* Page() { return PageView()->GetSdkPage(); }
    // The clipboard takes the data (and owns it).
    void SetClipboard(const QString& text, const QString& html = {}, const QByteArray& png = {}) {
        auto* data = new QMimeData;
        // Null and empty differ here: a null string leaves the format off the clipboard, while ""
        // puts an empty text on it. The default arguments are null, so a test offers just the
        // formats it names.
        if (!text.isNull()) data->setText(text);
        if (!html.isNull()) data->setHtml(html);
        // The bytes go in undecoded under their MIME type. This is what lets a test offer data
        // that is no valid image.
        if (!png.isEmpty()) data->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // The page's box in millimetres as the view shows it.
    XK::CFX_RectF PageBox() {
        const XK::CFX_RectF rect = PageView()->GetPageRect();
        const int left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
        // Device corners are inclusive, hence the -1: a page 100 pixels wide starting at 10 ends
        // at pixel 109.
        return PageView()->DeviceRectToPage(left, top, left + static_cast<int>(rect.width) - 1,
                                            top + static_cast<int>(rect.height) - 1);
    }
};

// Needs no window or clipboard, since the choice depends on three flags alone.
TEST(PasteBranch, WhatEachClipboardPastes) {
    struct Case {
        bool html, text, image;
        Branch branch;
    };
    // All eight combinations of the three flags. HTML is chosen only when there is text and no
    // image, text wins over an image, and HTML with neither pastes nothing.
    const Case cases[] = {
        {true, true, false, Branch::Html},  {true, true, true, Branch::Text},    {false, true, false, Branch::Text},
        {false, false, true, Branch::Image}, {true, false, true, Branch::Image}, {false, true, true, Branch::Text},
        {true, false, false, Branch::None}, {false, false, false, Branch::None},
    };
    for (const Case& c : cases) {
        // Names the failing row by its flags, for example 101 for HTML and image without text.
        SCOPED_TRACE(testing::Message() << c.html << c.text << c.image);
        EXPECT_EQ(CQD_PageObjectOperate::ChooseBranch(c.html, c.text, c.image), c.branch);
    }
}

TEST_F(PasteTest, TheModuleInstallsTheService) {
    ASSERT_NE(Operate(), nullptr);
    // No document is open in this test, so both answers come from the state of the clipboard
    // alone: empty gives false, any text gives true.
    EXPECT_FALSE(Service()->CanPaste());
    SetClipboard(QStringLiteral("x"));
    EXPECT_TRUE(Service()->CanPaste());
}

TEST_F(PasteTest, ThreeLinesOfTextAreOneStepThatUndoRemoves) {
    ASSERT_TRUE(OpenBytes(Lines()));
    const size_t steps = UndoSteps();
    // Mixes both kinds of line end. A carriage return left in the text would make the first entry
    // differ from "first".
    SetClipboard(QStringLiteral("first\r\nsecond\nthird"));
    EXPECT_TRUE(Service()->Paste(Device(30, 100)));
    EXPECT_EQ(AddedTexts(Page()), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    // Three objects but a single step, so one Undo has to take all of them away.
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_TRUE(Document()->IsModified());
    std::vector<XK::CGraphicUnit*> added = Added(Page());
    ASSERT_EQ(added.size(), 3u);
    EXPECT_NEAR(added[0]->GetBoundary().x, 30, 0.5);
    // Each line must start more than 3 mm below the one before. With text of size 5 this catches
    // lines laid on top of each other.
    EXPECT_GT(added[1]->GetBoundary().y, added[0]->GetBoundary().y + 3);
    EXPECT_GT(added[2]->GetBoundary().y, added[1]->GetBoundary().y + 3);
    for (XK::CGraphicUnit* object : added) {
        auto* text = static_cast<XK::CTextObject*>(object);
        EXPECT_FLOAT_EQ(text->GetSize(), 5.0f);
        EXPECT_TRUE(text->IsVisible());
    }
    // No edit is left open, no seed is left behind.
    EXPECT_FALSE(m_app->GetProviderMgr()->GetOFDProvider()->IsTextEditing());
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(Added(Page()).empty());
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(AddedTexts(Page()).size(), 3u);

    // Saved and reopened, the lines are there.
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("pasted.ofd"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(AddedTexts(reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0)).size(), 3u);
}

TEST_F(PasteTest, TheBoxEndsAtThePagesRightEdge) {
    ASSERT_TRUE(OpenBytes(Lines()));
    const XK::CFX_RectF page = PageBox();
    SetClipboard(QStringLiteral("some words that wrap in a narrow box"));
    // The point lies 20 mm from the right edge, which leaves a box 20 mm wide for the text.
    ASSERT_TRUE(Service()->Paste(Device(page.right() - 20, 120)));
    std::vector<XK::CGraphicUnit*> added = Added(Page());
    // The text contains no line break, so a second object can come only from wrapping at the box's
    // edge.
    ASSERT_GE(added.size(), 2u);
    for (XK::CGraphicUnit* object : added) {
        // The 0.01 allows for float rounding. Width and right end are both checked, because a line
        // narrow enough could still stick out if it started too far right.
        EXPECT_LE(object->GetBoundary().width, 20.01f);
        EXPECT_LE(object->GetBoundary().x + object->GetBoundary().width, page.right() + 0.01f);
    }
}

TEST_F(PasteTest, APointBesideThePagePastesAtItsVisibleTopLeft) {
    ASSERT_TRUE(OpenBytes(Lines()));
    const QRect shown = PageViewGeometry::VisibleDeviceRect(PageView()->GetPageRect(), View());
    ASSERT_FALSE(shown.isEmpty());
    // The click below uses x = 1, which is beside the page only while there is a margin to its
    // left. If the page filled the view, the test would be checking an ordinary point.
    ASSERT_GT(shown.left(), 2) << "the page fills the view's width";
    const QPointF corner = PageView()->DevicePointToPage(shown.left(), shown.top());
    SetClipboard(QStringLiteral("corner"));
    // The y lies 40 pixels below the top of the visible part, yet the text is expected at its top
    // corner. A point off the page is thus replaced as a whole, not just moved sideways onto the
    // page.
    ASSERT_TRUE(Service()->Paste(QPoint(1, shown.top() + 40)));
    std::vector<XK::CGraphicUnit*> added = Added(Page());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NEAR(added[0]->GetBoundary().x, corner.x(), 0.5);
    EXPECT_NEAR(added[0]->GetBoundary().y, corner.y(), 1.5);
}

TEST_F(PasteTest, APasteThatAddsNothingLeavesTheDocumentUnmodified) {
    ASSERT_TRUE(OpenBytes(Lines()));
    const size_t steps = UndoSteps();
    // An empty text and one of blanks and line ends both count as text on the clipboard, but
    // neither yields an object. Paste must then return false and leave no step behind.
    for (const QString& text : {QStringLiteral(""), QStringLiteral(" \n \n")}) {
        SetClipboard(text);
        EXPECT_FALSE(Service()->Paste(Device(30, 100)));
    }
    // The third case: no data of any kind.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Service()->Paste(Device(30, 100)));
    EXPECT_TRUE(Added(Page()).empty());
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(PasteTest, ControlVInTheWindow) {
    ASSERT_TRUE(OpenBytes(Lines()));
    SetClipboard(QStringLiteral("typed paste"));
    View()->setFocus();
    // Ctrl with Shift is no paste.
    QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Added(Page()).empty());
    QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
    // The exact list also shows that the refused key combination left nothing behind and that the
    // accepted one pasted once.
    EXPECT_EQ(AddedTexts(Page()), QStringList{QStringLiteral("typed paste")});
    // At the top-left corner of the page's visible part.
    const QRect shown = PageViewGeometry::VisibleDeviceRect(PageView()->GetPageRect(), View());
    const QPointF corner = PageView()->DevicePointToPage(shown.left(), shown.top());
    EXPECT_NEAR(Added(Page())[0]->GetBoundary().x, corner.x(), 0.5);

    // While a text edit is open the keys are the edit's.
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11242));
    // This click opens the edit that the checks below need; with no edit open, the key would paste
    // onto the page again.
    Click(Device(40, 70));
    auto* tool = dynamic_cast<CQD_AddTextObjectToolHandler*>(
        m_app->GetProviderMgr()->GetOFDProvider()->GetToolHandler(QStringLiteral("AddTextObject")));
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->GetEditor()->GetEdit(), nullptr);
    // The same key and the same clipboard as before, but now the text has to land in the open
    // edit.
    QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(tool->GetEditor()->GetEdit()->GetText(), QStringLiteral("typed paste"));
    EXPECT_EQ(AddedTexts(Page()).size(), 2u);  // the paste and the edit's placeholder
}

TEST_F(PasteTest, NothingIsPastedWithoutTheEditPermission) {
    // Adds a permissions element to the built document that denies editing. The rest of the
    // package is the same as in the tests where pasting works.
    ASSERT_TRUE(OpenBytes(Lines({.documentTail = "<ofd:Permissions><ofd:Edit>false</ofd:Edit></ofd:Permissions>"})));
    SetClipboard(QStringLiteral("refused"));
    View()->setFocus();
    // Each way in is tried separately, the key here and the menu command below. A check made in
    // just one of them would let the other paste.
    QTest::keyClick(View(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), kModule, 11215));
    EXPECT_FALSE(DispatchUiTrigger(m_app.get(), kModule, 11215));
    EXPECT_TRUE(Added(Page()).empty());
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(PasteTest, TheMenuItemPastesWhereTheMenuOpened) {
    ASSERT_TRUE(OpenBytes(Lines()));
    QStringList menus;
    RecordMenus(menus);
    UseTool(QStringLiteral("Hand"));
    const QPoint at = Device(50, 140);
    Click(at, {}, Qt::RightButton);
    ASSERT_FALSE(menus.isEmpty());
    // The clipboard is filled after the menu has opened, and the command carries no point. The
    // position can therefore come only from the right click.
    SetClipboard(QStringLiteral("from the menu"));
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), kModule, 11215));
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11215));
    std::vector<XK::CGraphicUnit*> added = Added(Page());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NEAR(added[0]->GetBoundary().x, 50, 0.5);
    EXPECT_NEAR(added[0]->GetBoundary().y, 140, 0.5);
}

// An image of W x H mm on a page turned by 90 degrees: Boundary
// (px, py - W, H, W), CTM (0, -W, H, 0, 0, W); PNG bytes in a new resource;
// saved, reopened and drawn.
TEST_F(PasteTest, AnImageOnATurnedPage) {
    XK::test::TextPackageExtras extras;
    extras.rotate = 90;
    ASSERT_TRUE(OpenBytes(Lines(extras)));
    const size_t steps = UndoSteps();
    // Null text and null HTML keep those formats off the clipboard, so the image is chosen.
    SetClipboard(QString(), QString(), RedPng(40, 20));
    ASSERT_TRUE(Service()->CanPaste());
    const QPoint at = Device(60, 150);
    // Device() ends on a whole pixel, so the point is turned back into page units. This gives the
    // position actually pasted at, and allows a tolerance of 0.001 instead of half a millimetre.
    const QPointF p = PageView()->DevicePointToPage(at.x(), at.y());
    ASSERT_TRUE(Service()->Paste(at));
    std::vector<XK::CGraphicUnit*> added = Added(Page());
    ASSERT_EQ(added.size(), 1u);
    ASSERT_EQ(added[0]->GetObjectKind(), XK::kObjectImage);
    auto* image = static_cast<XK::CImageObject*>(added[0]);
    // With W = 40 and H = 20 the box is 20 wide and 40 high, and its top lies 40 above the point.
    // Width and height are exchanged because the picture has to look upright on the turned page.
    const XK::OfdBox box = image->GetBoundary();
    EXPECT_NEAR(box.x, p.x(), 1e-3);
    EXPECT_NEAR(box.y, p.y() - 40, 1e-3);
    EXPECT_NEAR(box.width, 20, 1e-3);
    EXPECT_NEAR(box.height, 40, 1e-3);
    // The matrix maps the unit square of the image into that box. (0,0) goes to (0,40), (1,0) to
    // (0,0) and (0,1) to (20,40), so the picture's width runs up the box and its height runs to
    // the right.
    const XK::OfdMatrix ctm = image->GetCTM();
    EXPECT_NEAR(ctm.a, 0, 1e-4);
    EXPECT_NEAR(ctm.b, -40, 1e-4);
    EXPECT_NEAR(ctm.c, 20, 1e-4);
    EXPECT_NEAR(ctm.d, 0, 1e-4);
    EXPECT_NEAR(ctm.e, 0, 1e-4);
    EXPECT_NEAR(ctm.f, 40, 1e-4);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_TRUE(Document()->IsModified());

    XK::CResources* resources = Document()->GetSdkDocument()->GetResources();
    // The image object carries only a resource ID. The cast gives null if the ID is unknown or
    // belongs to a resource of another kind.
    auto media = std::dynamic_pointer_cast<XK::CMultimedia>(resources->GetResourceByID(image->GetResourceID()));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetMediaType(), L"Image");
    XK::CStreamRef stream = media->GetMediaFileStream();
    ASSERT_TRUE(stream);
    char head[4] = {};
    ASSERT_TRUE(XK::ReadExact(stream.Get(), head, 0, 4));
    // The first four bytes of the PNG signature. The length is passed explicitly so that exactly
    // four bytes are compared.
    EXPECT_EQ(QByteArray(head, 4), QByteArray("\x89PNG", 4));

    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("image.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* saved = reopened->GetDocument(XK::DocRef{0, -1});
    std::vector<XK::CGraphicUnit*> stored = Added(saved->GetPage(0));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->GetObjectKind(), XK::kObjectImage);
    // Drawn red inside its box (the model's page, unturned).
    const float scale = 4.0f;
    const QImage drawn = RenderPage(saved, 0, scale);
    ASSERT_FALSE(drawn.isNull());
    // The box is in millimetres and the drawing has 4 pixels to each, so the centre is multiplied
    // by the scale. The middle is sampled because edges may be blended with the page.
    const QColor middle = drawn.pixelColor(static_cast<int>((box.x + box.width / 2) * scale),
                                           static_cast<int>((box.y + box.height / 2) * scale));
    // The picture was filled with (220, 0, 0). The wide limits allow for scaling and colour
    // changes, yet still rule out white paper, whose green would be far above 80.
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 80);

    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(Added(Page()).empty());
}

TEST_F(PasteTest, ImagesThatCannotBeDecodedPasteNothing) {
    ASSERT_TRUE(OpenBytes(Lines()));
    // Bytes that are no PNG, and a PNG whose declared size passes the
    // reader's allocation limit: nothing, and no abort.
    QByteArray huge = RedPng(1, 1);
    // IHDR's width and height (offsets 16 and 20) set to 60000 x 60000; the
    // chunk's check sum no longer matches, which the reader refuses too.
    const char big[4] = {0, 0, char(0xEA), 0x60};
    // The width field starts after the 8 signature bytes, the 4 of the chunk's length and the 4 of
    // its type. The number is stored high byte first: 0xEA60 = 234 x 256 + 96 = 60000.
    huge.replace(16, 4, QByteArray(big, 4));
    huge.replace(20, 4, QByteArray(big, 4));
    for (const QByteArray& bytes : {QByteArray("not an image at all"), huge}) {
        SetClipboard(QString(), QString(), bytes);
        EXPECT_FALSE(Service()->Paste(Device(30, 100)));
    }
    EXPECT_TRUE(Added(Page()).empty());
    EXPECT_FALSE(Document()->IsModified());
}

// HTML with text: styled runs, a line per paragraph, one undo step.
TEST_F(PasteTest, HtmlBecomesStyledTextObjects) {
    ASSERT_TRUE(OpenBytes(Lines()));
    const size_t steps = UndoSteps();
    // Both formats are offered without an image, the one mix for which the HTML is used. The plain
    // text differs in layout, so falling back to it would show up in the list of texts below.
    SetClipboard(QStringLiteral("green next\nsecond"),
                 QStringLiteral("<html><body><!--StartFragment--><p><span style=\"color:#00ff00; font-size:12pt\">"
                                "green</span> <span style=\"font-family:Ubuntu, Arial\">next</span></p>"
                                "<p>second &amp; \u0378</p><!--EndFragment--></body></html>"));
    ASSERT_TRUE(Service()->Paste(Device(30.6f, 100)));
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_TRUE(Document()->IsModified());
    std::vector<XK::CGraphicUnit*> added = Added(Page());
    // Two spans of one paragraph become two objects, the second paragraph a third. The entity must
    // arrive decoded, as "&".
    ASSERT_EQ(AddedTexts(Page()), (QStringList{QStringLiteral("green"), QStringLiteral("next"),
                                               QStringLiteral("second &  ")}));
    auto* green = static_cast<XK::CTextObject*>(added[0]);
    auto* next = static_cast<XK::CTextObject*>(added[1]);
    auto* second = static_cast<XK::CTextObject*>(added[2]);
    // The mask drops the top byte, so only the red, green and blue parts are compared.
    EXPECT_EQ(green->GetFillColor(false)->GetRGB(true) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NEAR(green->GetSize(), 16 * 25.4 / 72, 1e-3);
    // Runs start at whole millimetres; the blank between them moves the
    // next one right without an object of its own.
    EXPECT_FLOAT_EQ(green->GetBoundary().x, 30.0f);
    EXPECT_FLOAT_EQ(next->GetBoundary().x, std::trunc(next->GetBoundary().x));
    EXPECT_GT(next->GetBoundary().x, green->GetBoundary().x + green->GetBoundary().width);
    EXPECT_FLOAT_EQ(second->GetBoundary().x, 30.0f);
    EXPECT_GT(second->GetBoundary().y, green->GetBoundary().y + 3);
    // One DeltaX per character, the last included.
    XK::CTextCode* code = green->GetTextCodeGroup(0)->GetTextCode();
    // "green" has five characters, so five advances are expected rather than the four gaps between
    // them.
    EXPECT_EQ(code->GetDeltaXCount(), 5);
    // "Ubuntu" is skipped for the next name of the list (or the default).
    XK::CResources* resources = Document()->GetSdkDocument()->GetResources();
    auto font = std::dynamic_pointer_cast<XK::CFont>(resources->GetResourceByID(next->GetFontID()));
    ASSERT_NE(font, nullptr);
    // Which font is chosen depends on the machine, so the test accepts any name that is not empty
    // and not the skipped one.
    EXPECT_NE(font->GetFontName(), L"Ubuntu");
    EXPECT_FALSE(font->GetFontName().empty());
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(Added(Page()).empty());
}

// HTML that gives no line pastes the plain text; so does markup nested too
// deep.
TEST_F(PasteTest, HtmlWithoutALinePastesThePlainText) {
    ASSERT_TRUE(OpenBytes(Lines()));
    QString deep = QStringLiteral("<html><body>");
    // The elements are never closed, so each one nests inside the one before and the paragraph
    // ends up 300 levels down.
    for (int i = 0; i < 300; ++i) deep += QStringLiteral("<div>");
    deep += QStringLiteral("<p>styled</p></body></html>");
    for (const QString& html : {QStringLiteral("<html><body><br></body></html>"), deep}) {
        SetClipboard(QStringLiteral("plain words"), html);
        ASSERT_TRUE(Service()->Paste(Device(30, 100)));
        // The loop pastes twice without an undo, so the first paste is still on the page in the
        // second round and the newest object is the last one. Had the deep markup been used, the
        // text would be "styled".
        EXPECT_EQ(AddedTexts(Page()).back(), QStringLiteral("plain words"));
        // 5 is the size that plain text gets in the tests above, which confirms the branch as well
        // as the words.
        EXPECT_FLOAT_EQ(static_cast<XK::CTextObject*>(Added(Page()).back())->GetSize(), 5.0f);
    }
}

// Markup that names remote resources (a script, a style sheet, pictures, a
// frame, a background) at a server of the test fetches nothing: no
// connection reaches it, and only the text is pasted.
TEST_F(PasteTest, HostileHtmlOpensNoConnection) {
    ASSERT_TRUE(OpenBytes(Lines()));
    QTcpServer server;
    // No port is given, so the system picks a free one, and the address is built from it
    // afterwards. A fixed port could already be taken when tests run side by side.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    // The handler uses the server and the counter by reference. Both are locals of the test and
    // outlive the wait below, during which the handler could be called.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->close();
        }
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    // Every %1 is replaced by the same base address through a single arg() call, so each kind of
    // reference would reach the same server.
    const QString html =
        QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1style.css\">"
                       "<script src=\"%1script.js\"></script><style>@import url(%1import.css);</style></head>"
                       "<body background=\"%1back.png\"><!--StartFragment--><p>visible<img src=\"%1a.png\">"
                       "<img src=\"%1b.png\" width=\"40\" height=\"40\"></p>"
                       "<iframe src=\"%1frame.html\"></iframe><object data=\"%1object.swf\"></object>"
                       "<p style=\"background-image:url(%1c.png)\">text</p><!--EndFragment--></body></html>")
            .arg(base);
    SetClipboard(QStringLiteral("visible\ntext"), html);
    ASSERT_TRUE(Service()->Paste(Device(30, 100)));
    // Time for any request made behind the paste's back to arrive.
    QTest::qWait(300);
    // The handler runs only from the event loop, so this count means something only after the
    // wait. The next check covers a connection that arrived but has not been taken yet.
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_EQ(AddedTexts(Page()), (QStringList{QStringLiteral("visible"), QStringLiteral("text")}));
    // The pictures must not leave empty image objects behind either: everything added is text.
    for (XK::CGraphicUnit* object : Added(Page())) EXPECT_EQ(object->GetObjectKind(), XK::kObjectText);
}

}  // namespace
