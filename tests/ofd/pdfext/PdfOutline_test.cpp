// The outline and annotation records of PDF documents: the outline walked
// through First/Next with its destinations (explicit, named, GoTo actions;
// the view values each kind carries), a root Count below 1, cycles and an
// endless depth; the annotation records of a page. Fixtures written by
// MuPDF and the corpus's outline samples.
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

// Empty input gives nullptr, so a fixture that could not be built stops the test at its ASSERT_NE
// instead of being parsed.
std::unique_ptr<PdfDocument> OpenBytes(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return PdfDocument::Open(stream.Get());
}

// Returns null both when the sample is absent and when it cannot be opened or parsed. The caller
// decides what that means: a skip for the first sample of a test, a failure for the later ones.
std::unique_ptr<PdfDocument> OpenCorpus(const std::string& relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    if (!fs::exists(path)) return nullptr;
    CStreamRef stream = CStreamRef::Adopt(OpenFileStream(path.wstring(), kFileReadOnly));
    return stream ? PdfDocument::Open(stream.Get()) : nullptr;
}

// A two-page PDF (pages 3 and 4) whose catalogue has the Outlines of
// object 5 and the given extra catalogue entries; objects from 5 on are
// given.
std::string PdfWithOutline(const std::vector<std::string>& objects, const std::string& catalogueExtra = {}) {
    // An object's number is its place in this list plus one, so the four entries here are objects
    // 1 to 4 and the first given object is 5. Adding an entry here would shift each reference
    // written in the tests.
    std::vector<std::string> all = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R " + catalogueExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>",
    };
    all.insert(all.end(), objects.begin(), objects.end());
    return test::RewritePdf(test::BuildPdfText(all));
}

// Takes the titles of one level only; children are left out, which the tests on cycles rely on.
std::vector<std::string> Titles(const std::vector<PdfOutlineEntry>& entries) {
    std::vector<std::string> titles;
    for (const PdfOutlineEntry& entry : entries) titles.push_back(entry.title);
    return titles;
}

TEST(PdfOutline, DestinationsOfEveryFormAndKind) {
    // Object 5 is the root, 6 to 11 are the entries chained by Next, and 12 is the name tree that
    // the extra catalogue entry points to. The last title is UTF-16 with its byte order mark, the
    // others are plain text.
    const std::string pdf = PdfWithOutline(
        {"<< /Type /Outlines /First 6 0 R /Last 11 0 R /Count 6 >>",
         "<< /Title (XYZ) /Parent 5 0 R /Next 7 0 R /Dest [4 0 R /XYZ 10 250 1.5] >>",
         "<< /Title (Null top) /Parent 5 0 R /Next 8 0 R /Dest [3 0 R /XYZ 20 null 0] >>",
         "<< /Title (FitR) /Parent 5 0 R /Next 9 0 R /Dest [4 0 R /FitR 1 2 3 4] >>",
         "<< /Title (Named) /Parent 5 0 R /Next 10 0 R /Dest (chapter) >>",
         "<< /Title (GoTo) /Parent 5 0 R /Next 11 0 R /A << /S /GoTo /D [3 0 R /FitH 100] >> >>",
         "<< /Title <FEFF7B2C4E007AE0> /Parent 5 0 R /A << /S /URI /URI (http://example.invalid/) >> >>",
         "<< /Names [(chapter) [4 0 R /Fit]] >>"},
        "/Names << /Dests 12 0 R >>");
    std::unique_ptr<PdfDocument> document = OpenBytes(pdf);
    ASSERT_NE(document, nullptr);
    const std::vector<PdfOutlineEntry> outline = document->ReadOutline();
    ASSERT_EQ(Titles(outline),
              (std::vector<std::string>{"XYZ", "Null top", "FitR", "Named", "GoTo", "第一章"}));

    const PdfDest& xyz = outline[0].dest;
    // Page indices count from 0 in the order of Kids, so object 4, the second page, is index 1.
    EXPECT_EQ(xyz.pageIndex, 1);
    EXPECT_EQ(xyz.kind, PdfDest::kXYZ);
    // The given bits tell which values the destination really carried. A reader of PdfDest has to
    // test them before using left, top or zoom, since a field without its bit holds nothing from
    // the file.
    EXPECT_EQ(xyz.given, PdfDest::kLeft | PdfDest::kTop | PdfDest::kZoom);
    EXPECT_FLOAT_EQ(xyz.left, 10.0f);
    EXPECT_FLOAT_EQ(xyz.top, 250.0f);
    EXPECT_FLOAT_EQ(xyz.zoom, 1.5f);
    // A null keeps the view's own value.
    EXPECT_EQ(outline[1].dest.pageIndex, 0);
    // From 20 null 0 come the left and zoom bits but not the top bit: a written 0 counts as given,
    // only the null does not.
    EXPECT_EQ(outline[1].dest.given, PdfDest::kLeft | PdfDest::kZoom);
    const PdfDest& fitR = outline[2].dest;
    EXPECT_EQ(fitR.kind, PdfDest::kFitR);
    // FitR lists its numbers as left, bottom, right, top, an order that differs from XYZ, where
    // top comes second. The values 1 to 4 are all different so that a mix-up shows.
    EXPECT_EQ(fitR.given, PdfDest::kLeft | PdfDest::kBottom | PdfDest::kRight | PdfDest::kTop);
    EXPECT_FLOAT_EQ(fitR.left, 1.0f);
    EXPECT_FLOAT_EQ(fitR.bottom, 2.0f);
    EXPECT_FLOAT_EQ(fitR.right, 3.0f);
    EXPECT_FLOAT_EQ(fitR.top, 4.0f);
    // The string (chapter) is looked up in the name tree, which holds [4 0 R /Fit], hence the
    // second page and no numbers.
    EXPECT_EQ(outline[3].dest.pageIndex, 1);
    EXPECT_EQ(outline[3].dest.kind, PdfDest::kFit);
    EXPECT_EQ(outline[4].dest.pageIndex, 0);
    EXPECT_EQ(outline[4].dest.kind, PdfDest::kFitH);
    // The single number of FitH is the top edge, not the left one.
    EXPECT_FLOAT_EQ(outline[4].dest.top, 100.0f);
    // A link leaves the document: no destination here.
    EXPECT_FALSE(outline[5].dest.IsValid());
    // The URI entry is included: it stays in the outline with its title and object number although
    // it has no destination.
    for (const PdfOutlineEntry& entry : outline) EXPECT_NE(entry.object, 0u);
}

TEST(PdfOutline, CyclesAndDepthAreBounded) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::vector<std::string> titles;  // top level
    };
    // In the first case the walk goes 6, 7 and back to 6, where it ends with A and B listed once.
    // In the second, B names 6 both as First and as Next; A must not turn up again on the top
    // level, the only level compared. In the third, a valid First is ignored because the root's
    // Count is 0.
    const std::vector<Case> cases = {
        {"siblings in a cycle",
         {"<< /First 6 0 R /Count 2 >>", "<< /Title (A) /Next 7 0 R >>", "<< /Title (B) /Next 6 0 R >>"},
         {"A", "B"}},
        {"a child that names its parent",
         {"<< /First 6 0 R /Count 1 >>", "<< /Title (A) /First 7 0 R >>", "<< /Title (B) /First 6 0 R /Next 6 0 R >>"},
         {"A"}},
        {"the root's Count below 1", {"<< /First 6 0 R /Count 0 >>", "<< /Title (A) >>"}, {}},
        {"an entry that is no dictionary", {"<< /First 6 0 R >>", "42"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PdfDocument> document = OpenBytes(PdfWithOutline(c.objects));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(Titles(document->ReadOutline()), c.titles);
    }

    // A chain of 100 nested entries stops at the depth cap.
    std::vector<std::string> deep = {"<< /First 6 0 R /Count 1 >>"};
    // Entry i is object 6 + i, so its only child is object 7 + i: L0 in object 6 points to 7. The
    // last one, i = 99, gets no First and ends the chain.
    for (int i = 0; i < 100; ++i)
        deep.push_back("<< /Title (L" + std::to_string(i) + ")" +
                       (i < 99 ? " /First " + std::to_string(7 + i) + " 0 R" : std::string()) + " >>");
    std::unique_ptr<PdfDocument> document = OpenBytes(PdfWithOutline(deep));
    ASSERT_NE(document, nullptr);
    const std::vector<PdfOutlineEntry> outline = document->ReadOutline();
    int depth = 0;
    // Goes down through the first child of each level and counts the levels that have entries, so
    // the top level counts as 1. With 100 nested entries in the file, only the cap can make the
    // count smaller.
    for (const std::vector<PdfOutlineEntry>* level = &outline; !level->empty(); level = &level->front().children)
        ++depth;
    EXPECT_EQ(depth, PdfDocument::kMaxOutlineDepth);
}

TEST(PdfOutline, CorpusOutlines) {
    std::unique_ptr<PdfDocument> test = OpenCorpus("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf");
    if (!test) GTEST_SKIP() << "corpus not present";
    const std::vector<PdfOutlineEntry> outline = test->ReadOutline();
    ASSERT_EQ(Titles(outline), (std::vector<std::string>{"封面", "1 图形测试", "2 字体测试", "3 其他", "4 文本"}));
    // Three levels: "4 文本" › "第一章" › "第一节".
    ASSERT_EQ(outline[4].children.size(), 1u);
    EXPECT_EQ(outline[4].children[0].title, "第一章");
    ASSERT_EQ(outline[4].children[0].children.size(), 2u);
    EXPECT_EQ(outline[4].children[0].children[0].title, "第一节");
    // Uses at() so that a missing second child throws and fails the test, where plain indexing
    // would read past the end.
    const PdfOutlineEntry& circle = outline[1].children.at(1);
    EXPECT_EQ(circle.title, "1.2 圆形");
    EXPECT_EQ(circle.dest.pageIndex, 1);
    EXPECT_EQ(circle.dest.kind, PdfDest::kXYZ);
    // A left value outside the page is passed on as written and not clamped to 0.
    EXPECT_NEAR(circle.dest.left, -50.8219, 1e-3);
    EXPECT_NEAR(circle.dest.top, 716.117, 1e-3);
    EXPECT_NEAR(circle.dest.zoom, 1.66167, 1e-4);

    // Count 0 on the root: nothing; named destinations resolved.
    std::unique_ptr<PdfDocument> empty = OpenCorpus("pdf/pdfsign/testfiles/testfile12.pdf");
    // The first sample was found, so the corpus is there, and a sample missing from here on is a
    // failure and no longer a reason to skip.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->ReadOutline().empty());
    std::unique_ptr<PdfDocument> named = OpenCorpus("pdf/pdfsign/testfiles/testfile16.pdf");
    ASSERT_NE(named, nullptr);
    const std::vector<PdfOutlineEntry> signatures = named->ReadOutline();
    ASSERT_FALSE(signatures.empty());
    ASSERT_FALSE(signatures[0].children.empty());
    EXPECT_EQ(signatures[0].children[0].title, "6.1 Representing a signature in a PDF file");
    EXPECT_EQ(signatures[0].children[0].dest.pageIndex, 1);
}

TEST(PdfAnnotRecords, SubtypeAuthorDatesAndNormalisedRect) {
    const std::string pdf = test::RewritePdf(test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [4 0 R 5 0 R 4 0 R] >>",
        "<< /Type /Annot /Subtype /Text /T (Ann) /M (D:20200501102030) /CreationDate (D:20200401) "
        "/Rect [50 60 10 20] >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>",
    }));
    std::unique_ptr<PdfDocument> document = OpenBytes(pdf);
    ASSERT_NE(document, nullptr);
    const std::vector<PdfAnnotInfo> annots = document->ListPageAnnots(0);
    // The dictionary listed twice is read once.
    ASSERT_EQ(annots.size(), 2u);
    EXPECT_EQ(annots[0].subtype, "Text");
    EXPECT_EQ(annots[0].author, "Ann");
    // Dates stay the raw PDF strings, prefix included, whether they give the time or only the day.
    EXPECT_EQ(annots[0].modified, "D:20200501102030");
    EXPECT_EQ(annots[0].created, "D:20200401");
    // The Rect names its corners in reverse, (50, 60) before (10, 20). Normalised, the smaller
    // values become left 10 and top 20, and the sizes are 50 - 10 = 40 and 60 - 20 = 40. The top
    // is thus the smaller y as the file has it, with no flip to a downward axis.
    EXPECT_FLOAT_EQ(annots[0].rect.left, 10.0f);
    EXPECT_FLOAT_EQ(annots[0].rect.top, 20.0f);
    EXPECT_FLOAT_EQ(annots[0].rect.width, 40.0f);
    EXPECT_FLOAT_EQ(annots[0].rect.height, 40.0f);
    EXPECT_NE(annots[0].object, 0u);
    EXPECT_EQ(annots[1].subtype, "Link");
    // An annotation without a T entry has an empty author and is still listed.
    EXPECT_TRUE(annots[1].author.empty());
    // The document has one page, index 0. An index past the end or below zero gives an empty list.
    EXPECT_TRUE(document->ListPageAnnots(1).empty());
    EXPECT_TRUE(document->ListPageAnnots(-1).empty());
}

}  // namespace
}  // namespace XK
