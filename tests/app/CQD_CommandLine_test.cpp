#include "app/CQD_CommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <QImageReader>
#include <QTemporaryDir>

#include "app/ExportRendering.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "tests/app/AppTestSupport.h"

namespace {

using apptest::FileNames;
using apptest::TestPage;

// Two pages of 50 x 30 mm: 591 x 354 pixels at 300 dpi, 295 x 177 at 150,
// 189 x 113 at 96.
const std::vector<TestPage> kTwoSmallPages = {TestPage{"0 0 50 30"}, TestPage{"0 0 50 30"}};

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_texts.texts = {{0, L"第一页"}, {1, L"second"}};
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Runs the program's command line with these arguments after the program
    // name; the exit code, with what was printed kept in m_out and m_err.
    int Run(const QStringList& arguments, PageDrawer drawer = &apptest::FillPageDrawer,
            IPageTextSource* texts = nullptr) {
        m_out.clear();
        m_err.clear();
        QTextStream out(&m_out);
        QTextStream err(&m_err);
        CommandLineServices services;
        services.drawer = drawer;
        services.textSource = texts ? texts : &m_texts;
        CQD_CommandLine commandLine(services);
        return commandLine.Process(QStringList{"KelvaneReaderPer"} + arguments, out, err);
    }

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
    const Case cases[] = {
        {"no options", {}, "", png, {591, 354}},
        {"file= alone falls to the image form", {"file="}, "", png, {591, 354}},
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
        const QString caseDir = Path(QString("case%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(caseDir));
        const QString source = caseDir + "/doc.ofd";
        apptest::WritePackage(source, kTwoSmallPages);
        // Relative folders are taken from the working folder.
        const QString cwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(caseDir));
        const int code = Run(QStringList{source, "/e"} + c.options);
        QDir::setCurrent(cwd);
        ASSERT_EQ(code, kExitOk) << m_err.toStdString();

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
    const QByteArray want = QString("第1页内容\r\n\r\n第一页\r\n\r\n第2页内容\r\n\r\nsecond").toUtf8();

    ASSERT_EQ(Run({source, "/e", "file=" + Path("out.txt")}), kExitOk) << m_err.toStdString();
    EXPECT_EQ(apptest::ReadAll(Path("out.txt")), want);

    // An existing target is kept; the text goes to its copy name.
    ASSERT_TRUE(apptest::WriteFile(Path("out.txt"), "mine"));
    ASSERT_EQ(Run({source, "/e", "file=" + Path("out.txt")}), kExitOk);
    EXPECT_EQ(apptest::ReadAll(Path("out.txt")), QByteArray("mine"));
    EXPECT_EQ(apptest::ReadAll(Path("out - 副本 .txt")), want);
    EXPECT_TRUE(m_out.contains("out - 副本 .txt"));
    ASSERT_EQ(Run({source, "/e", "file=" + Path("out.txt")}), kExitOk);
    EXPECT_EQ(apptest::ReadAll(Path("out - 副本 (2).txt")), want);
}

TEST_F(CommandLineTest, ExitCodesByTable) {
    const QString source = Path("doc.ofd");
    apptest::WritePackage(source, kTwoSmallPages);
    ASSERT_TRUE(apptest::WriteFile(Path("garbage.ofd"), "not a package at all"));
    apptest::WritePackage(Path("empty.ofd"), {});
    apptest::CMapTextSource failingTexts;
    failingTexts.failPage = 0;
    struct Case {
        const char* name;
        QStringList arguments;
        int code;
        PageDrawer drawer = &apptest::FillPageDrawer;
        IPageTextSource* texts = nullptr;
    };
    const Case cases[] = {
        {"nothing: the help", {}, kExitOk},
        {"a file without a verb: the help", {source}, kExitOk},
        {"images written", {source, "/e", "dpi=96", "dir=" + Path("ok")}, kExitOk},
        {"missing source", {Path("missing.ofd"), "/e", "dir=" + Path("x1")}, kExitFailed},
        {"not a package", {Path("garbage.ofd"), "/e", "dir=" + Path("x2")}, kExitFailed},
        {"no pages", {Path("empty.ofd"), "/e", "dir=" + Path("x3")}, kExitFailed},
        {"a page cannot be drawn", {source, "/e", "dpi=96", "dir=" + Path("x4")}, kExitFailed,
         &apptest::SecondPageFailsDrawer},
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
        {"print", {source, "/p", "printer=x"}, kExitUsage},
        {"register", {"/register"}, kExitUsage},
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
    }
    // Failed runs leave no output behind.
    for (const char* name : {"x1", "x2", "x3", "t.txt", "c.ofd"}) {
        EXPECT_FALSE(QFileInfo::exists(Path(name))) << name;
    }
    EXPECT_EQ(FileNames(Path("x4")), QStringList{"Page_1.png"});
    EXPECT_EQ(FileNames(Path("ok")), (QStringList{"Page_1.png", "Page_2.png"}));
}

TEST_F(CommandLineTest, HelpNamesTheVerbs) {
    ASSERT_EQ(Run({}), kExitOk);
    EXPECT_TRUE(m_out.contains("[Sourcefile.ofd] /e dpi=300 format=[png|bmp|jpg|gif|tiff] dir=[dirpath]"));
    for (const char* verb : {"/e file=", "/a file=", "/p ", "/register"})
        EXPECT_TRUE(m_out.contains(verb)) << verb;
    EXPECT_FALSE(CQD_CommandLine::IsCommandLineRun({"KelvaneReaderPer", "doc.ofd"}));
    for (const char* verb : {"/e", "/a", "/p", "/register"})
        EXPECT_TRUE(CQD_CommandLine::IsCommandLineRun({"KelvaneReaderPer", "doc.ofd", verb})) << verb;
}

// ---- real documents ------------------------------------------------------------------

QString CorpusPath(const char* relative) {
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
    std::vector<QString> sources = {QString(KR_SAMPLE_HELLO)};
    for (const char* file : files)
        if (QFileInfo::exists(CorpusPath(file))) sources.push_back(CorpusPath(file));
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QString copy = Path(QFileInfo(source).completeBaseName() + "-copy.ofd");
        ASSERT_EQ(Run({source, "/a", "file=" + copy}), kExitOk) << m_err.toStdString();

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
                ASSERT_EQ(pa->GetWidth(), pb->GetWidth());
                ASSERT_EQ(pa->GetHeight(), pb->GetHeight());
                EXPECT_EQ(std::memcmp(pa->GetBuffer(), pb->GetBuffer(), pa->GetMemoryUsage()), 0);
            }
        }
    }
}

TEST_F(CommandLineTest, CopyOfAnUnreadableSourceLeavesNoFile) {
    ASSERT_TRUE(apptest::WriteFile(Path("garbage.ofd"), "PK\x03\x04 broken"));
    ASSERT_TRUE(apptest::WriteFile(Path("keep.ofd"), "earlier"));
    EXPECT_EQ(Run({Path("garbage.ofd"), "/a", "file=" + Path("out.ofd")}), kExitFailed);
    EXPECT_FALSE(QFileInfo::exists(Path("out.ofd")));
    EXPECT_EQ(Run({Path("garbage.ofd"), "/a", "file=" + Path("keep.ofd")}), kExitFailed);
    EXPECT_EQ(apptest::ReadAll(Path("keep.ofd")), QByteArray("earlier"));
    EXPECT_EQ(FileNames(m_dir.path()), (QStringList{"garbage.ofd", "keep.ofd"}));
}

}  // namespace
