/*
 * Builds a Qt dialog on the stack, runs it modally and turns the outcome into a plain value: a
 * button's number, a path, or an empty result when cancelled. The open dialogs share
 * RunOpenDialog, and the file and folder dialogs get their common settings from Prepare. The
 * yes/no and overwrite questions are ShowMessageBox with fixed buttons, so the rules for closing a
 * box are kept there.
 */
#include "app/AppDialogs.h"

#include <algorithm>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "app/IQD_App.h"
#include "app/SafeFileWriter.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("KelvaneReader", text); }

// The role decides where Qt places a button and which one Escape presses. A value outside the four
// gets a button too, and pressing it still returns that value.
QMessageBox::ButtonRole RoleOf(int value) {
    switch (value) {
    case kMessageBoxCancel: return QMessageBox::RejectRole;
    case kMessageBoxYes: return QMessageBox::YesRole;
    case kMessageBoxNo: return QMessageBox::NoRole;
    case kMessageBoxOk: return QMessageBox::AcceptRole;
    default: return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon IconOf(int icon) {
    switch (icon) {
    case kIconInformation: return QMessageBox::Information;
    case kIconWarning: return QMessageBox::Warning;
    case kIconQuestion: return QMessageBox::Question;
    case kIconCritical: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}

// With a null app the given parent is kept; it is dropped just for an app that reports itself
// embedded.
QWidget* DialogParent(IQD_App* app, QWidget* parent) { return app && app->IsEmbedded() ? nullptr : parent; }

// A Qt file dialog (not the platform's) with the common settings.
void Prepare(QFileDialog& dialog, QFileDialog::FileMode mode, const QString& filter, QString* selectedFilter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(mode);
    if (!filter.isEmpty()) dialog.setNameFilter(filter);
    // This follows setNameFilter because the name is looked up among the filters already set.
    if (selectedFilter && !selectedFilter->isEmpty()) dialog.selectNameFilter(*selectedFilter);
}

QStringList RunOpenDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& folder,
                          const QString& filter, QString* selectedFilter, QFileDialog::FileMode mode) {
    QFileDialog dialog(DialogParent(app, parent), caption, folder);
    Prepare(dialog, mode, filter, selectedFilter);
    if (dialog.exec() != QDialog::Accepted) return {};
    if (selectedFilter) *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

}  // namespace

bool AskYesNo(QWidget* parent, const QString& question) {
    // Closing the box yields No or Cancel, and as neither equals Yes, both count as a refusal.
    return ShowMessageBox(parent, question, kIconQuestion, {QObject::tr("是"), QObject::tr("否")},
                          {kMessageBoxYes, kMessageBoxNo}) == kMessageBoxYes;
}

bool ConfirmOverwrite(const QString& path) {
    if (!PathIsTaken(path)) return true;
    // The "否" button carries the Cancel value and so gets the reject role: Escape and the close
    // button answer the same as pressing it, and the file is kept.
    const int answer = ShowMessageBox(nullptr, Tr("本地存在此文件，是否进行覆盖？"), kIconInformation,
                                      {Tr("是"), Tr("否")}, {kMessageBoxYes, kMessageBoxCancel});
    return answer != kMessageBoxCancel;
}

int ShowMessageBox(QWidget* parent, const QString& text, int icon, const QStringList& buttonTexts,
                   const QList<int>& buttonValues) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Kelvane阅读器"));
    box.setWindowIcon(QApplication::windowIcon());
    box.setText(text);
    box.setIcon(IconOf(icon));
    // Buttons added by text have no standard value that exec() could return, so each is remembered
    // with its number and found again by pointer. The box owns the buttons, so the pointers hold
    // until it goes out of scope.
    QList<QPair<QAbstractButton*, int>> buttons;
    const qsizetype count = std::min(buttonTexts.size(), buttonValues.size());
    for (qsizetype i = 0; i < count; ++i)
        buttons.append({box.addButton(buttonTexts[i], RoleOf(buttonValues[i])), buttonValues[i]});
    if (buttons.isEmpty()) buttons.append({box.addButton(Tr("确定"), QMessageBox::AcceptRole), kMessageBoxOk});
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, value] : buttons)
        if (button == clicked) return value;
    return kMessageBoxCancel;
}

QString ShowOpenFileDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& folder,
                           const QString& filter, QString* selectedFilter) {
    // A cancelled dialog gives an empty list, for which value(0) is an empty string.
    return RunOpenDialog(app, parent, caption, folder, filter, selectedFilter, QFileDialog::ExistingFile).value(0);
}

QStringList ShowOpenFilesDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter, QString* selectedFilter) {
    return RunOpenDialog(app, parent, caption, folder, filter, selectedFilter, QFileDialog::ExistingFiles);
}

QString ShowFolderDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& folder) {
    QFileDialog dialog(DialogParent(app, parent), caption, folder);
    Prepare(dialog, QFileDialog::Directory, QString(), nullptr);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
}

QString ShowSaveFileDialog(IQD_App* app, QWidget* parent, const QString& caption, const QString& proposed,
                           const QStringList& suffixes) {
    QStringList filters;
    for (const QString& suffix : suffixes) filters.append(QStringLiteral("%1 文档(*.%2)").arg(suffix.toUpper(), suffix));
    QFileDialog dialog(DialogParent(app, parent), caption);
    Prepare(dialog, QFileDialog::AnyFile, QString(), nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    const QFileInfo proposal(proposed);
    // An empty path is no directory for QFileInfo, so it is tested separately; it then leaves the
    // start folder to Qt.
    if (proposed.isEmpty() || proposal.isDir()) {
        dialog.setDirectory(proposed);
    } else {
        dialog.setDirectory(proposal.absolutePath());
        dialog.selectFile(proposal.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return QString();
    QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty()) return QString();
    // Filters and suffixes run in parallel, so the filter's index picks the suffix. With "ofd" and
    // "pdf" and the second filter in use, "a.PDF" stays as it is and "a.ofd" becomes "a.ofd.pdf".
    // An unknown filter falls back to the first suffix, and an empty suffix list adds nothing.
    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    const QString suffix = suffixes.value(index < 0 ? 0 : index);
    if (!suffix.isEmpty() && !path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + suffix;
    return path;
}
