// The user-facing calls of the annotation module, replaceable so that tests
// can script them: the information box, the open and save dialogs of the
// exchange commands and the colour chooser of the property dialog. The
// defaults are the application's non-native dialogs and Qt's colour
// dialog without the native one. GUI thread only.
#pragma once

#include <functional>

#include <QColor>
#include <QString>
#include <QStringList>

class IQD_App;
class QWidget;

struct AnnotUiSeams {
    // An information box without parent and one OK button.
    std::function<void(const QString& text)> message;
    // The chosen file, empty when cancelled.
    std::function<QString(const QString& caption, const QString& folder, const QString& filter)> openFile;
    std::function<QString(const QString& caption, const QString& proposed, const QStringList& suffixes)> saveFile;
    // The chosen colour; invalid when cancelled.
    std::function<QColor(const QColor& initial, QWidget* parent)> chooseColor;
    // Whether a file can be made in the folder.
    std::function<bool(const QString& folder)> dirWritable;

    static AnnotUiSeams Defaults(IQD_App* app);
};
