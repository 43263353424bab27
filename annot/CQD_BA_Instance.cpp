/*
 * Sets up the annotation module and runs its context-menu commands. The constructor builds the
 * handler manager, the property manager and the event handler, hands plain pointers to them to the
 * provider and the application, and registers one command set; the destructor withdraws the
 * command set and both managers before it frees them. Commands hold no state of their own: each
 * call looks up the active document and its current annotation afresh. Exchange ids are passed on
 * to the exchange functions, the others are served here.
 */
#include "annot/CQD_BA_Instance.h"

#include <QColorDialog>

#include "annot/AnnotExchangeCommands.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/CQD_AnnotPropertyMgr.h"
#include "annot/CQD_AnnotPropertyWidget.h"
#include "annot/CQD_BA_DocEventHandler.h"
#include "annot/IQD_PopupMgr.h"
#include "annot/graphic/GraphicAnnotRegistration.h"
#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/FileHelpers.h"
#include "app/helpers/GeometryHelpers.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"

namespace {

const QString kModuleName = QStringLiteral("OFD_BaseAnnot");

// Null when the application, its provider manager or the provider is absent, so callers test one
// result only.
IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

IQD_PopupMgr* PopupMgr(IQD_App* app) {
    IQD_OFD_Provider* provider = OfdProvider(app);
    return provider ? provider->GetPopupMgr() : nullptr;
}

bool IsExchange(int id) { return id == kCommandAnnotExport || id == kCommandAnnotImport; }

// The lambdas capture nothing and get the application with each call, so the registered set keeps
// no pointer to the module. Exchange commands are always visible; their state shows through
// enabled alone.
UiCommandSet AnnotCommandSet() {
    UiCommandSet set;
    set.name = kModuleName;
    set.exec = [](IQD_App* app, int id) {
        return IsExchange(id) ? ExecuteExchangeCommand(app, id) : ExecuteAnnotCommand(app, id);
    };
    set.enabled = [](IQD_App* app, int id) {
        return IsExchange(id) ? IsExchangeCommandEnabled(app, id) : IsAnnotCommandEnabled(app, id);
    };
    set.visible = [](IQD_App* app, int id) { return IsExchange(id) || IsAnnotCommandVisible(app, id); };
    return set;
}

}  // namespace

AnnotUiSeams AnnotUiSeams::Defaults(IQD_App* app) {
    AnnotUiSeams seams;
    seams.message = [](const QString& text) { ShowMessageBox(nullptr, text, kIconInformation); };
    seams.openFile = [app](const QString& caption, const QString& folder, const QString& filter) {
        return ShowOpenFileDialog(app, app ? app->GetMainWindow() : nullptr, caption, folder, filter);
    };
    seams.saveFile = [app](const QString& caption, const QString& proposed, const QStringList& suffixes) {
        return ShowSaveFileDialog(app, nullptr, caption, proposed, suffixes);
    };
    // QColorDialog returns an invalid colour when the user cancels, so a caller has to test
    // isValid before using the result.
    seams.chooseColor = [](const QColor& initial, QWidget* parent) {
        return QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
    };
    seams.dirWritable = [](const QString& folder) { return IsDirWritable(folder); };
    return seams;
}

CQD_BA_Instance::CQD_BA_Instance(IQD_App* app) : m_app(app), m_seams(AnnotUiSeams::Defaults(app)) {
    m_handlers = std::make_unique<CQD_AnnotHandlerMgr>(app);
    IQD_OFD_Provider* provider = OfdProvider(app);
    if (provider) provider->SetAnnotModule(m_handlers.get());
    m_properties = std::make_unique<CQD_AnnotPropertyMgr>(app);
    if (app) app->SetAnnotPropertyMgr(m_properties.get());
    // Goes through m_seams at the time of the call instead of handing over the function, so a
    // chooser replaced through Seams() is used from the next choice on.
    m_properties->SetColorChooser(
        [this](const QColor& initial, QWidget* parent) { return m_seams.chooseColor(initial, parent); });
    // The dialog keeps a plain pointer to the shown annotation, so it has to hear of a release.
    m_handlers->SetReleaseListener([this](IQD_Annot* annot) { m_properties->ForgetAnnot(annot); });
    m_events = std::make_unique<CQD_BA_DocEventHandler>(app, m_handlers.get(), m_properties.get());
    if (provider) provider->RegisterDocEventHandler(m_events.get());
    RegisterCommandSet(AnnotCommandSet());
    // The drawing annotations' handlers and tools.
    RegisterGraphicAnnots(app, m_handlers.get());
}

CQD_BA_Instance::~CQD_BA_Instance() {
    UnregisterCommandSet(kModuleName);
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    // Withdraws the pointer only if it is still this module's own; one installed later by someone
    // else stays.
    if (provider && provider->GetAnnotModule() == m_handlers.get()) provider->SetAnnotModule(nullptr);
    if (m_app && m_app->GetAnnotPropertyMgr() == m_properties.get()) m_app->SetAnnotPropertyMgr(nullptr);
    // The handler manager goes first: its release listener calls m_properties, which must still
    // exist if a release is reported during the teardown.
    m_handlers.reset();
    m_properties.reset();
    m_events.reset();
}

QString CQD_BA_Instance::GetName() { return kModuleName; }

CQD_BA_Instance* FindAnnotModule(IQD_App* app) {
    return app ? dynamic_cast<CQD_BA_Instance*>(app->FindInstance(kModuleName)) : nullptr;
}

// Returns true for every id, also when there was nothing to act on.
bool ExecuteAnnotCommand(IQD_App* app, int id) {
    IQD_OFD_Document* document = ActiveOfd(app);
    IQD_Annot* current = document ? document->GetCurrentAnnot() : nullptr;
    CQD_BA_Instance* module = FindAnnotModule(app);
    switch (id) {
        case kCommandAnnotDelete:
            if (current && module) module->GetHandlerMgr()->DoDeleteAnnot(current, false);
            break;
        // Unlike the other two commands this one runs without a current annotation and passes null
        // on.
        case kCommandAnnotProperties:
            if (IQD_AnnotPropertyMgr* properties = app ? app->GetAnnotPropertyMgr() : nullptr)
                properties->ShowAnnotProperties(current);
            break;
        case kCommandAnnotPopup:
            if (IQD_PopupMgr* popups = PopupMgr(app); popups && current) {
                if (popups->IsPopupVisible(document, current))
                    popups->HidePopup(document, current);
                else
                    popups->ShowPopup(document, current);
            }
            break;
        default:
            break;
    }
    return true;
}

// Without an active OFD document every id is disabled. Delete depends on the two permissions and
// not on a selection; with nothing selected it is enabled and does nothing.
bool IsAnnotCommandEnabled(IQD_App* app, int id) {
    IQD_OFD_Document* document = ActiveOfd(app);
    if (!document) return false;
    switch (id) {
        case kCommandAnnotDelete:
            return document->HasPermission(kPermissionAnnot) && document->HasPermission(kPermissionEdit);
        case kCommandAnnotProperties:
            return true;
        case kCommandAnnotPopup:
            return PopupMgr(app) && document->GetCurrentAnnot() && document->GetCurrentAnnot()->HasPopup();
        default:
            return false;
    }
}

// With no current annotation everything is visible. For a subtype that is not known, delete and
// properties remain and the popup and any other id are hidden.
bool IsAnnotCommandVisible(IQD_App* app, int id) {
    IQD_OFD_Document* document = ActiveOfd(app);
    IQD_Annot* current = document ? document->GetCurrentAnnot() : nullptr;
    if (!current) return true;
    const bool known = IsKnownAnnotSubtype(QString::fromStdWString(current->GetSubtype()));
    switch (id) {
        case kCommandAnnotProperties:
            // Both tests must hold to hide the entry: another subtype of type 3 keeps its
            // properties.
            return !(current->GetType() == 3 && current->GetSubtype() == L"SignAdjust");
        case kCommandAnnotPopup:
            return known && current->HasPopup();
        case kCommandAnnotDelete:
            return true;
        default:
            return known;
    }
}
