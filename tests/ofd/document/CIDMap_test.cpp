/*
 * Checks the map that turns IDs of a source document into IDs valid in a target document. A test
 * names target and source by document key, sets the same-document flag and then maps IDs kind by
 * kind. New numbers come from the target's MaxUnitID counter, which starts at 100 in the fixture,
 * so the first is 101; stamps draw on its signature counter instead. Within one document,
 * document-level IDs are kept and page-level ones are renumbered. Each mapping is remembered, so
 * order matters and repeated calls agree.
 */
#include "ofd/document/CIDMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// One document with MaxUnitID 100 whose only page has its own resource file
// holding a font (7), a draw parameter (8) and a composite unit (9).
std::string PackageWithPageResources() {
    // The IDs 7 to 9 lie well below MaxUnitID, so a renumbered one, 101 or higher, cannot be
    // confused with a kept one. PageRes.xml is named relative to the folder of the page's
    // Content.xml.
    return test::MakePackage({
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>",
                           "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
        {"Doc_0/Pages/Page_0/Content.xml",
         "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
         "<ofd:PageRes>PageRes.xml</ofd:PageRes>"
         "<ofd:Content/></ofd:Page>"},
        {"Doc_0/Pages/Page_0/PageRes.xml",
         "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">"
         "<ofd:Fonts><ofd:Font ID=\"7\" FontName=\"A\"/></ofd:Fonts>"
         "<ofd:DrawParams><ofd:DrawParam ID=\"8\"/></ofd:DrawParams>"
         "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"9\"/>"
         "</ofd:CompositeGraphicUnits></ofd:Res>"},
    });
}

// The member order matters: document is initialised from parser, so parser has to be declared
// first.
struct Target {
    std::unique_ptr<CParser> parser = test::OpenPackage(PackageWithPageResources());
    CDocument* document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
};

// The target is given by key and not by pointer, so the Target object has to stay alive while the
// map is used. Without a matching document the mapping calls return -1.
std::unique_ptr<CIDMap> MapInto(const CDocument& target, bool sameDocument) {
    std::unique_ptr<CIDMap> map = CreateIDMap();
    map->SetTargetKey(target.GetDocumentKey());
    map->SetSourceKey(sameDocument ? target.GetDocumentKey() : "other");
    map->SetSameDocument(sameDocument);
    return map;
}

TEST(CIDMap, NewMapIsEmpty) {
    std::unique_ptr<CIDMap> map = CreateIDMap();
    EXPECT_TRUE(map->GetTargetKey().empty());
    EXPECT_TRUE(map->GetSourceKey().empty());
    EXPECT_EQ(map->GetSourcePage(), nullptr);
    EXPECT_FALSE(map->IsSameDocument());
    for (int kind = 0; kind < CIDMap::kKindCount; ++kind) EXPECT_EQ(map->GetSourceIDCount(kind), 0);
    // A kind just outside either end of the range counts as empty instead of failing.
    EXPECT_EQ(map->GetSourceIDCount(-1), 0);
    EXPECT_EQ(map->GetSourceIDCount(CIDMap::kKindCount), 0);
    EXPECT_EQ(map->FindResourceID(1), -1);
}

// Which kinds keep their IDs within one document and which are renumbered.
TEST(CIDMap, SameDocumentKeepsDocumentLevelIDs) {
    Target target;
    ASSERT_NE(target.document, nullptr);
    std::unique_ptr<CIDMap> map = MapInto(*target.document, true);
    // The mapping method is held as a member pointer, so one loop can run the same check over
    // every listed kind.
    struct Case {
        const char* name;
        int64_t (CIDMap::*map)(uint32_t);
        int kind;
        bool kept;
    };
    const Case kCases[] = {
        {"resource", &CIDMap::MapResourceID, CIDMap::kResource, true},
        {"draw parameter", &CIDMap::MapDrawParamID, CIDMap::kDrawParam, true},
        {"composite unit", &CIDMap::MapCompositeUnitID, CIDMap::kCompositeUnit, true},
        {"template page", &CIDMap::MapTemplatePageID, CIDMap::kTemplatePage, true},
        {"attachment", &CIDMap::MapAttachmentID, CIDMap::kAttachment, true},
        {"page resource", &CIDMap::MapPageResourceID, CIDMap::kPageResource, false},
        {"page draw parameter", &CIDMap::MapPageDrawParamID, CIDMap::kPageDrawParam, false},
        {"page composite unit", &CIDMap::MapPageCompositeUnitID, CIDMap::kPageCompositeUnit,
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Read again for each case because each renumbered kind advances the counter: the three
        // page kinds turn 55 into 101, 102 and 103 in turn.
        const uint32_t before = target.document->GetMaxUnitID();
        const int64_t got = ((*map).*c.map)(55);
        if (c.kept) {
            EXPECT_EQ(got, 55);
            // A kept ID needs no translation, so it is not recorded and the counter does not move.
            EXPECT_EQ(map->GetSourceIDCount(c.kind), 0);
            EXPECT_EQ(target.document->GetMaxUnitID(), before);
        } else {
            EXPECT_EQ(got, before + 1);
            EXPECT_EQ(map->GetSourceIDCount(c.kind), 1);
        }
    }
}

TEST(CIDMap, MappingTwiceGivesOneIDListedOnce) {
    Target target;
    ASSERT_NE(target.document, nullptr);
    std::unique_ptr<CIDMap> map = MapInto(*target.document, false);
    EXPECT_EQ(map->MapResourceID(40), 101);
    EXPECT_EQ(map->MapResourceID(30), 102);
    EXPECT_EQ(map->MapResourceID(40), 101);
    EXPECT_EQ(map->MapTemplatePageID(40), 103);  // kinds are apart
    EXPECT_EQ(target.document->GetMaxUnitID(), 103u);
    ASSERT_EQ(map->GetSourceIDCount(CIDMap::kResource), 2);
    // Source IDs are listed in the order of first mapping, so 40 comes before 30, and the repeated
    // 40 adds no second entry.
    EXPECT_EQ(map->GetSourceID(CIDMap::kResource, 0), 40);
    EXPECT_EQ(map->GetSourceID(CIDMap::kResource, 1), 30);
    EXPECT_EQ(map->GetSourceID(CIDMap::kResource, 2), -1);
    EXPECT_EQ(map->GetSourceID(CIDMap::kResource, -1), -1);
    EXPECT_EQ(map->FindResourceID(30), 102);
    EXPECT_EQ(map->FindTemplatePageID(40), 103);
    EXPECT_EQ(map->FindAttachmentID(40), -1);  // Find never allocates
    EXPECT_EQ(target.document->GetMaxUnitID(), 103u);
}

TEST(CIDMap, CompositeUnitFirstMappedAsResourceKeepsThatID) {
    Target target;
    ASSERT_NE(target.document, nullptr);
    std::unique_ptr<CIDMap> map = MapInto(*target.document, false);
    // The composite lookup consults the resource mappings first: 12 became 101 as a resource, and
    // the composite call returns 101 without an entry of its own. Resources do not look back the
    // same way, so 13 gets two different IDs. Callers must mind the order.
    const int64_t asResource = map->MapResourceID(12);
    EXPECT_EQ(map->MapCompositeUnitID(12), asResource);
    EXPECT_EQ(map->GetSourceIDCount(CIDMap::kCompositeUnit), 0);
    // The other way round the composite unit gets its own entry.
    const int64_t asComposite = map->MapCompositeUnitID(13);
    EXPECT_NE(map->MapResourceID(13), asComposite);
    EXPECT_EQ(map->GetSourceIDCount(CIDMap::kCompositeUnit), 1);
}

TEST(CIDMap, SourcePageResourcesAreRenumberedEvenInOneDocument) {
    Target target;
    ASSERT_NE(target.document, nullptr);
    const CPage* page = target.document->GetPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->HasPageResources());
    std::unique_ptr<CIDMap> map = MapInto(*target.document, true);
    map->SetSourcePage(page);
    // With a source page set, the document-level calls first check whether the page's own
    // resources hold the ID. If so, the mapping is filed under the page kind, which is why the
    // resource count below stays 0.
    EXPECT_EQ(map->MapResourceID(7), 101);
    EXPECT_EQ(map->MapDrawParamID(8), 102);
    EXPECT_EQ(map->MapCompositeUnitID(9), 103);
    EXPECT_EQ(map->MapResourceID(5), 5);  // a document resource: kept
    EXPECT_EQ(map->FindPageResourceID(7), 101);
    EXPECT_EQ(map->FindPageDrawParamID(8), 102);
    EXPECT_EQ(map->FindPageCompositeUnitID(9), 103);
    EXPECT_EQ(map->GetSourceIDCount(CIDMap::kResource), 0);
    // Without the page the same ID is a document resource again.
    map->SetSourcePage(nullptr);
    // The earlier mapping of 7 to 101 belongs to the page kind and is not consulted once no page
    // is set.
    EXPECT_EQ(map->MapResourceID(7), 7);
}

TEST(CIDMap, NoTargetDocumentRecordsNone) {
    std::unique_ptr<CIDMap> map = CreateIDMap();
    map->SetTargetKey("no such document");
    EXPECT_EQ(map->NewObjectID(), -1);
    EXPECT_EQ(map->MapResourceID(4), -1);
    // A failed mapping still records its source ID. Find returns -1 both for this and for an ID
    // never mapped, so only the count tells them apart.
    EXPECT_EQ(map->GetSourceIDCount(CIDMap::kResource), 1);
    EXPECT_EQ(map->FindResourceID(4), -1);
    // Stamps come from the target's signature counter.
    EXPECT_EQ(map->MapStampID(3), -1);
    EXPECT_EQ(map->GetSourceIDCount(CIDMap::kStamp), 1);
}

TEST(CIDMap, StampsTakeTheTargetsNextSignatureIDs) {
    Target target;
    ASSERT_TRUE(target.document);
    std::unique_ptr<CIDMap> map = MapInto(*target.document, false);
    EXPECT_EQ(map->MapStampID(5), -1) << "no signature list";
    ASSERT_TRUE(target.document->CreateSignatures());
    // A new source ID is used because 5 has already been tried, and failed mappings are recorded
    // too.
    const int64_t first = map->MapStampID(6);
    ASSERT_GT(first, 0);
    EXPECT_EQ(map->MapStampID(7), first + 1);
    EXPECT_EQ(map->MapStampID(6), first) << "recorded";
    // Two distinct stamps were mapped, so the counter has moved by two. Mapping 6 again took no
    // number.
    EXPECT_EQ(target.document->NewSignID(), first + 2) << "the counter moved with them";
    EXPECT_EQ(map->FindID(CIDMap::kStamp, 7), first + 1);
}

TEST(CIDMap, PageMap) {
    // Page mappings need neither keys nor a target document, as they only store pairs supplied by
    // the caller.
    std::unique_ptr<CIDMap> map = CreateIDMap();
    EXPECT_EQ(map->FindPageMapping(1), -1);
    map->AddPageMapping(1, 20);
    map->AddPageMapping(2, 21);
    EXPECT_EQ(map->FindPageMapping(1), 20);
    EXPECT_EQ(map->FindPageMapping(2), 21);
    map->ClearPageMap();
    EXPECT_EQ(map->FindPageMapping(1), -1);
}

}  // namespace
}  // namespace XK
