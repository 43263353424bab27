// The page render helper: resource lookup by ID and the trace pass with a
// recording sink.
#include "ofd/render/CRipPubFun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CTextObject.h"
#include "support/FakeTraceSink.h"
#include "tests/ofd/font/FontFixture.h"

namespace XK {
namespace {

using namespace XK::test;

// The tests' sink: codes one above each character, and a name that
// fills every unit it is given, without a terminating zero.
struct RecordingSink final : test::FakeTraceSink {
    RecordingSink() {
        // The lambda reads mapResult through this at each call, so a test may set it after
        // construction. A copied sink would still read the original's value.
        map = [this](const MapCall& call) {
            Answer answer{mapResult, L"", L"", true};
            // A text "AB" is answered with "BC", so a test can tell a replaced code from the
            // character that was sent.
            for (wchar_t c : call.text) answer.values += static_cast<wchar_t>(c + 1);
            return answer;
        };
    }
    // With 1 a pass can succeed; ImagePagesAndFailedPasses sets 0 so that the sink replaces
    // nothing.
    int mapResult = 1;
};

// The Boundary starts at 0,0, so x and y serve as page positions, and by default the characters
// stand 5 apart. The ID is x * 7 + y cut to an integer: 10 and 50 give 120, and two texts at one
// place would share an ID. X is written as an integer and loses its fraction, while Y keeps it,
// 58.5 becoming 58.500000.
std::string Text(const std::string& font, float x, float y, const std::string& text,
                 const std::string& extra = " DeltaX=\"5\"") {
    return "<ofd:TextObject ID=\"" + std::to_string(static_cast<int>(x * 7 + y)) +
           "\" Boundary=\"0 0 200 200\" Font=\"" + font + "\" Size=\"10\"><ofd:TextCode X=\"" +
           std::to_string(static_cast<int>(x)) + "\" Y=\"" + std::to_string(y) + "\"" + extra + ">" + text +
           "</ofd:TextCode></ofd:TextObject>";
}

std::string Layer(const std::string& objects) {
    return "<ofd:Content><ofd:Layer ID=\"2\">" + objects + "</ofd:Layer></ofd:Content>";
}

// IDs 10 and 12 name fonts that are traced and 11 one that is not, while 20 is a resource that is
// no font. Nothing here has ID 99, which gives a text whose font is missing.
const char kTraceFonts[] =
    "<ofd:Fonts><ofd:Font ID=\"10\" FontName=\"simsun\"/><ofd:Font ID=\"11\" FontName=\"SimHei\"/>"
    "<ofd:Font ID=\"12\" FontName=\"方正仿宋\"/></ofd:Fonts>"
    "<ofd:DrawParams><ofd:DrawParam ID=\"20\"/></ofd:DrawParams>";

bool Attach(CPage* page, RecordingSink& sink) {
    return page && page->SetTraceSink(&sink, reinterpret_cast<const uint8_t*>("abc"), 3, nullptr, 0,
                                      reinterpret_cast<const uint8_t*>("xyz"), 3, 1);
}

TEST(CRipPubFun, PageResourceComesBeforeTheDocumentOne) {
    FontPackage package = OpenFontPackage(
        "<ofd:Fonts><ofd:Font ID=\"10\" FontName=\"Document\"/><ofd:Font ID=\"F1\" FontName=\"Named\"/>"
        "</ofd:Fonts>",
        {}, "<ofd:PageRes>PageRes.xml</ofd:PageRes><ofd:Content/>",
        {{"Doc_0/Pages/Page_0/PageRes.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\">"
          "<ofd:Fonts><ofd:Font ID=\"10\" FontName=\"Page\"/></ofd:Fonts></ofd:Res>"}});
    ASSERT_NE(package.page, nullptr);
    // ID 10 is defined in both resource files, as Document and as Page, so the name read after
    // loading tells which one was found. The cast gives null for a resource that is no font, so
    // the check below covers a miss and a wrong kind alike.
    auto* font = dynamic_cast<CFont*>(CRipPubFun::GetResourceByID(package.page, 10));
    ASSERT_NE(font, nullptr);
    font->EnsureLoaded();
    EXPECT_EQ(font->GetFontName(), L"Page");
    // F1 is defined in the document alone, so this lookup has to go on past the page's resources.
    auto* named = dynamic_cast<CFont*>(CRipPubFun::GetResourceByIDText(package.page, "F1"));
    ASSERT_NE(named, nullptr);
    named->EnsureLoaded();
    EXPECT_EQ(named->GetFontName(), L"Named");
    EXPECT_EQ(CRipPubFun::GetResourceByID(package.page, 99), nullptr);
    EXPECT_EQ(CRipPubFun::GetResourceByID(nullptr, 10), nullptr);
    // The ID is matched as text: "010" does not find the font with ID 10, though the numbers are
    // equal.
    EXPECT_EQ(CRipPubFun::GetResourceByIDText(package.page, "010"), nullptr);
}

TEST(CRipPubFun, OnlyTraceFontsAreTraced) {
    // Five texts on one baseline, one for each kind of Font reference: two traced names, SimHei, a
    // draw parameter and an undefined ID. Their characters differ, so the mapped text shows which
    // of them were sent.
    FontPackage package =
        OpenFontPackage(kTraceFonts, {},
                        Layer(Text("10", 10, 50, "宋") + Text("11", 20, 50, "黑") + Text("12", 30, 50, "仿") +
                              Text("20", 40, 50, "参") + Text("99", 50, 50, "无")));
    ASSERT_NE(package.page, nullptr);
    RecordingSink sink;
    ASSERT_TRUE(Attach(package.page, sink));
    CRipPubFun* helper = package.page->GetRipPubFun();
    ASSERT_TRUE(helper->RunTrace());
    EXPECT_EQ(sink.Mapped(), L"宋仿");
    ASSERT_EQ(sink.mapCalls.size(), 2u);
    EXPECT_EQ(sink.mapCalls[0].font, L"simsun");
    EXPECT_EQ(sink.mapCalls[1].font, L"方正仿宋");
    // 10 / 25.4 * 72 is 28.3 points, and the sink gets the whole number 28.
    EXPECT_EQ(sink.mapCalls[0].size, 28);  // 10 mm
    EXPECT_EQ(sink.mapCalls[0].codesCapacity, 2u);
    EXPECT_EQ(sink.Count("Start"), 1);
    EXPECT_EQ(sink.Count("End"), 1);
    ASSERT_EQ(sink.endWords.size(), 1u);
    EXPECT_EQ(sink.endWords[0], 0);
    EXPECT_EQ(helper->GetTraceSink(), &sink);  // kept after a pass that replaced

    // The answers are kept for the text drawing.
    auto* text = static_cast<CTextObject*>(package.page->GetLayer(0)->GetObject(0));
    // The run is looked up by the page's own text code object, not by its characters. The
    // unchecked cast above holds because the first object given to Layer is a text.
    const TraceRun* run = helper->FindTraceText(text->GetTextCodeGroup(0)->GetTextCode());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->codes[0], static_cast<wchar_t>(L'宋' + 1));
    // The sink's name filled all 32 units without a zero: 32 are read.
    EXPECT_EQ(run->replacementName, std::wstring(32, L'N'));
}

TEST(CRipPubFun, AnnotationAppearancesAreTracedAfterTheLayers) {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    // FileLoc is relative to the folder of Annotations.xml: Page_0/Annotation.xml under
    // Doc_0/Annots is the second file given here.
    FontPackage package = OpenFontPackage(
        kTraceFonts, {}, Layer(Text("10", 10, 50, "宋")),
        {{"Doc_0/Annots/Annotations.xml",
          "<ofd:Annotations " + ns +
              "><ofd:Page "
              "PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page></ofd:Annotations>"},
         {"Doc_0/Annots/Page_0/Annotation.xml",
          "<ofd:PageAnnot " + ns +
              "><ofd:Annot ID=\"40\" Type=\"Path\"><ofd:Appearance Boundary=\"0 0 100 100\">" +
              Text("10", 5, 50, "注") + Text("11", 0, 50, "黑") +
              "</ofd:Appearance></ofd:Annot></ofd:PageAnnot>"}},
        "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>");
    ASSERT_NE(package.page, nullptr);
    RecordingSink sink;
    ASSERT_TRUE(Attach(package.page, sink));
    ASSERT_TRUE(package.page->GetRipPubFun()->RunTrace());
    // 注 at x 5 comes from the annotation and 宋 at x 10 from the layer, both at y 50, so the
    // sorting mixes the two sources. 黑 at x 0 would lead the line, but its font is not traced.
    EXPECT_EQ(sink.Mapped(), L"注宋");  // one line, in ascending x
}

TEST(CRipPubFun, CharactersAreGroupedIntoLinesInReadingOrder) {
    // Size 10: a baseline less than 9 mm off a line's first character joins
    // it; in content order the later line and the right-hand text come first.
    FontPackage package = OpenFontPackage(
        kTraceFonts, {},
        Layer(Text("10", 30, 58.5f, "CD") + Text("10", 10, 50, "AB") + Text("10", 0, 60, "EF") +
              Text("10", 0, 40, "GH") + Text("10", 20, 41, "IJ", " DeltaX=\"-30\"")));
    ASSERT_NE(package.page, nullptr);
    RecordingSink sink;
    ASSERT_TRUE(Attach(package.page, sink));
    CRipPubFun* helper = package.page->GetRipPubFun();
    ASSERT_TRUE(helper->RunTrace());
    // Line y 40: G (0), H (5), J (-10), I (20) in ascending x; line y 50:
    // A, B, C, D; line y 60 (1.0 x size below 50): E, F.
    EXPECT_EQ(sink.Mapped(), L"JGHIABCDEF");
    EXPECT_EQ(helper->GetLines().size(), 3u);
}

TEST(CRipPubFun, ImagePagesAndFailedPasses) {
    const std::string image = "<ofd:ImageObject ID=\"30\" Boundary=\"0 0 10 10\" ResourceID=\"7\"/>";
    const std::string path =
        "<ofd:PathObject ID=\"31\" Boundary=\"0 0 10 10\"><ofd:AbbreviatedData>M 0 0 L 1 "
        "1</ofd:AbbreviatedData>"
        "</ofd:PathObject>";
    // startResult and mapResult are what the sink answers; result, starts and sinkKept are what
    // the pass must then return, how often it calls Start, and whether the sink stays attached.
    struct Case {
        const char* note;
        std::string content;
        int startResult;
        int mapResult;
        bool result;
        int starts;
        bool sinkKept;
    };
    // A lone image returns true without a Start and keeps the sink. The other cases call Start
    // once, even when the sink refuses it or the page has no layers, and end false with the sink
    // dropped.
    const Case cases[] = {
        {"one image: the image drawing hands it over", Layer(image), 0, 1, true, 0, true},
        {"two images are traced", Layer(image + image), 0, 1, false, 1, false},
        {"an image and a path are traced", Layer(image + path), 0, 1, false, 1, false},
        {"the sink replaces nothing", Layer(Text("10", 0, 50, "宋")), 0, 0, false, 1, false},
        {"the sink refuses the start", Layer(Text("10", 0, 50, "宋")), -1, 1, false, 1, false},
        {"no layers", "<ofd:Content/>", 0, 1, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        FontPackage package = OpenFontPackage(kTraceFonts, {}, c.content);
        ASSERT_NE(package.page, nullptr);
        RecordingSink sink;
        sink.startResult = c.startResult;
        sink.mapResult = c.mapResult;
        ASSERT_TRUE(Attach(package.page, sink));
        CRipPubFun* helper = package.page->GetRipPubFun();
        EXPECT_EQ(helper->RunTrace(), c.result);
        // Checked ahead of the second RunTrace below, so it counts the first pass alone.
        EXPECT_EQ(sink.Count("Start"), c.starts);
        EXPECT_EQ(helper->GetTraceSink() != nullptr, c.sinkKept);
        if (!c.result) {
            EXPECT_TRUE(helper->GetLines().empty());  // caches cleared
            EXPECT_FALSE(helper->RunTrace());         // no sink any more
        }
        // A refused start has to end the pass before any text reaches the sink.
        if (c.startResult < 0) {
            EXPECT_TRUE(sink.Mapped().empty());
        }
    }
}

TEST(CRipPubFun, PageMakesItsHelperOnTheFirstSink) {
    FontPackage package = OpenFontPackage(kTraceFonts, {}, Layer(Text("10", 10, 50, "宋")));
    ASSERT_NE(package.page, nullptr);
    EXPECT_EQ(package.page->GetRipPubFun(), nullptr);
    EXPECT_FALSE(package.page->RunTrace()) << "no helper yet";
    RecordingSink sink;
    ASSERT_TRUE(Attach(package.page, sink));
    CRipPubFun* helper = package.page->GetRipPubFun();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetTraceSink(), &sink);
    // Setting a sink again has to reuse the helper, since a caller may still hold the pointer it
    // got before.
    ASSERT_TRUE(Attach(package.page, sink));
    EXPECT_EQ(package.page->GetRipPubFun(), helper) << "one helper per page";
    EXPECT_TRUE(package.page->RunTrace());
    EXPECT_EQ(sink.Mapped(), L"宋");
}

TEST(CRipPubFun, ParameterStringsAreCutToTheirArrays) {
    FontPackage package = OpenFontPackage(kTraceFonts);
    ASSERT_NE(package.page, nullptr);
    // A helper of its own: the page's is made with its parameters.
    CRipPubFun own(package.page);
    CRipPubFun* helper = &own;
    EXPECT_EQ(helper->BeginImageTrace(), -1000);  // no parameter block yet
    struct Case {
        size_t first, second, third;
        size_t wantLength, wantPrefix, wantThird;
        int wantPrefixed;
    };
    // The second string goes in front and shares 127 bytes with the first: 50 bytes of it leave
    // 127 - 50 = 77 for the first, and 200 are cut to 127 and leave none. The third has its own
    // limit of 63.
    const Case cases[] = {
        {10, 5, 7, 10, 5, 7, 1},      {10, 0, 0, 10, 0, 0, 0},    {200, 0, 100, 127, 0, 63, 0},
        {100, 50, 64, 77, 50, 63, 1}, {10, 200, 0, 0, 127, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second) + "/" +
                     std::to_string(c.third));
        const std::string first(c.first, 'f'), second(c.second, 's'), third(c.third, 't');
        // This sink lives for one round. The helper gets the next one before it is used again, and
        // null after the loop.
        RecordingSink sink;
        ASSERT_TRUE(helper->SetTraceSink(&sink, reinterpret_cast<const uint8_t*>(first.data()), first.size(),
                                         c.second ? reinterpret_cast<const uint8_t*>(second.data()) : nullptr,
                                         second.size(), reinterpret_cast<const uint8_t*>(third.data()),
                                         third.size(), 1));
        EXPECT_EQ(helper->BeginImageTrace(), 0);
        EXPECT_EQ(sink.starts.at(0).bytes, second.substr(0, c.wantPrefix) + first.substr(0, c.wantLength));
        EXPECT_EQ(sink.starts.at(0).length, static_cast<int>(c.wantLength));
        EXPECT_EQ(sink.starts.at(0).prefixed, c.wantPrefixed);
        EXPECT_EQ(sink.starts.at(0).prefixLength, static_cast<int>(c.wantPrefix));
        EXPECT_EQ(sink.starts.at(0).third, third.substr(0, c.wantThird));
        EXPECT_EQ(sink.starts.at(0).one, 1);
        EXPECT_EQ(sink.starts.at(0).mode, 1);
        EXPECT_EQ(sink.starts.at(0).reserved, 0);
    }
    // With the sink taken away the answer is -1, distinct from the -1000 of a helper that never
    // had parameters.
    helper->SetTraceSink(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 1);
    EXPECT_EQ(helper->BeginImageTrace(), -1);
    EXPECT_EQ(helper->EndImageTrace(), -1);
}

TEST(CRipPubFun, TraceImageConvertsWidePixels) {
    FakeTraceSink sink;
    FontPackage package = OpenFontPackage("");
    ASSERT_NE(package.page, nullptr);
    CRipPubFun helper(package.page);
    // Two rows of 1200 pixels at 4 bytes each. The calls with fewer bits below reuse the buffer
    // with the same step of 4800 bytes per row.
    const std::vector<uint8_t> pixels(1200 * 4 * 2, 0x7F);
    TraceBitmap bitmap{pixels.data(), 1200, 2, 32, 1200 * 4, true};
    EXPECT_EQ(helper.TraceImage(bitmap, nullptr, 0, 0), nullptr);  // no sink
    helper.SetTraceSink(&sink, nullptr, 0, nullptr, 0, nullptr, 0, 1);
    int format = 0;
    void* traced = helper.TraceImage(bitmap, &format, 0, 0);
    ASSERT_NE(traced, nullptr);
    // The fourth byte of each pixel is dropped: 32 bits go in, and both the caller and the sink
    // see 24.
    EXPECT_EQ(format, 24);
    ASSERT_EQ(sink.images.size(), 1u);
    EXPECT_EQ(sink.images[0].bits, 24);
    EXPECT_EQ(sink.images[0].dpi, 600);
    EXPECT_EQ(sink.images[0].width, 1200);
    EXPECT_EQ(sink.images[0].height, 2);
    // 1200 pixels at 600 dpi are 2 inches or 50.8 mm, rounded to 51; two rows are 0.08 mm and
    // round to 0.
    EXPECT_EQ(sink.images[0].widthMm, 51);
    EXPECT_EQ(sink.images[0].heightMm, 0);
    helper.FreeTraceImage(traced);
    bitmap.bitsPerPixel = 8;
    traced = helper.TraceImage(bitmap, &format, 0, 0);
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(format, 256 + 8);
    helper.FreeTraceImage(traced);
    bitmap.bitsPerPixel = 4;
    EXPECT_EQ(helper.TraceImage(bitmap, &format, 0, 0), nullptr);
    sink.imageResult = -1;
    bitmap.bitsPerPixel = 24;
    EXPECT_EQ(helper.TraceImage(bitmap, &format, 0, 0), nullptr);
    // The two images that came back are each freed once. The 4-bit call and the one the sink
    // failed returned null and leave nothing to free.
    EXPECT_EQ(sink.Count("FreeData"), 2);
    EXPECT_EQ(sink.outstanding, 0);
}

}  // namespace
}  // namespace XK
