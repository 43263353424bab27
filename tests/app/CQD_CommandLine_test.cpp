/*
 * Runs the reader's command line in-process against small packages, broken files and corpus
 * documents, then checks the exit code, the printed text and the files on disk. The tests go
 * through the fixture's Run, which feeds an argument list to CQD_CommandLine with a stand-alone
 * drawer and text source, so an outcome can be forced without a real rendering or extraction
 * failure. The early tests fix the argument syntax and exit codes, the middle ones what happens to
 * existing or special targets and on a full disk, and the last ones compare real documents. Tests
 * that need root or the corpus skip when these are absent. Shared process state, such as the
 * working folder and the write limit, is put back before the results are judged.
 */
#include "app/CQD_CommandLine.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include <QImageReader>
#include <QTemporaryDir>

#include "app/ExportRendering.h"
#include "app/OfdPageTextSource.h"
#include "app/SafeFileWriter.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Samples.h"

namespace {

using apptest::FileNames;
using apptest::TestPage;

// Two pages of 50 x 30 mm: 591 x 354 pixels at 300 dpi, 295 x 177 at 150,
// 189 x 113 at 96.
const std::vector<TestPage> kTwoSmallPages = {TestPage{"0 0 50 30"}, TestPage{"0 0 50 30"}};

// Draws every page, but says the second was not drawn whole.
bool SecondPageIncompleteDrawer(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job) {
    // The page index counts from 0, so index 1 is the page reported as "page 2". The problem
    // pointer may be null and is tested first. The result is that of FillPageDrawer, so a page can
    // count as drawn and still carry a problem; the command must then look at both.
    if (job.pageIndex == 1 && job.problem) *job.problem = "the work budget ran out";
    return apptest::FillPageDrawer(bitmap, job);
}

// GoogleTest builds a new fixture for each test, so the temporary folder, the page texts and the
// captured output start fresh and no test sees files left by another.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps GoogleTest from running the test body, which would otherwise
        // write its files to a path built from an invalid folder.
        ASSERT_TRUE(m_dir.isValid());
        // The keys are page indexes from 0. The text exports take their text from this map and not
        // from the package, so the expected output is known even though the test pages are given
        // only a size.
        m_texts.texts = {{0, L"第一页"}, {1, L"second"}};
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Runs the program's command line with these arguments after the program
    // name; the exit code, with what was printed kept in m_out and m_err.
    int Run(const QStringList& arguments, PageDrawer drawer = &apptest::FillPageDrawer,
            IPageTextSource* texts = nullptr) {
        // Clearing first makes the messages belong to the latest run alone; checks such as
        // m_err.isEmpty() inside the table loops depend on it.
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        CommandLineServices services;
        services.drawer = drawer;
        // A null text source means the fixture's map. The drawer has no such fallback: passing
        // nullptr for it really hands a null drawer to the command line, which the corpus tests
        // use to get the real rendering.
        services.textSource = texts ? texts : &m_texts;
        CQD_CommandLine commandLine(services);
        // The program name goes in front because Process expects the whole argument list, as main
        // would receive it; the tests list only what follows.
        return commandLine.Process(QStringList{"KelvaneReaderPer"} + arguments, out, err);
    }

    // Removes the folder and its contents when the fixture is destroyed, so tests need no clean-up
    // of their own for ordinary files.
    QTemporaryDir m_dir;
    apptest::CMapTextSource m_texts;
    QString m_out;
    QString m_err;
};

// The "/e" argument table: each form checked by the files it writes.
TEST_F(CommandLineTest, ExportArgumentTable) {
    struct Case {
        const char* name;
        QStringList options;
        const char* folder;  // relative to the case folder; "" the source's own
        QStringList files;
        QSize size;
    };
    const QStringList png = {"Page_1.png", "Page_2.png"};
    // Sizes are millimetres / 25.4 * dpi, rounded: 50 mm at 150 dpi is 295.28, so 295, and 30 mm
    // is 177.17, so 177. Rows that leave dpi or format out, or give them empty, expect 300 dpi and
    // png. Bracketed items are separated by ";" and may run over several arguments: "[dpi=96;",
    // "format=tiff;", "dir=OUT]" must mean the same as the three plain options.
    const Case cases[] = {
        {"no options", {}, "", png, {591, 354}},
        {"dpi, format and dir", {"dpi=150", "format=jpg", "dir=OUT"}, "OUT",
         {"Page_1.jpg", "Page_2.jpg"}, {295, 177}},
        {"bracketed items", {"[dpi=96;format=bmp]"}, "", {"Page_1.bmp", "Page_2.bmp"}, {189, 113}},
        {"bracketed items split over arguments", {"[dpi=96;", "format=tiff;", "dir=OUT]"}, "OUT",
         {"Page_1.tiff", "Page_2.tiff"}, {189, 113}},
        {"empty values keep their defaults", {"dpi=", "format=", "dir="}, "", png, {591, 354}},
        {"empty dpi with another format", {"dpi=", "format=gif"}, "", {"Page_1.gif", "Page_2.gif"},
         {591, 354}},
        {"dir with a trailing double quote", {"dpi=96", "dir=OUT\""}, "OUT", png, {189, 113}},
        {"unknown keys are ignored", {"dpi=96", "colour=red"}, "", png, {189, 113}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index in the table, from pointer subtraction, gives a folder of its own, so
        // the exact file list below cannot pick up images of an earlier row.
        const QString caseDir = Path(QString("case%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(caseDir));
        const QString source = caseDir + "/doc.ofd";
        apptest::WritePackage(source, kTwoSmallPages);
        // Relative folders are taken from the working folder.
        const QString cwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(caseDir));
        const int code = Run(QStringList{source, "/e"} + c.options);
        // The working folder belongs to the whole process. It is restored before the next ASSERT,
        // because a failed ASSERT returns from the test at once and would leave later tests
        // running in this folder.
        QDir::setCurrent(cwd);
        ASSERT_EQ(code, kExitOk) << m_err.toStdString();

        // An empty folder name means the images land beside the source, so doc.ofd shows up in
        // that listing and has to be taken out before comparing.
        const QString folder = *c.folder ? caseDir + "/" + c.folder : caseDir;
        QStringList written = FileNames(folder);
        written.removeAll("doc.ofd");
        EXPECT_EQ(written, c.files);
        for (const QString& file : c.files) {
            EXPECT_EQ(apptest::ImageFileSize(folder + "/" + file), c.size) << file.toStdString();
        }
    }
}

TEST_F(CommandLineTest, TextTargetAndItsCopyName) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    // The whole file is compared byte for byte as UTF-8: a heading with the page number from 1, a
    // blank line, the page's text, a blank line between pages, CRLF line ends, no byte order mark
    // and no line end after the last page.
    const QByteArray want = QString("第1页内容\r\n\r\n第一页\r\n\r\n第2页内容\r\n\r\nsecond").toUtf8();

    ASSERT_EQ(Run({source, "/e", "file=" + Path("out.txt")}), kExitOk) << m_err.toStdString();
    EXPECT_EQ(apptest::ReadAll(Path("out.txt")), want);

    // An existing target is kept; the text goes to its copy name.
    ASSERT_TRUE(apptest::WriteFile(Path("out.txt"), "mine"));
    ASSERT_EQ(Run({source, "/e", "file=" + Path("out.txt")}), kExitOk);
    EXPECT_EQ(apptest::ReadAll(Path("out.txt")), QByteArray("mine"));
    EXPECT_EQ(apptest::ReadAll(Path("out - 副本 .txt")), want);
    EXPECT_TRUE(m_out.contains("out - 副本 .txt"));
    // Now both out.txt and its first copy name are taken, so the numbered name is used. The
    // spacing differs between the two: the first copy has a space before the extension, the
    // numbered one has "(2)" there.
    ASSERT_EQ(Run({source, "/e", "file=" + Path("out.txt")}), kExitOk);
    EXPECT_EQ(apptest::ReadAll(Path("out - 副本 (2).txt")), want);
}

TEST_F(CommandLineTest, ExitCodesByTable) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    ASSERT_TRUE(apptest::WriteFile(Path("garbage.ofd"), "not a package at all"));
    apptest::WritePackage(Path("empty.ofd"), {});
    apptest::CMapTextSource failingTexts;
    // Makes extraction fail at page index 0, so the text export has to fail as a whole and t.txt
    // must not appear.
    failingTexts.failPage = 0;
    // The last two members have defaults, so most rows give only name, arguments and code; a row
    // that swaps the text source must also spell out the drawer that comes before it.
    struct Case {
        const char* name;
        QStringList arguments;
        int code;
        PageDrawer drawer = &apptest::FillPageDrawer;
        IPageTextSource* texts = nullptr;
    };
    // Three kinds of outcome are kept apart. Without a verb the arguments are left for the window.
    // A command that cannot be understood is a usage error, found from the arguments alone: a dpi
    // of "abc", "-5" or "9,5", a format that cannot be written, a missing target. A well-formed
    // command whose work goes wrong is a failure; copying a file onto itself falls here, not under
    // usage.
    const Case cases[] = {
        {"nothing: a window run", {}, kNotHandled},
        {"a file without a verb: a window run", {source}, kNotHandled},
        {"arguments without a verb: files for the window", {source, "dpi=96"}, kNotHandled},
        {"images written", {source, "/e", "dpi=96", "dir=" + Path("ok")}, kExitOk},
        {"missing source", {Path("missing.ofd"), "/e", "dir=" + Path("x1")}, kExitFailed},
        {"not a package", {Path("garbage.ofd"), "/e", "dir=" + Path("x2")}, kExitFailed},
        {"no pages", {Path("empty.ofd"), "/e", "dir=" + Path("x3")}, kExitFailed},
        {"a page cannot be drawn", {source, "/e", "dpi=96", "dir=" + Path("x4")}, kExitFailed,
         &apptest::SecondPageFailsDrawer},
        {"a page drawn but not whole", {source, "/e", "dpi=96", "dir=" + Path("x5")}, kExitFailed,
         &SecondPageIncompleteDrawer},
        {"text cannot be extracted", {source, "/e", "file=" + Path("t.txt")}, kExitFailed,
         &apptest::FillPageDrawer, &failingTexts},
        {"text of a missing source", {Path("missing.ofd"), "/e", "file=" + Path("t.txt")}, kExitFailed},
        {"copy of a missing source", {Path("missing.ofd"), "/a", "file=" + Path("c.ofd")}, kExitFailed},
        {"dpi is no number", {source, "/e", "dpi=abc"}, kExitUsage},
        {"dpi is negative", {source, "/e", "dpi=-5"}, kExitUsage},
        {"dpi is a fraction", {source, "/e", "dpi=9,5"}, kExitUsage},
        {"format cannot be written", {source, "/e", "format=webp"}, kExitUsage},
        {"verb without source", {"/e"}, kExitUsage},
        {"verb before the source", {"/e", source}, kExitUsage},
        {"copy without target", {source, "/a"}, kExitUsage},
        {"copy onto its source", {source, "/a", "file=" + source}, kExitFailed},
        {"print without a print manager", {source, "/p", "printer=x"}, kExitUsage},
        {"register with more", {"/register", source}, kExitUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.arguments, c.drawer, c.texts), c.code) << m_err.toStdString();
        if (c.code == kExitUsage) {
            EXPECT_TRUE(m_err.contains("Usage:"));
        }
        if (c.code == kExitFailed) {
            EXPECT_FALSE(m_err.isEmpty());
        }
        // PageDrawer compares with a function's address, so this picks out the one row whose
        // drawer reports a problem. The message must carry the drawer's own words behind the page
        // number counted from 1.
        if (c.drawer == &SecondPageIncompleteDrawer) {
            EXPECT_TRUE(m_err.contains("page 2: the work budget ran out")) << m_err.toStdString();
        }
    }
    // Failed runs leave no output behind.
    for (const char* name : {"x1", "x2", "x3", "t.txt", "c.ofd"}) {
        EXPECT_FALSE(QFileInfo::exists(Path(name))) << name;
    }
    EXPECT_EQ(FileNames(Path("x4")), QStringList{"Page_1.png"});
    // The page not drawn whole is still written, and named.
    EXPECT_EQ(FileNames(Path("x5")), (QStringList{"Page_1.png", "Page_2.png"}));
    EXPECT_EQ(FileNames(Path("ok")), (QStringList{"Page_1.png", "Page_2.png"}));
}

// "/e" makes the checks a window's open makes: a document outside its
// validity period, or one that does not permit export, exits 1 and writes
// nothing.
TEST_F(CommandLineTest, ExportRefusesWhatAnOpenRefuses) {
    struct Case {
        const char* name;
        const char* permissions;
    };
    // The dates lie so far in the past and the future that the outcome does not hang on the clock
    // of the machine running the test.
    const Case cases[] = {
        {"past its end date", "<ofd:ValidPeriod EndDate=\"2001-01-01\"/>"},
        {"before its start date", "<ofd:ValidPeriod StartDate=\"2999-01-01\"/>"},
        {"export not permitted", "<ofd:Export>false</ofd:Export>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<XK::test::PartText> parts = apptest::PackageParts(kTwoSmallPages);
        // Relies on PackageParts putting the document part at index 1. If that order changed,
        // rfind below would find no closing tag and insert would throw std::out_of_range, so the
        // mistake shows up at once.
        std::string& document = parts[1].text;
        const std::string tail = "</ofd:Document>";
        // Inserting before the last closing tag makes the permissions the final child of the
        // document element, for example
        // ...<ofd:Permissions><ofd:Export>false</ofd:Export></ofd:Permissions></ofd:Document>.
        document.insert(document.rfind(tail), std::string("<ofd:Permissions>") + c.permissions + "</ofd:Permissions>");
        const QString source = Path(QStringLiteral("p%1.ofd").arg(n));
        ASSERT_TRUE(apptest::WriteFile(source, XK::test::MakePackage(parts)));
        const QString images = Path(QStringLiteral("images%1").arg(n));
        // The increment sits in the last of the three names built from n, so p0.ofd, images0 and
        // text0.txt belong together; moving it up would split the numbering.
        const QString text = Path(QStringLiteral("text%1.txt").arg(n++));
        EXPECT_EQ(Run({source, "/e", "dpi=96", "dir=" + images}), kExitFailed);
        EXPECT_FALSE(m_err.isEmpty());
        EXPECT_EQ(Run({source, "/e", "file=" + text}), kExitFailed);
        EXPECT_FALSE(QFileInfo::exists(images));
        EXPECT_FALSE(QFileInfo::exists(text));
    }
}

// A PDF given to a verb is refused with what the verbs read, whatever its
// name, and nothing is written.
TEST_F(CommandLineTest, AVerbOnAPdfSaysTheVerbsReadOfdOnly) {
    const std::string pdf = apptest::ReadAll(QString::fromStdString(krtest::SampleFile("text.pdf"))).toStdString();
    // An empty file would also be refused, but for another reason, so the sample has to hold real
    // bytes before the message is judged.
    ASSERT_FALSE(pdf.empty());
    // The same bytes go under both names: "named-as.ofd" shows that the content decides and not
    // the extension.
    for (const char* name : {"doc.pdf", "named-as.ofd"}) {
        SCOPED_TRACE(name);
        const QString source = Path(name);
        ASSERT_TRUE(apptest::WriteFile(source, pdf));
        const QStringList runs[] = {{source, "/e", "dpi=96", "dir=" + Path("images")},
                                    {source, "/e", "file=" + Path("text.txt")},
                                    {source, "/a", "file=" + Path("copy.ofd")}};
        for (const QStringList& arguments : runs) {
            EXPECT_EQ(Run(arguments), kExitFailed);
            EXPECT_TRUE(m_err.contains("is a PDF document; the verbs /e and /a read OFD documents only"))
                << m_err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(Path("images")));
        EXPECT_FALSE(QFileInfo::exists(Path("text.txt")));
        EXPECT_FALSE(QFileInfo::exists(Path("copy.ofd")));
    }
}

// Arguments that make no command: exit 2 with the help's lines for the verb,
// and nothing written anywhere.
TEST_F(CommandLineTest, UsageErrorsByTable) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    // Fragments that are searched for in the error output. Each one identifies the help line of
    // one command form, so changing the help's wording means changing these as well.
    const QString copyLine = "/a file=[target.ofd]";
    const QString imageLine = "/e dpi=300 format=";
    const QString textLine = "/e file=[target.txt]";
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList helpLines;  // printed; the other verbs' lines are not
    };
    // When a second verb turns up, the first one decides which help is shown: "/e dpi=96 /a ..."
    // gives the export lines and "/a /e" the copy line. An unknown word before any verb belongs to
    // no verb and gives the whole help. The file= item must directly follow its verb and stand
    // outside brackets; for a copy nothing may come after it.
    const Case cases[] = {
        {"unknown verb", {source, "/x"}, {copyLine, imageLine, textLine}},
        {"unknown verb alone", {"/export"}, {copyLine, imageLine, textLine}},
        {"unknown switch before a verb", {source, "-q", "/e"}, {copyLine, imageLine}},
        {"second verb", {source, "/e", "dpi=96", "/a", "file=" + Path("c.ofd")}, {imageLine, textLine}},
        {"second verb right after", {source, "/a", "/e"}, {copyLine}},
        {"empty file=", {source, "/e", "file="}, {imageLine, textLine}},
        {"file= after options", {source, "/e", "dpi=96", "file=" + Path("t.txt")}, {imageLine, textLine}},
        {"file= inside brackets", {source, "/e", "[dpi=96;file=" + Path("t.txt") + "]"}, {imageLine}},
        {"unclosed [", {source, "/e", "[dpi=96;format=png"}, {imageLine, textLine}},
        {"unclosed [ over arguments", {source, "/e", "[dpi=96;", "format=png"}, {imageLine}},
        {"] without [", {source, "/e", "dpi=96]"}, {imageLine}},
        {"copy with empty file=", {source, "/a", "file="}, {copyLine}},
        {"copy with file= not first", {source, "/a", "dpi=96", "file=" + Path("c.ofd")}, {copyLine}},
        {"copy with more after file=", {source, "/a", "file=" + Path("c.ofd"), "x"}, {copyLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.arguments), kExitUsage) << m_err.toStdString();
        EXPECT_TRUE(m_err.contains("Usage:")) << m_err.toStdString();
        for (const QString& line : c.helpLines) {
            EXPECT_TRUE(m_err.contains(line)) << line.toStdString() << "\n" << m_err.toStdString();
        }
        // Errors of a verb show its lines only; the others show the whole help.
        const bool whole = c.helpLines.contains(copyLine) && c.helpLines.contains(imageLine);
        EXPECT_EQ(m_err.contains("/p printer"), whole) << m_err.toStdString();
        if (!c.helpLines.contains(copyLine)) {
            EXPECT_FALSE(m_err.contains(copyLine)) << m_err.toStdString();
        }
    }
    // The rows name c.ofd and t.txt as targets; finding only the source proves that arguments are
    // rejected before any output is opened.
    EXPECT_EQ(FileNames(m_dir.path()), QStringList{"doc.ofd"});
}

// Checks the two questions asked before a window is shown: whether the arguments hold a verb, and
// what the help lists. A run without arguments must print nothing, since it is going to be a
// window run.
TEST_F(CommandLineTest, HelpNamesTheVerbs) {
    ASSERT_EQ(Run({}), kNotHandled);
    EXPECT_TRUE(m_out.isEmpty());
    const QString help = CQD_CommandLine::HelpText();
    EXPECT_TRUE(help.contains("[Sourcefile.ofd] /e dpi=300 format=[png|bmp|jpg|gif|tiff] dir=[dirpath]"));
    for (const char* verb : {"/e file=", "/a file=", "/p ", "/register"})
        EXPECT_TRUE(help.contains(verb)) << verb;
    EXPECT_FALSE(CQD_CommandLine::IsCommandLineRun({"KelvaneReaderPer", "doc.ofd"}));
    // The verb alone decides, even where its options are missing, so an incomplete command still
    // ends as a command-line error and does not open a window.
    for (const char* verb : {"/e", "/a", "/p", "/register"})
        EXPECT_TRUE(CQD_CommandLine::IsCommandLineRun({"KelvaneReaderPer", "doc.ofd", verb})) << verb;
}

// ---- safe writes ----------------------------------------------------------------

// The kind of node at path, without following a link.
mode_t NodeKind(const QString& path) {
    // The word struct is needed because a function named stat hides the type. A failed lstat gives
    // 0, which equals none of the S_IF kinds, so a node that has vanished fails the comparison.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Every node the test makes is made in its own temporary folder.
TEST_F(CommandLineTest, CopyRefusesTargetsThatAreNoRegularFile) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    ASSERT_TRUE(apptest::WriteFile(Path("elsewhere.ofd"), "theirs"));
    // Opening a FIFO for writing waits until some reader opens it, so a copy that simply opened
    // its target would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Path("elsewhere.ofd"), Path("link.ofd")));
    ASSERT_TRUE(QDir().mkpath(Path("folder.ofd")));
    struct Case {
        const char* name;
        mode_t kind;
    };
    std::vector<Case> cases = {{"fifo", S_IFIFO}, {"link.ofd", S_IFLNK}, {"folder.ofd", S_IFDIR}};
    // A character device can be made only by root (which CI runs as).
    if (::geteuid() == 0 &&
        ::mknod(QFile::encodeName(Path("device")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        cases.push_back({"device", S_IFCHR});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run({source, "/a", "file=" + Path(c.name)}), kExitFailed);
        EXPECT_TRUE(m_err.contains(c.name)) << m_err.toStdString();
        // The exit code alone would not show a target that was replaced. A copy written to a
        // temporary file and renamed over the FIFO or the link would leave a regular file, and the
        // kind would differ.
        EXPECT_EQ(NodeKind(Path(c.name)), c.kind);
    }
    EXPECT_EQ(apptest::ReadAll(Path("elsewhere.ofd")), QByteArray("theirs"));
    // A write-protected file is kept as it is.
    ASSERT_TRUE(apptest::WriteFile(Path("kept.ofd"), "kept"));
    // Root is normally let past these permission bits, so when the test runs as root the refusal
    // cannot come from a failed open; the mode itself has to be looked at before writing.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("kept.ofd")).constData(), 0444), 0);
    EXPECT_EQ(Run({source, "/a", "file=" + Path("kept.ofd")}), kExitFailed);
    EXPECT_TRUE(m_err.contains("write-protected")) << m_err.toStdString();
    EXPECT_EQ(apptest::ReadAll(Path("kept.ofd")), QByteArray("kept"));
    // No temporary file is left beside the targets.
    EXPECT_EQ(QDir(m_dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden | QDir::System),
              QStringList{});
}

TEST_F(CommandLineTest, SourceThatIsNoRegularFileIsNotRead) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.ofd")).constData(), 0600), 0);
    // Opening a FIFO for reading would wait for a writer for ever.
    EXPECT_EQ(Run({Path("fifo.ofd"), "/e", "dir=" + Path("out")}), kExitFailed);
    // No process ever opens the other end, so if a verb did try to read the source, the symptom
    // would be a test that does not finish and not a failed check. All three kinds of run are
    // tried, as each has its own way to the source.
    EXPECT_EQ(Run({Path("fifo.ofd"), "/a", "file=" + Path("c.ofd")}), kExitFailed);
    EXPECT_EQ(Run({Path("fifo.ofd"), "/e", "file=" + Path("t.txt")}), kExitFailed);
    EXPECT_EQ(FileNames(m_dir.path()), QStringList{});
}

// Page images never replace what is there: a planted link is not followed,
// an existing page file is kept, and the new page goes to its copy name.
TEST_F(CommandLineTest, PageImagesKeepWhatIsThere) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    const QString out = Path("out");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(apptest::WriteFile(Path("victim"), "precious"));
    ASSERT_TRUE(QFile::link(Path("victim"), out + "/Page_1.png"));
    // QFileInfo::exists follows links and reports a dangling one as absent. A check made that way
    // would take the name for free, and a plain open for writing would then create "nowhere"
    // through the link.
    ASSERT_TRUE(QFile::link(Path("nowhere"), out + "/Page_2.png"));  // dangling
    ASSERT_TRUE(apptest::WriteFile(out + "/Page_2 - 副本 .png", "mine"));

    ASSERT_EQ(Run({source, "/e", "dpi=96", "dir=" + out}), kExitOk) << m_err.toStdString();
    EXPECT_EQ(apptest::ReadAll(Path("victim")), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo::exists(Path("nowhere")));
    EXPECT_EQ(NodeKind(out + "/Page_1.png"), S_IFLNK);
    EXPECT_EQ(NodeKind(out + "/Page_2.png"), S_IFLNK);
    EXPECT_EQ(apptest::ReadAll(out + "/Page_2 - 副本 .png"), QByteArray("mine"));
    EXPECT_EQ(apptest::ImageFileSize(out + "/Page_1 - 副本 .png"), QSize(189, 113));
    // Page 2 finds both its own name, held by the link, and the first copy name, held by "mine",
    // so it moves on to the numbered name; page 1 needs only the first copy name. Each page looks
    // for its free name separately.
    EXPECT_EQ(apptest::ImageFileSize(out + "/Page_2 - 副本 (2).png"), QSize(189, 113));

    // A text target that is a link is kept too; the text goes to the copy name.
    ASSERT_TRUE(QFile::link(Path("victim"), Path("t.txt")));
    ASSERT_EQ(Run({source, "/e", "file=" + Path("t.txt")}), kExitOk) << m_err.toStdString();
    EXPECT_EQ(apptest::ReadAll(Path("victim")), QByteArray("precious"));
    EXPECT_TRUE(apptest::ReadAll(Path("t - 副本 .txt")).startsWith("第1页内容"));
}

// A full disk, simulated by failing every write past a byte limit: each
// earlier file stays whole, no empty or partial file is committed, no
// temporary file is left, and the command fails.
TEST_F(CommandLineTest, FullDiskKeepsEarlierFilesAndFails) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    const QString out = Path("out");
    // A normal run first, so that the failing runs below meet existing page files and would have
    // to use copy names; a committed partial file would then appear as an extra entry in the
    // folder.
    ASSERT_EQ(Run({source, "/e", "dpi=96", "dir=" + out}), kExitOk);
    const QByteArray first = apptest::ReadAll(out + "/Page_1.png");
    ASSERT_TRUE(apptest::WriteFile(Path("t.txt"), "earlier text"));

    struct Case {
        const char* name;
        QStringList arguments;
    };
    const Case cases[] = {
        {"page images", {source, "/e", "dpi=96", "dir=" + out}},
        {"text", {source, "/e", "file=" + Path("t.txt")}},
    };
    // With limit 0 the very first write fails. With 20 some bytes get out before the failure, so
    // there is a partial file to throw away: a PNG's signature and header chunk alone take 33
    // bytes, and the expected text has 53 bytes in UTF-8.
    for (qint64 limit : {qint64(0), qint64(20)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(limit) + " bytes");
            SetFileWriteLimitForTesting(limit);
            const int code = Run(c.arguments);
            // The limit applies to the process, not to one writer, so -1 switches it off directly
            // after the run, before the checks and before any later test writes a file.
            SetFileWriteLimitForTesting(-1);
            EXPECT_EQ(code, kExitFailed) << m_err.toStdString();
            EXPECT_FALSE(m_err.isEmpty());
        }
    }
    EXPECT_EQ(apptest::ReadAll(out + "/Page_1.png"), first);
    // Hidden files are listed too, so a forgotten temporary file with a leading dot would show up
    // here as well as a stray copy name.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Page_1.png", "Page_2.png"}));
    EXPECT_EQ(apptest::ReadAll(Path("t.txt")), QByteArray("earlier text"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"doc.ofd", "t.txt"}));
}

// The same on a real full file system: a small tmpfs, where the test may
// mount one (as root), filled up before the runs.
TEST_F(CommandLineTest, FullFileSystemKeepsEarlierFilesAndFails) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    const QString disk = Path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    // Declared only after the mount has succeeded, so it has something to undo. Its destructor
    // also runs when a failed ASSERT returns early, and always before the fixture removes the
    // temporary folder, which could not be deleted while it is a mount point. MNT_DETACH lets the
    // unmount go ahead even if a file there is still open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};

    // These files are written while there is still room; the source stays outside the small file
    // system, so it is the output and not the reading that runs out of space.
    ASSERT_TRUE(apptest::WriteFile(disk + "/Page_1.png", "earlier page"));
    ASSERT_TRUE(apptest::WriteFile(disk + "/t.txt", "earlier text"));
    ASSERT_TRUE(apptest::WriteFile(disk + "/c.ofd", "earlier copy"));
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // QFile buffers, so write alone can succeed on a full disk; flush hands the block to the
        // system, which is where the lack of space is reported. The loop ends at the first failure
        // of either, and the enclosing block closes the file before the runs start.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"page images", {source, "/e", "dpi=96", "dir=" + disk}},
        {"text", {source, "/e", "file=" + disk + "/t.txt"}},
        {"copy", {source, "/a", "file=" + disk + "/c.ofd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.arguments), kExitFailed) << m_err.toStdString();
    }
    EXPECT_EQ(apptest::ReadAll(disk + "/Page_1.png"), QByteArray("earlier page"));
    EXPECT_EQ(apptest::ReadAll(disk + "/t.txt"), QByteArray("earlier text"));
    EXPECT_EQ(apptest::ReadAll(disk + "/c.ofd"), QByteArray("earlier copy"));
    // Sorting by name is case-sensitive here, so the capital P comes before the lower-case names.
    // The filler stays in the list, and neither a second page, a copy name nor a temporary file
    // may join it.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"Page_1.png", "c.ofd", "filler", "t.txt"}));
}

// ---- real documents ------------------------------------------------------------------

QString CorpusPath(const char* relative) {
    // The path returns to QString as UTF-8, which matters because some corpus files have Chinese
    // names.
    return QString::fromStdString((std::filesystem::path(KR_CORPUS_DIR) / relative).string());
}

// The page images of every page of corpus documents, drawn by the render
// engine; page counts and first-page sizes (96 dpi) from the documents'
// XML, read independently of the library.
TEST_F(CommandLineTest, CorpusDocumentsExportOneImagePerPage) {
    struct Case {
        const char* file;
        int code;
        int pages;
        QSize firstPage;
    };
    // The sizes follow the same rule as above: an A4 page of 210 x 297 mm at 96 dpi gives 793.7 x
    // 1122.5, so 794 x 1123. Failing rows expect 0 pages, which also holds when the output folder
    // was never made.
    const Case cases[] = {
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd", kExitOk, 5, {794, 529}},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd", kExitOk, 2, {1123, 794}},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/y.ofd", kExitOk, 3, {771, 998}},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/ano.ofd", kExitOk, 3, {794, 1123}},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/n.ofd", kExitOk, 2, {794, 1123}},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/rotate.ofd", kExitOk, 1, {189, 189}},
        {"ofd/ofdrw/ofdrw-sign/src/test/resources/doc1File.ofd", kExitOk, 11, {793, 1121}},
        {"ofd/easyofd/test/增值税电子专票5.ofd", kExitOk, 1, {794, 529}},
        {"ofd/ofdrw/ofdrw-reader/src/test/resources/chineseDir_windows.ofd", kExitOk, 1, {794, 1123}},
        {"ofd/ofdrw/ofdrw-sign/src/test/resources/namespace_no_std.ofd", kExitOk, 1, {794, 1123}},
        {"ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_02_multi_page.ofd", kExitOk, 4, {794, 1123}},
        {"ofd/ofdrw/ofdrw-layout/src/test/resources/Page5.ofd", kExitOk, 5, {794, 1123}},
        // Its one page lies outside a Pages folder.
        {"ofd/ofdrw/ofdrw-layout/src/test/resources/no_page_container.ofd", kExitOk, 1, {794, 529}},
        // An envelope opened without its password has no readable document.
        {"ofd/generated-by-ofdrw-2.4.0/hello-enc-password.ofd", kExitFailed, 0, {}},
        {"ofd/generated-by-ofdrw-2.4.0/999-enc-cert.ofd", kExitFailed, 0, {}},
    };
    int checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = CorpusPath(c.file);
        // Files that are not there are passed over one by one, so a partial corpus still tests
        // what it has; the test counts as skipped only if none was found.
        if (!QFileInfo::exists(source)) continue;
        const QString out = Path(QString("corpus%1").arg(&c - cases));
        EXPECT_EQ(Run({source, "/e", "dpi=96", "format=png", "dir=" + out}, nullptr), c.code)
            << m_err.toStdString();
        const QStringList files = FileNames(out);
        ASSERT_EQ(files.size(), c.pages);
        for (int i = 0; i < c.pages; ++i) {
            EXPECT_TRUE(files.contains(QString("Page_%1.png").arg(i + 1)));
        }
        if (c.pages) {
            // QImageReader takes the size from the image's header, without decoding the whole
            // picture.
            EXPECT_EQ(QImageReader(out + "/Page_1.png").size(), c.firstPage);
        }
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

// "/a": the copy opens again with the same pages, and its pages draw the same
// pixels, both through the render engine and through a drawer that colours
// each page from the page part it holds.
TEST_F(CommandLineTest, CopyReadsBackLikeItsSource) {
    const char* const files[] = {
        "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd",
        "ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd",
        "ofd/ofdrw/ofdrw-sign/src/test/resources/doc1File.ofd",
    };
    // The built-in sample is always in the list, so this test has something to compare even
    // without the corpus and needs no skip.
    std::vector<QString> sources = {QString(KR_SAMPLE_HELLO)};
    for (const char* file : files)
        if (QFileInfo::exists(CorpusPath(file))) sources.push_back(CorpusPath(file));
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QString copy = Path(QFileInfo(source).completeBaseName() + "-copy.ofd");
        ASSERT_EQ(Run({source, "/a", "file=" + copy}), kExitOk) << m_err.toStdString();

        // The parsers are held by unique_ptr, while the documents taken from them below are plain
        // pointers that the test does not delete; both parsers stay alive until all pages are
        // compared.
        std::unique_ptr<XK::CParser> original(XK::CreateParser(source.toStdWString()));
        std::unique_ptr<XK::CParser> reopened(XK::CreateParser(copy.toStdWString()));
        ASSERT_TRUE(original && reopened);
        XK::CDocument* a = original->GetDocument(XK::DocRef{0, -1});
        XK::CDocument* b = reopened->GetDocument(XK::DocRef{0, -1});
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->GetPageCount(), b->GetPageCount());
        for (PageDrawer drawer : {DefaultPageDrawer(), PageDrawer{&apptest::ContentHashDrawer}}) {
            for (int i = 0; i < a->GetPageCount(); ++i) {
                SCOPED_TRACE(i);
                PageBitmap pa = RenderOfdPageAtDpi(a, i, 96, true, true, true, true, drawer);
                PageBitmap pb = RenderOfdPageAtDpi(b, i, 96, true, true, true, true, drawer);
                ASSERT_TRUE(pa && pb);
                // Both dimensions must agree before memcmp, which takes its length from the first
                // bitmap only; with a smaller second bitmap it would read past the end. ASSERT
                // stops the test in that case.
                ASSERT_EQ(pa->GetWidth(), pb->GetWidth());
                ASSERT_EQ(pa->GetHeight(), pb->GetHeight());
                EXPECT_EQ(std::memcmp(pa->GetBuffer(), pb->GetBuffer(), pa->GetMemoryUsage()), 0);
            }
        }
    }
}

// "/a" on hostile packages: a copy carries one entry per name and no name
// outside the package, never sizes a buffer from a declared size, and fails
// when an entry cannot be read back with its check value, naming it.
TEST_F(CommandLineTest, CopyOfHostilePackages) {
    const char* const content = "the part Doc_0/Pages/Page_0/Content.xml";
    const struct {
        const char* file;
        int code;
        const char* named;  // in the message of a failed copy
    } cases[] = {
        {"zip_dup_content_first_wins.ofd", kExitOk, ""},
        {"zip_traversal_names_unreferenced.ofd", kExitOk, ""},
        // Its declared size is not what it holds: it does not read back.
        {"zip_usize_0xfffffffe.ofd", kExitFailed, content},
        {"zip_zip64_extra_lie_1TB.ofd", kExitFailed, content},
        {"zip_crc_mismatch_content.ofd", kExitFailed, content},
        {"zip_encrypted_flag_content.ofd", kExitFailed, content},
        {"zip_method_12_content.ofd", kExitFailed, content},
        {"bomb_content_4g_zeros.ofd", kExitFailed, content},
    };
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = CorpusPath((std::string("hostile/") + c.file).c_str());
        if (!QFileInfo::exists(source)) continue;
        ++checked;
        const QString copy = Path(QString(c.file) + "-copy.ofd");
        EXPECT_EQ(Run({source, "/a", "file=" + copy}), c.code) << m_err.toStdString();
        // A failed copy must leave no target and must name the part that could not be read; the
        // checks on entry names below make sense only for a copy that was written.
        if (c.code != kExitOk) {
            EXPECT_FALSE(QFileInfo::exists(copy)) << c.file;
            EXPECT_TRUE(m_err.contains(QString::fromUtf8(c.named))) << m_err.toStdString();
            continue;
        }
        std::vector<std::string> names = XK::test::EntryNames(apptest::ReadAll(copy).toStdString());
        ASSERT_FALSE(names.empty());
        // Sorting brings equal names next to each other, so adjacent_find finds a duplicate
        // wherever the two entries stood in the package.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
        for (const std::string& name : names) {
            // Rejects a leading "/", ".." anywhere in the name and a ":" as in a drive letter.
            // This is stricter than needed, as a harmless "a..b" would fail too, but such names
            // are not expected in a copy.
            EXPECT_FALSE(name[0] == '/' || name.find("..") != std::string::npos ||
                         name.find(':') != std::string::npos)
                << name;
        }
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

// Pages whose content cannot be read are no blank pages: both exports name
// them and fail; a text with one byte that is no UTF-8 still reads, and so
// does text whose font resource is missing.
TEST_F(CommandLineTest, UnreadablePagesAreNamed) {
    const struct {
        const char* file;
        int code;
    } cases[] = {
        {"ref_missing_content_part.ofd", kExitFailed},   {"zip_crc_mismatch_content.ofd", kExitFailed},
        {"zip_encrypted_flag_content.ofd", kExitFailed}, {"zip_method_12_content.ofd", kExitFailed},
        {"xml_nest_10000_pageblock.ofd", kExitFailed},   {"xml_huge_attr_30MB.ofd", kExitFailed},
        {"geo_box_nan.ofd", kExitFailed},                {"xml_invalid_utf8_text.ofd", kExitOk},
        {"ref_missing_resources.ofd", kExitOk},
    };
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = CorpusPath((std::string("hostile/") + c.file).c_str());
        if (!QFileInfo::exists(source)) continue;
        ++checked;
        const QString base = Path(c.file);
        // The null drawer matters: FillPageDrawer, the default of Run, does not stand for real
        // page reading, so only the engine can show that a page's content is unreadable.
        EXPECT_EQ(Run({source, "/e", "dpi=48", "dir=" + base + "-img"}, nullptr), c.code) << m_err.toStdString();
        if (c.code == kExitFailed) {
            EXPECT_TRUE(m_err.contains("page 1:")) << m_err.toStdString();
        }
        // The real extractor replaces the fixture's map, which would hand out its fixed texts
        // whatever the package holds.
        OfdPageTextSource texts;
        EXPECT_EQ(Run({source, "/e", "file=" + base + ".txt"}, nullptr, &texts), c.code) << m_err.toStdString();
        if (c.code == kExitFailed) {
            EXPECT_TRUE(m_err.contains("page 1:")) << m_err.toStdString();
        } else {
            // Text in a font that is missing is read in a substitute.
            const QString want = std::string(c.file) == "ref_missing_resources.ofd" ? QString("Hello")
                                                                                     : QString("A\uFFFD");
            EXPECT_TRUE(QString::fromUtf8(apptest::ReadAll(base + ".txt")).contains(want)) << c.file;
        }
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

TEST_F(CommandLineTest, CopyOfAnUnreadableSourceLeavesNoFile) {
    // The bytes PK 03 04 open a ZIP entry, so the file looks like a package at first glance but
    // holds no readable one. The space after \x04 ends the escape; without it the "b" of "broken"
    // would be read as another hex digit.
    ASSERT_TRUE(apptest::WriteFile(Path("garbage.ofd"), "PK\x03\x04 broken"));
    ASSERT_TRUE(apptest::WriteFile(Path("keep.ofd"), "earlier"));
    EXPECT_EQ(Run({Path("garbage.ofd"), "/a", "file=" + Path("out.ofd")}), kExitFailed);
    EXPECT_FALSE(QFileInfo::exists(Path("out.ofd")));
    // The second run aims at an existing file: a failed copy may neither empty nor replace it, so
    // the target must not be touched until the copy is complete.
    EXPECT_EQ(Run({Path("garbage.ofd"), "/a", "file=" + Path("keep.ofd")}), kExitFailed);
    EXPECT_EQ(apptest::ReadAll(Path("keep.ofd")), QByteArray("earlier"));
    EXPECT_EQ(FileNames(m_dir.path()), (QStringList{"garbage.ofd", "keep.ofd"}));
}

}  // namespace
