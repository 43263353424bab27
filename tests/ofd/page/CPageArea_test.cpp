#include "ofd/page/CPageArea.h"

#include <gtest/gtest.h>

#include <string>

#include "ofd/package/XmlLayer.h"

namespace XK {
namespace {

XmlDocumentPtr Parse(const std::string& text) {
    return XmlDocumentPtr(XmlParseMemory(text.data(), text.size()));
}

void ExpectBox(const CPageArea& area, int index, float x, float y, float w, float h) {
    OfdBox box;
    area.GetBox(index, box);
    EXPECT_EQ(box.x, x);
    EXPECT_EQ(box.y, y);
    EXPECT_EQ(box.width, w);
    EXPECT_EQ(box.height, h);
}

TEST(CPageArea, NewRecord) {
    CPageArea area;
    EXPECT_EQ(area.GetMask(), 0u);
    EXPECT_EQ(area.GetRotate(), 0);
    EXPECT_FALSE(area.HasRotate());
    ExpectBox(area, kPhysicalBox, 0, 0, 210, 297);
    ExpectBox(area, kCropBox, 0, 0, 0, 0);
}

TEST(CPageArea, SetAndGetBox) {
    CPageArea area;
    area.SetBox(kBleedBox, OfdBox{1, 2, 3, 4});
    EXPECT_TRUE(area.HasAttribute(8));
    EXPECT_TRUE(area.HasAttribute(8 | 16));
    EXPECT_FALSE(area.HasAttribute(16));
    ExpectBox(area, kBleedBox, 1, 2, 3, 4);
    area.SetBox(5, OfdBox{9, 9, 9, 9});  // ignored
    EXPECT_EQ(area.GetMask(), 8u);
    OfdBox untouched{7, 7, 7, 7};
    area.GetBox(5, untouched);
    EXPECT_EQ(untouched.x, 7);
}

TEST(CPageArea, ReadFillsMissingBoxesFromPhysicalBox) {
    XmlDocumentPtr doc = Parse(
        "<ofd:PageArea xmlns:ofd=\"http://www.ofdspec.org/2016\">"
        "<ofd:PhysicalBox>0 0 100.5 200</ofd:PhysicalBox>"
        "<ofd:ApplicationBox>1 1 50 60</ofd:ApplicationBox>"
        "<ofd:ContentBox></ofd:ContentBox>"
        "<ofd:Rotate>270</ofd:Rotate></ofd:PageArea>");
    CPageArea area;
    ASSERT_TRUE(area.Read(XmlGetRootElement(doc.get())));
    EXPECT_EQ(area.GetMask(), 1u | 2u);
    ExpectBox(area, kPhysicalBox, 0, 0, 100.5f, 200);
    ExpectBox(area, kApplicationBox, 1, 1, 50, 60);
    ExpectBox(area, kContentBox, 0, 0, 100.5f, 200);  // empty: filled, no bit
    ExpectBox(area, kCropBox, 0, 0, 100.5f, 200);     // missing: filled, no bit
    EXPECT_EQ(area.GetRotate(), 270);
    EXPECT_TRUE(area.HasRotate());
    EXPECT_FALSE(area.Read(nullptr));
}

TEST(CPageArea, ZeroPhysicalBoxHasNoBit) {
    XmlDocumentPtr doc = Parse("<Area><PhysicalBox>0 0 0 297</PhysicalBox></Area>");
    CPageArea area;
    ASSERT_TRUE(area.Read(XmlGetRootElement(doc.get())));
    EXPECT_FALSE(area.HasAttribute(1));
}

}  // namespace
}  // namespace XK
