// Pop-up notes: the manager's tables and document events, the note's
// placement, dragging, activity, remark and menu, and the connector's
// layout, in the reader's window with a test annotation that owns a
// pop-up.
#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/popup/CQD_PopupMgr.h"
#include "annot/popup/CQD_Popup_Instance.h"
#include "annot/popup/CQD_Popup_Rope.h"
#include "annot/popup/CQD_Popup_Widget.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "app/IQD_ProviderMgr.h"
#include "tests/annot/support/AnnotWindow.h"
#include "tests/annot/support/TestBoxHandler.h"

namespace annottest {
namespace {

// A box whose pop-up hangs on its top-right corner.
class NoteBox : public TestBoxAnnot {
public:
    // The base is told that a pop-up exists whatever the handler's switch says. The view is kept
    // as a bare pointer for the anchor, so it has to outlive this object.
    NoteBox(XK::CAnnot* annot, IQD_PageView* view) : TestBoxAnnot(annot, view, true), m_view(view) {}
    // Computed from the Boundary at each call, so the anchor follows zoom and scrolling without
    // being updated.
    QPoint GetPopupAnchor() override { return m_view->PageRectToDevice(GetBoundary()).topRight(); }

private:
    IQD_PageView* m_view;
};

class NoteBoxHandler : public TestBoxHandler {
public:
    explicit NoteBoxHandler(const QString& subtype) : TestBoxHandler(subtype) {}
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override { return new NoteBox(annot, view); }
};

class PopupTest : public AnnotWindow {
protected:
    void SetUp() override {
        // The base set-up comes first because the lines below use the window and the manager it
        // prepares.
        AnnotWindow::SetUp();
        ASSERT_TRUE(Open(KR_SAMPLE_HELLO));
        // Registered before a test adds a box, since an annotation becomes a NoteBox when the
        // handler for its subtype wraps it. The two subtypes let the remark test compare an
        // editable note with a read-only one.
        for (const char* subtype : {"Note", "Transfer"}) Manager()->RegisterHandler(new NoteBoxHandler(QString::fromLatin1(subtype)));
    }
    CQD_Popup_Instance* Module() {
        // Gives null if the module is missing or of another type; TheModuleInstallsItsManager
        // checks for that, the other tests rely on it.
        return dynamic_cast<CQD_Popup_Instance*>(m_app->FindInstance(QStringLiteral("OFD_Popup")));
    }
    CQD_PopupMgr* Popups() { return Module() ? Module()->GetPopupMgr() : nullptr; }
    IQD_Annot* AddNote(const QString& subtype = QStringLiteral("Note"), const XK::CFX_RectF& box = {30, 30, 20, 10}) {
        return AddBox(0, box, subtype);
    }
    CQD_Popup_Widget* Note(IQD_Annot* annot) { return Popups()->FindPopup(Document(), annot); }
};

TEST_F(PopupTest, TheModuleInstallsItsManager) {
    ASSERT_NE(Module(), nullptr);
    EXPECT_EQ(m_app->GetProviderMgr()->GetOFDProvider()->GetPopupMgr(), Popups());
}

TEST_F(PopupTest, FirstShowSnapsRightThenKeepsItsPlace) {
    IQD_Annot* annot = AddNote();
    ASSERT_NE(annot, nullptr);
    Popups()->ShowPopup(Document(), annot);
    CQD_Popup_Widget* note = Note(annot);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(Popups()->IsPopupVisible(Document(), annot));
    const QRect rect = note->GetRectInView();
    EXPECT_EQ(rect.size(), QSize(300, 200));
    // One pixel stays free at the right: in a view 1000 wide the 300 wide note starts at 699.
    EXPECT_EQ(rect.left(), View()->width() - 1 - 300);
    EXPECT_EQ(rect.top(), 200);
    EXPECT_TRUE(note->GetRope()->isVisible());

    // Dragged by its header, hidden and shown again: where it was dragged.
    QTest::mousePress(note, Qt::LeftButton, {}, QPoint(150, 10));
    // Points are relative to the note, so going from (150, 10) to (100, 60) shifts it by (-50,
    // 50).
    QTest::mouseMove(note, QPoint(100, 60));
    QTest::mouseRelease(note, Qt::LeftButton, {}, QPoint(100, 60));
    const QRect moved = note->GetRectInView();
    // Read after the release, whose point counts from the note's new place; the release must not
    // shift the note a second time.
    EXPECT_EQ(moved.topLeft(), rect.topLeft() + QPoint(-50, 50));
    Popups()->HidePopup(Document(), annot);
    EXPECT_FALSE(Popups()->IsPopupVisible(Document(), annot));
    Popups()->ShowPopup(Document(), annot);
    // Hiding keeps the widget, and with it the place it was dragged to; a new one would snap to
    // the right again.
    EXPECT_EQ(note, Note(annot));
    EXPECT_EQ(note->GetRectInView().topLeft(), moved.topLeft());
}

TEST_F(PopupTest, DraggingStopsAtTheEdgesAndNotOnTheControls) {
    IQD_Annot* annot = AddNote();
    Popups()->ShowPopup(Document(), annot);
    CQD_Popup_Widget* note = Note(annot);
    ASSERT_NE(note, nullptr);
    const QRect start = note->GetRectInView();
    QTest::mousePress(note, Qt::LeftButton, {}, QPoint(150, 10));
    // Far beyond the view on purpose, so the limit and not the distance decides where the note
    // stops.
    QTest::mouseMove(note, QPoint(-3000, -3000));
    EXPECT_EQ(note->GetRectInView().topLeft(), QPoint(0, 0));
    QTest::mouseMove(note, QPoint(5000, 5000));
    const QRect far = note->GetRectInView();
    // The same one pixel margin as at the first show, here at the right and at the bottom.
    EXPECT_EQ(far.left() + 300, View()->width() - 1);
    EXPECT_EQ(far.top() + 200, View()->height() - 1);
    QTest::mouseRelease(note, Qt::LeftButton, {}, QPoint(5000, 5000));

    for (const char* control : {"textEdit", "pushButton_close", "pushButton_setting"}) {
        auto* widget = note->findChild<QWidget*>(QString::fromLatin1(control));
        ASSERT_NE(widget, nullptr) << control;
        // The events are sent to the note itself, so the centre of the control has to be given in
        // the note's coordinates.
        const QPoint on = widget->mapTo(note, widget->rect().center());
        const QRect before = note->GetRectInView();
        QTest::mousePress(note, Qt::LeftButton, {}, on);
        // A shift of 40 pixels up and left is possible from the corner where the note now stands,
        // so an unchanged rectangle means the drag was refused and not stopped by an edge.
        QTest::mouseMove(note, on - QPoint(40, 40));
        QTest::mouseRelease(note, Qt::LeftButton, {}, on - QPoint(40, 40));
        EXPECT_EQ(note->GetRectInView(), before) << control;
    }
    (void)start;
}

TEST_F(PopupTest, HidingAllSurvivesActivationAndActivationShowsOpenNotesInView) {
    IQD_Annot* first = AddNote();
    IQD_Annot* second = AddNote(QStringLiteral("Note"), {60, 60, 20, 10});
    Popups()->ShowPopup(Document(), first);
    Popups()->ShowPopup(Document(), second);
    // A null annotation stands for the whole document: it closes both notes.
    Popups()->HidePopup(Document(), nullptr);
    EXPECT_FALSE(Note(first)->IsOpen());
    EXPECT_FALSE(Note(second)->IsOpen());
    // Called directly in place of a switch between windows. Activation brings back notes that are
    // open, and hiding has just closed both.
    Module()->OnDocumentActivated(Document());
    EXPECT_FALSE(Popups()->IsPopupVisible(Document(), first));
    EXPECT_FALSE(Popups()->IsPopupVisible(Document(), second));

    Popups()->ShowPopup(Document(), first);
    Module()->OnDocumentDeactivated(Document());
    EXPECT_FALSE(Popups()->IsPopupVisible(Document(), first));
    // Open and visible are two states: deactivation takes the note off the screen but leaves it
    // open, and activation relies on that to show it again.
    EXPECT_TRUE(Note(first)->IsOpen());
    Module()->OnDocumentActivated(Document());
    EXPECT_TRUE(Popups()->IsPopupVisible(Document(), first));
    EXPECT_FALSE(Popups()->IsPopupVisible(Document(), second));
}

TEST_F(PopupTest, AZoomMovesTheConnectorNotTheNoteAndLayoutFollowsTheView) {
    IQD_Annot* annot = AddNote();
    Popups()->ShowPopup(Document(), annot);
    CQD_Popup_Widget* note = Note(annot);
    const QRect where = note->GetRectInView();
    const QPoint anchor = note->GetRope()->GetA();
    auto* frame = dynamic_cast<CQD_OFD_ChildFrame*>(m_window->GetActiveChildFrame());
    frame->SetZoom(0, 0.5f);
    Paint();
    // The zoom is set on the frame and the module told by hand afterwards; the order matters, as
    // the anchor is computed from the view's current scale.
    Module()->OnZoomChanged(Document());
    EXPECT_EQ(note->GetRectInView(), where);
    EXPECT_NE(note->GetRope()->GetA(), anchor);
    EXPECT_EQ(note->GetRope()->GetA(), annot->GetPopupAnchor());

    // Out of view the layout change hides the open note; back in view it
    // shows again.
    frame->SetZoom(4, 1.0f);
    Paint();
    View()->ScrollToPagePoint(0, 0, 250);
    Paint();
    // Whether the scroll really takes the box out of view depends on the window's size, so the
    // expectation below applies just when it did.
    const bool outOfView = !Popups()->IsAnnotInView(Document(), annot);
    Module()->OnLayoutChanged(Document());
    if (outOfView) {
        EXPECT_FALSE(Popups()->IsPopupVisible(Document(), annot));
    }
    View()->ScrollToPagePoint(0, 0, 0);
    Paint();
    Module()->OnLayoutChanged(Document());
    EXPECT_TRUE(Popups()->IsPopupVisible(Document(), annot));
}

TEST_F(PopupTest, ClosingTheDocumentLeavesNothingVisible) {
    IQD_Annot* annot = AddNote();
    Popups()->ShowPopup(Document(), annot);
    // Kept before closing, since Document() cannot supply it afterwards. The test itself uses both
    // old pointers as lookup keys and does not dereference them.
    IQD_Base_Document* document = Document();
    ASSERT_TRUE(Popups()->IsPopupVisible(document, annot));
    ASSERT_TRUE(m_window->CloseAllChildFrames());
    // Lets deletions that were posted to the event loop run before the tables are checked.
    QApplication::processEvents();
    EXPECT_FALSE(Popups()->IsPopupVisible(document, annot));
    EXPECT_EQ(Popups()->FindPopup(document, annot), nullptr);
}

// The two ends lie 14 to either side of the band's centre. From the left, (0 + 70) / 2 = 35 gives
// y = 21 and 49 on the edge x = 100; from above, (100 + 399) / 2 = 249 gives x = 235 and 263 on
// the edge y = 0. In the last case the ends spread past the note and stop at its corners, 100 and
// 399.
TEST(PopupRope, LayoutTable) {
    const QRect note(QPoint(100, 0), QPoint(399, 199));
    const QRect band(QPoint(100, 0), QPoint(399, 70));
    struct Case {
        const char* name;
        QPoint anchor;
        bool hidden;
        QPoint b, c;
    } cases[] = {
        {"inside", {200, 100}, true, {}, {}},
        {"left, level with the band", {0, 35}, false, {100, 21}, {100, 49}},
        {"right", {500, 35}, false, {399, 21}, {399, 49}},
        {"straight above", {250, -100}, false, {235, 0}, {263, 0}},
        {"below", {250, 400}, false, {235, 199}, {263, 199}},
        {"above, steep: clamped to the edge", {110, -5}, false, {100, 0}, {399, 0}},
    };
    for (const Case& c : cases) {
        const CQD_Popup_Rope::Layout layout = CQD_Popup_Rope::Compute(c.anchor, note, band);
        EXPECT_EQ(layout.hidden, c.hidden) << c.name;
        // With the anchor inside the note no connector is drawn, so its end points have no
        // expected value.
        if (c.hidden) continue;
        EXPECT_EQ(layout.b, c.b) << c.name;
        EXPECT_EQ(layout.c, c.c) << c.name;
    }
}

TEST_F(PopupTest, RemarksAreCommittedOnlyWhenChangedAndEditable) {
    IQD_Annot* annot = AddNote();
    Popups()->ShowPopup(Document(), annot);
    CQD_Popup_Widget* note = Note(annot);
    auto* text = note->findChild<QTextEdit*>(QStringLiteral("textEdit"));
    ASSERT_NE(text, nullptr);
    // Adding the annotation may have marked the document as modified; cleared here, the flag shows
    // what the commit alone does.
    Document()->ClearModified();
    note->CommitNoteText();
    EXPECT_FALSE(Document()->IsModified());
    text->setPlainText(QStringLiteral("改为宋体"));
    note->CommitNoteText();
    EXPECT_EQ(annot->GetRemark(), L"改为宋体");
    EXPECT_TRUE(Document()->IsModified());

    IQD_Annot* transfer = AddNote(QStringLiteral("Transfer"), {60, 60, 20, 10});
    Popups()->ShowPopup(Document(), transfer);
    CQD_Popup_Widget* readOnly = Note(transfer);
    auto* other = readOnly->findChild<QTextEdit*>(QStringLiteral("textEdit"));
    EXPECT_FALSE(other->isEnabled());
    // A disabled editor still accepts text set by code, so the widget's state does not protect the
    // remark; the commit has to refuse it.
    other->setPlainText(QStringLiteral("changed"));
    readOnly->CommitNoteText();
    EXPECT_TRUE(transfer->GetRemark().empty());
}

TEST_F(PopupTest, TheNotesDeleteRunsLaterAndNeedsTheEditRight) {
    IQD_Annot* annot = AddNote();
    // The record is kept because the note's annotation object goes away with the delete; whether
    // the record still has an object on the page is what the checks ask.
    XK::CAnnot* record = annot->GetXKAnnot();
    Popups()->ShowPopup(Document(), annot);
    // Captures by reference, so the second call sees the record assigned after reopening. An
    // ASSERT in here leaves just the lambda, not the test.
    auto trigger = [&] {
        CQD_Popup_Widget* note = Note(PageView(0)->FindAnnotObject(record));
        ASSERT_NE(note, nullptr);
        QAction* remove = note->GetOptionsMenu()->actions().at(0);
        ASSERT_EQ(remove->data().toInt(), 10970);
        remove->trigger();
        // The action posts the delete instead of running it inside the menu's handler, so events
        // are processed, twice in case the first pass posts more.
        QApplication::processEvents();
        QApplication::processEvents();
    };
    Document()->RestrictPermissions(8);
    trigger();
    EXPECT_NE(PageView(0)->FindAnnotObject(record), nullptr);
    // A fresh window of the same file grants the rights again.
    ASSERT_TRUE(m_window->CloseAllChildFrames());
    ASSERT_TRUE(Open(KR_SAMPLE_HELLO));
    annot = AddNote();
    // The earlier record belonged to the closed document and must be replaced before trigger runs
    // again.
    record = annot->GetXKAnnot();
    Popups()->ShowPopup(Document(), annot);
    trigger();
    EXPECT_EQ(PageView(0)->FindAnnotObject(record), nullptr);
    EXPECT_EQ(Popups()->FindPopup(Document(), annot), nullptr);
}

TEST_F(PopupTest, AnInactiveNoteIsGreyAndTranslucent) {
    IQD_Annot* annot = AddNote();
    Popups()->ShowPopup(Document(), annot);
    CQD_Popup_Widget* note = Note(annot);
    auto* text = note->findChild<QTextEdit*>(QStringLiteral("textEdit"));
    auto* type = note->findChild<QLabel*>(QStringLiteral("label_type"));
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(note->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // A widget can take the keyboard focus just in an active window, so this precedes setFocus.
    m_window->activateWindow();
    text->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(note->IsActive());
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);
    EXPECT_TRUE(type->styleSheet().contains(QLatin1String("255, 255, 255")));
    View()->setFocus();
    // Activity follows the focus, and the change has to be delivered before the note's state is
    // read.
    QApplication::processEvents();
    EXPECT_FALSE(note->IsActive());
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.8);
    EXPECT_TRUE(type->styleSheet().contains(QLatin1String("200, 200, 200")));
}

}  // namespace
}  // namespace annottest
