// The print manager: every way of starting a print job goes through it (the
// print command 10005, the main window's print-settings action and print
// signal, "/p"). It checks that a printer is installed and that the
// document may be printed, builds a fresh job (settings record, engine,
// document access) and either opens the print dialog or prints silently
// with the stored "quietprinter" settings through CQD_QuietPrintProxy.
//
// Only OFD and PDF documents print; a window of another kind is ignored
// (its print command is disabled). A silent job makes the checks of a
// window open (protected files refused, the print permission, copies cut
// to what the document allows) and says why it printed nothing
// (QuietPrintError). A file printed with PrintFileQuietly (the command
// line's "/p", which may have no one to answer a message box) shows no
// message at all.
//
// A job's objects live until the next job replaces them. While the dialog
// is open, or a job it started still runs on the print thread, no new job
// starts: the engine of a running job is never replaced under it.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/IQD_PrintMgr.h"
#include "print/CQD_PrinterControl.h"

class CQD_OFD_PrintEngine_win;
class CQD_PrintDocControl;
class CQD_QuietPrintProxy;
class IQD_App;
class IQD_Base_Document;
class PrinterDialog;
struct PrintJobSettings;

class CQD_PrintMgr : public IQD_PrintMgr {
public:
    // printers: the printer control the manager keeps for its life (tests
    // give their own); the CUPS control when none is given.
    explicit CQD_PrintMgr(IQD_App* app, std::unique_ptr<CQD_PrinterControl> printers = nullptr);
    ~CQD_PrintMgr() override;
    CQD_PrintMgr(const CQD_PrintMgr&) = delete;
    CQD_PrintMgr& operator=(const CQD_PrintMgr&) = delete;

    void ShowPrintSettings() override;
    bool PrintFileQuietly(const QString& path) override;
    void PrintCurrentDocumentWithOptions(bool lockGray, const QString& title, bool quiet, bool gray) override;
    // The dialog is open, or the job it started still runs.
    bool IsPrintDialogOpen() override;
    QString QuietPrintError() override { return m_quietError; }

    // How the manager tells the user something (a message box without
    // parent, information icon, OK); tests record the texts.
    using MessageFunction = std::function<void(const QString&)>;
    void SetMessageFunction(MessageFunction function) { m_message = std::move(function); }
    // Called with the dialog once it is set up, in place of running it
    // modally (tests drive it); without a hook the dialog runs with exec().
    using DialogHook = std::function<void(PrinterDialog& dialog)>;
    void SetDialogHook(DialogHook hook) { m_dialogHook = std::move(hook); }

    // The dialog's destructor: the job's objects go once its job has ended.
    void DialogClosed();

    // The current job's objects (none before the first job).
    CQD_OFD_PrintEngine_win* GetEngine() const { return m_engine.get(); }
    PrintJobSettings* GetSettings() const { return m_settings.get(); }
    CQD_PrinterControl* GetPrinterControl() const { return m_printerControl.get(); }
    CQD_PrintDocControl* GetDocControl() const { return m_docControl.get(); }
    PrinterDialog* GetDialog() const;
    IQD_App* GetApp() const { return m_app; }

private:
    // A job of the engine still running on its thread.
    bool JobRunning() const;
    void NewJob(bool isOfd);
    void LoadPrintSettings();
    bool StartPrint(bool settingsOnly);
    void OpenDialog(bool settingsOnly);
    void Tell(const QString& text);
    bool RefuseQuietly(const QString& why);
    // Drops the job's slots and document access (their pages belong to a
    // window that may close), unless another job replaced it meanwhile.
    void ReleaseJob(const CQD_OFD_PrintEngine_win* engine);

    IQD_App* m_app;
    std::unique_ptr<CQD_OFD_PrintEngine_win> m_engine;
    std::unique_ptr<CQD_QuietPrintProxy> m_quietPrintProxy;
    std::unique_ptr<CQD_PrinterControl> m_printerControl;
    std::unique_ptr<CQD_PrintDocControl> m_docControl;
    bool m_quiet = false;
    bool m_fileJob = false;  // PrintFileQuietly: no message box, only the error text
    QPointer<PrinterDialog> m_dialog;
    bool m_dialogOpen = false;
    std::unique_ptr<PrintJobSettings> m_settings;
    QString m_quietError;
    MessageFunction m_message;
    DialogHook m_dialogHook;
    // The receiver of the print thread's end (goes with the manager).
    std::unique_ptr<QObject> m_context;
};

// One silent job on the calling thread: no dialog, no progress window, the
// whole document on the stored printer (or the default one).
class CQD_QuietPrintProxy {
public:
    explicit CQD_QuietPrintProxy(CQD_OFD_PrintEngine_win* engine) : m_engine(engine) {}
    // True when the job printed; error says why not.
    bool Run(QString* error = nullptr);

private:
    CQD_OFD_PrintEngine_win* m_engine;
};
