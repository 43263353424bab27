/*
 * Connects the hooks to the real message box, file dialog, clock and modal loop, and builds the
 * stamp folders from the program and data directories.
 */
#include "annot/special/stamp/StampUiSeams.h"

#include <QDialog>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/helpers/AppDirs.h"

// The lambdas keep the plain app pointer, so the app has to outlive the seams; a null app only
// costs the message box its fallback parent.
StampUiSeams StampUiSeams::Defaults(IQD_App* app) {
    StampUiSeams seams;
    seams.message = [app](QWidget* parent, const QString& text) {
        ShowMessageBox(parent ? parent : (app ? app->GetMainWindow() : nullptr), text, kIconInformation);
    };
    // Only the yes button counts as consent; any other result reads as no.
    seams.ask = [](const QString& question) {
        return ShowMessageBox(nullptr, question, kIconInformation, {QObject::tr("是"), QObject::tr("否")},
                              {kMessageBoxYes, kMessageBoxCancel}) == kMessageBoxYes;
    };
    seams.openFile = [app](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return ShowOpenFileDialog(app, parent, caption, folder, filter);
    };
    seams.now = [] { return QDateTime::currentDateTime(); };
    seams.exec = [](QDialog* dialog) { return dialog->exec(); };
    return seams;
}

StampFolders StampFolders::Defaults() {
    StampFolders folders;
    folders.builtIn = GetAppDir() + QStringLiteral("/Stamps");
    folders.preSign = GetAppDir() + QStringLiteral("/Stamps/PreSign");
    folders.library = GetDataDir() + QStringLiteral("/Stamps");
    return folders;
}
