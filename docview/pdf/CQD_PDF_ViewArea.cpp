/*
 * Makes the display view before the shared set-up runs, so GetDisplayView already answers during
 * it.
 */
#include "docview/pdf/CQD_PDF_ViewArea.h"

#include "docview/pdf/CQD_PDF_DisplayView.h"

CQD_PDF_ViewArea::CQD_PDF_ViewArea(IQD_App* app, QWidget* parent) : CQD_ViewArea(parent), m_app(app) {}

void CQD_PDF_ViewArea::SetUp(IQD_ChildFrame* frame, CQD_PDF_Document* document) {
    m_display = new CQD_PDF_DisplayView(m_app, document, this);
    CQD_ViewArea::SetUp(frame, m_display);
}
