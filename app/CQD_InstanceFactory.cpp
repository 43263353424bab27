#include "app/CQD_InstanceFactory.h"

#include "annot/CQD_BA_Instance.h"
#include "annot/graphic/CQD_Graphical_Instance.h"
#include "annot/popup/CQD_Popup_Instance.h"
#include "annot/proofread/CQD_ProofRead_Instance.h"
#include "annot/special/stamp/CQD_Stamp_Instance.h"
#include "annot/special/link/CQD_Link_Instance.h"
#include "annot/special/textbox/CQD_TextEditAnnotInstance.h"
#include "annot/textsel/CQD_TextAnnot_Instance.h"
#include "app/COFDExport_Instance.h"
#include "app/CQD_UndoRedo_Instance.h"
#include "app/IQD_App.h"
#include "app/IQD_Instance.h"
#include "app/IQD_PrintMgr.h"
#include "app/convert/CQD_Convertor_Instance.h"
#include "app/ui/AppCommands.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "docview/ViewCommandSets.h"
#include "docview/find/CQD_Find_Instance.h"
#include "docview/multidoc/CQD_MultiDoc_ChildFrame.h"
#include "docview/opg/CQD_OPG_Instance.h"
#include "docview/pdf/CQD_PDF_ProviderInstance.h"
#include "pageobj/CQD_POO_Instance.h"
#include "panels/PanelProxies.h"
#include "panels/attachments/CQD_OFD_FA_Instance.h"
#include "print/CQD_Print_Instance.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/protect/CQD_Encrypt_Instance.h"

namespace {

using Creator = IQD_Instance* (*)(IQD_App* app);

template <typename Module>
IQD_Instance* Create(IQD_App* app) {
    return new Module(app);
}

// The conversion module, and the application's command 10803 (the blank
// document), which reaches its converter through the OFD provider.
IQD_Instance* CreateConvertor(IQD_App* app) {
    auto* module = new CQD_Convertor_Instance(app);
    SetCommandRunner(kCmdBlankDocument, &RunBlankDocumentCommand);
    module->SetReleaseHook([] { SetCommandRunner(kCmdBlankDocument, {}); });
    return module;
}

// The print module with the print command's runner (the dialog on the
// active document; the command is disabled for windows that do not print),
// which goes again with the module.
class PrintModule : public CQD_Print_Instance {
public:
    explicit PrintModule(IQD_App* app) : CQD_Print_Instance(app) {
        SetCommandRunner(kCmdPrint, [](IQD_App* runningApp) {
            IQD_PrintMgr* manager = runningApp ? runningApp->GetPrintMgr() : nullptr;
            if (manager) manager->PrintCurrentDocumentWithOptions(false, QString(), false, false);
        });
    }
    ~PrintModule() override { SetCommandRunner(kCmdPrint, {}); }
};

struct InstanceEntry {
    const char* name;
    Creator create;
};

// The modules built so far. A name of the start-up order without an entry
// is skipped (and logged) by LoadSubInstances.
const InstanceEntry kInstances[] = {
    {"OFD_Provider", &Create<CQD_OFDProviderInstance>},
    {"PDF_Provider", &Create<CQD_PDF_ProviderInstance>},
    {"OFD_BaseAnnot", &Create<CQD_BA_Instance>},
    {"OFD_Print", &Create<PrintModule>},
    {"OFD_Seal", &Create<CQD_Seal_Instance>},
    {"OFD_UndoRedo", &Create<CQD_UndoRedo_Instance>},
    {"OFD_TextSelect", &Create<CQD_TextAnnot_Instance>},
    {"OFD_Convertor", &CreateConvertor},
    {"OFD_Graphic", &Create<CQD_Graphical_Instance>},
    {"OFD_ProofRead", &Create<CQD_ProofRead_Instance>},
    {"OFD_Popup", &Create<CQD_Popup_Instance>},
    {"OFD_Stamp", &Create<CQD_Stamp_Instance>},
    {"OFD_OPG", &Create<CQD_OPG_Instance>},
    {"OFD_FileAttachment", &Create<CQD_OFD_FA_Instance>},
    {"OFD_MultiDoc", &Create<CQD_MultiDocInstance>},
    {"Doc_Encrypt", &Create<CQD_Encrypt_Instance>},
    {"OFD_LinkAnnot", &Create<CQD_Link_Instance>},
    {"OFD_PageObjectOperate", &Create<CQD_POO_Instance>},
    {"OFD_TextAnnot", &Create<CQD_TextEditAnnotInstance>},
    // Made on first request, never at start-up.
    {"OFD_Find", &Create<CQD_Find_Instance>},
    {"OFD_Export", &Create<COFDExport_Instance>},
};

}  // namespace

const QStringList& StartupInstanceNames() {
    static const QStringList names = {
        QStringLiteral("OFD_Provider"),   QStringLiteral("PDF_Provider"),
        QStringLiteral("OFD_BaseAnnot"),  QStringLiteral("OFD_Print"),
        QStringLiteral("OFD_Seal"),       QStringLiteral("OFD_UndoRedo"),
        QStringLiteral("OFD_TextSelect"), QStringLiteral("OFD_Convertor"),
        QStringLiteral("OFD_OPG"),        QStringLiteral("OFD_Graphic"),
        QStringLiteral("OFD_ProofRead"),  QStringLiteral("OFD_Popup"),
        QStringLiteral("OFD_Stamp"),      QStringLiteral("OFD_FileAttachment"),
        QStringLiteral("OFD_MultiDoc"),   QStringLiteral("Doc_Encrypt"),
        QStringLiteral("OFD_LinkAnnot"),  QStringLiteral("OFD_PageObjectOperate"),
        QStringLiteral("OFD_TextAnnot"),
    };
    return names;
}

IQD_Instance* CreateInstanceByName(const QString& name, IQD_App* app) {
    if (name.isEmpty()) return nullptr;
    for (const InstanceEntry& entry : kInstances)
        if (name == QLatin1String(entry.name)) return entry.create(app);
    return nullptr;
}

void RegisterFrameworkCommandSets() {
    RegisterViewCommandSets();
    // The export module is made on first use; its items show their state
    // before that.
    RegisterCommandSet(ExportCommandSet());
}

void RegisterReaderPanels(IQD_PanelMgr* manager) { RegisterPanelProxies(manager); }

namespace {

// Installs the program's parts for the shell before main runs (the shell's
// record is constant-initialised, so it is there first).
[[maybe_unused]] const bool kPartsInstalled = [] {
    ProgramParts& parts = InstalledProgramParts();
    parts.createInstance = &CreateInstanceByName;
    parts.startupInstanceNames = &StartupInstanceNames;
    parts.registerFrameworkCommandSets = &RegisterFrameworkCommandSets;
    parts.registerPanels = &RegisterReaderPanels;
    return true;
}();

}  // namespace
