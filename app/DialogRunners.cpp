/*
 * Connects commands to modal dialogs by handing over lambdas that build a dialog, run it and pass
 * on its result. The namespace runner goes to the window, the others into the command table under
 * their ids.
 */
#include "app/DialogRunners.h"

#include "app/CQD_MainWindow.h"
#include "app/IQD_App.h"
#include "app/ui/AppCommands.h"
#include "dialogs/CQD_AboutDialog.h"
#include "dialogs/CQD_CmdlineDialog.h"
#include "dialogs/CQD_NameSpaceCheckDlg.h"
#include "dialogs/CTraceSourceDlg.h"
#include "dialogs/CTraceSourceParserDlg.h"
#include "docview/IQD_Base_Document.h"

void InstallDialogRunners(CQD_MainWindow& window, IQD_App* app) {
    // The lambda keeps the app pointer, so the application must outlive the runner. savePath is
    // written only when the dialog is accepted with repair chosen; otherwise the answer is false
    // and the path stays as it was.
    window.SetNamespaceCheckRunner([app](const std::map<std::string, QString>& faults, QString& savePath) {
        CQD_NameSpaceCheckDlg dialog(app, faults, nullptr);
        if (dialog.exec() != QDialog::Accepted || !dialog.IsRepair()) return false;
        savePath = dialog.GetSavePath();
        return true;
    });
    SetCommandRunner(kCmdAbout, [](IQD_App* current) {
        CQD_AboutDialog dialog(current, current ? current->GetMainWindow() : nullptr);
        dialog.exec();
    });
    SetCommandRunner(kCmdCommandLine, [](IQD_App* current) {
        CQD_CmdlineDialog dialog(current ? current->GetMainWindow() : nullptr);
        dialog.exec();
    });
    SetCommandRunner(kCmdTraceSource, [](IQD_App* current) {
        CTraceSourceDlg dialog(nullptr);
        if (dialog.exec() != QDialog::Accepted || !current) return;
        // The code is stored before the view is updated, so the redraw can use it.
        current->SetTraceSourceCode(dialog.GetCode());
        if (IQD_Base_Document* document = current->GetActiveDocument()) document->UpdateView(true);
    });
    SetCommandRunner(kCmdTraceSourceParser, [](IQD_App*) {
        CTraceSourceParserDlg dialog(nullptr);
        dialog.exec();
    });
}

void RemoveDialogRunners() {
    // An empty runner replaces each one; the namespace runner stays with the window.
    for (int id : {kCmdAbout, kCmdCommandLine, kCmdTraceSource, kCmdTraceSourceParser}) SetCommandRunner(id, {});
}
