// Colour evaluation through colour spaces, SetRGB, and the pattern and
// shading readers and writers.
#include "ofd/page/CColor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/page/CPattern.h"
#include "ofd/page/CShading.h"
#include "ofd/page/OwnerNotice.h"
#include "tests/ofd/page/ContentDoubles.h"

namespace XK {
namespace {

using namespace XK::test;

// These IDs tie the fixture to the tests: a colour space is set up under each one, and some tests
// name them as plain digits in XML, so ColorSpace="2" is kRgb and ColorSpace="5" is kPaletteRgb.
// Renumbering a constant would leave those digits pointing at another space.
constexpr uint32_t kGray = 1, kRgb = 2, kCmyk = 3, kRgb16 = 4, kPaletteRgb = 5;

class Colors : public ::testing::Test {
protected:
    Colors() {
        document.SetDocumentKey("doc-colors");
        // The key must equal the one given to SetDocumentKey, because a colour owned by the
        // document reaches these colour spaces through it.
        resolver.documents["doc-colors"] = &resources;
        resources.colorSpaces[kGray].type = 1;
        resources.colorSpaces[kRgb].type = 2;
        resources.colorSpaces[kCmyk].type = 3;
        // Only the depth is set; the type stays at the fake's default, which the tests expect to
        // act as RGB. With 16 bits a component runs to 65535, so "65535 0 0" comes out as
        // 0xFF0000.
        resources.colorSpaces[kRgb16].bits = 16;
        resources.colorSpaces[kPaletteRgb].palette = {L"#ff 0 0", L""};
    }
    // A colour of the document read from an element's attributes.
    std::unique_ptr<CColor> Read(const std::string& attributes) {
        ParsedXml xml(std::string("<ofd:FillColor ") + kContentOfdNs + " " + attributes + "/>");
        std::unique_ptr<CColor> color = CreateColorFromNode(xml.root);
        // The owner is what leads to the colour spaces, so a colour without it could not resolve
        // the ColorSpace ID it is about to read.
        color->SetOwner(&document, kOwnerDocument);
        EXPECT_TRUE(color->ParseNode(xml.root, false));
        return color;
    }
    std::unique_ptr<CColor> ReadElement(const std::string& inner, const std::string& attributes = "") {
        ParsedXml xml(std::string("<ofd:FillColor ") + kContentOfdNs + " " + attributes + ">" + inner + "</ofd:FillColor>");
        std::unique_ptr<CColor> color = CreateColorFromNode(xml.root);
        color->SetOwner(&document, kOwnerDocument);
        // The result is stored rather than expected to be true, since a shading with too few
        // segments has to fail here. Each call overwrites lastParse, so check it before reading
        // another element.
        lastParse = color->ParseNode(xml.root, false);
        return color;
    }

    FakeResolver resolver;
    FakeResources resources;
    CDocument document;
    bool lastParse = false;
};

TEST_F(Colors, EvaluatesThroughColorSpaces) {
    struct Case {
        uint32_t space;
        const char* value;
        uint32_t rgb;
        // The expected values fit weights of 30, 59 and 11 percent, cut to a whole number: 255 0 0
        // gives 76.5, so 76, and 255 128 0 gives (7650 + 7552) / 100 = 152.02, so 152.
        uint32_t gray;
        // Cyan sits in the top byte and black in the lowest. Green 0 255 0 is C 255, M 0, Y 255, K
        // 0, hence 0xFF00FF00. A gray of 128 uses black alone: 255 - 128 = 127 = 0x7F.
        uint32_t cmyk;
    };
    const Case kCases[] = {
        {kRgb, "255 0 0", 0xFF0000, 76, 0x00FFFF00},
        {kCmyk, "0 0 0 255", 0x000000, 0, 0x000000FF},
        {kCmyk, "0 0 0 0", 0xFFFFFF, 255, 0},
        {kRgb, "#FF #80 #00", 0xFF8000, 152, 0x007FFF00},
        {kRgb16, "65535 0 0", 0xFF0000, 76, 0x00FFFF00},
        {kGray, "128", 0x808080, 128, 0x7F},
        {kRgb, "255 0 0 ", 0xFF0000, 76, 0x00FFFF00},  // one trailing blank is allowed
        {0, "0 255 0", 0x00FF00, 150, 0xFF00FF00},    // no colour space: RGB, 8 bits
    };
    InEachLocale([&] {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.value);
            auto color = Read("ColorSpace=\"" + std::to_string(c.space) + "\" Value=\"" + c.value + "\"");
            EXPECT_EQ(color->GetRGB(true), c.rgb);
            EXPECT_EQ(color->GetGray(true), c.gray);
            EXPECT_EQ(color->GetCMYK(true), c.cmyk);
            EXPECT_EQ(color->IsUnusable(true), 0);
        }
    });
}

TEST_F(Colors, UnusableValues) {
    // An 8-bit RGB value needs exactly three components from 0 to 255. The entries break this by
    // count (two or four), by range (256) or by blanks: two trailing ones are refused although a
    // single one passes.
    const char* kValues[] = {"255 0", "255 0 0  ", "255 0 0 4", "256 0 0", "", "   "};
    for (const char* value : kValues) {
        SCOPED_TRACE(value);
        auto black = Read(std::string("ColorSpace=\"2\" Value=\"") + value + "\"");
        EXPECT_EQ(black->GetRGB(true), 0x000000u);
        EXPECT_EQ(black->IsUnusable(true), 1);
        EXPECT_EQ(black->GetEvaluatedAlpha(true), 255);
        // A new object is needed because the first evaluation settles the result; asking the black
        // one with false would not show the white case.
        auto white = Read(std::string("ColorSpace=\"2\" Value=\"") + value + "\"");
        EXPECT_EQ(white->GetRGB(false), 0xFFFFFFu);
        EXPECT_EQ(white->GetEvaluatedAlpha(false), 0);
        EXPECT_EQ(white->GetARGB(true), 0x00FFFFFFu);  // stays transparent from then on
    }
}

TEST_F(Colors, PaletteEntryDecides) {
    EXPECT_EQ(Read("ColorSpace=\"5\" Index=\"0\"")->GetRGB(true), 0xFF0000u);
    // The palette entry is used even when a Value is present: "0 0 255" would be valid RGB by
    // itself, yet the colour stays unusable because entry 1 is.
    EXPECT_EQ(Read("ColorSpace=\"5\" Index=\"1\" Value=\"0 0 255\"")->IsUnusable(true), 1);
    // Any negative index is meant to collapse to -1; here -4 does.
    EXPECT_EQ(Read("ColorSpace=\"5\" Index=\"-4\"")->GetIndex(), -1);
}

TEST_F(Colors, DocumentDefaultColorSpaceWithoutColorSpace) {
    auto color = Read("Value=\"255 0 0\"");
    EXPECT_EQ(color->FindColorSpace(0), nullptr);  // the document has no default
    EXPECT_EQ(color->GetRGB(true), 0xFF0000u);
}

TEST_F(Colors, SetRGBStoresInTheColorSpaceType) {
    struct Case {
        uint32_t space;
        const wchar_t* value;
    };
    // SetRGB converts red to the components of the current space: one gray level of 76, four CMYK
    // components, or the three RGB ones unchanged.
    const Case kCases[] = {{kGray, L"76"}, {kCmyk, L"0 255 255 0"}, {kRgb, L"255 0 0"}};
    for (const Case& c : kCases) {
        auto color = Read("ColorSpace=\"" + std::to_string(c.space) + "\"");
        color->SetRGB(255, 0, 0);
        EXPECT_EQ(color->GetValue(), c.value);
        EXPECT_EQ(color->IsUnusable(false), 0);
        // The mask compares just the red byte, so one line fits the three spaces. Gray cannot keep
        // the hue: 76 is 0x4C, which reads back as 0x4C4C4C, while CMYK and RGB return the full
        // 0xFF.
        EXPECT_EQ(color->GetRGB(true) & 0xFF0000u, c.space == kGray ? 0x4C0000u : 0xFF0000u);
    }
}

TEST_F(Colors, SetColorSpaceDropsTheCache) {
    auto color = Read("ColorSpace=\"2\" Value=\"128\"");
    // This call also fills the cache. "128" is one component where RGB needs three, so the stored
    // verdict is unusable; if SetColorSpace kept it, the checks below would fail even though one
    // component suits gray.
    EXPECT_EQ(color->IsUnusable(true), 1);
    color->SetColorSpace(kGray);
    EXPECT_EQ(color->IsUnusable(true), 0);
    EXPECT_EQ(color->GetRGB(true), 0x808080u);
}

TEST_F(Colors, PlainColorWritesBack) {
    InEachLocale([&] {
        // Alpha 300 is above 255 and is left out on writing, as full opacity is. Index 2.7 loses
        // its fraction and becomes 2.
        auto color = Read("Value=\"1 2 3\" ColorSpace=\"2\" Alpha=\"300\" Index=\"2.7\"");
        const std::string xml = color->ToXmlString("FillColor");
        EXPECT_EQ(WrittenAttribute(xml, "Value"), L"1 2 3");
        EXPECT_EQ(WrittenAttribute(xml, "ColorSpace"), L"2");
        EXPECT_EQ(WrittenAttribute(xml, "Alpha"), L"<absent>");
        EXPECT_EQ(WrittenAttribute(xml, "Index"), L"2");
    });
}

// The middle segment holds a shading instead of a plain colour, so the readers drop it and keep
// two of the three. Both the axial and the radial test rely on that count.
const char* kSegments =
    "<ofd:Segment Position=\"0\"><ofd:Color Value=\"255 0 0\"/></ofd:Segment>"
    "<ofd:Segment Position=\"0.5\"><ofd:Color><ofd:AxialShd/></ofd:Color></ofd:Segment>"
    "<ofd:Segment Position=\"1\"><ofd:Color Value=\"0 0 255\"/></ofd:Segment>";

TEST_F(Colors, AxialSkipsComplexSegmentsAndKeepsExtend) {
    auto color = ReadElement(std::string("<ofd:AxialShd MapType=\"Direct\" Extend=\"5\" StartPoint=\"0 0\" "
                                         "EndPoint=\"10 1.5\">") + kSegments + "</ofd:AxialShd>");
    ASSERT_TRUE(lastParse);
    auto* axial = dynamic_cast<CAxialShading*>(color.get());
    ASSERT_NE(axial, nullptr);
    EXPECT_EQ(axial->GetSegmentCount(), 2);
    EXPECT_EQ(axial->GetExtend(), 5);
    ShadingSegment segment;
    CColor* segmentColor = nullptr;
    // Index 1 counts the kept segments, so it is the third one in the XML, with position 1 and
    // blue.
    ASSERT_TRUE(axial->GetSegment(1, segment, segmentColor));
    EXPECT_EQ(segment.position, 1.0f);
    EXPECT_EQ(segmentColor->GetRGB(true), 0x0000FFu);
    EXPECT_EQ(segmentColor->GetParent(), axial);

    WrittenXml written(axial->ToXmlString("FillColor"));
    XmlNodePtr content = XmlFindFirstChild(written.root, "AxialShd");
    ASSERT_NE(content, nullptr);
    // The odd value 5 survives in memory, as GetExtend showed above, but does not reach the
    // output.
    EXPECT_FALSE(XmlHasAttribute(content, "Extend"));
    std::wstring value;
    EXPECT_TRUE(XmlGetAttribute(content, "MapType", value));
    EXPECT_EQ(value, L"Direct");
    EXPECT_TRUE(XmlGetAttribute(content, "EndPoint", value));
    EXPECT_EQ(value, L"10 1.5");
    EXPECT_EQ(XmlCountChildrenNamed(content, "Segment"), 2);
}

TEST_F(Colors, RadialNeedsTwoSegments) {
    auto one = ReadElement("<ofd:RadialShd><ofd:Segment><ofd:Color Value=\"0 0 0\"/></ofd:Segment></ofd:RadialShd>");
    // The kind comes from the child element, so the object is already radial although its content
    // fails to parse with a single segment.
    EXPECT_EQ(one->GetColorKind(), kColorRadial);
    EXPECT_FALSE(lastParse);

    auto two = ReadElement(std::string("<ofd:RadialShd MapType=\"Direct\" EndRadius=\"4\">") + kSegments +
                           "</ofd:RadialShd>");
    ASSERT_TRUE(lastParse);
    auto* radial = dynamic_cast<CRadiaShading*>(two.get());
    ASSERT_NE(radial, nullptr);
    // StartRadius was absent and EndRadius was 4, so the written 1.5 and 6 can only come from
    // these setters. Whole numbers are written without a decimal part.
    radial->SetStartRadius(1.5f);
    radial->SetEndRadius(6.0f);
    WrittenXml written(radial->ToXmlString("FillColor"));
    XmlNodePtr content = XmlFindFirstChild(written.root, "RadialShd");
    std::wstring value;
    EXPECT_FALSE(XmlHasAttribute(content, "MapType"));  // Direct is never written
    EXPECT_TRUE(XmlGetAttribute(content, "StartRadius", value));
    EXPECT_EQ(value, L"1.5");
    EXPECT_TRUE(XmlGetAttribute(content, "EndRadius", value));
    EXPECT_EQ(value, L"6");
}

TEST_F(Colors, PatternReflectMethod) {
    auto color = ReadElement("<ofd:Pattern Width=\"2\" Height=\"3\" ReflectMethod=\"Normal\" RelativeTo=\"Page\">"
                             "<ofd:CellContent Thumbnail=\"8\"><ofd:PathObject ID=\"1\"/></ofd:CellContent>"
                             "</ofd:Pattern>");
    auto* pattern = dynamic_cast<CPattern*>(color.get());
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->GetReflectMethod(), kReflectNormal);
    // "Page" is read as 0 here.
    EXPECT_EQ(pattern->GetRelativeTo(), 0);
    EXPECT_EQ(pattern->GetThumbnail(), 8u);
    {
        WrittenXml written(pattern->ToXmlString("FillColor"));
        XmlNodePtr content = XmlFindFirstChild(written.root, "Pattern");
        std::wstring value;
        EXPECT_TRUE(XmlGetAttribute(content, "ReflectMethod", value));
        EXPECT_EQ(value, L"Normal");
        XmlNodePtr cell = XmlFindFirstChild(content, "CellContent");
        ASSERT_NE(cell, nullptr);
        // The cell's drawing must survive the round trip, not just the attributes of the pattern.
        EXPECT_NE(XmlFindFirstChild(cell, "PathObject"), nullptr);
    }
    // The change comes after a first write, which shows that the attribute is written from the
    // current state and not copied from the element read.
    pattern->SetReflectMethod(kReflectColumn);
    EXPECT_EQ(pattern->GetReflectMethod(), kReflectColumn);
    WrittenXml written(pattern->ToXmlString("FillColor"));
    std::wstring value;
    EXPECT_TRUE(XmlGetAttribute(XmlFindFirstChild(written.root, "Pattern"), "ReflectMethod", value));
    EXPECT_EQ(value, L"Column");
}

TEST_F(Colors, FactoriesByKindAndNode) {
    // Kinds run from 0 to 5 without a gap, and each object reports the kind it was created with.
    // The next number, 6, yields null.
    for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(CreateColor(kind)->GetColorKind(), kind);
    EXPECT_EQ(CreateColor(6), nullptr);
    EXPECT_EQ(CreateColorFromNode(nullptr), nullptr);
    ParsedXml xml(std::string("<ofd:FillColor ") + kContentOfdNs + "><ofd:GouraudShd/><ofd:Pattern/></ofd:FillColor>");
    // Pattern wins although GouraudShd stands first, so the choice does not follow the order of
    // the children.
    EXPECT_EQ(CreateColorFromNode(xml.root)->GetColorKind(), kColorPattern);
}

}  // namespace
}  // namespace XK
