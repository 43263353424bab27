// The recent lists as the backstage's Open and Save As pages show them:
// the files of "RecentUse"/"RecentFileList" and the folders of
// "RecentUse"/"RecentDir", in stored order, as stored (no test of
// existence). The pages never write the lists; the main window keeps
// them. GUI thread only.
#pragma once

#include <QString>

class IQD_App;
class QListWidget;
class QWidget;

// The height of the folder list for count folders in a main window of that
// height: 160 for none, else min(30 x count, height - 250). A value of 0 or
// less leaves the list as it is.
int RecentFolderListHeight(int count, int mainWindowHeight);

// The shared look of both lists' items (selected and hovered rows).
inline const QString kBackstageListStyle = QStringLiteral(
    "QListWidget::item:selected{border:none;background-color:rgb(175,218,202)}"
    "QListWidget::item:hover{border:none;background-color:rgb(218,240,232)}");

// Fills list with the recent files (one item of 333 x 40 per path).
void FillRecentFileList(IQD_App* app, QListWidget* list);
// Fills list with the recent folders (333 x 30 each) and gives it the
// height RecentFolderListHeight answers for the main window.
void FillRecentFolderList(IQD_App* app, QListWidget* list);

// Closes the backstage view, before a page opens or saves.
void CloseBackstage(IQD_App* app);
