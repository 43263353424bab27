/*
 * Tells the panel manager how to make the proxy of each side panel, and registers the text-menu
 * commands of the bookmark and semantic panels. Nothing is built here: each factory is a lambda
 * without captures that makes its proxy when the manager calls it with the application. The keys
 * pass through TranslatedPanelKey, as they do when FindDocumentPanel looks a panel up, so both
 * sides have to use the same constants.
 */
#include "panels/PanelProxies.h"

#include "app/IQD_PanelMgr.h"
#include "panels/annots/CQD_AnnotsPanel.h"
#include "panels/attachments/CQD_FAA_Panel.h"
#include "panels/bookmarks/CQD_BM_Panel.h"
#include "panels/layers/CQD_LayerPanel.h"
#include "panels/outline/CQD_OFD_OutlinePanel.h"
#include "panels/semantic/CQD_STPanel.h"
#include "panels/thumbnails/CQD_ThumbnailPanel.h"
#include "panels/versions/CQD_MultiVersionsPanel.h"

void RegisterPanelProxies(IQD_PanelMgr* manager) {
    // Without a manager the two command registrations below are skipped too, so no command is
    // registered for a panel that has no factory.
    if (!manager) return;
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kThumbnailPanel),
                                       [](IQD_App* app) { return new CQD_ThumbnailPanelProxy(app); });
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kOutlinePanel),
                                       [](IQD_App* app) { return new CQD_OFD_OutlinePanelProxy(app); });
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kBookmarkPanel),
                                       [](IQD_App* app) { return new CQD_BM_PanelProxy(app); });
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kAnnotsPanel),
                                       [](IQD_App* app) { return new CQD_AnnotsPanelProxy(app); });
    // "创建书签" of the text menu belongs to the bookmark panel.
    RegisterBookmarkCommands();
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kFileAttachmentPanel), [](IQD_App* app) { return new CQD_FAA_PanelProxy(app); });
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kLayerPanel),
                                       [](IQD_App* app) { return new CQD_LayerPanelProxy(app); });
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kMultiVersionPanel),
                                       [](IQD_App* app) { return new CQD_MultiVersionsPanelProxy(app); });
    manager->RegisterPanelProxyFactory(TranslatedPanelKey(kSemanticTreePanel),
                                       [](IQD_App* app) { return new CQD_STPanelProxy(app); });
    // "关联语义" of the text menu belongs to the semantic panel.
    RegisterSemanticCommands();
}
