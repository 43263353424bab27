// The page state's annotation and seal drawing: the work-list entries of a
// page's annotation list and stamps, annotation appearances (Highlight
// multiplied into the page) and the seal pictures (CSealRip).
#include "ofd/render/CRipPageState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/CSealRip.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RipOptions.h"

namespace XK {

namespace {

// MuPDF's and OFD's code of the multiply blend.
constexpr int kBlendMultiply = 1;

// The largest picture of the page under a page's seals for a vector
// device; a larger area is drawn coarser.
constexpr double kMaxSealPicturePixels = 16.0 * 1024 * 1024;

// An empty result is a default rectangle. The negated comparisons also give it for NaN
// coordinates, and rectangles that only share an edge count as empty: 0 to 10 and 10 to 15 meet at
// 10 and leave no width.
CFX_RectF Intersect(const CFX_RectF& a, const CFX_RectF& b) {
    float l = std::max(a.left, b.left), t = std::max(a.top, b.top);
    float r = std::min(a.right(), b.right()), btm = std::min(a.bottom(), b.bottom());
    if (!(r > l) || !(btm > t)) return {};
    return {l, t, r - l, btm - t};
}

// Written as negations so that a NaN width or height counts as empty too.
bool IsEmpty(const CFX_RectF& r) { return !(r.width > 0) || !(r.height > 0); }

// Takes both rectangles at face value: an empty one still pulls the result to its corner. The
// callers therefore assign the first rectangle and unite from the second on.
CFX_RectF Union(const CFX_RectF& a, const CFX_RectF& b) {
    float l = std::min(a.left, b.left), t = std::min(a.top, b.top);
    float r = std::max(a.right(), b.right()), btm = std::max(a.bottom(), b.bottom());
    return {l, t, r - l, btm - t};
}

// The union of the Boundaries of the block's objects (page blocks looked
// into) added to rect; false when no object has a usable Boundary.
bool UnionObjectBounds(const CPageBlockObject* block, CFX_RectF& rect, bool found, int depth = 0) {
    // The depth limit ends the recursion on very deep nesting. Returning found unchanged keeps
    // what the outer levels have gathered so far.
    if (!block || depth > 32) return found;
    for (int i = 0; i < block->GetObjectCount(); ++i) {
        CGraphicObject* object = block->GetObject(i);
        if (!object) continue;
        if (object->GetObjectKind() == kObjectPageBlock) {
            // Nested blocks have no offset of their own: DrawPageBlock hands its matrix on
            // unchanged, so their Boundaries are in the same coordinates as those of the outer
            // block.
            found = UnionObjectBounds(static_cast<CPageBlockObject*>(object), rect, found, depth + 1);
            continue;
        }
        auto* unit = dynamic_cast<CGraphicUnit*>(object);
        if (!unit) continue;
        OfdBox box = unit->GetBoundary();
        CFX_RectF bounds{box.x, box.y, box.width, box.height};
        if (IsEmpty(bounds)) continue;
        rect = found ? Union(rect, bounds) : bounds;
        found = true;
    }
    return found;
}

}  // namespace

// Runs last in BuildWorkList, so annotations lie over all templates and layers, and seals over the
// annotations. DrawSealsAsPicture relies on the seal entries following one another without a gap.
void CRipPageState::AppendAnnotationEntries() {
    // Annotations and signature stamps belong to pages; template pages
    // have neither.
    if (!m_page || m_page->IsTemplatePage()) return;
    // A page whose document is not found gets no annotation entries; its stamps are still added
    // below.
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_page->GetDocumentKey());
    // The index's list, then those of the annotation directory's indexes.
    for (CAnnots* list : document ? document->GetPageAnnotLists(m_page) : std::vector<CAnnots*>{}) {
        RipWorkEntry entry;
        entry.kind = kWorkAnnotations;
        entry.annots = list;
        entry.end = list->GetAnnotCount();
        m_workList.push_back(std::move(entry));
    }
    const auto stamps = m_page->StampsEnd() - m_page->StampsBegin();
    for (int k = 0; k < stamps; ++k) {
        RipWorkEntry entry;
        entry.kind = kWorkSeal;
        // For a seal the cursor is the index of its stamp, not a progress count, and end stays 0.
        entry.cursor = k;
        m_workList.push_back(std::move(entry));
    }
}

int CRipPageState::DrawAnnotations(RipWorkEntry& entry) {
    if (!entry.annots || !m_context) {
        // An entry that cannot be drawn is marked as finished.
        entry.cursor = entry.end;
        return 0;
    }
    const CFX_Matrix& matrix = m_context->GetMatrix();
    // The list may have become shorter since the work list was built. Annotations added since then
    // are not picked up.
    entry.end = std::min(entry.end, entry.annots->GetAnnotCount());
    for (; entry.cursor < entry.end; ++entry.cursor) {
        CAnnot* annot = entry.annots->GetAnnot(entry.cursor);
        // Print, NoZoom and NoRotate are the views' business.
        if (annot && annot->IsVisible()) DrawAnnotation(annot, matrix);
    }
    return 0;
}

// Draws one appearance between a device save and restore. With a Boundary the appearance is moved
// to it and clipped by it; without one it is drawn with the given matrix and no clip of its own.
int CRipPageState::DrawAnnotation(CAnnot* annot, const CFX_Matrix& matrix) {
    CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    if (!appearance || !m_device) return -1;
    m_device->SaveState();
    CFX_Matrix m = matrix;
    // The part of the appearance that can show, in appearance coordinates.
    CFX_RectF rect;
    bool hasRect = false;
    if (annot->HasAttribute(kAnnotAttrBoundary)) {
        float x = 0, y = 0, width = 0, height = 0;
        annot->GetBoundary(x, y, width, height);
        // Appearance coordinates start at the Boundary's origin.
        m = CFX_Matrix::Concat(CFX_Matrix::Translation(x, y), matrix);
        // The Boundary is in page coordinates, so it goes through matrix; m would add its origin
        // twice. With a scale of 2, a Boundary of 20, 30, 50, 10 covers 40, 60, 100, 20 on the
        // device, and m takes the appearance's 0, 0 to 40, 60.
        CFX_RectF deviceBoundary = matrix.TransformRect(CFX_RectF{x, y, width, height});
        if (IsEmpty(Intersect(deviceBoundary, m_rect))) {
            m_device->RestoreState();
            return -1;
        }
        // The rectangle is already in device pixels, hence no matrix.
        ClipToRect(deviceBoundary, nullptr);
        rect = {0, 0, width, height};
        hasRect = true;
    }
    int result = -1;
    if (annot->GetType() == kAnnotHighlight) {
        // Without a Boundary the layer is sized by the appearance's objects. If they give no
        // bounds either, no layer is made and the result stays -1.
        if (!hasRect) hasRect = UnionObjectBounds(appearance, rect, false);
        CFX_RectF device = hasRect ? Intersect(m.TransformRect(rect), m_rect) : CFX_RectF{};
        // Both edges are rounded and then subtracted, so the layer falls on whole device pixels:
        // 10.4 to 20.6 becomes 10 to 21, 11 pixels wide. A sliver from 10.1 to 10.4 rounds to
        // width 0 and is not drawn.
        const long left = std::lround(device.left), top = std::lround(device.top);
        const long width = std::lround(device.right()) - left, height = std::lround(device.bottom()) - top;
        std::unique_ptr<CFX_DIBitmap> layer;
        if (!IsEmpty(device) && width > 0 && height > 0)
            layer = CFX_DIBitmap::Create(static_cast<int>(width), static_cast<int>(height), DibFormat::kBgra);
        if (layer) {
            // The appearance over white, multiplied into the page: white
            // leaves the page as it is and dark text stays dark.
            layer->Clear(0xFFFFFFFF);
            // Shifts the drawing so that device pixel left, top becomes pixel 0, 0 of the layer.
            CFX_Matrix toLayer = CFX_Matrix::Concat(
                m, CFX_Matrix::Translation(-static_cast<float>(left), -static_cast<float>(top)));
            if (RenderAppearanceToBitmap(layer.get(), appearance, toLayer)) {
                // Maps the unit square to the layer's place, one layer pixel to one device pixel.
                CFX_Matrix placed(static_cast<float>(width), 0, 0, static_cast<float>(height),
                                  static_cast<float>(left), static_cast<float>(top));
                result = m_device->DrawBitmap(*layer, 255, 0, placed, kBlendMultiply) ? 0 : -1;
            }
        }
    } else {
        result = DrawPageBlock(appearance, m, 255, nullptr);
    }
    m_device->RestoreState();
    return result;
}

// Draws through a context and engine of its own, so this state's device, work list and cursors are
// not touched.
bool CRipPageState::RenderAppearanceToBitmap(CFX_DIBitmap* bitmap, CPageBlockObject* appearance,
                                             const CFX_Matrix& matrix) {
    if (!bitmap || !appearance || !m_page) return false;
    std::unique_ptr<CRipContext> context;
    CreateRipContext(RenderDevice::Create(bitmap), context);
    if (!context) return false;
    // With an object given, the engine draws that object alone; the page goes along because
    // resources are looked up through it.
    context->AddItem(m_page, appearance);
    context->SetMatrix(matrix);
    if (const RipOptions* outer = GetOptions()) {
        // A copy, because the mode changes below must not reach the options of the outer render.
        auto options = std::make_unique<RipOptions>(*outer);
        // Grey stays grey inside the appearance; the replacement colours of
        // the other modes do not apply to it.
        options->ColorMode = outer->ColorMode == 5 ? 5 : 0;
        context->SetOptions(std::move(options));
    }
    std::unique_ptr<IRipEngine> engine = CreateRipEngine();
    engine->Render(std::move(context));
    return true;
}

int CRipPageState::DrawNextSeal(RipWorkEntry& entry, bool gray) {
    // The index is checked against the page's present stamps; one out of range draws nothing.
    CStamp* stamp = m_page && entry.cursor >= 0 && entry.cursor < m_page->StampsEnd() - m_page->StampsBegin()
                        ? m_page->StampsBegin()[entry.cursor]
                        : nullptr;
    ++entry.cursor;
    if (!stamp || !m_device || !m_context) return 0;
    m_device->SaveState();
    DrawSeal(stamp, m_context->GetMatrix(), gray);
    m_device->RestoreState();
    return 0;
}

// Handles the whole run of seal entries starting at m_cursor in one picture, which is why it takes
// no entry. The cursor is moved before a picture is made, so a failure after that is not tried
// again for each seal.
int CRipPageState::DrawSealsAsPicture(bool gray) {
    if (!m_page || !m_device || !m_context) return -1;
    const CFX_Matrix& matrix = m_context->GetMatrix();
    const auto stampCount = m_page->StampsEnd() - m_page->StampsBegin();
    // The stamps that reach the page's drawing, and the device area they
    // cover together.
    std::vector<CStamp*> stamps;
    CFX_RectF area;
    size_t last = m_cursor;
    for (size_t i = m_cursor; i < m_workList.size() && m_workList[i].kind == kWorkSeal; ++i) {
        last = i;
        RipWorkEntry& entry = m_workList[i];
        CStamp* stamp = entry.cursor >= 0 && entry.cursor < stampCount ? m_page->StampsBegin()[entry.cursor] : nullptr;
        ++entry.cursor;
        if (!stamp) continue;
        const OfdBox& box = stamp->GetBoundary();
        if (!(box.width > 0) || !(box.height > 0)) continue;
        // Only the part of the seal inside the page's visible rectangle counts, which keeps the
        // picture small.
        CFX_RectF covered = Intersect(matrix.TransformRect(CSealRip::GetClipRect(box, stamp->GetClip())), m_rect);
        if (IsEmpty(covered)) continue;
        area = stamps.empty() ? covered : Union(area, covered);
        stamps.push_back(stamp);
    }
    // DrawWorkList advances the cursor after this call, so it has to rest on the last seal, not
    // behind it: for seals at 4, 5 and 6 it is left on 6 and the walk goes on at 7.
    m_cursor = last;
    const FX_RECT clipBox = m_device->GetClipBox();
    area = Intersect(area, {static_cast<float>(clipBox.left), static_cast<float>(clipBox.top),
                            static_cast<float>(clipBox.Width()), static_cast<float>(clipBox.Height())});
    if (stamps.empty() || IsEmpty(area)) return -1;

    // Grown outwards to whole device pixels so that no edge is lost: 10.3 to 50.2 becomes 10 to
    // 51, 41 wide.
    const float left = std::floor(area.left), top = std::floor(area.top);
    const float deviceWidth = std::ceil(area.right()) - left, deviceHeight = std::ceil(area.bottom()) - top;
    double scale = m_device->GetPictureScale();
    const double pixels = static_cast<double>(deviceWidth) * deviceHeight * scale * scale;
    // The pixel count grows with the square of the scale, hence the root. An area of 2000 by 2000
    // at scale 4 would need 64,000,000 pixels; the factor is 0.512, the scale 2.048 and each side
    // about 4096.
    if (pixels > kMaxSealPicturePixels) scale *= std::sqrt(kMaxSealPicturePixels / pixels);
    const int width = std::max(1, static_cast<int>(std::ceil(deviceWidth * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(deviceHeight * scale)));
    // Taken from the rounded sizes, so that the picture spans the area exactly: 41 pixels at scale
    // 1.5 give 62, and sx is 62 / 41, a little over 1.5.
    const float sx = static_cast<float>(width) / deviceWidth, sy = static_cast<float>(height) / deviceHeight;
    const CFX_Matrix toPicture = CFX_Matrix::Concat(CFX_Matrix::Concat(matrix, CFX_Matrix::Translation(-left, -top)),
                                                    CFX_Matrix::Scaling(sx, sy));

    // The page as it is under the seals.
    std::unique_ptr<CFX_DIBitmap> page = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!page) return -1;
    page->Clear(0);
    {
        std::unique_ptr<CRipContext> context;
        CreateRipContext(RenderDevice::Create(page.get()), context);
        if (!context) return -1;
        // No object is named, so the whole page is drawn.
        context->AddItem(m_page, nullptr);
        context->SetMatrix(toPicture);
        auto options = std::make_unique<RipOptions>(GetOptions() ? *GetOptions() : RipOptions{});
        // Seals drawn here would be blended a second time below and would spoil the comparison.
        // The other flags are kept, so what is hidden on the device is hidden here too.
        options->Flags |= RIP_NO_SEALS;
        context->SetOptions(std::move(options));
        CreateRipEngine()->Render(std::move(context));
    }
    // The seals blended into a copy, in the page's order, as on screen.
    std::unique_ptr<CFX_DIBitmap> sealed = page->Clone();
    if (!sealed) return -1;
    {
        std::unique_ptr<RenderDevice> device = RenderDevice::Create(sealed.get(), m_device->GetDeviceClass());
        if (!device) return -1;
        const CFX_RectF pictureRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
        // All seals go onto the same copy, so where two overlap the later one blends with the
        // earlier. The target is in picture pixels, hence pictureRect in place of m_rect.
        for (CStamp* stamp : stamps) {
            device->SaveState();
            CSealRip(device.get(), GetOptions(), pictureRect).Draw(stamp, toPicture, gray);
            device->RestoreState();
        }
    }
    // Only what the seals changed goes onto the device.
    bool changed = false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* before = page->GetScanline(y);
        uint8_t* after = sealed->GetScanline(y);
        for (int x = 0; x < width; ++x, before += 4, after += 4) {
            // The copy has the page's size and format, so the four bytes of each pixel compare
            // directly. An equal pixel is made transparent and leaves the device's own drawing
            // visible.
            if (std::memcmp(before, after, 4) == 0) std::memset(after, 0, 4);
            else changed = true;
        }
    }
    if (!changed) return -1;
    // Uses the device size, not the picture's width and height: a picture made at a higher scale
    // is fitted into the same area.
    const CFX_Matrix placed(deviceWidth, 0, 0, deviceHeight, left, top);
    return m_device->DrawBitmap(*sealed, 255, 0, placed) ? 0 : -1;
}

// Does not save the device state itself; DrawNextSeal does so around the call.
int CRipPageState::DrawSeal(CStamp* stamp, const CFX_Matrix& matrix, bool gray) {
    return CSealRip(m_device, GetOptions(), m_rect).Draw(stamp, matrix, gray);
}

}  // namespace XK
