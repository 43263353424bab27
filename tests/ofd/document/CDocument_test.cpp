/*
 * Checks how a document object is read from, and written back to, small packages built in memory.
 * Most reader tests put a Document.xml text into a package, open it through a parser and compare
 * what the document reports with the text. Writer tests send the same document through a save
 * context and look either at the entries of the resulting zip or at the streams a signature
 * collected. The save uses its own stream over the package bytes, so the helpers keep those bytes
 * next to the parser and the document. The remaining tests cover the document's path handling,
 * stream maps, ID counter and modified flags, partly on documents with no package behind them.
 */
#include "ofd/document/CDocument.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// The one page whose content part OneDocumentPackage supplies. Tests with other page lists name
// parts the package lacks, which works because listing pages does not need their content.
const char kPage0[] = "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>";

// A package of one document with the given Document.xml and a content part
// for every page named in kPage0.
std::string OneDocumentPackage(const std::string& documentXml,
                               std::vector<test::PartText> extra = {}) {
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml", documentXml},
        {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
    };
    // The vector was passed by value, so moving its elements out leaves the caller's parts alone.
    for (auto& part : extra) parts.push_back(std::move(part));
    return test::MakePackage(parts);
}

// An opened package with its document 0.
struct Opened {
    // Kept because SaveUpdated builds a second stream from these bytes as the source of the
    // update.
    std::string bytes;
    std::unique_ptr<CParser> parser;
    // Obtained from the parser and not deleted here. It stays null when the parser opens but the
    // document does not load.
    CDocument* document = nullptr;
};

// Asserts nothing itself, so a test can tell the two failures apart: a null parser means the
// package did not open, a null document beside a valid parser means that only the document was
// refused. Callers have to check the document before using it.
Opened Open(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = test::OpenPackage(bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

Opened OpenDocumentXml(const std::string& documentXml) {
    return Open(OneDocumentPackage(documentXml));
}

// Writes the document through an update context over its own package into a
// new zip and returns the zip's bytes ("" when the save fails).
std::string SaveUpdated(Opened& opened, CSign* sign = nullptr, bool keepUnchanged = false) {
    // The context reads the source package through a stream of its own, independent of the one the
    // parser works with.
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    // The signature and the keep flags must be in place before WritePart, which chooses between
    // rewriting, handing on, keeping and doing nothing from the state of the context.
    if (sign) context->SetSignature(sign);
    if (keepUnchanged) {
        // The two flags work together: the first lets parts be kept as they are, the second drops
        // every entry that nobody marked. That is why OFD.xml needs a mark of its own below, as
        // the document marks just its own parts.
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
    }
    // The rest of the package (OFD.xml) is kept as a package writer would.
    if (keepUnchanged) context->KeepPart(L"OFD.xml", true);
    if (!opened.document->WritePart(context.get())) return {};
    // The output is read only after Finish has succeeded, since the zip is not complete before
    // that.
    if (!context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

// Document.xml as the writer makes it.
std::string RewrittenDocumentXml(Opened& opened) {
    // Without this flag an update would leave the source entry in place, and the test would read
    // back its own input. It is set on each call, so a second rewrite of the same document works
    // as well.
    opened.document->SetDocRootModified(true);
    return test::ReadEntry(SaveUpdated(opened), "Doc_0/Document.xml");
}

// Compares paths exactly, so callers pass them without a leading slash. The result points into the
// signature's own list and is valid only while that signature lives and its list is unchanged.
const CSign::Reference* FindReference(const CSign& sign, const std::wstring& path) {
    for (const CSign::Reference& reference : sign.GetReferences())
        if (reference.path == path) return &reference;
    return nullptr;
}

// ---- reader ------------------------------------------------------------------

TEST(CDocumentRead, FirstOfExclusivePairWins) {
    // The two pairs come in opposite orders, Outlines before OutlinesLoc but BookmarksLoc before
    // Bookmarks. Position in the file therefore decides, not a preference for the inline or the
    // Loc form.
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "<ofd:MaxUnitID>1</ofd:MaxUnitID>", kPage0,
        "<ofd:Outlines><ofd:OutlineElem Title=\"a\"/></ofd:Outlines>"
        "<ofd:OutlinesLoc>Outlines</ofd:OutlinesLoc>"
        "<ofd:BookmarksLoc>Bookmarks</ofd:BookmarksLoc><ofd:Bookmarks/>"));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // With a mask of several parts one match is enough. Here only Outlines counts as present, and
    // the answer is still 1.
    EXPECT_EQ(document.HasPart(kPartOutlines | kPartOutlinesLoc), 1);
    EXPECT_EQ(document.HasPart(kPartOutlines), 1);
    EXPECT_EQ(document.HasPart(kPartOutlinesLoc), 0);
    EXPECT_EQ(document.HasPart(kPartBookmarksLoc), 1);
    EXPECT_EQ(document.HasPart(kPartBookmarks), 0);
    // An empty mask matches nothing, even in a document that has parts.
    EXPECT_EQ(document.HasPart(0), 0);
}

TEST(CDocumentRead, IntegerTextsAreReadExactly) {
    struct Case {
        const char* text;
        uint32_t want;
    };
    // A negative number and a text without digits read as 0, a fraction is cut off (12.9 gives 12)
    // and a leading blank is skipped. 20000001 lies above 2^24, so a detour through float would
    // turn it into 20000000. 4294967295 is the largest uint32_t and must survive; one more reads
    // as 0.
    const Case kCases[] = {{"0", 0},   {"-3", 0},         {"abc", 0},
                           {"12.9", 12}, {"20000001", 20000001}, {" 4294967295", 4294967295u},
                           {"4294967296", 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        // The same text goes into four places, so the maximum ID, the default colour space, the
        // page ID and the template ID are held to one rule for numbers.
        Opened opened = OpenDocumentXml(test::DocumentXml(
            "<ofd:MaxUnitID>" + text + "</ofd:MaxUnitID>"
            "<ofd:TemplatePage ID=\"" + text + "\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>"
            "<ofd:DefaultCS>" + text + "</ofd:DefaultCS>",
            "<ofd:Page ID=\"" + text + "\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"));
        ASSERT_NE(opened.document, nullptr);
        EXPECT_EQ(opened.document->GetMaxUnitID(), c.want);
        EXPECT_EQ(opened.document->GetDefaultCS(), c.want);
        ASSERT_EQ(opened.document->GetPageCount(), 1);
        EXPECT_EQ(opened.document->GetPage(0)->GetID(), c.want);
        ASSERT_EQ(opened.document->GetTemplatePageCount(), 1);
        EXPECT_EQ(opened.document->GetTemplatePage(0)->GetID(), c.want);
    }
}

TEST(CDocumentRead, DocRootOfTheDocBodyAndDefaultColourSpace) {
    Opened opened = OpenDocumentXml(test::DocumentXml("<ofd:MaxUnitID>9</ofd:MaxUnitID><ofd:DefaultCS>5</ofd:DefaultCS>",
                                                      "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"));
    ASSERT_NE(opened.document, nullptr);
    EXPECT_EQ(opened.document->GetDocRootFromDocBody(), L"Doc_0/Document.xml");
    EXPECT_EQ(opened.document->GetDefaultCS(), 5u);
    // Cleared first, so that the check below sees the effect of SetDefaultCS alone.
    opened.document->SetModified(false);
    opened.document->SetDefaultCS(7);
    EXPECT_EQ(opened.document->GetDefaultCS(), 7u);
    EXPECT_FALSE(opened.document->IsModified()) << "storing the ID marks nothing";
    CDocument fresh;
    EXPECT_EQ(fresh.GetDocRootFromDocBody(), L"") << "no DocBody";
}

TEST(CDocumentRead, TemplateZOrder) {
    struct Case {
        const char* attribute;
        int want;
    };
    // The value is matched with its case: "Foreground" is recognised, "foreground" is not and
    // falls back to Background, just as a missing attribute does.
    const Case kCases[] = {{" ZOrder=\"Background\"", kZOrderBackground},
                           {"", kZOrderBackground},
                           {" ZOrder=\"foreground\"", kZOrderBackground},
                           {" ZOrder=\"Foreground\"", kZOrderForeground},
                           {" ZOrder=\"Body\"", kZOrderBody}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.attribute);
        Opened opened = OpenDocumentXml(test::DocumentXml(
            std::string("<ofd:TemplatePage ID=\"3\" Name=\"t\"") + c.attribute +
                " BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>",
            kPage0));
        ASSERT_NE(opened.document, nullptr);
        ASSERT_EQ(opened.document->GetTemplatePageCount(), 1);
        // The package holds no Tpl_0 part. The template is known from its entry in Document.xml
        // alone, its content is still pending, and the relative BaseLoc is joined to the
        // document's folder Doc_0.
        CTemplatePage* page = opened.document->GetTemplatePage(0);
        EXPECT_EQ(page->GetZOrder(), c.want);
        EXPECT_EQ(page->GetName(), L"t");
        EXPECT_TRUE(page->IsTemplatePage());
        EXPECT_TRUE(page->IsLoadPending());
        EXPECT_FALSE(page->IsModified());
        EXPECT_EQ(page->GetFilePath(), L"Doc_0/Tpls/Tpl_0/Content.xml");
    }
}

TEST(CDocumentRead, PagesWithoutPageChildrenLoad) {
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "<ofd:MaxUnitID>5</ofd:MaxUnitID>", "<ofd:Other/>"));
    ASSERT_NE(opened.document, nullptr);
    // A page list without any Page element is a valid document with zero pages, not a load
    // failure, and the common data is still read.
    EXPECT_TRUE(opened.document->IsLoaded());
    EXPECT_EQ(opened.document->GetPageCount(), 0);
    EXPECT_EQ(opened.document->GetMaxUnitID(), 5u);
}

TEST(CDocumentRead, PagesAndPageArea) {
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "<ofd:PageArea><ofd:PhysicalBox>0 0 100 200</ofd:PhysicalBox>"
        "<ofd:CropBox>1 2 3 4</ofd:CropBox><ofd:Rotate>90</ofd:Rotate></ofd:PageArea>",
        "<ofd:Page ID=\"7\" BaseLoc=\"Pages/Page_4/Content.xml\"/>"
        "<ofd:Page ID=\"9\" BaseLoc=\"/Doc_0/Pages/Page_2/Content.xml\"/>"));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    ASSERT_EQ(document.GetPageCount(), 2);
    // Lookup by ID is independent of the position: ID 9 belongs to the second page, index 1.
    // Unknown IDs and indexes off either end give null.
    EXPECT_EQ(document.GetPageByID(9), document.GetPage(1));
    EXPECT_EQ(document.GetPageByID(8), nullptr);
    EXPECT_EQ(document.GetPage(2), nullptr);
    EXPECT_EQ(document.GetPage(-1), nullptr);
    // A relative BaseLoc gets the document's folder in front, while one that starts with a slash
    // is taken as it stands and keeps the slash.
    EXPECT_EQ(document.GetPagePaths(),
              (std::vector<std::wstring>{L"Doc_0/Pages/Page_4/Content.xml",
                                         L"/Doc_0/Pages/Page_2/Content.xml"}));
    EXPECT_TRUE(document.HasPageAreaBox(kPhysicalBox));
    EXPECT_TRUE(document.HasPageAreaBox(kCropBox));
    // Only boxes written in the source count as present, although GetBox also answers for a
    // missing one, as the BleedBox below shows.
    EXPECT_FALSE(document.HasPageAreaBox(kApplicationBox));
    EXPECT_TRUE(document.HasPageAreaRotate());
    EXPECT_EQ(document.GetPageAreaRotate(), 90);
    OfdBox box;
    document.GetDocPageArea().GetBox(kBleedBox, box);  // missing: the PhysicalBox
    // The box text is x, y, width, height, so "0 0 100 200" gives a width of 100 and a height of
    // 200.
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 200);
}

// The page list is taken while Document.xml is parsed; a BaseLoc holding a
// reference reads it from the whole tree instead. Both give the same pages.
TEST(CDocumentRead, PageListsAsStreamedAndFromTheTree) {
    struct Case {
        const char* name;
        const char* thirdBaseLoc;  // as written in Document.xml
        const wchar_t* thirdRead;
    };
    // The cases differ only in the third page's location. The ampersand reference in the second
    // one forces the reading from the tree and must come back as a plain ampersand.
    const Case kCases[] = {
        {"streamed", "PS/P12/Content.xml", L"PS/P12/Content.xml"},
        {"from the tree", "Pages/P&amp;Q/Content.xml", L"Pages/P&Q/Content.xml"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Two lists, an element of another name among the pages, a page
        // with content, a prefixed ID, a page without ID.
        Opened opened = OpenDocumentXml(
            test::DocumentXml("<ofd:MaxUnitID>50</ofd:MaxUnitID>",
                              std::string("<ofd:Page ID=\"3\" BaseLoc=\"Pages/Page_7/Content.xml\"/>"
                                          "<ofd:Other/>"
                                          "<ofd:Page ofd:ID=\"4\" BaseLoc=\"Pages/Page_1/Content.xml\">"
                                          "<ofd:Note>x</ofd:Note></ofd:Page></ofd:Pages>"
                                          "<ofd:Pages><ofd:Page ID=\"5\" BaseLoc=\"") +
                                  c.thirdBaseLoc + "\"/><ofd:Page BaseLoc=\"Pages/Page_2/Content.xml\"/>"));
        ASSERT_NE(opened.document, nullptr);
        CDocument& document = *opened.document;
        // Four pages: the two lists are joined in order, and the element named Other is not
        // counted.
        ASSERT_EQ(document.GetPageCount(), 4);
        // The prefixed ID attribute still gives 4, and the page without an ID gets 0.
        // GetPageLocationAsRead finds that page under 0 as well.
        const uint32_t ids[] = {3, 4, 5, 0};
        const std::wstring locs[] = {L"Pages/Page_7/Content.xml", L"Pages/Page_1/Content.xml", c.thirdRead,
                                     L"Pages/Page_2/Content.xml"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(document.GetPage(i)->GetID(), ids[i]);
            EXPECT_EQ(document.GetPage(i)->GetBaseLoc(), locs[i]);
            EXPECT_EQ(document.GetPageLocationAsRead(ids[i]), locs[i]);
            // The location as read stays relative, while the page path carries the folder, for
            // example "Doc_0/Pages/Page_7/Content.xml" for the first page.
            EXPECT_EQ(document.GetPagePaths()[static_cast<size_t>(i)], L"Doc_0/" + locs[i]);
        }
        EXPECT_EQ(document.GetPageByID(5), document.GetPage(2));
        EXPECT_EQ(document.GetPageLocationAsRead(6), L"");
        // The next page part follows the highest folder number read
        // ("Page_7", or "PS/P12" in the short form).
        CPage* added = document.InsertPage(4);
        ASSERT_NE(added, nullptr);
        // The second character tells the cases apart: 'S' in "PS/P12", 'a' in "Pages". In the
        // streamed case the highest number is 12, so the new folder is Page_13. In the other case
        // "P&Q" supplies no number, the highest is 7 from Page_7, and the new folder is Page_8,
        // although there are only four pages.
        EXPECT_EQ(added->GetBaseLoc(), std::wstring(c.thirdBaseLoc[1] == 'S' ? L"Pages/Page_13/Content.xml"
                                                                             : L"Pages/Page_8/Content.xml"));
    }
}

TEST(CDocumentRead, RefusesBadDocumentXml) {
    struct Case {
        const char* name;
        std::string documentXml;
    };
    const Case kCases[] = {
        {"wrong root", "<ofd:Documents xmlns:ofd=\"http://www.ofdspec.org/2016\"/>"},
        {"not XML", "<ofd:Document"},
        {"empty", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Opened opened = OpenDocumentXml(c.documentXml);
        // The package itself opens in each case, because OFD.xml is well formed; only the document
        // is refused.
        ASSERT_NE(opened.parser, nullptr);
        EXPECT_EQ(opened.document, nullptr);
    }
    // A DocRoot naming no part.
    Opened missing = Open(test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})}}));
    ASSERT_NE(missing.parser, nullptr);
    EXPECT_EQ(missing.document, nullptr);
}

TEST(CDocumentRead, LoadFromDocBodyChecksItsInput) {
    CDocument document;
    EXPECT_FALSE(document.LoadFromDocBody(nullptr, DocRef{}));  // no parser either
    Opened opened = OpenDocumentXml(test::DocumentXml("", kPage0));
    ASSERT_NE(opened.document, nullptr);
    // Declared after opened, so it is destroyed first and does not outlive the parser it borrows.
    CDocument other;
    other.SetParser(opened.parser.get());
    // A parser is set now, so this refusal comes from the null node alone.
    EXPECT_FALSE(other.LoadFromDocBody(nullptr, DocRef{}));
    XmlNodePtr root = XmlGetRootElement(opened.parser->GetEntryFile());
    EXPECT_FALSE(other.LoadFromDocBody(root, DocRef{}));  // "OFD", not "DocBody"
    // The same object loads after two refused attempts, so a refusal leaves it usable.
    EXPECT_TRUE(other.LoadFromDocBody(XmlFindFirstChild(root, "DocBody"), DocRef{}));
}

TEST(CDocumentRead, UnknownContentMarksVersionAbove11) {
    // The attribute Odd is the unknown content. Everything else in the text is an element or
    // attribute that other tests read as known.
    const std::string documentXml = test::DocumentXml(
        "<ofd:TemplatePage ID=\"3\" Odd=\"1\" BaseLoc=\"T/Content.xml\"/>", kPage0);
    for (const char* version : {"1.1", "1.2"}) {
        SCOPED_TRACE(version);
        Opened opened = Open(test::MakePackage(
            {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"}, version)},
             {"Doc_0/Document.xml", documentXml}}));
        ASSERT_NE(opened.document, nullptr);
        // The same Document.xml raises the mark only when OFD.xml states version 1.2; at 1.1 the
        // odd attribute passes without one.
        EXPECT_EQ(opened.parser->HasUnknownContent(), std::string(version) == "1.2");
    }
}

// ---- writer ------------------------------------------------------------------

// A recognisable source Document.xml: any rewrite reformats it.
std::string SourceForWriter() {
    // The PublicRes entry is there so that the outcome table can check a resource file besides the
    // pages. The value 12 is what the regenerate row looks for in the output.
    return test::DocumentXml(
        "<ofd:MaxUnitID>12</ofd:MaxUnitID>"
        "<ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>"
        "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
        kPage0, "<!-- source -->");
}

// Maps each ID to itself. It is used only because a context with an ID map has to regenerate
// parts, and the identity mapping keeps the IDs in the output comparable with the source.
class CIDMapDouble final : public CIDMap {
public:
    int64_t MapResourceID(uint32_t id) override { return id; }
    int64_t MapDrawParamID(uint32_t id) override { return id; }
    int64_t MapCompositeUnitID(uint32_t id) override { return id; }
    int64_t MapTemplatePageID(uint32_t id) override { return id; }
    int64_t MapAttachmentID(uint32_t id) override { return id; }
    int64_t MapStampID(uint32_t id) override { return id; }
    int64_t NewObjectID() override { return -1; }
};

// Outcomes over (Document.xml dirty, MustRegenerateParts, MustCopyUnchangedParts,
// KeepsUnchangedParts).
TEST(CDocumentWrite, DocumentXmlOutcomeTable) {
    const std::string source = SourceForWriter();
    const std::string bytes = OneDocumentPackage(source, {{"Doc_0/PublicRes.xml", "<r/>"}});
    // Rewritten means new XML made from the document. Handed on means the source bytes go to the
    // signature while the zip entry stays. Kept means the entry is marked to survive a save that
    // drops unmarked ones. Untouched means the document does nothing and the update carries the
    // entry over.
    enum Outcome { kRewritten, kHandedOn, kKept, kUntouched };
    struct Case {
        const char* name;
        // dirty sets the document's own flag, copy passes a signature to the save, and keep sets
        // the keep flags. The regenerate branch builds its own context with a signature, so in
        // that row the copy column just describes the situation and is not read.
        bool dirty, regenerate, copy, keep;
        Outcome want;
    };
    // Read together, the rows give the precedence: a dirty document or a regenerating context
    // rewrites, otherwise a signature gets the source bytes, otherwise the parts are marked as
    // kept, otherwise nothing happens.
    const Case kCases[] = {
        {"dirty", true, false, false, false, kRewritten},
        {"dirty wins over copy and keep", true, false, true, true, kRewritten},
        {"regenerate", false, true, true, false, kRewritten},
        {"copy", false, false, true, false, kHandedOn},
        {"copy wins over keep", false, false, true, true, kHandedOn},
        {"keep", false, false, false, true, kKept},
        {"nothing", false, false, false, false, kUntouched},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each row opens the package anew, so that flags set or cleared by one save cannot
        // influence the next row.
        Opened opened = Open(bytes);
        ASSERT_NE(opened.document, nullptr);
        opened.document->SetDocRootModified(c.dirty);
        CSign sign;
        if (c.regenerate) {
            // An ID map makes the context regenerate; such a context has no
            // zip writer, so the signature shows what was handed on.
            std::unique_ptr<CSaveContext> context(
                CSaveContext::CreateWithIDMap(std::make_unique<CIDMapDouble>()));
            ASSERT_TRUE(context->MustRegenerateParts());
            context->SetSignature(&sign);
            EXPECT_TRUE(opened.document->WritePart(context.get()));
            const CSign::Reference* reference = FindReference(sign, L"Doc_0/Document.xml");
            ASSERT_NE(reference, nullptr);
            const std::string written = test::StreamBytes(reference->stream.Get());
            // Different bytes show that the XML was produced anew rather than copied; the maximum
            // ID below shows that it still carries the document's data.
            EXPECT_NE(written, source);
            EXPECT_NE(written.find("<ofd:MaxUnitID>12</ofd:MaxUnitID>"), std::string::npos);
            // Pages still write their files (copied for the signature).
            EXPECT_NE(FindReference(sign, L"Doc_0/Pages/Page_0/Content.xml"), nullptr);
            // This context produces no zip, so the checks on saved entries below do not apply.
            continue;
        }
        // Only rows with copy set pass the signature. In the others it has to stay empty, which is
        // checked after the switch.
        const std::string saved = SaveUpdated(opened, c.copy ? &sign : nullptr, c.keep);
        ASSERT_FALSE(saved.empty());
        const std::string written = test::ReadEntry(saved, "Doc_0/Document.xml");
        const CSign::Reference* reference = FindReference(sign, L"Doc_0/Document.xml");
        switch (c.want) {
            case kRewritten:
                EXPECT_NE(written, source);
                EXPECT_NE(written.find("xmlns:ofd=\"http://www.ofdspec.org/2016\""),
                          std::string::npos);
                // When a rewrite meets a signature, the signature must get the new bytes,
                // identical to those in the zip; a digest over the source text would not fit the
                // saved entry.
                if (c.copy) {
                    ASSERT_NE(reference, nullptr);
                    EXPECT_EQ(test::StreamBytes(reference->stream.Get()), written);
                }
                break;
            case kHandedOn:
                EXPECT_EQ(written, source);  // write-entry 0: the entry stays
                ASSERT_NE(reference, nullptr);
                EXPECT_EQ(test::StreamBytes(reference->stream.Get()), source);
                // Handing on reaches the pages and the resource file too, not just Document.xml.
                EXPECT_NE(FindReference(sign, L"Doc_0/Pages/Page_0/Content.xml"), nullptr);
                EXPECT_NE(FindReference(sign, L"Doc_0/PublicRes.xml"), nullptr);
                break;
            case kKept:
                // Only kept entries survive this save.
                EXPECT_EQ(written, source);
                // The page and the resource file survive as well, so the document marks the parts
                // it refers to along with Document.xml.
                EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Pages/Page_0/Content.xml"),
                          test::PageXml());
                EXPECT_TRUE(test::HasEntry(saved, "Doc_0/PublicRes.xml"));
                break;
            // The same entries remain as in the kept row, but for another reason: without the keep
            // flags an update retains entries that nobody marked.
            case kUntouched:
                EXPECT_EQ(written, source);
                EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Pages/Page_0/Content.xml"));
                break;
        }
        if (!c.copy) {
            EXPECT_TRUE(sign.GetReferences().empty());
        }
    }
}

TEST(CDocumentWrite, KeepMarkedOnlyDropsWhatNobodyKept) {
    // The control for the "kept" row: without the document's keep marks the
    // entries go.
    Opened opened = Open(OneDocumentPackage(SourceForWriter()));
    ASSERT_NE(opened.document, nullptr);
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    ASSERT_TRUE(context->SetOutput(output.Get()));
    context->SetKeepUnchanged(true);
    context->SetKeepMarkedOnly(true);
    // The only mark in this save. WritePart is not called, so nothing speaks for the document's
    // parts, and Document.xml has to be gone from the result.
    context->KeepPart(L"OFD.xml", true);
    ASSERT_TRUE(context->Finish());
    const std::string saved = test::StreamBytes(output.Get());
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Document.xml"));
}

TEST(CDocumentWrite, RewriteWritesCommonDataAndPages) {
    // The input mixes values that must return unchanged with two that a rewrite leaves out, an
    // ApplicationBox equal to the PhysicalBox and a Rotate of 0. The ID 20000001 and the fractions
    // 210.5 and 190.25 would expose a number format with too few digits.
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "<ofd:MaxUnitID>20000001</ofd:MaxUnitID>"
        "<ofd:PageArea><ofd:PhysicalBox>0 0 210.5 297</ofd:PhysicalBox>"
        "<ofd:ApplicationBox>0 0 210.5 297</ofd:ApplicationBox>"
        "<ofd:ContentBox>10 10 190.25 277</ofd:ContentBox>"
        "<ofd:Rotate>0</ofd:Rotate></ofd:PageArea>"
        "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"
        "<ofd:PublicResDir>PubDir</ofd:PublicResDir>"
        "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>"
        "<ofd:DocumentResDir>DocDir</ofd:DocumentResDir>"
        "<ofd:TemplatePage ID=\"2\" Name=\"T\" ZOrder=\"Foreground\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>"
        "<ofd:DefaultCS>4</ofd:DefaultCS>",
        "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"
        "<ofd:Page ID=\"20000001\" BaseLoc=\"Pages/Page_1/Content.xml\"/>"));
    ASSERT_NE(opened.document, nullptr);
    const std::string written = RewrittenDocumentXml(opened);
    const char* const kExpected[] = {
        "<ofd:MaxUnitID>20000001</ofd:MaxUnitID>",
        "<ofd:PhysicalBox>0 0 210.5 297</ofd:PhysicalBox>",
        "<ofd:ContentBox>10 10 190.25 277</ofd:ContentBox>",
        "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
        "<ofd:PublicResDir>PubDir</ofd:PublicResDir>",
        "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>",
        "<ofd:DocumentResDir>DocDir</ofd:DocumentResDir>",
        "<ofd:TemplatePage ID=\"2\" Name=\"T\" ZOrder=\"Foreground\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>",
        "<ofd:DefaultCS>4</ofd:DefaultCS>",
        "<ofd:Page ID=\"20000001\" BaseLoc=\"Pages/Page_1/Content.xml\"/>",
    };
    for (const char* expected : kExpected) {
        SCOPED_TRACE(expected);
        EXPECT_NE(written.find(expected), std::string::npos) << written;
    }
    EXPECT_EQ(written.find("ApplicationBox"), std::string::npos);  // equals the PhysicalBox
    EXPECT_EQ(written.find("Rotate"), std::string::npos);          // 0 is the default
    // The resource files keep their order.
    EXPECT_LT(written.find("PublicResDir"), written.find("DocumentRes.xml"));
}

TEST(CDocumentWrite, UntouchedPartsAreCopiedFromSource) {
    // Covers both forms of part, those with inline content such as Outlines and Bookmarks and
    // those that name a file or folder. None is changed after loading, so each must reappear with
    // its content intact.
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "<ofd:MaxUnitID>1</ofd:MaxUnitID>", kPage0,
        "<ofd:Outlines><ofd:OutlineElem Title=\"Chapter\"/></ofd:Outlines>"
        "<ofd:Permissions><ofd:Edit>false</ofd:Edit></ofd:Permissions>"
        "<ofd:Actions><ofd:Action Event=\"DO\"/></ofd:Actions>"
        "<ofd:VPreferencesLoc>VPrefs</ofd:VPreferencesLoc>"
        "<ofd:Bookmarks><ofd:Bookmark Name=\"b\"/></ofd:Bookmarks>"
        "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"
        "<ofd:CustomTags>Tags/CustomTags.xml</ofd:CustomTags>"
        "<ofd:CustomTagsDir>TagsDir</ofd:CustomTagsDir>"
        "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"
        "<ofd:AttachmentsDir>AttachsDir</ofd:AttachmentsDir>"
        "<ofd:Extensions>Extends/Extensions.xml</ofd:Extensions>"));
    ASSERT_NE(opened.document, nullptr);
    const std::string written = RewrittenDocumentXml(opened);
    // Listed in the order in which the writer puts the parts out, because the loop below also
    // checks their positions.
    const char* const kExpected[] = {
        "<ofd:OutlineElem Title=\"Chapter\"/>",
        "<ofd:Edit>false</ofd:Edit>",
        "<ofd:Action Event=\"DO\"/>",
        "<ofd:VPreferencesLoc>VPrefs</ofd:VPreferencesLoc>",
        "<ofd:Bookmark Name=\"b\"/>",
        "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>",
        "<ofd:CustomTags>Tags/CustomTags.xml</ofd:CustomTags>",
        "<ofd:CustomTagsDir>TagsDir</ofd:CustomTagsDir>",
        "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>",
        "<ofd:AttachmentsDir>AttachsDir</ofd:AttachmentsDir>",
        "<ofd:Extensions>Extends/Extensions.xml</ofd:Extensions>",
    };
    size_t last = 0;
    for (const char* expected : kExpected) {
        SCOPED_TRACE(expected);
        const size_t at = written.find(expected);
        // Has to stop the test when a text is missing: npos is the largest size_t, so it would
        // pass the order check below and then fail every later one.
        ASSERT_NE(at, std::string::npos) << written;
        EXPECT_GT(at, last);  // in the writer's order
        last = at;
    }
    // Copied elements do not declare the namespace again.
    EXPECT_EQ(written.find("xmlns:ofd"), written.rfind("xmlns:ofd"));
}

TEST(CDocumentWrite, RemovedPartsAreNotCopied) {
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "", kPage0,
        "<ofd:Outlines/><ofd:CustomTagsDir>TagsDir</ofd:CustomTagsDir>"
        "<ofd:Extensions>Extends/Extensions.xml</ofd:Extensions>"));
    ASSERT_NE(opened.document, nullptr);
    // One call takes a mask of several parts. Extensions is left out of it and serves as the
    // control that removal touches only the named parts.
    opened.document->SetPartRemoved(kChangedOutlines | kChangedCustomTagsDir, true);
    const std::string written = RewrittenDocumentXml(opened);
    EXPECT_EQ(written.find("Outlines"), std::string::npos);
    EXPECT_EQ(written.find("CustomTagsDir"), std::string::npos);
    EXPECT_NE(written.find("Extensions"), std::string::npos);
}

TEST(CDocumentWrite, SameBytesUnderDecimalCommaLocale) {
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "<ofd:MaxUnitID>3</ofd:MaxUnitID>"
        "<ofd:PageArea><ofd:PhysicalBox>0.5 0 210.25 297.125</ofd:PhysicalBox>"
        "<ofd:CropBox>1.5 2.75 3 4</ofd:CropBox></ofd:PageArea>",
        kPage0));
    ASSERT_NE(opened.document, nullptr);
    // Created before the first setlocale, so the previous locale comes back on every way out,
    // including the skip below.
    CScopedLocale restore;
    std::setlocale(LC_ALL, "C");
    const std::string plain = RewrittenDocumentXml(opened);
    // Makes sure that the reference text itself has decimal points; otherwise two equally wrong
    // outputs would compare as equal.
    ASSERT_NE(plain.find("0.5 0 210.25 297.125"), std::string::npos) << plain;
    // Systems without the locale skip only the comparison; the check under "C" has already run.
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // Saves the same document a second time, so the test also relies on a save leaving the
    // document's data as it was.
    const std::string comma = RewrittenDocumentXml(opened);
    EXPECT_EQ(comma, plain);
}

TEST(CDocumentWrite, NullContextIsHarmless) {
    Opened opened = OpenDocumentXml(test::DocumentXml("", kPage0));
    ASSERT_NE(opened.document, nullptr);
    // With no context there is nothing to write to, and that counts as success, not as a failed
    // save.
    EXPECT_TRUE(opened.document->WritePart(nullptr));
}

// ---- paths, maps, flags ----------------------------------------------------------

TEST(CDocument, NewDocumentState) {
    CDocument document;
    // Must come before GetDocRootPath below: that getter forms a missing path and in doing so
    // marks the document and its DocBody as modified.
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetFontEmbedMode(), 2);
    EXPECT_EQ(document.GetMaxUnitID(), 0u);
    OfdBox box;
    document.GetDocPageArea().GetBox(kPhysicalBox, box);
    EXPECT_EQ(box.width, 210);
    EXPECT_EQ(box.height, 297);
    EXPECT_EQ(document.GetDocRootPath(), L"Doc_0/Document.xml");  // formed on demand
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocBodyModified());
    EXPECT_EQ(document.GetDocDir(), L"Doc_0");

    CDocument fresh;
    // InitNew puts the given number into the folder name and sets all three flags at once, without
    // waiting for the path to be asked for.
    fresh.InitNew(8);
    EXPECT_EQ(fresh.GetDocRootPath(), L"Doc_8/Document.xml");
    EXPECT_TRUE(fresh.IsModified() && fresh.IsDocRootModified() && fresh.IsDocBodyModified());
}

// Reopen after a save clears the DocBody flag; that must not mark the
// package modified again, or every later save would rebuild OFD.xml.
TEST(CDocument, ClearingTheDocBodyFlagLeavesTheParserAlone) {
    CParser parser;
    CDocument document;
    document.SetParser(&parser);
    // Clearing is tested before setting, since the parser's flag would otherwise already be set
    // and hide a wrong mark.
    document.SetDocBodyModified(false);
    EXPECT_FALSE(parser.IsModified());
    document.SetDocBodyModified(true);
    EXPECT_TRUE(parser.IsModified());
}

TEST(CDocument, NewUnitIDStoresAndMarks) {
    Opened opened = OpenDocumentXml(test::DocumentXml("<ofd:MaxUnitID>41</ofd:MaxUnitID>", kPage0));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    EXPECT_FALSE(document.IsModified());
    // Counting goes on from the stored maximum: 41 gives 42, then 43, and 43 becomes the new
    // maximum. As the maximum is part of Document.xml, both the document and its root are marked
    // modified.
    EXPECT_EQ(document.NewUnitID(), 42);
    EXPECT_EQ(document.NewUnitID(), 43);
    EXPECT_EQ(document.GetMaxUnitID(), 43u);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocRootModified());
    // The registry continues the same count under the document's key, so IDs requested by either
    // way do not collide.
    EXPECT_EQ(GetDocumentRegistry()->NewUnitID(document.GetDocumentKey()), 44);
}

TEST(CDocument, PartsToDelete) {
    CDocument document;
    EXPECT_TRUE(document.MarkPartDeleted(L"/Doc_0/Res/font.ttf"));
    EXPECT_TRUE(document.MarkPartDeleted(L"Doc_0/Res/font.ttf"));
    EXPECT_TRUE(document.MarkPartDeleted(L"Doc_0/Res/字体.ttf"));
    // Three calls leave two entries: the leading slash is stripped, so the first two name the same
    // part, and marking it again still returns true. The names are held as UTF-8.
    EXPECT_EQ(document.GetPartsToDelete(),
              (std::set<std::string>{"Doc_0/Res/font.ttf", WideToUtf8(L"Doc_0/Res/字体.ttf")}));
    // Any number of leading slashes is dropped here too. The second call returns false because the
    // mark is already gone.
    EXPECT_TRUE(document.UnmarkPartDeleted(L"//Doc_0/Res/font.ttf"));
    EXPECT_FALSE(document.UnmarkPartDeleted(L"Doc_0/Res/font.ttf"));
}

TEST(CDocument, PartStreamMaps) {
    CDocument document;
    // Two separate streams, so comparing pointers shows which of them a lookup returns.
    CStreamRef first = CreateMemoryStreamCopy("1", 1);
    CStreamRef second = CreateMemoryStreamCopy("2", 1);
    document.AddPartStream(L"/Doc_0/a.xml", first);
    EXPECT_EQ(document.FindAddedPartStream(L"Doc_0/a.xml").Get(), first.Get());
    // The entry exists already, so the first stream stays; the plain AddPartStream below replaces
    // it. The slash makes no difference when adding or finding.
    document.AddPartStreamIfAbsent(L"Doc_0/a.xml", second);
    EXPECT_EQ(document.FindAddedPartStream(L"Doc_0/a.xml").Get(), first.Get());
    document.AddPartStream(L"Doc_0/a.xml", second);
    EXPECT_EQ(document.FindAddedPartStream(L"/Doc_0/a.xml").Get(), second.Get());
    EXPECT_FALSE(document.FindAddedPartStream(L"Doc_0/b.xml"));

    // Signature streams follow the same path rule and can be cleared together; a lookup afterwards
    // gives an empty reference.
    document.SetSignatureStream(L"/Doc_0/Signs/Sign_0/SignedValue.dat", first);
    EXPECT_EQ(document.GetSignatureStream(L"Doc_0/Signs/Sign_0/SignedValue.dat").Get(), first.Get());
    document.ClearSignatureStreams();
    EXPECT_FALSE(document.GetSignatureStream(L"Doc_0/Signs/Sign_0/SignedValue.dat"));
}

TEST(CDocument, NewUniquePartNameSkipsTakenNames) {
    Opened opened = OpenDocumentXml(test::DocumentXml("", kPage0));
    ASSERT_NE(opened.document, nullptr);
    Opened withFonts = Open(OneDocumentPackage(test::DocumentXml("", kPage0),
                                               {{"Doc_0/Res/font_0.ttf", "x"},
                                                {"Doc_0/Res/font_1.ttf", "y"}}));
    ASSERT_NE(withFonts.document, nullptr);
    CDocument& document = *withFonts.document;
    // font_0 and font_1 are entries of the package, so the first free number is 2. The next call
    // gives 3 although no part was written in between, so names handed out count as taken.
    EXPECT_EQ(document.NewUniquePartName(L"Doc_0/Res", L"font", L"ttf"), L"font_2.ttf");
    EXPECT_EQ(document.NewUniquePartName(L"Doc_0/Res", L"font", L"ttf"), L"font_3.ttf");
    // Numbers are counted per folder, so another folder starts at 0 again.
    EXPECT_EQ(document.NewUniquePartName(L"Doc_0/Other", L"font", L"ttf"), L"font_0.ttf");
    // Names longer than any fixed buffer are formed whole.
    const std::wstring longBase(40, L'n');
    EXPECT_EQ(document.NewUniquePartName(L"Doc_0/Res", longBase, L"otf"), longBase + L"_0.otf");
}

TEST(CDocument, OpenPartsThroughTheArchive) {
    Opened opened = OpenDocumentXml(test::DocumentXml("", kPage0));
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    EXPECT_NE(document.GetPackageArchive(), nullptr);
    // Three spellings of one part, plain, with a leading slash and with backslashes, must reach
    // the same entry.
    for (const wchar_t* path : {L"Doc_0/Pages/Page_0/Content.xml", L"/Doc_0/Pages/Page_0/Content.xml",
                                L"Doc_0\\Pages\\Page_0\\Content.xml"}) {
        SCOPED_TRACE(WideToUtf8(path));
        // The call returns a plain pointer that the caller has to release; Adopt hands that duty
        // to the reference.
        CStreamRef entry = CStreamRef::Adopt(document.OpenPartEntry(path));
        EXPECT_EQ(test::StreamBytes(entry.Get()), test::PageXml());
        XmlDocumentPtr parsed(document.ReadPartXml(path));
        EXPECT_EQ(XmlGetNodeName(XmlGetRootElement(parsed.get())), "Page");
    }
    CStreamRef shared = document.OpenPartStream(L"/Doc_0/Pages/Page_0/Content.xml");
    // Both spellings give the very same stream object, so it comes from a cache keyed by the
    // cleaned path.
    EXPECT_EQ(document.OpenPartStream(L"Doc_0/Pages/Page_0/Content.xml").Get(), shared.Get());
    document.ReleasePartCache();
    // The variable shared still holds the old stream, so a new one cannot appear at the same
    // address, and different pointers prove that the cache was emptied.
    EXPECT_NE(document.OpenPartStream(L"Doc_0/Pages/Page_0/Content.xml").Get(), shared.Get());
    // A part that does not exist gives null from both calls, so callers have to check the result.
    EXPECT_EQ(document.OpenPartEntry(L"Doc_0/none.xml"), nullptr);
    EXPECT_EQ(document.ReadPartXml(L"Doc_0/none.xml"), nullptr);

    // Without a parser there is no archive to read from, and each call answers with null or an
    // empty reference.
    CDocument unbound;
    EXPECT_EQ(unbound.OpenPartEntry(L"Doc_0/Document.xml"), nullptr);
    EXPECT_FALSE(unbound.OpenPartStream(L"Doc_0/Document.xml"));
    EXPECT_EQ(unbound.GetPackageArchive(), nullptr);
    unbound.ReleasePartCache();  // nothing without a parser
}

TEST(CDocument, FontEmbedding) {
    CDocument document;
    document.SetFontEmbedMode(1);
    EXPECT_EQ(document.GetFontEmbedMode(), 1);
    EXPECT_TRUE(document.MarkFontForEmbedding(7));
    // Marking a font twice succeeds both times but stores it once.
    EXPECT_TRUE(document.MarkFontForEmbedding(7));
    EXPECT_EQ(document.GetFontsMarkedForEmbedding().size(), 1u);
}

TEST(CDocument, ListPartPaths) {
    Opened opened = OpenDocumentXml(test::DocumentXml(
        "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"
        "<ofd:TemplatePage ID=\"2\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>",
        kPage0,
        "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"
        "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>"));
    ASSERT_NE(opened.document, nullptr);
    std::vector<std::wstring> paths;
    opened.document->ListPartPaths(paths);
    // The list follows a fixed order of its own: the annotations come before the pages, although
    // the source names them after. It holds what Document.xml refers to, whether or not the
    // package has the part; PublicRes.xml, for one, is not in this package.
    EXPECT_EQ(paths, (std::vector<std::wstring>{
                         L"Doc_0/Document.xml", L"Doc_0/PublicRes.xml",
                         L"Doc_0/Tpls/Tpl_0/Content.xml", L"Doc_0/Annots/Annotations.xml",
                         L"Doc_0/Pages/Page_0/Content.xml", L"Doc_0/Attachs/Attachments.xml"}));
}

}  // namespace
}  // namespace XK
