// The common attributes of graphic units (read, write, ID renumbering) and
// the effective line style through draw parameters, clip area and layer.
#include "ofd/page/CGraphicUnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CActions.h"
#include "ofd/document/CIDMap.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/OwnerNotice.h"
#include "tests/ofd/page/ContentDoubles.h"

namespace XK {
namespace {

using namespace XK::test;

std::unique_ptr<CTextObject> ReadText(const std::string& attributes) {
    auto object = CTextObject::Create();
    ParsedXml xml(std::string("<ofd:TextObject ") + kContentOfdNs + " " + attributes + "/>");
    // No owner or layer is set, so these objects can show only their own attributes. The attribute
    // text is added to the message because many cases share this line.
    EXPECT_TRUE(object->ReadNode(xml.root)) << attributes;
    return object;
}

TEST(CGraphicUnit, FreshObjectWritesNoAttribute) {
    auto object = CTextObject::Create();
    WrittenXml written(object->ToXmlString({}));
    ASSERT_NE(written.root, nullptr);
    EXPECT_EQ(XmlGetNodeName(written.root), "TextObject");
    // Not even Boundary appears on a fresh object. Compare the case of a Boundary with three
    // numbers, where the attribute was present and "0 0 0 0" is written.
    EXPECT_EQ(XmlGetFirstAttribute(written.root), nullptr);
}

TEST(CGraphicUnit, CommonAttributesReadAndWrite) {
    struct Case {
        const char* attributes;
        const char* name;      // attribute checked in the written element
        const wchar_t* wrote;  // its written value, or "<absent>"
    };
    // Defaults are left out on writing: visible, alpha 255 and the identity CTM. Bad input falls
    // back instead of failing the read: only the exact text "true" means visible, "round" in lower
    // case becomes Butt, and a CTM of four numbers gets 0 0 as its last two. Fractions of integer
    // attributes are cut, so 127.9 is 127 and 12.9 is 12, while 4294967295, the largest 32-bit ID,
    // is kept.
    const Case kCases[] = {
        {"Visible=\"1\"", "Visible", L"false"},
        {"Visible=\"TRUE\"", "Visible", L"false"},
        {"Visible=\"true\"", "Visible", L"<absent>"},
        {"Alpha=\"300\"", "Alpha", L"<absent>"},
        {"Alpha=\"-5\"", "Alpha", L"<absent>"},
        {"Alpha=\"255\"", "Alpha", L"<absent>"},
        {"Alpha=\"127.9\"", "Alpha", L"127"},
        {"CTM=\"1 0 0 1 0 0\"", "CTM", L"<absent>"},
        {"CTM=\"2 0 0 2\"", "CTM", L"2 0 0 2 0 0"},
        {"CTM=\"0.3528 0 0 0.3528 1.5 -2\"", "CTM", L"0.3528 0 0 0.3528 1.5 -2"},
        {"Boundary=\"1 2 3\"", "Boundary", L"0 0 0 0"},
        {"Boundary=\"31.7167 27.3808 4.2336 6.9378\"", "Boundary", L"31.7167 27.3808 4.2336 6.9378"},
        {"Cap=\"round\"", "Cap", L"Butt"},
        {"Cap=\"Square\"", "Cap", L"Square"},
        {"Join=\"Bevel\"", "Join", L"Bevel"},
        {"LineWidth=\"0.353\"", "LineWidth", L"0.353"},
        {"LineWidth=\"1e39\"", "LineWidth", L"0"},  // out of range reads 0, never infinity
        {"MiterLimit=\"4.5\"", "MiterLimit", L"4.5"},
        {"DashPattern=\"1 2.5\"", "DashPattern", L"1 2.5"},
        {"ID=\"12\"", "ID", L"12"},
        {"ID=\"12.9\"", "ID", L"12"},
        {"ID=\"-3\"", "ID", L"<absent>"},
        {"ID=\"4294967295\"", "ID", L"4294967295"},
        {"DrawParam=\"+7\"", "DrawParam", L"7"},
        {"Name=\"n\"", "Name", L"n"},
    };
    // The expected strings are the same for each locale, so numbers must be read and written with
    // a point: 0.353 may not turn into 0,353.
    InEachLocale([&] {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.attributes);
            auto object = ReadText(c.attributes);
            EXPECT_EQ(WrittenAttribute(object->ToXmlString({}), c.name), c.wrote);
        }
    });
}

TEST(CGraphicUnit, ReadValues) {
    InEachLocale([] {
        auto object = ReadText("Visible=\"TRUE\" Alpha=\"300\" CTM=\"2 0 0 2\" Cap=\"round\" LineWidth=\"1.25\"");
        EXPECT_FALSE(object->IsVisible());
        // The value 300 is clamped to 255, which is why the table above finds no Alpha in the
        // output.
        EXPECT_EQ(object->GetAlpha(), 255);
        EXPECT_TRUE(object->HasAttribute(kAttrAlpha | kAttrCTM | kAttrCap));
        const OfdMatrix ctm = object->GetCTM();
        EXPECT_EQ(ctm.a, 2.0f);
        EXPECT_EQ(ctm.d, 2.0f);
        EXPECT_EQ(ctm.e, 0.0f);
        EXPECT_EQ(ctm.f, 0.0f);
        // Passing false asks for the object's own value, without a search through draw parameters.
        EXPECT_EQ(object->GetCap(false), kCapButt);
        EXPECT_EQ(object->GetLineWidth(false), 1.25f);
    });
}

TEST(CGraphicUnit, ShortBoundaryKeepsTheOldOne) {
    CTextObject object;
    // A non-default start value is needed to tell keeping the old boundary from resetting it. None
    // of the three 9s may be taken over: the four numbers are replaced together or not at all.
    object.SetBoundary({1, 2, 3, 4});
    ParsedXml xml(std::string("<ofd:TextObject ") + kContentOfdNs + " Boundary=\"9 9 9\"/>");
    ASSERT_TRUE(object.ParseNode(xml.root));
    EXPECT_EQ(object.GetBoundary().width, 3.0f);
    EXPECT_EQ(WrittenAttribute(object.ToXmlString({}), "Boundary"), L"1 2 3 4");
}

// An ID map that hands out fixed IDs.
class FixedIDMap : public CIDMap {
public:
    int64_t NewObjectID() override { return 900; }
    // The offsets differ by kind of ID, so a written number tells which method produced it: 105 is
    // draw parameter 5 and 203 is resource 3.
    int64_t MapDrawParamID(uint32_t id) override { return id + 100; }
    int64_t MapResourceID(uint32_t id) override { return id + 200; }
    int64_t MapAttachmentID(uint32_t id) override { return id + 300; }
};

TEST(CGraphicUnit, IDMapWritesFreshIDs) {
    // The context takes over the map, and the raw pointer that the factory returns is owned by
    // this unique_ptr.
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::make_unique<FixedIDMap>()));
    auto withID = ReadText("ID=\"12\" DrawParam=\"5\" Font=\"3\"");
    XmlNodePtr node = withID->WriteNode(context.get(), {});
    std::wstring value;
    EXPECT_TRUE(XmlGetAttribute(node, "ID", value));
    EXPECT_EQ(value, L"900");
    EXPECT_TRUE(XmlGetAttribute(node, "DrawParam", value));
    EXPECT_EQ(value, L"105");
    EXPECT_TRUE(XmlGetAttribute(node, "Font", value));
    EXPECT_EQ(value, L"203");
    EXPECT_EQ(withID->GetID(), 12u);  // the object keeps its own
    // WriteNode hands the node to the caller, who has to free it. That is done before the variable
    // is used for the second object.
    XmlFreeNode(node);

    // ID 0 counts as having no ID. Even with a map that could supply 900, none is written.
    auto withoutID = ReadText("ID=\"0\"");
    node = withoutID->WriteNode(context.get(), {});
    EXPECT_FALSE(XmlHasAttribute(node, "ID"));
    XmlFreeNode(node);
}

TEST(CGraphicUnit, SettersNotifyOnlyOnChange) {
    // Page and layer are declared before the object that points to them, so they are destroyed
    // after it.
    std::unique_ptr<CPage> page(CPage::Create());
    FakeLayer layer;
    CTextObject object;
    object.SetOwner(page.get(), kOwnerPage);
    object.SetLayer(&layer);
    // Setting the value the object already has marks the attribute as present but reports no
    // change. The following call with 2 is a real change and reaches both page and layer, once.
    object.SetLineWidth(CGraphicUnit::kDefaultLineWidth);
    EXPECT_TRUE(object.HasAttribute(kAttrLineWidth));
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(layer.modifiedCount, 0);
    object.SetLineWidth(2.0f);
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(layer.modifiedCount, 1);

    object.SetDashPattern({1.0f});  // one entry: ignored
    EXPECT_FALSE(object.HasAttribute(kAttrDashPattern));
    object.SetDashPattern({1.0f, 2.0f});
    // Clearing leaves the attribute marked as present with nothing in it, and an empty pattern is
    // not written. HasAttribute therefore does not promise that the attribute shows up in the XML.
    object.ClearDashPattern();
    EXPECT_TRUE(object.HasAttribute(kAttrDashPattern));
    EXPECT_EQ(WrittenAttribute(object.ToXmlString({}), "DashPattern"), L"<absent>");
}

// ---- effective parameters ----------------------------------------------------------

class EffectiveParameters : public ::testing::Test {
protected:
    EffectiveParameters() {
        page.reset(CPage::Create());
        // The page carries the key of its document, which lets a lookup go on from the page's
        // resources to docRes. Both this key and the resolver entry must use the same string.
        page->SetDocumentKey("doc-effective");
        resolver.pages[page.get()] = &pageRes;
        resolver.documents["doc-effective"] = &docRes;
    }
    std::unique_ptr<CTextObject> OnPage(const std::string& attributes) {
        auto object = CTextObject::Create();
        // Owner and layer are raw pointers into the fixture, so the returned object must not
        // outlive the test.
        object->SetOwner(page.get(), kOwnerPage);
        object->SetLayer(&layer);
        ParsedXml xml(std::string("<ofd:TextObject ") + kContentOfdNs + " " + attributes + "/>");
        EXPECT_TRUE(object->ParseNode(xml.root));
        return object;
    }

    FakeResolver resolver;
    FakeResources pageRes;
    FakeResources docRes;
    FakeLayer layer;
    std::unique_ptr<CPage> page;
};

TEST_F(EffectiveParameters, RelativeCycleAnswersWithTheFirstDrawParam) {
    pageRes.drawParams[5].Relative(7);
    // Neither 5 nor 7 has a Join, so the search goes 5, 7, 5 and stops. It then settles on 5,
    // which has no Join to offer, and the default Miter results without a look at the layer.
    pageRes.drawParams[7].Relative(5);
    pageRes.drawParams[9].Join(kJoinRound);
    layer.drawParam = 9;  // would answer Round if the cycle fell through
    auto object = OnPage("DrawParam=\"5\"");
    EXPECT_EQ(object->GetJoin(true), kJoinMiter);
    EXPECT_EQ(object->FindDrawParam(5, kDrawParamJoin), pageRes.FindDrawParam(5));
}

// A Relative chain is followed to its end within the hop limit; a longer one
// (a hostile package of 50 000 links once cost n^2/2 steps per lookup) answers
// like a cycle, with the draw parameter the lookup started from.
TEST_F(EffectiveParameters, LongRelativeChainsAreBounded) {
    struct Case {
        uint32_t links;
        int join;
        float lineWidth;
    };
    // The number must match the hop limit of the lookup. The cases at limit and limit + 1 pin the
    // border: with 256 links the end of the chain, ID 356, is still reached, with 257 it is not.
    const uint32_t limit = 256;  // the links a lookup follows
    const Case cases[] = {
        {10, kJoinRound, 0.75f},
        {limit, kJoinRound, 0.75f},
        {limit + 1, kJoinMiter, CGraphicUnit::kDefaultLineWidth},
        {50'000, kJoinMiter, CGraphicUnit::kDefaultLineWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.links);
        // The entries are shared by the cases. Without clearing, entry 110, the end of the 10-link
        // chain, would still hold its Join and end the longer chains early.
        pageRes.drawParams.clear();
        // Entry 100 + i points to the next one, and the width of -1 makes the width lookup move on
        // too. Only the last entry, set below, has usable values.
        for (uint32_t i = 0; i < c.links; ++i) pageRes.drawParams[100 + i].LineWidth(-1.0f).Relative(101 + i);
        pageRes.drawParams[100 + c.links].Join(kJoinRound).LineWidth(0.75f);
        auto object = OnPage("DrawParam=\"100\"");
        EXPECT_EQ(object->GetJoin(true), c.join);
        EXPECT_EQ(object->GetLineWidth(true), c.lineWidth);
    }
}

TEST_F(EffectiveParameters, CarriedZeroLineWidthIsSkipped) {
    pageRes.drawParams[5].LineWidth(2.0f);
    // A zero width on the object gives way when a draw parameter supplies one. Without such a
    // parameter the zero stands and is not replaced by the default, and a positive width such as
    // 0.5 beats the draw parameter.
    EXPECT_EQ(OnPage("DrawParam=\"5\" LineWidth=\"0\"")->GetLineWidth(true), 2.0f);
    EXPECT_EQ(OnPage("LineWidth=\"0\"")->GetLineWidth(true), 0.0f);
    EXPECT_EQ(OnPage("DrawParam=\"5\" LineWidth=\"0.5\"")->GetLineWidth(true), 0.5f);
}

TEST_F(EffectiveParameters, NegativeLineWidthFollowsRelative) {
    // A negative width means no answer, so the search goes on to 8 and finds 0.75 rather than
    // returning -1.
    pageRes.drawParams[5].LineWidth(-1.0f).Relative(8);
    pageRes.drawParams[8].LineWidth(0.75f);
    EXPECT_EQ(OnPage("DrawParam=\"5\"")->GetLineWidth(true), 0.75f);
}

// A cycle of negative widths once made the walk run forever; it now goes on
// with the layer.
TEST_F(EffectiveParameters, NegativeLineWidthCycleEnds) {
    pageRes.drawParams[5].LineWidth(-1.0f).Relative(7);
    pageRes.drawParams[7].LineWidth(-2.0f).Relative(5);
    pageRes.drawParams[9].LineWidth(3.0f);
    EXPECT_EQ(OnPage("DrawParam=\"5\"")->GetLineWidth(true), CGraphicUnit::kDefaultLineWidth);
    // Unlike the Join cycle above, which ends at the first draw parameter, a width cycle still
    // lets the layer answer.
    layer.drawParam = 9;
    EXPECT_EQ(OnPage("DrawParam=\"5\"")->GetLineWidth(true), 3.0f);
}

TEST_F(EffectiveParameters, PageResourcesComeBeforeDocumentResources) {
    pageRes.drawParams[5].Join(kJoinBevel);
    docRes.drawParams[5].Join(kJoinRound);
    docRes.drawParams[6].Join(kJoinRound);
    // ID 5 exists in both places and the page's Bevel wins; ID 6 is only in the document, so the
    // search continues there. The object's own Join beats both, and with false the draw parameter
    // is ignored, leaving Miter.
    EXPECT_EQ(OnPage("DrawParam=\"5\"")->GetJoin(true), kJoinBevel);
    EXPECT_EQ(OnPage("DrawParam=\"6\"")->GetJoin(true), kJoinRound);
    EXPECT_EQ(OnPage("DrawParam=\"6\" Join=\"Miter\"")->GetJoin(true), kJoinMiter);
    EXPECT_EQ(OnPage("DrawParam=\"6\"")->GetJoin(false), kJoinMiter);
}

TEST_F(EffectiveParameters, ClipAreaComesBeforeLayer) {
    struct ClipArea : IDrawParamHolder {
        uint32_t GetDrawParamID() const override { return 11; }
    } clip;
    pageRes.drawParams[11].Join(kJoinBevel);
    pageRes.drawParams[9].Join(kJoinRound);
    layer.drawParam = 9;
    // The object names no draw parameter itself, so the answer has to come from its surroundings:
    // first the layer's 9, then the clip area's 11 once that is set.
    auto object = OnPage("");
    EXPECT_EQ(object->GetJoin(true), kJoinRound);
    object->SetClipArea(&clip);
    EXPECT_EQ(object->GetJoin(true), kJoinBevel);
}

TEST_F(EffectiveParameters, AnnotationListWithoutPageFindsNothing) {
    docRes.drawParams[5].Join(kJoinRound);
    FakeAnnotationList annots;
    annots.key = "doc-effective";
    CTextObject object;
    // The cast passes the address of the IContentOwner base, matching the kind given beside it.
    object.SetOwner(static_cast<IContentOwner*>(&annots), kOwnerAnnotationList);
    ParsedXml xml(std::string("<ofd:TextObject ") + kContentOfdNs + " DrawParam=\"5\"/>");
    ASSERT_TRUE(object.ParseNode(xml.root));
    // The key matches and docRes does hold 5, yet without a page the document is not searched at
    // all.
    EXPECT_EQ(object.FindDrawParam(5, kDrawParamJoin), nullptr);
    EXPECT_EQ(object.GetJoin(true), kJoinMiter);

    annots.page = page.get();  // with a page the document is searched after it
    // The same object now answers differently without being read again, so the earlier miss must
    // not be remembered.
    EXPECT_EQ(object.GetJoin(true), kJoinRound);
}

TEST_F(EffectiveParameters, DashPatternWithNegativeEntryIsInherited) {
    pageRes.drawParams[5].dashPattern = {3.0f, 1.0f};
    // The pattern is assigned directly to the field, so its mask bit has to be set by hand for the
    // lookup to see it.
    pageRes.drawParams[5].mask |= kDrawParamDashPattern;
    // One negative entry discards the object's whole pattern, not just that entry, and 3 1 is
    // taken from the draw parameter. A valid pattern of its own takes precedence.
    EXPECT_EQ(OnPage("DrawParam=\"5\" DashPattern=\"1 -2\"")->GetDashPattern(true),
              (std::vector<float>{3.0f, 1.0f}));
    EXPECT_EQ(OnPage("DrawParam=\"5\" DashPattern=\"1 2\"")->GetDashPattern(true),
              (std::vector<float>{1.0f, 2.0f}));
}

}  // namespace
}  // namespace XK
