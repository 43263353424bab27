/*
 * Creates the dialog as a child of the dock before the constructor body sets title, scaled width
 * and frame style, and ends by making it the dock's content, so the dock owns it.
 */
#include "docview/find/CQD_FindDockWidget.h"

#include "app/IQD_App.h"
#include "app/WidgetStyles.h"
#include "docview/find/CQD_AdvFindDialog.h"

CQD_FindDockWidget::CQD_FindDockWidget(IQD_App* app, QWidget* parent)
    : QDockWidget(parent), m_app(app), m_dialog(new CQD_AdvFindDialog(app, this)) {
    setWindowTitle(tr("高级查找"));
    setObjectName(QStringLiteral("CQD_FindDockWidget"));
    setFixedWidth(static_cast<int>(230 * GetDpiScale()));
    setAllowedAreas(Qt::RightDockWidgetArea);
    setStyleSheet(QStringLiteral("QDockWidget > QWidget{border: 1px solid #CCCCCC;}"));
    if (m_app && m_app->IsEmbedded()) setFeatures(QDockWidget::DockWidgetClosable);
    setWidget(m_dialog);
}
