// The view area of a document window: the display view with a vertical
// scroll bar at its right and a horizontal one below, in a grid without
// spacing or margins. The bars start hidden, step 40 pixels, and hand their
// values to the display view, which shows, hides and ranges them.
//
// The kinds make their display view and hand it to SetUp. GUI thread only;
// the area owns the view and the bars (Qt children).
#pragma once

#include <QWidget>

class CQD_DisplayViewBase;
class IQD_ChildFrame;
class QGridLayout;
class CChildFrmScrollBar;

class CQD_ViewArea : public QWidget {
    Q_OBJECT
public:
    explicit CQD_ViewArea(QWidget* parent);
    ~CQD_ViewArea() override;

    // Lays out the view and the bars; the view is told its frame and area.
    void SetUp(IQD_ChildFrame* frame, CQD_DisplayViewBase* view);
    CQD_DisplayViewBase* GetView() const { return m_view; }
    CChildFrmScrollBar* GetHorizontalBar() const { return m_hBar; }
    CChildFrmScrollBar* GetVerticalBar() const { return m_vBar; }

public slots:
    void HScrollBarValueChanged(int value);
    void VScrollBarValueChanged(int value);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QGridLayout* m_layout = nullptr;
    CQD_DisplayViewBase* m_view = nullptr;
    CChildFrmScrollBar* m_hBar = nullptr;
    CChildFrmScrollBar* m_vBar = nullptr;
};
