// Copying a page into another document through an ID map: content
// renumbered, the target's Area kept, Template references appended, and the
// entries of the source page's own resources (draw parameters, fonts,
// composite units) copied under their new IDs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CDrawParam.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "tests/ofd/page/PageFixture.h"

namespace XK {
namespace {

using test::PagePart;

test::PagePackage SourcePackage() {
    // The layer refers to the page's own resources in three ways: draw parameter 40, font 30 and
    // composite unit 45. Draw parameter 41 is reached only through the Relative of 40. The source
    // IDs end at 46, so they cannot be mistaken for IDs given out by the target.
    return test::OpenPages(
        {PagePart("<ofd:Template TemplateID=\"2\" ZOrder=\"Foreground\"/>"
                  "<ofd:PageRes>PageRes.xml</ofd:PageRes>"
                  "<ofd:Area><ofd:PhysicalBox>0 0 50 50</ofd:PhysicalBox></ofd:Area>"
                  "<ofd:Content><ofd:Layer ID=\"10\" DrawParam=\"40\">"
                  "<ofd:TextObject ID=\"11\" Boundary=\"0 0 1 1\" Font=\"30\" Size=\"3\"/>"
                  "<ofd:CompositeObject ID=\"12\" Boundary=\"0 0 1 1\" ResourceID=\"45\"/>"
                  "</ofd:Layer></ofd:Content>")},
        {{"Doc_0/Pages/Page_0/PageRes.xml",
          "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">"
          "<ofd:DrawParams><ofd:DrawParam ID=\"40\" Relative=\"41\"/>"
          "<ofd:DrawParam ID=\"41\" LineWidth=\"2\"/></ofd:DrawParams>"
          "<ofd:Fonts><ofd:Font ID=\"30\" FontName=\"A\"/></ofd:Fonts>"
          "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"45\" Width=\"1\" Height=\"1\">"
          "<ofd:Content><ofd:PathObject ID=\"46\" Boundary=\"0 0 1 1\"/></ofd:Content>"
          "</ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits></ofd:Res>"}},
        "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox>", 60);
}

TEST(CPageCopy, RenumbersAndCopiesPageResources) {
    test::PagePackage source = SourcePackage();
    test::PagePackage target = test::OpenPages({PagePart("<ofd:Content/>")}, {},
                                               "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox>", 300);
    ASSERT_NE(source.document, nullptr);
    ASSERT_NE(target.document, nullptr);
    // The copy goes into a newly appended page, not into the page the target was opened with.
    CPage* page = target.document->InsertPage(-1);
    ASSERT_NE(page, nullptr);
    // The page gets a box and a template of its own before the copy, so the checks below can tell
    // kept values from copied ones: width 10 is the target's, 50 would be the source's.
    page->SetBox(kPhysicalBox, CFX_RectF{0, 0, 10, 10});
    page->AddTemplate(CTemplateRef{3, 0, 3});

    std::unique_ptr<CIDMap> map = CreateIDMap();
    // Both document keys are set before the map is moved into the context. From then on the local
    // pointer is empty and the map is reached through GetIDMap.
    map->SetTargetKey(target.document->GetDocumentKey());
    map->SetSourceKey(source.document->GetDocumentKey());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::move(map)));
    ASSERT_TRUE(page->CopyFrom(context.get(), source.Page(0)));
    CIDMap* ids = context->GetIDMap();
    // The source page is set in the map only for the time of the copy and is cleared again when
    // CopyFrom returns.
    EXPECT_EQ(ids->GetSourcePage(), nullptr);

    // The target's own Area stays; the copied Template comes after its own.
    EXPECT_EQ(page->GetBox(kPhysicalBox).width, 10);
    ASSERT_EQ(page->GetTemplateCount(), 2u);
    CTemplateRef copied;
    ASSERT_TRUE(page->GetTemplate(1, copied));
    // The copied reference must carry the mapped template ID, not the source's 2. Its ZOrder
    // "Foreground" reads as 1.
    EXPECT_EQ(copied.templateID, static_cast<uint32_t>(ids->FindTemplatePageID(2)));
    EXPECT_EQ(copied.zOrder, 1);

    // Objects got IDs of the target; references point at the copies.
    ASSERT_EQ(page->GetLayerCount(), 1);
    CLayer* layer = page->GetLayer(0);
    ASSERT_EQ(layer->GetObjectCount(), 2);
    // The target was opened with 300 as its last argument, and the source's IDs are far below
    // that, so a number above 300 must have been newly assigned.
    EXPECT_GT(layer->GetID(), 300u);
    // The new numbers are not fixed in advance. They are looked up in the map that the copy used,
    // so references and resource entries are held against the same values.
    const auto newDrawParam = static_cast<uint32_t>(ids->FindPageDrawParamID(40));
    const auto newFont = static_cast<uint32_t>(ids->FindPageResourceID(30));
    const auto newUnit = static_cast<uint32_t>(ids->FindPageCompositeUnitID(45));
    EXPECT_EQ(layer->GetDrawParam(), newDrawParam);
    // The casts rely on the copy keeping the order of the objects: the text first, the composite
    // object second.
    auto* text = static_cast<CTextObject*>(layer->GetObject(0));
    EXPECT_GT(text->GetID(), 300u);
    EXPECT_EQ(text->GetFontID(), newFont);
    EXPECT_EQ(static_cast<CCompositeObject*>(layer->GetObject(1))->GetResourceID(), newUnit);

    // The page resources hold the copies, the Relative draw parameter and
    // the composite unit included.
    CResources* resources = page->GetPageRes();
    ASSERT_NE(resources, nullptr);
    struct Want {
        uint32_t id;
        int type;
    };
    // The layer never names 41 itself, so finding its copy shows that copying a draw parameter
    // also brings along the one it is based on.
    const auto newRelative = static_cast<uint32_t>(ids->FindPageDrawParamID(41));
    const Want kWant[] = {{newDrawParam, kResourceDrawParam},
                          {newRelative, kResourceDrawParam},
                          {newFont, kResourceFont},
                          {newUnit, kResourceCompositeUnit}};
    for (const Want& want : kWant) {
        SCOPED_TRACE(want.id);
        std::shared_ptr<CResourceObject> entry = resources->GetResourceByID(want.id);
        // A missing entry ends the test here, so the lookups after the loop can use their results
        // without a null check.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetType(), want.type);
    }
    auto param = std::static_pointer_cast<CDrawParam>(resources->GetResourceByID(newDrawParam));
    // The link between the two draw parameters is renumbered too; left at 41 it would not lead to
    // the copied entry.
    EXPECT_EQ(param->GetRelative(), newRelative);
    EXPECT_EQ(std::static_pointer_cast<CFont>(resources->GetResourceByID(newFont))->GetFontName(), L"A");
    // The mask is cut down to the three bits in question, so other bits may be set without failing
    // the check.
    EXPECT_EQ(page->GetHeldMask() & (kPageHeldContent | kPageHeldTemplates | kPageHeldPageRes),
              kPageHeldContent | kPageHeldTemplates | kPageHeldPageRes);

    // Written, the page names its new resource part.
    const std::string written = test::XmlText(page->ToXmlDocument());
    EXPECT_NE(written.find("<ofd:PageRes>PageRes_0.xml</ofd:PageRes>"), std::string::npos) << written;
}

}  // namespace
}  // namespace XK
