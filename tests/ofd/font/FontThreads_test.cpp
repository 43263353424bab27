// Fonts from several threads at once: two threads load and measure every
// font of a corpus package through one document cache while the installed
// family list is built and queried. Meant for ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ofd/font/FontLookup.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CInstalledFamilyList.h"
#include "ofd/pdfext/Font.h"
#include "tests/ofd/font/CorpusFonts.h"

namespace XK {
namespace {

using namespace XK::test;

TEST(FontThreads, TwoThreadsLoadAndMeasureEveryFont) {
    std::unique_ptr<CParser> parser = OpenCorpusPackage("zsbk.ofd");
    if (!parser) GTEST_SKIP() << "corpus not present";
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    // Text objects naming every font, made before the threads start.
    std::vector<std::pair<CPage*, std::unique_ptr<CTextObject>>> texts;
    for (const CorpusFont& entry : ListCorpusFonts(document)) {
        auto text = std::make_unique<CTextObject>();
        ASSERT_TRUE(
            text->FromXmlString("<ofd:TextObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"1\" "
                                "Boundary=\"0 0 1 1\" Font=\"" +
                                entry.idText + "\" Size=\"1\"/>"));
        texts.emplace_back(entry.page, std::move(text));
    }
    ASSERT_FALSE(texts.empty());
    CInstalledFamilyList::Release();  // both threads race to build it

    std::atomic<int> loaded{0};
    std::atomic<long> measured{0};
    auto work = [&](bool reverse) {
        std::shared_ptr<CInstalledFamilyList> families = CInstalledFamilyList::Get();
        for (size_t n = 0; n < texts.size(); ++n) {
            const auto& [page, text] = texts[reverse ? texts.size() - 1 - n : n];
            Font* font = GetTextObjectFont(page, text.get());
            if (!font) continue;
            ++loaded;
            long sum = font->GetAscentAdjusted() - font->GetDescentAdjusted();
            for (uint32_t c : {0x4E2Du, 0x6587u, 0x41u, 0x31u}) {
                const uint32_t glyph = font->GlyphFromCharCode(c);
                sum += font->GetGlyphWidth(glyph);
                FontGlyphBox box;
                if (font->GetGlyphBBox(glyph, box)) sum += box.right - box.left;
            }
            measured += sum;
            families->FamilyForCharacter(0x4E2D + static_cast<uint32_t>(n), nullptr);
        }
        families->FamilyForCharacter(0x10301, nullptr);
    };
    std::thread first(work, false);
    std::thread second(work, true);
    first.join();
    second.join();
    EXPECT_EQ(loaded.load(), static_cast<int>(2 * texts.size()));
    EXPECT_NE(measured.load(), 0);
}

}  // namespace
}  // namespace XK
