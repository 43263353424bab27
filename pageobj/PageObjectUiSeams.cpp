/*
 * Supplies the default ways to ask the user and chooses between them and the record the module
 * keeps. Callers get the record by value and run its functions themselves. The two file functions
 * capture the application pointer, so a record must not be used once the application is gone.
 */
#include "pageobj/PageObjectUiSeams.h"

#include <QColorDialog>
#include <QDialog>
#include <QStandardPaths>

#include "app/AppDialogs.h"
#include "pageobj/CQD_POO_Instance.h"

PageObjectUiSeams PageObjectUiSeams::Defaults(IQD_App* app) {
    PageObjectUiSeams seams;
    seams.message = [](QWidget* parent, const QString& text) { ShowMessageBox(parent, text, kIconInformation); };
    seams.openFile = [app](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        // The dialog also fills this out-parameter, for which the seam's signature has no room, so
        // it is dropped.
        QString selected;
        return ShowOpenFileDialog(app, parent, caption, folder, filter, &selected);
    };
    seams.saveFile = [app](QWidget* parent, const QString& caption, const QString& proposed,
                           const QStringList& suffixes) {
        return ShowSaveFileDialog(app, parent, caption, proposed, suffixes);
    };
    // A null dialog gives 0, the value of QDialog::Rejected, so callers that compare with Accepted
    // see a cancel.
    seams.exec = [](QDialog* dialog) { return dialog ? dialog->exec() : 0; };
    seams.chooseColor = [](const QColor& initial, QWidget* parent) {
        return QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
    };
    return seams;
}

PageObjectUiSeams PageObjectSeamsOf(IQD_App* app) {
    if (CQD_POO_Instance* module = FindPageObjectModule(app)) return module->Seams();
    return PageObjectUiSeams::Defaults(app);
}

QString PickerStartFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }
