// The drag-view tool "DragViewHandler" of the OFD windows: a dragged
// rectangle is drawn enlarged to fit the document window (its width less
// 48 pixels, its height) and shown on the dimmed overlay over the main
// window until a click closes it. Nothing is written anywhere.
//
// Owned by the OFD provider. GUI thread only.
#pragma once

#include <QImage>
#include <QPointer>

#include "docview/IQD_ToolHandler.h"
#include "docview/tools/CQD_ShadowWidget.h"
#include "docview/tools/CQD_ViewToolBand.h"

class IQD_App;

class CQD_OFD_DragView_ToolHandler final : public IQD_ToolHandler {
public:
    explicit CQD_OFD_DragView_ToolHandler(IQD_App* app) : m_app(app) {}

    QString GetName() override { return QStringLiteral("DragViewHandler"); }
    void Activate() override;
    void ForgetDocument(IQD_Base_Document* /*document*/) override { m_band.Forget(); }
    bool HasCapture() override { return m_band.IsDragging(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override { return m_band.Press(view, point); }
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView* view, int /*delta*/, const QPoint& /*point*/) override {
        return view && !m_band.IsDragging();
    }
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The last enlarged area, and the overlay showing it while it is open.
    const QImage& GetImage() const { return m_image; }
    CQD_ShadowWidget* GetOverlay() const { return m_overlay; }

private:
    IQD_App* m_app;
    CQD_ViewToolBand m_band;
    QImage m_image;
    QPointer<CQD_ShadowWidget> m_overlay;
};
