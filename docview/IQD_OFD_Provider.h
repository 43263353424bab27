// The OFD provider: the module "OFD_Provider" as the other modules see it
// (through IQD_ProviderMgr::GetOFDProvider). It owns the tools of the OFD
// windows and makes one current, sends the document events to the
// registered handlers, keeps the services the modules install for each
// other, a few window-wide flags, and records events for an embedding
// host.
//
// GUI thread only. Tools are owned by the provider; handlers and services
// are kept without owning them.
#pragma once

#include <cstdint>

#include <QString>

class IQD_AnnotHandlerMgr;
class IQD_Base_Document;
class IQD_DocSeal;
class IQD_OFD_ActionMgr;
class IQD_OFD_Convertor;
class IQD_OFD_DocEventHandler;
class IQD_OFD_ExportMgr;
class IQD_OFD_FileAttachmentMgr;
class IQD_PageObjectHandlerMgr;
class IQD_PageOperations;
class IQD_PopupMgr;
class IQD_SignImageService;
class IQD_StampAnnot;
class IQD_ToolHandler;

namespace XK {
class CAnnot;
class CRipContext;
struct XmlNodeTag;
}  // namespace XK

class IQD_OFD_Provider {
public:
    virtual ~IQD_OFD_Provider() = default;

    // Files the tool under its GetName and owns it; a tool already filed
    // under that name is deactivated (when current) and deleted.
    virtual void RegisterToolHandler(IQD_ToolHandler* tool) = 0;
    // Null for an empty or unknown name.
    virtual IQD_ToolHandler* GetToolHandler(const QString& name) = 0;
    virtual IQD_ToolHandler* GetCurrentToolHandler() = 0;
    virtual QString GetCurrentToolName() = 0;
    // Nothing when name is current already; otherwise the current tool is
    // deactivated, name becomes current (also when no tool has it) and its
    // tool is activated.
    virtual void SetCurrentTool(const QString& name) = 0;
    // Appends the handler once; handlers are told in registration order.
    virtual void RegisterDocEventHandler(IQD_OFD_DocEventHandler* handler) = 0;

    // Document events, each sent to every handler in order.
    virtual void BroadcastDocumentOpened(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentClosing(IQD_Base_Document* document) = 0;
    // After the handlers, every tool forgets the document (ForgetDocument).
    virtual void BroadcastDocumentClosed(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentSaving(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentSaved(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentActivated(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentDeactivated(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentPrinting(IQD_Base_Document* document) = 0;
    virtual void BroadcastDocumentExporting(IQD_Base_Document* document) = 0;
    virtual void BroadcastPagesChanging(IQD_Base_Document* document) = 0;
    virtual void BroadcastPageContentChanged(IQD_Base_Document* document) = 0;
    virtual void BroadcastViewResized(IQD_Base_Document* document) = 0;
    virtual void BroadcastZoomChanged(IQD_Base_Document* document) = 0;
    virtual void BroadcastLayoutChanged(IQD_Base_Document* document) = 0;
    // A page of the active window is being rendered with context.
    virtual void BroadcastPageRendering(int pageIndex, XK::CRipContext* context) = 0;

    // The annotation handler manager, answered only while the module
    // "OFD_BaseAnnot" is registered.
    virtual void SetAnnotModule(IQD_AnnotHandlerMgr* module) = 0;
    virtual IQD_AnnotHandlerMgr* GetAnnotModule() = 0;
    // The page-object module, answered only while "OFD_PageObjectOperate"
    // is registered.
    virtual void SetPageObjectModule(IQD_PageObjectHandlerMgr* module) = 0;
    virtual IQD_PageObjectHandlerMgr* GetPageObjectModule() = 0;
    // Stored services; null until set.
    virtual void SetPopupMgr(IQD_PopupMgr* manager) = 0;
    virtual IQD_PopupMgr* GetPopupMgr() = 0;
    virtual void SetStampService(IQD_StampAnnot* service) = 0;
    virtual IQD_StampAnnot* GetStampService() = 0;
    virtual void SetSignImageService(IQD_SignImageService* service) = 0;
    virtual IQD_SignImageService* GetSignImageService() = 0;
    virtual void SetConvertor(IQD_OFD_Convertor* convertor) = 0;
    virtual IQD_OFD_Convertor* GetConvertor() = 0;
    virtual void SetDocSeal(IQD_DocSeal* docSeal) = 0;
    virtual IQD_DocSeal* GetDocSeal() = 0;
    // With none stored, the getters first have the application make the
    // module ("OFD_FileAttachment", "OFD_Export"), which stores its own.
    virtual void SetAttachmentModule(IQD_OFD_FileAttachmentMgr* module) = 0;
    virtual IQD_OFD_FileAttachmentMgr* GetAttachmentModule() = 0;
    virtual void SetExportModule(IQD_OFD_ExportMgr* module) = 0;
    virtual IQD_OFD_ExportMgr* GetExportModule() = 0;

    // Set while an in-place text editor is open.
    virtual void SetTextEditing(bool editing) = 0;
    virtual bool IsTextEditing() = 0;
    // Clearing the busy flag has the application open the documents it
    // deferred meanwhile.
    virtual void SetBusy(bool busy) = 0;
    virtual bool IsBusy() = 0;
    virtual void SetPrintingFlag(uint8_t flag) = 0;
    virtual uint8_t GetPrintingFlag() = 0;
    // The byte the OFD render proxy answers.
    virtual void SetModuleFlag(uint8_t flag) = 0;
    virtual uint8_t GetModuleFlag() = 0;

    // The number of documents of the package at path, unlocking it as an
    // open does (remembered answers, else a prompt): -1 when a prompt was
    // cancelled, -2 when the package cannot be opened.
    virtual int GetOFDPackageDocNum(const QString& path) = 0;
    // Opens document index of the package in an OFD window of its own.
    virtual bool OpenPackageDocument(const QString& path, int index) = 0;
    // Opens version (0-based) of the OFD file at path in an OFD window of
    // its own, to be read only.
    virtual bool OpenPackageVersion(const QString& path, int version) = 0;

    // Events for an embedding host, recorded only while the provider keeps
    // an event document (SetEventDocument(true)).
    virtual void SetEventDocument(bool keep) = 0;
    // The title the next print event reports.
    virtual void SetString2(const QString& title) = 0;
    // Takes the event element: with an event document it gets the title
    // parameter, is appended and the document's text goes to the main
    // frame as "OnPrint"; without one it is freed.
    virtual void PostPrintEvent(XK::XmlNodeTag* event) = 0;
    // Appends a "Seal" record (result "1" or "0", the action, one optional
    // named parameter) to the event document; nothing without one.
    virtual void PostSealEvent(const QString& result, const QString& action, const QString& name,
                               const QString& value) = 0;

    // The action manager that performs every OFD action of the windows;
    // kept, not owned. Null until set.
    virtual void SetActionMgr(IQD_OFD_ActionMgr* manager) = 0;
    virtual IQD_OFD_ActionMgr* GetActionMgr() = 0;
    // An annotation of the document is about to be deleted: the current
    // tool finishes or drops any edit it holds on it (CommitEdit).
    virtual void OnAnnotDeleting(IQD_Base_Document* document, XK::CAnnot* annot) = 0;
    // The page operations of the thumbnail panel's menu; kept, not owned.
    // Null until set.
    virtual void SetPageOperations(IQD_PageOperations* operations) = 0;
    virtual IQD_PageOperations* GetPageOperations() = 0;
};
