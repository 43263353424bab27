// The rectangle tool ("Rectangle"): the user drags a box on a page, the
// rubber band follows in the style's pen (Shift squares it), and a release
// more than 2 pixels from the press creates a "Rectangle" annotation of
// the box, selected and current. The drag is clamped to the page. The
// drag's rules are DragEngine's. GUI thread only.
#pragma once

#include <QPoint>

#include "annot/graphic/CQD_GraphicToolBase.h"
#include "annot/graphic/DragEngine.h"

class CQD_RectangleToolHandler : public CQD_GraphicToolBase {
public:
    explicit CQD_RectangleToolHandler(IQD_App* app);

    void Activate() override;
    bool HasCapture() override { return m_engine.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    QPoint Current() const { return m_engine.End(); }

protected:
    void ResetGesture() override { m_engine.Cancel(); }

private:
    DragEngine m_engine{DragEngine::Shape::kRectangle};
};
