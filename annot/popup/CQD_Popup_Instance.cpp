/*
 * Connects the note manager to the OFD provider and turns document events into manager calls.
 * Closing, closed and changing pages all discard the notes; activation only shows or hides them,
 * and view changes move their anchors.
 */
#include "annot/popup/CQD_Popup_Instance.h"

#include "annot/popup/CQD_PopupMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Provider.h"

namespace {

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

}  // namespace

CQD_Popup_Instance::CQD_Popup_Instance(IQD_App* app) : m_app(app), m_manager(std::make_unique<CQD_PopupMgr>(app)) {
    // Without a provider the manager still exists, but nothing is installed and no events are
    // registered.
    if (IQD_OFD_Provider* provider = OfdProvider(app)) {
        provider->SetPopupMgr(m_manager.get());
        provider->RegisterDocEventHandler(this);
    }
}

CQD_Popup_Instance::~CQD_Popup_Instance() {
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    // Runs before the manager member is destroyed, so the provider does not keep a dangling
    // pointer. A different manager installed meanwhile is left in place.
    if (provider && provider->GetPopupMgr() == m_manager.get()) provider->SetPopupMgr(nullptr);
}

QString CQD_Popup_Instance::GetName() { return QStringLiteral("OFD_Popup"); }

void CQD_Popup_Instance::OnDocumentClosed(IQD_Base_Document* document) { m_manager->CloseDocumentPopups(document); }
// The closed event repeats this call and then finds no notes left.
void CQD_Popup_Instance::OnDocumentClosing(IQD_Base_Document* document) { m_manager->CloseDocumentPopups(document); }
void CQD_Popup_Instance::OnPagesChanging(IQD_Base_Document* document) { m_manager->CloseDocumentPopups(document); }
void CQD_Popup_Instance::OnDocumentActivated(IQD_Base_Document* document) { m_manager->RevealDocumentPopups(document); }
void CQD_Popup_Instance::OnDocumentDeactivated(IQD_Base_Document* document) { m_manager->HideDocumentPopups(document); }
void CQD_Popup_Instance::OnViewResized(IQD_Base_Document* document) { m_manager->ReanchorPopups(document); }
void CQD_Popup_Instance::OnZoomChanged(IQD_Base_Document* document) { m_manager->ReanchorPopups(document); }
void CQD_Popup_Instance::OnLayoutChanged(IQD_Base_Document* document) {
    // Must come first: ReanchorPopups skips hidden notes, so a note just scrolled into view would
    // otherwise keep its old anchor.
    m_manager->UpdatePopupVisibility(document);
    m_manager->ReanchorPopups(document);
}
