// The box selection of the tool "PageObjects", without widget or document:
// a left press on a page starts the box, every pointer move takes its
// corner to the pointer (clamped into the page's last pixel), and the
// release answers the box when the pointer moved, in view pixels and in
// page millimetres. An object is taken when its frame with the handler's
// 4-pixel margin (GetDeviceRect) is a proper rectangle lying wholly inside
// the box (Encloses). The time of the press comes from an injected clock.
// GUI thread only; a plain object.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

struct PageObjectBox {
    // Normalised, inclusive view pixels, and the page box they cover.
    QRect pixels;
    XK::CFX_RectF page;
};

class PageObjectBoxEngine {
public:
    using Clock = std::function<int64_t()>;
    explicit PageObjectBoxEngine(Clock clock = {}) : m_clock(std::move(clock)) {}

    // Starts the box at pixel when it lies on the page; false (nothing
    // started) otherwise.
    bool Press(const ToolPage& page, const QPoint& pixel);
    // The corner follows the pixel, clamped into the page; marks the box
    // moved while it is active.
    void Move(const QPoint& pixel);
    // Ends the box: the box when the pointer moved since the press, else
    // nothing.
    std::optional<PageObjectBox> Release();
    void Cancel();

    bool IsActive() const { return m_active; }
    bool IsMoved() const { return m_moved; }
    int64_t PressTime() const { return m_pressTime; }
    const ToolPage& Page() const { return m_page; }
    // The box from the press to the corner, normalised.
    QRect Box() const;

    // Whether rect is a proper rectangle (left not right of right, top not
    // below bottom) lying wholly inside box.
    static bool Encloses(const QRect& box, const QRect& rect);

private:
    Clock m_clock;
    ToolPage m_page;
    QPoint m_start;
    QPoint m_corner;
    bool m_active = false;
    bool m_moved = false;
    int64_t m_pressTime = 0;
};
