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
#include "tests/ofd/font/FontFixture.h"

namespace XK {
namespace {

using namespace XK::test;

class RecordingSink final : public IPDF_TraceSink {
public:
    int Start(const uint8_t* bytes, int length, int one, int mode, int reserved, const uint8_t* third,
              int prefixed, int prefixLength) override {
        ++starts;
        startBytes = reinterpret_cast<const char*>(bytes);
        startLength = length;
        startOne = one;
        startMode = mode;
        startReserved = reserved;
        startThird = reinterpret_cast<const char*>(third);
        startPrefixed = prefixed;
        startPrefixLength = prefixLength;
        return startResult;
    }
    int End(int mode, int* out) override {
        ++ends;
        endMode = mode;
        endWord = *out;
        return 0;
    }
    int MapGlyphs(const wchar_t* text, const wchar_t* fontName, int sizePoints, wchar_t* codes,
                  size_t codesCapacity, wchar_t* name, size_t nameCapacity, int) override {
        mapped += text;
        fonts.emplace_back(fontName);
        sizes.push_back(sizePoints);
        capacities.push_back(codesCapacity);
        for (size_t i = 0; i + 1 < codesCapacity && text[i]; ++i)
            codes[i] = static_cast<wchar_t>(text[i] + 1);
        // A name that fills every unit, without a terminating zero.
        for (size_t i = 0; i < nameCapacity; ++i) name[i] = L'N';
        return mapResult;
    }
    void* FindFont(const wchar_t*) override { return nullptr; }
    int ImageBits(const uint8_t*, int, int, int, int, void**, int, int, int, int, int) override { return 0; }
    void FreeData(void*) override {}

    int startResult = 0;
    int mapResult = 1;
    int starts = 0, ends = 0;
    std::string startBytes, startThird;
    int startLength = -1, startOne = -1, startMode = -1, startReserved = -1, startPrefixed = -1,
        startPrefixLength = -1, endMode = -1, endWord = -1;
    std::wstring mapped;
    std::vector<std::wstring> fonts;
    std::vector<int> sizes;
    std::vector<size_t> capacities;
};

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
    auto* font = dynamic_cast<CFont*>(CRipPubFun::GetResourceByID(package.page, 10));
    ASSERT_NE(font, nullptr);
    font->EnsureLoaded();
    EXPECT_EQ(font->GetFontName(), L"Page");
    auto* named = dynamic_cast<CFont*>(CRipPubFun::GetResourceByIDText(package.page, "F1"));
    ASSERT_NE(named, nullptr);
    named->EnsureLoaded();
    EXPECT_EQ(named->GetFontName(), L"Named");
    EXPECT_EQ(CRipPubFun::GetResourceByID(package.page, 99), nullptr);
    EXPECT_EQ(CRipPubFun::GetResourceByID(nullptr, 10), nullptr);
    EXPECT_EQ(CRipPubFun::GetResourceByIDText(package.page, "010"), nullptr);
}

TEST(CRipPubFun, OnlyTraceFontsAreTraced) {
    FontPackage package =
        OpenFontPackage(kTraceFonts, {},
                        Layer(Text("10", 10, 50, "宋") + Text("11", 20, 50, "黑") + Text("12", 30, 50, "仿") +
                              Text("20", 40, 50, "参") + Text("99", 50, 50, "无")));
    ASSERT_NE(package.page, nullptr);
    RecordingSink sink;
    ASSERT_TRUE(Attach(package.page, sink));
    CRipPubFun* helper = package.page->GetRipPubFun();
    ASSERT_TRUE(helper->RunTrace());
    EXPECT_EQ(sink.mapped, L"宋仿");
    ASSERT_EQ(sink.fonts.size(), 2u);
    EXPECT_EQ(sink.fonts[0], L"simsun");
    EXPECT_EQ(sink.fonts[1], L"方正仿宋");
    EXPECT_EQ(sink.sizes[0], 28);  // 10 mm
    EXPECT_EQ(sink.capacities[0], 2u);
    EXPECT_EQ(sink.starts, 1);
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(sink.endWord, 0);
    EXPECT_EQ(helper->GetTraceSink(), &sink);  // kept after a pass that replaced

    // The answers are kept for the text drawing.
    auto* text = static_cast<CTextObject*>(package.page->GetLayer(0)->GetObject(0));
    const TraceRun* run = helper->FindTraceText(text->GetTextCodeGroup(0)->GetTextCode());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->codes[0], static_cast<wchar_t>(L'宋' + 1));
    // The sink's name filled all 32 units without a zero: 32 are read.
    EXPECT_EQ(run->replacementName, std::wstring(32, L'N'));
}

TEST(CRipPubFun, AnnotationAppearancesAreTracedAfterTheLayers) {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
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
    EXPECT_EQ(sink.mapped, L"注宋");  // one line, in ascending x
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
    EXPECT_EQ(sink.mapped, L"JGHIABCDEF");
    EXPECT_EQ(helper->GetLines().size(), 3u);
}

TEST(CRipPubFun, ImagePagesAndFailedPasses) {
    const std::string image = "<ofd:ImageObject ID=\"30\" Boundary=\"0 0 10 10\" ResourceID=\"7\"/>";
    const std::string path =
        "<ofd:PathObject ID=\"31\" Boundary=\"0 0 10 10\"><ofd:AbbreviatedData>M 0 0 L 1 "
        "1</ofd:AbbreviatedData>"
        "</ofd:PathObject>";
    struct Case {
        const char* note;
        std::string content;
        int startResult;
        int mapResult;
        bool result;
        int starts;
        bool sinkKept;
    };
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
        EXPECT_EQ(sink.starts, c.starts);
        EXPECT_EQ(helper->GetTraceSink() != nullptr, c.sinkKept);
        if (!c.result) {
            EXPECT_TRUE(helper->GetLines().empty());  // caches cleared
            EXPECT_FALSE(helper->RunTrace());         // no sink any more
        }
        if (c.startResult < 0) {
            EXPECT_TRUE(sink.mapped.empty());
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
    ASSERT_TRUE(Attach(package.page, sink));
    EXPECT_EQ(package.page->GetRipPubFun(), helper) << "one helper per page";
    EXPECT_TRUE(package.page->RunTrace());
    EXPECT_EQ(sink.mapped, L"宋");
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
    const Case cases[] = {
        {10, 5, 7, 10, 5, 7, 1},      {10, 0, 0, 10, 0, 0, 0},    {200, 0, 100, 127, 0, 63, 0},
        {100, 50, 64, 77, 50, 63, 1}, {10, 200, 0, 0, 127, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second) + "/" +
                     std::to_string(c.third));
        const std::string first(c.first, 'f'), second(c.second, 's'), third(c.third, 't');
        RecordingSink sink;
        ASSERT_TRUE(helper->SetTraceSink(&sink, reinterpret_cast<const uint8_t*>(first.data()), first.size(),
                                         c.second ? reinterpret_cast<const uint8_t*>(second.data()) : nullptr,
                                         second.size(), reinterpret_cast<const uint8_t*>(third.data()),
                                         third.size(), 1));
        EXPECT_EQ(helper->BeginImageTrace(), 0);
        EXPECT_EQ(sink.startBytes, second.substr(0, c.wantPrefix) + first.substr(0, c.wantLength));
        EXPECT_EQ(sink.startLength, static_cast<int>(c.wantLength));
        EXPECT_EQ(sink.startPrefixed, c.wantPrefixed);
        EXPECT_EQ(sink.startPrefixLength, static_cast<int>(c.wantPrefix));
        EXPECT_EQ(sink.startThird, third.substr(0, c.wantThird));
        EXPECT_EQ(sink.startOne, 1);
        EXPECT_EQ(sink.startMode, 1);
        EXPECT_EQ(sink.startReserved, 0);
    }
    helper->SetTraceSink(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 1);
    EXPECT_EQ(helper->BeginImageTrace(), -1);
    EXPECT_EQ(helper->EndImageTrace(), -1);
}

TEST(CRipPubFun, TraceImageConvertsWidePixels) {
    struct ImageSink final : IPDF_TraceSink {
        int Start(const uint8_t*, int, int, int, int, const uint8_t*, int, int) override { return 0; }
        int End(int, int*) override { return 0; }
        int MapGlyphs(const wchar_t*, const wchar_t*, int, wchar_t*, size_t, wchar_t*, size_t, int) override {
            return 0;
        }
        void* FindFont(const wchar_t*) override { return nullptr; }
        int ImageBits(const uint8_t* pixels, int width, int height, int bits, int dpi, void** out,
                      int widthMm, int heightMm, int, int, int) override {
            first = std::string(reinterpret_cast<const char*>(pixels), 3);
            this->bits = bits;
            this->dpi = dpi;
            mm = std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(widthMm) + "x" +
                 std::to_string(heightMm);
            *out = this;
            return result;
        }
        void FreeData(void* data) override { freed = data; }
        std::string first, mm;
        int bits = 0, dpi = 0, result = 0;
        void* freed = nullptr;
    } sink;
    FontPackage package = OpenFontPackage("");
    ASSERT_NE(package.page, nullptr);
    CRipPubFun helper(package.page);
    const std::vector<uint8_t> pixels(1200 * 4 * 2, 0x7F);
    TraceBitmap bitmap{pixels.data(), 1200, 2, 32, 1200 * 4, true};
    EXPECT_EQ(helper.TraceImage(bitmap, nullptr, 0, 0), nullptr);  // no sink
    helper.SetTraceSink(&sink, nullptr, 0, nullptr, 0, nullptr, 0, 1);
    int format = 0;
    EXPECT_EQ(helper.TraceImage(bitmap, &format, 0, 0), &sink);
    EXPECT_EQ(format, 24);
    EXPECT_EQ(sink.bits, 24);
    EXPECT_EQ(sink.dpi, 600);
    EXPECT_EQ(sink.mm, "1200x2 51x0");
    bitmap.bitsPerPixel = 8;
    EXPECT_EQ(helper.TraceImage(bitmap, &format, 0, 0), &sink);
    EXPECT_EQ(format, 256 + 8);
    bitmap.bitsPerPixel = 4;
    EXPECT_EQ(helper.TraceImage(bitmap, &format, 0, 0), nullptr);
    sink.result = -1;
    bitmap.bitsPerPixel = 24;
    EXPECT_EQ(helper.TraceImage(bitmap, &format, 0, 0), nullptr);
    helper.FreeTraceImage(&sink);
    EXPECT_EQ(sink.freed, &sink);
}

}  // namespace
}  // namespace XK
