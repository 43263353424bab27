// The "Hand" tool of the PDF windows: a drag scrolls the view by the
// pointer's offset, a still click clears the text selections, and the
// signature fields of a page answer the pointer with a pointing hand when
// signed and a right click with the signature context menu. The cursor
// shows an open hand, a closed one while dragging.
//
// Owned by the PDF provider. GUI thread only.
#pragma once

#include <QPoint>

#include "docview/CQD_HandToolBase.h"

class IQD_App;

namespace XK {
struct PdfAnnotInfo;
}

class CQD_PDF_HandToolHandler final : public CQD_HandToolBase {
public:
    explicit CQD_PDF_HandToolHandler(IQD_App* app) : m_app(app) {}

    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;

    // The first annotation of the page's list whose field type is "Sig" and
    // whose Rect, in view pixels, holds the point; null without one. The
    // entry belongs to the page view's annotation list.
    static const XK::PdfAnnotInfo* SignatureFieldAt(IQD_PageView* view, const QPoint& point);

protected:
    void DragScroll(IQD_PageView* view, const QPoint& newPoint, const QPoint& lastPoint) override;

private:
    IQD_App* m_app;
};
