/*
 * Connects the application to the OFD export manager and answers the export commands. The
 * constructor creates the manager and gives the OFD provider a plain pointer to it, which the
 * destructor withdraws before the manager is deleted. ExportCommand checks that the command is
 * enabled for the active document, fetches the module by name and starts the dialog or the image
 * extraction. The dialog's answers are copied into an ExportChoice, which RunExportChoice carries
 * out.
 */
#include "app/COFDExport_Instance.h"

#include "app/CQD_OFD_ExportMgr.h"
#include "app/ExportNaming.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "dialogs/CConvertDlg.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"

namespace {

constexpr int kOfdKind = 2;
constexpr int kPdfKind = 3;

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

}  // namespace

COFDExport_Instance::COFDExport_Instance(IQD_App* app)
    : m_app(app), m_manager(CQD_OFD_ExportMgr::CreateReaderMgr()), m_prompts(DefaultExportPrompts(app)) {
    m_manager->SetApp(m_app);
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) provider->SetExportModule(m_manager.get());
}

COFDExport_Instance::~COFDExport_Instance() {
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    // Another manager may have been registered since, and that registration must stay. This body
    // runs before m_manager is destroyed, so the provider is not left with a dangling pointer.
    if (provider && provider->GetExportModule() == m_manager.get()) provider->SetExportModule(nullptr);
}

COFDExport_Instance* COFDExport_Instance::Get(IQD_App* app) {
    return app ? dynamic_cast<COFDExport_Instance*>(app->GetInstance(QStringLiteral("OFD_Export"))) : nullptr;
}

bool COFDExport_Instance::RunExportDialog() {
    if (!m_app || !m_app->GetActiveDocument()) return false;
    CConvertDlg dialog(m_app, m_app->GetMainWindow());
    if (m_prompts.message) dialog.SetMessageFunction(m_prompts.message);
    if (m_prompts.chooseFolder) dialog.SetFolderFunction(m_prompts.chooseFolder);
    const bool accepted = m_dialogHook ? m_dialogHook(dialog) : dialog.exec() == QDialog::Accepted;
    // The hook's answer and the dialog's own result must both say accepted, so a hook that returns
    // true without accepting the dialog exports nothing.
    if (!accepted || dialog.result() != QDialog::Accepted) return false;
    ExportChoice choice;
    choice.formatCode = dialog.GetFormat();
    choice.firstPage = dialog.GetFirstPage();
    choice.lastPage = dialog.GetLastPage();
    choice.folder = dialog.GetFolder();
    choice.annotations = dialog.ShowAnnotations();
    choice.seals = dialog.ShowSeals();
    choice.templates = dialog.ShowTemplates();
    choice.longPicture = dialog.LongPicture();
    return RunExportChoice(m_app, *m_manager, choice, m_prompts);
}

// With no active document, or one that is neither OFD nor PDF, every command is disabled. Ids
// without a test of their own depend on the export permission alone.
bool IsExportCommandEnabled(IQD_App* app, int command) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document) return false;
    switch (document->GetDocType()) {
        case kOfdKind:
            if (command == kCmdExportPdfOnly) return false;
            return document->HasPermission(kPermissionExport);
        case kPdfKind:
            // A PDF's exports copy its content: they need its copy right
            // (bit 0x10 of the security settings).
            if (command == kCmdExtractImages) return false;
            return document->HasPermission(kPermissionExport);
        default: return false;
    }
}

bool ExportCommand(IQD_App* app, int command) {
    if (!app || !app->GetActiveDocument()) return false;
    // A disabled command still counts as handled: false is returned only when there is no
    // application or no active document.
    if (!IsExportCommandEnabled(app, command)) return true;
    switch (command) {
        case kCmdExportConvert:
            if (COFDExport_Instance* module = COFDExport_Instance::Get(app)) module->RunExportDialog();
            return true;
        case kCmdExtractImages:
            if (COFDExport_Instance* module = COFDExport_Instance::Get(app)) ExtractImages(app, module->Prompts());
            return true;
        default: return true;  // 11230, 11239 and others: nothing
    }
}

UiCommandSet ExportCommandSet() {
    UiCommandSet set;
    set.name = QStringLiteral("OFD_Export");
    set.exec = &ExportCommand;
    set.enabled = &IsExportCommandEnabled;
    set.checked = UiCommandSet::Always(false);
    set.visible = UiCommandSet::Always(true);
    return set;
}
