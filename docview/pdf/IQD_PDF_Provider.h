// The PDF provider: the module "PDF_Provider" as the other modules see it
// (through IQD_ProviderMgr::GetPDFProvider). It owns the tools of the PDF
// windows and makes one current, and sends the PDF document events to the
// registered handlers (each once, in registration order; kept, not owned).
//
// GUI thread only.
#pragma once

#include <QString>

class IQD_Base_Document;
class IQD_ToolHandler;

// A listener of the PDF document events; every event defaults to nothing.
class IQD_PDF_DocEventHandler {
public:
    virtual ~IQD_PDF_DocEventHandler() = default;
    virtual void OnDocumentOpened(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentClosed(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentActivated(IQD_Base_Document* /*document*/) {}
    virtual void OnDocumentDeactivated(IQD_Base_Document* /*document*/) {}
};

class IQD_PDF_Provider {
public:
    virtual ~IQD_PDF_Provider() = default;
    // Appends the handler unless it is registered already.
    virtual void RegisterDocEventHandler(IQD_PDF_DocEventHandler* handler) = 0;
    virtual IQD_ToolHandler* GetCurrentToolHandler() = 0;
    // Null for an empty name and for a name nothing is filed under.
    virtual IQD_ToolHandler* GetToolHandler(const QString& name) = 0;
    // Deactivates the current tool, keeps the name (whether or not a tool
    // is filed under it) and activates the tool filed under it.
    virtual void SetCurrentTool(const QString& name) = 0;
    virtual QString GetCurrentToolName() = 0;
    // Files the tool under its GetName and owns it; a tool filed under the
    // name before is deactivated when current and deleted.
    virtual void RegisterToolHandler(IQD_ToolHandler* tool) = 0;

    virtual void BroadcastDocumentOpened(IQD_Base_Document* document) = 0;
    // After the handlers, every tool forgets the document (ForgetDocument).
    virtual void BroadcastDocumentClosed(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentActivated(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentDeactivated(IQD_Base_Document* document) = 0;
};
