// Electronic seals on PDF pages: the images of signature widgets (FT Sig in
// the widget's own dictionary) blend into the page, on PDFs written here.
#include "ofd/pdfext/PdfSealRender.h"
#include "ofd/pdfext/PdfDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RenderFixture.h"
#include "ofd/package/CFileStream.h"

namespace XK {
namespace {

using test::kBlack;
using test::kRed;
using test::kWhite;

// Expected colour where the seal's red lies over the black bar. A plain multiply would give black
// there; the red channel of 0x7F shows that the blend keeps red visible over dark content.
constexpr uint32_t kLiftedRed = 0xFF7F0000;

// /Length counts the data alone, not the line break before endstream. The size comes from the
// string object, so image data with zero bytes is written whole.
std::string Stream(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A PDF of the objects, numbered from 1 (1 must be the catalog).
std::string BuildPdf(const std::vector<std::string>& objects) {
    // The second header line is a PDF comment with bytes above 127, the usual sign to tools that
    // the file is binary.
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so the offset points at its "N 0 obj" line. The
        // first object starts at 15, after header lines of 9 and 6 bytes.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = out.size();
    // Entry 0 is the head of the free list, so the table has one entry more than there are
    // objects: seven objects give "0 8".
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        std::string number = std::to_string(offset);
        // A cross-reference entry is exactly 20 bytes, with the offset padded to ten digits: 15
        // becomes 0000000015. The space before the line break belongs to those 20 bytes.
        out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Two pixels, white on the left and red on the right. The length of 6 must be passed, because a
// string built from the literal alone would end at the first zero byte.
const std::string kWhiteRedImage =
    Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
           std::string("\xFF\xFF\xFF\xFF\x00\x00", 6));
// The matrix stretches the image's unit square to 80 x 40, the size of the widget's /Rect, so
// nothing is scaled again. On the page the white half covers x 10 to 50 and the red half 50 to 90.
const std::string kImageForm =
    Stream("/Type /XObject /Subtype /Form /BBox [0 0 80 40] /Resources << /XObject << /Im1 7 0 R >> >>",
           "q 80 0 0 40 0 0 cm /Im1 Do Q");

// A 100 x 100 pt page with the content and one widget (object 5) at
// (10, 30)-(90, 70) whose appearance (object 6) shows image 7; objects 8...
// follow.
std::string SealPdf(const std::string& content, const std::string& widgetEntries, const std::string& appearance,
                    const std::string& image, const std::vector<std::string>& more = {}) {
    // The position in this list is the object number: the first entry is object 1. The references
    // inside the strings rely on it, so inserting an entry means renumbering them.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Annots [5 0 R] /Resources << /Font "
        "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
        Stream("", content),
        "<< /Type /Annot /Subtype /Widget " + widgetEntries +
            " /Rect [10 30 90 70] /F 4 /P 3 0 R /AP << /N 6 0 R >> >>",
        appearance,
        image,
    };
    // The first extra object becomes number 8, which is how callers refer to a parent field, an
    // inner form or a soft mask.
    objects.insert(objects.end(), more.begin(), more.end());
    return BuildPdf(objects);
}

// The bar spans x 20 to 80 and y 40 to 60, so it runs under both halves of the seal. It is centred
// on the page's height, so the rows are the same counted from the top or the bottom.
const char* const kBlackBar = "0 0 0 rg 20 40 60 20 re f";

// A signed field's value: MuPDF puts a placeholder of its own on signature
// fields without one.
const std::string kSignedValue =
    " /V << /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 10 20 10] /Contents "
    "<0000> >>";
// Built from kSignedValue, so it must stay below it: globals in one source file are initialised in
// order of definition.
const std::string kSealEntries = "/FT /Sig /T (Seal)" + kSignedValue;

// The bitmap stays null when the PDF does not open, so tests assert it before reading pixels.
struct Rendered {
    std::unique_ptr<CFX_DIBitmap> bitmap;
    PdfSealStats stats;
};

// Draws page 0 with the identity matrix on a white 100 x 100 bitmap, one pixel to a point, so page
// coordinates can be used as pixel positions.
Rendered RenderPdf(const std::string& pdf, unsigned flags = 0) {
    Rendered out;
    CStreamRef stream = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    std::unique_ptr<PdfSealRenderer> renderer = PdfSealRenderer::Open(stream.Get());
    if (!renderer) {
        ADD_FAILURE() << "the PDF does not open";
        return out;
    }
    out.bitmap = CFX_DIBitmap::Create(100, 100, DibFormat::kBgra);
    out.bitmap->Clear(kWhite);
    EXPECT_TRUE(renderer->RenderPage(0, CFX_Matrix(), out.bitmap.get(), flags, &out.stats));
    return out;
}

TEST(PdfSeal, SignatureWidgetImagesBlendIntoThePage) {
    struct Case {
        const char* name;
        std::string pdf;
        unsigned flags;
        bool blended;
    };
    // Object 8 is the parent field in the fourth case and the inner form in the fifth. Blending
    // reaches images inside nested forms, but a /FT inherited from the parent does not turn it on.
    const Case cases[] = {
        {"signature widget", SealPdf(kBlackBar, kSealEntries, kImageForm, kWhiteRedImage), 0, true},
        {"seal blending off", SealPdf(kBlackBar, kSealEntries, kImageForm, kWhiteRedImage), kPdfNoSealBlend, false},
        {"widget of a text field", SealPdf(kBlackBar, "/FT /Tx /T (Name)", kImageForm, kWhiteRedImage), 0, false},
        {"FT only in the parent field",
         SealPdf(kBlackBar, "/Parent 8 0 R", kImageForm, kWhiteRedImage,
                 {"<< /FT /Sig /T (Seal)" + kSignedValue + " /Kids [5 0 R] >>"}),
         0, false},
        {"image in a nested form",
         SealPdf(kBlackBar, kSealEntries,
                 Stream("/Type /XObject /Subtype /Form /BBox [0 0 80 40] /Resources << /XObject << /Fm1 8 0 R >> >>",
                        "/Fm1 Do"),
                 kWhiteRedImage,
                 {Stream("/Type /XObject /Subtype /Form /BBox [0 0 80 40] /Resources << /XObject << /Im1 7 0 R >> "
                         ">>",
                         "q 80 0 0 40 0 0 cm /Im1 Do Q")}),
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r = RenderPdf(c.pdf, c.flags);
        ASSERT_TRUE(r.bitmap);
        EXPECT_EQ(r.stats.blendedImages, c.blended ? 1 : 0);
        // The widget is counted as an annotation whether or not its image was blended.
        EXPECT_EQ(r.stats.annotations, 1);
        // The seal's white part over the bar; its red part over the bar and
        // over the page; the page beside the widget.
        EXPECT_PIXEL(*r.bitmap, 30, 50, c.blended ? kBlack : kWhite);
        EXPECT_PIXEL(*r.bitmap, 70, 50, c.blended ? kLiftedRed : kRed);
        // Inside the widget but off the bar, which covers rows 40 to 60. Red multiplied into white
        // is red, so blending and painting agree here.
        EXPECT_PIXEL(*r.bitmap, 70, 35, kRed);
        EXPECT_PIXEL(*r.bitmap, 5, 50, kWhite);
    }
}

// Text under a seal whose picture has a white background stays as it was
// under the white and readable (dark) under the red.
TEST(PdfSeal, TextUnderTheSealStaysReadable) {
    // An H in Helvetica at 30 pt is about 21.7 pt wide, so five of them starting at x = 12 run
    // past the seal's right edge and put text under both halves.
    const std::string content = "BT /F1 30 Tf 0 0 0 rg 12 42 Td (HHHHH) Tj ET";
    std::string pdf = SealPdf(content, kSealEntries, kImageForm, kWhiteRedImage);
    Rendered sealed = RenderPdf(pdf);
    Rendered plain = RenderPdf(pdf, kPdfNoAnnotations);
    ASSERT_TRUE(sealed.bitmap && plain.bitmap);
    int darkUnderWhite = 0, darkUnderRed = 0;
    // The two column ranges leave out x = 49 to 51, around the seam at x = 50 where the white and
    // red halves meet.
    for (int y = 30; y < 70; ++y) {
        for (int x = 11; x < 49; ++x) {
            uint32_t want = plain.bitmap->GetPixel(x, y);
            ASSERT_TRUE(test::Near(sealed.bitmap->GetPixel(x, y), want)) << x << ", " << y;
            darkUnderWhite += ((want >> 8) & 0xFF) < 64 ? 1 : 0;
        }
        for (int x = 52; x < 89; ++x) {
            uint32_t got = sealed.bitmap->GetPixel(x, y);
            // Text is found in the render without annotations, by a green value below 64, since
            // the seal's own red has no green either and would count as text. Black text under the
            // red comes out near 127 in the red channel, below the limit of 160, while the bare
            // seal is at 255.
            bool text = ((plain.bitmap->GetPixel(x, y) >> 8) & 0xFF) < 64;
            // Text pixels darker than the seal's red around them.
            if (text && ((got >> 16) & 0xFF) < 160) ++darkUnderRed;
        }
    }
    // The minimum counts keep the test from passing when no text was drawn at all.
    EXPECT_GT(darkUnderWhite, 20);
    EXPECT_GT(darkUnderRed, 20);
}

// An image with a soft mask of alpha 128: the mask's alpha enters the blend.
TEST(PdfSeal, SoftMaskAlphaEntersTheBlend) {
    const std::string image =
        Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               "/SMask 8 0 R",
               std::string("\x00\x00\xFF", 3));
    const std::string mask =
        Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
               std::string("\x80", 1));
    const std::string grey = "0.5 g 0 0 100 100 re f";
    struct Case {
        const char* name;
        std::string entries;
        uint32_t want;
    };
    // Blue times grey 128 is (0, 0, 128); mixed half and half with the grey, red and green fall to
    // about 63 and blue stays 128. Painting mixes in the full blue instead, so that channel rises
    // to about 191.
    const Case cases[] = {
        // Blue at alpha 128 multiplied into grey 128: (63, 63, 128).
        {"signature widget", kSealEntries, 0xFF3F3F80},
        // Painted: half blue over grey.
        {"text field widget", "/FT /Tx /T (Name)", 0xFF4040BF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rendered r = RenderPdf(SealPdf(grey, c.entries, kImageForm, image, {mask}));
        ASSERT_TRUE(r.bitmap);
        EXPECT_PIXEL(*r.bitmap, 50, 50, c.want);
    }
}

TEST(PdfSeal, RefusesWhatIsNotAPdfOrAPage) {
    EXPECT_FALSE(PdfSealRenderer::Open(nullptr));
    std::string text = "not a PDF at all";
    CStreamRef notPdf = CreateMemoryStreamCopy(text.data(), text.size());
    EXPECT_FALSE(PdfSealRenderer::Open(notPdf.Get()));
    std::string pdf = SealPdf(kBlackBar, kSealEntries, kImageForm, kWhiteRedImage);
    CStreamRef stream = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    std::unique_ptr<PdfSealRenderer> renderer = PdfSealRenderer::Open(stream.Get());
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->GetPageCount(), 1);
    float w = 0, h = 0;
    EXPECT_TRUE(renderer->GetPageSize(0, w, h));
    EXPECT_FLOAT_EQ(w, 100);
    EXPECT_FLOAT_EQ(h, 100);
    // Both bitmaps are valid, so each refusal below has one cause: a page index outside 0, the
    // format without alpha, or no bitmap.
    auto bitmap = CFX_DIBitmap::Create(10, 10, DibFormat::kBgra);
    auto rgb = CFX_DIBitmap::Create(10, 10, DibFormat::kBgr);
    EXPECT_FALSE(renderer->RenderPage(1, CFX_Matrix(), bitmap.get()));
    EXPECT_FALSE(renderer->RenderPage(-1, CFX_Matrix(), bitmap.get()));
    EXPECT_FALSE(renderer->RenderPage(0, CFX_Matrix(), rgb.get()));
    EXPECT_FALSE(renderer->RenderPage(0, CFX_Matrix(), nullptr));
    EXPECT_FALSE(renderer->GetPageSize(3, w, h));
}

// Pages whose font dictionary is written inline in their resources, drawn on
// two threads at once, each with documents of its own: MuPDF's shared store
// compares such keys with the other thread's objects unless PDF work is
// serialised, which crashed about one run in two before.
TEST(RenderThreads, PdfPagesWithInlineFontsDrawOnTwoThreads) {
    const std::string pdf = SealPdf("BT /F1 30 Tf 0 0 0 rg 12 42 Td (HH) Tj ET", kSealEntries, kImageForm,
                                    kWhiteRedImage);
    // Drawn before the threads start, so the reference itself comes from undisturbed work.
    const Rendered reference = RenderPdf(pdf);
    ASSERT_TRUE(reference.bitmap);
    // One counter per thread, so the threads write to separate elements and need no lock. They are
    // read after the joins.
    std::vector<int> mismatches(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                CStreamRef stream = CreateMemoryStreamCopy(pdf.data(), pdf.size());
                std::unique_ptr<PdfSealRenderer> renderer = PdfSealRenderer::Open(stream.Get());
                auto bitmap = CFX_DIBitmap::Create(100, 100, DibFormat::kBgra);
                bitmap->Clear(kWhite);
                // Failures are counted, not asserted: a fatal assertion would leave just the
                // lambda, not the test.
                if (!renderer || !renderer->RenderPage(0, CFX_Matrix(), bitmap.get())) {
                    ++mismatches[t];
                    continue;
                }
                if (bitmap->GetPixel(20, 50) != reference.bitmap->GetPixel(20, 50) ||
                    bitmap->GetPixel(70, 50) != reference.bitmap->GetPixel(70, 50))
                    ++mismatches[t];
            }
        });
    // The threads use this function's locals by reference, so no early return, such as a failed
    // ASSERT, may come between starting and joining them.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

// The reader's PDF pages (display lists recorded once) draw exactly what the
// renderer of the exports draws, seals blended in, on every fixture above.
TEST(PdfSeal, DocumentPagesDrawAsTheRendererDraws) {
    const std::string text = "BT /F1 30 Tf 0 0 0 rg 12 42 Td (HHHHH) Tj ET";
    const std::string pdfs[] = {
        SealPdf(kBlackBar, kSealEntries, kImageForm, kWhiteRedImage),
        SealPdf(text, kSealEntries, kImageForm, kWhiteRedImage),
        SealPdf(kBlackBar, "/FT /Tx /T (Name)", kImageForm, kWhiteRedImage),
        SealPdf(kBlackBar, "/Parent 8 0 R", kImageForm, kWhiteRedImage,
                {"<< /FT /Sig /T (Seal)" + kSignedValue + " /Kids [5 0 R] >>"}),
    };
    for (const std::string& pdf : pdfs) {
        Rendered reference = RenderPdf(pdf);
        ASSERT_TRUE(reference.bitmap);
        CStreamRef stream = CreateMemoryStreamCopy(pdf.data(), pdf.size());
        std::unique_ptr<PdfDocument> document = PdfDocument::Open(stream.Get());
        ASSERT_TRUE(document);
        std::unique_ptr<PdfPage> page = document->LoadPage(0);
        ASSERT_TRUE(page);
        // Loading a page does not parse it yet; the first Render does.
        EXPECT_FALSE(page->IsParsed());
        // Pass 0 draws a page not yet parsed, pass 1 draws it again, and pass 2 draws after the
        // cache is cleared. The page still reports itself parsed then.
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 2) page->ClearRenderCache();
            auto bitmap = CFX_DIBitmap::Create(100, 100, DibFormat::kBgra);
            bitmap->Clear(kWhite);
            ASSERT_TRUE(page->Render(page->GetGeometry().userToPage, bitmap.get()));
            EXPECT_TRUE(page->IsParsed());
            // An exact comparison of the whole buffer, without the tolerance of a pixel check.
            // Both bitmaps have the same size and format, so one length fits both.
            EXPECT_EQ(std::memcmp(bitmap->GetBuffer(), reference.bitmap->GetBuffer(), bitmap->GetMemoryUsage()), 0)
                << "pass " << pass;
        }
    }
}

}  // namespace
}  // namespace XK
