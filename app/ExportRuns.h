// The exports the export dialog starts on the active document: page images
// and long pictures, text, PDF from OFD and OFD from PDF. Each run resolves
// its output names (asking once before it overwrites), shows the progress
// window of the UI manager where it says so, and ends with its message:
// "转换成功" when everything was written, "转换失败" with the reasons when
// something was not; a cancelled run shows nothing.
//
// A run checks the export right itself (an OFD document's export right, a
// PDF's copy right) and a folder it cannot write to before it draws
// anything. Pages are 1-based here, first <= last.
//
// GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/AppDialogs.h"
#include "app/ExportNaming.h"

class CQD_OFD_ExportMgr;
class IQD_App;

namespace XK {
class CDocument;
class CMultimedia;
class CPage;
class UsedResources;
}  // namespace XK

// What the runs ask the user and show. The defaults (DefaultExportPrompts)
// use the application's message box and folder dialog; tests answer them.
struct ExportPrompts {
    // A message with the main window as parent (icon of ShowMessageBox).
    std::function<void(const QString& text, int icon)> message;
    // "本地存在此文件，是否进行覆盖？": true for "是".
    OverwriteQuestion confirmOverwrite;
    // A folder, empty when none was chosen.
    std::function<QString(const QString& caption, const QString& startFolder)> chooseFolder;
};
ExportPrompts DefaultExportPrompts(IQD_App* app);


// What the export dialog hands to a run.
struct ExportChoice {
    int formatCode = 1;  // ExportNaming.h's kExport* codes
    int firstPage = 1;
    int lastPage = 1;
    QString folder;
    bool annotations = true;
    bool seals = true;
    bool templates = true;
    bool longPicture = false;
};

// Formats jpg, bmp and png: one file per page "/<name>_page<N>", or with
// longPicture pictures of up to 10 pages "/<name>_page<a>-<b>", drawn at
// the screen's resolution. A page that cannot be drawn is skipped and named
// in the message; a long picture keeps the real numbers of its range. More
// than 10 pages show the progress window, whose cancel keeps the files
// written so far. True when the run ended without a failed write.
bool ExportPageImages(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts);

// The text of the pages into "<folder>/<name>.txt" in the format of the
// command line's text export (the same bytes for the same pages). The
// progress window shows for every range; a cancel stops after the page in
// hand (the first page is always done) and leaves no file.
bool ExportText(IQD_App* app, CQD_OFD_ExportMgr& manager, const ExportChoice& choice, const ExportPrompts& prompts);

// One multi-page TIFF "<folder>/<name>.tif" of the pages drawn at 150 dpi,
// declared 600 dpi, each page written into the file as it is drawn. More
// than 10 pages show the progress window; a cancel, or a file that cannot
// be completed, leaves no file at the target (a file that was there stays).
bool ExportTiffFromDialog(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts);

// The open OFD document's pages converted into "<folder>/<name>.pdf" as it
// is in memory (templates, annotations and seals left out as the choice
// says), and a PDF document's file on disk converted into
// "<folder>/<name>.ofd"; with the progress window and its cancel. The
// output is written beside its target and takes its name only when the
// conversion ended whole: a cancel or a failure leaves no file.
bool ExportOfdToPdf(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts);
bool ExportPdfToOfd(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts);
// The conversion's progress callback: userData is the run's
// ConversionProgress; a cancel of its window sets the options' cancel flag.
void ExportConversionProgress(void* userData, int total, int current);

// Runs the dialog's choice on the active document (the format code picks
// the run); false for a code without a run.
bool RunExportChoice(IQD_App* app, CQD_OFD_ExportMgr& manager, const ExportChoice& choice,
                     const ExportPrompts& prompts);

// ---- embedded images (command 11240) ---------------------------------------------

// The image files of the document, each once, in the order met: those that
// page content, template pages, page blocks, composite units and pattern
// cells draw, and every multimedia resource of a page's own resources.
// True when there is one.
bool CollectDocumentImages(XK::CDocument* document, std::vector<XK::CMultimedia*>& images);
// Walks the content of the page and of its template pages into the used
// resources.
void WalkPageImages(XK::UsedResources& walk, XK::CPage& page);

// The file name an image's MediaFile may take in the export folder: its
// last name component (after a slash or a backslash); empty, with no file
// to write, for a component that is empty, "." or ".." or holds a colon.
QString SafeMediaFileName(const QString& mediaFile);

// Writes the image's media file into folder under SafeMediaFileName (targets
// made with that name's suffix decides, by its one question, whether a file
// there is replaced or the image takes its copy name). False, with the reason in
// notes, for a name that is not safe, a target that would leave the folder,
// a media file that cannot be read, and a failed write.
bool SaveImageResource(XK::CMultimedia* image, const QString& folder, ExportTargetResolver& targets,
                       QStringList& notes);

// The command 11240: the images of the active OFD document into a folder
// the user chooses, under the progress window "图片导出中...". True when
// every image was written.
bool ExtractImages(IQD_App* app, const ExportPrompts& prompts);
