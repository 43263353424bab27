/*
 * Draws the tapering connector from an annotation's anchor to its note. LayoutRope lets Compute
 * choose the note edge to attach to, stores the three corner points in the parent's coordinates
 * and sizes the widget to the area between; paintEvent shifts the points into the widget and draws
 * the shape.
 */
#include "annot/popup/CQD_Popup_Rope.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "app/helpers/ColorHelpers.h"

namespace {

// Stands for "no such direction" in Compute; the real angles there lie within a quarter turn of
// zero, so it always loses the comparison.
constexpr float kTwoPi = 6.2831855f;
constexpr double kBase = 28.0;

// Both sides bend towards the rounded centroid g. Their control points sit 5% of the way from a
// and 95% of the way from b or c, which keeps the tip at a thin and flares the shape at the note.
QPainterPath Shape(const QPointF& a, const QPointF& b, const QPointF& c) {
    const QPointF g(std::round((a.x() + b.x() + c.x()) / 3.0), std::round((a.y() + b.y() + c.y()) / 3.0));
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(a);
    path.cubicTo(a + 0.05 * (g - a), b + 0.95 * (g - b), b);
    path.lineTo(c);
    path.cubicTo(c + 0.95 * (g - c), a + 0.05 * (g - a), a);
    return path;
}

}  // namespace

CQD_Popup_Rope::CQD_Popup_Rope(QWidget* displayView) : QWidget(displayView) {
    // Clicks pass through to what lies below, since the widget's rectangle covers far more than
    // the drawn shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CQD_Popup_Rope::SetRopeColor(int color) {
    if (color == m_color) return;
    m_color = color;
    update();
}


// An anchor inside the note returns the initial, hidden layout. Example: note x 100 to 300, y 100
// to 200, band y 100 to 120, anchor (40, 110). Only the left side applies, angleH is 0 and half is
// 14, so the base runs from 96, clamped to 100, to 124 at x = 100.
CQD_Popup_Rope::Layout CQD_Popup_Rope::Compute(const QPoint& a, const QRect& r, const QRect& band) {
    Layout out;
    if (a.x() >= r.left() && a.x() <= r.right() && a.y() >= r.top() && a.y() <= r.bottom()) return out;
    out.hidden = false;
    QRect horizontal, vertical;
    float angleH = kTwoPi, angleV = kTwoPi;
    const double mid = (band.top() + band.bottom()) * 0.5;
    if (a.x() < r.left()) {
        horizontal = QRect(QPoint(a.x(), std::min(a.y(), r.top())), QPoint(r.left(), std::max(a.y(), r.bottom())));
        // The added 1.0 keeps the second argument positive, so the angle stays below a quarter
        // turn and the cosine used as a divisor later stays above zero.
        angleH = static_cast<float>(std::atan2(mid - a.y(), r.left() - a.x() + 1.0));
    } else if (a.x() > r.right()) {
        horizontal = QRect(QPoint(r.right(), std::min(a.y(), r.top())), QPoint(a.x(), std::max(a.y(), r.bottom())));
        angleH = static_cast<float>(std::atan2(mid - a.y(), a.x() - r.right() + 1.0));
    }
    const double midX = (r.left() + r.right()) * 0.5;
    if (a.y() < r.top()) {
        vertical = QRect(QPoint(std::min(a.x(), r.left()), a.y()), QPoint(std::max(a.x(), r.right()), r.top()));
        angleV = static_cast<float>(std::atan2(midX - a.x(), r.top() - a.y() + 1.0));
    } else if (a.y() > r.bottom()) {
        vertical = QRect(QPoint(std::min(a.x(), r.left()), r.bottom()), QPoint(std::max(a.x(), r.right()), a.y()));
        angleV = static_cast<float>(std::atan2(midX - a.x(), a.y() - r.bottom() + 1.0));
    }
    auto clamp = [](int v, int low, int high) { return std::min(std::max(v, low), high); };
    // The direction with the smaller slant wins, and a tie goes to the vertical one. The
    // horizontal branch is reached only when the anchor is left or right of the note.
    if (std::fabs(angleV) > std::fabs(angleH)) {
        const int x = a.x() < r.left() ? r.left() : r.right();
        const int m = (band.top() + band.bottom()) / 2;
        // Widens the base as the rope slants, to keep its thickness: 14 at angle 0, 28 at 60
        // degrees.
        const int half = static_cast<int>(std::lround(kBase / (2.0 * std::cos(angleH))));
        out.b = QPoint(x, clamp(m - half, r.top(), r.bottom()));
        out.c = QPoint(x, clamp(m + half, r.top(), r.bottom()));
        out.area = horizontal;
    } else {
        const int y = a.y() < r.top() ? r.top() : r.bottom();
        const int m = (r.left() + r.right()) / 2;
        const int half = static_cast<int>(std::lround(kBase / (2.0 * std::cos(angleV))));
        out.b = QPoint(clamp(m - half, r.left(), r.right()), y);
        out.c = QPoint(clamp(m + half, r.left(), r.right()), y);
        out.area = vertical;
    }
    return out;
}

// Hides the rope when the anchor is inside the note but never shows it again; that is left to the
// caller.
void CQD_Popup_Rope::LayoutRope(const QPoint& anchor, const QRect& note, const QRect& band) {
    const Layout layout = Compute(anchor, note, band);
    m_a = anchor;
    if (layout.hidden) {
        hide();
        return;
    }
    m_b = layout.b;
    m_c = layout.c;
    setGeometry(layout.area);
    // The points can move while the area stays the same, and setGeometry alone would then cause no
    // repaint.
    update();
}

void CQD_Popup_Rope::paintEvent(QPaintEvent* /*event*/) {
    const QPointF origin = pos();
    const QPointF a = QPointF(m_a) - origin, b = QPointF(m_b) - origin, c = QPointF(m_c) - origin;
    const QColor color = ColorFromBgr(static_cast<uint32_t>(m_color));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A grey shadow one pixel down and right, then the shape.
    const QPointF shift(1, 1);
    painter.strokePath(Shape(a + shift, b + shift, c + shift), QPen(QColor(125, 125, 125, 90), 2));
    const QPainterPath shape = Shape(a, b, c);
    // A copy, so the outline below keeps the full colour while the fill becomes translucent.
    QColor fill = color;
    fill.setAlpha(180);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(color, 1));
}
