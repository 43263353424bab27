#include "annot/proofread/SelectionOutline.h"

#include "ofd/page/CPathData.h"

namespace {

constexpr float kJoin = 0.5f;

bool Within(float d) { return d > 0 && d < kJoin; }

}  // namespace

XK::CPathData* BuildSelectionOutline(const std::vector<XK::CFX_RectF>& lines) {
    XK::CPathData* path = XK::CPathData::Create();
    if (lines.empty()) return path;
    if (lines.size() == 1) {
        const XK::CFX_RectF& r = lines[0];
        path->MoveTo(r.left, r.top);
        path->LineTo(r.right(), r.top);
        path->LineTo(r.right(), r.bottom());
        path->LineTo(r.left, r.bottom());
        path->ClosePath();
        return path;
    }
    // The records are written into buffers sized once for the most a line
    // can add (three points a side, a close for a contour of its own) and
    // appended at once: the path tells its owner of a change once, and an
    // outline of thousands of lines costs no reallocation or point object
    // on the way. The right side goes out as it grows; the left side is
    // kept apart and goes out backwards when its contour ends.
    const size_t n = lines.size();
    std::vector<XK::CPathPoint> records(7 * n + 2);
    std::vector<XK::CPathPoint> leftSide(3 * n + 2);
    XK::CPathPoint* out = records.data();
    XK::CPathPoint* const leftBegin = leftSide.data();
    XK::CPathPoint* left = leftBegin;
    const XK::CPathPoint* contour = out;
    auto start = [&](const XK::CFX_RectF& r) {
        contour = out;
        *out++ = {r.right(), r.top, XK::kPathMoveTo};
        *out++ = {r.right(), r.bottom(), XK::kPathLineTo};
        left = leftBegin;
        *left++ = {r.left, r.top, XK::kPathLineTo};
        *left++ = {r.left, r.bottom(), XK::kPathLineTo};
    };
    // Up the left side and closed at the contour's start.
    auto finish = [&] {
        while (left != leftBegin) *out++ = *--left;
        *out++ = {contour->x, contour->y, XK::kPathClose};
    };
    constexpr int kLine = XK::kPathLineTo;
    start(lines[0]);
    for (size_t i = 1; i < n; ++i) {
        const XK::CFX_RectF& p = lines[i - 1];
        const XK::CFX_RectF& c = lines[i];
        const float pRight = p.right(), cRight = c.right(), pBottom = p.bottom(), cBottom = c.bottom();
        if (pRight < c.left || cRight < p.left) {
            finish();
            start(c);
            continue;
        }
        if (Within(p.left - c.left)) {
            *left++ = {p.left, cBottom, kLine};
        } else if (Within(c.left - p.left)) {
            *left++ = {c.left, cBottom, kLine};
        } else if (c.left > p.left) {
            *left++ = {c.left, pBottom, kLine};
            *left++ = {c.left, c.top, kLine};
            *left++ = {c.left, cBottom, kLine};
        } else {
            *left++ = {p.left, c.top, kLine};
            *left++ = {c.left, c.top, kLine};
            *left++ = {c.left, cBottom, kLine};
        }
        if (Within(pRight - cRight)) {
            *out++ = {pRight, cBottom, kLine};
        } else if (Within(cRight - pRight)) {
            *out++ = {cRight, cBottom, kLine};
        } else if (cRight > pRight) {
            *out++ = {pRight, c.top, kLine};
            *out++ = {cRight, c.top, kLine};
            *out++ = {cRight, cBottom, kLine};
        } else {
            *out++ = {cRight, pBottom, kLine};
            *out++ = {cRight, c.top, kLine};
            *out++ = {cRight, cBottom, kLine};
        }
    }
    finish();
    records.resize(static_cast<size_t>(out - records.data()));
    path->AppendPoints(records);
    return path;
}
