// The eraser on pencil strokes: splits, lone points, deletions, what it
// leaves alone, and one undo step per drag that undoes cleanly after
// earlier edits.
#include <gtest/gtest.h>

#include "annot/graphic/GraphicRoutines.h"
#include "app/IUndoMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

class EraserTest : public DrawingWindow {
protected:
    // A horizontal pencil stroke from (30, y) to (90, y), one point per
    // 5 pixels; its model annotation.
    XK::CAnnot* PencilStroke(float y) {
        Style("Pencil", 0.5f, false);
        Use("Pencil");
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
    static int Subpaths(IQD_Annot* annot) {
        int moves = 0;
        for (const XK::CPathPoint& p : PagePoints(annot)) moves += p.type == XK::kPathMoveTo;
        return moves;
    }
    bool Exists(uint32_t id) { return FindAnnot(Document()->GetSdkDocument(), 0, id) != nullptr; }
};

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
    Document()->RestrictPermissions(kPermissionAnnot);
    EraseDown(60, 50, 70);
    EXPECT_EQ(PagePoints(PageView(0)->FindAnnotObject(stroke)).size(), points);
}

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
    EXPECT_NEAR(PagePoints(PageView(0)->FindAnnotObject(back))[0].y, 60, 1.0);
}

}  // namespace
}  // namespace annottest
