/*
 * Constructing the module hands one new annotation handler and one new tool handler to their
 * registries; destroying it withdraws only the command set.
 */
#include "annot/special/link/CQD_Link_Instance.h"

#include "annot/special/link/CQD_LinkAnnotHandler.h"
#include "annot/special/link/CQD_LinkToolHandler.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/ToolCommandSets.h"
#include "app/ui/UiCommandSet.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Provider.h"

CQD_Link_Instance::CQD_Link_Instance(IQD_App* app) : m_app(app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    // Without a provider both handlers are left out, yet the command set is still registered.
    if (IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr) {
        // The annotation module comes earlier in the start-up order.
        if (IQD_AnnotHandlerMgr* annots = provider->GetAnnotModule()) annots->RegisterHandler(new CQD_LinkAnnotHandler(app));
        provider->RegisterToolHandler(new CQD_LinkToolHandler(app));
    }
    RegisterCommandSet(LinkAnnotCommandSet());
}

// In a destructor the virtual call resolves to this class's own GetName.
CQD_Link_Instance::~CQD_Link_Instance() { UnregisterCommandSet(GetName()); }
