// What the document-properties page reads of a PDF: the Info dictionary
// (texts decoded, dates as stored) and the font dictionaries of pages,
// form XObjects and annotation appearances, each name once, with a walk
// that ends on a looping or huge resource graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<PdfDocument> OpenBytes(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return PdfDocument::Open(stream.Get());
}

// Catalogue 1, pages 2, page 3 with the given resources and annotations;
// the objects from 4 on follow.
std::string PdfWithPage(const std::string& resources, const std::string& annots,
                        const std::vector<std::string>& objects, const std::string& trailerInfo = {}) {
    std::vector<std::string> all = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
                                        (annots.empty() ? "" : " /Annots " + annots) + " >>"};
    all.insert(all.end(), objects.begin(), objects.end());
    std::string text = test::BuildPdfText(all);
    if (!trailerInfo.empty()) {
        const size_t at = text.rfind("/Root");
        text.insert(at, "/Info " + trailerInfo + " ");
    }
    return text;
}

TEST(PdfDocumentProperties, InfoTextsAndDates) {
    // Object 4: the Info dictionary, with a UTF-16 title, an empty Creator and
    // a string that is no valid text.
    const std::string pdf = test::RewritePdf(PdfWithPage(
        "<< >>", "",
        {"<< /Title <FEFF6807989800410042> /Author (Someone) /Creator () /Producer (The Producer) "
         "/Keywords <FEFFD800> /CreationDate (D:20240102030405+08'00') /ModDate (D:20231231235959) >>"},
        "4 0 R"));
    std::unique_ptr<PdfDocument> document = OpenBytes(pdf);
    ASSERT_NE(document, nullptr);
    const PdfInfoRecord info = document->ReadInfo();
    ASSERT_TRUE(info.present);
    EXPECT_EQ(info.title, "标题AB");
    EXPECT_EQ(info.author, "Someone");
    EXPECT_EQ(info.creator, "");
    EXPECT_EQ(info.producer, "The Producer");
    EXPECT_EQ(info.creationDate, "D:20240102030405+08'00'");
    EXPECT_EQ(info.modDate, "D:20231231235959");
    // A lone surrogate comes back as whatever MuPDF makes of it, never a crash.
    EXPECT_LE(info.keywords.size(), 8u);

    std::unique_ptr<PdfDocument> bare = OpenBytes(test::BuildPdfText(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"}));
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->ReadInfo().present);
}

TEST(PdfDocumentProperties, FontsOfPagesXObjectsAndAppearances) {
    const std::string pdf = PdfWithPage(
        // Page fonts: a simple TrueType with FontFile2 (no descendants: no
        // mark), a Type0 over CIDFontType2 with FontFile2, and a direct font
        // (not taken).
        "<< /Font << /F1 4 0 R /F2 5 0 R /F3 << /Type /Font /Subtype /Type1 /BaseFont /Direct >> >> "
        "/XObject << /X1 8 0 R >> >>",
        "[10 0 R]",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /Simple /Encoding /WinAnsiEncoding "
         "/FontDescriptor << /FontFile2 12 0 R >> >>",
         "<< /Type /Font /Subtype /Type0 /BaseFont /CIDTrue /Encoding /Identity-H /DescendantFonts [6 0 R] >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CIDTrue /FontDescriptor 7 0 R >>",
         "<< /Type /FontDescriptor /FontName /CIDTrue /FontFile2 12 0 R >>",
         // A form whose resources name itself and the page's TrueType font
         // again, and a font of its own.
         test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                               "/Resources << /XObject << /Me 8 0 R >> /Font << /F1 4 0 R /F9 9 0 R >> >>",
                               ""),
         "<< /Type /Font /Subtype /Type0 /BaseFont /CIDOne /DescendantFonts [<< /Subtype /CIDFontType0 >>] "
         "/Encoding << /Differences [] >> >>",
         // An annotation whose normal appearance uses a font and a form.
         "<< /Type /Annot /Subtype /FreeText /Rect [0 0 10 10] /AP << /N 11 0 R >> >>",
         test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 1 1] "
                               "/Resources << /Font << /FA 13 0 R >> /XObject << /X 8 0 R >> >>",
                               ""),
         test::PdfStreamObject("", "not a font"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /InAppearance >>"});
    std::unique_ptr<PdfDocument> document = OpenBytes(pdf);
    ASSERT_NE(document, nullptr);
    const std::vector<PdfFontRecord> fonts = document->ListFonts();
    struct Want {
        const char* name;
        const char* type;
        const char* encoding;
        bool embedded;
    };
    const Want want[] = {{"Simple", "TrueType", "WinAnsiEncoding", false},
                         {"CIDTrue", "TrueType (CID)", "Identity-H", true},
                         {"CIDOne", "Type1 (CID)", "", false},
                         {"InAppearance", "Type1", "", false}};
    ASSERT_EQ(fonts.size(), std::size(want));
    for (size_t i = 0; i < fonts.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(fonts[i].name, want[i].name);
        EXPECT_EQ(fonts[i].type, want[i].type);
        EXPECT_EQ(fonts[i].encoding, want[i].encoding);
        EXPECT_EQ(fonts[i].embeddedTrueType, want[i].embedded);
    }
    // A walk allowed few objects stops early.
    EXPECT_LT(document->ListFonts(3).size(), fonts.size());
}

TEST(PdfDocumentProperties, ManyPagesSharingResourcesEndWithinTheBound) {
    // 2 000 pages over one resource dictionary of 200 fonts: every page is
    // walked until the bound, and each font is listed once.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    const int pages = 2000;
    for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    std::string fontDict;
    const int fontBase = 4 + pages;
    for (int i = 0; i < 200; ++i)
        fontDict += "/F" + std::to_string(i) + " " + std::to_string(fontBase + i) + " 0 R ";
    objects.push_back("<< /Font << " + fontDict + ">> >>");  // object 3
    for (int i = 0; i < pages; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources 3 0 R >>");
    for (int i = 0; i < 200; ++i)
        objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Shared" + std::to_string(i) + " >>");
    std::unique_ptr<PdfDocument> document = OpenBytes(test::BuildPdfText(objects));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->ListFonts().size(), 200u);
    const std::vector<PdfFontRecord> bounded = document->ListFonts(1000);
    EXPECT_EQ(bounded.size(), 200u);  // the first page's walk finds them all
}

TEST(PdfDocumentProperties, CorpusCidTrueTypeFonts) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf";
    if (!fs::exists(path)) GTEST_SKIP() << "corpus missing";
    CStreamRef stream = CStreamRef::Adopt(OpenFileStream(path.wstring(), kFileReadOnly));
    ASSERT_TRUE(stream);
    std::unique_ptr<PdfDocument> document = PdfDocument::Open(stream.Get());
    ASSERT_NE(document, nullptr);
    const std::vector<PdfFontRecord> fonts = document->ListFonts();
    int cid = 0;
    for (const PdfFontRecord& font : fonts) {
        if (font.type != "TrueType (CID)") continue;
        ++cid;
        EXPECT_TRUE(font.embeddedTrueType) << font.name;
        EXPECT_EQ(font.encoding, "Identity-H");
    }
    EXPECT_EQ(cid, 8);
}

}  // namespace
}  // namespace XK
