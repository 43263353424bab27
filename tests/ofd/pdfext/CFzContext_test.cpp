#include "ofd/pdfext/CFzContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "ofd/pdfext/PdfExtLibrary.h"

namespace XK::PdfExt {
namespace {

// A one-page PDF with a filled square and a line of Helvetica text. The font
// is an indirect object, as producers write it: MuPDF's shared store compares
// inline font dictionaries with other documents' objects, so PDFs with those
// are drawn under LockPdfInterpreter (the render tests cover that case).
const char kPdf[] =
    "%PDF-1.4\n"
    "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]/Contents 4 0 R"
    "/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
    "4 0 obj<</Length 58>>stream\n"
    "1 0 0 rg 10 10 50 50 re f BT /F1 12 Tf 10 80 Td (Hi) Tj ET\n"
    "endstream endobj\n"
    "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
    "trailer<</Root 1 0 R>>\n%%EOF\n";

// Opens the PDF and renders its page on the calling thread's context;
// returns the red channel of the pixel in the middle of the square.
int RenderProbe() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return -1;
    CFzBuffer buf = CFzBuffer::Adopt(FzCall(ctx, [&] {
        return fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(kPdf),
                                              std::strlen(kPdf));
    }));
    CFzStream stm = CFzStream::Adopt(FzCall(ctx, [&] { return fz_open_buffer(ctx, buf.Get()); }));
    CFzDocument doc = CFzDocument::Adopt(
        FzCall(ctx, [&] { return fz_open_document_with_stream(ctx, "application/pdf", stm.Get()); }));
    if (!doc) return -2;
    CFzPage page = CFzPage::Adopt(FzCall(ctx, [&] { return fz_load_page(ctx, doc.Get(), 0); }));
    if (!page) return -3;
    CFzPixmap pix = CFzPixmap::Adopt(FzCall(ctx, [&] {
        return fz_new_pixmap_from_page(ctx, page.Get(), fz_identity, fz_device_rgb(ctx), 0);
    }));
    if (!pix) return -4;
    int w = fz_pixmap_width(ctx, pix.Get());
    int n = fz_pixmap_components(ctx, pix.Get());
    // (35, 65) in pixmap space lies inside the square at PDF (10..60, 10..60).
    const unsigned char* px = fz_pixmap_samples(ctx, pix.Get()) + (65 * w + 35) * n;
    return px[0] * 1000 + px[1];
}

TEST(CFzContext, RendersOnTheCallingThread) {
    ASSERT_TRUE(IsMuPdfStarted());
    EXPECT_EQ(RenderProbe(), 255000);  // red 255, green 0
}

TEST(CFzContext, TwoThreadsRenderAtOnceOnClonedContexts) {
    std::vector<int> results(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&results, t] {
            int r = 0;
            for (int i = 0; i < 20 && r >= 0; ++i) r = RenderProbe();
            results[t] = r;
            EXPECT_NE(CFzContext::ForThisThread(), nullptr);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(results[0], 255000);
    EXPECT_EQ(results[1], 255000);
}

TEST(CFzContext, ErrorsComeBackAsNullWithMessage) {
    fz_context* ctx = CFzContext::ForThisThread();
    std::string error;
    fz_document* doc = FzCall(ctx, [&] { return fz_open_document(ctx, "/nonexistent/x.pdf"); }, &error);
    EXPECT_EQ(doc, nullptr);
    EXPECT_FALSE(error.empty());
    bool ok = FzCall(ctx, [&] { fz_throw(ctx, FZ_ERROR_GENERIC, "boom"); }, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "boom");
}

TEST(CFzContext, ContextsAreRenewedAfterRestart) {
    fz_context* before = CFzContext::ForThisThread();
    ASSERT_NE(before, nullptr);
    StopMuPdf();
    EXPECT_EQ(CFzContext::ForThisThread(), nullptr);
    std::string error;
    ASSERT_TRUE(StartMuPdf(&error)) << error;
    EXPECT_EQ(RenderProbe(), 255000);
}

}  // namespace
}  // namespace XK::PdfExt
