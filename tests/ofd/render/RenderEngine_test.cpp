// The page walk and object drawing: OFD's template and layer order under
// the show/hide flags, the page clip, fill rules, Clips, line styles,
// colour modes, overlays and composite units, including the cycles and
// substitute images that once left the device stack unbalanced. Every
// render checks the clip and group stack is back at depth 0.
#include <gtest/gtest.h>

#include <string>

#include "ofd/page/CLayer.h"
#include "ofd/page/CPathObject.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipContent_p.h"
#include "ofd/render/RipStyle.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

using test::Content;
using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::Layer;

// A filled rectangle path (page millimetres) in an RGB colour.
std::string Rect(float x, float y, float w, float h, const std::string& rgb, const std::string& extra = {}) {
    // Path data is relative to the corner of the Boundary, so it starts at 0 0 wherever the
    // rectangle lies. The extra text lands inside the start tag and can therefore hold attributes
    // only, not child elements. The tests read pixels at the same numbers as these millimetres
    // unless they set a matrix of their own.
    auto n = [](float v) { return std::to_string(v); };
    return "<ofd:PathObject ID=\"1\" Boundary=\"" + n(x) + " " + n(y) + " " + n(w) + " " + n(h) +
           "\" Fill=\"true\" Stroke=\"false\" " + extra + "><ofd:FillColor Value=\"" + rgb +
           "\"/><ofd:AbbreviatedData>M 0 0 L " + n(w) + " 0 L " + n(w) + " " + n(h) + " L 0 " + n(h) +
           " C</ofd:AbbreviatedData></ofd:PathObject>";
}

std::string TypedLayer(const char* type, const std::string& objects) {
    return Layer(objects, std::string("ID=\"5\" Type=\"") + type + "\"");
}

// The same six colours in the same order as kArgb below: one list is written into the page, the
// other is compared with its pixels, so a change to one needs the same change to the other.
const char* const kColours[6] = {"255 0 0", "0 255 0", "0 0 255", "255 255 0", "0 255 255", "255 0 255"};
const uint32_t kArgb[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

// Stripe k covers x from 8 k to the right edge, so pixel 8 k + 4 shows the
// k-th thing drawn.
std::string Stripe(int k) { return Rect(static_cast<float>(8 * k), 0, static_cast<float>(64 - 8 * k), 64, kColours[k]); }

// The stripe number is the place in the expected drawing order: Background template 0, Background
// layer 1, Body template 2, Body layer 3, Foreground template 4, Foreground layer 5.
test::DocSpec OrderDoc() {
    test::DocSpec spec;
    // Listed out of order on purpose: the walk groups by ZOrder and Type.
    spec.templates = {{11, "Foreground", Content(Layer(Stripe(4)))},
                      {12, "Body", Content(TypedLayer("Body", Stripe(2)))},
                      {13, "", Content(Layer(Stripe(0)))}};  // Background by default
    // The page also names its templates and layers with Foreground first. Drawn as listed, the
    // wide stripes 0 and 1 would come late and cover the narrower ones.
    spec.pages = {"<ofd:Template TemplateID=\"11\"/><ofd:Template TemplateID=\"12\"/><ofd:Template TemplateID=\"13\"/>" +
                  Content(TypedLayer("Foreground", Stripe(5)) + TypedLayer("Body", Stripe(3)) +
                          TypedLayer("Background", Stripe(1)))};
    return spec;
}

TEST(RenderEngine, TemplatesAndLayersDrawInOfdOrder) {
    test::RenderDoc doc = test::OpenDoc(OrderDoc());
    ASSERT_TRUE(doc.Page(0));
    auto bitmap = test::RenderPage(doc.Page(0));
    // Pixel 8 k + 4 is covered by stripes 0 to k, so it has colour k only if stripe k was drawn
    // after all the lower ones. Pixel 20, for example, lies under stripes 0, 1 and 2 and must show
    // 2.
    for (int k = 0; k < 6; ++k) EXPECT_PIXEL(*bitmap, 8 * k + 4, 32, kArgb[k]);
    test::ExpectGolden(*bitmap, "template_layer_order");
}

TEST(RenderEngine, ShowHideFlagsSkipTheirGroups) {
    struct Case {
        uint32_t flags;
        std::vector<int> shown;  // stripes still drawn
    };
    // Each list is what remains of 0 to 5. The last case combines two flags with a bitwise or and
    // loses stripe 0, the Background template, and stripe 5, the Foreground layer.
    const Case cases[] = {
        {RIP_NO_TEMPLATES, {1, 3, 5}},
        // The Body layers of the page go, the Body layer of its Body template stays.
        {RIP_NO_BODY_LAYERS, {0, 1, 2, 4, 5}},
        {RIP_NO_BACKGROUND_TEMPLATES | RIP_NO_FOREGROUND_LAYERS, {1, 2, 3, 4}},
    };
    test::RenderDoc doc = test::OpenDoc(OrderDoc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto bitmap = test::RenderPage(doc.Page(0), test::Options(c.flags));
        // Each visible pixel shows the last shown stripe at or left of it.
        for (int k = 0; k < 6; ++k) {
            // Stays -1 where no shown stripe reaches, which means white paper. With {1, 3, 5}, k =
            // 0 gives white, k = 2 gives stripe 1 and k = 4 gives stripe 3.
            int want = -1;
            for (int s : c.shown)
                if (s <= k) want = s;
            EXPECT_PIXEL(*bitmap, 8 * k + 4, 32, want < 0 ? kWhite : kArgb[want]);
        }
    }
}

TEST(RenderEngine, PageWithoutAnyAreaIsClippedToA4) {
    test::DocSpec spec;
    // With the area removed the page has no size of its own. The red square of 400 mm is larger
    // than A4 both ways, so where the red ends is decided by the clip and not by the path.
    spec.pageArea.clear();
    spec.pages = {Content(Layer(Rect(0, 0, 400, 400, "255 0 0")))};
    test::RenderDoc doc = test::OpenDoc(spec);
    test::RenderJob job;
    job.items.push_back({doc.Page(0), nullptr});
    job.matrix = CFX_Matrix::Scaling(0.25f, 0.25f);  // 210 x 297 mm -> 52.5 x 74.25 px
    job.width = 64;
    job.height = 80;
    auto bitmap = test::Render(std::move(job));
    // Just inside 52.5 x 74.25. The two points after it lie beyond the right and the bottom edge,
    // where the unclipped square, 100 pixels wide at this scale, would still be red.
    EXPECT_PIXEL(*bitmap, 51, 73, kRed);
    EXPECT_PIXEL(*bitmap, 55, 40, kWhite);
    EXPECT_PIXEL(*bitmap, 30, 76, kWhite);
}

TEST(RenderEngine, RuleEvenOddCutsHolesNonZeroFills) {
    // Two squares drawn the same way round, one inside the other.
    const std::string data = "M 0 0 L 40 0 L 40 40 L 0 40 C M 10 10 L 30 10 L 30 30 L 10 30 C";
    struct Case {
        const char* rule;
        uint32_t centre;
    };
    // The centre is enclosed twice in the same direction: a count of 2 is even and leaves a hole,
    // while a winding number of 2 is not zero and fills. The point 5, 5 is enclosed once and is
    // red under both rules.
    for (Case c : {Case{"Even-Odd", kWhite}, Case{"NonZero", kRed}, Case{"", kRed}}) {
        SCOPED_TRACE(c.rule);
        // An empty rule leaves the attribute out altogether, which tests the default.
        std::string rule = *c.rule ? std::string(" Rule=\"") + c.rule + "\"" : std::string();
        test::DocSpec spec;
        spec.pages = {Content(Layer("<ofd:PathObject ID=\"1\" Boundary=\"0 0 40 40\" Fill=\"true\" Stroke=\"false\"" +
                                    rule + "><ofd:FillColor Value=\"255 0 0\"/><ofd:AbbreviatedData>" + data +
                                    "</ofd:AbbreviatedData></ofd:PathObject>"))};
        test::RenderDoc doc = test::OpenDoc(spec);
        auto bitmap = test::RenderPage(doc.Page(0));
        EXPECT_PIXEL(*bitmap, 20, 20, c.centre);
        EXPECT_PIXEL(*bitmap, 5, 5, kRed);
    }
}

// Without the boundary, x and y are not used, and w and h appear only in the path data.
std::string Area(float x, float y, float w, float h, bool boundary = true) {
    auto n = [](float v) { return std::to_string(v); };
    std::string b = boundary ? " Boundary=\"" + n(x) + " " + n(y) + " " + n(w) + " " + n(h) + "\"" : std::string();
    return "<ofd:Area><ofd:Path" + b + " Fill=\"true\"><ofd:AbbreviatedData>M 0 0 L " + n(w) + " 0 L " + n(w) + " " +
           n(h) + " L 0 " + n(h) + " C</ofd:AbbreviatedData></ofd:Path></ofd:Area>";
}

TEST(RenderEngine, AreasOfAClipUniteAndClipsIntersect) {
    struct Case {
        const char* name;
        std::string clips;
        std::vector<std::pair<int, int>> red, white;
    };
    // Two clips of 0..30 and 20..50 leave 20..30, so 25, 25 is red. In the last case the path data
    // is only 10 x 10 and yet 40, 40 is red: an area without Boundary does not restrict the
    // drawing. Its white point, 60, 60, is merely outside the 55 x 55 object.
    const Case cases[] = {
        {"areas unite", "<ofd:Clip>" + Area(0, 0, 10, 10) + Area(30, 30, 10, 10) + "</ofd:Clip>",
         {{5, 5}, {35, 35}}, {{20, 20}, {5, 35}}},
        {"clips intersect", "<ofd:Clip>" + Area(0, 0, 30, 30) + "</ofd:Clip><ofd:Clip>" + Area(20, 20, 30, 30) + "</ofd:Clip>",
         {{25, 25}}, {{10, 10}, {45, 45}}},
        {"area without Boundary", "<ofd:Clip>" + Area(0, 0, 10, 10, false) + "</ofd:Clip>",
         {{5, 5}, {40, 40}, {50, 20}}, {{60, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DocSpec spec;
        std::string object = Rect(0, 0, 55, 55, "255 0 0");
        // Rect can take no child elements, so the clips are inserted ahead of its fill colour.
        // This relies on Rect writing that tag: if it were not found, insert would throw.
        object.insert(object.find("<ofd:FillColor"), "<ofd:Clips>" + c.clips + "</ofd:Clips>");
        spec.pages = {Content(Layer(object))};
        test::RenderDoc doc = test::OpenDoc(spec);
        auto bitmap = test::RenderPage(doc.Page(0));
        for (auto [x, y] : c.red) EXPECT_PIXEL(*bitmap, x, y, kRed);
        for (auto [x, y] : c.white) EXPECT_PIXEL(*bitmap, x, y, kWhite);
    }
}

TEST(GetGraphState, NegativeDashOffsetStartsOnePeriodIn) {
    struct Case {
        const char* attributes;
        float phase;
        float width;
        std::vector<float> dashes;
    };
    // The pattern 3 1 has a period of 4, so an offset of -2 becomes a phase of -2 + 4 = 2. Where
    // LineWidth is missing, the width expected is 0.353.
    const Case cases[] = {
        {"DashOffset=\"-2\" DashPattern=\"3 1\"", 2, 0.353f, {3, 1}},
        {"DashOffset=\"1\" DashPattern=\"3 1\" LineWidth=\"2\"", 1, 2, {3, 1}},
        {"", 0, 0.353f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        CPathObject path;
        ASSERT_TRUE(path.FromXmlString(std::string("<ofd:PathObject ") + test::kNs + " ID=\"1\" Boundary=\"0 0 1 1\" " +
                                       c.attributes + "><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject>"));
        CFX_GraphStateData state;
        // A null matrix leaves the lengths in the object's own units; the scaled case is at the
        // end of this test.
        GetGraphState(&path, nullptr, state);
        EXPECT_FLOAT_EQ(state.dashPhase, c.phase);
        EXPECT_FLOAT_EQ(state.lineWidth, c.width);
        EXPECT_EQ(state.dashArray, c.dashes);
    }
    // A cap outside 0 ... 2 keeps the inherited one.
    CPathObject capped;
    capped.SetCap(5);
    CFX_GraphStateData inherited;
    // The state is input as well as output: what it holds on entry is the inherited style, and the
    // round cap has to survive the call.
    inherited.lineCap = CFX_GraphStateData::kLineCapRound;
    GetGraphState(&capped, nullptr, inherited);
    EXPECT_EQ(inherited.lineCap, CFX_GraphStateData::kLineCapRound);
    CPathObject scaled;
    ASSERT_TRUE(scaled.FromXmlString(std::string("<ofd:PathObject ") + test::kNs +
                                     " ID=\"1\" LineWidth=\"2\" DashPattern=\"3 1\"><ofd:AbbreviatedData>M 0 0"
                                     "</ofd:AbbreviatedData></ofd:PathObject>"));
    CFX_GraphStateData state;
    // The matrix scales the dashes along with the line width, so a width of 2 becomes 4 and 3 1
    // becomes 6 2.
    CFX_Matrix twice = CFX_Matrix::Scaling(2, 2);
    GetGraphState(&scaled, &twice, state);
    EXPECT_FLOAT_EQ(state.lineWidth, 4);
    EXPECT_EQ(state.dashArray, (std::vector<float>{6, 2}));
}

TEST(RenderEngine, StrokeWithoutStrokeColorIsBlackAtTheObjectAlpha) {
    struct Case {
        const char* alpha;
        uint32_t want;
    };
    // Black at alpha 128 over white leaves 255 - 128 = 127, which is 0x7F in each colour channel.
    for (Case c : {Case{"", kBlack}, Case{" Alpha=\"128\"", 0xFF7F7F7F}}) {
        SCOPED_TRACE(c.alpha);
        test::DocSpec spec;
        // Neither Fill, Stroke nor a colour is given, so the line depends on the defaults alone.
        // With a width of 6 it covers y 29 to 35; the point at y 20 is clear of it.
        spec.pages = {Content(Layer(std::string("<ofd:PathObject ID=\"1\" Boundary=\"0 0 64 64\" LineWidth=\"6\"") +
                                    c.alpha + "><ofd:AbbreviatedData>M 10 32 L 54 32</ofd:AbbreviatedData></ofd:PathObject>"))};
        test::RenderDoc doc = test::OpenDoc(spec);
        auto bitmap = test::RenderPage(doc.Page(0));
        EXPECT_PIXEL(*bitmap, 32, 32, c.want);
        EXPECT_PIXEL(*bitmap, 32, 20, kWhite);
    }
}

TEST(RenderEngine, PathsWhollyOutsideTheClipAreNotDrawn) {
    // Far: a stroke along the top. Spike: its points lie left of the strip
    // below, but its sharp miter join reaches into it. Zigzag: 40 points
    // across the page, a few of them near the strip.
    std::string zigzag = "M 2 40";
    // Points alternate between y 40 and y 47 in steps of 1.5. The last one, i = 39, lies at x = 2
    // + 58.5 = 60.5 and y = 47, which is the point looked for in the trace below.
    for (int i = 1; i < 40; ++i) zigzag += " L " + std::to_string(2 + 1.5f * static_cast<float>(i)) + (i % 2 ? " 47" : " 40");
    test::DocSpec spec;
    // The spike turns at 40, 44 with an angle of about 10 degrees. Its miter is about 11 times the
    // half width of 1, so the tip reaches roughly 50.7, 40, inside the strip. MiterLimit 50 keeps
    // the join from being cut off. The zigzag comes first so that the red lies over it.
    spec.pages = {Content(Layer(
        "<ofd:PathObject ID=\"3\" Boundary=\"0 0 64 64\" LineWidth=\"1.5\"><ofd:StrokeColor Value=\"0 255 0\"/>"
        "<ofd:AbbreviatedData>" + zigzag + "</ofd:AbbreviatedData></ofd:PathObject>" +
        "<ofd:PathObject ID=\"1\" Boundary=\"0 0 64 64\" LineWidth=\"2\"><ofd:StrokeColor Value=\"0 0 255\"/>"
        "<ofd:AbbreviatedData>M 5 5 L 60 5</ofd:AbbreviatedData></ofd:PathObject>"
        "<ofd:PathObject ID=\"2\" Boundary=\"0 0 64 64\" LineWidth=\"2\" MiterLimit=\"50\">"
        "<ofd:StrokeColor Value=\"255 0 0\"/><ofd:AbbreviatedData>M 10 58 L 40 44 L 10 52</ofd:AbbreviatedData>"
        "</ofd:PathObject>"))};
    test::RenderDoc doc = test::OpenDoc(spec);
    auto whole = test::RenderPage(doc.Page(0));
    // The strip x 44..60, y 36..52 drawn on its own.
    test::RenderJob job;
    job.items.push_back({doc.Page(0), nullptr});
    // Moves page point 44, 36 to the corner of the 16 x 16 bitmap, so strip pixel x, y corresponds
    // to pixel 44 + x, 36 + y of the whole page.
    job.matrix = CFX_Matrix(1, 0, 0, 1, -44, -36);
    job.width = job.height = 16;
    auto strip = test::Render(std::move(job));
    int red = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Leaving out paths and segments must not change the picture, beyond a small tolerance
            // per pixel.
            EXPECT_TRUE(test::Near(strip->GetPixel(x, y), whole->GetPixel(44 + x, 36 + y), 24)) << x << "," << y;
            red += test::Near(strip->GetPixel(x, y), kRed, 24);
        }
    // The comparison alone would also pass if the spike were missing from both renders.
    EXPECT_GT(red, 0);
    // Only the spike reaches MuPDF.
    auto traced = CFX_DIBitmap::Create(16, 16, DibFormat::kBgra);
    traced->Clear(kWhite);
    std::string trace;
    {
        // The context is built by hand here so that its device can be the tracing one. Item and
        // matrix have to be set before the context is moved into Render, since the local pointer
        // is empty afterwards.
        CRenderBudgetScope budget;
        std::unique_ptr<CRipContext> context;
        CreateRipContext(RenderDevice::CreateTrace(traced.get(), &trace), context);
        ASSERT_TRUE(context);
        context->AddItem(doc.Page(0), nullptr);
        context->SetMatrix(CFX_Matrix(1, 0, 0, 1, -44, -36));
        CreateRipEngine()->Render(std::move(context));
    }
    // The opening bracket in the text searched for keeps closing tags from being counted.
    auto count = [&trace](const char* what) {
        size_t n = 0;
        for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1)) ++n;
        return n;
    };
    // One stroke is the spike and one the shortened zigzag. The blue line at y 5 is far above the
    // strip and adds none.
    EXPECT_EQ(count("<stroke_path"), 2u) << trace;
    // Of the zigzag only the segments near the strip: its start far to the
    // left goes, its end in the strip stays.
    EXPECT_EQ(trace.find("x=\"2\" y=\"40\""), std::string::npos) << trace;
    // The trace holds the points in page coordinates, before the shift by -44, -36.
    EXPECT_NE(trace.find("x=\"60.5\" y=\"47\""), std::string::npos) << trace;
}

TEST(RenderEngine, ColourModesFillTheBackgroundAndMapPlainColours) {
    test::DocSpec spec;
    spec.pages = {Content(Layer(Rect(0, 0, 20, 20, "255 0 0") + Rect(30, 30, 20, 20, "0 0 0")))};
    test::RenderDoc doc = test::OpenDoc(spec);
    // The three colours are expected on empty paper, on the red square and on the black one. Mode
    // 1 turns both squares into ForeColor; modes 2 and 3 change only the black one and keep the
    // red. In mode 5, red becomes 30 % of 255, which is 0x4C.
    struct Case {
        int mode;
        uint32_t background, red, black;
    };
    // BackColor green, ForeColor blue.
    const Case cases[] = {
        {0, kWhite, kRed, kBlack},         {1, kGreen, kBlue, kBlue}, {2, kGreen, kRed, kBlue},
        {3, kGreen, kRed, kBlue},          {4, kGreen, kRed, kBlack},  // text colours only
        {5, kWhite, 0xFF4C4C4C, kBlack},  // grey, no background fill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The options are moved into the render, so each case makes its own. Both colours are set
        // in modes 0 and 5 too, which shows that those modes ignore them.
        auto options = test::Options(0, c.mode);
        options->BackColor = kGreen;
        options->ForeColor = kBlue;
        auto bitmap = test::RenderPage(doc.Page(0), std::move(options));
        EXPECT_PIXEL(*bitmap, 60, 5, c.background);
        EXPECT_PIXEL(*bitmap, 10, 10, c.red);
        EXPECT_PIXEL(*bitmap, 40, 40, c.black);
    }
}

TEST(RenderEngine, OverlaysAreDrawnOnceAfterAllItems) {
    test::DocSpec spec;
    spec.pages = {Content(Layer(Rect(0, 0, 40, 64, "255 0 0"))), Content(Layer(Rect(20, 0, 44, 64, "0 0 255")))};
    test::RenderDoc doc = test::OpenDoc(spec);
    test::RenderJob job;
    // Both pages are drawn into the same bitmap, so the second covers the first from x 20 on.
    job.items = {{doc.Page(0), nullptr}, {doc.Page(1), nullptr}};
    job.overlays = [](CRipContext& context) {
        CFX_PathData path;
        path.AppendPoint(0, 40, CFX_PathData::kMoveTo);
        path.AppendPoint(64, 40, CFX_PathData::kLineTo);
        path.AppendPoint(64, 64, CFX_PathData::kLineTo);
        path.AppendPoint(0, 64, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
        // Half-transparent black: drawn twice it would be darker.
        EXPECT_TRUE(context.AddPathOverlay(path, CFX_Matrix(), 0x80000000, 0, 2, 1, 0, {}, 0, 0, 10));
        // A rectangle without width is refused.
        EXPECT_FALSE(context.AddRectOverlay({0, 0, 0, 10}, CFX_Matrix()));
    };
    auto bitmap = test::Render(std::move(job));
    EXPECT_PIXEL(*bitmap, 10, 10, kRed);
    EXPECT_PIXEL(*bitmap, 30, 10, kBlue);  // the second page over the first
    // One layer of half-transparent black takes 255 down to 127, or 0x7F; a second would leave
    // about 0x3F. The overlay lies over both pages, so it is checked on the red and on the blue.
    EXPECT_PIXEL(*bitmap, 10, 50, 0xFF7F0000);
    EXPECT_PIXEL(*bitmap, 30, 50, 0xFF00007F);
}

// ---- composite units and cycles ------------------------------------------------------

std::string Unit(int id, float w, float h, const std::string& content, const std::string& children = {}) {
    // Children, such as a Substitution, are placed before the Content element.
    return "<ofd:CompositeGraphicUnit ID=\"" + std::to_string(id) + "\" Width=\"" + std::to_string(w) +
           "\" Height=\"" + std::to_string(h) + "\">" + children + "<ofd:Content>" + content +
           "</ofd:Content></ofd:CompositeGraphicUnit>";
}

// The Boundary places the unit but does not stretch it: a 20 x 20 unit in a 40 x 40 boundary still
// covers only 20 x 20, as the next test checks.
std::string Composite(int resource, float x, float y, float w, float h, const std::string& extra = {}) {
    auto n = [](float v) { return std::to_string(v); };
    return "<ofd:CompositeObject ID=\"2\" ResourceID=\"" + std::to_string(resource) + "\" Boundary=\"" + n(x) + " " +
           n(y) + " " + n(w) + " " + n(h) + "\" " + extra + "/>";
}

std::string Media(int id, const std::string& file) {
    return "<ofd:MultiMedia ID=\"" + std::to_string(id) + "\" Type=\"Image\"><ofd:MediaFile>" + file +
           "</ofd:MediaFile></ofd:MultiMedia>";
}

std::string BluePng() { return test::EncodePng(2, 2, 3, [](int, int) { return kBlue; }); }

TEST(RenderEngine, CompositeUnitsDrawTheirContentWithTheirAlpha) {
    test::DocSpec spec;
    spec.resources = "<ofd:CompositeGraphicUnits>" + Unit(60, 20, 20, Rect(0, 0, 20, 20, "255 0 0")) +
                     "</ofd:CompositeGraphicUnits>";
    // A page block with a composite at half alpha; the unit's content is
    // clipped to the unit's Width and Height.
    spec.pages = {Content(Layer("<ofd:PageBlock>" + Composite(60, 10, 10, 40, 40, "Alpha=\"128\"") + "</ofd:PageBlock>" +
                                Composite(60, 40, 40, 20, 20)))};
    test::RenderDoc doc = test::OpenDoc(spec);
    auto bitmap = test::RenderPage(doc.Page(0));
    // Red at alpha 128 over white leaves 127 in green and blue. The second composite, outside the
    // page block, has to be fully opaque again at 50, 50, so the first one's alpha must not carry
    // over.
    EXPECT_PIXEL(*bitmap, 20, 20, 0xFFFF7F7F);
    EXPECT_PIXEL(*bitmap, 35, 35, kWhite);  // outside the unit's 20 x 20
    EXPECT_PIXEL(*bitmap, 50, 50, kRed);
}

TEST(RenderEngine, SubstituteImagesAndBrokenUnitsLeaveTheWalkGoing) {
    test::DocSpec spec;
    spec.resources = "<ofd:MultiMedias>" + Media(50, "blue.png") + "</ofd:MultiMedias><ofd:CompositeGraphicUnits>" +
                     Unit(60, 20, 20, Rect(0, 0, 20, 20, "255 0 0"), "<ofd:Substitution>50</ofd:Substitution>") +
                     Unit(61, 0, 20, Rect(0, 0, 20, 20, "255 0 0")) +  // Width 0: nothing
                     "</ofd:CompositeGraphicUnits>";
    spec.files = {{"blue.png", BluePng()}};
    // After the substituted unit and the empty one, a green rectangle.
    spec.pages = {Content(Layer(Composite(60, 0, 0, 20, 20) + Composite(61, 20, 0, 20, 20) +
                                Rect(44, 44, 20, 20, "0 255 0")))};
    test::RenderDoc doc = test::OpenDoc(spec);
    struct Case {
        uint32_t flags;
        uint32_t unit;
    };
    // The same document is drawn both ways: the unit's own red content by default, its blue
    // substitute image with the flag.
    for (Case c : {Case{0, kRed}, Case{RIP_SUBSTITUTION, kBlue}}) {
        SCOPED_TRACE(c.flags);
        auto bitmap = test::RenderPage(doc.Page(0), test::Options(c.flags));
        EXPECT_PIXEL(*bitmap, 10, 10, c.unit);
        // Unit 61 has red content that would show here if its zero width did not suppress it.
        EXPECT_PIXEL(*bitmap, 30, 10, kWhite);
        // The rectangle comes last on the page, so it appears only if the walk went on past both
        // units.
        EXPECT_PIXEL(*bitmap, 54, 54, kGreen);
    }
}

TEST(RenderEngine, CyclesDrawWhatTheyCanAndReturn) {
    test::DocSpec spec;
    // A unit whose content places the unit again, beside a red square.
    spec.resources = "<ofd:CompositeGraphicUnits>" +
                     Unit(60, 40, 40, Rect(0, 0, 10, 10, "255 0 0") + Composite(60, 10, 10, 20, 20)) +
                     "</ofd:CompositeGraphicUnits>";
    // A template page naming itself.
    spec.templates = {{11, "Background", "<ofd:Template TemplateID=\"11\"/>" + Content(Layer(Rect(40, 40, 10, 10, "0 0 255")))}};
    // The page enters both cycles in one render: template 11 names itself, and unit 60 contains a
    // composite of unit 60. The red and blue squares beside the repeated references must still be
    // drawn.
    spec.pages = {"<ofd:Template TemplateID=\"11\"/>" + Content(Layer(Composite(60, 0, 0, 40, 40)))};
    test::RenderDoc doc = test::OpenDoc(spec);
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 5, 5, kRed);
    EXPECT_PIXEL(*bitmap, 45, 45, kBlue);
    // Whatever was entered during the render must have been left again, also where a cycle was cut
    // short.
    EXPECT_EQ(CRipPathGuard::Depth(), 0);
}

TEST(RenderEngine, SingleObjectItemDrawsOnlyThatObject) {
    test::DocSpec spec;
    spec.pages = {Content(Layer(Rect(0, 0, 20, 20, "255 0 0") + Rect(30, 30, 20, 20, "0 0 255")))};
    test::RenderDoc doc = test::OpenDoc(spec);
    CPage* page = doc.Page(0);
    // The object is fetched through its layer before the render starts, so the content has to be
    // loaded here first.
    ASSERT_TRUE(page->LoadContent());
    test::RenderJob job;
    // Index 1 is the second rectangle, the blue one. The other tests pass null here to draw the
    // whole page. The pointer belongs to the page, so the document must outlive the render.
    job.items.push_back({page, page->GetLayer(0)->GetObject(1)});
    auto bitmap = test::Render(std::move(job));
    EXPECT_PIXEL(*bitmap, 10, 10, kWhite);
    EXPECT_PIXEL(*bitmap, 40, 40, kBlue);
    // Rendering must give back every use of the page it takes, for a single object as well.
    EXPECT_EQ(page->GetUseCount(), 0);
}

}  // namespace
}  // namespace XK
