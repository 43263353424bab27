/*
 * Turns document events into calls on the page-object module, which is looked up through the
 * application at each event. Every event but activation first has the module commit its edits.
 * Closed documents and changing pages then go through ResetSelection, while activation only brings
 * the property dialog up to date.
 */
#include "pageobj/CQD_POO_DocEventHandler.h"

#include "app/IQD_App.h"
#include "app/IQD_PageObjectPropertyMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/CQD_PageObjectHandlerMgr.h"

void CQD_POO_DocEventHandler::CommitPendingEdits() {
    if (CQD_POO_Instance* module = FindPageObjectModule(m_app)) module->CommitPendingEdits();
}

void CQD_POO_DocEventHandler::ResetSelection(IQD_Base_Document* document) {
    // Edits are written while the selection they were made under still stands; only then is it
    // cleared.
    CommitPendingEdits();
    if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(document)) ofd->ClearPageObjectSelection();
    RefreshPageObjectProperties(m_app ? m_app->GetPageObjectPropertyMgr() : nullptr, {});
}

void CQD_POO_DocEventHandler::OnDocumentClosed(IQD_Base_Document* document) {
    ResetSelection(document);
    // Comes last, so anything the commit above still records for this document is forgotten too.
    CPOO_Undo::ForgetDocument(document);
}

void CQD_POO_DocEventHandler::OnPagesChanging(IQD_Base_Document* document) { ResetSelection(document); }

void CQD_POO_DocEventHandler::OnDocumentSaving(IQD_Base_Document* /*document*/) { CommitPendingEdits(); }

void CQD_POO_DocEventHandler::OnDocumentDeactivated(IQD_Base_Document* /*document*/) { CommitPendingEdits(); }

void CQD_POO_DocEventHandler::OnDocumentPrinting(IQD_Base_Document* /*document*/) { CommitPendingEdits(); }

void CQD_POO_DocEventHandler::OnDocumentExporting(IQD_Base_Document* /*document*/) { CommitPendingEdits(); }

void CQD_POO_DocEventHandler::OnDocumentClosing(IQD_Base_Document* /*document*/) { CommitPendingEdits(); }

void CQD_POO_DocEventHandler::OnDocumentActivated(IQD_Base_Document* document) {
    CQD_POO_Instance* module = FindPageObjectModule(m_app);
    // The cast gives null for a null document as well as for one of another kind; both lead to the
    // empty list.
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    if (module && ofd)
        module->GetHandlerMgr()->RefreshProperties(ofd);
    else  // a document without page objects: the dialog shows none
        RefreshPageObjectProperties(m_app ? m_app->GetPageObjectPropertyMgr() : nullptr, {});
}
