/*
 * Connects the stamp commands to their dialogs, the stamp tool and the signature-image service.
 * The constructor registers the annotation handlers, tool, placing service and command set.
 * ExecuteStampCommand then finds the module by name and runs the dialog for the command. An
 * accepted dialog yields a picture file or PNG bytes, which go either to the tool, to be placed by
 * a click, or to the signature-image service. The tool's subtype is set before the picture is
 * handed over, because the stamp created later takes its subtype from the tool.
 */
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
#include "annot/special/stamp/CStamp_DateDlg.h"
#include "annot/special/stamp/CStamp_WenHaoDlg.h"
#include "annot/special/stamp/StampGeometry.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/AppDirs.h"
#include "app/WidgetStyles.h"
#include "app/ui/UiCommandSet.h"
#include "app/helpers/DocumentPermissions.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_SignImageService.h"

QString TempStampFolder() { return GetDataDir() + QStringLiteral("/tempstamp"); }

void EmptyStampFolder(const QString& folder) {
    QDir dir(folder);
    // The test for an empty name matters: QDir treats an empty path as the current directory,
    // whose files would then be deleted.
    if (folder.isEmpty() || !dir.exists()) return;
    // Takes only plain files directly in the folder; subfolders and their contents stay. Links are
    // left out here and handled by the second pass.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) QFile::remove(entry.absoluteFilePath());
    // Links (to files or folders) go as links; their targets stay.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.isSymLink()) QFile::remove(entry.absoluteFilePath());
}

namespace {

// One name serves for finding the module in ExecuteStampCommand and for registering and
// unregistering the command set, so these have to agree.
const QString kModuleName = QStringLiteral("OFD_Stamp");

// Makes the stamp tool current by its own name and hands it the picture;
// the page widget takes the focus, so that Escape cancels at once.
template <typename Give>
void ArmStampWith(IQD_App* app, CQD_StampToolHandler* tool, Give give) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    if (!provider || !tool) return;
    provider->SetCurrentTool(tool->GetName());
    // The result of loading the picture is not looked at: if it cannot be decoded, the stamp tool
    // stays current with nothing armed.
    give(tool);
    IQD_OFD_Document* document = ActiveOfdDocument(app);
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) {
        widget->setFocus(Qt::OtherFocusReason);
        widget->update();
    }
}

void ArmStamp(IQD_App* app, CQD_StampToolHandler* tool, const QString& path) {
    // Capturing by reference is sound because the callable runs before ArmStampWith returns.
    ArmStampWith(app, tool, [&](CQD_StampToolHandler* t) { t->SetStampImage(path); });
}

void ArmStampData(IQD_App* app, CQD_StampToolHandler* tool, const QByteArray& png) {
    ArmStampWith(app, tool, [&](CQD_StampToolHandler* t) { t->SetStampImageData(png, QStringLiteral("png")); });
}

IQD_SignImageService* SignImageService(IQD_App* app) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    return provider ? provider->GetSignImageService() : nullptr;
}

// A dialog accepted with "应用签名": the picture and its printed size go
// to the signature-image service. Without one, or with bytes that are no
// picture, nothing happens.
void ApplySignature(IQD_App* app, const QByteArray& bytes, const QString& suffix) {
    IQD_SignImageService* service = SignImageService(app);
    QImage picture;
    // Decoding serves to reject bad data and to learn the pixel size; the service receives the
    // original bytes, not a re-encoded picture.
    if (!service || !DecodeStampPicture(bytes, picture)) return;
    const QSizeF size = StampPrintedSize(picture.width(), picture.height(), GetLogicalDpiX());
    service->ApplySignImage(bytes, suffix, static_cast<float>(size.width()), static_cast<float>(size.height()));
}

// The library and pre-sign dialogs: a picture file.
template <typename Dialog>
bool RunPictureDialog(IQD_App* app, CQD_Stamp_Instance* module, const QString& subtype) {
    Dialog dialog(app, app->GetMainWindow(), module->Seams(), module->Folders());
    // False means the dialog was cancelled. After acceptance the result is true in every case,
    // even if there is no tool or the picture cannot be read.
    if (module->Seams().exec(&dialog) != QDialog::Accepted) return false;
    CQD_StampToolHandler* tool = module->GetStampTool();
    if (!tool) return true;
    tool->SetStampSubtype(subtype);
    bool applySignature = false;
    // The test is made at compile time for each dialog type: one without IsApplySignature still
    // compiles, keeps the false above and so arms the tool.
    if constexpr (requires { dialog.IsApplySignature(); }) applySignature = dialog.IsApplySignature();
    if (applySignature) {
        QByteArray bytes;
        QImage picture;
        // The file is read here rather than by the tool, so applying a signature leaves any
        // picture the tool holds untouched.
        if (ReadStampPicture(dialog.GetStampImagePath(), bytes, picture))
            ApplySignature(app, bytes, QFileInfo(dialog.GetStampImagePath()).suffix().toLower());
    } else {
        ArmStamp(app, tool, dialog.GetStampImagePath());
    }
    return true;
}

// The date and document-number dialogs: a picture made in memory.
template <typename Dialog>
bool RunTemplateDialog(IQD_App* app, CQD_Stamp_Instance* module, const QString& subtype, const QString& title) {
    Dialog dialog(app, app->GetMainWindow(), module->Seams());
    // An empty title keeps the one the dialog gave itself.
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    if (module->Seams().exec(&dialog) != QDialog::Accepted) return false;
    CQD_StampToolHandler* tool = module->GetStampTool();
    if (!tool) return true;
    tool->SetStampSubtype(subtype);
    // The picture stays in memory from the dialog to the tool, with no temporary file between.
    const QByteArray png = dialog.GetStampImageData();
    // A template that could not be drawn: nothing to place.
    if (png.isEmpty()) return true;
    if (dialog.IsApplySignature())
        ApplySignature(app, png, QStringLiteral("png"));
    else
        ArmStampData(app, tool, png);
    return true;
}

// The signature-image service's picture as a "SignStamp"; the command
// reports false in every case.
bool PrepareSignStamp(IQD_App* app, CQD_Stamp_Instance* module) {
    IQD_SignImageService* service = SignImageService(app);
    CQD_StampToolHandler* tool = module->GetStampTool();
    if (!service || !tool) return false;
    const QString path = service->PrepareSignImage();
    // Leaves before the subtype is changed, so a failed preparation does not affect the tool.
    if (path.isEmpty()) return false;
    tool->SetStampSubtype(QStringLiteral("SignStamp"));
    ArmStamp(app, tool, path);
    return false;
}

UiCommandSet StampCommandSet() {
    UiCommandSet set;
    set.name = kModuleName;
    set.exec = ExecuteStampCommand;
    // The enabled test takes no command id, so all stamp commands are enabled or disabled
    // together; AppOnly adapts it to the set's signature.
    set.enabled = UiCommandSet::AppOnly(IsStampCommandEnabled);
    set.checked = IsStampCommandChecked;
    return set;
}

}  // namespace

bool ExecuteStampCommand(IQD_App* app, int id) {
    // Without an active document no dialog opens, since there would be no page to put the stamp
    // on.
    if (!app || !app->GetActiveDocument()) return false;
    auto* module = dynamic_cast<CQD_Stamp_Instance*>(app->GetInstance(kModuleName));
    if (!module) return false;
    switch (id) {
        case 10520: return RunPictureDialog<CStampSelectDlg>(app, module, QStringLiteral("Stamp"));
        case 11083: return RunTemplateDialog<CStamp_WenHaoDlg>(app, module, QStringLiteral("DocNumStamp"), {});
        case 11084:
            return RunTemplateDialog<CStamp_DateDlg>(app, module, QStringLiteral("DateStamp"),
                                                     CStamp_DateDlg::tr("选择日期章"));
        case 11085: return PrepareSignStamp(app, module);
        case 11086: return RunPictureDialog<CPreSignStampSelectDlg>(app, module, QStringLiteral("PreSign"));
        default: return false;
    }
}

bool IsStampCommandEnabled(IQD_App* app) {
    IQD_OFD_Document* document = ActiveOfdDocument(app);
    // The annotation permission alone is not enough; the edit permission must be there as well.
    return document && document->GetDocType() == 2 && document->HasPermission(kPermissionAnnot) &&
           document->HasPermission(kPermissionEdit);
}

bool IsStampCommandChecked(IQD_App*, int) { return false; }

// Without a provider no handler or tool is registered, but the service and the command set are
// still made. The handlers find the tool by name only when a stamp is created, so they may be
// registered before or after it.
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
    // The provider gets a plain pointer while m_service keeps ownership, which is why the
    // destructor has to withdraw it.
    if (provider) provider->SetStampService(m_service.get());
    // Clears pictures left in the folder by an earlier run, before this module offers any command.
    EmptyStampFolder(TempStampFolder());
    RegisterCommandSet(StampCommandSet());
}

CQD_Stamp_Instance::~CQD_Stamp_Instance() {
    IQD_OFD_Provider* provider = OfdProviderOf(m_app);
    // Withdraws the service only if it is still this module's own; one set by someone else since
    // then stays in place.
    if (provider && provider->GetStampService() == m_service.get()) provider->SetStampService(nullptr);
    UnregisterCommandSet(kModuleName);
}
