/*
 * Exercises reading, editing and writing of a document's DocInfo and how an edit is reported
 * upwards. Tests that look at marks build a package in memory, open it and follow parser, document
 * and info, because a real edit must show in the info's changed bits and in the marks of the
 * objects above it. The others use a CDocInfo standing alone, fed from parsed XML or through its
 * setters. In both groups writing counts as part of the behaviour, since it fixes a missing
 * identifier, the child order and, depending on the stage, the cover file.
 */
#include "ofd/document/CDocInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/XmlLayer.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// The leading space lets this follow an element name directly, as in "<ofd:DocInfo" + kNs.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// A package whose one DocBody carries the given DocInfo children.
std::string PackageWithDocInfo(const std::string& docInfoChildren) {
    const std::string ofd = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD") +
                            kNs + " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo>" +
                            docInfoChildren +
                            "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>"
                            "</ofd:DocBody></ofd:OFD>";
    return test::MakePackage({{"OFD.xml", ofd},
                              {"Doc_0/Document.xml",
                               test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID>", "")}});
}

// The test deletes neither raw pointer. Releasing parser is the sole clean-up, so keep the struct
// alive as long as document or info is in use.
struct Opened {
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
    CDocInfo* info = nullptr;
};

// A step runs if the one before gave a non-null result. Failure anywhere therefore leaves info
// null, and one assertion on info covers the whole chain.
Opened OpenWithDocInfo(const std::string& docInfoChildren) {
    Opened opened;
    opened.parser = test::OpenPackage(PackageWithDocInfo(docInfoChildren));
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    if (opened.document) opened.info = opened.document->GetDocInfo(false);
    return opened;
}

// Dereferences document and parser unchecked, so call it after info was asserted non-null. False
// proves that all four marks are clear, while true proves just one of them, which is why the first
// test also checks them one by one.
bool AnyMark(const Opened& opened) {
    return opened.document->IsModified() || opened.document->IsDocBodyModified() ||
           opened.parser->IsModified() || opened.parser->GetEntryChangeMask() != 0;
}

XmlDocumentPtr ParseText(const std::string& text) {
    return XmlDocumentPtr(XmlParseMemory(text.data(), text.size()));
}

// The unchanged value has to be set first: once "Other" is stored, the bits and marks are no
// longer zero and the first half could prove nothing.
TEST(CDocInfo, SettingFieldToOwnValueChangesNothing) {
    Opened opened = OpenWithDocInfo("<ofd:Title>Report</ofd:Title>");
    ASSERT_NE(opened.info, nullptr);
    opened.info->SetTitle(L"Report");
    EXPECT_EQ(opened.info->GetChangedBits(), 0u);
    EXPECT_FALSE(AnyMark(opened));

    opened.info->SetTitle(L"Other");
    // Equality, not a mask test, so a setter that also raised another field's bit would fail here.
    EXPECT_EQ(opened.info->GetChangedBits(), uint32_t{kDocInfoChangedTitle});
    EXPECT_TRUE(opened.document->IsModified());
    EXPECT_TRUE(opened.document->IsDocBodyModified());
    EXPECT_TRUE(opened.parser->IsModified());
    // Looks at bit 0 alone; other bits in the entry mask are tolerated.
    EXPECT_EQ(opened.parser->GetEntryChangeMask() & 0x1, 0x1u);
    EXPECT_EQ(opened.info->GetTitle(), L"Other");
}

// The return value is the index at which the keyword landed. The list grows as [a], [a b], [c a
// b], [c a b d], so index 99 on three entries gives 3.
TEST(CDocInfo, InsertKeywordIndexes) {
    CDocInfo info;
    EXPECT_EQ(info.InsertKeyword(L"a", -1), 0);
    EXPECT_EQ(info.InsertKeyword(L"b", 1), 1);   // the count: appended
    EXPECT_EQ(info.InsertKeyword(L"c", 0), 0);   // first
    EXPECT_EQ(info.InsertKeyword(L"d", 99), 3);  // past the end: appended
    std::vector<std::wstring> keywords;
    std::wstring keyword;
    // The loop has no count to stop at: it relies on GetKeyword returning false at index 4, one
    // past the last entry.
    for (int i = 0; info.GetKeyword(i, keyword); ++i) keywords.push_back(keyword);
    EXPECT_EQ(keywords, (std::vector<std::wstring>{L"c", L"a", L"b", L"d"}));
    EXPECT_FALSE(info.GetKeyword(-1, keyword));
    // Four insertions leave a single bit, and it is recorded although this info belongs to no
    // document.
    EXPECT_EQ(info.GetChangedBits(), uint32_t{kDocInfoChangedKeywords});
}

TEST(CDocInfo, SetCustomDataOutOfRangeOrSameDoesNothing) {
    Opened opened = OpenWithDocInfo("<ofd:CustomDatas><ofd:CustomData Name=\"k\">v</ofd:CustomData>"
                                    "</ofd:CustomDatas>");
    ASSERT_NE(opened.info, nullptr);
    ASSERT_EQ(opened.info->GetCustomDataCount(), 1);
    // Unlike InsertKeyword, an index equal to the count does not append: the list keeps its one
    // entry.
    opened.info->SetCustomData(L"new", L"x", 1);  // index == count
    opened.info->SetCustomData(L"k", L"v", 0);    // nothing differs
    opened.info->RemoveAllKeywords();             // already empty
    EXPECT_EQ(opened.info->GetCustomDataCount(), 1);
    EXPECT_EQ(opened.info->GetChangedBits(), 0u);
    EXPECT_FALSE(AnyMark(opened));

    // Same index and name with a new value, which shows that a difference in the value alone is
    // enough to count as an edit.
    opened.info->SetCustomData(L"k", L"w", 0);
    std::wstring name, value;
    ASSERT_TRUE(opened.info->GetCustomData(0, name, value));
    EXPECT_EQ(value, L"w");
    EXPECT_EQ(opened.info->GetChangedBits(), uint32_t{kDocInfoChangedCustomDatas});
    EXPECT_TRUE(opened.document->IsDocBodyModified());
}

TEST(CDocInfo, MissingDocIdBecomesOneGuidAtFirstWrite) {
    Opened opened = OpenWithDocInfo("<ofd:Title>t</ofd:Title>");
    ASSERT_NE(opened.info, nullptr);
    EXPECT_TRUE(opened.info->GetDocID().empty());
    // The identifier is made during this call, so it must come before the GetDocID below. Reading
    // the field earlier yields an empty string and does not create one.
    const std::string first = opened.info->ToXmlString({});
    const std::wstring id = opened.info->GetDocID();
    ASSERT_EQ(id.size(), 32u);
    // The form is 32 lower-case hexadecimal digits without dashes or braces.
    for (wchar_t c : id) EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'));
    // Equal text from a second write shows that the identifier was stored, not made anew for that
    // output.
    EXPECT_EQ(opened.info->ToXmlString({}), first);
    EXPECT_NE(first.find("<ofd:DocID>" + std::string(id.begin(), id.end()) + "</ofd:DocID>"),
              std::string::npos);
    // The identifier is not an edit.
    EXPECT_EQ(opened.info->GetChangedBits(), 0u);
}

TEST(CDocInfo, ForeignKeywordSkippedAndNamelessCustomDataKept) {
    const std::string xml = std::string("<ofd:DocInfo") + kNs +
                            "><ofd:DocID>x</ofd:DocID><ofd:Keywords><ofd:Keyword>one</ofd:Keyword>"
                            "<ofd:Other>two</ofd:Other></ofd:Keywords><ofd:CustomDatas>"
                            "<ofd:CustomData>v</ofd:CustomData></ofd:CustomDatas></ofd:DocInfo>";
    XmlDocumentPtr document = ParseText(xml);
    CDocInfo info;
    ASSERT_TRUE(info.ParseNode(XmlGetRootElement(document.get())));
    EXPECT_EQ(info.GetKeywordCount(), 1);
    // Starting from "unset" makes the empty name below meaningful: GetCustomData must have
    // overwritten it.
    std::wstring name = L"unset", value;
    ASSERT_TRUE(info.GetCustomData(0, name, value));
    EXPECT_EQ(name, L"");
    EXPECT_EQ(value, L"v");
    const std::string written = info.ToXmlString({});
    // An entry read without a Name attribute comes back with an empty one, so its value survives a
    // round trip.
    EXPECT_NE(written.find("<ofd:CustomData Name=\"\">v</ofd:CustomData>"), std::string::npos);
    EXPECT_EQ(written.find("two"), std::string::npos);
}

// The input holds eight children in scrambled order. Seven come out, in a fixed order independent
// of the input, because the empty Author is dropped.
TEST(CDocInfo, ChildrenWrittenInOrderEmptyOnesLeftOut) {
    const std::string xml =
        std::string("<ofd:DocInfo") + kNs +
        "><ofd:CustomDatas><ofd:CustomData Name=\"n\">v</ofd:CustomData></ofd:CustomDatas>"
        "<ofd:Creator>c</ofd:Creator><ofd:Keywords><ofd:Keyword>k</ofd:Keyword></ofd:Keywords>"
        "<ofd:Cover>Doc_0/cover.png</ofd:Cover><ofd:CreatorVersion>1</ofd:CreatorVersion>"
        "<ofd:Title>t</ofd:Title><ofd:Author></ofd:Author><ofd:DocID>id</ofd:DocID></ofd:DocInfo>";
    XmlDocumentPtr document = ParseText(xml);
    CDocInfo info;
    ASSERT_TRUE(info.ParseNode(XmlGetRootElement(document.get())));
    XmlNodePtr node = info.CreateNode({});
    ASSERT_NE(node, nullptr);
    std::vector<std::string> names;
    XmlChildIteratorPtr children(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get()))
        names.push_back(XmlGetNodeName(child));
    // The node from CreateNode is released here by the caller. The names were copied into strings
    // before, so comparing them afterwards is fine.
    XmlFreeNode(node);
    EXPECT_EQ(names, (std::vector<std::string>{"DocID", "Title", "Cover", "Keywords", "Creator",
                                               "CreatorVersion", "CustomDatas"}));
}

TEST(CDocInfo, ReadNodeResetsMarksAndKeepsCover) {
    Opened opened = OpenWithDocInfo("<ofd:DocID>old</ofd:DocID><ofd:Title>t</ofd:Title>"
                                    "<ofd:Cover>c.png</ofd:Cover>"
                                    "<ofd:Keywords><ofd:Keyword>k</ofd:Keyword></ofd:Keywords>");
    ASSERT_NE(opened.info, nullptr);
    // A root with another name is refused before anything is altered, hence no mark.
    EXPECT_FALSE(opened.info->FromXmlString("<Other/>"));
    EXPECT_FALSE(AnyMark(opened));

    // Reading replaces the content instead of merging it: Title and Keywords, absent from the new
    // text, end up empty. Cover is the exception and keeps its old value.
    ASSERT_TRUE(opened.info->FromXmlString("<DocInfo><Author>a</Author></DocInfo>"));
    EXPECT_EQ(opened.info->GetTitle(), L"");
    EXPECT_EQ(opened.info->GetAuthor(), L"a");
    EXPECT_EQ(opened.info->GetKeywordCount(), 0);
    EXPECT_EQ(opened.info->GetCover(), L"c.png");
    // The text has no DocID, so "old" gives way to a new 32-digit identifier; a DocID in the text,
    // as further down, is taken as it is.
    EXPECT_EQ(opened.info->GetDocID().size(), 32u);
    // Every bit is raised although the text carried just an Author, since absent fields were reset
    // too.
    EXPECT_EQ(opened.info->GetChangedBits(), uint32_t{kDocInfoChangedAll});
    EXPECT_TRUE(opened.document->IsDocBodyModified());

    ASSERT_TRUE(opened.info->FromXmlString("<DocInfo><DocID>given</DocID></DocInfo>"));
    EXPECT_EQ(opened.info->GetDocID(), L"given");
}

TEST(CDocInfo, StagesDecideElementAndCoverFile) {
    struct Case {
        int stage;
        bool element;
        bool cover;
    };
    // Stage 1 yields both the element and the cover file, stage 2 the element alone, stage 3 the
    // file alone.
    const Case kCases[] = {{1, true, true}, {2, true, false}, {3, false, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stage);
        // A new info, output and context per stage keep one stage's result from leaking into the
        // next.
        CDocInfo info;
        const std::string image = "PNGDATA";
        info.SetCoverImage(L"Doc_0/Cover.png", CreateMemoryStreamCopy(image.data(), image.size()));
        CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
        std::unique_ptr<CSaveContext> context(CSaveContext::CreateForOutput(output.Get()));
        ASSERT_TRUE(context);
        context->SetStage(c.stage);
        XmlNodePtr node = info.WriteNode(context.get(), {});
        EXPECT_EQ(node != nullptr, c.element);
        XmlFreeNode(node);
        // The archive is read back after Finish has succeeded, since the entry checks need a
        // completed package.
        ASSERT_TRUE(context->Finish());
        const std::string zip = test::StreamBytes(output.Get());
        EXPECT_EQ(test::HasEntry(zip, "Doc_0/Cover.png"), c.cover);
        if (c.cover) {
            EXPECT_EQ(test::ReadEntry(zip, "Doc_0/Cover.png"), image);
        }
        // The cover is the one entry WriteNode may add; the element itself is returned to the
        // caller and puts nothing in the archive.
        EXPECT_EQ(test::EntryNames(zip).size(), c.cover ? 1u : 0u);
    }
    CDocInfo info;
    // Without a context no element is made at all, whatever the info holds.
    EXPECT_EQ(info.WriteNode(nullptr, {}), nullptr);
}

}  // namespace
}  // namespace XK
