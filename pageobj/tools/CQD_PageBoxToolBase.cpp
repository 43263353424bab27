/*
 * Turns a left-button drag into a page box for a derived tool. The press arms the engine and
 * stores its view in m_view, moves feed the engine, and the release puts the result in m_box
 * before calling OnBoxDragged. m_view stays set after the release, because IsDragView compares
 * against it once the hook has returned.
 */
#include "pageobj/tools/CQD_PageBoxToolBase.h"

#include <QPainter>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/helpers/DocumentPermissions.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"

CQD_PageBoxToolBase::CQD_PageBoxToolBase(IQD_App* app, const Rules& rules)
    : m_app(app), m_rules(rules), m_engine(rules.minDistance) {}

CQD_PageBoxToolBase::~CQD_PageBoxToolBase() = default;

IQD_OFD_Document* CQD_PageBoxToolBase::OfdOf(IQD_PageView* view) {
    return view ? dynamic_cast<IQD_OFD_Document*>(view->GetDocument()) : nullptr;
}

void CQD_PageBoxToolBase::Repaint(IQD_PageView* view) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->update();
}

IQD_OFD_Document* CQD_PageBoxToolBase::ActiveOfd() const {
    return m_app ? dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()) : nullptr;
}

void CQD_PageBoxToolBase::Activate() {
    m_engine.Cancel();
    m_view = nullptr;
    IQD_OFD_Document* document = ActiveOfd();
    if (!document) return;
    document->RefreshPages();
    document->ClearAnnotSelection();
    OnActivated(document);
}

void CQD_PageBoxToolBase::Deactivate() {
    m_engine.Cancel();
    IQD_OFD_Document* document = ActiveOfd();
    if (!document) return;
    document->ClearPageObjectSelection();
    Repaint(document->GetCurrentPageView());
}

void CQD_PageBoxToolBase::ForgetDocument(IQD_Base_Document* document) {
    // A drag on another document's page goes on undisturbed.
    if (m_view && m_view->GetDocument() == document) {
        m_engine.Cancel();
        m_view = nullptr;
    }
}

bool CQD_PageBoxToolBase::HasCapture() { return m_engine.IsActive(); }

bool CQD_PageBoxToolBase::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    IQD_OFD_Document* document = OfdOf(view);
    if (!document || !document->HasPermission(kPermissionEdit)) return false;
    // The selection and m_view change only after the engine has taken the press, so a refused
    // press leaves both as they were.
    if (!m_engine.Press(ToolPageOf(view), point)) return false;
    if (m_rules.pressClearsSelection) document->ClearPageObjectSelection();
    m_view = view;
    return true;
}

bool CQD_PageBoxToolBase::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(CreateCursorByType(2));
    if (!m_engine.IsActive()) return m_rules.takesIdleMoves;
    m_engine.Move(point);
    // Repaints the view the drag began on, which need not be the one under the pointer.
    Repaint(m_view);
    return true;
}

bool CQD_PageBoxToolBase::OnLButtonUp(IQD_PageView* /*view*/, const QPoint& /*point*/) {
    if (!m_engine.IsActive()) return false;
    const std::optional<PageBox> box = m_engine.Release();
    // A local copy is needed: ForgetDocument may null m_view while the hook runs.
    IQD_PageView* target = m_view;
    Repaint(target);
    if (!box || !target) return true;
    m_box = box->page;
    OnBoxDragged(target);
    // The view may be gone by now; IsDragView compares pointers without dereferencing, so it must
    // come before the repaint.
    if (IsDragView(target)) Repaint(target);
    return true;
}

bool CQD_PageBoxToolBase::Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* /*device*/) {
    if (!painter || view != m_view || !m_engine.IsActive()) return false;
    // By default a bare press shows nothing until the first move.
    if (!m_engine.IsMoved() && !m_rules.drawsBeforeMove) return false;
    painter->save();
    painter->setPen(BoxPen(view));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_engine.Box());
    painter->restore();
    return true;
}
