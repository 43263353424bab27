/*
 * Makes the property dialog on first need and hands it the annotation to show. Queries, hiding and
 * the Forget calls test m_widget first, so they leave an unmade dialog unmade. A colour chooser
 * set early is kept and passed on when the dialog is built.
 */
#include "annot/CQD_AnnotPropertyMgr.h"

#include "annot/CQD_AnnotPropertyWidget.h"
#include "app/IQD_App.h"

CQD_AnnotPropertyMgr::~CQD_AnnotPropertyMgr() {
    // Only a dialog made without a parent is deleted here; otherwise the main window owns it. The
    // QPointer reads null once the dialog is gone, and deleting null does nothing.
    if (m_ownsWidget) delete m_widget.data();
}

CQD_AnnotPropertyWidget* CQD_AnnotPropertyMgr::GetWidget() {
    if (!m_widget) {
        QWidget* parent = m_app ? m_app->GetMainWindow() : nullptr;
        m_widget = new CQD_AnnotPropertyWidget(m_app, parent);
        m_ownsWidget = parent == nullptr;
        if (m_chooser) m_widget->SetColorChooser(m_chooser);
    }
    return m_widget;
}

void CQD_AnnotPropertyMgr::SetColorChooser(std::function<QColor(const QColor&, QWidget*)> chooser) {
    m_chooser = std::move(chooser);
    if (m_widget && m_chooser) m_widget->SetColorChooser(m_chooser);
}

void CQD_AnnotPropertyMgr::ShowAnnotProperties(IQD_Annot* annot) {
    if (!annot) {
        if (m_widget && m_widget->isVisible()) m_widget->ShowNoSelection();
        return;
    }
    CQD_AnnotPropertyWidget* widget = GetWidget();
    if (!widget->isVisible()) widget->show();
    widget->SetAnnot(annot);
}

void CQD_AnnotPropertyMgr::HideAnnotProperties() {
    if (m_widget && m_widget->isVisible()) m_widget->hide();
}

bool CQD_AnnotPropertyMgr::IsAnnotPropertiesVisible() { return m_widget && m_widget->isVisible(); }

void CQD_AnnotPropertyMgr::ForgetAnnot(IQD_Annot* annot) {
    if (m_widget && annot && m_widget->GetAnnot() == annot) m_widget->ShowNoSelection();
}

void CQD_AnnotPropertyMgr::ForgetDocument(IQD_Base_Document* document) {
    if (m_widget && document && m_widget->GetDocument() == document) m_widget->ShowNoSelection();
}
