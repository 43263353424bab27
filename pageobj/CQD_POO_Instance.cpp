/*
 * Builds the parts of the page-object feature and hooks them into the application and the OFD
 * provider, then serves the commands that menus and ribbon send. A command enters through the
 * lambdas of the command set, which find the module by name and forward the id. ExecuteCommand
 * first asks IsCommandEnabled, then switches the provider's tool, sets the object filter or hands
 * the active document to the handler manager, the paste service or the property manager. The
 * destructor withdraws the command set first, because commands use the members it then frees.
 */
#include "pageobj/CQD_POO_Instance.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "pageobj/CPOO_Undo.h"
#include "pageobj/CQD_POO_DocEventHandler.h"
#include "pageobj/CQD_PageObjectHandler.h"
#include "pageobj/CQD_PageObjectHandlerMgr.h"
#include "pageobj/paste/CQD_PageObjectOperate.h"
#include "pageobj/property/CQD_PageObjectPropertyMgr.h"
#include "pageobj/addcontent/CQD_AddContentToolHandler.h"
#include "pageobj/tools/CQD_AddImageObjectToolHandler.h"
#include "pageobj/tools/CQD_AddTextObjectToolHandler.h"
#include "pageobj/tools/CQD_PageObjectToolHandler.h"
#include "pageobj/tools/ImageObjectCommands.h"

namespace {

// One string serves as the module's name, the key FindPageObjectModule searches by and the name of
// the command set, so registering and unregistering always agree.
const QString kModuleName = QStringLiteral("OFD_PageObjectOperate");

// Null when the application, its provider manager or the provider is absent, so callers have one
// pointer to test.
IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

// An OFD document that allows editing.
bool CanEdit(IQD_App* app) {
    IQD_OFD_Document* document = ActiveOfd(app);
    return document && document->GetDocType() == 2 && document->HasPermission(kPermissionEdit);
}

// Maps the four filter commands to the tool's filter values: 11246 gives 0 (all), 11247 gives 1
// (text), 11248 gives 2 (images), 11249 gives 3 (paths). This holds only while the ids stay
// consecutive and in this order, since the handlers compare against the same values.
int FilterOf(int id) { return id - kCommandPageObjectFilterAll; }

// Acts only after a step: reloading is put off until the step has finished, so a step that changes
// several objects does not reload pages in the middle of its work.
class ReloadAfterUndo final : public IUndoListener {
public:
    explicit ReloadAfterUndo(IQD_App* app) : m_app(app) {}
    void OnBeforeUndoRedo(IQD_Base_Document* /*document*/, bool /*redo*/) override {}
    void OnAfterUndoRedo(IQD_Base_Document* /*document*/, bool /*redo*/) override { CPOO_Undo::FlushReloads(m_app); }

private:
    IQD_App* m_app;
};

// The lambdas capture nothing and look the module up on each call. A call that arrives when no
// module is registered therefore answers false and does not touch a stale pointer.
UiCommandSet PageObjectCommandSet() {
    UiCommandSet set;
    set.name = kModuleName;
    set.exec = [](IQD_App* app, int id) {
        CQD_POO_Instance* module = FindPageObjectModule(app);
        return module && module->ExecuteCommand(id);
    };
    set.enabled = [](IQD_App* app, int id) {
        CQD_POO_Instance* module = FindPageObjectModule(app);
        return module && module->IsCommandEnabled(id);
    };
    set.checked = [](IQD_App* app, int id) {
        CQD_POO_Instance* module = FindPageObjectModule(app);
        return module && module->IsCommandChecked(id);
    };
    return set;
}

}  // namespace

// With no application or no provider the members are still created and only the hooking up is
// skipped, so m_handlers, m_paste and m_properties are non-null for every method called after
// construction.
CQD_POO_Instance::CQD_POO_Instance(IQD_App* app) : m_app(app), m_seams(PageObjectUiSeams::Defaults(app)) {
    IQD_OFD_Provider* provider = OfdProvider(app);
    if (provider) {
        auto* objects = new CQD_PageObjectToolHandler(app);
        provider->RegisterToolHandler(objects);
        if (app) app->RegisterFontSettingNotify(objects);
        auto* addText = new CQD_AddTextObjectToolHandler(app);
        provider->RegisterToolHandler(addText);
        if (app) app->RegisterFontSettingNotify(addText);
        provider->RegisterToolHandler(new CQD_AddImageObjectToolHandler(app));
        provider->RegisterToolHandler(new CQD_AddContentToolHandler(app));
    }
    m_handlers = std::make_unique<CQD_PageObjectHandlerMgr>(app);
    if (provider) provider->SetPageObjectModule(m_handlers.get());
    m_events = std::make_unique<CQD_POO_DocEventHandler>(app);
    if (provider) provider->RegisterDocEventHandler(m_events.get());
    m_properties = std::make_unique<CQD_PageObjectPropertyMgr>(app);
    if (app) app->SetPageObjectPropertyMgr(m_properties.get());
    // The manager takes ownership of each handler and files it under its GetType: 0 text, 1 path,
    // 2 image. Objects of a kind without a handler here are neither wrapped nor edited.
    m_handlers->RegisterHandler(new CQD_TextObjectHandler(app));
    m_handlers->RegisterHandler(new CQD_PathObjectHandler(app));
    m_handlers->RegisterHandler(new CQD_ImageObjectHandler(app));
    m_paste = std::make_unique<CQD_PageObjectOperate>(app);
    if (app) app->SetPageObjectOperate(m_paste.get());
    m_undoListener = std::make_unique<ReloadAfterUndo>(app);
    if (IUndoMgr* undo = app ? app->GetUndoMgr() : nullptr) undo->AddListener(m_undoListener.get());
    // Registered last, because ExecuteCommand and IsCommandEnabled use the members above without
    // null checks.
    RegisterCommandSet(PageObjectCommandSet());
}

CQD_POO_Instance::~CQD_POO_Instance() {
    // The reverse of the constructor's last step: once the commands are gone, none can reach a
    // member that is about to be reset.
    UnregisterCommandSet(kModuleName);
    // The listener must leave the undo manager while it is still alive; the object itself is freed
    // later with the other members.
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->RemoveListener(m_undoListener.get());
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    // The provider's pointer is cleared before the manager is freed, and only if it still points
    // at this manager, so one installed by someone else in the meantime stays. The property and
    // paste services below follow the same pattern.
    if (provider && provider->GetPageObjectModule() == m_handlers.get()) provider->SetPageObjectModule(nullptr);
    m_handlers.reset();
    if (m_app && m_app->GetPageObjectPropertyMgr() == m_properties.get()) m_app->SetPageObjectPropertyMgr(nullptr);
    m_properties.reset();
    m_events.reset();
    if (m_app && m_app->GetPageObjectOperate() == m_paste.get()) m_app->SetPageObjectOperate(nullptr);
    m_paste.reset();
}

QString CQD_POO_Instance::GetName() { return kModuleName; }

CQD_POO_Instance* FindPageObjectModule(IQD_App* app) {
    // An instance filed under the name but of another type also gives null.
    return app ? dynamic_cast<CQD_POO_Instance*>(app->FindInstance(kModuleName)) : nullptr;
}

CQD_PageObjectToolHandler* CQD_POO_Instance::GetPageObjectTool() const {
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    return provider ? dynamic_cast<CQD_PageObjectToolHandler*>(
                          provider->GetToolHandler(QString::fromLatin1(kPageObjectToolName)))
                    : nullptr;
}

void CQD_POO_Instance::CommitPendingEdits() {
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    if (!provider) return;
    // The tools are looked up by name and not through the current tool, so a tool the user has
    // already switched away from is asked as well. A tool the provider does not have is skipped.
    for (const char* name : {kAddTextObjectToolName, kPageObjectToolName}) {
        if (IQD_ToolHandler* tool = provider->GetToolHandler(QString::fromLatin1(name))) tool->CommitEdit(nullptr);
    }
}

bool CQD_POO_Instance::ExecuteCommand(int id) {
    IQD_OFD_Document* document = ActiveOfd(m_app);
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    // Guards every case below: the commands that need editing rights get past it only with an
    // active OFD document, which is why paste and properties use document without a test. True
    // from this method means the command was enabled and carried out, not that something changed;
    // the result of DeleteSelection, for one, is dropped.
    if (!IsCommandEnabled(id)) return false;
    switch (id) {
        case kCommandPageObjectTool:
            if (provider) provider->SetCurrentTool(QString::fromLatin1(kPageObjectToolName));
            return true;
        case kCommandAddTextObject:
            if (provider) provider->SetCurrentTool(QString::fromLatin1(kAddTextObjectToolName));
            return true;
        case kCommandAddImageObject:
            if (provider) provider->SetCurrentTool(QString::fromLatin1(kAddImageObjectToolName));
            return true;
        case kCommandAddContent:
            if (provider) provider->SetCurrentTool(QString::fromLatin1(kAddContentToolName));
            return true;
        case kCommandPageObjectExtractImage:
            ExtractSelectedImage(m_app, document, m_seams);
            return true;
        case kCommandPageObjectReplaceImage:
            ReplaceSelectedImage(m_app, document, m_seams);
            return true;
        case kCommandPageObjectFilterAll:
        case kCommandPageObjectFilterText:
        case kCommandPageObjectFilterImages:
        case kCommandPageObjectFilterPaths:
            if (CQD_PageObjectToolHandler* tool = GetPageObjectTool()) {
                // Sets the filter without making the tool current. The view is repainted because a
                // selected object whose kind the new filter blocks no longer gets a frame drawn.
                tool->SetObjectFilter(FilterOf(id));
                if (document) document->UpdateView(false);
            }
            return true;
        case kCommandPageObjectDelete:
            m_handlers->DeleteSelection(document);
            return true;
        case kCommandPageObjectPaste:
            m_paste->Paste(document->GetContextMenuPoint());
            return true;
        case kCommandPageObjectProperties: {
            std::vector<IQD_PageObject*> objects;
            // Null entries are left out, so the property manager receives real objects only.
            for (int i = 0; i < document->GetSelectedPageObjectCount(); ++i)
                if (IQD_PageObject* object = document->GetSelectedPageObject(i)) objects.push_back(object);
            m_properties->OpenPageObjectPropertyWidget(std::move(objects));
            return true;
        }
        case kCommandPageObjectCopyText:
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                clipboard->setText(m_handlers->SelectedText(document));
            return true;
        case kCommandPageObjectAlignLeft:
        case kCommandPageObjectAlignRight:
        case kCommandPageObjectAlignTop:
        case kCommandPageObjectAlignBottom:
            // Turns the id into the edge number AlignSelection switches on: left 0, right 1, top
            // 2, bottom 3. For example 11223 - 11221 = 2, the top edge. The four ids must stay
            // consecutive.
            m_handlers->AlignSelection(document, id - kCommandPageObjectAlignLeft);
            return true;
        // Also reached by kCommandPageObjectFilter, which is enabled but has no action of its own;
        // the choices are the four filter commands.
        default:
            return false;
    }
}

bool CQD_POO_Instance::IsCommandEnabled(int id) {
    IQD_OFD_Document* document = ActiveOfd(m_app);
    // Copying reads the document only.
    if (id == kCommandPageObjectCopyText) return document && m_handlers->HasSelectedText(document);
    // Asked before the edit check as well, so a picture can be extracted from a document that does
    // not allow editing.
    if (id == kCommandPageObjectExtractImage) return SingleSelectedImage(document) != nullptr;
    // Past this line document is known to be non-null, since CanEdit tested the same active
    // document.
    if (!CanEdit(m_app)) return false;
    switch (id) {
        case kCommandPageObjectTool:
        case kCommandAddTextObject:
        case kCommandAddImageObject:
        case kCommandAddContent:
        case kCommandPageObjectFilter:
        case kCommandPageObjectFilterAll:
        case kCommandPageObjectFilterText:
        case kCommandPageObjectFilterImages:
        case kCommandPageObjectFilterPaths:
            return true;
        case kCommandPageObjectDelete:
        case kCommandPageObjectProperties:
            return document->GetSelectedPageObjectCount() > 0;
        case kCommandPageObjectPaste:
            return m_paste->CanPaste();
        case kCommandPageObjectAlignLeft:
        case kCommandPageObjectAlignRight:
        case kCommandPageObjectAlignTop:
        case kCommandPageObjectAlignBottom:
            // The current object is the anchor and stays where it is, so aligning needs at least
            // one more selected object.
            return document->GetSelectedPageObjectCount() > 1 && document->GetCurrentPageObject();
        case kCommandPageObjectReplaceImage:
            return SingleSelectedImage(document) != nullptr;
        default:
            // Editing images comes later.
            return false;
    }
}

bool CQD_POO_Instance::IsCommandChecked(int id) {
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    const bool current = provider && provider->GetCurrentToolName() == QLatin1String(kPageObjectToolName);
    if (id == kCommandPageObjectTool) return current;
    if (id == kCommandAddTextObject)
        return provider && provider->GetCurrentToolName() == QLatin1String(kAddTextObjectToolName);
    if (id == kCommandAddImageObject)
        return provider && provider->GetCurrentToolName() == QLatin1String(kAddImageObjectToolName);
    if (id == kCommandAddContent)
        return provider && provider->GetCurrentToolName() == QLatin1String(kAddContentToolName);
    // The range test relies on the four ids being consecutive; 11245 lies just below it and is
    // never checked. The filter's mark does not depend on which tool is current.
    if (id >= kCommandPageObjectFilterAll && id <= kCommandPageObjectFilterPaths) {
        CQD_PageObjectToolHandler* tool = GetPageObjectTool();
        return tool && tool->GetObjectFilter() == FilterOf(id);
    }
    return false;
}
