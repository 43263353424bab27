// PDF documents in the reader's real main window on the offscreen platform:
// opening from the command line and the file dialog, what the display view
// shows against the page drawn by mutool, scrolling, zooming and paging
// through keys and the wheel, the hand tool, page coordinates on turned
// pages, the provider, and the window's life.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "docview/CChildFrmScrollBar.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_ViewArea.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/CQD_PDF_PageView.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "tests/app/AppFakes.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

namespace fs = std::filesystem;

QString CorpusPdf(const char* relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "pdf" / relative;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

const char kTestPdf[] = "ofdrw/ofdrw-converter/src/test/resources/Test.pdf";
const char kMultiPdf[] = "pdfsign/testdoc/multi.pdf";

// The reader as the program builds it (every module of the factory), over
// an in-memory settings store, its main window shown at 1024 x 768.
class PdfWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CQD_AppParts parts;
        parts.registry = [this] {
            auto store = std::make_unique<apptest::MemoryRegistry>();
            m_settings = store.get();
            return store;
        };
        parts.instanceFactory = &CreateInstanceByName;
        m_app = std::make_unique<CQD_App>(std::move(parts));
        m_window = std::make_unique<CQD_MainWindow>(m_app.get());
        m_window->InitMainFrame();
        m_window->SetMessageBox([this](QWidget*, const QString& text, int, const QStringList&, const QList<int>&) {
            m_messages.append(text);
            return kMessageBoxNo;
        });
        m_window->resize(1024, 768);
        m_window->show();
    }
    void TearDown() override {
        if (m_window) m_window->CloseAllChildFrames();
        m_window.reset();
        m_app.reset();
    }
    CQD_PDF_ChildFrame* ActiveFrame() { return dynamic_cast<CQD_PDF_ChildFrame*>(m_window->GetActiveChildFrame()); }
    CQD_PDF_DisplayView* ActiveView() {
        CQD_PDF_ChildFrame* frame = ActiveFrame();
        return frame ? frame->GetPDFDisplayView() : nullptr;
    }
    IQD_PDF_Provider* Provider() { return m_app->GetProviderMgr()->GetPDFProvider(); }
    IQD_StatusBarMgr* StatusBar() { return m_app->GetUIMgr()->GetStatusBarMgr(); }
    // Writes the bytes into the test's folder.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    // Opens the file in the continuous layout.
    CQD_PDF_DisplayView* OpenContinuous(const QString& file) {
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        EXPECT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
        return ActiveView();
    }

    QTemporaryDir m_dir;
    apptest::MemoryRegistry* m_settings = nullptr;
    std::unique_ptr<CQD_App> m_app;
    std::unique_ptr<CQD_MainWindow> m_window;
    QStringList m_messages;
};

// The share of pixels that are not white in a rectangle of an image.
double InkShare(const QImage& image, const QRect& area) {
    const QRect box = area.intersected(image.rect());
    if (box.isEmpty()) return -1.0;
    qint64 ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
        }
    }
    return static_cast<double>(ink) / static_cast<double>(box.width() * box.height());
}

// Page pageIndex of the file drawn by mutool at 96 dpi; null without mutool.
QImage MutoolPage(const QString& file, int pageIndex, const QString& folder) {
    if (QStandardPaths::findExecutable("mutool").isEmpty()) return {};
    const QString out = folder + QStringLiteral("/mutool-%1.png").arg(pageIndex + 1);
    QProcess process;
    process.start("mutool", {"draw", "-q", "-r", "96", "-c", "rgb", "-o", out, file, QString::number(pageIndex + 1)});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// The view's picture of a page against mutool's: inside the page's
// rectangle on screen the share of ink agrees within one percentage point.
void ExpectPageMatchesMutool(CQD_PDF_DisplayView* view, int pageIndex, const QImage& drawn) {
    if (drawn.isNull()) GTEST_SKIP() << "mutool not installed";
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const RenderRect r = view->GetEngine()->GetPageViewRect(pageIndex);
    const QRect onScreen = QRect(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                                 static_cast<int>(r.height))
                               .intersected(shown.rect());
    ASSERT_FALSE(onScreen.isEmpty());
    const QRect inPage = onScreen.translated(-static_cast<int>(r.left), -static_cast<int>(r.top));
    const double screenShare = InkShare(shown, onScreen);
    const double mutoolShare = InkShare(drawn, inPage);
    EXPECT_GT(mutoolShare, 0.0);
    EXPECT_NEAR(screenShare, mutoolShare, 0.01) << "page " << pageIndex;
}

TEST_F(PdfWindowTest, OpensFromTheCommandLineAndTheDialogIntoWindowsThatShowThePages) {
    const QString first = CorpusPdf(kTestPdf);
    const QString second = CorpusPdf(kMultiPdf);
    if (first.isEmpty() || second.isEmpty()) GTEST_SKIP() << "no corpus";

    // What the program does with the files of its command line.
    ASSERT_TRUE(m_window->OpenDocument(first)) << m_messages.join('\n').toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
    ASSERT_EQ(m_window->GetChildFrameCount(), 1);
    CQD_PDF_ChildFrame* frame = ActiveFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDocType(), 3);
    EXPECT_EQ(frame->GetCurrentToolName(), "Hand");
    EXPECT_EQ(frame->windowTitle(), "Test.pdf");
    CQD_PDF_DisplayView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetEngine(), nullptr);
    EXPECT_FLOAT_EQ(frame->GetZoom(), 1.0f);
    EXPECT_EQ(frame->GetCurrentPageIndex(), 0);
    EXPECT_EQ(StatusBar()->GetCurrentPageIndex(), 0);
    ExpectPageMatchesMutool(view, 0, MutoolPage(first, 0, m_dir.path()));

    // Ctrl+O: the dialog offers the PDF filter; the file picked opens as a
    // second tab.
    m_settings->SetValue("RecentDir", QStringList{QFileInfo(second).absolutePath()}, "RecentUse");
    QStringList filters;
    QTimer::singleShot(0, [&filters] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("multi.pdf");
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(filters.join('\n').contains(QStringLiteral("PDF文档(*.pdf)"))) << filters.join(' ').toStdString();
    ASSERT_EQ(m_window->GetChildFrameCount(), 2);
    EXPECT_EQ(ActiveFrame()->windowTitle(), "multi.pdf");
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();

    // Back on the first window: End shows the last page as mutool draws it.
    m_window->ActivateChildFrame(frame);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    const int last = frame->GetPageCount() - 1;
    EXPECT_EQ(frame->GetCurrentPageIndex(), last);
    ExpectPageMatchesMutool(view, last, MutoolPage(first, last, m_dir.path()));
}

}  // namespace
