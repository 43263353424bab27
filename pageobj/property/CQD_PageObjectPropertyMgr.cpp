#include "pageobj/property/CQD_PageObjectPropertyMgr.h"

#include "app/IQD_App.h"
#include "app/helpers/AppLog.h"
#include "pageobj/property/CQD_PageObjectPropertyWidget.h"

namespace {

const QString kLogCategory = QStringLiteral("OFD_General");

}  // namespace

CQD_PageObjectPropertyMgr::CQD_PageObjectPropertyMgr(IQD_App* app) : m_app(app) {}

CQD_PageObjectPropertyMgr::~CQD_PageObjectPropertyMgr() { delete m_widget.data(); }

CQD_PageObjectPropertyWidget* CQD_PageObjectPropertyMgr::GetWidget() {
    if (!m_widget) m_widget = new CQD_PageObjectPropertyWidget(m_app, m_app ? m_app->GetMainWindow() : nullptr);
    return m_widget.data();
}

void CQD_PageObjectPropertyMgr::OpenPageObjectPropertyWidget(std::vector<IQD_PageObject*> objects) {
    WriteLog("CQD_PageObjectPropertyMgr::OpenPageObjectPropertyWidget-start", kLogCategory);
    CQD_PageObjectPropertyWidget* widget = GetWidget();
    if (widget->isVisible() && objects.empty()) {
        WriteLog("CQD_PageObjectPropertyMgr::OpenPageObjectPropertyWidget-no pageobject", kLogCategory);
        widget->ShowNoSelection();
        return;
    }
    if (!widget->isVisible()) widget->show();
    widget->SetPageObjects(objects);
    WriteLog("CQD_PageObjectPropertyMgr::OpenPageObjectPropertyWidget-end", kLogCategory);
}

void CQD_PageObjectPropertyMgr::HidePropertyWidget() {
    if (m_widget && m_widget->isVisible()) m_widget->hide();
}

bool CQD_PageObjectPropertyMgr::IsPropertyWidgetVisible() { return m_widget && m_widget->isVisible(); }
