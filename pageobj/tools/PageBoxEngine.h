// The box the page-object tools let the user drag over a page, without
// widget or document: a left press on the page starts it, every pointer
// move takes its corner to the pointer (clamped into the page's last
// pixel), and the release answers the box, in view pixels and in page
// millimetres, when the drag was long enough: any move for the tools
// "PageObjects" (the selection box) and "AddImageObject" (minimum distance
// -1), more than 10 pixels between the press and the corner for
// "AddContent". The time of the press comes from an injected clock. GUI
// thread only; a plain object.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

struct PageBox {
    // Normalised, inclusive view pixels, and the page box they cover.
    QRect pixels;
    XK::CFX_RectF page;
    int pageIndex = -1;
};

class PageBoxEngine {
public:
    using Clock = std::function<int64_t()>;
    // A release gives a box when the corner lies more than minDistance
    // pixels from the press (Euclidean), after at least one move.
    explicit PageBoxEngine(double minDistance, Clock clock = {})
        : m_minDistance(minDistance), m_clock(std::move(clock)) {}

    // Starts the box at pixel when it lies on the page; false (nothing
    // started) otherwise.
    bool Press(const ToolPage& page, const QPoint& pixel);
    // The corner follows the pixel, clamped into the page, while the box
    // is active.
    void Move(const QPoint& pixel);
    // Ends the box: the box when the drag was long enough, else nothing.
    std::optional<PageBox> Release();
    void Cancel();

    bool IsActive() const { return m_active; }
    bool IsMoved() const { return m_moved; }
    int64_t PressTime() const { return m_pressTime; }
    const ToolPage& Page() const { return m_page; }
    // The box from the press to the corner, normalised.
    QRect Box() const;

    // Whether rect is a proper rectangle (left not right of right, top not
    // below bottom) lying wholly inside box: what the selection box takes.
    static bool Encloses(const QRect& box, const QRect& rect);

private:
    double m_minDistance;
    Clock m_clock;
    ToolPage m_page;
    QPoint m_start;
    QPoint m_corner;
    bool m_active = false;
    bool m_moved = false;
    int64_t m_pressTime = 0;
};
