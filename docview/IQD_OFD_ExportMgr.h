// The export service as the other modules and the command line call it: an
// OFD file's text or page images written without a window, and the open
// document as text, page images, PDF or one multi-page TIFF. The module
// "OFD_Export" registers one with the OFD provider
// (IQD_OFD_Provider::GetExportModule); IQD_App::CreateExportMgr makes one
// of the caller's own.
//
// Every operation checks the export right itself: an OFD document that does
// not grant it, or a PDF whose security settings do not allow copying, is
// refused with a note. The operations that take an open document
// (IQD_Base_Document) export it as it is in memory, unsaved changes
// included. Nothing asks the user: a text or single-file target is replaced
// when it is a regular file, page images never replace anything (an
// existing file or link of a page's name is kept and the page goes to its
// copy name), and no device, FIFO or symbolic link is written through.
// A file that cannot be completed leaves nothing at its name.
//
// GUI thread. The text runs on the calling thread; page images are drawn on
// a pool of worker threads; the TIFF and the page images of more than ten
// pages of an open document run on a worker while the caller waits in a
// local event loop under a modal progress window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app/ExportRendering.h"

class IQD_Base_Document;

namespace XK {
class CDocument;
class PdfDocument;
}  // namespace XK

// What an export did, for the caller to show.
struct ExportReport {
    QStringList notes;
    int pagesWritten = 0;
    int pagesSkipped = 0;
    int pagesIncomplete = 0;  // written, but not drawn whole (a note names each)
    // The numbers (from 1, ascending) of the pages that could not be drawn,
    // written or drawn whole.
    QList<int> failedPages;
    // The run stopped at the user's request.
    bool canceled = false;
};

class IQD_OFD_ExportMgr {
public:
    // A page fitted into maxWidth x maxHeight pixels with everything shown;
    // null when it cannot be drawn.
    virtual PageBitmap RenderPdfPageToFit(XK::PdfDocument* document, int pageIndex, int maxWidth,
                                          int maxHeight) = 0;
    virtual PageBitmap RenderOfdPageToFit(XK::CDocument* document, int pageIndex, int maxWidth,
                                          int maxHeight) = 0;

    // The text of every page into target (UTF-8, "第N页内容" headers, CR LF
    // pairs). False when nothing, or not everything, could be written; the
    // report, when given, says what was.
    virtual bool ExportDocumentText(XK::CDocument* document, const QString& target,
                                    ExportReport* report = nullptr) = 0;
    // The same for the first document of an OFD file.
    virtual bool ExportFileText(const QString& source, const QString& target, ExportReport* report = nullptr) = 0;
    // Every page of an OFD file at dpi as folder/Page_N.<format>.
    virtual bool ExportFilePageImages(const QString& source, const QString& folder, const QString& format,
                                      int dpi, ExportReport* report = nullptr) = 0;
    // An open OFD document converted into a PDF at target, every page,
    // nothing left out. The conversion's result.
    virtual bool ExportDocumentPdf(IQD_Base_Document* document, const QString& target,
                                   ExportReport* report = nullptr) = 0;
    // The pages of an open OFD document at 300 dpi: one page to path itself,
    // more to "<path without .suffix>_Page_N.<suffix>" (more than ten on a
    // worker, with the progress window and its cancel, which keeps the files
    // written). False for a document without pages and when a drawn page
    // could not be written.
    virtual bool ExportDocumentImages(IQD_Base_Document* document, const QString& path, const QString& suffix,
                                      ExportReport* report = nullptr) = 0;
    // The whole open OFD document into one TIFF at path (pages at 96 dpi,
    // declared 96 dpi), drawn on a worker under the progress window. True
    // when the file was written; a cancel or a failure leaves no file.
    virtual bool ExportDocumentTiff(IQD_Base_Document* document, const QString& path,
                                    ExportReport* report = nullptr) = 0;

    // Over a document already open, without the checks of opening a file:
    // the pages at dpi as images named namePrefix + page number in folder
    // (the Save As of page images).
    virtual bool ExportDocumentPageImages(XK::CDocument* document, const QString& folder,
                                          const QString& namePrefix, const QString& format, int dpi,
                                          ExportReport* report = nullptr) = 0;

    virtual ~IQD_OFD_ExportMgr() = default;
};
