/*
 * Gives print jobs one view of an OFD or PDF document, taken from an open window or read from a
 * file: print rights, page count, page sizes in points and page handles. AttachDocument and
 * OpenFile store the model, set the rights and take the page count, and must come before any page
 * is asked for. A refusal is kept in m_result, where LimitJobToDocument finds it before it caps
 * the copies. OFD pages stay with their document under a use count, while PDF pages are loaded on
 * demand into a cache guarded by a mutex.
 */
#include "print/CQD_PrintDocControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QFile>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/OpenedPackage.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"
#include "print/PrintJobSettings.h"

namespace {

QString ParseErrorText() { return QCoreApplication::translate("CQD_PrintDocControl", "文档解析错误"); }

// The longest page side a job lays out, in points: 200 inches, the
// largest page PDF knows. A larger page box prints as that size, its sides
// in proportion, so that the job's pixel sizes and tile counts stay within
// range; a side that is not a finite positive number gives no size.
constexpr float kMaxPageSidePoints = 14400.0f;

bool BoundPageSize(float& width, float& height) {
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0)) return false;
    // Taken before either side changes, so both shrink by the same factor: 28800 x 7200 becomes
    // 14400 x 3600.
    const float longer = std::max(width, height);
    if (longer > kMaxPageSidePoints) {
        width = width / longer * kMaxPageSidePoints;
        height = height / longer * kMaxPageSidePoints;
    }
    return true;
}

// The PDF print permission (bit 3 of P, value 4).
constexpr uint32_t kPdfPrintBit = 4;

// Brings negative and large angles into 0 to 3: -90 gives -1 and then 3, 450 gives 5 and then 1.
// Anything short of a full quarter turn is dropped, so 45 gives 0.
int QuarterTurns(int degrees) { return ((degrees / 90) % 4 + 4) % 4; }

}  // namespace

// ---- page handles -----------------------------------------------------------

PrintDocPage::PrintDocPage(int index, XK::CPage* ofdPage) : m_index(index), m_ofdPage(ofdPage) {
    // Paired with ReleaseUse in the destructor, so an OFD page is marked as in use for as long as
    // its handle lives. A PDF page is held by its shared pointer instead.
    if (m_ofdPage) m_ofdPage->AddUse();
}

PrintDocPage::PrintDocPage(int index, std::shared_ptr<XK::PdfPage> pdfPage)
    : m_index(index), m_pdfPage(std::move(pdfPage)) {}

PrintDocPage::~PrintDocPage() {
    if (m_ofdPage) m_ofdPage->ReleaseUse();
}

// ---- the base -----------------------------------------------------------------

int CQD_PrintDocControl::GetCurrentPageIndex() {
    // The page comes from the application's active document, not from the one held here; -1 means
    // there is no such document or view.
    IQD_Base_Document* active = m_app ? m_app->GetActiveDocument() : nullptr;
    IQD_PageView* view = active ? active->GetCurrentPageView() : nullptr;
    return view ? view->GetPageIndex() : -1;
}

int CQD_PrintDocControl::ClampCopies(int requested) const {
    const int copies = std::max(1, requested);
    // With a limit of 5, a request for 8 gives 5 and one for 0 gives 1. A limit of -1 sets no cap;
    // a limit of 0 sets none either, but SetPrintRights has then already forbidden printing.
    return m_copiesLimit > 0 ? std::min(copies, m_copiesLimit) : copies;
}

float CQD_PrintDocControl::GetPageWidth(int index) {
    float width = 0, height = 0;
    // Both sides are fetched even for one, since the bound depends on the longer side and a bad
    // height also voids the width. 0 stands for "no size".
    return IsPageIndex(index) && PageSize(index, width, height) && BoundPageSize(width, height) ? width : 0.0f;
}

float CQD_PrintDocControl::GetPageHeight(int index) {
    float width = 0, height = 0;
    return IsPageIndex(index) && PageSize(index, width, height) && BoundPageSize(width, height) ? height : 0.0f;
}

bool CQD_PrintDocControl::TakePageCount(int pageCount) {
    m_pageCount = pageCount;
    // A count of zero or less tells the user and refuses the document. OFD's OpenFile sets the
    // count itself and so skips this message.
    if (m_pageCount > 0) return true;
    ShowMessageBox(nullptr, ParseErrorText(), kIconInformation);
    return Refuse(PrintDocResult::kNoPages);
}

bool CQD_PrintDocControl::Refuse(PrintDocResult result) {
    m_result = result;
    return false;
}

void CQD_PrintDocControl::SetPrintRights(bool granted, int copiesLimit) {
    // Any negative limit becomes -1, no limit, while 0 copies means no printing even when the
    // right is granted. A denial only marks m_result, so a document can open successfully and
    // still be turned away by LimitJobToDocument.
    m_copiesLimit = copiesLimit < 0 ? -1 : copiesLimit;
    m_printable = granted && m_copiesLimit != 0;
    if (!m_printable) m_result = PrintDocResult::kNotPrintable;
}

float CQD_PrintDocControl::MillimetresToPoints(float mm) const {
    // Without an application the factor is 72 points to 25.4 mm, so 210 mm gives about 595.3.
    return m_app ? m_app->ConvertUnit(mm, kUnitMillimetre, kUnitPoint) : mm * 72.0f / 25.4f;
}

PrintDocResult LimitJobToDocument(const CQD_PrintDocControl& document, PrintJobSettings& settings) {
    // Rights are checked before the result of opening, and the settings are changed only when both
    // allow the job.
    if (!document.IsPrintable()) return PrintDocResult::kNotPrintable;
    if (document.GetResult() != PrintDocResult::kOk) return document.GetResult();
    settings.copies = document.ClampCopies(settings.copies);
    return PrintDocResult::kOk;
}

std::unique_ptr<CQD_PrintDocControl> CreatePrintDocControl(IQD_App* app, bool isOfd) {
    if (isOfd) return std::make_unique<COFD_PrintDocControl>(app);
    return std::make_unique<CPDF_PrintDocControl>(app);
}

std::unique_ptr<CQD_PrintDocControl> CreatePrintDocControlForFile(IQD_App* app, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    // The content decides, not the file's extension: "PK" starts a ZIP package and is taken as
    // OFD. The mark must be at the very start; shorter or other files give null.
    const QByteArray head = file.read(4);
    if (head.startsWith("PK")) return CreatePrintDocControl(app, true);
    if (head.startsWith("%PDF")) return CreatePrintDocControl(app, false);
    return nullptr;
}

// ---- OFD ------------------------------------------------------------------------

COFD_PrintDocControl::COFD_PrintDocControl(IQD_App* app) : CQD_PrintDocControl(app) {}

COFD_PrintDocControl::~COFD_PrintDocControl() {
    // The bare document pointer is dropped first, then the parser, and the seal proxy it was
    // opened with last.
    m_document = nullptr;
    m_parser.reset();
    m_fileStream.Reset();
    m_sealProxy.reset();
}

bool COFD_PrintDocControl::AttachDocument(IQD_Base_Document* document) {
    // The cast also gives null for a null document, so that and a document of another kind are
    // both refused as kNoDocument.
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    XK::CDocument* sdk = ofd ? ofd->GetSdkDocument() : nullptr;
    if (!sdk) return Refuse(PrintDocResult::kNoDocument);
    m_document = sdk;
    // The window's rights: those of the Permissions part, narrowed by an
    // envelope's and by what the window restricted.
    SetPrintRights(document->HasPermission(kPermissionPrint), document->GetPrintCopies());
    return TakePageCount(sdk->GetPageCount());
}

bool COFD_PrintDocControl::OpenFile(const QString& path) {
    OpenedPackage opened;
    std::unique_ptr<XK::IESealProxy> proxy = App() ? App()->CreateSealProxy() : nullptr;
    const PackageOpenResult result = OpenPackageFile(path, std::move(proxy), opened);
    switch (result) {
    case PackageOpenResult::kOpened:
        break;
    case PackageOpenResult::kProtected:
        return Refuse(PrintDocResult::kNeedsPassword);
    case PackageOpenResult::kOutsidePeriod:
        return Refuse(PrintDocResult::kOutsidePeriod);
    case PackageOpenResult::kNoDocument:
        return Refuse(PrintDocResult::kNoDocument);
    default:
        return Refuse(PrintDocResult::kCannotOpen);
    }
    // Document, parser and seal proxy leave the local result together, so that what the pointer
    // relies on outlives this call.
    m_document = std::exchange(opened.document, nullptr);
    m_parser = std::move(opened.parser);
    m_sealProxy = std::move(opened.sealProxy);
    m_pageCount = m_document->GetPageCount();
    SetPrintRights((opened.permissions.bits & kPermissionPrint) != 0, opened.permissions.printCopies);
    // A package of no pages opens (the job has nothing to print).
    return true;
}

XK::CPage* COFD_PrintDocControl::PageAt(int index) const {
    return m_document && IsPageIndex(index) ? m_document->GetPage(index) : nullptr;
}

PrintPageHandle COFD_PrintDocControl::GetPage(int index) {
    XK::CPage* page = PageAt(index);
    // A new handle is made at each call. It carries its own use of the page, which is why
    // ReleasePage has nothing to do for OFD.
    return page ? std::make_shared<PrintDocPage>(index, page) : PrintPageHandle();
}

void COFD_PrintDocControl::ReleasePage(int /*index*/) {}

// The visible box is in millimetres and unrotated. A 210 x 297 page turned by 90 degrees is
// reported as 297 x 210, converted to points.
bool COFD_PrintDocControl::PageSize(int index, float& width, float& height) {
    XK::CPage* page = PageAt(index);
    if (!page) return false;
    XK::CFX_RectF box;
    page->GetVisibleBox(box);
    width = MillimetresToPoints(box.width);
    height = MillimetresToPoints(box.height);
    // The page's own rotation, as the views show it.
    if (QuarterTurns(page->GetRotate()) % 2 != 0) std::swap(width, height);
    return true;
}

int COFD_PrintDocControl::GetPageQuarterTurns(int index) {
    XK::CPage* page = PageAt(index);
    return page ? QuarterTurns(page->GetRotate()) : 0;
}

// ---- PDF -------------------------------------------------------------------------

CPDF_PrintDocControl::CPDF_PrintDocControl(IQD_App* app) : CQD_PrintDocControl(app) {}

CPDF_PrintDocControl::~CPDF_PrintDocControl() {
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // Cached pages are let go before the document they were loaded from.
        m_pageCache.clear();
    }
    m_document = nullptr;
    m_ownDocument.reset();
}

bool CPDF_PrintDocControl::TakeDocument(XK::PdfDocument* document) {
    m_document = document;
    // The permission word has a print bit but no number of copies, so -1 leaves the copies
    // unlimited.
    SetPrintRights((document->GetPermissionWord() & kPdfPrintBit) != 0, -1);
    return TakePageCount(document->GetPageCount());
}

bool CPDF_PrintDocControl::AttachDocument(IQD_Base_Document* document) {
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    XK::PdfDocument* own = pdf ? pdf->GetPdfDocument() : nullptr;
    return own ? TakeDocument(own) : Refuse(PrintDocResult::kNoDocument);
}

bool CPDF_PrintDocControl::OpenFile(const QString& path) {
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(path.toStdWString(), 1));
    std::unique_ptr<XK::PdfDocument> document = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    if (!document) return Refuse(PrintDocResult::kCannotOpen);
    // Nobody can be asked for a password here.
    if (document->IsLocked()) return Refuse(PrintDocResult::kNeedsPassword);
    // Ownership moves to the member before TakeDocument stores the bare pointer. With an attached
    // window document m_ownDocument stays empty and the window remains the owner.
    m_ownDocument = std::move(document);
    return TakeDocument(m_ownDocument.get());
}

PrintPageHandle CPDF_PrintDocControl::GetPage(int index) {
    if (!m_document || !IsPageIndex(index)) return {};
    // The lock also covers loading and parsing, so two threads that want the same page parse it
    // once and the second gets the cached handle.
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    auto found = m_pageCache.find(index);
    if (found != m_pageCache.end()) return found->second;
    std::shared_ptr<XK::PdfPage> page(m_document->LoadPage(index));
    // A failed load is not cached, so the next call tries again.
    if (!page) return {};
    page->Parse();
    PrintPageHandle handle = std::make_shared<PrintDocPage>(index, std::move(page));
    m_pageCache.emplace(index, handle);
    return handle;
}

void CPDF_PrintDocControl::ReleasePage(int index) {
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    // Only the cache's share is dropped: a handle still held elsewhere keeps its page, and the
    // next GetPage loads a new one. An index that is not cached changes nothing.
    m_pageCache.erase(index);
}

bool CPDF_PrintDocControl::PageSize(int index, float& width, float& height) {
    XK::PdfPageGeometry geometry;
    // The size comes from the document's geometry without loading the page, and unlike the OFD
    // version it needs no swap, since the page's rotation is already in it.
    if (!m_document || !m_document->GetPageGeometry(index, geometry)) return false;
    width = geometry.width;
    height = geometry.height;
    return true;
}
