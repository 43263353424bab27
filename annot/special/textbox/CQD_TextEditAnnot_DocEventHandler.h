// The document events of the module "OFD_TextAnnot": an in-place edit of a
// text box or callout ends, its text written back, before its document is
// closed, saved, printed or exported, or when it is deactivated. Each event
// names its document, and only an edit of that document ends; a text box
// edit outlives a deactivation while a dialog has the focus, a callout edit
// does not.
//
//   event                                  text box tool               callout tool
//   OnDocumentClosed, OnDocumentSaving     FinishEditingOnClose        FinishEditingOnClose
//   OnDocumentDeactivated                  FinishEditingOnDeactivate   FinishEditingOnClose
//   OnDocumentPrinting, OnDocumentClosing,
//   OnDocumentExporting                    FinishEditingBeforeOutput   FinishEditingOnClose
//
// The tools are found through the module at every event. GUI thread only;
// owned by the module, kept by the OFD provider.
#pragma once

#include "docview/IQD_OFD_DocEventHandler.h"

class IQD_App;
class CQD_TextEditToolBase;

class CQD_TextEditAnnot_DocEventHandler : public IQD_OFD_DocEventHandler {
public:
    explicit CQD_TextEditAnnot_DocEventHandler(IQD_App* app) : m_app(app) {}

    void OnDocumentClosed(IQD_Base_Document* document) override { OnClose(document); }
    void OnDocumentSaving(IQD_Base_Document* document) override { OnClose(document); }
    void OnDocumentDeactivated(IQD_Base_Document* document) override;
    void OnDocumentPrinting(IQD_Base_Document* document) override { BeforeOutput(document); }
    void OnDocumentClosing(IQD_Base_Document* document) override { BeforeOutput(document); }
    void OnDocumentExporting(IQD_Base_Document* document) override { BeforeOutput(document); }

private:
    void OnClose(IQD_Base_Document* document);
    void BeforeOutput(IQD_Base_Document* document);
    CQD_TextEditToolBase* TextBoxTool();
    CQD_TextEditToolBase* CalloutTool();

    IQD_App* m_app;
};
