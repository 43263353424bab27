// The export service that the command line and other modules use to write
// the pages of an OFD file as images, or its text, without a window.
//
// The manager holds its page drawer and page text source (neither owned)
// and keeps nothing from one call to the next. The text export replaces an
// existing regular target file; the page images never replace anything (an
// existing Page_N file or link is kept and the page goes to its copy name,
// see MakeUniqueName). No device, FIFO or symbolic link is written through.
// The text export runs on the calling thread; the page-image export draws
// and writes its pages on a pool of worker threads (the calling thread
// among them), so the drawer must be safe to call on several threads at
// once. Problems come back through the result and, when a report is given,
// one note per problem (a page skipped, a file not written), in page order.
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "app/ExportRendering.h"
#include "app/RenderPageToBitmap.h"
#include "docview/IQD_OFD_ExportMgr.h"

class IPageTextSource;
class IQD_App;

namespace XK {
class CDocument;
}

class CQD_OFD_ExportMgr final : public IQD_OFD_ExportMgr {
public:
    // A null drawer draws with the render engine; a null text source makes
    // the text export fail.
    explicit CQD_OFD_ExportMgr(PageDrawer drawer = nullptr, IPageTextSource* textSource = nullptr);
    // The reader's manager: the render engine draws, the OFD library's text
    // extraction (owned) gives the text.
    static std::unique_ptr<CQD_OFD_ExportMgr> CreateReaderMgr();
    ~CQD_OFD_ExportMgr() override;

    IPageTextSource* GetTextSource() const { return m_textSource; }
    PageDrawer GetDrawer() const { return m_drawer; }

    // The application whose UI manager shows the progress windows of the
    // workers; none without it.
    void SetApp(IQD_App* app) { m_app = app; }

    // The page-image export's worker count: 0 (the default) for one per
    // processor this process may run on, at most one per page.
    void SetWorkerCount(int workers) { m_workers = workers; }

    // The page drawn whole (annotations, seals and templates shown), fitted
    // into maxWidth x maxHeight pixels. Null when it cannot be drawn.
    PageBitmap RenderOfdPageToFit(XK::CDocument* document, int pageIndex, int maxWidth,
                                  int maxHeight) override;
    // The PDF page drawn with its annotations, fitted likewise.
    PageBitmap RenderPdfPageToFit(XK::PdfDocument* document, int pageIndex, int maxWidth,
                                  int maxHeight) override;

    // The text of every page of the source's first document into target,
    // UTF-8, no byte-order mark: for each page with text, "第N页内容", two
    // CR LF, the text, and two CR LF unless it is the document's last page;
    // pages without text add nothing. A page whose text is not whole
    // (IPageTextSource::LastPageProblem) is named in a note and counted as
    // incomplete; the file is still written, and the result is false.
    // False, and no target file written, when the source does not open or
    // has no document, a page's text cannot be extracted, there is no text
    // source, or the target cannot be written.
    bool ExportFileText(const QString& source, const QString& target, ExportReport* report = nullptr) override;

    // Every page of the source's first document at dpi into
    // folder/Page_1.<format>, folder/Page_2.<format>, ... or their copy names
    // when taken (the format text as
    // given; its writer chosen by ImageFileFormatFromSuffix), all layers,
    // annotations, seals and templates drawn, each page unloaded after use.
    // Pages are drawn on min(workers, pages) threads, each file written as
    // its page is done; the files and the report are the same for any
    // worker count.
    // The folder is made when missing. A page that cannot be drawn is skipped
    // (counted, and a note says why) and the others are written; a page drawn
    // but not whole is written, counted as incomplete and named in a note.
    // False, with nothing written, for an unknown format, a dpi that is neither positive nor -1,
    // a source that does not open, has no document or no pages, or a folder
    // that cannot be made; false also when a drawn page could not be written.
    bool ExportFilePageImages(const QString& source, const QString& folder, const QString& format,
                              int dpi, ExportReport* report = nullptr) override;

    // The same over a document already open (its unsaved changes
    // included), without the checks of opening a file: the text of every
    // page into target; the pages as images named namePrefix + page number
    // in folder.
    bool ExportDocumentText(XK::CDocument* document, const QString& target, ExportReport* report = nullptr) override;
    bool ExportDocumentPageImages(XK::CDocument* document, const QString& folder, const QString& namePrefix,
                                  const QString& format, int dpi, ExportReport* report = nullptr) override;

    // Pages first..last (0-based, inclusive) in the text format above, the
    // separator left off after the last page of the range. After each page
    // step (when given) hears the number of pages done; its false stops the
    // export (report->canceled), and then no file is written and a file at
    // target stays as it was. False, nothing written, also for a range
    // outside the document and every failure of ExportDocumentText.
    bool ExportDocumentTextRange(XK::CDocument* document, int first, int last, const QString& target,
                                 ExportReport* report = nullptr,
                                 const std::function<bool(int done)>& step = {});

    // The open OFD document into a PDF at target (type 7, all pages,
    // nothing skipped). Refused without the export right.
    bool ExportDocumentPdf(IQD_Base_Document* document, const QString& target,
                           ExportReport* report = nullptr) override;

    bool ExportDocumentImages(IQD_Base_Document* document, const QString& path, const QString& suffix,
                              ExportReport* report = nullptr) override;
    bool ExportDocumentTiff(IQD_Base_Document* document, const QString& path,
                            ExportReport* report = nullptr) override;

private:
    IQD_App* m_app = nullptr;
    PageDrawer m_drawer;
    IPageTextSource* m_textSource;
    std::unique_ptr<IPageTextSource> m_ownedText;
    int m_workers = 0;
};

// Whether an open document grants the export right (a PDF: the copy right
// of its security settings); false, with a note, otherwise.
bool OpenDocumentMayExport(IQD_Base_Document* document, ExportReport* report = nullptr);

// The reader's export manager (CQD_OFD_ExportMgr::CreateReaderMgr) behind
// its interface.
std::unique_ptr<IQD_OFD_ExportMgr> CreateOfdExportMgr();
