/*
 * Starts print jobs and decides when their objects may go. The entry points for the settings
 * dialog, the current document and a file each build a fresh engine, settings record and document
 * access, then meet in StartPrint, which checks the printer and the permission before it opens the
 * dialog or prints silently. A silent job runs to its end on the calling thread and is released at
 * once. A job started from the dialog can outlive it on the print thread, so its release waits for
 * that thread to finish. The engine holds plain pointers to the other objects, so the old engine
 * is dropped before them.
 */
#include "print/CQD_PrintMgr.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/PreferenceKeys.h"
#include "app/helpers/AppLog.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "print/CQD_OFD_PrintEngine_win.h"
#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrinterControl_win.h"
#include "print/PrintJobSettings.h"
#include "print/PrinterDialog.h"

namespace {

// The GetDocType values the entry points accept. Any other kind returns before a job is built, so
// the previous job's objects stay as they were.
constexpr int kOfdKind = 2;
constexpr int kPdfKind = 3;

// Null when the application or its provider manager is missing, so callers test the result before
// use.
IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

QString NoPrinterText() { return QCoreApplication::translate("CQD_PrintMgr", "当前系统中未安装打印机，无法执行相关打印任务。"); }
QString NotPrintableText() { return QCoreApplication::translate("CQD_PrintMgr", "当前文档由于权限原因无法打印。"); }

// Why a file gives no silent job, for the command line.
QString RefusalText(PrintDocResult result) {
    // There is no default branch, so a compiler that checks enum switches can point out a newly
    // added result. kOk falls through to the empty string, which PrintFileQuietly replaces with a
    // general text.
    switch (result) {
    case PrintDocResult::kNoDocument: return QStringLiteral("the file holds no document");
    case PrintDocResult::kCannotOpen: return QStringLiteral("the file cannot be opened");
    case PrintDocResult::kNeedsPassword:
        return QStringLiteral("the document is protected (password or certificate) and cannot be printed silently");
    case PrintDocResult::kOutsidePeriod: return QStringLiteral("the document is outside its validity period");
    case PrintDocResult::kNoPages: return QStringLiteral("the document has no pages that can be read");
    case PrintDocResult::kNotPrintable: return QStringLiteral("the document's permissions forbid printing");
    case PrintDocResult::kOk: break;
    }
    return QString();
}

}  // namespace

// An engine and a settings record exist from the start, but m_docControl stays null until the
// first job, so GetDocControl needs a null check before then.
CQD_PrintMgr::CQD_PrintMgr(IQD_App* app, std::unique_ptr<CQD_PrinterControl> printers)
    : m_app(app),
      m_printerControl(printers ? std::move(printers) : std::make_unique<CQD_PrinterControl_win>()),
      m_settings(std::make_unique<PrintJobSettings>()),
      m_context(std::make_unique<QObject>()) {
    m_engine = std::make_unique<CQD_OFD_PrintEngine_win>(m_app);
}

CQD_PrintMgr::~CQD_PrintMgr() {
    // A dialog still open (the application closing under it) goes first:
    // it uses the job's objects.
    if (m_dialog) {
        m_dialog->DetachManager();
        delete m_dialog.data();
    }
    // The engine waits for a job on its thread before the objects it uses go.
    m_engine.reset();
    // A finish signal queued while the engine waited for its thread is harmless: m_context is
    // destroyed with the members before control returns to the event loop, and Qt drops events
    // pending for a destroyed receiver.
    m_settings.reset();
    m_docControl.reset();
    m_printerControl.reset();
    m_quietPrintProxy.reset();
}

PrinterDialog* CQD_PrintMgr::GetDialog() const { return m_dialog.data(); }

// Releases the job now if its thread has ended or was never made, otherwise when the thread
// finishes. The engine pointer is captured only as an identity for ReleaseJob to compare; it is
// not dereferenced there.
void CQD_PrintMgr::DialogClosed() {
    m_dialogOpen = false;
    const CQD_OFD_PrintEngine_win* engine = m_engine.get();
    QThread* thread = m_engine ? m_engine->GetThread() : nullptr;
    if (thread) {
        // Connected before isFinished is tested; the other way round, a thread ending between the
        // two would never trigger the release. Queued delivery runs ReleaseJob on the thread
        // m_context belongs to. Run on the ending thread itself, it would destroy an engine that
        // waits for that same thread.
        QObject::connect(thread, &QThread::finished, m_context.get(), [this, engine] { ReleaseJob(engine); },
                         Qt::QueuedConnection);
        if (!thread->isFinished()) return;
    }
    ReleaseJob(engine);
}

void CQD_PrintMgr::ReleaseJob(const CQD_OFD_PrintEngine_win* engine) {
    // A late call does nothing if a new job has replaced the engine, a dialog is open again or the
    // thread still runs. This also makes a second call for the same engine harmless once the first
    // has replaced it.
    if (!engine || m_engine.get() != engine || m_dialogOpen || JobRunning()) return;
    // The old engine goes before the document access because its slots hold page handles obtained
    // from that access. The settings record is kept until the next job.
    m_engine = std::make_unique<CQD_OFD_PrintEngine_win>(m_app);
    m_docControl.reset();
}

bool CQD_PrintMgr::JobRunning() const {
    const QThread* thread = m_engine ? m_engine->GetThread() : nullptr;
    return thread && thread->isRunning();
}

bool CQD_PrintMgr::IsPrintDialogOpen() { return m_dialogOpen || JobRunning(); }

void CQD_PrintMgr::Tell(const QString& text) {
    // A file printed without a window (the command line) has nobody to
    // answer a message box: its refusal is its error text.
    if (m_fileJob) return;
    if (m_message)
        m_message(text);
    else
        ShowMessageBox(nullptr, text, kIconInformation);
}

// Returns false so that a caller can record the reason and refuse in one statement. StartPrint
// uses it on the dialog path too, so the error text is set there as well.
bool CQD_PrintMgr::RefuseQuietly(const QString& why) {
    m_quietError = why;
    WriteLog(QStringLiteral("CQD_PrintMgr: nothing printed: %1").arg(why), QStringLiteral("OFD_Print"));
    return false;
}

void CQD_PrintMgr::NewJob(bool isOfd) {
    // Replacing the engine first destroys the old one while the settings and document access it
    // points to still exist. Callers check IsPrintDialogOpen beforehand, so no running job is cut
    // off here. The printer control is shared by successive jobs.
    m_engine = std::make_unique<CQD_OFD_PrintEngine_win>(m_app);
    m_settings = std::make_unique<PrintJobSettings>();
    m_docControl = CreatePrintDocControl(m_app, isOfd);
}

void CQD_PrintMgr::LoadPrintSettings() {
    // The leading :: selects the free function, which this method's own name would otherwise hide.
    // Without a registry manager the record keeps its defaults.
    if (IQD_RegistryManager* store = m_app ? m_app->GetRegistryManager() : nullptr)
        ::LoadPrintSettings(*store, *m_settings, m_printerControl.get());
}

void CQD_PrintMgr::ShowPrintSettings() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document || IsPrintDialogOpen()) return;
    const int kind = document->GetDocType();
    if (kind != kOfdKind && kind != kPdfKind) return;
    m_quiet = false;
    m_fileJob = false;
    NewJob(kind == kOfdKind);
    if (kind == kOfdKind)
        if (IQD_OFD_Provider* provider = OfdProvider(m_app)) provider->BroadcastDocumentPrinting(document);
    m_docControl->SetFilePath(document->GetSourceFileName());
    // A document without pages has told the user so; the job goes on with
    // no page.
    m_docControl->AttachDocument(document);
    StartPrint(true);
}

// The quiet flag and error text are set before the checks, so a call ignored for want of a
// document leaves an empty error text.
void CQD_PrintMgr::PrintCurrentDocumentWithOptions(bool lockGray, const QString& title, bool quiet, bool gray) {
    m_quiet = quiet;
    m_fileJob = false;
    m_quietError.clear();
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document || IsPrintDialogOpen()) return;
    const int kind = document->GetDocType();
    if (kind != kOfdKind && kind != kPdfKind) return;
    if (kind == kOfdKind) {
        if (IQD_OFD_Provider* provider = OfdProvider(m_app)) {
            provider->SetString2(title);
            provider->BroadcastDocumentPrinting(document);
        }
    }
    NewJob(kind == kOfdKind);
    m_docControl->SetFilePath(document->GetSourceFileName());
    m_docControl->AttachDocument(document);
    // The stored settings are loaded first so that the gray choice below overrides them. In a
    // quiet job the gray argument counts only with lockGray: with lockGray false and gray true,
    // the stored "Gray" value decides, or false if there is no store. For the dialog both
    // arguments are passed on unchanged.
    if (m_quiet) {
        LoadPrintSettings();
        if (lockGray) {
            m_settings->grayLocked = true;
            m_settings->gray = gray;
        } else {
            IQD_RegistryManager* store = m_app->GetRegistryManager();
            m_settings->gray = store ? store->Value(QStringLiteral("Gray"), false, kGroupPrinter).toBool() : false;
            m_settings->grayLocked = false;
        }
    } else {
        m_settings->grayLocked = lockGray;
        m_settings->gray = gray;
    }
    StartPrint(false);
}

bool CQD_PrintMgr::PrintFileQuietly(const QString& path) {
    m_quiet = true;
    m_fileJob = true;
    m_quietError.clear();
    if (IsPrintDialogOpen()) return RefuseQuietly(QStringLiteral("a print job is in progress"));
    // The kind by the file's first bytes, whatever its suffix says (an OFD
    // package named .OFD is still an OFD package).
    std::unique_ptr<CQD_PrintDocControl> access = CreatePrintDocControlForFile(m_app, path);
    if (!access) return RefuseQuietly(QStringLiteral("the file is neither an OFD package nor a PDF file"));
    // The previous job is replaced only once the file's kind is known. A file of neither kind
    // leaves it alone, while one that fails to open has already taken its place.
    m_engine = std::make_unique<CQD_OFD_PrintEngine_win>(m_app);
    m_settings = std::make_unique<PrintJobSettings>();
    m_docControl = std::move(access);
    m_docControl->SetFilePath(path);
    if (!m_docControl->OpenFile(path)) {
        const QString why = RefusalText(m_docControl->GetResult());
        return RefuseQuietly(why.isEmpty() ? QStringLiteral("the file cannot be opened") : why);
    }
    LoadPrintSettings();
    return StartPrint(false);
}

// True means the job printed on the silent path, but only that the dialog was opened on the other.
bool CQD_PrintMgr::StartPrint(bool settingsOnly) {
    if (!m_printerControl->HasPrinter()) {
        Tell(NoPrinterText());
        return RefuseQuietly(QStringLiteral("no printer is installed"));
    }
    if (!m_docControl->IsPrintable()) {
        Tell(NotPrintableText());
        return RefuseQuietly(RefusalText(PrintDocResult::kNotPrintable));
    }
    // settingsOnly wins over the quiet flag, so the settings command opens the dialog whatever job
    // came before.
    if (settingsOnly || !m_quiet) {
        OpenDialog(settingsOnly);
        return true;
    }
    // Silent: what a window open refuses, refused here too.
    const PrintDocResult limited = LimitJobToDocument(*m_docControl, *m_settings);
    if (limited != PrintDocResult::kOk) return RefuseQuietly(RefusalText(limited));
    m_quietPrintProxy = std::make_unique<CQD_QuietPrintProxy>(m_engine.get());
    // Must come before Run, which takes the settings, printers and document from the engine and
    // fails with "no print job" if one is missing.
    m_engine->Init(m_settings.get(), m_docControl.get(), m_printerControl.get());
    QString why;
    const bool printed = m_quietPrintProxy->Run(&why);
    m_quietPrintProxy.reset();
    ReleaseJob(m_engine.get());
    return printed ? true : RefuseQuietly(why);
}

void CQD_PrintMgr::OpenDialog(bool settingsOnly) {
    QWidget* mainWindow = m_app ? m_app->GetMainWindow() : nullptr;
    // Set before exec, whose nested event loop can deliver another print command;
    // IsPrintDialogOpen then turns it away. Only DialogClosed clears the flag.
    m_dialogOpen = true;
    auto* dialog = new PrinterDialog(m_app, mainWindow);
    m_dialog = dialog;
    dialog->SetSettingsOnly(settingsOnly);
    if (m_message) dialog->SetMessageFunction(m_message);
    m_engine->Init(m_settings.get(), m_docControl.get(), m_printerControl.get());
    dialog->SetPrintManager(this);
    dialog->SetPrintEngine(m_engine.get());
    if (m_dialogHook)
        m_dialogHook(*dialog);
    else
        dialog->exec();
}

bool CQD_QuietPrintProxy::Run(QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    PrintJobSettings* settings = m_engine ? m_engine->GetSettings() : nullptr;
    CQD_PrinterControl* printers = m_engine ? m_engine->GetPrinterControl() : nullptr;
    CQD_PrintDocControl* document = m_engine ? m_engine->GetDocControl() : nullptr;
    if (!settings || !printers || !document) return fail(QStringLiteral("no print job"));

    // If the printers cannot be loaded the list stays empty, and any name is refused as not
    // installed. The default printer stands in only for an empty stored name, not for a stored
    // printer that has gone.
    QStringList names;
    if (printers->LoadPrinters()) printers->GetPrinterNames(names);
    QString name = printers->PrinterName();
    if (name.isEmpty()) name = printers->GetDefaultPrinterName();
    if (name.isEmpty()) return fail(QStringLiteral("no printer is stored and there is no default printer"));
    if (!names.contains(name)) return fail(QStringLiteral("the printer %1 is not installed").arg(name));
    printers->SetPrinterName(name);

    printers->SetOrientation(name, settings->orientation);
    if (!printers->CreatePrinterDC(name, -1)) return fail(QStringLiteral("the printer %1 cannot be used").arg(name));
    const QScreen* screen = QGuiApplication::primaryScreen();
    settings->screenDpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    settings->screenDpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    printers->QueryDeviceMetrics(*settings);
    // PrintDirect clears this mark when the job ends. No path returns between here and that call;
    // an early return added in between would leave the mark set.
    m_engine->SetPrinting(true);

    int copies = settings->copies;
    printers->Copies(name, copies, true);
    bool collate = settings->collate != 0;
    printers->Collate(name, collate, true);

    // Silent printing prints the whole document.
    m_engine->ClearSlots();
    // Slots are cleared first and added in page order, so a three-page document gives slots for
    // pages 0, 1 and 2.
    for (int i = 0; i < document->GetPageCount(); ++i) m_engine->AddPage(i);
    int paper = settings->paperSize;
    // The record takes the printer control's paper only if the call succeeds; otherwise it keeps
    // its own. This is settled before the booklet and sheet steps.
    if (printers->PaperSize(name, paper, false)) settings->paperSize = paper;
    m_engine->PrepareBooklet(name);
    m_engine->PrepareSheets();
    m_engine->LoadSlotGeometry();
    m_engine->ApplyAutoRotate();
    m_engine->CalcAllTiles();
    m_engine->UpdatePrintScales();
    // Matches papers to pages, so it follows LoadSlotGeometry, and it must be done before the job
    // starts.
    m_engine->PreparePagePapers(name);
    if (!m_engine->PrintDirect()) {
        const QString why = m_engine->GetJobError();
        return fail(why.isEmpty() ? QStringLiteral("the job failed") : QStringLiteral("the job failed: ") + why);
    }
    return true;
}
