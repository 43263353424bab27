// The trace pass over PDF pages: the eligible font names, the families the
// sink is told, the grouping of glyphs into lines (ascending x, the 0.9 x
// size limit, a group at the page's origin), what a run asks of the sink
// and keeps of its answers (refused start, nothing replaced, a single
// image page), the parameter block's limits, the page image handed over,
// and a page read by ParseContent with a form.
#include "ofd/pdfext/CPDF_TraceCollector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Font.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_Page.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "support/FakeTraceSink.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

using test::FakeTraceSink;

// A page of text objects made in memory, as reading would leave them.
struct MadePage {
    // Declared before the page so that it is destroyed after it; the page is built on a raw
    // pointer to this document.
    std::unique_ptr<CPDF_Document> doc = CPDF_Document::CreateNew();
    std::unique_ptr<CPDF_Page> page;
    MadePage() { page = std::make_unique<CPDF_Page>(doc.get(), doc->CreateNewPage(-1, {0, 0, 595, 842})); }

    // Each call makes a new dictionary and font object, so two texts with the same font name share
    // no font. Only the name is given, with no font program or widths, which is why Text sets the
    // glyph positions itself.
    std::shared_ptr<const CPDF_Font> FontNamed(const std::string& baseFont) {
        CPDF_Dictionary dict = doc->NewDictionary();
        dict.SetNameFor("Type", "Font");
        dict.SetNameFor("BaseFont", baseFont);
        return std::make_shared<CPDF_Font>(dict, 1);
    }
    // Characters of the text from (x, y), advance apart, at the size.
    CPDF_TextObject* Text(const std::string& baseFont, float x, float y, const std::u32string& text, float size = 10,
                          float advance = 10) {
        // The object is filled completely before it is handed to the page. The page then owns it,
        // and the returned raw pointer serves the tests as the key for GetTextRecord.
        auto object = std::make_unique<CPDF_TextObject>();
        object->m_TextState.SetFont(FontNamed(baseFont));
        object->m_TextState.SetFontSize(size);
        object->SetPosition(x, y);
        for (size_t i = 0; i < text.size(); ++i) {
            CPDF_TextObject::CharInfo ch;
            ch.code = static_cast<uint32_t>(text[i]);
            ch.unicode = std::u32string(1, text[i]);
            // Positions are page coordinates, not offsets from the object: "DEF" at x 100 with an
            // advance of 10 gives 100, 110 and 120.
            ch.x = x + advance * static_cast<float>(i);
            ch.y = y;
            object->m_Chars.push_back(ch);
        }
        return page->AppendPageObject(std::move(object));
    }
};

// Attaches the sink with "abc" as the first text, no second text, "xyz" as the third and 1 as the
// mode. The run test below finds these values again in the sink's start call.
bool Attach(CPDF_Page& page, FakeTraceSink& sink) {
    return page.AttachTraceCollector(&sink, reinterpret_cast<const uint8_t*>("abc"), 3, nullptr, 0,
                                     reinterpret_cast<const uint8_t*>("xyz"), 3, 1);
}

TEST(CPDF_TraceCollector, EligibleFontNames) {
    MadePage made;
    FakeTraceSink sink;
    CPDF_TraceCollector collector(made.page.get());
    // The name is eligible, as the table below shows, but without a sink the collector answers
    // false for it.
    EXPECT_FALSE(collector.IsTraceFont("SimSun"));  // no sink: inactive
    collector.SetParams(&sink, nullptr, 0, nullptr, 0, nullptr, 0, 1);
    struct Case {
        const char* name;
        bool eligible;
    };
    // The match is case-sensitive, since "simsun" fails, and a style suffix is not treated alike
    // for all names: "SimSun,Bold" passes while "KaiTi,Bold" does not. A subset prefix such as
    // "ABCDEF+" does not rule a name out.
    const Case cases[] = {{"FZFangSong-Z02", true}, {"方正仿宋", true},     {"SimSun", true},  {"宋体", true},
                          {"KaiTi", true},          {"楷体", true},         {"FangSong", true}, {"仿宋", true},
                          {"方正仿宋_GBK", true},   {"SimSun,Bold", true},  {"SimHei", false}, {"simsun", false},
                          {"KaiTi,Bold", false},    {"", false},            {"ABCDEF+FangSong_GB2312", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collector.IsTraceFont(c.name), c.eligible);
        // The same name as a GB18030 BaseFont.
        std::string gb;
        // Plain ASCII names have the same bytes in GB18030 and are not tried twice; in practice
        // the second check covers the Chinese names, whose bytes differ.
        if (Utf8ToGb18030(c.name, std::strlen(c.name), gb) && gb != c.name) EXPECT_EQ(collector.IsTraceFont(gb), c.eligible);
    }
}

TEST(CPDF_TraceCollector, FamiliesTheSinkIsTold) {
    struct Case {
        const wchar_t* name;
        const wchar_t* family;
    };
    // The families do not all go to one script: SimSun and FangSong become their Chinese names,
    // the FZ font becomes its Latin one, and KaiTi and 楷体 stay two separate families. A sink has
    // to know both of the last two.
    const Case cases[] = {{L"方正仿宋_GBK", L"FZFangSong-Z02"}, {L"FZFangSong-Z02", L"FZFangSong-Z02"},
                          {L"SimSun,Bold", L"宋体"},            {L"宋体", L"宋体"},
                          {L"FangSong", L"仿宋"},               {L"仿宋_GB2312", L"仿宋"},
                          {L"KaiTi", L"KaiTi"},                 {L"楷体", L"楷体"}};
    for (const Case& c : cases) EXPECT_EQ(CPDF_TraceCollector::NormalizeFamily(c.name), c.family) << c.family;
}

// The texts of the groups, oldest first.
std::vector<std::u32string> Groups(const CPDF_TraceCollector& collector) {
    // Runs through the collector's groups after a trace and puts each one into a string, so that a
    // test can compare content and order at once.
    std::vector<std::u32string> out;
    for (const auto* group : collector.GetGroups()) {
        std::u32string text;
        // An entry is a record plus a glyph index, not a copy of the character. One group can thus
        // mix glyphs of several text objects, and it is readable only while the records exist.
        for (const auto& entry : *group) text += entry.record->unicodes[entry.index];
        out.push_back(text);
    }
    return out;
}

TEST(CPDF_TraceCollector, GlyphsGroupIntoLines) {
    struct Case {
        const char* note;
        std::function<void(MadePage&)> make;
        std::vector<std::u32string> groups;
    };
    const Case cases[] = {
        {"one baseline in ascending x, the second object starting further left",
         [](MadePage& m) {
             // The right half is added first, so object order alone would give "DEFABC"; the
             // expected text needs the glyphs sorted by x.
             m.Text("SimSun", 100, 700, U"DEF");
             m.Text("SimSun", 50, 700, U"ABC");
         },
         {U"ABCDEF"}},
        {"a baseline 0.9 x the size away does not join",
         [](MadePage& m) {
             m.Text("SimSun", 50, 700, U"A");
             // The baselines are 9 apart and the limit is 0.9 x 10 = 9, so a distance equal to the
             // limit is already too far.
             m.Text("SimSun", 60, 709, U"B");
         },
         {U"A", U"B"}},
        {"a baseline just within 0.9 x the size joins",
         [](MadePage& m) {
             m.Text("SimSun", 50, 700, U"A");
             // Here the distance is 8.9, just under the limit of 9.
             m.Text("SimSun", 60, 708.9f, U"B");
         },
         {U"AB"}},
        {"a group at the page's origin takes nothing more",
         [](MadePage& m) {
             m.Text("SimSun", 0, 0, U"A");
             // B lies on the same baseline as A and still starts a new group. That group begins at
             // (20, 0), not at the origin, so C can join it.
             m.Text("SimSun", 20, 0, U"B");
             m.Text("SimSun", 40, 0, U"C");
         },
         {U"A", U"BC"}},
        {"the oldest matching group wins; lines keep their order",
         [](MadePage& m) {
             m.Text("SimSun", 50, 700, U"AB");
             m.Text("SimSun", 50, 680, U"CD");
             // E is 1 away from the baseline at 700 and 21 away from the one at 680. It goes back
             // to the first line although the second was made in between, and the order of the
             // lines stays as it was.
             m.Text("SimSun", 80, 701, U"E");
         },
         {U"ABE", U"CD"}},
        {"text in other fonts is left out",
         [](MadePage& m) {
             // SimHei is not an eligible font, so X gets no group at all, not even an empty one.
             m.Text("SimHei", 50, 700, U"X");
             m.Text("KaiTi", 70, 700, U"Y");
         },
         {U"Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        MadePage made;
        c.make(made);
        FakeTraceSink sink;
        // A run counts as successful only if the sink replaces something, so each glyph gets an
        // answer here; with answers of 0 the RunTrace check below would fail.
        sink.map = FakeTraceSink::AnswerAll(1);
        ASSERT_TRUE(Attach(*made.page, sink));
        ASSERT_TRUE(made.page->RunTrace());
        EXPECT_EQ(Groups(*made.page->GetTraceCollector()), c.groups);
    }
}

TEST(CPDF_TraceCollector, RunAsksTheSinkGlyphByGlyphAndKeepsItsAnswers) {
    MadePage made;
    // The size 12.7 tells truncation from rounding: the sink has to see 12, not 13.
    CPDF_TextObject* text = made.Text("方正仿宋_GBK", 50, 700, U"一二三", 12.7f);
    FakeTraceSink sink;
    sink.map = [](const FakeTraceSink::MapCall& call) {
        // The second glyph unanswered; a name that fills every unit.
        if (call.index == 1) return FakeTraceSink::Answer{};
        // The answer is the next code point, so 一 (U+4E00) comes back as U+4E01 and each
        // replacement can be traced to the glyph that asked for it.
        return FakeTraceSink::Answer{1, std::wstring(1, static_cast<wchar_t>(call.text[0] + 1)), L"sysfFZFS", true};
    };
    ASSERT_TRUE(Attach(*made.page, sink));
    ASSERT_TRUE(made.page->RunTrace());
    // There is one MapGlyphs call per glyph, and the unanswered second one does not stop the run:
    // the third is still asked, and End closes it.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"Start", "MapGlyphs", "MapGlyphs", "MapGlyphs", "End"}));
    ASSERT_EQ(sink.starts.size(), 1u);
    EXPECT_EQ(sink.starts[0].bytes, "abc");
    EXPECT_EQ(sink.starts[0].length, 3);
    EXPECT_EQ(sink.starts[0].one, 1);
    EXPECT_EQ(sink.starts[0].mode, 1);
    EXPECT_EQ(sink.starts[0].third, "xyz");
    // Attach passes no second text, so nothing was put in front of "abc".
    EXPECT_EQ(sink.starts[0].prefixed, 0);
    EXPECT_EQ(sink.endWords, std::vector<int>{0});
    ASSERT_EQ(sink.mapCalls.size(), 3u);
    EXPECT_EQ(sink.mapCalls[0].text, L"一");
    // The sink is told the normalized family, not the font's own name with its _GBK suffix.
    EXPECT_EQ(sink.mapCalls[0].font, L"FZFangSong-Z02");
    EXPECT_EQ(sink.mapCalls[0].size, 12);  // truncated
    EXPECT_EQ(sink.mapCalls[0].codesCapacity, 2u);
    EXPECT_EQ(sink.mapCalls[0].nameCapacity, CPDF_TraceCollector::kNameUnits);
    const TraceTextRecord* record = made.page->GetTraceCollector()->GetTextRecord(text);
    ASSERT_NE(record, nullptr);
    // The list keeps one slot per glyph in text order; -1 marks the glyph without an answer, so
    // the third replacement does not slide into the second place.
    EXPECT_EQ(record->replacements, (std::vector<int32_t>{U'一' + 1, -1, U'三' + 1}));
    // The name is cut to the room less its terminator.
    EXPECT_EQ(record->replacementName.size(), CPDF_TraceCollector::kNameUnits - 1);
    EXPECT_EQ(record->replacementName.substr(0, 8), L"sysfFZFS");
}

TEST(CPDF_TraceCollector, RefusedStartAndNothingReplaced) {
    {
        MadePage made;
        made.Text("SimSun", 50, 700, U"宋");
        FakeTraceSink sink;
        // A negative result from the start call refuses the run before any glyph is asked about.
        sink.startResult = -1;
        ASSERT_TRUE(Attach(*made.page, sink));
        EXPECT_FALSE(made.page->RunTrace());
        // No End follows a start that was refused, so a sink must not count on one to clean up
        // after its own refusal.
        EXPECT_EQ(sink.calls, std::vector<std::string>{"Start"});
        // The sink stays: the page's eligible text has no record.
        EXPECT_EQ(made.page->GetTraceCollector()->GetSink(), &sink);
        EXPECT_TRUE(made.page->GetTraceCollector()->GetGroups().empty());
    }
    {
        // A sink answering 0 everywhere: the collector goes inactive.
        MadePage made;
        CPDF_TextObject* text = made.Text("SimSun", 50, 700, U"宋体");
        FakeTraceSink sink;
        // This start succeeds, but no glyph gets a replacement. Unlike the refusal above, that
        // makes the collector let go of its sink.
        sink.map = FakeTraceSink::AnswerAll(0);
        ASSERT_TRUE(Attach(*made.page, sink));
        EXPECT_FALSE(made.page->RunTrace());
        CPDF_TraceCollector* collector = made.page->GetTraceCollector();
        EXPECT_EQ(collector->GetSink(), nullptr);
        EXPECT_EQ(collector->GetTextRecord(text), nullptr);
        // The font is still an eligible one; the answer is false because the collector is now
        // inactive.
        EXPECT_FALSE(collector->IsTraceText(*text));
        EXPECT_FALSE(made.page->RunTrace());
        // The second RunTrace came back before reaching the sink, so the count of starts stays at
        // 1.
        EXPECT_EQ(sink.Count("Start"), 1);
    }
    // A page without a collector runs nothing.
    MadePage bare;
    EXPECT_FALSE(bare.page->RunTrace());
}

TEST(CPDF_TraceCollector, SingleImagePageRunsWithoutTheSink) {
    MadePage made;
    // The image object is empty, which is enough: what counts is that the page's one object is an
    // image, not what it shows.
    made.page->AppendPageObject(std::make_unique<CPDF_ImageObject>());
    FakeTraceSink sink;
    ASSERT_TRUE(Attach(*made.page, sink));
    CPDF_TraceCollector* collector = made.page->GetTraceCollector();
    EXPECT_TRUE(collector->IsSingleImagePage());
    // The run reports success although no glyph was replaced and the sink was never called, so a
    // true result does not prove that the sink took part.
    EXPECT_TRUE(made.page->RunTrace());
    EXPECT_TRUE(sink.calls.empty());
    // A second object makes it an ordinary page.
    made.Text("SimSun", 10, 10, U"宋");
    // The answer changes for a collector that was attached earlier, so it follows the page's
    // current objects and is not fixed at attach time.
    EXPECT_FALSE(collector->IsSingleImagePage());
}

TEST(CPDF_TraceCollector, TextsAreCutToTheirFields) {
    MadePage made;
    FakeTraceSink sink;
    CPDF_TraceCollector collector(made.page.get());
    // Each text is 100 bytes long, so the first two together exceed their shared field and the
    // third exceeds its own.
    const std::string first(100, 'a'), second(100, 'b'), third(100, 'c');
    collector.SetParams(&sink, reinterpret_cast<const uint8_t*>(first.data()), first.size(),
                        reinterpret_cast<const uint8_t*>(second.data()), second.size(),
                        reinterpret_cast<const uint8_t*>(third.data()), third.size(), 7);
    const TraceParams* p = collector.GetParams();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->secondFlag, 1);
    EXPECT_EQ(p->secondLength, 100);
    // The shared field keeps 127 bytes before its closing zero. The second text takes 100 of them
    // and the first is cut to the remaining 127 - 100 = 27.
    EXPECT_EQ(p->firstLength, 27);
    EXPECT_EQ(p->text[127], 0);
    EXPECT_EQ(p->third[63], 0);
    // Reading the field as a C string works only because of the zero at index 63; 63 of the 100
    // characters remain.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->third)), std::string(63, 'c'));
    EXPECT_EQ(collector.Begin(), 0);
    // The second text stands in front of the first, in spite of the order of the parameters.
    EXPECT_EQ(sink.starts.at(0).bytes, second + std::string(27, 'a'));
    // Without a first text the second is not used.
    collector.SetParams(&sink, nullptr, 0, reinterpret_cast<const uint8_t*>(second.data()), second.size(), nullptr, 0,
                        7);
    // The 100 bytes of second text were passed but dropped, and nothing of the earlier parameters
    // is left in the field.
    EXPECT_EQ(collector.GetParams()->secondFlag, 0);
    EXPECT_EQ(collector.GetParams()->text[0], 0);
}

TEST(CPDF_TraceCollector, PageImageGoesToTheSinkAtItsSize) {
    MadePage made;
    FakeTraceSink sink;
    CPDF_TraceCollector collector(made.page.get());
    // Two rows of 1200 pixels at 4 bytes each, 9600 bytes in all. The smaller formats tried below
    // read from the same buffer, so their pitch times 2 must stay within it.
    const std::vector<uint8_t> pixels(1200 * 4 * 2, 0x40);
    TracePixels image{pixels.data(), 1200, 2, 32, 1200 * 4, true};
    int format = 0, width = 0, height = 0;
    EXPECT_EQ(collector.HandOverBitmap(image, &format, &width, &height), nullptr);  // no sink
    collector.SetParams(&sink, nullptr, 0, nullptr, 0, nullptr, 0, 3);
    void* traced = collector.HandOverBitmap(image, &format, &width, &height);
    ASSERT_NE(traced, nullptr);
    // The 32-bit input reaches the sink with 24 bits, and the returned format describes the traced
    // result, not the input.
    EXPECT_EQ(format, 24);
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(height, 2);
    ASSERT_EQ(sink.images.size(), 1u);
    EXPECT_EQ(sink.images[0].bits, 24);
    EXPECT_EQ(sink.images[0].dpi, 600);
    // 1200 pixels at 600 dpi are 2 inches or 50.8 mm, rounded to 51.
    EXPECT_EQ(sink.images[0].widthMm, 51);
    EXPECT_EQ(sink.images[0].mode, 3);
    // The returned buffer belongs to the caller until it is given back through the collector; the
    // sink's count of outstanding buffers falls to 0 only then.
    collector.FreeBuffer(traced);
    EXPECT_EQ(sink.outstanding, 0);
    image.bitsPerPixel = 8;
    image.pitch = 1200;
    traced = collector.HandOverBitmap(image, &format, &width, &height);
    // For 8 bits per pixel the format is not the bare depth but 256 + 8 = 264, so callers cannot
    // use it directly as a bit count.
    EXPECT_EQ(format, 256 + 8);
    collector.FreeBuffer(traced);
    image.pitch = 100;  // rows shorter than the width
    EXPECT_EQ(collector.HandOverBitmap(image, &format, &width, &height), nullptr);
    image.bitsPerPixel = 4;
    // 1200 pixels at 4 bits fill exactly 600 bytes, so the pitch is valid and the depth alone
    // causes the refusal.
    image.pitch = 600;
    EXPECT_EQ(collector.HandOverBitmap(image, &format, &width, &height), nullptr);
    sink.imageResult = -1;
    image.bitsPerPixel = 24;
    // 1200 x 3 = 3600 is a correct pitch for 24 bits, which leaves the sink's own failure as the
    // only reason for the null result.
    image.pitch = 3600;
    EXPECT_EQ(collector.HandOverBitmap(image, &format, &width, &height), nullptr);
    // A failed call must leave no buffer behind, since the caller got no pointer it could free.
    EXPECT_EQ(sink.outstanding, 0);
}

TEST(CPDF_TraceCollector, ReadPageWithAFormIsScannedOneLevelDeep) {
    // Text in SimSun on the page and in a form drawn 100 pt higher; MuPDF
    // lays the glyphs out.
    const std::string form = "BT /F1 10 Tf 200 600 Td (XY) Tj ET";
    // The matrix moves the form up by 100, so its text at y 600 lands on 700, the baseline of
    // "AB". "CD" uses F2, which is Helvetica and not eligible, and should appear nowhere in the
    // results.
    const std::string content = "BT /F1 10 Tf 50 700 Td (AB) Tj ET q 1 0 0 1 0 100 cm /X1 Do Q "
                                "BT /F2 10 Tf 50 500 Td (CD) Tj ET";
    // The position in this list is the object number, counted from 1: the fifth entry is the
    // SimSun font that "5 0 R" names. Inserting an entry means renumbering the references after
    // it.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R "
        "/F2 7 0 R >> /XObject << /X1 6 0 R >> >> >>",
        test::PdfStreamObject("", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /SimSun /Encoding /WinAnsiEncoding >>",
        test::PdfStreamObject("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >>",
                              form),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    const std::string bytes = test::RewritePdf(test::BuildPdfText(objects));
    ASSERT_FALSE(bytes.empty());
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    std::unique_ptr<CPDF_Document> doc = CPDF_Document::OpenForRewrite(stream.Get());
    ASSERT_TRUE(doc);
    // The page works on the document by raw pointer, so it is declared after it and goes first.
    CPDF_Page page(doc.get(), doc->GetPageDictionary(0));
    // Parsing has to come before the run, as it creates the text and form objects that the
    // collector goes through.
    ASSERT_TRUE(page.ParseContent());
    FakeTraceSink sink;
    sink.map = FakeTraceSink::AnswerAll(1);
    ASSERT_TRUE(Attach(page, sink));
    ASSERT_TRUE(page.RunTrace());
    // The page's line first; the form's glyphs at 700 join it.
    EXPECT_EQ(sink.Mapped(), L"ABXY");
    EXPECT_EQ(Groups(*page.GetTraceCollector()), std::vector<std::u32string>{U"ABXY"});
    // Reading again drops the records with the objects they pointed to.
    ASSERT_TRUE(page.ParseContent());
    // The collector itself stays attached through the second parse; only its groups are emptied,
    // and a new run would be needed to fill them.
    EXPECT_TRUE(page.GetTraceCollector()->GetGroups().empty());
}

}  // namespace
}  // namespace XK
