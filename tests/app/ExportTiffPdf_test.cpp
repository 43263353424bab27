// The exports of the window that write one file of many pages: the
// multi-page TIFF (from the dialog and from the manager's worker) and the
// conversions between OFD and PDF, read back with libtiff, mutool and the
// OFD library; cancels and failures that leave no file; the PDF's copy
// right.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <atomic>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app/CConvert2Img.h"
#include "app/COFDExport_Instance.h"
#include "app/CQD_OFD_ExportMgr.h"
#include "app/ExportRuns.h"
#include "app/ui/CQD_UIProgress.h"
#include "app/ui/UiCommandSet.h"
#include "dialogs/CConvertDlg.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

using apptest::FileNames;
using apptest::TestPage;

// Runs the window's exports on small documents made by each test and checks the files they leave.
// The fixture supplies a reader window, an output folder and prompts that record messages instead
// of showing them; the exports are then started through the dialog command, through
// RunExportChoice, or directly on the manager and its worker relay. These calls return only when
// the export is over, so a test that cancels has to plant its click beforehand, in a hook or a
// zero timer. What is left in the folder then tells whether the export kept its promise.
struct TiffFacts {
    int pages = 0;
    float xResolution = 0;
    float yResolution = 0;
    uint32_t width = 0;  // of the first page
    uint32_t height = 0;
};

// A file that can't be opened gives all zeros, so a missing export shows up as a failed page count
// in the caller. The sizes and resolutions are those of the first page, since TIFFOpen starts at
// the first directory.
TiffFacts ReadTiff(const QString& path) {
    TiffFacts facts;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff) return facts;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &facts.height);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &facts.xResolution);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &facts.yResolution);
    // Each page of a TIFF is one directory of the file, so their number is the page count.
    facts.pages = TIFFNumberOfDirectories(tiff);
    TIFFClose(tiff);
    return facts;
}

// Clicks "取消" of every progress window of the main window.
void CancelProgressWindows(QWidget* mainWindow) {
    // click() runs the connected slots before it returns. Only progress windows that exist at this
    // moment are found, so the call must come while an export is under way.
    for (CQD_UIProgress* progress : mainWindow->findChildren<CQD_UIProgress*>())
        if (auto* button = progress->findChild<QToolButton*>("toolButton")) button->click();
}

class ExportFilesTest : public apptest::ReaderWindowTest {
protected:
    // The base class goes first because it provides m_app, from which the export module is
    // fetched. The prompts are replaced so that no message box can stop the test; the texts land
    // in m_shown, where a test can also see that nothing was said.
    void SetUp() override {
        apptest::ReaderWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Out()));
        m_module = COFDExport_Instance::Get(m_app.get());
        ASSERT_NE(m_module, nullptr);
        m_module->Prompts().message = [this](const QString& text, int) { m_shown.append(text); };
        m_module->Prompts().confirmOverwrite = [this](const QString&) { return m_overwrite; };
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Out() const { return m_dir.filePath("out"); }

    // Pages count from 1 and both ends belong to the range: 2 and 3 select two pages.
    ExportChoice Choice(int format, int first, int last) const {
        ExportChoice choice;
        choice.formatCode = format;
        choice.firstPage = first;
        choice.lastPage = last;
        choice.folder = Out();
        return choice;
    }
    // Takes the choice straight to the export, past the dialog and past the enabled state of the
    // command.
    bool Run(const ExportChoice& choice) {
        return RunExportChoice(m_app.get(), *m_module->GetManager(), choice, m_module->Prompts());
    }
    IQD_Base_Document* Active() { return m_app->GetActiveDocument(); }

    QTemporaryDir m_dir;
    COFDExport_Instance* m_module = nullptr;
    QStringList m_shown;
    bool m_overwrite = true;
};

// The dialog's TIFF holds pages drawn at 150 dpi and declares 600; the
// manager's holds 96-dpi pages and declares 96.
TEST_F(ExportFilesTest, TiffPagesAndResolutionFromTheDialogAndTheManager) {
    apptest::WritePackage(Path("t.ofd"), {TestPage{}, TestPage{"0 0 100 50"}, TestPage{}});
    ASSERT_TRUE(m_window->OpenDocument(Path("t.ofd")));

    // The hook works the dialog in place of a user. The folder function answers for the folder
    // picker, which would otherwise wait for input, and the folder must be chosen before the
    // export button is clicked.
    m_module->SetDialogHook([&](CConvertDlg& dialog) {
        dialog.SetFolderFunction([this](const QString&, const QString&) { return Out(); });
        dialog.findChild<QPushButton*>("pushButton_choosepath")->click();
        dialog.findChild<QToolButton*>("toolButton_tiff")->click();
        EXPECT_TRUE(dialog.IsContentRowShown());
        EXPECT_FALSE(dialog.IsLongPictureRowShown());
        dialog.findChild<QPushButton*>("pushButton_export")->click();
        return dialog.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Export", kCmdExportConvert));
    m_module->SetDialogHook({});
    EXPECT_EQ(m_shown, QStringList{"转换成功"});
    const TiffFacts dialog = ReadTiff(Out() + "/t.tif");
    EXPECT_EQ(dialog.pages, 3);
    EXPECT_EQ(dialog.width, 1240u);  // 210 mm at 150 dpi
    // 297 mm at 150 dpi is 1753.9 pixels, so sizes are rounded, not cut.
    EXPECT_EQ(dialog.height, 1754u);
    EXPECT_FLOAT_EQ(dialog.xResolution, 600.0f);
    EXPECT_FLOAT_EQ(dialog.yResolution, 600.0f);

    ExportReport report;
    ASSERT_TRUE(m_module->GetManager()->ExportDocumentTiff(Active(), Path("m.tif"), &report))
        << report.notes.join("; ").toStdString();
    const TiffFacts manager = ReadTiff(Path("m.tif"));
    EXPECT_EQ(manager.pages, 3);
    // 210 mm at 96 dpi is 793.7 pixels, rounded up.
    EXPECT_EQ(manager.width, 794u);
    EXPECT_FLOAT_EQ(manager.xResolution, 96.0f);
    EXPECT_FLOAT_EQ(manager.yResolution, 96.0f);
}

// Atomic because the worker thread polls it while the test's thread sets it.
std::atomic<bool> g_releaseDrawer{false};

// Draws white, but holds the first page until the test lets it go.
bool HeldDrawer(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job) {
    // Only the first page waits. The loop has no time limit, so a test using this drawer must set
    // the flag or the worker never ends.
    if (job.pageIndex == 0)
        while (!g_releaseDrawer.load()) std::this_thread::yield();
    return apptest::FillPageDrawer(bitmap, job);
}

TEST_F(ExportFilesTest, ACancelledTiffLeavesNoFileAndKeepsTheOldOne) {
    apptest::WritePackage(Path("c.ofd"), std::vector<TestPage>(12, TestPage{"0 0 20 20"}));
    ASSERT_TRUE(m_window->OpenDocument(Path("c.ofd")));
    ASSERT_TRUE(apptest::WriteFile(Path("old.tif"), "old"));
    // The manager's worker, cancelled while it draws the first page.
    g_releaseDrawer = false;
    CConvert2Img relay(m_app.get(), &HeldDrawer);
    // The order matters: the cancel is placed while the worker is still held on page one, and only
    // then is the worker released. The other way round it could finish all twelve small pages
    // before the click.
    relay.SetBeforeWaitHook([&](QThread&) {
        CancelProgressWindows(m_window.get());
        g_releaseDrawer = true;
    });
    ExportReport report;
    EXPECT_FALSE(relay.RunTiffThread(Active(), Path("old.tif"), &report));
    EXPECT_TRUE(report.canceled);
    // The old content must survive, so the target may be replaced only once the new TIFF is
    // complete.
    EXPECT_EQ(apptest::ReadAll(Path("old.tif")), QByteArray("old"));
    EXPECT_EQ(FileNames(m_dir.path()), (QStringList{"c.ofd", "old.tif"}));  // no temporary file left

    // The dialog's TIFF of more than ten pages, cancelled from its window.
    QTimer::singleShot(0, m_window.get(), [this] { CancelProgressWindows(m_window.get()); });
    // A cancel is the user's own choice, so it returns false without any message.
    EXPECT_FALSE(ExportTiffFromDialog(m_app.get(), Choice(kExportTiff, 1, 12), m_module->Prompts()));
    EXPECT_TRUE(FileNames(Out()).isEmpty());
    EXPECT_TRUE(m_shown.isEmpty());
}

// A worker that has ended before the caller starts to wait is still seen
// to have ended.
TEST_F(ExportFilesTest, AWorkerThatEndsBeforeTheWaitNeverHangs) {
    apptest::WritePackage(Path("one.ofd"), {TestPage{"0 0 10 10"}});
    ASSERT_TRUE(m_window->OpenDocument(Path("one.ofd")));
    CConvert2Img relay(nullptr, &apptest::FillPageDrawer);
    // Waiting for the thread here forces the rare order on every run: the worker is done before
    // the relay begins its own wait. A relay that relied on an end signal still to come would
    // hang.
    relay.SetBeforeWaitHook([](QThread& worker) { worker.wait(); });
    // Each run writes the same path, so from the second on an existing file is replaced; the page
    // count at the end shows that pages don't pile up.
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(relay.RunTiffThread(Active(), Path("one.tif")));
    }
    EXPECT_EQ(ReadTiff(Path("one.tif")).pages, 1);
}

TEST_F(ExportFilesTest, DocumentImagesNamedByPage) {
    apptest::WritePackage(Path("d.ofd"), {TestPage{"0 0 10 10"}, TestPage{"0 0 10 10"}, TestPage{"0 0 10 10"}});
    ASSERT_TRUE(m_window->OpenDocument(Path("d.ofd")));
    ASSERT_TRUE(m_module->GetManager()->ExportDocumentImages(Active(), Out() + "/b.png", "png"));
    // The page number goes between the base name and the extension, so b.png itself is never
    // written.
    EXPECT_EQ(FileNames(Out()), (QStringList{"b_Page_1.png", "b_Page_2.png", "b_Page_3.png"}));
    EXPECT_EQ(QImage(Out() + "/b_Page_1.png").size(), QSize(118, 118));  // 10 mm at 300 dpi

    // More than ten pages go to the worker under the progress window.
    m_window->CloseAllChildFrames();
    // Eleven is the smallest count above the limit of ten.
    apptest::WritePackage(Path("e.ofd"), std::vector<TestPage>(11, TestPage{"0 0 10 10"}));
    ASSERT_TRUE(m_window->OpenDocument(Path("e.ofd")));
    ASSERT_TRUE(QDir().mkpath(Path("many")));
    ExportReport report;
    ASSERT_TRUE(m_module->GetManager()->ExportDocumentImages(Active(), Path("many/e.jpg"), "jpg", &report))
        << report.notes.join("; ").toStdString();
    EXPECT_EQ(report.pagesWritten, 11);
    EXPECT_EQ(FileNames(Path("many")).size(), 11);
    EXPECT_TRUE(QFile::exists(Path("many/e_Page_11.jpg")));
    // The progress window may be gone already or still be a hidden child of the main window; both
    // count as closed.
    EXPECT_TRUE(m_window->findChildren<CQD_UIProgress*>().isEmpty() ||
                !m_window->findChildren<CQD_UIProgress*>().front()->isVisible());
}

// mutool's page count and page sizes of a PDF.
QString MutoolInfo(const QString& path) {
    // If mutool can't be started or takes over a minute the result is empty, and the callers'
    // contains() checks fail.
    QProcess process;
    process.start("mutool", {"info", path});
    if (!process.waitForFinished(60000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(ExportFilesTest, OfdToPdfConvertsTheRangeAndLeavesOutWhatIsUnchecked) {
    apptest::WritePackage(Path("p.ofd"), {TestPage{}, TestPage{"0 0 100 50"}, TestPage{}});
    ASSERT_TRUE(m_window->OpenDocument(Path("p.ofd")));
    EXPECT_TRUE(Run(Choice(kExportPdf, 2, 3)));
    EXPECT_EQ(m_shown, QStringList{"转换成功"});
    const QString info = MutoolInfo(Out() + "/p.pdf");
    EXPECT_TRUE(info.contains("Pages: 2")) << info.toStdString();
    // 283.5 for 100 mm means 2.835 points per millimetre. The unrounded 72 / 25.4 would give
    // 283.46 and this text would not match.
    EXPECT_TRUE(info.contains("[ 0 0 283.5 141.75 ]")) << info.toStdString();  // 100 x 50 mm
}

TEST_F(ExportFilesTest, ACancelledConversionLeavesNoFile) {
    apptest::WritePackage(Path("x.ofd"), std::vector<TestPage>(4, TestPage{}));
    ASSERT_TRUE(m_window->OpenDocument(Path("x.ofd")));
    // Set before Run, which blocks until the conversion ends; the timer fires when the conversion
    // first lets events run.
    QTimer::singleShot(0, m_window.get(), [this] { CancelProgressWindows(m_window.get()); });
    EXPECT_FALSE(Run(Choice(kExportPdf, 1, 4)));
    EXPECT_TRUE(FileNames(Out()).isEmpty());
    EXPECT_TRUE(m_shown.isEmpty());
}

TEST_F(ExportFilesTest, PdfToOfdReopensAndItsCopyRightIsHeld) {
    ASSERT_TRUE(apptest::WriteFile(Path("s.pdf"), XK::test::SimplePdf({{300, 200}, {200, 300}}, {"words"})));
    ASSERT_TRUE(m_window->OpenDocument(Path("s.pdf")));
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), "OFD_Export", kCmdExportConvert));
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), "OFD_Export", kCmdExtractImages));
    EXPECT_TRUE(Run(Choice(kExportOfd, 1, 2)));
    EXPECT_EQ(m_shown, QStringList{"转换成功"});
    std::unique_ptr<XK::CParser> parser(XK::CreateParser((Out() + "/s.ofd").toStdWString(), nullptr));
    ASSERT_NE(parser, nullptr);
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPageCount(), 2);
    // Drawing a page shows that the converted content can be used, beyond the page count being
    // right.
    EXPECT_NE(RenderOfdPageAtDpi(document, 0, 72, true, true, true, true), nullptr);

    // A PDF whose security settings refuse copying: its exports are off
    // and refused.
    m_window->CloseAllChildFrames();
    m_shown.clear();
    // ~0x10 clears one permission bit, the one the PDF standard gives to copying text and
    // graphics, and leaves the others set.
    const std::string locked =
        XK::test::RewritePdf(XK::test::SimplePdf({{300, 200}}), XK::test::PdfCipher::kAes128, "", ~0x10);
    ASSERT_FALSE(locked.empty());
    ASSERT_TRUE(apptest::WriteFile(Path("locked.pdf"), locked));
    ASSERT_TRUE(m_window->OpenDocument(Path("locked.pdf")));
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), "OFD_Export", kCmdExportConvert));
    // The disabled command alone is not enough: Run goes past it, so the export itself has to
    // refuse, for pictures as well as for OFD.
    EXPECT_FALSE(Run(Choice(kExportPng, 1, 1)));
    EXPECT_FALSE(Run(Choice(kExportOfd, 1, 1)));
    // s.ofd comes from the first half of the test; nothing beside it means the refused exports
    // wrote no file.
    EXPECT_EQ(FileNames(Out()), QStringList{"s.ofd"});
}

}  // namespace
