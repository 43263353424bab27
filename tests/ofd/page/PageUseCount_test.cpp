// A renderer thread takes a use of the page together with its content while
// the document's thread releases content that nobody uses. Run under
// ThreadSanitizer too (suite PageUseCount*).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ofd/page/CContent.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "tests/ofd/page/PageFixture.h"

namespace XK {
namespace {

TEST(PageUseCountRace, ContentInUseIsNeverReleased) {
    std::string layers;
    for (int i = 0; i < 20; ++i)
        layers += "<ofd:Layer ID=\"" + std::to_string(10 + i) +
                  "\"><ofd:PathObject ID=\"" + std::to_string(100 + i) +
                  "\" Boundary=\"0 0 10 10\"><ofd:AbbreviatedData>M 0 0 L 10 10</ofd:AbbreviatedData>"
                  "</ofd:PathObject></ofd:Layer>";
    test::PagePackage package = test::OpenPages({test::PagePart("<ofd:Content>" + layers + "</ofd:Content>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);

    constexpr int kDraws = 300;
    std::atomic<bool> drawing{true};
    int objectsSeen = 0;
    int missing = 0;
    std::thread renderer([&] {
        for (int i = 0; i < kDraws; ++i) {
            page->LoadContent(true);
            // While the use is held the content stays, however often the
            // other thread asks to release it.
            CContent* content = page->GetContent();
            if (!content || content->GetLayerCount() != 20) {
                ++missing;
            } else {
                for (int l = 0; l < content->GetLayerCount(); ++l)
                    objectsSeen += content->GetLayer(l)->GetObjectCount();
            }
            page->ReleaseUse();
        }
        drawing = false;
    });
    // At least one release, even when a loaded machine lets the renderer
    // finish before this thread first runs.
    int releases = 0;
    do {
        page->ReleaseContentIfUnused();
        ++releases;
        std::this_thread::yield();
    } while (drawing);
    renderer.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(objectsSeen, kDraws * 20);
    EXPECT_EQ(page->GetUseCount(), 0);
    EXPECT_GT(releases, 0);
}

}  // namespace
}  // namespace XK
