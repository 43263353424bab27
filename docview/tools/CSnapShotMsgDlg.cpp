/*
 * Builds a small modal note with a label, a check box and a confirm button, and stores the choice
 * not to show it again. The constructor creates and names the widgets, then connects the button by
 * name. The snapshot tool reads the stored setting before it opens the note.
 */
#include "docview/tools/CSnapShotMsgDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/IQD_App.h"
#include "app/IQD_RegistryManager.h"

CSnapShotMsgDlg::CSnapShotMsgDlg(IQD_App* app, QWidget* parent) : QDialog(parent), m_app(app) {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("CSnapShotMsgDlg"));
    resize(291, 133);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    vertical->addWidget(m_label);
    m_noShow = new QCheckBox(this);
    m_noShow->setObjectName(QStringLiteral("checkBox_NoShow"));
    vertical->addWidget(m_noShow);
    auto* horizontal = new QHBoxLayout();
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    // The expanding spacer takes up the free width and pushes the button to the right.
    horizontal->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("toolButton"));
    horizontal->addWidget(m_button);
    vertical->addLayout(horizontal);

    setWindowTitle(tr("截图"));
    m_label->setText(tr("已截图到剪切板"));
    m_noShow->setText(tr("不再提示"));
    m_button->setText(tr("确定"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Finds on_toolButton_clicked through the object name "toolButton", so it must run after the
    // button is named; renaming either one breaks the connection.
    QMetaObject::connectSlotsByName(this);
}

void CSnapShotMsgDlg::on_toolButton_clicked() {
    // The tick is saved only on this button; closing the dialog another way discards it.
    if (m_noShow->isChecked() && m_app)
        m_app->GetRegistryManager()->SetValue(QStringLiteral("bShowSnapShotMsg"), false,
                                              QStringLiteral("prefersetting"));
    accept();
}
