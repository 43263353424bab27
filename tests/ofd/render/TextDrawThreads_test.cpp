// Two threads drawing the text of one document at once, each its own page
// (a page is used by one thread at a time): the document's font cache, its
// glyph-outline cache, the shared faces and MuPDF's glyph cache are used by
// both. Meant for the ThreadSanitizer build (filter TextThreads*).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ofd/render/CRipPubFun.h"
#include "tests/ofd/render/TextDrawFixture.h"

namespace XK {
namespace {

TEST(TextThreads, TwoThreadsDrawOneDocumentsText) {
    // Device text, weighted outlines, a CJK fallback and a shaded fill.
    const std::string objects =
        test::TextXml("", "<ofd:TextCode X=\"2\" Y=\"12\" DeltaX=\"9 9 9\">ABCA</ofd:TextCode>") +
        "<ofd:TextObject ID=\"6\" Boundary=\"0 0 64 64\" Font=\"10\" Size=\"10\" Weight=\"800\">"
        "<ofd:TextCode X=\"2\" Y=\"28\" DeltaX=\"9 9 9\">CBAC</ofd:TextCode></ofd:TextObject>"
        "<ofd:TextObject ID=\"7\" Boundary=\"0 0 64 64\" Font=\"20\" Size=\"10\" Weight=\"300\">"
        "<ofd:TextCode X=\"2\" Y=\"44\" DeltaX=\"11 11\">\xE4\xB8\xAD\xE6\x96\x87" "A</ofd:TextCode></ofd:TextObject>"
        "<ofd:TextObject ID=\"8\" Boundary=\"0 0 64 64\" Font=\"10\" Size=\"12\"><ofd:FillColor><ofd:AxialShd "
        "StartPoint=\"0 0\" EndPoint=\"64 0\"><ofd:Segment><ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment>"
        "<ofd:Color Value=\"0 0 255\"/></ofd:Segment></ofd:AxialShd></ofd:FillColor>"
        "<ofd:TextCode X=\"2\" Y=\"60\" DeltaX=\"13\">BBB</ofd:TextCode></ofd:TextObject>";
    constexpr int kThreads = 2;
    test::DocSpec spec = test::TextDocSpec(objects);
    spec.pages.resize(kThreads, spec.pages[0]);
    test::RenderDoc doc = test::OpenDoc(spec);
    // The resources are read before the threads start (their entries parse
    // on first use, on the document's thread); fonts, glyphs and outlines
    // are loaded by the threads.
    for (int t = 0; t < kThreads; ++t) {
        CPage* page = doc.Page(t);
        ASSERT_TRUE(page && test::FirstText(page, 3));
    }
    ASSERT_TRUE(CRipPubFun::GetResourceByIDText(doc.Page(0), "10"));
    ASSERT_TRUE(CRipPubFun::GetResourceByIDText(doc.Page(0), "20"));

    constexpr int kRounds = 3;
    std::vector<std::vector<std::unique_ptr<CFX_DIBitmap>>> results(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) results[t].push_back(test::RenderPage(doc.Page(t)));
        });
    for (auto& thread : threads) thread.join();

    auto reference = test::RenderPage(doc.Page(0));
    ASSERT_GT(test::FindInk(*reference).count, 200);
    for (int t = 0; t < kThreads; ++t)
        for (const auto& bitmap : results[t]) {
            int mismatches = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if (bitmap->GetPixel(x, y) != reference->GetPixel(x, y)) ++mismatches;
            EXPECT_EQ(mismatches, 0) << "thread " << t;
        }
}

}  // namespace
}  // namespace XK
