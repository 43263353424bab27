// PDF render pages and the PDF render proxy: sizes at 96 dpi, pages from
// index 100 on sized in the background, where the user-space origin shows
// on pages of every /Rotate (some inherited) at every view rotation, page
// points and destinations landing at the view's top left, and strips
// composed while scrolling equal to a full rebuild.
#include "docview/CQD_PDF_RenderPage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/AppFakes.h"
#include "docview/CQD_PDF_RenderProxy.h"
#include "docview/CQD_RenderEngine.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

using XK::test::BuildPdfText;
using XK::test::PdfStreamObject;
using XK::test::RewritePdf;
using XK::test::SimplePdf;

// The view side of the proxy: the document and the pages it loaded.
struct FakePdfHost : IQD_PDF_RenderHost {
    std::unique_ptr<XK::PdfDocument> document;
    std::map<int, std::unique_ptr<XK::PdfPage>> pages;
    std::vector<std::pair<int, bool>> visibility;
    XK::PdfDocument* GetPdfDocument() override { return document.get(); }
    XK::PdfPage* GetPdfPage(int index) override {
        auto& slot = pages[index];
        if (!slot && document) slot = document->LoadPage(index);
        return slot.get();
    }
    void SetPageVisible(int index, bool visible) override { visibility.emplace_back(index, visible); }
};

struct PdfView {
    apptest::FakeApp app;
    FakePdfHost host;
    std::unique_ptr<CQD_PDF_RenderProxy> proxy;
    std::unique_ptr<CQD_RenderEngine> engine;

    explicit PdfView(const std::string& bytes) {
        XK::CStreamRef stream = XK::CreateMemoryStreamCopy(bytes.data(), bytes.size());
        host.document = XK::PdfDocument::Open(stream.Get());
        EXPECT_NE(host.document, nullptr);
        proxy = std::make_unique<CQD_PDF_RenderProxy>(&app, &host);
        engine = std::make_unique<CQD_RenderEngine>(proxy.get(), 0, 96.0f);
    }
    CQD_RenderPage& page(int i) { return *engine->GetRenderPage(i); }
};

TEST(PdfRenderPage, SizesAt96Dpi) {
    PdfView view(SimplePdf({{612, 792}, {300, 200}}));
    EXPECT_FALSE(view.proxy->IsOfdDocument());
    EXPECT_EQ(view.proxy->GetPageCount(), 2);
    EXPECT_EQ(view.page(0).GetPixelWidth(), 816);
    EXPECT_EQ(view.page(0).GetPixelHeight(), 1056);
    view.engine->SetRotation(90);
    EXPECT_EQ(view.page(0).GetPixelWidth(), 1056);
    EXPECT_EQ(view.page(0).GetPixelHeight(), 816);
    EXPECT_EQ(view.page(1).GetPixelWidth(), 267);  // 266.67 rounded up, as MuPDF rounds
    EXPECT_EQ(view.page(1).GetPixelHeight(), 400);
    // Sizing reads the page tree: no page was loaded for it.
    EXPECT_TRUE(view.host.pages.empty());
}

// A MediaBox of a billion points a side is shown at 2^20 pixels a side,
// not at sizes the layout cannot add up; other pages keep MuPDF's size.
TEST(PdfRenderPage, AnEnormousPageIsSizedWithinRange) {
    PdfView view(SimplePdf({{1e9f, 1e9f}, {4e9f, 1e9f}, {612, 792}}));
    EXPECT_EQ(view.page(0).GetPixelWidth(), 1048576);
    EXPECT_EQ(view.page(0).GetPixelHeight(), 1048576);
    EXPECT_EQ(view.page(2).GetPixelWidth(), 816);
    EXPECT_EQ(view.page(2).GetPixelHeight(), 1056);
    view.engine->SetZoom(0, 64.0f);
    const auto [width, height] = view.engine->GetContentSize();
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST(PdfRenderPage, PagesFrom100OnWaitForTheBackgroundSizing) {
    std::vector<std::pair<float, float>> sizes(120, {300, 400});
    sizes[0] = {612, 792};
    PdfView view(SimplePdf(sizes));
    ASSERT_EQ(view.engine->GetPageCount(), 120);
    EXPECT_EQ(view.page(99).GetPixelWidth(), 400);  // sized at construction
    EXPECT_EQ(view.page(110).GetPixelWidth(), 816);  // page 0's size for now
    EXPECT_EQ(view.page(110).GetPixelHeight(), 1056);
    view.engine->SetOwnValue(1);
    EXPECT_EQ(view.engine->CalcAllPageSizes(), 120);
    EXPECT_EQ(view.page(110).GetPixelWidth(), 816);
    view.engine->SetOwnValue(0);
    EXPECT_EQ(view.engine->CalcAllPageSizes(), 120);
    EXPECT_EQ(view.page(110).GetPixelWidth(), 400);
    EXPECT_EQ(view.page(110).GetPixelHeight(), 534);  // 533.33 rounded up, as MuPDF rounds
    EXPECT_TRUE(view.host.pages.empty());
}

TEST(PdfRenderEngine, BackgroundSizingWhileTheViewScrolls) {
    std::vector<std::pair<float, float>> sizes(300, {300, 400});
    sizes[0] = {612, 792};
    PdfView view(SimplePdf(sizes));
    view.engine->SetViewportSize(600, 500);
    std::thread sizing([&] { view.engine->CalcAllPageSizes(); });
    for (int i = 0; i < 40; ++i) {
        view.engine->ScrollBy(0, 400, false);
        ASSERT_NE(view.engine->GetBitmap(), nullptr);
    }
    sizing.join();
    for (int i = 1; i < 300; i += 37) EXPECT_EQ(view.page(i).GetPixelWidth(), 400) << i;
}

// ---- orientation --------------------------------------------------------------------------

// Five pages of 300 x 200 pt under a cropped box whose lower-left corner is
// (-100, -80): a red 20-pt square at the user-space origin on pages with
// /Rotate 0, 90 (inherited from /Pages), 180 (inherited from a nested
// /Pages), 270, and a blank last page.
std::string OrientationPdf() {
    const std::string square = PdfStreamObject("", "1 0 0 rg 0 0 20 20 re f");
    return RewritePdf(BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Rotate 90 /MediaBox [-150 -100 250 200] /CropBox [-100 -80 200 120] "
        "/Kids [3 0 R 4 0 R 5 0 R 8 0 R] /Count 5 >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 0 /Contents 9 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Rotate 180 /Kids [6 0 R 7 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 5 0 R /Contents 9 0 R >>",
        "<< /Type /Page /Parent 5 0 R /Rotate 270 /Contents 9 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 0 >>",
        square,
    }));
}

bool IsRed(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && (pixel & 0xFF) < 60;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

// The red pixels' bounding box inside the rectangle of the bitmap.
Box RedBox(const XK::CFX_DIBitmap& bitmap, int x0, int y0, int x1, int y1) {
    Box box;
    for (int y = std::max(0, y0); y < std::min(y1, bitmap.GetHeight()); ++y) {
        for (int x = std::max(0, x0); x < std::min(x1, bitmap.GetWidth()); ++x) {
            if (!IsRed(bitmap.GetPixel(x, y))) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

enum Corner { kBottomLeft, kTopLeft, kTopRight, kBottomRight };

TEST(PdfOrientation, TheUserSpaceOriginShowsInItsCorner) {
    PdfView view(OrientationPdf());
    ASSERT_EQ(view.engine->GetPageCount(), 5);
    // Page by page at view rotation 0; one corner clockwise at 90.
    const Corner expected[4] = {kBottomLeft, kTopLeft, kTopRight, kBottomRight};
    for (int rotation : {0, 90}) {
        view.engine->SetRotation(rotation);
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE("page " + std::to_string(p) + " at " + std::to_string(rotation));
            const RenderRect rect = view.engine->GetPageViewRect(p);
            view.engine->SetViewportSize(static_cast<int>(rect.width) + 40, static_cast<int>(rect.height) + 40);
            view.engine->ScrollToPagePoint(p, 1.0f, 0, 0, false);
            const RenderRect shown = view.engine->GetPageViewRect(p);
            const XK::CFX_DIBitmap* bitmap = view.engine->GetBitmap();
            ASSERT_NE(bitmap, nullptr);
            const int l = static_cast<int>(shown.left), t = static_cast<int>(shown.top);
            const int r = l + static_cast<int>(shown.width), b = t + static_cast<int>(shown.height);
            const Box red = RedBox(*bitmap, l, t, r, b);
            ASSERT_FALSE(red.Empty());
            const bool left = (red.left + red.right) / 2 < (l + r) / 2;
            const bool top = (red.top + red.bottom) / 2 < (t + b) / 2;
            const Corner corner = static_cast<Corner>((expected[p] + rotation / 90) % 4);
            EXPECT_EQ(left, corner == kBottomLeft || corner == kTopLeft);
            EXPECT_EQ(top, corner == kTopLeft || corner == kTopRight);
            // The 20-pt square, 26 or 27 px at 96 dpi.
            EXPECT_NEAR(red.right - red.left + 1, 26.7, 1.5);
        }
    }
}

TEST(PdfOrientation, PagePointsAndDestinationsLandAtTheTopLeft) {
    PdfView view(OrientationPdf());
    view.engine->SetViewportSize(100, 100);
    for (int rotation : {0, 90, 180, 270}) {
        view.engine->SetRotation(rotation);
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE("page " + std::to_string(p) + " at " + std::to_string(rotation));
            // The square's centre at the top left: a red quarter of it in
            // the corner, 10 pt (13 px) each way.
            auto expectCentreAtTopLeft = [&](const char* what) {
                const XK::CFX_DIBitmap* bitmap = view.engine->GetBitmap();
                ASSERT_NE(bitmap, nullptr);
                const Box red = RedBox(*bitmap, 0, 0, 100, 100);
                ASSERT_FALSE(red.Empty()) << what;
                EXPECT_EQ(red.left, 0) << what;
                EXPECT_EQ(red.top, 0) << what;
                EXPECT_NEAR(red.right, 13, 2) << what;
                EXPECT_NEAR(red.bottom, 13, 2) << what;
            };
            view.engine->ScrollToPagePoint(p, 1.0f, 10, 10, true);
            expectCentreAtTopLeft("page point");
            view.engine->GoToPdfDest(PdfDest{p, 1, {10, 10, 0, 0}});
            EXPECT_FLOAT_EQ(view.engine->GetZoom(), 1.0f);
            expectCentreAtTopLeft("XYZ");

            // FitH and FitV move the axis their coordinate runs along.
            const bool odd = ((rotation / 90) + (p == 1 || p == 3 ? 1 : 0)) % 2 == 1;
            view.engine->GoToPdfDest(odd ? PdfDest{p, 4, {10, 0, 0, 0}} : PdfDest{p, 3, {10, 0, 0, 0}});
            const XK::CFX_DIBitmap* bitmap = view.engine->GetBitmap();
            const Box red = RedBox(*bitmap, 0, 0, 100, 100);
            ASSERT_FALSE(red.Empty());
            EXPECT_EQ(red.top, 0) << (odd ? "FitV" : "FitH");
            EXPECT_GT(red.bottom, 0);
            view.engine->SetZoom(4, 1.0f);
        }
    }
}

TEST(PdfRenderEngine, ScrollingComposesWhatAFullRebuildDraws) {
    PdfView view(SimplePdf({{300, 400}, {300, 400}, {300, 400}, {300, 400}},
                           {"The quick brown fox", "jumps over the lazy dog", "0123456789"}));
    view.engine->SetViewportSize(500, 450);
    view.engine->GetBitmap();
    for (int step : {37, 120, 250, -90, 401}) {
        view.engine->ScrollBy(0, step, false);
        view.engine->GetBitmap();
    }
    const std::unique_ptr<XK::CFX_DIBitmap> composed = view.engine->GetBitmap()->Clone();
    view.engine->MarkDirty(false);
    const XK::CFX_DIBitmap* full = view.engine->GetBitmap();
    int differ = 0;
    for (int y = 0; y < full->GetHeight(); ++y)
        for (int x = 0; x < full->GetWidth(); ++x) differ += composed->GetPixel(x, y) != full->GetPixel(x, y);
    EXPECT_LT(differ, 50);
    // Pages were loaded by drawing and told their visibility.
    EXPECT_FALSE(view.host.pages.empty());
    EXPECT_FALSE(view.host.visibility.empty());
}

}  // namespace
