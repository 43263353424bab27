/*
 * Checks single resource entries without a package: what they read from XML, which values they
 * normalise, and what they write back. Parsed builds an entry from element text through ReadNode,
 * and Written turns it into text through a save context, so a typical test compares getters after
 * the first step and substrings after the second. With a context made from ShiftingMap, the
 * written IDs are renumbered, which shows the references an entry passes through the map.
 * ParseNode and ReadNode are told apart on purpose, since they answer differently when the ID is
 * missing.
 */
#include "ofd/page/CResourceObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CDrawParam.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CMultimedia.h"
#include "support/Locale.h"

namespace XK {
namespace {

const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The element parsed from text, kept alive with its document.
struct Element {
    // Declared before root because root points into this document and is valid only as long as it
    // lives.
    XmlDocumentPtr document;
    XmlNodePtr root = nullptr;
    explicit Element(const std::string& text) : document(XmlParseMemory(text.data(), text.size())) {
        root = XmlGetRootElement(document.get());
    }
};

// The namespace declaration goes on the outer element only; inner elements use the ofd prefix it
// binds.
std::string Xml(const std::string& name, const std::string& attributes, const std::string& inner = "") {
    return "<ofd:" + name + kNs + " " + attributes + ">" + inner + "</ofd:" + name + ">";
}

// Reads a T from an element made of the given pieces. The parsed document is gone when the
// function returns, so the object must have taken all it needs from the nodes by then.
template <typename T>
std::unique_ptr<T> Parsed(const std::string& name, const std::string& attributes,
                          const std::string& inner = "") {
    auto object = std::make_unique<T>();
    Element element(Xml(name, attributes, inner));
    EXPECT_TRUE(object->ReadNode(element.root));
    return object;
}

// Written through a context (a plain one when null).
std::string Written(CResourceObject& object, CSaveContext* context = nullptr) {
    // Owns the stand-by context until the node has been written, so the raw pointer below stays
    // valid for the whole function.
    std::unique_ptr<CSaveContext> plain;
    if (!context) {
        plain.reset(CSaveContext::Create());
        context = plain.get();
    }
    // The caller owns the returned node. It is freed after its text has been taken.
    XmlNodePtr node = object.WriteNode(context, "");
    std::string text = XmlNodeToString(node);
    XmlFreeNode(node);
    return text;
}

// Every resource, draw-parameter and composite-unit ID plus 1000.
class ShiftingMap final : public CIDMap {
public:
    // The three offsets differ so that a result shows which method was asked: 44 becomes 1044 as a
    // resource, 3 becomes 2003 as a draw parameter, and 9 becomes 3009 as a composite unit.
    int64_t MapResourceID(uint32_t id) override { return id + 1000; }
    int64_t MapDrawParamID(uint32_t id) override { return id + 2000; }
    int64_t MapCompositeUnitID(uint32_t id) override { return id + 3000; }
    // Increments before returning, so the first object gets 501.
    int64_t NewObjectID() override { return ++next; }
    int64_t next = 500;
};

TEST(ResourceEntries, CreateAndNames) {
    for (int type = 1; type <= 5; ++type) {
        auto object = CResourceObject::Create(type);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetType(), type);
        // The two lookups must be inverses, as reading finds the type by element name and writing
        // finds the name by type.
        EXPECT_EQ(CResourceObject::TypeOfElement(CResourceObject::ElementNameOf(type)), type);
        EXPECT_FALSE(object->EnsureLoaded());  // made in memory: nothing to parse
    }
    EXPECT_EQ(CResourceObject::Create(0), nullptr);
    EXPECT_EQ(CResourceObject::Create(6), nullptr);
    // Element names are matched with their case; an unknown one gives 0, for which Create returns
    // null.
    EXPECT_EQ(CResourceObject::TypeOfElement("font"), 0);
}

// The ID is kept both as a number and as text. "F1" gives the number 0, but the text is what gets
// written. The map works on numbers, so it must leave such an ID alone, while "7" becomes "1007"
// through the same context.
TEST(ResourceEntries, NonNumericFontIDSurvivesAlsoUnderAnIDMap) {
    auto font = Parsed<CFont>("Font", "ID=\"F1\" FontName=\"SimSun\"");
    EXPECT_EQ(font->GetID(), 0u);
    EXPECT_EQ(font->GetIDText(), "F1");
    EXPECT_NE(Written(*font).find("ID=\"F1\""), std::string::npos);
    std::unique_ptr<CSaveContext> mapped(CSaveContext::CreateWithIDMap(std::make_unique<ShiftingMap>()));
    EXPECT_NE(Written(*font, mapped.get()).find("ID=\"F1\""), std::string::npos);
    auto numeric = Parsed<CFont>("Font", "ID=\"7\"");
    EXPECT_NE(Written(*numeric, mapped.get()).find("ID=\"1007\""), std::string::npos);
}

TEST(ResourceEntries, FontWithoutIDFailsParseNodeButReadNodeAnswersTrue) {
    Element element(Xml("Font", "FontName=\"A\""));
    CFont font;
    // ParseNode reports the missing ID, and so does FromXmlString below. ReadNode accepts the same
    // element and fails only when the element name is wrong, so callers that need an ID cannot
    // rely on its answer.
    EXPECT_FALSE(font.ParseNode(element.root));
    EXPECT_EQ(font.GetFontName(), L"A");  // what was read stays
    CFont other;
    EXPECT_TRUE(other.ReadNode(element.root));
    EXPECT_FALSE(CFont().FromXmlString(Xml("Font", "FontName=\"A\"")));
    Element wrong(Xml("font", "ID=\"1\""));
    EXPECT_FALSE(CFont().ReadNode(wrong.root));
}

TEST(ResourceEntries, FontAttributes) {
    auto font = Parsed<CFont>("Font", "ID=\"3\" Charset=\"GB13000\" Bold=\"True\" Italic=\"true\"",
                              "<ofd:FontFile>a.ttf</ofd:FontFile>");
    // Charset names are normalised: "GB13000" is held as 1, and 1 is written back as "prc".
    EXPECT_EQ(font->GetCharset(), 1);
    EXPECT_FALSE(font->IsBold());  // only "true" sets a style bit
    EXPECT_TRUE(font->IsItalic());
    EXPECT_EQ(font->GetFontFile(), L"a.ttf");
    // ReadNode turns the stored file into one expected among added parts.
    EXPECT_EQ(font->GetFileState() & kFileInPackage, 0u);
    EXPECT_NE(font->GetFileWriteBits() & kFontFileWriteBit, 0u);
    const std::string text = Written(*font);
    EXPECT_NE(text.find("Charset=\"prc\""), std::string::npos) << text;
    // A style that is off is left out and not written as "false".
    EXPECT_EQ(text.find("Bold"), std::string::npos);
    EXPECT_NE(text.find("<ofd:FontFile>a.ttf</ofd:FontFile>"), std::string::npos);
}

// 16777217 is 2^24 + 1, the first integer a single-precision float cannot hold; passing through
// one would give 16777216. 4294967294 is 2^32 - 2 and would not fit a signed 32-bit integer.
TEST(ResourceEntries, IDsAreExactUnsigned32) {
    auto font = Parsed<CFont>("Font", "ID=\"16777217\"");
    EXPECT_EQ(font->GetID(), 16777217u);
    EXPECT_NE(Written(*font).find("ID=\"16777217\""), std::string::npos);
    auto param = Parsed<CDrawParam>("DrawParam", "ID=\"4294967294\" Relative=\"16777217\"");
    EXPECT_EQ(param->GetID(), 4294967294u);
    EXPECT_EQ(param->GetRelative(), 16777217u);
    const std::string text = Written(*param);
    EXPECT_NE(text.find("ID=\"4294967294\" Relative=\"16777217\""), std::string::npos) << text;
    // A negative or fractional ID reads as its positive integer part or 0.
    EXPECT_EQ(Parsed<CColorSpace>("ColorSpace", "ID=\"12.9\"")->GetID(), 12u);
    EXPECT_EQ(Parsed<CColorSpace>("ColorSpace", "ID=\"-4\"")->GetID(), 0u);
}

TEST(ResourceEntries, DrawParamJoinAndCap) {
    auto miter = Parsed<CDrawParam>("DrawParam", "ID=\"1\" Join=\"Miter\"");
    // That an attribute was present is recorded apart from its value. Miter is value 0, the
    // default, so HasAttribute is true and yet nothing is written.
    EXPECT_TRUE(miter->HasAttribute(kDrawParamJoin));
    EXPECT_EQ(miter->GetJoin(), 0);
    EXPECT_EQ(Written(*miter).find("Join"), std::string::npos);

    auto bevel = Parsed<CDrawParam>("DrawParam", "ID=\"1\" Join=\"Bevel\" Cap=\"Butt\" DashPattern=\"\"");
    EXPECT_EQ(bevel->GetJoin(), 2);
    EXPECT_TRUE(bevel->HasAttribute(kDrawParamCap | kDrawParamDashPattern));
    const std::string text = Written(*bevel);
    EXPECT_NE(text.find("Join=\"Bevel\""), std::string::npos);
    // Butt and the empty dash pattern were present in the source too, but they say no more than
    // the defaults and are left out.
    EXPECT_EQ(text.find("Cap"), std::string::npos);
    EXPECT_EQ(text.find("DashPattern"), std::string::npos);
}

TEST(ResourceEntries, DrawParamNumbersAndColoursIgnoreTheLocale) {
    auto check = [] {
        auto param = Parsed<CDrawParam>(
            "DrawParam", "ID=\"2\" LineWidth=\"0.5\" DashPattern=\"1.25 2\" MiterLimit=\"3.5\"",
            "<ofd:StrokeColor Value=\"255 0 0\"/>");
        // The sample numbers such as 0.5 and 1.25 are exact in binary, so comparing floats with ==
        // is sound here.
        EXPECT_EQ(param->GetLineWidth(), 0.5f);
        EXPECT_EQ(param->GetDashPattern(), (std::vector<float>{1.25f, 2.0f}));
        ASSERT_NE(param->GetStrokeColor(), nullptr);
        EXPECT_EQ(param->GetFillColor(), nullptr);
        const std::string text = Written(*param);
        EXPECT_NE(text.find("LineWidth=\"0.5\" DashPattern=\"1.25 2\" MiterLimit=\"3.5\""),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("<ofd:StrokeColor"), std::string::npos);
    };
    // The first run uses the locale the test started in, so the check is made once even where the
    // second run is skipped.
    check();
    // Must come before the switch, so that the earlier locale returns at the end of the scope,
    // also when GTEST_SKIP leaves the function.
    CScopedLocale saved;
    if (!UseDecimalCommaLocale()) GTEST_SKIP() << "no decimal-comma locale";
    check();
}

TEST(ResourceEntries, ColorSpaceTypeAndBits) {
    auto space = Parsed<CColorSpace>("ColorSpace", "ID=\"5\" Type=\"Gray\" BitsPerComponent=\"3\"",
                                     "<ofd:Palette><ofd:CV>#FF</ofd:CV><ofd:CV>0</ofd:CV></ofd:Palette>");
    EXPECT_EQ(space->GetType(), 1);
    EXPECT_EQ(space->GetTypeText(), L"Gray");
    // A bit depth of 3 is replaced by 8 on reading, and 8 is also what gets written. The type text
    // stays "Gray" as read, while the writer uses the upper-case form.
    EXPECT_EQ(space->GetBitsPerComponent(), 8);
    EXPECT_EQ(space->GetPaletteCount(), 2);
    EXPECT_EQ(space->GetPaletteEntry(0), L"#FF");
    // The palette has entries 0 and 1. An index past the end gives an empty string.
    EXPECT_EQ(space->GetPaletteEntry(2), L"");
    const std::string text = Written(*space);
    EXPECT_NE(text.find("Type=\"GRAY\" BitsPerComponent=\"8\""), std::string::npos) << text;

    auto empty = Parsed<CColorSpace>("ColorSpace", "ID=\"6\" Type=\"x\"", "<ofd:Palette/>");
    // An unknown type name falls back to type 2.
    EXPECT_EQ(empty->GetType(), 2);
    EXPECT_FALSE(empty->HasPalette());  // no CV: no list
    CColorSpace fresh;
    fresh.SetType(3);
    EXPECT_EQ(fresh.GetTypeText(), L"CMYK");
}

TEST(ResourceEntries, CompositeUnitKeepsFirstContentAndRenumbersItUnderAMap) {
    auto unit = Parsed<CCompositeUnit>(
        "CompositeGraphicUnit", "ID=\"9\" Width=\"10\" Height=\"5.5\"",
        "<ofd:Thumbnail>0</ofd:Thumbnail><ofd:Substitution>44</ofd:Substitution>"
        "<ofd:Content><ofd:PathObject ID=\"20\" DrawParam=\"3\" Boundary=\"0 0 1 1\"/></ofd:Content>"
        "<ofd:Content><ofd:TextObject ID=\"21\"/></ofd:Content>");
    ASSERT_NE(unit->GetContent(), nullptr);
    EXPECT_EQ(unit->GetSubstitution(), 44u);
    // A unit holds one content; creating another is refused and the first is not replaced.
    EXPECT_EQ(unit->CreateContent(), nullptr);  // has one
    // The thumbnail reference was 0, which counts as none, and the second Content was ignored on
    // reading. Neither shows up in the output.
    const std::string plain = Written(*unit);
    EXPECT_EQ(plain.find("Thumbnail"), std::string::npos);
    EXPECT_NE(plain.find("PathObject"), std::string::npos);
    EXPECT_EQ(plain.find("TextObject"), std::string::npos);

    std::unique_ptr<CSaveContext> mapped(CSaveContext::CreateWithIDMap(std::make_unique<ShiftingMap>()));
    CCompositeUnit copy;
    // The copy itself holds the mapped numbers, before it is ever written: unit 9 is 3009 and
    // substitution 44 is 1044. The path object inside gets a fresh ID, 501, while its reference to
    // draw parameter 3 is mapped to 2003.
    ASSERT_TRUE(copy.CopyFromByXml(mapped.get(), unit.get()));
    EXPECT_EQ(copy.GetID(), 3009u);
    EXPECT_EQ(copy.GetSubstitution(), 1044u);
    const std::string text = copy.GetContent()->ToXmlString();
    EXPECT_NE(text.find("ID=\"501\" DrawParam=\"2003\""), std::string::npos) << text;
}

TEST(ResourceEntries, MultimediaNeedsAnID) {
    Element element(Xml("MultiMedia", "Type=\"Image\"", "<ofd:MediaFile>a/b.png</ofd:MediaFile>"));
    EXPECT_FALSE(CMultimedia().ParseNode(element.root));
    auto media = Parsed<CMultimedia>("MultiMedia", "ID=\"4\" Type=\"Image\" Format=\"PNG\"",
                                     "<ofd:MediaFile>a\\b.png</ofd:MediaFile>");
    // The C++ literal holds a single backslash, which counts as a folder separator just as a slash
    // does.
    EXPECT_EQ(media->GetMediaFileName(), L"b.png");
    EXPECT_EQ(media->GetFormat(), L"PNG");
}

}  // namespace
}  // namespace XK
