#include "app/CQD_CoverupOverlayMgr.h"

#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/render/CRipContext.h"

namespace {

// The switch of a purpose: 0 the view's, 1 printing's, any other off.
bool SwitchOn(IQD_App* app, int purpose) {
    IQD_RegistryManager* settings = app->GetRegistryManager();
    const QString group = QStringLiteral("prefersetting");
    const bool show = settings->Value(QStringLiteral("bCoverupPrint_Show"), true, group).toBool();
    const bool print = settings->Value(QStringLiteral("bCoverupPrint_Print"), true, group).toBool();
    return (purpose == 0 && show) || (purpose == 1 && print);
}

}  // namespace

uint8_t CQD_CoverupOverlayMgr::AddCoverupOverlays(int pageIndex, XK::CRipContext* context, int purpose) {
    IQD_App* app = App();
    // The rectangles are always the active document's: the call names only
    // a page index.
    IQD_Base_Document* document = app ? app->GetActiveDocument() : nullptr;
    if (!context || !document || !document->IsOfdDocument()) return 0;
    auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(pageIndex));
    if (!view) return 0;
    if (!SwitchOn(app, purpose)) return 0;
    const XK::CFX_Matrix identity;
    for (const XK::CFX_RectF& rect : view->GetCoverupRects()) context->AddRectOverlay(rect, identity);
    return 1;
}

CoverupSnapshot CQD_CoverupOverlayMgr::TakeSnapshot(IQD_Base_Document* document, const std::vector<int>& pageIndices,
                                                    int purpose) {
    CoverupSnapshot snapshot;
    IQD_App* app = App();
    if (!app || !document || !document->IsOfdDocument() || !SwitchOn(app, purpose)) return snapshot;
    for (int pageIndex : pageIndices) {
        if (pageIndex < 0 || snapshot.pages.count(pageIndex)) continue;
        auto* view = dynamic_cast<IQD_OFD_PageView*>(document->GetPageView(pageIndex));
        if (!view) continue;
        std::vector<XK::CFX_RectF> rects;
        for (const XK::CFX_RectF& rect : view->GetCoverupRects())
            if (rect.width > 0 && rect.height > 0) rects.push_back(rect);
        if (!rects.empty()) snapshot.pages.emplace(pageIndex, std::move(rects));
    }
    return snapshot;
}
