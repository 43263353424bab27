/*
 * Builds the texts of a desktop entry and a MIME package, writes them with the icon under one data
 * home, then runs the desktop tools that make them take effect. RegisterFileAssociation drives
 * this in a fixed order, because the tools read what was written before them. The first required
 * step that fails ends the run with its reason in error, and the files of earlier steps stay in
 * place. The services argument can replace both the data home and the tool runner.
 */
#include "app/FileAssociation.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include "app/SafeFileWriter.h"

namespace {

// The Exec value of a desktop entry: the program quoted when it holds
// anything but plain path characters, "%" doubled.
QString ExecProgram(const QString& path) {
    // A percent sign starts a field code in an Exec value, so a literal one doubles: /opt/50%/r
    // gives /opt/50%%/r.
    QString program = path;
    program.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Judged on the path as given. A percent sign is not in the plain set, so a path holding one
    // is quoted as well as doubled.
    bool plain = true;
    for (const QChar c : path)
        if (!(c.isLetterOrNumber() || QStringLiteral("/._-+").contains(c))) plain = false;
    if (plain) return program;
    QString quoted;
    for (const QChar c : program) {
        // These four stay special inside the quotes. With the doubling below, a$b ends up with two
        // backslashes before the dollar sign: one from here, one from the string escape.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The desktop entry's string escapes come on top: a backslash doubles.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Runs the tool without a shell; true when it is installed and ended with 0.
bool RunInstalled(const FileAssociationServices& services, const QString& tool, const QStringList& arguments) {
    // An injected runner takes over completely, including the search on PATH and the time limits
    // below.
    if (services.run) return services.run(tool, arguments);
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return false;
    QProcess process;
    process.start(program, arguments);
    // Blocks the calling thread, up to 5 s for the start and 30 s for the end. A tool still
    // running after that counts as failed, and the QProcess destructor kills it.
    if (!process.waitForStarted(5000) || !process.waitForFinished(30000)) return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The program's icon, each of its sizes as PNG under the user's hicolor
// icon theme, named as the desktop entry names it.
bool InstallIcon(const QString& home, QString& error) {
    QImageReader reader(QStringLiteral(":/res/app.ico"));
    int written = 0;
    // imageCount gives 0 when the format cannot tell, so one read is tried in any case.
    for (int frame = 0; frame < std::max(1, reader.imageCount()); ++frame) {
        // A failed jump to frame 0 is tolerated, since a new reader already stands at its first
        // image.
        if (!reader.jumpToImage(frame) && frame > 0) break;
        const QImage image = reader.read();
        // The theme folder takes the width for both sides, so only square frames fit: 48 pixels go
        // to icons/hicolor/48x48/apps. A skipped frame fails the run only when no other one was
        // written.
        if (image.isNull() || image.width() != image.height()) continue;
        const QString folder =
            QStringLiteral("%1/icons/hicolor/%2x%2/apps").arg(home).arg(image.width());
        QByteArray png;
        // The PNG is encoded in memory first, so a failed encoding leaves an icon already in the
        // folder untouched.
        QBuffer buffer(&png);
        if (!QDir().mkpath(folder) || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
            !WriteFileSafely(folder + QStringLiteral("/kelvane-reader.png"), png, TargetRule::kReplace, &error)) {
            if (error.isEmpty()) error = QStringLiteral("cannot write the icon into %1").arg(QDir::toNativeSeparators(folder));
            return false;
        }
        ++written;
    }
    if (written == 0) error = QStringLiteral("the program's icon cannot be read");
    return written > 0;
}

}  // namespace

QString FileAssociationDataHome(const FileAssociationServices& services) {
    if (!services.dataHome.isEmpty()) return services.dataHome;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored: "data" falls through to ~/.local/share.
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) return home;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QByteArray DesktopEntryText(const QString& programPath) {
    QString text = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Kelvane阅读器\n"
        "Exec=%1 %F\n"
        "MimeType=application/ofd;application/x-opg;application/pdf;\n"
        "Icon=kelvane-reader\n"
        "Terminal=false\n"
        "Categories=Office;Viewer;\n");
    // arg fills only %1: %F has no digit, so it stays for the desktop to replace with the files.
    return text.arg(ExecProgram(programPath)).toUtf8();
}

QByteArray MimePackageText() {
    // The type names must match those in the desktop entry's MimeType line and in the xdg-mime
    // call.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/ofd\">\n"
        "    <comment>OFD document</comment>\n"
        "    <glob pattern=\"*.ofd\"/>\n"
        "  </mime-type>\n"
        "  <mime-type type=\"application/x-opg\">\n"
        "    <comment>OPG document</comment>\n"
        "    <glob pattern=\"*.opg\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

bool RegisterFileAssociation(const QString& programPath, const FileAssociationServices& services,
                             QString& error) {
    const QString home = FileAssociationDataHome(services);
    const QString applications = home + QStringLiteral("/applications");
    const QString mimePackages = home + QStringLiteral("/mime/packages");
    if (!QDir().mkpath(applications) || !QDir().mkpath(mimePackages)) {
        error = QStringLiteral("cannot make the folders under %1").arg(QDir::toNativeSeparators(home));
        return false;
    }
    if (!WriteFileSafely(applications + QStringLiteral("/kelvane-reader.desktop"), DesktopEntryText(programPath),
                         TargetRule::kReplace, &error) ||
        !WriteFileSafely(mimePackages + QStringLiteral("/kelvane-reader.xml"), MimePackageText(),
                         TargetRule::kReplace, &error))
        return false;
    if (!InstallIcon(home, error)) return false;
    // The tool takes the mime folder, not its packages subfolder, and reads the XML file from
    // there, so that file must be written first.
    if (!RunInstalled(services, QStringLiteral("update-mime-database"), {home + QStringLiteral("/mime")})) {
        error = QStringLiteral("update-mime-database (package shared-mime-info) is missing or failed, so .ofd and "
                               ".opg files are not known as documents");
        return false;
    }
    // Only a cache of the entries: the desktop finds the entry without it.
    RunInstalled(services, QStringLiteral("update-desktop-database"), {applications});
    // The entry is given by its file name alone, which must stay the name written into the
    // applications folder above.
    if (!RunInstalled(services, QStringLiteral("xdg-mime"),
                      {QStringLiteral("default"), QStringLiteral("kelvane-reader.desktop"),
                       QStringLiteral("application/ofd"), QStringLiteral("application/x-opg")})) {
        error = QStringLiteral("xdg-mime (package xdg-utils) is missing or failed, so the reader is not the "
                               "default program for .ofd and .opg files");
        return false;
    }
    return true;
}
