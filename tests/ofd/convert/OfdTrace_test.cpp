// Conversion type 5, OFD to OFD through the trace engine: the options it
// refuses (no TraceFonts, texts too long for the sink's parameter block),
// a page the sink refuses, and 999.ofd with the sink replacing every third
// glyph: the replaced text objects draw in the trace font, everything else
// draws as before, untraced text keeps its font and pages without traced
// text keep their content parts byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <iostream>
#include <set>

#include "ofd/convert/CConvert_OFDToTrace.h"
#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertTestSupport.h"
#include "ofd/convert/OfdToPdfSupport.h"
#include "ofd/convert/TraceFontProvider.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "support/FakeTraceSink.h"

namespace XK::test {
namespace {

// Neither text is passed by its terminating zero: Provider gives the lengths itself, 7 for the
// letters of "license" and 6 for "serial". A changed text needs its length changed there too.
const uint8_t kText1[] = "license";
const uint8_t kText3[] = "serial";

// Only the first and third texts are set; the second stays at its default. The provider holds
// plain pointers, so the sink handed in has to live until the conversion is over.
TraceFontProvider Provider(IPDF_TraceSink* sink) {
    TraceFontProvider provider;
    provider.Text1 = kText1;
    provider.Text1Length = 7;
    provider.Text3 = kText3;
    provider.Text3Length = 6;
    provider.Sink = sink;
    return provider;
}

// Runs the conversion from memory to memory and sets the Type in the caller's own options. A
// failed conversion returns an empty string, so a test that cares about the outcome passes
// converted.
std::string TracePackage(const std::string& ofd, ConvertOptions& options, bool* converted = nullptr) {
    options.Type = kConvertOfdTrace;
    CStreamRef input = CreateMemoryStreamCopy(ofd.data(), ofd.size());
    CStreamRef output = CreateNamedMemoryStreamShared(L"out.ofd");
    const bool ok = ConvertStreams(input.Get(), output.Get(), &options, false);
    if (converted) *converted = ok;
    std::string bytes;
    if (ok) ReadWholeStream(output.Get(), bytes);
    return bytes;
}

// The font is declared by name alone, with no FontFile. Its ID 70 is the one SimSunText refers to,
// and the tests tell kept text from traced text by it.
const char kSimSunFont[] = "<ofd:Fonts><ofd:Font ID=\"70\" FontName=\"宋体\" FamilyName=\"宋体\"/></ofd:Fonts>";

// In DeltaX, "g 9 8" stands for nine advances of 8, which places up to ten characters one Size
// apart: the four of "宋体文字" start at X 0, 8, 16 and 24.
std::string SimSunText(uint32_t id, const std::string& text, float y = 20) {
    return "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"10 " + std::to_string(y) +
           " 150 20\" Font=\"70\" Size=\"8\"><ofd:FillColor Value=\"0 0 0\"/><ofd:TextCode X=\"0\" Y=\"10\" "
           "DeltaX=\"g 9 8\">" +
           text + "</ofd:TextCode></ofd:TextObject>";
}

TEST(OfdTrace, WithoutTraceFontsOpenSucceedsAndConvertFails) {
    const std::string ofd = OnePage(Layer(SimSunText(30, "宋体文字")), kSimSunFont);
    ConvertOptions options;
    options.Type = kConvertOfdTrace;
    // The converter is driven directly here, not through ConvertStreams, because Open and Convert
    // have to be told apart: the missing provider shows only in Convert.
    CConvert_OFDToTrace converter(CreateMemoryStreamCopy(ofd.data(), ofd.size()),
                                  CreateNamedMemoryStreamShared(L"out.ofd"), options);
    EXPECT_TRUE(converter.Open());
    EXPECT_FALSE(converter.Convert());
    // Through the file form nothing is left behind.
    CTempFolder folder;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ConvertFile opens the file.
    std::ofstream(folder / "in.ofd", std::ios::binary) << ofd;
    EXPECT_FALSE(ConvertFile((folder / "in.ofd").wstring(), (folder / "out.ofd").wstring(), &options));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"in.ofd"});
    // A provider without a sink is no provider.
    TraceFontProvider empty;
    options.TraceFonts = &empty;
    // Starts as true so that the false expected below can only come from the conversion's own
    // result.
    bool converted = true;
    TracePackage(ofd, options, &converted);
    EXPECT_FALSE(converted);
}

TEST(OfdTrace, TextsTooLongForTheSinkAreRefusedBeforeAnyPage) {
    const std::string ofd = OnePage(Layer(SimSunText(30, "宋体文字")), kSimSunFont);
    // The pointers handed over stay the same in each case and only the lengths vary, so a length
    // of 63 takes the first 63 bytes of a 64-byte text.
    const std::string long64(64, 'x'), part(64, 'y');
    struct Case {
        const char* note;
        int32_t first, second, third;
        bool converts;
    };
    // The first two lengths are limited together and the third by itself. 63 + 64 = 127 passes
    // while 64 + 64 = 128 does not; in the third case 7 + 0 is well within the limit, so only the
    // 64 can cause the refusal.
    const Case cases[] = {{"127 bytes together and a third of 63", 63, 64, 63, true},
                          {"128 bytes together", 64, 64, 0, false},
                          {"a third text of 64 bytes", 7, 0, 64, false},
                          {"a negative length", -1, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // A new sink for each case keeps the calls of an earlier case from being counted in a
        // later one.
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
        TracePackage(ofd, options, &converted);
        EXPECT_EQ(converted, c.converts);
        // A refusal has to come before the sink is called at all, not just before a page is
        // finished; a case that converts must have reached it.
        EXPECT_EQ(sink.calls.empty(), !c.converts);
        if (c.converts) {
            ASSERT_FALSE(sink.starts.empty());
            // The first two texts arrive as one run of 63 + 64 = 127 bytes, and the third
            // separately with its 63.
            EXPECT_EQ(sink.starts[0].bytes.size(), 127u);
            EXPECT_EQ(sink.starts[0].third.size(), 63u);
        }
    }
}

TEST(OfdTrace, PageTheSinkRefusesIsReportedAndKeptTheOthersTraced) {
    OfdPackageSpec spec;
    // Both pages use font 70 and differ only in their text, so a different font ID after the
    // conversion shows which page was traced.
    spec.pages.push_back({Layer(SimSunText(30, "宋体文字")), {}, {}});
    spec.pages.push_back({Layer(SimSunText(31, "第二页")), {}, {}});
    spec.publicRes = kSimSunFont;
    const std::string ofd = BuildOfd(spec);
    FakeTraceSink sink;
    if (!sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
    // Only the first Start is given a failing result. The second page's Start succeeds, which
    // shows that a refusal does not end the conversion.
    sink.startResults = {-1};
    // With a step of 1 each glyph is replaced, so the second page's only text object goes over to
    // the trace font as a whole.
    sink.map = FakeTraceSink::ReplaceEvery(1, L"sysfST");
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.TraceFonts = &provider;
    // The capture covers the conversion alone and ends before the first ASSERT, which could
    // otherwise leave the test with stdout still captured. The exact comparison below also demands
    // that the traced page prints nothing.
    testing::internal::CaptureStdout();
    bool converted = false;
    const std::string out = TracePackage(ofd, options, &converted);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(converted);
    EXPECT_EQ(printed, "ofd suyuan failed\n");
    EXPECT_EQ(sink.Count("Start"), 2);
    std::unique_ptr<CParser> parser = OpenPackage(out);
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    // The content has to be loaded before the layers are read. The unchecked cast rests on the
    // package built above, where each page holds one layer with one text object.
    auto fontOf = [&](int page) {
        CPage* p = document->GetPage(page);
        p->LoadContent();
        auto* text = static_cast<CTextObject*>(p->GetLayer(0)->GetObject(0));
        return text->GetFontID();
    };
    EXPECT_EQ(fontOf(0), 70u);  // refused: kept
    const uint32_t traced = fontOf(1);
    // Traced text points at a font resource of its own; font 70 is not rewritten to become the
    // trace font.
    EXPECT_NE(traced, 70u);
    auto* font = dynamic_cast<CFont*>(document->GetResources()->GetResourceByID(traced).get());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFontName(), L"sysfST");
    EXPECT_TRUE(font->GetFontFileStream());
    // The source font resource is untouched.
    auto* source = dynamic_cast<CFont*>(document->GetResources()->GetResourceByID(70).get());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetFontName(), L"宋体");
    EXPECT_TRUE(source->GetFontFile().empty());
}

// Our drawing of every page of a package at 96 dpi.
std::vector<RgbImage> DrawPackage(CDocument* document) {
    std::vector<RgbImage> pages;
    for (int i = 0; i < document->GetPageCount(); ++i) {
        CPage* page = document->GetPage(i);
        const CFX_RectF box = page->GetBox(0);
        // The scale has to equal the one DrawOfdPage works out for its default 96 dpi: 2.835 * 96
        // / 72 = 3.78 pixels a millimetre. An A4 page of 210 by 297 becomes 793 by 1122 pixels,
        // the fractions cut off.
        const float scale = 2.835f * 96 / 72;
        pages.push_back(DrawOfdPage(page, static_cast<int>(box.width * scale), static_cast<int>(box.height * scale)));
    }
    return pages;
}

// The page-pixel box of a text object's Boundary, widened by a margin.
PixelRect BoxOf(const CTextObject& text, float scale) {
    // The width and height are taken from the widened left and top, so the margin counts on both
    // sides. At 3.78 pixels a millimetre, x 10 and width 150 give left 37 - 3 = 34, right 604 + 3
    // = 607 and width 573. The Boundary is scaled as it stands, which fits a page box starting at
    // 0 0.
    const OfdBox b = text.GetBoundary();
    const int margin = 3;
    const int left = static_cast<int>(b.x * scale) - margin, top = static_cast<int>(b.y * scale) - margin;
    return PixelRect{left, top, static_cast<int>((b.x + b.width) * scale) + margin - left,
                     static_cast<int>((b.y + b.height) * scale) + margin - top};
}

TEST(OfdTrace, CorpusDocumentTracesOnlyTheReplacedTextObjects) {
    const std::filesystem::path file =
        std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the corpus is missing";
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FakeTraceSink sink;
    if (!sink.UseDejaVuTraceFonts()) GTEST_SKIP() << "the DejaVu faces are not installed";
    sink.map = FakeTraceSink::ReplaceEvery(3, L"sysfST");
    TraceFontProvider provider = Provider(&sink);
    ConvertOptions options;
    options.TraceFonts = &provider;
    // The range counts from 0 and includes its end, so the pages with index 0 and 1 are traced.
    // The part names Page_2 to Page_4 and the p <= 1 check below depend on it.
    options.SetPageRange(0, 1);  // pages 3 to 5 are not traced
    bool converted = false;
    const std::string traced = TracePackage(original, options, &converted);
    ASSERT_TRUE(converted);
    // Guards against a pass in which the sink was hardly asked about any glyphs.
    EXPECT_GT(sink.mapCalls.size(), 30u);

    // The untraced pages' content parts byte for byte.
    for (int page : {2, 3, 4}) {
        const std::string part = "Doc_0/Pages/Page_" + std::to_string(page) + "/Content.xml";
        EXPECT_EQ(ReadEntry(traced, part), ReadEntry(original, part)) << part;
    }

    // The original is parsed twice because byHand is edited in memory below, while before has to
    // stay as it was for the pixel comparison.
    std::unique_ptr<CParser> before = OpenPackage(original), after = OpenPackage(traced), byHand = OpenPackage(original);
    ASSERT_TRUE(before && after && byHand);
    CDocument* beforeDoc = before->GetDocument(DocRef{0, -1});
    CDocument* afterDoc = after->GetDocument(DocRef{0, -1});
    CDocument* handDoc = byHand->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(beforeDoc && afterDoc && handDoc);

    // By hand: the replaced objects of the original pointed at a font of
    // the trace font's whole program (DejaVu Sans), their transforms gone.
    Font* dejavu = sink.fonts[L"sysfST"];
    ASSERT_TRUE(dejavu);
    auto* handFont = dynamic_cast<CFont*>(handDoc->GetResources()->NewResource(3));
    ASSERT_TRUE(handFont);
    handFont->SetFontName(L"sysfST");
    handFont->SetFamilyName(L"sysfST");
    ASSERT_TRUE(handFont->SetFontFileData(CreateMemoryStreamCopy(dejavu->GetProgramData(), dejavu->GetProgramSize()), true));

    const float scale = 2.835f * 96 / 72;
    int replacedObjects = 0, keptInTraceFont = 0;
    // Filled by page index during the walk and read again when the drawings are compared. A page
    // without an entry there gets an empty list, so no pixel of it may change.
    std::map<int, std::vector<PixelRect>> replacedBoxes;
    for (int p = 0; p < afterDoc->GetPageCount(); ++p) {
        CPage* page = afterDoc->GetPage(p);
        CPage* hand = handDoc->GetPage(p);
        ASSERT_TRUE(page->LoadContent() && hand->LoadContent());
        // The two documents are walked by the same layer and object indexes, which works only
        // while tracing keeps the number and order of objects. The ASSERT on handText stops the
        // test if a text object has no text counterpart.
        for (int l = 0; l < page->GetLayerCount(); ++l) {
            CLayer* layer = page->GetLayer(l);
            CLayer* handLayer = hand->GetLayer(l);
            for (int i = 0; i < layer->GetObjectCount(); ++i) {
                auto* text = dynamic_cast<CTextObject*>(layer->GetObject(i));
                if (!text) continue;
                auto* font = dynamic_cast<CFont*>(afterDoc->GetResources()->GetResourceByID(text->GetFontID()).get());
                ASSERT_TRUE(font);
                auto* handText = dynamic_cast<CTextObject*>(handLayer->GetObject(i));
                ASSERT_TRUE(handText);
                if (font->GetFontName() == L"sysfST") {
                    ++replacedObjects;
                    replacedBoxes[p].push_back(BoxOf(*text, scale));
                    EXPECT_TRUE(p <= 1);
                    handText->SetFontID(handFont->GetID());
                    // A CGTransform names glyphs by their index in the original font, which would
                    // pick other shapes in DejaVu Sans. Removing one moves the rest down, so index
                    // 0 is removed until none is left.
                    for (int g = 0; g < handText->GetTextCodeGroupCount(); ++g)
                        while (handText->GetTextCodeGroup(g)->GetCGTransformCount() > 0)
                            handText->GetTextCodeGroup(g)->RemoveCGTransform(0);
                } else if (font->GetFontName() == L"宋体" || font->GetFontName() == L"楷体") {
                    // Counts text still in 宋体 or 楷体, the fonts it had before, and checks that its
                    // font ID is the original one.
                    ++keptInTraceFont;
                    EXPECT_EQ(text->GetFontID(), handText->GetFontID());
                }
            }
        }
    }
    // Without these two counts the comparisons could pass on a document where nothing was
    // replaced, or where no text was left alone.
    EXPECT_GT(replacedObjects, 5);
    EXPECT_GT(keptInTraceFont, 0);  // untraced text in the same fonts keeps them

    // Drawn only now because the hand-made document was changed object by object in the loop above
    // and exists only in memory.
    const std::vector<RgbImage> was = DrawPackage(beforeDoc), is = DrawPackage(afterDoc), hand = DrawPackage(handDoc);
    ASSERT_EQ(was.size(), is.size());
    for (size_t p = 0; p < is.size(); ++p) {
        SCOPED_TRACE(p);
        const std::vector<PixelRect>& boxes = replacedBoxes[static_cast<int>(p)];
        // Outside the replaced objects not a pixel changes.
        int differing = 0, changedInside = 0;
        for (int y = 0; y < is[p].height; ++y)
            for (int x = 0; x < is[p].width; ++x) {
                bool inside = false;
                // Boxes may overlap; a pixel inside several of them still counts once.
                for (const PixelRect& r : boxes) inside = inside || r.Contains(x, y);
                const bool changed = std::memcmp(is[p].At(x, y), was[p].At(x, y), 3) != 0;
                if (!inside && changed) ++differing;
                if (inside && changed) ++changedInside;
            }
        EXPECT_EQ(differing, 0);
        // The replaced objects do draw otherwise: in the trace font.
        EXPECT_EQ(changedInside > 0, !boxes.empty());
        // Inside them the page draws as the hand-made one.
        const FidelityFigures figures = CompareDrawings(hand[p], is[p], {});
        // The figure covers the page as a whole, and up to half a percent of difference is
        // allowed, unlike the check outside the boxes, which allows none.
        EXPECT_LE(figures.differingPercent, 0.5) << FormatFigures("traced against by hand", figures);
        // Printed on success too, so that a drift still below the limit can be seen in the test's
        // output.
        std::cout << FormatFigures("page " + std::to_string(p + 1) + " traced against by hand", figures) << ", "
                  << boxes.size() << " replaced objects, " << changedInside << " pixels changed inside them, " << differing
                  << " outside\n";
    }
}

}  // namespace
}  // namespace XK::test
