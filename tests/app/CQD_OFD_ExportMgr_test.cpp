/*
 * Runs CQD_OFD_ExportMgr on small packages written to a temporary folder and compares the files,
 * the return value and the ExportReport it leaves. Image export gets its pixels from the drawer
 * function given to the constructor, text export from the IPageTextSource given as second
 * argument, so the tests choose what a page shows or where it fails. A page that fails to draw
 * costs that page and the export still returns true, while a page whose text fails ends the whole
 * text export. Page indexes passed to drawers and text sources start at 0; file names, failedPages
 * and text headings start at 1.
 */
#include "app/CQD_OFD_ExportMgr.h"

#include <gtest/gtest.h>

#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include "tests/app/AppTestSupport.h"

namespace {

using apptest::FileNames;
using apptest::TestPage;

// Gives each test a temporary folder of its own, as GoogleTest builds a new fixture object per
// test. Names such as "out" or "three.ofd" can therefore recur without one test seeing another's
// files. The folder is deleted with m_dir.
class ExportMgrTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to paths under a
    // folder that could not be created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ExportMgrTest, PageImagesAreNamedByPageNumber) {
    // The middle page gets a box of its own, so a swap of pages shows in the image size. Box units
    // are millimetres: at 96 dpi, 100 / 25.4 * 96 = 377.95 gives 378 pixels and 50 gives 189.
    apptest::WritePackage(Path("three.ofd"), {TestPage{}, TestPage{"0 0 100 50"}, TestPage{}});
    CQD_OFD_ExportMgr manager(&apptest::FillPageDrawer);
    ExportReport report;
    ASSERT_TRUE(manager.ExportFilePageImages(Path("three.ofd"), Path("out"), "png", 96, &report));
    EXPECT_EQ(FileNames(Path("out")), (QStringList{"Page_1.png", "Page_2.png", "Page_3.png"}));
    EXPECT_EQ(report.pagesWritten, 3);
    EXPECT_EQ(report.pagesSkipped, 0);

    // Each file holds its own page: its size and the page colour.
    const struct {
        const char* name;
        int width, height, page;
    } want[] = {{"Page_1.png", 794, 1123, 0}, {"Page_2.png", 378, 189, 1}, {"Page_3.png", 794, 1123, 2}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.name);
        QImage image(Path("out/") + w.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(w.width, w.height));
        // The centre pixel is compared because pages 1 and 3 have equal sizes; their colour is
        // what tells them apart.
        EXPECT_EQ(image.pixel(w.width / 2, w.height / 2), apptest::PageColor(w.page));
    }
}

TEST_F(ExportMgrTest, AFailingPageIsSkippedAndTheOthersWritten) {
    apptest::WritePackage(Path("three.ofd"), {TestPage{}, TestPage{}, TestPage{}});
    CQD_OFD_ExportMgr manager(&apptest::SecondPageFailsDrawer);
    ExportReport report;
    EXPECT_TRUE(manager.ExportFilePageImages(Path("three.ofd"), Path("out"), "bmp", 30, &report));
    // The gap stays in the numbering: the third page remains Page_3 and does not move up to
    // Page_2.
    EXPECT_EQ(FileNames(Path("out")), (QStringList{"Page_1.bmp", "Page_3.bmp"}));
    EXPECT_EQ(report.pagesSkipped, 1);
    EXPECT_EQ(report.failedPages, QList<int>{2});
    // This must be fatal, since notes[0] is read next.
    ASSERT_EQ(report.notes.size(), 1);
    EXPECT_TRUE(report.notes[0].contains("page 2")) << report.notes[0].toStdString();
}

// Pages drawn on several workers give the files of one worker, byte for
// byte and in the same names, and the same report: the page that cannot be
// drawn is named by number, and every other page is written.
TEST_F(ExportMgrTest, WorkersWriteWhatOneWorkerWrites) {
    std::vector<TestPage> pages;
    // Each page has a different size, from 40 x 90 for i = 0 to 96 x 50 for i = 8, so a page
    // stored under another page's name changes the bytes compared below.
    for (int i = 0; i < 9; ++i) pages.push_back(TestPage{QString("0 0 %1 %2").arg(40 + i * 7).arg(90 - i * 5).toStdString()});
    apptest::WritePackage(Path("nine.ofd"), pages);
    struct Run {
        int workers;
        ExportReport report;
        bool ok = false;
    };
    // Nine pages meet one worker, fewer workers than pages, exactly as many, and far more. The
    // one-worker run comes first because runs[0] is the reference for the notes.
    Run runs[] = {{1, {}}, {4, {}}, {9, {}}, {32, {}}};
    for (Run& run : runs) {
        CQD_OFD_ExportMgr manager(&apptest::SecondPageFailsDrawer);
        manager.SetWorkerCount(run.workers);
        run.ok = manager.ExportFilePageImages(Path("nine.ofd"), Path(QString("out%1").arg(run.workers)), "png",
                                              72, &run.report);
    }
    // The reference folder is checked by itself first: nine pages less the failing second one
    // leave eight. Without this, runs that all wrote nothing would agree with each other and pass.
    const QStringList names = FileNames(Path("out1"));
    ASSERT_EQ(names.size(), 8);
    EXPECT_FALSE(names.contains("Page_2.png"));
    for (const Run& run : runs) {
        SCOPED_TRACE(run.workers);
        EXPECT_TRUE(run.ok);
        EXPECT_EQ(run.report.pagesWritten, 8);
        EXPECT_EQ(run.report.pagesSkipped, 1);
        EXPECT_EQ(run.report.failedPages, QList<int>{2});
        EXPECT_EQ(run.report.notes, runs[0].report.notes);
        const QString folder = Path(QString("out%1").arg(run.workers));
        ASSERT_EQ(FileNames(folder), names);
        for (const QString& name : names)
            EXPECT_EQ(apptest::ReadAll(folder + "/" + name), apptest::ReadAll(Path("out1/") + name))
                << name.toStdString();
    }
}

// Draws only a small square whose place depends on the page: whatever a
// bitmap held before must be gone when it is drawn again.
bool SquarePerPageDrawer(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job) {
    // The square moves three pixels per page and is three wide: page 0 covers columns 0 to 2 from
    // the clip's left edge, page 1 columns 3 to 5. Squares never overlap, so one left over from an
    // earlier page would stay visible beside the new one.
    const int left = job.clip.left + 3 * job.pageIndex;
    for (int y = job.clip.top; y < job.clip.top + 3 && y < job.clip.bottom; ++y)
        for (int x = left; x < left + 3 && x < job.clip.right; ++x) bitmap.SetPixel(x, y, 0xFF000000);
    return true;
}

// One worker draws page after page of one size into one bitmap: each file is
// what a worker of its own writes for that page.
TEST_F(ExportMgrTest, AWorkersBitmapDrawnAgainHoldsOnlyItsPage) {
    // All six pages share one size, which is what lets a worker use its bitmap again. At 72 dpi a
    // page is about 113 pixels wide, so the last square, at columns 15 to 17, still fits.
    apptest::WritePackage(Path("same.ofd"), std::vector<TestPage>(6, TestPage{"0 0 40 30"}));
    for (int workers : {1, 6}) {
        CQD_OFD_ExportMgr manager(&SquarePerPageDrawer);
        manager.SetWorkerCount(workers);
        // The report is optional: nullptr is passed here and the export must still succeed.
        ASSERT_TRUE(manager.ExportFilePageImages(Path("same.ofd"), Path(QString("out%1").arg(workers)), "png", 72,
                                                 nullptr));
    }
    const QStringList names = FileNames(Path("out6"));
    ASSERT_EQ(names.size(), 6);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(apptest::ReadAll(Path("out1/") + name), apptest::ReadAll(Path("out6/") + name));
    }
    // Shows that the drawer does give different pages. If all pages looked alike, the comparison
    // above would hold even with leftovers in the bitmap.
    EXPECT_NE(apptest::ReadAll(Path("out1/Page_1.png")), apptest::ReadAll(Path("out1/Page_2.png")));
}

// A page box from the document can ask for any size: beyond the pixel budget
// the page is refused with a message, not allocated.
TEST_F(ExportMgrTest, APageBeyondTheBitmapBudgetIsRefused) {
    // At 300 dpi the second page would be 100000 / 25.4 * 300, about 1.18 million pixels a side,
    // or some 1.4 million million pixels in all. The ordinary first page shows that the refusal
    // stays with the one page.
    apptest::WritePackage(Path("huge.ofd"), {TestPage{}, TestPage{"0 0 100000 100000"}});
    CQD_OFD_ExportMgr manager(&apptest::FillPageDrawer);
    ExportReport report;
    EXPECT_TRUE(manager.ExportFilePageImages(Path("huge.ofd"), Path("out"), "png", 300, &report));
    EXPECT_EQ(FileNames(Path("out")), QStringList{"Page_1.png"});
    EXPECT_EQ(report.pagesSkipped, 1);
    ASSERT_EQ(report.notes.size(), 1);
    EXPECT_TRUE(report.notes[0].contains("exceed")) << report.notes[0].toStdString();
}

// Covers failures that concern the whole export, unlike a single failing page: the call returns
// false, the output folder is not even created, and the report still says why.
TEST_F(ExportMgrTest, PageImageFailuresWriteNothing) {
    apptest::WritePackage(Path("good.ofd"), {TestPage{}});
    apptest::WritePackage(Path("nopages.ofd"), {});
    // The text starts with the signature of a zip entry, so looking at the first four bytes is not
    // enough to reject it.
    ASSERT_TRUE(apptest::WriteFile(Path("garbage.ofd"), "PK\x03\x04 this is no zip"));
    // OFD.xml is readable here but names a Doc_0/Document.xml that the package does not hold.
    ASSERT_TRUE(apptest::WriteFile(Path("nodoc.ofd"), XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})}})));
    struct Case {
        const char* name;
        QString source;
        QString format;
        int dpi;
    };
    const Case cases[] = {
        {"missing source", Path("missing.ofd"), "png", 96},
        {"not a package", Path("garbage.ofd"), "png", 96},
        {"no readable document", Path("nodoc.ofd"), "png", 96},
        {"no pages", Path("nopages.ofd"), "png", 96},
        {"unknown format", Path("good.ofd"), "webp", 96},
        {"zero dpi", Path("good.ofd"), "png", 0},
    };
    CQD_OFD_ExportMgr manager(&apptest::FillPageDrawer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c refers into the array, so &c - cases is its index: the first case uses "out_0".
        // Separate folders keep a folder made by one case from failing the check of the next.
        const QString folder = Path(QString("out_") + QString::number(&c - cases));
        ExportReport report;
        EXPECT_FALSE(manager.ExportFilePageImages(c.source, folder, c.format, c.dpi, &report));
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_FALSE(report.notes.isEmpty());
    }
}

// A package that does not open is reported with the library's reason and
// what the library met on the way.
TEST_F(ExportMgrTest, OpenFailuresNameTheirReason) {
    ASSERT_TRUE(apptest::WriteFile(Path("garbage.ofd"), "PK\x03\x04 this is no zip"));
    // DocBody is opened and never closed, so the zip opens and the XML parser is what fails.
    ASSERT_TRUE(apptest::WriteFile(Path("broken.ofd"), XK::test::MakePackage(
        {{"OFD.xml", "<ofd:OFD xmlns:ofd=\"u\"><ofd:DocBody></ofd:OFD>"}})));
    struct Case {
        const char* name;
        QString source;
        const char* reason;
    };
    const Case cases[] = {
        {"missing source", Path("missing.ofd"), "no such file"},
        {"not a zip", Path("garbage.ofd"), "not a zip archive"},
        {"malformed OFD.xml", Path("broken.ofd"), "OFD.xml is not a well-formed"},
    };
    CQD_OFD_ExportMgr manager(&apptest::FillPageDrawer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportReport report;
        EXPECT_FALSE(manager.ExportFilePageImages(c.source, Path("out"), "png", 96, &report));
        ASSERT_FALSE(report.notes.isEmpty());
        EXPECT_TRUE(report.notes[0].contains(c.reason)) << report.notes[0].toStdString();
    }
    // The first note is the reason tested above; from the second on come the diagnostics, with
    // severity, part name and line.
    ExportReport report;
    manager.ExportFilePageImages(Path("broken.ofd"), Path("out"), "png", 96, &report);
    ASSERT_GE(report.notes.size(), 2);
    EXPECT_TRUE(report.notes[1].contains("error OFD.xml [line 1]")) << report.notes[1].toStdString();
}

// Fixes the text file byte for byte. A page with text gives its heading, a blank line and the
// text, then a separator unless it is the last page of the document. A page without text gives
// neither heading nor separator, so with pages "one", "two" and an empty third the file ends in
// the separator after "two". Line feeds inside a page's text stay "\n", though the separators use
// "\r\n".
TEST_F(ExportMgrTest, TextFileLayoutByTable) {
    const QByteArray crlf2 = "\r\n\r\n";
    auto header = [](int n) { return QString("第%1页内容").arg(n).toUtf8(); };
    struct Case {
        const char* name;
        int pages;
        std::map<int, std::wstring> texts;
        QByteArray want;
    };
    const Case cases[] = {
        {"two pages", 2, {{0, L"第一页\n第二行"}, {1, L"Page two"}},
         header(1) + crlf2 + QString("第一页\n第二行").toUtf8() + crlf2 + header(2) + crlf2 + "Page two"},
        {"empty middle page adds nothing", 3, {{0, L"one"}, {2, L"three"}},
         header(1) + crlf2 + "one" + crlf2 + header(3) + crlf2 + "three"},
        {"empty last page leaves the separator", 3, {{0, L"one"}, {1, L"two"}},
         header(1) + crlf2 + "one" + crlf2 + header(2) + crlf2 + "two" + crlf2},
        {"no text at all", 2, {}, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = Path(QString("text%1.ofd").arg(&c - cases));
        apptest::WritePackage(source, std::vector<TestPage>(static_cast<size_t>(c.pages)));
        apptest::CMapTextSource texts;
        texts.texts = c.texts;
        // Text export needs no drawer, hence nullptr. The manager gets the address of texts, which
        // is declared earlier and so outlives it.
        CQD_OFD_ExportMgr manager(nullptr, &texts);
        const QString target = source + ".txt";
        ASSERT_TRUE(manager.ExportFileText(source, target));
        EXPECT_EQ(apptest::ReadAll(target), c.want);
    }
}

TEST_F(ExportMgrTest, TextExportFailuresLeaveNoFile) {
    apptest::WritePackage(Path("two.ofd"), {TestPage{}, TestPage{}});
    apptest::CMapTextSource texts;
    texts.texts = {{0, L"one"}, {1, L"two"}};
    // A copy that differs from texts in failPage alone, so the failure in its case comes from that
    // setting and not from missing text.
    apptest::CMapTextSource failing = texts;
    failing.failPage = 1;
    struct Case {
        const char* name;
        QString source;
        QString target;
        IPageTextSource* textSource;
    };
    const Case cases[] = {
        {"missing source", Path("missing.ofd"), Path("a.txt"), &texts},
        {"page text fails", Path("two.ofd"), Path("b.txt"), &failing},
        {"no text source", Path("two.ofd"), Path("c.txt"), nullptr},
        {"target folder missing", Path("two.ofd"), Path("nowhere/d.txt"), &texts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQD_OFD_ExportMgr manager(nullptr, c.textSource);
        // A new report per case, so that notes from an earlier failure cannot satisfy the check
        // below.
        ExportReport report;
        EXPECT_FALSE(manager.ExportFileText(c.source, c.target, &report));
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_FALSE(report.notes.isEmpty());
    }

    // A failed export leaves an existing target as it was.
    ASSERT_TRUE(apptest::WriteFile(Path("keep.txt"), "old"));
    CQD_OFD_ExportMgr manager(nullptr, &failing);
    EXPECT_FALSE(manager.ExportFileText(Path("two.ofd"), Path("keep.txt")));
    EXPECT_EQ(apptest::ReadAll(Path("keep.txt")), QByteArray("old"));
}

}  // namespace
