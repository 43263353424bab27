#include "pageobj/tools/CQD_PageObjectToolHandler.h"

#include <QWidget>

#include "app/IQD_App.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"

namespace {

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

}  // namespace

void CQD_PageObjectToolHandler::Activate() {
    if (IQD_OFD_Document* document = ActiveOfd(m_app)) {
        document->RefreshPages();
        document->ClearAnnotSelection();
    }
}

void CQD_PageObjectToolHandler::Deactivate() {
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return;
    document->ClearPageObjectSelection();
    IQD_PageView* view = document->GetCurrentPageView();
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

bool CQD_PageObjectToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    const XK::CFX_RectF page = view->GetPageRect();
    if (point.x() < page.left || point.x() >= page.right() || point.y() < page.top || point.y() >= page.bottom())
        return false;
    if (QWidget* widget = view->GetDisplayView()) widget->update();
    return true;
}

bool CQD_PageObjectToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& /*point*/) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(1));
    return false;
}

void CQD_PageObjectToolHandler::SetObjectFilter(int filter) {
    if (filter >= 0 && filter <= 3) m_filter = filter;
}
