/*
 * Creates the OFD display view, passing itself in, and then hands that view to the base class
 * set-up.
 */
#include "docview/CQD_OFD_ViewArea.h"

#include "docview/CQD_OFD_DisplayView.h"

CQD_OFD_ViewArea::CQD_OFD_ViewArea(IQD_App* app, QWidget* parent) : CQD_ViewArea(parent), m_app(app) {}

void CQD_OFD_ViewArea::SetUp(IQD_ChildFrame* frame, CQD_OFD_Document* document) {
    m_display = new CQD_OFD_DisplayView(m_app, document, this);
    CQD_ViewArea::SetUp(frame, m_display);
}
