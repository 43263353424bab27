/*
 * Ties the converter and its file-type controller to the application for the lifetime of the
 * module object. The constructor builds both, registers them and adds the command set; the
 * destructor takes the command set and the provider's link back before the objects go.
 * ConvertorCommand looks the module up by name on each call, while RunBlankDocumentCommand asks
 * the provider for whichever converter it holds.
 */
#include "app/convert/CQD_Convertor_Instance.h"

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/convert/CQD_Convertor_FileTypeControl.h"
#include "app/convert/CQD_OFD_Convertor.h"
#include "dialogs/CSelectFileDialog.h"
#include "docview/IQD_OFD_Provider.h"

namespace {

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

}  // namespace

CQD_Convertor_Instance::CQD_Convertor_Instance(IQD_App* app)
    : m_app(app), m_convertor(std::make_unique<CQD_OFD_Convertor>(app)) {
    // The controller is given the converter's raw pointer, so the converter has to exist first.
    m_control = std::make_unique<CQD_Convertor_FileTypeControl>(app, m_convertor.get());
    if (IQD_OFD_Provider* provider = OfdProvider(m_app)) provider->SetConvertor(m_convertor.get());
    if (m_app) m_app->RegisterFileTypeControl(m_control.get());
    RegisterCommandSet(ConvertorCommandSet());
}

CQD_Convertor_Instance::~CQD_Convertor_Instance() {
    // Runs first, while the converter and the controller still exist.
    if (m_releaseHook) m_releaseHook();
    UnregisterCommandSet(GetName());
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    // Only this module's own converter is taken back; one registered by someone else in the
    // meantime stays in place.
    if (provider && provider->GetConvertor() == m_convertor.get()) provider->SetConvertor(nullptr);
    // The converter goes first, then the controller that uses it.
    m_convertor.reset();
    m_control.reset();
}

CQD_Convertor_Instance* CQD_Convertor_Instance::Get(IQD_App* app) {
    // The cast gives null when an instance of that name has another type.
    return app ? dynamic_cast<CQD_Convertor_Instance*>(app->FindInstance(QStringLiteral("OFD_Convertor"))) : nullptr;
}

void CQD_Convertor_Instance::RunBatchDialog() {
    CSelectFileDialog dialog(m_app, m_app ? m_app->GetMainWindow() : nullptr);
    if (m_dialogHook)
        m_dialogHook(dialog);
    else
        dialog.exec();
}

bool ConvertorCommand(IQD_App* app, int command) {
    CQD_Convertor_Instance* module = CQD_Convertor_Instance::Get(app);
    // Without the module there is nothing to run, and the command still counts as handled.
    if (!module) return true;
    switch (command) {
        case kCmdConvertBlankDocument: module->GetConvertor()->CreateBlankDocument(app); break;
        case kCmdConvertBatch: module->RunBatchDialog(); break;
        default: break;
    }
    return true;
}

UiCommandSet ConvertorCommandSet() {
    UiCommandSet set;
    set.name = QStringLiteral("OFD_Convertor");
    set.exec = &ConvertorCommand;
    set.enabled = UiCommandSet::Always(true);
    set.checked = UiCommandSet::Always(false);
    set.visible = UiCommandSet::Always(true);
    return set;
}

void RunBlankDocumentCommand(IQD_App* app) {
    IQD_OFD_Provider* provider = OfdProvider(app);
    if (IQD_OFD_Convertor* convertor = provider ? provider->GetConvertor() : nullptr)
        convertor->CreateBlankDocument(app);
}
