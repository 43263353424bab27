// Path objects: reading and writing, the outline kept with the path data,
// and where the changes of the path data are reported.
#include "ofd/page/CPathObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/page/CPage.h"
#include "ofd/page/OwnerNotice.h"
#include "tests/ofd/page/ContentDoubles.h"

namespace XK {
namespace {

using namespace XK::test;

// The closing C has no coordinates but still counts as a point: M, three L and C give the 5
// asserted after reading.
const char* kPath =
    "<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"3\" Boundary=\"31.75 30.9 10.75 13.97\" "
    "Fill=\"true\" Stroke=\"false\" Rule=\"Even-Odd\">"
    "<ofd:FillColor Value=\"255 255 255\"/>"
    "<ofd:AbbreviatedData>M 0 841.9 L 30.48 841.9 L 30.48 802.3 L 0 802.3 C</ofd:AbbreviatedData>"
    "</ofd:PathObject>";

TEST(CPathObject, ReadsAndWritesBack) {
    // ASSERT_* returns from the lambda only, so a failed read ends that one call and not the whole
    // test.
    InEachLocale([] {
        CPathObject object;
        ParsedXml xml(kPath);
        ASSERT_TRUE(object.ReadNode(xml.root));
        EXPECT_TRUE(object.IsFill());
        EXPECT_FALSE(object.IsStroke());
        EXPECT_EQ(object.GetRule(), kRuleEvenOdd);
        ASSERT_NE(object.GetPathData(), nullptr);
        EXPECT_EQ(object.GetPathData()->GetPointCount(), 5u);
        ASSERT_NE(object.GetFXPathData(), nullptr);
        EXPECT_FALSE(object.GetFXPathData()->IsEmpty());

        WrittenXml written(object.ToXmlString({}));
        std::wstring value;
        EXPECT_TRUE(XmlGetAttribute(written.root, "Rule", value));
        EXPECT_EQ(value, L"Even-Odd");
        // Six decimals of the single-precision values.
        EXPECT_EQ(XmlGetText(XmlFindFirstChild(written.root, "AbbreviatedData")),
                  L"M 0 841.900024 L 30.48 841.900024 L 30.48 802.299988 L 0 802.299988 C");
        EXPECT_NE(XmlFindFirstChild(written.root, "FillColor"), nullptr);
    });
}

TEST(CPathObject, PathDataChangesReachThePageButNotTheLayer) {
    std::unique_ptr<CPage> page(CPage::Create());
    FakeLayer layer;
    CPathObject object;
    object.SetOwner(page.get(), kOwnerPage);
    object.SetLayer(&layer);
    ParsedXml xml(kPath);
    ASSERT_TRUE(object.ParseNode(xml.root));
    // The count is kept as a number and the outline is fetched again after MoveTo, so the test
    // does not rely on the outline staying the same object.
    const size_t before = object.GetFXPathData()->GetPointCount();
    object.GetPathData()->MoveTo(1, 1);
    EXPECT_TRUE(page->IsModified());
    // The zero covers the parse as well as MoveTo, because the layer was attached before ParseNode
    // ran.
    EXPECT_EQ(layer.modifiedCount, 0);
    EXPECT_GT(object.GetFXPathData()->GetPointCount(), before);  // the outline follows

    // The path was read with Fill="true", so this is a real change of an attribute. Unlike a
    // change of the path data, it is reported to the layer, and the count goes from 0 to 1.
    object.SetFill(false);
    EXPECT_EQ(layer.modifiedCount, 1);
}

TEST(CPathObject, SecondSetPathDataIsRefused) {
    CPathObject object;
    EXPECT_FALSE(object.SetPathData(nullptr));
    // The points are added before the object gets the data, so the outline checked below has to be
    // built from what the data already holds at the time of the call.
    CPathData* first = CPathData::Create();
    first->MoveTo(0, 0);
    first->LineTo(1, 0);
    // On success the object takes ownership; the test keeps the pointer only for comparing and
    // never deletes it.
    EXPECT_TRUE(object.SetPathData(first));
    EXPECT_EQ(object.GetPathData(), first);
    EXPECT_FALSE(object.GetFXPathData()->IsEmpty());
    EXPECT_FALSE(object.SetPathData(CPathData::Create()));  // deleted, not leaked
    EXPECT_EQ(object.GetPathData(), first);
}

TEST(CPathObject, OwnStrokeColorUsesTheBlackDefault) {
    CPathObject object;
    ParsedXml xml("<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                  "<ofd:StrokeColor Value=\"1\"/><ofd:FillColor Value=\"1\"/></ofd:PathObject>");
    ASSERT_TRUE(object.ParseNode(xml.root));
    EXPECT_EQ(object.GetStrokeColor(true), object.GetStrokeColor(false));  // nothing else to find
    EXPECT_EQ(object.GetStrokeColor(false)->GetEvaluatedAlpha(true), 255);
    // The result is dropped on purpose. After this lookup the object's own fill colour must still
    // evaluate to alpha 0, while the stroke colour above gave 255.
    object.GetFillColor(true);
    EXPECT_EQ(object.GetFillColor(false)->GetEvaluatedAlpha(false), 0);
}

}  // namespace
}  // namespace XK
