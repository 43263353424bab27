// The text annotation module "OFD_TextAnnot" in the reader's window on a
// copy of the generated text page: what it files at start-up and its commands, the
// undo commands and their shortcuts under an open in-place editor, and an
// edit ended before the deletion of an annotation is recorded.
#include <gtest/gtest.h>

#include <QTest>

#include "annot/CBA_Undo.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_BA_Instance.h"
#include "annot/special/textbox/CQD_TextEditAnnotInstance.h"
#include "app/CQD_App.h"
#include "app/CQD_MainWindow.h"
#include "app/CQD_UndoMgr.h"
#include "app/CQD_UndoRedo_Instance.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/CQD_UI_Engine.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "tests/annot/graphic/DrawingWindow.h"

namespace annottest {
namespace {

// A tool that holds an edit: at CommitEdit it records what the undo stack
// held and pushes a step of its own, as writing back a text does.
class RecordingEditTool : public IQD_ToolHandler {
public:
    explicit RecordingEditTool(IQD_App* app) : m_app(app) {}
    QString GetName() override { return QStringLiteral("RecordingEdit"); }
    void CommitEdit(XK::CAnnot* annot) override {
        committed.push_back(annot);
        auto* undo = static_cast<CQD_UndoMgr*>(m_app->GetUndoMgr());
        IQD_Base_Document* document = m_app->GetActiveDocument();
        itemsAtCommit.push_back(undo->GetItemCount(document));
        if (editing && annot) {
            editing = false;
            undo->Push(document, new CBA_Undo(m_app, annot, 0, CBA_Undo::kTextChanged, document));
        }
    }
    bool HasCapture() override { return capture; }
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override {
        if ((modifiers & Qt::ControlModifier) && key != Qt::Key_Control) keys.push_back(key);
        return capture;
    }
    std::vector<XK::CAnnot*> committed;
    std::vector<size_t> itemsAtCommit;
    std::vector<int> keys;
    bool editing = true;
    bool capture = false;

private:
    IQD_App* m_app;
};

class TextAnnotModuleTest : public DrawingWindow {
protected:
    CQD_UndoMgr* UndoMgr() { return static_cast<CQD_UndoMgr*>(Undo()); }
    CQD_UndoRedo_Instance* UndoModule() {
        return dynamic_cast<CQD_UndoRedo_Instance*>(m_app->FindInstance(QStringLiteral("OFD_UndoRedo")));
    }
    // The ribbon's commands take their enabled states now.
    void UpdateRibbon() { m_window->UIMgr()->GetEngine()->UpdateStates(); }
    // A TestBox on page 0 with its creation recorded as one undo step.
    IQD_Annot* CreatedBox() {
        AddHandler();
        IQD_Annot* annot = AddBox(0, {40, 40, 30, 20});
        if (annot) Undo()->Push(Document(), new CBA_Undo(m_app.get(), annot, CBA_Undo::kCreated));
        return annot;
    }
};

TEST_F(TextAnnotModuleTest, FilesTheTextBoxHandlerAndServesTheTextToolCommands) {
    ASSERT_NE(FindTextEditAnnotModule(m_app.get()), nullptr);
    // The text box handler is the text module's now.
    IQD_Annot* box = AddBox(0, {10, 10, 40, 30}, QStringLiteral("TextBox"));
    ASSERT_NE(box, nullptr);
    IQD_AnnotHandler* handler = Manager()->GetHandler(box);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetHandlerName(), QStringLiteral("TextBoxAnnotHandler"));
    for (int id : {10518, 10519}) EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), "OFD_TextAnnot", id)) << id;
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), "OFD_TextAnnot", 10515));
}

TEST_F(TextAnnotModuleTest, UndoCommandsAndShortcutsRestWhileTextIsEdited) {
    IQD_Annot* box = CreatedBox();
    ASSERT_NE(box, nullptr);
    XK::CAnnot* record = box->GetXKAnnot();
    ASSERT_EQ(UndoMgr()->GetUndoStepCount(Document()), 1u);
    ASSERT_TRUE(UndoModule()->IsCommandEnabled(CQD_UndoRedo_Instance::kCommandUndo));
    UpdateRibbon();

    // The shortcuts are still live when the editor opens: the display view
    // takes them as keys of the editing tool.
    auto* tool = new RecordingEditTool(m_app.get());
    tool->capture = true;
    m_provider->RegisterToolHandler(tool);
    Use(QStringLiteral("RecordingEdit"));
    m_provider->SetTextEditing(true);
    for (int key : {Qt::Key_Z, Qt::Key_Y}) Key(key, Qt::ControlModifier);
    EXPECT_EQ(tool->keys, (std::vector<int>{Qt::Key_Z, Qt::Key_Y}));
    EXPECT_EQ(UndoMgr()->GetUndoStepCount(Document()), 1u);
    EXPECT_EQ(PageView(0)->FindAnnotObject(record), box);
    EXPECT_FALSE(UndoModule()->IsCommandEnabled(CQD_UndoRedo_Instance::kCommandUndo));
    EXPECT_FALSE(UndoModule()->ExecuteCommand(CQD_UndoRedo_Instance::kCommandUndo));
    EXPECT_EQ(UndoMgr()->GetUndoStepCount(Document()), 1u);

    // Without the editor the same key undoes the creation.
    m_provider->SetTextEditing(false);
    tool->capture = false;
    EXPECT_TRUE(UndoModule()->IsCommandEnabled(CQD_UndoRedo_Instance::kCommandUndo));
    UpdateRibbon();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(UndoMgr()->GetUndoStepCount(Document()), 0u);
    EXPECT_EQ(UndoMgr()->GetRedoStepCount(Document()), 1u);
}

TEST_F(TextAnnotModuleTest, DeletionEndsTheCurrentToolsEditBeforeItIsRecorded) {
    IQD_Annot* box = CreatedBox();
    ASSERT_NE(box, nullptr);
    XK::CAnnot* record = box->GetXKAnnot();
    auto* tool = new RecordingEditTool(m_app.get());
    m_provider->RegisterToolHandler(tool);
    Use(QStringLiteral("RecordingEdit"));
    Document()->SetCurrentAnnot(box);
    const size_t before = UndoMgr()->GetItemCount(Document());

    ASSERT_TRUE(Manager()->DoDeleteAnnot(box, false));
    ASSERT_FALSE(tool->committed.empty());
    EXPECT_EQ(tool->committed.front(), record);
    // The edit ended before the deletion took its record: its step comes
    // first, the deletion's after it.
    EXPECT_EQ(tool->itemsAtCommit.front(), before);
    EXPECT_EQ(UndoMgr()->GetItemCount(Document()), before + 2);
    EXPECT_EQ(PageView(0)->FindAnnotObject(record), nullptr);
}

}  // namespace
}  // namespace annottest
