/*
 * Lays out one OFD page in pixels and draws strips of it on request. LoadArea passes the rotation
 * and box from the proxy to SetArea, which settles the pixel size. Render and GetPagePointMatrix
 * build their matrices from that same box and the same quarter turns, so the area must be set
 * before either is called. The page object is fetched from the proxy on first need.
 */
#include "docview/CQD_OFD_RenderPage.h"

#include <cstdlib>

#include "app/helpers/ColorHelpers.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RenderBudget.h"

// For example, 255 gives 0xFFFF0000, opaque red.
uint32_t SettingColorToArgb(uint32_t value) { return ColorFromBgr(value).rgba(); }

void CQD_OFD_RenderPage::LoadArea(bool /*load*/) {
    int rotation = 0;
    XK::CFX_RectF rect;
    const bool record = m_engine->GetProxy()->GetPageArea(m_pageIndex, rotation, rect);
    // Without a record the proxy still fills in a substitute area, so layout can go on while the
    // engine is told that this area is pending.
    m_engine->NoteAreaPending(m_pageIndex, !record);
    SetArea(rotation, rect.left, rect.top, rect.width, rect.height);
}

namespace {

// What the command line's export says of such a page.
const char* const kEmptyBoxProblem = "the page box is empty";

}  // namespace

void CQD_OFD_RenderPage::SetArea(int rotation, float x, float y, float width, float height) {
    m_areaRotation = rotation;
    // Odd quarter turns swap the sides: 90 and -270 do, 180 does not. Taking abs first keeps the
    // remainder from being negative.
    const bool sideways = std::abs(rotation) / 90 % 2 == 1;
    const auto place = [&](const XK::CFX_RectF& box) {
        m_box = box;
        // m_area has the page's own rotation applied, while m_box stays as given for the display
        // matrix. Both are set before SetRotation, whose pixel size is read below.
        m_area = sideways ? XK::CFX_RectF{0.0f, 0.0f, box.height, box.width} : box;
        SetRotation(m_engine->GetSettings().rotation);
    };
    place({x, y, width, height});
    const bool empty = m_pxW <= 0.0f || m_pxH <= 0.0f;
    if (empty) {
        // A page of no size would leave no place in the view for its error:
        // it takes the size of a blank A4 sheet and shows the problem there.
        place({0.0f, 0.0f, 210.0f, 297.0f});
        if (m_problem.empty()) m_problem = kEmptyBoxProblem;
    } else if (m_emptyBox && m_problem == kEmptyBoxProblem) {
        // Only the empty-box message is withdrawn once a usable area arrives; a problem from
        // drawing stays.
        m_problem.clear();
    }
    m_emptyBox = empty;
}

void CQD_OFD_RenderPage::SetRotation(int degrees) { SetPixelSizeForRotation(degrees, 25.4f); }

// A null page is not remembered, so a failed fetch is tried again at the next call.
XK::CPage* CQD_OFD_RenderPage::GetPageObject() {
    if (!m_page) {
        m_page = static_cast<XK::CPage*>(m_engine->GetProxy()->GetPage(m_pageIndex));
    }
    return m_page;
}

int CQD_OFD_RenderPage::QuarterTurns() const {
    const int turns = (m_areaRotation + m_engine->GetSettings().rotation) / 90;
    // The second step lifts negative remainders: -90 degrees gives -1, then 3; 450 gives 5, then
    // 1.
    return ((turns % 4) + 4) % 4;
}

bool CQD_OFD_RenderPage::GetPagePointMatrix(XK::CFX_Matrix& out, XK::CFX_RectF& box) {
    box = m_box;
    return XK::CPage::GetDisplayMatrix(out, m_box, 0, 0, static_cast<int>(m_pxW), static_cast<int>(m_pxH),
                                       QuarterTurns());
}

XK::CFX_DIBitmap* CQD_OFD_RenderPage::Render(int left, int top, int right, int bottom) {
    IQD_RenderProxy* proxy = m_engine->GetProxy();
    auto options = std::make_unique<XK::RipOptions>(m_engine->GetRipOptions());
    options->Flags = static_cast<uint32_t>(proxy->GetMappedValue(m_pageIndex)) |
                     (m_engine->GetModel()->IsThumbnailLayout() ? 2u : 0u);
    options->SetShowAnnotations(proxy->ShowAnnotations());

    XK::CFX_DIBitmap* strip = NewStrip(right - left, bottom - top);
    if (!strip) {
        return nullptr;
    }
    const QString group = QStringLiteral("prefersetting");
    const bool appColors = proxy->GetSetting(QStringLiteral("bUseAppColor"), 1, group).toBool();
    // Thumbnails, OPG documents and readers who keep the application colours (the default) are
    // drawn with colour mode 0.
    if (!proxy->IsOpgDocument() && !appColors && !m_engine->GetModel()->IsThumbnailLayout()) {
        options->BackColor =
            SettingColorToArgb(proxy->GetSetting(QStringLiteral("PageBgColor"), 16777215, group).toUInt());
        options->ForeColor = SettingColorToArgb(proxy->GetSetting(QStringLiteral("TextColor"), 0, group).toUInt());
        options->ColorMode = proxy->GetSetting(QStringLiteral("bOnlyForWB"), false, group).toBool() ? 4 : 1;
    } else {
        options->ColorMode = 0;
    }

    XK::CPage* page = m_emptyBox ? nullptr : GetPageObject();
    proxy->OnRenderPage(this);
    if (!page) {
        return strip;
    }
    const RenderRect view = m_engine->GetModel()->GetPageViewRect(m_pageIndex);
    XK::CFX_Matrix matrix;
    // The matrix covers the whole page at its view size and only the origin changes per strip, so
    // strips share one scale.
    const auto [originX, originY] = StripOrigin(view, left, top);
    XK::CPage::GetDisplayMatrix(matrix, m_box, originX, originY, static_cast<int>(view.width),
                                static_cast<int>(view.height), QuarterTurns());
    // One drawing budget per strip, so that a hostile page cannot hold the
    // view for ever.
    XK::CRenderBudgetScope budget;
    std::unique_ptr<XK::CRipContext> context;
    XK::CreateRipContext(XK::RenderDevice::Create(strip, XK::kDeviceDisplay), context);
    if (!context) {
        return strip;
    }
    context->AddItem(page, nullptr);
    context->SetMatrix(matrix);
    context->SetOptions(std::move(options));
    // The proxy must add its overlays before Render takes ownership of the context.
    proxy->PrepareRenderContext(m_pageIndex, context.get());
    std::unique_ptr<XK::IRipEngine> renderer = XK::CreateRipEngine();
    renderer->Render(std::move(context));
    if (budget.Owns() && m_problem.empty()) m_problem = budget.Outcome().problem;
    return strip;
}
