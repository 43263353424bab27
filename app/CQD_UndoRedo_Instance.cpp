#include "app/CQD_UndoRedo_Instance.h"

#include "app/IQD_App.h"

CQD_UndoRedo_Instance::CQD_UndoRedo_Instance(IQD_App* app) : m_app(app) {
    if (m_app) m_app->SetUndoMgr(&m_undo);
}

CQD_UndoRedo_Instance::~CQD_UndoRedo_Instance() {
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

bool CQD_UndoRedo_Instance::ExecuteCommand(int commandId) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return false;
    if (commandId == kCommandUndo) return m_undo.Undo(document);
    if (commandId == kCommandRedo) return m_undo.Redo(document);
    return false;
}

bool CQD_UndoRedo_Instance::IsCommandEnabled(int commandId) {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return false;
    if (commandId == kCommandUndo) return m_undo.CanUndo(document);
    if (commandId == kCommandRedo) return m_undo.CanRedo(document);
    return false;
}
