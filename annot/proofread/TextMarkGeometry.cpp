/*
 * Turns text outlines, line rectangles and character boxes into the strokes of proof-reading
 * marks. The builders that attach a symbol or tail to an outline first look up its upper right
 * corner and return an empty path, not null, when there is none. The others compute their strokes
 * straight from a rectangle and, except for the strike line, also report the box the mark
 * occupies. Every builder allocates its path and hands it to the caller. No state is kept between
 * calls.
 */
#include "annot/proofread/TextMarkGeometry.h"

#include <algorithm>
#include <cmath>

#include "annot/graphic/GraphicRoutines.h"
#include "ofd/page/CPathData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A quarter circle's control distance over its radius.
constexpr double kCircleKappa = 0.5522848;

// Sine is subtracted because y grows downwards while angles turn towards the top of the page:
// length 4 at 0.5 rad moves about 3.51 right and 1.92 up.
QPointF Along(const QPointF& from, double angle, double length) {
    return QPointF(from.x() + length * std::cos(angle), from.y() - length * std::sin(angle));
}

float F(double v) { return static_cast<float>(v); }

void MoveTo(XK::CPathData* path, const QPointF& p) { path->MoveTo(F(p.x()), F(p.y())); }

// One circle in the box, four cubics from its left point round through
// its top, closed (a stored path reads a figure that ends at its start as
// closed, so an undone and redone mark stays the same).
void AppendCircle(XK::CPathData* path, float x, float y, float w, float h) {
    // The control distance is the kappa share of each half side, so a 1.4 mm box gives 0.7 *
    // 0.5522848, about 0.387 mm. Unequal sides would give an ellipse.
    const float cx = x + w / 2, cy = y + h / 2;
    const float kx = F(kCircleKappa * w / 2), ky = F(kCircleKappa * h / 2);
    path->MoveTo(x, cy);
    path->BezierTo(x, cy - ky, cx - kx, y, cx, y);
    path->BezierTo(cx + kx, y, x + w, cy - ky, x + w, cy);
    path->BezierTo(x + w, cy + ky, cx + kx, y + h, cx, y + h);
    path->BezierTo(cx - kx, y + h, x, cy + ky, x, cy);
    path->ClosePath();
}

}  // namespace

// Largest x - y means furthest right and up at once. For a rectangle from (10, 20) to (60, 25) the
// corners score -10, 40, 35 and -15, so (60, 20) wins. On false, corner is left untouched.
bool OutlineCorner(const XK::CPathData* outline, QPointF& corner) {
    if (!outline) return false;
    const XK::CPathPoint* best = nullptr;
    for (const XK::CPathPoint& p : outline->GetPoints()) {
        if (p.type == XK::kPathClose) continue;
        // The strict comparison keeps the earlier point on a tie.
        if (!best || p.x - p.y > best->x - best->y) best = &p;
    }
    if (!best) return false;
    corner = QPointF(best->x, best->y);
    return true;
}

XK::CFX_RectF MarkPartBox(const XK::CPathData* path) {
    XK::CFX_RectF box;
    InflatedPathBounds(box, path);
    return GrowRect(box, 1);
}

// Empty rectangles are not skipped: one of zero size at (0, 0) still pulls the union to the
// origin.
XK::CFX_RectF UniteRects(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    const float left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const float right = std::max(a.right(), b.right()), bottom = std::max(a.bottom(), b.bottom());
    return {left, top, right - left, bottom - top};
}

XK::CFX_RectF GrowRect(const XK::CFX_RectF& r, float margin) {
    return {r.left - margin, r.top - margin, r.width + 2 * margin, r.height + 2 * margin};
}

// With the corner at (100, 50) the large bar runs from 101 to 104 at y 50 with its stem at 102.5,
// and the small bar from 103.1 to 105.1 at y 51.05. Both stems end at y 53.5, so the letters share
// a baseline.
XK::CPathData* BuildChangeFontSymbol(const XK::CPathData* outline) {
    XK::CPathData* path = XK::CPathData::Create();
    QPointF p;
    if (!OutlineCorner(outline, p)) return path;
    const float px = F(p.x()), py = F(p.y());
    // The large T: a 3 mm bar from c, its stem 1.5 mm along, 3.5 mm long.
    const float c = px + 1;
    path->MoveTo(c, py);
    path->LineTo(c + 3, py);
    path->MoveTo(c + 1.5f, py);
    path->LineTo(c + 1.5f, py + 3.5f);
    // The small T overlaps the large one's bar end by 0.9 mm.
    const float d = c + 3 - 0.9f, bar = py + 1.05f, tick = bar + 0.6125f;
    path->MoveTo(d, tick);
    path->LineTo(d, bar);
    path->LineTo(d + 2, bar);
    path->LineTo(d + 2, tick);
    path->MoveTo(d + 1, bar);
    path->LineTo(d + 1, py + 3.5f);
    return path;
}

// Without moveFirst the path must already stand at p0, since p0 then only places the first control
// point. Equal p0 and p1 are allowed and give a loop.
void AppendAngledBezier(XK::CPathData* path, const QPointF& p0, const QPointF& p1, double a0, double a1, double l0,
                        double l1, bool moveFirst) {
    if (!path) return;
    if (moveFirst) MoveTo(path, p0);
    const QPointF c0 = Along(p0, a0, l0), c1 = Along(p1, a1, l1);
    path->BezierTo(F(c0.x()), F(c0.y()), F(c1.x()), F(c1.y()), F(p1.x()), F(p1.y()));
}

XK::CPathData* BuildDeleteTail(const XK::CPathData* outline) {
    XK::CPathData* path = XK::CPathData::Create();
    QPointF q;
    if (!OutlineCorner(outline, q)) return path;
    constexpr double kAngle = 0.2, kLength = 18;
    QPointF points[4];
    // Four points 6 mm apart: 0, 6, 12 and 18 mm from the corner.
    for (int k = 0; k < 4; ++k) points[k] = Along(q, kAngle, kLength * k / 3);
    for (int k = 1; k <= 3; ++k) {
        const QPointF& a = points[k - 1];
        const QPointF& b = points[k];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // acos yields 0 to pi and cannot tell up from down; it returns the right angle here
        // because the tail rises. The clamp keeps a quotient rounded just past 1 from becoming
        // NaN.
        const double angle = length > 0 ? std::acos(std::clamp((b.x() - a.x()) / length, -1.0, 1.0)) : 0;
        const double bend = angle > kPi / 2 ? -kPi / 6 : kPi / 6;
        // With angle 0.2 and bend pi/6 the arc leaves at about 0.724 rad and arrives heading at
        // -0.324. The loop below departs at that same -0.324 and comes back heading at 0.724, the
        // next arc's start, so the joints have no kink. Changing one angle means changing its
        // partner.
        AppendAngledBezier(path, a, b, angle + bend, kPi - bend + angle, 2.25, k < 3 ? 2.25 : 1, k == 1);
        // For k = 1 the loop also begins with a move, to the point the arc has just reached; the
        // rest of the tail continues that figure.
        if (k < 3) AppendAngledBezier(path, b, b, angle - bend, bend + angle + kPi, 2.25, 4.5, k == 1);
    }
    return path;
}

XK::CPathData* BuildNoteTail(const XK::CPathData* outline) {
    XK::CPathData* path = XK::CPathData::Create();
    QPointF q;
    if (!OutlineCorner(outline, q)) return path;
    const QPointF control = Along(q, 0.9, 2), end = Along(q, 0.5, 4);
    MoveTo(path, q);
    path->QuadTo(F(control.x()), F(control.y()), F(end.x()), F(end.y()));
    // Each circle starts at its left point, at half its height. Raising the box by 0.7, the
    // radius, puts the first circle's start exactly on the curve's end; steps of 2.1 leave 0.7
    // between circles.
    for (int k = 0; k < 3; ++k) AppendCircle(path, F(end.x() + 2.1 * k), F(end.y() - 0.7), 1.4f, 1.4f);
    return path;
}

// A box (10, 20, 4, 5) gives the apex (14, 23.33) and feet at x 13 and 15, y 25.78. caretBox is
// 3.5 high although the strokes use only the upper 2.45.
XK::CPathData* BuildCaret(const XK::CFX_RectF& charBox, XK::CFX_RectF& caretBox) {
    const float x0 = charBox.right() - 1.25f;
    const float y0 = F(charBox.bottom() - 5.0 / 3.0);
    caretBox = {x0, y0, 2.5f, 3.5f};
    XK::CPathData* path = XK::CPathData::Create();
    path->MoveTo(x0 + 0.25f, y0 + 2.45f);
    path->LineTo(x0 + 1.25f, y0);
    path->LineTo(x0 + 2.25f, y0 + 2.45f);
    return path;
}

XK::CPathData* BuildInsertMark(const XK::CFX_RectF& charBox, XK::CFX_RectF& boundary) {
    XK::CFX_RectF caret;
    XK::CPathData* path = BuildCaret(charBox, caret);
    const float stem = charBox.height / 2;
    path->MoveTo(caret.left + 1.25f, caret.top);
    path->LineTo(caret.left + 1.25f, caret.top - stem);
    // The box grows upwards by the stem and keeps its bottom: for a 5 mm high character the stem
    // is 2.5 and the height 6.
    boundary = {caret.left, caret.top - stem, 2.5f, 3.5f + stem};
    return path;
}

XK::CPathData* BuildSpaceMark(bool increase, const XK::CFX_RectF& charBox, XK::CFX_RectF& boundary) {
    const float x0 = charBox.right() - 1.25f, y0 = charBox.top - 3;
    // With y downwards, the larger y is the lower point, so increase puts the apex at the bottom.
    // The box reaches 0.5 mm below the character's top.
    const float ends = increase ? y0 : y0 + 3.5f, apex = increase ? y0 + 3.5f : y0;
    XK::CPathData* path = XK::CPathData::Create();
    path->MoveTo(x0 + 0.3f, ends);
    path->LineTo(x0 + 1.5f, apex);
    path->LineTo(x0 + 2.7f, ends);
    boundary = {x0, y0, 3, 3.5f};
    return path;
}

XK::CPathData* BuildStrikeLine(const XK::CFX_RectF& line, float lineWidth) {
    const float y = line.top + (line.height - lineWidth) / 2;
    XK::CPathData* path = XK::CPathData::Create();
    path->MoveTo(line.left, y);
    path->LineTo(line.right(), y);
    return path;
}

// Forward on (10, 20, 30, 4) draws (10, 18), (10, 20), (40, 20), (40, 24), (10, 24), (10, 26); the
// boundary becomes (7, 15, 36, 14).
XK::CPathData* BuildMoveMark(bool forward, const XK::CFX_RectF& rect, XK::CFX_RectF& boundary) {
    // The open side and the far side of the bracket.
    const float open = forward ? rect.left : rect.right(), far = forward ? rect.right() : rect.left;
    const float y = rect.top, h = rect.height;
    XK::CPathData* path = XK::CPathData::Create();
    path->MoveTo(open, y - h / 2);
    path->LineTo(open, y);
    path->LineTo(far, y);
    path->LineTo(far, y + h);
    path->LineTo(open, y + h);
    path->LineTo(open, y + 1.5f * h);
    XK::CFX_RectF box;
    PathPointsBounds(box, path);
    boundary = GrowRect(box, 3);
    return path;
}
