// The page-object property dialog kept in step with the selection: a
// recording dialog installed in the application, driven through the
// reader's window. It reads every object it is given at once, so a wrapper
// handed over after its page view let it go fails under ASan.
#include <gtest/gtest.h>

#include "app/IQD_App.h"
#include "app/IQD_PageObjectPropertyMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_PageObject.h"
#include "ofd/page/CGraphicObject.h"
#include "pageobj/CQD_POO_DocEventHandler.h"
#include "tests/pageobj/support/PageObjectWindow.h"

namespace {

using pageobjtest::PageObjectWindow;

class RecordingProperties final : public IQD_PageObjectPropertyMgr {
public:
    void OpenPageObjectPropertyWidget(std::vector<IQD_PageObject*> objects) override {
        std::vector<uint32_t> ids;
        for (IQD_PageObject* object : objects) ids.push_back(object->GetXKObject()->GetID());
        opened.push_back(ids);
    }
    void HidePropertyWidget() override { visible = false; }
    bool IsPropertyWidgetVisible() override { return visible; }

    bool visible = true;
    std::vector<std::vector<uint32_t>> opened;
};

class PageObjectPropertiesTest : public PageObjectWindow {
protected:
    void SetUp() override {
        PageObjectWindow::SetUp();
        m_app->SetPageObjectPropertyMgr(&m_properties);
    }
    void TearDown() override {
        m_app->SetPageObjectPropertyMgr(nullptr);
        PageObjectWindow::TearDown();
    }
    // The last list the dialog was given; {9} when it was given none.
    std::vector<uint32_t> Last() const {
        return m_properties.opened.empty() ? std::vector<uint32_t>{9} : m_properties.opened.back();
    }

    RecordingProperties m_properties;
};

using Ids = std::vector<uint32_t>;

TEST_F(PageObjectPropertiesTest, AVisibleDialogFollowsEveryChangeOfTheSelection) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(901));
    EXPECT_EQ(Last(), Ids{901});
    Click(Centre(902), Qt::ControlModifier);
    EXPECT_EQ(Last(), (Ids{901, 902}));
    // A drag of both: the dialog shows them after the release, and again
    // after its undo with the restored values.
    m_properties.opened.clear();
    Drag(Centre(902), Centre(902) + QPoint(0, 30));
    EXPECT_EQ(Last(), (Ids{901, 902}));
    m_properties.opened.clear();
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Last(), (Ids{901, 902}));
    // Ctrl+click on the current object: the remaining one.
    Click(Centre(902), Qt::ControlModifier);
    EXPECT_EQ(Last(), Ids{901});
    // Delete: the wrapper goes without ever being handed over afterwards,
    // and the dialog ends with the empty selection.
    Click(Centre(903), Qt::ControlModifier);
    m_properties.opened.clear();
    Key(Qt::Key_Delete);
    EXPECT_EQ(Last(), Ids{});
    // The undo of the delete brings both back unselected.
    m_properties.opened.clear();
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Last(), Ids{});
}

TEST_F(PageObjectPropertiesTest, DocumentEventsShowTheActivatedSelectionOrNone) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    CQD_POO_DocEventHandler events(m_app.get());
    Click(Centre(904));
    m_properties.opened.clear();
    events.OnDocumentActivated(Document());
    EXPECT_EQ(Last(), Ids{904});
    events.OnPagesChanging(Document());
    EXPECT_EQ(Last(), Ids{});
    EXPECT_EQ(Document()->GetSelectedPageObjectCount(), 0);
    // Pages dropped by the view (pages changed): the selection lets go of
    // its wrappers before the dialog is shown anything.
    Click(Centre(901));
    Click(Centre(902), Qt::ControlModifier);
    Click(Centre(903), Qt::ControlModifier);
    m_properties.opened.clear();
    View()->OnPagesChanged(0, 0, 0);
    for (const Ids& ids : m_properties.opened) EXPECT_TRUE(ids.empty());
}

TEST_F(PageObjectPropertiesTest, AHiddenDialogIsLeftAlone) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    m_properties.visible = false;
    m_properties.opened.clear();
    CQD_POO_DocEventHandler events(m_app.get());
    Click(Centre(901));
    Drag(Centre(901), Centre(901) + QPoint(0, 30));
    ASSERT_TRUE(Undo()->Undo(Document()));
    events.OnDocumentActivated(Document());
    Key(Qt::Key_Delete);
    events.OnPagesChanging(Document());
    EXPECT_TRUE(m_properties.opened.empty());
}

}  // namespace
