/*
 * Runs the reader's verbs without a window and turns the outcome into an exit code. Process guards
 * RunVerb, which finds the single verb, checks what surrounds it and hands the source file and the
 * remaining items to one method per verb. Usage errors print the help for the verb concerned, or
 * the whole help when no verb was recognised. Results go to out and messages to err, so a caller
 * can read the written path from out alone. Arguments without a verb give kNotHandled, which
 * leaves them to the window.
 */
#include "app/CQD_CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/helpers/AppLog.h"
#include "app/BitmapWriter.h"
#include "app/CQD_OFD_ExportMgr.h"
#include "app/ExportNaming.h"
#include "app/IQD_PrintMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/PackageCopy.h"
#include "app/SafeFileWriter.h"

namespace {

const QString kVerbExport = QStringLiteral("/e");
const QString kVerbCopy = QStringLiteral("/a");
const QString kVerbPrint = QStringLiteral("/p");
const QString kVerbRegister = QStringLiteral("/register");
// Matched with case and only at the start of an item, whereas the other option names are
// lower-cased before they are compared.
const QString kFileKey = QStringLiteral("file=");
// Switches of a window run, which Process leaves to the program.
const QString kSwitchRegisterSilently = QStringLiteral("-register");
const QString kSwitchFromUpdater = QStringLiteral("/fromUpdaterInstall");
const QString kQuietPrinter = QStringLiteral("quietprinter");

bool IsVerb(const QString& argument) {
    return argument == kVerbExport || argument == kVerbCopy || argument == kVerbPrint ||
           argument == kVerbRegister;
}

// A PDF file: "%PDF-" in its first kilobyte, where readers look for it.
// Only a regular file is read, opened without blocking, so that a FIFO or
// a device named as the source never holds the run.
bool IsPdfFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    QByteArray head(1024, '\0');
    ssize_t got = -1;
    // The type is taken from the open descriptor, not from the path, so the file that was checked
    // is the file that is read. For anything but a regular file got stays -1 and the answer is
    // false.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = ::read(fd, head.data(), static_cast<size_t>(head.size()));
    ::close(fd);
    // Only the bytes actually read are searched. The marker must lie wholly within the first 1024
    // bytes, so it can start at offset 1019 at the latest.
    return got > 0 && head.left(static_cast<qsizetype>(got)).contains("%PDF-");
}

// The value of a leading "file=" item; empty when there is none.
QString FileTarget(const QStringList& items) {
    // A bare file= also gives an empty result, so a caller that must tell it from a missing item
    // has to test the prefix itself, as RunVerb does.
    if (items.isEmpty() || !items.front().startsWith(kFileKey)) return {};
    return items.front().mid(kFileKey.size());
}

void PrintNotes(const ExportReport& report, QTextStream& err) {
    for (const QString& note : report.notes) err << "KelvaneReaderPer: " << note << Qt::endl;
}

}  // namespace

// Fills options from separate items or from one bracketed list. Everything starts at its default,
// names without a meaning here are skipped, and a repeated name takes its last value. On false,
// error holds the text for the user and options may be partly filled.
bool ParseImageExportOptions(const QStringList& items, const QString& source,
                             ImageExportOptions& options, QString& error) {
    options = ImageExportOptions{};
    options.dir = QFileInfo(source).absolutePath();

    // A shell splits a bracketed list at its spaces, so the items are joined again before the
    // brackets are looked at. The two arguments "[dpi=150;" and "format=bmp]" become "[dpi=150;
    // format=bmp]", which is cut at the semicolon into dpi=150 and, once trimmed, format=bmp.
    const QString joined = items.join(QLatin1Char(' ')).trimmed();
    QStringList parts = items;
    const bool opens = joined.startsWith(QLatin1Char('['));
    const bool closes = joined.endsWith(QLatin1Char(']'));
    if (opens != closes || (opens && joined.size() < 2)) {
        error = opens ? QStringLiteral("the [ of the options is not closed")
                      : QStringLiteral("the ] of the options has no [");
        return false;
    }
    if (opens) parts = joined.mid(1, joined.size() - 2).split(QLatin1Char(';'));

    for (const QString& part : parts) {
        const QString item = part.trimmed();
        // RunVerb looks for file= only at the start of the first item, so one that arrives here
        // came later or inside brackets. It is refused rather than skipped like an unknown name,
        // which would write images where text was asked for.
        if (item.startsWith(kFileKey)) {
            error = QStringLiteral("file= comes right after /e, and then without page image options");
            return false;
        }
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // Skips items without an equals sign and items with nothing before it, such as "fast" or
        // "=5".
        if (equals <= 0) continue;
        const QString key = item.left(equals).trimmed().toLower();
        QString value = item.mid(equals + 1).trimmed();
        if (key == QLatin1String("dpi")) {
            // An empty value, as in "dpi=", keeps the default instead of being an error; format=
            // and dir= do the same.
            if (value.isEmpty()) continue;
            bool ok = false;
            const int dpi = value.toInt(&ok, 10);  // QString::toInt ignores the locale
            // The whole value must be a number: "300dpi" fails the conversion, and "0" converts
            // but is refused for not being positive.
            if (!ok || dpi <= 0) {
                error = QStringLiteral("dpi=%1 is not a positive whole number").arg(value);
                return false;
            }
            options.dpi = dpi;
        } else if (key == QLatin1String("format")) {
            if (value.isEmpty()) continue;
            if (!ImageFileFormatFromSuffix(value)) {
                error = QStringLiteral("format=%1 is none of png, bmp, jpg, gif, tiff").arg(value);
                return false;
            }
            // Kept as the user typed it; the test above only establishes that the suffix is known.
            options.format = value;
        } else if (key == QLatin1String("dir")) {
            // A folder quoted on a Windows command line as "C:\out\" arrives
            // with the closing quote still attached.
            if (value.endsWith(QLatin1Char('"'))) value.chop(1);
            if (value.startsWith(QLatin1Char('"'))) value.remove(0, 1);
            if (!value.isEmpty()) options.dir = value;
        }
    }
    return true;
}

CQD_CommandLine::CQD_CommandLine(const CommandLineServices& services) : m_services(services) {}

bool CQD_CommandLine::IsExportRun(const QStringList& arguments) {
    // Index 0 is the program itself, so the search starts after it.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments[i] == kVerbExport) return true;
    return false;
}

bool CQD_CommandLine::IsCommandLineRun(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (IsVerb(arguments[i])) return true;
    return false;
}

namespace {

// The help, one entry per verb form; HelpText joins them in this order.
struct HelpEntry {
    const char* verb;
    const char* lines;
};
// An entry may hold the marker %1, which HelpFor replaces with the note on whether printing is
// available. A verb may have several entries, as /e has, and its usage text then shows them all.
constexpr HelpEntry kHelpEntries[] = {
    {"/e",
     "  KelvaneReaderPer [Sourcefile.ofd] /e dpi=300 format=[png|bmp|jpg|gif|tiff] dir=[dirpath]\n"
     "      writes every page as an image Page_1.png, Page_2.png, ... into dirpath\n"
     "      (defaults: 300 dpi, png, the folder of the source file); the options\n"
     "      may also be given as one item: [dpi=300;format=png;dir=dirpath]\n"},
    {"/e",
     "  KelvaneReaderPer [Sourcefile.ofd] /e file=[target.txt]\n"
     "      writes the text of every page into target.txt (an existing file is\n"
     "      kept and the text goes to a copy name beside it)\n"},
    {"/a",
     "  KelvaneReaderPer [Sourcefile.ofd] /a file=[target.ofd]\n"
     "      saves a copy of the document as target.ofd\n"},
    {"/p",
     "  KelvaneReaderPer [Sourcefile.ofd] /p printer=[name] copies=[n] layer=[n]\n"
     "      prints without a dialog with the stored print settings%1\n"},
    {"/register",
     "  KelvaneReaderPer /register\n"
     "      registers the reader for .ofd, .opg and .pdf files of this user\n"},
};
constexpr const char* kHelpExitCodes = "Exit codes: 0 done, 1 failed, 2 usage error or verb not available.\n";

// The help's lines for one verb; the whole help for an empty verb.
QString HelpFor(const QString& verb, bool printAvailable) {
    QString text = QStringLiteral("Usage:\n");
    for (const HelpEntry& entry : kHelpEntries) {
        if (!verb.isEmpty() && verb != QLatin1String(entry.verb)) continue;
        QString lines = QString::fromUtf8(entry.lines);
        // arg is called only on entries that hold the marker, because Qt prints a warning when
        // there is nothing to replace.
        if (lines.contains(QLatin1String("%1")))
            lines = lines.arg(printAvailable ? QString() : QStringLiteral(" (not available yet)"));
        text += lines;
    }
    return text + QLatin1String(kHelpExitCodes);
}

// Returns the exit code so that callers can report and leave in one statement. printAvailable
// affects only the /p lines of the help, so calls about another verb can leave it out.
int Usage(const QString& verb, const QString& message, QTextStream& err, bool printAvailable = false) {
    err << "KelvaneReaderPer: " << message << Qt::endl << Qt::endl << HelpFor(verb, printAvailable);
    err.flush();
    return kExitUsage;
}

// An argument written as a switch ("/name" or "-name", letters and digits),
// which a file name given to the reader never is unless such a file exists.
bool LooksLikeSwitch(const QString& argument) {
    // A path such as /home/a.ofd is no switch, because its second slash and its dot are neither
    // letters nor digits. "--help" is none either, on account of its second dash.
    if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-')))
        return false;
    for (qsizetype i = 1; i < argument.size(); ++i)
        if (!argument[i].isLetterOrNumber()) return false;
    // A short absolute path such as /data has the form of a switch, so an existing file or folder
    // of that name is taken as a path.
    return !QFileInfo::exists(argument);
}

}  // namespace

QString CQD_CommandLine::HelpText(bool printAvailable) { return HelpFor(QString(), printAvailable); }

int CQD_CommandLine::Process(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // No input may abort the process: running out of memory fails the
    // command instead.
    try {
        return RunVerb(arguments, out, err);
    } catch (const std::bad_alloc&) {
        err << "KelvaneReaderPer: the command ran out of memory and was stopped" << Qt::endl;
        return kExitFailed;
    }
}

// The checks run from general to specific: an unknown switch, a missing verb, a second verb, then
// the rules of the verb itself. Nothing is exported, copied, printed or registered until they have
// passed.
int CQD_CommandLine::RunVerb(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    qsizetype verbIndex = -1;
    // The loop ends at the first verb, so only arguments before it are tested as switches; those
    // after it are left to the verb's own parser.
    for (qsizetype i = 1; i < arguments.size() && verbIndex < 0; ++i) {
        if (IsVerb(arguments[i])) {
            verbIndex = i;
        } else if (arguments[i] == kSwitchRegisterSilently || arguments[i] == kSwitchFromUpdater) {
            // Both have the form of a switch and would otherwise be answered with a usage error,
            // although a window run accepts them.
            continue;
        } else if (LooksLikeSwitch(arguments[i])) {
            return Usage(QString(), QStringLiteral("%1 is not a verb of the reader").arg(arguments[i]), err,
                         m_services.printMgr != nullptr);
        }
    }
    // No verb: the files are for the window.
    if (verbIndex < 0) return kNotHandled;
    const QString verb = arguments[verbIndex];
    WriteLog(QStringLiteral("CQD_CommandLine::Process-verb %1").arg(verb), QStringLiteral("OFD_General"));
    // Any later argument that equals a verb is refused, so a.ofd /e /p runs neither of the two.
    for (qsizetype i = verbIndex + 1; i < arguments.size(); ++i)
        if (IsVerb(arguments[i]))
            return Usage(verb, QStringLiteral("one verb at a time: %1 after %2").arg(arguments[i], verb), err);
    if (verb == kVerbRegister) {
        // Exactly the program and the verb. The count also refuses a file placed before /register.
        if (arguments.size() != 2)
            return Usage(verb, QStringLiteral("/register takes no further arguments"), err);
        return Register(false, out, err);
    }
    // PrintQuietly uses the print manager without testing it, so this check has to come first.
    if (verb == kVerbPrint && !m_services.printMgr)
        return Usage(verb, QStringLiteral("%1 is not available yet").arg(verb), err);
    // The layout is program, source, verb, items, which puts the verb at index 2. No source gives
    // index 1 and two sources give index 3; both are refused, and the fixed indexes used below
    // rely on that.
    if (verbIndex != 2)
        return Usage(verb, QStringLiteral("%1 needs the source file before it").arg(verb), err);

    const QString source = arguments[1];
    const QStringList items = arguments.mid(3);
    // /p skips this test and leaves the kind of file to the print manager.
    if (verb != kVerbPrint && IsPdfFile(source)) {
        err << "KelvaneReaderPer: " << QDir::toNativeSeparators(source)
            << " is a PDF document; the verbs /e and /a read OFD documents only" << Qt::endl;
        return kExitFailed;
    }
    if (verb == kVerbCopy) return SaveCopy(source, items, out, err);
    if (verb == kVerbPrint) return PrintQuietly(source, items, out, err);
    // The first item alone decides between text and page images. A bare file= is a usage error
    // rather than a reason to export images.
    if (!items.isEmpty() && items.front().startsWith(kFileKey)) {
        const QString target = FileTarget(items);
        if (target.isEmpty()) return Usage(verb, QStringLiteral("file= needs the target file"), err);
        return ExportText(source, target, out, err);
    }
    return ExportImages(source, items, out, err);
}

int CQD_CommandLine::ExportText(const QString& source, const QString& target, QTextStream& out,
                                QTextStream& err) {
    // An export manager from the services is enough by itself; the text source is needed only by
    // the local manager made below.
    if (!m_services.exportMgr && !m_services.textSource)
        return Usage(kVerbExport, QStringLiteral("text export is not available yet"), err);
    QString path = target;
    if (PathIsTaken(path)) {
        // Whatever is there (a file, a link, a node) is kept; the text goes
        // to its copy name.
        const QFileInfo info(path);
        // The copy name keeps the target's folder and base name but takes the suffix of the text
        // format. For a.b.txt the base name is a.b, since only the last suffix is cut off.
        path = MakeUniqueName(info.absolutePath() + QLatin1Char('/'), info.completeBaseName(),
                              FormatSuffix(kExportText));
    }
    // The local manager is a fallback and lives until the method returns, so the reference below
    // stays valid whichever manager it names.
    CQD_OFD_ExportMgr own(m_services.drawer, m_services.textSource);
    IQD_OFD_ExportMgr& manager = m_services.exportMgr ? *m_services.exportMgr : own;
    ExportReport report;
    const bool ok = manager.ExportFileText(source, path, &report);
    // Notes are printed before the result is judged, because a successful run can have some too.
    PrintNotes(report, err);
    if (!ok) return kExitFailed;
    // Prints the path really written, which differs from the requested one when a copy name was
    // used.
    out << QDir::toNativeSeparators(path) << Qt::endl;
    return kExitOk;
}

int CQD_CommandLine::ExportImages(const QString& source, const QStringList& items, QTextStream& out,
                                  QTextStream& err) {
    ImageExportOptions options;
    QString error;
    if (!ParseImageExportOptions(items, source, options, error)) return Usage(kVerbExport, error, err);
    CQD_OFD_ExportMgr own(m_services.drawer, m_services.textSource);
    IQD_OFD_ExportMgr& manager = m_services.exportMgr ? *m_services.exportMgr : own;
    ExportReport report;
    const bool ok =
        manager.ExportFilePageImages(source, options.dir, options.format, options.dpi, &report);
    PrintNotes(report, err);
    // Skipped pages make the export incomplete: the caller must see it.
    if (!ok || report.pagesSkipped > 0 || report.pagesIncomplete > 0) return kExitFailed;
    out << report.pagesWritten << " page image(s) written to " << QDir::toNativeSeparators(options.dir)
        << Qt::endl;
    return kExitOk;
}

int CQD_CommandLine::SaveCopy(const QString& source, const QStringList& items, QTextStream& out,
                              QTextStream& err) {
    const QString target = FileTarget(items);
    // FileTarget reads only the first item, so the count is what catches extra ones. An unquoted
    // target with a space arrives as two items and is refused here.
    if (target.isEmpty() || items.size() != 1)
        return Usage(kVerbCopy, QStringLiteral("/a needs file=[target.ofd] and nothing else"), err);
    QString error;
    if (!SavePackageCopy(source, target, error)) {
        err << "KelvaneReaderPer: " << error << Qt::endl;
        return kExitFailed;
    }
    out << QDir::toNativeSeparators(target) << Qt::endl;
    return kExitOk;
}

// Options are all parsed before any setting is written, so an error in a later item leaves the
// stored settings as they were.
int CQD_CommandLine::PrintQuietly(const QString& source, const QStringList& items, QTextStream& out,
                                  QTextStream& err) {
    QString printer;
    int copies = 0;  // 0: not given
    bool printerGiven = false;
    for (const QString& item : items) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // Without an equals sign the position is -1 and left returns the whole item; the test
        // below then rejects it, as it does an item that starts with the sign.
        const QString key = item.left(equals).trimmed().toLower();
        const QString value = equals < 0 ? QString() : item.mid(equals + 1).trimmed();
        if (equals <= 0)
            return Usage(kVerbPrint, QStringLiteral("%1 is no name=value option").arg(item), err, true);
        if (key == QLatin1String("printer")) {
            printer = value;
            // Tells printer= with an empty name, which is stored, from no printer item at all,
            // which leaves the stored printer alone.
            printerGiven = true;
        } else if (key == QLatin1String("copies")) {
            bool ok = false;
            copies = value.toInt(&ok, 10);
            if (!ok || copies <= 0)
                return Usage(kVerbPrint, QStringLiteral("copies=%1 is not a positive whole number").arg(value),
                             err, true);
        } else if (key == QLatin1String("layer")) {
            // No stored print setting takes a layer.
            WriteLog(QStringLiteral("CQD_CommandLine::PrintQuietly-layer ignored %1").arg(value),
                     QStringLiteral("OFD_General"));
        } else {
            return Usage(kVerbPrint, QStringLiteral("%1 is no option of /p").arg(key), err, true);
        }
    }
    // False for a missing path and for a folder. It is tested before the settings are touched, so
    // a mistyped source changes nothing.
    if (!QFileInfo(source).isFile()) {
        err << "KelvaneReaderPer: " << QDir::toNativeSeparators(source) << " is no file to print" << Qt::endl;
        return kExitFailed;
    }
    // PrintFileQuietly takes only the path, so the options reach the job through the settings and
    // must be stored before the call.
    if (m_services.settings) {
        if (printerGiven) m_services.settings->SetValue(QStringLiteral("PrinterName"), printer, kQuietPrinter);
        // The key that silent printing reads its copies from.
        if (copies > 0) m_services.settings->SetValue(QStringLiteral("PrintCopiesPrintDuplex"), copies, kQuietPrinter);
    }
    // The print manager applies what a window open refuses (protection,
    // the print permission, the copies the document allows).
    if (!m_services.printMgr->PrintFileQuietly(source)) {
        QString why = m_services.printMgr->QuietPrintError();
        // The print manager may give no reason; the message then still ends with a readable one.
        if (why.isEmpty()) why = QStringLiteral("the job failed");
        err << "KelvaneReaderPer: " << QDir::toNativeSeparators(source) << " was not printed: " << why << Qt::endl;
        return kExitFailed;
    }
    out << QDir::toNativeSeparators(source) << Qt::endl;
    return kExitOk;
}

// With silent set nothing is printed and the exit code alone tells the outcome; the verb /register
// passes false.
int CQD_CommandLine::Register(bool silent, QTextStream& out, QTextStream& err) {
    // A path from the services takes precedence, so another program than the running one can be
    // registered.
    const QString program =
        m_services.programPath.isEmpty() ? QCoreApplication::applicationFilePath() : m_services.programPath;
    QString error;
    if (!RegisterFileAssociation(program, m_services.association, error)) {
        if (!silent) err << "KelvaneReaderPer: the reader was not registered: " << error << Qt::endl;
        return kExitFailed;
    }
    if (!silent)
        out << "registered " << QDir::toNativeSeparators(program) << " under "
            << QDir::toNativeSeparators(FileAssociationDataHome(m_services.association)) << Qt::endl;
    return kExitOk;
}
