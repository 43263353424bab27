#include "app/CQD_CoverupOverlayMgr.h"

#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/render/CRipContext.h"

uint8_t CQD_CoverupOverlayMgr::AddCoverupOverlays(int pageIndex, XK::CRipContext* context, int purpose) {
    IQD_App* app = App();
    // The rectangles are always the active document's: the call names only
    // a page index.
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!context || !document || !document->IsOfdDocument()) return 0;
    auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(pageIndex));
    if (!view) return 0;
    IQD_RegistryManager* settings = app->GetRegistryManager();
    const QString group = QStringLiteral("prefersetting");
    const bool show = settings->Value(QStringLiteral("bCoverupPrint_Show"), true, group).toBool();
    const bool print = settings->Value(QStringLiteral("bCoverupPrint_Print"), true, group).toBool();
    const bool on = (purpose == 0 && show) || (purpose == 1 && print);
    if (!on) return 0;
    const XK::CFX_Matrix identity;
    for (const XK::CFX_RectF& rect : view->GetCoverupRects()) context->AddRectOverlay(rect, identity);
    return 1;
}
