// The export module "OFD_Export": made on the first request for it (the
// export command, or IQD_OFD_Provider::GetExportModule), never at start-up,
// and kept by the application until exit. It owns the export manager, which
// it registers with the OFD provider for the command line and the other
// modules, and runs the export dialog of the command 转换到 (10408) on the
// active document.
//
// Its commands reach it through the command set "OFD_Export"
// (ExportCommandSet), which the shell registers at start-up so that the
// ribbon item shows its state before the module exists. GUI thread only.
#pragma once

#include <memory>

#include <QString>

#include "app/ExportRuns.h"
#include "app/IQD_Instance.h"
#include "app/ui/UiCommandSet.h"

class CConvertDlg;
class CQD_OFD_ExportMgr;
class IQD_App;

// Command ids of the export module.
enum ExportCommandId {
    kCmdExportConvert = 10408,   // 转换到: the export dialog
    kCmdExportReserved = 11230,  // accepted, does nothing
    kCmdExportPdfOnly = 11239,   // disabled for OFD documents
    kCmdExtractImages = 11240,   // the embedded images of an OFD document
};

class COFDExport_Instance : public IQD_Instance {
public:
    explicit COFDExport_Instance(IQD_App* app);
    ~COFDExport_Instance() override;
    COFDExport_Instance(const COFDExport_Instance&) = delete;
    COFDExport_Instance& operator=(const COFDExport_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_Export"); }

    CQD_OFD_ExportMgr* GetManager() { return m_manager.get(); }
    // What the runs ask and show; tests answer them.
    ExportPrompts& Prompts() { return m_prompts; }
    // Called with the export dialog once it is built, before it runs; the
    // hook may drive it (tests) and answers whether the dialog was accepted.
    // Without a hook the dialog runs modally.
    using DialogHook = std::function<bool(CConvertDlg& dialog)>;
    void SetDialogHook(DialogHook hook) { m_dialogHook = std::move(hook); }

    // The export dialog on the active document, then the chosen run.
    bool RunExportDialog();

    // The module of the application, made on request; null without one.
    static COFDExport_Instance* Get(IQD_App* app);

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_OFD_ExportMgr> m_manager;
    ExportPrompts m_prompts;
    DialogHook m_dialogHook;
};

// The command functions of the module.
bool IsExportCommandEnabled(IQD_App* app, int command);
bool ExportCommand(IQD_App* app, int command);
// The set of "OFD_Export": the commands above, never checked, always shown.
UiCommandSet ExportCommandSet();
