// The parts the backstage pages share: the page title with its line, the
// tab buttons of the left column and the browse button. GUI thread only.
#pragma once

#include <QString>

class CQD_RibbonBackstageButton;
class QGridLayout;
class QToolButton;
class QWidget;

// The title (27 pt, normal weight) in row 0, column 1 of layout, with its
// separator line under it.
void AddBackstageTitle(QWidget* page, QGridLayout* layout, const QString& text);
// A tab button of 200 x 47, 12 pt, with a 32 x 32 icon beside its text,
// checkable, drawn as a flat tab.
CQD_RibbonBackstageButton* NewBackstageTab(QWidget* parent, const char* objectName, const QString& text,
                                           const QString& icon);
// "浏览": 60 x 60, the open icon (32 x 32) above its text.
QToolButton* NewBrowseButton(QWidget* parent);
