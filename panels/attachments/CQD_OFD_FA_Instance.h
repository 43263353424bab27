// The attachments module "OFD_FileAttachment": owns the OFD and PDF
// attachment managers, installs the OFD one in the OFD provider and hears
// when documents close, so that the copies made for a document go with it
// and a document opened from an attachment can be opened again. GUI thread
// only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/IQD_Instance.h"
#include "docview/IQD_OFD_DocEventHandler.h"
#include "docview/pdf/IQD_PDF_Provider.h"

class CQD_OFD_FileAttachmentMgr;
class CQD_PDF_FileAttachmentMgr;
class IQD_App;

namespace XK {
class CAttachment;
}

// One OnDocumentClosed hears both providers: OFD and PDF documents.
class CQD_OFD_FA_Instance : public IQD_Instance, public IQD_OFD_DocEventHandler, public IQD_PDF_DocEventHandler {
public:
    explicit CQD_OFD_FA_Instance(IQD_App* app);
    ~CQD_OFD_FA_Instance() override;
    CQD_OFD_FA_Instance(const CQD_OFD_FA_Instance&) = delete;
    CQD_OFD_FA_Instance& operator=(const CQD_OFD_FA_Instance&) = delete;

    QString GetName() override;
    void OnDocumentClosed(IQD_Base_Document* document) override;

    CQD_OFD_FileAttachmentMgr* GetOfdAttachmentMgr() { return m_ofdMgr.get(); }
    CQD_PDF_FileAttachmentMgr* GetPdfAttachmentMgr() { return m_pdfMgr.get(); }

    // The attachments panel of the active window, when it was made: the
    // entry's row put at row, made current; the row of the ID removed.
    void ShowAttachmentInPanelAt(XK::CAttachment* entry, int row);
    void RemoveAttachmentFromPanel(uint32_t attachmentId);

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_OFD_FileAttachmentMgr> m_ofdMgr;
    // Uses the OFD manager's copies and questions: made after it, gone
    // before it.
    std::unique_ptr<CQD_PDF_FileAttachmentMgr> m_pdfMgr;
};
