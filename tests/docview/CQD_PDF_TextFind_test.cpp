// The text of PDF pages and find over it: characters in text order with a
// generated break between lines, text by index count and by rectangle,
// text-span boxes, and find with match case, whole words, no match across
// a line, backwards to a match that ends the page, match boxes over the
// drawn glyphs; a corpus page with CJK text; selection highlights merged.
#include "docview/pdf/CQD_PDF_TextFind.h"
#include "docview/pdf/PdfSelection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

struct TextFixture {
    std::unique_ptr<XK::PdfDocument> document;
    std::unique_ptr<XK::PdfPage> page;
    const XK::PdfTextPage* text = nullptr;

    explicit TextFixture(const std::string& pdf, int index = 0) {
        XK::CStreamRef stream = XK::CreateMemoryStreamCopy(pdf.data(), pdf.size());
        document = XK::PdfDocument::Open(stream.Get());
        if (!document) return;
        page = document->LoadPage(index);
        if (page) text = page->GetTextPage();
    }
    // All matches of the pattern, forwards or backwards from the end.
    std::vector<int> FindAll(const QString& pattern, uint32_t options, bool backwards = false) const {
        CQD_PDF_TextFind find(text);
        std::vector<int> found;
        if (!find.FindFirst(pattern, options, backwards ? text->GetCharCount() - 1 : 0)) return found;
        while (backwards ? find.FindPrev() : find.FindNext()) found.push_back(find.GetCurSelIndex());
        return found;
    }
    std::u32string Text() const { return text->GetText(0, text->GetCharCount()); }
};

const std::vector<std::string> kLines = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "PDF pdf Pdf", "cats cat. aaaa",
                                         "end of the word"};

TEST(PdfText, CharactersInTextOrderWithOneBreakBetweenLines) {
    TextFixture f(XK::test::SimplePdf({{400, 300}}, kLines));
    ASSERT_NE(f.text, nullptr);
    const auto& chars = f.text->GetChars();
    ASSERT_GT(chars.size(), 40u);
    // "1", the break, then the alphabet: index 10 is 'I'.
    EXPECT_EQ(chars[0].code, U'1');
    EXPECT_TRUE(chars[1].generated);
    EXPECT_EQ(chars[10].code, U'I');
    EXPECT_EQ(f.text->GetText(10, 3), U"IJKLMNO");            // 10 to 16
    EXPECT_EQ(f.text->GetText(10, 10), U"IJKLMNOPQRSTUVWXYZ");  // 10 to 27
    const int count = f.text->GetCharCount();
    EXPECT_EQ(f.text->GetText(count - 4, 10), U"word");  // up to the last character
    EXPECT_EQ(f.text->GetText(count, 3), U"");
    EXPECT_EQ(f.text->GetText(0, -1), U"");
    // Boxes in user space (y up): the first line above the second.
    EXPECT_GT(chars[0].box.top, chars[2].box.top);
    EXPECT_GT(chars[2].box.width, 0.0f);

    // Text by rectangle: a band through the middle of the second line's
    // first characters (boxes of neighbouring lines touch).
    const XK::CFX_RectF line = chars[2].box;
    const std::string band =
        f.text->GetTextInRect({line.left + 1, line.top + line.height * 0.45f, 20, line.height * 0.1f});
    EXPECT_EQ(band.substr(0, 3), "ABC") << band;

    const auto& spans = f.text->GetObjectRects();
    ASSERT_FALSE(spans.empty());
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_GT(spans[i].width, 0.0f);
        if (i > 0) {
            EXPECT_FALSE(spans[i].left == spans[i - 1].left && spans[i].top == spans[i - 1].top &&
                         spans[i].width == spans[i - 1].width);
        }
    }
}

TEST(PdfText, FindOptionsLinesAndDirections) {
    TextFixture f(XK::test::SimplePdf({{400, 300}}, kLines));
    ASSERT_NE(f.text, nullptr);
    const std::u32string text = f.Text();
    auto at = [&](const std::u32string& what) {
        const auto& chars = f.text->GetChars();
        std::u32string all;
        for (const auto& ch : chars) all.push_back(ch.generated ? U'\n' : ch.code);
        return static_cast<int>(all.find(what));
    };
    EXPECT_EQ(f.FindAll("PDF", kPdfFindMatchCase).size(), 1u);
    EXPECT_EQ(f.FindAll("PDF", 0).size(), 3u);
    EXPECT_EQ(f.FindAll("pdf", kPdfFindMatchCase), std::vector<int>{at(U"pdf")});
    // Whole words: "cat" of "cats" is none, "cat." is one.
    EXPECT_EQ(f.FindAll("cat", kPdfFindWholeWord), std::vector<int>{at(U"cat.")});
    EXPECT_EQ(f.FindAll("cat", 0).size(), 2u);
    const int a = at(U"aaaa");
    EXPECT_EQ(f.FindAll("aa", 0), (std::vector<int>{a, a + 2}));
    // No match across the break between "aaaa" and "end".
    EXPECT_TRUE(f.FindAll("aend", 0).empty());
    EXPECT_TRUE(f.FindAll("a\nend", 0).empty());
    // A match that ends the page, found backwards.
    const std::vector<int> back = f.FindAll("word", 0, true);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], f.text->GetCharCount() - 4);
    CQD_PDF_TextFind empty(f.text);
    EXPECT_FALSE(empty.FindFirst(QString(), 0, 0));
    EXPECT_FALSE(empty.FindNext());
    EXPECT_EQ(empty.GetCurSelIndex(), -1);
}

TEST(PdfText, MatchBoxesCoverTheDrawnGlyphs) {
    TextFixture f(XK::test::SimplePdf({{400, 300}}, kLines));
    ASSERT_NE(f.text, nullptr);
    auto bitmap = XK::CFX_DIBitmap::Create(400, 300, XK::DibFormat::kBgra);
    bitmap->Clear(0xFFFFFFFF);
    const XK::CFX_Matrix matrix = XK::PdfDisplayMatrix(f.page->GetGeometry(), 0, 0, 400, 300, 0);
    ASSERT_TRUE(f.page->Render(matrix, bitmap.get()));
    auto dark = [&](const XK::CFX_RectF& user) {
        const XK::CFX_RectF device = matrix.TransformRect(user);
        int n = 0;
        for (int y = static_cast<int>(device.top); y < static_cast<int>(device.bottom()); ++y)
            for (int x = static_cast<int>(device.left); x < static_cast<int>(device.right()); ++x)
                n += ((bitmap->GetPixel(x, y) >> 8) & 0xFF) < 128 ? 1 : 0;
        return n;
    };
    CQD_PDF_TextFind find(f.text);
    ASSERT_TRUE(find.FindFirst("LMN", kPdfFindMatchCase, 0));
    ASSERT_TRUE(find.FindNext());
    const std::vector<XK::CFX_RectF> rects = find.GetMatchRects();
    ASSERT_EQ(rects.size(), 3u);
    for (const auto& rect : rects) EXPECT_GT(dark(rect), 5);
    // Beside the line the page is blank.
    XK::CFX_RectF beside = rects.back();
    beside.left += 250;
    EXPECT_EQ(dark(beside), 0);
}

TEST(PdfText, CorpusPageFindsCjkForwardsAndBackwards) {
    const std::filesystem::path file =
        std::filesystem::path(KR_CORPUS_DIR) / "pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus not present";
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(file.wstring(), XK::kFileReadOnly));
    std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
    ASSERT_NE(document, nullptr);
    std::unique_ptr<XK::PdfPage> page = document->LoadPage(4);
    ASSERT_NE(page, nullptr);
    const XK::PdfTextPage* text = page->GetTextPage();
    ASSERT_NE(text, nullptr);
    const QString pattern = QStringLiteral("神甫");
    CQD_PDF_TextFind forward(text);
    ASSERT_TRUE(forward.FindFirst(pattern, 0, 0));
    int ahead = 0;
    while (forward.FindNext()) ++ahead;
    CQD_PDF_TextFind backward(text);
    ASSERT_TRUE(backward.FindFirst(pattern, 0, text->GetCharCount() - 1));
    int behind = 0;
    while (backward.FindPrev()) ++behind;
    EXPECT_EQ(ahead, 29);
    EXPECT_EQ(behind, 29);
}

TEST(PdfSelection, WordsMergeAlongTheReadingDirection) {
    // Two words of one line, 4 px apart, then 6 px apart.
    EXPECT_EQ(MergeSelectionRects({QRectF(10, 10, 30, 12), QRectF(44, 11, 20, 12)}, 0),
              (std::vector<QRectF>{QRectF(10, 10, 54, 13)}));
    EXPECT_EQ(MergeSelectionRects({QRectF(10, 10, 30, 12), QRectF(46, 10, 20, 12)}, 0).size(), 2u);
    // The next line starts far left: a rectangle of its own.
    EXPECT_EQ(MergeSelectionRects({QRectF(10, 10, 30, 12), QRectF(10, 26, 30, 12)}, 0).size(), 2u);
    // Turned 90 degrees the lines run down: lefts within 5 px merge.
    EXPECT_EQ(MergeSelectionRects({QRectF(100, 10, 12, 30), QRectF(104, 43, 12, 20)}, 1).size(), 1u);
    EXPECT_EQ(MergeSelectionRects({QRectF(100, 10, 12, 30), QRectF(107, 43, 12, 20)}, 1).size(), 2u);
    // At 180 degrees the next word lies to the left.
    EXPECT_EQ(MergeSelectionRects({QRectF(100, 10, 30, 12), QRectF(76, 10, 20, 12)}, 2).size(), 1u);
    EXPECT_TRUE(MergeSelectionRects({}, 0).empty());
}

}  // namespace
