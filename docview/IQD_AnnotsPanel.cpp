/*
 * Walks from application to document window to side panel, stopping with null at the first missing
 * link.
 */
#include "docview/IQD_AnnotsPanel.h"

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_PanelProxy.h"
#include "app/IQD_UIMgr.h"

IQD_AnnotsPanel* FindAnnotsPanel(IQD_App* app, IQD_Base_Document* document) {
    IQD_MainFrame* main = app && document ? app->GetMainFrame() : nullptr;
    IQD_ChildFrame* frame = main ? main->FindChildFrameByDocument(document) : nullptr;
    // A non-null frame implies app passed the first test.
    IQD_UIMgr* ui = frame ? app->GetUIMgr() : nullptr;
    IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr;
    IQD_PanelWidget* page = panels ? panels->FindPageWidget(frame, QStringLiteral("AnnotsPanel")) : nullptr;
    // Null stays null; a page not implementing the interface also yields null.
    return dynamic_cast<IQD_AnnotsPanel*>(page);
}
