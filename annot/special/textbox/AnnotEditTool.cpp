/*
 * Finds a tool by name through the app's provider and asks it whether it is editing an annotation.
 */
#include "annot/special/textbox/IQD_AnnotEditTool.h"

#include <QString>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"

IQD_AnnotEditTool* FindAnnotEditTool(IQD_App* app, const char* toolName) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    IQD_ToolHandler* tool = provider ? provider->GetToolHandler(QString::fromLatin1(toolName)) : nullptr;
    // The cast gives null for a missing tool and for one without this interface alike, so
    // IsToolEditingAnnot answers false in both cases.
    return dynamic_cast<IQD_AnnotEditTool*>(tool);
}

bool IsToolEditingAnnot(IQD_App* app, const char* toolName, IQD_Annot* annot) {
    IQD_AnnotEditTool* tool = annot ? FindAnnotEditTool(app, toolName) : nullptr;
    return tool && tool->IsEditingAnnot(annot);
}
