// The cloud tool ("Cloudy"): collects vertices as the polygon tool does and
// shows a rubber cloud around them and the pointer; a double click with
// three vertices or more creates a "Cloudy" annotation whose appearance is
// the scalloped outline and whose Vertices hold the polygon. A double click
// with fewer keeps collecting; the page view of the collection outlives a
// finish. GUI thread only.
#pragma once

#include "annot/graphic/CQD_PolygonToolHandler.h"

class CQD_CloudyToolHandler : public CQD_PolygonToolHandler {
public:
    explicit CQD_CloudyToolHandler(IQD_App* app);

    void Activate() override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The annotation of the collected vertices on view; false when the page
    // view makes none.
    bool CreateCloudAnnot(IQD_PageView* view);
};
