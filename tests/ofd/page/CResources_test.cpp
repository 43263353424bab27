/*
 * Checks the lists of resource parts that a document or page holds: finding entries by ID,
 * choosing or creating a part for new entries, removing entries, and saving. Tests open a small
 * package from XML text, work on the list from GetResources or GetPageRes, and often save to
 * compare the entries in the archive. Entries are listed with a provisional ID and parsed when
 * first fetched, so some results depend on whether an entry has been parsed yet. The last test
 * runs real packages through a write and a second parse.
 */
#include "ofd/page/CResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CDrawParam.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/OwnerNotice.h"
#include "support/OfdFixture.h"
#include "tests/ofd/page/ResourceFixture.h"

namespace XK {
namespace {

using test::ResXml;

const char kPublic[] = "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>";

TEST(ResourceLookup, IDTextIsExact) {
    auto package = test::OpenResourcePackage(
        kPublic, {{"Doc_0/PublicRes.xml",
                   ResXml("<ofd:Fonts><ofd:Font ID=\"012\" FontName=\"A\"/><ofd:Font ID=\"12a\" FontName=\"B\"/>"
                          "</ofd:Fonts>")}});
    ASSERT_NE(package.document, nullptr);
    CResources* resources = package.document->GetResources();
    // The lookup turns the number 12 into the text "12" and compares texts, so leading zeros
    // matter. The entry is still found under "012".
    EXPECT_EQ(resources->GetResourceByID(12), nullptr);  // "012" is not "12"
    EXPECT_FALSE(resources->HasResourceID(12));
    ASSERT_NE(resources->FindResource("012"), nullptr);

    CResource* part = resources->GetItemAt(0);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetResourceCount(), 2);
    // "12a" reads as 12 while unparsed; a font re-reads its ID when parsed.
    EXPECT_EQ(resources->FindPartOf("12a"), part);
    // Fetching parses the font, which replaces the provisional number 12 by 0 because "12a" is no
    // number. The text is unchanged, so the entry stays findable.
    std::shared_ptr<CResourceObject> font = part->FindResource("12a");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetID(), 0u);
    EXPECT_EQ(font->GetIDText(), "12a");
}

TEST(ResourceLookup, UnparsedIDIsTheLeadingNumber) {
    auto package = test::OpenResourcePackage(
        kPublic, {{"Doc_0/PublicRes.xml", ResXml("<ofd:DrawParams><ofd:DrawParam ID=\"12a\"/></ofd:DrawParams>")}});
    CResource* part = package.document->GetResources()->GetItemAt(0);
    ASSERT_NE(part, nullptr);
    std::shared_ptr<CResourceObject> param = part->FindResource("12a");
    ASSERT_NE(param, nullptr);
    // A draw parameter does not read its ID again when parsed, so the leading number 12 stays,
    // whereas a font with the same ID text ends up with 0.
    EXPECT_EQ(param->GetID(), 12u);
}

TEST(ResourceLookup, DuplicateIDsKeepTheFirstAcrossParts) {
    auto package = test::OpenResourcePackage(
        "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>",
        {{"Doc_0/PublicRes.xml",
          ResXml("<ofd:Fonts><ofd:Font ID=\"5\" FontName=\"first\"/><ofd:Font ID=\"5\" FontName=\"second\"/></ofd:Fonts>"
                 "<ofd:Other><ofd:Font ID=\"6\" FontName=\"odd group\"/><ofd:Thing ID=\"7\"/></ofd:Other>")},
         {"Doc_0/DocumentRes.xml",
          ResXml("<ofd:DrawParams><ofd:DrawParam ID=\"5\"/><ofd:DrawParam ID=\"8\"/></ofd:DrawParams>")}});
    CResources* resources = package.document->GetResources();
    ASSERT_EQ(resources->GetItemCount(), 2);
    // The element name decides the kind and not the group around it, so font 6 is taken from the
    // unknown group. The second font 5 is dropped.
    EXPECT_EQ(resources->GetItemAt(0)->GetResourceCount(), 2);  // 5 and 6; Thing skipped
    // An ID is unique over all parts of the list and over all kinds: draw parameter 5 in the
    // second part loses to font 5 in the first.
    EXPECT_EQ(resources->GetItemAt(1)->GetResourceCount(), 1);  // 8 only
    auto font = std::dynamic_pointer_cast<CFont>(resources->GetResourceByID(5));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFontName(), L"first");
    EXPECT_NE(resources->GetResourceByID(6), nullptr);
    // The kind is checked after the lookup; the search does not go on to find a draw parameter
    // with that ID.
    EXPECT_EQ(resources->FindDrawParam(5), nullptr);  // 5 is a font
    EXPECT_NE(resources->FindDrawParam(8), nullptr);
}

TEST(ResourceLookup, UnreadablePartsStayListed) {
    auto package = test::OpenResourcePackage(
        "<ofd:PublicRes>Missing.xml</ofd:PublicRes><ofd:DocumentRes>Bad.xml</ofd:DocumentRes>",
        {{"Doc_0/Bad.xml", "<r/>"}});
    CResources* resources = package.document->GetResources();
    // Both parts stay in the list, the missing one and the one with a wrong root, so their places
    // in the document are kept.
    ASSERT_EQ(resources->GetItemCount(), 2);
    EXPECT_TRUE(resources->GetItemAt(1)->IsUnreadable());
    // New resources never go into them.
    CResourceObject* param = resources->NewResource(kResourceDrawParam);
    ASSERT_NE(param, nullptr);
    // The list already has a document part, but it could not be read. Adding to it would mean
    // writing it anew and losing its content, so a new part is made.
    EXPECT_EQ(param->GetOwner()->GetPath(), L"DocumentRes_0.xml");
    const std::string saved = test::SaveResourcePackage(package);
    // The unreadable part goes through the save byte for byte, and the document still lists it
    // beside the new one.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Bad.xml"), "<r/>");
    const std::string document = test::ReadEntry(saved, "Doc_0/Document.xml");
    EXPECT_NE(document.find("<ofd:DocumentRes>Bad.xml</ofd:DocumentRes>"), std::string::npos) << document;
    EXPECT_NE(document.find("<ofd:DocumentRes>DocumentRes_0.xml</ofd:DocumentRes>"), std::string::npos);
}

TEST(ResourceParts, NewResourcesGetPartsOfTheirKind) {
    auto package = test::OpenResourcePackage("", {});
    ASSERT_NE(package.document, nullptr);
    CDocument& document = *package.document;
    CResources* resources = document.GetResources();
    // Cleared here so that the flag checked below can only have been set by NewResource.
    document.SetDocRootModified(false);
    CResourceObject* font = resources->NewResource(kResourceFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetID(), 101u);
    CResource* publicPart = font->GetOwner();
    // Fonts and colour spaces go to a public part, draw parameters to a document part. The colour
    // space below therefore joins the font in the part just made.
    EXPECT_EQ(publicPart->GetKind(), kResourcePartPublic);
    EXPECT_EQ(publicPart->GetFilePath(), L"Doc_0/PublicRes_0.xml");
    EXPECT_EQ(publicPart->GetBaseLoc(), L"Res");
    EXPECT_TRUE(document.IsDocRootModified());

    CResourceObject* param = resources->NewResource(kResourceDrawParam);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetOwner()->GetFilePath(), L"Doc_0/DocumentRes_0.xml");
    EXPECT_EQ(resources->NewResource(kResourceColorSpace)->GetOwner(), publicPart);
    // An unknown type is refused, just as Create refuses it.
    EXPECT_EQ(resources->NewResource(0), nullptr);

    CPage* page = document.GetPage(0);
    ASSERT_NE(page, nullptr);
    // A page keeps its own list. The new part is placed in the page's folder and marks the page as
    // modified, since the page has to name it.
    CResourceObject* pageFont = page->GetOrCreatePageRes()->NewResource(kResourceFont);
    ASSERT_NE(pageFont, nullptr);
    EXPECT_EQ(pageFont->GetOwner()->GetFilePath(), L"Doc_0/Pages/Page_0/PageRes_0.xml");
    EXPECT_TRUE(page->IsModified());

    // The document lists its new parts and they are written.
    const std::string saved = test::SaveResourcePackage(package);
    const std::string documentXml = test::ReadEntry(saved, "Doc_0/Document.xml");
    EXPECT_NE(documentXml.find("<ofd:PublicRes>PublicRes_0.xml</ofd:PublicRes>"), std::string::npos)
        << documentXml;
    const std::string publicXml = test::ReadEntry(saved, "Doc_0/PublicRes_0.xml");
    EXPECT_NE(publicXml.find("BaseLoc=\"Res\""), std::string::npos) << publicXml;
    EXPECT_LT(publicXml.find("<ofd:Fonts>"), publicXml.find("<ofd:ColorSpaces>"));
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/DocumentRes_0.xml"));
    // The page's new part is written and named by the page.
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Pages/Page_0/PageRes_0.xml"));
    const std::string pageXml = test::ReadEntry(saved, "Doc_0/Pages/Page_0/Content.xml");
    EXPECT_NE(pageXml.find("<ofd:PageRes>PageRes_0.xml</ofd:PageRes>"), std::string::npos) << pageXml;
}

TEST(ResourceParts, GivenIDsAreRefusedWhenHeld) {
    auto package = test::OpenResourcePackage(
        kPublic, {{"Doc_0/PublicRes.xml", ResXml("<ofd:Fonts><ofd:Font ID=\"30\" FontName=\"A\"/></ofd:Fonts>")}});
    CResources* resources = package.document->GetResources();
    // Font 30 blocks the ID for a draw parameter as well as for a second font. The refusal must
    // come before a part is chosen, or the second call would leave an empty document part behind;
    // the item count below checks this.
    EXPECT_EQ(resources->NewResource(kResourceFont, 30), nullptr);
    EXPECT_EQ(resources->NewResource(kResourceDrawParam, 30), nullptr);
    EXPECT_EQ(resources->FindPartOf("30"), resources->GetItemAt(0));
    EXPECT_EQ(resources->GetItemAt(0)->GetResourceCount(), 1);
    EXPECT_EQ(resources->GetItemCount(), 1);  // no part was made for it
    // A number above 2^24 again, to show that a given ID is kept exactly on its way into the ID
    // text and the lookup.
    CResourceObject* given = resources->NewResource(kResourceFont, 16777217);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->GetIDText(), "16777217");
    EXPECT_EQ(resources->GetResourceByID(16777217).get(), given);
    // New IDs skip those the list holds.
    package.document->SetMaxUnitID(29);
}

TEST(ResourceParts, APartTakesNewEntriesBelow2000) {
    std::string fonts;
    // 1999 entries leave room for one more: a part takes a new entry while it holds fewer than
    // 2000.
    for (int i = 1; i <= 1999; ++i) fonts += "<ofd:Font ID=\"" + std::to_string(i) + "\" FontName=\"f\"/>";
    auto package = test::OpenResourcePackage(
        kPublic, {{"Doc_0/PublicRes.xml", ResXml("<ofd:Fonts>" + fonts + "</ofd:Fonts>")}}, "<ofd:Content/>", 5000);
    CResources* resources = package.document->GetResources();
    CResource* part = resources->GetItemAt(0);
    ASSERT_EQ(part->GetResourceCount(), 1999);
    // Reading alone must not mark a part as modified; the flag is set below by the new entry.
    EXPECT_FALSE(part->IsModified());
    CResourceObject* last = resources->NewResource(kResourceFont);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetOwner(), part);
    EXPECT_TRUE(part->IsModified());
    EXPECT_EQ(part->GetResourceCount(), 2000);
    // The part now holds 2000 entries and is full, so this font goes to a new public part.
    CResourceObject* next = resources->NewResource(kResourceFont);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetOwner(), part);
    EXPECT_EQ(next->GetOwner()->GetPath(), L"PublicRes_0.xml");
}

TEST(ResourceParts, RemoveAndRegenerate) {
    auto package = test::OpenResourcePackage(
        kPublic,
        {{"Doc_0/PublicRes.xml",
          ResXml("<ofd:Fonts><ofd:Font ID=\"3\" FontName=\"A\"><ofd:FontFile>a.ttf</ofd:FontFile></ofd:Font></ofd:Fonts>"
                 "<ofd:ColorSpaces><ofd:ColorSpace ID=\"4\" Type=\"RGB\" Profile=\"p.icc\"/></ofd:ColorSpaces>",
                 "")},
         {"Doc_0/a.ttf", "font"},
         {"Doc_0/p.icc", "icc"}});
    CResources* resources = package.document->GetResources();
    // An unknown ID answers false, and nothing is marked for deletion.
    EXPECT_FALSE(resources->RemoveResource("99", true));
    EXPECT_TRUE(resources->RemoveResource("3", true));
    EXPECT_TRUE(resources->RemoveResource("4", true));
    EXPECT_EQ(resources->GetResourceByID(3), nullptr);
    // The package writer deletes the marked parts; profiles stay.
    const std::set<std::string> deleted = package.document->GetPartsToDelete();
    // The font's file is marked with its entry, but the colour space's p.icc is not. The set is
    // compared as a whole, so an extra mark would fail too.
    EXPECT_EQ(deleted, (std::set<std::string>{"Doc_0/a.ttf"}));
    const std::string saved = test::SaveResourcePackage(package);
    // A part read without BaseLoc writes an empty one.
    const std::string part = test::ReadEntry(saved, "Doc_0/PublicRes.xml");
    EXPECT_NE(part.find("BaseLoc=\"\""), std::string::npos) << part;
    // Searching for "Font" also catches an empty Fonts group, which must not be written.
    EXPECT_EQ(part.find("Font"), std::string::npos);
}

TEST(ResourceLookup, ContentFindsPageResourcesFirst) {
    auto package = test::OpenResourcePackage(
        kPublic,
        {{"Doc_0/PublicRes.xml",
          ResXml("<ofd:DrawParams><ofd:DrawParam ID=\"5\" Join=\"Round\"/><ofd:DrawParam ID=\"6\" Join=\"Round\"/>"
                 "</ofd:DrawParams>")},
         {"Doc_0/Pages/Page_0/PageRes.xml",
          ResXml("<ofd:DrawParams><ofd:DrawParam ID=\"5\" Join=\"Bevel\" LineWidth=\"2\"/></ofd:DrawParams>")}},
        "<ofd:PageRes>PageRes.xml</ofd:PageRes><ofd:Content/>");
    CPage* page = package.document->GetPage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(GetContentResolver(), nullptr);
    EXPECT_EQ(GetContentResolver()->GetPageResources(page), page->GetPageRes());
    auto object = CPathObject::Create();
    // The owner is what leads the object to resources: first the list of its page, then that of
    // the document.
    object->SetOwner(page, kOwnerPage);
    // ID 5 exists in both lists with different joins. Bevel, value 2, shows that the page's entry
    // was used; Round, value 1, would mean the document's.
    const IDrawParamValues* own = object->FindDrawParam(5, kDrawParamJoin);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetJoin(), 2);
    // ID 6 is missing from the page, so the search goes on to the document.
    const IDrawParamValues* document = object->FindDrawParam(6, kDrawParamJoin);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetJoin(), 1);
}

TEST(ResourceParts, OptionBit8SkipsTheFilePass) {
    // The same steps run without the option and with it. The resource part is written both times;
    // only the font file is left out when the bit is set.
    for (uint32_t options : {0u, 0x8u}) {
        SCOPED_TRACE(options);
        auto package = test::OpenResourcePackage("", {});
        // The ID is given so that the file name, Font12_0.ttf, is known in advance.
        CResourceObject* object = package.document->GetResources()->NewResource(kResourceFont, 12);
        auto* font = static_cast<CFont*>(object);
        ASSERT_TRUE(font->SetFontFileData(CreateMemoryStreamCopy("data", 4), false));
        const std::string saved = test::SaveResourcePackage(package, options);
        EXPECT_TRUE(test::HasEntry(saved, "Doc_0/PublicRes_0.xml"));
        EXPECT_EQ(test::HasEntry(saved, "Doc_0/Res/Font12_0.ttf"), options == 0);
    }
}

// The resource parts of corpus packages parse, write and parse again to
// equal entries.
TEST(ResourceCorpus, PartsRoundTrip) {
    namespace fs = std::filesystem;
    const fs::path corpus = KR_CORPUS_DIR;
    const char* const kFiles[] = {
        "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd",
        "ofd/ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd",
        "ofd/ofdrw/ofdrw-converter/src/test/resources/不规范资源路径.ofd",
        "ofd/ofd.js-npm-0.2.6/dist/2.ofd",
    };
    int checked = 0;
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        // The names are UTF-8, one of them with Chinese characters, so they are converted
        // explicitly and not by the platform's narrow encoding.
        const fs::path path = corpus / fs::u8path(file);
        // A missing file is passed over without failing. The counter at the end tells whether
        // anything was tested at all.
        if (!fs::exists(path)) continue;
        std::unique_ptr<CParser> parser(CreateParser(Utf8ToWide(path.string())));
        ASSERT_NE(parser, nullptr);
        CDocument* document = parser->GetDocument(DocRef{0, -1});
        ASSERT_NE(document, nullptr);
        // Page lists are checked along with the document's, and pages without resources of their
        // own are left out.
        std::vector<CResources*> lists{document->GetResources()};
        for (int i = 0; i < document->GetPageCount(); ++i)
            if (CResources* own = document->GetPage(i)->GetPageRes()) lists.push_back(own);
        int entries = 0;
        for (CResources* list : lists) {
            for (int i = 0; i < list->GetItemCount(); ++i) {
                CResource* part = list->GetItemAt(i);
                EXPECT_FALSE(part->IsUnreadable()) << WideToUtf8(part->GetFilePath());
                entries += part->GetResourceCount();
                // Regenerated, the part reads back to the same entries.
                XmlDocumentPtr written(part->ToXmlDocument());
                std::string text;
                ASSERT_TRUE(XmlSaveToString(written.get(), text));
                XmlDocumentPtr reparsed(XmlParseMemory(text.data(), text.size()));
                XmlNodePtr root = XmlGetRootElement(reparsed.get());
                std::vector<std::string> before, after;
                // Taken from the entries in memory, to be compared with entries made anew from the
                // written text.
                for (int k = 0; k < part->GetResourceCount(); ++k)
                    before.push_back(part->GetResourceAt(k)->ToXmlString(""));
                XmlChildIteratorPtr groups(XmlNewChildIterator(root));
                while (XmlNodePtr group = XmlChildIteratorNext(groups.get())) {
                    XmlChildIteratorPtr items(XmlNewChildIterator(group));
                    while (XmlNodePtr item = XmlChildIteratorNext(items.get())) {
                        // An element name that is not known gives type 0 and so a null object. The
                        // assert therefore also checks that the writer puts nothing but resource
                        // entries into the groups.
                        auto object = CResourceObject::Create(CResourceObject::TypeOfElement(XmlGetNodeName(item)));
                        ASSERT_NE(object, nullptr);
                        // The answer is ignored because an entry without a usable ID fails here
                        // yet keeps what it read. A real loss shows up in the comparison below.
                        object->ParseNode(item);
                        after.push_back(object->ToXmlString(""));
                    }
                }
                EXPECT_EQ(after.size(), before.size());
                // Group order may differ from file order; compare as sets.
                std::sort(before.begin(), before.end());
                std::sort(after.begin(), after.end());
                EXPECT_EQ(after, before);
            }
        }
        // Without this, a package whose lists came out empty would pass without comparing
        // anything.
        EXPECT_GT(entries, 0);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus files absent";
}

}  // namespace
}  // namespace XK
