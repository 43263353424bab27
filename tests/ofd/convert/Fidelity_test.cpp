/*
 * Checks the measuring tools that other conversion tests rely on, first with small drawn images
 * and literal strings whose figures can be worked out by hand, then with pages of real PDFs. The
 * drawn cases fix what counts as a difference, how excluded rectangles and small moves are
 * treated, and how text and child processes are compared. The corpus case then shows that the
 * thresholds separate a harmless move of 1 px from one of 3 px, and that one lost line of text is
 * noticed. It depends on external tools and on files that may be absent, in which case it skips or
 * fails according to an environment variable.
 */
#include "support/Fidelity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace XK::test {
namespace {

namespace fs = std::filesystem;

RgbImage Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    RgbImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
    for (size_t i = 0; i < image.rgb.size(); i += 3) image.rgb[i] = r, image.rgb[i + 1] = g, image.rgb[i + 2] = b;
    return image;
}

// There is no clipping, so the rectangle must lie wholly inside the image. The right and bottom
// edges are exclusive: {8, 8, 16, 16} covers 8 to 23 on both axes.
void Paint(RgbImage& image, const PixelRect& rect, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = r, p[1] = g, p[2] = b;
        }
}

TEST(Fidelity, FiguresOfDrawnRectangles) {
    RgbImage white = Filled(64, 64, 255, 255, 255);
    RgbImage square = white;
    Paint(square, {8, 8, 16, 16}, 255, 0, 0);
    // Within the tolerance of 40: no difference, but a mean of its own.
    RgbImage faint = Filled(64, 64, 220, 220, 220);
    FidelityFigures close = CompareDrawings(white, faint);
    ASSERT_TRUE(close.comparable);
    EXPECT_EQ(close.differing, 0);
    // Each channel differs by 255 - 220 = 35, which the mean reports even though no pixel passes
    // the tolerance.
    EXPECT_DOUBLE_EQ(close.meanAbsDifference, 35.0);

    FidelityFigures red = CompareDrawings(white, square);
    EXPECT_EQ(red.differing, 16 * 16);
    // 256 of 4096 pixels are 6.25 percent of the page, but 25 percent of the 1024 pixels of the
    // one tile that holds the square. The tile figure keeps a small local fault from being diluted
    // by a large page.
    EXPECT_NEAR(red.differingPercent, 100.0 * 256 / 4096, 1e-9);
    EXPECT_DOUBLE_EQ(red.worstTilePercent, 100.0 * 256 / 1024);
    EXPECT_EQ(red.worstTile.left, 0);
    EXPECT_EQ(red.worstTile.top, 0);
    // Both ways: the square missing from the other side counts the same.
    EXPECT_EQ(CompareDrawings(square, white).differing, 16 * 16);
    // A rectangle left out counts nowhere.
    FidelityFigures without = CompareDrawings(white, square, {{8, 8, 16, 16}});
    EXPECT_EQ(without.differing, 0);
    // Excluded pixels leave the total as well as the count, so percentages refer only to what was
    // compared: 3840 pixels here.
    EXPECT_EQ(without.pixels, 4096 - 256);
    // Each pure red pixel weighs 255. White has a full red channel too and still weighs nothing,
    // so the measure is of redness and not of the channel's value.
    EXPECT_DOUBLE_EQ(RedMass(square, {0, 0, 64, 64}), 255.0 * 256);
    EXPECT_DOUBLE_EQ(RedMass(white, {0, 0, 64, 64}), 0);
    EXPECT_FALSE(CompareDrawings(white, Filled(64, 63, 255, 255, 255)).comparable);
    std::cout << FormatFigures("rectangles", red) << "\n";

    // A one-pixel move of the square stays inside the neighbourhood.
    EXPECT_EQ(CompareDrawings(square, Shifted(square, 1, 1)).differing, 0);
    // A move of 3 px is beyond the neighbourhood, so the edges of the square must show.
    EXPECT_GT(CompareDrawings(square, Shifted(square, 3, 0)).differing, 0);

    const fs::path diff = fs::temp_directory_path() / ("kr-fidelity-diff-" + std::to_string(::getpid()) + ".ppm");
    ASSERT_TRUE(WriteDiffImage(diff, white, red));
    std::optional<RgbImage> back = ReadPpm(diff);
    // Removed before the assertion, so a failed read leaves no file behind. The process id in the
    // name keeps parallel runs apart.
    fs::remove(diff);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->At(10, 10)[1], 0);     // differing: red
    EXPECT_EQ(back->At(40, 40)[1], 254);   // white greyed: light
}

TEST(Fidelity, TextAsMultisetsAndInOrder) {
    // Spaces and line breaks do not count: both sides come down to the same characters in the same
    // sequence.
    const TextComparison same = CompareText("第一行 text\n第二行", "第一行text 第二行\n");
    EXPECT_TRUE(same.sameCharacters);
    EXPECT_TRUE(same.sameOrder);
    const TextComparison swapped = CompareText("ab\ncd", "cd\nab");
    EXPECT_TRUE(swapped.sameCharacters);
    EXPECT_FALSE(swapped.sameOrder);
    const TextComparison lost = CompareText("abc\n序号", "abc");
    EXPECT_FALSE(lost.sameCharacters);
    EXPECT_EQ(lost.missing, U"号序");  // in code-point order
    EXPECT_TRUE(lost.extra.empty());
}

TEST(Fidelity, ChildProcessesAreRealAndReported) {
    const ChildResult missing = RunChild({"kr-no-such-program-here"});
    EXPECT_FALSE(missing.started);
    // Distinct words on the two streams and a nonzero exit code show that output, errors and
    // status are reported separately, and that a failing program still counts as started.
    const ChildResult echo = RunChild({"sh", "-c", "printf out; printf err >&2; exit 3"});
    EXPECT_TRUE(echo.started);
    EXPECT_EQ(echo.exitCode, 3);
    EXPECT_EQ(echo.output, "out");
    EXPECT_EQ(echo.errors, "err");
}

// ---- the harness on real pages ------------------------------------------

bool CorpusRequired() {
    const char* value = std::getenv("KR_REQUIRE_CORPUS");
    return value && std::string(value) == "1";
}

struct HarnessPage {
    fs::path pdf;
    int page;
};

// Corpus pages dense enough in text and rules that a move of 3 px shows in
// some tile (on sparse pages no tile reaches 45 %).
std::vector<HarnessPage> HarnessPages() {
    const fs::path root = fs::path(KR_CORPUS_DIR) / "pdf";
    const fs::path ofdrw = "ofdrw/ofdrw-converter/src/test/resources";
    std::vector<HarnessPage> found;
    for (const HarnessPage& page : {HarnessPage{ofdrw / "Test.pdf", 1}, HarnessPage{ofdrw / "Test.pdf", 3},
                                    HarnessPage{ofdrw / "Test3.pdf", 3}, HarnessPage{"pdfsign/testdoc/multi.pdf", 1}})
        if (fs::is_regular_file(root / page.pdf)) found.push_back({root / page.pdf, page.page});
    return found;
}

// Drops the line with the most non-blank characters: a page that lost one
// line of text.
std::string WithoutOneLine(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The rest after the last line break is a line too, empty when the text ends with a break.
    lines.push_back(text.substr(start));
    auto inked = [](const std::string& line) {
        // This counts bytes, so in UTF-8 a Chinese character weighs three and a Latin letter one.
        return std::count_if(line.begin(), line.end(), [](char c) { return c != ' ' && c != '\t' && c != '\r'; });
    };
    // The strict comparison keeps the first of equally long lines. For "ab\nc d e\nxy" the counts
    // are 2, 3 and 2, so the middle line goes and "ab\nxy\n" is returned.
    size_t longest = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        if (inked(lines[i]) > inked(lines[longest])) longest = i;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i != longest) out += lines[i] + "\n";
    return out;
}

TEST(FidelityCorpus, TheHarnessSeparatesMovesAndLostTextOnRealPages) {
    const std::vector<HarnessPage> pages = HarnessPages();
    if (pages.empty()) {
        if (CorpusRequired()) FAIL() << "corpus PDFs missing under " << KR_CORPUS_DIR << " (KR_REQUIRE_CORPUS=1)";
        GTEST_SKIP() << "corpus not present";
    }
    // Once the corpus is present, a missing tool is a failure and not a reason to skip.
    ASSERT_TRUE(HaveTool("mutool"));
    ASSERT_TRUE(HaveTool("qpdf"));
    int pagesWithText = 0;
    for (const HarnessPage& harnessPage : pages) {
        const fs::path& pdf = harnessPage.pdf;
        const std::string label = pdf.filename().string() + " page " + std::to_string(harnessPage.page);
        SCOPED_TRACE(label);
        const QpdfCheck check = CheckWithQpdf(pdf);
        EXPECT_TRUE(check.passed) << check.output;
        std::optional<RgbImage> page = DrawPdfPage(pdf, harnessPage.page, 96);
        ASSERT_TRUE(page);
        ASSERT_FALSE(page->Empty());
        const FidelityFigures self = CompareDrawings(*page, *page);
        EXPECT_EQ(self.differing, 0);
        EXPECT_EQ(self.meanAbsDifference, 0);
        const FidelityFigures one = CompareDrawings(*page, Shifted(*page, 1, 1));
        EXPECT_EQ(one.differing, 0);
        const FidelityFigures three = CompareDrawings(*page, Shifted(*page, 3, 3));
        EXPECT_GT(three.worstTilePercent, 45.0);
        std::cout << FormatFigures(label + " against itself", self) << "\n"
                  << FormatFigures(label + " moved 1 px", one) << "\n"
                  << FormatFigures(label + " moved 3 px", three) << "\n";

        std::optional<std::string> text = PdfPageText(pdf, harnessPage.page);
        ASSERT_TRUE(text);
        EXPECT_TRUE(CompareText(*text, *text).sameOrder);
        // Text equal to the empty string has no characters to lose, so the lost-line check could
        // not succeed on such a page.
        if (CompareText(*text, "").sameCharacters) continue;  // a page of pictures and rules only
        ++pagesWithText;
        const TextComparison lost = CompareText(*text, WithoutOneLine(*text));
        EXPECT_FALSE(lost.sameCharacters);
        EXPECT_FALSE(lost.missing.empty());
    }
    // Without this, a text extractor that returned nothing for every page would pass unnoticed.
    EXPECT_GT(pagesWithText, 0);
}

}  // namespace
}  // namespace XK::test
