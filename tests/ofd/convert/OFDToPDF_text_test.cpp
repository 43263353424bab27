// OFD text to PDF text: glyphs where the renderer puts them, subset fonts
// with their codes, widths and ToUnicode maps, names kept per document,
// and outlines with invisible text where plain text cannot match.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_text_p.h"
#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"

namespace XK::test {
namespace {

std::string Fonts(const std::string& fonts) { return "<ofd:Fonts>" + fonts + "</ofd:Fonts>"; }

std::string FontResource(uint32_t id, const std::string& name) {
    return "<ofd:Font ID=\"" + std::to_string(id) + "\" FontName=\"" + name + "\" FamilyName=\"" + name + "\"/>";
}

std::string TextObject(uint32_t font, const std::string& code, const std::string& extra = {},
                       const std::string& boundary = "10 10 150 20") {
    return "<ofd:TextObject ID=\"40\" Boundary=\"" + boundary + "\" Font=\"" + std::to_string(font) +
           "\" Size=\"10\"" + extra + "><ofd:FillColor Value=\"0 0 0\"/>" + code + "</ofd:TextObject>";
}

std::optional<std::string> PdfText(const std::string& bytes, int page) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kr-ofdtopdf-text-" + std::to_string(::getpid()) + ".pdf");
    {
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

TEST(OfdToPdfText, TextBecomesSearchableTextInAnEmbeddedSubset) {
    const std::string ofd = OnePage(Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\">Hello, PDF</ofd:TextCode>")),
                                    Fonts(FontResource(70, "DejaVu Sans")));
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    const std::string content = pdf.Content(0);
    EXPECT_NE(content.find("BT\n/JF1 1 Tf "), std::string::npos) << content;
    EXPECT_EQ(content.find(" Tr "), std::string::npos) << content;  // filled text, shown as it is
    CPDF_Dictionary font = FontOf(pdf, 0, "JF1");
    ASSERT_TRUE(font);
    EXPECT_EQ(font.GetNameFor("Subtype"), "Type0");
    EXPECT_EQ(font.GetNameFor("Encoding"), "Identity-H");
    const std::string base = font.GetNameFor("BaseFont");
    ASSERT_GT(base.size(), 7u);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(base[i] >= 'A' && base[i] <= 'Z') << base;
    EXPECT_EQ(base[6], '+');
    CPDF_Dictionary cid = font.GetArrayFor("DescendantFonts").GetDirectObjectAt(0).AsDictionary();
    ASSERT_TRUE(cid);
    EXPECT_EQ(cid.GetNameFor("Subtype"), "CIDFontType2");
    EXPECT_TRUE(cid.GetStreamFor("CIDToGIDMap"));
    CPDF_Dictionary descriptor = cid.GetDictFor("FontDescriptor");
    ASSERT_TRUE(descriptor);
    CPDF_Stream program = descriptor.GetStreamFor("FontFile2");
    ASSERT_TRUE(program);
    std::string bytes;
    ASSERT_TRUE(program.GetData(bytes));
    EXPECT_EQ(program.GetDict().GetIntegerFor("Length1"), static_cast<int>(bytes.size()));
    EXPECT_LT(bytes.size(), 60000u);  // a subset, not the whole face
    // Every width that is not 1000 is listed.
    CPDF_Array widths = cid.GetArrayFor("W");
    ASSERT_TRUE(widths);
    EXPECT_GE(widths.GetCount(), 2u * 8);  // eight distinct glyphs of other widths
    CPDF_Stream toUnicode = font.GetStreamFor("ToUnicode");
    ASSERT_TRUE(toUnicode);
    std::string cmap;
    ASSERT_TRUE(toUnicode.GetData(cmap));
    EXPECT_NE(cmap.find("<0001> <0048> \n"), std::string::npos) << cmap;  // the first code is H
    EXPECT_EQ(QpdfProblems(pdf.bytes), "");
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> text = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(CompareText("Hello, PDF", *text).sameOrder) << *text;
    std::optional<RgbImage> drawn = DrawPdfBytes(pdf.bytes, 1, 96);
    ASSERT_TRUE(drawn);
    OpenedPackageFixture fixture(ofd);
    const FidelityFigures figures =
        CompareDrawings(DrawOfdPage(fixture.document->GetPage(0), drawn->width, drawn->height), *drawn);
    std::cout << FormatFigures("subset text", figures) << "\n";
    EXPECT_LE(figures.differingPercent, 0.5);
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
    EXPECT_NE(pdf.Content(0).find("[<0001>102<0002>2<0003>]TJ\n"), std::string::npos) << pdf.Content(0);
    // One glyph alone writes no number.
    ConvertedPdf one = ConvertOfd(OnePage(Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\">a</ofd:TextCode>")),
                                          Fonts(FontResource(70, "DejaVu Sans Mono"))));
    ASSERT_TRUE(one.converted);
    EXPECT_NE(one.Content(0).find(" Tm [<0001>]TJ\n"), std::string::npos) << one.Content(0);
}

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

TEST(OfdToPdfText, BoldTextIsItsOutlinesWithTheTextUnseenOverThem) {
    const std::string ofd = OnePage(
        Layer(TextObject(70, "<ofd:TextCode X=\"0\" Y=\"10\">Heavy</ofd:TextCode>", " Weight=\"700\"")),
        Fonts(FontResource(70, "DejaVu Sans")));
    ConvertedPdf pdf = ConvertOfd(ofd);
    ASSERT_TRUE(pdf.converted);
    const std::string content = pdf.Content(0);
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
    EXPECT_NE(cmap.find("<0001> <00410042> \n"), std::string::npos) << cmap;
    EXPECT_NE(cmap.find("<0002> <0043> \n"), std::string::npos) << cmap;
    if (!HaveTool("mutool")) GTEST_SKIP() << "mutool missing";
    std::optional<std::string> extracted = PdfText(pdf.bytes, 1);
    ASSERT_TRUE(extracted);
    EXPECT_TRUE(CompareText("ABC", *extracted).sameCharacters) << *extracted;
}

TEST(OfdToPdfText, ToUnicodeBlocksOfAHundred) {
    for (size_t count : {0u, 100u, 150u, 200u}) {
        SCOPED_TRACE(count);
        std::map<uint32_t, std::u32string> entries;
        for (uint32_t i = 0; i < count; ++i) entries[i + 1] = std::u32string(1, U'A' + (i % 26));
        const std::string cmap = ofdtopdf::BuildToUnicode(entries);
        EXPECT_EQ(Occurrences(cmap, "100 beginbfchar \n"), static_cast<int>(count / 100));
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
    EXPECT_NE(ofdtopdf::BuildToUnicode({{7, U"\U00020000"}}).find("<0007> <D840DC00> \n"), std::string::npos);
}

}  // namespace
}  // namespace XK::test
