/*
 * Exercises the page area record, which holds the page boxes, a rotation and a mask of what was
 * defined. The tests fill a record through its setters or by reading a small XML text, then
 * compare the boxes and the mask separately. The separation matters because a box that was missing
 * or unusable still reports values, taken from another box, while its bit stays clear.
 */
#include "ofd/page/CPageArea.h"

#include <gtest/gtest.h>

#include <string>

#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"

namespace XK {
namespace {

XmlDocumentPtr Parse(const std::string& text) {
    return XmlDocumentPtr(XmlParseMemory(text.data(), text.size()));
}

// The comparison is exact, which works because the expected numbers, 100.5 included, have an exact
// float form. The index must be a valid box: for others GetBox leaves the local box as it was
// built.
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
    // A new record already reports 210 by 297 with an empty mask, so the size alone does not tell
    // whether a PhysicalBox was defined.
    ExpectBox(area, kPhysicalBox, 0, 0, 210, 297);
    ExpectBox(area, kCropBox, 0, 0, 0, 0);
}

TEST(CPageArea, SetAndGetBox) {
    CPageArea area;
    area.SetBox(kBleedBox, OfdBox{1, 2, 3, 4});
    EXPECT_TRUE(area.HasAttribute(8));
    // One matching bit is enough: the mask is 8, so asking for 8 | 16 succeeds while 16 alone
    // fails.
    EXPECT_TRUE(area.HasAttribute(8 | 16));
    EXPECT_FALSE(area.HasAttribute(16));
    ExpectBox(area, kBleedBox, 1, 2, 3, 4);
    area.SetBox(5, OfdBox{9, 9, 9, 9});  // ignored
    EXPECT_EQ(area.GetMask(), 8u);
    // The sevens show that GetBox writes nothing for an index out of range.
    OfdBox untouched{7, 7, 7, 7};
    area.GetBox(5, untouched);
    EXPECT_EQ(untouched.x, 7);
}

TEST(CPageArea, ReadFallsBackAlongTheBoxChain) {
    XmlDocumentPtr doc = Parse(
        "<ofd:PageArea xmlns:ofd=\"http://www.ofdspec.org/2016\">"
        "<ofd:PhysicalBox>0 0 100.5 200</ofd:PhysicalBox>"
        "<ofd:ApplicationBox>1 1 50 60</ofd:ApplicationBox>"
        "<ofd:ContentBox></ofd:ContentBox>"
        "<ofd:Rotate>270</ofd:Rotate></ofd:PageArea>");
    CPageArea area;
    ASSERT_TRUE(area.ReadNode(XmlGetRootElement(doc.get())));
    EXPECT_EQ(area.GetMask(), 1u | 2u | kPageAreaRotateBit);
    ExpectBox(area, kPhysicalBox, 0, 0, 100.5f, 200);
    ExpectBox(area, kApplicationBox, 1, 1, 50, 60);
    ExpectBox(area, kContentBox, 1, 1, 50, 60);       // empty: the ApplicationBox, no bit
    ExpectBox(area, kCropBox, 0, 0, 100.5f, 200);     // missing: the PhysicalBox, no bit
    EXPECT_EQ(area.GetRotate(), 270);
    EXPECT_TRUE(area.HasRotate());
    EXPECT_FALSE(area.ReadNode(nullptr));
}

// Boxes that are not four numbers, or have no extent, are not defined.
TEST(CPageArea, UndefinedBoxes) {
    struct Case {
        const char* area;
        uint32_t mask;
        OfdBox physical;
        OfdBox application;
    };
    // Reading replaces the 210 by 297 default: three numbers leave zeros. "0 0 0 297" sets no bit,
    // yet its numbers stay and pass on to the ApplicationBox.
    const Case kCases[] = {
        {"<PhysicalBox>0 0 210</PhysicalBox>", 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"<PhysicalBox>0 0 0 297</PhysicalBox>", 0, {0, 0, 0, 297}, {0, 0, 0, 297}},
        {"<PhysicalBox>0 0 210 297</PhysicalBox><ApplicationBox>5 5 0 100</ApplicationBox>", 1,
         {0, 0, 210, 297}, {0, 0, 210, 297}},
        {"<ApplicationBox>5 5 10 10</ApplicationBox>", 2, {0, 0, 0, 0}, {5, 5, 10, 10}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.area);
        XmlDocumentPtr doc = Parse(std::string("<Area>") + c.area + "</Area>");
        CPageArea area;
        ASSERT_TRUE(area.ReadNode(XmlGetRootElement(doc.get())));
        EXPECT_EQ(area.GetMask(), c.mask);
        ExpectBox(area, kPhysicalBox, c.physical.x, c.physical.y, c.physical.width, c.physical.height);
        ExpectBox(area, kApplicationBox, c.application.x, c.application.y, c.application.width,
                  c.application.height);
    }
}

TEST(CPageArea, RotateIsTruncatedAndNeverNegative) {
    CScopedLocale locale;
    UseDecimalCommaLocale();  // the numbers must read the same under a decimal comma
    struct Case {
        const char* text;
        int rotate;
    };
    // "4e9" is above the int range and stops at 2147483647, while "1e40", beyond a float, gives 0.
    const Case kCases[] = {{"-90", 0}, {"90.7", 90}, {"x", 0}, {"180", 180}, {"", 0}, {"4e9", 2147483647}, {"1e40", 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        XmlDocumentPtr doc = Parse(std::string("<Area><Rotate>") + c.text + "</Rotate></Area>");
        CPageArea area;
        // Starting from 45 proves that a 0 comes from the reading and not from a new record.
        area.SetRotate(45);
        ASSERT_TRUE(area.ReadNode(XmlGetRootElement(doc.get())));
        EXPECT_EQ(area.GetRotate(), c.rotate);
        // The bit follows the presence of the element, so even an empty or unreadable Rotate sets
        // it.
        EXPECT_TRUE(area.HasRotate());
    }
}

}  // namespace
}  // namespace XK
