// Page objects are made on first use, and drawing threads ask for them at
// once: every thread must get the one object of each page, by index and by
// ID, while others are making pages (run under ThreadSanitizer by
// scripts/test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

TEST(PageListThreads, EveryThreadGetsTheOnePageOfAnIndexAndAnID) {
    constexpr int kPages = 2000;
    constexpr int kThreads = 8;
    std::string records;
    for (int i = 0; i < kPages; ++i)
        records += "<ofd:Page ID=\"" + std::to_string(10 + i * 2) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                   "/Content.xml\"/>";
    const std::string bytes = test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml", test::DocumentXml("<ofd:MaxUnitID>100000</ofd:MaxUnitID>", records)}});
    std::unique_ptr<CParser> parser = test::OpenPackage(bytes);
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetPageCount(), kPages);

    // Each thread walks the pages from its own start, half of them by ID.
    std::vector<std::vector<CPage*>> seen(kThreads, std::vector<CPage*>(kPages));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < kPages; ++n) {
                const int index = (n + t * kPages / kThreads) % kPages;
                seen[t][index] = (n + t) % 2 ? document->GetPageByID(static_cast<uint32_t>(10 + index * 2))
                                             : document->GetPage(index);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int i = 0; i < kPages; ++i) {
        CPage* page = document->GetPage(i);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetID(), static_cast<uint32_t>(10 + i * 2));
        for (int t = 0; t < kThreads; ++t) ASSERT_EQ(seen[t][i], page) << "page " << i << " thread " << t;
    }
    EXPECT_EQ(document->GetPageIndex(document->GetPage(kPages - 1)), kPages - 1);
    EXPECT_EQ(document->GetPageByID(11), nullptr);
}

}  // namespace
}  // namespace XK
