// The reader's command line: the verbs that run without a window.
//
//   KelvaneReaderPer FILE /e file=TARGET.txt          the text of FILE
//   KelvaneReaderPer FILE /e [dpi=N] [format=F] [dir=D] page images
//   KelvaneReaderPer FILE /e [dpi=N;format=F;dir=D]   the same, one item
//   KelvaneReaderPer FILE /a file=TARGET.ofd          a copy of FILE
//   KelvaneReaderPer FILE /p [printer=P] [copies=N] [layer=L]
//                                                     prints FILE silently
//   KelvaneReaderPer /register                        file association
//
// Without a verb the run is a window run (files to open, "-register",
// "/fromUpdaterInstall"): Process answers kNotHandled and the program goes
// on to its window.
//
// The arguments are taken as the program got them (UTF-8, already split by
// the shell). Exit codes: kExitOk when the verb succeeded, kExitFailed when
// it failed (missing file, unreadable package, a page not drawn, nothing
// written), kExitUsage for arguments that make no command (an unknown verb,
// a second verb, an empty or misplaced file=, an unclosed "[", a copies=
// that is no positive number) and for verbs not available ("/p" without a
// print manager); a usage error prints the help's lines for its verb.
//
// Runs on the main thread after the OFD library has started.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "app/FileAssociation.h"
#include "app/RenderPageToBitmap.h"

class IPageTextSource;
class IQD_OFD_ExportMgr;
class IQD_PrintMgr;
class IQD_RegistryManager;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// Process's answer for a run that is no command-line run.
inline constexpr int kNotHandled = -1;

// What the verbs work with; nothing is owned.
struct CommandLineServices {
    PageDrawer drawer = nullptr;             // null: the render engine
    IPageTextSource* textSource = nullptr;   // null: no text export
    // "/e" exports through it (the OFD provider's GetExportModule); null:
    // through a manager of the drawer and text source above.
    IQD_OFD_ExportMgr* exportMgr = nullptr;
    IQD_RegistryManager* settings = nullptr; // "/p" writes "quietprinter" here
    IQD_PrintMgr* printMgr = nullptr;        // null: no "/p"
    FileAssociationServices association;     // "/register"
    QString programPath;                     // empty: the running program
};

// The options of the page-image export and their defaults.
struct ImageExportOptions {
    int dpi = 300;
    QString format = QStringLiteral("png");
    QString dir;  // default: the source file's folder
};

// Reads the arguments after "/e" for the page-image form. Joined by blanks,
// a text wrapped in "[" and "]" is split at ";"; otherwise each argument is
// one item. Items are key=value: "dpi" (a positive decimal number), "format"
// and "dir" (a trailing double quote dropped); an empty value keeps the
// default, other keys are ignored. False, with the reason in error, for a
// dpi that is no positive number, a format that cannot be written, a "["
// without its "]" (or the other way round) and a file= item.
bool ParseImageExportOptions(const QStringList& items, const QString& source,
                             ImageExportOptions& options, QString& error);

class CQD_CommandLine {
public:
    explicit CQD_CommandLine(const CommandLineServices& services = {});

    // Whether the arguments (program first) hold "/register", "/a", "/e" or
    // "/p", which make the run a command-line run.
    static bool IsCommandLineRun(const QStringList& arguments);
    // Whether the arguments hold "/e".
    static bool IsExportRun(const QStringList& arguments);

    // The command-line help of the reader; "/p" is marked as not available
    // without a print manager.
    static QString HelpText(bool printAvailable = false);

    // Runs the verb of the arguments (program first); messages go to out and
    // err. Without a verb it answers kNotHandled, unless an argument is a
    // switch the reader does not know (a usage error). Running out of memory
    // fails the command (kExitFailed).
    int Process(const QStringList& arguments, QTextStream& out, QTextStream& err);

    // Registers the file association; silent prints nothing.
    int Register(bool silent, QTextStream& out, QTextStream& err);

private:
    int RunVerb(const QStringList& arguments, QTextStream& out, QTextStream& err);
    int ExportText(const QString& source, const QString& target, QTextStream& out,
                   QTextStream& err);
    int ExportImages(const QString& source, const QStringList& items, QTextStream& out,
                     QTextStream& err);
    int SaveCopy(const QString& source, const QStringList& items, QTextStream& out,
                 QTextStream& err);
    int PrintQuietly(const QString& source, const QStringList& items, QTextStream& out,
                     QTextStream& err);

    CommandLineServices m_services;
};
