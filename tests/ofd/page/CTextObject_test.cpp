// Text objects: their own attributes, the DeltaX/DeltaY grammar, the
// grouping of CGTransform and TextCode children, GetText and the effective
// fill colour.
#include "ofd/page/CTextObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofd/page/CPage.h"
#include "ofd/page/OwnerNotice.h"
#include "tests/ofd/page/ContentDoubles.h"

namespace XK {
namespace {

using namespace XK::test;

// Wraps the given attributes and children in a TextObject element that declares the ofd prefix,
// then reads it into a new object. The check is EXPECT, not ASSERT, because ASSERT needs a void
// function and this one returns a value; after a failed read the caller still gets the object. The
// parsed tree is freed on return, so tests query the object without its source nodes.
std::unique_ptr<CTextObject> ReadText(const std::string& attributes, const std::string& children = "") {
    auto object = CTextObject::Create();
    ParsedXml xml(std::string("<ofd:TextObject ") + kContentOfdNs + " " + attributes + ">" + children +
                  "</ofd:TextObject>");
    EXPECT_TRUE(object->ReadNode(xml.root)) << attributes;
    return object;
}

TEST(CTextObject, OwnAttributesReadAndWrite) {
    struct Case {
        const char* attributes;
        const char* name;
        const wchar_t* wrote;
    };
    // The third column is the text expected after a write, where "<absent>" is what
    // WrittenAttribute returns for an attribute that was not written. Values the object does not
    // take, such as ReadDirection 45, Weight 450 or Italic "True", leave no attribute behind, and
    // neither does HScale 1. Fill tells two spellings apart: "0" is dropped while "false" is
    // written back.
    const Case kCases[] = {
        {"Font=\"12\"", "Font", L"12"},
        {"Font=\"SimSun\"", "Font", L"SimSun"},
        {"Font=\"12a\"", "Font", L"12a"},
        {"ReadDirection=\"45\"", "ReadDirection", L"<absent>"},
        {"ReadDirection=\"90\"", "ReadDirection", L"90"},
        {"CharDirection=\"270\"", "CharDirection", L"270"},
        {"Weight=\"450\"", "Weight", L"<absent>"},
        {"Weight=\"700\"", "Weight", L"700"},
        {"HScale=\"1\"", "HScale", L"<absent>"},
        {"HScale=\"0.75\"", "HScale", L"0.75"},
        {"Size=\"22.02\"", "Size", L"22.02"},
        {"Fill=\"0\"", "Fill", L"<absent>"},
        {"Fill=\"false\"", "Fill", L"false"},
        {"Stroke=\"true\"", "Stroke", L"true"},
        {"Italic=\"True\"", "Italic", L"<absent>"},
    };
    // The second pass runs under a decimal-comma locale when the system has one. 22.02 and 0.75
    // must still be read and written with a point there.
    InEachLocale([&] {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.attributes);
            EXPECT_EQ(WrittenAttribute(ReadText(c.attributes)->ToXmlString({}), c.name), c.wrote);
        }
    });
}

TEST(CTextObject, FontIDOrName) {
    struct Case {
        const char* font;
        uint32_t id;
    };
    // The whole text has to be a number to count as an ID: "12" gives 12, while "12a" gives 0
    // rather than 12. GetFont returns the text as it was read in either case.
    const Case kCases[] = {{"12", 12}, {"SimSun", 0}, {"12a", 0}, {"", 0}};
    for (const Case& c : kCases) {
        auto object = ReadText(std::string("Font=\"") + c.font + "\"");
        EXPECT_EQ(object->GetFontID(), c.id) << c.font;
        EXPECT_EQ(object->GetFont(), c.font);
    }
    auto object = ReadText("Font=\"SimSun\"");
    // Setting an ID replaces the name, so GetFont then returns the number as text.
    object->SetFontID(7);
    EXPECT_EQ(object->GetFont(), "7");
}

TEST(CTextObject, ReadDirectionAndWeightValues) {
    // The getter returns a small index, not degrees: 180 gives 2, and the unaccepted 45 gives 0.
    EXPECT_EQ(ReadText("ReadDirection=\"45\"")->GetReadDirection(), 0);
    EXPECT_EQ(ReadText("ReadDirection=\"180\"")->GetReadDirection(), 2);
    // 450 is not kept or rounded up; the getter falls back to 400.
    EXPECT_EQ(ReadText("Weight=\"450\"")->GetWeight(), 400);
    EXPECT_EQ(ReadText("Weight=\"700\"")->GetWeight(), 700);
}

TEST(CTextObject, DeltaListGrammar) {
    struct Case {
        const char* text;
        std::vector<float> values;
        const wchar_t* wrote;
    };
    // "g n v" stands for n copies of v, so "g 4 2.8361 5.6722 g 2 2.8361 -17.0166" expands to 4 +
    // 1 + 2 + 1 = 8 values. Writing keeps the grouping that was read: three plain 1.5 values are
    // not folded into a group. Spacing is normalised, "g3 1" becoming "g 3 1", and a token that is
    // no number holds its place as 0, so later values do not shift.
    const Case kCases[] = {
        {"g 3 1.5 2", {1.5f, 1.5f, 1.5f, 2.0f}, L"g 3 1.5 2"},
        {"1.5 1.5 1.5 2", {1.5f, 1.5f, 1.5f, 2.0f}, L"1.5 1.5 1.5 2"},
        {"g3 1", {1.0f, 1.0f, 1.0f}, L"g 3 1"},
        {"g 4 2.8361 5.6722 g 2 2.8361 -17.0166", {2.8361f, 2.8361f, 2.8361f, 2.8361f, 5.6722f, 2.8361f, 2.8361f, -17.0166f},
         L"g 4 2.8361 5.6722 g 2 2.8361 -17.0166"},
        {"1 x 2", {1.0f, 0.0f, 2.0f}, L"1 0 2"},
    };
    InEachLocale([&] {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.text);
            auto object = ReadText("", std::string("<ofd:TextCode X=\"1.5\" DeltaX=\"") + c.text + "\">abc</ofd:TextCode>");
            CTextCode* code = object->GetTextCodeGroup(0)->GetTextCode();
            // ASSERT returns from the lambda alone, so a failure here ends this locale's pass and
            // InEachLocale can still start the next one.
            ASSERT_NE(code, nullptr);
            ASSERT_EQ(code->GetDeltaXCount(), static_cast<int>(c.values.size()));
            for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(code->GetDeltaX(static_cast<int>(i)), c.values[i]);
            // The holder owns the document that textCode points into, so it has to stay in scope
            // until the last attribute is read.
            WrittenXml written(object->ToXmlString({}));
            XmlNodePtr textCode = XmlFindFirstChild(written.root, "TextCode");
            std::wstring value;
            EXPECT_TRUE(XmlGetAttribute(textCode, "DeltaX", value));
            EXPECT_EQ(value, c.wrote);
            EXPECT_TRUE(XmlGetAttribute(textCode, "X", value));
            EXPECT_EQ(value, L"1.5");
        }
    });
}

TEST(CTextObject, InsertDeltaX) {
    auto object = ReadText("", "<ofd:TextCode DeltaX=\"1 2\">abc</ofd:TextCode>");
    CTextCode* code = object->GetTextCodeGroup(0)->GetTextCode();
    // Index -1 appends, and the return value is the position taken: after "1 2" the new 5 sits at
    // index 2.
    EXPECT_EQ(code->InsertDeltaX(5.0f, -1), 2);
    EXPECT_EQ(code->GetDeltaX(2), 5.0f);
    // An index past the end returns the last value, here 5, instead of 0.
    EXPECT_EQ(code->GetDeltaX(99), 5.0f);
    // Index 0 inserts in front and moves the rest up, giving 0.5 1 2 5.
    EXPECT_EQ(code->InsertDeltaX(0.5f, 0), 0);
    EXPECT_EQ(code->GetDeltaXText(), L"0.5 1 2 5");
    // With no DeltaY list at all the getter gives 0; there is no last value to repeat.
    EXPECT_EQ(code->GetDeltaY(0), 0.0f);
    // The whole list at once, and removed again.
    code->SetDeltaXList({3.25f, 4.0f});
    EXPECT_EQ(code->GetDeltaXCount(), 2);
    EXPECT_EQ(code->GetDeltaXText(), L"3.25 4");
    EXPECT_TRUE(code->HasDeltaX());
    // An empty list counts as no list, so HasDeltaX turns false as well as the text becoming
    // empty.
    code->SetDeltaXList({});
    EXPECT_FALSE(code->HasDeltaX());
    EXPECT_TRUE(code->GetDeltaXText().empty());
    // DeltaY the same way.
    code->SetDeltaYList({0, 0, 0, 2.5f});
    EXPECT_TRUE(code->HasDeltaY());
    EXPECT_EQ(code->GetDeltaYCount(), 4);
    EXPECT_EQ(code->GetDeltaY(3), 2.5f);
    EXPECT_EQ(code->GetDeltaYText(), L"0 0 0 2.5");
    WrittenXml written(object->ToXmlString({}));
    std::wstring deltaY;
    ASSERT_TRUE(XmlGetAttribute(XmlGetChildAt(written.root, 0), "DeltaY", deltaY));
    EXPECT_EQ(deltaY, L"0 0 0 2.5");
    code->SetDeltaYList({});
    EXPECT_FALSE(code->HasDeltaY());
    EXPECT_TRUE(code->GetDeltaYText().empty());
}

TEST(CTextObject, ChildrenMakeGroupsAndWriteBackInOrder) {
    // A TextCode closes the group that the transforms before it opened. The two leading transforms
    // and "ab" form group 0, "c" alone forms group 1, and the trailing transform forms group 2,
    // which has no TextCode.
    auto object = ReadText("",
                           "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"0\"/>"
                           "<ofd:CGTransform CodePosition=\"1\" CodeCount=\"2\" GlyphCount=\"2\"><ofd:Glyphs>3 4</ofd:Glyphs></ofd:CGTransform>"
                           "<ofd:TextCode>ab</ofd:TextCode>"
                           "<ofd:TextCode>c</ofd:TextCode>"
                           "<ofd:CGTransform CodePosition=\"0\"/>");
    ASSERT_EQ(object->GetTextCodeGroupCount(), 3);
    EXPECT_EQ(object->GetTextCodeGroup(0)->GetCGTransformCount(), 2);
    EXPECT_NE(object->GetTextCodeGroup(0)->GetTextCode(), nullptr);
    EXPECT_EQ(object->GetTextCodeGroup(1)->GetCGTransformCount(), 0);
    EXPECT_EQ(object->GetTextCodeGroup(2)->GetCGTransformCount(), 1);
    EXPECT_EQ(object->GetTextCodeGroup(2)->GetTextCode(), nullptr);
    EXPECT_EQ(object->GetTextCodeGroup(0)->GetCGTransform(0)->GetCodeCount(), 1);  // CodeCount 0 reads 1
    EXPECT_EQ(object->GetTextCodeGroup(0)->GetCGTransform(1)->GetGlyphs(), (std::vector<int>{3, 4}));

    WrittenXml written(object->ToXmlString({}));
    // The groups are flattened again on writing, so the child order must match the input exactly.
    std::vector<std::string> order;
    for (int i = 0; i < XmlGetChildCount(written.root); ++i) order.push_back(XmlGetNodeName(XmlGetChildAt(written.root, i)));
    EXPECT_EQ(order, (std::vector<std::string>{"CGTransform", "CGTransform", "TextCode", "TextCode", "CGTransform"}));
    XmlNodePtr first = XmlGetChildAt(written.root, 0);
    // The first transform was read without a GlyphCount, and writing must not invent one; the
    // second keeps its 2.
    EXPECT_FALSE(XmlHasAttribute(first, "GlyphCount"));
    std::wstring value;
    EXPECT_TRUE(XmlGetAttribute(XmlGetChildAt(written.root, 1), "GlyphCount", value));
    EXPECT_EQ(value, L"2");
}

TEST(CTextObject, GetTextDropsTabsAndDecodesEscapes) {
    struct Case {
        std::wstring raw;
        std::wstring shown;
    };
    // The wide literal \x4E2D takes in every hex digit that follows it, so the letter after it
    // must not be one; y ends the escape. In the raw column the backslash is doubled, which leaves
    // the escape as plain characters for GetText to decode.
    const Case kCases[] = {
        {L"ab\tcd", L"ab\tcd"},             // fewer than six characters: unchanged
        {L"abc\tdefg", L"abcdefg"},
        {L"x\\0x4E2Dy", L"x\x4E2Dy"},
        {L"x\\0xZZZZy", L"x\\0xZZZZy"},     // not hexadecimal: kept
        {L"x\\0x0000y", L"x\\0x0000y"},     // would be a NUL: kept
        {L"\\abcdefg", L"\\abcdefg"},
    };
    for (const Case& c : kCases) {
        CTextCode code(nullptr);
        code.SetText(c.raw);
        EXPECT_EQ(code.GetText(), c.shown);
    }
}

TEST(CTextObject, ReadNodeChecksTheName) {
    auto object = ReadText("ID=\"3\"");
    ParsedXml other(std::string("<ofd:PathObject ") + kContentOfdNs + " ID=\"4\"/>");
    // A refused element leaves the object as it was: the ID stays 3 and does not become 4.
    EXPECT_FALSE(object->ReadNode(other.root));
    EXPECT_EQ(object->GetID(), 3u);
    EXPECT_FALSE(object->FromXmlString("<ofd:Text/>"));
    EXPECT_FALSE(object->FromXmlString("not xml"));
    EXPECT_TRUE(object->FromXmlString(std::string("<ofd:TextObject ") + kContentOfdNs + " ID=\"5\"/>"));
    EXPECT_EQ(object->GetID(), 5u);
}

TEST(CTextObject, UnusableOwnFillColorDefersToDrawParam) {
    // Locals are destroyed in reverse order, so the resolver stays installed and the resources
    // stay alive until the object and page are gone.
    FakeResolver resolver;
    FakeResources resources;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetDocumentKey("doc-text");
    resolver.pages[page.get()] = &resources;
    FakeDrawParam& param = resources.drawParams[5];
    param.fill = CreateColor(kColorPlain);
    param.fill->SetRGB(0, 0, 255);
    // FakeDrawParam reports an attribute from its mask alone, so assigning fill without this bit
    // would leave the colour unannounced.
    param.mask |= kDrawParamFillColor;

    CTextObject object;
    object.SetOwner(page.get(), kOwnerPage);
    // "1 2" has two components where an RGB colour needs three, so the element is present but
    // yields no usable colour.
    ParsedXml xml(std::string("<ofd:TextObject ") + kContentOfdNs + " DrawParam=\"5\"><ofd:FillColor Value=\"1 2\"/></ofd:TextObject>");
    ASSERT_TRUE(object.ParseNode(xml.root));
    // With true the lookup goes on to draw parameter 5 and returns that very colour object; with
    // false it must not. Neither place has a stroke colour, so that result is null.
    EXPECT_EQ(object.GetFillColor(true), param.fill.get());
    EXPECT_NE(object.GetFillColor(false), param.fill.get());
    EXPECT_EQ(object.GetStrokeColor(true), nullptr);
}

}  // namespace
}  // namespace XK
