// Page text and find on real documents of other producers; skipped when
// the corpus is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/CTextSearch.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

// Every match of the pattern on the page, in text order.
std::vector<int> FindAll(const std::shared_ptr<CDataManager>& data, const std::wstring& pattern, bool backwards) {
    std::vector<int> found;
    std::unique_ptr<CTextSearch> search = CreateTextSearch(data);
    // A null search and a refused pattern both give an empty list, which the callers see as a
    // count of zero.
    if (!search || search->SetPattern(0, pattern) != 0) return found;
    // The search keeps its place between calls, so repeating the call walks the page until a
    // negative result ends it. Each FindAll makes a search of its own, so a forward walk does not
    // shift the start of a backward one.
    for (int at = backwards ? search->FindPrev() : search->FindNext(); at >= 0;
         at = backwards ? search->FindPrev() : search->FindNext())
        found.push_back(at);
    // A backward walk yields the last match first, so the list is turned round to give both
    // directions the same order.
    if (backwards) std::reverse(found.begin(), found.end());
    return found;
}

TEST(PageTextCorpus, KnownKeywordsAreFound) {
    struct Keyword {
        // Counted from 0: page 10 in the table is the last one of an 11-page document.
        int page;
        std::wstring text;
        size_t matches;  // 0: at least one
    };
    struct Case {
        const char* path;
        int pages;
        std::vector<Keyword> keywords;
    };
    // The counts are of matches that do not overlap. In the second file 哈哈 counts once in the run
    // of two and four times in the long run, which makes 5.
    const Case cases[] = {
        {"ofd/ofdrw/ofdrw-reader/src/test/resources/keyword.ofd", 1,
         // "事由户籍办理房产证明" is turned 45 degrees: one line of its own.
         {{0, L"中国建设银行股份有限公司泰安分行", 1}, {0, L"李伟", 1}, {0, L"泰安市不动产证明", 1},
          {0, L"事由户籍办理房产证明", 1}}},
        {"ofd/ofdrw/ofdrw-reader/src/test/resources/multiKeywordInTextCode.ofd", 1,
         {{0, L"打发", 7}, {0, L"哈哈", 5}}},
        {"ofd/ofdrw/ofdrw-sign/src/test/resources/doc1File.ofd", 11,
         {{0, L"思之如狂", 1}, {0, L"江城子", 1}, {10, L"露从今夜白", 1}}},
        {"ofd/ofdrw/ofdrw-converter/src/test/resources/文字横向-数科.ofd", 1,
         {{0, L"一", 0}, {0, L"四", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / c.path;
        // GTEST_SKIP returns from the test body, so the cases after a missing file do not run
        // either.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus file missing: " << path;
        std::unique_ptr<CParser> parser = test::OpenPackage(test::ReadFileBytes(path));
        ASSERT_TRUE(parser);
        // This is a plain pointer got from the parser, which therefore stays in scope for the
        // whole iteration.
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_TRUE(document);
        // Fatal on a mismatch, because the page indices used in both loops below rely on this
        // count.
        ASSERT_EQ(document->GetPageCount(), c.pages);
        for (int i = 0; i < c.pages; ++i) {
            std::shared_ptr<CDataManager> data = CreateDataManager(document->GetPage(i));
            ASSERT_TRUE(data);
            EXPECT_FALSE(data->GetPageText().empty()) << "page " << i;
        }
        for (const Keyword& k : c.keywords) {
            std::shared_ptr<CDataManager> data = CreateDataManager(document->GetPage(k.page));
            ASSERT_TRUE(data);
            const std::vector<int> forwards = FindAll(data, k.text, false);
            if (k.matches == 0)
                EXPECT_FALSE(forwards.empty());
            else
                EXPECT_EQ(forwards.size(), k.matches);
            // Backwards finds as many (runs like 哈哈哈 split from the other end).
            EXPECT_EQ(FindAll(data, k.text, true).size(), forwards.size());
        }
    }
}

// Real pages are never passed over for a text they hold: the page text of
// the first pages of every corpus package counts as present on its page.
TEST(PageTextCorpus, EveryPageHoldsItsOwnText) {
    const std::filesystem::path root = std::filesystem::path(KR_CORPUS_DIR) / "ofd";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "corpus missing: " << root;
    // Counts the pages really checked, so that the test cannot pass by skipping everything.
    int pages = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".ofd") continue;
        std::unique_ptr<CParser> parser = test::OpenPackage(test::ReadFileBytes(entry.path()));
        // A package that does not open, or gives no document, is passed over without a failure.
        CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        if (!document) continue;
        for (int i = 0; i < std::min(document->GetPageCount(), 3); ++i) {
            CPage* page = document->GetPage(i);
            std::shared_ptr<CDataManager> data = CreateDataManager(page);
            const std::wstring text = data ? data->GetPageText() : std::wstring();
            // An empty page text proves nothing about PageTextMayHold, so such a page is not
            // counted.
            if (text.empty()) continue;
            ++pages;
            // The pattern is the whole page text, separators included, so one wrong "not here" for
            // any part of it would show up.
            EXPECT_TRUE(PageTextMayHold(page, text)) << entry.path() << " page " << i;
        }
    }
    // With at most 3 pages taken from a package, the 21 pages needed here come from at least 7
    // packages.
    EXPECT_GT(pages, 20);
}

// One TextCode whose characters come out exactly as written.
TEST(PageTextCorpus, SingleTextCodeComesOutAsWritten) {
    const std::filesystem::path path =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-reader/src/test/resources/multiKeywordInTextCode.ofd";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus file missing: " << path;
    std::unique_ptr<CParser> parser = test::OpenPackage(test::ReadFileBytes(path));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    std::shared_ptr<CDataManager> data = CreateDataManager(document->GetPage(0));
    ASSERT_TRUE(data);
    // Comparing the whole string catches a lost, doubled or reordered character that the keyword
    // counts above could miss.
    EXPECT_EQ(data->GetPageText(), L"打发打发打发打发打发哈哈打发哈哈哈哈哈哈哈哈哈打发");
}

}  // namespace
}  // namespace XK
