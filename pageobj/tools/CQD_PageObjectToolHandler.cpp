#include "pageobj/tools/CQD_PageObjectToolHandler.h"

#include <vector>

#include <QPainter>
#include <QPen>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandler.h"
#include "docview/IQD_PageObjectHandlerMgr.h"

namespace {

IQD_OFD_Document* ActiveOfd(IQD_App* app) {
    return app ? dynamic_cast<IQD_OFD_Document*>(app->GetActiveDocument()) : nullptr;
}

IQD_PageObjectHandlerMgr* ObjectMgr(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider ? provider->GetPageObjectModule() : nullptr;
}

void Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

}  // namespace

void CQD_PageObjectToolHandler::Activate() {
    if (IQD_OFD_Document* document = ActiveOfd(m_app)) {
        document->RefreshPages();
        document->ClearAnnotSelection();
    }
}

void CQD_PageObjectToolHandler::Deactivate() {
    m_box.Cancel();
    m_boxView = nullptr;
    IQD_OFD_Document* document = ActiveOfd(m_app);
    if (!document) return;
    document->ClearPageObjectSelection();
    Repaint(document->GetCurrentPageView());
}

void CQD_PageObjectToolHandler::ForgetDocument(IQD_Base_Document* document) {
    if (!m_boxView || !document || m_boxView->GetDocument() == document) {
        m_box.Cancel();
        m_boxView = nullptr;
    }
}

bool CQD_PageObjectToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view || !m_box.Press(ToolPageOf(view), point)) return false;
    m_boxView = view;
    // The page's objects are wrapped on their first hit test; the box
    // selects among the wrappers.
    if (auto* page = dynamic_cast<IQD_OFD_PageView*>(view)) page->GetPageObjectAtPoint(point);
    if (auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument())) document->ClearPageObjectSelection();
    Repaint(view);
    return true;
}

bool CQD_PageObjectToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(1));
    if (m_box.IsActive()) {
        // The box stays on the page it started on.
        m_box.Move(point);
        Repaint(m_boxView);
    }
    return false;
}

bool CQD_PageObjectToolHandler::OnLButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) {
    IQD_PageView* view = m_boxView;
    m_boxView = nullptr;
    const std::optional<PageObjectBox> box = m_box.Release();
    if (!box || !view) {
        Repaint(view);
        return false;
    }
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument());
    IQD_PageObjectHandlerMgr* manager = ObjectMgr(m_app);
    if (!page || !document || !manager) return true;
    std::vector<IQD_PageObject*> objects;
    page->GetPageObjects(objects);
    IQD_PageObject* first = nullptr;
    for (IQD_PageObject* object : objects) {
        IQD_PageObjectHandler* handler = manager->GetHandler(object);
        if (!handler || !PageObjectBoxEngine::Encloses(box->pixels, handler->GetDeviceRect(view, object))) continue;
        document->AddSelectedPageObject(object);
        if (!first) first = object;
    }
    if (first) document->SetCurrentPageObject(first);
    Repaint(view);
    return true;
}

bool CQD_PageObjectToolHandler::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!painter || !m_box.IsActive() || view != m_boxView) return false;
    painter->save();
    painter->setPen(QPen(QColor(255, 0, 0), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_box.Box());
    painter->restore();
    return true;
}

void CQD_PageObjectToolHandler::SetObjectFilter(int filter) {
    if (filter >= 0 && filter <= 3) m_filter = filter;
}
