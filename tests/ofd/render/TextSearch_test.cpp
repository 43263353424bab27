// Text search: options, directions, rectangles and context.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ofd/render/CDataManager.h"
#include "ofd/render/CTextSearch.h"
#include "ofd/render/PageTextUnicode.h"
#include "tests/ofd/render/PageTextFixture.h"

namespace XK {
namespace {

// A search over a page whose text is the given lines (test::LinesContent).
struct SearchPage {
    // Declared before search, so it is destroyed after it. The tests also reach the page's
    // document through this member.
    test::OnePageText page;
    std::unique_ptr<CTextSearch> search;
};

// The result's search can be null, so callers assert it before use. A page with no lines still
// gets a search object, as PatternsAndEmptyPages checks.
SearchPage MakeSearch(const std::vector<std::string>& lines) {
    SearchPage s;
    s.page = test::ExtractContent(test::LinesContent(lines));
    s.search = CreateTextSearch(s.page.data);
    return s;
}

// The results of a run of steps: 'N' FindNext, 'P' FindPrev.
std::vector<int> Steps(CTextSearch& search, const std::string& steps) {
    // The steps share the search's current match, so each result depends on those before it; -1
    // stands for no match. Any letter other than 'N' counts as FindPrev.
    std::vector<int> results;
    for (char step : steps) results.push_back(step == 'N' ? search.FindNext() : search.FindPrev());
    return results;
}

// Each case uses a new page and search, so no match position carries over from one case to the
// next.
TEST(TextSearch, FindByTable) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::wstring pattern;
        uint32_t options;
        std::string steps;
        std::vector<int> want;
    };
    const uint32_t kCase = kSearchMatchCase, kWord = kSearchWholeWord;
    // Positions are unit indices into the page text. Matches do not overlap: in "aaaa" the search
    // for "aa" goes on after the end of the match at 0, giving 2 and not 1. In "abc.ab" the match
    // at 0 is followed by 'c', so the whole-word search goes on to 4. The lines "ab" and "cd" read
    // as "ab\ncd", which puts "b\nc" at 1, while two ideographic lines join directly. For "b第" the
    // 'A' before the match does not matter although kWord is set.
    const Case cases[] = {
        {"without match case ab finds AB", {"xAB"}, L"ab", 0, "NN", {1, -1}},
        {"with match case it does not", {"xAB"}, L"ab", kCase, "NP", {-1, -1}},
        {"whole word: ab inside abc", {"abc"}, L"ab", kWord, "NP", {-1, -1}},
        {"whole word: ab before a full stop", {"ab."}, L"ab", kWord, "N", {0}},
        {"whole word: ab after an underscore", {"_ab"}, L"ab", kWord, "NP", {-1, -1}},
        {"whole word skips a match inside a word", {"abc.ab"}, L"ab", kWord, "NN", {4, -1}},
        {"ideographic pattern: match case on, whole word off", {"Ab第一x"}, L"b第", kWord, "N", {1}},
        {"ideographic pattern keeps case", {"Ab第一x"}, L"B第", kWord, "N", {-1}},
        {"aa in aaaa forwards", {"aaaa"}, L"aa", 0, "NNN", {0, 2, -1}},
        {"a fresh FindPrev gives the last match", {"aaaa"}, L"aa", 0, "PPP", {2, 0, -1}},
        {"FindPrev after 2 gives 0", {"aaaa"}, L"aa", 0, "NNP", {0, 2, 0}},
        {"whole word from the end finds the word ending the text", {"x.ab"}, L"ab", kWord, "P", {2}},
        {"whole word backwards skips a match inside a word", {"ab.abc"}, L"ab", kWord, "P", {0}},
        {"a match over a line break", {"ab", "cd"}, L"b\nc", 0, "N", {1}},
        {"ideographic lines have no break", {"第一", "第二"}, L"一第", 0, "N", {1}},
        {"pattern longer than the text", {"ab"}, L"abc", 0, "NP", {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchPage s = MakeSearch(c.lines);
        ASSERT_TRUE(s.search);
        ASSERT_EQ(s.search->SetPattern(c.options, c.pattern), 0);
        const std::vector<int> found = Steps(*s.search, c.steps);
        EXPECT_EQ(found, c.want);
        // A page the search finds the pattern on is never passed over.
        if (std::any_of(found.begin(), found.end(), [](int at) { return at >= 0; })) {
            // The check runs one way: a page that may hold the pattern need not contain it, but a
            // match on a page reported as unable to hold it would be lost.
            EXPECT_TRUE(PageTextMayHold(s.page.doc.Page(0), c.pattern));
        }
    }
}

// The pass over pages whose text cannot hold the pattern: units missing
// from every text object (page blocks and template pages included), with
// ASCII letters in either case; glyphs through a CGTransform may be any.
TEST(TextSearch, PagesWhoseTextCannotHoldThePattern) {
    // The transform covers the first character, so what glyph 8 shows cannot be told from the
    // TextCode.
    const std::string transform =
        "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"1\"><ofd:Glyphs>8</ofd:Glyphs></ofd:CGTransform>";
    // Two levels of page blocks, so looking just one level down would miss the text.
    const std::string block =
        "<ofd:PageBlock ID=\"70\"><ofd:PageBlock ID=\"71\">" + test::TextObj(72, test::Code("xyz", "10", "20")) +
        "</ofd:PageBlock></ofd:PageBlock>";
    struct Case {
        const char* name;
        std::string content;
        std::vector<test::TextTemplateSpec> templates;
        std::wstring pattern;
        bool want;
    };
    // The units are looked up one by one without regard to order, so "zyx" is accepted on a page
    // with "xyz". "kelvanz" fails for want of a 'z' alone. In the last case 'a' and 'b' are on the
    // page, but 'c' is neither there nor in the template's "tpl".
    const Case cases[] = {
        {"every unit on the page", test::LinesContent({"kelvane"}), {}, L"vane", true},
        {"ASCII letters in either case", test::LinesContent({"Kelvane"}), {}, L"kELVANE", true},
        {"a unit on no line", test::LinesContent({"kelvane", "reader"}), {}, L"kelvanz", false},
        {"the line break between two lines", test::LinesContent({"ab", "cd"}), {}, L"b\nc", true},
        {"an ideograph missing", test::LinesContent({"第一"}), {}, L"第二", false},
        {"a page without text", "", {}, L"a", false},
        {"nested page blocks", test::BodyLayer(block), {}, L"zyx", true},
        {"glyphs through a CGTransform", test::BodyLayer(test::TextObj(73, transform + test::Code("xy", "10", "20"))),
         {}, L"q", true},
        {"the text of a template page", test::LinesContent({"ab"}),
         {{50, "Background", {{}, {}, test::BodyLayer(test::TextObj(501, test::Code("tpl", "10", "60")))}}},
         L"tpl", true},
        {"a template page without it", test::LinesContent({"ab"}),
         {{50, "Background", {{}, {}, test::BodyLayer(test::TextObj(501, test::Code("tpl", "10", "60")))}}},
         L"abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TextDocSpec spec;
        spec.templates = c.templates;
        test::TextPageSpec page;
        // The ID must match the 50 given to the templates in the table, or the page would refer to
        // nothing.
        if (!c.templates.empty()) page.templates = "<ofd:Template TemplateID=\"50\"/>";
        page.content = c.content;
        spec.pages = {page};
        test::TextDoc doc = test::OpenTextDoc(spec);
        ASSERT_TRUE(doc.Page(0));
        EXPECT_EQ(PageTextMayHold(doc.Page(0), c.pattern), c.want);
        // Never passed over where the search finds it.
        std::unique_ptr<CTextSearch> search = CreateTextSearch(CreateDataManager(doc.Page(0)));
        // The order matters: the search may be null, and SetPattern refuses a page without text,
        // so FindNext runs just when there is something to search. Cases such as "zyx" want true
        // and find nothing, and skip the check below.
        if (search && search->SetPattern(0, c.pattern) == 0 && search->FindNext() >= 0) {
            EXPECT_TRUE(c.want);
        }
    }
    // A null page is answered with false.
    EXPECT_FALSE(PageTextMayHold(nullptr, L"a"));
}

// Template pages that each use the next two (no cycle) are met once each:
// 60 of them are 60 scans, not the 10^12 of every path through them.
TEST(TextSearch, APageMayHoldScansEachTemplatePageOnce) {
    constexpr int kTemplates = 60;
    test::TextDocSpec spec;
    for (int i = 0; i < kTemplates; ++i) {
        test::TextTemplateSpec t;
        t.id = static_cast<uint32_t>(50 + i);
        // The bound cuts the chain at its end: template 58 uses just 59, and template 59 uses
        // none.
        for (int next : {i + 1, i + 2})
            if (next < kTemplates) t.page.templates += "<ofd:Template TemplateID=\"" + std::to_string(50 + next) + "\"/>";
        // Only the last template holds "deep", so finding it takes a walk down the whole chain.
        const std::string text = i == kTemplates - 1 ? "deep" : "ab";
        t.page.content = test::BodyLayer(test::TextObj(1000 + i, test::Code(text, "10", "20")));
        spec.templates.push_back(t);
    }
    test::TextPageSpec page;
    page.templates = "<ofd:Template TemplateID=\"50\"/>";
    page.content = test::LinesContent({"top"});
    spec.pages = {page};
    test::TextDoc doc = test::OpenTextDoc(spec);
    ASSERT_TRUE(doc.Page(0));
    // No text here has a 'z', so the scan cannot stop early and has to meet all the templates.
    // There is no time limit in the test; following each path would simply not finish in any
    // useful time.
    EXPECT_FALSE(PageTextMayHold(doc.Page(0), L"zz"));
    // The 'p' is also in "top", but 'd' and 'e' are in template 59 alone.
    EXPECT_TRUE(PageTextMayHold(doc.Page(0), L"deep"));
}

TEST(TextSearch, WholeWordNeighbours) {
    struct Case {
        const char* name;
        std::wstring text;
        // Both ends are inclusive, so 1, 1 is a single unit, and first greater than last is an
        // empty range, which is no whole word.
        int first, last;
        bool want;
    };
    // The range is judged by its neighbours and, for a single unit, by the unit itself: an
    // ideograph stands alone between letters, while U+00E9 does not. The cases also fix edges of
    // what counts as a word unit: '[' counts although it lies between 'Z' and 'a', and U+FB01
    // counts while U+FB00 does not.
    const Case cases[] = {
        {"one ideograph between letters", L"a第b", 1, 1, true},
        {"one unit up to U+00FF needs free neighbours", L"a\u00E9b", 1, 1, false},
        {"digit before", L"1ab", 1, 2, false},
        {"bracket before (between the letter ranges)", L"[ab", 1, 2, false},
        {"ligature after", L"ab\uFB01", 0, 1, false},
        {"U+FB00 is no word unit", L"ab\uFB00", 0, 1, true},
        {"accented letter is no word unit", L"\u00E9ab", 1, 2, true},
        {"text ends", L"ab", 0, 1, true},
        {"empty range", L"ab", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text as one line of characters, one TextCode per character.
        std::string objects;
        for (size_t i = 0; i < c.text.size(); ++i) {
            std::string utf8;
            const auto code = static_cast<uint32_t>(c.text[i]);
            // Encodes the unit as UTF-8 for the XML. U+00E9 becomes C3 A9 and U+7B2C becomes E7 AC
            // AC. Three bytes are the longest form written, which is enough for units up to
            // U+FFFF.
            if (code < 0x80) {
                utf8 += static_cast<char>(code);
            } else if (code < 0x800) {
                utf8 += static_cast<char>(0xC0 | (code >> 6));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                utf8 += static_cast<char>(0xE0 | (code >> 12));
                utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            }
            // The objects are 6 apart on one baseline and have their own IDs, starting at 10.
            objects += test::TextObj(static_cast<int>(10 + i), test::Code(utf8, std::to_string(10 + 6 * i), "20"));
        }
        test::OnePageText page = test::ExtractContent(test::BodyLayer(objects));
        std::unique_ptr<CTextSearch> search = CreateTextSearch(page.data);
        ASSERT_TRUE(search);
        // The indices in the table are valid only if extraction added no space or break between
        // the characters, so this has to hold before the range is judged.
        ASSERT_EQ(search->GetText(), c.text);
        EXPECT_EQ(search->IsWholeWord(c.first, c.last), c.want);
    }
}

TEST(TextSearch, ContextAroundTheMatch) {
    struct Case {
        std::wstring pattern;
        int position;
        std::wstring context;  // up to five units either side
    };
    // The context is cut off at the ends of the text. "cde" at 2 has just two units before it,
    // then runs five past index 4 to 'j'. "jk" at 9 has room on both sides and gives indices 4 to
    // 15, 'e' to 'p'.
    const Case cases[] = {
        {L"cde", 2, L"abcdefghij"},
        {L"rst", 17, L"mnopqrst"},
        {L"jk", 9, L"efghijklmnop"},
        {L"abcdefghijklmnopqrst", 0, L"abcdefghijklmnopqrst"},
    };
    SearchPage s = MakeSearch({"abcdefghijklmnopqrst"});
    ASSERT_TRUE(s.search);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Setting the pattern also restarts the search; otherwise "jk" at 9 would not be found
        // going forwards from the match at 17.
        ASSERT_EQ(s.search->SetPattern(0, c.pattern), 0);
        ASSERT_EQ(s.search->FindNext(), c.position);
        EXPECT_EQ(s.search->GetContext(), c.context);
    }
}

TEST(TextSearch, MatchRectangles) {
    SearchPage s = MakeSearch({"ab", "cd"});
    ASSERT_TRUE(s.search);
    std::vector<CFX_RectF> rects;
    ASSERT_EQ(s.search->SetPattern(0, L"b\nc"), 0);
    EXPECT_FALSE(s.search->GetMatchRects(rects));  // no match yet
    EXPECT_TRUE(s.search->GetContext().empty());
    ASSERT_EQ(s.search->FindNext(), 1);
    ASSERT_TRUE(s.search->GetMatchRects(rects));
    // One rectangle per unit of the match: 'b', the line break and 'c'. The break has no area but
    // keeps its entry, so rectangle i belongs to unit i.
    ASSERT_EQ(rects.size(), 3u);
    // 'b' is the second character of its line, one step of 6 after the line's start at 10.
    EXPECT_FLOAT_EQ(rects[0].left, 16);
    EXPECT_FLOAT_EQ(rects[0].top, 12);
    EXPECT_EQ(rects[1].width, 0.0f);
    EXPECT_EQ(rects[1].height, 0.0f);
    EXPECT_FLOAT_EQ(rects[2].left, 10);
    EXPECT_FLOAT_EQ(rects[2].top, 32);
    // A failed search keeps the current match.
    EXPECT_EQ(s.search->FindNext(), -1);
    // Emptied first, so that the three rectangles below must come from the new call.
    rects.clear();
    ASSERT_TRUE(s.search->GetMatchRects(rects));
    EXPECT_EQ(rects.size(), 3u);
}

TEST(TextSearch, PatternsAndEmptyPages) {
    SearchPage s = MakeSearch({"abab"});
    ASSERT_TRUE(s.search);
    EXPECT_EQ(s.search->FindNext(), -1);  // no pattern yet
    EXPECT_EQ(s.search->FindPrev(), -1);
    // An empty pattern is refused with -1, where 0 means accepted.
    EXPECT_EQ(s.search->SetPattern(0, L""), -1);
    ASSERT_EQ(s.search->SetPattern(0, L"ab"), 0);
    EXPECT_EQ(Steps(*s.search, "NN"), (std::vector<int>{0, 2}));
    // A pattern set again starts a new search in both directions.
    ASSERT_EQ(s.search->SetPattern(0, L"ab"), 0);
    EXPECT_EQ(s.search->FindNext(), 0);
    ASSERT_EQ(s.search->SetPattern(0, L"ab"), 0);
    // A continued search would have nothing before the match at 0; a restarted one begins at the
    // end of the text and gives the last match, 2.
    EXPECT_EQ(s.search->FindPrev(), 2);
    // An empty pattern changes nothing.
    EXPECT_EQ(s.search->SetPattern(0, L""), -1);
    // Goes on from the match at 2. Had the refused pattern reset the search, the answer would be 2
    // again.
    EXPECT_EQ(s.search->FindPrev(), 0);

    SearchPage empty = MakeSearch({});
    ASSERT_TRUE(empty.search);
    // With no text to search even a usable pattern is refused, and the calls after it report no
    // match.
    EXPECT_EQ(empty.search->SetPattern(0, L"ab"), -1);
    EXPECT_EQ(empty.search->FindNext(), -1);
    EXPECT_EQ(empty.search->FindPrev(), -1);
    std::vector<CFX_RectF> rects;
    EXPECT_FALSE(empty.search->GetMatchRects(rects));

    // Without page data no search is made and the result is null.
    EXPECT_FALSE(CreateTextSearch(nullptr));
}

TEST(PageTextUnicode, CharacterClasses) {
    struct Case {
        uint32_t code;
        bool ideographic;
        bool rightToLeft;
        // Must hold the whole code: 0x20000 is expected back as one unit, which takes a wchar_t
        // wider than 16 bits.
        wchar_t unit;
    };
    // Many entries sit at or near the edges of ranges: 0x2018 is ideographic and 0x201A not,
    // 0x20000 is and 0x2A6E0 not, 0x200F runs right to left and 0x200E does not. A surrogate and a
    // code past 0x10FFFF both become 0xB7, while 0 becomes 0xFFFD.
    const Case cases[] = {
        {0x41, false, false, L'A'},       {0x4E00, true, false, 0x4E00},   {0x3000, false, false, 0x3000},
        {0x3005, true, false, 0x3005},    {0x3036, false, false, 0x3036},  {0x3040, true, false, 0x3040},
        {0x2018, true, false, 0x2018},    {0x201A, false, false, 0x201A},  {0xAC00, true, false, 0xAC00},
        {0xFF66, true, false, 0xFF66},    {0xFF9E, false, false, 0xFF9E},  {0x20000, true, false, 0x20000},
        {0x2A6E0, false, false, 0x2A6E0}, {0x5D0, false, true, 0x5D0},     {0x627, false, true, 0x627},
        {0x660, false, false, 0x660},     {0x200F, false, true, 0x200F},   {0x200E, false, false, 0x200E},
        {0xFB1D, false, true, 0xFB1D},    {0x1E900, false, true, 0x1E900}, {0xD800, false, false, 0xB7},
        {0x110000, false, false, 0xB7},   {0, false, false, 0xFFFD},
    };
    for (const Case& c : cases) {
        // The trace prints the code in decimal, so a failure for 0x3005 shows as 12293.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(IsIdeographic(c.code), c.ideographic);
        EXPECT_EQ(IsRightToLeft(c.code), c.rightToLeft);
        EXPECT_EQ(PageTextUnit(c.code), c.unit);
    }
}

}  // namespace
}  // namespace XK
