// The arrow tool ("Arrow"): the line tool's drag with an open arrow head at
// the end point, sized by the zoom and the pen at the time of drawing. The
// rubber arrow shows once it is longer than 10 pixels; keys are swallowed
// while dragging. GUI thread only.
#pragma once

#include "annot/graphic/CQD_LineToolHandler.h"

class CQD_ArrowToolHandler : public CQD_LineToolHandler {
public:
    explicit CQD_ArrowToolHandler(IQD_App* app);

    bool OnKeyDown(int, Qt::KeyboardModifiers) override { return m_engine.IsDragging(); }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

protected:
    void Create(IQD_PageView* view, const DragEngine::Answer& drag) override;
};
