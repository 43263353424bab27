// The shading rasteriser, checked on the straight-ARGB buffer before it
// reaches the device: stop positions, Repeat and Extend, radial roots and
// eccentricity, hard edges, and the triangles of Gouraud shadings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ofd/package/XmlLayer.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CGouraudShading.h"
#include "ofd/page/CShading.h"
#include "ofd/render/ShadingFill.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

using test::kBlue;
using test::kRed;

// A colour read from "<ofd:FillColor>" + inner + "</ofd:FillColor>".
std::unique_ptr<CColor> ReadFill(const std::string& inner) {
    // The namespace attribute goes on the root so that the ofd: prefix inside inner resolves. The
    // XML document is local and is freed on return, while callers go on using the colour, so the
    // colour has to stand on its own by then.
    std::string text = std::string("<ofd:FillColor ") + test::kNs + ">" + inner + "</ofd:FillColor>";
    XmlDocumentPtr doc(XmlParseMemory(text.data(), text.size()));
    return ReadColor(XmlGetRootElement(doc.get()), false);
}

// A null position leaves the Position attribute out altogether, which is how the cases ask for a
// stop whose place has to be worked out from its neighbours. An empty attribute would be a
// different input.
std::string Segment(const char* position, const char* rgb) {
    std::string pos = position ? std::string(" Position=\"") + position + "\"" : std::string();
    return "<ofd:Segment" + pos + "><ofd:Color Value=\"" + rgb + "\"/></ofd:Segment>";
}

std::string Axial(const std::string& attributes, const std::string& segments) {
    return "<ofd:AxialShd " + attributes + ">" + segments + "</ofd:AxialShd>";
}

// The colour must already be known to be a shading, since the cast is unchecked. When the stops
// cannot be prepared the result is an empty list and the period stays untouched, so the failure
// shows up as a size mismatch in ExpectPositions.
std::vector<float> Positions(CColor* color, float* period = nullptr) {
    std::vector<ShadingStop> stops;
    float p = 0;
    if (!PrepareShadingStops(static_cast<CShading*>(color), false, stops, p)) return {};
    if (period) *period = p;
    std::vector<float> out;
    for (const ShadingStop& s : stops) out.push_back(s.position);
    return out;
}

// The size check has to be fatal because the loop indexes want by the length of got. It leaves
// just this helper, so the calling test carries on with its next case.
void ExpectPositions(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
}

TEST(ShadingStops, PositionsFollowTheOfdRules) {
    const char* red = "255 0 0";
    const char* blue = "0 0 255";
    struct Case {
        const char* name;
        std::string segments;
        std::vector<float> want;
    };
    // In the second case the outer stops at 0.2 and 0.8 move out to 0 and 1. In the third the
    // order of the steps shows: the two open stops are spread against the written 0.9, 0.9 / 3 =
    // 0.3 and 0.6, and the last stop becomes 1 after that. Moving it first would give 0.333 and
    // 0.667.
    const Case cases[] = {
        {"no positions", Segment(nullptr, red) + Segment(nullptr, blue) + Segment(nullptr, red), {0, 0.5f, 1}},
        {"inner only", Segment("0.2", red) + Segment("0.8", blue), {0, 1}},
        {"pending spread", Segment("0", red) + Segment(nullptr, blue) + Segment(nullptr, red) + Segment("0.9", blue),
         {0, 0.3f, 0.6f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto color = ReadFill(Axial("StartPoint=\"0 0\" EndPoint=\"100 0\"", c.segments));
        // This has to come before Positions, which casts the colour to a shading without looking
        // at its kind.
        ASSERT_EQ(color->GetColorKind(), kColorAxial);
        ExpectPositions(Positions(color.get()), c.want);
    }
}

TEST(ShadingStops, RepeatAndReflectKeepOneCellOfThePattern) {
    const std::string segments = Segment("0", "255 0 0") + Segment("1", "0 0 255");
    struct Case {
        const char* attributes;
        std::vector<float> want;
        float period;
    };
    // ceil(100 / 30) = 4 copies of a period of 0.3: Repeat keeps one copy,
    // Reflect a copy and its mirror image; a MapUnit past the distance is a
    // single copy, with no mirror.
    const Case cases[] = {
        {"MapType=\"Repeat\" MapUnit=\"30\"", {0, 0.3f}, 0.3f},
        {"MapType=\"Reflect\" MapUnit=\"30\"", {0, 0.3f, 0.3f, 0.6f}, 0.3f},
        {"MapType=\"Reflect\" MapUnit=\"150\"", {0, 1.5f}, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto color = ReadFill(Axial(std::string(c.attributes) + " StartPoint=\"0 0\" EndPoint=\"100 0\"", segments));
        float period = 0;
        ExpectPositions(Positions(color.get(), &period), c.want);
        // The period is MapUnit over the distance between the two points: 30 / 100 = 0.3 and 150 /
        // 100 = 1.5. It stays the length of one copy for Reflect too, although that cell is two
        // periods long, from 0 to 0.6.
        EXPECT_NEAR(period, c.period, 1e-6);
    }
}

// The stops laid out over every copy, as the renderer once did: the
// reference the folded cell must agree with.
std::vector<ShadingStop> EveryCopy(const std::vector<ShadingStop>& list, int count, float period, bool reflect) {
    std::vector<ShadingStop> stops;
    size_t m = list.size();
    for (int j = 0; j < count; ++j) {
        bool mirrored = reflect && (j % 2) == 1;
        for (size_t q = 0; q < m; ++q) {
            // A mirrored copy reads the list from its back and turns each position into 1 -
            // position, so the positions still rise. With a period of 0.3, a stop at 0.2 lands at
            // 0.06 in copy 0 and at 0.3 + 0.8 * 0.3 = 0.54 in copy 1.
            const ShadingStop& s = mirrored ? list[m - 1 - q] : list[q];
            float pos = mirrored ? 1.0f - s.position : s.position;
            stops.push_back({static_cast<float>(j) * period + pos * period, s.color});
        }
    }
    return stops;
}

TEST(ShadingStops, FoldedCellGivesTheColoursOfEveryCopyLaidOut) {
    const std::string segments = Segment("0", "255 0 0") + Segment("0.2", "0 255 0") + Segment("0.45", "0 0 255") +
                                 Segment("0.7", "255 255 255") + Segment("1", "0 0 0");
    // Without a MapType the same segments give one plain copy from 0 to 1. That list is the
    // pattern EveryCopy lays out, and its length is the measure for the size of the folded cell.
    auto direct = ReadFill(Axial("StartPoint=\"0 0\" EndPoint=\"100 0\"", segments));
    std::vector<ShadingStop> list;
    float one = 0;
    ASSERT_TRUE(PrepareShadingStops(static_cast<CShading*>(direct.get()), false, list, one));
    for (const char* type : {"Repeat", "Reflect"})
        for (int count : {1, 2, 3, 4, 7, 99, 1000, 4095})
            for (int extend = 0; extend < 4; ++extend) {
                SCOPED_TRACE(std::string(type) + " x" + std::to_string(count) + " extend " + std::to_string(extend));
                // The last copy cut in half at the end point.
                const double unit = 100.0 / (count - 0.5);
                // std::to_string keeps six decimals, which is coarse for a small unit. For 4095
                // copies it writes 0.024423, and 100 / 0.024423 is still about 4094.5, so rounding
                // up gives 4095. The half copy in the unit is the margin that keeps the count from
                // slipping by one.
                auto color = ReadFill(Axial(std::string("MapType=\"") + type + "\" MapUnit=\"" +
                                                std::to_string(unit) + "\" Extend=\"" + std::to_string(extend) +
                                                "\" StartPoint=\"0 0\" EndPoint=\"100 0\"",
                                            segments));
                auto* shading = static_cast<CShading*>(color.get());
                std::vector<ShadingStop> cell;
                float period = 0;
                ASSERT_TRUE(PrepareShadingStops(shading, false, cell, period));
                // The cell may hold a copy and its mirror image, at most 10 stops for these five
                // segments, however large the count is.
                ASSERT_LE(cell.size(), 2 * list.size());
                const int mapType = shading->GetMapType();
                // The reference uses the period computed for the cell, not one derived again from
                // the unit, so a difference in colour cannot come from two slightly different
                // periods.
                const auto all = EveryCopy(list, count, period, mapType == kMapReflect);
                // Extend counts as two bits: 1 carries the colours on before the start, 2 past the
                // end, 3 does both and 0 neither.
                const bool start = extend == 1 || extend == 3, end = extend == 2 || extend == 3;
                // The lookup takes its cursor by reference and carries it from sample to sample.
                // The two lists differ in length, so a cursor belongs to one list and must not be
                // shared between them.
                int cursorAll = 0, cursorCell = 0, off = 0;
                // The retries below look at values around t. A fresh cursor for each of them keeps
                // the cursor of the main sweep where it was.
                auto reference = [&](float t) {
                    int c = 0;
                    return GetShadingColorAt(all, t, period, start, end, mapType, c);
                };
                const int samples = 20000;
                for (int i = 0; i <= samples; ++i) {
                    // The samples run from -1.5 to 2.5 in steps of 0.0002, so the stretches before
                    // the start and past the end are compared as well, under all four Extend
                    // values.
                    const float t = -1.5f + 4.0f * static_cast<float>(i) / samples;
                    const uint32_t want = GetShadingColorAt(all, t, period, start, end, mapType, cursorAll);
                    const uint32_t got = GetShadingColorAt(cell, t, period, start, end, mapType, cursorCell);
                    if (test::Near(got, want, 2)) continue;
                    // A copy's hard edge moved by rounding: the old colour
                    // of a t a few floats away.
                    ++off;
                    bool near = false;
                    float lo = t, hi = t;
                    for (int k = 0; k < 8 && !near; ++k) {
                        // Both bounds move outwards one representable float per turn, up to eight
                        // on either side. A wrong colour that the full layout does not show that
                        // close to t still fails.
                        lo = std::nextafter(lo, -10.0f);
                        hi = std::nextafter(hi, 10.0f);
                        near = test::Near(got, reference(lo), 2) || test::Near(got, reference(hi), 2);
                    }
                    ASSERT_TRUE(near) << "t " << t << ": " << test::Hex(got) << ", want " << test::Hex(want);
                }
                // Rounding at a hard edge may explain a few samples. The cap of 200 out of 20001
                // keeps that allowance from covering a cell that is shifted as a whole.
                EXPECT_LE(off, samples / 100);
            }
}

TEST(ShadingStops, ManySegmentsUnderATinyMapUnitStayOneCell) {
    // 20 000 segments repeated 100 000 times over the distance: laid out,
    // even capped at 4 096 copies, that was 655 MB of stops.
    std::string segments;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        segments += Segment(nullptr, i % 2 ? "255 0 0" : "0 0 255");
    for (const char* type : {"Repeat", "Reflect"}) {
        SCOPED_TRACE(type);
        const std::string attributes = std::string("MapType=\"") + type +
                                       "\" MapUnit=\"0.001\" Extend=\"3\" StartPoint=\"0 0\" EndPoint=\"100 0\"";
        auto axial = ReadFill(Axial(attributes, segments));
        std::vector<ShadingStop> stops;
        float period = 0;
        ASSERT_TRUE(PrepareShadingStops(static_cast<CShading*>(axial.get()), false, stops, period));
        // The bound is 40 000 stops, one copy and its mirror image, and does not grow with the
        // number of repeats.
        EXPECT_LE(stops.size(), 2u * n);
        // 0.001 / 100 = 0.00001. The tolerance is far smaller than the period itself, so a period
        // rounded to zero would fail.
        EXPECT_NEAR(period, 1e-5f, 1e-9);
        auto buffer = CArgbBuffer::Create(64, 64);
        // At an angle, through the per-pixel table.
        ASSERT_TRUE(DrawAxialShading(*buffer, false, static_cast<CAxialShading*>(axial.get()),
                                     CFX_Matrix(0.6f, 0.3f, -0.3f, 0.6f, 0, 0)));
        // The matrix sends (40, 20) back to about (66.7, 0) on the axis, two thirds of the way
        // along, so this pixel has to be painted. The check looks at the alpha alone, because
        // neighbouring stops are much too dense here to predict a colour.
        EXPECT_NE(buffer->GetPixel(40, 20) >> 24, 0u);
        auto radial = ReadFill("<ofd:RadialShd " + attributes + " StartRadius=\"0\" EndRadius=\"50\">" + segments +
                               "</ofd:RadialShd>");
        ASSERT_TRUE(DrawRadialShading(CFX_Matrix(), false, *buffer, static_cast<CRadiaShading*>(radial.get())));
        EXPECT_NE(buffer->GetPixel(40, 20) >> 24, 0u);
    }
}

TEST(ShadingStops, TwoStopsAtOnePositionMakeAHardEdge) {
    const std::vector<ShadingStop> stops = {{0, kRed}, {0.5f, kRed}, {0.5f, kBlue}, {1, kBlue}};
    struct Case {
        float t;
        int cursor;
        uint32_t want;
    };
    // The zero-length segment takes its later colour; no NaN reaches a pixel.
    for (Case c : {Case{0.5f, 1, kBlue}, Case{0.49f, 0, kRed}, Case{0.51f, 0, kBlue}, Case{0.5f, 2, kBlue}}) {
        SCOPED_TRACE(c.t);
        // The lookup moves the cursor, so it gets a copy. Where the cursor starts must not change
        // the answer: 0.5 is blue from cursor 1 and from cursor 2, and 0.51 is blue even from
        // cursor 0, before the edge.
        int cursor = c.cursor;
        EXPECT_EQ(GetShadingColorAt(stops, c.t, 1, false, false, kMapDirect, cursor), c.want);
    }
    int cursor = 0;
    // NaN compares false with everything, so it would slip through ordinary range checks. It has
    // to come out fully transparent even though both ends extend.
    EXPECT_EQ(GetShadingColorAt(stops, std::nanf(""), 1, true, true, kMapDirect, cursor), 0u);
}

TEST(AxialShading, RepeatDrawsFourCopiesAndNothingPastTheEndsWithoutExtend) {
    const std::string segments = Segment("0", "255 0 0") + Segment("1", "0 0 255");
    struct Case {
        int extend;
        int x;
        uint32_t want;
    };
    // The buffer starts 10 pixels left of the start point.
    const Case cases[] = {
        {3, 10, kRed}, {3, 25, 0xFF7F007F}, {3, 45, 0xFFD4002A}, {3, 55, 0xFF7F007F},
        {3, 105, 0xFFD4002A},  // 5 of 30 into the fourth copy, which is cut at the end point
        {3, 115, 0xFF7F007F},  // with Extend the copies go on past the end point
        {0, 5, 0},            {0, 115, 0},         {0, 55, 0xFF7F007F},
    };
    // Pixel x lies x - 10 along the axis. At x 45 that is 35, which is 5 of 30 into the second
    // copy: one sixth of the way, so red is 255 * 5 / 6 = 0xD4 and blue 255 / 6 = 0x2A. At x 115
    // it is 105, halfway through the copy from 90 to 120, painted with Extend 3 and left empty
    // with 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.extend) + " @" + std::to_string(c.x));
        auto color = ReadFill(Axial("MapType=\"Repeat\" MapUnit=\"30\" Extend=\"" + std::to_string(c.extend) +
                                        "\" StartPoint=\"0 0\" EndPoint=\"100 0\"",
                                    segments));
        auto buffer = CArgbBuffer::Create(130, 2);
        ASSERT_TRUE(DrawAxialShading(*buffer, false, static_cast<CAxialShading*>(color.get()),
                                     CFX_Matrix::Translation(10, 0)));
        EXPECT_TRUE(test::Near(buffer->GetPixel(c.x, 1), c.want, 3)) << test::Hex(buffer->GetPixel(c.x, 1));
    }
}

std::unique_ptr<CArgbBuffer> DrawRadial(const std::string& attributes) {
    auto color = ReadFill("<ofd:RadialShd " + attributes + ">" + Segment("0", "255 0 0") + Segment("1", "0 0 255") +
                          "</ofd:RadialShd>");
    auto buffer = CArgbBuffer::Create(100, 100);
    // The default matrix is the identity, so one unit of the shading is one pixel. A refused
    // drawing gives null, which callers must test before they probe pixels.
    if (!DrawRadialShading(CFX_Matrix(), false, *buffer, static_cast<CRadiaShading*>(color.get()))) return nullptr;
    return buffer;
}

TEST(RadialShading, EccentricityOutsideItsRangeDrawsCircles) {
    const std::string base = "StartPoint=\"50 50\" EndPoint=\"50 50\" StartRadius=\"0\" EndRadius=\"40\" Extend=\"3\"";
    auto circles = DrawRadial(base);
    // An ellipse has an eccentricity below 1, so 1.2 describes none. The value is dropped rather
    // than failing the drawing, and the pixels must equal those drawn without the attribute
    // exactly.
    auto out = DrawRadial(base + " Eccentricity=\"1.2\"");
    ASSERT_TRUE(circles && out);
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 7) ASSERT_EQ(out->GetPixel(x, y), circles->GetPixel(x, y)) << x << "," << y;
    // Distance 20 from the centre is halfway.
    EXPECT_TRUE(test::Near(circles->GetPixel(70, 50), 0xFF7F007F, 3));
}

TEST(RadialShading, EndCircleInsideTheStartTakesTheSmallerRoot) {
    // Radius 40 shrinking to 10 around one centre: at distance 25 the
    // smaller root is s = (40 - 25) / 30 = 0.5.
    auto buffer = DrawRadial("StartPoint=\"50 50\" EndPoint=\"50 50\" StartRadius=\"40\" EndRadius=\"10\"");
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(test::Near(buffer->GetPixel(75, 50), 0xFF7F007F, 3)) << test::Hex(buffer->GetPixel(75, 50));
    // Here the distance is 35, so s = (40 - 35) / 30 = 1/6, the same mix as a sixth of an axial
    // copy. For the pixel at distance 25 the other root is (40 + 25) / 30 = 2.17, where the radius
    // would be negative.
    EXPECT_TRUE(test::Near(buffer->GetPixel(50, 15), 0xFFD4002A, 3)) << test::Hex(buffer->GetPixel(50, 15));
    EXPECT_EQ(buffer->GetPixel(50, 50), 0u);  // inside the end circle, no Extend
}

// The points carry Alpha 64 on purpose: the test draws at an object alpha of 128 and can tell the
// two apart. A null flag leaves EdgeFlag out, as for the second and third point of a new triangle.
std::string Point(int x, int y, const char* flag, const char* rgb) {
    std::string f = flag ? std::string(" EdgeFlag=\"") + flag + "\"" : std::string();
    return "<ofd:Point X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\"" + f +
           "><ofd:Color Value=\"" + rgb + "\" Alpha=\"64\"/></ofd:Point>";
}

TEST(GouraudShading, EdgeFlagsBuildTrianglesAtTheObjectAlpha) {
    // A(0,0) B(20,0) C(0,20) with flag 0, D(20,20) flag 1, E(40,0) flag 2:
    // triangles ABC, BCD and BDE.
    auto color = ReadFill("<ofd:GouraudShd>" + Point(0, 0, "0", "255 0 0") + Point(20, 0, nullptr, "255 0 0") +
                          Point(0, 20, nullptr, "255 0 0") + Point(20, 20, "1", "0 0 255") +
                          Point(40, 0, "2", "0 255 0") + "</ofd:GouraudShd>");
    ASSERT_EQ(color->GetColorKind(), kColorGouraud);
    auto buffer = CArgbBuffer::Create(48, 24);
    ASSERT_TRUE(DrawGouraudShading(static_cast<CGouraudShading*>(color.get()), *buffer, CFX_Matrix(), false, 128));
    struct Case {
        int x, y;
        bool painted;
    };
    // One painted probe lies in each triangle. (24, 3) tells flag 2 from flag 1: it is inside BDE,
    // but would be outside CDE, which starts at y 8 for x 24. (36, 16) lies past the edge DE,
    // where x + y = 40, and (44, 2) lies beyond E.
    for (Case c : {Case{5, 5, true}, Case{15, 15, true}, Case{24, 3, true}, Case{36, 16, false}, Case{44, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(buffer->GetPixel(c.x, c.y) != 0, c.painted);
    }
    EXPECT_TRUE(test::Near(buffer->GetPixel(2, 2), 0x80FF0000, 20)) << test::Hex(buffer->GetPixel(2, 2));
    // A painted pixel must have exactly the object's alpha. Were a pixel on the shared edges BC or
    // BD blended twice, it would reach about 192, and the points' own Alpha would show as a value
    // other than 128.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 48; ++x) {
            uint32_t p = buffer->GetPixel(x, y);
            if (p) {
                ASSERT_EQ(p >> 24, 128u) << x << "," << y;
            }
        }
}

}  // namespace
}  // namespace XK
