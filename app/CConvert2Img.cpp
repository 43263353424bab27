/*
 * Exports the pages of an open OFD document on a worker thread, either into one TIFF or into one
 * image file per page. Each Run method fills a job on the GUI thread, opens the progress window,
 * starts its worker and stays in RunWorker until that worker has ended. Progress travels back as a
 * signal of CConvert2Img, while a cancel is polled by the worker between pages. The workers keep
 * their results in plain members without a lock, so these may be read only after RunWorker has
 * returned.
 */
#include "app/CConvert2Img.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include "app/BitmapWriter.h"
#include "app/ExportNaming.h"
#include "app/ExportRendering.h"
#include "app/IQD_App.h"
#include "app/IQD_UIMgr.h"
#include "app/helpers/AppLog.h"
#include "app/ui/IQD_UIProgress.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_ExportMgr.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CDocument.h"

namespace {

const QString kGeneral = QStringLiteral("OFD_General");

// The job of a worker over an open OFD document: the page flags read here,
// on the GUI thread.
bool MakeJob(IQD_Base_Document* document, PageDrawer drawer, ExportWorkerJob& job, ExportReport* report) {
    // A null document, another document type and a failed cast all end as a null job.document, so
    // the one test below covers them.
    auto* ofd = document && document->GetDocType() == 2 ? dynamic_cast<IQD_OFD_Document*>(document) : nullptr;
    job.document = ofd ? ofd->GetSdkDocument() : nullptr;
    if (!job.document) {
        if (report) report->notes.append(QStringLiteral("only an open OFD document exports here"));
        return false;
    }
    job.drawer = drawer;
    const int count = job.document->GetPageCount();
    // Sized by the page count because the workers index it by page number without a bounds check;
    // they ask the document for its count again, so the count must not change during the run. A
    // negative count gives an empty list.
    job.onScreen.assign(static_cast<size_t>(std::max(0, count)), 0);
    for (int i = 0; i < count; ++i) {
        IQD_PageView* view = document->GetPageView(i);
        // A page without a view counts as off screen, like a hidden one.
        job.onScreen[static_cast<size_t>(i)] = view && view->IsVisible() ? 1 : 0;
    }
    return true;
}

// Without a progress window there is nothing to ask, so such a run cannot be canceled.
bool IsCanceled(const ExportWorkerJob& job) { return job.progress && job.progress->IsCanceled(); }

void AddNotes(ExportReport* report, const QStringList& notes) {
    if (report) report->notes.append(notes);
}

}  // namespace

CConvert2Img::CConvert2Img(IQD_App* app, PageDrawer drawer) : m_app(app), m_drawer(drawer) {
    // The workers emit this signal from their own thread; the default connection type then queues
    // the call, so the slot touches the window on this object's thread.
    connect(this, &CConvert2Img::sigSetProgressValue, this, &CConvert2Img::on_SetProgressValue);
}

CConvert2Img::~CConvert2Img() = default;

void CConvert2Img::on_SetProgressValue(int value) {
    if (m_progress) m_progress->SetValue(value);
}

void CConvert2Img::RunWorker(QThread& worker, const std::atomic<bool>& ended) {
    QEventLoop loop;
    // Connected before the start, so an early end still reaches the loop
    // (queued: it is delivered once the loop runs).
    connect(&worker, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker.start();
    if (m_beforeWait) m_beforeWait(worker);
    // If the worker has already ended, the loop is skipped and the pending quit goes away with it.
    // If it ends just after this test, the queued quit is delivered inside exec, which then
    // returns.
    if (!ended.load(std::memory_order_acquire)) loop.exec();
    // The flag is set inside run, a little before the thread itself is done; destroying a QThread
    // that is still running is fatal, so the caller must wait here before the worker goes out of
    // scope.
    worker.wait();
    // The worker stores the flag last: reading it orders what it wrote
    // before what the caller reads next (QThread::wait joins out of the
    // sanitizer's sight).
    while (!ended.load(std::memory_order_acquire)) QThread::yieldCurrentThread();
    // The values the worker sent are for this window only.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

bool CConvert2Img::RunTiffThread(IQD_Base_Document* document, const QString& path, ExportReport* report) {
    ExportWorkerJob job;
    if (!MakeJob(document, m_drawer, job, report)) return false;
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    if (ui && m_progress) ui->CloseProgress(m_progress);
    m_progress = ui ? ui->CreateProgress(QStringLiteral("处理中..."), m_app->GetMainWindow(), true) : nullptr;
    if (m_progress) {
        // Shown at once: it holds the main window while the worker draws.
        m_progress->SetMinimumDuration(0);
        m_progress->SetRange(0, 100);
        m_progress->SetValue(0);
        m_progress->SetValue(1);
    }
    // Must be set before the job is moved into the worker, which reads the cancel flag through
    // this pointer.
    job.progress = m_progress;
    CConverToTiffThread worker(this, std::move(job), path);
    RunWorker(worker, worker.Ended());
    // Closed only after RunWorker has returned, since the worker uses the window up to its last
    // page.
    if (ui && m_progress) ui->CloseProgress(m_progress);
    m_progress = nullptr;
    AddNotes(report, worker.Notes());
    if (report) report->canceled = worker.Canceled();
    return worker.Written();
}

bool CConvert2Img::RunGeneralImageThread(IQD_Base_Document* document, const QString& path, const QString& suffix,
                                         ExportReport* report) {
    ExportWorkerJob job;
    if (!MakeJob(document, m_drawer, job, report)) return false;
    const int count = job.document->GetPageCount();
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    if (ui && m_progress) ui->CloseProgress(m_progress);
    m_progress = ui ? ui->CreateProgress(QStringLiteral("处理中..."), m_app->GetMainWindow(), true) : nullptr;
    if (m_progress) {
        m_progress->SetMinimumDuration(0);
        // One step per page, unlike the percentage scale of the TIFF export.
        m_progress->SetRange(0, count);
        m_progress->SetValue(0);
        m_progress->SetValue(1);
    }
    job.progress = m_progress;
    CConverToGeneralImageThread worker(this, std::move(job), path, suffix);
    RunWorker(worker, worker.Ended());
    if (ui && m_progress) ui->CloseProgress(m_progress);
    m_progress = nullptr;
    AddNotes(report, worker.Notes());
    if (report) {
        report->canceled = worker.Canceled();
        // Added to the count already in the report, whereas canceled is overwritten.
        report->pagesWritten += worker.PagesWritten();
    }
    return worker.AllWritten();
}

// Draws and appends one page at a time, then decides once, after the loop, whether the file is
// committed or dropped. An encoding failure ends the loop; a page that cannot be drawn does not.
void CConverToTiffThread::Work() {
    XK::CDocument* document = m_job.document;
    const int count = document ? document->GetPageCount() : 0;
    CTiffPageWriter writer;
    if (!writer.Open(m_path, 96.0f, 96.0f)) {
        WriteLog(QStringLiteral("FX_CreateFileWrite faild"), kGeneral);
        m_notes.append(writer.ErrorText());
    } else {
        bool encoded = true;
        for (int i = 0; i < count && encoded; ++i) {
            // Tested between pages, so a page already being drawn is finished before a cancel
            // takes effect.
            if (IsCanceled(m_job)) {
                m_canceled = true;
                break;
            }
            QString error;
            // One page in memory: drawn, added to the file, let go.
            PageBitmap bitmap = RenderOfdPageAtDpi(document, i, 96, !m_job.onScreen[static_cast<size_t>(i)], true,
                                                   true, true, m_job.drawer, &error);
            // The page is left out and noted, and the export goes on: if page 2 of 3 cannot be
            // drawn, the TIFF has two pages and still counts as written.
            if (!bitmap) {
                m_notes.append(error);
                continue;
            }
            encoded = writer.AddPage(*bitmap);
            // Pages fill the scale only up to 90, leaving the rest for the commit: with 10 pages
            // the last one (i = 9) sends 81. The first page would give 0 and is raised to 1, the
            // value the window already shows.
            if (m_job.progress) emit m_relay->sigSetProgressValue(std::max(1, static_cast<int>(i * 90.0 / count)));
        }
        // A cancel is tested first, so pages already added are dropped too. Only the last branch
        // commits, and it alone can set m_written to true.
        if (m_canceled) {
            writer.Cancel();
        } else if (!encoded) {
            WriteLog(QStringLiteral("pTiffModule->Encode faild"), kGeneral);
            m_notes.append(writer.ErrorText());
            writer.Cancel();
        } else if (writer.PageCount() == 0) {
            WriteLog(QStringLiteral("pTiffModule->Encode size=%1, dest_buf is null").arg(0), kGeneral);
            m_notes.append(QStringLiteral("no page could be drawn"));
            writer.Cancel();
        } else if (!(m_written = writer.Commit())) {
            WriteLog(QStringLiteral("FX_CreateFileWrite faild"), kGeneral);
            m_notes.append(writer.ErrorText());
        }
        if (m_job.progress && !m_canceled) emit m_relay->sigSetProgressValue(100);
    }
}

// Writes each page to its own file, so one failure does not stop the others and a cancel leaves
// the earlier files in place.
void CConverToGeneralImageThread::Work() {
    XK::CDocument* document = m_job.document;
    const int count = document ? document->GetPageCount() : 0;
    QString base = m_path;
    // Strips the suffix together with its dot, in any letter case: "doc.PNG" with suffix "png"
    // loses four characters and becomes "doc". Otherwise the suffix would also appear in the
    // middle of each page's file name.
    if (base.endsWith(QLatin1Char('.') + m_suffix, Qt::CaseInsensitive)) base.chop(m_suffix.size() + 1);
    const std::optional<ImageFileFormat> format = ImageFileFormatFromSuffix(m_suffix);
    // The loop condition tests format as well, so with an unknown suffix no page is drawn and the
    // result is false.
    if (!format) {
        m_notes.append(QStringLiteral("\"%1\" is not an image format that can be written").arg(m_suffix));
        m_allWritten = false;
    }
    for (int i = 0; format && i < count; ++i) {
        if (IsCanceled(m_job)) {
            m_canceled = true;
            break;
        }
        QString error;
        PageBitmap bitmap = RenderOfdPageAtDpi(document, i, 300, !m_job.onScreen[static_cast<size_t>(i)], true, true,
                                               true, m_job.drawer, &error);
        // A page that cannot be drawn is only noted; m_allWritten turns false just for a drawn
        // page whose file could not be written.
        if (!bitmap) {
            m_notes.append(error);
        } else if (!WriteBitmapFile(*bitmap, *format, DocumentImageName(base, i + 1, m_suffix), TargetRule::kReplace,
                                    &error)) {
            m_notes.append(error);
            m_allWritten = false;
        } else {
            ++m_pagesWritten;
        }
        // Sent for failed pages too, so the last page reaches the end of the range: with 5 pages,
        // i = 4 sends 5.
        if (m_job.progress) emit m_relay->sigSetProgressValue(i + 1);
    }
}
