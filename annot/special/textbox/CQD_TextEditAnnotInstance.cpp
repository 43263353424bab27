#include "annot/special/textbox/CQD_TextEditAnnotInstance.h"

#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/TextBoxRegistration.h"
#include "app/IQD_App.h"
#include "app/ui/AppCommands.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_OFD_Provider.h"

CQD_TextEditAnnotInstance::CQD_TextEditAnnotInstance(IQD_App* app) : m_app(app) {
    // The annotation module comes earlier in the start-up order.
    if (IQD_OFD_Provider* provider = OfdProviderOf(app)) RegisterTextBoxAnnots(app, provider->GetAnnotModule());
    RegisterCommandSet(TextAnnotCommandSet());
}

CQD_TextEditAnnotInstance::~CQD_TextEditAnnotInstance() { UnregisterCommandSet(GetName()); }

CQD_TextEditAnnotInstance* FindTextEditAnnotModule(IQD_App* app) {
    return app ? dynamic_cast<CQD_TextEditAnnotInstance*>(app->FindInstance(QStringLiteral("OFD_TextAnnot"))) : nullptr;
}
