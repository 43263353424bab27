/*
 * Connects three command ids to the snapshot, drag-view and magnifier tools. Executing a command
 * finds the right provider, has the tool created there if it is missing, and selects it by name.
 * The checked state compares the OFD provider's current tool name with the same constants, and the
 * enabled state depends on the active document's kind and permissions. The last function bundles
 * these three callbacks into the set handed to the command system.
 */
#include "docview/tools/ViewToolCommands.h"

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "docview/tools/CQD_OFD_DragView_ToolHandler.h"
#include "docview/tools/CQD_ShadowWidget.h"
#include "docview/tools/CQD_OFD_Magnify_ToolHandler.h"
#include "docview/tools/CQD_OFD_SnapShot_ToolHandler.h"

namespace {

// These equal the strings the handlers return from GetName() and must stay so, since tools are
// looked up and selected by them.
const QString kSnapShotName = QStringLiteral("SnapShotHandler");
const QString kDragViewName = QStringLiteral("DragViewHandler");
const QString kMagnifyName = QStringLiteral("MagnifyHandler");

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

// Makes the tool current in the provider, making and filing it first.
template <typename Provider, typename Make>
void UseTool(Provider* provider, const QString& name, Make make) {
    // Without a provider nothing is selected, yet the command still reports true.
    if (!provider) return;
    // The factory runs only when the lookup finds nothing, so repeating a command reuses the
    // registered tool and its state.
    if (!provider->GetToolHandler(name)) provider->RegisterToolHandler(make());
    provider->SetCurrentTool(name);
}

}  // namespace

bool SnapShotOnCommand(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document) return false;
    IQD_OFD_Provider* ofd = OfdProvider(app);
    switch (id) {
        case kCmdSnapShot:
            UseTool(ofd, kSnapShotName, [app] { return new CQD_OFD_SnapShot_ToolHandler(app); });
            break;
        case kCmdDragView:
            UseTool(ofd, kDragViewName, [app] { return new CQD_OFD_DragView_ToolHandler(app); });
            break;
        case kCmdMagnify:
            // Each provider gets its own magnifier instance, because the lookup is made in the
            // provider that will use it.
            if (document->IsOfdDocument()) {
                UseTool(ofd, kMagnifyName, [app] { return new CQD_OFD_Magnify_ToolHandler(app); });
            } else {
                // A document was obtained through app above, so app is not null here.
                IQD_ProviderMgr* providers = app->GetProviderMgr();
                UseTool(providers ? providers->GetPDFProvider() : nullptr, kMagnifyName,
                        [app] { return new CQD_OFD_Magnify_ToolHandler(app); });
            }
            break;
        // An unknown id does nothing but still returns true.
        default:
            break;
    }
    return true;
}

bool SnapShotIsCommandChecked(IQD_App* app, int id) {
    IQD_OFD_Provider* ofd = OfdProvider(app);
    if (!ofd) return false;
    const QString current = ofd->GetCurrentToolName();
    switch (id) {
        case kCmdSnapShot:
            return current == kSnapShotName;
        case kCmdDragView:
            return current == kDragViewName;
        case kCmdMagnify:
            return current == kMagnifyName;
        default:
            return false;
    }
}

bool SnapShotIsCommandEnabled(IQD_App* app, int id) {
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!document) return false;
    // Kind 2 is an OFD document and kind 3 a PDF one.
    const int kind = document->GetDocType();
    switch (id) {
        case kCmdSnapShot:
            // Both permissions are required; a document granting only one of them leaves the
            // snapshot disabled.
            return kind == 2 && document->HasPermission(0x400) && document->HasPermission(0x10);
        case kCmdDragView:
            return kind == 2;
        case kCmdMagnify:
            return kind == 2 || kind == 3;
        default:
            return false;
    }
}

UiCommandSet SnapShotCommandSet() {
    UiCommandSet set;
    set.name = QStringLiteral("OFD_SnapShot");
    // The callbacks are free functions that receive the application on each call, so the set
    // itself holds no state of the tools.
    set.exec = SnapShotOnCommand;
    set.enabled = SnapShotIsCommandEnabled;
    set.checked = SnapShotIsCommandChecked;
    return set;
}
