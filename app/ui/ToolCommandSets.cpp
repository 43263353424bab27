/*
 * Builds command sets from small tables that map a command id to a tool name. The callbacks of a
 * set keep only their table and fetch document and provider anew from the application passed to
 * each call, so a set stays usable when the active document changes. Registering the returned sets
 * is left to the caller.
 */
#include "app/ui/ToolCommandSets.h"

#include <map>

#include <QString>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Provider.h"

namespace {

IQD_Base_Document* ActiveDocument(IQD_App* app) { return app ? app->GetActiveDocument() : nullptr; }

// An OFD document that allows annotations (0x20) and editing (0x08).
bool CanAnnotateOfd(IQD_App* app) {
    IQD_Base_Document* document = ActiveDocument(app);
    return document && document->GetDocType() == 2 && document->HasPermission(0x20) && document->HasPermission(0x08);
}

// Null without an application, a provider manager or an OFD provider; callers test the result.
IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

// The tools of the OFD windows belong to the OFD provider: the command
// makes its tool the provider's current one.
UiCommandSet ToolCommandSet(const QString& name, std::map<int, QString> tools) {
    UiCommandSet set;
    set.name = name;
    // Captured by value, because the parameter is gone when the callbacks run.
    set.exec = [tools](IQD_App* app, int id) {
        const auto it = tools.find(id);
        IQD_OFD_Provider* provider = OfdProvider(app);
        // The document is tested again here because DispatchUiTrigger runs exec without asking
        // enabled.
        if (it == tools.end() || !provider || !CanAnnotateOfd(app)) return false;
        provider->SetCurrentTool(it->second);
        return true;
    };
    set.enabled = [tools](IQD_App* app, int id) { return tools.count(id) > 0 && CanAnnotateOfd(app); };
    // Compares names only: with "CalloutBox" current, 10519 is checked and 10518 is not.
    set.checked = [tools](IQD_App* app, int id) {
        const auto it = tools.find(id);
        IQD_OFD_Provider* provider = OfdProvider(app);
        return it != tools.end() && provider && provider->GetCurrentToolName() == it->second;
    };
    // With visible left unset, DispatchUiIsVisible answers true for these commands.
    return set;
}

}  // namespace

UiCommandSet LinkAnnotCommandSet() {
    return ToolCommandSet(QStringLiteral("OFD_LinkAnnot"), {{10515, QStringLiteral("Link")}});
}

UiCommandSet FileAttachmentCommandSet() {
    return ToolCommandSet(QStringLiteral("OFD_FileAttachment"), {{10546, QStringLiteral("FileAttachmentToolHandler")}});
}

UiCommandSet TextAnnotCommandSet() {
    return ToolCommandSet(QStringLiteral("OFD_TextAnnot"),
                          {{10518, QStringLiteral("TextBox")}, {10519, QStringLiteral("CalloutBox")}});
}
