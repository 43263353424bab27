/*
 * Lets the user drag a rectangle on a page and shows that area enlarged on an overlay over the
 * main window. Moves stretch the shared band and Draw paints it, while the release converts the
 * band to page coordinates, renders it and hands the picture to a new overlay. The overlay is
 * registered with the application and deletes itself when closed, so this handler holds it only
 * through a QPointer.
 */
#include "docview/tools/CQD_OFD_DragView_ToolHandler.h"

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/tools/CQD_ShadowWidget.h"
#include "docview/tools/ViewToolRendering.h"

void CQD_OFD_DragView_ToolHandler::Activate() {
    if (auto* document = dynamic_cast<CQD_OFD_Document*>(m_app ? m_app->GetActiveDocument() : nullptr)) {
        document->ClearAnnotSelection();
        document->RefreshPages();
    }
}

bool CQD_OFD_DragView_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (!m_band.IsDragging()) return false;
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(Qt::CrossCursor);
    m_band.Move(point);
    return true;
}

bool CQD_OFD_DragView_ToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!view) return false;
    // An idle tool reports success without painting; a band still only one pixel wide or high is
    // not painted and gives false.
    if (!m_band.IsDragging()) return true;
    if (!m_band.IsLarge()) return false;
    m_band.Draw(painter);
    return true;
}

bool CQD_OFD_DragView_ToolHandler::OnLButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) {
    if (!m_band.IsDragging() || !m_band.IsLarge()) {
        m_band.End();
        return false;
    }
    // Copied before End(), which resets the points; the page view survives End().
    const QRect rect = m_band.Rect();
    IQD_PageView* view = m_band.GetPageView();
    m_band.End();
    m_band.RepaintAround(rect);
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    IQD_MainFrame* mainFrame = m_app ? m_app->GetMainFrame() : nullptr;
    IQD_ChildFrame* frame = mainFrame ? mainFrame->GetActiveChildFrame() : nullptr;
    QWidget* window = frame ? frame->GetWidget() : nullptr;
    QWidget* main = m_app ? m_app->GetMainWindow() : nullptr;
    // The release still counts as handled when there is nothing to render into.
    if (!page || !window || !main) return true;
    const XK::CFX_RectF area = view->DeviceRectToPage(rect.left(), rect.top(), rect.right(), rect.bottom());
    m_image = BitmapToImage(RenderFittedArea(page, area, window->width() - 48, window->height()).get());
    if (m_image.isNull()) return true;
    auto* overlay = new CQD_ShadowWidget(m_app, main);
    overlay->SetImage(m_image);
    overlay->setGeometry(main->rect());
    overlay->raise();
    overlay->show();
    overlay->setFocus(Qt::OtherFocusReason);
    m_overlay = overlay;
    // The window main came from m_app, so m_app cannot be null here.
    m_app->SetOverlayWidget(overlay);
    return true;
}
