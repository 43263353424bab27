#include "annot/special/textbox/CQD_TextEditAnnotInstance.h"

#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/CQD_CallOutToolHandler.h"
#include "annot/special/textbox/CQD_TextBoxToolHandler.h"
#include "annot/special/textbox/CQD_TextEditAnnot_DocEventHandler.h"
#include "annot/special/textbox/TextBoxRegistration.h"
#include "app/IQD_App.h"
#include "app/IQD_TextFormatSource.h"
#include "app/ui/ToolCommandSets.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_OFD_Provider.h"

namespace {

CQD_TextEditToolBase* ToolNamed(IQD_App* app, const QString& name) {
    IQD_OFD_Provider* provider = OfdProviderOf(app);
    return provider ? dynamic_cast<CQD_TextEditToolBase*>(provider->GetToolHandler(name)) : nullptr;
}

// Files a text tool with the provider and, as a font-setting listener,
// with the application.
void RegisterTextTool(IQD_App* app, IQD_OFD_Provider* provider, CQD_TextEditToolBase* tool) {
    provider->RegisterToolHandler(tool);
    if (app) app->RegisterFontSettingNotify(tool);
}

}  // namespace

CQD_TextEditAnnotInstance::CQD_TextEditAnnotInstance(IQD_App* app)
    : m_app(app), m_events(std::make_unique<CQD_TextEditAnnot_DocEventHandler>(app)) {
    if (IQD_OFD_Provider* provider = OfdProviderOf(app)) {
        // The annotation module comes earlier in the start-up order.
        RegisterTextBoxAnnots(app, provider->GetAnnotModule());
        RegisterTextTool(app, provider, new CQD_TextBoxToolHandler(app));
        RegisterTextTool(app, provider, new CQD_CallOutToolHandler(app));
        provider->RegisterDocEventHandler(m_events.get());
    }
    UiCommandSet set = TextAnnotCommandSet();
    // The Format page shows the format of the text edited now: a text box's
    // or callout's, else that of the current tool's own edit (the page
    // objects' text).
    set.value = [](IQD_App* app, int id) -> QVariant {
        for (const char* name : {"TextBox", "CalloutBox"})
            if (CQD_TextEditToolBase* tool = ToolNamed(app, QLatin1String(name)); tool && tool->IsEditing())
                return tool->FormatValue(id);
        IQD_OFD_Provider* provider = OfdProviderOf(app);
        auto* source = provider ? dynamic_cast<IQD_TextFormatSource*>(provider->GetCurrentToolHandler()) : nullptr;
        return source ? source->FormatValue(id) : QVariant();
    };
    RegisterCommandSet(std::move(set));
}

CQD_TextEditAnnotInstance::~CQD_TextEditAnnotInstance() { UnregisterCommandSet(GetName()); }

CQD_TextEditToolBase* CQD_TextEditAnnotInstance::GetTextBoxTool() { return ToolNamed(m_app, QStringLiteral("TextBox")); }

CQD_TextEditToolBase* CQD_TextEditAnnotInstance::GetCalloutTool() {
    return ToolNamed(m_app, QStringLiteral("CalloutBox"));
}

CQD_TextEditAnnotInstance* FindTextEditAnnotModule(IQD_App* app) {
    return app ? dynamic_cast<CQD_TextEditAnnotInstance*>(app->FindInstance(QStringLiteral("OFD_TextAnnot"))) : nullptr;
}
