// The add-text tool and its in-place edit through the reader's window, on
// a page of two text lines (and turned copies of it): a click
// places an empty text object and opens the edit; typed and composed text
// is written as one text object per run of a line in one undo step, saved,
// drawn and undone; the edit's keys and its writing rules.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "annot/ToolPage.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/AppCommands.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonGroup.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonTab.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/textedit/CQD_Edit.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"
#include "pageobj/tools/CQD_AddTextObjectToolHandler.h"
#include "tests/pageobj/support/PageObjectWindow.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using pageobjtest::PageObjectWindow;

const QString kModule = QStringLiteral("OFD_PageObjectOperate");

QString TextOf(XK::CTextObject* object) {
    std::wstring text;
    for (int i = 0; object && i < object->GetTextCodeGroupCount(); ++i)
        if (XK::CTextCode* code = object->GetTextCodeGroup(i)->GetTextCode()) text += code->GetText();
    return QString::fromStdWString(text);
}

QString FontNameOf(XK::CDocument* document, XK::CTextObject* object) {
    XK::CResources* resources = document ? document->GetResources() : nullptr;
    std::shared_ptr<XK::CResourceObject> found = resources ? resources->GetResourceByID(object->GetFontID()) : nullptr;
    auto* font = dynamic_cast<XK::CFont*>(found.get());
    return font ? QString::fromStdWString(font->GetFontName()) : QString();
}

// The text objects of the page's layers whose ID is not one of the built
// page's (the written ones), in layer order.
std::vector<XK::CTextObject*> NewTexts(XK::CPage* page) {
    std::vector<XK::CTextObject*> out;
    for (int l = 0; page && l < page->GetLayerCount(); ++l) {
        XK::CLayer* layer = page->GetLayer(l);
        for (int i = 0; layer && i < layer->GetObjectCount(); ++i) {
            XK::CGraphicObject* object = layer->GetObject(i);
            if (object && object->GetObjectKind() == XK::kObjectText && object->GetID() > 1000001)
                out.push_back(static_cast<XK::CTextObject*>(object));
        }
    }
    return out;
}

QStringList Texts(const std::vector<XK::CTextObject*>& objects) {
    QStringList out;
    for (XK::CTextObject* object : objects) out.append(TextOf(object));
    return out;
}

// Two text lines (IDs 1000000 and 1000001 at y 20 and 26), nothing below.
std::string Lines() { return XK::test::MakeTextPackage({{"Alpha line", "Beta line"}}); }

class AddTextObjectTest : public PageObjectWindow {
protected:
    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }
    CQD_AddTextObjectToolHandler* Tool() {
        return dynamic_cast<CQD_AddTextObjectToolHandler*>(Provider()->GetToolHandler(QStringLiteral("AddTextObject")));
    }
    CQD_Edit* Edit() { return Tool()->GetEditor()->GetEdit(); }
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    CQD_RibbonBar* Ribbon() { return m_window->UIMgr()->GetRibbonBar(); }
    QComboBox* FormatCombo(const char* item) {
        CQD_RibbonTab* page = Ribbon()->FindTab(QStringLiteral("Ribbon_Page_Format"));
        CQD_RibbonGroup* group = page ? page->FindGroup(QStringLiteral("Ribbon_Group_Format_Font")) : nullptr;
        CQD_RibbonItem* found = group ? group->FindItem(QString::fromLatin1(item)) : nullptr;
        return found ? found->GetComboBox() : nullptr;
    }
    bool FormatPageShown() {
        CQD_RibbonTab* page = Ribbon()->FindTab(QStringLiteral("Ribbon_Page_Format"));
        return page && !page->GetWidget()->isHidden();
    }
    QString CurrentTab() {
        CQD_RibbonTab* tab = Ribbon()->GetCurrentTab();
        return tab ? tab->GetName() : QString();
    }
    // The page's box in millimetres as the view shows it.
    XK::CFX_RectF PageBox() {
        const QRect pixels = ToolPageOf(PageView()).PixelRect();
        return PageView()->DeviceRectToPage(pixels.left(), pixels.top(), pixels.right(), pixels.bottom());
    }
    bool OpenWithTool(const std::string& bytes) {
        if (!OpenBytes(bytes)) return false;
        return DispatchUiTrigger(m_app.get(), kModule, 11242) && Provider()->GetCurrentToolName() == "AddTextObject";
    }
    void Type(const QString& text) {
        QTest::keyClicks(View(), text);
        Paint();
    }
    void Compose(const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty()) event.setCommitString(commit);
        QApplication::sendEvent(View(), &event);
        Paint();
    }
    XK::CPage* Page() { return PageView()->GetSdkPage(); }
};

TEST_F(AddTextObjectTest, AClickOpensAnEditAndItsTextBecomesTextObjectsInOneStep) {
    ASSERT_TRUE(OpenWithTool(Lines()));
    EXPECT_TRUE(DispatchUiIsChecked(m_app.get(), kModule, 11242));
    const size_t steps = UndoSteps();
    const XK::CFX_RectF page = PageBox();
    const QPoint at = Device(page.right() - 30, 60);
    Click(at);
    // A hidden text object 30 mm wide, its top 2 mm above the click, under
    // an open edit; the "格式" page shows 宋体 and 5.
    ASSERT_NE(Edit(), nullptr);
    XK::CTextObject* placeholder = Edit()->GetTextObject();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_FALSE(placeholder->IsVisible());
    EXPECT_NEAR(placeholder->GetBoundary().width, 30, 0.5);
    EXPECT_NEAR(placeholder->GetBoundary().y, PageView()->DevicePointToPage(at.x(), at.y()).y() - 2, 0.01);
    EXPECT_NEAR(placeholder->GetBoundary().y + placeholder->GetBoundary().height, page.bottom(), 0.01);
    EXPECT_TRUE(Provider()->IsTextEditing());
    EXPECT_TRUE(FormatPageShown());
    EXPECT_EQ(CurrentTab(), QStringLiteral("Ribbon_Page_Format"));
    EXPECT_EQ(FormatCombo("Ribbon_Item_Format_Font_FontName")->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(FormatCombo("Ribbon_Item_Format_Font_FontSize")->currentText(), QStringLiteral("5"));
    // The click alone changes nothing the user made.
    EXPECT_FALSE(Document()->IsModified());

    Type(QStringLiteral("Hello"));
    QTest::keyClick(View(), Qt::Key_Return);
    Compose(QStringLiteral("ni"), QString());
    EXPECT_EQ(Edit()->GetPreedit(), QStringLiteral("ni"));
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("Hello\n"));
    Compose(QString(), QStringLiteral("你好"));
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("Hello\n你好"));

    // A click outside writes the edit (and opens the next one there).
    Click(Device(30, 100));
    std::vector<XK::CTextObject*> written = NewTexts(Page());
    QStringList texts = Texts(written);
    texts.removeAll(QString());  // the new edit's placeholder
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Hello"), QStringLiteral("你好")}));
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_TRUE(Document()->IsModified());
    // A tool switch writes the second, empty edit: nothing more.
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11241));
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_FALSE(Provider()->IsTextEditing());
    EXPECT_FALSE(FormatPageShown());
    EXPECT_EQ(CurrentTab(), QStringLiteral("Ribbon_Page_Home"));
    written = NewTexts(Page());
    ASSERT_EQ(Texts(written), (QStringList{QStringLiteral("Hello"), QStringLiteral("你好")}));
    EXPECT_GT(written[1]->GetBoundary().y, written[0]->GetBoundary().y + 4);
    const std::vector<XK::OfdBox> boxes = {written[0]->GetBoundary(), written[1]->GetBoundary()};

    // Saved and reopened: both, in 宋体, black, shown, drawn at their boxes
    // and nowhere else in the old box.
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("added.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* saved = reopened->GetDocument(XK::DocRef{0, -1});
    std::vector<XK::CTextObject*> stored = NewTexts(saved->GetPage(0));
    ASSERT_EQ(Texts(stored), (QStringList{QStringLiteral("Hello"), QStringLiteral("你好")}));
    for (XK::CTextObject* text : stored) {
        EXPECT_EQ(FontNameOf(saved, text), QStringLiteral("宋体"));
        EXPECT_TRUE(text->IsVisible());
        ASSERT_NE(text->GetFillColor(false), nullptr);
        EXPECT_EQ(text->GetFillColor(false)->GetRGB(true) & 0xFFFFFF, 0u);
    }
    const float scale = 4.0f;
    const QImage drawn = RenderPage(saved, 0, scale);
    ASSERT_FALSE(drawn.isNull());
    auto pixels = [scale](float x, float y, float w, float h) {
        return QRect(static_cast<int>(x * scale), static_cast<int>(y * scale), static_cast<int>(w * scale),
                     static_cast<int>(h * scale));
    };
    for (const XK::OfdBox& box : boxes) EXPECT_GT(apptest::InkShare(drawn, pixels(box.x, box.y, box.width, box.height)), 0.01);
    const float right = boxes[0].x + std::max(boxes[0].width, boxes[1].width) + 1;
    EXPECT_EQ(apptest::InkShare(drawn, pixels(right, boxes[0].y, page.right() - right - 1, 30)), 0.0);

    // Undo removes both, redo puts both back in the first layer.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_TRUE(NewTexts(Page()).empty());
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(Texts(NewTexts(Page())), (QStringList{QStringLiteral("Hello"), QStringLiteral("你好")}));
    for (XK::CTextObject* text : NewTexts(Page())) EXPECT_EQ(text->GetLayer(), Page()->GetLayer(0));
}

TEST_F(AddTextObjectTest, AnEmptyEditLeavesNothing) {
    ASSERT_TRUE(OpenWithTool(Lines()));
    const std::vector<uint32_t> before = pageobjtest::LayerIds(Page());
    const size_t steps = UndoSteps();
    Click(Device(40, 70));
    ASSERT_NE(Edit(), nullptr);
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11241));
    EXPECT_EQ(pageobjtest::LayerIds(Page()), before);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(AddTextObjectTest, ASaveWritesTheOpenEditFirst) {
    ASSERT_TRUE(OpenWithTool(Lines()));
    Click(Device(40, 70));
    Type(QStringLiteral("abc"));
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("saved.ofd"));
    ASSERT_NE(reopened, nullptr);
    std::vector<XK::CTextObject*> stored = NewTexts(reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0));
    EXPECT_EQ(Texts(stored), QStringList{QStringLiteral("abc")});
    for (XK::CTextObject* text : stored) EXPECT_TRUE(text->IsVisible());
    EXPECT_FALSE(Provider()->IsTextEditing());
}

// Text typed into the open edit is the user's work before the edit is
// written: the document counts as modified, so Save is offered and closing
// asks; text typed and taken back leaves the document as it was.
TEST_F(AddTextObjectTest, TypedTextMakesTheDocumentModifiedBeforeTheEditIsWritten) {
    ASSERT_TRUE(OpenWithTool(Lines()));
    Click(Device(40, 70));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_FALSE(AppIsCommandEnabled(m_app.get(), kCmdSave));
    Type(QStringLiteral("abc"));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_TRUE(Document()->IsModified());
    EXPECT_TRUE(AppIsCommandEnabled(m_app.get(), kCmdSave));
    for (int i = 0; i < 3; ++i) QTest::keyClick(View(), Qt::Key_Backspace);
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11241));
    EXPECT_TRUE(NewTexts(Page()).empty());
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(AddTextObjectTest, EditKeys) {
    ASSERT_TRUE(OpenWithTool(Lines()));
    Click(Device(40, 70));
    ASSERT_NE(Edit(), nullptr);
    CQD_Edit* edit = Edit();
    edit->InsertText(QStringLiteral("one\ntwo\nthree"));
    edit->SetCaret(1);
    // Page Down moves one line, not a page.
    EXPECT_TRUE(edit->OnQtKeyDown(Qt::Key_PageDown, {}));
    EXPECT_EQ(edit->GetDocument()->findBlock(edit->GetCaret()).blockNumber(), 1);
    EXPECT_TRUE(edit->OnQtKeyDown(Qt::Key_PageUp, {}));
    EXPECT_EQ(edit->GetDocument()->findBlock(edit->GetCaret()).blockNumber(), 0);
    // Ctrl+Z and Ctrl+Y leave the text and the document's undo alone.
    const size_t steps = UndoSteps();
    EXPECT_TRUE(edit->OnQtKeyDown(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(edit->OnQtKeyDown(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(edit->GetText(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(UndoSteps(), steps);
    // Ctrl+Shift+A selects nothing.
    EXPECT_FALSE(edit->OnQtKeyDown(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(edit->HasSelection());
    // A font name without a selection, or one the font map cannot match,
    // changes no character.
    edit->SetFontName(QStringLiteral("楷体"));
    for (int i = 0; i < edit->GetLength() - 1; ++i) EXPECT_EQ(edit->GetCharFormat(i).fontName, QStringLiteral("宋体"));
    // Ctrl+A, Delete: empty.
    EXPECT_TRUE(edit->OnQtKeyDown(Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(edit->OnQtKeyDown(Qt::Key_Delete, {}));
    EXPECT_TRUE(edit->IsEmpty());
}

TEST_F(AddTextObjectTest, RunsOfALineAndTheirPlaces) {
    ASSERT_TRUE(OpenWithTool(Lines()));
    Click(Device(20, 70));
    ASSERT_NE(Edit(), nullptr);
    CQD_Edit* edit = Edit();
    RichCharFormat song = edit->GetCurrentFormat();
    RichCharFormat kai = song;
    kai.fontName = QStringLiteral("楷体");
    edit->InsertText(QStringLiteral("ab "), song);
    edit->InsertText(QStringLiteral("word"), kai);
    edit->InsertText(QStringLiteral(" cd"), song);
    edit->InsertReturn();
    edit->InsertText(QStringLiteral("World"), song);
    // A colour change on part of the text: the runs still take the edit's
    // colour.
    RichCharFormat red = song;
    red.color = QColor(255, 0, 0);
    edit->SetCharFormat(edit->GetLength() - 3, edit->GetLength() - 1, red);
    Tool()->GetEditor()->CommitEdit();
    std::vector<XK::CTextObject*> written = NewTexts(Page());
    ASSERT_EQ(Texts(written), (QStringList{QStringLiteral("ab "), QStringLiteral("word"), QStringLiteral(" cd"),
                                           QStringLiteral("Wor"), QStringLiteral("ld")}));
    XK::CDocument* model = Document()->GetSdkDocument();
    for (XK::CTextObject* text : written) {
        SCOPED_TRACE(TextOf(text).toStdString());
        XK::CTextCode* code = text->GetTextCodeGroup(0)->GetTextCode();
        EXPECT_EQ(code->GetDeltaXCount(), static_cast<int>(TextOf(text).size()) - 1);
        float x = -1, y = -1;
        code->GetPosition(x, y);
        EXPECT_FLOAT_EQ(x, 0);
        EXPECT_GT(y, 0);
        EXPECT_LT(y, text->GetBoundary().height);
        const XK::OfdMatrix ctm = text->GetCTM();
        EXPECT_NEAR(ctm.a, 1, 1e-5);
        EXPECT_NEAR(ctm.b, 0, 1e-5);
        EXPECT_NEAR(ctm.c, 0, 1e-5);
        EXPECT_NEAR(ctm.d, 1, 1e-5);
        EXPECT_EQ(text->GetFillColor(false)->GetRGB(true) & 0xFFFFFF, 0u);
        EXPECT_FLOAT_EQ(text->GetSize(), 5.0f);
    }
    EXPECT_EQ(FontNameOf(model, written[1]), QStringLiteral("楷体"));
    EXPECT_EQ(FontNameOf(model, written[0]), QStringLiteral("宋体"));
    // Runs of a line follow one another; the second line lies lower.
    EXPECT_NEAR(written[1]->GetBoundary().x, written[0]->GetBoundary().x + written[0]->GetBoundary().width, 0.2);
    EXPECT_GT(written[3]->GetBoundary().y, written[0]->GetBoundary().y + 4);
    EXPECT_NEAR(written[3]->GetBoundary().x, written[0]->GetBoundary().x, 0.01);
}

// A line of two runs on turned pages: the writing turns with the page.
TEST_F(AddTextObjectTest, TurnedPagesTurnTheRuns) {
    struct Case {
        int rotate;
        int quarter;
    };
    // A negative Rotate counts modulo 4 as well (the file's reader takes
    // one as 0; a page given one in the model turns by it).
    EXPECT_EQ(CQD_Edit::QuarterOfRotate(-90), 3);
    EXPECT_EQ(CQD_Edit::QuarterOfRotate(-180), 2);
    EXPECT_EQ(CQD_Edit::QuarterOfRotate(450), 1);
    for (const Case& c : {Case{90, 1}, Case{270, 3}}) {
        SCOPED_TRACE(c.rotate);
        XK::test::TextPackageExtras extras;
        extras.rotate = c.rotate;
        ASSERT_TRUE(OpenWithTool(XK::test::MakeTextPackage({{"x"}}, extras)));
        Click(Device(100, 60));
        ASSERT_NE(Edit(), nullptr);
        CQD_Edit* edit = Edit();
        EXPECT_EQ(edit->GetQuarter(), c.quarter);
        RichCharFormat song = edit->GetCurrentFormat();
        // Two runs of one top: the second differs by its colour only.
        RichCharFormat blue = song;
        blue.color = QColor(0, 0, 255);
        edit->InsertText(QStringLiteral("abcdef"), song);
        edit->InsertText(QStringLiteral("ghijkl"), blue);
        Tool()->GetEditor()->CommitEdit();
        std::vector<XK::CTextObject*> written = NewTexts(Page());
        ASSERT_EQ(Texts(written), (QStringList{QStringLiteral("abcdef"), QStringLiteral("ghijkl")}));
        const XK::OfdBox first = written[0]->GetBoundary(), second = written[1]->GetBoundary();
        // Upright runs are wider than high; turned, the boxes stand.
        EXPECT_GT(first.height, first.width);
        EXPECT_NEAR(first.x, second.x, 0.01);
        if (c.quarter == 1) {
            // The second ends where the first begins.
            EXPECT_NEAR(second.y + second.height, first.y, 0.01);
        } else {
            // The runs follow towards larger y.
            EXPECT_NEAR(second.y, first.y + first.height, 0.01);
        }
        const XK::OfdMatrix ctm = written[0]->GetCTM();
        const float sine = c.quarter == 1 ? -1.0f : 1.0f;
        EXPECT_NEAR(ctm.a, 0, 1e-5);
        EXPECT_NEAR(ctm.b, sine, 1e-5);
        EXPECT_NEAR(ctm.c, -sine, 1e-5);
        EXPECT_NEAR(ctm.d, 0, 1e-5);
        ASSERT_TRUE(m_window->CloseAllChildFrames());
    }
}

}  // namespace
