// Conversion type 6, PDF to PDF through the trace engine: the options it
// refuses (no TraceFonts, texts too long for the sink's parameter block),
// a page the sink refuses, a sink that replaces nothing, and a generated
// PDF with the sink replacing every third glyph: only the replaced glyphs
// draw otherwise, untraced text keeps its font, the rest of the stream
// (shading, marked content, inline image) stays, and pages without
// replaced text keep their content streams byte for byte; on a PDF whose
// SimSun has an embedded stand-in program, the output draws as the same
// PDF with the replaced glyphs set in the trace font by hand, the trace
// font is a subset, and a form two pages share is rewritten as a copy for
// the traced page only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "ofd/convert/CConvert_PDFToTrace.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"
#include "ofd/convert/TraceFontProvider.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "support/FakeTraceSink.h"
#include "support/Fidelity.h"
#include "support/TraceFixturePdf.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK::test {
namespace {

// Provider passes these lengths as 7 and 6, which leave out the terminating zero, so a changed
// text needs its length changed there too.
const uint8_t kText1[] = "license";
const uint8_t kText3[] = "serial";

// The provider holds bare pointers to the static texts and to the sink, so a test declares its
// sink before the provider and keeps both until the conversion is over. Text2 is left as
// TraceFontProvider sets it up.
TraceFontProvider Provider(IPDF_TraceSink* sink) {
    TraceFontProvider provider;
    provider.Text1 = kText1;
    provider.Text1Length = 7;
    provider.Text3 = kText3;
    provider.Text3Length = 6;
    provider.Sink = sink;
    return provider;
}

// Three 400 x 300 pages. Page 1: two lines in SimSun, one in Helvetica, a
// shading, marked content and an inline image; page 2: Helvetica only;
// page 3: one line in SimSun.
std::string SourcePdf() {
    // Other tests depend on the positions, sizes and colours here: the pixel boxes and rows are
    // worked out from the baselines 250 and 150 and the sizes 18 and 14, and the colour test needs
    // the last line red (0.8 0 0 rg) and the first one black. The pale fill at the start sits
    // between q and Q so that it does not colour the text.
    const std::string page1 =
        "q 0.9 0.9 1 rg 20 20 100 60 re f Q "
        "/OC /MC0 BDC q 1 0 0 1 200 20 cm /Sh0 sh Q EMC "
        "q 20 0 0 20 300 30 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 00ffff00> EI Q "
        "BT /F1 18 Tf 40 250 Td (ABCDEFGHIJKL) Tj ET "
        "BT /F2 18 Tf 40 200 Td (HELVETICA TEXT) Tj ET "
        "BT /F1 14 Tf 0.8 0 0 rg 40 150 Td (MNOPQRSTUVW) Tj ET";
    const std::string page2 = "BT /F2 18 Tf 40 250 Td (ONLY HELVETICA) Tj ET";
    const std::string page3 = "BT /F1 18 Tf 40 250 Td (XYZXYZ) Tj ET";
    // All three pages list both fonts, though page 2 uses F2 only and page 3 F1 only. The unused
    // entry shows whether a page's resources were rebuilt: it is still there on a page left alone
    // and gone on a rewritten one.
    const std::string resources =
        "/Resources << /Font << /F1 8 0 R /F2 9 0 R >> /Shading << /Sh0 10 0 R >> /Properties << /MC0 11 0 R >> >>";
    // An object's number is its place in this list, counted from 1: the pages are 3 to 5, the
    // contents of page 1 and 2 are 6 and 7, SimSun is 8, and the contents of page 3 come last as
    // 12. An object put in the middle shifts all the references after it.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 6 0 R " + resources + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 7 0 R " + resources + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 12 0 R " + resources + " >>",
        PdfStreamObject("", page1),
        PdfStreamObject("", page2),
        "<< /Type /Font /Subtype /Type1 /BaseFont /SimSun /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 80 0] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >>",
        "<< /Type /OCG /Name (layer) >>",
        PdfStreamObject("", page3),
    };
    return RewritePdf(BuildPdfText(objects));
}

// Runs the whole conversion in memory and returns the bytes written. It sets Type in the caller's
// options. A failed conversion gives an empty string, and the optional flag tells the caller about
// it directly.
std::string TracePdf(const std::string& pdf, ConvertOptions& options, bool* converted = nullptr) {
    options.Type = kConvertPdfTrace;
    CStreamRef input = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.pdf");
    const bool ok = ConvertStreams(input.Get(), output.Get(), &options, false);
    if (converted) *converted = ok;
    std::string bytes;
    if (ok) ReadWholeStream(output.Get(), bytes);
    return bytes;
}

// The result is checked for null by the tests before use, since bytes that cannot be opened give
// no document.
std::unique_ptr<CPDF_Document> OpenPdf(const std::string& bytes) {
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return CPDF_Document::OpenForRewrite(stream.Get());
}

// Pages count from 0 here, unlike the drawing and text tools below, which count from 1. Without a
// stream under Contents the result is empty.
std::string ContentOf(CPDF_Document& doc, int page) {
    std::string data;
    CPDF_Stream contents = doc.GetPageDictionary(page).GetStreamFor("Contents");
    if (contents) contents.GetData(data);
    return data;
}

// The tests compare this list as a whole, so the order of the keys counts as well as the names. A
// page without a Font dictionary gives an empty list.
std::vector<std::string> FontNamesOf(CPDF_Document& doc, int page) {
    CPDF_Dictionary fonts = doc.GetPageDictionary(page).GetDictFor("Resources").GetDictFor("Font");
    return fonts ? fonts.GetKeys() : std::vector<std::string>{};
}

// Missing trace fonts are found by Convert, not by Open, so the converter is driven step by step
// here; ConvertStreams and ConvertFile report only one result for all steps. The last part passes
// a provider that exists but has neither texts nor a sink.
TEST(PdfTrace, WithoutTraceFontsOpenSucceedsAndConvertFails) {
    const std::string pdf = SourcePdf();
    ASSERT_FALSE(pdf.empty());
    ConvertOptions options;
    options.Type = kConvertPdfTrace;
    CConvert_PDFToTrace converter(CreateMemoryStreamCopy(pdf.data(), pdf.size()),
                                  CreateNamedMemoryStreamShared(L"out.pdf"), options);
    EXPECT_TRUE(converter.Open());
    EXPECT_FALSE(converter.Convert());
    CTempFolder folder;
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // ConvertFile reads it.
    std::ofstream(folder / "in.pdf", std::ios::binary) << pdf;
    EXPECT_FALSE(ConvertFile((folder / "in.pdf").wstring(), (folder / "out.pdf").wstring(), &options));
    // A refused conversion must leave nothing behind, neither an output file nor a temporary one.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.pdf"});
    TraceFontProvider empty;
    options.TraceFonts = &empty;
    // Starts as true so that the false expected below can only come from TracePdf.
    bool converted = true;
    TracePdf(pdf, options, &converted);
    EXPECT_FALSE(converted);
}

TEST(PdfTrace, TextsTooLongForTheSinkAreRefusedBeforeAnyPage) {
    const std::string pdf = SourcePdf();
    // Both buffers hold 64 bytes, the greatest length used in the cases, so no case makes the
    // converter read past their end.
    const std::string long64(64, 'x'), part(64, 'y');
    struct Case {
        const char* note;
        int32_t first, second, third;
        bool converts;
    };
    // The first two texts share one limit and the third has its own. Each refused case breaks just
    // one of them: 64 + 64 = 128 comes with no third text, and the third text of 64 comes with
    // only 7 + 0 bytes before it. The first case sits on both limits, 63 + 64 = 127 and 63, and
    // must pass.
    const Case cases[] = {{"127 bytes together and a third of 63", 63, 64, 63, true},
                          {"128 bytes together", 64, 64, 0, false},
                          {"a third text of 64 bytes", 7, 0, 64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        FakeTraceSink sink;
        sink.map = FakeTraceSink::AnswerAll(0);
        TraceFontProvider provider;
        provider.Text1 = reinterpret_cast<const uint8_t*>(long64.data());
        provider.Text1Length = c.first;
        provider.Text2 = reinterpret_cast<const uint8_t*>(part.data());
        provider.Text2Length = c.second;
        provider.Text3 = reinterpret_cast<const uint8_t*>(long64.data());
        provider.Text3Length = c.third;
        provider.Sink = &sink;
        ConvertOptions options;
        options.TraceFonts = &provider;
        bool converted = false;
        TracePdf(pdf, options, &converted);
        EXPECT_EQ(converted, c.converts);
        // A refusal has to come before the sink gets its first call, while a conversion that
        // passes must have called it.
        EXPECT_EQ(sink.calls.empty(), !c.converts);
    }
}

TEST(PdfTrace, SinkReplacingNothingLeavesTheObjectsAsTheyWere) {
    const std::string pdf = SourcePdf();
    FakeTraceSink sink;
    sink.map = FakeTraceSink::AnswerAll(0);
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.TraceFonts = &provider;
    bool converted = false;
    const std::string out = TracePdf(pdf, options, &converted);
    ASSERT_TRUE(converted);
    // Without this check the equality below would also hold if the engine had never offered the
    // sink any text.
    EXPECT_GT(sink.Count("MapGlyphs"), 0);
    // The same document written without conversion.
    std::unique_ptr<CPDF_Document> doc = OpenPdf(pdf);
    // Opening and writing the source with the same classes gives the yardstick: if the objects are
    // equal, the conversion has added, dropped and renumbered none.
    ASSERT_TRUE(doc);
    CStreamRef plain = CreateNamedMemoryStreamShared(L"plain.pdf");
    ASSERT_TRUE(CPDF_Creator(doc.get(), plain.Get()).Create());
    std::string expected;
    ReadWholeStream(plain.Get(), expected);
    // Every object and the cross-reference table alike; the trailer's
    // second ID is new at every write.
    auto objects = [](const std::string& bytes) { return bytes.substr(0, bytes.find("\ntrailer")); };
    // If the marker were missing, find would return npos and substr would keep the whole file,
    // second ID included.
    ASSERT_NE(out.find("\ntrailer"), std::string::npos);
    EXPECT_EQ(objects(out), objects(expected));
}

TEST(PdfTrace, WriteErrorIsReturnedFromFinish) {
    const std::string pdf = SourcePdf();
    FakeTraceSink sink;
    sink.map = FakeTraceSink::AnswerAll(0);
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.Type = kConvertPdfTrace;
    options.TraceFonts = &provider;
    int destroyed = 0;
    // The stream is given the address of the counter, so the counter is declared first and
    // outlives both the stream and the converter.
    CStreamRef output = CStreamRef::Adopt(CCountingStream::Create(&destroyed, 100));
    CConvert_PDFToTrace converter(CreateMemoryStreamCopy(pdf.data(), pdf.size()), output, options);
    ASSERT_TRUE(converter.Open());
    // Convert still succeeds on this stream and the error shows up only in Finish, so code that
    // drives the converter itself has to check the result of Finish too.
    ASSERT_TRUE(converter.Convert());
    EXPECT_FALSE(converter.Finish());
}

TEST(PdfTrace, PageTheSinkRefusesIsReportedAndTheOthersTraced) {
    const std::string pdf = SourcePdf();
    FakeTraceSink sink;
    if (!sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
    // Only the first page gets a refusal. The checks on page 3 show that pages beyond this list
    // are accepted.
    sink.startResults = {-1};
    sink.map = FakeTraceSink::ReplaceEvery(1, L"sysfST");
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.TraceFonts = &provider;
    // A refused page does not fail the conversion; the printed line is the only sign of it, so the
    // output is captured.
    testing::internal::CaptureStdout();
    bool converted = false;
    const std::string out = TracePdf(pdf, options, &converted);
    // The capture ends before the first ASSERT after it, because a failing ASSERT leaves the test
    // at once and would leave stdout redirected.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(converted);
    EXPECT_EQ(printed, "pdf suyuan failed\n");
    std::unique_ptr<CPDF_Document> before = OpenPdf(pdf), after = OpenPdf(out);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(ContentOf(*after, 0), ContentOf(*before, 0));  // refused: kept
    EXPECT_EQ(FontNamesOf(*after, 0), (std::vector<std::string>{"F1", "F2"}));
    EXPECT_NE(ContentOf(*after, 2), ContentOf(*before, 2));  // traced
    // The filter keeps the resources the page uses, and adds the trace font.
    EXPECT_EQ(FontNamesOf(*after, 2), (std::vector<std::string>{"F1", "KRTrace0"}));
    EXPECT_EQ(QpdfProblems(out), "");
}

TEST(PdfTrace, GeneratedPdfTracesOnlyTheReplacedGlyphs) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool is missing";
    const std::string pdf = SourcePdf();
    FakeTraceSink sink;
    if (!sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
    sink.map = FakeTraceSink::ReplaceEvery(3, L"sysfST");
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.TraceFonts = &provider;
    bool converted = false;
    const std::string out = TracePdf(pdf, options, &converted);
    ASSERT_TRUE(converted);
    EXPECT_EQ(QpdfProblems(out), "");
    std::unique_ptr<CPDF_Document> before = OpenPdf(pdf), after = OpenPdf(out);
    ASSERT_TRUE(before && after);
    // The page without replaced text byte for byte; the others rewritten
    // with the trace font beside their own fonts.
    EXPECT_EQ(ContentOf(*after, 1), ContentOf(*before, 1));
    // F1 is still listed though this page never uses it: resources are filtered only on pages that
    // are rewritten.
    EXPECT_EQ(FontNamesOf(*after, 1), (std::vector<std::string>{"F1", "F2"}));
    const std::string content = ContentOf(*after, 0);
    EXPECT_NE(content, ContentOf(*before, 0));
    EXPECT_EQ(FontNamesOf(*after, 0), (std::vector<std::string>{"F1", "F2", "KRTrace0"}));
    // The space after the name makes this match the font operand of a Tf operator and not a longer
    // name that starts the same way.
    EXPECT_NE(content.find("/F1 "), std::string::npos);  // untraced SimSun glyphs keep their font
    EXPECT_NE(content.find("/F2 "), std::string::npos);
    EXPECT_NE(content.find(" sh"), std::string::npos);
    EXPECT_NE(content.find("BDC"), std::string::npos);
    EXPECT_NE(content.find("EMC"), std::string::npos);
    EXPECT_NE(content.find("BI"), std::string::npos);
    CPDF_Dictionary type0 = after->GetPageDictionary(0).GetDictFor("Resources").GetDictFor("Font").GetDictFor("KRTrace0");
    EXPECT_EQ(type0.GetNameFor("Subtype"), "Type0");
    EXPECT_NE(type0.GetNameFor("BaseFont").find("DejaVu"), std::string::npos) << type0.GetNameFor("BaseFont");
    CPDF_Dictionary simsun = after->GetPageDictionary(0).GetDictFor("Resources").GetDictFor("Font").GetDictFor("F1");
    // The trace font is added under its own name; the entry for the replaced font must still lead
    // to the same font.
    EXPECT_EQ(simsun.GetNameFor("BaseFont"), "SimSun");

    // Drawn by mutool: outside the SimSun lines (where every third glyph is
    // now DejaVu Sans) at most 0.1 % of the pixels differ; inside them the
    // page does change.
    const int dpi = 96;
    const float scale = dpi / 72.0f;
    // Turns a text line in points, measured from the bottom of the 300 point page, into pixels
    // measured from the top, with 3 pixels to spare on each side. Below the baseline 0.3 of the
    // size is added for descenders. For box(40, 250, 200, 18) the scale is 1.333, so left is 53 -
    // 3 = 50, right 266 + 3 = 269, top 42 - 3 = 39 and bottom 73 + 3 = 76.
    auto box = [&](float x0, float baseline, float x1, float size) {
        const int left = static_cast<int>(x0 * scale) - 3, right = static_cast<int>(x1 * scale) + 3;
        const int top = static_cast<int>((300 - baseline - size) * scale) - 3;
        const int bottom = static_cast<int>((300 - baseline + 0.3f * size) * scale) + 3;
        return PixelRect{left, top, right - left, bottom - top};
    };
    // One entry per page. The Helvetica line at baseline 200 lies between the two boxes of page 1,
    // so it falls under the strict limit, as does the whole of page 2.
    const std::vector<std::vector<PixelRect>> boxes = {
        {box(40, 250, 200, 18), box(40, 150, 170, 14)}, {}, {box(40, 250, 120, 18)}};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        std::optional<RgbImage> was = DrawPdfBytes(pdf, p + 1, dpi), is = DrawPdfBytes(out, p + 1, dpi);
        ASSERT_TRUE(was && is);
        const FidelityFigures outside = CompareDrawings(*was, *is, boxes[static_cast<size_t>(p)]);
        ASSERT_TRUE(outside.comparable);
        EXPECT_LE(outside.differingPercent, 0.1) << FormatFigures("outside the replaced text", outside);
        const FidelityFigures whole = CompareDrawings(*was, *is, {});
        std::cout << FormatFigures("page " + std::to_string(p + 1) + " outside the replaced text", outside) << "; "
                  << FormatFigures("whole", whole) << "\n";
        // The whole page can differ in more pixels than the outside only if something changed
        // within the boxes, which must be so on pages 1 and 3. Page 2 has no boxes, so both
        // comparisons are the same and neither count is greater.
        EXPECT_EQ(whole.differing > outside.differing, !boxes[static_cast<size_t>(p)].empty())
            << FormatFigures("whole page", whole);
    }
    // The text reads as before: the trace font's glyphs carry their Unicode.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("kr-pdftrace-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(file, std::ios::binary) << out;
    std::optional<std::string> text = PdfPageText(file, 3);
    // Removed before the next ASSERT so that a failure leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(text);
    for (char c : std::string("XYZ")) EXPECT_NE(text->find(c), std::string::npos) << c;
}

// When every glyph is replaced, nothing of the original text object needs to stay, so a fill
// colour set inside it has to be carried over to the glyphs in the trace font.
TEST(PdfTrace, TextObjectWhoseEveryGlyphIsReplacedKeepsItsColour) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool is missing";
    const std::string pdf = SourcePdf();
    FakeTraceSink sink;
    if (!sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
    sink.map = FakeTraceSink::ReplaceEvery(1, L"sysfST");
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.TraceFonts = &provider;
    bool converted = false;
    const std::string out = TracePdf(pdf, options, &converted);
    ASSERT_TRUE(converted);
    std::optional<RgbImage> is = DrawPdfBytes(out, 1, 96);
    ASSERT_TRUE(is);
    // The red line (baseline 150, 14 pt) is drawn in red, the black one
    // (baseline 250) in black.
    auto count = [&](int top, int bottom, bool red) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 50; x < 230; ++x) {
                const uint8_t* p = is->At(x, y);
                n += red ? (p[0] > 120 && p[1] < 80 && p[2] < 80) : (p[0] < 80 && p[1] < 80 && p[2] < 80);
            }
        return n;
    };
    const float scale = 96 / 72.0f;
    // The red line spans rows 181 to 204: (300 - 150 - 14) * 1.333 gives 181 and (300 - 150 + 4) *
    // 1.333 gives 205, which is not included. The black line spans rows 42 to 72 in the same way.
    EXPECT_GT(count(static_cast<int>((300 - 150 - 14) * scale), static_cast<int>((300 - 150 + 4) * scale), true), 50);
    EXPECT_GT(count(static_cast<int>((300 - 250 - 18) * scale), static_cast<int>((300 - 250 + 5) * scale), false), 50);
}

TEST(PdfTrace, OutputDrawsAsTheTraceFontSetByHandWithSubsetAndFormCopy) {
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool is missing";
    std::optional<TraceFixture> fixture = MakeTraceFixture();
    FakeTraceSink sink;
    if (!fixture || !sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
    // This choice of letters has to agree with the one in the fixture's hand-set PDF, otherwise
    // the two drawings could not match.
    sink.map = ReplaceEveryThirdLetter();
    sink.startResults = {0, -1, 0};  // page 2, which shares the form, is not traced
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.TraceFonts = &provider;
    testing::internal::CaptureStdout();
    bool converted = false;
    const std::string out = TracePdf(fixture->source, options, &converted);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pdf suyuan failed\n");
    ASSERT_TRUE(converted);
    EXPECT_EQ(QpdfProblems(out), "");
    std::unique_ptr<CPDF_Document> before = OpenPdf(fixture->source), after = OpenPdf(out);
    ASSERT_TRUE(before && after);

    // Pages without replaced text keep their content streams byte for byte;
    // the form is copied for page 1 only and stays as it was for page 2.
    EXPECT_EQ(ContentOf(*after, 1), ContentOf(*before, 1));
    // The sink accepts page 3, unlike page 2, so its stream stays the same because nothing in it
    // was replaced.
    EXPECT_EQ(ContentOf(*after, 2), ContentOf(*before, 2));
    EXPECT_NE(ContentOf(*after, 0), ContentOf(*before, 0));
    // Looks the form up through the page's own resources, since after the conversion the same name
    // Fm1 leads to different objects on page 1 and page 2.
    auto form = [](CPDF_Document& doc, int page) {
        return doc.GetPageDictionary(page).GetDictFor("Resources").GetDictFor("XObject").GetStreamFor("Fm1");
    };
    auto data = [](const CPDF_Stream& stream) {
        std::string bytes;
        if (stream) stream.GetData(bytes);
        return bytes;
    };
    ASSERT_TRUE(form(*after, 0) && form(*after, 1));
    // The copy takes the new object number and the original keeps its own, so whatever else refers
    // to the original is not affected.
    EXPECT_EQ(form(*after, 1).GetObjNum(), form(*before, 1).GetObjNum());
    EXPECT_EQ(data(form(*after, 1)), data(form(*before, 1)));
    EXPECT_NE(form(*after, 0).GetObjNum(), form(*after, 1).GetObjNum());
    EXPECT_NE(data(form(*after, 0)), data(form(*before, 0)));
    // The form's content finds its fonts in the form's own resources, so the copy needs its own
    // entry for the trace font; one on the page alone would not do.
    EXPECT_TRUE(form(*after, 0).GetDict().GetDictFor("Resources").GetDictFor("Font").GetDictFor("KRTrace0"));
    EXPECT_FALSE(form(*after, 1).GetDict().GetDictFor("Resources").GetDictFor("Font").GetDictFor("KRTrace0"));

    // The trace font: one Type0 font, its program a subset much smaller
    // than the face.
    CPDF_Dictionary type0 = after->GetPageDictionary(0).GetDictFor("Resources").GetDictFor("Font").GetDictFor("KRTrace0");
    ASSERT_TRUE(type0);
    // The page and the copied form must point to the same font object, so that the font program is
    // embedded once.
    EXPECT_EQ(type0.GetObjNum(),
              form(*after, 0).GetDict().GetDictFor("Resources").GetDictFor("Font").GetDictFor("KRTrace0").GetObjNum());
    const std::string baseFont = type0.GetNameFor("BaseFont");
    // A subset's name starts with a tag of six letters and a plus sign, as in ABCDEF+DejaVuSans;
    // cutting six characters leaves +DejaVuSans. The size test keeps substr from throwing on a
    // name shorter than six characters.
    EXPECT_EQ(baseFont.size() > 7 ? baseFont.substr(6) : baseFont, "+DejaVuSans");
    CPDF_Dictionary cid = type0.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
    CPDF_Stream program = cid.GetDictFor("FontDescriptor").GetStreamFor("FontFile2");
    ASSERT_TRUE(program);
    const std::string subset = data(program);
    EXPECT_GT(subset.size(), 0u);
    // The subset must be smaller than one twentieth, or 5 %, of the full face.
    EXPECT_LT(subset.size() * 20, fixture->traceFace.size()) << subset.size() << " of " << fixture->traceFace.size();
    // Length1 gives the size of the TrueType program after decoding, so it is compared with the
    // decoded data and not with the stored length.
    EXPECT_EQ(program.GetDict().GetIntegerFor("Length1"), static_cast<int>(subset.size()));
    EXPECT_TRUE(cid.GetStreamFor("CIDToGIDMap"));

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kr-pdftrace-hand-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(file, std::ios::binary) << out;
    // Without pdffonts only this check is left out; the rest of the test still runs.
    if (HaveTool("pdffonts")) {
        const ChildResult fonts = RunChild({"pdffonts", file.string()});
        // The space after the name makes the match end where the name ends in the tool's table.
        EXPECT_NE(fonts.output.find(baseFont + " "), std::string::npos) << fonts.output;
        EXPECT_NE(fonts.output.find("CID TrueType"), std::string::npos) << fonts.output;
    }
    // The text reads back as it was: the trace glyphs carry their characters.
    const std::filesystem::path source =
        std::filesystem::temp_directory_path() / ("kr-pdftrace-src-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(source, std::ios::binary) << fixture->source;
    std::optional<std::string> was = PdfPageText(source, 1), is = PdfPageText(file, 1);
    std::filesystem::remove(file);
    std::filesystem::remove(source);
    ASSERT_TRUE(was && is);
    const TextComparison text = CompareText(*was, *is);
    EXPECT_TRUE(text.sameCharacters) << *is;

    // Drawn by mutool against the hand-set PDF: inside the replaced lines at
    // most 0.5 % of the pixels differ, outside them at most 0.1 %.
    const int dpi = 96;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        std::optional<RgbImage> hand = DrawPdfBytes(fixture->handSwapped, p + 1, dpi), traced = DrawPdfBytes(out, p + 1, dpi);
        ASSERT_TRUE(hand && traced);
        // Only page 1 has replaced lines. On the other two pages the whole drawing has to keep to
        // the 0.1 % limit.
        const std::vector<PixelRect> boxes = p == 0 ? TraceFixtureTextBoxes(dpi) : std::vector<PixelRect>{};
        const FidelityFigures outside = CompareDrawings(*hand, *traced, boxes);
        ASSERT_TRUE(outside.comparable);
        EXPECT_LE(outside.differingPercent, 0.1) << FormatFigures("outside", outside);
        const FidelityFigures whole = CompareDrawings(*hand, *traced, {});
        const double inside = DifferingInside(whole, boxes, hand->width, hand->height);
        EXPECT_LE(inside, 0.5);
        std::cout << FormatFigures("page " + std::to_string(p + 1) + " outside the replaced text", outside)
                  << "; inside " << inside << "% differing\n";
        if (p == 0) {
            // The hand-set glyphs do differ from the source's.
            std::optional<RgbImage> plain = DrawPdfBytes(fixture->source, 1, dpi);
            ASSERT_TRUE(plain);
            // Guards against a match that proves nothing: if the trace font looked like the
            // source's font, the comparison with the hand-set PDF would pass even with no glyph
            // replaced. More than 2 % must differ here, four times the 0.5 % allowed above.
            EXPECT_GT(DifferingInside(CompareDrawings(*plain, *traced, {}), boxes, hand->width, hand->height), 2.0);
        }
    }
}

// One page drawing one form twice, at (40, 200) and (40, 60); the form
// shows "ABCD" in SimSun.
std::string FormTwicePdf() {
    // Numbered by position as in SourcePdf: the page is 3, its contents 4, the form 5 and the font
    // 6. The font is listed only in the form's resources, so the page has no text of its own to
    // trace.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 4 0 R /Resources << /XObject << /Fm1 5 0 R "
        ">> >> >>",
        PdfStreamObject("", "q 1 0 0 1 40 200 cm /Fm1 Do Q q 1 0 0 1 40 60 cm /Fm1 Do Q"),
        PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 300 60] /Resources << /Font << /F1 6 0 R >> >>",
                        "BT /F1 18 Tf 10 20 Td (ABCD) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /SimSun /Encoding /WinAnsiEncoding >>",
    };
    return RewritePdf(BuildPdfText(objects));
}

// Both drawings use one name, so they can show only one version of the form. If the same letters
// are replaced in both, a single rewritten copy serves for both; if the replacements differ, the
// page must keep the original form, without the trace font.
TEST(PdfTrace, FormDrawnTwiceIsCopiedOnlyWhenBothAreReplacedAlike) {
    const std::string pdf = FormTwicePdf();
    ASSERT_FALSE(pdf.empty());
    struct Case {
        const char* note;
        std::function<FakeTraceSink::Answer(const FakeTraceSink::MapCall&)> map;
        bool copied;
    };
    // The two drawings show eight glyphs in all, so an interval of 1000 reaches no second glyph.
    const Case cases[] = {
        {"every third letter in both", ReplaceEveryThirdLetter(), true},
        // Only the very first glyph the sink sees: one drawing's A, not the other's.
        {"the first glyph only", FakeTraceSink::ReplaceEvery(1000, L"sysfST"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        FakeTraceSink sink;
        if (!sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
        sink.map = c.map;
        TraceFontProvider provider = Provider(&sink);
        ConvertOptions options;
        options.TraceFonts = &provider;
        bool converted = false;
        const std::string out = TracePdf(pdf, options, &converted);
        ASSERT_TRUE(converted);
        EXPECT_EQ(QpdfProblems(out), "");
        std::unique_ptr<CPDF_Document> before = OpenPdf(pdf), after = OpenPdf(out);
        ASSERT_TRUE(before && after);
        // The copy takes the place of the original under Fm1 in the page's resources, so the Do
        // operators need no change even when the form is copied.
        EXPECT_EQ(ContentOf(*after, 0), ContentOf(*before, 0));  // the page's own stream is not touched
        CPDF_Stream was = before->GetPageDictionary(0).GetDictFor("Resources").GetDictFor("XObject").GetStreamFor("Fm1");
        CPDF_Stream is = after->GetPageDictionary(0).GetDictFor("Resources").GetDictFor("XObject").GetStreamFor("Fm1");
        ASSERT_TRUE(was && is);
        // The object number and the font entry have to agree: a copy has a new number and the
        // trace font, and an untouched form has neither.
        EXPECT_EQ(is.GetObjNum() != was.GetObjNum(), c.copied);
        EXPECT_EQ(static_cast<bool>(is.GetDict().GetDictFor("Resources").GetDictFor("Font").GetDictFor("KRTrace0")),
                  c.copied);
    }
}

}  // namespace
}  // namespace XK::test
