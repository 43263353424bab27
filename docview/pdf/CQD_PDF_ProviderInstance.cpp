/*
 * Announces the PDF provider to the application, holds its tools and passes document events on to
 * the registered handlers. Construction publishes the provider first, then makes and registers the
 * file-type controller, then files the hand tool. The four broadcasts share one loop over the
 * handler list; only the closing one goes on to the tools.
 */
#include "docview/pdf/CQD_PDF_ProviderInstance.h"

#include <algorithm>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/pdf/CQD_PDF_FileTypeControl.h"
#include "docview/pdf/CQD_PDF_HandToolHandler.h"

CQD_PDF_ProviderInstance::CQD_PDF_ProviderInstance(IQD_App* app) : m_app(app) {
    if (IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr) providers->SetPDFProvider(this);
    m_control = std::make_unique<CQD_PDF_FileTypeControl>(m_app, nullptr);
    if (m_app) m_app->RegisterFileTypeControl(m_control.get());
    RegisterToolHandler(new CQD_PDF_HandToolHandler(m_app));
}

CQD_PDF_ProviderInstance::~CQD_PDF_ProviderInstance() {
    // The tools go first, before the provider manager is told to drop this provider.
    m_tools.Clear();
    m_handlers.clear();
    if (IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr) {
        // Another provider may have been set since; only this one's own entry is taken back.
        if (providers->GetPDFProvider() == this) providers->SetPDFProvider(nullptr);
    }
}

void CQD_PDF_ProviderInstance::RegisterDocEventHandler(IQD_PDF_DocEventHandler* handler) {
    if (!handler || std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end()) return;
    m_handlers.push_back(handler);
}

template <typename Event>
void CQD_PDF_ProviderInstance::Broadcast(Event event, IQD_Base_Document* document) {
    // By index: a handler may register another one while it is told.
    for (size_t i = 0; i < m_handlers.size(); ++i) (m_handlers[i]->*event)(document);
}

void CQD_PDF_ProviderInstance::BroadcastDocumentOpened(IQD_Base_Document* document) {
    Broadcast(&IQD_PDF_DocEventHandler::OnDocumentOpened, document);
}
void CQD_PDF_ProviderInstance::BroadcastDocumentClosed(IQD_Base_Document* document) {
    Broadcast(&IQD_PDF_DocEventHandler::OnDocumentClosed, document);
    // The handlers run first, so the tools forget the document only once each handler has been
    // told.
    m_tools.ForgetDocument(document);
}
void CQD_PDF_ProviderInstance::BroadcastDocumentActivated(IQD_Base_Document* document) {
    Broadcast(&IQD_PDF_DocEventHandler::OnDocumentActivated, document);
}
void CQD_PDF_ProviderInstance::BroadcastDocumentDeactivated(IQD_Base_Document* document) {
    Broadcast(&IQD_PDF_DocEventHandler::OnDocumentDeactivated, document);
}
