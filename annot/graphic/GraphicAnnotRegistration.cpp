/*
 * Creates the handlers and tools of the drawing annotations and hands each to its registry.
 * Annotation handlers go to the manager passed in, tools to the OFD provider reached through the
 * application, and either half works without the other. Each call makes a fresh set and looks for
 * no earlier one, so it belongs in start-up, once.
 */
#include "annot/graphic/GraphicAnnotRegistration.h"

#include "annot/graphic/CQD_ArrowLineAnnotHandler.h"
#include "annot/graphic/CQD_ArrowToolHandler.h"
#include "annot/graphic/CQD_CloudyAnnotHandler.h"
#include "annot/graphic/CQD_CloudyToolHandler.h"
#include "annot/graphic/CQD_EllipseAnnotHandler.h"
#include "annot/graphic/CQD_EllipseToolHandler.h"
#include "annot/graphic/CQD_LineAnnotHandler.h"
#include "annot/graphic/CQD_LineToolHandler.h"
#include "annot/graphic/CQD_Pencil_AnnotHandler.h"
#include "annot/graphic/CQD_Pencil_ToolHandler.h"
#include "annot/graphic/CQD_PolyLineAnnotHandler.h"
#include "annot/graphic/CQD_PolygonAnnotHandler.h"
#include "annot/graphic/CQD_PolygonToolHandler.h"
#include "annot/graphic/CQD_RectangleAnnotHandler.h"
#include "annot/graphic/CQD_RectangleToolHandler.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_OFD_Provider.h"

void RegisterGraphicAnnots(IQD_App* app, IQD_AnnotHandlerMgr* annots) {
    // A null app ends this chain with a null provider, yet the annotation handlers below are still
    // made, with that null app.
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    if (annots) {
        annots->RegisterHandler(new CQD_RectangleAnnotHandler(app));
        annots->RegisterHandler(new CQD_EllipseAnnotHandler(app));
        annots->RegisterHandler(new CQD_LineAnnotHandler(app));
        annots->RegisterHandler(new CQD_ArrowLineAnnotHandler(app));
        annots->RegisterHandler(new CQD_Pencil_AnnotHandler(app));
        annots->RegisterHandler(new CQD_PolygonAnnotHandler(app));
        annots->RegisterHandler(new CQD_PolyLineAnnotHandler(app));
        annots->RegisterHandler(new CQD_CloudyAnnotHandler(app));
    }
    // By now the annotation handlers are registered and stay so; a missing provider costs just the
    // tools.
    if (!provider) return;
    provider->RegisterToolHandler(new CQD_RectangleToolHandler(app));
    provider->RegisterToolHandler(new CQD_EllipseToolHandler(app));
    provider->RegisterToolHandler(new CQD_LineToolHandler(app));
    provider->RegisterToolHandler(new CQD_ArrowToolHandler(app));
    provider->RegisterToolHandler(new CQD_Pencil_ToolHandler(app));
    // One class serves two tools, told apart by the flag, so both registrations are needed.
    provider->RegisterToolHandler(new CQD_PolygonToolHandler(app, false));
    provider->RegisterToolHandler(new CQD_PolygonToolHandler(app, true));
    provider->RegisterToolHandler(new CQD_CloudyToolHandler(app));
}
