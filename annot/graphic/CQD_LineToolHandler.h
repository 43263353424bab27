// The line tool ("Line"): the user drags from a start point to an end
// point (Shift snaps the direction to 45 degrees, the end kept on the
// page); a release more than 2 pixels from the press creates a "Line"
// annotation, selected and current. The arrow tool derives from it. GUI
// thread only.
#pragma once

#include <QPoint>

#include "annot/graphic/CQD_GraphicToolBase.h"

class CQD_LineToolHandler : public CQD_GraphicToolBase {
public:
    explicit CQD_LineToolHandler(IQD_App* app, QString subtype = QStringLiteral("Line"));

    void Activate() override;
    bool HasCapture() override { return m_dragging; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    QPoint End() const { return m_end; }

protected:
    void ResetGesture() override { m_dragging = false; }
    // The line tool truncates the snapped sum, the arrow tool each offset.
    virtual bool TruncateSnappedSum() const { return true; }
    // The press test past the page rectangle (the line tool also refuses
    // page views without an index).
    virtual bool AcceptsPress(IQD_PageView* view, const QPoint& point);
    // The creation of the release, the drag longer than 2 pixels.
    virtual void Create(IQD_PageView* view);
    // The distance from start to end in pixels.
    double DragLength() const;

    bool m_dragging = false;
    QPoint m_start;
    QPoint m_end;
};
