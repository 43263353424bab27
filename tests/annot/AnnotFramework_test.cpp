// The annotation framework in the real window: selection by clicks, moves
// and resizes by drags, the Delete key, undo and redo of each, the
// selection frame on screen, the context menu "Annot" and its states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_AnnotPropertyMgr.h"
#include "annot/CQD_AnnotPropertyWidget.h"
#include "annot/CQD_BA_Instance.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/IUndoMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "tests/annot/support/AnnotWindow.h"

namespace annottest {
namespace {

// Sends mouse and key events to a page of the sample document and checks what they do to the
// selection, the boundaries, the annotation records and the undo stack. Each test starts with the
// sample open and a box handler registered, then adds boxes in page units. Events are in view
// pixels, so BoxRect and PagePoint convert between the two. Undo is judged by comparing a record's
// XML before and after, and by whether a further step remains.
class FrameworkTest : public AnnotWindow {
protected:
    // The base set-up comes first because it provides the window that Open uses. A fatal failure
    // in SetUp keeps the test body from running, so the tests can rely on the document and on
    // handler.
    void SetUp() override {
        AnnotWindow::SetUp();
        ASSERT_TRUE(Open(KR_SAMPLE_HELLO));
        handler = AddHandler();
    }
    // The order is kept as the document reports it, so comparisons also check the order in which
    // boxes were selected.
    std::vector<IQD_Annot*> Selection() {
        std::vector<IQD_Annot*> out;
        for (int i = 0; i < Document()->GetSelectedAnnotCount(); ++i) out.push_back(Document()->GetSelectedAnnot(i));
        return out;
    }
    // Computed from the current box at the time of the call, so after a move it gives the new
    // centre; a test that needs the old point has to store it first.
    QPoint Centre(IQD_Annot* annot) { return BoxRect(PageView(0), annot).center(); }
    TestBoxHandler* handler = nullptr;
};

TEST_F(FrameworkTest, ClicksSelectAndCtrlAloneAddsToTheSelection) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    IQD_Annot* b = AddBox(0, {20, 60, 30, 20});
    ASSERT_TRUE(a && b);
    struct Case {
        IQD_Annot* target;
        Qt::KeyboardModifiers mods;
        std::vector<IQD_Annot*> want;
    };
    // The cases build on each other. Clicking a and then b leaves {b}; Ctrl on a gives {b, a};
    // Ctrl with Shift on b counts as a plain click and leaves {b}; Ctrl with Alt on a leaves {a}.
    const Case cases[] = {
        {a, {}, {a}},
        {b, {}, {b}},
        {a, Qt::ControlModifier, {b, a}},
        {b, Qt::ControlModifier | Qt::ShiftModifier, {b}},
        {a, Qt::ControlModifier | Qt::AltModifier, {a}},
    };
    for (const Case& c : cases) {
        Click(Centre(c.target), c.mods);
        EXPECT_EQ(Selection(), c.want);
        EXPECT_EQ(Document()->GetCurrentAnnot(), c.target);
    }
    // Ctrl pressed alone before the click is no held key.
    View()->setFocus();
    QTest::keyPress(m_window->windowHandle(), Qt::Key_Control, Qt::ControlModifier);
    Click(Centre(b), Qt::ControlModifier);
    QTest::keyRelease(m_window->windowHandle(), Qt::Key_Control, {});
    // The table ended with {a} selected, so the Ctrl click appends b. A plain click would have
    // left {b}.
    EXPECT_EQ(Selection(), (std::vector<IQD_Annot*>{a, b}));

    // Delete takes the current annotation; the next click is taken.
    Click(Centre(a));
    Key(Qt::Key_Delete);
    EXPECT_EQ(PageView(0)->FindAnnotObject(nullptr), nullptr);
    EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), 1u);
    // A Delete press that was still counted as held would block this click, so the selection of b
    // shows that the key state was cleared along with the annotation.
    Click(Centre(b));
    EXPECT_EQ(Selection(), (std::vector<IQD_Annot*>{b}));
    EXPECT_FALSE(Manager()->IsKeyHeld());
}

TEST_F(FrameworkTest, TheSelectionFrameIsDrawnWithFilledHandlesOnTheCurrentAnnotation) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    ASSERT_NE(a, nullptr);
    const QRect r = BoxRect(PageView(0), a);
    // The view is grabbed anew at each call, so the same point can be compared before and after
    // the click.
    auto pixel = [&](const QPoint& p) { return View()->grab().toImage().pixelColor(p); };
    // The point lies two pixels above the box, outside its own drawing. Checking that it lacks the
    // colour now makes the match after the click a result of the selection.
    EXPECT_NE(pixel(QPoint(r.left() + 2, r.top() - 2)), QColor(120, 160, 185));
    Click(r.center());
    // The handle square at the top-left corner is filled with the frame colour.
    EXPECT_EQ(pixel(QPoint(r.left() + 2, r.top() - 2)), QColor(120, 160, 185));
    EXPECT_EQ(pixel(QPoint(r.center().x(), r.top())), QColor(120, 160, 185));
}

TEST_F(FrameworkTest, ADragMovesByThePageDistanceWithOneUndoStep) {
    IQD_Annot* a = AddBox(0, {20, 20, 31, 21});
    ASSERT_NE(a, nullptr);
    const XK::CFX_RectF before = a->GetBoundary();
    // The XML is taken before the drag, so the comparison after the undo covers the whole record
    // and not just its boundary.
    const std::string xml = AnnotXml(a->GetXKAnnot());
    const QPoint from = Centre(a);
    Drag(from, from + QPoint(20, 10));
    const XK::CFX_RectF after = a->GetBoundary();
    // Only the difference of the two converted points is used, so the page's position in the view
    // cancels out and the zoom is accounted for.
    const QPointF p0 = PagePoint(0, from);
    const QPointF p1 = PagePoint(0, from + QPoint(20, 10));
    EXPECT_NEAR(after.left - before.left, p1.x() - p0.x(), 1e-3);
    EXPECT_NEAR(after.top - before.top, p1.y() - p0.y(), 1e-3);
    EXPECT_FLOAT_EQ(after.width, before.width);
    ASSERT_TRUE(Undo()->CanUndo(Document()));
    Undo()->Undo(Document());
    EXPECT_EQ(AnnotXml(a->GetXKAnnot()), xml);
    // Nothing is left to undo after one step, so the drag's moves were merged into one item, and
    // adding the box left none of its own.
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    Undo()->Redo(Document());
    EXPECT_NEAR(a->GetBoundary().left, after.left, 1e-4);
    EXPECT_GE(static_cast<TestBoxAnnot*>(a)->reloads, 2);  // after the undo and the redo
}

TEST_F(FrameworkTest, TwoSelectedBoxesStopTogetherAtThePageEdge) {
    // Odd sizes make the centre offsets round toward zero.
    IQD_Annot* a = AddBox(0, {100, 20, 31, 21});
    IQD_Annot* b = AddBox(0, {150, 60, 27, 13});
    ASSERT_TRUE(a && b);
    Click(Centre(a));
    Click(Centre(b), Qt::ControlModifier);
    ASSERT_EQ(Selection().size(), 2u);
    // The box around both, in view pixels, is what has to stop at the page edge; the 250 pixels of
    // the drag would carry it beyond.
    const QRect union0 = BoxRect(PageView(0), a).united(BoxRect(PageView(0), b));
    const float gap = b->GetBoundary().left - a->GetBoundary().left;
    // The press keeps the selection only with Ctrl.
    Drag(Centre(b), Centre(b) + QPoint(250, 0), Qt::ControlModifier);
    ASSERT_EQ(Selection().size(), 2u);
    const XK::CFX_RectF page = PageView(0)->GetPageRect();
    const QRect union1 = BoxRect(PageView(0), a).united(BoxRect(PageView(0), b));
    // QRect::right() is left + width - 1, so the page edge is computed the same way. With a page
    // at left 10 and 600 wide it is 609, and the checks accept a right edge from 607 to 610 to
    // allow for rounding.
    const int pageRight = static_cast<int>(page.left) + static_cast<int>(page.width) - 1;
    EXPECT_LE(union1.right(), pageRight + 1);
    EXPECT_GE(union1.right(), pageRight - 2);
    // An unchanged gap shows that both boxes were held back by the same distance, and not just the
    // one that reached the edge.
    EXPECT_NEAR(b->GetBoundary().left - a->GetBoundary().left, gap, 1e-3);
    EXPECT_GT(union1.left(), union0.left());
    // One item each.
    const QRect movedA = BoxRect(PageView(0), a);
    Undo()->Undo(Document());
    EXPECT_EQ(BoxRect(PageView(0), a), movedA);  // the second item was b's
    Undo()->Undo(Document());
    // After the second undo both boxes are back, and the check that follows shows that the drag
    // left two items in total.
    EXPECT_EQ(BoxRect(PageView(0), a).united(BoxRect(PageView(0), b)), union0);
    EXPECT_FALSE(Undo()->CanUndo(Document()));
}

TEST_F(FrameworkTest, DragsThatEndWhereTheyBeganLeaveNoUndoStep) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    ASSERT_NE(a, nullptr);
    const QPoint from = Centre(a);
    Press(from);
    // The box really leaves its place before it returns, so this tests the comparison of start and
    // end and not a press without movement.
    Move(from + QPoint(15, 0));
    Move(from);
    Release(from);
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    // A resize released where it began.
    const QRect r = BoxRect(PageView(0), a);
    // The first press selected the box, so its corner handle can be taken here without another
    // click.
    Press(r.bottomRight());
    Move(r.bottomRight() + QPoint(10, 10));
    Release(r.bottomRight());
    EXPECT_FALSE(Undo()->CanUndo(Document()));
    EXPECT_EQ(BoxRect(PageView(0), a), r);
}

TEST_F(FrameworkTest, AHandleDragResizes) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    ASSERT_NE(a, nullptr);
    // The handles belong to the selected annotation. Without this click the press at the corner
    // would not find one to drag.
    Click(Centre(a));
    const QRect r = BoxRect(PageView(0), a);
    const std::string xml = AnnotXml(a->GetXKAnnot());
    Drag(r.bottomRight(), r.bottomRight() + QPoint(16, 12));
    EXPECT_EQ(BoxRect(PageView(0), a).topLeft(), r.topLeft());
    // Boundaries are kept in page units and rounded to pixels for the view, so the size may be off
    // by one pixel. The top-left corner must stay exactly where it was.
    EXPECT_NEAR(BoxRect(PageView(0), a).width(), r.width() + 16, 1);
    EXPECT_NEAR(BoxRect(PageView(0), a).height(), r.height() + 12, 1);
    Undo()->Undo(Document());
    EXPECT_EQ(AnnotXml(a->GetXKAnnot()), xml);
}

TEST_F(FrameworkTest, WithoutEditPermissionOrWhenUnmovableNothingMoves) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    IQD_Annot* b = AddBox(0, {20, 60, 30, 20}, QStringLiteral("Fixed"));
    // The box of this subtype was added before its handler existed, so the page is reloaded to
    // make its object with the new handler. The reload rebuilds the objects, which is why a and b
    // are fetched again in the order they were added.
    TestBoxHandler* fixed = AddHandler(QStringLiteral("Fixed"));
    PageView(0)->ReloadAnnots();
    a = PageView(0)->GetAnnotObjects()[0];
    b = PageView(0)->GetAnnotObjects()[1];
    fixed->movable = false;
    Click(Centre(a));
    Click(Centre(b), Qt::ControlModifier);
    const XK::CFX_RectF boxA = a->GetBoundary();
    const XK::CFX_RectF boxB = b->GetBoundary();
    Drag(Centre(a), Centre(a) + QPoint(30, 0));
    EXPECT_GT(a->GetBoundary().left, boxA.left);
    EXPECT_FLOAT_EQ(b->GetBoundary().left, boxB.left);

    Document()->RestrictPermissions(kPermissionEdit);
    const XK::CFX_RectF moved = a->GetBoundary();
    // Press, move and release are sent one by one so that the cursor can be checked while the
    // button is still down.
    Press(Centre(a));
    Move(Centre(a) + QPoint(20, 0));
    EXPECT_EQ(View()->cursor().shape(), Qt::ForbiddenCursor);
    Release(Centre(a) + QPoint(20, 0));
    EXPECT_FLOAT_EQ(a->GetBoundary().left, moved.left);
    // The Delete key goes to the handler.
    const int keys = handler->keyDowns;
    Key(Qt::Key_Delete);
    EXPECT_EQ(handler->keyDowns, keys + 1);
    EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), 2u);
}

TEST_F(FrameworkTest, DeleteUndoesWithItsIdAtTheEndAndOlderItemsFollowTheNewRecord) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    IQD_Annot* b = AddBox(0, {20, 60, 30, 20});
    ASSERT_TRUE(a && b);
    const uint32_t id = a->GetXKAnnot()->GetID();
    // The move puts an older item on the undo stack below the deletion; the second half of the
    // test needs it.
    Drag(Centre(a), Centre(a) + QPoint(20, 0));
    const std::string movedXml = AnnotXml(a->GetXKAnnot());
    Click(Centre(a));
    Key(Qt::Key_Delete);
    EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), 1u);
    EXPECT_EQ(handler->released, 1);

    Undo()->Undo(Document());
    const auto& objects = PageView(0)->GetAnnotObjects();
    ASSERT_EQ(objects.size(), 2u);
    // The first box comes back as the last object: the order a, b becomes b, a. The same holds for
    // the record in its list, while the ID and the moved position are kept.
    IQD_Annot* back = objects.back();
    EXPECT_EQ(back->GetXKAnnot()->GetID(), id);
    EXPECT_EQ(AnnotXml(back->GetXKAnnot()), movedXml);
    XK::CAnnots* list = back->GetXKAnnot()->GetOwner();
    EXPECT_EQ(list->GetAnnot(list->GetAnnotCount() - 1), back->GetXKAnnot());
    // The move before the deletion undoes on the re-created record.
    const float movedLeft = back->GetBoundary().left;
    // The move was recorded for the record that has since been deleted, so this step works only if
    // the item finds the new one.
    Undo()->Undo(Document());
    back = PageView(0)->GetAnnotObjects().back();
    EXPECT_LT(back->GetBoundary().left, movedLeft);
    // The two redos replay the steps in their first order: the move, then the deletion, which
    // leaves one box.
    Undo()->Redo(Document());
    EXPECT_FLOAT_EQ(PageView(0)->GetAnnotObjects().back()->GetBoundary().left, movedLeft);
    Undo()->Redo(Document());
    EXPECT_EQ(PageView(0)->GetAnnotObjects().size(), 1u);
}

// The UI manager's menu is recorded, not run.
struct MenuRecord {
    // The texts of the visible entries in menu order, with " (disabled)" appended where the action
    // is disabled.
    QStringList entries;
    QPoint at;
    int shown = 0;
};

TEST_F(FrameworkTest, ARightReleaseShowsTheAnnotMenuWithItsStates) {
    IQD_Annot* a = AddBox(0, {20, 20, 30, 20});
    IQD_Annot* b = AddBox(0, {20, 60, 30, 20});
    ASSERT_TRUE(a && b);
    MenuRecord record;
    // The chooser takes the place of running the menu, which would wait for a user. It returns
    // null for no choice, so no command follows and the annotations stay for the next steps.
    static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([&](QMenu* menu, const QPoint& at) {
        ++record.shown;
        record.at = at;
        record.entries.clear();
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                record.entries.append(action->text() + (action->isEnabled() ? "" : " (disabled)"));
        return static_cast<QAction*>(nullptr);
    });
    Click(Centre(a), {}, Qt::RightButton);
    EXPECT_EQ(record.shown, 1);
    EXPECT_EQ(record.at, View()->mapToGlobal(Centre(a)));
    EXPECT_EQ(record.entries, (QStringList{"删除(&D)", "属性(&I)"}));
    EXPECT_EQ(Document()->GetCurrentAnnot(), a);
    // Pressed on one, released over another: the menu of the current one.
    Press(Centre(b), {}, Qt::RightButton);
    Release(Centre(a), {}, Qt::RightButton);
    // The second release must show one more menu; that it lands on a different box than the press
    // does not cancel it.
    EXPECT_EQ(record.shown, 2);

    // Without annotate or edit permission the delete entry is disabled.
    EXPECT_TRUE(DispatchMenuIsEnabled(m_app.get(), "OFD_BaseAnnot", kCommandAnnotDelete));
    Document()->RestrictPermissions(kPermissionEdit);
    EXPECT_FALSE(DispatchMenuIsEnabled(m_app.get(), "OFD_BaseAnnot", kCommandAnnotDelete));
}

}  // namespace
}  // namespace annottest
