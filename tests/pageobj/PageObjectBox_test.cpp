// Box selection with the tool "PageObjects" through the reader's window, on
// the built page of PageObjectWindow: a drag from an empty place of the
// page selects what its box encloses, frames with their 4-pixel margin.
#include <gtest/gtest.h>

#include <QImage>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "pageobj/CQD_PageObjectHandler.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/tools/CQD_PageObjectToolHandler.h"
#include "tests/pageobj/support/PageObjectWindow.h"

namespace {

using pageobjtest::PageObjectWindow;
using Ids = std::vector<uint32_t>;

class PageObjectBoxTest : public PageObjectWindow {
protected:
    QRect Frame(uint32_t id) { return CQD_PageObjectHandler::FrameOf(PageView(), Object(id)); }
    CQD_PageObjectToolHandler* Tool() { return Module()->GetPageObjectTool(); }
};

TEST_F(PageObjectBoxTest, APressAndReleaseAtOnePointClearsTheSelection) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(901));
    ASSERT_EQ(SelectedIds(), Ids{901});
    Click(Device(140, 50));
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(CurrentId(), 0u);
    EXPECT_FALSE(Tool()->BoxEngine().IsActive());
}

TEST_F(PageObjectBoxTest, TheBoxMustHoldTheFrameWithItsMargin) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    const QRect frame = Frame(901);
    const QPoint from = frame.topLeft() - QPoint(4, 4);
    // The frame and three of its four margin pixels: nothing.
    Drag(from, frame.bottomRight() + QPoint(3, 3));
    EXPECT_TRUE(SelectedIds().empty());
    // The whole margin: the object, current.
    Drag(from, frame.bottomRight() + QPoint(4, 4));
    EXPECT_EQ(SelectedIds(), Ids{901});
    EXPECT_EQ(CurrentId(), 901u);
}

TEST_F(PageObjectBoxTest, TheBoxIsDrawnInRedAndClampedToThePage) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    const QRect page = ToolPageOf(PageView()).PixelRect();
    const QPoint from = Device(30, 140);
    // Beyond the left edge, into the view's margin beside the page.
    const QPoint beyond(page.left() - 15, from.y() + 40);
    ASSERT_GE(beyond.x(), 0);
    Move(from);
    Press(from);
    Move(from + QPoint(-5, 5));
    Move(beyond);
    Paint();
    ASSERT_TRUE(Tool()->BoxEngine().IsActive());
    const QRect box = Tool()->BoxEngine().Box();
    EXPECT_EQ(box.left(), page.left());
    EXPECT_EQ(box.right(), from.x());
    EXPECT_EQ(box.bottom(), beyond.y());
    const QPoint edge(box.left(), (box.top() + box.bottom()) / 2);
    EXPECT_EQ(Grab().pixelColor(edge), QColor(255, 0, 0));
    Release(beyond);
    Paint();
    EXPECT_FALSE(Tool()->BoxEngine().IsActive());
    EXPECT_NE(Grab().pixelColor(edge), QColor(255, 0, 0));
}

TEST_F(PageObjectBoxTest, TheFilterDecidesWhatTheBoxTakes) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    const QPoint from = Device(5, 45);
    const QPoint to = Device(200, 140);
    Drag(from, to);
    // In drawing order; the text lines lie outside the box. The flat line
    // 907 has no proper frame, which a box never takes.
    EXPECT_EQ(SelectedIds(), (Ids{901, 902, 903, 904, 906, 908}));
    EXPECT_EQ(CurrentId(), 901u);
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), QStringLiteral("OFD_PageObjectOperate"), 11248));
    Drag(from, to);
    EXPECT_EQ(SelectedIds(), Ids{908});
    EXPECT_EQ(CurrentId(), 908u);
}

TEST_F(PageObjectBoxTest, AToolSwitchClearsTheSelection) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Drag(Device(5, 45), Device(200, 140));
    ASSERT_FALSE(SelectedIds().empty());
    UseTool(QStringLiteral("Hand"));
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(CurrentId(), 0u);
}

}  // namespace
