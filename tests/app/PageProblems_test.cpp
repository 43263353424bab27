// Pages that cannot be drawn whole, in the reader's window: the page shows
// the drawing's sentence in a band over its top, and the window's status
// bar names the page; pages drawn whole show neither.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_RenderPage.h"
#include "docview/CQD_PageView.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_ChildFrame.h"
#include "ofd/render/RenderBudget.h"
#include "support/OfdFixture.h"
#include "support/ZipFixture.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The package with one entry's bytes replaced.
std::string WithEntry(const std::string& package, const std::string& entry, const std::string& bytes) {
    std::vector<XK::test::FixtureEntry> entries;
    for (const std::string& name : XK::test::EntryNames(package)) {
        if (!name.empty() && name.back() == '/') continue;
        entries.push_back({name, name == entry ? bytes : XK::test::ReadEntry(package, name), ZIP_CM_DEFLATE});
    }
    return XK::test::MakeZip(entries);
}

class PageProblemsTest : public apptest::ReaderWindowTest {
protected:
    PageProblemsTest() : ReaderWindowTest(QSize(1024, 1400)) {}
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
        m_settings->SetValue("PageLayout", 1, "prefersetting");
    }
    bool OpenBytes(const std::string& bytes, const QString& name) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        file.close();
        return Open(path);
    }
    bool Open(const QString& path) {
        if (!m_window->OpenDocument(path)) return false;
        IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
        if (!frame) return false;
        // A fifth of the size: every page on screen at once.
        frame->SetZoom(0, 0.2f);
        QApplication::processEvents();
        ActiveView()->repaint();
        QApplication::processEvents();
        return true;
    }
    QString StatusProblem() {
        IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
        QWidget* bar = frame ? frame->GetStatusBarWidget() : nullptr;
        auto* label = bar ? bar->findChild<QLabel*>(QStringLiteral("StatusPageProblem")) : nullptr;
        return label && label->isVisibleTo(bar) ? label->text() : QString();
    }
    // The share of the pixels in the top strip of a page on screen that
    // have the band's pale red.
    double BandShare(const QImage& shown, int pageIndex) {
        const XK::CFX_RectF box = ActiveView()->GetPageView(pageIndex)->GetPageRect();
        const QRect strip(static_cast<int>(box.left) + 2, static_cast<int>(box.top) + 2,
                          static_cast<int>(box.width) - 4, 8);
        int pale = 0, all = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            for (int x = strip.left(); x <= strip.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                ++all;
                if (c.red() > 240 && c.green() > 215 && c.green() < 245 && c.blue() > 210 && c.blue() < 240) ++pale;
            }
        }
        return all ? static_cast<double>(pale) / all : 0.0;
    }

    QTemporaryDir m_dir;
};

TEST_F(PageProblemsTest, AnUnreadablePageShowsItsErrorOnThePageAndInTheStatusBar) {
    const std::string pages = ReadFile(krtest::SampleFile("pages.ofd"));
    ASSERT_FALSE(pages.empty());
    ASSERT_TRUE(OpenBytes(WithEntry(pages, "Doc_0/Pages/Page_1/Content.xml", "not a page"), "broken.ofd"));
    const QImage shown = ActiveView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(BandShare(shown, 1), 0.5);
    for (int page : {0, 2, 3}) EXPECT_LT(BandShare(shown, page), 0.05) << page;
    EXPECT_EQ(StatusProblem(), QStringLiteral("page 2 could not be drawn whole"));
}

TEST_F(PageProblemsTest, PagesDrawnWholeShowNoBand) {
    ASSERT_TRUE(Open(QString::fromStdString(krtest::SampleFile("pages.ofd"))));
    const QImage shown = ActiveView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int page = 0; page < 4; ++page) EXPECT_LT(BandShare(shown, page), 0.05) << page;
    EXPECT_TRUE(StatusProblem().isEmpty());
}

// An allocation that finds no memory while a page is drawn ends that
// page's drawing with its reason; the window and the other pages go on.
TEST_F(PageProblemsTest, APageThatRunsOutOfMemoryShowsWhyAndTheRestAreDrawn) {
    XK::InjectRenderAllocationFailuresForTesting(1);
    const bool opened = Open(QString::fromStdString(krtest::SampleFile("pages.ofd")));
    XK::InjectRenderAllocationFailuresForTesting(0);
    ASSERT_TRUE(opened);
    const QImage shown = ActiveView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int banded = -1, whole = 0;
    for (int page = 0; page < 4; ++page) {
        if (BandShare(shown, page) > 0.5)
            banded = page;
        else if (BandShare(shown, page) < 0.05)
            ++whole;
    }
    ASSERT_GE(banded, 0);
    EXPECT_EQ(whole, 3);
    EXPECT_EQ(StatusProblem(), QStringLiteral("page %1 could not be drawn whole").arg(banded + 1));
    auto* page = dynamic_cast<CQD_OFD_RenderPage*>(ActiveView()->GetEngine()->GetRenderPage(banded));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetProblem(), "the page ran out of memory and was not drawn whole");
}

// A page box far larger than any screen (a thousand kilometres a side)
// opens as a page of bounded size: the layout's pixel sums stay within
// range and the page lies inside the content, not before its origin.
TEST_F(PageProblemsTest, AnEnormousPageBoxOpensAsAPageOfBoundedSize) {
    const std::string pages = ReadFile(krtest::SampleFile("pages.ofd"));
    ASSERT_FALSE(pages.empty());
    std::string document = XK::test::ReadEntry(pages, "Doc_0/Document.xml");
    const std::string a4 = "0 0 210 297";
    ASSERT_NE(document.find(a4), std::string::npos);
    document.replace(document.find(a4), a4.size(), "0 0 1e9 1e9");
    ASSERT_TRUE(OpenBytes(WithEntry(pages, "Doc_0/Document.xml", document), "enormous.ofd"));
    CQD_RenderEngine* engine = ActiveView()->GetEngine();
    ASSERT_NE(engine, nullptr);
    const auto [width, height] = engine->GetContentSize();
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        CQD_RenderPage* page = engine->GetRenderPage(index);
        ASSERT_NE(page, nullptr);
        EXPECT_GT(page->GetPixelWidth(), 0.0f);
        EXPECT_FLOAT_EQ(page->GetPixelWidth(), page->GetPixelHeight());
        const RenderRect rect = engine->GetPageViewRect(index);
        EXPECT_GT(rect.width, 1.0f);
        EXPECT_FLOAT_EQ(rect.width, rect.height);
        EXPECT_LT(rect.width, static_cast<float>(width));
        EXPECT_LT(rect.height * 4.0f, static_cast<float>(height));
    }
}

// A page box with no area (not a number, zero, negative, under a pixel)
// gives the page a sheet's size in the window, with the command line's
// sentence in its band and the page named in the status bar, rather than a
// view with no page in it.
TEST_F(PageProblemsTest, AnEmptyPageBoxShowsAPageThatSaysSo) {
    const std::string pages = ReadFile(krtest::SampleFile("pages.ofd"));
    ASSERT_FALSE(pages.empty());
    const std::string original = XK::test::ReadEntry(pages, "Doc_0/Document.xml");
    const std::string a4 = "0 0 210 297";
    ASSERT_NE(original.find(a4), std::string::npos);
    for (const char* box : {"0 0 nan nan", "0 0 0 0", "0 0 -210 -297", "0 0 0.001 0.001"}) {
        SCOPED_TRACE(box);
        std::string document = original;
        document.replace(document.find(a4), a4.size(), box);
        ASSERT_TRUE(OpenBytes(WithEntry(pages, "Doc_0/Document.xml", document), "empty.ofd"));
        const QImage shown = ActiveView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(index);
            auto* page = dynamic_cast<CQD_OFD_RenderPage*>(ActiveView()->GetEngine()->GetRenderPage(index));
            ASSERT_NE(page, nullptr);
            EXPECT_GT(page->GetPixelWidth(), 0.0f);
            EXPECT_GT(page->GetPixelHeight(), page->GetPixelWidth());
            EXPECT_EQ(page->GetProblem(), "the page box is empty");
            EXPECT_GT(BandShare(shown, index), 0.5);
        }
        EXPECT_EQ(StatusProblem(), QStringLiteral("page 1 could not be drawn whole"));
        m_window->CloseAllChildFrames();
        QApplication::processEvents();
    }
}

// The hostile packages of the corpus: a part whose bytes fail their CRC, a
// missing part, a page over its work budget and an image over its size
// limit each show their page's error.
TEST_F(PageProblemsTest, TheCorpusHostilePagesSayWhy) {
    const fs::path folder = fs::path(KR_CORPUS_DIR) / "hostile";
    if (!fs::exists(folder)) GTEST_SKIP() << "no corpus";
    for (const char* name : {"zip_crc_mismatch_content.ofd", "ref_missing_content_part.ofd",
                             "ref_template_dag_34.ofd", "img_jpeg_65500_x5.ofd"}) {
        SCOPED_TRACE(name);
        const QString copy = m_dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(QString::fromStdString((folder / name).string()), copy));
        ASSERT_TRUE(Open(copy));
        const QImage shown = ActiveView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(BandShare(shown, 0), 0.5);
        EXPECT_EQ(StatusProblem(), QStringLiteral("page 1 could not be drawn whole"));
        m_window->CloseAllChildFrames();
    }
}

}  // namespace
