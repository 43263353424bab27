// The magnifier "MagnifyHandler" of the OFD and PDF windows: while it is
// the current tool the pointer is hidden and a magnifying glass follows it
// over the page; its round lens shows the page around the pointer at twice
// the view's zoom. It keeps the capture, so keys and the wheel are offered
// to it first and declined (scrolling works as without a tool); clicks are
// taken, so no context menu opens.
//
// Owned by the provider of the document kind it was made for. GUI thread
// only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include "docview/IQD_ToolHandler.h"

class IQD_App;

class CQD_OFD_Magnify_ToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_OFD_Magnify_ToolHandler(IQD_App* app);

    QString GetName() override { return QStringLiteral("MagnifyHandler"); }
    void Activate() override;
    bool HasCapture() override { return true; }
    bool OnLButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool OnLButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool OnRButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) override { return true; }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // Relative to the pointer (x, y): the glass x - 183 .. x + 183, the lens
    // x - 163 .. x + 106 (270 pixels, right and bottom inclusive).
    static QRect GlassRect(const QPoint& pointer);
    static QRect LensRect(const QPoint& pointer);
    QPoint GetPointer() const { return m_pointer; }
    // The last magnified area (null before the first move over a page).
    const QImage& GetLens() const { return m_lens; }
    // The image clipped to the circle of its width.
    static QPixmap CircularPixmap(const QPixmap& pixmap);

private:
    IQD_App* m_app;
    QImage m_glass;
    QPoint m_pointer;
    QRect m_lensRect;
    QImage m_lens;
};
