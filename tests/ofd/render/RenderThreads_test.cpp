// Rendering on several threads at once: each thread draws its own document
// (documents are used by one thread at a time), while the image decoder, the
// MuPDF contexts and a shared decoded image are used by all. Meant for the
// ThreadSanitizer build (filter RenderThreads*).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ofd/render/CDecodedImage.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

// Checks that rendering gives the same result when several threads draw at once and share decoded
// image data. One test opens equal documents, draws a reference on the main thread, then has each
// worker draw its own document and count differing pixels. The other has workers ask one decoded
// image for its mask. Both join their workers before the main thread reads the results. The
// document made here pairs an image with a gradient, so a render goes through both kinds of
// drawing.
test::DocSpec ThreadDoc() {
    test::DocSpec spec;
    spec.resources = "<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>g.png</ofd:MediaFile>"
                     "</ofd:MultiMedia></ofd:MultiMedias>";
    spec.files = {{"g.png", test::EncodePng(8, 8, 3, [](int x, int y) { return (x + y) % 2 ? test::kRed : test::kBlue; })}};
    spec.pages = {test::Content(test::Layer(
        "<ofd:ImageObject ID=\"3\" ResourceID=\"50\" Boundary=\"0 0 64 32\" CTM=\"64 0 0 32 0 0\"/>"
        "<ofd:PathObject ID=\"4\" Boundary=\"0 32 64 32\" Fill=\"true\"><ofd:FillColor><ofd:AxialShd StartPoint=\"0 0\" "
        "EndPoint=\"64 0\" Extend=\"3\"><ofd:Segment><ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment>"
        "<ofd:Color Value=\"0 0 255\"/></ofd:Segment></ofd:AxialShd></ofd:FillColor>"
        "<ofd:AbbreviatedData>M 0 0 L 64 0 L 64 32 L 0 32 C</ofd:AbbreviatedData></ofd:PathObject>"))};
    return spec;
}

TEST(RenderThreads, DocumentsRenderInParallel) {
    constexpr int kThreads = 4;
    std::vector<test::RenderDoc> docs;
    for (int i = 0; i < kThreads; ++i) docs.push_back(test::OpenDoc(ThreadDoc()));
    // Drawn before any worker starts, so document 0 has been rendered once already, while the
    // others are first drawn inside their threads.
    auto reference = test::RenderPage(docs[0].Page(0));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round) {
                auto bitmap = test::RenderPage(docs[i].Page(0));
                // Steps of 5 give 13 x 13 = 169 samples a round, spread over the image above and
                // the gradient below.
                for (int y = 0; y < 64; y += 5)
                    for (int x = 0; x < 64; x += 5)
                        if (bitmap->GetPixel(x, y) != reference->GetPixel(x, y)) ++mismatches;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(RenderThreads, SharedImageGivesOneMaskToEveryThread) {
    auto image = std::make_shared<CDecodedImage>();
    std::string png = test::EncodePng(16, 16, 1, [](int x, int) { return x < 8 ? test::kWhite : test::kBlack; });
    image->SetData(std::vector<uint8_t>(png.begin(), png.end()));
    ASSERT_EQ(image->Decode(), kDecodeFinished);
    // Sized before the threads start: each writes only its own element, so the vector needs no
    // lock and must not grow meanwhile.
    std::vector<const CFX_DIBitmap*> masks(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < masks.size(); ++i) threads.emplace_back([&, i] { masks[i] = image->GetMaskBitmap(); });
    for (auto& t : threads) t.join();
    ASSERT_TRUE(masks[0]);
    // Equal pointers, not just equal pixels: the mask is made once and handed to all.
    for (const CFX_DIBitmap* mask : masks) EXPECT_EQ(mask, masks[0]);
    // The mask takes the grey value as its coverage: column 2 is white (x < 8), column 12 black.
    EXPECT_EQ(masks[0]->GetScanline(3)[2], 255);
    EXPECT_EQ(masks[0]->GetScanline(3)[12], 0);
    EXPECT_EQ(image->GetBitmap()->GetFormat(), DibFormat::kGray);
}

}  // namespace
}  // namespace XK
