// The document of an open OPG file: the package (OpgPackage.h) and every
// component that loads as an OFD package (its first document) or a PDF
// file, presented one after another as one run of pages. Read-only: it is
// never saved or modified and has no permissions of its own.
//
// Component bytes: a stored component is read in place through its entry
// stream over the package; a deflated one was copied once into memory by
// the reader. The streams stay open while the document lives, since the
// parsers read pages lazily. PDF components open without a password loop:
// an encrypted one opens only with an empty user password.
//
// GUI thread only. The window owns the document. Destruction: the PDF
// documents and the OFD parsers first, then the seal proxy they were
// given, then the component streams and the package.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "docview/IQD_Base_Document.h"
#include "docview/opg/IQD_OPG_Document.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/OpgPackage.h"

class CQD_OPG_ChildFrame;
namespace XK {
class CDocument;
class CParser;
class IESealProxy;
class PdfDocument;
}  // namespace XK

// One loaded component document.
struct OpgDocumentEntry {
    std::wstring title;  // the component's "Title"; empty when absent
    bool isOfd = false;
    XK::CDocument* ofdDocument = nullptr;  // owned by its parser
    XK::PdfDocument* pdfDocument = nullptr;
    int firstPage = 0;  // in the run of pages
    int pageCount = 0;  // at least 1
    int sectionIndex = 0;
    int componentIndex = 0;

    void* Document() const;
};

class CQD_OPG_Document final : public IQD_Base_Document, public IQD_OPG_Document {
public:
    // sealProxy, when given, is taken over instead of the application's
    // proxy (IQD_App::CreateSealProxy).
    explicit CQD_OPG_Document(IQD_App* app, XK::IESealProxy* sealProxy = nullptr);
    ~CQD_OPG_Document() override;
    CQD_OPG_Document(const CQD_OPG_Document&) = delete;
    CQD_OPG_Document& operator=(const CQD_OPG_Document&) = delete;

    // Opens the package and loads its components; true when at least one
    // loaded. A document opens once: a second call answers false.
    bool Open(const QString& path);
    const OpgDocumentEntry* GetEntry(int entryIndex) const;
    // The entry whose pages hold the run index; null when none does.
    const OpgDocumentEntry* EntryForPage(int pageIndex) const;
    bool IsOfdPage(int pageIndex) const;
    void SetChildFrame(CQD_OPG_ChildFrame* frame) { m_frame = frame; }
    CQD_OPG_ChildFrame* GetChildFrame() const { return m_frame; }

    // IQD_Base_Document
    IQD_App* GetApp() override { return m_app; }
    QString GetFilePath() override { return {}; }
    void SetFilePath(const QString& /*path*/) override {}
    bool IsOfdDocument() override { return false; }
    int GetDocType() override { return 4; }
    QString GetSourceFileName() override { return m_path; }
    bool Save(QString& /*chosenPath*/) override { return false; }
    bool SaveAs(const QString& /*path*/) override { return false; }
    bool SaveToBuffer(QByteArray& /*buffer*/) override { return false; }
    void SetModified(bool /*modified*/) override {}
    bool IsModified() override { return false; }
    void ClearModified() override {}
    bool IsUntitled() override { return false; }
    int GetPageCount() override { return m_pageCount; }
    void RefreshPages() override {}
    void RestrictPermissions(uint32_t /*permissions*/) override {}
    uint32_t GetPermissions() override { return 0; }
    bool HasPermission(uint32_t /*bits*/) override { return false; }
    int GetPrintCopies() override { return -1; }
    bool IsContentChanged() override { return false; }
    void SetContentChanged(bool /*changed*/) override {}
    // The merged view's engine marked dirty and the view repainted; nothing
    // in list mode.
    void UpdateView(bool refresh) override;
    IQD_PageView* GetCurrentPageView() override;
    IQD_PageView* GetPageView(int pageIndex) override;

    // IQD_OPG_Document
    bool IsOfdDocument(int entryIndex) override;
    int GetDocumentCount() override { return static_cast<int>(m_entries.size()); }
    void* GetDocument(int entryIndex) override;
    void* GetDocumentForPage(int pageIndex) override;
    bool IsListMode() override;
    int GetSignatureCount() override;
    XK::OpgSignature* LoadSignature(int index) override;
    int VerifySignature(XK::OpgSignature* record, const XK::OpgVerifyOptions* options) override;
    XK::OpgPackage* GetPackage() override { return m_package.get(); }

private:
    void LoadComponent(int section, int component);
    bool LoadOfd(const XK::CStreamRef& stream, OpgDocumentEntry& entry);
    bool LoadPdf(const XK::CStreamRef& stream, OpgDocumentEntry& entry);
    void Release();

    IQD_App* m_app;
    CQD_OPG_ChildFrame* m_frame = nullptr;
    QString m_path;
    bool m_opened = false;
    XK::OpgPackagePtr m_package;
    std::vector<XK::CStreamRef> m_componentStreams;
    std::vector<std::unique_ptr<XK::CParser>> m_ofdParsers;
    std::vector<std::unique_ptr<XK::PdfDocument>> m_pdfDocuments;
    std::unique_ptr<XK::IESealProxy> m_sealProxy;
    std::vector<OpgDocumentEntry> m_entries;
    int m_pageCount = 0;
};
