#include "docview/pdf/CQD_PDF_HandToolHandler.h"

#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_SealTransition.h"
#include "docview/IQD_Base_Document.h"
#include "docview/pdf/CQD_PDF_PageView.h"

namespace {

CQD_PDF_PageView* PdfView(IQD_PageView* view) { return dynamic_cast<CQD_PDF_PageView*>(view); }

}  // namespace

const XK::PdfAnnotInfo* CQD_PDF_HandToolHandler::SignatureFieldAt(IQD_PageView* view, const QPoint& point) {
    CQD_PDF_PageView* page = PdfView(view);
    CQD_PDF_AnnotList* list = page ? page->GetAnnotList() : nullptr;
    if (!list) return nullptr;
    for (const XK::PdfAnnotInfo& annot : list->GetAnnots()) {
        if (annot.fieldType != "Sig") continue;
        if (page->PageRectToDevice(annot.rect).contains(point)) return &annot;
    }
    return nullptr;
}

void CQD_PDF_HandToolHandler::SetCursor(IQD_PageView* view, Qt::CursorShape shape) {
    if (QWidget* widget = view ? view->GetDisplayView() : nullptr) widget->setCursor(shape);
}

bool CQD_PDF_HandToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    m_press = point;
    m_last = point;
    m_dragging = true;
    SetCursor(view, Qt::ClosedHandCursor);
    return true;
}

bool CQD_PDF_HandToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    CQD_PDF_PageView* page = PdfView(view);
    if (!page) return false;
    if (m_dragging) {
        SetCursor(view, Qt::ClosedHandCursor);
        if (point != m_last) page->DragScroll(point, m_last);
        m_last = point;
        return true;
    }
    const XK::PdfAnnotInfo* field = SignatureFieldAt(page, point);
    if (field && field->hasValue) {
        SetCursor(view, Qt::PointingHandCursor);
        return true;
    }
    SetCursor(view, Qt::OpenHandCursor);
    return false;
}

bool CQD_PDF_HandToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    if (point == m_press) {
        if (IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr) document->RefreshPages();
    }
    SetCursor(view, Qt::OpenHandCursor);
    m_dragging = false;
    return true;
}

bool CQD_PDF_HandToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    const XK::PdfAnnotInfo* field = SignatureFieldAt(view, point);
    if (!field) return false;
    if (IQD_SealTransition* seal = m_app ? m_app->GetSealTransition() : nullptr) {
        seal->ShowSignatureContextMenu(view, point, const_cast<XK::PdfAnnotInfo*>(field));
    }
    return true;
}
