// The printed document as the layout, the engine and the preview see it:
// page count, page sizes, page handles for drawing, the current page, and
// whether (and how often) the document may be printed. COFD_PrintDocControl
// reads an OFD document, CPDF_PrintDocControl a PDF document; each either
// attaches to a document open in a window (which must stay open while the
// access lives) or opens a file itself (silent printing of a file that is
// not open).
//
// Sizes come from the page tree, never from a loaded page, so they are
// there for every page whatever was drawn or released. A page handle for
// drawing is counted: the slot or drawing that holds one keeps its page,
// even after ReleasePage dropped the access's own reference.
//
// GUI thread, except GetPage, the page handles and the sizes, which the
// print thread uses while the GUI thread leaves the access alone.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include <QString>

#include "ofd/package/IESealProxy.h"
#include "ofd/package/IFileStream.h"

class IQD_App;
class IQD_Base_Document;

namespace XK {
class CDocument;
class CPage;
class CParser;
class PdfDocument;
class PdfPage;
}  // namespace XK

// Why a document gives no print job.
enum class PrintDocResult {
    kOk = 0,
    kNoDocument,      // nothing attached, or the file has no document
    kCannotOpen,      // the file is not a package or PDF that opens
    kNeedsPassword,   // protected (password or certificate): the caller cannot ask here
    kOutsidePeriod,   // outside the document's validity period
    kNoPages,         // "文档解析错误"
    kNotPrintable,    // the permissions forbid printing, or allow 0 copies
};

// One page handed out for drawing: an OFD page of the document (a use of
// it is held, so its content is never freed under the drawing) or a loaded
// and parsed PDF page, which lives as long as a handle does.
class PrintDocPage {
public:
    PrintDocPage(int index, XK::CPage* ofdPage);
    PrintDocPage(int index, std::shared_ptr<XK::PdfPage> pdfPage);
    ~PrintDocPage();
    PrintDocPage(const PrintDocPage&) = delete;
    PrintDocPage& operator=(const PrintDocPage&) = delete;

    int GetIndex() const { return m_index; }
    XK::CPage* GetOfdPage() const { return m_ofdPage; }
    XK::PdfPage* GetPdfPage() const { return m_pdfPage.get(); }

private:
    int m_index;
    XK::CPage* m_ofdPage = nullptr;
    std::shared_ptr<XK::PdfPage> m_pdfPage;
};
using PrintPageHandle = std::shared_ptr<PrintDocPage>;

class CQD_PrintDocControl {
public:
    explicit CQD_PrintDocControl(IQD_App* app) : m_app(app) {}
    virtual ~CQD_PrintDocControl() = default;
    CQD_PrintDocControl(const CQD_PrintDocControl&) = delete;
    CQD_PrintDocControl& operator=(const CQD_PrintDocControl&) = delete;

    // The window's document; false (with GetResult saying why) for none,
    // one of the other kind or one without pages ("文档解析错误" is shown).
    virtual bool AttachDocument(IQD_Base_Document* /*document*/) { return true; }
    // Opens the file itself; false, without a message, when it cannot be
    // opened or needs a password or certificate (GetResult says which). A
    // PDF without pages shows "文档解析错误".
    virtual bool OpenFile(const QString& /*path*/) { return true; }
    // The page for drawing; none for -1 (a blank filler) or out of range.
    virtual PrintPageHandle GetPage(int index) = 0;
    // Drops the access's own reference to a loaded page.
    virtual void ReleasePage(int index) = 0;
    // The page as printed, in points, its own rotation applied, the longer
    // side at most 14400 (a larger page in proportion); 0 for -1, out of
    // range, or a page without a finite positive size.
    virtual float GetPageWidth(int index);
    virtual float GetPageHeight(int index);
    // The active document's current page; -1 without one.
    virtual int GetCurrentPageIndex();
    virtual bool IsOfdDocument() { return false; }
    // The page's own rotation in quarter turns clockwise (0 to 3), which
    // drawing adds to the slot's; the PDF sizes already show it, so 0.
    virtual int GetPageQuarterTurns(int /*index*/) { return 0; }

    int GetPageCount() const { return m_pageCount; }
    bool IsPrintable() const { return m_printable; }
    // The copies the document allows; -1 for no limit.
    int GetCopiesLimit() const { return m_copiesLimit; }
    // requested within the document's limit (at least 1).
    int ClampCopies(int requested) const;
    PrintDocResult GetResult() const { return m_result; }
    QString GetFilePath() const { return m_filePath; }
    void SetFilePath(const QString& path) { m_filePath = path; }

protected:
    IQD_App* App() const { return m_app; }
    // The size of page index (within the page count) in points, as
    // GetPageWidth and GetPageHeight answer it; false when it has none.
    virtual bool PageSize(int index, float& width, float& height) = 0;
    // Takes the page count of a document attached or opened; with no page
    // it shows "文档解析错误" (no parent, information icon), the result
    // says so and the answer is false.
    bool TakePageCount(int pageCount);
    // Records why the document gives no job; false, for the caller to answer.
    bool Refuse(PrintDocResult result);
    bool IsPageIndex(int index) const { return index >= 0 && index < m_pageCount; }
    // Sets printable and the copy limit by the rule: printable when granted
    // and the limit is not 0.
    void SetPrintRights(bool granted, int copiesLimit);
    float MillimetresToPoints(float mm) const;

    int m_copiesLimit = -1;
    int m_pageCount = -1;
    bool m_printable = true;
    PrintDocResult m_result = PrintDocResult::kOk;

private:
    IQD_App* m_app;
    QString m_filePath;
};

class COFD_PrintDocControl : public CQD_PrintDocControl {
public:
    explicit COFD_PrintDocControl(IQD_App* app);
    ~COFD_PrintDocControl() override;

    bool AttachDocument(IQD_Base_Document* document) override;
    bool OpenFile(const QString& path) override;
    PrintPageHandle GetPage(int index) override;
    void ReleasePage(int index) override;
    bool IsOfdDocument() override { return true; }
    int GetPageQuarterTurns(int index) override;

    XK::CDocument* GetDocument() const { return m_document; }

protected:
    bool PageSize(int index, float& width, float& height) override;

private:
    XK::CPage* PageAt(int index) const;

    XK::CDocument* m_document = nullptr;
    // A file opened here: the parser holds the proxy and reads the stream,
    // so they go after it.
    std::unique_ptr<XK::IESealProxy> m_sealProxy;
    XK::CStreamRef m_fileStream;
    std::unique_ptr<XK::CParser> m_parser;
};

class CPDF_PrintDocControl : public CQD_PrintDocControl {
public:
    explicit CPDF_PrintDocControl(IQD_App* app);
    ~CPDF_PrintDocControl() override;

    bool AttachDocument(IQD_Base_Document* document) override;
    bool OpenFile(const QString& path) override;
    PrintPageHandle GetPage(int index) override;
    void ReleasePage(int index) override;

    XK::PdfDocument* GetDocument() const { return m_document; }

protected:
    bool PageSize(int index, float& width, float& height) override;

private:
    bool TakeDocument(XK::PdfDocument* document);

    XK::PdfDocument* m_document = nullptr;
    std::unique_ptr<XK::PdfDocument> m_ownDocument;  // a file opened here
    std::mutex m_cacheMutex;
    std::map<int, PrintPageHandle> m_pageCache;
};

// Fits a job being built to what its document allows: no job (the
// access's result, kNotPrintable for a document that may not be printed or
// allows no copy) or the job's copies cut down to the document's limit.
// Every way of building a job (dialog, silent, command line) calls it, so
// the limit holds whatever asked for more.
struct PrintJobSettings;
PrintDocResult LimitJobToDocument(const CQD_PrintDocControl& document, PrintJobSettings& settings);

// A new access for the kind: OFD when isOfd, else PDF. The caller owns it.
std::unique_ptr<CQD_PrintDocControl> CreatePrintDocControl(IQD_App* app, bool isOfd);
// The access for a file, its kind told by its first bytes ("PK" an OFD
// package, "%PDF" a PDF file) whatever its suffix says; none for a file
// that cannot be read or is neither.
std::unique_ptr<CQD_PrintDocControl> CreatePrintDocControlForFile(IQD_App* app, const QString& path);
