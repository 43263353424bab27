/*
 * Loads a drawing tool's style and drops its gesture when the document goes.
 */
#include "annot/graphic/CQD_GraphicToolBase.h"

#include "annot/graphic/GraphicRoutines.h"
#include "docview/IQD_PageView.h"

CQD_GraphicToolBase::CQD_GraphicToolBase(IQD_App* app, QString subtype) : m_app(app), m_subtype(std::move(subtype)) {}

void CQD_GraphicToolBase::LoadStyle() { LoadAnnotToolStyle(m_app, m_subtype, m_style); }

// A null document matches whichever view is held. ResetGesture runs first, while m_view is still
// set.
void CQD_GraphicToolBase::ForgetDocument(IQD_Base_Document* document) {
    if (!m_view || (document && m_view->GetDocument() != document)) return;
    ResetGesture();
    m_view = nullptr;
}
