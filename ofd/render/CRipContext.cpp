/*
 * Collects what one render needs before the engine takes it over. The Add methods check their
 * input and append to the items or the overlays; a rejected call changes neither list. Items and
 * overlays keep the order in which they were added. Image bytes are decoded here, when they are
 * added, so a broken image is reported to the caller and not during drawing.
 */
#include "ofd/render/CRipContext.h"

#include <algorithm>

#include "ofd/page/CPage.h"
#include "ofd/pdfext/ImageDecoder.h"

namespace XK {

CRipContext::~CRipContext() = default;

void CreateRipContext(std::unique_ptr<RenderDevice> device, std::unique_ptr<CRipContext>& context) {
    // The constructor is private, so make_unique cannot reach it; this function is a friend. A
    // context the caller's pointer already held is deleted.
    context.reset(device ? new CRipContext(std::move(device)) : nullptr);
}

bool CRipContext::AddItem(CPage* page, CGraphicObject* object) {
    if (!page) return false;
    m_items.push_back({page, object});
    return true;
}

bool CRipContext::AddFittedPage(CPage* page, const CFX_RectF& target, int quarterTurns, CGraphicObject* object) {
    if (!page) return false;
    CFX_RectF box;
    page->GetVisibleBox(box);
    CFX_Matrix matrix;
    // The matrix belongs to the whole context, so each call replaces the one before, for earlier
    // items too.
    CPage::GetDisplayMatrix(matrix, box, static_cast<int>(target.left), static_cast<int>(target.top),
                            static_cast<int>(target.width), static_cast<int>(target.height), quarterTurns);
    // A positive origin is taken out again, so that a target at left 30 draws from device column
    // 0. A negative one is kept: left -20 still starts 20 pixels before the edge.
    matrix.Concat(CFX_Matrix::Translation(-std::max(target.left, 0.0f), -std::max(target.top, 0.0f)));
    m_matrix = matrix;
    m_items.push_back({page, object});
    return true;
}

bool CRipContext::AddImageOverlay(const CFX_Matrix& matrix, const uint8_t* data, size_t size, int alpha) {
    if (!data || size == 0) return false;
    ImageInfo info;
    // The header is read first because the reduction passed to DecodeImage is chosen from its
    // info.
    if (ReadImageInfo(data, size, info) != kDecodeFinished) return false;
    std::unique_ptr<CFX_DIBitmap> bitmap;
    if (DecodeImage(data, size, info, ChooseJpxReduction(info), bitmap) != kDecodeFinished) return false;
    return AddImageOverlay(matrix, std::move(bitmap), alpha);
}

bool CRipContext::AddImageOverlay(const CFX_Matrix& matrix, std::shared_ptr<const CFX_DIBitmap> bitmap, int alpha) {
    if (!bitmap) return false;
    auto overlay = std::make_unique<RipOverlay>();
    overlay->kind = kOverlayImage;
    overlay->matrix = matrix;
    overlay->bitmap = std::move(bitmap);
    // Out-of-range alphas are pulled in: 300 becomes 255 and -5 becomes 0.
    overlay->alpha = std::clamp(alpha, 0, 255);
    m_overlays.push_back(std::move(overlay));
    return true;
}

bool CRipContext::AddTextOverlay(float x, float y, const std::wstring& text, const CFX_Matrix& matrix,
                                 const std::string& fontName, float fontSize, uint32_t color, int reserved,
                                 bool bold, bool italic) {
    if (text.empty()) return false;
    auto overlay = std::make_unique<RipOverlay>();
    overlay->kind = kOverlayText;
    overlay->x = x;
    overlay->y = y;
    overlay->text = text;
    overlay->matrix = matrix;
    overlay->fontName = fontName;
    overlay->fontSize = fontSize;
    overlay->color = color;
    overlay->reserved = reserved;
    overlay->weight = bold ? 700 : 400;
    overlay->italic = italic;
    m_overlays.push_back(std::move(overlay));
    return true;
}

bool CRipContext::AddRectOverlay(const CFX_RectF& rect, const CFX_Matrix& matrix) {
    // Written as a negated comparison so that a NaN size is rejected too.
    if (!(rect.width > 0) || !(rect.height > 0)) return false;
    CFX_PathData path;
    path.AppendPoint(rect.left, rect.top, CFX_PathData::kMoveTo);
    path.AppendPoint(rect.right(), rect.top, CFX_PathData::kLineTo);
    path.AppendPoint(rect.right(), rect.bottom(), CFX_PathData::kLineTo);
    // The close flag on the fourth corner supplies the last edge, so the first corner is not
    // repeated.
    path.AppendPoint(rect.left, rect.bottom(), CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    // With a stroke of 0 the line width, dashes, cap, join and miter limit have no visible effect.
    return AddPathOverlay(path, matrix, 0xFFFFFFFF, 0, kFillWinding, 1.0f, 0.0f, {}, 0, 0, 10.0f);
}

// Style values are stored unchecked; CPathRip::DrawOverlayPath ignores caps and joins it does not
// know and treats a fill rule other than 1 as winding.
bool CRipContext::AddPathOverlay(const CFX_PathData& path, const CFX_Matrix& matrix, uint32_t fill,
                                 uint32_t stroke, int fillRule, float lineWidth, float dashPhase,
                                 const std::vector<float>& dashes, int lineCap, int lineJoin, float miterLimit) {
    if (path.IsEmpty()) return false;
    auto overlay = std::make_unique<RipOverlay>();
    overlay->kind = kOverlayPath;
    overlay->path = path;
    overlay->matrix = matrix;
    overlay->fillColor = fill;
    overlay->strokeColor = stroke;
    overlay->fillRule = fillRule;
    overlay->lineWidth = lineWidth;
    overlay->dashPhase = dashPhase;
    overlay->dashArray = dashes;
    overlay->lineCap = lineCap;
    overlay->lineJoin = lineJoin;
    overlay->miterLimit = miterLimit;
    m_overlays.push_back(std::move(overlay));
    return true;
}

}  // namespace XK
