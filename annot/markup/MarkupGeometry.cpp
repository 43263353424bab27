/*
 * Turns selection rectangles into line rectangles and builds the outline that marks one line. The
 * functions keep no state: merged lines can go to MarkupBoundary for the enclosing box, while
 * BuildMarkupPath needs only the size of a single line.
 */
#include "annot/markup/MarkupGeometry.h"

#include <algorithm>
#include <cmath>

#include "ofd/page/CPathData.h"

namespace {

constexpr float kSameLine = 0.5f;
constexpr float kTouching = 1.0f;
constexpr float kBoundaryMargin = 3.0f;
constexpr float kSquiggleStep = 1.4f;

}  // namespace

std::vector<XK::CFX_RectF> MergeSelectionRects(std::vector<XK::CFX_RectF> rects) {
    // The index runs from the last element down to 1, and the body is skipped for zero or one
    // rectangle. Going backwards lets a merged result at k - 1 be compared with k - 2 next.
    for (size_t k = rects.size(); k-- > 1;) {
        XK::CFX_RectF& a = rects[k - 1];
        const XK::CFX_RectF b = rects[k];
        if (std::fabs(a.top - b.top) >= kSameLine || std::fabs(a.bottom() - b.bottom()) >= kSameLine) continue;
        if (std::fabs(b.left - a.right()) < kTouching) {
            // The gap is absorbed: a from 10 to 30 and b from 30.5 to 40.5 become one rectangle
            // from 10 to 40.5, with the top and height of a.
            a = {a.left, a.top, b.right() - a.left, a.height};
        } else if (std::fabs(a.left - b.right()) < kTouching) {
            a = {b.left, b.top, a.right() - b.left, b.height};
        } else {
            continue;
        }
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(k));
    }
    std::vector<XK::CFX_RectF> out;
    // Filtering comes after merging, so a rectangle of zero width can still take part in a join.
    for (const XK::CFX_RectF& rect : rects)
        if (rect.width > 0.0f && rect.height > 0.0f) out.push_back(rect);
    return out;
}

// No lines give a default rectangle without margin. One line at (10, 20) of 50 x 5 gives (7, 17)
// of 56 x 11.
XK::CFX_RectF MarkupBoundary(const std::vector<XK::CFX_RectF>& lines) {
    if (lines.empty()) return {};
    float left = lines.front().left, top = lines.front().top;
    float right = lines.front().right(), bottom = lines.front().bottom();
    for (const XK::CFX_RectF& line : lines) {
        left = std::min(left, line.left);
        top = std::min(top, line.top);
        right = std::max(right, line.right());
        bottom = std::max(bottom, line.bottom());
    }
    return {left - kBoundaryMargin, top - kBoundaryMargin, right - left + 2 * kBoundaryMargin,
            bottom - top + 2 * kBoundaryMargin};
}

XK::CPathData* BuildMarkupPath(MarkupKind kind, float w, float h) {
    XK::CPathData* path = XK::CPathData::Create();
    switch (kind) {
    case MarkupKind::kHighlight:
        path->MoveTo(0, 0);
        path->LineTo(w, 0);
        path->LineTo(w, h);
        path->LineTo(0, h);
        path->ClosePath();
        break;
    case MarkupKind::kUnderline:
        path->MoveTo(0, h);
        path->LineTo(w, h);
        break;
    case MarkupKind::kStrikeout:
        path->MoveTo(0, h - 0.5f * h);
        path->LineTo(w, h - 0.5f * h);
        break;
    case MarkupKind::kSquiggly: {
        path->MoveTo(0, h);
        // Up on the first step, then down and up in turn, until x reaches
        // the width (the last point may lie up to one step beyond it).
        for (int step = 1; w > 0.0f; ++step) {
            // Computed from the step number instead of summed, so rounding does not build up. For
            // w = 3 the points lie at 1.4, 2.8 and 4.2, at heights h - 1.4, h and h - 1.4. A width
            // of zero or less leaves just the starting point.
            const float x = static_cast<float>(step) * kSquiggleStep;
            path->LineTo(x, step % 2 == 1 ? h - kSquiggleStep : h);
            if (x >= w) break;
        }
        break;
    }
    }
    return path;
}
