// The page-object handlers through the reader's window: hit test, hover
// cursors, selection, move, resize, delete, the context menu and the
// object filter, on the built page of PageObjectWindow.
#include <gtest/gtest.h>

#include <cmath>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandler.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "pageobj/CQD_PageObjectHandler.h"
#include "pageobj/CQD_PageObjectHandlerMgr.h"
#include "tests/pageobj/support/PageObjectWindow.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using pageobjtest::PageObjectWindow;

// Every command in these tests is addressed by this module name plus a numeric command id.
const QString kModule = QStringLiteral("OFD_PageObjectOperate");

// The limit is absolute and applies to each of the four values alone. A NaN in either box makes
// its comparison false, so broken geometry never counts as the same.
bool SameBox(const XK::OfdBox& a, const XK::OfdBox& b, float tolerance = 1e-3f) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance &&
           std::abs(a.width - b.width) < tolerance && std::abs(a.height - b.height) < tolerance;
}

class PageObjectHandlersTest : public PageObjectWindow {
protected:
    // Steps and items are separate counts: a step is what one Undo call takes back, an item is one
    // object's change inside it. Dragging three objects adds one step with three items.
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    size_t UndoItems() { return static_cast<CQD_UndoMgr*>(Undo())->GetItemCount(Document()); }
    // This is the drawn frame without the 4-pixel margin that GetDeviceRect adds. It follows the
    // object's present geometry, so a test that has moved an object must ask again instead of
    // keeping the old rectangle.
    QRect Frame(uint32_t id) { return CQD_PageObjectHandler::FrameOf(PageView(), Object(id)); }
    IQD_PageObject* Hit(const QPoint& at) { return PageView()->GetPageObjectAtPoint(at); }
    // Returns 0 when nothing is hit, which lets the case tables write "no object" as a plain id.
    uint32_t HitId(const QPoint& at) {
        IQD_PageObject* object = Hit(at);
        return object ? object->GetXKObject()->GetID() : 0;
    }
    // The first pixel column whose page x is at least x (on row y).
    int ColumnAtOrAfter(float x, int row) {
        // The walk starts 3 pixels before the converted position, so that rounding in Device
        // cannot put the start past the edge. It then uses the view's own pixel-to-page
        // conversion, which makes the result minus one the last column still left of x.
        int column = Device(x, 0).x() - 3;
        while (PageView()->DevicePointToPage(column, row).x() < x) ++column;
        return column;
    }
    // The same walk as ColumnAtOrAfter, downwards. The column only completes the point to convert.
    int RowAtOrAfter(float y, int column) {
        int row = Device(0, y).y() - 3;
        while (PageView()->DevicePointToPage(column, row).y() < y) ++row;
        return row;
    }
    // The first click is plain and replaces any earlier selection; the others hold Ctrl and add to
    // it. The order of the ids matters, because the last one becomes the current object. Naming an
    // id twice in a row would take it out again, as Ctrl+click on a selected current object does.
    void Select(std::initializer_list<uint32_t> ids) {
        bool first = true;
        for (uint32_t id : ids) {
            Click(Centre(id), first ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
            first = false;
        }
    }
};

TEST_F(PageObjectHandlersTest, HitTestTable) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    // Rectangle 901 is 20..50 x 60..80 mm; on the row at 65 mm no handle is
    // near the edges.
    const int row = Device(0, 65).y();
    // Both values are the first column at or after an edge of the rectangle. The box is expected
    // to be half open: left belongs to it and right does not, so its last column is right - 1.
    const int left = ColumnAtOrAfter(20, row);
    const int right = ColumnAtOrAfter(50, row);
    // The column at 27 mm is away from the handles at 20, 35 and 50 mm.
    const int column = Device(27, 0).x();
    const int top = RowAtOrAfter(60, column);
    const int bottom = RowAtOrAfter(80, column);
    const QRect frame = Frame(901);
    struct Case {
        const char* name;
        QPoint at;
        uint32_t want;
    };
    // Each edge is pinned by two neighbouring pixels, one that hits and one that misses. The
    // corner pair shows how far the hit area reaches out diagonally: 3 pixels still answer 901, 4
    // no longer do. At 45, 75 mm both 901 and 904 lie under the point, and the one drawn later
    // wins.
    const Case cases[] = {
        {"left edge inside", {left, row}, 901},
        {"left of it", {left - 1, row}, 0},
        {"right edge outside", {right, row}, 0},
        {"last column inside", {right - 1, row}, 901},
        {"top edge inside", {column, top}, 901},
        {"above it", {column, top - 1}, 0},
        {"last row inside", {column, bottom - 1}, 901},
        {"bottom edge outside", {column, bottom}, 0},
        {"3 px outside a corner", frame.topLeft() - QPoint(3, 3), 901},
        {"4 px outside a corner", frame.topLeft() - QPoint(4, 4), 0},
        {"overlap: the later drawn", Device(45, 75), 904},
        {"inside a page block", Device(30, 107), 906},
        {"the image", Device(160, 110), 908},
        {"empty page", Device(150, 45), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HitId(c.at), c.want) << c.name;
    // The device box is the drawn frame grown by 4 pixels.
    IQD_PageObjectHandler* handler = Manager()->GetHandler(Object(901));
    // Fatal, because the next check calls through the pointer.
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetDeviceRect(PageView(), Object(901)), frame.adjusted(-4, -4, 4, 4));
    // The frame drawn on screen has the frame colour on its edges, with the
    // handles of the current object.
    Click(Centre(901));
    // The image must be taken after the click, since the handles belong to the current object.
    const QImage shown = Grab();
    // Ten pixels above the middle of the left edge there is no handle, so this pixel can only get
    // its colour from the frame line.
    EXPECT_EQ(QColor(shown.pixel(frame.left(), frame.center().y() - 10)), QColor(120, 160, 185));
    // Two pixels to the right of the frame the line itself no longer reaches, so the colour here
    // proves that the handle is drawn.
    EXPECT_EQ(QColor(shown.pixel(frame.right() + 2, frame.center().y())), QColor(120, 160, 185));  // handle 6
}

// The click comes first because the handles, and with them the resize cursors, belong to the
// current object. Opposite corners share a diagonal cursor.
TEST_F(PageObjectHandlersTest, HoverShowsTheHandleCursors) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(902));
    const QRect f = Frame(902);
    const int midX = (f.left() + f.right()) / 2;
    const int midY = (f.top() + f.bottom()) / 2;
    struct Case {
        QPoint at;
        Qt::CursorShape want;
    };
    // The two arrow cases stand last on purpose of order: they follow a resize cursor, so they
    // also show that leaving a handle sets the cursor back. One is inside the current object away
    // from its handles, the other on an object that is not selected.
    const Case cases[] = {
        {f.topLeft(), Qt::SizeFDiagCursor},      {{f.left(), midY}, Qt::SizeHorCursor},
        {f.bottomLeft(), Qt::SizeBDiagCursor},   {{midX, f.bottom()}, Qt::SizeVerCursor},
        {f.bottomRight(), Qt::SizeFDiagCursor},  {{f.right(), midY}, Qt::SizeHorCursor},
        {f.topRight(), Qt::SizeBDiagCursor},     {{midX, f.top()}, Qt::SizeVerCursor},
        {f.center() + QPoint(5, 5), Qt::ArrowCursor}, {Centre(903), Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        Move(c.at);
        EXPECT_EQ(View()->cursor().shape(), c.want) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(PageObjectHandlersTest, ClickCtrlClickAndEmptyClick) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(901));
    // The ids come back in the order in which they were selected, so these comparisons check order
    // as well as content.
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{901}));
    EXPECT_EQ(CurrentId(), 901u);
    Click(Centre(902), Qt::ControlModifier);
    Click(Centre(903), Qt::ControlModifier);
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{901, 902, 903}));
    EXPECT_EQ(CurrentId(), 903u);
    // Ctrl+click on the current object: the last one added stays current.
    Click(Centre(903), Qt::ControlModifier);
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{901, 902}));
    EXPECT_EQ(CurrentId(), 902u);
    // A plain click on another object selects it alone.
    Click(Centre(903));
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{903}));
    // A click on the empty page clears both.
    Click(Device(150, 45));
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(CurrentId(), 0u);
    // Selecting is not an edit and must leave the document unmodified.
    EXPECT_FALSE(Document()->IsModified());
}

// A selection stays on one page: Ctrl+click on an object of the second page neither adds it nor
// replaces what is selected on the first.
TEST_F(PageObjectHandlersTest, CtrlClickOnAnotherPageChangesNothing) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage(2)));
    Click(Centre(901));
    Click(Centre(902), Qt::ControlModifier);
    // The second page's rectangles come into view.
    PageView(1)->ScrollToPoint(0, 50);
    Paint();
    // Without this check a target outside the view would let the test pass, as a click that
    // reaches no object changes nothing either.
    ASSERT_TRUE(View()->rect().contains(Centre(903, 1)));
    Click(Centre(903, 1), Qt::ControlModifier);
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{901, 902}));
    EXPECT_EQ(CurrentId(), 902u);
}

TEST_F(PageObjectHandlersTest, DragOfThreeStopsAtThePageEdgeInOneStep) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    // A copy taken before the drag, to show later that a move changes the Boundary and leaves the
    // CTM as it was.
    const XK::OfdMatrix ctm = Model(901)->GetCTM();
    Select({901, 902, 903});
    const size_t steps = UndoSteps();
    // 600 pixels lead far beyond the page's right edge, so the clamp decides where the objects end
    // up.
    Drag(Centre(903), Centre(903) + QPoint(600, 0));
    // The union's device box (grown by 4 px) ends at the page's last pixel.
    const XK::CFX_RectF page = PageView()->GetPageRect();
    // 901 and 903 are the outermost of the three in one row, with 902 between them, so these two
    // frames already span the union.
    const QRect union3 = Frame(901).united(Frame(903)).adjusted(-4, -4, 4, 4);
    // The last pixel is left + width - 1. One pixel of tolerance absorbs the rounding between
    // millimetres and pixels.
    EXPECT_NEAR(union3.right(), static_cast<int>(page.left) + static_cast<int>(page.width) - 1, 1);
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(UndoItems(), 3u);
    // The offset is measured on 901, which started at 20 mm, because the clamp and not the pointer
    // sets it. The other two must show the same offset, which proves that the group kept its
    // spacing.
    const float dx = Model(901)->GetBoundary().x - 20;
    EXPECT_GT(dx, 50.0f);
    EXPECT_NEAR(Model(902)->GetBoundary().x, 60 + dx, 1e-3f);
    EXPECT_NEAR(Model(903)->GetBoundary().x, 100 + dx, 1e-3f);
    EXPECT_FLOAT_EQ(Model(903)->GetBoundary().y, 60.0f);
    EXPECT_EQ(Model(901)->GetCTM().a, ctm.a);
    EXPECT_EQ(Model(901)->GetCTM().e, ctm.e);
    EXPECT_TRUE(Document()->IsModified());
    // Saved and opened again, the page draws them at the new place.
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen("moved.ofd");
    ASSERT_NE(reopened, nullptr);
    XK::CPage* saved = reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0);
    ASSERT_NE(pageobjtest::FindUnit(saved, 903), nullptr);
    EXPECT_NEAR(pageobjtest::FindUnit(saved, 903)->GetBoundary().x, 100 + dx, 1e-3f);
    // At 2 px/mm the old places are white, the new ones red.
    const QImage drawn = RenderPage(reopened->GetDocument(XK::DocRef{0, -1}), 0, 2.0f);
    ASSERT_FALSE(drawn.isNull());
    // Row 130 is 65 mm down, inside the 60..80 mm of the rectangles; 35 and 75 mm are the old
    // centres of 901 and 902. The old place of 903 is not checked, since a moved rectangle may
    // cover it: an offset of 78 mm, for example, would put 901 on 98..128 mm.
    for (float x : {35.0f, 75.0f}) EXPECT_EQ(QColor(drawn.pixel(static_cast<int>(x * 2), 130)), QColor(Qt::white)) << x;
    for (float x : {35.0f, 75.0f, 116.0f})
        EXPECT_EQ(QColor(drawn.pixel(static_cast<int>((x + dx) * 2), 130)), QColor(200, 40, 40)) << x;
}

TEST_F(PageObjectHandlersTest, ResizeOnAHandleStretchesTheCurrentObjectAlone) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Select({901, 902, 903});
    const QRect f = Frame(903);
    // 903 was selected last and is therefore current, so its corner is a live handle. The 38 by 19
    // pixels stand for about 10 by 5 mm, which takes 30 x 20 mm to 40 x 25 mm. The tolerance of
    // 0.3 mm is a little more than one pixel.
    Drag(f.bottomRight(), f.bottomRight() + QPoint(38, 19));
    const XK::OfdBox box = Model(903)->GetBoundary();
    EXPECT_NEAR(box.width, 40.0f, 0.3f);
    EXPECT_NEAR(box.height, 25.0f, 0.3f);
    EXPECT_FLOAT_EQ(box.x, 100.0f);
    // The scale comes after the CTM (1 0 0 1 1 1): its offset scales too.
    const float sx = box.width / 30.0f;
    const float sy = box.height / 20.0f;
    const XK::OfdMatrix ctm = Model(903)->GetCTM();
    EXPECT_NEAR(ctm.a, sx, 1e-4f);
    EXPECT_NEAR(ctm.d, sy, 1e-4f);
    EXPECT_NEAR(ctm.e, sx, 1e-4f);
    EXPECT_NEAR(ctm.f, sy, 1e-4f);
    // The other two were selected when the handle was pressed, yet must keep their boxes: a resize
    // acts on one object, unlike a move.
    EXPECT_TRUE(SameBox(Model(901)->GetBoundary(), {20, 60, 30, 20}));
    EXPECT_TRUE(SameBox(Model(902)->GetBoundary(), {60, 60, 30, 20}));
    // A handle press drops the rest of the selection.
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{903}));
    EXPECT_EQ(UndoItems(), 1u);
}

// The line has a height of 0, so a y scale taken as new height over old would be 0 / 0. The scale
// must stay 1 instead, and no such value may reach the model or the saved file.
TEST_F(PageObjectHandlersTest, ALineKeepsFiniteValuesOnItsSideHandle) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Device(85, 110));
    ASSERT_EQ(CurrentId(), 907u);
    const QRect f = Frame(907);
    // The middle of the right edge, the handle that changes the width alone.
    const QPoint handle(f.right(), (f.top() + f.bottom()) / 2);
    Drag(handle, handle + QPoint(38, 0));
    const XK::OfdBox box = Model(907)->GetBoundary();
    EXPECT_NEAR(box.width, 60.0f, 0.3f);
    EXPECT_FLOAT_EQ(box.height, 0.0f);
    const XK::OfdMatrix ctm = Model(907)->GetCTM();
    for (float v : {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(ctm.d, 1.0f);
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen("line.ofd");
    ASSERT_NE(reopened, nullptr);
    // The saved text is searched as well, because a non-finite float would be written out as "inf"
    // or "nan".
    const std::string xml = pageobjtest::FindUnit(reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0), 907)->ToXmlString({});
    EXPECT_EQ(xml.find("inf"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("nan"), std::string::npos) << xml;
}

// PageObjectDragEngine::CanResize refuses both shapes: a box with neither width nor height, and a
// matrix that cannot be inverted. Such objects must still be selectable and movable.
TEST_F(PageObjectHandlersTest, BrokenGeometryFromTheFileIsFramedButNotResized) {
    // 920: a Boundary of no size; 921: a flat CTM.
    XK::test::TextPackageExtras extras;
    extras.objects =
        "<ofd:PathObject ID=\"920\" Boundary=\"150 120 0 0\"><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData>"
        "</ofd:PathObject><ofd:PathObject ID=\"921\" Boundary=\"100 95 30 20\" CTM=\"0 0 0 0 0 0\">"
        "<ofd:AbbreviatedData>M 0 0 L 30 20</ofd:AbbreviatedData></ofd:PathObject>";
    ASSERT_TRUE(OpenBytes(XK::test::MakeTextPackage({{"line"}}, extras)));
    for (uint32_t id : {920u, 921u}) {
        SCOPED_TRACE(id);
        const XK::OfdBox box = Model(id)->GetBoundary();
        // For 920 this is also the top left corner, as its box is a single point at 150, 120 mm.
        // For 921 it is 130, 115 mm.
        const QPoint corner = Device(box.x + box.width, box.y + box.height);
        Click(id == 920 ? corner : Centre(id));
        ASSERT_EQ(CurrentId(), id);
        // Framed: the frame colour on screen.
        const QRect f = Frame(id);
        const QImage shown = Grab();
        EXPECT_EQ(QColor(shown.pixel(f.left(), f.top())), QColor(120, 160, 185));
        // A drag on the bottom right handle moves the object instead.
        const XK::OfdMatrix ctm = Model(id)->GetCTM();
        // The drag is spelled out step by step so that the engine's mode can be read between the
        // press and the first move. The click above has made the object current, so the press does
        // land on its handle.
        Move(corner);
        Press(corner);
        EXPECT_EQ(Manager()->Engine().Mode(), 1);  // a move, not a resize
        Move(corner + QPoint(10, -10));
        Move(corner + QPoint(30, -30));
        Release(corner + QPoint(30, -30));
        Paint();
        const XK::OfdBox after = Model(id)->GetBoundary();
        // The size and the CTM must come out unchanged while x grows: the gesture that would
        // resize a sound object only shifts this one.
        EXPECT_FLOAT_EQ(after.width, box.width);
        EXPECT_FLOAT_EQ(after.height, box.height);
        EXPECT_GT(after.x, box.x);
        EXPECT_EQ(Model(id)->GetCTM().a, ctm.a);
        EXPECT_EQ(Model(id)->GetCTM().d, ctm.d);
    }
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen("broken.ofd");
    ASSERT_NE(reopened, nullptr);
    XK::CPage* saved = reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0);
    for (uint32_t id : {920u, 921u}) {
        const std::string xml = pageobjtest::FindUnit(saved, id)->ToXmlString({});
        EXPECT_EQ(xml.find("inf"), std::string::npos) << xml;
        EXPECT_EQ(xml.find("nan"), std::string::npos) << xml;
    }
}

// The pointer goes 20 pixels away and returns before the release. Only the net offset counts, so
// the resize shown on the way leaves no undo item and no modified flag.
TEST_F(PageObjectHandlersTest, AReleaseWhereThePressWasCommitsNothing) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(901));
    const QRect f = Frame(901);
    Move(f.bottomRight());
    Press(f.bottomRight());
    Move(f.bottomRight() + QPoint(20, 20));
    Move(f.bottomRight());
    Release(f.bottomRight());
    Paint();
    EXPECT_TRUE(SameBox(Model(901)->GetBoundary(), {20, 60, 30, 20}));
    EXPECT_EQ(UndoItems(), 0u);
    EXPECT_FALSE(Document()->IsModified());
}

// One key press must remove the whole selection as a single step with five items, so that one Undo
// brings all five back. 907 was not selected and shows that nothing else goes.
TEST_F(PageObjectHandlersTest, DeleteTakesFiveObjectsInOneStep) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Select({901, 902, 903, 904, 906});
    Key(Qt::Key_Delete);
    for (uint32_t id : {901u, 902u, 903u, 904u, 906u}) EXPECT_EQ(Model(id), nullptr) << id;
    EXPECT_NE(Model(907), nullptr);
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(UndoItems(), 5u);
    EXPECT_TRUE(Document()->IsModified());
    ASSERT_TRUE(Undo()->Undo(Document()));
    for (uint32_t id : {901u, 902u, 903u, 904u, 906u}) EXPECT_NE(Model(id), nullptr) << id;
}

TEST_F(PageObjectHandlersTest, WithoutEditNothingChanges) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage(1, "<ofd:Permissions><ofd:Edit>false</ofd:Edit></ofd:Permissions>")));
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), kModule, 11241));
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), kModule, 11248));
    EXPECT_NE(m_app->GetProviderMgr()->GetOFDProvider()->GetCurrentToolName(), QStringLiteral("PageObjects"));
    // Made current by name all the same: selecting works, editing does not.
    UseTool(QStringLiteral("PageObjects"));
    Select({901, 902, 903});
    // Fatal, because the refusals below would prove nothing with an empty selection.
    ASSERT_EQ(SelectedIds().size(), 3u);
    Key(Qt::Key_Delete);
    Drag(Centre(903), Centre(903) + QPoint(60, 0));
    // Read after the refused drag, so the next drag starts on the handle where the object really
    // is.
    const QRect f = Frame(903);
    Drag(f.bottomRight(), f.bottomRight() + QPoint(30, 30));
    // The align command must report that it did not run, in addition to leaving the boxes alone.
    EXPECT_FALSE(DispatchMenuTrigger(m_app.get(), kModule, 11221));
    for (uint32_t id : {901u, 902u, 903u}) ASSERT_NE(Model(id), nullptr);
    EXPECT_TRUE(SameBox(Model(903)->GetBoundary(), {100, 60, 30, 20}));
    EXPECT_TRUE(SameBox(Model(901)->GetBoundary(), {20, 60, 30, 20}));
    EXPECT_EQ(UndoItems(), 0u);
    EXPECT_FALSE(Document()->IsModified());
}

TEST_F(PageObjectHandlersTest, UnderAnotherToolNoFrameAndNoDelete) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    IQD_PageObject* object = Object(901);
    UseTool(QStringLiteral("Hand"));
    // The selection is set directly on the document, and only after the tool switch, because a
    // switch clears whatever was selected before it.
    Document()->AddSelectedPageObject(object);
    Document()->SetCurrentPageObject(object);
    const QRect f = Frame(901);
    const QImage shown = Grab();
    // The same spot on the left edge that shows the frame colour in HitTestTable, where the
    // page-object tool is current.
    EXPECT_NE(QColor(shown.pixel(f.left(), f.center().y() - 10)), QColor(120, 160, 185));
    Key(Qt::Key_Delete);
    EXPECT_NE(Model(901), nullptr);
    EXPECT_EQ(UndoItems(), 0u);
}

TEST_F(PageObjectHandlersTest, ImageFilterSkipsTextAndPaths) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    // Switching on the image filter takes the check mark from 11246, so the two do not apply
    // together.
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11248));
    EXPECT_TRUE(DispatchUiIsChecked(m_app.get(), kModule, 11248));
    EXPECT_FALSE(DispatchUiIsChecked(m_app.get(), kModule, 11246));
    EXPECT_EQ(HitId(Centre(901)), 0u);
    EXPECT_EQ(HitId(Device(50, 22)), 0u);
    Click(Centre(901));
    Click(Device(50, 22), Qt::ControlModifier);
    EXPECT_TRUE(SelectedIds().empty());
    Click(Centre(908));
    EXPECT_EQ(SelectedIds(), (std::vector<uint32_t>{908}));
    // A path put into the selection by hand is not deleted with the image.
    Document()->AddSelectedPageObject(Object(901));
    // Delete applies the filter again to each selected object and does not rely on the selection
    // holding images only.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Model(908), nullptr);
    EXPECT_NE(Model(901), nullptr);
}

TEST_F(PageObjectHandlersTest, ContextMenuCopyTextAndAlign) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    QStringList shown;
    // The chooser stands in for the user: it notes which menu was opened and picks no action, so
    // the test can trigger the commands itself.
    static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([&shown](QMenu* menu, const QPoint&) {
        shown.append(menu->objectName());
        // The cast gives the lambda the return type QAction*; a bare nullptr would make it
        // std::nullptr_t.
        return static_cast<QAction*>(nullptr);
    });
    Select({901, 902, 903});
    // A right click on an object that is already selected keeps all three and does not make 902
    // current, which the alignment below depends on.
    Click(Centre(902), {}, Qt::RightButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("PageObjectOperate")});
    EXPECT_EQ(SelectedIds().size(), 3u);
    // Copying text is disabled because the three selected objects are paths; it becomes available
    // with the text lines further down.
    EXPECT_FALSE(DispatchMenuIsEnabled(m_app.get(), kModule, 11212));
    EXPECT_TRUE(DispatchMenuIsEnabled(m_app.get(), kModule, 11214));
    // Align left to the current object (903).
    ASSERT_EQ(CurrentId(), 903u);
    ASSERT_TRUE(DispatchMenuTrigger(m_app.get(), kModule, 11221));
    for (uint32_t id : {901u, 902u, 903u}) EXPECT_FLOAT_EQ(Model(id)->GetBoundary().x, 100.0f) << id;
    EXPECT_EQ(UndoSteps(), 1u);
    // Two items for three objects: 903 is the reference and already stands at 100 mm, so it
    // records no change.
    EXPECT_EQ(UndoItems(), 2u);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(Model(901)->GetBoundary().x, 20.0f);
    EXPECT_FLOAT_EQ(Model(902)->GetBoundary().x, 60.0f);
    // The text of the two lines, in selection order.
    Click(Device(150, 29));
    // This line lies above the one clicked first, so the clipboard order "Beta" before "Alpha" can
    // only come from the order of selection.
    Click(Device(150, 23), Qt::ControlModifier);
    ASSERT_EQ(SelectedIds().size(), 2u);
    ASSERT_TRUE(DispatchMenuIsEnabled(m_app.get(), kModule, 11212));
    ASSERT_TRUE(DispatchMenuTrigger(m_app.get(), kModule, 11212));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Beta line\nAlpha line"));
}

}  // namespace
