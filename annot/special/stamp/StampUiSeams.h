// What the stamp module and its dialogs ask the user through, so that tests
// can answer: information messages, the yes/no question, the open-file
// dialog, the clock of import names and the modal run of a dialog; and the
// folders of the built-in stamps and of the user's library. GUI thread
// only.
#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

class IQD_App;
class QDialog;
class QWidget;

struct StampUiSeams {
    std::function<void(QWidget* parent, const QString& text)> message;
    // True for "是".
    std::function<bool(const QString& question)> ask;
    // The chosen file, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
        openFile;
    std::function<QDateTime()> now;
    // Runs the dialog modally; its result code.
    std::function<int(QDialog* dialog)> exec;

    static StampUiSeams Defaults(IQD_App* app);
};

struct StampFolders {
    // The program folder's "Stamps" (built-in, never deleted) and
    // "Stamps/PreSign", and the data folder's "Stamps" (the library).
    QString builtIn;
    QString preSign;
    QString library;

    static StampFolders Defaults();
};
