#include "pageobj/PageObjectDragEngine.h"

#include <cmath>

#include "annot/AnnotBoxHandles.h"
#include "app/helpers/GeometryHelpers.h"

namespace {

QRect Grown(const QRect& frame) {
    return frame.left() <= frame.right() && frame.top() <= frame.bottom() ? frame.adjusted(-4, -4, 4, 4) : frame;
}

bool Finite(float value) { return std::isfinite(value); }

}  // namespace

QPoint PageObjectDragEngine::ClampedOffset(const QRect& bounds, const std::vector<QRect>& frames, const QPoint& delta) {
    QRect all;
    bool any = false;
    for (const QRect& frame : frames) {
        const QRect grown = Grown(frame);
        if (!any) {
            all = grown;
            any = true;
        } else {
            all.setLeft(std::min(all.left(), grown.left()));
            all.setTop(std::min(all.top(), grown.top()));
            all.setRight(std::max(all.right(), grown.right()));
            all.setBottom(std::max(all.bottom(), grown.bottom()));
        }
    }
    if (!any) return {};
    const QRect moved = MoveRectInside(bounds, all.translated(delta));
    return QPoint((moved.left() + moved.right()) / 2 - (all.left() + all.right()) / 2,
                  (moved.top() + moved.bottom()) / 2 - (all.top() + all.bottom()) / 2);
}

bool PageObjectDragEngine::CanResize(const XK::CFX_RectF& boundary, const float ctm[6]) {
    if (!Finite(boundary.left) || !Finite(boundary.top) || !Finite(boundary.width) || !Finite(boundary.height))
        return false;
    if (!(boundary.width > 0) && !(boundary.height > 0)) return false;
    for (int i = 0; i < 6; ++i)
        if (!Finite(ctm[i])) return false;
    return ctm[0] * ctm[3] - ctm[1] * ctm[2] != 0;
}

void PageObjectDragEngine::Press(const ToolPage& page, const QPoint& pixel, std::vector<PageObjectDragItem> items,
                                 int handle, bool editable) {
    m_page = page;
    m_press = pixel;
    m_items = std::move(items);
    m_handle = handle;
    m_pressed = true;
    m_dragging = false;
    m_pressTime = m_clock ? m_clock() : 0;
    m_mode = !editable || m_items.empty() ? 0 : (handle >= 1 && handle <= 8 ? 2 : 1);
}

QPoint PageObjectDragEngine::Offset(const QPoint& pixel) const {
    std::vector<QRect> frames;
    frames.reserve(m_items.size());
    for (const PageObjectDragItem& item : m_items) frames.push_back(item.frame);
    return ClampedOffset(m_page.PixelRect(), frames, pixel - m_press);
}

QRect PageObjectDragEngine::Track(const QPoint& pixel) const {
    for (const PageObjectDragItem& item : m_items) {
        if (!item.current) continue;
        QRect track = MoveHandleEdges(item.frame, m_handle, ClampPointToRect(pixel, m_page.PixelRect()));
        return NormalizeRect(track);
    }
    return {};
}

PageObjectDragPreview PageObjectDragEngine::Move(const QPoint& pixel) {
    PageObjectDragPreview preview;
    preview.mode = m_mode;
    if (!m_pressed || m_mode == 0 || pixel == m_press) return preview;
    m_dragging = true;
    preview.dragging = true;
    if (m_mode == 1)
        preview.offset = Offset(pixel);
    else
        preview.track = Track(pixel);
    return preview;
}

PageObjectDragAnswer PageObjectDragEngine::Release(const QPoint& pixel) {
    PageObjectDragAnswer answer;
    const bool armed = m_pressed && m_dragging && m_mode != 0;
    m_pressed = false;
    m_dragging = false;
    if (!armed || !m_page.IsValid()) return answer;
    if (m_mode == 1) {
        const QPoint offset = Offset(pixel);
        if (offset.isNull()) return answer;
        // The page move of the offset, exact for a turned page too; every
        // Boundary keeps its size.
        const QPointF from = m_page.ToPage(m_press);
        const QPointF to = m_page.ToPage(m_press + offset);
        const float dx = static_cast<float>(to.x() - from.x());
        const float dy = static_cast<float>(to.y() - from.y());
        answer.kind = PageObjectDragAnswer::kMove;
        for (const PageObjectDragItem& item : m_items)
            answer.boxes.push_back({item.boundary.left + dx, item.boundary.top + dy, item.boundary.width,
                                    item.boundary.height});
        return answer;
    }
    if (pixel == m_press) return answer;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const PageObjectDragItem& item = m_items[i];
        if (!item.current) continue;
        const XK::CFX_RectF old = item.boundary;
        // Edges the handle left where they were keep their exact place (on a
        // turned page too: they map to the same page values as before).
        const XK::CFX_RectF framed = m_page.ToPage(item.frame);
        const XK::CFX_RectF moved = m_page.ToPage(Track(pixel));
        const float left = moved.left == framed.left ? old.left : moved.left;
        const float top = moved.top == framed.top ? old.top : moved.top;
        const float right = moved.right() == framed.right() ? old.right() : moved.right();
        const float bottom = moved.bottom() == framed.bottom() ? old.bottom() : moved.bottom();
        XK::CFX_RectF box{left, top, right - left, bottom - top};
        float sx = 1.0f;
        float sy = 1.0f;
        // A line's zero axis (or a broken one) keeps its place and size.
        if (old.width > 0 && Finite(old.width) && box.width > 0) {
            sx = box.width / old.width;
        } else {
            box.left = old.left;
            box.width = old.width;
        }
        if (old.height > 0 && Finite(old.height) && box.height > 0) {
            sy = box.height / old.height;
        } else {
            box.top = old.top;
            box.height = old.height;
        }
        if (!Finite(sx) || !Finite(sy) || !Finite(box.left) || !Finite(box.top)) return answer;
        if (sx == 1.0f && sy == 1.0f && box.left == old.left && box.top == old.top) return answer;
        answer.kind = PageObjectDragAnswer::kResize;
        answer.index = static_cast<int>(i);
        answer.box = box;
        answer.sx = sx;
        answer.sy = sy;
        return answer;
    }
    return answer;
}

void PageObjectDragEngine::Cancel() {
    m_pressed = false;
    m_dragging = false;
    m_mode = 0;
    m_items.clear();
}
