/*
 * Paints a pattern or a shading into a bitmap of the visible part of a device rectangle and puts
 * that bitmap on the device. FillWithComplexColor cuts the rectangle, chooses the route by colour
 * kind and places the result; TilePattern lays out a pattern's cells, while shadings are drawn
 * into a CArgbBuffer. RenderCellInto draws cell content with a nested engine for both TilePattern
 * and RenderPatternCell, each of which first enters a CRipPathGuard. CellMatrix gives both the
 * same fit of the cell to its bitmap.
 */
#include "ofd/render/ComplexFill.h"

#include <algorithm>
#include <cmath>

#include "ofd/page/CColor.h"
#include "ofd/page/CGouraudShading.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPattern.h"
#include "ofd/page/CShading.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CArgbBuffer.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RipContent_p.h"
#include "ofd/render/RipOptions.h"
#include "ofd/render/ShadingFill.h"

namespace XK {

namespace {

// Half away from zero, kept inside int range.
int64_t RoundHalfAway(double v) {
    // Zero stands in for NaN and infinity, and the clamp keeps the cast within int64_t. Halves
    // move outwards: 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -1e12, 1e12);
    return static_cast<int64_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

int64_t Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
}

// The second value becomes bottom and the fourth top, so bottom is the smaller y, which on the
// device is the upper edge. The code below relies on this when it takes box.bottom as a tile's
// first row.
CFX_FloatRect FloatRect(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }

// The pattern's cell content rendered with the matrix onto a new bitmap of
// the size (cell space to bitmap pixels). Null when nothing can be drawn.
std::unique_ptr<CFX_DIBitmap> RenderCellInto(CPattern* pattern, CPage* page, const CFX_Matrix& matrix, int width,
                                             int height) {
    auto bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return nullptr;
    std::unique_ptr<CPageBlockObject> block =
        ReadKeptBlock(pattern->GetCellContent(), pattern->GetOwner(), pattern->GetOwnerKind(), pattern->GetLayer());
    if (!block) return nullptr;
    auto device = RenderDevice::Create(bitmap.get(), kDeviceBitmap);
    std::unique_ptr<CRipContext> context;
    CreateRipContext(std::move(device), context);
    if (!context) return nullptr;
    context->AddItem(page, block.get());
    context->SetMatrix(matrix);
    std::unique_ptr<IRipEngine> engine = CreateRipEngine();
    engine->Render(std::move(context));
    engine.reset();  // the device goes before the block and the bitmap
    return bitmap;
}

// The cell matrix: the pattern's CTM, then the matrix, then the cell's
// device box moved to (0, 0).
CFX_Matrix CellMatrix(CPattern* pattern, const CFX_Matrix& matrix) {
    OfdMatrix p = pattern->GetCTM();
    CFX_Matrix q(p.a, p.b, p.c, p.d, p.e, p.f);
    q.Concat(matrix);
    // Moving the transformed box to (0, 0) also covers mirroring matrices: a height of 5 scaled by
    // -4 spans y from -20 to 0, and the translation adds 20 so that the content lands between 0
    // and 20.
    CFX_FloatRect box = q.TransformRect(FloatRect(0, 0, pattern->GetWidth(), pattern->GetHeight()));
    q.Concat(CFX_Matrix::Translation(-box.left, -box.bottom));
    return q;
}

}  // namespace

std::unique_ptr<CFX_DIBitmap> RenderPatternCell(CPattern* pattern, CPage* page, const CFX_Matrix& matrix,
                                                float width, float height) {
    if (!pattern || !page || !pattern->GetCellContent()) return nullptr;
    double w = std::ceil(width), h = std::ceil(height);
    // Written as !(w >= 1) so that NaN is refused too; the limit of 1e10 comes before the cast
    // because a larger double may not fit int64_t.
    if (!(w >= 1) || !(h >= 1) || !CFX_DIBitmap::IsSizeAllowed(static_cast<int64_t>(std::min(w, 1e10)),
                                                               static_cast<int64_t>(std::min(h, 1e10))))
        return nullptr;
    CRipPathGuard guard(pattern);
    if (!guard.Entered()) return nullptr;
    return RenderCellInto(pattern, page, CellMatrix(pattern, matrix), static_cast<int>(w), static_cast<int>(h));
}

bool TilePattern(const CFX_Matrix& matrix, CFX_DIBitmap& bitmap, int bitmapLeft, int bitmapTop, CPage* page,
                 CPattern* pattern, const CFX_Matrix& ripMatrix, int gridLeft, int gridTop) {
    if (!pattern || bitmap.GetFormat() != DibFormat::kBgra) return false;
    const float width = pattern->GetWidth(), height = pattern->GetHeight();
    if (!(width > 0) || !(height > 0) || !pattern->GetCellContent()) return false;
    const bool relObj = pattern->GetRelativeTo() == 1;
    OfdMatrix pc = pattern->GetCTM();
    CFX_Matrix p(pc.a, pc.b, pc.c, pc.d, pc.e, pc.f);
    CFX_Matrix a = CFX_Matrix::Concat(p, matrix);  // pattern space to device
    CFX_Matrix n;
    if (!a.GetInverse(n)) return false;
    // A step shorter than the cell is raised to the cell's size, so tiles do not overlap in
    // pattern space: width 10 with XStep 4 steps by 10, while XStep 15 leaves gaps of 5.
    const double stepX = std::max(width, pattern->GetXStep());
    const double stepY = std::max(height, pattern->GetYStep());
    const int bw = bitmap.GetWidth(), bh = bitmap.GetHeight();
    // The bitmap's rectangle in pattern units, and the grid origin there.
    CFX_FloatRect fill = n.TransformRect(FloatRect(static_cast<float>(bitmapLeft), static_cast<float>(bitmapTop),
                                                   static_cast<float>(bw), static_cast<float>(bh)));
    CFX_PointF o{0, 0};
    if (relObj) o = n.Transform({static_cast<float>(gridLeft), static_cast<float>(gridTop)});
    CFX_FloatRect tileBox = a.TransformRect(FloatRect(o.x, o.y, width, height));
    const double tw = std::ceil(tileBox.Width()), th = std::ceil(tileBox.Height());
    CFX_FloatRect stepBox = a.TransformRect(FloatRect(0, 0, static_cast<float>(stepX), static_cast<float>(stepY)));
    // The steps stay fractional while the tile size is rounded up, so rounding does not add up
    // across the grid: from base 0 with a step of 9.5 pixels, tile 10 starts at 95, not 100. The
    // minimum of one pixel keeps the divisions below bounded.
    const double sw = std::max<double>(stepBox.Width(), 1.0), sh = std::max<double>(stepBox.Height(), 1.0);
    if (!(tw >= 1) || !(th >= 1)) return false;

    // Tile positions (device pixels) for every (i, j) in range.
    const bool axisAligned = (std::fabs(a.b * 1000) < std::fabs(a.a) && std::fabs(a.c * 1000) < std::fabs(a.d)) ||
                             (std::fabs(a.a * 1000) < std::fabs(a.b) && std::fabs(a.d * 1000) < std::fabs(a.c));
    // On the axis-aligned route i and j count device columns and rows, after a quarter turn too;
    // otherwise they count steps along the pattern's own axes.
    int64_t i0, i1, j0, j1;
    double baseX = 0, baseY = 0;  // device position of tile (0, 0), axis-aligned route
    if (axisAligned) {
        if (relObj) {
            // The pattern's own offset is scaled to the device and rounded, so tile (0, 0) starts
            // on a whole pixel: offset 2 at scale 4 with gridLeft 100 gives 108.
            baseX = gridLeft + RoundHalfAway(pc.e * ripMatrix.a);
            baseY = gridTop + RoundHalfAway(pc.f * ripMatrix.d);
        } else {
            baseX = static_cast<double>(RoundHalfAway(a.e));
            baseY = static_cast<double>(RoundHalfAway(a.f));
        }
        // The range may be too wide, as tiles outside the bitmap are skipped later, but not too
        // narrow. With baseX 0, sw 10, bitmapLeft 25 and bw 30 it runs from 1 to 6, though only
        // tiles 2 to 5 show. The extra -1 allows for a tile whose rounded-up width reaches past
        // its step.
        i0 = static_cast<int64_t>(std::floor((bitmapLeft - baseX) / sw)) - 1;
        i1 = static_cast<int64_t>(std::ceil((bitmapLeft + bw - baseX) / sw));
        j0 = static_cast<int64_t>(std::floor((bitmapTop - baseY) / sh)) - 1;
        j1 = static_cast<int64_t>(std::ceil((bitmapTop + bh - baseY) / sh));
    } else {
        i0 = static_cast<int64_t>(std::floor((fill.left - (width + o.x)) / stepX));
        i1 = static_cast<int64_t>(std::ceil((fill.right - o.x) / stepX));
        j0 = static_cast<int64_t>(std::floor((fill.bottom - (height + o.y)) / stepY));
        j1 = static_cast<int64_t>(std::ceil((fill.top - o.y) / stepY));
    }
    // Steps far below a pixel would make more tiles than the bitmap has
    // pixels: nothing sensible can be painted.
    const double tiles = static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1);
    if (!(tiles > 0) || tiles > 4.0 * bw * bh + 64) return false;
    auto tileOrigin = [&](int64_t i, int64_t j, int64_t& x, int64_t& y) {
        if (axisAligned) {
            // Floor, not truncation: a tile's device position must not depend
            // on which side of the bitmap's origin it lies (the view scrolls).
            x = Trunc(std::floor(baseX + static_cast<double>(i) * sw));
            y = Trunc(std::floor(baseY + static_cast<double>(j) * sh));
            return;
        }
        // CellMatrix moved the cell's box to (0, 0), so the corner of the transformed box, not the
        // transformed cell origin, is where the tile goes.
        CFX_FloatRect box = a.TransformRect(FloatRect(static_cast<float>(o.x + i * stepX),
                                                      static_cast<float>(o.y + j * stepY), width, height));
        x = RoundHalfAway(box.left);
        y = RoundHalfAway(box.bottom);
    };
    auto mirrorOf = [&](int64_t i, int64_t j, bool& horizontal, bool& vertical) {
        // The bit test also finds negative odd numbers, for which j % 2 would give -1.
        bool oddRow = (j & 1) != 0, oddColumn = (i & 1) != 0;
        horizontal = vertical = false;
        switch (pattern->GetReflectMethod()) {
            case kReflectRow: vertical = oddRow; break;
            case kReflectColumn: horizontal = oddColumn; break;
            case kReflectRowAndColumn:
                vertical = oddRow;
                horizontal = oddColumn;
                break;
            default: break;
        }
    };

    CRipPathGuard guard(pattern);
    if (!guard.Entered()) return false;
    // The tile size and positions come from matrix, the cell's drawing from ripMatrix, so both
    // must scale and turn alike, as they do with an identity object matrix.
    const CFX_Matrix cellMatrix = CellMatrix(pattern, ripMatrix);
    // For a 100 x 50 bitmap the area limit is 24096 pixels: a cell of 150 x 150 is rendered once
    // and reused for its tiles, one of 200 x 150 is rendered tile by tile in visible parts.
    const bool wholeCell = CFX_DIBitmap::IsSizeAllowed(static_cast<int64_t>(std::min(tw, 1e10)),
                                                       static_cast<int64_t>(std::min(th, 1e10))) &&
                           tw * th <= 4.0 * bw * bh + 4096;
    std::unique_ptr<CFX_DIBitmap> cell;
    if (wholeCell) {
        cell = RenderCellInto(pattern, page, cellMatrix, static_cast<int>(tw), static_cast<int>(th));
        if (!cell) return false;
    }
    std::unique_ptr<CFX_DIBitmap> flipped[4];  // by (horizontal, vertical)
    for (int64_t j = j0; j <= j1; ++j) {
        for (int64_t i = i0; i <= i1; ++i) {
            int64_t x, y;
            tileOrigin(i, j, x, y);
            x -= bitmapLeft;
            y -= bitmapTop;
            // The visible part of the tile.
            int64_t vx0 = std::max<int64_t>(x, 0), vy0 = std::max<int64_t>(y, 0);
            int64_t vx1 = std::min<int64_t>(x + static_cast<int64_t>(tw), bw);
            int64_t vy1 = std::min<int64_t>(y + static_cast<int64_t>(th), bh);
            if (vx1 <= vx0 || vy1 <= vy0) continue;
            bool horizontal, vertical;
            mirrorOf(i, j, horizontal, vertical);
            if (cell) {
                int which = (horizontal ? 1 : 0) | (vertical ? 2 : 0);
                const CFX_DIBitmap* source = cell.get();
                if (which != 0) {
                    if (!flipped[which]) flipped[which] = cell->Flipped(horizontal, vertical);
                    source = flipped[which].get();
                    if (!source) continue;  // no memory for the mirrored copy: the tile is left out
                }
                bitmap.CompositeBitmap(static_cast<int>(x), static_cast<int>(y), static_cast<int>(tw),
                                       static_cast<int>(th), *source, 0, 0);
                continue;
            }
            // A cell larger than the fill: only the visible part of the
            // tile is rendered, straight from the cell content.
            CFX_Matrix m = cellMatrix;
            // Mirroring works about the tile's own box, so it goes before the shift: with tw 800,
            // x 20 moves to 780. The shift then brings the visible part to (0, 0); for a tile at x
            // = -500, cell column 500 becomes column 0 of the part.
            if (horizontal) m.Concat(CFX_Matrix(-1, 0, 0, 1, static_cast<float>(tw), 0));
            if (vertical) m.Concat(CFX_Matrix(1, 0, 0, -1, 0, static_cast<float>(th)));
            m.Concat(CFX_Matrix::Translation(static_cast<float>(x - vx0), static_cast<float>(y - vy0)));
            auto part = RenderCellInto(pattern, page, m, static_cast<int>(vx1 - vx0), static_cast<int>(vy1 - vy0));
            if (part)
                bitmap.CompositeBitmap(static_cast<int>(vx0), static_cast<int>(vy0), part->GetWidth(),
                                       part->GetHeight(), *part, 0, 0);
        }
    }
    return true;
}

void FillWithComplexColor(CPage* page, RenderDevice* device, const FX_RECT& rect, float originX, float originY,
                          const CFX_Matrix& objectMatrix, const CFX_Matrix& ripMatrix, CColor* color, int alpha,
                          bool strokeFlag, const RipOptions* options) {
    if (!device || !color) return;
    // Only the part of the rectangle the device can show gets a bitmap.
    FX_RECT visible = rect;
    visible.Intersect(device->GetClipBox());
    visible.Intersect({0, 0, device->GetWidth(), device->GetHeight()});
    if (visible.IsEmpty()) return;
    const int w = visible.Width(), h = visible.Height();
    // Clamped before narrowing, as 300 would otherwise wrap to 44.
    auto gouraudAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    std::unique_ptr<CFX_DIBitmap> painted;
    switch (color->GetColorKind()) {
        case kColorPattern: {
            CFX_Matrix m = CFX_Matrix::Concat(objectMatrix, ripMatrix);
            auto bitmap = CFX_DIBitmap::Create(w, h, DibFormat::kBgra);
            // The grid gets the corner of rect, not of visible, so a pattern relative to its
            // object stays in place when the clip box cuts the rectangle. originX and originY are
            // not used on this route.
            if (bitmap && TilePattern(m, *bitmap, visible.left, visible.top, page, static_cast<CPattern*>(color),
                                      ripMatrix, rect.left, rect.top))
                painted = std::move(bitmap);
            break;
        }
        case kColorAxial:
        case kColorRadial:
        case kColorGouraud:
        case kColorLaGouraud: {
            CFX_Matrix m = objectMatrix;
            // Adding to e and f is a translation after the object matrix, so it has to come before
            // the rip matrix scales it. The last step moves the visible corner to the buffer's (0,
            // 0): with visible.left 120, device column 150 is buffer column 30.
            m.e += originX;
            m.f += originY;
            m.Concat(ripMatrix);
            m.Concat(CFX_Matrix::Translation(static_cast<float>(-visible.left), static_cast<float>(-visible.top)));
            auto buffer = CArgbBuffer::Create(w, h);
            if (!buffer) break;
            bool ok = false;
            switch (color->GetColorKind()) {
                case kColorAxial: ok = DrawAxialShading(*buffer, strokeFlag, static_cast<CAxialShading*>(color), m); break;
                case kColorRadial:
                    ok = DrawRadialShading(m, strokeFlag, *buffer, static_cast<CRadiaShading*>(color));
                    break;
                case kColorGouraud:
                    ok = DrawGouraudShading(static_cast<CGouraudShading*>(color), *buffer, m, strokeFlag, gouraudAlpha);
                    break;
                default:
                    ok = DrawLatticeGouraudShading(*buffer, static_cast<CLaGouraudShading*>(color), m, strokeFlag,
                                                   gouraudAlpha);
                    break;
            }
            if (ok) painted = buffer->ToBitmap();
            break;
        }
        default: break;
    }
    // Still null for an unhandled colour kind, a refused fill or a failed allocation; nothing is
    // then drawn on the device.
    if (!painted) return;
    if (options && options->ColorMode == 5) painted->ConvertToGray();
    // Maps the unit square onto the visible rectangle, w by h, so each bitmap pixel covers one
    // device pixel.
    CFX_Matrix placement(static_cast<float>(w), 0, 0, static_cast<float>(h), static_cast<float>(visible.left),
                         static_cast<float>(visible.top));
    device->DrawBitmap(*painted, 255, 0, placement, 0);
}

}  // namespace XK
