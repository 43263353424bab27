// The module "OFD_Popup": it installs the pop-up note manager in the OFD
// provider (SetPopupMgr) and hands the manager the document events that
// concern notes. The module owns the manager; the provider keeps it without
// owning it. GUI thread only.
#pragma once

#include <memory>

#include "app/IQD_Instance.h"
#include "docview/IQD_OFD_DocEventHandler.h"

class CQD_PopupMgr;
class IQD_App;

class CQD_Popup_Instance : public IQD_Instance, public IQD_OFD_DocEventHandler {
public:
    explicit CQD_Popup_Instance(IQD_App* app);
    ~CQD_Popup_Instance() override;

    QString GetName() override;
    CQD_PopupMgr* GetPopupMgr() const { return m_manager.get(); }

    void OnDocumentClosed(IQD_Base_Document* document) override;
    void OnDocumentClosing(IQD_Base_Document* document) override;
    void OnPagesChanging(IQD_Base_Document* document) override;
    void OnDocumentActivated(IQD_Base_Document* document) override;
    void OnDocumentDeactivated(IQD_Base_Document* document) override;
    void OnViewResized(IQD_Base_Document* document) override;
    void OnZoomChanged(IQD_Base_Document* document) override;
    void OnLayoutChanged(IQD_Base_Document* document) override;

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_PopupMgr> m_manager;
};
