#include "annot/CQD_BA_DocEventHandler.h"

#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_AnnotPropertyMgr.h"
#include "docview/IQD_OFD_Document.h"

void CQD_BA_DocEventHandler::DropSelection(IQD_Base_Document* document) {
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    if (!ofd) return;
    ofd->ClearAnnotSelection();
    ofd->SetCurrentAnnot(nullptr);
    // The dialog never keeps an annotation of a document that is not the
    // active one's any more.
    if (m_properties) m_properties->ForgetDocument(document);
}

void CQD_BA_DocEventHandler::OnDocumentClosed(IQD_Base_Document* document) { DropSelection(document); }

void CQD_BA_DocEventHandler::OnDocumentSaving(IQD_Base_Document* /*document*/) {
    if (m_handlers) m_handlers->ClearKeyHeld();
}

void CQD_BA_DocEventHandler::OnDocumentDeactivated(IQD_Base_Document* document) { DropSelection(document); }

void CQD_BA_DocEventHandler::OnPagesChanging(IQD_Base_Document* document) { DropSelection(document); }
