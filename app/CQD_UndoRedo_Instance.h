// The module "OFD_UndoRedo": owns the undo/redo service, installs it in the
// application when made (IQD_App::GetUndoMgr) and offers the two commands
// that undo and redo the active document's steps: 10020 "撤销" and 10021
// "重做", each enabled while the active document has a step to undo or
// redo and no in-place text editor is open. GUI thread only.
#pragma once

#include <QString>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_Instance.h"

class IQD_App;

class CQD_UndoRedo_Instance : public IQD_Instance {
public:
    static constexpr int kCommandUndo = 10020;
    static constexpr int kCommandRedo = 10021;

    explicit CQD_UndoRedo_Instance(IQD_App* app);
    ~CQD_UndoRedo_Instance() override;
    CQD_UndoRedo_Instance(const CQD_UndoRedo_Instance&) = delete;
    CQD_UndoRedo_Instance& operator=(const CQD_UndoRedo_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_UndoRedo"); }

    // The command's text ("撤销", "重做"); empty for another id.
    static QString GetCommandText(int commandId);
    // Runs the command on the active document; false when it is not one
    // of this module's or there was nothing to do.
    bool ExecuteCommand(int commandId);
    bool IsCommandEnabled(int commandId);

    CQD_UndoMgr& GetUndoMgr() { return m_undo; }

private:
    // Runs the command (execute) or answers whether it is enabled.
    bool RunCommand(int commandId, bool execute);

    IQD_App* m_app;
    CQD_UndoMgr m_undo;
};
