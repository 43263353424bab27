// The parts the backstage pages share: the page's frame (title with its
// line, the column of tab buttons, the content beside it), the tab
// buttons, and the recent-folder column with its browse button. GUI thread
// only.
#pragma once

#include <initializer_list>

#include <QString>

class CQD_RibbonBackstageButton;
class QAbstractButton;
class QListWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Lays page out as every backstage page is: object name objectName,
// window title "Form", 715 x 475 at first, 11 pt; a grid without spacing
// (margins 0, 0, 9, 0) with the title (27 pt, normal weight) and its
// separator line in row 0, and in row 1 a 40-pixel gap, the tab buttons
// stacked at the top, a 40-pixel gap and content, which takes the room
// that is left. The buttons and content become children of page.
void BuildBackstagePage(QWidget* page, const char* objectName, const QString& title,
                        std::initializer_list<QAbstractButton*> tabs, QWidget* content);

// A tab button of 200 x 47, 12 pt, with a 32 x 32 icon beside its text,
// checkable, drawn as a flat tab.
CQD_RibbonBackstageButton* NewBackstageTab(QWidget* parent, const char* objectName, const QString& text,
                                           const QString& icon);

// The recent folders as the Open and Save As pages show them, added to box
// on column: "最近打开的位置" with its line, the list ("listWidget_dirList",
// expanding, at least 30 high) and "浏览" (60 x 60, fixed, the open icon
// above its text). The texts are translated in context, the page's.
struct BackstageFolderColumn {
    QListWidget* list = nullptr;
    QToolButton* browse = nullptr;
};
BackstageFolderColumn AddRecentFolderColumn(QWidget* column, QVBoxLayout* box, const char* context);
