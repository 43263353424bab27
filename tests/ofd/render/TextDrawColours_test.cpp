// The colours of text: colour alpha, object Alpha and draw alpha, the black
// default of Fill, Stroke without StrokeColor, the colour modes, a shaded
// fill through the glyph outlines, text clip areas, and the text overlays
// of a render context.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ofd/font/FontLookup.h"
#include "ofd/pdfext/Font.h"
#include "tests/ofd/render/TextDrawFixture.h"

namespace XK {
namespace {

// The em square 'B' at Size 20 from (10, 40): it covers x 10 ... 30 and
// y 20 ... 40 at one pixel per millimetre.
const char* const kSquare = "<ofd:TextCode X=\"10\" Y=\"40\">B</ofd:TextCode>";

TEST(TextDrawColours, AlphaModesAndDefaultColours) {
    struct Case {
        const char* name;
        std::string attributes;
        std::string colours;
        int drawAlpha;
        int colorMode;
        uint32_t inside;  // at (20, 30)
        uint32_t edge;    // on the left edge, (10, 30)
    };
    // On white, black at alpha 128 leaves 255 - 128 = 0x7F, at 64 it leaves 0xBF and at 200 it
    // leaves 0x37. A stroke of width 2 on the outline at x 10 covers x 9 to 11, so it reaches the
    // edge probe and never the inside one. In the last case the edge is green because the stroke
    // covers the fill.
    const Case cases[] = {
        {"a colour's own alpha wins over the object's", "Alpha=\"200\"",
         "<ofd:FillColor Value=\"0 0 0\" Alpha=\"128\"/>", 255, 0, 0xFF7F7F7F, 0xFF7F7F7F},
        {"the draw alpha scales it: 128 x 128 / 255 = 64", "Alpha=\"200\"",
         "<ofd:FillColor Value=\"0 0 0\" Alpha=\"128\"/>", 128, 0, 0xFFBFBFBF, 0xFFBFBFBF},
        {"Fill without FillColor is black at the object's Alpha", "Alpha=\"200\"", "", 255, 0, 0xFF373737,
         0xFF373737},
        {"Stroke without StrokeColor draws nothing", "Fill=\"false\" Stroke=\"true\" LineWidth=\"2\"", "", 255, 0,
         test::kWhite, test::kWhite},
        {"except in colour mode 1, in ForeColor", "Fill=\"false\" Stroke=\"true\" LineWidth=\"2\"", "", 255, 1,
         test::kWhite, test::kBlue},
        {"colour mode 2 draws pure black in ForeColor", "", "<ofd:FillColor Value=\"0 0 0\"/>", 255, 2,
         test::kBlue, test::kBlue},
        {"and leaves other colours", "", "<ofd:FillColor Value=\"255 0 0\"/>", 255, 2, test::kRed, test::kRed},
        {"a plain stroke colour", "Stroke=\"true\" LineWidth=\"2\"",
         "<ofd:StrokeColor Value=\"0 255 0\"/><ofd:FillColor Value=\"255 0 0\"/>", 255, 0, test::kRed,
         test::kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(test::TextXml(c.attributes, c.colours + kSquare, "10", "20")));
        CTextObject* text = test::FirstText(doc.Page(0));
        ASSERT_TRUE(text);
        RipOptions options;
        options.ColorMode = c.colorMode;
        // ForeColor is set in all the cases, so the ones in colour mode 0 also show that it has no
        // effect there.
        options.ForeColor = test::kBlue;
        // Starting from 1 means the 0 expected below has to be written by the draw call. This
        // holds for the case that draws nothing too: an absent stroke colour is not an error.
        int result = 1;
        auto bitmap = test::DrawText(doc.Page(0), text, c.drawAlpha, &options, 1.0f, 64, &result);
        EXPECT_EQ(result, 0);
        EXPECT_PIXEL(*bitmap, 20, 30, c.inside);
        EXPECT_PIXEL(*bitmap, 10, 30, c.edge);
        EXPECT_PIXEL(*bitmap, 45, 30, test::kWhite);
    }
}

// A font resource that is missing does not lose the text: the default font
// draws it.
TEST(TextDrawColours, DrawAlphaZeroAndEndlessPositionsDrawNothingMissingFontsDrawInTheDefault) {
    // The page holds three texts, picked below by index: 0 is the plain square, 1 names font 77,
    // which the page's resources lack, and 2 has three glyphs placed with DeltaX.
    test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
        test::TextXml("", kSquare, "10", "20") + "<ofd:TextObject ID=\"6\" Boundary=\"0 0 64 64\" Font=\"77\" Size=\"20\">" +
        kSquare + "</ofd:TextObject>" +
        "<ofd:TextObject ID=\"7\" Boundary=\"0 0 64 64\" Font=\"10\" Size=\"20\"><ofd:TextCode X=\"10\" Y=\"40\" "
        "DeltaX=\"5\">BBB</ofd:TextCode></ofd:TextObject>"));
    int result = 1;
    // A draw alpha of 0 still reports success, so the ink count is what shows that nothing was
    // painted.
    auto none = test::DrawText(doc.Page(0), test::FirstText(doc.Page(0)), 0, nullptr, 1.0f, 64, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::FindInk(*none).count, 0);
    auto missing = test::DrawText(doc.Page(0), test::FirstText(doc.Page(0), 1), 255, nullptr, 1.0f, 64, &result);
    EXPECT_EQ(result, 0);
    EXPECT_GT(test::FindInk(*missing).count, 0);
    // A position set to no finite number (files cannot hold one, setters
    // can) is no place to draw, on either route.
    CTextObject* endless = test::FirstText(doc.Page(0), 2);
    ASSERT_TRUE(endless);
    CTextCode* code = endless->GetTextCodeGroup(0)->GetTextCode();
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // The position stays set for both weights below. Adding the DeltaX of 5 to infinity or NaN
        // gives infinity or NaN again, so the second and third glyph have no usable place either.
        code->SetX(bad);
        for (int weight : {400, 401}) {
            SCOPED_TRACE(weight);
            endless->SetWeight(weight);
            auto bitmap = test::DrawText(doc.Page(0), endless, 255, nullptr, 1.0f, 64, &result);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(test::FindInk(*bitmap).count, 0);
        }
    }
}

TEST(TextDrawColours, ShadedFillIsClippedByTheGlyphOutlines) {
    // Red to blue from x 10 to x 30 of the Boundary's space.
    const std::string shading =
        "<ofd:FillColor><ofd:AxialShd StartPoint=\"10 0\" EndPoint=\"30 0\" Extend=\"3\"><ofd:Segment Position=\"0\">"
        "<ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment Position=\"1\"><ofd:Color Value=\"0 0 255\"/>"
        "</ofd:Segment></ofd:AxialShd></ofd:FillColor>";
    // The weight is written into the XML, so the document is opened anew for each one. The probes
    // are the same for both, as a heavier weight must not move the gradient or let it leak outside
    // the glyph.
    for (const char* weight : {"400", "700"}) {
        SCOPED_TRACE(weight);
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
            test::TextXml(std::string("Weight=\"") + weight + "\"", shading + kSquare, "10", "20")));
        int result = 1;
        auto bitmap = test::DrawText(doc.Page(0), test::FirstText(doc.Page(0)), 255, nullptr, 1.0f, 64, &result);
        EXPECT_EQ(result, 0);
        // The gradient covers 20 pixels. Pixel 11 is 1 / 20 along, so red is about 255 * 0.95 and
        // blue about 255 * 0.05. Pixel 28 is 18 / 20 along, which leaves a tenth of the red.
        EXPECT_PIXEL(*bitmap, 11, 30, 0xFFF3000C);
        EXPECT_TRUE(test::Near(bitmap->GetPixel(20, 30), 0xFF7F007F, 12)) << test::Hex(bitmap->GetPixel(20, 30));
        EXPECT_PIXEL(*bitmap, 28, 30, 0xFF1900E6);
        // Inside the Boundary but off the glyph.
        EXPECT_PIXEL(*bitmap, 45, 30, test::kWhite);
        // This point is above the square, which starts at y 20. With Extend 3 the shading has a
        // colour here and at x 45 as well, so white at both can only come from the clip.
        EXPECT_PIXEL(*bitmap, 20, 10, test::kWhite);
    }
}

TEST(TextDrawColours, TextClipAreaClipsToTheGlyphOutlines) {
    struct Case {
        const char* name;
        std::string area;
        int left, top, right, bottom;  // the red box, inclusive pixels
    };
    // The boxes follow from the em square. At Size 20 it covers x 10 to 30 and y 20 to 40, so the
    // last inclusive pixels are 29 and 39, and the CTM moves that by (5, -10). In the third case
    // the second glyph starts at 10 + 30 = 40 and its ink ends at pixel 44, so the box spans both
    // glyphs and the gap between them.
    const Case cases[] = {
        {"the glyph square", "<ofd:Area><ofd:Text Boundary=\"0 0 64 64\" Font=\"10\" Size=\"20\">" + std::string(kSquare) +
                                 "</ofd:Text></ofd:Area>",
         10, 20, 29, 39},
        {"moved by the area's CTM", "<ofd:Area CTM=\"1 0 0 1 5 -10\"><ofd:Text Boundary=\"0 0 64 64\" Font=\"10\" Size=\"20\">" +
                                        std::string(kSquare) + "</ofd:Text></ofd:Area>",
         15, 10, 34, 29},
        {"two glyphs of one text", "<ofd:Area><ofd:Text Boundary=\"0 0 64 64\" Font=\"10\" Size=\"10\">"
                                   "<ofd:TextCode X=\"10\" Y=\"20\" DeltaX=\"30\">BC</ofd:TextCode></ofd:Text></ofd:Area>",
         10, 10, 44, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The red path fills the whole 64 x 64 page area, so the extent of the ink is the extent
        // of the clip and owes nothing to the shape of the path.
        test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(
            "<ofd:PathObject ID=\"6\" Boundary=\"0 0 64 64\" Fill=\"true\"><ofd:Clips><ofd:Clip>" + c.area +
            "</ofd:Clip></ofd:Clips><ofd:FillColor Value=\"255 0 0\"/>"
            "<ofd:AbbreviatedData>M 0 0 L 64 0 L 64 64 L 0 64 C</ofd:AbbreviatedData></ofd:PathObject>"));
        auto bitmap = test::RenderPage(doc.Page(0));
        test::InkBox ink = test::FindInk(*bitmap, 100);
        EXPECT_EQ(ink.left, c.left);
        EXPECT_EQ(ink.top, c.top);
        EXPECT_EQ(ink.right, c.right);
        EXPECT_EQ(ink.bottom, c.bottom);
        // The box alone could come from a few stray pixels. One pixel in from its corner the fill
        // must be solid red, away from the partly covered rim.
        EXPECT_PIXEL(*bitmap, c.left + 1, c.top + 1, test::kRed);
    }
}

// The other colour tests call the text drawing directly on one object. This one renders the whole
// page, so it fails if the walk over the page's objects passes text by.
TEST(TextDrawColours, TextObjectsDrawThroughThePageWalk) {
    test::RenderDoc doc = test::OpenDoc(
        test::TextDocSpec(test::TextXml("", "<ofd:FillColor Value=\"0 0 255\"/>" + std::string(kSquare), "10", "20")));
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 20, 30, test::kBlue);
    EXPECT_PIXEL(*bitmap, 45, 30, test::kWhite);
}

TEST(TextDrawColours, OverlayTextAdvancesByGlyphWidths) {
    auto font = std::make_unique<Font>();
    ASSERT_TRUE(font->LoadSubst("DejaVu Sans", true, 0, 400, 0, 0, false));
    // The null arguments are enough because BuildOverlayRuns gets the font, size and position as
    // parameters, and no page is drawn in this test.
    CTextRip rip(nullptr, nullptr, CFX_Matrix(), nullptr, nullptr);
    std::vector<std::unique_ptr<Font>> owned;
    std::vector<GlyphRun> runs = rip.BuildOverlayRuns(0, 30, L"WiA", *font, 10, 400, owned);
    // All three characters come from the font passed in, so they stay together in one run. A
    // change of font would have to start another.
    ASSERT_EQ(runs.size(), 1u);
    const GlyphRun& run = runs[0];
    ASSERT_EQ(run.items.size(), 3u);
    const float w = static_cast<float>(font->GetGlyphWidth(run.items[0].glyphIndex));
    const float i = static_cast<float>(font->GetGlyphWidth(run.items[1].glyphIndex));
    EXPECT_FLOAT_EQ(run.items[0].originX, 0);
    // Glyph widths are in thousandths of the em, so a width of 600 at size 10 advances by 6. The
    // third origin adds both widths before scaling, which makes the advances cumulative.
    EXPECT_FLOAT_EQ(run.items[1].originX, w * 10 / 1000);
    EXPECT_FLOAT_EQ(run.items[2].originX, (w + i) * 10 / 1000);
    for (const FXTEXT_CHARPOS& item : run.items) EXPECT_FLOAT_EQ(item.originY, 30);
    // This list takes the fallback fonts that are opened while the runs are built. It stays empty
    // because the given font has all the glyphs.
    EXPECT_TRUE(owned.empty());
}

TEST(TextDrawColours, TextOverlaysDrawOverThePage) {
    // The page is blank, so all the ink found below belongs to the overlay.
    test::RenderDoc doc = test::OpenDoc(test::TextDocSpec(""));
    auto inkOf = [&](bool bold, uint32_t colour, const char* name) {
        test::RenderJob job;
        job.items.push_back({doc.Page(0), nullptr});
        // The callback captures the lambda's arguments by reference. That holds because the job is
        // rendered before the lambda returns, and the callback must not be kept beyond that.
        job.overlays = [&](CRipContext& context) {
            EXPECT_TRUE(context.AddTextOverlay(5, 40, L"HH\u4E2D", CFX_Matrix(), name, 15, colour, 0, bold, false));
        };
        return test::Render(std::move(job));
    };
    auto regular = inkOf(false, test::kRed, "DejaVu Sans");
    test::InkBox box = test::FindInk(*regular, 100);
    EXPECT_GT(box.count, 50);
    EXPECT_GE(box.left, 5);
    EXPECT_LE(box.bottom, 41);  // above the baseline
    EXPECT_GT(box.right, 35);   // the CJK character from a fallback font follows the two H
    auto bold = inkOf(true, test::kRed, "DejaVu Sans");
    // Text, place, size and colour are the same as in the regular drawing, so more ink can only
    // come from heavier strokes.
    EXPECT_GT(test::FindInk(*bold, 100).count, box.count);
}

}  // namespace
}  // namespace XK
