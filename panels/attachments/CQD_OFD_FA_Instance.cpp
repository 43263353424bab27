/*
 * Ties the attachment code into the app: it owns the OFD and PDF attachment managers and registers
 * the handlers, the tool and the command set with the app's providers. As a document event handler
 * of both providers it drops a document's temporary copies when that document closes. Its two
 * panel methods pass row changes on to the attachments panel of the active window, if there is
 * one.
 */
#include "panels/attachments/CQD_OFD_FA_Instance.h"

#include "annot/attachments/CQD_FAAnnotToolHandler.h"
#include "annot/attachments/CQD_FAAnnots.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/ToolCommandSets.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "panels/attachments/CQD_FAA_Panel.h"
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"
#include "panels/attachments/CQD_PDF_FileAttachmentMgr.h"

// The PDF manager is given a raw pointer to the OFD manager. Members are initialised in
// declaration order, so m_ofdMgr must be declared before m_pdfMgr, which also makes it outlive
// m_pdfMgr.
CQD_OFD_FA_Instance::CQD_OFD_FA_Instance(IQD_App* app)
    : m_app(app),
      m_ofdMgr(std::make_unique<CQD_OFD_FileAttachmentMgr>(app)),
      m_pdfMgr(std::make_unique<CQD_PDF_FileAttachmentMgr>(m_ofdMgr.get())) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    if (IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr) {
        provider->SetAttachmentModule(m_ofdMgr.get());
        provider->RegisterDocEventHandler(this);
        // The annotation module comes earlier in the start-up order; its
        // manager owns the handlers, the provider the tool.
        if (IQD_AnnotHandlerMgr* annots = provider->GetAnnotModule()) {
            annots->RegisterHandler(new CQD_FAAnnotHandler(app));
            annots->RegisterHandler(new CQD_CoverBoxAnnotHandler(app));
        }
        provider->RegisterToolHandler(new CQD_FAAnnotToolHandler(app));
    }
    if (IQD_PDF_Provider* pdf = providers ? providers->GetPDFProvider() : nullptr) pdf->RegisterDocEventHandler(this);
    RegisterCommandSet(FileAttachmentCommandSet());
}

CQD_OFD_FA_Instance::~CQD_OFD_FA_Instance() {
    UnregisterCommandSet(GetName());
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    if (IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr) {
        // The provider holds a raw pointer to the manager, which is destroyed right after this
        // body, so it is cleared here. The comparison leaves another manager alone if one has been
        // set since.
        if (provider->GetAttachmentModule() == m_ofdMgr.get()) provider->SetAttachmentModule(nullptr);
    }
}

QString CQD_OFD_FA_Instance::GetName() { return QStringLiteral("OFD_FileAttachment"); }

// The document and its model must still be alive here, because the source name and both keys are
// read from them. The PDF key is built by the same DocumentKey call the panel uses when opening,
// so the two match.
void CQD_OFD_FA_Instance::OnDocumentClosed(IQD_Base_Document* document) {
    if (!document) return;
    // A document opened from an attachment may be opened again.
    m_ofdMgr->ForgetOpenedDocument(document->GetSourceFileName());
    // The copies of this document's attachments are not left in the clear.
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    if (XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr)
        m_ofdMgr->ReleaseDocumentCopies(model->GetDocumentKey());
    // The copies of a PDF document's embedded files go with it too.
    if (dynamic_cast<IQD_PDF_Document*>(document))
        m_pdfMgr->ReleaseDocumentCopies(CQD_PDF_FileAttachmentMgr::DocumentKey(document));
}

// Adds a row only; the entry must already be in the model. A negative row appends.
void CQD_OFD_FA_Instance::ShowAttachmentInPanelAt(XK::CAttachment* entry, int row) {
    if (CQD_OFD_FAA_PanelWidget* panel = FindAttachmentPanel(m_app)) panel->InsertAttachmentRow(entry, row);
}

void CQD_OFD_FA_Instance::RemoveAttachmentFromPanel(uint32_t attachmentId) {
    if (CQD_OFD_FAA_PanelWidget* panel = FindAttachmentPanel(m_app)) panel->RemoveAttachmentRow(attachmentId);
}
