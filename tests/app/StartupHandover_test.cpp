// What the reader hands to others at start-up and from its command line:
// the updater, the print manager ("/p") and the desktop ("/register").
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/CQD_CommandLine.h"
#include "app/FileAssociation.h"
#include "app/IQD_PrintMgr.h"
#include "app/UpdateHandover.h"
#include "app/helpers/AppLog.h"
#include "tests/app/AppFakes.h"
#include "tests/app/AppTestSupport.h"

namespace {

TEST(UpdateHandover, VersionsCompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"2.2.0.10", "2.2.0.9", 1}, {"2.2.0.9", "2.2.0.10", -1}, {"2.2.0.9", "2.2.0.9", 0},
        {"2.2", "2.2.0.0", 0},      {"3", "2.99.99", 1},         {"2.2.1", "2.2.0.99", 1},
        {"", "0.0", 0},             {"1.x.2", "1.0.2", 0},
    };
    for (const Case& c : cases) {
        const int got = CompareVersions(c.a, c.b);
        // Only the sign is part of the contract, so any positive or negative result is reduced to
        // 1 or -1 before comparing.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(UpdateHandover, PackageCheckStartsTheUpdaterInItsMode) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString updater = UpdaterPath(dir.path());
    EXPECT_EQ(updater, dir.filePath("KelvaneReaderUpdaterPer"));
    const QString logPath = dir.filePath("log.txt");
    // The log settings must be on disk before SetupLog reads them, or the messages checked at the
    // end would not be written.
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("config.ini"), "[log]\nWriteLog=true\nOFD_General=true\n"));
    SetupLog(dir.filePath("config.ini"), logPath);

    struct Case {
        const char* name;
        const char* package;  // null: no package
        // The user's answer to the install question. It has no effect where the question is not
        // asked, as with an equal or older package.
        bool yes;
        bool exits;
        // The argument the updater is started with, or null when it must not be started.
        const char* mode;
        bool packageKept;
    };
    const Case cases[] = {
        {"newer, yes", "2.2.0.10", true, true, "/InstallUpdate", true},
        {"newer, no", "2.2.0.10", false, false, nullptr, true},
        {"equal", "2.2.0.9", true, false, "/CheckUpdate", false},
        {"older", "2.1.9.99", true, false, "/CheckUpdate", false},
        {"none", nullptr, true, false, "/CheckUpdate", false},
    };
    // The order matters: the second round removes the updater that the first one wrote and repeats
    // all the cases without it.
    for (const bool updaterThere : {true, false}) {
        if (updaterThere) {
            ASSERT_TRUE(apptest::WriteFile(updater, "#!/bin/sh\n"));
        } else {
            QFile::remove(updater);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (updaterThere ? "" : ", no updater"));
            const QString packagePath = dir.filePath("package.run");
            // Written again for every case, because the check deletes an equal or older package
            // and the next case would otherwise start without its file.
            ASSERT_TRUE(apptest::WriteFile(packagePath, "installer"));
            QStringList started;
            int asked = 0;
            UpdateServices services;
            services.appDir = dir.path();
            // Records the command line and reports success, so no process is started.
            services.start = [&](const QString& program, const QStringList& arguments) {
                started.append(program + " " + arguments.join(' '));
                return true;
            };
            services.findPackage = [&]() -> std::optional<UpdatePackage> {
                if (!c.package) return std::nullopt;
                return UpdatePackage{packagePath, c.package};
            };
            services.askInstall = [&] {
                ++asked;
                return c.yes;
            };
            // The reader may exit only when the updater really takes over. Without an updater it
            // carries on, even if a newer package is waiting.
            EXPECT_EQ(RunStartupUpdateCheck(services, "2.2.0.9"), c.exits && updaterThere);
            const QStringList want = c.mode && updaterThere ? QStringList{updater + " " + c.mode} : QStringList{};
            EXPECT_EQ(started, want);
            // Exactly one question for a newer package with the updater present, and none
            // otherwise, since without an updater there is nothing that could install it.
            EXPECT_EQ(asked, updaterThere && c.package && CompareVersions(c.package, "2.2.0.9") > 0 ? 1 : 0);
            if (c.package) {
                // The expectation does not depend on the updater: a stale package is removed even
                // when there is no updater to start.
                EXPECT_EQ(QFileInfo::exists(packagePath), c.packageKept);
            }
        }
    }
    // The log is shut down before it is read, so the file is complete by then.
    ShutdownLog();
    const QString log = QString::fromUtf8(apptest::ReadAll(logPath));
    EXPECT_TRUE(log.contains("---cur:2.2.0.9, updatepackage:2.2.0.10")) << log.toStdString();
    EXPECT_TRUE(log.contains("---cur:2.2.0.9, updatepackage:2.1.9.99")) << log.toStdString();
}

// Stands in for the print manager. Each quiet print is recorded together with the printer settings
// stored at that moment, so a test can tell that the options were written before the job was
// handed over and not after.
class RecordingPrintMgr : public IQD_PrintMgr {
public:
    // The settings are borrowed, not owned. They must outlive this object and be the same store
    // the command line writes to, or the recorded values would be empty.
    explicit RecordingPrintMgr(IQD_RegistryManager* settings) : m_settings(settings) {}
    void ShowPrintSettings() override {}
    bool PrintFileQuietly(const QString& path) override {
        // What the stored keys say when the manager is called.
        calls.append(path + " " + m_settings->Value("PrinterName", {}, "quietprinter").toString() + " " +
                     m_settings->Value("PrintCopiesPrintDuplex", {}, "quietprinter").toString());
        // An empty refusal means success, so a test makes the job fail just by setting the reason.
        return refusal.isEmpty();
    }
    QString QuietPrintError() override { return refusal; }
    QString refusal;  // the job fails with this reason when not empty
    void PrintCurrentDocumentWithOptions(bool, const QString&, bool, bool) override {}
    bool IsPrintDialogOpen() override { return false; }
    QStringList calls;

private:
    IQD_RegistryManager* m_settings;
};

struct Printed {
    int code;
    QString out, err;
};

// Runs one command line as a process start would, with the program name as argument zero. The
// CQD_CommandLine is new for each call, so only the services carry state from one run to the next.
Printed RunLine(const CommandLineServices& services, const QStringList& arguments) {
    Printed result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    CQD_CommandLine commandLine(services);
    result.code = commandLine.Process(QStringList{"KelvaneReaderPer"} + arguments, out, err);
    return result;
}

TEST(CommandLinePrint, OptionsGoToTheQuietPrinterKeysThenTheManager) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("a.ofd");
    ASSERT_TRUE(apptest::WriteFile(file, "PK"));
    apptest::MemoryRegistry settings;
    RecordingPrintMgr printMgr(&settings);
    CommandLineServices services;
    services.settings = &settings;
    services.printMgr = &printMgr;

    // All three options are accepted, but they end differently: the printer and the copies are
    // stored, while the layer leaves no key behind.
    Printed run = RunLine(services, {file, "/p", "printer=P", "copies=3", "layer=2"});
    EXPECT_EQ(run.code, kExitOk) << run.err.toStdString();
    EXPECT_EQ(printMgr.calls, QStringList{file + " P 3"});
    // The copies are kept under PrintCopiesPrintDuplex, which is where the recorded 3 comes from.
    // A key named PrintCopies must not appear.
    EXPECT_FALSE(settings.Contains("PrintCopies", "quietprinter"));
    EXPECT_FALSE(settings.Contains("layer", "quietprinter"));

    struct Case {
        const char* name;
        QStringList arguments;
        int code;
    };
    // The two codes separate a wrong command line from a job that cannot be done. Bad or unknown
    // options give kExitUsage, while a well-formed line whose file is missing or is a folder gives
    // kExitFailed.
    const Case cases[] = {
        {"copies no number", {file, "/p", "copies=x"}, kExitUsage},
        {"copies zero", {file, "/p", "copies=0"}, kExitUsage},
        {"unknown option", {file, "/p", "tray=2"}, kExitUsage},
        {"no name=value", {file, "/p", "P"}, kExitUsage},
        {"missing file", {dir.filePath("missing.ofd"), "/p", "printer=Q"}, kExitFailed},
        {"folder", {dir.path(), "/p"}, kExitFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunLine(services, c.arguments).code, c.code);
    }
    // Nothing reached the manager, and the keys of the first run stand.
    EXPECT_EQ(printMgr.calls.size(), 1);
    // The missing-file case asked for printer Q in a valid way, so finding P here shows that the
    // file is checked before any key is written.
    EXPECT_EQ(settings.Value("PrinterName", {}, "quietprinter").toString(), "P");

    // Without a print manager "/p" is not available, and the help says so.
    services.printMgr = nullptr;
    // The same kind of line that printed above is now refused as a usage error, because the
    // service behind it is absent.
    run = RunLine(services, {file, "/p", "printer=P"});
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_TRUE(run.err.contains("not available yet"));
    // The argument of HelpText says whether printing is available, so the note appears for false
    // only.
    EXPECT_TRUE(CQD_CommandLine::HelpText(false).contains("(not available yet)"));
    EXPECT_FALSE(CQD_CommandLine::HelpText(true).contains("(not available yet)"));
}

TEST(CommandLinePrint, AJobThatPrintedNothingExitsOneWithItsReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("a.pdf");
    ASSERT_TRUE(apptest::WriteFile(file, "%PDF"));
    apptest::MemoryRegistry settings;
    RecordingPrintMgr printMgr(&settings);
    // The file itself is acceptable, so the failure can only come from the manager. Its reason has
    // to reach the error stream while normal output stays empty.
    printMgr.refusal = "the document is protected";
    CommandLineServices services;
    services.settings = &settings;
    services.printMgr = &printMgr;
    const Printed run = RunLine(services, {file, "/p"});
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_TRUE(run.err.contains("not printed: the document is protected")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
}

TEST(CommandLineRegister, WritesTheDesktopEntryAndMimeTypesOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList tools;
    CommandLineServices services;
    // The data home lies in the temporary folder, so the test does not touch the desktop settings
    // of the user who runs it.
    services.association.dataHome = dir.filePath("data");
    QString failing;  // the tool that fails, none when empty
    // Tools are recorded, not run. As failing is captured by reference, changing it later makes
    // one tool fail without building the services again. While it is empty no program name equals
    // it, so every tool succeeds.
    services.association.run = [&](const QString& program, const QStringList& arguments) {
        tools.append(program + " " + arguments.join(' '));
        return program != failing;
    };
    services.programPath = "/opt/kelvane/KelvaneReaderPer";
    // Registering twice must leave the same result as once, with files overwritten rather than
    // added. The folder listings below would show a second copy.
    for (int run = 0; run < 2; ++run) {
        const Printed result = RunLine(services, {"/register"});
        ASSERT_EQ(result.code, kExitOk) << result.err.toStdString();
    }
    const QString desktop = QString::fromUtf8(apptest::ReadAll(dir.filePath("data/applications/kelvane-reader.desktop")));
    EXPECT_TRUE(desktop.contains("\nName=Kelvane阅读器\n"));
    EXPECT_TRUE(desktop.contains("\nExec=/opt/kelvane/KelvaneReaderPer %F\n"));
    EXPECT_TRUE(desktop.contains("\nMimeType=application/ofd;application/x-opg;application/pdf;\n"));
    EXPECT_TRUE(desktop.contains("\nIcon="));
    const QString mime = QString::fromUtf8(apptest::ReadAll(dir.filePath("data/mime/packages/kelvane-reader.xml")));
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/ofd\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.ofd\"/>"));
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-opg\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.opg\"/>"));
    // One copy of each, nothing else beside them.
    EXPECT_EQ(apptest::FileNames(dir.filePath("data/applications")), QStringList{"kelvane-reader.desktop"});
    EXPECT_EQ(apptest::FileNames(dir.filePath("data/mime/packages")), QStringList{"kelvane-reader.xml"});
    // Three tools for each of the two runs. The first three entries are then checked in order: the
    // MIME database, the desktop database, and last the default application.
    ASSERT_EQ(tools.size(), 6);
    EXPECT_EQ(tools[0], "update-mime-database " + dir.filePath("data/mime"));
    EXPECT_EQ(tools[1], "update-desktop-database " + dir.filePath("data/applications"));
    EXPECT_EQ(tools[2], "xdg-mime default kelvane-reader.desktop application/ofd application/x-opg");
    // The icon the entry names, in the user's icon theme at each size.
    for (const char* size : {"16x16", "32x32", "48x48"}) {
        const QImage icon(dir.filePath(QStringLiteral("data/icons/hicolor/%1/apps/kelvane-reader.png").arg(size)));
        EXPECT_FALSE(icon.isNull()) << size;
        // The folder's name doubles as the expected size, so the image in 16x16 has to be 16 by 16
        // pixels and not a larger one under the wrong folder.
        EXPECT_EQ(QString::number(icon.width()) + "x" + QString::number(icon.height()), size);
    }
    EXPECT_TRUE(desktop.contains("\nIcon=kelvane-reader\n"));

    // A step that cannot be done fails the run with a sentence that says
    // which and what is missing; the cache of the entries is optional.
    const struct {
        const char* tool;
        int code;
        const char* says;
    } steps[] = {{"xdg-mime", kExitFailed, "xdg-mime (package xdg-utils) is missing or failed"},
                 {"update-mime-database", kExitFailed, "update-mime-database (package shared-mime-info)"},
                 {"update-desktop-database", kExitOk, ""}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tool);
        failing = step.tool;
        const Printed result = RunLine(services, {"/register"});
        EXPECT_EQ(result.code, step.code);
        EXPECT_TRUE(result.err.contains(step.says)) << result.err.toStdString();
        // The success message has to appear exactly when the run succeeded, so a failed step
        // cannot also claim to have registered something.
        EXPECT_EQ(result.out.contains("registered "), step.code == kExitOk);
    }
    // All tools work again from here on, so the failure expected at the end can only come from the
    // data home.
    failing.clear();

    // A program path with blanks and a percent sign is quoted for Exec.
    EXPECT_TRUE(QString::fromUtf8(DesktopEntryText("/opt/my reader/100%/KelvaneReaderPer"))
                    .contains("\nExec=\"/opt/my reader/100%%/KelvaneReaderPer\" %F\n"));
    // "/register" takes nothing more; "-register" is left to the window run.
    EXPECT_EQ(RunLine(services, {"/register", "x"}).code, kExitUsage);
    // kNotHandled differs from a usage error: the command line leaves these arguments alone and
    // reports no fault in them.
    EXPECT_EQ(RunLine(services, {"-register"}).code, kNotHandled);
    EXPECT_EQ(RunLine(services, {"a.ofd", "/fromUpdaterInstall"}).code, kNotHandled);
    // A data home that cannot be made fails the run.
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("file"), "x"));
    // The parent is a regular file, so no folder can be created below it, whatever rights the user
    // running the test has.
    services.association.dataHome = dir.filePath("file/data");
    EXPECT_EQ(RunLine(services, {"/register"}).code, kExitFailed);
}

}  // namespace
