/*
 * Builds its widgets by hand, lists the folder once during construction, and turns the row that is
 * current at OK into a full path. Rows hold bare file names, and m_folder is joined to them again
 * when OK is clicked. m_path stays empty on OK without a current row too, so an accepted dialog
 * alone does not prove that a file was chosen.
 */
#include "panels/semantic/CSelectTemplate.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/WidgetStyles.h"

namespace {

QToolButton* DialogButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setMinimumSize(60, 24);
    return button;
}

}  // namespace

CSelectTemplate::CSelectTemplate(IQD_App* app, const QString& folder, QWidget* parent)
    : QDialog(parent), m_app(app), m_folder(folder) {
    setObjectName(QStringLiteral("CSelectTemplate"));
    resize(273, 241);
    setWindowTitle(tr("模板选择"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    QMargins margins = layout->contentsMargins();
    margins.setBottom(9);
    layout->setContentsMargins(margins);
    auto* label = new QLabel(tr("请选择要导入的语义模板"), this);
    label->setObjectName(QStringLiteral("label"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    QMargins buttonMargins = buttons->contentsMargins();
    buttonMargins.setRight(0);
    buttonMargins.setBottom(0);
    buttons->setContentsMargins(buttonMargins);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QToolButton* ok = DialogButton(bottom, "toolButton_ok", tr("确定"));
    QToolButton* cancel = DialogButton(bottom, "toolButton_cancel", tr("取消"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(bottom);
    // The slot names also fit the pattern of QMetaObject::connectSlotsByName; calling that here as
    // well would run each slot twice per click.
    connect(ok, &QToolButton::clicked, this, &CSelectTemplate::on_toolButton_ok_clicked);
    connect(cancel, &QToolButton::clicked, this, &CSelectTemplate::on_toolButton_cancel_clicked);

    // A missing folder leaves the list empty and the dialog still opens. Subfolders are not
    // listed, and QDir::Unsorted gives no promise about the order of the rows.
    const QDir dir(m_folder);
    if (dir.exists())
        for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
            m_list->addItem(name);
    ApplyItemViewStyles({m_list});
    ScaleWidgetForDpi(m_app, this);
}

void CSelectTemplate::on_toolButton_ok_clicked() {
    // filePath adds the separator where needed: folder "/t" and row "a.xml" give "/t/a.xml".
    if (QListWidgetItem* item = m_list->currentItem()) m_path = QDir(m_folder).filePath(item->text());
    accept();
}

void CSelectTemplate::on_toolButton_cancel_clicked() { reject(); }
