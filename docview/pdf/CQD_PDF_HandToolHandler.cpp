/*
 * Turns pointer events on a PDF page into scrolling, cursor shapes and the signature menu. Drags
 * are tracked by the inherited DragTo and EndDrag, while SignatureFieldAt looks a point up in the
 * page's annotation list. A view of another class gets neither scrolling nor fields.
 */
#include "docview/pdf/CQD_PDF_HandToolHandler.h"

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

void CQD_PDF_HandToolHandler::DragScroll(IQD_PageView* view, const QPoint& newPoint, const QPoint& lastPoint) {
    if (CQD_PDF_PageView* page = PdfView(view)) page->DragScroll(newPoint, lastPoint);
}

bool CQD_PDF_HandToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    CQD_PDF_PageView* page = PdfView(view);
    if (!page) return false;
    // A running drag returns here, so the cursor changes below do not apply to it.
    if (DragTo(view, point)) return true;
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
    if (EndDrag(view, point)) {
        // For a PDF document RefreshPages clears the selections as well as repainting.
        if (IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr) document->RefreshPages();
    }
    return true;
}

bool CQD_PDF_HandToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    const XK::PdfAnnotInfo* field = SignatureFieldAt(view, point);
    if (!field) return false;
    // Unsigned fields get here too, as hasValue is not tested. The entry dies with the page's
    // annotation list, so its pointer must not be kept past a reload.
    if (IQD_SealTransition* seal = m_app ? m_app->GetSealTransition() : nullptr) {
        seal->ShowSignatureContextMenu(view, point, const_cast<XK::PdfAnnotInfo*>(field));
    }
    return true;
}
