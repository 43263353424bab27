// The application's message box and file dialogs. The dialogs are Qt's own
// widgets (never the platform's native ones), so they look the same
// everywhere and tests can drive them. Each runs modally and returns what
// the user chose. When the reader runs embedded, the desktop (no parent)
// is the dialogs' parent. GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IQD_App;
class QWidget;

// The button values of the message box (those of QMessageBox's standard
// buttons).
inline constexpr int kMessageBoxOk = 0x00000400;
inline constexpr int kMessageBoxYes = 0x00004000;
inline constexpr int kMessageBoxNo = 0x00010000;
inline constexpr int kMessageBoxCancel = 0x00400000;

// Icons of ShowMessageBox.
enum MessageBoxIcon { kIconNone = 0, kIconInformation = 1, kIconWarning = 2, kIconQuestion = 3, kIconCritical = 4 };

// A modal message box titled "Kelvane阅读器" with the application's window
// icon; one button per pair of texts and values (buttons without both are
// left out), or one OK button tr("确定") (value kMessageBoxOk) when there
// are none. The Cancel button has the reject role, so closing the box
// answers Cancel; a box closed without any button answers Cancel too. The
// value of the button pressed.
int ShowMessageBox(QWidget* parent, const QString& text, int icon, const QStringList& buttonTexts = {},
                   const QList<int>& buttonValues = {});
// A question box with the buttons tr("是") and tr("否"); true for yes.
bool AskYesNo(QWidget* parent, const QString& question);
// The question before an existing output is overwritten, "本地存在此文件，
// 是否进行覆盖？" (the exports and the batch conversion ask it): false only
// when something is at path and the answer is "否" (or the box was closed).
bool ConfirmOverwrite(const QString& path);

// The open dialog for one existing file (empty when cancelled). filter is
// a Qt filter text ("a (*.x);;b (*.y)"); selectedFilter, when given,
// selects an entry first and receives the one in use at the end.
QString ShowOpenFileDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& folder,
                           const QString& filter, QString* selectedFilter = nullptr);
// The same for several files, in the order chosen (empty when cancelled).
QStringList ShowOpenFilesDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter, QString* selectedFilter = nullptr);
// A folder (empty when cancelled).
QString ShowFolderDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& folder);
// The save dialog: one filter "%1 文档(*.%2)" per suffix (upper-case
// suffix, suffix), the first selected; proposed is a path or a folder.
// "." and the selected filter's suffix are appended when the chosen name
// does not end in it. Empty when cancelled.
QString ShowSaveFileDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& proposed,
                           const QStringList& suffixes);
