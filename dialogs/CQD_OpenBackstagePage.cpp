/*
 * Builds two tabs over a stacked widget and passes the user's choice on to the main frame. Tab
 * actions and stacked pages are added in the same order, so an action's index in m_tabs is also
 * the index of its page. The click handlers read the item's text, close the backstage and only
 * then call the frame. The list and browse slots are connected by object name, so those names are
 * part of the wiring.
 */
#include "dialogs/CQD_OpenBackstagePage.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/WidgetStyles.h"
#include "dialogs/BackstagePageParts.h"
#include "dialogs/BackstageRecentLists.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CQD_OpenBackstagePage", text); }

}  // namespace

CQD_OpenBackstagePage::CQD_OpenBackstagePage(IQD_App* app, QWidget* parent)
    : CQD_RibbonBackstagePage(parent), m_app(app) {
    CQD_RibbonBackstageButton* history =
        NewBackstageTab(this, "toolButton_history", Tr("最近的文档"), QStringLiteral(":/res/backstage/history.png"));
    CQD_RibbonBackstageButton* computer =
        NewBackstageTab(this, "toolButton_computer", Tr("计算机"), QStringLiteral(":/res/backstage/computer.png"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("stackedWidget"));

    auto* historyPage = new QWidget(m_pages);
    historyPage->setObjectName(QStringLiteral("history"));
    auto* historyBox = new QVBoxLayout(historyPage);
    historyBox->setContentsMargins(0, 0, 0, 0);
    historyBox->setSpacing(0);
    auto* historyLabel = new QLabel(Tr("最近使用的文档："), historyPage);
    historyLabel->setObjectName(QStringLiteral("label_3"));
    historyLabel->setMinimumHeight(15);
    historyBox->addWidget(historyLabel);
    auto* historyLine = new CQD_RibbonBackstageSeparator(historyPage);
    historyLine->setObjectName(QStringLiteral("frame_3"));
    historyBox->addWidget(historyLine);
    m_files = new QListWidget(historyPage);
    // This name is half of the connection to on_listWidget_history_itemClicked; changing it alone
    // leaves clicks on the list without effect.
    m_files->setObjectName(QStringLiteral("listWidget_history"));
    historyBox->addWidget(m_files);
    m_pages->addWidget(historyPage);

    auto* computerPage = new QWidget(m_pages);
    computerPage->setObjectName(QStringLiteral("computer"));
    auto* computerBox = new QVBoxLayout(computerPage);
    computerBox->setContentsMargins(0, 0, 0, 0);
    // The column's list and browse button come from a shared helper. The slots for them below work
    // only while the helper's object names match the slot names.
    const BackstageFolderColumn folders = AddRecentFolderColumn(computerPage, computerBox, "CQD_OpenBackstagePage");
    m_folders = folders.list;
    m_browse = folders.browse;
    computerBox->addStretch(1);
    m_pages->addWidget(computerPage);

    BuildBackstagePage(this, "CQD_OpenBackstagePage", Tr("打开"), {history, computer}, m_pages);

    m_files->setStyleSheet(kBackstageListStyle);
    m_folders->setStyleSheet(kBackstageListStyle);
    ReloadRecentLists();

    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (QToolButton* button : {static_cast<QToolButton*>(history), static_cast<QToolButton*>(computer)}) {
        // setDefaultAction makes the button take its text and icon from the action, so the action
        // is first made from the button's own; otherwise the tab would lose its label.
        QAction* action = group->addAction(button->icon(), button->text());
        action->setCheckable(true);
        button->setDefaultAction(action);
        m_tabs.append(action);
    }
    // setChecked does not emit triggered, so UpdatePage is not run by it and the page is selected
    // by hand on the next line.
    m_tabs.front()->setChecked(true);
    m_pages->setCurrentIndex(0);
    connect(group, &QActionGroup::triggered, this, &CQD_OpenBackstagePage::UpdatePage);
    ApplyItemViewStyles({m_folders});
    // Comes last because it searches the children that exist at this moment; a widget created or
    // named later would stay unconnected.
    QMetaObject::connectSlotsByName(this);
}

// Refills both lists, whichever tab is showing.
void CQD_OpenBackstagePage::ReloadRecentLists() {
    FillRecentFileList(m_app, m_files);
    FillRecentFolderList(m_app, m_folders);
}

void CQD_OpenBackstagePage::UpdatePage(QAction* action) {
    const qsizetype index = m_tabs.indexOf(action);
    // An action that is not a tab gives -1 and leaves the current page as it is.
    if (index >= 0) m_pages->setCurrentIndex(static_cast<int>(index));
}

void CQD_OpenBackstagePage::on_listWidget_history_itemClicked(QListWidgetItem* item) {
    if (!item) return;
    // Copied before the backstage closes, so the open below does not depend on the item still
    // existing.
    const QString path = item->text();
    CloseBackstage(m_app);
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr) frame->OpenDocument(path);
}

void CQD_OpenBackstagePage::on_listWidget_dirList_itemClicked(QListWidgetItem* item) {
    if (!item) return;
    const QString folder = item->text();
    CloseBackstage(m_app);
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr) frame->OpenDocumentWithDialogIn(folder);
}

void CQD_OpenBackstagePage::on_toolButton_browser_clicked() {
    CloseBackstage(m_app);
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr) frame->OpenDocumentWithDialog();
}
