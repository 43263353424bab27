// The connector of a pop-up note: a tapering shape drawn on the display
// view from the annotation's anchor to the note's nearer edge. A child of
// the display view; its points are display-view pixels. Colours are
// 0x00BBGGRR. GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

class CQD_Popup_Rope : public QWidget {
public:
    explicit CQD_Popup_Rope(QWidget* displayView);

    void SetRopeColor(int color);
    int GetRopeColor() const { return m_color; }

    // Where the connector goes for an anchor and a note rectangle (both
    // display-view pixels, edges inclusive) and the band of the note's
    // side edges it may attach to: hidden when the note holds the anchor;
    // otherwise the base B-C on the edge facing the anchor most directly,
    // 28 pixels across the line from the anchor, and the widget's area.
    struct Layout {
        bool hidden = true;
        QPoint b, c;
        QRect area;
    };
    static Layout Compute(const QPoint& anchor, const QRect& note, const QRect& band);

    // Sets the points and the geometry, or hides the widget.
    void LayoutRope(const QPoint& anchor, const QRect& note, const QRect& band);
    QPoint GetA() const { return m_a; }
    QPoint GetB() const { return m_b; }
    QPoint GetC() const { return m_c; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_a, m_b, m_c;
    int m_color = 0;
};
