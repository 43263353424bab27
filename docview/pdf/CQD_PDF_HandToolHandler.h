// The "Hand" tool of the PDF windows: a drag scrolls the view by the
// pointer's offset, a still click clears the text selections, and the
// signature fields of a page answer the pointer with a pointing hand when
// signed and a right click with the signature context menu. The cursor
// shows an open hand, a closed one while dragging.
//
// Owned by the PDF provider. GUI thread only.
#pragma once

#include <QPoint>

#include "docview/IQD_ToolHandler.h"

class IQD_App;

namespace XK {
struct PdfAnnotInfo;
}

class CQD_PDF_HandToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_PDF_HandToolHandler(IQD_App* app) : m_app(app) {}

    QString GetName() override { return QStringLiteral("Hand"); }
    bool HasCapture() override { return m_dragging; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;

    // The first annotation of the page's list whose field type is "Sig" and
    // whose Rect, in view pixels, holds the point; null without one. The
    // entry belongs to the page view's annotation list.
    static const XK::PdfAnnotInfo* SignatureFieldAt(IQD_PageView* view, const QPoint& point);

private:
    void SetCursor(IQD_PageView* view, Qt::CursorShape shape);

    IQD_App* m_app;
    QPoint m_press;
    QPoint m_last;
    bool m_dragging = false;
};
