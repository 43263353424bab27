#include "dialogs/CQD_SaveAsBackstagePage.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/WidgetStyles.h"
#include "dialogs/BackstagePageParts.h"
#include "dialogs/BackstageRecentLists.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_SaveAsBackstagePage", text); }

}  // namespace

CQD_SaveAsBackstagePage::CQD_SaveAsBackstagePage(IQD_App* app, QWidget* parent)
    : CQD_RibbonBackstagePage(parent), m_app(app) {
    setObjectName(QStringLiteral("CQD_SaveAsBackstagePage"));
    setWindowTitle(QStringLiteral("Form"));
    resize(715, 475);
    QFont pageFont = font();
    pageFont.setPointSize(11);
    setFont(pageFont);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 9, 0);
    AddBackstageTitle(this, grid, Tr("另存为"));
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    auto* tabs = new QVBoxLayout;
    // The one tab only shows where the folders are; it has no action.
    tabs->addWidget(NewBackstageTab(this, "toolButton_computer", Tr("计算机"),
                                    QStringLiteral(":/res/backstage/computer.png")));
    tabs->addStretch(1);
    grid->addLayout(tabs, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("widget"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Tr("最近打开的位置"), column);
    label->setObjectName(QStringLiteral("label_2"));
    box->addWidget(label);
    auto* line = new CQD_RibbonBackstageSeparator(column);
    line->setObjectName(QStringLiteral("frame_2"));
    box->addWidget(line);
    m_folders = new QListWidget(column);
    m_folders->setObjectName(QStringLiteral("listWidget_dirList"));
    m_folders->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_folders->setMinimumHeight(30);
    box->addWidget(m_folders);
    m_browse = NewBrowseButton(column);
    m_browse->setText(Tr("浏览"));
    m_browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->addWidget(m_browse);
    box->addItem(new QSpacerItem(20, 128, QSizePolicy::Minimum, QSizePolicy::Expanding));
    grid->addWidget(column, 1, 3);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(1, 1);

    ReloadRecentLists();
    ApplyItemViewStyles({m_folders});
    QMetaObject::connectSlotsByName(this);
}

void CQD_SaveAsBackstagePage::ReloadRecentLists() { FillRecentFolderList(m_app, m_folders); }

void CQD_SaveAsBackstagePage::on_listWidget_dirList_itemClicked(QListWidgetItem* item) {
    if (!item) return;
    const QString folder = item->text();
    CloseBackstage(m_app);
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr) frame->SaveDocumentAs(folder);
}

void CQD_SaveAsBackstagePage::on_toolButton_browser_clicked() {
    CloseBackstage(m_app);
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr) frame->SaveDocumentAs(QString());
}
