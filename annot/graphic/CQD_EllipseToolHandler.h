// The ellipse tool ("Ellipse"): the user drags the box of an ellipse (Shift
// makes it a circle); the rubber ellipse shows, and a release whose page
// box is more than 2 mm wide and at least 2 mm high creates an "Ellipse"
// annotation of four Béziers, selected and current. The drag's rules are
// DragEngine's. GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>

#include "annot/graphic/CQD_GraphicToolBase.h"
#include "annot/graphic/DragEngine.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_EllipseToolHandler : public CQD_GraphicToolBase {
public:
    explicit CQD_EllipseToolHandler(IQD_App* app);

    void Activate() override;
    bool HasCapture() override { return m_engine.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

protected:
    void ResetGesture() override { m_engine.Cancel(); }

private:
    DragEngine m_engine{DragEngine::Shape::kEllipse};
};
