// File association under the user's data home ($XDG_DATA_HOME, default
// ~/.local/share): a desktop entry "applications/kelvane-reader.desktop"
// that opens OFD, OPG and PDF files with the reader, and the MIME types
// "application/ofd" (*.ofd) and "application/x-opg" (*.opg) in
// "mime/packages/kelvane-reader.xml", and the program's icon
// "icons/hicolor/NxN/apps/kelvane-reader.png" in each of its sizes. The
// MIME database is then updated (update-mime-database), the desktop
// entries' cache when update-desktop-database is there, and the reader
// becomes the default for OFD and OPG files (xdg-mime; PDF is only
// offered). Nothing is written outside the user's data home.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

struct FileAssociationServices {
    // Runs a tool found on PATH with its arguments, without a shell; the
    // default waits for it. True when it ran and ended with 0 (false for a
    // tool that is not installed).
    std::function<bool(const QString& program, const QStringList& arguments)> run;
    QString dataHome;  // empty: $XDG_DATA_HOME or ~/.local/share
};

// The data home the files go under.
QString FileAssociationDataHome(const FileAssociationServices& services);

// The desktop entry's text for the program at programPath.
QByteArray DesktopEntryText(const QString& programPath);
// The MIME package's text.
QByteArray MimePackageText();

// Writes the files (each written beside, then renamed, so a second run
// leaves one copy) and runs the tools. False, with the reason in error as
// a sentence, when a file could not be written or update-mime-database or
// xdg-mime is missing or fails.
bool RegisterFileAssociation(const QString& programPath, const FileAssociationServices& services,
                             QString& error);
