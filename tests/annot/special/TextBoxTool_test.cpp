// The text box tool in the reader's window on a copy of the text page at
// 100 %: a dragged box becomes a text box open in the in-place editor;
// typed and composed text is written back as text objects with one undo
// step; the editor's keys; the ribbon's Format page and font listeners; a
// double click reopens a box; the document events end an edit of their own
// document only; a deletion ends the edit first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/special/textbox/AppearancePathBounds.h"
#include "annot/special/textbox/CQD_CallOutToolHandler.h"
#include "annot/special/textbox/CQD_TextBox.h"
#include "annot/special/textbox/CQD_TextBoxEdit.h"
#include "annot/special/textbox/CQD_TextBoxToolHandler.h"
#include "annot/special/textbox/CQD_TextEditAnnotInstance.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_UndoMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocHelpers.h"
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
#include "docview/richedit/CQD_FontMap.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

// The pointers are borrowed from the appearance and come in its object order. A null appearance
// counts as having no objects, so the result is empty. The kind check is what makes the
// static_cast valid.
std::vector<XK::CTextObject*> TextObjects(XK::CPageBlockObject* appearance) {
    std::vector<XK::CTextObject*> out;
    const int count = appearance ? appearance->GetObjectCount() : 0;
    for (int i = 0; i < count; ++i)
        if (XK::CGraphicObject* object = appearance->GetObject(i); object && object->GetObjectKind() == XK::kObjectText)
            out.push_back(static_cast<XK::CTextObject*>(object));
    return out;
}

// An object can hold its text in several text codes; they are joined in order with nothing between
// them, and a group without a text code adds nothing.
QString TextOf(XK::CTextObject* object) {
    std::wstring text;
    for (int i = 0; i < object->GetTextCodeGroupCount(); ++i)
        if (XK::CTextCode* code = object->GetTextCodeGroup(i)->GetTextCode()) text += code->GetText();
    return QString::fromStdWString(text);
}

// One entry per text object, so a placeholder with empty text gives a list holding one empty
// string. That differs from the empty list of an appearance without text objects, and the tests
// rely on the difference.
QStringList Texts(XK::CPageBlockObject* appearance) {
    QStringList out;
    for (XK::CTextObject* object : TextObjects(appearance)) out.append(TextOf(object));
    return out;
}

// Follows the object's font ID into the document's resources. A null document, missing resources,
// an unknown ID or an ID of some other kind of resource all give an empty string, so a comparison
// with an expected name fails instead of crashing.
QString FontNameOf(XK::CDocument* document, XK::CTextObject* object) {
    XK::CResources* resources = document ? document->GetResources() : nullptr;
    std::shared_ptr<XK::CResourceObject> found = resources ? resources->GetResourceByID(object->GetFontID()) : nullptr;
    auto* font = dynamic_cast<XK::CFont*>(found.get());
    return font ? QString::fromStdWString(font->GetFontName()) : QString();
}

// Records, when a document closes, what the text tools left of the box.
class ClosingProbe : public IQD_OFD_DocEventHandler {
public:
    // Copies what the tests need while the document is closing, since the record is not to be read
    // once the document is gone. A null record, or a watched pointer set back to null, makes the
    // probe ignore an event for a real document.
    void OnDocumentClosed(IQD_Base_Document* document) override {
        if (document != watched || !record) return;
        closedVisible = record->IsVisible();
        closedTexts = Texts(record->GetAppearance());
        closedEditing = provider->IsTextEditing();
        seen = true;
    }
    IQD_Base_Document* watched = nullptr;
    XK::CAnnot* record = nullptr;
    IQD_OFD_Provider* provider = nullptr;
    bool seen = false;
    // This default and the next are the values the closing test rejects, so a probe that was not
    // called cannot pass for a proper write-back.
    bool closedVisible = false;
    bool closedEditing = true;
    QStringList closedTexts;
};

// Each test starts with the text box tool already chosen. The helpers drive it through mouse, key
// and input method events on the view and read the result from the annotation model, the undo
// manager and the ribbon.
class TextBoxToolTest : public DrawingWindow {
protected:
    void SetUp() override {
        DrawingWindow::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the application is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_TextAnnot", 10518));
        ASSERT_EQ(m_provider->GetCurrentToolName(), QStringLiteral("TextBox"));
    }

    CQD_TextBoxToolHandler* TextTool() { return dynamic_cast<CQD_TextBoxToolHandler*>(Tool("TextBox")); }
    // Looks the edit up anew at each call. Apart from one null check, the tests use the result
    // only between opening a box and ending its edit.
    CQD_TextBoxEdit* Edit() { return TextTool()->Editor()->GetEdit(); }
    CQD_UndoMgr* UndoMgr() { return static_cast<CQD_UndoMgr*>(Undo()); }
    // Counts annotations of any kind on the first page, which is why the tests compare with an
    // earlier count and not with a fixed number.
    int AnnotCount() { return static_cast<int>(PageView(0)->GetAnnotObjects().size()); }
    CQD_RibbonBar* Ribbon() { return m_window->UIMgr()->GetRibbonBar(); }
    // Walks from page to group to item and gives null as soon as one of them is missing.
    QComboBox* FormatCombo(const char* item) {
        CQD_RibbonTab* page = Ribbon()->FindTab(QStringLiteral("Ribbon_Page_Format"));
        CQD_RibbonGroup* group = page ? page->FindGroup(QStringLiteral("Ribbon_Group_Format_Font")) : nullptr;
        CQD_RibbonItem* found = group ? group->FindItem(QString::fromLatin1(item)) : nullptr;
        return found ? found->GetComboBox() : nullptr;
    }
    bool FormatPageShown() {
        CQD_RibbonTab* page = Ribbon()->FindTab(QStringLiteral("Ribbon_Page_Format"));
        // isHidden() reports the page's own hidden state. isVisible() would also depend on every
        // parent being shown.
        return page && !page->GetWidget()->isHidden();
    }
    QString CurrentTab() {
        CQD_RibbonTab* tab = Ribbon()->GetCurrentTab();
        return tab ? tab->GetName() : QString();
    }

    // A 40 × 30 mm box at (50, 50) made with the tool, open in the editor.
    IQD_Annot* NewBox() {
        Drag(At(50, 50), At(90, 80));
        IQD_Annot* annot = Document()->GetCurrentAnnot();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The result may therefore be null, and callers assert it before going
        // on.
        EXPECT_TRUE(annot && TextTool()->IsEditingAnnot(annot));
        return annot;
    }
    // Sends the keys straight to the view, whichever widget has the focus. QTest reduces each
    // character to Latin-1, so Chinese text has to go through Compose().
    void Type(const QString& text) {
        QTest::keyClicks(View(), text);
        Paint();
    }
    // A preedit alone shows a composition; an empty preedit with a commit string ends it and
    // inserts the text. sendEvent() delivers at once, so the edit can be checked right after the
    // call.
    void Compose(const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty()) event.setCommitString(commit);
        QApplication::sendEvent(View(), &event);
        Paint();
    }
    // A click on the page far from every box: the edit ends.
    void ClickAway() { Click(At(160, 130)); }
};

TEST_F(TextBoxToolTest, ADragOfAtLeastTwentyByFifteenMillimetresMakesAnOpenTextBox) {
    const int before = AnnotCount();
    // Wide enough but 1 mm too low, so the drag must leave no annotation, no undo item and no open
    // edit.
    Drag(At(50, 50), At(75, 64));  // 25 × 14 mm
    EXPECT_EQ(AnnotCount(), before);
    EXPECT_EQ(UndoMgr()->GetItemCount(Document()), 0u);
    EXPECT_FALSE(m_provider->IsTextEditing());

    // 20 × 15 mm, leftwards and upwards.
    Drag(At(70, 65), At(50, 50));
    ASSERT_EQ(AnnotCount(), before + 1);
    IQD_Annot* annot = Document()->GetCurrentAnnot();
    ASSERT_NE(annot, nullptr);
    EXPECT_EQ(annot->GetSubtype(), L"TextBox");
    const XK::CFX_RectF boundary = annot->GetBoundary();
    // The boundary is the dragged box plus 3 mm on each side: left 50 - 3 = 47, width 20 + 2 × 3 =
    // 26, height 15 + 2 × 3 = 21. The tolerance of 0.5 leaves room for rounding the mouse position
    // to pixels; the margins checked below do not depend on the mouse and are held to 0.01.
    EXPECT_NEAR(boundary.left, 47, 0.5);
    EXPECT_NEAR(boundary.top, 47, 0.5);
    EXPECT_NEAR(boundary.width, 26, 0.5);
    EXPECT_NEAR(boundary.height, 21, 0.5);
    const XK::CFX_RectF frame = AppearancePathBounds(annot, false);
    EXPECT_NEAR(frame.left - boundary.left, 3, 0.01);
    EXPECT_NEAR(frame.top - boundary.top, 3, 0.01);
    EXPECT_NEAR(boundary.right() - frame.right(), 3, 0.01);
    EXPECT_NEAR(boundary.bottom() - frame.bottom(), 3, 0.01);
    const std::vector<XK::CTextObject*> texts = TextObjects(annot->GetAppearance());
    // A new box already has one text object with empty text. This placeholder carries the default
    // font and size that the Format page shows further down.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(TextOf(texts[0]), QString());
    EXPECT_FLOAT_EQ(texts[0]->GetSize(), 5.0f);
    EXPECT_EQ(FontNameOf(Document()->GetSdkDocument(), texts[0]), QStringLiteral("宋体"));
    // Creating the box is one step, and opening the editor over it adds none.
    EXPECT_EQ(UndoMgr()->GetUndoStepCount(Document()), 1u);

    // The editor is open over it, the box hidden, the Format page current.
    EXPECT_TRUE(TextTool()->IsEditingAnnot(annot));
    EXPECT_TRUE(m_provider->IsTextEditing());
    EXPECT_FALSE(annot->GetXKAnnot()->IsVisible());
    EXPECT_TRUE(FormatPageShown());
    EXPECT_EQ(CurrentTab(), QStringLiteral("Ribbon_Page_Format"));
    EXPECT_EQ(FormatCombo("Ribbon_Item_Format_Font_FontName")->currentText(), QStringLiteral("宋体"));
    EXPECT_EQ(FormatCombo("Ribbon_Item_Format_Font_FontSize")->currentText(), QStringLiteral("5"));
}

TEST_F(TextBoxToolTest, TypedAndComposedTextIsWrittenBackWithOneUndoStep) {
    IQD_Annot* annot = NewBox();
    ASSERT_NE(annot, nullptr);
    XK::CAnnot* record = annot->GetXKAnnot();
    // The annotation is looked up by this ID in the saved file and after the undo, where the
    // pointers taken here may no longer apply.
    const uint32_t id = record->GetID();
    Type(QStringLiteral("Hello"));
    // Enter puts a line break into the edited text. On write-back the break is not stored as a
    // character: "Hello\n你好" becomes the two text objects "Hello" and "你好".
    Key(Qt::Key_Return);
    // The composition shows, and is not text until it is committed.
    Compose(QStringLiteral("ni"), QString());
    EXPECT_EQ(Edit()->GetPreedit(), QStringLiteral("ni"));
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("Hello\n"));
    Compose(QString(), QStringLiteral("你好"));
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("Hello\n你好"));
    EXPECT_TRUE(Edit()->GetPreedit().isEmpty());

    ClickAway();
    EXPECT_FALSE(TextTool()->IsEditing());
    EXPECT_FALSE(m_provider->IsTextEditing());
    EXPECT_TRUE(record->IsVisible());
    EXPECT_EQ(Texts(annot->GetAppearance()), (QStringList{QStringLiteral("Hello"), QStringLiteral("你好")}));
    for (XK::CTextObject* text : TextObjects(annot->GetAppearance()))
        EXPECT_EQ(FontNameOf(Document()->GetSdkDocument(), text), QStringLiteral("宋体"));
    EXPECT_EQ(UndoMgr()->GetUndoStepCount(Document()), 2u);  // created, then the text
    EXPECT_FALSE(FormatPageShown());
    EXPECT_EQ(CurrentTab(), QStringLiteral("Ribbon_Page_Home"));

    // Saved and reopened: the text stays, and it is drawn inside the frame.
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("textbox.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* saved = reopened->GetDocument({0, -1});
    XK::CAnnot* stored = FindAnnot(saved, 0, id);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsVisible());
    EXPECT_EQ(Texts(stored->GetAppearance()), (QStringList{QStringLiteral("Hello"), QStringLiteral("你好")}));
    const float scale = 4.0f;
    const QImage page = RenderPage(saved, 0, scale);
    ASSERT_FALSE(page.isNull());
    // Taken from the live annotation before the undo steps below remove it.
    const XK::CFX_RectF frame = AppearancePathBounds(annot, false);
    XK::CFX_RectF area;
    saved->GetPage(0)->GetVisibleBox(area);
    // Page units become pixels at the rendering scale. The area is drawn in by 1 unit on every
    // side so that the frame's own line does not count as ink: a frame of 40 × 30 leaves 38 × 28
    // units, or 152 × 112 pixels.
    const QRect inside(static_cast<int>((frame.left - area.left + 1) * scale),
                       static_cast<int>((frame.top - area.top + 1) * scale), static_cast<int>((frame.width - 2) * scale),
                       static_cast<int>((frame.height - 2) * scale));
    EXPECT_GT(apptest::InkShare(page, inside), 0.002);

    // Undo the text: only the placeholder; undo the creation: no box.
    ASSERT_TRUE(Undo()->Undo(Document()));
    XK::CAnnot* now = FindAnnot(Document()->GetSdkDocument(), 0, id);
    ASSERT_NE(now, nullptr);
    // One entry with empty text: the text object itself is still there. An empty list would mean
    // that the undo had removed the placeholder too.
    EXPECT_EQ(Texts(now->GetAppearance()), QStringList{QString()});
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
    ASSERT_TRUE(Undo()->Redo(Document()));
    ASSERT_TRUE(Undo()->Redo(Document()));
    // After the redo the box is searched for by subtype, so the old pointer is not needed. Without
    // this flag the test would pass when the loop finds no box at all.
    bool found = false;
    for (IQD_Annot* object : PageView(0)->GetAnnotObjects()) {
        if (object->GetSubtype() != L"TextBox") continue;
        found = true;
        EXPECT_EQ(Texts(object->GetAppearance()), (QStringList{QStringLiteral("Hello"), QStringLiteral("你好")}));
    }
    EXPECT_TRUE(found);
}

TEST_F(TextBoxToolTest, EditingKeys) {
    IQD_Annot* annot = NewBox();
    ASSERT_NE(annot, nullptr);
    Type(QStringLiteral("abc"));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Edit()->GetText(), QString());

    Type(QStringLiteral("xy"));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // End drops the selection, so the paste adds to the text: "xy" becomes "xyxy". With everything
    // still selected the paste would replace it and leave "xy".
    Key(Qt::Key_End);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("xyxy"));

    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Edit()->GetSelectedText(), QStringLiteral("xy"));

    // Ctrl+Z undoes neither the document nor the text.
    const size_t steps = UndoMgr()->GetUndoStepCount(Document());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(UndoMgr()->GetUndoStepCount(Document()), steps);
    EXPECT_EQ(Edit()->GetText(), QStringLiteral("xyxy"));
    EXPECT_TRUE(TextTool()->IsEditingAnnot(annot));

    // The candidate window goes to the caret, inside the box.
    const QRect caret = static_cast<QWidget*>(View())->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect box = PageView(0)->PageRectToDevice(AppearancePathBounds(annot, false));
    // An unanswered query gives an empty rectangle at (0, 0), which this rejects. A caret of zero
    // width at another place still passes.
    EXPECT_FALSE(caret.isEmpty() && caret.topLeft().isNull());
    EXPECT_TRUE(box.contains(caret.center())) << caret.x() << "," << caret.y();
}

TEST_F(TextBoxToolTest, RibbonFontControlsReachOnlyTheEditingTool) {
    // Every text tool listens, in registration order.
    const auto& listeners = m_app->GetFontSettingNotifies();
    // The cast to the listener interface gives the pointer the type and the address that the list
    // stores.
    EXPECT_NE(std::find(listeners.begin(), listeners.end(), static_cast<IQD_FontSettingNotify*>(TextTool())),
              listeners.end());
    // Not editing: a change reaches the tool and does nothing.
    TextTool()->OnFontSizeChanged(16);
    EXPECT_FALSE(m_provider->IsTextEditing());

    IQD_Annot* annot = NewBox();
    ASSERT_NE(annot, nullptr);
    Type(QStringLiteral("ab"));
    Key(Qt::Key_Return);
    Type(QStringLiteral("c"));
    Compose(QString(), QStringLiteral("你"));
    // A name with nothing selected changes nothing; with a selection only it.
    for (IQD_FontSettingNotify* listener : listeners) listener->OnFontNameChanged(QStringLiteral("Times New Roman"));
    // Tells whether this machine can supply a 楷体 face. Without one the name change below has no
    // effect, so the expected split of the text depends on it.
    const bool kaiFace = Edit()->GetFontMap()->AddFontByName(QStringLiteral("楷体")) != nullptr;
    // Selects only the last character. With the face available, the second line "c你" is then split
    // into "c" in 宋体 and "你" in 楷体; otherwise it stays one object.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    for (IQD_FontSettingNotify* listener : listeners) listener->OnFontNameChanged(QStringLiteral("楷体"));
    // Size and colour behave differently from the name: although only "你" is selected, the checks
    // below expect 16 and red on every text object of the box.
    for (IQD_FontSettingNotify* listener : listeners) listener->OnFontSizeChanged(16);
    for (IQD_FontSettingNotify* listener : listeners) listener->OnFontColorChanged(QColor(255, 0, 0));
    ClickAway();

    const std::vector<XK::CTextObject*> texts = TextObjects(annot->GetAppearance());
    XK::CDocument* model = Document()->GetSdkDocument();
    if (kaiFace) {
        ASSERT_EQ(Texts(annot->GetAppearance()),
                  (QStringList{QStringLiteral("ab"), QStringLiteral("c"), QStringLiteral("你")}));
        EXPECT_EQ(FontNameOf(model, texts[2]), QStringLiteral("楷体"));
    } else {
        ASSERT_EQ(Texts(annot->GetAppearance()), (QStringList{QStringLiteral("ab"), QStringLiteral("c你")}));
    }
    EXPECT_EQ(FontNameOf(model, texts[0]), QStringLiteral("宋体"));
    // Holds in both branches: the second object is either "c" alone or the unsplit "c你". The list
    // comparisons above are fatal, so the index is known to exist here.
    EXPECT_EQ(FontNameOf(model, texts[1]), QStringLiteral("宋体"));
    for (XK::CTextObject* text : texts) {
        EXPECT_FLOAT_EQ(text->GetSize(), 16.0f);
        XK::CColor* fill = text->GetFillColor(false);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->GetRGB(true), 0xFF0000u);
    }
    EXPECT_FALSE(FormatPageShown());
    EXPECT_EQ(CurrentTab(), QStringLiteral("Ribbon_Page_Home"));

    // Reopened, the box shows its first text's font: a name the list lacks
    // is appended and selected.
    texts[0]->SetFontID(GetFontResourceId(model->GetResources(), QStringLiteral("KR Missing Face")));
    texts[0]->SetSize(10.333f);
    QComboBox* names = FormatCombo("Ribbon_Item_Format_Font_FontName");
    const int count = names->count();
    // The name must be missing beforehand, or the count + 1 below would prove nothing.
    ASSERT_LT(names->findText(QStringLiteral("KR Missing Face")), 0);
    Document()->SetCurrentAnnot(annot);
    DoubleClick(At(60, 60));
    ASSERT_TRUE(TextTool()->IsEditingAnnot(annot));
    EXPECT_EQ(names->count(), count + 1);
    EXPECT_EQ(names->currentText(), QStringLiteral("KR Missing Face"));
    EXPECT_EQ(FormatCombo("Ribbon_Item_Format_Font_FontSize")->currentIndex(), -1);  // "10.33" is no list size
}

// Hears the Format page's changes after the text tools.
class FontProbe : public IQD_FontSettingNotify {
public:
    void OnFontColorChanged(const QColor& color) override { log.append("colour " + color.name()); }
    void OnFontNameChanged(const QString& name) override { log.append("name " + name); }
    // QString::number() writes 16.0 as "16", so the entry can be compared directly with the text
    // typed into the size box.
    void OnFontSizeChanged(float size) override { log.append("size " + QString::number(size)); }
    QStringList log;
};

class TextToolsTest : public TextBoxToolTest {
protected:
    // Kept by the application, so it outlives the window.
    FontProbe m_probe;
};

// The module files both text tools as font listeners, the text box's first.
// Font name, size and colour from the Format page's controls reach both
// (and a listener after them): the tool whose edit is open changes its box,
// the other tool's annotation stays as it was, whichever tool edits.
TEST_F(TextToolsTest, BothToolsHearEveryChangeAndOnlyTheEditingOneActs) {
    CQD_TextEditAnnotInstance* module = FindTextEditAnnotModule(m_app.get());
    ASSERT_NE(module, nullptr);
    CQD_TextEditToolBase* boxTool = module->GetTextBoxTool();
    CQD_TextEditToolBase* calloutTool = module->GetCalloutTool();
    ASSERT_TRUE(boxTool && calloutTool);
    const auto& listeners = m_app->GetFontSettingNotifies();
    const auto boxAt = std::find(listeners.begin(), listeners.end(), static_cast<IQD_FontSettingNotify*>(boxTool));
    const auto calloutAt =
        std::find(listeners.begin(), listeners.end(), static_cast<IQD_FontSettingNotify*>(calloutTool));
    ASSERT_NE(boxAt, listeners.end());
    ASSERT_NE(calloutAt, listeners.end());
    // Comparing the iterators compares positions in the list. This is done before the probe is
    // registered, because adding a listener may invalidate both of them.
    EXPECT_LT(boxAt, calloutAt);
    // Registered after both tools, the probe shows that a change travels the whole list and does
    // not stop at the tool that acts on it.
    m_app->RegisterFontSettingNotify(&m_probe);

    // A text box and a callout, each with its text.
    IQD_Annot* box = NewBox();
    ASSERT_NE(box, nullptr);
    Type(QStringLiteral("Box"));
    ClickAway();
    Use(QStringLiteral("CalloutBox"));
    // The drag has no height at all; the minimum size of a text box does not apply to the callout
    // tool.
    Drag(At(30, 110), At(60, 110));
    IQD_Annot* callout = calloutTool->EditedAnnot();
    ASSERT_NE(callout, nullptr);
    Type(QStringLiteral("Call"));
    ClickAway();
    ASSERT_FALSE(m_provider->IsTextEditing());

    // No edit is open that could be asked, so a font map of its own answers whether 楷体 is
    // available. If it is not, the font name check at the end of each case is left out.
    const bool kaiFace = Edit() == nullptr &&
                         CQD_FontMap(nullptr).AddFontByName(QStringLiteral("楷体")) != nullptr;
    QComboBox* names = FormatCombo("Ribbon_Item_Format_Font_FontName");
    QComboBox* sizes = FormatCombo("Ribbon_Item_Format_Font_FontSize");
    CQD_RibbonItem* colours = Ribbon()->FindItem(QStringLiteral("Ribbon_Item_Format_Font_TextColor"));
    ASSERT_TRUE(names && sizes && sizes->lineEdit() && colours);
    // The two cases swap the roles of the tools, so each one is tested both as the one editing and
    // as the one that must stay idle.
    struct Case {
        const char* tool;
        CQD_TextEditToolBase* editing;
        CQD_TextEditToolBase* resting;
        IQD_Annot* edited;
        IQD_Annot* untouched;
        QString size;
        QColor colour;
    };
    const Case cases[] = {
        {"TextBox", boxTool, calloutTool, box, callout, QStringLiteral("16"), QColor(0, 0, 255)},
        {"CalloutBox", calloutTool, boxTool, callout, box, QStringLiteral("12"), QColor(0, 128, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const uint32_t id = c.edited->GetXKAnnot()->GetID();
        // A snapshot of the other annotation's XML, compared at the end of the case, catches a
        // change to any part of it and not just to its font.
        const std::string untouched = AnnotXml(c.untouched->GetXKAnnot());
        Use(QString::fromLatin1(c.tool));
        Document()->SetCurrentAnnot(c.edited);
        // The point comes from the tool that is to open the annotation, so the same line serves
        // the text box and the callout.
        DoubleClick(PageView(0)->PageRectToDevice(c.editing->EditPageBox(c.edited)).center());
        ASSERT_TRUE(c.editing->IsEditingAnnot(c.edited));
        ASSERT_FALSE(c.resting->IsEditing());
        // A font name acts on the selection only, so the whole text is selected before the name is
        // changed.
        Key(Qt::Key_A, Qt::ControlModifier);
        // Drops what earlier steps and the previous case logged; the exact comparison below then
        // covers these three changes alone.
        m_probe.log.clear();

        // The Format page: a name from the list, a size typed and Enter, a
        // colour from the colour button.
        int kai = names->findText(QStringLiteral("楷体"), Qt::MatchExactly);
        // Without the font on the machine the list may lack the name. It is added so that there is
        // an entry to choose, and the notification is tested either way.
        if (kai < 0) {
            names->addItem(QStringLiteral("楷体"));
            kai = names->count() - 1;
        }
        names->setCurrentIndex(kai);
        // Setting the index in code does not emit activated(), which Qt keeps for a choice made by
        // the user, so the signal is sent by hand.
        emit names->activated(kai);
        // With the old size selected, the typed digits replace it; otherwise they would be added
        // to what is already there.
        sizes->lineEdit()->selectAll();
        QTest::keyClicks(sizes->lineEdit(), c.size);
        QTest::keyClick(sizes->lineEdit(), Qt::Key_Return);
        emit colours->colorChanged(c.colour);
        Paint();
        // The whole list is compared, so a change reported twice, left out or sent in another
        // order fails. The first case gives "name 楷体", "size 16", "colour #0000ff".
        EXPECT_EQ(m_probe.log, (QStringList{QStringLiteral("name 楷体"), "size " + c.size, "colour " + c.colour.name()}));
        // Enter in the size box took the size and left the text alone.
        EXPECT_EQ(c.editing->Editor()->GetEdit()->GetText(), QString::fromLatin1(c.edited == box ? "Box" : "Call"));
        EXPECT_TRUE(c.editing->IsEditingAnnot(c.edited));
        EXPECT_FALSE(c.resting->IsEditing());
        ClickAway();
        ASSERT_FALSE(m_provider->IsTextEditing());

        // The edited box took every change.
        IQD_Annot* edited = nullptr;
        for (IQD_Annot* object : PageView(0)->GetAnnotObjects())
            if (object->GetXKAnnot() && object->GetXKAnnot()->GetID() == id) edited = object;
        ASSERT_NE(edited, nullptr);
        const std::vector<XK::CTextObject*> texts = TextObjects(edited->GetAppearance());
        ASSERT_FALSE(texts.empty());
        // Joined, so the text is compared however many objects it was written as.
        EXPECT_EQ(Texts(edited->GetAppearance()).join(QString()),
                  QString::fromLatin1(c.edited == box ? "Box" : "Call"));
        for (XK::CTextObject* text : texts) {
            EXPECT_FLOAT_EQ(text->GetSize(), c.size.toFloat());
            ASSERT_NE(text->GetFillColor(false), nullptr);
            // QColor::rgb() carries the alpha in its top byte and the mask removes it: for blue,
            // 0xFF0000FF becomes 0x0000FF.
            EXPECT_EQ(text->GetFillColor(false)->GetRGB(true), c.colour.rgb() & 0xFFFFFF);
            if (kaiFace) {
                EXPECT_EQ(FontNameOf(Document()->GetSdkDocument(), text), QStringLiteral("楷体"));
            }
        }
        // The other tool's annotation is as it was.
        EXPECT_EQ(AnnotXml(c.untouched->GetXKAnnot()), untouched);
        box = c.edited == box ? edited : box;
        callout = c.edited == callout ? edited : callout;
    }
}

TEST_F(TextBoxToolTest, DoubleClickReopensOnlyTextBoxesOfAnEditableDocument) {
    IQD_Annot* annot = NewBox();
    ASSERT_NE(annot, nullptr);
    Type(QStringLiteral("Hello"));
    ClickAway();
    ASSERT_FALSE(TextTool()->IsEditing());

    // The caret goes where the double click was: before the first letter.
    Document()->SetCurrentAnnot(annot);
    const XK::CFX_RectF frame = AppearancePathBounds(annot, false);
    // Half a millimetre from the left edge is still in front of the middle of the "H", and 1.5 mm
    // down is within the first line.
    DoubleClick(At(frame.left + 0.5f, frame.top + 1.5f));
    ASSERT_TRUE(TextTool()->IsEditingAnnot(annot));
    EXPECT_EQ(Edit()->GetCaret(), 0);
    ClickAway();
    Document()->SetCurrentAnnot(annot);
    // Here the click is well to the right of the short word, so the caret goes to the end of the
    // text: 5 for "Hello".
    DoubleClick(At(frame.right() - 1, frame.top + 1.5f));
    ASSERT_TRUE(TextTool()->IsEditingAnnot(annot));
    EXPECT_EQ(Edit()->GetCaret(), 5);
    ClickAway();

    // Another kind holding a text object does not open.
    AddHandler(QStringLiteral("ProofMark"));
    IQD_Annot* other = AddAnnotXml(
        0, AnnotElement(QStringLiteral("Type=\"Path\" Subtype=\"ProofMark\""),
                        QStringLiteral("<ofd:Appearance Boundary=\"100 100 40 20\">"
                                       "<ofd:PathObject Boundary=\"0 0 40 20\"><ofd:AbbreviatedData>M 0 0 L 40 0 L 40 "
                                       "20 L 0 20 C</ofd:AbbreviatedData></ofd:PathObject>"
                                       "<ofd:TextObject Boundary=\"0 0 40 20\" Font=\"1\" Size=\"5\">"
                                       "<ofd:TextCode X=\"1\" Y=\"5\">mark</ofd:TextCode></ofd:TextObject>"
                                       "</ofd:Appearance>")));
    ASSERT_NE(other, nullptr);
    Document()->SetCurrentAnnot(other);
    // The point lies inside the boundary, which covers 100 to 140 across and 100 to 120 down, so
    // the click hits the annotation and only its kind keeps it closed.
    DoubleClick(At(110, 110));
    EXPECT_FALSE(TextTool()->IsEditing());
    EXPECT_TRUE(other->GetXKAnnot()->IsVisible());

    // Without edit permission nothing opens.
    Document()->RestrictPermissions(kPermissionEdit);
    Document()->SetCurrentAnnot(annot);
    // The same box opened twice above, so the permission is the only thing that differs. This
    // comes last because the restriction stays on the document.
    DoubleClick(At(60, 60));
    EXPECT_FALSE(TextTool()->IsEditing());
    EXPECT_FALSE(m_provider->IsTextEditing());
}

TEST_F(TextBoxToolTest, DeletingTheEditedBoxEndsTheEditFirst) {
    IQD_Annot* annot = NewBox();
    ASSERT_NE(annot, nullptr);
    const uint32_t id = annot->GetXKAnnot()->GetID();
    Type(QStringLiteral("gone"));
    // The box is deleted with the edit still open and "gone" not yet written back. The undo below
    // can bring that text back only if the edit was ended, and its text stored, before the
    // deletion.
    ASSERT_TRUE(Manager()->DoDeleteAnnot(annot, false));
    Paint();
    EXPECT_FALSE(TextTool()->IsEditing());
    EXPECT_FALSE(m_provider->IsTextEditing());
    EXPECT_EQ(FindAnnot(Document()->GetSdkDocument(), 0, id), nullptr);
    EXPECT_FALSE(FormatPageShown());
    // Undone, the box comes back shown, with the text it had.
    ASSERT_TRUE(Undo()->Undo(Document()));
    IQD_Annot* back = nullptr;
    for (IQD_Annot* object : PageView(0)->GetAnnotObjects())
        if (object->GetSubtype() == L"TextBox") back = object;
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetXKAnnot()->IsVisible());
    EXPECT_EQ(Texts(back->GetAppearance()), QStringList{QStringLiteral("gone")});
}

// ---- document events, two windows ------------------------------------------------------------

class TextBoxTwoWindowsTest : public TextBoxToolTest {
protected:
    // Leaves two documents open in two windows, the first one active with "Hi" typed into an open
    // edit. The tests then send events for one document or the other and check whether the edit
    // survives.
    void SetUp() override {
        TextBoxToolTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Document() gives the active document, so the first one and its frame must be remembered
        // before the second is opened.
        m_a = Document();
        m_frameA = ActiveFrame();
        const QString copy = TempPath(QStringLiteral("second.ofd"));
        ASSERT_TRUE(QFile::copy(SampleFile("text.ofd"), copy));
        ASSERT_TRUE(Open(copy));
        m_b = Document();
        ASSERT_NE(m_a, m_b);
        // Opening the copy made its window the active one. Without the switch back, the box would
        // be made in the second document.
        m_window->ActivateChildFrame(m_frameA);
        Paint();
        ASSERT_EQ(Document(), m_a);
        Use(QStringLiteral("TextBox"));
        m_box = NewBox();
        ASSERT_NE(m_box, nullptr);
        Type(QStringLiteral("Hi"));
    }
    // Checks the state in three places that must agree: the tool, the provider's editing flag, and
    // the record, which stays hidden while the editor is over it.
    void ExpectStillEditing() {
        EXPECT_TRUE(TextTool()->IsEditingAnnot(m_box));
        EXPECT_TRUE(m_provider->IsTextEditing());
        EXPECT_FALSE(m_box->GetXKAnnot()->IsVisible());
    }
    // Reads the box through its old pointer, so it suits only tests in which the document stays
    // open. The closing test takes its values from the probe instead.
    void ExpectWrittenBack() {
        EXPECT_FALSE(TextTool()->IsEditing());
        EXPECT_FALSE(m_provider->IsTextEditing());
        EXPECT_TRUE(m_box->GetXKAnnot()->IsVisible());
        EXPECT_EQ(Texts(m_box->GetAppearance()), QStringList{QStringLiteral("Hi")});
        EXPECT_FALSE(FormatPageShown());
    }

    // None of these pointers owns anything; once the first window is closed, the document, the
    // frame and the box must not be used through them.
    CQD_OFD_Document* m_a = nullptr;
    CQD_OFD_Document* m_b = nullptr;
    CQD_OFD_ChildFrame* m_frameA = nullptr;
    IQD_Annot* m_box = nullptr;
    // Registered with the provider, so it outlives the window (the fixture
    // goes after TearDown).
    ClosingProbe m_probe;
};

TEST_F(TextBoxTwoWindowsTest, SavingWritesTheTextFirst) {
    const uint32_t id = m_box->GetXKAnnot()->GetID();
    // Saves with the edit still open and no click away, so the save itself has to bring about the
    // write-back.
    ASSERT_TRUE(m_a->SaveAs(TempPath(QStringLiteral("saved.ofd"))));
    ExpectWrittenBack();
    // Creation and text make two steps; the save adds none of its own.
    EXPECT_EQ(UndoMgr()->GetUndoStepCount(m_a), 2u);
    std::unique_ptr<XK::CParser> reopened(XK::CreateParser(TempPath(QStringLiteral("saved.ofd")).toStdWString()));
    ASSERT_NE(reopened, nullptr);
    XK::CAnnot* stored = FindAnnot(reopened->GetDocument({0, -1}), 0, id);
    ASSERT_NE(stored, nullptr);
    // The record is hidden while it is edited. If the file were written before the edit ended, the
    // box would be stored hidden and without its text.
    EXPECT_TRUE(stored->IsVisible());
    EXPECT_EQ(Texts(stored->GetAppearance()), QStringList{QStringLiteral("Hi")});
}

TEST_F(TextBoxTwoWindowsTest, OutputOfTheOtherDocumentLeavesTheEditOpen) {
    m_provider->BroadcastDocumentPrinting(m_b);
    ExpectStillEditing();
    ASSERT_TRUE(m_b->SaveAs(TempPath(QStringLiteral("other.ofd"))));
    ExpectStillEditing();
    m_provider->BroadcastDocumentExporting(m_b);
    // Only the notice is sent and the second document stays open, so what is tested is how the
    // tool tells documents apart.
    m_provider->BroadcastDocumentClosing(m_b);
    ExpectStillEditing();
    // Its own document's print ends it.
    m_provider->BroadcastDocumentPrinting(m_a);
    ExpectWrittenBack();
}

TEST_F(TextBoxTwoWindowsTest, ClosingTheWindowWritesTheTextBack) {
    ClosingProbe& probe = m_probe;
    probe.watched = m_a;
    probe.record = m_box->GetXKAnnot();
    probe.provider = m_provider;
    // The probe's fields must be filled in before this, since the close below is what triggers it.
    m_provider->RegisterDocEventHandler(&probe);
    m_window->CloseChildFrame(m_frameA);
    QApplication::processEvents();
    EXPECT_TRUE(probe.seen);
    EXPECT_TRUE(probe.closedVisible);
    EXPECT_FALSE(probe.closedEditing);
    EXPECT_EQ(probe.closedTexts, QStringList{QStringLiteral("Hi")});
    EXPECT_FALSE(TextTool()->IsEditing());
    EXPECT_FALSE(FormatPageShown());
    // Disarms the probe: it stays registered while the fixture is torn down, and its record
    // belonged to the document that has been closed.
    probe.watched = nullptr;
}

TEST_F(TextBoxTwoWindowsTest, ForgettingTheDocumentEndsTheEditSoundly) {
    // The display view's going without any event.
    TextTool()->ForgetDocument(m_b);
    ExpectStillEditing();
    TextTool()->ForgetDocument(m_a);
    ExpectWrittenBack();
    EXPECT_EQ(CurrentTab(), QStringLiteral("Ribbon_Page_Home"));
}

TEST_F(TextBoxTwoWindowsTest, DeactivationEndsTheEditOnlyWhileTheMainWindowIsActive) {
    QDialog dialog(m_window.get());
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Activation is asynchronous. The test waits until the dialog also has the focus, because a
    // notice sent earlier could still find the main window active and end the edit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
    ASSERT_TRUE(TextTool()->IsEditingAnnot(m_box));
    // Deactivation of the edit's own document, but with the dialog in front: the edit must stay
    // open, so a dialog can be used while text is being edited.
    m_provider->BroadcastDocumentDeactivated(m_a);
    ExpectStillEditing();
    dialog.close();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    m_provider->BroadcastDocumentDeactivated(m_b);
    ExpectStillEditing();
    // The same call as the one made under the dialog. Only the active window has changed, and now
    // it ends the edit and writes the text back.
    m_provider->BroadcastDocumentDeactivated(m_a);
    ExpectWrittenBack();
}

}  // namespace
}  // namespace annottest
