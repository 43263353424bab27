// The page-object text edit beyond typing, through the reader's window:
// the "格式" page with a font it does not list, the tools' font
// callbacks, a page without Content, a font program of the document kept
// for the runs it draws, the lines of a page turned by half, the paste's
// hidden edit, and an edit in one of two windows ended by saving,
// activating the other, closing and the view's going.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QRawFont>
#include <QTest>

#include "app/CQD_MainWindow.h"
#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonGroup.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonTab.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/richedit/CQD_FontMap.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/textedit/CQD_Edit.h"
#include "pageobj/textedit/CQD_EditTextObjectToolHandler.h"
#include "pageobj/tools/CQD_AddTextObjectToolHandler.h"
#include "pageobj/tools/CQD_PageObjectToolHandler.h"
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

// The text objects of the page whose ID is above the built lines' (the
// written ones), in layer order; with hidden, only those not shown.
std::vector<XK::CTextObject*> NewTexts(XK::CPage* page, bool hidden = false) {
    std::vector<XK::CTextObject*> out;
    for (int l = 0; page && l < page->GetLayerCount(); ++l) {
        XK::CLayer* layer = page->GetLayer(l);
        for (int i = 0; layer && i < layer->GetObjectCount(); ++i) {
            XK::CGraphicObject* object = layer->GetObject(i);
            if (!object || object->GetObjectKind() != XK::kObjectText || object->GetID() <= 1000001) continue;
            auto* text = static_cast<XK::CTextObject*>(object);
            if (!hidden || !text->IsVisible()) out.push_back(text);
        }
    }
    return out;
}

QStringList Texts(const std::vector<XK::CTextObject*>& objects) {
    QStringList out;
    for (XK::CTextObject* object : objects) out.append(TextOf(object));
    return out;
}

std::string Lines(const XK::test::TextPackageExtras& extras = {}) {
    return XK::test::MakeTextPackage({{"Alpha line", "Beta line"}}, extras);
}

class AddTextFurtherTest : public PageObjectWindow {
protected:
    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }
    CQD_AddTextObjectToolHandler* Tool() {
        return dynamic_cast<CQD_AddTextObjectToolHandler*>(Provider()->GetToolHandler(QStringLiteral("AddTextObject")));
    }
    CQD_Edit* Edit() { return Tool()->GetEditor()->GetEdit(); }
    CQD_Edit* ObjectToolEdit() { return Module()->GetPageObjectTool()->GetEditor()->GetEdit(); }
    size_t UndoSteps(IQD_Base_Document* document = nullptr) {
        return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(document ? document : Document());
    }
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
    bool OpenWithTool(const std::string& bytes, const QString& name = QStringLiteral("objects.ofd")) {
        if (!OpenBytes(bytes, name)) return false;
        // A turned page is laid out turned once the worker's scan of the
        // pages' areas is in; clicks go to the page as it is then shown.
        auto* document = dynamic_cast<CQD_OFD_Document*>(m_app->GetActiveDocument());
        for (int i = 0; document && i < 2000 && !document->IsPageAreaScanDone(); ++i) QTest::qWait(5);
        return DispatchUiTrigger(m_app.get(), kModule, 11242) && Provider()->GetCurrentToolName() == "AddTextObject";
    }
    void DoubleClick(const QPoint& at) {
        QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, View()->mapTo(m_window.get(), at));
        Paint();
    }
    XK::CPage* Page() { return PageView()->GetSdkPage(); }
};

// A font the ribbon does not list is added to its list and chosen.
TEST_F(AddTextFurtherTest, AFontTheComboLacksIsAppendedAndSelected) {
    XK::test::TextPackageExtras extras;
    extras.fontName = "KR Face Nobody Has";
    ASSERT_TRUE(OpenBytes(Lines(extras)));
    QComboBox* names = FormatCombo("Ribbon_Item_Format_Font_FontName");
    ASSERT_NE(names, nullptr);
    ASSERT_LT(names->findText(QStringLiteral("KR Face Nobody Has")), 0);
    DoubleClick(Device(30, 23));
    ASSERT_NE(ObjectToolEdit(), nullptr);
    EXPECT_EQ(ObjectToolEdit()->GetText(), QStringLiteral("Alpha line"));
    EXPECT_TRUE(FormatPageShown());
    EXPECT_EQ(names->currentText(), QStringLiteral("KR Face Nobody Has"));
    EXPECT_GE(names->findText(QStringLiteral("KR Face Nobody Has")), 0);
    // The size of the object (4.2) as the ribbon writes it.
    EXPECT_EQ(FormatCombo("Ribbon_Item_Format_Font_FontSize")->currentText(), QStringLiteral("4.2"));
}

// The listener side of the tool: the font name changes the selection only,
// size and colour the whole edit.
TEST_F(AddTextFurtherTest, FontCallbacksOfTheTool) {
    ASSERT_TRUE(OpenWithTool(Lines()));
    Click(Device(20, 70));
    ASSERT_NE(Edit(), nullptr);
    CQD_Edit* edit = Edit();
    edit->InsertText(QStringLiteral("abc def"));
    edit->SetSelection(0, 3);
    IQD_FontSettingNotify* listener = Tool();
    listener->OnFontNameChanged(QStringLiteral("楷体"));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(edit->GetCharFormat(i).fontName, i < 3 ? QStringLiteral("楷体") : QStringLiteral("宋体")) << i;
    EXPECT_EQ(edit->GetCurrentFontName(), QStringLiteral("楷体"));
    edit->SetCaret(5);
    listener->OnFontSizeChanged(16);
    listener->OnFontColorChanged(QColor(0, 128, 0));
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(edit->GetCharFormat(i).size, 16.0f) << i;
        EXPECT_EQ(edit->GetCharFormat(i).color, QColor(0, 128, 0)) << i;
    }
    EXPECT_FLOAT_EQ(edit->GetFontSize(), 16.0f);
    EXPECT_EQ(edit->GetCurrentTextColor(), QColor(0, 128, 0));
    EXPECT_TRUE(edit->HasFocus());
    // The same values again change nothing; the written runs take them.
    listener->OnFontSizeChanged(16);
    Tool()->GetEditor()->CommitEdit();
    std::vector<XK::CTextObject*> written = NewTexts(Page());
    ASSERT_EQ(Texts(written), (QStringList{QStringLiteral("abc"), QStringLiteral(" def")}));
    for (XK::CTextObject* text : written) {
        EXPECT_FLOAT_EQ(text->GetSize(), 16.0f);
        EXPECT_EQ(text->GetFillColor(false)->GetRGB(true) & 0xFFFFFF, 0x008000u);
    }
    // Without an edit the callbacks do nothing.
    listener->OnFontSizeChanged(9);
    listener->OnFontNameChanged(QStringLiteral("黑体"));
    EXPECT_EQ(Edit(), nullptr);
}

TEST_F(AddTextFurtherTest, APageWithoutContentGetsContentAndALayer) {
    XK::test::TextPackageExtras extras;
    extras.noContent = true;
    ASSERT_TRUE(OpenWithTool(Lines(extras)));
    ASSERT_EQ(Page()->GetLayerCount(), 0);
    Click(Device(40, 70));
    ASSERT_NE(Edit(), nullptr);
    ASSERT_EQ(Page()->GetLayerCount(), 1);
    QTest::keyClicks(View(), QStringLiteral("first"));
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11241));
    ASSERT_EQ(Page()->GetLayer(0)->GetObjectCount(), 1);
    EXPECT_EQ(TextOf(static_cast<XK::CTextObject*>(Page()->GetLayer(0)->GetObject(0))), QStringLiteral("first"));
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("content.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CPage* saved = reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0);
    ASSERT_EQ(saved->GetLayerCount(), 1);
    EXPECT_EQ(saved->GetLayer(0)->GetObjectCount(), 1);
}

// An object drawn with the document's own font program: the edit draws
// with it, and a run it draws keeps the object's Font ID, while a run of
// characters the program lacks gets a resource of the name without one.
TEST_F(AddTextFurtherTest, AnEmbeddedFontKeepsItsIdForTheRunsItDraws) {
    // A Latin face of the machine stands for the document's program.
    std::string face;
    {
        CQD_RichEdit probe(nullptr);
        const CQD_FontMapEntry* entry = probe.GetFontMap()->AddFontByName(QStringLiteral("Times New Roman"));
        ASSERT_NE(entry, nullptr);
        face = entry->faceFile;
    }
    QFile file(QString::fromStdString(face));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << face;
    const QByteArray program = file.readAll();
    XK::test::TextPackageExtras extras;
    extras.fontName = "KR Embedded Face";
    ASSERT_TRUE(OpenBytes(Lines(extras)));
    XK::CResources* resources = Document()->GetSdkDocument()->GetResources();
    auto font = std::dynamic_pointer_cast<XK::CFont>(resources->GetResourceByID(2));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->SetFontFileData(XK::CreateMemoryStreamCopy(program.constData(), static_cast<size_t>(program.size())), true));

    DoubleClick(Device(30, 23));
    CQD_Edit* edit = ObjectToolEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetEmbeddedFontId(), 2u);
    const CQD_FontMapEntry* entry = edit->GetFontMap()->FindFont(QStringLiteral("KR Embedded Face"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->embedded);
    // Characters the program lacks for the second line.
    QString lacking;
    const QRawFont raw(program, 12);
    for (const QString& candidate : {QStringLiteral("你好"), QStringLiteral("ᚠᚡ"), QStringLiteral("ꀀꀁ")}) {
        if (!raw.supportsCharacter(candidate.at(0)) && !raw.supportsCharacter(candidate.at(1))) {
            lacking = candidate;
            break;
        }
    }
    ASSERT_FALSE(lacking.isEmpty()) << face;
    edit->SelectAll();
    edit->InsertText(QStringLiteral("Gamma\n") + lacking);
    Module()->GetPageObjectTool()->GetEditor()->CommitEdit();
    std::vector<XK::CTextObject*> written = NewTexts(Page());
    ASSERT_EQ(Texts(written), (QStringList{QStringLiteral("Gamma"), lacking}));
    EXPECT_EQ(written[0]->GetFontID(), 2u);
    const uint32_t other = written[1]->GetFontID();
    EXPECT_NE(other, 2u);
    auto plain = std::dynamic_pointer_cast<XK::CFont>(resources->GetResourceByID(other));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFontName(), L"KR Embedded Face");
    EXPECT_TRUE(plain->GetFontFile().empty());
}

// On a page turned by half the later lines go up the page: a line's runs
// have Ly = V' − 2 × the first line's first run height, where V' is the
// line's top as an upright page lays it out.
TEST_F(AddTextFurtherTest, APageTurnedByHalfLaysTheLinesOut) {
    auto write = [this](int rotate) {
        XK::test::TextPackageExtras extras;
        extras.rotate = rotate;
        std::vector<XK::OfdBox> boxes;
        if (!OpenWithTool(XK::test::MakeTextPackage({{"x"}}, extras), QStringLiteral("turned%1.ofd").arg(rotate)))
            return boxes;
        Click(Device(100, 60));
        if (!Edit()) return boxes;
        Edit()->InsertText(QStringLiteral("first\nsecond"));
        Tool()->GetEditor()->CommitEdit();
        for (XK::CTextObject* text : NewTexts(Page())) boxes.push_back(text->GetBoundary());
        EXPECT_TRUE(m_window->CloseAllChildFrames());
        return boxes;
    };
    const std::vector<XK::OfdBox> upright = write(0);
    const std::vector<XK::OfdBox> half = write(180);
    ASSERT_EQ(upright.size(), 2u);
    ASSERT_EQ(half.size(), 2u);
    const float firstHeight = half[0].height;
    EXPECT_NEAR(firstHeight, upright[0].height, 0.01);
    EXPECT_NEAR(half[0].y, upright[0].y, 0.01);
    EXPECT_NEAR(half[1].y, upright[1].y - 2 * firstHeight, 0.01);
    // The runs read leftwards from the point: each ends where it began upright.
    EXPECT_NEAR(half[0].x + half[0].width, upright[0].x, 0.01);
    EXPECT_NEAR(half[0].width, upright[0].width, 0.01);
}

// The paste's hidden edit lays text out in its object's box and writes it
// without the ribbon, the editing flag, the object's visibility or undo.
TEST_F(AddTextFurtherTest, AHiddenEditWritesItsTextUnseen) {
    ASSERT_TRUE(OpenBytes(Lines()));
    XK::CPage* page = Page();
    XK::CLayer* layer = page->GetLayer(0);
    auto* seed = static_cast<XK::CTextObject*>(layer->AddObject(XK::kObjectText, -1));
    ASSERT_NE(seed, nullptr);
    seed->SetFontID(2);
    seed->SetSize(5.0f);
    seed->SetBoundary(XK::OfdBox{20, 80, 60, 100});
    IQD_PageObject* wrapper = PageView()->CreatePageObject(seed);
    ASSERT_NE(wrapper, nullptr);
    const size_t steps = UndoSteps();

    CQD_EditTextObjectToolHandler editor(m_app.get());
    editor.SetTargetLayer(layer);
    ASSERT_TRUE(editor.BeginHiddenEdit(PageView(), wrapper));
    EXPECT_TRUE(editor.IsHiddenEdit());
    EXPECT_FALSE(Provider()->IsTextEditing());
    EXPECT_FALSE(FormatPageShown());
    EXPECT_TRUE(seed->IsVisible());
    EXPECT_FALSE(editor.IsPointInEdit(PageView(), Device(30, 85)));
    editor.SetEditText(QStringLiteral("one\r\ntwo\rthree\nfour"));
    EXPECT_EQ(editor.GetEdit()->GetText(), QStringLiteral("one\ntwo\nthree\nfour"));
    editor.SetEditText(QStringLiteral("one\ntwo"));
    std::vector<XK::CTextObject*> written;
    editor.FinishHiddenEdit(written);
    EXPECT_FALSE(editor.IsEditing());
    ASSERT_EQ(Texts(written), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    for (XK::CTextObject* text : written) {
        EXPECT_EQ(text->GetLayer(), layer);
        EXPECT_FLOAT_EQ(text->GetSize(), 5.0f);
        EXPECT_GE(text->GetBoundary().x, 20.0f - 0.01f);
    }
    EXPECT_GT(written[1]->GetBoundary().y, written[0]->GetBoundary().y + 4);
    EXPECT_NEAR(written[0]->GetBoundary().y, 80, 1.0);
    // The seed and the undo are the caller's.
    EXPECT_EQ(seed->GetLayer(), layer);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_FALSE(Provider()->IsTextEditing());
    // Lines wrap at the seed's width.
    seed->SetBoundary(XK::OfdBox{20, 80, 12, 100});
    ASSERT_TRUE(editor.BeginHiddenEdit(PageView(), wrapper));
    editor.SetEditText(QStringLiteral("wrapping words here"));
    written.clear();
    editor.FinishHiddenEdit(written);
    ASSERT_GE(written.size(), 2u);
    for (XK::CTextObject* text : written) EXPECT_LE(text->GetBoundary().x + text->GetBoundary().width, 32.5f);
}

// ---- two windows -------------------------------------------------------------------------------

// Records, at the document's closing, what its page holds.
class ClosingProbe : public IQD_OFD_DocEventHandler {
public:
    void OnDocumentClosed(IQD_Base_Document* document) override {
        if (document != watched) return;
        auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
        XK::CPage* page = ofd && ofd->GetSdkDocument() ? ofd->GetSdkDocument()->GetPage(0) : nullptr;
        texts = Texts(NewTexts(page));
        hidden = NewTexts(page, true).size();
        editing = provider->IsTextEditing();
        seen = true;
    }
    IQD_Base_Document* watched = nullptr;
    IQD_OFD_Provider* provider = nullptr;
    bool seen = false;
    bool editing = true;
    size_t hidden = 1;
    QStringList texts;
};

class AddTextTwoWindowsTest : public AddTextFurtherTest {
protected:
    void SetUp() override {
        AddTextFurtherTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(OpenBytes(Lines(), QStringLiteral("a.ofd")));
        m_a = Document();
        m_frameA = ActiveFrame();
        ASSERT_TRUE(OpenBytes(Lines(), QStringLiteral("b.ofd")));
        m_b = Document();
        m_frameB = ActiveFrame();
        ASSERT_NE(m_a, m_b);
        m_window->ActivateChildFrame(m_frameA);
        Paint();
        ASSERT_EQ(Document(), m_a);
        ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11242));
        Click(Device(40, 70));
        ASSERT_NE(Edit(), nullptr);
        QTest::keyClicks(View(), QStringLiteral("Hi"));
        ASSERT_EQ(Edit()->GetText(), QStringLiteral("Hi"));
        m_page = Page();
    }
    void ExpectWritten() {
        EXPECT_FALSE(Tool()->GetEditor()->IsEditing());
        EXPECT_FALSE(Provider()->IsTextEditing());
        EXPECT_EQ(Texts(NewTexts(m_page)), QStringList{QStringLiteral("Hi")});
        EXPECT_TRUE(NewTexts(m_page, true).empty());
        EXPECT_FALSE(FormatPageShown());
    }

    CQD_OFD_Document* m_a = nullptr;
    CQD_OFD_Document* m_b = nullptr;
    CQD_OFD_ChildFrame* m_frameA = nullptr;
    CQD_OFD_ChildFrame* m_frameB = nullptr;
    XK::CPage* m_page = nullptr;
    // Registered with the provider, so it outlives the window.
    ClosingProbe m_probe;
};

TEST_F(AddTextTwoWindowsTest, SavingWritesTheTextFirst) {
    ASSERT_TRUE(m_a->SaveAs(TempPath(QStringLiteral("saved.ofd"))));
    ExpectWritten();
    std::unique_ptr<XK::CParser> reopened(XK::CreateParser(TempPath(QStringLiteral("saved.ofd")).toStdWString()));
    ASSERT_NE(reopened, nullptr);
    std::vector<XK::CTextObject*> stored = NewTexts(reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0));
    ASSERT_EQ(Texts(stored), QStringList{QStringLiteral("Hi")});
    EXPECT_TRUE(stored[0]->IsVisible());
    // The other document is untouched.
    EXPECT_FALSE(m_b->IsModified());
}

TEST_F(AddTextTwoWindowsTest, ActivatingTheOtherWindowWritesTheText) {
    m_window->ActivateChildFrame(m_frameB);
    Paint();
    ASSERT_EQ(Document(), m_b);
    ExpectWritten();
    EXPECT_EQ(UndoSteps(m_a), 1u);
    EXPECT_EQ(UndoSteps(m_b), 0u);
}

TEST_F(AddTextTwoWindowsTest, ClosingTheWindowWritesTheText) {
    m_probe.watched = m_a;
    m_probe.provider = Provider();
    Provider()->RegisterDocEventHandler(&m_probe);
    m_window->CloseChildFrame(m_frameA);
    QApplication::processEvents();
    EXPECT_TRUE(m_probe.seen);
    EXPECT_FALSE(m_probe.editing);
    EXPECT_EQ(m_probe.texts, QStringList{QStringLiteral("Hi")});
    EXPECT_EQ(m_probe.hidden, 0u);
    EXPECT_FALSE(Tool()->GetEditor()->IsEditing());
    EXPECT_FALSE(FormatPageShown());
    m_probe.watched = nullptr;
}

TEST_F(AddTextTwoWindowsTest, TheViewsGoingWritesTheText) {
    // Another document's view going leaves the edit open.
    Tool()->ForgetDocument(m_b);
    EXPECT_TRUE(Tool()->GetEditor()->IsEditing());
    EXPECT_TRUE(Provider()->IsTextEditing());
    Tool()->ForgetDocument(m_a);
    ExpectWritten();
    EXPECT_EQ(CurrentTab(), QStringLiteral("Ribbon_Page_Home"));
}

}  // namespace
