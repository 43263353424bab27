// The line tool ("Line"): the user drags from a start point to an end
// point (Shift snaps the direction to 45 degrees, the end kept on the
// page); a release more than 2 pixels from the press creates a "Line"
// annotation, selected and current. The arrow tool derives from it. The
// drag's rules are DragEngine's. GUI thread only.
#pragma once

#include <QPoint>

#include "annot/graphic/CQD_GraphicToolBase.h"
#include "annot/graphic/DragEngine.h"

class CQD_LineToolHandler : public CQD_GraphicToolBase {
public:
    explicit CQD_LineToolHandler(IQD_App* app, QString subtype = QStringLiteral("Line"));

    void Activate() override;
    bool HasCapture() override { return m_engine.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    QPoint End() const { return m_engine.End(); }

protected:
    void ResetGesture() override { m_engine.Cancel(); }
    // The creation of the release, the drag longer than 2 pixels: the
    // engine's segment in page millimetres (its pixels still readable).
    virtual void Create(IQD_PageView* view, const DragEngine::Answer& drag);

    // "Arrow" drags as an arrow (each snapped offset truncated), any other
    // subtype as a line.
    DragEngine m_engine;
};
