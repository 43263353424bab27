// The page-object undo items through the reader's window: each sequence
// is followed by a save, a reopen and a look at the page's objects.
#include <gtest/gtest.h>

#include <memory>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_POO_DocEventHandler.h"
#include "tests/pageobj/support/PageObjectWindow.h"

namespace {

using pageobjtest::PageObjectWindow;

// Drives the page-object tools with real clicks, drags and keys, then checks the same object three
// ways: the live model, the undo step counts and the file read back from disk.
class PageObjectUndoTest : public PageObjectWindow {
protected:
    // The step counts are read through CQD_UndoMgr. The cast is unchecked, so it relies on Undo()
    // returning that concrete type.
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    size_t RedoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetRedoStepCount(Document()); }
    // A missing object gives -1. The tests expect positions of 20 and more, so it fails the
    // comparison instead of dereferencing null.
    float X(uint32_t id) { return Model(id) ? Model(id)->GetBoundary().x : -1; }
    // The saved and reopened first page.
    XK::CPage* Saved(const QString& name) {
        // The parser is kept in the fixture because the page pointer handed out belongs to what it
        // loaded. A second call replaces the parser, so a page from an earlier call must not be
        // used after it.
        m_reopened = SaveAndReopen(name);
        return m_reopened ? m_reopened->GetDocument(XK::DocRef{0, -1})->GetPage(0) : nullptr;
    }
    std::unique_ptr<XK::CParser> m_reopened;
};

// Expected order of the first layer's objects. Comparing whole vectors checks place as well as
// presence: a 902 restored at the end of the layer would fail just as a missing one would.
const std::vector<uint32_t> kLayer = {1000000, 1000001, 901, 902, 903, 904, 905, 907, 908};

TEST_F(PageObjectUndoTest, DeletedObjectComesBackAtItsPlace) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(902));
    Key(Qt::Key_Delete);
    ASSERT_EQ(Model(902), nullptr);
    // A second step on another object goes on top of the deletion. The first Undo must therefore
    // take back this move, and 902 returns with the second.
    Click(Centre(901));
    Drag(Centre(901), Centre(901) + QPoint(0, 40));
    ASSERT_GT(Model(901)->GetBoundary().y, 60.0f);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(Model(901)->GetBoundary().y, 60.0f);
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_NE(Model(902), nullptr);
    EXPECT_EQ(pageobjtest::LayerIds(PageView()->GetSdkPage()), kLayer);
    XK::CPage* saved = Saved("undone.ofd");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(pageobjtest::LayerIds(saved), kLayer);
    EXPECT_FLOAT_EQ(pageobjtest::FindUnit(saved, 901)->GetBoundary().y, 60.0f);
}

// The deletion removes the object that the move was recorded on. Undoing both steps works only if
// the move finds the recreated 903 rather than holding on to the one that went.
TEST_F(PageObjectUndoTest, AnOlderMoveFollowsTheRecreatedObject) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(903));
    Drag(Centre(903), Centre(903) + QPoint(40, 0));
    // The drag is given in view pixels and the boundary is in page units, so the distance moved is
    // read from the model, not computed. Undo and redo are later compared with this value.
    const float moved = X(903);
    ASSERT_GT(moved, 100.0f);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Model(903), nullptr);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(X(903), moved);
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(X(903), 100.0f);
    // Saving in the middle of the history must not drop the redo steps, since both are run after
    // it.
    XK::CPage* saved = Saved("older.ofd");
    ASSERT_NE(saved, nullptr);
    EXPECT_FLOAT_EQ(pageobjtest::FindUnit(saved, 903)->GetBoundary().x, 100.0f);
    // And forward again.
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_FLOAT_EQ(X(903), moved);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(Model(903), nullptr);
}

TEST_F(PageObjectUndoTest, ADragOfThreeIsOneStepEachWay) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(901));
    // Control adds to the selection, so dragging 903 alone carries all three objects.
    Click(Centre(902), Qt::ControlModifier);
    Click(Centre(903), Qt::ControlModifier);
    Drag(Centre(903), Centre(903) + QPoint(0, 60));
    ASSERT_EQ(UndoSteps(), 1u);
    // Measured on 902 although the drag held 903. All three start at y = 60, so after the same
    // shift one value serves for each of them.
    const float y = Model(902)->GetBoundary().y;
    ASSERT_GT(y, 60.0f);
    ASSERT_TRUE(Undo()->Undo(Document()));
    for (uint32_t id : {901u, 902u, 903u}) EXPECT_FLOAT_EQ(Model(id)->GetBoundary().y, 60.0f) << id;
    // The single step has moved from the undo side to the redo side. A step per object would leave
    // two undo steps here.
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_EQ(RedoSteps(), 1u);
    ASSERT_TRUE(Undo()->Redo(Document()));
    for (uint32_t id : {901u, 902u, 903u}) EXPECT_FLOAT_EQ(Model(id)->GetBoundary().y, y) << id;
    XK::CPage* saved = Saved("redone.ofd");
    ASSERT_NE(saved, nullptr);
    EXPECT_FLOAT_EQ(pageobjtest::FindUnit(saved, 901)->GetBoundary().y, y);
}

TEST_F(PageObjectUndoTest, UndoAfterThePageViewsWereDropped) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    Click(Centre(901));
    Drag(Centre(901), Centre(901) + QPoint(40, 0));
    ASSERT_GT(X(901), 20.0f);
    // Pages changed: the display view lets its page views go (and their
    // wrappers with them).
    View()->OnPagesChanged(0, 0, 0);
    Paint();
    // The drag worked through a wrapper that is gone by now, so both directions have to find
    // object 901 again in the model.
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(X(901), 20.0f);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_GT(X(901), 20.0f);
    XK::CPage* saved = Saved("dropped.ofd");
    ASSERT_NE(saved, nullptr);
    EXPECT_GT(pageobjtest::FindUnit(saved, 901)->GetBoundary().x, 20.0f);
}

TEST_F(PageObjectUndoTest, ItemsCountTheWrappersTheyKeep) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    // Baseline: an object that no step has touched has no holders.
    EXPECT_EQ(Object(902)->GetUndoHolders(), 0);
    Click(Centre(901));
    Drag(Centre(901), Centre(901) + QPoint(40, 0));
    const float moved = X(901);
    ASSERT_GT(moved, 20.0f);
    EXPECT_EQ(Object(901)->GetUndoHolders(), 1);  // the move's item
    // The deletion's item keeps no wrapper; the move's lets go of the one
    // that goes.
    Key(Qt::Key_Delete);
    ASSERT_EQ(Model(901), nullptr);
    ASSERT_TRUE(Undo()->Undo(Document()));
    ASSERT_NE(Object(901), nullptr);
    EXPECT_EQ(Object(901)->GetUndoHolders(), 1);  // the deletion's item, which made it
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_FLOAT_EQ(X(901), 20.0f);
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_FLOAT_EQ(X(901), moved);
    // Going forward over the deletion again must remove the recreated object, although the
    // deletion's own item was holding its wrapper.
    ASSERT_TRUE(Undo()->Redo(Document()));
    EXPECT_EQ(Model(901), nullptr);
    // Forgetting the steps lets go of every wrapper.
    ASSERT_TRUE(Undo()->Undo(Document()));
    // The object is back on the page when its history goes. It must stay there with a holder count
    // of 0, so forgetting the steps releases the wrapper without removing the object.
    Undo()->ForgetDocument(Document());
    EXPECT_EQ(Object(901)->GetUndoHolders(), 0);
}

TEST_F(PageObjectUndoTest, AnAddUndoneUnderAnotherToolReleasesTheWrapper) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    // The fragment declares the ofd namespace itself because it is parsed on its own, outside a
    // page. ID 950 is not among those in kLayer, so Model(950) can find nothing but this object.
    const std::string xml =
        "<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"950\" Boundary=\"120 130 10 10\">"
        "<ofd:AbbreviatedData>M 0 0 L 10 10</ofd:AbbreviatedData></ofd:PathObject>";
    XK::XmlDocumentPtr parsed(XK::XmlParseMemory(xml.data(), xml.size()));
    IQD_PageObject* added = PageView()->AddPageObject(XK::XmlGetRootElement(parsed.get()), 0, XK::kObjectPath);
    ASSERT_NE(added, nullptr);
    // The step is pushed by hand, after the object is already on the page. Its first Undo
    // therefore has to remove the object, and Redo has to put it back at the end of the layer.
    Undo()->Push(Document(), new CPOO_Undo(m_app.get(), added, CPOO_Undo::kAdded));
    UseTool(QStringLiteral("Hand"));
    ASSERT_TRUE(Undo()->Undo(Document()));
    EXPECT_EQ(Model(950), nullptr);
    ASSERT_TRUE(Undo()->Redo(Document()));
    ASSERT_NE(Model(950), nullptr);
    EXPECT_EQ(pageobjtest::LayerIds(PageView()->GetSdkPage()).back(), 950u);
    ASSERT_TRUE(Undo()->Undo(Document()));
    XK::CPage* saved = Saved("added.ofd");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(pageobjtest::FindUnit(saved, 950), nullptr);
}

// A tool that records the edits it is asked to commit. The provider keeps
// it to the end of the fixture, when the document's closing asks it once
// more, so the count it writes lives as long as the tool.
class RecordingTool : public IQD_ToolHandler {
public:
    explicit RecordingTool(std::shared_ptr<int> commits) : m_commits(std::move(commits)) {}
    // The name is the key by which the text tool is looked up, so commits meant for that tool
    // arrive here.
    QString GetName() override { return QStringLiteral("AddTextObject"); }
    void CommitEdit(XK::CAnnot* annot) override {
        // Counts commits that name no annotation; a call with one leaves the count unchanged.
        if (!annot) ++*m_commits;
    }

private:
    std::shared_ptr<int> m_commits;
};

TEST_F(PageObjectUndoTest, DocumentEventsCommitEditsAndDropTheSelection) {
    ASSERT_TRUE(OpenBytes(pageobjtest::PageObjectPackage()));
    const auto counted = std::make_shared<int>(0);
    const int& commits = *counted;
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    provider->RegisterToolHandler(new RecordingTool(counted));
    // The handler is called directly, so each event arrives once and in a known order, without a
    // real save, print or close.
    CQD_POO_DocEventHandler events(m_app.get());
    IQD_Base_Document* document = Document();
    events.OnDocumentSaving(document);
    events.OnDocumentPrinting(document);
    events.OnDocumentExporting(document);
    events.OnDocumentDeactivated(document);
    events.OnDocumentClosing(document);
    // One commit for each of the five events above: saving, printing, exporting, deactivated and
    // closing.
    EXPECT_EQ(commits, 5);
    Click(Centre(901));
    ASSERT_EQ(CurrentId(), 901u);
    events.OnPagesChanging(document);
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(CurrentId(), 0u);
    // The previous event emptied the selection. Without a new one, the checks after
    // OnDocumentClosed would pass even if it cleared nothing.
    Click(Centre(902));
    ASSERT_EQ(CurrentId(), 902u);
    events.OnDocumentClosed(document);
    EXPECT_TRUE(SelectedIds().empty());
    EXPECT_EQ(CurrentId(), 0u);
    // 5 + 2 = 7: everything since the first click adds exactly two commits, which fits one for
    // OnPagesChanging and one for OnDocumentClosed.
    EXPECT_EQ(commits, 7);
}

}  // namespace
