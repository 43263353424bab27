/*
 * Ties the undo service to the application and turns the two command ids into calls on it for the
 * active document. Executing and asking for the enabled state share RunCommand, so the same
 * conditions stop both.
 */
#include "app/CQD_UndoRedo_Instance.h"

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Provider.h"

CQD_UndoRedo_Instance::CQD_UndoRedo_Instance(IQD_App* app) : m_app(app) {
    if (m_app) m_app->SetUndoMgr(&m_undo);
}

CQD_UndoRedo_Instance::~CQD_UndoRedo_Instance() {
    // The service is withdrawn only if it is still the installed one, so another set meanwhile
    // stays. This happens before m_undo is destroyed, and the application must still be alive.
    if (m_app && m_app->GetUndoMgr() == &m_undo) m_app->SetUndoMgr(nullptr);
}

QString CQD_UndoRedo_Instance::GetCommandText(int commandId) {
    switch (commandId) {
    case kCommandUndo:
        return QStringLiteral("撤销");
    case kCommandRedo:
        return QStringLiteral("重做");
    default:
        return QString();
    }
}

bool CQD_UndoRedo_Instance::RunCommand(int commandId, bool execute) {
    const bool redo = commandId == kCommandRedo;
    // Turned away before the document is looked up, so an unknown id is false whatever is open.
    if (!redo && commandId != kCommandUndo) return false;
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return false;
    // Under an open in-place text editor the document's steps stay put:
    // the edit becomes one step when it ends.
    IQD_ProviderMgr* providers = m_app->GetProviderMgr();
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    if (provider && provider->IsTextEditing()) return false;
    if (execute) return redo ? m_undo.Redo(document) : m_undo.Undo(document);
    return redo ? m_undo.CanRedo(document) : m_undo.CanUndo(document);
}

bool CQD_UndoRedo_Instance::ExecuteCommand(int commandId) { return RunCommand(commandId, true); }

bool CQD_UndoRedo_Instance::IsCommandEnabled(int commandId) { return RunCommand(commandId, false); }
