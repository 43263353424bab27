// The find module's listener of the OFD provider's document events: the
// advanced find dialog follows the documents opened, closed, activated and
// deactivated; a change of pages or page content starts the document's
// next find over; a closed document's find state goes. GUI thread only.
#pragma once

#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/pdf/IQD_PDF_Provider.h"

class CQD_FindEngine;
class CQD_OFD_FindEngine;
class IQD_App;

class CQD_OFDFind_DocEventHandler : public IQD_OFD_DocEventHandler {
public:
    CQD_OFDFind_DocEventHandler(IQD_App* app, CQD_OFD_FindEngine* engine) : m_app(app), m_engine(engine) {}

    void OnDocumentOpened(IQD_Base_Document* document) override;
    void OnDocumentClosed(IQD_Base_Document* document) override;
    void OnDocumentActivated(IQD_Base_Document* document) override;
    void OnDocumentDeactivated(IQD_Base_Document* document) override;
    void OnPagesChanging(IQD_Base_Document* document) override;
    void OnPageContentChanged(IQD_Base_Document* document) override;

private:
    IQD_App* m_app;
    CQD_OFD_FindEngine* m_engine;
};

// The same for the PDF provider's document events: the dialog follows them
// and a closed document's find state goes.
class CQD_PDFFind_DocEventHandler : public IQD_PDF_DocEventHandler {
public:
    CQD_PDFFind_DocEventHandler(IQD_App* app, CQD_FindEngine* engine) : m_app(app), m_engine(engine) {}

    void OnDocumentOpened(IQD_Base_Document* document) override;
    void OnDocumentClosed(IQD_Base_Document* document) override;
    void OnDocumentActivated(IQD_Base_Document* document) override;
    void OnDocumentDeactivated(IQD_Base_Document* document) override;

private:
    IQD_App* m_app;
    CQD_FindEngine* m_engine;
};
