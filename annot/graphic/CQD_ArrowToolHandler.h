// The arrow tool ("Arrow"): the line tool's drag with an open arrow head at
// the end point, sized by the zoom and the pen at the time of drawing. The
// rubber arrow shows once it is longer than 10 pixels; keys are swallowed
// while dragging. GUI thread only.
#pragma once

#include "annot/graphic/CQD_LineToolHandler.h"

class CQD_ArrowToolHandler : public CQD_LineToolHandler {
public:
    explicit CQD_ArrowToolHandler(IQD_App* app);

    bool OnKeyDown(int, Qt::KeyboardModifiers) override { return m_dragging; }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

protected:
    bool TruncateSnappedSum() const override { return false; }
    bool AcceptsPress(IQD_PageView* view, const QPoint& point) override;
    void Create(IQD_PageView* view) override;
};
