// The scroll bar of the document windows' view areas. While the user
// holds the left button on it, IsPressed is true, so that a view area can
// skip costly work during a drag; on release valueChanged is emitted once
// more with the current value (even when it did not change) so that the
// view catches up. Over the bar the cursor is the arrow. GUI thread only.
#pragma once

#include <cstdint>

#include <QScrollBar>

class CChildFrmScrollBar : public QScrollBar {
public:
    explicit CChildFrmScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool IsPressed() const { return m_pressed != 0; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint8_t m_pressed = 0;
};
