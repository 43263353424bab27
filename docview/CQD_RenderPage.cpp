#include "docview/CQD_RenderPage.h"

#include <algorithm>

#include "docview/CQD_RenderEngine.h"

CQD_RenderPage::CQD_RenderPage(CQD_RenderEngine* engine, int pageIndex)
    : m_engine(engine), m_pageIndex(pageIndex) {}

CQD_RenderPage::~CQD_RenderPage() = default;

RenderRect CQD_RenderPage::GetPageViewRect() { return m_engine->GetModel()->GetPageViewRect(m_pageIndex); }

RenderRect CQD_RenderPage::GetPageLayoutRect() { return m_engine->GetModel()->GetPageLayoutRect(m_pageIndex); }

void CQD_RenderPage::CopySizeFrom(const CQD_RenderPage& other) {
    m_area = other.m_area;
    m_pxW = other.m_pxW;
    m_pxH = other.m_pxH;
}

void CQD_RenderPage::SetPixelSizeForRotation(int degrees, float unitsPerInch) {
    const float dpi = m_engine->GetDpi();
    const float w = m_area.width;
    const float h = m_area.height;
    if (degrees == 90 || degrees == 270) {
        m_pxW = static_cast<float>(static_cast<int>(dpi * (h / unitsPerInch)));
        m_pxH = static_cast<float>(static_cast<int>(w / unitsPerInch * dpi));
    } else {
        m_pxW = static_cast<float>(static_cast<int>(w / unitsPerInch * dpi));
        m_pxH = static_cast<float>(static_cast<int>(dpi * (h / unitsPerInch)));
    }
}

XK::CFX_DIBitmap* CQD_RenderPage::NewStrip(int width, int height) {
    auto bitmap = XK::CFX_DIBitmap::Create(width, height, XK::DibFormat::kBgra);
    if (!bitmap) {
        return nullptr;
    }
    bitmap->Clear(0xFFFFFFFF);
    m_strips.push_back(std::move(bitmap));
    return m_strips.back().get();
}

std::pair<int, int> CQD_RenderPage::StripOrigin(const RenderRect& view, int left, int top) const {
    // The whole strip starts at the page's rounded edge inside the viewport
    // and puts the origin at that edge plus the truncated rest.
    const RenderRect viewport = m_engine->GetModel()->GetViewportRect();
    const int wholeLeft = static_cast<int>(std::max(view.left, viewport.left) + 0.5f);
    const int wholeTop = static_cast<int>(std::max(view.top, viewport.top) + 0.5f);
    return {wholeLeft + static_cast<int>(view.left - static_cast<float>(wholeLeft)) - left,
            wholeTop + static_cast<int>(view.top - static_cast<float>(wholeTop)) - top};
}
