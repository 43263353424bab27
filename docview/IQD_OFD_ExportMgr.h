// The export service as the document framework calls it: an open OFD
// document's text, or its pages as image files, written without a window.
// The application makes one through IQD_App::CreateExportMgr; the command
// line and the export module use the same manager.
//
// The text export replaces an existing regular target file; the page images
// never replace anything (an existing file or link of a page's name is kept
// and the page goes to its copy name). No device, FIFO or symbolic link is
// written through. The text runs on the calling thread; the pages are drawn
// and written on a pool of worker threads, the calling thread among them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace XK {
class CDocument;
}

// What an export did, for the caller to show.
struct ExportReport {
    QStringList notes;
    int pagesWritten = 0;
    int pagesSkipped = 0;
    int pagesIncomplete = 0;  // written, but not drawn whole (a note names each)
    // The numbers (from 1, ascending) of the pages that could not be drawn,
    // written or drawn whole.
    QList<int> failedPages;
};

class IQD_OFD_ExportMgr {
public:
    virtual ~IQD_OFD_ExportMgr() = default;

    // Over a document already open (its unsaved changes included): the text
    // of every page into target, UTF-8; the pages at dpi as images named
    // namePrefix + page number in folder (the format text as given: "png",
    // "jpg", ...). False when nothing, or not everything, could be written;
    // the report, when given, says what was.
    virtual bool ExportDocumentText(XK::CDocument* document, const QString& target,
                                    ExportReport* report = nullptr) = 0;
    virtual bool ExportDocumentPageImages(XK::CDocument* document, const QString& folder,
                                          const QString& namePrefix, const QString& format, int dpi,
                                          ExportReport* report = nullptr) = 0;
};
