/*
 * Keeps one drag as a start point, an end point and, for ellipses, a separate pixel box. Press
 * sets these up, Move rewrites the end from the raw pixel each time, and Release converts them to
 * page units through ToolPage. Move and Release do nothing until a Press has succeeded.
 */
#include "annot/graphic/DragEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "annot/graphic/DrawingGeometry.h"

bool DragEngine::Press(const ToolPage& page, const QPoint& pixel) {
    if (page.index < 0 || !page.Contains(pixel)) return false;
    m_dragging = true;
    m_start = m_end = pixel;
    // Emptied here because Release reads m_box for an ellipse and would otherwise see the previous
    // drag's box.
    if (m_shape == Shape::kEllipse) m_box = QRect(QPoint(0, 0), QPoint(-1, -1));
    return true;
}

bool DragEngine::Move(const ToolPage& page, const QPoint& pixel, bool constrain) {
    if (!m_dragging) return false;
    m_end = page.Clamp(pixel);
    switch (m_shape) {
    case Shape::kRectangle:
        if (constrain) m_end = SquareBoxEnd(m_start, m_end);
        break;
    case Shape::kEllipse:
        m_box = QRect(m_start, m_end);
        if (constrain) {
            // From (10, 10) to (20, 14) this gives dx 11, dy 5 and side 5, so the right and bottom
            // edges both land on 15.
            const int dx = m_end.x() - m_start.x() + 1, dy = m_end.y() - m_start.y() + 1;
            const int side = std::min(std::abs(dx), std::abs(dy));
            if (dx != 0) m_box.setRight(m_start.x() + (dx > 0 ? side : -side));
            if (dy != 0) m_box.setBottom(m_start.y() + (dy > 0 ? side : -side));
        }
        break;
    case Shape::kLine:
    case Shape::kArrow:
        if (constrain) {
            m_end = SnapTo45(m_start, m_end, m_shape == Shape::kLine);
            if (!page.Contains(m_end)) {
                // Preset because ClipSegmentEndToRect leaves it untouched when none of its cases
                // applies.
                QPoint out = m_end;
                ClipSegmentEndToRect(page.PixelRect(), m_start, m_end, out);
                // Where no edge case applies the end is kept on the page
                // all the same.
                m_end = page.Clamp(out);
            }
        }
        break;
    }
    return true;
}

double DragEngine::Length() const {
    const QPoint d = m_end - m_start;
    // Converted to double before multiplying so that the squares cannot overflow int.
    return std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
}

XK::CFX_RectF DragEngine::PageBox(const ToolPage& page) const {
    const QRect dragged = m_shape == Shape::kEllipse ? m_box : QRect(m_start, m_end);
    return page.ToPage(QRect(QPoint(dragged.left(), dragged.top()), QPoint(dragged.right(), dragged.bottom())).normalized());
}

DragEngine::Answer DragEngine::Release(const ToolPage& page) {
    Answer out;
    if (!m_dragging) return out;
    // Cleared before the size tests, so a dropped drag ends too and a second Release answers
    // kNone.
    m_dragging = false;
    out.action = Action::kDrop;
    switch (m_shape) {
    case Shape::kRectangle:
        if (Length() > 2) {
            out.action = Action::kNewAnnot;
            out.box = PageBox(page);
        }
        break;
    case Shape::kEllipse:
        out.box = PageBox(page);
        if (out.box.width > 2 && out.box.height >= 2) out.action = Action::kNewAnnot;
        break;
    case Shape::kLine:
    case Shape::kArrow:
        if (Length() > 2) {
            out.action = Action::kNewAnnot;
            out.start = page.ToPage(m_start);
            out.end = page.ToPage(m_end);
        }
        break;
    }
    return out;
}

void DragEngine::Reset() {
    m_dragging = false;
    m_start = m_end = QPoint();
    m_box = QRect(QPoint(0, 0), QPoint(-1, -1));
}
