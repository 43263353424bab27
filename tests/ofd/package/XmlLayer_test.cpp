/*
 * Checks the XML layer end to end through its public functions: parsing from memory and streams,
 * tree building, lookups, text, attributes, namespaces, copying and saving. Most tests parse a
 * short literal or build a small tree, then read it back, and often save and parse it again, so a
 * fault on either side shows up. Documents and iterators are held by owning pointers, while nodes
 * are plain pointers that belong to their tree. A node that was never attached has to be freed by
 * the test itself. The expected values also fix the conventions callers rely on, such as which
 * outputs are cleared on failure and which are left alone.
 */
#include "ofd/package/XmlLayer.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "support/Locale.h"

namespace XK {
namespace {

// Several tests spell this URI out again inside their XML literals and expected output, so a
// change here has to be made there too.
constexpr const char* kOfdUri = "http://www.ofdspec.org/2016";

// The length is passed along, so the parser does not depend on a terminating zero. A refused input
// comes back as an empty pointer, which the tests compare with nullptr.
XmlDocumentPtr Parse(const std::string& text) {
    return XmlDocumentPtr(XmlParseMemory(text.data(), text.size()));
}

// The returned node belongs to the document and is valid only as long as the document lives, so it
// must not be freed or kept past it.
XmlNodePtr Root(const XmlDocumentPtr& doc) { return XmlGetRootElement(doc.get()); }

// Starts from an empty string because XmlSaveToString appends. A failed save is recorded by the
// EXPECT but does not stop the caller, which then works on whatever was written.
std::string Save(const XmlDocumentPtr& doc) {
    std::string out;
    EXPECT_TRUE(XmlSaveToString(doc.get(), out));
    return out;
}

// Counts matches that do not overlap, since each search resumes behind the last hit: "aa" is found
// once in "aaa". The searched text must not be empty, or the position would never move on.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A made-up stream for read and write failures and for watching reads.
class CTestStream final : public IFileStream {
public:
    // Positioned reads that start at failFrom or later fail. Only the start offset is compared, so
    // a read that begins before failFrom and reaches beyond it still succeeds.
    CTestStream(std::string data, FileSize failFrom) : m_data(std::move(data)), m_failFrom(failFrom) {}

    using IFileStream::ReadBlock;
    using IFileStream::WriteBlock;
    // End reached and position zero are reported from the start, so a reader that relied on the
    // sequential state would get nothing and its test would fail.
    bool IsEOF() override { return true; }
    FileSize GetPosition() override { return 0; }
    FileSize GetSize() override { return static_cast<FileSize>(m_data.size()); }
    size_t ReadBlock(void*, size_t) override { return 0; }  // sequential reads must not be used
    // The request is logged before it is checked, so refused reads appear in the log as well. A
    // read that runs past the end is shortened: with 10 bytes of data, 8 bytes asked at offset 6
    // deliver 4 and report 4.
    bool ReadBlock(void* buffer, FileSize offset, size_t size, size_t* bytesRead) override {
        reads.push_back({offset, size});
        if (!buffer || size == 0 || offset < 0 || offset >= GetSize() || offset >= m_failFrom) return false;
        size_t n = std::min(size, m_data.size() - static_cast<size_t>(offset));
        m_data.copy(static_cast<char*>(buffer), n, static_cast<size_t>(offset));
        if (bytesRead) *bytesRead = n;
        return true;
    }
    bool WriteBlock(const void*, FileSize, size_t) override { return false; }
    void* GetInnerStream() override { return nullptr; }

    // Offset and requested size of each positioned read, in call order. The size is what was asked
    // for, not what was delivered.
    std::vector<std::pair<FileSize, size_t>> reads;

private:
    // Being private, the destructor rules out stack objects and a plain delete from a test, so the
    // tests create the stream with new and hand it to CStreamRef::Adopt.
    ~CTestStream() override = default;
    std::string m_data;
    FileSize m_failFrom;
};

// ---- reading is closed to the outside ----

TEST(XmlLayerSecurity, ExternalEntitiesAndDtdsAreNeitherFetchedNorExpanded) {
    // The random part makes the marker unique, so finding it in a result can only mean that the
    // file's content was pulled in.
    const std::string marker = "kr-secret-" + NewGuidString();
    auto secret = std::filesystem::temp_directory_path() / ("kr_xml_" + NewGuidString() + ".txt");
    { std::ofstream(secret) << marker; }
    // The file has been written and closed by now, because the stream that wrote it was a
    // temporary in its own block. A parser that did follow the URL would find the full marker.
    const std::string url = "file://" + secret.string();
    struct Case {
        std::string xml;
        bool parses;
    };
    // Covers a general entity in text, a parameter entity, an external DTD by file and by network
    // address, and an entity in an attribute value. Where parses is true the document is accepted,
    // but with the reference left unresolved.
    const Case kCases[] = {
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", true},
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]><r>a&x;b</r>", true},
        {"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><r>a</r>", true},
        {"<!DOCTYPE r SYSTEM \"" + url + "\"><r>a</r>", true},
        {"<!DOCTYPE r SYSTEM \"http://example.invalid/x.dtd\"><r>a</r>", true},
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "\">]><r a=\"&x;\"/>", false},  // external entity in an attribute
    };
    // The content is looked for in two places, the text read from the root and the saved document,
    // because an entity could be expanded in the tree yet not show in one of them.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.xml);
        XmlDocumentPtr doc = Parse(c.xml);
        ASSERT_EQ(doc != nullptr, c.parses);
        if (!doc) continue;
        std::string text = WideToUtf8(XmlGetText(Root(doc)));
        EXPECT_EQ(text.find(marker), std::string::npos);
        // The first case points at the system's account file, whose usual entry for the superuser
        // starts with this text.
        EXPECT_EQ(text.find("root:"), std::string::npos);
        EXPECT_EQ(Save(doc).find(marker), std::string::npos);
    }
    std::filesystem::remove(secret);

    // The process-wide loader refuses whatever a future option might ask for.
    xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader(url.c_str(), nullptr, nullptr), nullptr);
}

// Builds a document whose entity l0 is "lol" and whose l1 to l9 each refer ten times to the one
// before. So l1 stands for 10 copies and l9 for 10^9 copies, about 3 GB of text from an input of
// well under a kilobyte. The caller supplies the element that refers to them.
std::string BillionLaughs(const std::string& use) {
    std::string xml = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        xml += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) xml += "&l" + std::to_string(i - 1) + ";";
        xml += "\">";
    }
    return xml + "]>" + use;
}

// 10^9 expansions in one entity, and a 10 kB entity used 10 000 times: neither
// may grow into gigabytes, whether at parse time or when the text is read.
TEST(XmlLayerSecurity, EntityAmplificationStaysBounded) {
    // The flat variant, with no nesting: 10 000 characters used 10 000 times make 10^8, while the
    // input is only about 40 kB, 10 000 for the entity and 3 bytes for each reference.
    std::string quadratic = "<!DOCTYPE r [<!ENTITY a \"" + std::string(10000, 'x') + "\">]>";
    std::string refs;
    for (int i = 0; i < 10000; ++i) refs += "&a;";
    const std::string kCases[] = {
        BillionLaughs("<r>&l9;</r>"),
        BillionLaughs("<r v=\"&l9;\"/>"),
        quadratic + "<r>" + refs + "</r>",
        quadratic + "<r v=\"" + refs + "\"/>",
    };
    // Two outcomes are accepted for each input: the parser refuses it, or it gives a tree in which
    // the references stay unexpanded. What must not happen is a tree whose text grows with the
    // expansion.
    for (const std::string& xml : kCases) {
        SCOPED_TRACE(xml.substr(0, 60));
        XmlDocumentPtr doc = Parse(xml);
        if (!doc) continue;  // refused by the parser's amplification limits
        std::wstring value;
        // The result is not checked because two of the inputs have no such attribute. The value is
        // then empty and adds nothing to the sum below.
        XmlGetAttribute(Root(doc), "v", value);
        // Input size is the yardstick: for the flat cases that allows about 40 kB, against 10^8
        // characters if the entity were expanded.
        EXPECT_LT(XmlGetText(Root(doc)).size() + value.size(), xml.size());
        // The dump may write markup and references out again, hence twice the input size, but that
        // is still far below any expanded form.
        EXPECT_LT(XmlNodeToString(Root(doc)).size(), 2 * xml.size());
    }
    // Stricter than the loop: for the nested entity in element text, a tree with unexpanded
    // references is not enough, and the parse itself has to fail.
    EXPECT_EQ(Parse(BillionLaughs("<r>&l9;</r>")), nullptr);
}

// libxml2 compares each attribute of an element with all before it, so an
// element of hundreds of thousands of attributes would take minutes: parts
// with more than a thousand on one element are refused before the parser
// sees it, in every way a part is read, while '=' in values, comments,
// CDATA, declarations and end tags counts for nothing.
TEST(XmlLayerSecurity, ElementsWithMoreThanAThousandAttributesAreRefused) {
    // Names run from a0 to a(n-1), so they are distinct and the element is well-formed. It also
    // means that an attribute a1000 exists only when at least 1001 were asked for, which the
    // message check below makes use of.
    auto element = [](int attributes, const std::string& value) {
        std::string xml = "<r";
        for (int i = 0; i < attributes; ++i) xml += " a" + std::to_string(i) + "=\"" + value + "\"";
        return xml + "/>";
    };
    const std::string many = std::string(5000, '=');
    // The pair 1000 and 1001 fixes the limit on both sides. The last input has 1999 attributes in
    // total but at most 1000 on one element, so a count that was not reset for each element would
    // refuse it.
    const struct {
        std::string xml;
        bool read;
    } cases[] = {
        {element(1000, "x"), true},
        {element(1001, "x"), false},
        {element(300000, "x"), false},
        {element(10, "a='b'=" + many), true},
        {"<r><!-- " + element(2000, "x") + " --><c/></r>", true},
        {"<r><![CDATA[" + element(2000, "x") + "]]></r>", true},
        {"<?pi " + many + "?><r/>", true},
        {"<r></r" + many + ">", false},  // not well-formed, whatever the count
        {"<r>" + element(999, "x") + element(1000, "y") + "</r>", true},
    };
    for (const auto& c : cases) {
        // The trace shows only the first 60 characters and the size, because the largest input is
        // several megabytes long.
        SCOPED_TRACE(c.xml.substr(0, 60) + " (" + std::to_string(c.xml.size()) + " bytes)");
        EXPECT_EQ(Parse(c.xml) != nullptr, c.read);
        CStreamRef stream = CreateMemoryStreamCopy(c.xml.data(), c.xml.size());
        XmlParseReport report;
        XmlDocumentPtr doc(XmlParseStream(stream.Get(), report));
        EXPECT_EQ(doc != nullptr, c.read) << report.error;
        // The message is checked only where the attribute limit is the reason for the refusal. The
        // input with the overlong end tag fails because it is malformed and has no a1000, so its
        // error text is left open.
        if (!c.read && c.xml.find(" a1000=") != std::string::npos) {
            EXPECT_EQ(report.error, "an element has more than 1000 attributes");
        }
        // None of the inputs has elements named l or i, so the sink has nothing to do and the
        // listing parse must accept and refuse just like the plain one. The null last argument
        // shows that the streamed flag is optional.
        CStreamRef listed = CreateMemoryStreamCopy(c.xml.data(), c.xml.size());
        XmlDocumentPtr list(XmlParseStreamListing(
            listed.Get(), "l", "i", [](size_t, const std::vector<XmlItemAttribute>&) {}, nullptr));
        EXPECT_EQ(list != nullptr, c.read);
    }
}

TEST(XmlLayerParse, MalformedInputGivesNoHandle) {
    // Nothing at all, a missing end tag, a wrong end tag, text without a root, a repeated
    // attribute, and a declaration without a root. Each gives null rather than a partly built
    // document.
    const std::string kCases[] = {"", "<r>", "<r></s>", "text", "<r a='1' a='2'/>", "<?xml version=\"1.0\"?>"};
    for (const std::string& xml : kCases) {
        SCOPED_TRACE(xml);
        EXPECT_EQ(Parse(xml), nullptr);
    }
    // A null buffer is refused even though the size claims five bytes.
    EXPECT_EQ(XmlParseMemory(nullptr, 5), nullptr);
}

// ---- names and lookups ----

TEST(XmlLayerNames, LocalNamesOfParsedAndBuiltElements) {
    XmlDocumentPtr doc = Parse("<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Area/></ofd:Page>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(XmlGetNodeName(Root(doc)), "Page");
    EXPECT_EQ(XmlGetNodePrefix(Root(doc)), "ofd");
    EXPECT_EQ(XmlGetNodeName(XmlGetChildAt(Root(doc), 0)), "Area");

    // There is no namespace in scope here, so the name itself has to be split at the colon:
    // "ofd:Area" still reads back as "Area".
    XmlNodePtr area = XmlNewElement("ofd:Area");
    EXPECT_EQ(XmlGetNodeName(area), "Area");
    EXPECT_EQ(XmlGetNodePrefix(area), "");  // a name prefix without namespace object
    // The element was never attached to a document, so nothing else would free it.
    XmlFreeNode(area);

    XmlDocumentPtr undeclared = Parse("<ofd:Page/>");  // a namespace error, not a syntax error
    ASSERT_TRUE(undeclared);
    EXPECT_EQ(XmlGetNodeName(Root(undeclared)), "Page");

    // An empty prefix means no prefix, so the name must not come out with a leading colon.
    XmlNodePtr plain = XmlNewPrefixedElement("", "Plain");
    EXPECT_EQ(XmlGetNodeName(plain), "Plain");
    XmlFreeNode(plain);
}

TEST(XmlLayerNames, InvalidNamesAreRefused) {
    // Besides plain syntax errors the list has a name with two colons, which is no qualified name,
    // and one with the prefix xmlns, which is reserved for declarations.
    const char* kBad[] = {"", "a b", "1a", "<x>", "a:b:c", "xmlns:p"};
    for (const char* name : kBad) {
        SCOPED_TRACE(name);
        EXPECT_EQ(XmlNewElement(name), nullptr);
    }
    // Prefix and local name are checked separately. The next line shows that the local part may
    // not bring a colon of its own, since "ofd" and "a:b" would join into a name with two.
    EXPECT_EQ(XmlNewPrefixedElement("o d", "A"), nullptr);
    EXPECT_EQ(XmlNewPrefixedElement("ofd", "a:b"), nullptr);
    EXPECT_EQ(XmlNewDocument("ofd", ""), nullptr);
}

TEST(XmlLayerTree, FindChildCountsMatchesOnly) {
    // Six children: two prefixed TextObject elements, a PathObject, a text, a TextObject without
    // prefix and a TextObjectX. By local name the first, fourth and fifth match. The last one
    // guards against matching only the start of a name.
    XmlDocumentPtr doc = Parse(
        "<ofd:Layer xmlns:ofd=\"u\"><ofd:TextObject ID=\"1\"/><ofd:PathObject/>text<ofd:TextObject ID=\"2\"/>"
        "<TextObject ID=\"3\"/><ofd:TextObjectX/></ofd:Layer>");
    ASSERT_TRUE(doc);
    XmlNodePtr layer = Root(doc);
    EXPECT_EQ(XmlCountChildrenNamed(layer, "TextObject"), 3);
    int32_t id = 0;
    // The index counts matches, not children: match 2 is the fifth child, the one with ID 3.
    EXPECT_TRUE(XmlGetAttributeInt(XmlFindChild(layer, "TextObject", 2), "ID", id));
    EXPECT_EQ(id, 3);
    EXPECT_TRUE(XmlGetAttributeInt(XmlFindFirstChild(layer, "TextObject"), "ID", id));
    EXPECT_EQ(id, 1);
    // Three matches have indexes 0 to 2, so 3 is the first one out of range. Negative indexes give
    // null as well.
    EXPECT_EQ(XmlFindChild(layer, "TextObject", 3), nullptr);
    EXPECT_EQ(XmlFindChild(layer, "TextObject", -1), nullptr);
    EXPECT_EQ(XmlFindFirstChild(layer, "text"), nullptr);  // text nodes are no children by name
    EXPECT_EQ(XmlGetChildCount(layer), 6);                  // every node type counts here
    EXPECT_EQ(XmlGetNodeType(XmlGetChildAt(layer, 2)), kXmlTextNode);
    EXPECT_EQ(XmlGetChildAt(layer, 6), nullptr);
    EXPECT_EQ(XmlGetChildAt(layer, -1), nullptr);
}

TEST(XmlLayerTree, ChildElementsWalkElementsInOrderWithOrWithoutName) {
    // Like the tree of the previous test, but with a comment added, so the walk has both a text
    // and a comment to step over.
    XmlDocumentPtr doc = Parse(
        "<ofd:Layer xmlns:ofd=\"u\"><ofd:TextObject ID=\"1\"/><ofd:PathObject/>text<ofd:TextObject ID=\"2\"/>"
        "<!--c--><TextObject ID=\"3\"/><ofd:TextObjectX/></ofd:Layer>");
    ASSERT_TRUE(doc);
    std::vector<std::string> all;
    for (XmlNodePtr child : XmlChildElements(Root(doc))) all.push_back(XmlGetNodeName(child));
    EXPECT_EQ(all, (std::vector<std::string>{"TextObject", "PathObject", "TextObject", "TextObject",
                                             "TextObjectX"}));
    std::vector<int32_t> ids;
    for (XmlNodePtr child : XmlChildElements(Root(doc), "TextObject")) {
        int32_t id = 0;
        XmlGetAttributeInt(child, "ID", id);
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    std::vector<std::string> visited;
    ForEachChildElement(Root(doc), [&](XmlNodePtr, const std::string& name) { visited.push_back(name); });
    EXPECT_EQ(visited, all);
    // A null parent gives an empty range, so callers can loop over the result of a failed lookup
    // without testing it first.
    EXPECT_EQ(XmlChildElements(nullptr).begin(), XmlChildElements(nullptr).end());
    EXPECT_EQ(XmlNextSiblingElement(nullptr), nullptr);
    XmlDocumentPtr empty = Parse("<r>only text</r>");
    // The root does have a child here, but it is a text, and the element walk must pass over it
    // and find nothing.
    EXPECT_EQ(XmlFirstChildElement(Root(empty)), nullptr);
}

TEST(XmlLayerTree, AppendTextElementPrefixesAndSkipsEmptyText) {
    XmlDocumentPtr doc(XmlNewDocument("ofd", "Root"));
    // The prefix is declared on the root before children are added, so the elements below can be
    // written with it and without declarations of their own.
    ASSERT_TRUE(XmlAddNamespace(doc.get(), "ofd", kOfdUri));
    XmlNodePtr root = Root(doc);
    XmlNodePtr a = XmlAppendTextElement(root, "ofd", "A", L"\u7532 1");
    ASSERT_TRUE(a);
    EXPECT_EQ(XmlGetText(a), L"\u7532 1");
    // With the text left out no empty text node is made. That is why the child count is 0 and the
    // element is saved as the short form <B/>.
    XmlNodePtr b = XmlAppendTextElement(root, "", "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(XmlGetChildCount(b), 0);
    // When the parent is null or the name is not valid, the call returns null. The saved text
    // below is taken after both failed calls.
    EXPECT_EQ(XmlAppendTextElement(nullptr, "ofd", "C", L"x"), nullptr);
    EXPECT_EQ(XmlAppendTextElement(root, "ofd", "not a name", L"x"), nullptr);
    const std::string saved = Save(doc);
    EXPECT_NE(saved.find("<ofd:A>\xe7\x94\xb2 1</ofd:A>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<B/>"), std::string::npos) << saved;
}

// The page head scan: the first child of the root with the name, whatever
// its prefix, from a head that may be cut anywhere.
TEST(XmlLayerHead, ReadHeadChildFindsTheElementOrSaysWhyNot) {
    const std::string area = "<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>";
    const std::string page = "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">";
    const std::string content = "<ofd:Content><ofd:Layer ID=\"2\"><ofd:PathObject ID=\"3\"/></ofd:Layer></ofd:Content>";
    // The cuts below are measured on these strings. Dropping 30 characters removes the 11 of the
    // Page end tag, the 14 of the Content end tag and the last 5 of the Layer end tag, so the Area
    // before it is untouched. The first 30 characters of area are its two start tags, 10 and 17
    // long, and the "0 0" behind them.
    const std::string whole = page + area + content + "</ofd:Page>";
    struct Case {
        const char* what;
        std::string head;
        XmlHeadChild want;
    };
    // The four answers: kFound when the element is complete, kIncomplete when it starts but does
    // not end properly, kAbsent when Content or the end of the root comes first, and kCutOff when
    // the head stops before any of that. Broken XML counts like a cut at that point, so the same
    // error gives kAbsent behind the start of Content but kCutOff before it.
    const Case cases[] = {
        {"whole part", whole, XmlHeadChild::kFound},
        {"cut inside Content", whole.substr(0, whole.size() - 30), XmlHeadChild::kFound},
        {"other prefix", "<p:Page xmlns:p=\"u\"><p:Area><p:PhysicalBox>0 0 210 297</p:PhysicalBox></p:Area>",
         XmlHeadChild::kFound},
        {"no prefix", "<Page><Area><PhysicalBox>0 0 210 297</PhysicalBox></Area><Content>",
         XmlHeadChild::kFound},
        {"empty Area", page + "<ofd:Area/>", XmlHeadChild::kFound},
        {"Area inside a clip", page + content + area + "</ofd:Page>", XmlHeadChild::kAbsent},
        {"no Area", page + content + "</ofd:Page>", XmlHeadChild::kAbsent},
        {"Area deeper down", page + "<ofd:Template>" + area + "</ofd:Template></ofd:Page>",
         XmlHeadChild::kAbsent},
        {"cut before Area", page + "<ofd:Template TemplateID=\"1\"/><ofd:PageR", XmlHeadChild::kCutOff},
        {"cut inside Area", page + area.substr(0, 30), XmlHeadChild::kIncomplete},
        {"cut before the end tag", page + area.substr(0, area.size() - 4), XmlHeadChild::kIncomplete},
        {"broken Area", page + "<ofd:Area><ofd:PhysicalBox>0 0</ofd:Box></ofd:Area>" + content,
         XmlHeadChild::kIncomplete},
        {"broken before Content", page + "<ofd:Content><ofd:Layer></ofd:Content>", XmlHeadChild::kAbsent},
        {"broken before anything", page + "<ofd:Template></ofd:X>", XmlHeadChild::kCutOff},
        {"broken after a long Area",
         page + "<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>" + std::string(2000, ' ') +
             "<ofd:ApplicationBox>0 0</ofd:Box></ofd:Area>",
         XmlHeadChild::kIncomplete},
        {"not XML", "PK\x03\x04 binary", XmlHeadChild::kCutOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocumentPtr element;
        // Content is the name that ends the search: once it has started, an Area behind it is no
        // longer looked for, even if it is a direct child of the root.
        EXPECT_EQ(XmlReadHeadChild(c.head.data(), c.head.size(), "Area", "Content", element), c.want);
        EXPECT_EQ(element != nullptr, c.want == XmlHeadChild::kFound);
        // Leaves out the empty Area, which is found but has no box to read.
        if (c.want != XmlHeadChild::kFound || c.head.find("Box>") == std::string::npos) continue;
        // The root of the small document is the found element itself, so the box is its direct
        // child.
        XmlNodePtr box = XmlFindFirstChild(Root(element), "PhysicalBox");
        EXPECT_EQ(XmlGetText(box), L"0 0 210 297");
        // The copy stands alone: it saves and parses again.
        XmlDocumentPtr again = Parse(Save(element));
        EXPECT_TRUE(again);
    }
}

TEST(XmlLayerParse, BlankTextBetweenElementsIsDropped) {
    // The line breaks, spaces and tab around <c/> would otherwise be text nodes and make three
    // children instead of one.
    XmlDocumentPtr doc = Parse("<r>\n   <c/>\n\t </r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(XmlGetChildCount(Root(doc)), 1);
    EXPECT_EQ(XmlGetNodeType(XmlGetChildAt(Root(doc), 0)), kXmlElementNode);
    // Here the text has a letter in it, so it is kept and counts beside the element.
    XmlDocumentPtr kept = Parse("<r> a <c/></r>");  // text with content stays
    EXPECT_EQ(XmlGetChildCount(Root(kept)), 2);
}

TEST(XmlLayerTree, NodeTypes) {
    // The text and the CDATA section are neighbours but stay two nodes of different type. The "<"
    // needs no escaping inside CDATA and comes back as it stands.
    XmlDocumentPtr doc = Parse("<r><e/>t<![CDATA[c<]]><!--x--><?pi d?></r>");
    ASSERT_TRUE(doc);
    const int kWant[] = {kXmlElementNode, kXmlTextNode, kXmlCDataNode, kXmlOtherNode, kXmlOtherNode};
    ASSERT_EQ(XmlGetChildCount(Root(doc)), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(XmlGetNodeType(XmlGetChildAt(Root(doc), i)), kWant[i]) << i;
    EXPECT_EQ(XmlGetText(Root(doc)), L"tc<");  // comments and PIs are not text
}

TEST(XmlLayerTree, IteratorEndsWithNullThenStartsOver) {
    XmlDocumentPtr doc = Parse("<r><a/><b/></r>");
    XmlChildIteratorPtr it(XmlNewChildIterator(Root(doc)));
    ASSERT_TRUE(it);
    // The null after the last child also rewinds the iterator, so the second round must give the
    // same sequence. A caller that goes on after null would therefore loop over the children
    // again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(XmlGetNodeName(XmlChildIteratorNext(it.get())), "a");
        EXPECT_EQ(XmlGetNodeName(XmlChildIteratorNext(it.get())), "b");
        EXPECT_EQ(XmlChildIteratorNext(it.get()), nullptr);
    }
    XmlDocumentPtr empty = Parse("<r/>");
    XmlChildIteratorPtr none(XmlNewChildIterator(Root(empty)));
    // With no children, the rewound iterator has nothing to give either, so each call returns
    // null.
    EXPECT_EQ(XmlChildIteratorNext(none.get()), nullptr);
    EXPECT_EQ(XmlChildIteratorNext(none.get()), nullptr);
}

TEST(XmlLayerTree, AppendRefusesAttachedChildrenAndCycles) {
    XmlNodePtr a = XmlNewElement("a");
    XmlNodePtr b = XmlNewElement("b");
    // On success the child itself is returned, which lets callers create, append and keep a node
    // in one expression.
    EXPECT_EQ(XmlAppendChild(a, b), b);
    EXPECT_EQ(XmlGetParent(b), a);
    XmlNodePtr c = XmlNewElement("c");
    // The result is b although nothing moved, so a non-null result does not prove that the child
    // is now under this parent. XmlGetParent tells.
    EXPECT_EQ(XmlAppendChild(c, b), b);  // already has a parent: unchanged
    EXPECT_EQ(XmlGetParent(b), a);
    EXPECT_EQ(XmlGetChildCount(c), 0);
    // Appending an ancestor, or a node to itself, would close a loop in the tree, and walking or
    // freeing it would never end.
    EXPECT_EQ(XmlAppendChild(b, a), nullptr);  // a is b's parent
    EXPECT_EQ(XmlAppendChild(a, a), nullptr);
    EXPECT_EQ(XmlAppendChild(nullptr, c), nullptr);
    EXPECT_FALSE(XmlFreeNode(b));  // attached: owned by a
    // Freeing a also frees b below it, so b must not be touched afterwards. The refused appends
    // left c on its own, and it is still the test's to free.
    EXPECT_TRUE(XmlFreeNode(a));
    EXPECT_TRUE(XmlFreeNode(c));
}

TEST(XmlLayerTree, RemoveChildAtAndRootHasNoParent) {
    XmlDocumentPtr doc = Parse("<r><a/>t<b/></r>");
    XmlNodePtr r = Root(doc);
    EXPECT_EQ(XmlGetParent(r), nullptr);  // the document node is never handed out
    // Index 1 is the text. Once it is gone <b/> moves from index 2 to 1, so the next call is out
    // of range and returns false.
    EXPECT_TRUE(XmlRemoveChildAt(r, 1));
    EXPECT_FALSE(XmlRemoveChildAt(r, 2));
    EXPECT_EQ(XmlGetChildCount(r), 2);
    EXPECT_EQ(XmlGetNodeName(XmlGetChildAt(r, 1)), "b");
    // This would put the root under its own child. The root already has its place in the document,
    // so it is returned unchanged like any attached node, not refused with null as in the test
    // above.
    EXPECT_EQ(XmlAppendChild(XmlGetChildAt(r, 0), r), r);  // the root keeps its place
    EXPECT_EQ(XmlGetParent(XmlGetChildAt(r, 0)), r);
}

// ---- texts ----

TEST(XmlLayerText, SetTextAppendsAndDropsCharactersXmlForbids) {
    XmlDocumentPtr doc(XmlNewDocument("ofd", "Title"));
    XmlNodePtr root = Root(doc);
    // The second call adds to the first text instead of replacing it, so the expected string is
    // both parts in a row.
    EXPECT_TRUE(XmlSetText(root, L"\u4E2D\u6587 <&>"));
    // The literal is split after \x01 because the following b is a hex digit and would be taken
    // into the escape. The zero is added as a single character, since a literal would end there.
    // U+0001, U+FFFF and the zero are not allowed in XML and are dropped, while the tab is allowed
    // and stays.
    EXPECT_TRUE(XmlSetText(root, std::wstring(L"a\x01" L"b\xFFFF") + L'\0' + L"c\t"));
    EXPECT_EQ(XmlGetChildCount(root), 1);  // adjacent texts merge
    const std::wstring want = L"\u4E2D\u6587 <&>abc\t";
    EXPECT_EQ(XmlGetText(root), want);
    XmlDocumentPtr back = Parse(Save(doc));
    ASSERT_TRUE(back);
    EXPECT_EQ(XmlGetText(Root(back)), want);
}

TEST(XmlLayerText, ChineseAttributeRoundTrips) {
    // Has Chinese characters, one character beyond U+FFFF, which takes two units where wchar_t is
    // 16 bits wide, and the quote, ampersand and angle brackets that need escaping in an
    // attribute.
    const std::wstring value = L"\u7B2C\u4E00\u9875 \U0001F600 \"q\" & <t>";
    XmlDocumentPtr doc(XmlNewDocument("ofd", "Page"));
    ASSERT_TRUE(XmlSetAttribute(Root(doc), "Name", value));
    std::string saved = Save(doc);
    // The first three characters appear as their nine UTF-8 bytes, not as numeric character
    // references.
    EXPECT_NE(saved.find("\xE7\xAC\xAC\xE4\xB8\x80\xE9\xA1\xB5"), std::string::npos);  // raw UTF-8
    XmlDocumentPtr back = Parse(saved);
    std::wstring got;
    ASSERT_TRUE(XmlGetAttribute(Root(back), "Name", got));
    EXPECT_EQ(got, value);
    std::string raw;
    ASSERT_TRUE(XmlGetAttributeA(Root(back), "Name", raw));
    EXPECT_EQ(raw, WideToUtf8(value));

    // A node dump re-reads to the same value.
    XmlDocumentPtr fromDump = Parse(XmlNodeToString(Root(back)));
    ASSERT_TRUE(fromDump);
    ASSERT_TRUE(XmlGetAttribute(Root(fromDump), "Name", got));
    EXPECT_EQ(got, value);
}

TEST(XmlLayerText, NodeToStringOfUnattachedTree) {
    XmlNodePtr e = XmlNewElement("ofd:Annot");
    // The appended child is what XmlAppendChild returns, so the new element needs no variable of
    // its own before it is attached.
    XmlNodePtr child = XmlAppendChild(e, XmlNewPrefixedElement("ofd", "Remark"));
    XmlSetText(child, L"\u6CE8");
    XmlSetAttributeInt(e, "ID", 7);
    std::string text = XmlNodeToString(e);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // dump begins with the tag. The prefix is written although no namespace was declared for it.
    EXPECT_EQ(text.rfind("<ofd:Annot ID=\"7\">", 0), 0u) << text;
    EXPECT_NE(text.find("<ofd:Remark>\xE6\xB3\xA8</ofd:Remark>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    // The old content must be gone after the call: XmlDumpNode replaces its output, while
    // XmlSaveToString appends. On failure it leaves an empty string.
    std::string dumped = "old";
    EXPECT_TRUE(XmlDumpNode(e, dumped));
    EXPECT_EQ(dumped, text);
    EXPECT_FALSE(XmlDumpNode(nullptr, dumped));
    EXPECT_EQ(dumped, "");
    XmlFreeNode(e);
}

// ---- attributes ----

TEST(XmlLayerAttributes, IntReadsLikeAtoi) {
    struct Case {
        const char* value;
        int32_t want;
    };
    // Leading white space and one sign are skipped, then digits are read up to the first other
    // character, so "- 1" gives 0. Values outside the range are held at its ends: 99999999999
    // becomes 2147483647.
    const Case kCases[] = {
        {"12px", 12},  {"abc", 0},       {"  -42", -42},          {"+7", 7},         {"", 0},
        {"3.9", 3},    {"- 1", 0},       {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN},
        {"\t\n5", 5},
    };
    XmlNodePtr e = XmlNewElement("e");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(XmlSetAttributeA(e, "v", c.value));
        // Starts at -1 so that a 0 in the result was really written by the call.
        int32_t got = -1;
        // True only says that the attribute exists. "abc" and an empty value also return true,
        // with 0 as the number.
        EXPECT_TRUE(XmlGetAttributeInt(e, "v", got));
        EXPECT_EQ(got, c.want);
    }
    int32_t got = -1;
    // A missing attribute differs from an unreadable number only in the return value, since the
    // output is 0 in both cases.
    EXPECT_FALSE(XmlGetAttributeInt(e, "missing", got));
    EXPECT_EQ(got, 0);
    XmlFreeNode(e);
}

TEST(XmlLayerAttributes, DoubleReadsLikeAtof) {
    struct Case {
        const char* value;
        double want;
    };
    // Reading stops at the first character that does not fit, so "1,5" gives 1 and " -1.5e2mm"
    // gives -150. Numbers too large become plus or minus HUGE_VAL, and 1e-400 is too small and
    // becomes 0.
    const Case kCases[] = {
        {"2.25", 2.25},  {" -1.5e2mm", -150.0}, {"+.5", 0.5},   {"abc", 0.0}, {"1,5", 1.0},
        {"--1", 0.0},    {"7", 7.0},            {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL}, {"1e-400", 0.0},
        {"", 0.0},
    };
    XmlNodePtr e = XmlNewElement("e");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(XmlSetAttributeA(e, "v", c.value));
        double got = -1;
        EXPECT_TRUE(XmlGetAttributeDouble(e, "v", got));
        // Exact comparison works because the finite expected values, such as 2.25 and 0.5, have
        // exact binary forms.
        EXPECT_EQ(got, c.want);
    }
    double got = -1;
    EXPECT_FALSE(XmlGetAttributeDouble(e, "missing", got));
    EXPECT_EQ(got, 0.0);
    XmlFreeNode(e);
}

TEST(XmlLayerAttributes, FloatIsTrimmed) {
    struct Case {
        float value;
        const char* want;
    };
    // The results are those of six decimals with the trailing zeros, and then a bare point, taken
    // off: 1.5 goes from "1.500000" to "1.5". Zeros before the point must stay, hence 10 and 100.
    // The float nearest to 123456.789 is 123456.7890625, which gives "123456.789062", and
    // -0.0000001 rounds to zero but keeps its sign.
    const Case kCases[] = {
        {2.0f, "2"},    {1.5f, "1.5"},     {10.0f, "10"},       {0.0f, "0"},          {0.5f, "0.5"},
        {100.0f, "100"}, {-0.0000001f, "-0"}, {0.1f, "0.1"},    {-3.25f, "-3.25"},    {0.0000004f, "0"},
        {123456.789f, "123456.789062"}, {1e20f, "100000002004087734272"}, {0.000001f, "0.000001"},
    };
    XmlNodePtr e = XmlNewElement("e");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        ASSERT_TRUE(XmlSetAttributeFloat(e, "v", c.value));
        std::string got;
        XmlGetAttributeA(e, "v", got);
        EXPECT_EQ(got, c.want);
    }
    // XML has no agreed digits for these values. The call is refused before anything is written,
    // so the attribute does not exist afterwards.
    EXPECT_FALSE(XmlSetAttributeFloat(e, "n", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(XmlSetAttributeFloat(e, "n", std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(XmlHasAttribute(e, "n"));
    XmlFreeNode(e);
}

TEST(XmlLayerAttributes, IntIsDecimal) {
    // INT32_MIN is worth its own case because its magnitude does not fit into int32_t, so a
    // conversion that first negates the value would overflow.
    const std::pair<int32_t, const char*> kCases[] = {{0, "0"}, {-17, "-17"}, {INT32_MAX, "2147483647"},
                                                      {INT32_MIN, "-2147483648"}};
    XmlNodePtr e = XmlNewElement("e");
    for (const auto& [value, want] : kCases) {
        ASSERT_TRUE(XmlSetAttributeInt(e, "v", value));
        std::string got;
        XmlGetAttributeA(e, "v", got);
        EXPECT_EQ(got, want);
    }
    XmlFreeNode(e);
}

TEST(XmlLayerAttributes, LookupIgnoresNamespaceAndSetReplacesTheSameAttribute) {
    // One attribute in a declared namespace, one with the built-in xml prefix, which needs no
    // declaration, and one without a prefix.
    XmlDocumentPtr doc = Parse("<r xmlns:x=\"u\" x:Ref=\"1\" xml:lang=\"zh\" Plain=\"p\"/>");
    XmlNodePtr r = Root(doc);
    std::wstring value;
    EXPECT_TRUE(XmlGetAttribute(r, "Ref", value));
    EXPECT_EQ(value, L"1");
    // The qualified name finds the same attribute, so a caller may use either form.
    EXPECT_TRUE(XmlGetAttribute(r, "x:Ref", value));
    EXPECT_TRUE(XmlGetAttribute(r, "lang", value));
    EXPECT_EQ(value, L"zh");
    // The name has no prefix, yet the call must change x:Ref and not add a second Ref beside it.
    // The count in the saved text would be 2 otherwise.
    ASSERT_TRUE(XmlSetAttribute(r, "Ref", L"2"));
    EXPECT_TRUE(XmlGetAttribute(r, "Ref", value));
    EXPECT_EQ(value, L"2");
    std::string saved = Save(doc);
    EXPECT_EQ(Count(saved, "Ref="), 1u) << saved;
    // A failed lookup clears the output, so the "2" from the last read cannot be taken for a value
    // of Missing.
    EXPECT_FALSE(XmlGetAttribute(r, "Missing", value));
    EXPECT_EQ(value, L"");
    EXPECT_FALSE(XmlSetAttribute(r, "xmlns:y", L"v"));  // declarations go through XmlDeclareNamespace
    EXPECT_FALSE(XmlSetAttribute(r, "bad name", L"v"));
    EXPECT_FALSE(XmlSetAttribute(r, "", L"v"));
    // An empty value is still an attribute, so XmlHasAttribute has to tell it apart from a missing
    // one.
    EXPECT_TRUE(XmlSetAttribute(r, "Empty", L""));
    EXPECT_TRUE(XmlHasAttribute(r, "Empty"));
}

TEST(XmlLayerAttributes, WalkGivesLocalNamesAndValuesInOrder) {
    XmlDocumentPtr doc = Parse("<r xmlns:x=\"u\" A=\"1\" x:B=\"&#x4E2D;\" C=\"a&amp;b\"/>");
    std::vector<std::pair<std::string, std::wstring>> seen;
    std::string name;
    std::wstring value;
    // XmlNextAttribute fills name and value and moves the cursor on itself, so the loop has no
    // step part. The namespace declaration is not among the attributes it gives.
    for (XmlAttrPtr a = XmlGetFirstAttribute(Root(doc)); XmlNextAttribute(a, name, value);)
        seen.emplace_back(name, value);
    const std::vector<std::pair<std::string, std::wstring>> want = {{"A", L"1"}, {"B", L"\u4E2D"}, {"C", L"a&b"}};
    EXPECT_EQ(seen, want);
    XmlAttrPtr none = nullptr;
    // At the end of the walk the outputs are left as they were, unlike the lookups by name, which
    // clear theirs.
    name = "keep";
    EXPECT_FALSE(XmlNextAttribute(none, name, value));
    EXPECT_EQ(name, "keep");
}

// ---- namespaces and copies ----

TEST(XmlLayerNamespaces, RootNamespaceUri) {
    XmlDocumentPtr doc = Parse("<ofd:OFD xmlns=\"d\" xmlns:x=\"ux\" xmlns:ofd=\"uo\"/>");
    // The empty prefix gives an empty string even though the root has a default namespace, and so
    // does a prefix that was not declared.
    const std::pair<const char*, const char*> kCases[] = {{"ofd", "uo"}, {"x", "ux"}, {"", ""}, {"y", ""}};
    for (const auto& [prefix, want] : kCases) {
        SCOPED_TRACE(prefix);
        EXPECT_EQ(XmlGetRootNamespaceURI(doc.get(), prefix), want);
    }
    XmlDocumentPtr made(XmlNewDocument("ofd", "OFD"));
    EXPECT_TRUE(XmlAddNamespace(made.get(), "ofd", kOfdUri));
    EXPECT_TRUE(XmlAddNamespace(made.get(), "ofd", kOfdUri));  // the same again is fine
    // A prefix that is already bound keeps its URI, since elements below may depend on it. Below
    // are more refusals: no prefix, the reserved xmlns and an empty URI.
    EXPECT_FALSE(XmlAddNamespace(made.get(), "ofd", "other"));
    EXPECT_FALSE(XmlAddNamespace(made.get(), "", kOfdUri));
    EXPECT_FALSE(XmlAddNamespace(made.get(), "xmlns", kOfdUri));
    EXPECT_FALSE(XmlAddNamespace(made.get(), "p", ""));
    EXPECT_EQ(XmlGetRootNamespaceURI(made.get(), "ofd"), kOfdUri);
    EXPECT_EQ(Count(Save(made), "xmlns:ofd=\"http://www.ofdspec.org/2016\""), 1u);
}

// The layer uses the prefix ofd, but the declaration sits on the page element above it. A copy of
// the layer alone therefore has to bring the declaration along in some way.
const char kSourcePage[] =
    "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content><ofd:Layer ID=\"2\">"
    "<ofd:TextObject ID=\"3\"><ofd:TextCode X=\"0\">\xE4\xB8\xAD</ofd:TextCode></ofd:TextObject>"
    "</ofd:Layer></ofd:Content></ofd:Page>";

// The node belongs to the page passed in, which has to outlive its use. The tests do not move it
// but hand it to XmlCopyNode.
XmlNodePtr SourceLayer(const XmlDocumentPtr& page) {
    return XmlFindFirstChild(XmlFindFirstChild(Root(page), "Content"), "Layer");
}

TEST(XmlLayerNamespaces, CopyIntoDocumentDeclaringThePrefixIsNotRedeclared) {
    XmlDocumentPtr page = Parse(kSourcePage);
    XmlDocumentPtr target(XmlNewDocument("ofd", "Page"));
    ASSERT_TRUE(XmlAddNamespace(target.get(), "ofd", kOfdUri));
    XmlNodePtr copy = XmlCopyNode(SourceLayer(page));
    ASSERT_TRUE(copy);
    // The copy starts without a parent, so until it is appended it belongs to the caller.
    EXPECT_EQ(XmlGetParent(copy), nullptr);
    ASSERT_EQ(XmlAppendChild(Root(target), copy), copy);
    std::string saved = Save(target);
    // The one declaration is that of the target's root. Had the copy kept its own, there would be
    // two.
    EXPECT_EQ(Count(saved, "xmlns:ofd"), 1u) << saved;
    EXPECT_NE(saved.find("<ofd:TextCode X=\"0\">\xE4\xB8\xAD</ofd:TextCode>"), std::string::npos) << saved;
    XmlDocumentPtr back = Parse(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(XmlGetText(Root(back)), L"\u4E2D");
}

// The writers build a tree first and declare the namespace on its root last.
TEST(XmlLayerNamespaces, CopyUnderTreeDeclaredLaterIsNotRedeclared) {
    XmlDocumentPtr page = Parse(kSourcePage);
    // Built with the prefix only as part of the names. When the copies are appended, nothing above
    // them declares ofd, so at that moment they cannot drop their own declaration.
    XmlNodePtr root = XmlNewElement("ofd:Page");
    XmlNodePtr content = XmlAppendChild(root, XmlNewElement("ofd:Content"));
    XmlAppendChild(content, XmlCopyNode(SourceLayer(page)));
    XmlAppendChild(content, XmlCopyNode(SourceLayer(page)));
    // From here on the root belongs to the document and is freed with it, so the test does not
    // free it.
    XmlDocumentPtr doc(XmlNewDocumentWithRoot(root));
    ASSERT_TRUE(doc);
    // Only now is it known that the copies' declarations repeat the root's. The count of 1 below
    // shows that both have been taken out, or three would be written.
    ASSERT_TRUE(XmlAddNamespace(doc.get(), "ofd", kOfdUri));
    std::string saved = Save(doc);
    EXPECT_EQ(Count(saved, "xmlns:ofd"), 1u) << saved;
    EXPECT_EQ(Count(saved, "<ofd:Layer"), 2u);
}

// Where the prefix is not declared the same way, the copy keeps its own
// declaration, so the output stays well-formed and in the right namespace;
// declarations inside the copied subtree stay where they are.
TEST(XmlLayerNamespaces, CopyKeepsDeclarationsThatAreNotRepeated) {
    // The annotation needs three prefixes that come from different places: ofd for its name and z
    // for its attribute, both declared on the page, and x declared inside the copied part.
    XmlDocumentPtr page = Parse(
        "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\" xmlns:z=\"urn:z\"><ofd:Annot z:k=\"1\">"
        "<x:Ext xmlns:x=\"urn:x\"><x:Data/></x:Ext></ofd:Annot></ofd:Page>");
    XmlNodePtr annot = XmlFindFirstChild(Root(page), "Annot");
    struct Case {
        const char* label;
        const char* targetUri;  // null: the target declares nothing
        size_t wantOfdDeclarations;
    };
    // With the same URI the target's declaration serves the copy. With another URI both are
    // needed, the target's and the copy's. With none, the single one is the copy's own.
    const Case kCases[] = {{"same URI", kOfdUri, 1}, {"other URI", "urn:old", 2}, {"undeclared", nullptr, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        XmlDocumentPtr target(XmlNewDocument("ofd", "Annotations"));
        if (c.targetUri) {
            ASSERT_TRUE(XmlAddNamespace(target.get(), "ofd", c.targetUri));
        }
        XmlAppendChild(Root(target), XmlCopyNode(annot));
        std::string saved = Save(target);
        EXPECT_EQ(Count(saved, "xmlns:ofd="), c.wantOfdDeclarations) << saved;
        EXPECT_EQ(Count(saved, "xmlns:ofd=\"http://www.ofdspec.org/2016\""), 1u) << saved;
        EXPECT_EQ(Count(saved, "xmlns:z=\"urn:z\""), 1u) << saved;  // used by an attribute only
        EXPECT_EQ(Count(saved, "xmlns:x=\"urn:x\""), 1u) << saved;
        ASSERT_TRUE(Parse(saved)) << saved;
    }
}

TEST(XmlLayerNamespaces, CopyDropsReferencesToSourceEntities) {
    // The reference between x and y stays a node of its own in the source tree. The target does
    // not declare e, so writing the reference there would give a document that does not parse. The
    // copy leaves it out, and "xy" remains.
    XmlDocumentPtr src = Parse("<!DOCTYPE r [<!ENTITY e \"v\">]><r><a>x&e;y</a></r>");
    ASSERT_TRUE(src);
    XmlDocumentPtr target(XmlNewDocument("", "t"));
    XmlAppendChild(Root(target), XmlCopyNode(XmlGetChildAt(Root(src), 0)));
    XmlDocumentPtr back = Parse(Save(target));
    ASSERT_TRUE(back);
    EXPECT_EQ(XmlGetText(Root(back)), L"xy");
}

// ---- streams and saving ----

TEST(XmlLayerSave, SaveToStringAppendsIndentedUtf8Document) {
    XmlDocumentPtr doc(XmlNewDocument("ofd", "OFD"));
    XmlAddNamespace(doc.get(), "ofd", kOfdUri);
    XmlNodePtr body = XmlAppendChild(Root(doc), XmlNewElement("ofd:DocBody"));
    XmlAppendChild(body, XmlNewElement("ofd:DocInfo"));
    // Text that is already in the string has to stay in front, which shows that saving appends.
    // The expected text also fixes the indentation of two spaces a level, the short form for empty
    // elements and the line break at the end.
    std::string out = "prefix|";
    ASSERT_TRUE(XmlSaveToString(doc.get(), out));
    EXPECT_EQ(out,
              "prefix|<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\">\n"
              "  <ofd:DocBody>\n"
              "    <ofd:DocInfo/>\n"
              "  </ofd:DocBody>\n"
              "</ofd:OFD>\n");
}

TEST(XmlLayerSave, SaveToStreamAppendsAndReportsWriteFailure) {
    XmlDocumentPtr doc(XmlNewDocument("ofd", "Res"));
    CStreamRef out = CreateNamedMemoryStreamShared(L"Res.xml");
    // Two bytes are put in first, so the check below can tell appending from writing at the start.
    ASSERT_TRUE(out->WriteBlock("AB", 2));
    ASSERT_TRUE(XmlSaveToStream(doc.get(), out.Get()));
    std::string bytes;
    ASSERT_TRUE(ReadWholeStream(out.Get(), bytes));
    EXPECT_EQ(bytes.rfind("AB<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << bytes;

    // Eight bytes do not even hold the XML declaration, so the write has to fail partway and the
    // failure has to reach the caller.
    uint8_t small[8] = {};
    CStreamRef full = CreateMemoryStreamShared(small, sizeof small, false);  // cannot grow
    EXPECT_FALSE(XmlSaveToStream(doc.get(), full.Get()));
    EXPECT_FALSE(XmlSaveToStream(doc.get(), nullptr));
}

TEST(XmlLayerParse, StreamIsReadWithPositionedReadsFromStartToEnd) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>";
    for (int i = 0; i < 3000; ++i) xml += "<c n=\"" + std::to_string(i) + "\"/>";
    xml += "</r>";
    // The raw pointer is kept to look at the read log later. The reference owns the stream, so the
    // pointer is good only while ref lives. The limit is set so high that no read fails.
    auto* stream = new CTestStream(xml, std::numeric_limits<FileSize>::max());
    CStreamRef ref = CStreamRef::Adopt(stream);
    XmlDocumentPtr doc(XmlParseStream(ref));
    ASSERT_TRUE(doc);
    EXPECT_EQ(XmlCountChildrenNamed(Root(doc), "c"), 3000);
    ASSERT_GT(stream->reads.size(), 1u);
    // Each read has to start where the requested size of the one before ended, so there are no
    // gaps, no repeats and no going back. The sum then equals the document size, which means that
    // the last request was cut to what was left.
    FileSize next = 0;
    for (const auto& [offset, size] : stream->reads) {
        EXPECT_EQ(offset, next);
        next += static_cast<FileSize>(size);
    }
    EXPECT_EQ(next, static_cast<FileSize>(xml.size()));  // never asks past the end
}

TEST(XmlLayerParse, StreamReadErrorGivesNoHandle) {
    std::string xml = "<r>";
    for (int i = 0; i < 2000; ++i) xml += "<c/>";
    xml += "</r>";
    // The document is 8007 bytes long, 2000 times 4 plus the root's tags, so a failure from 4096
    // on hits in the middle. What was parsed up to there must not be returned as a document.
    CStreamRef failing = CStreamRef::Adopt(new CTestStream(xml, 4096));
    EXPECT_EQ(XmlParseStream(failing), nullptr);
    CStreamRef empty = CStreamRef::Adopt(new CTestStream("", 0));
    EXPECT_EQ(XmlParseStream(empty), nullptr);
    // The cast picks the overload that takes a plain stream pointer.
    EXPECT_EQ(XmlParseStream(static_cast<IFileStream*>(nullptr)), nullptr);

    // The same text from a stream without failures parses, so the null above comes from the read
    // error and not from the content.
    CStreamRef good = CreateMemoryStreamCopy(xml.data(), xml.size());
    XmlDocumentPtr doc(XmlParseStream(good.Get()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(XmlGetChildCount(Root(doc)), 2000);
}

// Long lists are handed on as they are parsed and never built into the tree;
// everything else is built as XmlParseStream builds it.
TEST(XmlLayerParse, ListedItemsAreStreamedInOrderAndLeftOutOfTheTree) {
    // Items come with and without content, with a prefixed attribute and with escaped characters.
    // Around them are a comment and another element inside the list, an element of the item's name
    // outside any list, and a second list.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<o:Doc xmlns:o=\"urn:x\"><o:Head>h</o:Head>"
        "<o:Pages><o:Page ID=\"1\" Loc=\"a/b.xml\"/><!-- note --><o:Page o:ID=\"2\" Loc=\"&lt;c&gt;\">"
        "<o:Kept>text<o:Deep/></o:Kept>more<![CDATA[raw]]></o:Page><o:Other/></o:Pages>"
        "<o:Tail><o:Page ID=\"9\"/></o:Tail>"
        "<o:Pages><o:Page ID=\"3\"/></o:Pages></o:Doc>";
    struct Item {
        size_t list;
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    std::vector<Item> items;
    // Names and values are copied into the test's own strings, as the items are looked at only
    // after the parse has ended.
    const XmlItemSink sink = [&](size_t list, const std::vector<XmlItemAttribute>& attributes) {
        Item item{list, {}};
        for (const XmlItemAttribute& a : attributes) item.attributes.emplace_back(a.name, a.value);
        items.push_back(std::move(item));
    };
    CStreamRef stream = CreateMemoryStreamCopy(xml.data(), xml.size());
    bool streamed = false;
    XmlDocumentPtr doc(XmlParseStreamListing(stream.Get(), "Pages", "Page", sink, &streamed));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(streamed);
    ASSERT_EQ(items.size(), 3u);
    // The first number tells which list an item is in, counted from 0 in document order. Both
    // items of the first list get 0, the one in the second gets 1.
    EXPECT_EQ(items[0].list, 0u);
    EXPECT_EQ(items[0].attributes, (std::vector<std::pair<std::string, std::string>>{{"ID", "1"}, {"Loc", "a/b.xml"}}));
    EXPECT_EQ(items[1].list, 0u);
    // The sink gets local names and decoded values: o:ID arrives as ID, and the escaped brackets
    // as <c>.
    EXPECT_EQ(items[1].attributes, (std::vector<std::pair<std::string, std::string>>{{"ID", "2"}, {"Loc", "<c>"}}));
    EXPECT_EQ(items[2].list, 1u);

    // The tree keeps the rest in its place: the lists hold only what is not
    // an item, and an item name elsewhere is an ordinary element.
    XmlNodePtr root = Root(doc);
    // Head, both lists and Tail remain as children of the root, so a list stays in the tree even
    // when all of its items were taken out.
    EXPECT_EQ(XmlGetChildCount(root), 4);
    EXPECT_EQ(XmlGetText(XmlFindFirstChild(root, "Head")), L"h");
    XmlNodePtr pages = XmlFindFirstChild(root, "Pages");
    EXPECT_EQ(XmlCountChildrenNamed(pages, "Page"), 0);
    EXPECT_NE(XmlFindFirstChild(pages, "Other"), nullptr);
    EXPECT_EQ(XmlCountChildrenNamed(XmlFindFirstChild(root, "Tail"), "Page"), 1);
    EXPECT_EQ(XmlCountChildrenNamed(XmlFindChild(root, "Pages", 1), "Page"), 0);
    const std::string saved = Save(doc);
    // An item is left out together with its content, including nested elements and CDATA. The
    // comment beside the items is not part of one and stays.
    EXPECT_EQ(saved.find("Kept"), std::string::npos);
    EXPECT_EQ(saved.find("raw"), std::string::npos);
    EXPECT_NE(saved.find("note"), std::string::npos);
}

// A reference in an item's attribute is kept by the parser as a reference:
// the document is then parsed whole, and the caller reads the list from the
// tree.
TEST(XmlLayerParse, ListedItemWithAReferenceGivesTheWholeTree) {
    // Both ways of writing an ampersand are covered, the named and the numeric one. The escaped
    // angle brackets of the previous test do not cause this fallback.
    const std::string xml =
        "<r><l><i n=\"1\"/><i n=\"a&amp;b\"/><i n=\"&#38;\"/></l></r>";
    int calls = 0;
    const XmlItemSink sink = [&](size_t, const std::vector<XmlItemAttribute>&) { ++calls; };
    CStreamRef stream = CreateMemoryStreamCopy(xml.data(), xml.size());
    // Set to true beforehand, so the check for false proves that the call writes the flag.
    bool streamed = true;
    XmlDocumentPtr doc(XmlParseStreamListing(stream.Get(), "l", "i", sink, &streamed));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(streamed);
    // The first item went to the sink before the reference was met in the second. A caller that
    // finds streamed false has to discard what it collected, or that item would be there twice
    // once the list is read from the tree.
    EXPECT_EQ(calls, 1);  // the item before it, to be dropped
    XmlNodePtr list = XmlFindFirstChild(Root(doc), "l");
    ASSERT_EQ(XmlCountChildrenNamed(list, "i"), 3);
    std::wstring value;
    XmlGetAttribute(XmlFindChild(list, "i", 1), "n", value);
    EXPECT_EQ(value, L"a&b");
    XmlGetAttribute(XmlFindChild(list, "i", 2), "n", value);
    EXPECT_EQ(value, L"&");
}

TEST(XmlLayerParse, ListingRefusesWhatXmlParseStreamRefuses) {
    const XmlItemSink sink = [](size_t, const std::vector<XmlItemAttribute>&) {};
    bool streamed = true;
    // The root's end tag is missing. The item before it is complete, but the document as a whole
    // is still refused.
    const std::string broken = "<r><l><i n=\"1\"/></l>";
    CStreamRef stream = CreateMemoryStreamCopy(broken.data(), broken.size());
    EXPECT_EQ(XmlParseStreamListing(stream.Get(), "l", "i", sink, &streamed), nullptr);
    EXPECT_FALSE(streamed);
    EXPECT_EQ(XmlParseStreamListing(nullptr, "l", "i", sink, &streamed), nullptr);
    const std::string xml = "<r/>";
    CStreamRef good = CreateMemoryStreamCopy(xml.data(), xml.size());
    // An empty sink is refused although the document itself is fine, since there would be nowhere
    // to hand the items to.
    EXPECT_EQ(XmlParseStreamListing(good.Get(), "l", "i", XmlItemSink(), &streamed), nullptr);
    // An entity declared in the document is not expanded in either form.
    const std::string entity =
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r><l><i n=\"&e;\"/></l></r>";
    CStreamRef declared = CreateMemoryStreamCopy(entity.data(), entity.size());
    XmlDocumentPtr doc(XmlParseStreamListing(declared.Get(), "l", "i", sink, &streamed));
    CStreamRef again = CreateMemoryStreamCopy(entity.data(), entity.size());
    XmlDocumentPtr plain(XmlParseStream(again.Get()));
    // Whether such a document is accepted is left open. Only the agreement counts: both calls give
    // a document or neither does, and if they do, the two save to the same text.
    ASSERT_EQ(static_cast<bool>(doc), static_cast<bool>(plain));
    if (doc) { EXPECT_EQ(Save(doc), Save(plain)); }
}

TEST(XmlLayerParse, DeclaredEncodingIsConverted) {
    // The bytes D6 D0 and CE C4 are U+4E2D and U+6587 in GB18030. They are not valid UTF-8, so the
    // text can only come out right if the declared encoding is used.
    const std::string gb = "<?xml version=\"1.0\" encoding=\"GB18030\"?><r a=\"\xD6\xD0\">\xCE\xC4</r>";
    XmlDocumentPtr doc = Parse(gb);
    ASSERT_TRUE(doc);
    std::wstring a;
    XmlGetAttribute(Root(doc), "a", a);
    EXPECT_EQ(a, L"\u4E2D");
    EXPECT_EQ(XmlGetText(Root(doc)), L"\u6587");
    // Saving writes UTF-8 whatever the source was, and the declaration has to name the new
    // encoding.
    EXPECT_NE(Save(doc).find("encoding=\"UTF-8\""), std::string::npos);
}

// ---- robustness ----

TEST(XmlLayerRobustness, NullArgumentsAreHarmless) {
    // The variables start with other values, so the checks can tell an output that was cleared
    // from one that was not touched.
    std::wstring w = L"x";
    std::string s = "x";
    int32_t i = 5;
    double d = 5;
    EXPECT_EQ(XmlNewDocumentWithRoot(nullptr), nullptr);
    EXPECT_FALSE(XmlAddNamespace(nullptr, "ofd", kOfdUri));
    EXPECT_EQ(XmlGetRootNamespaceURI(nullptr, "ofd"), "");
    EXPECT_EQ(XmlGetRootElement(nullptr), nullptr);
    EXPECT_FALSE(XmlSaveToString(nullptr, s));
    // A failed save leaves the string alone, in line with appending, whereas the attribute lookups
    // below clear their output.
    EXPECT_EQ(s, "x");
    EXPECT_FALSE(XmlSaveToStream(nullptr, nullptr));
    // Returns nothing to check. Passing means only that the call does not crash, as with the
    // iterator further down.
    XmlFreeDocument(nullptr);
    EXPECT_FALSE(XmlFreeNode(nullptr));
    EXPECT_EQ(XmlAppendChild(nullptr, nullptr), nullptr);
    EXPECT_EQ(XmlCopyNode(nullptr), nullptr);
    EXPECT_FALSE(XmlRemoveChildAt(nullptr, 0));
    EXPECT_FALSE(XmlDeclareNamespace(nullptr, "ofd", kOfdUri));
    EXPECT_EQ(XmlGetParent(nullptr), nullptr);
    EXPECT_EQ(XmlGetChildCount(nullptr), 0);
    EXPECT_EQ(XmlGetChildAt(nullptr, 0), nullptr);
    EXPECT_EQ(XmlNewChildIterator(nullptr), nullptr);
    EXPECT_EQ(XmlChildIteratorNext(nullptr), nullptr);
    XmlFreeChildIterator(nullptr);
    EXPECT_EQ(XmlCountChildrenNamed(nullptr, "a"), 0);
    EXPECT_EQ(XmlFindChild(nullptr, "a", 0), nullptr);
    EXPECT_EQ(XmlFindFirstChild(nullptr, "a"), nullptr);
    EXPECT_EQ(XmlGetNodeType(nullptr), kXmlOtherNode);
    EXPECT_EQ(XmlGetNodeName(nullptr), "");
    EXPECT_EQ(XmlGetNodePrefix(nullptr), "");
    EXPECT_EQ(XmlGetText(nullptr), L"");
    EXPECT_FALSE(XmlSetText(nullptr, L"t"));
    EXPECT_EQ(XmlNodeToString(nullptr), "");
    EXPECT_FALSE(XmlHasAttribute(nullptr, "a"));
    EXPECT_FALSE(XmlGetAttribute(nullptr, "a", w));
    EXPECT_EQ(w, L"");
    // Set again on purpose, so that the empty string after the next lookup is the doing of that
    // lookup.
    s = "x";
    EXPECT_FALSE(XmlGetAttributeA(nullptr, "a", s));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(XmlGetAttributeInt(nullptr, "a", i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(XmlGetAttributeDouble(nullptr, "a", d));
    EXPECT_EQ(d, 0.0);
    EXPECT_FALSE(XmlSetAttribute(nullptr, "a", L"v"));
    EXPECT_FALSE(XmlSetAttributeA(nullptr, "a", "v"));
    EXPECT_FALSE(XmlSetAttributeInt(nullptr, "a", 1));
    EXPECT_FALSE(XmlSetAttributeFloat(nullptr, "a", 1.0f));
    EXPECT_EQ(XmlGetFirstAttribute(nullptr), nullptr);
}

TEST(XmlLayerRobustness, NonElementNodesHaveNoChildrenOrAttributes) {
    XmlDocumentPtr doc = Parse("<r>text</r>");
    XmlNodePtr text = XmlGetChildAt(Root(doc), 0);
    ASSERT_EQ(XmlGetNodeType(text), kXmlTextNode);
    EXPECT_EQ(XmlGetText(text), L"text");
    XmlNodePtr e = XmlNewElement("e");
    // The refused append does not take the element over, so it is still the test's to free, and
    // the successful free confirms that it has no parent.
    EXPECT_EQ(XmlAppendChild(text, e), nullptr);
    EXPECT_TRUE(XmlFreeNode(e));
    EXPECT_FALSE(XmlSetAttribute(text, "a", L"v"));
    // Text can only be set on an element. A text node is refused as a target, even though its own
    // text can be read.
    EXPECT_FALSE(XmlSetText(text, L"more"));
    EXPECT_EQ(XmlGetFirstAttribute(text), nullptr);
    EXPECT_EQ(XmlGetChildCount(text), 0);
    XmlChildIteratorPtr it(XmlNewChildIterator(text));
    EXPECT_EQ(XmlChildIteratorNext(it.get()), nullptr);
}

TEST(XmlLayerRobustness, DocumentsOnSeveralThreads) {
    std::vector<std::thread> threads;
    // One counter for each thread. They are separate ints and each thread changes only its own, so
    // no lock is needed.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop variable goes on changing while
        // the threads run.
        threads.emplace_back([t, &ok] {
            for (int round = 0; round < 50; ++round) {
                XmlDocumentPtr doc(XmlNewDocument("ofd", "Page"));
                XmlAddNamespace(doc.get(), "ofd", kOfdUri);
                XmlSetAttributeFloat(Root(doc), "V", 1.5f * static_cast<float>(t));
                std::string saved;
                XmlSaveToString(doc.get(), saved);
                XmlDocumentPtr back = Parse(saved);
                double v = -1;
                // 0, 1.5, 3 and 4.5 are exact as float, as text and as double, so == is right
                // here. Any failed step just leaves the count below 50, and the main thread
                // reports it after joining.
                if (back && XmlGetAttributeDouble(Root(back), "V", v) && v == 1.5 * t) ++ok[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(ok[t], 50) << t;
}

// ---- locale ----

TEST(XmlLayerLocale, NumbersIgnoreADecimalCommaLocale) {
    // Declared before the locale is changed, so that its lifetime covers everything done under the
    // other locale, including the early exit by the skip.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_NUMERIC)) GTEST_SKIP() << "de_DE.UTF-8 is not available";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the locale is really in effect
    XmlNodePtr e = XmlNewElement("e");
    // A conversion that followed the locale would write "1,5" here, which other readers of the
    // document would not take as 1.5.
    ASSERT_TRUE(XmlSetAttributeFloat(e, "f", 1.5f));
    std::string text;
    XmlGetAttributeA(e, "f", text);
    EXPECT_EQ(text, "1.5");
    // The reading side: a conversion that expected a decimal comma would stop at the point and
    // return 2 instead of 2.25.
    XmlSetAttributeA(e, "d", "2.25");
    double d = 0;
    EXPECT_TRUE(XmlGetAttributeDouble(e, "d", d));
    EXPECT_EQ(d, 2.25);
    XmlFreeNode(e);
}

}  // namespace
}  // namespace XK
