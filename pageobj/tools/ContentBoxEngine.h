// The box the tools "AddImageObject" and "AddContent" let the user drag
// over a page, without widget or document: a left press on the page starts
// it, every pointer move takes its corner to the pointer (clamped into the
// page's last pixel), and the release answers the box, in view pixels and
// in page millimetres, when the drag was long enough: for the add-image
// tool any move (minimum distance -1), for the add-content tool more than
// 10 pixels between the press and the corner. The time of the press comes
// from an injected clock. GUI thread only; a plain object.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_RectF.h"

struct ContentBox {
    // Normalised, inclusive view pixels, and the page box they cover.
    QRect pixels;
    XK::CFX_RectF page;
    int pageIndex = -1;
};

class ContentBoxEngine {
public:
    using Clock = std::function<int64_t()>;
    // A release gives a box when the corner lies more than minDistance
    // pixels from the press (Euclidean), after at least one move.
    explicit ContentBoxEngine(double minDistance, Clock clock = {})
        : m_minDistance(minDistance), m_clock(std::move(clock)) {}

    // Starts the box at pixel when it lies on the page; false (nothing
    // started) otherwise.
    bool Press(const ToolPage& page, const QPoint& pixel);
    // The corner follows the pixel, clamped into the page, while the box
    // is active.
    void Move(const QPoint& pixel);
    // Ends the box: the box when the drag was long enough, else nothing.
    std::optional<ContentBox> Release();
    void Cancel();

    bool IsActive() const { return m_active; }
    bool IsMoved() const { return m_moved; }
    int64_t PressTime() const { return m_pressTime; }
    const ToolPage& Page() const { return m_page; }
    // The box from the press to the corner, normalised.
    QRect Box() const;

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
