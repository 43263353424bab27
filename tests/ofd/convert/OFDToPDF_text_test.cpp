// OFD text to PDF text: glyphs where the renderer puts them, subset fonts
// with their codes, widths and ToUnicode maps, names kept per document,
// and outlines with invisible text where plain text cannot match.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_text_p.h"
#include "ofd/convert/PdfFontWriter.h"
#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"

namespace XK::test {
namespace {

// The result is the resource argument of OnePage, or the publicRes of a package specification.
// Text objects find their font in it by ID.
std::string Fonts(const std::string& fonts) { return "<ofd:Fonts>" + fonts + "</ofd:Fonts>"; }

// No FontFile is named, so the face has to come from the system: what a test gets depends on the
// fonts installed. The ID must be the number given to TextObject as its font. The name goes in as
// both FontName and FamilyName.
std::string FontResource(uint32_t id, const std::string& name) {
    return "<ofd:Font ID=\"" + std::to_string(id) + "\" FontName=\"" + name + "\" FamilyName=\"" + name + "\"/>";
}

// The size is fixed at 10, and the worked numbers in these tests depend on it. The extra text goes
// straight behind the Size attribute, so an attribute passed there must bring its own leading
// space, as in " Weight=\"700\"". The boundary is x, y, width and height in millimetres; a test
// with two objects on a page passes another one so that they do not overlap.
std::string TextObject(uint32_t font, const std::string& code, const std::string& extra = {},
                       const std::string& boundary = "10 10 150 20") {
    return "<ofd:TextObject ID=\"40\" Boundary=\"" + boundary + "\" Font=\"" + std::to_string(font) +
           "\" Size=\"10\"" + extra + "><ofd:FillColor Value=\"0 0 0\"/>" + code + "</ofd:TextObject>";
}

// Pages count from 1 here, as the text tool counts them, while Content, Resource and FontOf count
// from 0. The process number in the file name keeps test programs that run side by side apart;
// calls within one process use the same name in turn, since each removes its file before it
// returns. An empty optional is passed on from the tool and differs from a page without text.
std::optional<std::string> PdfText(const std::string& bytes, int page) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kr-ofdtopdf-text-" + std::to_string(::getpid()) + ".pdf");
    {
        // The stream lives in a block of its own so that it is flushed and closed before the tool
        // opens the file; otherwise the tool could read a PDF cut short.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::optional<std::string> text = PdfPageText(file, page);
    std::filesystem::remove(file);
    return text;
}

// The one font of the page's resources.
CPDF_Dictionary FontOf(const ConvertedPdf& pdf, int page, const std::string& name) {
    return pdf.Resource(page, "Font", name);
}

// The checks go from the inside out: the content stream, the font dictionaries, the embedded
// program, the widths and the ToUnicode map, then what outside tools read and draw. The first part
// needs no tool, so it runs on every machine.
TEST(OfdToPdfText, TextBecomesSearchableTextInAnEmbeddedSubset) {
    const std::string ofd = OnePage(Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\">Hello, PDF</ofd:TextCode>")),
                                    Fonts(FontResource(70, "DejaVu Sans")));
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    const std::string content = pdf.Content(0);
    // The font is set at size 1, so the real size of the glyphs has to come from the text matrix
    // that follows.
    EXPECT_NE(content.find("BT\n/JF1 1 Tf "), std::string::npos) << content;
    EXPECT_EQ(content.find(" Tr "), std::string::npos) << content;  // filled text, shown as it is
    CPDF_Dictionary font = FontOf(pdf, 0, "JF1");
    ASSERT_TRUE(font);
    EXPECT_EQ(font.GetNameFor("Subtype"), "Type0");
    EXPECT_EQ(font.GetNameFor("Encoding"), "Identity-H");
    const std::string base = font.GetNameFor("BaseFont");
    // Six capital letters and a plus sign mark a subset, as in ABCDEF+Name. More than seven
    // characters means that a name follows the tag, and the assertion also keeps the indexes 0 to
    // 6 below in range.
    ASSERT_GT(base.size(), 7u);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(base[i] >= 'A' && base[i] <= 'Z') << base;
    EXPECT_EQ(base[6], '+');
    CPDF_Dictionary cid = font.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
    ASSERT_TRUE(cid);
    EXPECT_EQ(cid.GetNameFor("Subtype"), "CIDFontType2");
    // Identity-H makes each two-byte code the CID itself. The codes are handed out from 1, not
    // taken from the face, so this map is what leads from a CID to its glyph in the TrueType
    // program.
    EXPECT_TRUE(cid.GetStreamFor("CIDToGIDMap"));
    CPDF_Dictionary descriptor = cid.GetDictFor("FontDescriptor");
    ASSERT_TRUE(descriptor);
    CPDF_Stream program = descriptor.GetStreamFor("FontFile2");
    ASSERT_TRUE(program);
    std::string bytes;
    ASSERT_TRUE(program.GetData(bytes));
    // Length1 is the length of the font program after decoding, so it is compared with the decoded
    // data and not with the stream's stored length.
    EXPECT_EQ(program.GetDict().GetIntegerFor("Length1"), static_cast<int>(bytes.size()));
    EXPECT_LT(bytes.size(), 60000u);  // a subset, not the whole face
    // Every width that is not 1000 is listed.
    CPDF_Array widths = cid.GetArrayFor("W");
    ASSERT_TRUE(widths);
    // Eight distinct glyphs of other widths, in runs of consecutive codes
    // ("c [w1 w2 ...]").
    size_t listed = 0;
    // The array alternates a first code with an array of widths, so the width arrays sit at the
    // odd indexes. For example [1 [a b c] 7 [d]] adds 3 and 1 and gives 4 listed widths.
    for (size_t i = 1; i < widths.GetCount(); i += 2) listed += widths.GetDirectObjectAt(i).AsArray().GetCount();
    EXPECT_GE(listed, 8u);
    CPDF_Stream toUnicode = font.GetStreamFor("ToUnicode");
    ASSERT_TRUE(toUnicode);
    std::string cmap;
    ASSERT_TRUE(toUnicode.GetData(cmap));
    EXPECT_NE(cmap.find("<0001> <0048> \n"), std::string::npos) << cmap;  // the first code is H
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    // The skip leaves the test at this point. Failures recorded above still count, so a machine
    // without the tool checks the structure of the PDF all the same.
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> text = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("Hello, PDF", *text).sameOrder) << *text;
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    OpenedPackageFixture fixture(ofd);
    // The reader draws its page at the pixel size that the PDF's drawing came out with, so the two
    // pictures can be compared pixel by pixel.
    const FidelityFigures figures =
        CompareDrawings(DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height), *drawn);
    std::cout << FormatFigures("subset text", figures) << "\n";
    EXPECT_LE(figures.differingPercent, 0.5);
    EXPECT_LE(figures.worstTilePercent, 45.0);
}

// A CID-keyed CFF face (the installed CJK stand-in) is shown as text of
// its own subset, the bare CFF program under a CIDFontType0 whose codes are
// the glyphs' CIDs: MuPDF draws it as the reader does, and it reads back
// through MuPDF and poppler.
TEST(OfdToPdfText, CffFontIsRealTextInAnOpenTypeSubset) {
    const std::string ofd = OnePage(
        Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"g 7 9\">\u4E2D\u6587\u6D4B\u8BD5 OFD</ofd:TextCode>")),
        Fonts(FontResource(70, "Noto Sans CJK SC")));
    OpenedPackageFixture fixture(ofd);
    ASSERT_TRUE(fixture.document);
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Dictionary font = FontOf(pdf, 0, "JF1");
    ASSERT_TRUE(font);
    CPDF_Dictionary cid = font.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
    ASSERT_TRUE(cid);
    // Which face stands behind the name depends on the machine. With a TrueType face the checks
    // for a CFF program would fail without any error in the converter, so the test stops here.
    if (cid.GetNameFor("Subtype") != "CIDFontType0") GTEST_SKIP() << "the stand-in face here is no CFF font";
    // CIDToGIDMap belongs to CIDFontType2 alone. In a CID-keyed CFF program the font's own charset
    // leads from the CID to the glyph.
    EXPECT_FALSE(cid.KeyExist("CIDToGIDMap"));
    CPDF_Stream program = cid.GetDictFor("FontDescriptor").GetStreamFor("FontFile3");
    ASSERT_TRUE(program);
    EXPECT_EQ(program.GetDict().GetNameFor("Subtype"), "CIDFontType0C");
    std::string bytes;
    ASSERT_TRUE(program.GetData(bytes));
    EXPECT_LT(bytes.size(), 200000u);  // a subset of the face
    const std::string content = pdf.Content(0);
    EXPECT_EQ(content.find(" Tr "), std::string::npos) << content;  // shown as it is, no outlines
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> text = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("\u4E2D\u6587\u6D4B\u8BD5 OFD", *text).sameOrder) << *text;
    if (HaveTool("pdftotext")) {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("kr-ofdtopdf-cff-" + std::to_string(::getpid()) + ".pdf");
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << pdf.bytes;
        }
        std::optional<std::string> poppler = PopplerPageText(file, 1);
        std::filesystem::remove(file);
        ASSERT_TRUE(poppler);
        // Poppler is held to the characters only, not to their order, while MuPDF's text above
        // must also match in order.
        EXPECT_TRUE(CompareText("\u4E2D\u6587\u6D4B\u8BD5 OFD", *poppler).sameCharacters) << *poppler;
    }
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    const FidelityFigures figures =
        CompareDrawings(DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height), *drawn);
    std::cout << FormatFigures("CFF subset text", figures) << "\n";
    EXPECT_LE(figures.differingPercent, 0.5);
    EXPECT_LE(figures.meanAbsDifference, 2.5);
    EXPECT_LE(figures.worstTilePercent, 45.0);
}

// In a monospaced face of advance 602 at size 10 mm: a glyph 5 mm further
// is 602 - 5 x 1000 / 10 = 102 thousandths on; 6 mm further gives 2.
TEST(OfdToPdfText, DeltaXBecomesTheNumbersOfTJ) {
    const std::string ofd =
        OnePage(Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"5 6\">abc</ofd:TextCode>")),
                Fonts(FontResource(70, "DejaVu Sans Mono")));
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    // A number in TJ is taken off the pen's position in thousandths of the font size. The glyph's
    // own advance of 6.02 mm less 1.02 mm gives the 5 mm asked for, and less 0.02 mm gives the 6
    // mm. Three glyphs have two gaps, so no number follows the last one.
    EXPECT_NE(pdf.Content(0).find("[<0001>102<0002>2<0003>]TJ\n"), std::string::npos) << pdf.Content(0);
    // One glyph alone writes no number.
    ConvertedPdf one = ConvertOfd(OnePage(Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\">a</ofd:TextCode>")),
                                          Fonts(FontResource(70, "DejaVu Sans Mono"))));
    ASSERT_TRUE(one.converted);
    EXPECT_NE(one.Content(0).find(" Tm [<0001>]TJ\n"), std::string::npos) << one.Content(0);
}

// Pages 0 to 2 use one font and pages 3 and 4 use two. This shows that a name stands for the same
// font on every page that uses it, and that a font is listed only where it is used.
TEST(OfdToPdfText, FontNamesAreTheDocumentsOwn) {
    OfdPackageSpec spec;
    for (int i = 0; i < 5; ++i) {
        std::string objects = TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\">page</ofd:TextCode>");
        if (i >= 3) objects += TextObject(71, "<ofd:TextCode X=\"0\" Y=\"10\">mono</ofd:TextCode>", {}, "10 40 150 20");
        spec.pages.push_back({Layer(objects), {}, {}});
    }
    spec.publicRes = Fonts(FontResource(70, "DejaVu Sans") + FontResource(71, "DejaVu Sans Mono"));
    ConvertedPdf pdf = ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    // The object numbers are collected in sets, so a font shared by its pages leaves a single
    // number. A font written anew for every page would leave five numbers in the first set and two
    // in the second.
    std::set<uint32_t> first, second;
    for (int i = 0; i < 5; ++i) {
        first.insert(pdf.ResourceObject(i, "Font", "JF1").GetObjNum());
        if (i >= 3) second.insert(pdf.ResourceObject(i, "Font", "JF2").GetObjNum());
        else EXPECT_FALSE(pdf.ResourceObject(i, "Font", "JF2"));
    }
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_NE(*first.begin(), *second.begin());
}

// The weight asks for strokes heavier than the plain face has, which text in the embedded font
// would not show. The shapes are therefore filled as paths, and the same characters are written in
// render mode 3, which neither fills nor strokes, so that the text can still be searched and
// copied.
TEST(OfdToPdfText, BoldTextIsItsOutlinesWithTheTextUnseenOverThem) {
    const std::string ofd = OnePage(
        Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\">Heavy</ofd:TextCode>", " Weight=\"700\"")),
        Fonts(FontResource(70, "DejaVu Sans")));
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    const std::string content = pdf.Content(0);
    // The end of a filled path shows that the glyphs were drawn as outlines.
    EXPECT_NE(content.find("\nf Q\n"), std::string::npos) << content;
    EXPECT_NE(content.find("BT\n/JF1 1 Tf 3 Tr "), std::string::npos) << content;
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> text = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("Heavy", *text).sameOrder) << *text;
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    OpenedPackageFixture fixture(ofd);
    const FidelityFigures figures =
        CompareDrawings(DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height), *drawn);
    std::cout << FormatFigures("bold outlines", figures) << "\n";
    EXPECT_LE(figures.differingPercent, 0.5);
}

// A CGTransform glyph of the document's own font program reads as the
// characters it covers.
TEST(OfdToPdfText, CGTransformGlyphsReadAsTheTextTheyCover) {
    // A glyph number has a meaning only within one font program. The program therefore travels
    // inside the package as f.ttf, and the test is skipped where the face is not installed at this
    // path.
    const std::string program = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (program.empty()) GTEST_SKIP() << "DejaVu Sans not installed";
    const std::string text = "<ofd:TextObject ID=\"40\" Boundary=\"10 10 150 20\" Font=\"70\" Size=\"10\">"
                             "<ofd:FillColor Value=\"0 0 0\"/><ofd:CGTransform CodePosition=\"0\" CodeCount=\"2\" "
                             "GlyphCount=\"1\"><ofd:Glyphs>36</ofd:Glyphs></ofd:CGTransform>"
                             "<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"8\">ABC</ofd:TextCode></ofd:TextObject>";
    const std::string ofd =
        OnePage(Layer(text),
                Fonts("<ofd:Font ID=\"70\" FontName=\"DejaVu Sans\" FamilyName=\"DejaVu Sans\"><ofd:FontFile>f.ttf"
                      "</ofd:FontFile></ofd:Font>"),
                {{"f.ttf", program}});
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Stream toUnicode = FontOf(pdf, 0, "JF1").GetStreamFor("ToUnicode");
    ASSERT_TRUE(toUnicode);
    std::string cmap;
    ASSERT_TRUE(toUnicode.GetData(cmap));
    // The first code maps to two UTF-16 units, 0041 and 0042, so the single glyph reads as "AB".
    // The next code maps to C alone.
    EXPECT_NE(cmap.find("<0001> <00410042> \n"), std::string::npos) << cmap;
    EXPECT_NE(cmap.find("<0002> <0043> \n"), std::string::npos) << cmap;
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> extracted = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(extracted);
    EXPECT_TRUE(CompareText("ABC", *extracted).sameCharacters) << *extracted;
}

// A bfchar section of a CMap may hold at most 100 entries, so longer maps are split. The four
// counts cover the empty map, one full block, a full block with a rest, and two full blocks with
// no empty third one behind them.
TEST(OfdToPdfText, ToUnicodeBlocksOfAHundred) {
    for (size_t count : {0u, 100u, 150u, 200u}) {
        SCOPED_TRACE(count);
        std::map<uint32_t, std::u32string> entries;
        // The codes start at 1 and the letters repeat after 26, so several codes share a character
        // and each must still get its own entry.
        for (uint32_t i = 0; i < count; ++i) entries[i + 1] = std::u32string(1, U'A' + (i % 26));
        const std::string cmap = BuildToUnicodeCMap(entries);
        EXPECT_EQ(Occurrences(cmap, "100 beginbfchar \n"), static_cast<int>(count / 100));
        // The division rounds up: 150 entries give (150 + 99) / 100 = 2 blocks and 200 give 299 /
        // 100 = 2. The empty map is the exception, because it still writes one block with a count
        // of 0.
        EXPECT_EQ(Occurrences(cmap, "endbfchar \n"), count == 0 ? 1 : static_cast<int>((count + 99) / 100));
        if (count == 0) {
            EXPECT_NE(cmap.find("0 beginbfchar \nendbfchar \n"), std::string::npos);
        }
        if (count == 150) {
            EXPECT_NE(cmap.find("50 beginbfchar \n"), std::string::npos);
        }
        EXPECT_NE(cmap.find("endcmap \nCMapName currentdict /CMap defineresource pop \nend \nend \n"), std::string::npos);
    }
    // A character beyond the BMP is its surrogate pair.
    EXPECT_NE(BuildToUnicodeCMap({{7, U"\U00020000"}}).find("<0007> <D840DC00> \n"), std::string::npos);
}

// Only the embedding is switched off and the other options keep their defaults. The PDF then names
// its fonts and leaves it to the viewer to find them.
ConvertedPdf ConvertWithoutEmbedding(const std::string& ofd) {
    ConvertOptions options;
    options.EmbedFonts = 0;
    return ConvertOfd(ofd, options);
}

// The font dictionary's descriptor, directly or under its CIDFont.
CPDF_Dictionary DescriptorOf(const CPDF_Dictionary& font) {
    // A simple font holds its descriptor itself, while a Type0 font holds it one level down, in
    // its only descendant. When neither has one, the result is an empty dictionary, which the
    // callers assert against before they read from it.
    if (CPDF_Dictionary descriptor = font.GetDictFor("FontDescriptor")) return descriptor;
    CPDF_Array descendants = font.GetArrayFor("DescendantFonts");
    CPDF_Dictionary cid = descendants ? descendants.GetDirectObjectAt(0).AsDictionary() : CPDF_Dictionary();
    return cid ? cid.GetDictFor("FontDescriptor") : CPDF_Dictionary();
}

// A descriptor names an embedded program under one of three keys, depending on the program's
// format. A font counts as not embedded only when all three are absent.
bool NamesAProgram(const CPDF_Dictionary& descriptor) {
    return descriptor.KeyExist("FontFile") || descriptor.KeyExist("FontFile2") || descriptor.KeyExist("FontFile3");
}

// Without embedding, a Latin face is a simple TrueType font in
// WinAnsiEncoding: "€" and "—" take their Windows-1252 codes (0x80, 0x97),
// not their Unicode values, and read back as themselves.
TEST(OfdToPdfText, WinAnsiSystemFontKeepsEuroAndEmDash) {
    const std::string ofd =
        OnePage(Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"g 14 4\">Price 5\u20AC \u2014 paid</ofd:TextCode>")),
                Fonts(FontResource(70, "DejaVu Sans")));
    ConvertedPdf pdf = ConvertWithoutEmbedding(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Dictionary font = FontOf(pdf, 0, "JF1");
    ASSERT_TRUE(font);
    EXPECT_EQ(font.GetNameFor("Subtype"), "TrueType");
    EXPECT_EQ(font.GetNameFor("Encoding"), "WinAnsiEncoding");
    // The name carries no subset tag, since nothing is embedded and a viewer looks for the
    // installed face by this name.
    EXPECT_EQ(font.GetNameFor("BaseFont"), "DejaVuSans");
    EXPECT_EQ(font.GetIntegerFor("FirstChar"), 32);
    EXPECT_EQ(font.GetIntegerFor("LastChar"), 255);
    CPDF_Array widths = font.GetArrayFor("Widths");
    ASSERT_TRUE(widths);
    // The codes from 32 to 255 are 224 entries, and a code's width sits at the code less 32: the
    // Euro sign at 128 - 32 = 96 and the em dash at 151 - 32 = 119.
    ASSERT_EQ(widths.GetCount(), 224u);
    EXPECT_GT(widths.GetDirectObjectAt(0x80 - 32).GetInteger(), 0);  // the Euro sign's width
    EXPECT_GT(widths.GetDirectObjectAt(0x97 - 32).GetInteger(), 0);  // the em dash's
    CPDF_Dictionary descriptor = DescriptorOf(font);
    ASSERT_TRUE(descriptor);
    EXPECT_FALSE(NamesAProgram(descriptor));
    // The mask 0x24 takes in both the symbolic bit (4) and the nonsymbolic bit (0x20). Exactly one
    // of them may be set, and here it must be the second, so that a viewer uses the named
    // encoding.
    EXPECT_EQ(descriptor.GetIntegerFor("Flags") & 0x24, 0x20);  // nonsymbolic
    const std::string content = pdf.Content(0);
    // A simple font has codes of one byte. The 4 mm step differs from the glyph's own width, so a
    // number has to follow it, and the code stands in a string of its own.
    EXPECT_NE(content.find("<80>"), std::string::npos) << content;
    EXPECT_NE(content.find("<97>"), std::string::npos) << content;
    EXPECT_EQ(content.find(" Tr "), std::string::npos) << content;  // shown as text
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> text = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("Price 5\u20AC \u2014 paid", *text).sameOrder) << *text;
}

// A CJK face is a Type0 font over its character set's predefined CMap,
// with the CIDs' widths and no program; the text reads back.
TEST(OfdToPdfText, CjkSystemFontUsesThePredefinedCMap) {
    const std::string ofd =
        OnePage(Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"g 3 8\">\u4E2D\u6587AB</ofd:TextCode>")),
                Fonts(FontResource(70, "AR PL UMing CN")));
    ConvertedPdf pdf = ConvertWithoutEmbedding(ofd);
    ASSERT_TRUE(pdf.converted);
    CPDF_Dictionary font = FontOf(pdf, 0, "JF1");
    ASSERT_TRUE(font);
    EXPECT_EQ(font.GetNameFor("Subtype"), "Type0");
    EXPECT_EQ(font.GetNameFor("Encoding"), "UniGB-UCS2-H");
    CPDF_Dictionary cid = font.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
    ASSERT_TRUE(cid);
    EXPECT_EQ(cid.GetNameFor("Subtype"), "CIDFontType2");
    // DW is the width of every CID that the W array leaves out. The full-width characters need no
    // entry of their own, and the narrower Latin letters do.
    EXPECT_EQ(cid.GetIntegerFor("DW"), 1000);
    CPDF_Dictionary info = cid.GetDictFor("CIDSystemInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info.GetStringFor("Ordering"), "GB1");
    EXPECT_EQ(info.GetIntegerFor("Supplement"), 2);
    EXPECT_FALSE(cid.KeyExist("CIDToGIDMap"));
    CPDF_Dictionary descriptor = DescriptorOf(font);
    ASSERT_TRUE(descriptor);
    EXPECT_FALSE(NamesAProgram(descriptor));
    // The Latin letters are narrower than an em: their CIDs (34 and 35 in
    // Adobe-GB1) carry their widths.
    CPDF_Array widths = cid.GetArrayFor("W");
    ASSERT_TRUE(widths);
    bool latin = false;
    // The first CIDs of the runs sit at the even indexes. A has CID 34 and must begin a run; B,
    // with 35, can follow inside the same run and is not looked for.
    for (size_t i = 0; i + 1 < widths.GetCount(); i += 2) latin = latin || widths.GetDirectObjectAt(i).GetInteger() == 34;
    EXPECT_TRUE(latin);
    const std::string content = pdf.Content(0);
    // In this CMap the codes are the characters' UCS-2 values, so the content holds 4e2d and 0041,
    // and the viewer's own CMap turns them into CIDs.
    EXPECT_NE(content.find("<4e2d>"), std::string::npos) << content;
    EXPECT_NE(content.find("<0041>"), std::string::npos) << content;
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> text = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("\u4E2D\u6587AB", *text).sameOrder) << *text;
}

// Characters the encoding has no code for (Cyrillic in a Latin face's
// WinAnsi) go the outline way, and their text still reads.
TEST(OfdToPdfText, CharactersOutsideTheSystemEncodingAreOutlines) {
    const std::string ofd = OnePage(
        Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\" DeltaX=\"g 5 5\">\u041F\u0440\u0438\u0432\u0435\u0442</ofd:TextCode>")),
        Fonts(FontResource(70, "DejaVu Sans")));
    ConvertedPdf pdf = ConvertWithoutEmbedding(ofd);
    ASSERT_TRUE(pdf.converted);
    const std::string content = pdf.Content(0);
    EXPECT_NE(content.find("\nf Q\n"), std::string::npos) << content;
    // The font's name is left open here, unlike in the bold test: what matters is that some font
    // shows the text in mode 3, over the outlines.
    EXPECT_NE(content.find(" 1 Tf 3 Tr "), std::string::npos) << content;
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> text = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("\u041F\u0440\u0438\u0432\u0435\u0442", *text).sameCharacters) << *text;
}

// The character sets of the faces' code pages and the encodings they give.
TEST(OfdToPdfText, SystemEncodingsFollowTheCodePages) {
    // A row goes through both steps: the mask of code pages gives a character set, and the
    // character set gives either a predefined CMap or a one-byte code page. The code page is
    // compared only for simple fonts, so the 0 in the CJK rows is just a filler.
    struct Case {
        uint32_t mask;
        int charset;
        const char* cmap;  // empty: a simple font
        int codePage;
    };
    // Several masks have more than one bit set, to pin down which bit wins. With 0x40 | 0x1 | 0x2
    // the bit 0x40 decides and gives 134; 0x1 goes before 0x4000 and gives 0; and 0x2 gives way to
    // the other bits it is paired with, so it counts only when alone, giving 1.
    for (const Case& c : {Case{0x40 | 0x1 | 0x2, 134, "UniGB-UCS2-H", 0}, Case{0x8 | 0x2, 128, "90ms-RKSJ-H", 0},
                          Case{0x80 | 0x2, 136, "ETenms-B5-H", 0}, Case{0x20, 129, "KSCms-UHC-H", 0},
                          Case{0x10, 129, "KSCms-UHC-H", 0}, Case{0x1 | 0x4000, 0, "", 1252},
                          Case{0x4000 | 0x2, 204, "", 1251}, Case{0x8000 | 0x2, 222, "", 874},
                          Case{0x10000, 238, "", 1250}, Case{0x4 | 0x2, 2, "", 1252}, Case{0x2, 1, "", 1252}}) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(ofdtopdf::CharsetOfCodePageMask(c.mask), c.charset);
        const SystemFontEncoding encoding = ofdtopdf::SystemEncodingOfCharset(c.charset);
        EXPECT_EQ(encoding.cmapName, c.cmap);
        EXPECT_EQ(encoding.cjk, *c.cmap != 0);
        if (!encoding.cjk) {
            EXPECT_EQ(encoding.codePage, c.codePage);
        }
    }
    EXPECT_EQ(ofdtopdf::EncodeCharacter("CP1252", U'\u20AC'), "\x80");
    EXPECT_EQ(ofdtopdf::EncodeCharacter("CP1252", U'\u2014'), "\x97");
    // An empty result means that the character has no code. That holds for a Cyrillic letter in
    // code page 1252, and for a character beyond the BMP in UCS-2, which has no surrogate pairs. A
    // line break is refused as well, although the code page has a byte for it.
    EXPECT_EQ(ofdtopdf::EncodeCharacter("CP1252", U'\u0416'), "");
    EXPECT_EQ(ofdtopdf::EncodeCharacter("CP1252", U'\n'), "");
    EXPECT_EQ(ofdtopdf::EncodeCharacter("UCS-2BE", U'\u4E2D'), "\x4E\x2D");
    EXPECT_EQ(ofdtopdf::EncodeCharacter("UCS-2BE", U'\U00020000'), "");
    // This is the opposite direction, from a byte of a code page to its character. The last case
    // undoes the encoding of the Euro sign above.
    EXPECT_EQ(ofdtopdf::DecodeCodePageByte(1251, 0xC0), U'\u0410');
    EXPECT_EQ(ofdtopdf::DecodeCodePageByte(874, 0xA1), U'\u0E01');
    EXPECT_EQ(ofdtopdf::DecodeCodePageByte(1252, 0x80), U'\u20AC');
    // A one-byte codespace writes one-byte codes.
    const std::string cmap = BuildToUnicodeCMap(std::map<std::string, std::u32string>{{"\x80", U"\u20AC"}},
                                                      {{1, 0x00, 0xFF}});
    EXPECT_NE(cmap.find("1 begincodespacerange \n<00> <FF> \nendcodespacerange \n"), std::string::npos) << cmap;
    EXPECT_NE(cmap.find("<80> <20AC> \n"), std::string::npos) << cmap;
}

}  // namespace
}  // namespace XK::test
