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
    std::string text = std::string("<ofd:FillColor ") + test::kNs + ">" + inner + "</ofd:FillColor>";
    XmlDocumentPtr doc(XmlParseMemory(text.data(), text.size()));
    return ReadColor(XmlGetRootElement(doc.get()), false);
}

std::string Segment(const char* position, const char* rgb) {
    std::string pos = position ? std::string(" Position=\"") + position + "\"" : std::string();
    return "<ofd:Segment" + pos + "><ofd:Color Value=\"" + rgb + "\"/></ofd:Segment>";
}

std::string Axial(const std::string& attributes, const std::string& segments) {
    return "<ofd:AxialShd " + attributes + ">" + segments + "</ofd:AxialShd>";
}

std::vector<float> Positions(CColor* color, float* period = nullptr) {
    std::vector<ShadingStop> stops;
    float p = 0;
    if (!PrepareShadingStops(static_cast<CShading*>(color), false, stops, p)) return {};
    if (period) *period = p;
    std::vector<float> out;
    for (const ShadingStop& s : stops) out.push_back(s.position);
    return out;
}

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
    const Case cases[] = {
        {"no positions", Segment(nullptr, red) + Segment(nullptr, blue) + Segment(nullptr, red), {0, 0.5f, 1}},
        {"inner only", Segment("0.2", red) + Segment("0.8", blue), {0, 1}},
        {"pending spread", Segment("0", red) + Segment(nullptr, blue) + Segment(nullptr, red) + Segment("0.9", blue),
         {0, 0.3f, 0.6f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto color = ReadFill(Axial("StartPoint=\"0 0\" EndPoint=\"100 0\"", c.segments));
        ASSERT_EQ(color->GetColorKind(), kColorAxial);
        ExpectPositions(Positions(color.get()), c.want);
    }
}

TEST(ShadingStops, RepeatCopiesTheStopsPerMapUnit) {
    auto color = ReadFill(Axial("MapType=\"Repeat\" MapUnit=\"30\" StartPoint=\"0 0\" EndPoint=\"100 0\"",
                                Segment("0", "255 0 0") + Segment("1", "0 0 255")));
    float period = 0;
    // ceil(100 / 30) = 4 copies of a period of 0.3; the fourth is cut at 1.
    ExpectPositions(Positions(color.get(), &period), {0, 0.3f, 0.3f, 0.6f, 0.6f, 0.9f, 0.9f, 1.2f});
    EXPECT_NEAR(period, 0.3f, 1e-6);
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
        int cursor = c.cursor;
        EXPECT_EQ(GetShadingColorAt(stops, c.t, 1, false, false, kMapDirect, cursor), c.want);
    }
    int cursor = 0;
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
    if (!DrawRadialShading(CFX_Matrix(), false, *buffer, static_cast<CRadiaShading*>(color.get()))) return nullptr;
    return buffer;
}

TEST(RadialShading, EccentricityOutsideItsRangeDrawsCircles) {
    const std::string base = "StartPoint=\"50 50\" EndPoint=\"50 50\" StartRadius=\"0\" EndRadius=\"40\" Extend=\"3\"";
    auto circles = DrawRadial(base);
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
    EXPECT_TRUE(test::Near(buffer->GetPixel(50, 15), 0xFFD4002A, 3)) << test::Hex(buffer->GetPixel(50, 15));
    EXPECT_EQ(buffer->GetPixel(50, 50), 0u);  // inside the end circle, no Extend
}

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
    for (Case c : {Case{5, 5, true}, Case{15, 15, true}, Case{24, 3, true}, Case{36, 16, false}, Case{44, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(buffer->GetPixel(c.x, c.y) != 0, c.painted);
    }
    EXPECT_TRUE(test::Near(buffer->GetPixel(2, 2), 0x80FF0000, 20)) << test::Hex(buffer->GetPixel(2, 2));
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
