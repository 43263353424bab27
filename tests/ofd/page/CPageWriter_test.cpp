// The page part writer: regenerate, copy or keep; the replacement text; the
// Area and Template rules of the save writer, plain mode and complete mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageArea.h"
#include "tests/ofd/page/PageFixture.h"

namespace XK {
namespace {

using test::PagePart;

// OpenPages stores its first page under this path. The tests use it both to read a package entry
// and to match a signature reference.
const char* const kPagePath = "Doc_0/Pages/Page_0/Content.xml";

// Has no Rotate, so a Rotate in the output can only come from a test's change. Layer ID 2 and
// template ID 7 differ from the IDs FixedObjectIDs hands out, so the text shows whether an ID was
// kept or mapped.
const std::string kStoredPage = PagePart(
    "<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>"
    "<ofd:Template TemplateID=\"7\"/>"
    "<ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"0 0 1 1\">"
    "<ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer></ofd:Content>");

// The bytes the signature recorded for the page part; "<none>" when none.
std::string Recorded(const CSign& sign) {
    // The reference holds a wide path, so it is turned into UTF-8 before the comparison with
    // kPagePath. The first match wins.
    for (const CSign::Reference& reference : sign.GetReferences())
        if (WideToUtf8(reference.path) == kPagePath) return test::StreamBytes(reference.stream.Get());
    return "<none>";
}

// Hands out predictable IDs that a test can search for in the written text: an object gets 900,
// whichever it is, and a template gets its own ID plus 500, so 7 becomes 507.
class FixedObjectIDs : public CIDMap {
public:
    int64_t NewObjectID() override { return 900; }
    int64_t MapTemplatePageID(uint32_t id) override { return 500 + id; }
};

TEST(CPageWriter, RegeneratesCopiesOrKeeps) {
    enum class Outcome { kRegenerated, kCopied, kKept, kUntouched };
    struct Case {
        const char* name;
        bool modify;
        bool keep;
        bool sign;
        Outcome outcome;
    };
    const Case kCases[] = {
        {"modified", true, false, false, Outcome::kRegenerated},
        {"modified, signed", true, false, true, Outcome::kRegenerated},
        {"unchanged, keep", false, true, false, Outcome::kKept},
        {"unchanged, signed", false, false, true, Outcome::kCopied},
        {"unchanged", false, false, false, Outcome::kUntouched},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case opens its own package, because a change or a save would otherwise carry over
        // into the next case.
        test::PagePackage package = test::OpenPages({kStoredPage});
        CPage* page = package.Page(0);
        ASSERT_NE(page, nullptr);
        // The stored part has no Rotate, so 90 is a real change and marks the page.
        if (c.modify) page->SetRotate(90);
        CSign sign;
        const std::string saved = test::SavePages(package, {c.keep, c.sign ? &sign : nullptr});
        ASSERT_FALSE(saved.empty());
        const std::string part = test::ReadEntry(saved, kPagePath);
        const std::string stored = test::ReadEntry(package.bytes, kPagePath);
        switch (c.outcome) {
            case Outcome::kRegenerated:
                // The Rotate shows that the change was written, the PathObject that the untouched
                // content was carried into the new text.
                EXPECT_NE(part.find("<ofd:Rotate>90</ofd:Rotate>"), std::string::npos) << part;
                EXPECT_NE(part.find("<ofd:PathObject ID=\"3\""), std::string::npos) << part;
                if (c.sign) {
                    // The signature has to cover the very bytes that went into the package, so the
                    // recorded stream is compared whole.
                    EXPECT_EQ(Recorded(sign), part);
                }
                break;
            case Outcome::kCopied:
                EXPECT_EQ(part, stored);
                EXPECT_EQ(Recorded(sign), stored);
                break;
            case Outcome::kKept:  // survives a save that drops every entry nobody kept
            case Outcome::kUntouched:
                EXPECT_EQ(part, stored);
                break;
        }
        EXPECT_EQ(page->IsParsed(), c.modify);  // an unchanged page is not parsed
    }

    // Under an ID map the part is regenerated with fresh IDs.
    test::PagePackage package = test::OpenPages({kStoredPage});
    // The page has no change here, so the ID map alone makes the writer regenerate it: a plain
    // copy would still carry the stored layer ID 2.
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::make_unique<FixedObjectIDs>()));
    CSign sign;
    // No package is saved in this step. The stream the signature records is how the test gets at
    // the written text.
    context->SetSignature(&sign);
    ASSERT_TRUE(package.Page(0)->WritePart(context.get()));
    const std::string regenerated = Recorded(sign);
    EXPECT_NE(regenerated.find("<ofd:Layer ID=\"900\">"), std::string::npos) << regenerated;
    // The save writer keeps template IDs as stored.
    EXPECT_NE(regenerated.find("TemplateID=\"7\" ZOrder=\"Background\""), std::string::npos) << regenerated;
}

TEST(CPageWriter, ReplacementTextIsWrittenInsteadOfTheObjects) {
    test::PagePackage package = test::OpenPages(
        {PagePart("<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>"
                  "<ofd:Template TemplateID=\"7\"/><ofd:PageRes>PageRes.xml</ofd:PageRes>"
                  "<ofd:Content><ofd:Layer ID=\"2\"/></ofd:Content>")},
        {{"Doc_0/Pages/Page_0/PageRes.xml",
          "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\"/>"}});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    // Keeps the Area and the PageRes and drops the rest, here the Template and the Content. The
    // result is held as text, so the page is modified although nothing was parsed.
    page->ReduceToParts(kSelectArea | kSelectPageRes);
    EXPECT_TRUE(page->IsModified());
    EXPECT_FALSE(page->IsParsed());
    // The getters still read the stored part.
    EXPECT_EQ(page->GetLayerCount(), 1);
    const std::string saved = test::SavePages(package);
    const std::string part = test::ReadEntry(saved, kPagePath);
    // The save writes the replacement text unaltered and leaves it on the page, since the getter
    // is asked after the save.
    EXPECT_EQ(part, page->GetReplacementText());
    EXPECT_NE(part.find("<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"), std::string::npos) << part;
    EXPECT_NE(part.find("<ofd:PageRes>PageRes.xml</ofd:PageRes>"), std::string::npos) << part;
    // The bare name catches opening, closing and empty tags alike.
    EXPECT_EQ(part.find("Content"), std::string::npos) << part;
    EXPECT_EQ(part.find("Template"), std::string::npos) << part;
}

TEST(CPageWriter, TemplateZOrderBackgroundOnlyInTheSave) {
    test::PagePackage package = test::OpenPages({PagePart("<ofd:Content/>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    // The values are template ID, z order and mask: z order 2 is Background, 1 is Foreground, and
    // mask 3 says both attributes are set. Even so, plain mode leaves Background out while the
    // save spells it out.
    page->AddTemplate(CTemplateRef{7, 2, 3});
    page->AddTemplate(CTemplateRef{8, 1, 3});
    const std::string plain = test::XmlText(page->ToXmlDocument());
    EXPECT_NE(plain.find("<ofd:Template TemplateID=\"7\"/>"), std::string::npos) << plain;
    EXPECT_NE(plain.find("<ofd:Template TemplateID=\"8\" ZOrder=\"Foreground\"/>"), std::string::npos) << plain;
    const std::string part = test::ReadEntry(test::SavePages(package), kPagePath);
    EXPECT_NE(part.find("<ofd:Template TemplateID=\"7\" ZOrder=\"Background\"/>"), std::string::npos) << part;

    // Plain mode maps template IDs under an ID map.
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::make_unique<FixedObjectIDs>()));
    // The false asks for plain mode. Template 7 comes out as 500 + 7 = 507 here, whereas the save
    // writer keeps 7 under the same kind of map.
    const std::string mapped = test::XmlText(page->BuildXml(context.get(), false));
    EXPECT_NE(mapped.find("<ofd:Template TemplateID=\"507\"/>"), std::string::npos) << mapped;
}

// Neither the page nor the document defines a PhysicalBox, so there is no page size to fall back
// on. The writer then leaves the element out and still writes the CropBox that was set.
TEST(CPageWriter, UndefinedPhysicalBoxWithEmptyDocumentBox) {
    test::PagePackage package = test::OpenPages(
        {PagePart("<ofd:Content/>")}, {}, "<ofd:ApplicationBox>0 0 50 50</ofd:ApplicationBox>");
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    page->SetBox(kCropBox, CFX_RectF{0, 0, 40, 40});
    page->SetRotate(-90);  // negative: never written
    const std::string part = test::ReadEntry(test::SavePages(package), kPagePath);
    // Matching the line breaks and the indentation proves that CropBox is the sole child of the
    // Area. A PhysicalBox or a Rotate would stand between the tags and break the match.
    EXPECT_NE(part.find("<ofd:Area>\n    <ofd:CropBox>0 0 40 40</ofd:CropBox>\n  </ofd:Area>"), std::string::npos)
        << part;
}

// Complete mode carries the area values the page takes from its document
// (PageArea 0 0 100 100 with a CropBox 0 0 90 90).
TEST(CPageWriter, CompleteModeAreaRules) {
    const std::string ownArea = "<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>";
    struct Case {
        const char* name;
        std::string part;
        bool hold;  // the page's Area made an object by a change
        std::vector<std::string> want;
        std::vector<std::string> absent;
    };
    // In rule P the boxes the page lacks take its own PhysicalBox, so CropBox is 210 by 297 and
    // not the document's 90 by 90. In rule R nothing is filled in. In rule D the values come from
    // the document, whose undefined ApplicationBox takes its PhysicalBox of 100 by 100.
    const Case kCases[] = {
        {"rule P: parsed Area", PagePart(ownArea), false,
         {"<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>", "<ofd:ApplicationBox>0 0 210 297</ofd:ApplicationBox>",
          "<ofd:CropBox>0 0 210 297</ofd:CropBox>"},
         {}},
        {"rule R: held Area", PagePart(ownArea), true, {"<ofd:PhysicalBox>0 0 210 298</ofd:PhysicalBox>"},
         {"ApplicationBox", "CropBox"}},
        {"rule D: no Area", PagePart("<ofd:Content/>"), false,
         {"<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox>", "<ofd:ApplicationBox>0 0 100 100</ofd:ApplicationBox>",
          "<ofd:CropBox>0 0 90 90</ofd:CropBox>", "<ofd:Rotate>90</ofd:Rotate>"},
         {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::PagePackage package = test::OpenPages(
            {c.part}, {},
            "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox><ofd:CropBox>0 0 90 90</ofd:CropBox>"
            "<ofd:Rotate>90</ofd:Rotate>");
        CPage* page = package.Page(0);
        ASSERT_NE(page, nullptr);
        // The height is 298 and not the stored 297, because setting an equal box is no change and
        // would not turn the Area into an object.
        if (c.hold) page->SetBox(kPhysicalBox, CFX_RectF{0, 0, 210, 298});
        std::unique_ptr<CSaveContext> context(CSaveContext::Create());
        const std::string complete = test::XmlText(page->BuildXml(context.get(), true));
        for (const std::string& piece : c.want) EXPECT_NE(complete.find(piece), std::string::npos) << complete;
        for (const std::string& piece : c.absent) EXPECT_EQ(complete.find(piece), std::string::npos) << complete;
    }
    // Plain mode copies the parsed Area as it is.
    test::PagePackage package = test::OpenPages({PagePart(ownArea)});
    const std::string plain = test::XmlText(package.Page(0)->ToXmlDocument());
    EXPECT_EQ(plain.find("ApplicationBox"), std::string::npos) << plain;
}

}  // namespace
}  // namespace XK
