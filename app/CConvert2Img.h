// The export workers of the manager: all pages of an open OFD document into
// one multi-page TIFF (CConverToTiffThread, 96 dpi), or into one image file
// per page (CConverToGeneralImageThread, 300 dpi), drawn on a thread of
// their own while the caller waits in a local event loop.
//
// CConvert2Img starts a worker and relays its progress to the progress
// window on the GUI thread (queued signals); the window is modal over the
// main window from the start, so the document cannot be closed or changed
// while the worker draws it, and it stays up until the worker has ended.
// What a worker needs of the window's state (which pages are on screen) is
// copied on the GUI thread before it starts; a worker reads only the
// window's cancel flag. The end of a worker is never missed: its finished
// signal is connected before it starts, and the loop runs only while it
// has not ended.
//
// GUI thread, except the workers' run.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include "app/RenderPageToBitmap.h"

class IQD_App;
class IQD_Base_Document;
class IQD_UIProgress;
struct ExportReport;

namespace XK {
class CDocument;
}

class CConvert2Img : public QObject {
    Q_OBJECT

public:
    // A null app runs without a progress window; a null drawer draws with
    // the render engine.
    explicit CConvert2Img(IQD_App* app, PageDrawer drawer = nullptr);
    ~CConvert2Img() override;

    // The whole document into one TIFF at path (96 dpi, declared 96 dpi).
    // True when the file was written; a cancel or any failure leaves no file
    // at path (report->canceled says which).
    bool RunTiffThread(IQD_Base_Document* document, const QString& path, ExportReport* report = nullptr);
    // Every page at 300 dpi into "<base>_Page_N.<suffix>" (base: path
    // without ".suffix"); a cancel keeps the files written. True when no
    // drawn page failed to be written.
    bool RunGeneralImageThread(IQD_Base_Document* document, const QString& path, const QString& suffix,
                               ExportReport* report = nullptr);

    // Called after the worker started and before the caller waits for it
    // (tests make the worker end first).
    void SetBeforeWaitHook(std::function<void(QThread&)> hook) { m_beforeWait = std::move(hook); }
    // The progress window of the run in hand; null between runs.
    IQD_UIProgress* GetProgress() const { return m_progress; }

signals:
    void sigSetProgressValue(int value);

private slots:
    void on_SetProgressValue(int value);

private:
    // Starts the worker and waits for it in a local event loop.
    void RunWorker(QThread& worker, const std::atomic<bool>& ended);

    IQD_App* m_app;
    PageDrawer m_drawer;
    IQD_UIProgress* m_progress = nullptr;
    std::function<void(QThread&)> m_beforeWait;
};

// What a worker draws: the document, its pages and which of them are on
// screen (their parsed content is kept; the others are let go after
// drawing).
struct ExportWorkerJob {
    XK::CDocument* document = nullptr;
    std::vector<char> onScreen;  // per page
    PageDrawer drawer = nullptr;
    IQD_UIProgress* progress = nullptr;  // only IsCanceled is asked
};

// What both export workers share: the job, the relay their progress goes
// through, the notes of pages not written, and the end flag the waiting
// loop reads. `run` draws the pages (Work) and stores the flag last.
class CExportPagesThread : public QThread {
public:
    CExportPagesThread(CConvert2Img* relay, ExportWorkerJob job, QString path)
        : m_relay(relay), m_job(std::move(job)), m_path(std::move(path)) {}

    bool Canceled() const { return m_canceled; }
    const QStringList& Notes() const { return m_notes; }
    const std::atomic<bool>& Ended() const { return m_ended; }

protected:
    void run() final {
        Work();
        m_ended.store(true, std::memory_order_release);
    }
    virtual void Work() = 0;

    CConvert2Img* m_relay;
    ExportWorkerJob m_job;
    QString m_path;
    bool m_canceled = false;
    QStringList m_notes;

private:
    std::atomic<bool> m_ended{false};
};

// All pages into one multi-page TIFF at 96 dpi.
class CConverToTiffThread : public CExportPagesThread {
public:
    using CExportPagesThread::CExportPagesThread;
    bool Written() const { return m_written; }

protected:
    void Work() override;

private:
    bool m_written = false;
};

// One file a page at 300 dpi, named after the page.
class CConverToGeneralImageThread : public CExportPagesThread {
public:
    CConverToGeneralImageThread(CConvert2Img* relay, ExportWorkerJob job, QString path, QString suffix)
        : CExportPagesThread(relay, std::move(job), std::move(path)), m_suffix(std::move(suffix)) {}

    bool AllWritten() const { return m_allWritten; }
    int PagesWritten() const { return m_pagesWritten; }

protected:
    void Work() override;

private:
    QString m_suffix;
    bool m_allWritten = true;
    int m_pagesWritten = 0;
};
