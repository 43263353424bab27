/*
 * Drives the CSplitPartDir template, which handles a folder of numbered XML parts, with a minimal
 * outline element and its traits. OpenWith builds a small package in memory and opens it, and a
 * directory object then finds its document through the document key. Loading tests check which
 * files become entries and in what order. Saving tests call WritePart and inspect the signature
 * references or the resulting package, with SaveDir running the update sequence from source stream
 * to finished output.
 */
#include "ofd/document/CSplitPartDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// A small element for the split-part machinery: an outline root with one
// titled child.
class CTestOutline final : public CSerialObject {
public:
    std::wstring title;
    // Set by hand in the tests and reported through the traits' IsChanged; editing the title does
    // not set it.
    bool changed = false;

    // An empty name falls back to "Outlines". The ofd prefix is used without a namespace
    // declaration; in a saved part the declaration appears on the root, as the WritePart test
    // checks.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override {
        if (!context) return nullptr;
        XmlNodePtr root = XmlNewPrefixedElement("ofd", name.empty() ? "Outlines" : name);
        XmlNodePtr child = XmlNewPrefixedElement("ofd", "OutlineElem");
        XmlSetAttribute(child, "Title", title);
        XmlAppendChild(root, child);
        return root;
    }
    // The root's own name is not checked here, so a root called Bookmarks would be accepted.
    // Turning such a file away is left to the directory, which gets the expected name from
    // kRootName.
    bool ParseNode(XmlNodePtr node) {
        if (!node) return false;
        XmlGetAttribute(XmlFindFirstChild(node, "OutlineElem"), "Title", title);
        return true;
    }
};

// The compile-time description the directory template works from: element type, file name prefix,
// root names, and how to load an element and ask whether it was edited.
struct TestOutlineTraits {
    using Element = CTestOutline;
    static constexpr const char* kFilePrefix = "outlines_";
    static constexpr const char* kRootName = "Outlines";
    static constexpr const char* kWriteName = "Outlines";
    // A null result tells the caller that the root could not be turned into an element. The string
    // argument is not needed and stays unnamed.
    static std::unique_ptr<CTestOutline> Load(const std::string&, XmlNodePtr root) {
        auto element = std::make_unique<CTestOutline>();
        if (!element->ParseNode(root)) return nullptr;
        return element;
    }
    static bool IsChanged(const CTestOutline& element) { return element.changed; }
};

using CTestOutlinesDir = CSplitPartDir<TestOutlineTraits>;

// The title goes into the attribute unescaped, so callers must pass text without quotes,
// ampersands or angle brackets. A different root name yields a part that should not be picked up.
std::string OutlineFile(const std::string& title, const std::string& root = "Outlines") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:" + root +
           " xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:OutlineElem Title=\"" + title +
           "\"/></ofd:" + root + ">";
}

// Keeps together what a test needs for its whole run. The bytes are kept because SaveDir uses them
// as the source of an update; document is a plain pointer obtained from the parser and is not
// deleted here.
struct Package {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

Package OpenWith(std::vector<test::PartText> files) {
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml",
         test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID>",
                           "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                           "<ofd:OutlinesLoc>Outlines</ofd:OutlinesLoc>")},
        {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
    };
    // Appended in the caller's order, which matters: the duplicate-number test depends on which
    // file comes later in the package.
    for (auto& file : files) parts.push_back(std::move(file));
    Package package;
    package.bytes = test::MakePackage(parts);
    package.parser = test::OpenPackage(package.bytes);
    // If opening failed, document stays null, and the tests stop at their ASSERT_NE before using
    // it.
    if (package.parser) package.document = package.parser->GetDocument(DocRef{0, -1});
    return package;
}

std::vector<std::wstring> Titles(CTestOutlinesDir& dir) {
    std::vector<std::wstring> titles;
    for (size_t i = 0; i < dir.GetEntryCount(); ++i) titles.push_back(dir.GetEntry(i)->element->title);
    return titles;
}

TEST(CSplitPartDir, EntriesInFileNumberOrder) {
    Package package = OpenWith({{"Doc_0/Outlines/outlines_10.xml", OutlineFile("ten")},
                                {"Doc_0/Outlines/outlines_2.xml", OutlineFile("two")},
                                {"Doc_0/Outlines/outlines_1.xml", OutlineFile("one")}});
    ASSERT_NE(package.document, nullptr);
    CTestOutlinesDir dir(package.document->GetDocumentKey());
    ASSERT_TRUE(dir.LoadFolder(L"Outlines"));
    // Sorting is by number, not by text or package order: as text "outlines_10" would come before
    // "outlines_2", and the package stores them as 10, 2, 1.
    EXPECT_EQ(Titles(dir), (std::vector<std::wstring>{L"one", L"two", L"ten"}));
    EXPECT_EQ(dir.GetEntry(2)->fileName, L"outlines_10.xml");
    EXPECT_TRUE(dir.IsLoaded());
    EXPECT_TRUE(dir.IsFromPackage());
    EXPECT_EQ(dir.ResolveFolder(), L"Doc_0/Outlines");
    // The second call succeeds without looking at its argument's folder, so the location stays
    // "Outlines".
    EXPECT_TRUE(dir.LoadFolder(L"Other"));  // loaded once
    EXPECT_EQ(dir.GetLoc(), L"Outlines");
}

TEST(CSplitPartDir, SameNumberKeepsTheLaterFile) {
    // "x" is not a number and counts as 0, so the two files compete for the same slot.
    Package package = OpenWith({{"Doc_0/Outlines/outlines_x.xml", OutlineFile("x")},
                                {"Doc_0/Outlines/outlines_0.xml", OutlineFile("zero")}});
    ASSERT_NE(package.document, nullptr);
    CTestOutlinesDir dir(package.document->GetDocumentKey());
    ASSERT_TRUE(dir.LoadFolder(L"Outlines"));
    EXPECT_EQ(Titles(dir), (std::vector<std::wstring>{L"zero"}));

    // The same files in the opposite order give the opposite winner, which shows that package
    // order decides and not the name.
    Package reversed = OpenWith({{"Doc_0/Outlines/outlines_0.xml", OutlineFile("zero")},
                                 {"Doc_0/Outlines/outlines_x.xml", OutlineFile("x")}});
    ASSERT_NE(reversed.document, nullptr);
    CTestOutlinesDir other(reversed.document->GetDocumentKey());
    ASSERT_TRUE(other.LoadFolder(L"Outlines"));
    EXPECT_EQ(Titles(other), (std::vector<std::wstring>{L"x"}));
}

TEST(CSplitPartDir, MatchesWithoutCaseAndKeepsTheStoredCase) {
    Package package = OpenWith({{"Doc_0/Outlines/Outlines_1.XML", OutlineFile("upper")},
                                {"Doc_0/Outlines/outlines_2.xml", OutlineFile("b", "Bookmarks")},
                                {"Doc_0/Outlines/outlines_3.xml", "not xml"},
                                {"Doc_0/Outlines/readme.txt", "text"}});
    ASSERT_NE(package.document, nullptr);
    CTestOutlinesDir dir(package.document->GetDocumentKey());
    ASSERT_TRUE(dir.LoadFolder(L"Outlines"));
    // One of four files remains: outlines_2 has the wrong root name, outlines_3 does not parse and
    // readme.txt does not match the name pattern. A file that is turned away does not make
    // LoadFolder fail.
    ASSERT_EQ(dir.GetEntryCount(), 1u);
    EXPECT_EQ(dir.GetEntry(0)->fileName, L"Outlines_1.XML");
    EXPECT_EQ(dir.GetEntry(0)->element->title, L"upper");
}

TEST(CSplitPartDir, LoadFolderFailures) {
    CTestOutlinesDir unregistered("no such key");
    EXPECT_FALSE(unregistered.LoadFolder(L"Outlines"));
    EXPECT_FALSE(unregistered.IsLoaded());
    Package package = OpenWith({});
    ASSERT_NE(package.document, nullptr);
    CTestOutlinesDir dir(package.document->GetDocumentKey());
    // The failed call does not count as loaded, so the next one with a proper location still
    // scans.
    EXPECT_FALSE(dir.LoadFolder(L""));
    EXPECT_TRUE(dir.LoadFolder(L"Outlines"));  // an empty folder scans fine
    EXPECT_EQ(dir.GetEntryCount(), 0u);
    EXPECT_EQ(unregistered.ResolveFolder(), L"");
}

TEST(CSplitPartDir, ToXmlStringHasPrefixButNoNamespace) {
    CTestOutline outline;
    outline.title = L"t";
    const std::string text = outline.ToXmlString("");
    EXPECT_NE(text.find("<ofd:Outlines>"), std::string::npos) << text;
    EXPECT_EQ(text.find("xmlns"), std::string::npos) << text;

    Package package = OpenWith({});
    ASSERT_NE(package.document, nullptr);
    CTestOutlinesDir dir(package.document->GetDocumentKey());
    // Sets the location without a scan, so the directory holds just the entry added by hand below.
    dir.SetLoc(L"Outlines");
    auto element = std::make_unique<CTestOutline>();
    element->title = L"new";
    dir.AddEntry(std::move(element), L"outlines_0.xml");
    // Declared before the context, which is given a pointer to it, so it is destroyed after the
    // context.
    CSign sign;
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    context->SetSignature(&sign);
    EXPECT_TRUE(dir.WritePart(context.get()));
    // The context has no output stream here; the written part is examined through the reference
    // that was recorded for signing.
    ASSERT_EQ(sign.GetReferences().size(), 1u);
    EXPECT_EQ(sign.GetReferences()[0].path, L"Doc_0/Outlines/outlines_0.xml");
    const std::string part = test::StreamBytes(sign.GetReferences()[0].stream.Get());
    EXPECT_NE(part.find("<ofd:Outlines xmlns:ofd=\"http://www.ofdspec.org/2016\">"),
              std::string::npos)
        << part;
}

// Saves the split part through an update context of its package.
std::string SaveDir(Package& package, CTestOutlinesDir& dir, CSign* sign, bool keep) {
    CStreamRef source = CreateMemoryStreamCopy(package.bytes.data(), package.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(source.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    // Any failure in this function gives an empty string, which callers must check before looking
    // for entries.
    if (!context || !context->SetOutput(output.Get())) return {};
    context->SetSignature(sign);
    // With keep set, unchanged parts can stay as they are in the source, and parts that nothing
    // marks as kept are dropped from the result.
    if (keep) {
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
    }
    // Finish has to follow WritePart, and the output is read only after both have succeeded.
    if (!dir.WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

TEST(CSplitPartDir, UnchangedFileCopiedWhenSigningKeptOtherwise) {
    const std::string stored = OutlineFile("one");
    Package package = OpenWith({{"Doc_0/Outlines/outlines_1.xml", stored},
                                {"Doc_0/Outlines/outlines_2.xml", OutlineFile("two")}});
    ASSERT_NE(package.document, nullptr);
    CTestOutlinesDir dir(package.document->GetDocumentKey());
    ASSERT_TRUE(dir.LoadFolder(L"Outlines"));
    // Marks the second entry alone; the first must come through both saves byte for byte.
    dir.GetEntry(1)->element->changed = true;
    dir.GetEntry(1)->element->title = L"edited";

    CSign sign;
    const std::string signedZip = SaveDir(package, dir, &sign, false);
    ASSERT_FALSE(signedZip.empty());
    // The unchanged file is referenced too, since a signature has to cover it as well as the
    // edited one.
    ASSERT_EQ(sign.GetReferences().size(), 2u);
    EXPECT_EQ(sign.GetReferences()[0].path, L"Doc_0/Outlines/outlines_1.xml");
    EXPECT_EQ(test::StreamBytes(sign.GetReferences()[0].stream.Get()), stored);
    EXPECT_EQ(test::ReadEntry(signedZip, "Doc_0/Outlines/outlines_1.xml"), stored);
    EXPECT_NE(test::ReadEntry(signedZip, "Doc_0/Outlines/outlines_2.xml").find("edited"),
              std::string::npos);

    // The same directory is saved again, this time without a signature and with keeping on,
    // starting from the original package bytes rather than from the first result.
    const std::string keptZip = SaveDir(package, dir, nullptr, true);
    ASSERT_FALSE(keptZip.empty());
    EXPECT_EQ(test::ReadEntry(keptZip, "Doc_0/Outlines/outlines_1.xml"), stored);
    EXPECT_FALSE(test::HasEntry(keptZip, "Doc_0/Document.xml"));  // nobody kept it
}

}  // namespace
}  // namespace XK
