/*
 * Checks the way from a page's box in millimetres to pixels: the size at a resolution or inside a
 * given area, the drawing of a page into a bitmap, and the stacking of page bitmaps into one long
 * picture. The size functions are tested with plain tables. The drawing tests open a small package
 * through PageRenderTest and pass in a drawer function, so that the expected pixels depend on
 * placement and background and not on real page content. Failures are expected as a result code, a
 * false or null return, or an error text.
 */
#include "app/ExportRendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include "app/RenderPageToBitmap.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "tests/app/AppTestSupport.h"

namespace {

using apptest::TestPage;

// Left, top, width and height in millimetres.
constexpr XK::CFX_RectF kA4{0, 0, 210, 297};

// Sizes are rounded to the nearest pixel: 210 / 25.4 * 96 = 793.7 gives 794. Quarter turns swap
// the sides, also when written as -90 or 450, while 45 degrees counts as not turned. The box's
// offset plays no part. At 25.4 dpi a millimetre is one pixel, so the budget cases show the limit
// directly: 16384 x 16384 passes and one more row does not. A zero, negative or NaN side is empty,
// not too large.
TEST(ExportRendering, PixelSizeAtDpiByTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        XK::CFX_RectF box;
        int rotation;
        float dpi;
        PixelSizeResult result;
        PixelSize size;
    };
    const Case cases[] = {
        {"A4 at 96 dpi", kA4, 0, 96, PixelSizeResult::kOk, {794, 1123}},
        {"A4 at 300 dpi", kA4, 0, 300, PixelSizeResult::kOk, {2480, 3508}},
        {"A4 turned 90", kA4, 90, 96, PixelSizeResult::kOk, {1123, 794}},
        {"A4 turned 180", kA4, 180, 96, PixelSizeResult::kOk, {794, 1123}},
        {"A4 turned 270", kA4, 270, 96, PixelSizeResult::kOk, {1123, 794}},
        {"A4 turned -90", kA4, -90, 96, PixelSizeResult::kOk, {1123, 794}},
        {"A4 turned 450", kA4, 450, 96, PixelSizeResult::kOk, {1123, 794}},
        {"A4 turned 45", kA4, 45, 96, PixelSizeResult::kOk, {794, 1123}},
        {"offset box", {30, 40, 100, 50}, 0, 96, PixelSizeResult::kOk, {378, 189}},
        {"exactly the budget", {0, 0, 16384, 16384}, 0, 25.4f, PixelSizeResult::kOk, {16384, 16384}},
        {"one row beyond the budget", {0, 0, 16384, 16385}, 0, 25.4f, PixelSizeResult::kTooLarge, {}},
        {"A4 at 20000 dpi", kA4, 0, 20000, PixelSizeResult::kTooLarge, {}},
        {"box beyond float", {0, 0, 1e38f, 1e38f}, 0, 300, PixelSizeResult::kTooLarge, {}},
        {"empty box", {0, 0, 0, 297}, 0, 96, PixelSizeResult::kEmpty, {}},
        {"negative box", {0, 0, -210, 297}, 0, 96, PixelSizeResult::kEmpty, {}},
        {"box not a number", {0, 0, nan, 297}, 0, 96, PixelSizeResult::kEmpty, {}},
        {"zero dpi", kA4, 0, 0, PixelSizeResult::kEmpty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelSize size;
        EXPECT_EQ(PagePixelSizeAtDpi(c.box, c.rotation, c.dpi, size), c.result);
        // The size is compared only on success; the refusal cases carry no expected size.
        if (c.result == PixelSizeResult::kOk) {
            EXPECT_EQ(size, c.size);
        }
    }
}

// The side that reaches its limit first sets the scale and the other is rounded. A4 in 1000 x 1000
// is bound by its height, so the width is 1000 * 210 / 297 = 707. The box is cut to whole
// millimetres before scaling, and a side that would round to zero stays at one pixel, as 100 * 1 /
// 1000 does.
TEST(ExportRendering, PixelSizeToFitKeepsTheAspectInsideTheBox) {
    struct Case {
        const char* name;
        XK::CFX_RectF box;
        int rotation;
        int maxWidth, maxHeight;
        PixelSize size;
    };
    const Case cases[] = {
        {"A4 in a square", kA4, 0, 1000, 1000, {707, 1000}},
        {"A4 turned in a square", kA4, 90, 1000, 1000, {1000, 707}},
        {"A4 in a wide box", kA4, 0, 800, 300, {212, 300}},
        // The turned page is wider than high: the width limits it.
        {"A4 turned in a tall box", kA4, 90, 100, 200, {100, 71}},
        {"A4 turned 270 in a wide box", kA4, 270, 400, 100, {141, 100}},
        {"fractions of a millimetre are dropped", {0, 0, 210.9f, 297.9f}, 0, 210, 297, {210, 297}},
        {"a hair line stays one pixel", {0, 0, 1, 1000}, 0, 100, 100, {1, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelSize size;
        ASSERT_EQ(PagePixelSizeToFit(c.box, c.rotation, c.maxWidth, c.maxHeight, size), PixelSizeResult::kOk);
        EXPECT_EQ(size, c.size);
        // Rounding up must not push a side past the limit it was fitted to.
        EXPECT_LE(size.width, c.maxWidth);
        EXPECT_LE(size.height, c.maxHeight);
    }
    PixelSize size;
    EXPECT_EQ(PagePixelSizeToFit(kA4, 0, 0, 100, size), PixelSizeResult::kEmpty);
    // Half a millimetre is cut to zero, which makes the box empty, unlike the 1 mm hair line
    // above.
    EXPECT_EQ(PagePixelSizeToFit({0, 0, 0.5f, 297}, 0, 100, 100, size), PixelSizeResult::kEmpty);
}

// ---- rasterising pages of a document ----------------------------------------------

class PageRenderTest : public ::testing::Test {
protected:
    // A failed assertion here ends only this helper, not the calling test.
    void Open(const std::vector<TestPage>& pages) {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath("doc.ofd");
        apptest::WritePackage(path, pages);
        m_parser.reset(XK::CreateParser(path.toStdWString()));
        ASSERT_TRUE(m_parser);
        m_document = m_parser->GetDocument(XK::DocRef{0, -1});
        ASSERT_TRUE(m_document);
    }

    // Members are destroyed in reverse order, so the parser goes before the folder that holds its
    // file is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<XK::CParser> m_parser;
    // Obtained from m_parser and not freed here; it is to be used only while the parser lives.
    XK::CDocument* m_document = nullptr;
};

// The size follows the rotation and the page's top-left corner lands on the
// device corner the turn brings there.
TEST_F(PageRenderTest, AtDpiTurnsThePage) {
    Open({TestPage{"0 0 210 297", "0"}, TestPage{"0 0 210 297", "90"}, TestPage{"0 0 210 297", "180"},
          TestPage{"0 0 210 297", "270"}});
    struct Case {
        int page;
        int width, height;
        int cornerX, cornerY;  // -1: the last column / row
    };
    // Turning clockwise by 90 degrees takes the top-left corner to the top right, by 180 to the
    // bottom right and by 270 to the bottom left.
    const Case cases[] = {{0, 794, 1123, 1, 1}, {1, 1123, 794, -1, 1}, {2, 794, 1123, -1, -1},
                          {3, 1123, 794, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        QString error;
        PageBitmap bitmap = RenderOfdPageAtDpi(m_document, c.page, 96, true, true, true, true,
                                               &apptest::FillPageDrawer, &error);
        ASSERT_TRUE(bitmap) << error.toStdString();
        ASSERT_EQ(bitmap->GetWidth(), c.width);
        ASSERT_EQ(bitmap->GetHeight(), c.height);
        // Takes the last column but one, to match column 1 at the other side: both probes lie one
        // pixel inside the edge.
        const int x = c.cornerX < 0 ? c.width - 2 : c.cornerX;
        const int y = c.cornerY < 0 ? c.height - 2 : c.cornerY;
        EXPECT_EQ(bitmap->GetPixel(x, y), apptest::kCornerColor);
        EXPECT_EQ(bitmap->GetPixel(c.width / 2, c.height / 2), apptest::PageColor(c.page));
        // The page covers the whole bitmap.
        EXPECT_EQ(bitmap->GetPixel(c.width - 1, c.height / 2), apptest::PageColor(c.page));
    }
}

TEST_F(PageRenderTest, AtDpiRefusesWithAReason) {
    // The second page is 0.1 mm wide, about 0.38 pixels at 96 dpi, which rounds to zero and makes
    // it empty.
    Open({TestPage{}, TestPage{"0 0 0.1 0.1"}});
    QString error;
    EXPECT_FALSE(RenderOfdPageAtDpi(m_document, 5, 96, false, true, true, true, &apptest::FillPageDrawer, &error));
    // The index counts from 0, the message from 1.
    EXPECT_TRUE(error.contains("page 6")) << error.toStdString();
    // The error string is not cleared between the calls, so each refusal has to write its own
    // reason to pass.
    EXPECT_FALSE(RenderOfdPageAtDpi(m_document, 0, 20000, false, true, true, true, &apptest::FillPageDrawer, &error));
    EXPECT_TRUE(error.contains("exceed")) << error.toStdString();
    EXPECT_FALSE(RenderOfdPageAtDpi(m_document, 1, 96, false, true, true, true, &apptest::FillPageDrawer, &error));
    EXPECT_TRUE(error.contains("empty")) << error.toStdString();
}

TEST_F(PageRenderTest, ToFitKeepsTheAspectInsideTheBox) {
    Open({TestPage{}, TestPage{"0 0 210 297", "90"}});
    // The turned page swaps its sides before it is fitted: in 100 x 200 the width binds and the
    // height is 100 * 210 / 297, about 71.
    const struct {
        int page;
        int maxWidth, maxHeight;
        int width, height;
    } cases[] = {{0, 300, 300, 212, 300}, {1, 300, 300, 300, 212}, {1, 100, 200, 100, 71}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        PageBitmap bitmap = RenderOfdPageToFit(m_document, c.page, c.maxWidth, c.maxHeight,
                                               &apptest::FillPageDrawer);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
        EXPECT_EQ(bitmap->GetPixel(c.width / 2, c.height / 2), apptest::PageColor(c.page));
    }
}

// Reports success without touching the bitmap, so what the tests find there comes from the
// background fill alone.
bool DrawNothing(XK::CFX_DIBitmap&, const PageDrawJob&) { return true; }
// Reports a failed drawing, which RenderPageToBitmap has to pass on as its own failure.
bool RefuseToDraw(XK::CFX_DIBitmap&, const PageDrawJob&) { return false; }

// A4 fitted into a 1000 x 1000 target at (100, 50) of a larger bitmap: the
// page area (708 x 1000 pixels, centred) is filled with the background and
// nothing outside it is touched.
// The matrix the caller gets back maps the page's corners onto the page
// area of the fit above.
TEST_F(PageRenderTest, RenderPageToBitmapHandsBackTheDisplayMatrix) {
    Open({TestPage{}});
    // Larger than the target rectangle on all sides, which leaves room to see where the page
    // lands.
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::CFX_DIBitmap::Create(1200, 1100, XK::DibFormat::kBgra);
    ASSERT_TRUE(bitmap);
    XK::CFX_Matrix matrix;
    ASSERT_TRUE(RenderPageToBitmap(*bitmap, m_document, 0, XK::FX_RECT{100, 50, 1100, 1050}, PageRenderOptions{},
                                   false, true, true, true, &DrawNothing, &matrix));
    // The page's origin in millimetres. The fitted width is 707.07 pixels, which centred in the
    // target runs from 246.46 to 953.54; the page area takes the whole pixels around that, 246 to
    // 954.
    float x = 0, y = 0;
    matrix.TransformPoint(x, y);
    EXPECT_NEAR(x, 246.0f, 0.01f);
    EXPECT_NEAR(y, 50.0f, 0.01f);
    // The opposite corner of an A4 page. Its y grows downwards as in the bitmap, so it lands at
    // the bottom right.
    x = 210;
    y = 297;
    matrix.TransformPoint(x, y);
    EXPECT_NEAR(x, 954.0f, 0.01f);
    EXPECT_NEAR(y, 1050.0f, 0.01f);
}

TEST_F(PageRenderTest, RenderPageToBitmapFitsAndCentres) {
    Open({TestPage{}});
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::CFX_DIBitmap::Create(1200, 1100, XK::DibFormat::kBgra);
    ASSERT_TRUE(bitmap);
    PageRenderOptions options;
    options.background = 0xFF00FF00;
    ASSERT_TRUE(RenderPageToBitmap(*bitmap, m_document, 0, XK::FX_RECT{100, 50, 1100, 1050}, options,
                                   false, true, true, true, &DrawNothing));
    // The probes come in pairs on either side of each edge. Right and bottom are exclusive: column
    // 953 and row 1049 are filled, 954 and 1050 are not. A value of 0 is a pixel of the new bitmap
    // that nothing has written.
    const struct {
        int x, y;
        uint32_t want;
    } probes[] = {{245, 500, 0}, {246, 500, 0xFF00FF00}, {953, 500, 0xFF00FF00}, {954, 500, 0},
                  {600, 49, 0}, {600, 50, 0xFF00FF00}, {600, 1049, 0xFF00FF00}, {600, 1050, 0}};
    for (const auto& p : probes) {
        EXPECT_EQ(bitmap->GetPixel(p.x, p.y), p.want) << p.x << "," << p.y;
    }

    EXPECT_FALSE(RenderPageToBitmap(*bitmap, m_document, 0, XK::FX_RECT{0, 0, 100, 100}, options,
                                    false, true, true, true, &RefuseToDraw));
    // The document has one page, so index 1 does not exist.
    EXPECT_FALSE(RenderPageToBitmap(*bitmap, m_document, 1, XK::FX_RECT{0, 0, 100, 100}, options,
                                    false, true, true, true, &DrawNothing));
    // Left and right are both 10, so the target has no width.
    EXPECT_FALSE(RenderPageToBitmap(*bitmap, m_document, 0, XK::FX_RECT{10, 10, 10, 100}, options,
                                    false, true, true, true, &DrawNothing));
    // Page and target are valid here; it is the bitmap's format without alpha that is refused.
    std::unique_ptr<XK::CFX_DIBitmap> rgb = XK::CFX_DIBitmap::Create(10, 10, XK::DibFormat::kBgr);
    EXPECT_FALSE(RenderPageToBitmap(*rgb, m_document, 0, XK::FX_RECT{0, 0, 10, 10}, options, false,
                                    true, true, true, &DrawNothing));
}

// The show flags reach the drawer unchanged, each on its own.
TEST_F(PageRenderTest, ShowFlagsReachTheDrawer) {
    Open({TestPage{}});
    // Static, because the drawer is a plain function pointer: the lambda may capture nothing, but
    // it can still write to a static variable.
    static PageDrawJob seen;
    auto record = [](XK::CFX_DIBitmap&, const PageDrawJob& job) {
        seen = job;
        return true;
    };
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::CFX_DIBitmap::Create(50, 50, XK::DibFormat::kBgra);
    // One flag is set in each row, so two flags passed on in the wrong order would show.
    const bool flags[][3] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& f : flags) {
        // The plus sign turns the lambda into the function pointer that the parameter expects.
        ASSERT_TRUE(RenderPageToBitmap(*bitmap, m_document, 0, XK::FX_RECT{0, 0, 50, 50}, {}, false,
                                       f[0], f[1], f[2], +record));
        EXPECT_EQ(seen.showAnnotations, f[0]);
        EXPECT_EQ(seen.showSeals, f[1]);
        EXPECT_EQ(seen.showTemplates, f[2]);
        EXPECT_EQ(seen.document, m_document);
        EXPECT_EQ(seen.pageIndex, 0);
    }
}

// Pages of different widths: the picture is as wide as the widest, the
// heights summed, each page centred on white without a gap.
TEST(ExportRendering, LongPictureStacksPagesCentred) {
    std::vector<PageBitmap> pages;
    const struct {
        int width, height;
        uint32_t color;
    } kPages[] = {{40, 10, 0xFF102030u}, {100, 20, 0xFF405060u}, {61, 5, 0xFF708090u}};
    // The widths give a picture 100 wide, the heights 10 + 20 + 5 = 35 high.
    for (const auto& p : kPages) {
        pages.push_back(XK::CFX_DIBitmap::Create(p.width, p.height, XK::DibFormat::kBgra));
        pages.back()->Clear(p.color);
    }
    const PageBitmap picture = AssembleLongPicture(pages);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 100);
    EXPECT_EQ(picture->GetHeight(), 35);
    EXPECT_EQ(picture->GetPixel(29, 0), 0xFFFFFFFFu);  // left of the first page
    // The first page is 40 wide and starts at (100 - 40) / 2 = 30, so it fills columns 30 to 69.
    EXPECT_EQ(picture->GetPixel(30, 0), 0xFF102030u);
    EXPECT_EQ(picture->GetPixel(69, 9), 0xFF102030u);
    EXPECT_EQ(picture->GetPixel(70, 9), 0xFFFFFFFFu);
    // The widest page has no margin and begins right below the first, at row 10.
    EXPECT_EQ(picture->GetPixel(0, 10), 0xFF405060u);
    EXPECT_EQ(picture->GetPixel(99, 29), 0xFF405060u);
    EXPECT_EQ(picture->GetPixel(19, 30), 0xFF708090u);  // (100 - 61) / 2 = 19
    EXPECT_EQ(picture->GetPixel(18, 34), 0xFFFFFFFFu);

    std::vector<PageBitmap> none;
    // No pages give no picture, not an empty bitmap.
    EXPECT_EQ(AssembleLongPicture(none), nullptr);
    // One missing page among good ones fails the whole picture, with a reason. A caller that wants
    // to skip a page has to leave it out of the list.
    pages.push_back(nullptr);
    QString error;
    EXPECT_EQ(AssembleLongPicture(pages, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
