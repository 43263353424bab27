/*
 * Opens an OPG package, recognises each component by its first bytes and strings the loadable ones
 * into one page numbering. Open walks sections and components, LoadComponent picks the OFD or PDF
 * loader, and the lookups then map an entry or page index back to its document. Entries hold bare
 * pointers into the parser and PDF lists, so these must be kept and cleared together. Page view
 * calls go through the child frame and answer only while it shows the merged view.
 */
#include "docview/opg/CQD_OPG_Document.h"

#include <cstring>

#include "app/IQD_App.h"
#include "app/helpers/AppLog.h"
#include "docview/opg/CQD_OPG_ChildFrame.h"
#include "docview/opg/CQD_OPG_DisplayView.h"
#include "docview/opg/CQD_OPG_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/IESealProxy.h"
#include "ofd/pdfext/PdfDocument.h"

// The result is untyped, so a caller must check isOfd before casting it.
void* OpgDocumentEntry::Document() const {
    return isOfd ? static_cast<void*>(ofdDocument) : static_cast<void*>(pdfDocument);
}

CQD_OPG_Document::CQD_OPG_Document(IQD_App* app, XK::IESealProxy* sealProxy)
    : m_app(app), m_sealProxy(sealProxy) {
    // With neither a given proxy nor an application, the proxy stays null, and that is what the
    // OFD parsers receive.
    if (!m_sealProxy && app) m_sealProxy = app->CreateSealProxy();
}

CQD_OPG_Document::~CQD_OPG_Document() { Release(); }

void CQD_OPG_Document::Release() {
    // The parsers hold the seal proxy and read the component streams: they
    // go first.
    m_entries.clear();
    m_pdfDocuments.clear();
    m_ofdParsers.clear();
    m_sealProxy.reset();
    m_componentStreams.clear();
    m_package.reset();
}

bool CQD_OPG_Document::Open(const QString& path) {
    if (m_opened) return false;
    // Set before anything can fail, so a failed attempt also uses up the document's only opening.
    m_opened = true;
    m_path = path;
    XK::IFileStream* file = XK::OpenFileStream(path.toStdWString(), XK::kFileReadOnly);
    if (!file) return false;
    m_package = XK::OpgOpenPackage(file);
    if (!m_package) {
        const std::string& message = XK::OpgLastOpenMessage();
        if (!message.empty()) WriteLog(message, QStringLiteral("OFD_General"));
        return false;
    }
    m_pageCount = 0;
    for (int s = 0; s < XK::OpgGetSectionCount(m_package.get()); ++s) {
        std::shared_ptr<XK::opgsection> section = XK::OpgGetSection(m_package.get(), s);
        if (!section) continue;
        // A component that fails to load is skipped without stopping the rest. Entry indices can
        // therefore differ from component indices: if component 1 of three fails, entries 0 and 1
        // carry component indices 0 and 2.
        for (int c = 0; c < XK::OpgGetComponentCount(m_package.get(), section.get()); ++c) LoadComponent(s, c);
    }
    return !m_entries.empty();
}

void CQD_OPG_Document::LoadComponent(int s, int c) {
    std::shared_ptr<XK::opgsection> section = XK::OpgGetSection(m_package.get(), s);
    XK::XmlNodePtr element = XK::OpgGetComponent(m_package.get(), section.get(), c);
    XK::CStreamRef stream = XK::OpgOpenComponent(m_package.get(), section.get(), c);
    if (!element || !stream) return;
    char head[4] = {};
    size_t got = 0;
    if (!stream->ReadBlock(head, 0, sizeof head, &got)) return;
    OpgDocumentEntry entry;
    XK::XmlGetAttribute(element, "Title", entry.title);
    entry.sectionIndex = s;
    entry.componentIndex = c;
    // The running total before this component is added. Components of 3 and 5 pages start at 0 and
    // 3, giving a total of 8.
    entry.firstPage = m_pageCount;
    bool loaded = false;
    // A stream may be shorter than four bytes, so the count read is checked before each
    // comparison. "PK" opens a ZIP archive, the container of an OFD package; a component with
    // neither mark is left out.
    if (got >= 2 && std::memcmp(head, "PK", 2) == 0) {
        loaded = LoadOfd(stream, entry);
    } else if (got >= 4 && std::memcmp(head, "%PDF", 4) == 0) {
        loaded = LoadPdf(stream, entry);
    }
    if (!loaded) return;
    // Kept only after a successful load; the lists change together from here, so a failed
    // component leaves no entry and no gap in the page numbering.
    m_componentStreams.push_back(std::move(stream));
    m_pageCount += entry.pageCount;
    m_entries.push_back(std::move(entry));
}

bool CQD_OPG_Document::LoadOfd(const XK::CStreamRef& stream, OpgDocumentEntry& entry) {
    // The parser gets a stream reference of its own, while the caller keeps the one it later
    // stores.
    std::unique_ptr<XK::CParser> parser(
        XK::CreateParserFromStream(XK::CStreamRef::Share(stream.Get()).Detach(), m_sealProxy.get()));
    if (!parser || parser->GetDocumentCount() < 1) return false;
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    if (!document || document->GetPageCount() <= 0) return false;
    entry.isOfd = true;
    entry.ofdDocument = document;
    entry.pageCount = document->GetPageCount();
    // Stored last, so each earlier return destroys the parser with its document. Moving the owning
    // pointer does not move the parser, and the document pointer in the entry stays valid.
    m_ofdParsers.push_back(std::move(parser));
    return true;
}

bool CQD_OPG_Document::LoadPdf(const XK::CStreamRef& stream, OpgDocumentEntry& entry) {
    std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
    if (!document) return false;
    // Components open only on the user's action, without a password prompt.
    if (document->IsLocked() && !document->Unlock(std::string())) return false;
    // Documents without pages are refused, which keeps each entry's page range non-empty.
    if (document->GetPageCount() <= 0) return false;
    entry.isOfd = false;
    entry.pdfDocument = document.get();
    entry.pageCount = document->GetPageCount();
    m_pdfDocuments.push_back(std::move(document));
    return true;
}

const OpgDocumentEntry* CQD_OPG_Document::GetEntry(int entryIndex) const {
    if (entryIndex < 0 || entryIndex >= static_cast<int>(m_entries.size())) return nullptr;
    // The pointer leads into the entry vector, which grows only during Open and is emptied on
    // destruction.
    return &m_entries[static_cast<size_t>(entryIndex)];
}

const OpgDocumentEntry* CQD_OPG_Document::EntryForPage(int pageIndex) const {
    for (const OpgDocumentEntry& entry : m_entries) {
        // The end of the range is exclusive. With entries of 3 and 5 pages, index 3 fails the
        // first test (3 < 3) and lands in the second entry; -1 and 8 match none.
        if (pageIndex >= entry.firstPage && pageIndex < entry.firstPage + entry.pageCount) return &entry;
    }
    return nullptr;
}

bool CQD_OPG_Document::IsOfdPage(int pageIndex) const {
    const OpgDocumentEntry* entry = EntryForPage(pageIndex);
    // False also covers an index outside the run, so it does not by itself mean a PDF page.
    return entry && entry->isOfd;
}

bool CQD_OPG_Document::IsOfdDocument(int entryIndex) {
    const OpgDocumentEntry* entry = GetEntry(entryIndex);
    return entry && entry->isOfd;
}

void* CQD_OPG_Document::GetDocument(int entryIndex) {
    const OpgDocumentEntry* entry = GetEntry(entryIndex);
    return entry ? entry->Document() : nullptr;
}

void* CQD_OPG_Document::GetDocumentForPage(int pageIndex) {
    const OpgDocumentEntry* entry = EntryForPage(pageIndex);
    return entry ? entry->Document() : nullptr;
}

// A document without a window counts as being in list mode.
bool CQD_OPG_Document::IsListMode() { return !m_frame || m_frame->IsListMode(); }

namespace {

CQD_OPG_DisplayView* MergedViewOf(CQD_OPG_ChildFrame* frame) {
    // Null in list mode even if the merged view was built earlier, and also null before it is
    // first built.
    return frame && !frame->IsListMode() ? frame->GetOPGDisplayView() : nullptr;
}

}  // namespace

IQD_PageView* CQD_OPG_Document::GetPageView(int pageIndex) {
    CQD_OPG_DisplayView* view = MergedViewOf(m_frame);
    return view ? view->GetPageView(pageIndex) : nullptr;
}

IQD_PageView* CQD_OPG_Document::GetCurrentPageView() {
    CQD_OPG_DisplayView* view = MergedViewOf(m_frame);
    return view ? view->GetCurrentPageView() : nullptr;
}

void CQD_OPG_Document::UpdateView(bool refresh) {
    if (CQD_OPG_DisplayView* view = MergedViewOf(m_frame)) view->MarkDirty(refresh);
}

int CQD_OPG_Document::GetSignatureCount() { return XK::OpgGetSignatureCount(m_package.get()); }

XK::OpgSignature* CQD_OPG_Document::LoadSignature(int index) { return XK::OpgLoadSignature(m_package.get(), index); }

int CQD_OPG_Document::VerifySignature(XK::OpgSignature* record, const XK::OpgVerifyOptions* options) {
    // Null options stand for default-constructed ones.
    return XK::OpgVerifySignature(m_package.get(), record, options ? *options : XK::OpgVerifyOptions());
}
