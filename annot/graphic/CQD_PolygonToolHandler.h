// The polygon and polyline tools ("Polygon", "PolyLine" by the polyline
// flag): single clicks collect vertices on one page (clamped to it, a
// repeated point once), a rubber chain follows the pointer, a double click
// with three vertices or more creates a closed "Polygon" or an open
// "PolyLine" annotation, a right button release abandons. A click on
// another page starts the collection there. The cloud tool derives from
// it. GUI thread only. The gesture's rules are PolygonEngine's; the tools
// apply its answers.
#pragma once

#include <vector>

#include <QPoint>

#include "annot/graphic/CQD_GraphicToolBase.h"
#include "annot/graphic/PolygonEngine.h"

class CQD_PolygonToolHandler : public CQD_GraphicToolBase {
public:
    CQD_PolygonToolHandler(IQD_App* app, bool polyline);

    QString GetName() override;
    void SetPolyLine(bool polyline);
    void Activate() override;
    void ReloadStyle() override;
    bool HasCapture() override { return m_engine.IsCollecting(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    const std::vector<QPoint>& Vertices() const { return m_engine.Pixels(); }
    bool IsCollecting() const { return m_engine.IsCollecting(); }

protected:
    CQD_PolygonToolHandler(IQD_App* app, QString subtype, PolygonEngine::Kind kind);
    void ResetGesture() override;

    PolygonEngine m_engine;
    bool m_polyline = false;

private:
    void Create(IQD_PageView* view);
};
