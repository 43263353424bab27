/*
 * Previews and creates arrows from the drag held in m_engine. Draw paints the shaft and head in
 * device pixels, and Create builds the same figure in page coordinates. Both take the barbs from
 * ArrowHeadPoints with the view's zoom and the preview pen width, which keeps the created head in
 * line with the preview.
 */
#include "annot/graphic/CQD_ArrowToolHandler.h"

#include <QPainter>
#include <QPainterPath>

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/DrawingGeometry.h"
#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/page/CPathData.h"

CQD_ArrowToolHandler::CQD_ArrowToolHandler(IQD_App* app) : CQD_LineToolHandler(app, QStringLiteral("Arrow")) {}

bool CQD_ArrowToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice*) {
    const QPoint start = m_engine.Start(), end = m_engine.End();
    if (!m_engine.IsDragging() || end == start || !painter) return false;
    if (view != m_view || m_engine.Length() <= 10) return true;
    QPointF barb1, barb2;
    if (!ArrowHeadPoints(start, end, view->GetZoom(), PreviewPenWidth(m_app, view, m_style), barb1, barb2))
        return true;
    painter->save();
    QPen pen = PreviewPen(m_app, view, m_style);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.moveTo(start);
    path.lineTo(end);
    // Both barbs run through the end point in one stroke, so the miter join forms a sharp tip; two
    // separate lines would meet there with flat caps.
    path.moveTo(barb1);
    path.lineTo(end);
    path.lineTo(barb2);
    painter->drawPath(path);
    painter->restore();
    return true;
}

void CQD_ArrowToolHandler::Create(IQD_PageView* view, const DragEngine::Answer& drag) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return;
    const QPointF start = drag.start, end = drag.end;
    QPointF barb1, barb2;
    // The head is sized in pixels, by the zoom and the pen of the moment.
    const bool head =
        ArrowHeadPoints(m_engine.Start(), m_engine.End(), view->GetZoom(), PreviewPenWidth(m_app, view, m_style), barb1, barb2);
    IQD_Annot* annot = page->CreateAnnotObject(m_subtype);
    if (!annot) return;
    auto* graphic = dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
    XK::CPathData path;
    path.MoveTo(static_cast<float>(start.x()), static_cast<float>(start.y()));
    path.LineTo(static_cast<float>(end.x()), static_cast<float>(end.y()));
    // Taken before the head is appended to the same path, so the working path holds the shaft's
    // two points only, while the appearance below gets the head as well.
    if (graphic) graphic->SetWorkingPathPoints(path.GetPoints());
    if (head) {
        // The barbs are cut to whole pixels before the conversion, 12.9 becoming 12, whereas the
        // shaft's ends come from the drag as page points.
        const QPointF one = view->DevicePointToPage(static_cast<int>(barb1.x()), static_cast<int>(barb1.y()));
        const QPointF two = view->DevicePointToPage(static_cast<int>(barb2.x()), static_cast<int>(barb2.y()));
        path.MoveTo(static_cast<float>(one.x()), static_cast<float>(one.y()));
        path.LineTo(static_cast<float>(end.x()), static_cast<float>(end.y()));
        path.LineTo(static_cast<float>(two.x()), static_cast<float>(two.y()));
    }
    BuildPathAppearance(m_app, annot, &path, m_style, false);
    FinishCreation(m_app, view, annot);
}
