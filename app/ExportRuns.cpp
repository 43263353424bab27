/*
 * Carries out the export chosen in the dialog on the active document, and extracts the images
 * embedded in an OFD document. A run first finds the document model and checks the export
 * permission, the page range where it has one, and that the folder takes files. It then settles
 * the target names, works under a progress window that can cancel it, and reports through the
 * functions in ExportPrompts. The page numbers of the choice are 1-based and become 0-based where
 * pages are drawn or converted. Refusals before the folder check return false without a message,
 * apart from a document found to have no images.
 */
#include "app/ExportRuns.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/AppDialogs.h"
#include "app/BitmapWriter.h"
#include "app/CQD_OFD_ExportMgr.h"
#include "app/ExportRendering.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/FileHelpers.h"
#include "app/ui/IQD_UIProgress.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "app/SafeFileWriter.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/UsedResources.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "ofd/package/CFileStream.h"

namespace {

// The context string is part of the key of a translation: changing it, or a text passed in, loses
// the existing translations.
QString Tr(const char* text) { return QCoreApplication::translate("ExportRuns", text); }

constexpr int kOfdKind = 2;
constexpr int kPdfKind = 3;
// More pages than this show the page-image run's progress window, and make
// one long picture.
constexpr int kPagesWithoutProgress = 10;

// The progress window of a run, closed through the UI manager when the run
// ends.
class RunProgress {
public:
    // Without an application, a UI manager or a window the object still works: the other methods
    // do nothing, and the run counts as not cancelled.
    RunProgress(IQD_App* app, const QString& text, int count) : m_ui(app ? app->GetUIMgr() : nullptr) {
        if (m_ui) m_progress = m_ui->CreateProgress(text, app->GetMainWindow(), true);
        if (m_progress) {
            m_progress->SetRange(0, count);
            m_progress->SetValue(0);
        }
    }
    // Lets a run return early at any point without leaving its window open.
    ~RunProgress() { Close(); }
    // A copy would hold the same window pointer and close it a second time.
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    bool IsCanceled() const { return m_progress && m_progress->IsCanceled(); }
    void SetValue(int value) {
        if (m_progress) m_progress->SetValue(value);
    }
    // May be called repeatedly, as the pointer is cleared. From then on IsCanceled answers false,
    // so a run must learn of a cancellation before closing or from another source.
    void Close() {
        if (m_ui && m_progress) m_ui->CloseProgress(m_progress);
        m_progress = nullptr;
    }

private:
    IQD_UIMgr* m_ui;
    IQD_UIProgress* m_progress = nullptr;
};

// The message function is optional; without one the run is silent and its return value is the only
// answer.
void Tell(const ExportPrompts& prompts, const QString& text, int icon = kIconInformation) {
    if (prompts.message) prompts.message(text, icon);
}

// "转换失败" with what went wrong, one reason a line.
void TellFailure(const ExportPrompts& prompts, const QStringList& notes) {
    QString text = Tr("转换失败");
    if (!notes.isEmpty()) text += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
    Tell(prompts, text);
}

// The folder exists and takes files; else its message, before any page is
// drawn.
bool FolderIsWritable(const QString& folder, const ExportPrompts& prompts) {
    // The empty folder has to be refused here: the target names are joined with "/", so an empty
    // folder would put the files into the root directory.
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && IsDirWritable(folder)) return true;
    Tell(prompts, QStringLiteral("此文件夹没有写权限"));
    return false;
}

// Gives null for no document, another kind of document or a failed cast, so callers use the result
// both as the model and as the test for an OFD document.
XK::CDocument* OfdModel(IQD_Base_Document* document) {
    auto* ofd = document && document->GetDocType() == kOfdKind ? dynamic_cast<IQD_OFD_Document*>(document) : nullptr;
    return ofd ? ofd->GetSdkDocument() : nullptr;
}

XK::PdfDocument* PdfModel(IQD_Base_Document* document) {
    auto* pdf = document && document->GetDocType() == kPdfKind ? dynamic_cast<IQD_PDF_Document*>(document) : nullptr;
    return pdf ? pdf->GetPdfDocument() : nullptr;
}

// The range of the choice, checked against the document.
bool RangeIsValid(const ExportChoice& choice, int pageCount) {
    // Passing this also means that the document has pages, that the page count of the run is at
    // least 1, and that firstPage - 1 is a valid index.
    return choice.firstPage >= 1 && choice.firstPage <= choice.lastPage && choice.lastPage <= pageCount;
}

// One page of the run drawn at the screen's resolution; the content of an
// OFD page that is not on screen is let go afterwards.
PageBitmap DrawRunPage(IQD_Base_Document* document, XK::CDocument* ofd, XK::PdfDocument* pdf, int pageIndex,
                       const ExportChoice& choice, QString* error) {
    // Exactly one of ofd and pdf is set by the caller. For OFD, a page visible in its view keeps
    // its parsed content, as the view is still showing it; a page without a view is unloaded.
    if (ofd) {
        IQD_PageView* view = document->GetPageView(pageIndex);
        const bool onScreen = view && view->IsVisible();
        return RenderOfdPageAtDpi(ofd, pageIndex, -1, !onScreen, choice.annotations, choice.templates, choice.seals,
                                  nullptr, error);
    }
    // The annotation, template and seal switches of the choice have no effect on PDF pages.
    return RenderPdfPageAtDpi(pdf, pageIndex, -1, error);
}

}  // namespace

ExportPrompts DefaultExportPrompts(IQD_App* app) {
    ExportPrompts prompts;
    // The functions keep the plain app pointer, so the prompts must not be used after the
    // application object is gone.
    prompts.message = [app](const QString& text, int icon) {
        ShowMessageBox(app ? app->GetMainWindow() : nullptr, text, icon);
    };
    prompts.confirmOverwrite = &ConfirmOverwrite;
    prompts.chooseFolder = [app](const QString& caption, const QString& start) {
        return ShowFolderDialog(app, nullptr, caption, start);
    };
    return prompts;
}

// Draws the pages of the range one after another and writes one file for each, or one long picture
// for each batch of pages. Undrawable pages are skipped and mentioned at the end; a file that
// cannot be written makes the run fail, though the remaining pages are still tried.
bool ExportPageImages(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    XK::CDocument* ofd = OfdModel(document);
    XK::PdfDocument* pdf = ofd ? nullptr : PdfModel(document);
    if (!ofd && !pdf) return false;
    if (!OpenDocumentMayExport(document)) return false;
    // Doubles as the check of the format code: one outside the three image formats leaves this
    // empty, and the run is refused below.
    const std::optional<ImageFileFormat> format =
        choice.formatCode == kExportJpeg  ? std::optional(ImageFileFormat::kJpeg)
        : choice.formatCode == kExportBmp ? std::optional(ImageFileFormat::kBmp)
        : choice.formatCode == kExportPng ? std::optional(ImageFileFormat::kPng)
                                          : std::nullopt;
    if (!format || !RangeIsValid(choice, document->GetPageCount())) return false;
    if (!FolderIsWritable(choice.folder, prompts)) return false;

    const QString name = ExportBaseName(document->GetSourceFileName());
    const int count = choice.lastPage - choice.firstPage + 1;
    std::unique_ptr<RunProgress> progress;
    if (count > kPagesWithoutProgress) progress = std::make_unique<RunProgress>(app, Tr("转换中..."), count);
    QString folder = choice.folder;
    // The name parts start with "/", so one trailing separator is dropped: "/tmp/" and "/tmp" both
    // lead to "/tmp/a_page1.png". The root "/" becomes empty and gives "/a_page1.png".
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    // One resolver serves the whole run, because it holds the single overwrite question and its
    // answer.
    ExportTargetResolver targets(folder, FormatSuffix(choice.formatCode), prompts.confirmOverwrite);

    QStringList skipped;   // pages not drawn
    QStringList failures;  // files not written
    bool canceled = false;
    auto write = [&](const XK::CFX_DIBitmap& bitmap, const QString& namePart) {
        const QString target = targets.Resolve(namePart);
        QString error;
        // Must come after Resolve, which may put the question to the user; before that Overwrites
        // does not yet have the answer.
        const TargetRule rule = targets.Overwrites() ? TargetRule::kReplace : TargetRule::kKeepExisting;
        if (!WriteBitmapFile(bitmap, *format, target, rule, &error))
            failures.append(error.isEmpty() ? QStringLiteral("%1: cannot be written").arg(target) : error);
    };

    std::vector<PageBitmap> batch;
    int batchFirst = choice.firstPage;  // the first page number of the batch's range
    for (int p = choice.firstPage - 1; p <= choice.lastPage - 1; ++p) {
        // Checked before a page is drawn. Files already written stay, and the pages collected for
        // an unfinished long picture are not written.
        if (progress && progress->IsCanceled()) {
            canceled = true;
            break;
        }
        QString error;
        PageBitmap bitmap = DrawRunPage(document, ofd, pdf, p, choice, &error);
        if (!bitmap) skipped.append(error.isEmpty() ? QStringLiteral("page %1 could not be drawn").arg(p + 1) : error);
        if (choice.longPicture) {
            if (bitmap) batch.push_back(std::move(bitmap));
            // Counts page numbers, not drawn bitmaps. For pages 3 to 15 the first batch is full at
            // p = 11 (12 - 3 + 1 = 10) and is named page3-12; the last page then closes the second
            // one as page13-15.
            const bool batchFull = p + 1 - batchFirst + 1 >= kPagesWithoutProgress;
            if (batchFull || p == choice.lastPage - 1) {
                // A batch keeps the numbers of its range, also when a page of
                // it was not drawn; a batch of no drawn page makes no file.
                if (!batch.empty()) {
                    QString assembleError;
                    PageBitmap picture = AssembleLongPicture(batch, &assembleError);
                    if (picture)
                        write(*picture, LongPictureNamePart(name, batchFirst, p + 1));
                    else
                        failures.append(assembleError);
                }
                batch.clear();
                // p is 0-based, so p + 1 is the page just done and p + 2 the next page number.
                batchFirst = p + 2;
            }
        } else if (bitmap) {
            write(*bitmap, PageImageNamePart(name, p + 1));
        }
        // The number of pages finished: 1 after the first page, where p is firstPage - 1.
        if (progress) progress->SetValue(p - choice.firstPage + 2);
    }
    // Only a cancelled run still has bitmaps here; their memory is released without writing them.
    batch.clear();
    if (progress) {
        progress->SetValue(count);
        progress->Close();
    }
    // A cancelled run shows no message and counts as a success unless a file had already failed.
    // The other exports return false when cancelled.
    if (canceled) return failures.isEmpty();
    if (!failures.isEmpty()) {
        TellFailure(prompts, skipped + failures);
        return false;
    }
    // Skipped pages do not turn the run into a failure; their reasons are added below the success
    // text.
    QString text = Tr("转换成功");
    if (!skipped.isEmpty()) text += QStringLiteral("\n\n") + skipped.join(QLatin1Char('\n'));
    Tell(prompts, text);
    return true;
}

// Writes the text of the page range into one file. Only OFD documents are accepted; the extraction
// itself is done by the export manager, which reports back through the callback given to it.
bool ExportText(IQD_App* app, CQD_OFD_ExportMgr& manager, const ExportChoice& choice, const ExportPrompts& prompts) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    XK::CDocument* ofd = OfdModel(document);
    if (!ofd || !OpenDocumentMayExport(document) || !RangeIsValid(choice, document->GetPageCount())) return false;
    if (!FolderIsWritable(choice.folder, prompts)) return false;
    const QString target =
        MakeOutputPath(document->GetSourceFileName(), choice.folder, kExportText, prompts.confirmOverwrite);
    const int count = choice.lastPage - choice.firstPage + 1;
    RunProgress progress(app, Tr("转换中..."), count);
    IQD_ProviderMgr* providers = app->GetProviderMgr();
    // Announced before the first page is read. A missing provider manager or provider just skips
    // the announcement.
    if (IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr)
        provider->BroadcastDocumentExporting(document);
    ExportReport report;
    // The last page index is inclusive. The callback both moves the progress bar and, by returning
    // false, tells the manager to stop.
    const bool ok = manager.ExportDocumentTextRange(ofd, choice.firstPage - 1, choice.lastPage - 1, target, &report,
                                                    [&progress](int done) {
                                                        progress.SetValue(done);
                                                        return !progress.IsCanceled();
                                                    });
    progress.SetValue(count);
    progress.Close();
    // Taken from the report, since the progress window is already closed and no longer knows of
    // the cancellation.
    if (report.canceled) return false;
    if (!ok) {
        TellFailure(prompts, report.notes);
        return false;
    }
    Tell(prompts, Tr("转换成功"));
    return true;
}

// Puts the pages of the range into a single TIFF file, adding each one as soon as it is drawn, so
// only one page bitmap is held by the loop at a time.
bool ExportTiffFromDialog(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    XK::CDocument* ofd = OfdModel(document);
    XK::PdfDocument* pdf = ofd ? nullptr : PdfModel(document);
    if ((!ofd && !pdf) || !OpenDocumentMayExport(document) || !RangeIsValid(choice, document->GetPageCount()))
        return false;
    if (!FolderIsWritable(choice.folder, prompts)) return false;
    const int count = choice.lastPage - choice.firstPage + 1;
    std::unique_ptr<RunProgress> progress;
    if (count > kPagesWithoutProgress) progress = std::make_unique<RunProgress>(app, QStringLiteral("转换中"), count);
    const QString target =
        MakeOutputPath(document->GetSourceFileName(), choice.folder, kExportTiff, prompts.confirmOverwrite);

    // The pages are drawn at 150 dpi and declared at 600.
    CTiffPageWriter writer;
    QStringList skipped;
    // ok is also the loop's condition: a failed Open skips the pages altogether, and a failed
    // AddPage ends the loop. Both end in the failure message with the writer's text.
    bool ok = writer.Open(target, 600.0f, 600.0f);
    for (int p = choice.firstPage - 1; ok && p <= choice.lastPage - 1; ++p) {
        if (progress && progress->IsCanceled()) {
            // The output is given up before returning. The progress window is closed by the
            // destructor of RunProgress.
            writer.Cancel();
            progress->SetValue(count);
            return false;
        }
        QString error;
        PageBitmap bitmap;
        if (ofd) {
            IQD_PageView* view = document->GetPageView(p);
            bitmap = RenderOfdPageAtDpi(ofd, p, 150, !(view && view->IsVisible()), choice.annotations,
                                        choice.templates, choice.seals, nullptr, &error);
        } else {
            bitmap = RenderPdfPageAtDpi(pdf, p, 150, &error);
        }
        if (!bitmap) {
            // A page that cannot be drawn is left out of the file, and the pages after it move up.
            // Its reason is shown in the final message.
            skipped.append(error);
            continue;
        }
        ok = writer.AddPage(*bitmap);
        if (progress) progress->SetValue(p - choice.firstPage + 2);
    }
    if (progress) {
        progress->SetValue(count);
        progress->Close();
    }
    // Commit is tried only when the opening and all the added pages succeeded; a failure of Commit
    // itself is reported in the same way.
    if (!ok || !writer.Commit()) {
        TellFailure(prompts, skipped + QStringList{writer.ErrorText()});
        return false;
    }
    QString text = Tr("转换成功");
    if (!skipped.isEmpty()) text += QStringLiteral("\n\n") + skipped.join(QLatin1Char('\n'));
    Tell(prompts, text);
    return true;
}

namespace {

// What the conversion's progress callback works with.
struct ConversionProgress {
    RunProgress* progress = nullptr;
    // Filled in by the caller once its options object exists. The callback needs this address to
    // pass a cancellation on to the converter.
    XK::ConvertOptions* options = nullptr;
};

// The options of a conversion run over the pages of the choice.
XK::ConvertOptions ConversionOptions(int type, const ExportChoice& choice, ConversionProgress& state) {
    // The result is returned by value, so the address of this local must not be stored in state.
    // UserData keeps a pointer to state, which therefore has to live until the conversion ends.
    XK::ConvertOptions options;
    options.Type = type;
    // The range is 0-based with an inclusive end: pages 2 to 5 of the choice become 1 to 4.
    options.SetPageRange(choice.firstPage - 1, choice.lastPage - 1);
    options.Progress = &ExportConversionProgress;
    options.UserData = &state;
    options.Cancel = 0;
    return options;
}

// Compares paths with links resolved, so a link to the source counts as the source. A path where
// nothing exists has an empty canonical form; without the isEmpty test two missing files would
// compare equal.
bool SameFile(const QString& a, const QString& b) {
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

// Runs convert into a new file beside target and puts it in place only
// when the conversion succeeded and was not cancelled.
bool ConvertBeside(const QString& target, const XK::ConvertOptions& options,
                   const std::function<bool(XK::IFileStream*)>& convert, QStringList& notes) {
    CSafeFileWriter file;
    // Replacing is right here because the question was settled earlier: target is a free name, a
    // file the user agreed to overwrite, or a copy name.
    if (!file.Open(target, TargetRule::kReplace)) {
        notes.append(file.ErrorText());
        return false;
    }
    bool converted = false;
    {
        XK::CStreamRef output = file.Stream();
        // A writer without a stream counts as a failed conversion, and convert is not called.
        converted = output && convert(output.Get());
    }  // the converter's references go before the file takes its name
    // options refers to the same object whose Cancel the progress callback sets during convert, so
    // this sees the current value. A conversion that finished although it was cancelled is thrown
    // away as well, without a note.
    if (!converted || options.Cancel) {
        if (!converted) notes.append(QStringLiteral("%1: the conversion failed").arg(target));
        file.Cancel();
        return false;
    }
    if (!file.Commit()) {
        notes.append(file.ErrorText());
        return false;
    }
    return true;
}

// The end of a conversion run: its message (none when cancelled).
bool EndConversion(bool ok, const XK::ConvertOptions& options, const QStringList& notes, const ExportPrompts& prompts) {
    // Tested first, as a cancelled conversion also arrives with ok false and would otherwise be
    // announced as failed.
    if (options.Cancel) return false;
    if (ok)
        Tell(prompts, Tr("转换成功"));
    else
        TellFailure(prompts, notes);
    return ok;
}

}  // namespace

// Called by the converter during its work. userData must be the ConversionProgress set by
// ConversionOptions. Cancelling is cooperative: this only raises a flag in the options, and the
// converter has to notice it.
void ExportConversionProgress(void* userData, int /*total*/, int current) {
    auto* state = static_cast<ConversionProgress*>(userData);
    if (!state || !state->progress) return;
    if (state->progress->IsCanceled()) {
        if (state->options) state->options->Cancel = 1;
        return;
    }
    state->progress->SetValue(current);
}

// Converts the open OFD model, not its file, into a PDF. Only the pages of the choice are taken,
// and the switches for annotations, seals and templates are passed on as flags.
bool ExportOfdToPdf(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    XK::CDocument* ofd = OfdModel(document);
    if (!ofd || !OpenDocumentMayExport(document) || !RangeIsValid(choice, document->GetPageCount())) return false;
    if (!FolderIsWritable(choice.folder, prompts)) return false;
    const int count = choice.lastPage - choice.firstPage + 1;
    RunProgress progress(app, Tr("转换中..."), count);
    const QString target =
        MakeOutputPath(document->GetSourceFileName(), choice.folder, kExportPdf, prompts.confirmOverwrite);
    ConversionProgress state{&progress, nullptr};
    XK::ConvertOptions options = ConversionOptions(7, choice, state);
    // state and options point at each other, so the second link can be set only now. Both have to
    // stay in place until the conversion has returned.
    state.options = &options;
    // The choice says what to show and the flags say what to leave out, hence the negations. With
    // only the seals switched off, skip is just kSkipSeals.
    uint32_t skip = 0;
    if (!choice.annotations) skip |= XK::kSkipAnnotations;
    if (!choice.seals) skip |= XK::kSkipSeals;
    if (!choice.templates) skip |= XK::kSkipTemplates;
    options.SetSkipFlags(skip);
    QStringList notes;
    bool ok = false;
    // Agreeing to overwrite can aim at the source itself, for example when an OFD document is
    // stored under a .pdf name. That is refused before anything is written.
    if (SameFile(target, document->GetSourceFileName()))
        notes.append(QStringLiteral("%1: is the document's own file").arg(target));
    else
        ok = ConvertBeside(target, options, [&](XK::IFileStream* output) {
            // The converter gets the address of the very options object that the callback and
            // ConvertBeside look at; a copy would break the cancellation.
            return XK::ConvertDocumentToStream(ofd, output, &options, false);
        }, notes);
    progress.SetValue(count);
    progress.Close();
    return EndConversion(ok, options, notes, prompts);
}

bool ExportPdfToOfd(IQD_App* app, const ExportChoice& choice, const ExportPrompts& prompts) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    // The model is needed only to confirm that a PDF is open; the conversion below reads from the
    // file.
    if (!PdfModel(document) || !OpenDocumentMayExport(document) || !RangeIsValid(choice, document->GetPageCount()))
        return false;
    if (!FolderIsWritable(choice.folder, prompts)) return false;
    // The file on disk is converted: changes not saved are not part of it.
    const QString source = document->GetSourceFileName();
    const QString target = MakeOutputPath(source, choice.folder, kExportOfd, prompts.confirmOverwrite);
    const int count = choice.lastPage - choice.firstPage + 1;
    RunProgress progress(app, Tr("转换中..."), count);
    ConversionProgress state{&progress, nullptr};
    XK::ConvertOptions options = ConversionOptions(0, choice, state);
    state.options = &options;
    QStringList notes;
    bool ok = false;
    // Opened before any output is made and held until the function ends, as the converter reads
    // from it throughout. A document without a file gives a null stream and ends in the "cannot be
    // read" note.
    XK::CStreamRef input = XK::CStreamRef::Adopt(source.isEmpty() ? nullptr
                                                                   : XK::OpenFileStream(source.toStdWString(),
                                                                                        XK::kFileReadOnly));
    if (!input)
        notes.append(QStringLiteral("%1: cannot be read").arg(source));
    else if (SameFile(target, source))
        notes.append(QStringLiteral("%1: is the document's own file").arg(target));
    else
        ok = ConvertBeside(target, options, [&](XK::IFileStream* output) {
            return XK::ConvertStreams(input.Get(), output, &options, false);
        }, notes);
    progress.SetValue(count);
    progress.Close();
    return EndConversion(ok, options, notes, prompts);
}

// Picks the run by the format code. An unknown code gives false without a message, as does a
// conversion that does not suit the open document, such as PDF output for a PDF. The manager is
// needed by the text export alone.
bool RunExportChoice(IQD_App* app, CQD_OFD_ExportMgr& manager, const ExportChoice& choice,
                     const ExportPrompts& prompts) {
    switch (choice.formatCode) {
        case kExportJpeg:
        case kExportBmp:
        case kExportPng: return ExportPageImages(app, choice, prompts);
        case kExportTiff: return ExportTiffFromDialog(app, choice, prompts);
        case kExportPdf: return ExportOfdToPdf(app, choice, prompts);
        case kExportOfd: return ExportPdfToOfd(app, choice, prompts);
        case kExportText: return ExportText(app, manager, choice, prompts);
        default: return false;
    }
}

// ---- embedded images ---------------------------------------------------------------

namespace {

bool IsImage(const XK::CMultimedia& media) {
    const std::wstring& type = media.GetMediaType();
    // A resource without a type counts as an image, and the letter case does not matter: "image"
    // passes like "Image".
    return type.empty() || QString::fromStdWString(type).compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0;
}

// Every multimedia resource of the list, in file order.
template <typename Visit>
void ForEachMultimedia(XK::CResources* resources, Visit visit) {
    // A null list or a null entry is passed over. The cast is covered by the type test in front of
    // it.
    if (!resources) return;
    for (int i = 0; i < resources->GetItemCount(); ++i) {
        XK::CResource* file = resources->GetItemAt(i);
        for (int j = 0; file && j < file->GetResourceCount(); ++j) {
            XK::CResourceObject* object = file->GetResourceAt(j);
            if (object && object->GetType() == XK::kResourceMultimedia) visit(static_cast<XK::CMultimedia*>(object));
        }
    }
}

}  // namespace

void WalkPageImages(XK::UsedResources& walk, XK::CPage& page) {
    // What a template draws belongs to the page as well, so images that appear only through a
    // template are counted as used.
    walk.AddPageContent(page);
    for (unsigned i = 0; i < page.GetTemplateCount(); ++i)
        if (XK::CTemplatePage* templatePage = page.GetTemplatePage(i)) walk.AddPageContent(*templatePage);
    walk.SetPage(&page);
}

// Lists each image once, in the order in which the pages first bring it up: one used on pages 1
// and 5 stands at page 1. The pointers belong to the document and must not be deleted by the
// caller. False means that the list is empty.
bool CollectDocumentImages(XK::CDocument* document, std::vector<XK::CMultimedia*>& images) {
    images.clear();
    if (!document) return false;
    std::unordered_set<const XK::CMultimedia*> met;
    auto add = [&](XK::CMultimedia* media) {
        if (media && IsImage(*media) && met.insert(media).second) images.push_back(media);
    };
    const int count = document->GetPageCount();
    for (int i = 0; i < count; ++i) {
        XK::CPage* page = document->GetPage(i);
        if (!page) continue;
        // Each page's walk finds its own resources first, as drawing does.
        XK::UsedResources walk(document->GetResources());
        WalkPageImages(walk, *page);
        // Images in the page's own resources are taken whether or not the page draws them; those
        // shared by the document are taken only when the walk found them in use on this page.
        ForEachMultimedia(page->GetPageRes(), [&](XK::CMultimedia* media) { add(media); });
        ForEachMultimedia(document->GetResources(), [&](XK::CMultimedia* media) {
            if (walk.IsUsed(*media)) add(media);
        });
    }
    return !images.empty();
}

// Reduces the name stored in the document to a plain file name, or to an empty string when none
// can be used. "Res/img/a.png" becomes "a.png", while "Res/" and ".." become empty.
QString SafeMediaFileName(const QString& mediaFile) {
    QString name = mediaFile;
    // Both separators are looked for on any platform, and the later one counts. An absent one
    // gives -1, so a name without either is kept whole.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) name = name.mid(cut + 1);
    // A colon separates a drive or a stream name on Windows, and a null character would end the
    // path early in system calls.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char(':')) ||
        name.contains(QChar(0)))
        return {};
    return name;
}

// Writes the stored bytes of one image unchanged, without decoding them. folder must have no
// trailing separator, as the name part starts with "/", and targets must have been made for this
// folder with the suffix of this image. Apart from a null image or an empty folder, each failure
// leaves a note.
bool SaveImageResource(XK::CMultimedia* image, const QString& folder, ExportTargetResolver& targets,
                       QStringList& notes) {
    if (!image || folder.isEmpty()) return false;
    const QString stored = QString::fromStdWString(image->GetMediaFile());
    const QString name = SafeMediaFileName(stored);
    if (name.isEmpty()) {
        notes.append(QStringLiteral("image %1: the file name \"%2\" cannot be used").arg(image->GetID()).arg(stored));
        return false;
    }
    // The resolver adds the name's own suffix.
    const QString target = targets.Resolve(QLatin1Char('/') + QFileInfo(name).completeBaseName());
    // The target must be a file of the folder itself.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // Both sides are compared with links resolved, so a folder reached through a link still
    // matches. An empty canonical path means that the folder no longer exists.
    if (canonicalFolder.isEmpty() || QFileInfo(QFileInfo(target).absolutePath()).canonicalFilePath() != canonicalFolder) {
        notes.append(QStringLiteral("image %1: %2 is outside the folder").arg(image->GetID()).arg(target));
        return false;
    }
    XK::CStreamRef stream = image->GetMediaFileStream();
    const XK::FileSize size = stream ? stream->GetSize() : 0;
    QByteArray bytes;
    // Sizes of 2 GiB and more are refused, as the whole image is read into memory. A missing
    // stream, an empty image and a failed read all leave bytes empty and share the message below.
    if (stream && size > 0 && size < (XK::FileSize{1} << 31)) {
        bytes.resize(static_cast<qsizetype>(size));
        if (!stream->ReadBlock(bytes.data(), 0, static_cast<size_t>(size))) bytes.clear();
    }
    if (bytes.isEmpty()) {
        notes.append(QStringLiteral("image %1: %2 cannot be read from the document").arg(image->GetID()).arg(stored));
        return false;
    }
    QString error;
    // Overwrites is read after Resolve has run above, so the rule fits the answer that chose the
    // target.
    if (!WriteFileSafely(target, bytes, targets.Overwrites() ? TargetRule::kReplace : TargetRule::kKeepExisting,
                         &error)) {
        notes.append(error);
        return false;
    }
    return true;
}

bool ExtractImages(IQD_App* app, const ExportPrompts& prompts) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    XK::CDocument* ofd = OfdModel(document);
    if (!ofd || !OpenDocumentMayExport(document)) return false;
    std::vector<XK::CMultimedia*> images;
    // Collected before the folder is asked for, so a document without images does not make the
    // user pick one.
    if (!CollectDocumentImages(ofd, images)) {
        Tell(prompts, Tr("文档中不存在图片"));
        return false;
    }
    const QString folder =
        prompts.chooseFolder
            ? prompts.chooseFolder(Tr("浏览文件夹"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
            : QString();
    // Covers both a dismissed dialog and prompts without a folder function; neither gives a
    // message.
    if (folder.isEmpty()) return false;
    if (!FolderIsWritable(folder, prompts)) return false;
    QString dir = folder;
    if (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))) dir.chop(1);

    // The bar runs in percent, not in images.
    RunProgress progress(app, QStringLiteral("图片导出中..."), 100);
    QStringList notes;
    bool allWritten = true;
    const int count = static_cast<int>(images.size());
    // One question for the run, at the first name that is taken; each
    // image keeps its own suffix.
    OverwriteQuestion ask = prompts.confirmOverwrite;
    bool askPending = true;
    bool overwrite = false;
    for (int i = 0; i < count; ++i) {
        // Images already saved stay in the folder, and no message is shown.
        if (progress.IsCanceled()) {
            progress.Close();
            return false;
        }
        XK::CMultimedia* image = images[static_cast<size_t>(i)];
        const QString name = SafeMediaFileName(QString::fromStdWString(image->GetMediaFile()));
        const QString base = name.isEmpty() ? QString() : QFileInfo(name).completeBaseName();
        // The suffix is what follows the complete base name, dot included: "a.b.png" splits into
        // "a.b" and ".png", and "photo" has an empty suffix.
        const QString suffix = name.mid(base.size());
        // The question is handled here because each image gets a resolver of its own, which would
        // otherwise ask anew. An image with an unusable name never triggers it.
        if (askPending && !name.isEmpty() && PathIsTaken(dir + QLatin1Char('/') + name)) {
            // Without a question function the answer is no, and taken names get copy names.
            overwrite = ask && ask(dir + QLatin1Char('/') + name);
            askPending = false;
        }
        // The new resolver is given the known answer in place of the real question, so it can
        // decide without troubling the user.
        ExportTargetResolver targets(dir, suffix, [overwrite](const QString&) { return overwrite; });
        // A failed image does not stop the run: its reason goes into notes, and the result becomes
        // false.
        if (!SaveImageResource(image, dir, targets, notes)) allWritten = false;
        // count is at least 1, as an empty list returned earlier. Three images give 33, 66 and
        // 100.
        progress.SetValue(std::min(100, (i + 1) * 100 / count));
    }
    progress.SetValue(100);
    progress.Close();
    QString text = Tr("导出成功");
    if (!notes.isEmpty()) text += QStringLiteral("\n\n") + notes.join(QLatin1Char('\n'));
    Tell(prompts, text);
    return allWritten;
}
