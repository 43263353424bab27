/*
 * Gives panel code the parts of a document and its window that it works with: the OFD model behind
 * a document, a destination for what the page view shows now, and a panel's page widget. Each
 * lookup walks a chain of objects that may be null, and a missing link gives null or false instead
 * of a crash.
 */
#include "panels/PanelDocument.h"

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_UIMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CDest.h"
#include "ofd/page/CPage.h"
#include "panels/CQD_PanelProxyBase.h"

XK::CDocument* PanelSdkDocument(IQD_Base_Document* document) {
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    return ofd ? ofd->GetSdkDocument() : nullptr;
}

bool CurrentViewDest(IQD_Base_Document* document, XK::CDest& dest, IQD_OFD_PageView* view) {
    if (!view) view = dynamic_cast<IQD_OFD_PageView*>(document ? document->GetCurrentPageView() : nullptr);
    XK::CPage* page = view ? view->GetSdkPage() : nullptr;
    if (!page) return false;
    XK::CFX_RectF visible;
    view->GetVisibleArea(visible);
    XK::CDest made;
    // Left, top and zoom fill the first three values of an XYZ destination, for example {10, 20,
    // 1.5, 0}; the fourth stays 0 here.
    made.Set(XK::kDestXYZ, {visible.left, visible.top, view->GetZoom(), 0.0f});
    made.SetPageID(page->GetID());
    dest = made;
    return true;
}

IQD_PanelWidget* FindDocumentPanel(IQD_App* app, IQD_Base_Document* document, const char* key) {
    IQD_MainFrame* main = app ? app->GetMainFrame() : nullptr;
    IQD_ChildFrame* frame = main ? main->FindChildFrameByDocument(document) : nullptr;
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr;
    return frame && panels ? panels->FindPageWidget(frame, TranslatedPanelKey(key)) : nullptr;
}
