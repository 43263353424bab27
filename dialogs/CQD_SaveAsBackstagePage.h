// The backstage's Save As page: the recent folders (the Open page's list)
// and a browse button. A click on a folder saves the active document under
// a new name through the save dialog started in that folder; "浏览" starts
// it in the document's own folder. Each closes the backstage first; the
// save, its dialog and its messages are the main window's. The list is
// read again every time the backstage shows. GUI thread only; the main
// window makes one and the backstage owns it.
#pragma once

#include "app/ui/CQD_RibbonBackstageWidgets.h"

class IQD_App;
class QListWidget;
class QListWidgetItem;
class QToolButton;

class CQD_SaveAsBackstagePage : public CQD_RibbonBackstagePage {
    Q_OBJECT
public:
    CQD_SaveAsBackstagePage(IQD_App* app, QWidget* parent = nullptr);

    void ReloadRecentLists() override;

    QListWidget* FolderList() const { return m_folders; }
    QToolButton* BrowseButton() const { return m_browse; }

private slots:
    void on_listWidget_dirList_itemClicked(QListWidgetItem* item);
    void on_toolButton_browser_clicked();

private:
    IQD_App* m_app;
    QListWidget* m_folders = nullptr;
    QToolButton* m_browse = nullptr;
};
