#include "annot/special/stamp/CQD_Stamp_Instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/stamp/CQD_StampAnnotHandler.h"
#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "annot/special/stamp/CQD_Stamp_Interface.h"
#include "annot/special/stamp/CStampSelectDlg.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Provider.h"

QString TempStampFolder() { return GetDataDir() + QStringLiteral("/tempstamp"); }

void EmptyStampFolder(const QString& folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) QFile::remove(entry.absoluteFilePath());
    // Links (to files or folders) go as links; their targets stay.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.isSymLink()) QFile::remove(entry.absoluteFilePath());
}

namespace {

const QString kModuleName = QStringLiteral("OFD_Stamp");

// Arms the stamp tool: current by its own name, then the picture; the
// page widget takes the focus, so that Escape cancels at once.
void ArmStamp(IQD_App* app, CQD_StampToolHandler* tool, const QString& path) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    if (!provider || !tool) return;
    provider->SetCurrentTool(tool->GetName());
    tool->SetStampImage(path);
    CQD_OFD_Document* document = ActiveOfdDocument(app);
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) {
        widget->setFocus(Qt::OtherFocusReason);
        widget->update();
    }
}

template <typename Dialog>
bool RunPictureDialog(IQD_App* app, CQD_Stamp_Instance* module, const QString& subtype) {
    Dialog dialog(app, app->GetMainWindow(), module->Seams(), module->Folders());
    if (module->Seams().exec(&dialog) != QDialog::Accepted) return false;
    CQD_StampToolHandler* tool = module->GetStampTool();
    if (!tool) return true;
    tool->SetStampSubtype(subtype);
    ArmStamp(app, tool, dialog.GetStampImagePath());
    return true;
}

UiCommandSet StampCommandSet() {
    UiCommandSet set;
    set.name = kModuleName;
    set.exec = ExecuteStampCommand;
    set.enabled = UiCommandSet::AppOnly(IsStampCommandEnabled);
    set.checked = IsStampCommandChecked;
    // The date and document-number stamps are not offered yet.
    set.visible = [](IQD_App*, int id) { return id != 11083 && id != 11084; };
    return set;
}

}  // namespace

bool ExecuteStampCommand(IQD_App* app, int id) {
    if (!app || !app->GetActiveDocument()) return false;
    auto* module = dynamic_cast<CQD_Stamp_Instance*>(app->GetInstance(kModuleName));
    if (!module) return false;
    switch (id) {
        case 10520: return RunPictureDialog<CStampSelectDlg>(app, module, QStringLiteral("Stamp"));
        case 11086: return RunPictureDialog<CPreSignStampSelectDlg>(app, module, QStringLiteral("PreSign"));
        default: return false;
    }
}

bool IsStampCommandEnabled(IQD_App* app) {
    CQD_OFD_Document* document = ActiveOfdDocument(app);
    return document && document->GetDocType() == 2 && document->HasPermission(kPermissionAnnot) &&
           document->HasPermission(kPermissionEdit);
}

bool IsStampCommandChecked(IQD_App*, int) { return false; }

CQD_Stamp_Instance::CQD_Stamp_Instance(IQD_App* app)
    : m_app(app), m_seams(StampUiSeams::Defaults(app)), m_folders(StampFolders::Defaults()) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    IQD_AnnotHandlerMgr* annots = provider ? provider->GetAnnotModule() : nullptr;
    if (annots) annots->RegisterHandler(new CQD_StampAnnotHandler(app, QStringLiteral("Stamp")));
    if (provider) {
        m_tool = new CQD_StampToolHandler(app);
        provider->RegisterToolHandler(m_tool);
    }
    if (annots)
        for (const char* subtype : {"PreSign", "DocNumStamp", "DateStamp", "SignStamp", "SignAdjust"})
            annots->RegisterHandler(new CQD_StampAnnotHandler(app, QLatin1String(subtype)));
    m_service = std::make_unique<CQD_Stamp_Interface>(app);
    if (provider) provider->SetStampService(m_service.get());
    EmptyStampFolder(TempStampFolder());
    RegisterCommandSet(StampCommandSet());
}

CQD_Stamp_Instance::~CQD_Stamp_Instance() {
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    if (provider && provider->GetStampService() == m_service.get()) provider->SetStampService(nullptr);
    UnregisterCommandSet(kModuleName);
}
