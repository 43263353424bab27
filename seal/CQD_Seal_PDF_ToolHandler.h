// The tool "PDF Seal Tool" of PDF document windows, the PDF twin of the OFD
// seal tool: the chosen seal's picture under the pointer (in points, turned
// by minus the chosen angle), and at a left release a GM signature field
// there, written beside the document's file, put in place of it and read
// again. A right release cancels (and leaves the event to the view). No
// fine adjustment. Owned by the PDF provider. GUI thread only.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_Seal_Instance;
class IQD_App;

// The seal's rectangle in PDF units around a page point: a seal of width
// by height millimetres is int(mm / 25.4 * 72) points each way, centred.
XK::CFX_RectF PdfSealRect(const QPointF& centre, int widthMm, int heightMm);

class CQD_Seal_PDF_ToolHandler : public IQD_ToolHandler {
public:
    CQD_Seal_PDF_ToolHandler(IQD_App* app, CQD_Seal_Instance* module);

    QString GetName() override { return QStringLiteral("PDF Seal Tool"); }
    void Deactivate() override;
    bool HasCapture() override { return m_tracking; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    // Cancels, and reports the event as not handled.
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    void DetachModule() { m_module = nullptr; }
    void SetPointerPos(const QPoint& point) { m_pointer = point; }
    QPoint GetPointerPos() const { return m_pointer; }
    // The seal's size in device pixels on the view.
    QSize SealDeviceSize(IQD_PageView* view) const;

private:
    bool AddSeal(IQD_PageView* view, const QPoint& point);
    void EndPlacement();

    IQD_App* m_app;
    CQD_Seal_Instance* m_module;
    QPoint m_pointer;
    bool m_tracking = false;
    bool m_hold = false;
};
