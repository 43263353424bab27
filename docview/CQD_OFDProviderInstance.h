// The module "OFD_Provider": the OFD provider (see IQD_OFD_Provider.h) as
// a module of the application. Made first at start-up; it registers itself
// with the application's provider manager, makes and registers the OFD
// file-type controller and makes the base tools ("Hand" and "Coverup").
//
// The destructor deactivates the current tool, deletes every tool and
// unregisters the provider. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/IQD_Instance.h"
#include "docview/CQD_ToolRegistry.h"
#include "docview/IQD_OFD_Provider.h"

class CQD_OFD_ActionMgr;
class CQD_OFD_FileTypeControl;
class IQD_App;
class IQD_ChildFrame;
class CQD_OFD_Document;

namespace XK {
struct XmlDocHandle;
}  // namespace XK

class CQD_OFDProviderInstance final : public IQD_Instance, public IQD_OFD_Provider {
public:
    explicit CQD_OFDProviderInstance(IQD_App* app);
    // Defined in the .cpp, where the two classes held by unique_ptr are complete; an inline
    // destructor here would not compile against the forward declarations.
    ~CQD_OFDProviderInstance() override;
    // Not copyable: the provider manager and the application hold addresses from this object, and
    // a copied m_events would be freed twice.
    CQD_OFDProviderInstance(const CQD_OFDProviderInstance&) = delete;
    CQD_OFDProviderInstance& operator=(const CQD_OFDProviderInstance&) = delete;

    // The name under which the application knows this module.
    QString GetName() override;
    IQD_App* GetApp() { return m_app; }
    // The OFD file-type controller, registered with the application.
    CQD_OFD_FileTypeControl* GetFileTypeControl() { return m_control.get(); }
    // Where the controller's windows come from (see CQD_OFD_FileTypeControl).
    void SetWindowFactory(std::function<IQD_ChildFrame*(CQD_OFD_Document*, const QString&)> windows);

    // Takes ownership of the tool, so it must come from new and must not be deleted by the caller.
    void RegisterToolHandler(IQD_ToolHandler* tool) override;
    IQD_ToolHandler* GetToolHandler(const QString& name) override;
    IQD_ToolHandler* GetCurrentToolHandler() override;
    QString GetCurrentToolName() override { return m_tools.GetCurrentName(); }
    void SetCurrentTool(const QString& name) override;
    // Unlike a tool, a handler stays the property of its caller.
    void RegisterDocEventHandler(IQD_OFD_DocEventHandler* handler) override;

    // The broadcasts run synchronously: when one returns, every handler has been told. That lets
    // the events sent before a change, such as closing or saving, be answered in time, provided
    // the caller broadcasts first and acts afterwards.
    void BroadcastDocumentOpened(IQD_Base_Document* document) override;
    void BroadcastDocumentClosing(IQD_Base_Document* document) override;
    void BroadcastDocumentClosed(IQD_Base_Document* document) override;
    void BroadcastDocumentSaving(IQD_Base_Document* document) override;
    void BroadcastDocumentSaved(IQD_Base_Document* document) override;
    void BroadcastDocumentActivated(IQD_Base_Document* document) override;
    void BroadcastDocumentDeactivated(IQD_Base_Document* document) override;
    void BroadcastDocumentPrinting(IQD_Base_Document* document) override;
    void BroadcastDocumentExporting(IQD_Base_Document* document) override;
    void BroadcastPagesChanging(IQD_Base_Document* document) override;
    void BroadcastPageContentChanged(IQD_Base_Document* document) override;
    void BroadcastViewResized(IQD_Base_Document* document) override;
    void BroadcastZoomChanged(IQD_Base_Document* document) override;
    void BroadcastLayoutChanged(IQD_Base_Document* document) override;
    void BroadcastPageRendering(int pageIndex, XK::CRipContext* context) override;

    // The module setters only store the pointer and take no ownership; a module that goes away
    // should pass null. For this one and the page-object module the getter also checks the
    // application.
    void SetAnnotModule(IQD_AnnotHandlerMgr* module) override { m_annotModule = module; }
    IQD_AnnotHandlerMgr* GetAnnotModule() override;
    void SetPageObjectModule(IQD_PageObjectHandlerMgr* module) override { m_pageObjectModule = module; }
    IQD_PageObjectHandlerMgr* GetPageObjectModule() override;
    void SetPopupMgr(IQD_PopupMgr* manager) override { m_popupMgr = manager; }
    IQD_PopupMgr* GetPopupMgr() override { return m_popupMgr; }
    void SetStampService(IQD_StampAnnot* service) override { m_stampService = service; }
    IQD_StampAnnot* GetStampService() override { return m_stampService; }
    void SetSignImageService(IQD_SignImageService* service) override { m_signImageService = service; }
    IQD_SignImageService* GetSignImageService() override { return m_signImageService; }
    void SetConvertor(IQD_OFD_Convertor* convertor) override { m_convertor = convertor; }
    IQD_OFD_Convertor* GetConvertor() override { return m_convertor; }
    void SetDocSeal(IQD_DocSeal* docSeal) override { m_docSeal = docSeal; }
    IQD_DocSeal* GetDocSeal() override { return m_docSeal; }
    // Once a non-null module is stored, GetAttachmentModule returns it without asking the
    // application again. Passing null brings the lookup back.
    void SetAttachmentModule(IQD_OFD_FileAttachmentMgr* module) override { m_attachmentModule = module; }
    IQD_OFD_FileAttachmentMgr* GetAttachmentModule() override;
    void SetExportModule(IQD_OFD_ExportMgr* module) override { m_exportModule = module; }
    IQD_OFD_ExportMgr* GetExportModule() override;

    void SetTextEditing(bool editing) override;
    bool IsTextEditing() override { return m_textEditing; }
    void SetBusy(bool busy) override;
    bool IsBusy() override { return m_busy; }
    // This flag and the module flag are only kept for others to read; the provider itself never
    // acts on them.
    void SetPrintingFlag(uint8_t flag) override { m_printingFlag = flag; }
    uint8_t GetPrintingFlag() override { return m_printingFlag; }
    void SetModuleFlag(uint8_t flag) override { m_moduleFlag = flag; }
    uint8_t GetModuleFlag() override { return m_moduleFlag; }

    int GetOFDPackageDocNum(const QString& path) override;
    bool OpenPackageDocument(const QString& path, int index) override;
    bool OpenPackageVersion(const QString& path, int version) override;

    void SetEventDocument(bool keep) override;
    // The text becomes the "title" parameter of each print event posted from then on; while it is
    // empty, the parameter is left out.
    void SetString2(const QString& title) override { m_title = title; }
    void PostPrintEvent(XK::XmlNodeTag* event) override;
    void PostSealEvent(const QString& result, const QString& action, const QString& name,
                       const QString& value) override;
    // Changes which manager is used, without deleting the built-in one, which lives until the
    // provider is destroyed. An outside manager must outlive its use here.
    void SetActionMgr(IQD_OFD_ActionMgr* manager) override { m_actionMgr = manager; }
    IQD_OFD_ActionMgr* GetActionMgr() override { return m_actionMgr; }
    void OnAnnotDeleting(IQD_Base_Document* document, XK::CAnnot* annot) override;
    void SetPageOperations(IQD_PageOperations* operations) override { m_pageOperations = operations; }
    IQD_PageOperations* GetPageOperations() override { return m_pageOperations; }
    // The event document's XML text; empty without one.
    QString GetEventDocumentText();

private:
    // The body is in the .cpp, so it can be instantiated only there; a new broadcast method has to
    // be defined in that file too.
    template <typename Event, typename... Args>
    void Broadcast(Event event, Args... args);

    // Borrowed and possibly null, hence the test before it is dereferenced.
    IQD_App* m_app;
    // Released after the destructor body has run, so at that time the provider is already
    // unregistered and the tools are gone.
    std::unique_ptr<CQD_OFD_FileTypeControl> m_control;
    CQD_ToolRegistry m_tools;
    // Holds no nulls and no duplicates, and only grows; its order is the order in which handlers
    // are told.
    std::vector<IQD_OFD_DocEventHandler*> m_handlers;

    // May outlast the module it points to, so read it through GetAnnotModule and not directly.
    IQD_AnnotHandlerMgr* m_annotModule = nullptr;
    IQD_PageObjectHandlerMgr* m_pageObjectModule = nullptr;
    IQD_PopupMgr* m_popupMgr = nullptr;
    IQD_StampAnnot* m_stampService = nullptr;
    IQD_SignImageService* m_signImageService = nullptr;
    IQD_OFD_Convertor* m_convertor = nullptr;
    IQD_DocSeal* m_docSeal = nullptr;
    // Stays null until the module is first asked for or installs itself; the export module works
    // the same way.
    IQD_OFD_FileAttachmentMgr* m_attachmentModule = nullptr;
    IQD_OFD_ExportMgr* m_exportModule = nullptr;
    IQD_OFD_ActionMgr* m_actionMgr = nullptr;
    IQD_PageOperations* m_pageOperations = nullptr;
    // The action manager the provider makes and installs.
    std::unique_ptr<CQD_OFD_ActionMgr> m_ownActionMgr;

    bool m_textEditing = false;
    bool m_busy = false;
    uint8_t m_printingFlag = 0;
    uint8_t m_moduleFlag = 0;

    QString m_title;
    // Null means that no events are recorded: seal records are then dropped and print events
    // freed. Owned here, and released by SetEventDocument(false) or the destructor.
    XK::XmlDocHandle* m_events = nullptr;
};
