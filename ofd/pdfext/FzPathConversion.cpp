#include "ofd/pdfext/FzPathConversion.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "ofd/pdfext/CFzContext.h"

namespace XK::PdfExt {
namespace {

// One MuPDF call per point. Runs under fz_try: it creates no object with a
// destructor, so a longjmp out of it skips nothing.
void FillPath(fz_context* ctx, fz_path* target, const XK::CFX_PathData& path) {
    const std::vector<XK::CFX_PathData::Point>& points = path.GetPoints();
    bool open = false;  // a figure has a current point to draw from
    for (size_t i = 0; i < points.size(); ++i) {
        const XK::CFX_PathData::Point& p = points[i];
        bool closes = p.ClosesFigure();
        if (p.Type() == XK::CFX_PathData::kMoveTo || !open) {
            fz_moveto(ctx, target, p.x, p.y);
            open = true;
        } else if (p.Type() == XK::CFX_PathData::kBezierTo && i + 2 < points.size()) {
            fz_curveto(ctx, target, p.x, p.y, points[i + 1].x, points[i + 1].y, points[i + 2].x, points[i + 2].y);
            closes = points[i + 2].ClosesFigure();
            i += 2;
        } else {
            fz_lineto(ctx, target, p.x, p.y);
        }
        if (closes) fz_closepath(ctx, target);
    }
}

float DashLength(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

}  // namespace

fz_path* NewFzPath(fz_context* ctx, const XK::CFX_PathData& path) {
    if (!ctx) return nullptr;
    fz_path* result = FzCall(ctx, [&] { return fz_new_path(ctx); });
    if (!result) return nullptr;
    if (!FzCall(ctx, [&] { FillPath(ctx, result, path); })) {
        fz_drop_path(ctx, result);
        return nullptr;
    }
    return result;
}

fz_stroke_state* NewFzStrokeState(fz_context* ctx, const XK::CFX_GraphStateData& state) {
    if (!ctx) return nullptr;
    const int count = static_cast<int>(state.dashArray.size());
    fz_stroke_state* result = FzCall(ctx, [&] { return fz_new_stroke_state_with_dash_len(ctx, count); });
    if (!result) return nullptr;
    fz_linecap cap = FZ_LINECAP_BUTT;
    if (state.lineCap == XK::CFX_GraphStateData::kLineCapRound) cap = FZ_LINECAP_ROUND;
    else if (state.lineCap == XK::CFX_GraphStateData::kLineCapSquare) cap = FZ_LINECAP_SQUARE;
    fz_linejoin join = FZ_LINEJOIN_MITER;
    if (state.lineJoin == XK::CFX_GraphStateData::kLineJoinRound) join = FZ_LINEJOIN_ROUND;
    else if (state.lineJoin == XK::CFX_GraphStateData::kLineJoinBevel) join = FZ_LINEJOIN_BEVEL;
    result->start_cap = cap;
    result->dash_cap = cap;
    result->end_cap = cap;
    result->linejoin = join;
    result->linewidth = state.lineWidth;
    result->miterlimit = state.miterLimit;
    result->dash_phase = std::isfinite(state.dashPhase) ? state.dashPhase : 0.0f;
    result->dash_len = count;
    // The state was allocated with room for count entries; the member is
    // declared with a fixed bound that longer lists run past, so it is
    // written through a pointer.
    float* dashes = result->dash_list;
    for (int i = 0; i < count; ++i) dashes[i] = DashLength(state.dashArray[static_cast<size_t>(i)]);
    return result;
}

}  // namespace XK::PdfExt
