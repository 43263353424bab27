#include "docview/CQD_RenderPage.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The longest side a page has at zoom 1.0, in pixels (about 277 m at
// 96 dpi): at the largest zoom the layout's positions and sizes of such a
// page stay far inside int.
constexpr float kMaxPageSidePixels = 1048576.0f;

// Whole pixels of a side; 0 for a side below one pixel or not a number.
float WholePixels(float side) { return side >= 1.0f ? static_cast<float>(static_cast<int>(side)) : 0.0f; }

}  // namespace

void CQD_RenderPage::SetPixelSizeForRotation(int degrees, float unitsPerInch) {
    const float dpi = m_engine->GetDpi();
    const bool sideways = degrees == 90 || degrees == 270;
    SetBoundedPixelSize((sideways ? m_area.height : m_area.width) / unitsPerInch * dpi,
                        (sideways ? m_area.width : m_area.height) / unitsPerInch * dpi);
}

void CQD_RenderPage::SetBoundedPixelSize(float width, float height) {
    // A box larger than any screen (or infinite) is shown smaller, its
    // sides in proportion, rather than at sizes beyond the layout's range.
    const float longer = std::max(width, height);
    if (longer > kMaxPageSidePixels) {
        const float scale = std::isfinite(longer) ? kMaxPageSidePixels / longer : 0.0f;
        // The longer side is the limit itself, not its rounded quotient.
        width = width == longer || !std::isfinite(width) ? kMaxPageSidePixels : width * scale;
        height = height == longer || !std::isfinite(height) ? kMaxPageSidePixels : height * scale;
    }
    m_pxW = WholePixels(width);
    m_pxH = WholePixels(height);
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
