// The rubber band of the snapshot and drag-view tools: a press inside a
// page starts it, moves stretch it (clamped into the page it started on),
// and the tool reads the rectangle at the release. Points are the display
// view's pixels. GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>

class IQD_PageView;
class QPainter;

class CQD_ViewToolBand {
public:
    // Starts the band when the point lies in the page's rectangle.
    bool Press(IQD_PageView* view, const QPoint& point);
    // Stretches the band; the point is clamped into the band's page.
    void Move(const QPoint& point);
    // The normalised rectangle from start to end (right and bottom
    // inclusive).
    QRect Rect() const;
    // Whether the band is wider and higher than one pixel.
    bool IsLarge() const;
    // Draws the band: a blue 2-pixel outline over a translucent blue fill.
    void Draw(QPainter* painter) const;
    // Ends the drag and clears the points.
    void End();
    // Repaints the view over the band grown by two pixels.
    void RepaintAround(const QRect& rect) const;

    bool IsDragging() const { return m_dragging; }
    IQD_PageView* GetPageView() const { return m_view; }
    void Forget() {
        End();
        m_view = nullptr;
    }

private:
    QPoint m_start;
    QPoint m_end;
    bool m_dragging = false;
    IQD_PageView* m_view = nullptr;
};

// Whether the page's view rectangle holds the point (left <= x < left +
// width, top <= y < top + height).
bool PageRectContains(IQD_PageView* view, const QPoint& point);
// The point clamped into the page's whole-pixel rectangle.
QPoint ClampPointIntoPage(IQD_PageView* view, const QPoint& point);
