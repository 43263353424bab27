/*
 * Writes OFD documents out as text, PDF or page images, and draws single pages to fit a given
 * size. Exports that start from a file path first open it through OpenSource, then hand the model
 * to the same methods that serve an already open document. The export right is checked before any
 * output is written: on the model for exports given an XK::CDocument, on the window's document for
 * those given an IQD_Base_Document. Results travel two ways, a bool and an optional ExportReport
 * that gathers notes, page counts and failed page numbers. Page images from
 * ExportDocumentPageImages are drawn by several threads that share one page counter, and the
 * report is filled in only after they have been joined.
 */
#include "app/CQD_OFD_ExportMgr.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <QDir>

#include "app/BitmapWriter.h"
#include "app/CConvert2Img.h"
#include "app/CQD_SealProxy.h"
#include "app/ExportNaming.h"
#include "app/IPageTextSource.h"
#include "app/OfdPageTextSource.h"
#include "app/SafeFileWriter.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/OpenedPackage.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"

namespace {

// The report is optional throughout, so callers pass it here without testing it for null.
void Note(ExportReport* report, const QString& text) {
    if (report) report->notes.append(text);
}

// Opens the source as the window's open would (OpenPackageFile), then
// checks the export right.
bool OpenSource(const QString& source, bool withSealProxy, OpenedPackage& opened, ExportReport* report) {
    std::unique_ptr<XK::IESealProxy> proxy;
    if (withSealProxy) proxy.reset(CreateSealProxy());
    QStringList notes;
    const PackageOpenResult result = OpenPackageFile(source, std::move(proxy), opened, &notes);
    // Notes are handed over before the result is looked at, so a failed open still tells the
    // caller why.
    if (report) report->notes.append(notes);
    if (result != PackageOpenResult::kOpened) return false;
    // On this refusal the package has already been opened into the caller's object; only the
    // return value says that it may not be exported.
    if (!(opened.permissions.bits & kPermissionExport)) {
        Note(report, QStringLiteral("%1: the document does not permit export").arg(source));
        return false;
    }
    return true;
}

// The export right of a document given by its model: its Permissions part
// (the window's document adds an envelope's own rights, see
// OpenDocumentMayExport).
bool ModelMayExport(XK::CDocument* document, ExportReport* report) {
    // A null document is refused without a note, so a caller that wants one must add its own.
    if (!document) return false;
    if (ReadDocumentPermissions(document).bits & kPermissionExport) return true;
    Note(report, QStringLiteral("the document does not permit export"));
    return false;
}

// One page's share of the text file, in UTF-8 with CRLF line ends. Page index 0 with the text "A"
// gives "第1页内容", a blank line and "A"; unless it is the last page, another blank line follows to
// part it from the next heading.
QByteArray PageTextPiece(int pageIndex, const std::wstring& text, bool lastPage) {
    QByteArray piece = QStringLiteral("第%1页内容").arg(pageIndex + 1).toUtf8();
    piece += "\r\n\r\n";
    piece += QString::fromStdWString(text).toUtf8();
    if (!lastPage) piece += "\r\n\r\n";
    return piece;
}

// The processors this process may run on (its affinity mask, so a run
// pinned to fewer cores starts fewer workers); at least 1.
int AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the kernel's mask is larger than cpu_set_t; the fallback below may
    // itself report 0 for "unknown", which is why both results are raised to at least 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The writer of a page-image export's format; none, with a note, for an
// unknown format or a dpi that is neither positive nor -1.
std::optional<ImageFileFormat> ImageExportFormat(const QString& format, int dpi, ExportReport* report) {
    const std::optional<ImageFileFormat> imageFormat = ImageFileFormatFromSuffix(format);
    if (!imageFormat) {
        Note(report, QStringLiteral("\"%1\" is not an image format that can be written").arg(format));
        return std::nullopt;
    }
    // 0 and -5 are refused here, while -1 passes and reaches the renderer unchanged.
    if (dpi <= 0 && dpi != -1) {
        Note(report, QStringLiteral("%1 is not a resolution").arg(dpi));
        return std::nullopt;
    }
    return imageFormat;
}

}  // namespace

// The text source is held as a plain pointer, so it must outlive the manager. It may be null: the
// text exports then refuse with a note, while the image exports do not need it.
CQD_OFD_ExportMgr::CQD_OFD_ExportMgr(PageDrawer drawer, IPageTextSource* textSource)
    : m_drawer(drawer), m_textSource(textSource) {}

CQD_OFD_ExportMgr::~CQD_OFD_ExportMgr() = default;

std::unique_ptr<CQD_OFD_ExportMgr> CQD_OFD_ExportMgr::CreateReaderMgr() {
    auto text = std::make_unique<OfdPageTextSource>();
    // The manager gets the raw pointer first and the ownership on the next line. Moving the
    // unique_ptr does not move the object, so the pointer stays valid for as long as the manager
    // lives.
    auto manager = std::make_unique<CQD_OFD_ExportMgr>(nullptr, text.get());
    manager->m_ownedText = std::move(text);
    return manager;
}

bool OpenDocumentMayExport(IQD_Base_Document* document, ExportReport* report) {
    // HasPermission's bit 0x10 is the export right of an OFD document and
    // the copy right of a PDF's security settings.
    if (document && document->HasPermission(kPermissionExport)) return true;
    Note(report, document ? QStringLiteral("the document does not permit export") : QStringLiteral("no document"));
    return false;
}

PageBitmap CQD_OFD_ExportMgr::RenderOfdPageToFit(XK::CDocument* document, int pageIndex,
                                                 int maxWidth, int maxHeight) {
    // The leading :: is needed: inside the class the plain name finds this method, which hides the
    // free function of the same name.
    return ::RenderOfdPageToFit(document, pageIndex, maxWidth, maxHeight, m_drawer);
}

PageBitmap CQD_OFD_ExportMgr::RenderPdfPageToFit(XK::PdfDocument* document, int pageIndex, int maxWidth,
                                                 int maxHeight) {
    return ::RenderPdfPageToFit(document, pageIndex, maxWidth, maxHeight);
}

bool CQD_OFD_ExportMgr::ExportFileText(const QString& source, const QString& target,
                                       ExportReport* report) {
    // Tested before the source is opened, so that a manager without a text source does not load a
    // package in vain.
    if (!m_textSource) {
        Note(report, QStringLiteral("page text extraction is not available"));
        return false;
    }
    OpenedPackage opened;
    if (!OpenSource(source, false, opened, report)) return false;
    return ExportDocumentText(opened.document, target, report);
}

bool CQD_OFD_ExportMgr::ExportDocumentText(XK::CDocument* document, const QString& target, ExportReport* report) {
    const int count = document ? document->GetPageCount() : 0;
    // A document without pages gives the range 0 to -1, which ExportDocumentTextRange accepts as
    // empty and turns into a file with no text.
    return ExportDocumentTextRange(document, 0, count - 1, target, report);
}

// Writes the pages first to last, both 0-based and inclusive, into one file. False does not always
// mean that there is no file: when pages were merely incomplete the rest is still committed,
// whereas a failed extraction or write, or a stop by the caller, returns before Commit.
bool CQD_OFD_ExportMgr::ExportDocumentTextRange(XK::CDocument* document, int first, int last, const QString& target,
                                                ExportReport* report, const std::function<bool(int done)>& step) {
    if (!m_textSource) {
        Note(report, QStringLiteral("page text extraction is not available"));
        return false;
    }
    if (!document || !ModelMayExport(document, report)) return false;
    const int count = document->GetPageCount();
    // With 5 pages, 0 to 4 is the widest range; 0 to 5 is refused and reported 1-based as "pages 1
    // to 6". An empty document skips the test, since no range could pass it.
    if (count > 0 && (first < 0 || last >= count || first > last)) {
        Note(report, QStringLiteral("pages %1 to %2 are not pages of the document").arg(first + 1).arg(last + 1));
        return false;
    }

    // Opened only after the right and the range have been checked, so a refused export does not
    // touch the target.
    CSafeFileWriter file;
    if (!file.Open(target, TargetRule::kReplace)) {
        Note(report, file.ErrorText());
        return false;
    }
    bool complete = true;
    for (int i = first; count > 0 && i <= last; ++i) {
        // The page images refuse a page without a usable box; so does the
        // text, with the same words.
        if (QString boxError; !PageBoxIsUsable(document, i, &boxError)) {
            Note(report, boxError);
            if (report) ++report->pagesIncomplete;
            complete = false;
        } else {
            std::wstring text;
            if (!m_textSource->GetPageText(document, i, text)) {
                Note(report, QStringLiteral("page %1: the text could not be extracted").arg(i + 1));
                return false;
            }
            // A page whose text is not whole is named; its text so far and the
            // other pages are still written, and the export fails.
            if (const std::string problem = m_textSource->LastPageProblem(); !problem.empty()) {
                Note(report, QStringLiteral("page %1: %2").arg(i + 1).arg(QString::fromStdString(problem)));
                if (report) ++report->pagesIncomplete;
                complete = false;
            }
            // A page with empty text gets no heading either, so page numbers in the file may have
            // gaps.
            if (!text.empty() && !file.Write(PageTextPiece(i, text, i == last))) {
                Note(report, file.ErrorText());
                return false;
            }
        }
        // Reports pages done within the range, not page numbers: for the range 2 to 4 it passes 1,
        // 2 and 3. Pages with an unusable box count too, and the call after the last page can
        // still stop the export because Commit comes later.
        if (step && !step(i - first + 1)) {
            // Stopped: nothing of the run is kept.
            file.Cancel();
            if (report) report->canceled = true;
            return false;
        }
    }
    if (!file.Commit()) {
        Note(report, file.ErrorText());
        return false;
    }
    return complete;
}

bool CQD_OFD_ExportMgr::ExportDocumentPdf(IQD_Base_Document* document, const QString& target, ExportReport* report) {
    // The type is tested before the cast, and a null document short-circuits to null, so one test
    // below covers a missing document, another type and a missing model.
    auto* ofd = document && document->GetDocType() == 2 ? dynamic_cast<IQD_OFD_Document*>(document) : nullptr;
    if (!ofd || !ofd->GetSdkDocument()) {
        Note(report, QStringLiteral("only an open OFD document converts to PDF"));
        return false;
    }
    if (!OpenDocumentMayExport(document, report)) return false;
    XK::ConvertOptions options;
    options.Type = 7;
    if (!XK::ConvertDocument(ofd->GetSdkDocument(), target.toStdWString(), &options)) {
        Note(report, QStringLiteral("%1: the PDF could not be written").arg(target));
        return false;
    }
    return true;
}

// Writes each page at 300 dpi, replacing files of the same name. A page that cannot be drawn is
// counted as skipped and leaves the result true; a failed write makes it false, and in both cases
// the remaining pages are still tried.
bool CQD_OFD_ExportMgr::ExportDocumentImages(IQD_Base_Document* document, const QString& path, const QString& suffix,
                                             ExportReport* report) {
    auto* ofd = document && document->GetDocType() == 2 ? dynamic_cast<IQD_OFD_Document*>(document) : nullptr;
    XK::CDocument* model = ofd ? ofd->GetSdkDocument() : nullptr;
    if (!model) {
        Note(report, QStringLiteral("only an open OFD document exports here"));
        return false;
    }
    if (!OpenDocumentMayExport(document, report)) return false;
    // 300 is the resolution used for drawing below; passing it here leaves the suffix as the only
    // thing that can be refused.
    const std::optional<ImageFileFormat> format = ImageExportFormat(suffix, 300, report);
    if (!format) return false;
    const int count = model->GetPageCount();
    if (count < 1) {
        Note(report, QStringLiteral("the document has no pages"));
        return false;
    }
    // Up to 10 pages are drawn here, one after another on the calling thread; from 11 on the whole
    // job goes to CConvert2Img.
    if (count > 10) return CConvert2Img(m_app, m_drawer).RunGeneralImageThread(document, path, suffix, report);
    QString base = path;
    // "out.PNG" with the suffix "png" becomes "out", so the extension does not end up inside the
    // numbered names. A single-page document skips the numbering and is written to the given path
    // as it stands.
    if (base.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) base.chop(suffix.size() + 1);
    bool allWritten = true;
    for (int i = 0; i < count; ++i) {
        QString error;
        PageBitmap bitmap = ::RenderOfdPageAtDpi(model, i, 300, false, true, true, true, m_drawer, &error);
        if (!bitmap) {
            Note(report, error);
            if (report) ++report->pagesSkipped;
            continue;
        }
        const QString target = count == 1 ? path : DocumentImageName(base, i + 1, suffix);
        if (!WriteBitmapFile(*bitmap, *format, target, TargetRule::kReplace, &error)) {
            Note(report, error);
            allWritten = false;
        } else if (report) {
            ++report->pagesWritten;
        }
    }
    return allWritten;
}

bool CQD_OFD_ExportMgr::ExportDocumentTiff(IQD_Base_Document* document, const QString& path, ExportReport* report) {
    // Also stops a null document, with the note "no document", before it reaches the converter.
    if (!OpenDocumentMayExport(document, report)) return false;
    return CConvert2Img(m_app, m_drawer).RunTiffThread(document, path, report);
}

bool CQD_OFD_ExportMgr::ExportFilePageImages(const QString& source, const QString& folder,
                                             const QString& format, int dpi, ExportReport* report) {
    // Checked again in ExportDocumentPageImages; testing it here too turns down a bad format or
    // dpi before the package is opened.
    if (!ImageExportFormat(format, dpi, report)) return false;
    OpenedPackage opened;
    if (!OpenSource(source, true, opened, report)) return false;
    if (opened.document->GetPageCount() == 0) {
        Note(report, QStringLiteral("%1: the document has no pages").arg(source));
        return false;
    }
    return ExportDocumentPageImages(opened.document, folder, QStringLiteral("Page_"), format, dpi, report);
}

bool CQD_OFD_ExportMgr::ExportDocumentPageImages(XK::CDocument* document, const QString& folder,
                                                 const QString& namePrefix, const QString& format, int dpi,
                                                 ExportReport* report) {
    const std::optional<ImageFileFormat> imageFormat = ImageExportFormat(format, dpi, report);
    if (!imageFormat) return false;
    // A null document passes this point on purpose: it then counts as having 0 pages and is
    // reported below, where ModelMayExport would have refused it silently.
    if (document && !ModelMayExport(document, report)) return false;
    const int count = document ? document->GetPageCount() : 0;
    if (count == 0) {
        Note(report, QStringLiteral("the document has no pages"));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        Note(report, QStringLiteral("%1: the folder cannot be made").arg(folder));
        return false;
    }

    // Workers take the next page from a shared counter; each holds one page
    // bitmap at a time and writes its file before it takes the next.
    struct PageOutcome {
        bool drawn = false;
        bool written = false;
        QString note;
        QString problem;  // drawn, but not whole
    };
    // Sized in full before any thread starts and never resized after that. Each index is handed
    // out once, so every element has a single writer and no lock is needed; the main thread reads
    // the elements after the joins.
    std::vector<PageOutcome> outcomes(static_cast<size_t>(count));
    std::atomic<int> next{0};
    const PageDrawer drawer = m_drawer;
    // Captures the locals by reference, so every thread must be joined before this method returns.
    // Workers put their messages in the page's outcome and leave the report alone, as it has no
    // lock.
    auto work = [&, document, drawer] {
        PageBitmap spare;  // the worker's one bitmap, drawn again for every page of its size
        // fetch_add returns the value before the increment, so no two workers get the same page.
        // Each worker stops at its first number that is not below count, which leaves the counter
        // somewhat past the end.
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            PageOutcome& outcome = outcomes[static_cast<size_t>(i)];
            // A file (or link) already there is kept; the page goes to a copy
            // name beside it. Each page has a name of its own, so workers
            // never reach for the same one.
            const QString path =
                MakeUniqueName(folder + QLatin1Char('/'), namePrefix + QString::number(i + 1), QLatin1Char('.') + format);
            PageBitmap bitmap = ::RenderOfdPageAtDpi(document, i, dpi, true, true, true, true, drawer, &outcome.note,
                                                     &outcome.problem, &spare);
            if (!bitmap) continue;
            outcome.drawn = true;
            QString error;
            // Unsynced: a page image replaces nothing and can be made again.
            outcome.written =
                WriteBitmapFile(*bitmap, *imageFormat, path, TargetRule::kKeepExisting, &error, FileSync::kUnsynced);
            if (!outcome.written)
                outcome.note = error.isEmpty() ? QStringLiteral("%1: cannot be written").arg(path) : error;
            // Handed back only after the file is written, because the next drawing may reuse its
            // pixels.
            spare = std::move(bitmap);
        }
    };
    // Never more workers than pages: 3 pages on 8 processors give 3 workers.
    const int workers = std::min(m_workers > 0 ? m_workers : AvailableProcessors(), count);
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is a worker too, through the direct call below; even
    // if no thread can be started, that call goes through all the pages.
    for (int t = 1; t < workers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer workers: the pages still get done
        }
    }
    work();
    for (std::thread& thread : threads) thread.join();

    bool allWritten = true;
    // Goes through the outcomes in page order, so the notes and page numbers come out the same
    // however the workers shared the pages.
    for (int i = 0; i < count; ++i) {
        const PageOutcome& outcome = outcomes[static_cast<size_t>(i)];
        if (!outcome.note.isEmpty()) Note(report, outcome.note);
        if (outcome.written) {
            if (report) ++report->pagesWritten;
        } else {
            if (report && !outcome.drawn) ++report->pagesSkipped;
            // Only a page that was drawn but could not be written clears the result here; one that
            // could not be drawn is counted as skipped.
            if (outcome.drawn) allWritten = false;
        }
        // A page written but not drawn whole is named, and fails the export.
        if (!outcome.problem.isEmpty()) {
            Note(report, outcome.problem);
            if (report) ++report->pagesIncomplete;
        }
        // Page numbers are 1-based here. A page that was written but not drawn whole is listed as
        // well, so it shows up in pagesWritten, pagesIncomplete and failedPages at once.
        if (report && (!outcome.written || !outcome.problem.isEmpty())) report->failedPages.append(i + 1);
    }
    return allWritten;
}

std::unique_ptr<IQD_OFD_ExportMgr> CreateOfdExportMgr() { return CQD_OFD_ExportMgr::CreateReaderMgr(); }
