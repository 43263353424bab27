// The page-object module's listener of document events: a document that
// closes or is about to change its pages drops its page-object selection
// and current object (a visible property dialog then shows its empty
// page); a save, print, export, deactivation and the closing notice first
// have the module's tools commit what they edit; an activated document's
// selection is shown in a visible property dialog. GUI thread only.
#pragma once

#include "docview/IQD_OFD_DocEventHandler.h"

class IQD_App;

class CQD_POO_DocEventHandler final : public IQD_OFD_DocEventHandler {
public:
    explicit CQD_POO_DocEventHandler(IQD_App* app) : m_app(app) {}

    void OnDocumentClosed(IQD_Base_Document* document) override;
    void OnPagesChanging(IQD_Base_Document* document) override;
    void OnDocumentSaving(IQD_Base_Document* document) override;
    void OnDocumentDeactivated(IQD_Base_Document* document) override;
    void OnDocumentPrinting(IQD_Base_Document* document) override;
    void OnDocumentExporting(IQD_Base_Document* document) override;
    void OnDocumentClosing(IQD_Base_Document* document) override;
    void OnDocumentActivated(IQD_Base_Document* document) override;

private:
    void CommitPendingEdits();
    void ResetSelection(IQD_Base_Document* document);

    IQD_App* m_app;
};
