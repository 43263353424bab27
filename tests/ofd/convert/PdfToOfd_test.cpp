// PDF to OFD as objects on small PDFs made by the test: page geometry and
// ranges, text, fonts, images, optional content, shadings, line widths,
// forms, annotations and bad input.
#include "ofd/convert/CConvert_PDFToOFD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CCGTransform.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CShading.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/PdfImageSource.h"
#include "ofd/render/CDataManager.h"
#include "support/Fidelity.h"
#include "tests/ofd/convert/ConvertTestSupport.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

// The PDF converted (type 0 unless told) and the package opened again.
struct Converted {
    // Convert sets this from the converter's return value, so a test of bad input can read it
    // without opening a package. It can be true while document is null, if the output does not
    // open again.
    bool ok = false;
    // Kept beside document because the raw pointer below is obtained from this parser.
    std::unique_ptr<CParser> parser;
    // Stays null when the conversion fails, the output cannot be read or the package does not
    // open. Tests assert on it before they look at pages.
    CDocument* document = nullptr;

    // Null without a document, so a failed conversion does not crash here, but the result still
    // has to be checked before use.
    CPage* Page(int i) const { return document ? document->GetPage(i) : nullptr; }
    // The objects of the page's first layer.
    std::vector<CGraphicObject*> Objects(int page) const {
        // A missing document, page or layer gives an empty list, which a size check in the test
        // then reports. Layers after the first are not looked at.
        std::vector<CGraphicObject*> out;
        CPage* p = Page(page);
        CLayer* layer = p ? p->GetLayer(0) : nullptr;
        for (int i = 0; layer && i < layer->GetObjectCount(); ++i) out.push_back(layer->GetObject(i));
        return out;
    }
    // Filters the top-level objects by dynamic_cast and keeps their order on the page. Objects
    // nested in a page block are not found; the optional content test walks into blocks itself.
    template <typename T>
    std::vector<T*> OfKind(int page) const {
        std::vector<T*> out;
        for (CGraphicObject* object : Objects(page))
            if (auto* typed = dynamic_cast<T*>(object)) out.push_back(typed);
        return out;
    }
    // Dereferences document without a check, so assert that it is set before calling. Callers cast
    // the result to the resource class they expect and assert on the cast.
    std::shared_ptr<CResourceObject> Resource(uint32_t id) const {
        return document->GetResources()->GetResourceByID(id);
    }
};

// Runs the whole trip in memory: PDF bytes in, package bytes out, package parsed again. The tests
// therefore check what a reader of the written file would see, not the converter's internal state.
// The options are a copy, so a caller can change and reuse its own.
Converted Convert(const std::string& pdf, ConvertOptions options = {}) {
    Converted result;
    // A negative Type counts as not set; a type the caller chose is kept.
    if (options.Type < 0) options.Type = kConvertPdfToOfd;
    CStreamRef input = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    result.ok = ConvertStreams(input.Get(), output.Get(), &options, false);
    std::string bytes;
    // On failure parser and document stay null and only ok tells the outcome.
    if (result.ok && ReadWholeStream(output.Get(), bytes)) {
        result.parser = test::OpenPackage(bytes);
        if (result.parser) result.document = result.parser->GetDocument(DocRef{0, -1});
    }
    return result;
}

// One page of the size with the content and extra resources (dictionary
// text without the outer brackets) and more objects numbered from 5.
std::string OnePage(const std::string& content, const std::string& resources = {},
                    const std::vector<std::string>& more = {}, const std::string& pageExtra = {},
                    const std::string& mediaBox = "0 0 200 100") {
    // Objects are numbered by their place in the vector, counting from 1: the catalogue is 1, the
    // page 3 and the content stream 4. That is why the first entry of more is object 5, the number
    // the callers write in their resources.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Contents 4 0 R /Resources << " + resources +
            " >> " + pageExtra + " >>",
        test::PdfStreamObject("", content)};
    // Appended after the four fixed objects. Putting another fixed object before this line would
    // shift the references in the tests that rely on 5 being the first.
    objects.insert(objects.end(), more.begin(), more.end());
    return test::RewritePdf(test::BuildPdfText(objects));
}

// F1 points at object 5, so the font dictionary has to be the first entry of the more list
// wherever this is used.
const char* kHelvetica = "/Font << /F1 5 0 R >>";
// Has no FontDescriptor and no embedded program: the converter has only the name and the standard
// metrics to work from.
const std::string kHelveticaObject = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Checks how Rotate is normalised and that the page box is taken from the CropBox where there is
// one.
TEST(PdfToOfd, RotationAndPageBoxes) {
    struct Case {
        const char* rotate;
        int want;
    };
    // Negative angles wrap into 0 to 359, so -90 becomes 270 and -360 becomes 0. An angle that is
    // no multiple of 90 counts as 0, and the fraction of 90.7 is dropped before that rule applies.
    const Case kCases[] = {{"270", 270}, {"-90", 270}, {"-360", 0}, {"45", 0}, {"90.7", 90}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rotate);
        const Converted out = Convert(OnePage("", "", {}, std::string("/Rotate ") + c.rotate));
        // Page returns null without a document, and the lines below dereference its result.
        ASSERT_TRUE(out.document);
        CPage* page = out.Page(0);
        EXPECT_EQ(page->GetRotate(), c.want);
        // The unrotated size.
        EXPECT_NEAR(page->GetBox(0).width, 70.5556f, 1e-3);
        // 100 pt times 25.4 / 72 is 35.2778 mm. The same height is expected at 270 degrees, so
        // width and height must not be swapped for a turned page.
        EXPECT_NEAR(page->GetBox(0).height, 35.2778f, 1e-3);
    }
    // A CropBox inside the MediaBox: the crop's size, its top-left corner
    // at (0, 0).
    const Converted cropped = Convert(OnePage("0 0 1 rg 50 40 10 10 re f", "", {}, "/CropBox [50 20 150 50]"));
    ASSERT_TRUE(cropped.document);
    // The crop runs from x 50 to 150, which is 100 pt or 35.278 mm, not the 200 pt of the
    // MediaBox.
    EXPECT_NEAR(cropped.Page(0)->GetBox(0).width, 100 * 0.35277778f, 1e-3);
    // From y 20 to 50 is 30 pt, or 10.583 mm.
    EXPECT_NEAR(cropped.Page(0)->GetBox(0).height, 30 * 0.35277778f, 1e-3);
    const auto paths = cropped.OfKind<CPathObject>(0);
    ASSERT_EQ(paths.size(), 1u);
    // The rectangle covers x 50 to 60 and y 40 to 50 in PDF space. Its upper left corner is the
    // crop's own, so after the shift and the flip of y its boundary starts at (0, 0).
    const OfdBox box = paths[0]->GetBoundary();
    EXPECT_NEAR(box.x, 0, 1e-3);                     // x 50 is the crop's left edge
    EXPECT_NEAR(box.y, (50 - 50) * 0.35277778f, 1e-3);  // y 50 is the crop's top
    EXPECT_NEAR(box.height, 10 * 0.35277778f, 1e-3);
}

TEST(PdfToOfd, PageRanges) {
    // The Pages node is left empty here and filled in once the loop has gathered the Kids
    // references.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < 5; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
        // The catalogue and the Pages node take numbers 1 and 2, so the five pages are objects 3
        // to 7.
        kids += std::to_string(3 + i) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 5 >>";
    const std::string five = test::RewritePdf(test::BuildPdfText(objects));
    // Real files are used for the refused range because the test also checks that no output file
    // is left behind, which the in-memory helper cannot show.
    test::CTempFolder folder;
    test::WriteFile(folder / "in.pdf", five);
    ConvertOptions options;
    options.Type = kConvertPdfToOfd;
    // A range whose end lies before its start is refused as a whole; it is neither swapped nor
    // read as all pages.
    options.SetPageRange(2, 1);
    EXPECT_FALSE(ConvertFile((folder / "in.pdf").wstring(), (folder / "out.ofd").wstring(), &options));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.ofd"));
    // Page indexes count from 0, so a start of 1 skips the first of the five pages. The end of 5
    // reaches no further than the last page, which leaves indexes 1 to 4, four pages.
    options.SetPageRange(1, 5);
    const Converted range = Convert(five, options);
    ASSERT_TRUE(range.document);
    EXPECT_EQ(range.document->GetPageCount(), 4);
    // The options object is reused, so the range of the step before is replaced before Cancel is
    // tried.
    options.SetPageRange(-1, -1);
    // Set before the conversion starts, so it takes effect before a page is written. The result is
    // still a package that opens, with a document of no pages, and not a failure.
    options.Cancel = 1;
    const Converted cancelled = Convert(five, options);
    ASSERT_TRUE(cancelled.document);
    EXPECT_EQ(cancelled.document->GetPageCount(), 0);
}

TEST(PdfToOfd, UprightTextHasNoCtmAndSizesInMillimetres) {
    const Converted out =
        Convert(OnePage("BT /F1 12 Tf 10 50 Td (Hello) Tj ET", kHelvetica, {kHelveticaObject}));
    // Stops the test here, since Resource and the object lookups below need a document.
    ASSERT_TRUE(out.document);
    const auto texts = out.OfKind<CTextObject>(0);
    ASSERT_EQ(texts.size(), 1u);
    CTextObject* text = texts[0];
    // Upright, unscaled text needs no matrix: the font size carries the whole scale, so a CTM here
    // would mean the size was split between two places.
    EXPECT_FALSE(text->HasAttribute(kAttrCTM));
    // 12 pt is 4.2333 mm.
    EXPECT_NEAR(text->GetSize(), 12 * 0.35277778f, 1e-4);
    CTextCode* code = text->GetTextCodeGroup(0)->GetTextCode();
    EXPECT_EQ(code->GetText(), L"Hello");
    // Deltas are steps between neighbouring characters, so the five of Hello give four. The first
    // is 0.722 * 12 = 8.664 pt, or 3.056 mm.
    ASSERT_EQ(code->GetDeltaXCount(), 4);
    // "H" of Helvetica is 722/1000 em wide.
    EXPECT_NEAR(code->GetDeltaX(0), 0.722f * 12 * 0.35277778f, 1e-3);
    // The glyph origin: x 10, baseline y 50 of a 100 pt page.
    float x = 0, y = 0;
    // The position is relative to the object's boundary, so the boundary's corner is added below
    // to get page coordinates.
    code->GetPosition(x, y);
    const OfdBox box = text->GetBoundary();
    EXPECT_NEAR(box.x + x, 10 * 0.35277778f, 1e-3);
    EXPECT_NEAR(box.y + y, 50 * 0.35277778f, 1e-3);
    // Standard font by name, no program.
    auto font = std::dynamic_pointer_cast<CFont>(out.Resource(text->GetFontID()));
    // The cast gives null both for an unknown ID and for a resource that is no font.
    ASSERT_TRUE(font);
    // The standard PDF name Helvetica is written as its usual system counterpart.
    EXPECT_EQ(font->GetFontName(), L"Arial");
    EXPECT_TRUE(font->GetFontFile().empty());
}

// Covers the text state operators that change advances or the baseline, then a text matrix turned
// by 90 degrees.
TEST(PdfToOfd, TextSpacingScalingRiseAndTurnedText) {
    // Tc 2, Tw 10 on the space, Tz 50: advances of the PDF rules.
    const Converted spaced = Convert(
        OnePage("BT /F1 10 Tf 2 Tc 10 Tw 50 Tz 3 Ts 10 50 Td (A B) Tj ET", kHelvetica, {kHelveticaObject}));
    ASSERT_TRUE(spaced.document);
    const auto texts = spaced.OfKind<CTextObject>(0);
    ASSERT_EQ(texts.size(), 1u);
    CTextCode* code = texts[0]->GetTextCodeGroup(0)->GetTextCode();
    // Three characters, the space among them, give two steps.
    ASSERT_EQ(code->GetDeltaXCount(), 2);
    // "A" 667/1000: (6.67 + 2) * 0.5 pt; the space 278/1000: (2.78 + 2 + 10) * 0.5.
    const float k = 0.35277778f;
    EXPECT_TRUE(texts[0]->HasAttribute(kAttrCTM));  // Tz 50 squeezes the glyphs
    // With a CTM the advances are in text space, before the squeeze.
    const OfdMatrix ctm = texts[0]->GetCTM();
    // 8.67 * 0.5 is 4.335 pt, or 1.529 mm. Multiplying by ctm.a takes the stored step from text
    // space to the page, so the check holds however the squeeze is shared between matrix and step.
    EXPECT_NEAR(code->GetDeltaX(0) * ctm.a, (6.67f + 2) * 0.5f * k, 2e-3);
    // Word spacing is added to the step after the space only: 14.78 * 0.5 is 7.39 pt, or 2.607 mm.
    EXPECT_NEAR(code->GetDeltaX(1) * ctm.a, (2.78f + 2 + 10) * 0.5f * k, 2e-3);
    // The rise: the baseline 3 pt above 50.
    float x = 0, y = 0;
    code->GetPosition(x, y);
    const OfdBox box = texts[0]->GetBoundary();
    // The position goes through the matrix before the boundary is added. The baseline is at 50 + 3
    // = 53 pt from the bottom, so 47 pt or 16.58 mm from the top.
    EXPECT_NEAR(box.y + ctm.b * x + ctm.d * y, (100 - 53) * k, 2e-3);

    const Converted turned =
        Convert(OnePage("BT /F1 10 Tf 0 1 -1 0 50 20 Tm (AB) Tj ET", kHelvetica, {kHelveticaObject}));
    ASSERT_TRUE(turned.document);
    const auto turnedTexts = turned.OfKind<CTextObject>(0);
    ASSERT_EQ(turnedTexts.size(), 1u);
    // A turn cannot be expressed by position and size alone, so the matrix has to be there.
    EXPECT_TRUE(turnedTexts[0]->HasAttribute(kAttrCTM));
    const OfdMatrix t = turnedTexts[0]->GetCTM();
    // Glyph x runs up the page (y down in OFD): b negative.
    EXPECT_NEAR(t.a, 0, 1e-4);
    // The text matrix sends the x axis to (0, 1), up the page in PDF. OFD's y grows downwards, so
    // the same direction has a negative y part. A positive b would draw the text running down.
    EXPECT_LT(t.b, 0);
}

// A run in vertical writing (Identity-V): each glyph steps down the page,
// the steps in DeltaY beside the DeltaX of the run.
TEST(PdfToOfd, AVerticalRunHasDeltaY) {
    // The font has no embedded program, so the steps come from its dictionary. The second number
    // of DW2, -1000, is the vertical advance in thousandths of an em: one em down per glyph. Codes
    // are two bytes long, so the string holds three glyphs.
    const Converted out = Convert(OnePage(
        "BT /F1 10 Tf 50 80 Td <000100020003> Tj ET", kHelvetica,
        {"<< /Type /Font /Subtype /Type0 /BaseFont /Vertical /Encoding /Identity-V /DescendantFonts [6 0 R] >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Vertical /CIDSystemInfo << /Registry (Adobe) /Ordering "
         "(Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 /DW2 [880 -1000] >>",
         "<< /Type /FontDescriptor /FontName /Vertical /Flags 4 /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent "
         "800 /Descent -200 /CapHeight 700 /StemV 80 >>"}));
    ASSERT_TRUE(out.document);
    const auto texts = out.OfKind<CTextObject>(0);
    ASSERT_EQ(texts.size(), 1u);
    CTextCode* code = texts[0]->GetTextCodeGroup(0)->GetTextCode();
    // Both lists are filled for the run, and both have one entry per step: three glyphs, two
    // steps.
    ASSERT_EQ(code->GetDeltaXCount(), 2);
    ASSERT_EQ(code->GetDeltaYCount(), 2);
    // One em (10 pt) down the page per glyph, in the object's space.
    const float step = std::hypot(code->GetDeltaX(0), code->GetDeltaY(0));
    // hypot measures the step's length whichever way the object's axes are turned. 10 pt is 3.528
    // mm.
    EXPECT_NEAR(step, 10 * 0.35277778f, 2e-3);
    // The length alone would also pass with the whole step in DeltaX, as for horizontal text. This
    // requires a real vertical part.
    EXPECT_GT(std::fabs(code->GetDeltaY(0)), 1e-3);
    // Same advance for both glyphs, as DW2 is a default for the whole font.
    EXPECT_NEAR(code->GetDeltaY(1), code->GetDeltaY(0), 1e-4);

    // A first glyph of two characters ("fi"): its second character gets a
    // DeltaX and a DeltaY of 0, so the steps stay with the glyphs after it.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS def /CMapType 2 def 1 "
        "begincodespacerange <0000> <FFFF> endcodespacerange 3 beginbfchar <0001> <00660069> <0002> <0041> "
        "<0003> <0042> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    // The same font and text as above with a ToUnicode map added as object 8, so any change in the
    // steps comes from the map.
    const Converted ligature = Convert(OnePage(
        "BT /F1 10 Tf 50 80 Td <000100020003> Tj ET", kHelvetica,
        {"<< /Type /Font /Subtype /Type0 /BaseFont /Vertical /Encoding /Identity-V /DescendantFonts [6 0 R] "
         "/ToUnicode 8 0 R >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Vertical /CIDSystemInfo << /Registry (Adobe) /Ordering "
         "(Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 1000 /DW2 [880 -1000] >>",
         "<< /Type /FontDescriptor /FontName /Vertical /Flags 4 /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent "
         "800 /Descent -200 /CapHeight 700 /StemV 80 >>",
         test::PdfStreamObject("", cmap)}));
    ASSERT_TRUE(ligature.document);
    const auto ligatureTexts = ligature.OfKind<CTextObject>(0);
    ASSERT_EQ(ligatureTexts.size(), 1u);
    CTextCode* runs = ligatureTexts[0]->GetTextCodeGroup(0)->GetTextCode();
    // Three codes become four characters, since the first maps to both f and i.
    EXPECT_EQ(runs->GetText(), L"fiAB");
    // Four characters need three steps: f to i, i to A and A to B.
    ASSERT_EQ(runs->GetDeltaXCount(), 3);
    ASSERT_EQ(runs->GetDeltaYCount(), 3);
    EXPECT_EQ(runs->GetDeltaX(0), 0);
    EXPECT_EQ(runs->GetDeltaY(0), 0);
    // Compared with the step of the plain run. The advance of the first glyph has moved from entry
    // 0 to entry 1, behind the inserted zero, and is neither lost nor split.
    EXPECT_NEAR(runs->GetDeltaY(1), code->GetDeltaY(0), 1e-4);
    EXPECT_NEAR(runs->GetDeltaY(2), code->GetDeltaY(0), 1e-4);
}

// Checks that the text rendering mode reaches the fill, stroke and visible flags of the text
// object.
TEST(PdfToOfd, RenderModes) {
    struct Case {
        int mode;
        bool fill, stroke, visible;
    };
    // Mode 3 paints nothing and mode 7 only adds to the clip, so both set neither fill nor stroke
    // and the object is marked invisible.
    const Case kCases[] = {{0, true, false, true}, {1, false, true, true}, {2, true, true, true},
                           {3, false, false, false}, {7, false, false, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        const Converted out = Convert(OnePage("BT /F1 10 Tf " + std::to_string(c.mode) + " Tr 10 50 Td (A) Tj ET",
                                              kHelvetica, {kHelveticaObject}));
        ASSERT_TRUE(out.document);
        const auto texts = out.OfKind<CTextObject>(0);
        // Also required for modes 3 and 7: invisible text stays in the package as an object, so it
        // is not lost for search or copying.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->IsFill(), c.fill);
        EXPECT_EQ(texts[0]->IsStroke(), c.stroke);
        EXPECT_EQ(texts[0]->IsVisible(), c.visible);
    }
}

// With no embedded program the converter depends on BaseFont alone, so these cases pin how a name
// is split into family and style.
TEST(PdfToOfd, FontNamesWithoutPrograms) {
    struct Case {
        const char* subtype;
        std::string base;
        std::wstring name;
        bool bold, italic;
    };
    // The style follows a hyphen in the standard names and a comma in TrueType names. It is cut
    // from the family name and turned into flags: Helvetica-BoldOblique becomes Arial, bold and
    // italic.
    const Case kCases[] = {
        {"Type1", "Helvetica-BoldOblique", L"Arial", true, true},
        {"Type1", "Times-Roman", L"Times New Roman", false, false},
        {"Type1", "Courier-Bold", L"Courier New", true, false},
        // A style after the comma that is none of Bold, Italic, BoldItalic.
        {"TrueType", "Arial,Black", L"Arial", false, false},
        {"TrueType", "Arial,BoldItalic", L"Arial", true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.base);
        const Converted out =
            Convert(OnePage("BT /F1 10 Tf 10 50 Td (A) Tj ET", kHelvetica,
                            {std::string("<< /Type /Font /Subtype /") + c.subtype + " /BaseFont /" + c.base + " >>"}));
        ASSERT_TRUE(out.document);
        const auto texts = out.OfKind<CTextObject>(0);
        ASSERT_EQ(texts.size(), 1u);
        auto font = std::dynamic_pointer_cast<CFont>(out.Resource(texts[0]->GetFontID()));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetFontName(), c.name);
        EXPECT_EQ(font->IsBold(), c.bold);
        EXPECT_EQ(font->IsItalic(), c.italic);
        EXPECT_TRUE(font->GetFontFile().empty());
        // Glyph indexes mean something only for a stored program. Without one the text is left to
        // its characters and no glyph transform is written.
        EXPECT_EQ(texts[0]->GetTextCodeGroup(0)->GetCGTransformCount(), 0);
    }
    // A GBK BaseFont (not UTF-8) is read as GB18030; two dictionaries of
    // one name share one resource.
    const std::string gbk = "\xCB\xCE\xCC\xE5";  // 宋体
    // In a PDF name #CB stands for the byte CB, so the name is four raw bytes. Read two at a time
    // they are the two characters expected at the end of the test.
    const Converted chinese = Convert(OnePage(
        "BT /F1 10 Tf 10 50 Td (A) Tj /F2 10 Tf (B) Tj ET", "/Font << /F1 5 0 R /F2 6 0 R >>",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /#CB#CE#CC#E5 >>",
         "<< /Type /Font /Subtype /TrueType /BaseFont /#CB#CE#CC#E5 >>"}));
    ASSERT_TRUE(chinese.document);
    const auto texts = chinese.OfKind<CTextObject>(0);
    // One text object for each Tj, so the two font IDs can be compared.
    ASSERT_EQ(texts.size(), 2u);
    // Objects 5 and 6 are separate dictionaries with equal names. One ID shows that fonts are
    // matched by content, not by object number.
    EXPECT_EQ(texts[0]->GetFontID(), texts[1]->GetFontID());
    auto font = std::dynamic_pointer_cast<CFont>(chinese.Resource(texts[0]->GetFontID()));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFontName(), L"\u5B8B\u4F53");
}

// Opened in binary so that the bytes are taken unchanged. A file that cannot be opened gives an
// empty string.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Checks that a font program is stored unchanged, shared between fonts that use it, and addressed
// by glyph index.
TEST(PdfToOfd, EmbeddedProgramsStoredOnceWithTheirGlyphs) {
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Needs a real font that loads, so the test is skipped, not failed, on a machine without it.
    if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::string program = ReadBytes(dejavu);
    // Two font dictionaries over one program; the first maps no Unicode for
    // its codes (no ToUnicode, a symbolic font without an encoding).
    const std::string descriptor =
        "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 900 "
        "/Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>";
    // The list gives font 5, descriptor 6, program 7 and font 8. Both fonts point at descriptor 6
    // and so at one program stream.
    const Converted out = Convert(OnePage(
        "BT /F1 10 Tf 10 50 Td (AB) Tj /F2 10 Tf (AB) Tj ET", "/Font << /F1 5 0 R /F2 8 0 R >>",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 65 /LastChar 66 /Widths [684 686] "
         "/FontDescriptor 6 0 R >>",
         descriptor, test::PdfStreamObject("/Length1 " + std::to_string(program.size()), program),
         "<< /Type /Font /Subtype /TrueType /BaseFont /Other /FirstChar 65 /LastChar 66 /Widths [684 686] "
         "/Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>"}));
    ASSERT_TRUE(out.document);
    const auto texts = out.OfKind<CTextObject>(0);
    ASSERT_EQ(texts.size(), 2u);
    // The fonts have different BaseFont names, DejaVuSans and Other, yet share a resource, because
    // the program decides.
    EXPECT_EQ(texts[0]->GetFontID(), texts[1]->GetFontID());
    auto font = std::dynamic_pointer_cast<CFont>(out.Resource(texts[0]->GetFontID()));
    ASSERT_TRUE(font);
    std::string stored;
    ASSERT_TRUE(ReadWholeStream(font->GetFontFileStream().Get(), stored));
    // Byte equality: the program is neither cut down to the used glyphs nor rewritten. Code that
    // subsets fonts would break this on purpose.
    EXPECT_EQ(stored, program);
    for (CTextObject* text : texts) {
        CTextCodeGroup* group = text->GetTextCodeGroup(0);
        // One transform covers the whole run and lists a glyph for both characters.
        ASSERT_EQ(group->GetCGTransformCount(), 1);
        EXPECT_EQ(group->GetCGTransform(0)->GetGlyphCount(), 2);
        // Glyph 0 is the missing-glyph box of a TrueType font, so an index above 0 shows that the
        // code was resolved. This matters most for the first font, whose codes have no Unicode.
        EXPECT_GT(group->GetCGTransform(0)->GetGlyphs()[0], 0);
    }
    // Only the second run's characters are compared, as WinAnsiEncoding gives them a meaning; the
    // first font's codes have none to expect.
    EXPECT_EQ(texts[1]->GetTextCodeGroup(0)->GetTextCode()->GetText(), L"AB");
}

// A flat picture of 16 by 8 pixels, the size the image dictionary below declares. The tests
// compare bytes, so its look does not matter.
std::string SmallJpeg(uint8_t red) {
    // Three bytes a pixel: 16 * 8 * 3 = 384, which the loop fills one pixel at a time.
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = red;
        rgb[i + 1] = 40;
        rgb[i + 2] = 200;
    }
    std::string jpeg;
    EncodeJpeg(rgb.data(), 16, 8, 3, 90, jpeg);
    return jpeg;
}

// Checks that one image used on many pages becomes one media resource, and that JPEG data is
// copied, not encoded again.
TEST(PdfToOfd, ImagesStoredOncePlainJpegsByteForByte) {
    const std::string jpeg = SmallJpeg(220);
    // DCTDecode is the only filter, so the stream's data is a complete JPEG file that can be
    // stored as it is.
    const std::string image = test::PdfStreamObject(
        "/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
        jpeg);
    // The same logo on 20 pages.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "", image,
                                        test::PdfStreamObject("", "q 40 0 0 20 10 10 cm /Im1 Do Q")};
    // Image and content stream are objects 3 and 4, shared by all pages, so the pages themselves
    // start at object 5.
    std::string kids;
    for (int i = 0; i < 20; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources "
                          "<< /XObject << /Im1 3 0 R >> >> >>");
        kids += std::to_string(5 + i) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 20 >>";
    const Converted out = Convert(test::RewritePdf(test::BuildPdfText(objects)));
    ASSERT_TRUE(out.document);
    ASSERT_EQ(out.document->GetPageCount(), 20);
    uint32_t resource = 0;
    for (int i = 0; i < 20; ++i) {
        const auto images = out.OfKind<CImageObject>(i);
        ASSERT_EQ(images.size(), 1u);
        // The first page sets the ID that the other nineteen have to repeat.
        if (i == 0) resource = images[0]->GetResourceID();
        EXPECT_EQ(images[0]->GetResourceID(), resource);
        // An image fills the unit square, and the matrix 40 0 0 20 scales that to 40 by 20 pt, or
        // 14.11 by 7.06 mm, whatever its pixel size.
        const OfdBox box = images[0]->GetBoundary();
        EXPECT_NEAR(box.width, 40 * 0.35277778f, 1e-3);
        EXPECT_NEAR(box.height, 20 * 0.35277778f, 1e-3);
    }
    auto media = std::dynamic_pointer_cast<CMultimedia>(out.Resource(resource));
    ASSERT_TRUE(media);
    std::string stored;
    ASSERT_TRUE(ReadWholeStream(media->GetMediaFileStream().Get(), stored));
    // Encoding again would lose quality and change the bytes even at the same size, so the
    // comparison is exact.
    EXPECT_EQ(stored, jpeg);
    // The stored name has to match the data, which is still a JPEG.
    EXPECT_NE(media->GetMediaFileName().find(L".jpg"), std::wstring::npos);
}

// Both kinds of picture have transparent parts, which PNG can hold and JPEG cannot.
TEST(PdfToOfd, StencilMasksAndSoftMasksBecomePngPictures) {
    // A 1-bit stencil painted red, and an RGB image with a soft mask of
    // another size.
    const std::string stencil = test::PdfStreamObject(
        "/Type /XObject /Subtype /Image /Width 8 /Height 2 /ImageMask true /BitsPerComponent 1",
        std::string("\x0F\xF0", 2));
    // 2 by 2 pixels of three bytes are 12 bytes. SMask names object 7, so the mask must stay third
    // in the list passed below.
    const std::string rgb = test::PdfStreamObject(
        "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 7 0 R",
        std::string(12, '\x80'));
    // 4 by 4 grey pixels, 16 bytes: twice the image's size each way, so the two have to be brought
    // to one size before they are joined.
    const std::string mask = test::PdfStreamObject(
        "/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray /BitsPerComponent 8",
        std::string(16, '\x40'));
    // The fill colour is set before the first Do because a stencil has no colour of its own and is
    // painted with the current one.
    const Converted out = Convert(OnePage("1 0 0 rg q 80 20 0 0 10 10 cm /M Do Q q 20 20 0 0 100 10 cm /I Do Q",
                                          "/XObject << /M 5 0 R /I 6 0 R >>", {stencil, rgb, mask}));
    ASSERT_TRUE(out.document);
    const auto images = out.OfKind<CImageObject>(0);
    // Two, not three: the soft mask is part of its image and gives no object of its own.
    ASSERT_EQ(images.size(), 2u);
    for (CImageObject* image : images) {
        auto media = std::dynamic_pointer_cast<CMultimedia>(out.Resource(image->GetResourceID()));
        ASSERT_TRUE(media);
        EXPECT_NE(media->GetMediaFileName().find(L".png"), std::wstring::npos);
    }
}

// Content of a layer that is off must be kept but marked invisible, both directly on the page and
// inside a form.
TEST(PdfToOfd, HiddenOptionalContentIsInvisibleOnThePageAndInForms) {
    const std::string ocg = "<< /Type /OCG /Name (Hidden) >>";
    // The marked section spans a path, a text, an image and a shading. The form is drawn after
    // EMC, so it is not hidden as a whole; only the section within its own stream is.
    const std::string content =
        "/OC /L1 BDC 0 0 1 rg 10 10 20 20 re f BT /F1 10 Tf 10 50 Td (A) Tj ET "
        "q 10 0 0 10 50 50 cm /Im Do Q /Sh sh EMC /Fm Do";
    const std::string resources =
        "/Font << /F1 5 0 R >> /Properties << /L1 6 0 R >> /XObject << /Im 8 0 R /Fm 9 0 R >> /Shading << /Sh 10 0 R >>";
    // These become objects 5 to 10 in order: font, layer, unused slot, image, form, shading. The
    // unused slot keeps the numbers after it in step with the resources above.
    const std::vector<std::string> more = {
        kHelveticaObject,
        ocg,
        "",  // 7: the catalogue's OCProperties are set in the catalogue below
        test::PdfStreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8",
                              std::string("\x80", 1)),
        test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 100] /Resources << /Properties << /L1 6 0 R >> >>",
                              "/OC /L1 BDC 1 0 0 rg 100 10 20 20 re f EMC"),
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"};
    // Built by hand and not with OnePage, because the catalogue has to carry OCProperties with the
    // layer listed under OFF.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R] /D << /OFF [6 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << " + resources + " >> >>",
        test::PdfStreamObject("", content)};
    objects.insert(objects.end(), more.begin(), more.end());
    // Index 6 is object 7, the unused slot. It gets an empty dictionary so that it is a valid
    // object.
    objects[6] = "<< >>";
    const Converted out = Convert(test::RewritePdf(test::BuildPdfText(objects)));
    ASSERT_TRUE(out.document);
    int units = 0;
    // Held in a std::function because it calls itself to walk into page blocks, which is where a
    // form's objects may end up.
    std::function<void(CGraphicObject*)> check = [&](CGraphicObject* object) {
        // A block is judged by its children and not counted itself.
        if (auto* block = dynamic_cast<CPageBlockObject*>(object)) {
            for (int i = 0; i < block->GetObjectCount(); ++i) check(block->GetObject(i));
            return;
        }
        auto* unit = dynamic_cast<CGraphicUnit*>(object);
        // An ASSERT inside the lambda leaves only that call, so the remaining objects are still
        // checked.
        ASSERT_TRUE(unit);
        EXPECT_FALSE(unit->IsVisible()) << object->GetObjectKind();
        // Counted because visibility checks alone would pass on a page whose hidden content had
        // been dropped.
        ++units;
    };
    for (CGraphicObject* object : out.Objects(0)) check(object);
    EXPECT_EQ(units, 5);  // path, text, image, shading, the path in the form
}

TEST(PdfToOfd, AxialShadingGeometryFromItsCoordinates) {
    // Coords 20..180 across a 200 x 100 page, Domain [0.2 0.8].
    const Converted out = Convert(OnePage(
        "/Sh sh", "/Shading << /Sh 5 0 R >>",
        {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 180 0] /Domain [0.2 0.8] /Extend [true true] "
         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"}));
    ASSERT_TRUE(out.document);
    const auto paths = out.OfKind<CPathObject>(0);
    ASSERT_EQ(paths.size(), 1u);
    // The sh operator has no shape of its own, so it arrives as a path that is filled with the
    // shading.
    auto* axial = dynamic_cast<CAxialShading*>(paths[0]->GetFillColor(false));
    ASSERT_TRUE(axial);
    float sx = 0, sy = 0, ex = 0, ey = 0;
    axial->GetStartPoint(sx, sy);
    axial->GetEndPoint(ex, ey);
    const OfdBox box = paths[0]->GetBoundary();
    // The axis points are relative to the path's boundary, like text positions, so its corner is
    // added. 20 pt is 7.056 mm.
    EXPECT_NEAR(box.x + sx, 20 * 0.35277778f, 1e-3);
    // 180 pt is 63.5 mm. The axis ends short of the 200 pt page edge, so an axis stretched to the
    // page would fail here.
    EXPECT_NEAR(box.x + ex, 180 * 0.35277778f, 1e-3);
    // Extend [true true] goes on past both ends, which is written as 3.
    EXPECT_EQ(axial->GetExtend(), 3);
    // The first and the last segment are read separately below, so there must be at least two.
    ASSERT_GE(axial->GetSegmentCount(), 2);
    // The function from 0.2 to 0.8 of its Domain over the axis: red 0.8 at
    // the start, 0.2 at the end.
    ShadingSegment first{}, last{};
    CColor* firstColor = nullptr;
    CColor* lastColor = nullptr;
    ASSERT_TRUE(axial->GetSegment(0, first, firstColor));
    ASSERT_TRUE(axial->GetSegment(axial->GetSegmentCount() - 1, last, lastColor));
    ASSERT_TRUE(firstColor && lastColor);
    // Red falls from 1 to 0 as the function's input rises from 0 to 1. At 0.2 it is 0.8, and 0.8 *
    // 255 = 204. Only the leading red component is compared.
    EXPECT_EQ(firstColor->GetValue().substr(0, 3), L"204");
    // At 0.8 red is 0.2, and 0.2 * 255 = 51. Ignoring the shading's Domain would give 255 and 0
    // instead.
    EXPECT_EQ(lastColor->GetValue().substr(0, 2), L"51");
}

TEST(PdfToOfd, LineWidthsInMillimetres) {
    // Two lines, one with a small width and one with width 0, which PDF defines as the thinnest
    // line the device can draw.
    const Converted out = Convert(OnePage("0.3527 w 10 10 m 100 10 l S 0 w 10 20 m 100 20 l S"));
    ASSERT_TRUE(out.document);
    const auto paths = out.OfKind<CPathObject>(0);
    ASSERT_EQ(paths.size(), 2u);
    // The width in the object's units, which its CTM scales to millimetres.
    const OfdMatrix ctm = paths[0]->GetCTM();
    // hypot(a, b) is the matrix's scale along x, so the product is the width on the page: 0.3527
    // pt * 0.35278 = 0.1244 mm.
    EXPECT_NEAR(paths[0]->GetLineWidth(false) * std::hypot(ctm.a, ctm.b), 0.1244f, 1e-4);
    // Width 0, the thinnest line, keeps the default.
    EXPECT_FALSE(paths[1]->HasAttribute(kAttrLineWidth));
}

TEST(PdfToOfd, AFormWithAMeshShadingIsDrawnWhole) {
    // The form mixes a plain rectangle with a mesh shading, so it shows what happens to ordinary
    // content that shares a form with a mesh.
    const Converted out = Convert(OnePage(
        "/Fm Do", "/XObject << /Fm 5 0 R >>",
        {test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Shading << /Sh 6 0 R "
                               ">> >>",
                               "0 1 0 rg 0 0 50 50 re f /Sh sh"),
         test::PdfStreamObject("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                               "/BitsPerFlag 8 /Decode [0 100 0 100 0 1 0 1 0 1]",
                               std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\xFF\x00\x00\x00\xFF\xFF\x00\x00\xFF",
                                           19))}));
    ASSERT_TRUE(out.document);
    const auto objects = out.Objects(0);
    // One object for the whole form: the rectangle goes into the same picture as the mesh and does
    // not appear as a path beside it.
    ASSERT_EQ(objects.size(), 1u);
    auto* image = dynamic_cast<CImageObject*>(objects[0]);
    ASSERT_TRUE(image);
    EXPECT_GT(image->GetResourceID(), 0u);
}

TEST(PdfToOfd, AnnotationsThroughTheirAppearances) {
    // The clock time is kept as written; the offset of +08'00' is neither applied nor stored.
    EXPECT_EQ(OfdDateOfPdfDate("D:20240305090705+08'00"), L"2024-03-05 09:07:05");
    // Missing parts take their lowest value: month and day 01, time 00:00:00.
    EXPECT_EQ(OfdDateOfPdfDate("D:2024"), L"2024-01-01 00:00:00");
    // Text that is no date gives an empty string, not a default date.
    EXPECT_EQ(OfdDateOfPdfDate("nonsense"), L"");
    const std::string appearance =
        test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "1 0 0 rg 0 0 10 10 re f");
    // Object 4 is the appearance, shared by the first two annotations; the annotations are objects
    // 5 to 7.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Annots [5 0 R 6 0 R 7 0 R] >>",
        appearance,
        "<< /Type /Annot /Subtype /Square /Rect [20 20 40 40] /F 4 /M (D:20240305090705+08'00) /AP << /N 4 0 R >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [50 20 60 30] /F 2 /AP << /N 4 0 R >> >>",
        "<< /Type /Annot /Subtype /Text /Rect [70 20 80 30] >>"};  // no appearance: left out
    const Converted annotated = Convert(test::RewritePdf(test::BuildPdfText(objects)));
    ASSERT_TRUE(annotated.document);
    CAnnotations* annotations = annotated.document->GetAnnotations();
    ASSERT_TRUE(annotations);
    CAnnots* list = annotations->GetPageAnnotsByPage(annotated.Page(0));
    ASSERT_TRUE(list);
    // Three annotations go in and two come out, since the Text annotation has no appearance to
    // draw.
    ASSERT_EQ(list->GetAnnotCount(), 2);
    CAnnot* square = list->GetAnnot(0);
    EXPECT_EQ(square->GetType(), 1);
    EXPECT_TRUE(square->IsVisible());
    // F 4 is the PDF Print flag.
    EXPECT_TRUE(square->IsPrint());
    EXPECT_EQ(square->GetLastModDate(), L"2024-03-05 09:07:05");
    EXPECT_EQ(square->GetCreator(), L"XK");
    ASSERT_TRUE(square->GetAppearance());
    // The appearance stream paints one rectangle, so its block holds one path.
    ASSERT_EQ(square->GetAppearance()->GetObjectCount(), 1);
    auto* path = dynamic_cast<CPathObject*>(square->GetAppearance()->GetObject(0));
    ASSERT_TRUE(path);
    // The appearance's BBox stretched over the Rect, in page millimetres.
    EXPECT_NEAR(path->GetBoundary().x, 20 * 0.35277778f, 1e-3);
    // The 10 pt wide BBox is scaled by 2 to fill the 20 pt wide Rect, giving 7.056 mm.
    EXPECT_NEAR(path->GetBoundary().width, 20 * 0.35277778f, 1e-3);
    CAnnot* link = list->GetAnnot(1);
    EXPECT_EQ(link->GetType(), 0);
    // F 2 is the PDF Hidden flag. The annotation is kept and marked invisible, not left out.
    EXPECT_FALSE(link->IsVisible());
}

// Damaged input should give what can be saved, while input that cannot be opened at all must fail
// and leave no file.
TEST(PdfToOfd, BadInput) {
    const std::string good = OnePage("0 0 1 rg 10 10 20 20 re f BT /F1 10 Tf 10 50 Td (A) Tj ET", kHelvetica,
                                     {kHelveticaObject});
    // Truncated: MuPDF repairs what is left.
    const Converted truncated = Convert(good.substr(0, good.size() * 2 / 3));
    // Only success is required: how much survives the cut depends on the repair.
    EXPECT_TRUE(truncated.ok);
    // A content stream that breaks off keeps what came before.
    const Converted broken = Convert(OnePage("0 0 1 rg 10 10 20 20 re f BT /F1 10 Tf 10 50 Td (A) Tj ET 1 0 0 (",
                                             kHelvetica, {kHelveticaObject}));
    // The stream ends inside a string that is never closed. The conversion still has to deliver a
    // document.
    ASSERT_TRUE(broken.document);
    // The rectangle comes before the damage, so it must be there.
    EXPECT_EQ(broken.OfKind<CPathObject>(0).size(), 1u);
    // Forms nested a thousand deep stop at the depth guard.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                                        "/Resources << /XObject << /F 5 0 R >> >> >>",
                                        test::PdfStreamObject("", "/F Do")};
    // Form i is object 5 + i and draws object 6 + i, so the forms are a chain from 5 to 1004, each
    // one nested in the one before.
    for (int i = 0; i < 1000; ++i)
        objects.push_back(test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << "
                                                "/XObject << /F " +
                                                    std::to_string(6 + i) + " 0 R >> >>",
                                                "0 0 1 rg 0 0 1 1 re f /F Do"));
    // The last form would refer to object 1005, which does not exist. It is replaced by one that
    // draws no further form, so the chain ends in valid content and only its depth is tested.
    objects.back() = test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 0 1 1 re f");
    const Converted deep = Convert(test::BuildPdfText(objects));
    // Reaching this line without running out of stack is the point; the number of levels drawn is
    // left open.
    EXPECT_TRUE(deep.ok);
    // Not a PDF; a password PDF: nothing written.
    EXPECT_FALSE(Convert("hello").ok);
    const std::string locked = test::RewritePdf(test::SimplePdf({{100, 100}}), test::PdfCipher::kAes128, "pw");
    test::CTempFolder folder;
    test::WriteFile(folder / "locked.pdf", locked);
    ConvertOptions options;
    options.Type = kConvertPdfToOfd;
    // The options carry no password, so the encrypted file cannot be opened.
    EXPECT_FALSE(ConvertFile((folder / "locked.pdf").wstring(), (folder / "out.ofd").wstring(), &options));
    // A failed conversion must not leave an empty or partial package behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.ofd"));
}

TEST(PdfToOfd, Type3TextBecomesAPicture) {
    // The glyph is a content stream painting a square of 1000 units. With the font matrix of 0.001
    // and size 10 it is 10 pt wide. Such a font has no program that could be stored.
    const Converted out = Convert(OnePage(
        "BT /T3 10 Tf 10 50 Td (a) Tj ET", "/Font << /T3 5 0 R >>",
        {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a 6 "
         "0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] >>",
         test::PdfStreamObject("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f")}));
    ASSERT_TRUE(out.document);
    const auto objects = out.Objects(0);
    // A single object, so the picture takes the text's place and no text object is written beside
    // it.
    ASSERT_EQ(objects.size(), 1u);
    auto* image = dynamic_cast<CImageObject*>(objects[0]);
    ASSERT_TRUE(image);
    auto media = std::dynamic_pointer_cast<CMultimedia>(out.Resource(image->GetResourceID()));
    ASSERT_TRUE(media);
    EXPECT_NE(media->GetMediaFileName().find(L".png"), std::wstring::npos);
}

// A glyph as `mutool draw -F stext` places it: its character, its origin
// and the quad's corners (points, y down from the page's top).
struct MuPdfGlyph {
    // Stays 0 when the c attribute is empty, a value that none of the compared letters has.
    char32_t c = 0;
    float x = 0, y = 0;
    // Four corners as x, y pairs, so the even entries are the x values the test takes its edges
    // from.
    float quad[8] = {};
};

// Runs mutool on page 1 and reads its XML. An empty list means that the tool failed or found no
// characters, so the caller has to assert that it is not empty.
std::vector<MuPdfGlyph> MuPdfGlyphs(const std::filesystem::path& pdf) {
    std::vector<MuPdfGlyph> glyphs;
    test::CTempFolder folder;
    const std::filesystem::path out = folder / "page.xml";
    const test::ChildResult run =
        test::RunChild({"mutool", "draw", "-q", "-F", "stext", "-o", out.string(), pdf.string(), "1"});
    if (run.exitCode != 0) return glyphs;
    std::ifstream in(out);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Captures quad, x, y and c. It relies on the attributes coming in that order, but lets others
    // stand between y and c.
    const std::regex element("<char quad=\"([^\"]*)\" x=\"([^\"]*)\" y=\"([^\"]*)\"[^>]* c=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        MuPdfGlyph glyph;
        std::istringstream quad((*it)[1].str());
        // The eight numbers are separated by blanks, which stream extraction skips.
        for (float& v : glyph.quad) quad >> v;
        glyph.x = std::stof((*it)[2].str());
        glyph.y = std::stof((*it)[3].str());
        const std::wstring c = Utf8ToWide((*it)[4].str());
        // One wide unit is enough for the Latin letters these tests use.
        glyph.c = c.empty() ? 0 : static_cast<char32_t>(c[0]);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// Glyph origins and, for text along the page's x axis, the glyph cells'
// left and right edges: ours (the page text of the converted page) within
// 0.1 mm of MuPDF's, for spacing, scaling, rise, turned and vertical text.
TEST(PdfToOfd, GlyphPlacesWithinATenthOfAMillimetreOfMuPdfs) {
    // MuPDF's own tool is the reference, so without it there is nothing to compare with.
    if (!test::HaveTool("mutool")) GTEST_SKIP() << "mutool is not installed";
    struct Case {
        const char* name;
        std::string content;
        bool alongX;  // glyph cells compared too
    };
    // The last two cases turn the text. The boxes compared for alongX are upright, so their left
    // and right edges would say nothing about a turned glyph cell, and only the origins are
    // checked.
    const Case kCases[] = {
        {"Tc and Tw", "BT /F1 12 Tf 2 Tc 6 Tw 10 50 Td (A B  C) Tj ET", true},
        {"Tz 50", "BT /F1 12 Tf 50 Tz 10 50 Td (Kelvane) Tj ET", true},
        {"Ts 3 and TJ", "BT /F1 12 Tf 10 50 Td 3 Ts [(Ke) -500 (lv) 250 (ane)] TJ ET", true},
        {"turned Tm", "BT /F1 12 Tf 0.866 0.5 -0.5 0.866 60 20 Tm (Turned) Tj ET", false},
        {"turned CTM and scaled Tm", "q 0 1 -1 0 150 10 cm BT /F1 1 Tf 12 0 0 10 5 5 Tm (Up) Tj ET Q", false},
    };
    const float k = 0.35277778f;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = OnePage(c.content, kHelvetica, {kHelveticaObject});
        test::CTempFolder folder;
        test::WriteFile(folder / "in.pdf", pdf);
        // Both sides work from the same bytes: mutool from the file, the converter from memory.
        const std::vector<MuPdfGlyph> theirs = MuPdfGlyphs(folder / "in.pdf");
        ASSERT_FALSE(theirs.empty());
        const Converted out = Convert(pdf);
        ASSERT_TRUE(out.document);
        std::shared_ptr<CDataManager> data = CreateDataManager(out.Page(0));
        ASSERT_TRUE(data);
        std::vector<CTextChar> ours;
        // The lines are joined into one list because glyphs are matched by character and place,
        // not by their order or line.
        for (const CTextLine& line : data->GetTextLines()) ours.insert(ours.end(), line.chars.begin(), line.chars.end());
        int compared = 0;
        for (const MuPdfGlyph& glyph : theirs) {
            // Spaces are not compared themselves, but their advances still count: a wrong word
            // spacing moves the letters after them.
            if (glyph.c == U' ') continue;
            SCOPED_TRACE(static_cast<char>(glyph.c));
            const CTextChar* best = nullptr;
            // Larger than any distance on the page, so the first candidate is always taken.
            float distance = 1e9f;
            for (const CTextChar& ch : ours) {
                // A letter can occur more than once, as the e in Kelvane, so the nearest one with
                // the same code is the match.
                if (ch.code != glyph.c) continue;
                // MuPDF's origins are in points from the top of the page; k brings them to our
                // millimetres.
                const float d = std::hypot(ch.originX - glyph.x * k, ch.originY - glyph.y * k);
                if (d < distance) {
                    distance = d;
                    best = &ch;
                }
            }
            // Fails when the converted page has no such character at all.
            ASSERT_TRUE(best);
            EXPECT_LE(distance, 0.1f);
            if (c.alongX) {
                // The smallest and largest x of the corners give the edges without relying on the
                // order of the corners.
                const float left = std::min({glyph.quad[0], glyph.quad[2], glyph.quad[4], glyph.quad[6]}) * k;
                const float right = std::max({glyph.quad[0], glyph.quad[2], glyph.quad[4], glyph.quad[6]}) * k;
                EXPECT_NEAR(best->box.left, left, 0.1f);
                EXPECT_NEAR(best->box.left + best->box.width, right, 0.1f);
            }
            ++compared;
        }
        // Keeps a case from passing with nothing compared. The shortest text, Up, has two letters.
        EXPECT_GE(compared, 2);
    }
}

// An embedded program FreeType refuses: MuPDF draws the text with its
// stand-in, which the converter stores (not the refused bytes), and says so.
TEST(PdfToOfd, AFontProgramThatFailsToLoadIsDrawnWithMuPdfsStandIn) {
    // 64 bytes in all. The explicit length of 4 is needed because the literal contains zero bytes,
    // at which a plain conversion to std::string would stop.
    const std::string garbage = std::string("\x00\x01\x00\x00", 4) + std::string(60, 'x');
    const std::string pdf = OnePage(
        "BT /F1 20 Tf 10 50 Td (Hello) Tj ET", "/Font << /F1 5 0 R >>",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /Broken /FirstChar 72 /LastChar 111 /FontDescriptor 6 0 R >>",
         "<< /Type /FontDescriptor /FontName /Broken /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 900 "
         "/Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>",
         test::PdfStreamObject("/Length1 " + std::to_string(garbage.size()), garbage)});
    // The Convert helper returns no converter, and this test needs the object itself to read its
    // notes. The same steps are therefore written out here.
    CStreamRef input = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    ConvertOptions options;
    options.Type = kConvertPdfToOfd;
    CConvert_PDFToOFD converter(input, output, options);
    // The calls go in the order Open, Convert, Finish, and the output stream is read only after
    // Finish has succeeded.
    ASSERT_TRUE(converter.Open());
    ASSERT_TRUE(converter.Convert());
    bool noted = false;
    // One note that mentions the font's BaseFont name is enough; the wording is left free.
    for (const std::string& note : converter.GetNotes()) noted = noted || note.find("Broken") != std::string::npos;
    EXPECT_TRUE(noted);
    ASSERT_TRUE(converter.Finish());
    std::string bytes;
    ASSERT_TRUE(ReadWholeStream(output.Get(), bytes));
    std::unique_ptr<CParser> parser = test::OpenPackage(bytes);
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    CLayer* layer = document->GetPage(0)->GetLayer(0);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->GetObjectCount(), 1);
    auto* text = dynamic_cast<CTextObject*>(layer->GetObject(0));
    ASSERT_TRUE(text);
    // The characters survive the change of font, so the text can still be searched.
    EXPECT_EQ(text->GetTextCodeGroup(0)->GetTextCode()->GetText(), L"Hello");
    auto font = std::dynamic_pointer_cast<CFont>(document->GetResources()->GetResourceByID(text->GetFontID()));
    ASSERT_TRUE(font);
    std::string stored;
    ASSERT_TRUE(ReadWholeStream(font->GetFontFileStream().Get(), stored));
    // The refused program has only 64 bytes, so anything above 1000 must be another one.
    EXPECT_GT(stored.size(), 1000u);
    // The refused bytes must not appear inside the stored program either.
    EXPECT_EQ(stored.find(garbage), std::string::npos);
}

}  // namespace
}  // namespace XK
