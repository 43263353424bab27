/*
 * Shows one column of recent folders with a browse button and hands the chosen folder to the main
 * frame's save. Both click handlers close the backstage before they start the save. They are
 * connected by object name at the end of the constructor, when the widgets exist.
 */
#include "dialogs/CQD_SaveAsBackstagePage.h"

#include <QCoreApplication>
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
    // The one tab only shows where the folders are; it has no action.
    CQD_RibbonBackstageButton* computer =
        NewBackstageTab(this, "toolButton_computer", Tr("计算机"), QStringLiteral(":/res/backstage/computer.png"));
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("widget"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    const BackstageFolderColumn folders = AddRecentFolderColumn(column, box, "CQD_SaveAsBackstagePage");
    m_folders = folders.list;
    m_browse = folders.browse;
    // The expanding spacer takes the spare height below the folder column. The layout owns it.
    box->addItem(new QSpacerItem(20, 128, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The column is passed directly as the page's content; with a single tab there is no stacked
    // widget to switch.
    BuildBackstagePage(this, "CQD_SaveAsBackstagePage", Tr("另存为"), {computer}, column);

    ReloadRecentLists();
    ApplyItemViewStyles({m_folders});
    QMetaObject::connectSlotsByName(this);
}

void CQD_SaveAsBackstagePage::ReloadRecentLists() { FillRecentFolderList(m_app, m_folders); }

void CQD_SaveAsBackstagePage::on_listWidget_dirList_itemClicked(QListWidgetItem* item) {
    if (!item) return;
    // Taken from the item before the backstage closes, so the save does not rely on the list
    // keeping that item.
    const QString folder = item->text();
    CloseBackstage(m_app);
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr) frame->SaveDocumentAs(folder);
}

void CQD_SaveAsBackstagePage::on_toolButton_browser_clicked() {
    CloseBackstage(m_app);
    // The empty string stands for "no folder chosen"; the folder list passes its item's text
    // instead.
    if (IQD_MainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr) frame->SaveDocumentAs(QString());
}
