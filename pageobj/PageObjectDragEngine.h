// The gesture rules of the page-object handlers, without widget or
// document: a left press on a selected object arms a move of the whole
// selection, or, on a handle of the current object, a resize of that
// object alone; the pointer moves preview the frames; the release answers
// the new Boundaries in page millimetres (or nothing).
//
// It takes view pixels through ToolPage. A move keeps the union of the
// selection's frames (each grown by 4 pixels) inside the page; a resize
// clamps the pointer into the page and moves the handle's edges there. An
// axis of zero or non-finite size keeps its place and a scale of 1, so no
// infinity or NaN reaches an object. The time of the press comes from an
// injected clock. GUI thread only; a plain object.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

struct PageObjectDragItem {
    // The object's frame in view pixels (not grown) and its Boundary.
    QRect frame;
    XK::CFX_RectF boundary;
    // The document's current page object.
    bool current = false;
};

struct PageObjectDragPreview {
    // 0 nothing armed (no edit allowed), 1 move, 2 resize.
    int mode = 0;
    // The pointer left the press point with the button held.
    bool dragging = false;
    // Move: the offset of every frame; resize: the current object's frame.
    QPoint offset;
    QRect track;
};

struct PageObjectDragAnswer {
    enum Kind { kNone = 0, kMove = 1, kResize = 2 };
    Kind kind = kNone;
    // kMove: the new Boundary of each item, in the order pressed.
    std::vector<XK::CFX_RectF> boxes;
    // kResize: the current item's index, its new Boundary and the scale of
    // its content.
    int index = -1;
    XK::CFX_RectF box;
    float sx = 1.0f;
    float sy = 1.0f;
};

class PageObjectDragEngine {
public:
    using Clock = std::function<int64_t()>;
    explicit PageObjectDragEngine(Clock clock = {}) : m_clock(std::move(clock)) {}

    // A press at pixel on page over the selection items; handle is the
    // current object's active handle (1-8, 0 none); editable is false where
    // the document refuses edits: then nothing is armed.
    void Press(const ToolPage& page, const QPoint& pixel, std::vector<PageObjectDragItem> items, int handle,
               bool editable);
    PageObjectDragPreview Move(const QPoint& pixel);
    // Ends the gesture; kNone when nothing moved, a zero offset, a release
    // at the press point, or an object that cannot be resized.
    PageObjectDragAnswer Release(const QPoint& pixel);
    void Cancel();

    bool IsPressed() const { return m_pressed; }
    bool IsDragging() const { return m_dragging; }
    int Mode() const { return m_mode; }
    int64_t PressTime() const { return m_pressTime; }
    const ToolPage& Page() const { return m_page; }
    QPoint PressPoint() const { return m_press; }

    // The drag offset of the union of frames (each grown by 4 pixels) moved
    // by delta and kept inside bounds: the difference of the centres.
    static QPoint ClampedOffset(const QRect& bounds, const std::vector<QRect>& frames, const QPoint& delta);
    // Whether a Boundary and CTM allow a resize: finite, at least one axis
    // of positive size, an invertible CTM.
    static bool CanResize(const XK::CFX_RectF& boundary, const float ctm[6]);

private:
    QPoint Offset(const QPoint& pixel) const;
    QRect Track(const QPoint& pixel) const;

    Clock m_clock;
    ToolPage m_page;
    QPoint m_press;
    std::vector<PageObjectDragItem> m_items;
    int m_handle = 0;
    int m_mode = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    int64_t m_pressTime = 0;
};
