// The backstage's Open page: the tab "最近的文档" lists the recent files,
// the tab "计算机" the recent folders with a browse button. A click on a
// file opens it, on a folder runs the open dialog there, on "浏览" runs it
// in the latest folder; each closes the backstage first. The lists are
// read again every time the backstage shows (ReloadRecentLists); a recent
// file that no longer opens is reported and dropped by the main window.
// GUI thread only; the main window makes one and the backstage owns it.
#pragma once

#include <QList>

#include "app/ui/CQD_RibbonBackstageWidgets.h"

class IQD_App;
class QAction;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;

class CQD_OpenBackstagePage : public CQD_RibbonBackstagePage {
    Q_OBJECT
public:
    CQD_OpenBackstagePage(IQD_App* app, QWidget* parent = nullptr);

    void ReloadRecentLists() override;

    QListWidget* FileList() const { return m_files; }
    QListWidget* FolderList() const { return m_folders; }
    QToolButton* BrowseButton() const { return m_browse; }
    QStackedWidget* Pages() const { return m_pages; }

private slots:
    void on_listWidget_history_itemClicked(QListWidgetItem* item);
    void on_listWidget_dirList_itemClicked(QListWidgetItem* item);
    void on_toolButton_browser_clicked();
    void UpdatePage(QAction* action);

private:
    IQD_App* m_app;
    QStackedWidget* m_pages = nullptr;
    QListWidget* m_files = nullptr;
    QListWidget* m_folders = nullptr;
    QToolButton* m_browse = nullptr;
    QList<QAction*> m_tabs;  // in button order: recent documents, computer
};
