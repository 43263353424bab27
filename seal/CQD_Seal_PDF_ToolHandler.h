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

#include "ofd/pdfext/CFX_RectF.h"
#include "seal/CQD_SealToolBase.h"

// The seal's rectangle in PDF units around a page point: a seal of width
// by height millimetres is int(mm / 25.4 * 72) points each way, centred.
XK::CFX_RectF PdfSealRect(const QPointF& centre, int widthMm, int heightMm);

class CQD_Seal_PDF_ToolHandler : public CQD_SealToolBase {
public:
    CQD_Seal_PDF_ToolHandler(IQD_App* app, CQD_Seal_Instance* module);

    QString GetName() override { return QStringLiteral("PDF Seal Tool"); }
    void Deactivate() override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    // Cancels, and reports the event as not handled.
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The seal, in points of the page, in device pixels on the view.
    QSize SealDeviceSize(IQD_PageView* view) const override;

private:
    bool AddSeal(IQD_PageView* view, const QPoint& point);
    void MakeHandCurrent() override;
};
