/*
 * Builds small OFD packages from XML strings, opens them and checks how a document hands out,
 * reserves and measures object IDs. The open helpers turn a list of parts into a package, parse it
 * and fetch its first document, and the tests then drive the counter calls on that document. Two
 * counters are in play: the document maximum, which starts from MaxUnitID in Document.xml, and a
 * range counter that takes over between BeginIDRange and EndIDRange. The last tests compare the
 * highest ID found by walking the content with a stored maximum that differs from it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The document is a plain pointer obtained from the parser and is not deleted here, so keep the
// whole struct alive for as long as the document is used.
struct Opened {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// The parts with a default OFD.xml first, unless they bring their own.
Opened OpenParts(std::vector<test::PartText> parts) {
    Opened opened;
    // Looks at the first part alone, so a caller with its own OFD.xml has to list it first;
    // anywhere else, a second OFD.xml would be put in front of it.
    if (parts.empty() || parts.front().name != "OFD.xml")
        parts.insert(parts.begin(), {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})});
    opened.parser = test::OpenPackage(test::MakePackage(parts));
    // A package that does not open leaves the document null, which the tests check with ASSERT_NE
    // before using it.
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// The empty second argument leaves the document without pages, so no content adds IDs of its own.
Opened OpenWithMaxUnitID(uint32_t maxUnitId) {
    return OpenParts({{"Doc_0/Document.xml",
                       test::DocumentXml("<ofd:MaxUnitID>" + std::to_string(maxUnitId) +
                                             "</ofd:MaxUnitID>",
                                         "")}});
}

std::string Page(const std::string& body) {
    return "<ofd:Page " + kNs + ">" + body + "</ofd:Page>";
}

// ---- SetMaxUnitID ----------------------------------------------------------------

TEST(CDocumentIDs, SetMaxUnitIDRefusals) {
    struct Case {
        const char* name;
        uint32_t value;
        bool accepted;
    };
    // With 1000 as the current maximum, the limit lies between 2999, a rise of 1999 that is
    // refused, and 3000, a rise of 2000 that is accepted.
    const uint32_t current = 1000;
    // The second row is 4294966295, a rise far above 2000. It is still refused because adding the
    // current 1000 gives 0xFFFFFFFF, the value that stands for no ID.
    const Case kCases[] = {
        {"no ID", 0xFFFFFFFFu, false},
        {"sum wraps to no ID", 0xFFFFFFFFu - current, false},
        {"current", current, false},
        {"below current", current - 1, false},
        {"rise of 1999", current + 1999, false},
        {"rise of 2000", current + 2000, true},
        {"a large reserve", current + 100000, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each row opens its own document, since an accepted value raises the maximum and sets
        // marks that would spoil the next row.
        Opened opened = OpenWithMaxUnitID(current);
        ASSERT_NE(opened.document, nullptr);
        EXPECT_EQ(opened.document->SetMaxUnitID(c.value), c.accepted);
        // A refusal must leave no trace: the old maximum stays and neither mark is set.
        EXPECT_EQ(opened.document->GetMaxUnitID(), c.accepted ? c.value : current);
        EXPECT_EQ(opened.document->IsModified(), c.accepted);
        EXPECT_EQ(opened.document->IsDocRootModified(), c.accepted);
    }
}

// Reads entries by index until the call reports none left, keeping their order so that tests can
// compare positions. A null info gives the same empty list as one without entries.
std::vector<std::pair<std::wstring, std::wstring>> CustomData(CDocInfo* info) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    std::wstring name, value;
    for (int i = 0; info && info->GetCustomData(i, name, value); ++i)
        pairs.emplace_back(name, value);
    return pairs;
}

TEST(CDocumentIDs, SetMaxUnitIDRecordsThatAnnotationsMayBeAdded) {
    using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
    // Appended when absent.
    Opened plain = OpenWithMaxUnitID(10);
    ASSERT_NE(plain.document, nullptr);
    // From 10 to 2010 is a rise of exactly 2000, the smallest step that is accepted and so reaches
    // the custom data.
    ASSERT_TRUE(plain.document->SetMaxUnitID(2010));
    EXPECT_EQ(CustomData(plain.document->GetDocInfo(false)),
              (Pairs{{L"IsCanAddAnnots", L"true"}}));

    // Updated in place when present.
    const std::string ofdXml =
        "<ofd:OFD " + kNs + " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo>"
        "<ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID><ofd:CustomDatas>"
        "<ofd:CustomData Name=\"a\">1</ofd:CustomData>"
        "<ofd:CustomData Name=\"IsCanAddAnnots\">false</ofd:CustomData>"
        "<ofd:CustomData Name=\"b\">2</ofd:CustomData></ofd:CustomDatas></ofd:DocInfo>"
        "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    // OFD.xml comes first here, so OpenParts uses it and does not add its default.
    Opened stored = OpenParts({{"OFD.xml", ofdXml},
                               {"Doc_0/Document.xml",
                                test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>", "")}});
    ASSERT_NE(stored.document, nullptr);
    ASSERT_TRUE(stored.document->SetMaxUnitID(100010));
    // The entry turns from false to true between its neighbours; removing it and appending it
    // again would put it after b and fail here.
    EXPECT_EQ(CustomData(stored.document->GetDocInfo(false)),
              (Pairs{{L"a", L"1"}, {L"IsCanAddAnnots", L"true"}, {L"b", L"2"}}));
    // The custom data is stored in the DocBody of OFD.xml, not in Document.xml, so a change to it
    // has to show in this mark too.
    EXPECT_TRUE(stored.document->IsDocBodyModified());
}

// ---- ID ranges ---------------------------------------------------------------------

TEST(CDocumentIDs, IDRangeHandsOutFromItsOwnCounter) {
    // The stored maximum lies far from the range start, so an ID taken from the wrong counter is
    // easy to tell: 5001 instead of 301.
    Opened opened = OpenWithMaxUnitID(5000);
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    const uint32_t start = 300;
    // The start value counts as already used, so the first ID handed out is 301, not 300.
    document.BeginIDRange(start);
    EXPECT_TRUE(document.IsIDRangeActive());
    EXPECT_EQ(document.NewUnitID(), start + 1);
    EXPECT_EQ(document.NewUnitID(), start + 2);
    EXPECT_EQ(document.NewUnitID(), start + 3);
    // The counter holds the last ID given out, 303, and not the next one to give.
    EXPECT_EQ(document.GetIDRangeCounter(), start + 3);
    // IDs taken from the range neither raise the document maximum nor mark the document.
    EXPECT_EQ(document.GetMaxUnitID(), 5000u);
    EXPECT_FALSE(document.IsModified());

    // A page inserted in the range takes its ID from it; the insertion itself
    // still marks the document.
    CPage* page = document.InsertPage(-1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetID(), start + 4);
    EXPECT_EQ(document.GetMaxUnitID(), 5000u);
    EXPECT_TRUE(document.IsDocRootModified());

    document.BeginIDRange(10);  // no nesting: the counter restarts
    // Starting again at 10 gives 11, so nothing of the earlier count, which had reached 304, is
    // kept.
    EXPECT_EQ(document.NewUnitID(), 11);
    // Ending the range clears its counter and hands over to the document maximum, which goes on
    // from 5000 to 5001 because no range ID has moved it.
    document.EndIDRange();
    EXPECT_FALSE(document.IsIDRangeActive());
    EXPECT_EQ(document.GetIDRangeCounter(), 0u);
    EXPECT_EQ(document.NewUnitID(), 5001);
}

TEST(CDocumentIDs, CountersNeverWrap) {
    // Starts two below 0xFFFFFFFF: one ID is left, 0xFFFFFFFE, and the step after it reaches the
    // value kept for no ID.
    Opened opened = OpenWithMaxUnitID(0xFFFFFFFDu);
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The ll suffix makes the expected value a signed 64-bit number, so it stays positive and
    // distinct from the -1 that reports failure.
    EXPECT_EQ(document.NewUnitID(), 0xFFFFFFFEll);
    EXPECT_EQ(document.NewUnitID(), -1);
    EXPECT_EQ(document.NewUnitID(), -1);
    // After the failures the maximum rests at 0xFFFFFFFF; going on to 0 would hand out IDs that
    // are already in use.
    EXPECT_EQ(document.GetMaxUnitID(), 0xFFFFFFFFu);

    // A range that starts at the last usable ID has nothing to give, so even its first request
    // fails, and its counter stops at the same value.
    document.BeginIDRange(0xFFFFFFFEu);
    EXPECT_EQ(document.NewUnitID(), -1);
    EXPECT_EQ(document.NewUnitID(), -1);
    EXPECT_EQ(document.GetIDRangeCounter(), 0xFFFFFFFFu);
}

// ---- CalcMaxUsedID ----------------------------------------------------------------

// Each case puts the highest ID, 900, in one place only; everything else stays
// below 100.
TEST(CDocumentIDs, CalcMaxUsedIDWalksEveryObject) {
    // This record gives the page ID 1, so a walk that misses the 900 returns a small number, such
    // as 4 in the page block row.
    const std::string pageRecord = "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>";
    const std::string plainPage = Page("<ofd:Content><ofd:Layer ID=\"2\"/></ofd:Content>");
    // Rows place their content in Document.xml through the three strings and add further files
    // through parts, with paths from the package root.
    struct Case {
        const char* name;
        std::string commonData;  // extra CommonData content
        std::string pages;       // Pages content
        std::string rest;        // further Document.xml children
        std::vector<test::PartText> parts;
    };
    // Nothing is loaded before the call, so the walk has to follow the references itself: page and
    // template locations, page and public resources, annotation lists with their page files, and
    // attachments. The colour space row holds a mere reference: no object there has ID 900, yet
    // the number counts, so that a new object cannot take it.
    const std::vector<Case> kCases = {
        {"page block two levels down", "", pageRecord, "",
         {{"Doc_0/Pages/Page_0/Content.xml",
           Page("<ofd:Content><ofd:Layer ID=\"2\"><ofd:PageBlock ID=\"3\"><ofd:PageBlock ID=\"4\">"
                "<ofd:PathObject ID=\"900\" Boundary=\"0 0 1 1\"/></ofd:PageBlock></ofd:PageBlock>"
                "</ofd:Layer></ofd:Content>")}}},
        {"clip object", "", pageRecord, "",
         {{"Doc_0/Pages/Page_0/Content.xml",
           Page("<ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"0 0 1 1\">"
                "<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path ID=\"900\" Boundary=\"0 0 1 1\"/>"
                "</ofd:Area></ofd:Clip></ofd:Clips></ofd:PathObject></ofd:Layer></ofd:Content>")}}},
        {"pattern cell", "", pageRecord, "",
         {{"Doc_0/Pages/Page_0/Content.xml",
           Page("<ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\" Boundary=\"0 0 1 1\">"
                "<ofd:FillColor><ofd:Pattern><ofd:CellContent><ofd:TextObject ID=\"900\" "
                "Font=\"1\" Boundary=\"0 0 1 1\"/></ofd:CellContent></ofd:Pattern></ofd:FillColor>"
                "</ofd:PathObject></ofd:Layer></ofd:Content>")}}},
        {"page resource", "", pageRecord, "",
         {{"Doc_0/Pages/Page_0/Content.xml",
           Page("<ofd:PageRes>Res.xml</ofd:PageRes><ofd:Content/>")},
          {"Doc_0/Pages/Page_0/Res.xml",
           "<ofd:Res " + kNs + "><ofd:Fonts><ofd:Font ID=\"900\" FontName=\"A\"/></ofd:Fonts>"
                               "</ofd:Res>"}}},
        {"page ID", "", "<ofd:Page ID=\"900\" BaseLoc=\"Pages/Page_0/Content.xml\"/>", "",
         {{"Doc_0/Pages/Page_0/Content.xml", plainPage}}},
        {"annotation appearance", "", pageRecord,
         "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>",
         {{"Doc_0/Pages/Page_0/Content.xml", plainPage},
          {"Doc_0/Annots/Annotations.xml",
           "<ofd:Annotations " + kNs + "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml"
                                       "</ofd:FileLoc></ofd:Page></ofd:Annotations>"},
          {"Doc_0/Annots/Page_0/Annotation.xml",
           "<ofd:PageAnnot " + kNs + "><ofd:Annot ID=\"5\" Type=\"Stamp\"><ofd:Appearance ID=\"6\" "
                                     "Boundary=\"0 0 1 1\"><ofd:PathObject ID=\"900\" "
                                     "Boundary=\"0 0 1 1\"/></ofd:Appearance></ofd:Annot>"
                                     "</ofd:PageAnnot>"}}},
        {"document resource composite content", "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
         pageRecord, "",
         {{"Doc_0/Pages/Page_0/Content.xml", plainPage},
          {"Doc_0/PublicRes.xml",
           "<ofd:Res " + kNs + "><ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"7\">"
                               "<ofd:Content><ofd:ImageObject ID=\"900\" ResourceID=\"1\" "
                               "Boundary=\"0 0 1 1\"/></ofd:Content></ofd:CompositeGraphicUnit>"
                               "</ofd:CompositeGraphicUnits></ofd:Res>"}}},
        {"attachment", "", pageRecord, "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>",
         {{"Doc_0/Pages/Page_0/Content.xml", plainPage},
          {"Doc_0/Attachs/Attachments.xml",
           "<ofd:Attachments " + kNs + "><ofd:Attachment ID=\"900\" Name=\"a\">"
                                       "<ofd:FileLoc>a.txt</ofd:FileLoc></ofd:Attachment>"
                                       "</ofd:Attachments>"}}},
        {"default colour space", "<ofd:DefaultCS>900</ofd:DefaultCS>", pageRecord, "",
         {{"Doc_0/Pages/Page_0/Content.xml", plainPage}}},
        {"template page content",
         "<ofd:TemplatePage ID=\"8\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>", pageRecord, "",
         {{"Doc_0/Pages/Page_0/Content.xml", plainPage},
          {"Doc_0/Tpls/Tpl_0/Content.xml",
           Page("<ofd:Content><ofd:Layer ID=\"900\"/></ofd:Content>")}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<test::PartText> parts = c.parts;
        // The stored maximum is 5000 in every row, so an answer taken from MaxUnitID instead of
        // the content would fail.
        parts.insert(parts.begin(),
                     {"Doc_0/Document.xml",
                      test::DocumentXml("<ofd:MaxUnitID>5000</ofd:MaxUnitID>" + c.commonData,
                                        c.pages, c.rest)});
        Opened opened = OpenParts(parts);
        ASSERT_NE(opened.document, nullptr);
        EXPECT_EQ(opened.document->CalcMaxUsedID(), 900u);
        EXPECT_FALSE(opened.document->IsModified());  // looking changes nothing
    }
}

TEST(CDocumentIDs, CalcMaxUsedIDOfAnEmptyDocumentIsZero) {
    Opened opened = OpenWithMaxUnitID(10);
    ASSERT_NE(opened.document, nullptr);
    // The stored maximum of 10 is not an ID in use, so without pages or resources the result is 0.
    EXPECT_EQ(opened.document->CalcMaxUsedID(), 0u);
    // A page made in memory counts with its ID.
    ASSERT_NE(opened.document->InsertPage(-1), nullptr);
    // The inserted page got 11, one above the stored maximum of 10.
    EXPECT_EQ(opened.document->CalcMaxUsedID(), 11u);
}

}  // namespace
}  // namespace XK
