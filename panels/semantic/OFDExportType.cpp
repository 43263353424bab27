/*
 * Asks one question through two radio buttons and keeps the answer in m_translate. The buttons are
 * read when OK is clicked, not when they are toggled. After a cancel IsTranslate() therefore still
 * gives its earlier value, initially true, and the dialog's result code is what tells a cancel
 * from an OK.
 */
#include "panels/semantic/OFDExportType.h"

#include <tuple>

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/WidgetStyles.h"

OFDExportType::OFDExportType(IQD_App* app, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OFDExportType"));
    resize(298, 147);
    setWindowTitle(tr("导出类型"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    QMargins margins = layout->contentsMargins();
    margins.setBottom(0);
    layout->setContentsMargins(margins);
    auto* label = new QLabel(tr("请选择导出语义类型"), this);
    label->setObjectName(QStringLiteral("label"));
    m_source = new QRadioButton(tr("导出原语义标签"), this);
    m_source->setObjectName(QStringLiteral("radioButton_SrcST"));
    m_translated = new QRadioButton(tr("导出汉字语义标签"), this);
    m_translated->setObjectName(QStringLiteral("radioButton_TransST"));
    // Radio buttons with the same parent exclude each other by default, so no button group is
    // needed; moving one into another container would end that.
    m_translated->setChecked(true);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    QMargins buttonMargins = buttons->contentsMargins();
    buttonMargins.setRight(0);
    buttonMargins.setBottom(0);
    buttons->setContentsMargins(buttonMargins);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The list's type is deduced from its tuples, so both must have identical types: a slot with
    // another signature would not compile here.
    for (const auto& [name, text, slot] :
         {std::tuple{"toolButton_ok", tr("确定"), &OFDExportType::on_toolButton_ok_clicked},
          std::tuple{"toolButton_cancel", tr("取消"), &OFDExportType::on_toolButton_cancel_clicked}}) {
        auto* button = new QToolButton(bottom);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setMinimumSize(60, 24);
        buttons->addWidget(button);
        connect(button, &QToolButton::clicked, this, slot);
    }
    layout->addWidget(label);
    layout->addWidget(m_source);
    layout->addWidget(m_translated);
    layout->addWidget(bottom);
    ScaleWidgetForDpi(app, this);
}

void OFDExportType::on_toolButton_ok_clicked() {
    // Testing one button is enough, because exactly one of the pair is checked.
    m_translate = !m_source->isChecked();
    accept();
}

void OFDExportType::on_toolButton_cancel_clicked() { reject(); }
