// What the page-object module and its tools ask the user through, so that
// tests can answer: the information box, the open and save dialogs, the
// modal run of a dialog and the colour chooser of the property dialog. The
// defaults are the application's message box, its non-native file dialogs
// and Qt's colour dialog without the native one. The module keeps one record
// (CQD_POO_Instance::Seams); a tool without the module uses the defaults.
// GUI thread only.
#pragma once

#include <functional>

#include <QColor>
#include <QString>
#include <QStringList>

class IQD_App;
class QDialog;
class QWidget;

struct PageObjectUiSeams {
    // An information box with one OK button.
    std::function<void(QWidget* parent, const QString& text)> message;
    // The chosen existing file, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
        openFile;
    // The chosen file to write (ShowSaveFileDialog), empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                          const QStringList& suffixes)>
        saveFile;
    // Runs the dialog modally; its result code.
    std::function<int(QDialog* dialog)> exec;
    // The chosen colour, starting from initial; invalid when cancelled.
    std::function<QColor(const QColor& initial, QWidget* parent)> chooseColor;

    static PageObjectUiSeams Defaults(IQD_App* app);
};

// The module's seams, or the defaults without the module.
PageObjectUiSeams PageObjectSeamsOf(IQD_App* app);

// The user's desktop folder, where the pickers start.
QString PickerStartFolder();
