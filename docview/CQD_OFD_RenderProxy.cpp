/*
 * Answers the render engine's questions about one OFD document by joining the document model, the
 * view's page-area records and the application's settings. The application, view and model
 * pointers are borrowed and may each be null, in which case the calls fall back to defaults or do
 * nothing. Page pointers and render flags are kept by page index.
 */
#include "docview/CQD_OFD_RenderProxy.h"

#include <algorithm>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"

CQD_OFD_RenderProxy::CQD_OFD_RenderProxy(IQD_App* app, IQD_OFD_RenderHost* view, XK::CDocument* document)
    : m_app(app), m_document(document), m_view(view) {}

CQD_OFD_RenderProxy::~CQD_OFD_RenderProxy() = default;

void* CQD_OFD_RenderProxy::GetRenderDocument(bool /*load*/) { return m_document; }

int CQD_OFD_RenderProxy::GetPageCount() { return m_document ? m_document->GetPageCount() : 0; }

bool CQD_OFD_RenderProxy::GetPageArea(int pageIndex, int& rotation, XK::CFX_RectF& rect) {
    IQD_OFD_Document* document = m_view ? m_view->GetOFDDocument() : nullptr;
    if (const OFDPageArea* record = document ? document->GetPageArea(pageIndex) : nullptr) {
        rotation = record->rotation;
        rect = {record->x, record->y, record->width, record->height};
        return true;
    }
    // Set first, so that the caller gets a usable area on each path below.
    rotation = 0;
    rect = {0.0f, 0.0f, 210.0f, 297.0f};
    if (m_document && m_document->HasPageAreaBox(0)) {
        XK::OfdBox physical;
        m_document->GetPageArea(physical, 0);
        float left = physical.x;
        float top = physical.y;
        float right = physical.x + physical.width;
        float bottom = physical.y + physical.height;
        if (m_document->HasPageAreaBox(4)) {
            XK::OfdBox crop;
            m_document->GetPageArea(crop, 4);
            // The crop box can only shrink the area: a page of 210 x 297 at 0,0 and a crop of 300
            // x 200 at 10,10 give 200 x 200 at 10,10.
            left = std::max(left, crop.x);
            top = std::max(top, crop.y);
            right = std::min(right, crop.x + crop.width);
            bottom = std::min(bottom, crop.y + crop.height);
        }
        // Boxes that do not overlap, or have no area, leave the A4 sheet in place.
        if (right > left && bottom > top) {
            rect = {left, top, right - left, bottom - top};
        }
    }
    // False means no record for this page, even when the document's own boxes supplied the area.
    return false;
}

void* CQD_OFD_RenderProxy::GetPage(int pageIndex) {
    const int count = GetPageCount();
    if (pageIndex < 0 || pageIndex >= count) {
        return nullptr;
    }
    if (m_pageCache.empty()) {
        m_pageCache.assign(static_cast<size_t>(count), nullptr);
    }
    // Pages added since the cache was sized are fetched each time, until ClearPageCache lets it be
    // sized anew.
    if (pageIndex >= static_cast<int>(m_pageCache.size())) {
        return m_document->GetPage(pageIndex);
    }
    XK::CPage*& slot = m_pageCache[static_cast<size_t>(pageIndex)];
    if (!slot) {
        slot = m_document->GetPage(pageIndex);
    }
    return slot;
}

int CQD_OFD_RenderProxy::GetMappedValue(int pageIndex) {
    // Using find leaves the map unchanged for a page without flags.
    auto it = m_renderFlags.find(pageIndex);
    return it == m_renderFlags.end() ? 0 : it->second;
}

void CQD_OFD_RenderProxy::SetMappedValue(int pageIndex, int flags) {
    m_renderFlags.erase(pageIndex);
    m_renderFlags[pageIndex] = flags;
}

void CQD_OFD_RenderProxy::PrepareRenderContext(int pageIndex, XK::CRipContext* context) {
    if (m_app) {
        m_app->AddCoverupOverlays(pageIndex, context, 0);
    }
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    // The provider's event follows the application's overlays, both on the same context.
    if (IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr) {
        provider->BroadcastPageRendering(pageIndex, context);
    }
}

void CQD_OFD_RenderProxy::SetPageVisible(int pageIndex, bool visible) {
    if (m_view) {
        m_view->OnPageVisibilityChanged(pageIndex, visible);
    }
}

QVariant CQD_OFD_RenderProxy::GetSetting(const QString& key, const QVariant& defaultValue, const QString& group) {
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    return settings ? settings->Value(key, defaultValue, group) : defaultValue;
}

void CQD_OFD_RenderProxy::OnRenderPage(CQD_RenderPage* page) {
    if (m_app) {
        m_app->DoNothing(page, 1);
    }
}
