// The document-level parts of an OFD document in its PDF: outlines,
// destinations, actions, embedded media and attachments, the information
// dictionary; through the exports and over a PDF document of our own.
#include "ofd/convert/PDFMaker_doc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CPDF_Creator.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "tests/ofd/convert/OfdToPdfSupport.h"

namespace XK {
namespace {

using test::BuildOfd;
using test::ConvertedPdf;
using test::OfdPackageSpec;

// The page is named by its OFD ID, not its index, and dest carries the remaining attributes as
// ready XML text. With no event the Event attribute is left out altogether, so the reader's own
// default applies. Nothing is escaped here; callers pass text that is already valid inside an
// attribute.
std::string GotoAction(uint32_t page, const std::string& dest, const std::string& event = {}) {
    return "<ofd:Action" + (event.empty() ? std::string() : " Event=\"" + event + "\"") +
           "><ofd:Goto><ofd:Dest PageID=\"" + std::to_string(page) + "\" " + dest + "/></ofd:Goto></ofd:Action>";
}

// The inner text holds the entry's Actions element first and then its nested entries, which is how
// a tree of any depth is built by nesting calls. Expanded is written only to collapse an entry;
// leaving it out stands for the expanded state.
std::string Entry(const std::string& title, const std::string& inner, bool expanded = true) {
    return "<ofd:OutlineElem Title=\"" + title + "\"" + (expanded ? "" : " Expanded=\"false\"") + ">" + inner +
           "</ofd:OutlineElem>";
}

// Outline entries and pages use the same Actions element, so this wrapper serves both kinds of
// test.
std::string Actions(const std::string& actions) { return "<ofd:Actions>" + actions + "</ofd:Actions>"; }

// Pages 1000 (A4 upright) and 1001 (A4 lying, 210 mm high).
OfdPackageSpec TwoPages() {
    // The two pages differ in height on purpose: a y coordinate flipped with the wrong page's
    // height gives a visibly different number.
    OfdPackageSpec spec;
    spec.pages.push_back({test::Layer(test::FilledBox("10 10 20 20", "200 0 0")), {}, {}});
    spec.pages.push_back(
        {test::Layer(test::FilledBox("10 10 20 20", "0 0 200")), "<ofd:PhysicalBox>0 0 297 210</ofd:PhysicalBox>", {}});
    return spec;
}

// The children of an outline node by First and Next.
std::vector<CPDF_Dictionary> Children(const CPDF_Dictionary& node) {
    // The bound of 100 ends the walk when a broken Next chain loops back on itself. The test then
    // fails on a wrong count or link instead of hanging.
    std::vector<CPDF_Dictionary> items;
    for (CPDF_Dictionary item = node.GetDictFor("First"); item && items.size() < 100; item = item.GetDictFor("Next"))
        items.push_back(item);
    return items;
}

// Every node below the parent: Parent, First/Last, Prev/Next and Count as
// its children and state say; the titles in order into titles.
void CheckOutlineLinks(const CPDF_Dictionary& parent, std::vector<std::string>& titles) {
    // The walk is depth first: an entry's title is recorded before its children are visited, so
    // titles comes out in reading order and can be compared with one flat list.
    const std::vector<CPDF_Dictionary> items = Children(parent);
    // A node without First must lack Last as well. This is also where the recursion ends.
    if (items.empty()) {
        EXPECT_FALSE(parent.KeyExist("First"));
        EXPECT_FALSE(parent.KeyExist("Last"));
        return;
    }
    // Last is compared with the end of the Next chain as an object, not by its title. A chain cut
    // short, or a Last pointing at a middle child, fails here.
    EXPECT_TRUE(parent.GetDictFor("Last").IsSameObject(items.back()));
    for (size_t i = 0; i < items.size(); ++i) {
        titles.push_back(items[i].GetStringFor("Title"));
        EXPECT_TRUE(items[i].GetDictFor("Parent").IsSameObject(parent));
        // The outer siblings must lack the key itself, since a viewer takes the absence of Prev or
        // Next as the end of the list.
        if (i == 0) {
            EXPECT_FALSE(items[i].KeyExist("Prev"));
        } else {
            EXPECT_TRUE(items[i].GetDictFor("Prev").IsSameObject(items[i - 1]));
        }
        if (i + 1 == items.size()) {
            EXPECT_FALSE(items[i].KeyExist("Next"));
        }
        CheckOutlineLinks(items[i], titles);
    }
}

// An OFD document built from the package description, with an empty PDF whose pages stand
// for its pages (the page-object writer's matrix on each), recorded in the
// parts.
struct PartsFixture {
    // The order of the members matters at destruction: parts goes first, then the PDF, then the
    // parser, so parts never outlives the two documents whose pointers it was given.
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
    std::unique_ptr<CPDF_Document> pdf;
    // Stays null when the package or the PDF could not be opened, so each test asserts on it
    // before touching anything else in the fixture.
    std::unique_ptr<CPdfDocumentParts> parts;
    std::vector<CPDF_Dictionary> pages;

    explicit PartsFixture(const OfdPackageSpec& spec) {
        parser = test::OpenPackage(BuildOfd(spec));
        // The document is a plain pointer obtained from the parser, which is why the parser is
        // kept as a member and not as a local of this constructor.
        document = parser ? parser->GetDocument(DocRef{0, -1}) : nullptr;
        pdf = CPDF_Document::CreateNew();
        if (!document || !pdf) return;
        parts = std::make_unique<CPdfDocumentParts>(document, pdf.get());
        for (int i = 0; i < document->GetPageCount(); ++i) {
            CPage* page = document->GetPage(i);
            const CFX_RectF box = page->GetBox(kPhysicalBox);
            // Scales millimetres to points and turns the y axis over: x' = 2.835 x and y' = 2.835
            // (height - y). On the page 297 mm high, y = 20 becomes 2.835 * 277 = 785.295.
            const CFX_Matrix matrix(2.835f, 0, 0, -2.835f, 0, 2.835f * box.height);
            CPDF_Dictionary dict = pdf->CreateNewPage(-1, {0, 0, 2.835f * box.width, 2.835f * box.height});
            // Pages are registered under their OFD IDs because destinations name them that way.
            // The loop registers the whole document before a test asks for a destination, so a
            // link to a later page resolves too.
            parts->AddPage(page->GetID(), dict, matrix);
            // Kept in page order, so that pages[i] is the PDF page of OFD page i, and of the ID
            // 1000 + i in the documents built here.
            pages.push_back(dict);
        }
    }
    // Call this before AttachActions: the annotation is hung on the page set here and points back
    // to it through its P entry.
    void SetPage(int index) { parts->SetCurrentPage(document->GetPage(index), pages[index]); }
};

// Goes through the whole export. The tree mixes nested, collapsed, childless and actionless
// entries so that each kind of link has a first, a middle and a last case.
TEST(PdfDocumentParts, ExportedOutlineOfThreeLevelsLinksEveryEntry) {
    OfdPackageSpec spec = TwoPages();
    // The two targets alternate within the tree, so an entry that took its neighbour's or its
    // parent's action would lead to the wrong page.
    const std::string go1 = Actions(GotoAction(1000, "Type=\"Fit\""));
    const std::string go2 = Actions(GotoAction(1001, "Type=\"Fit\""));
    spec.documentRest = "<ofd:Outlines>" +
                        Entry("one", go1 + Entry("one.a", go1 + Entry("one.a.i", go2) + Entry("one.a.ii", go2)) +
                                         Entry("one.b", go2, false)) +
                        Entry("two", go2 + Entry("two.a", go1), false) + Entry("three", "") + "</ofd:Outlines>";
    const ConvertedPdf pdf = test::ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    CPDF_Dictionary outlines = pdf.document->GetRoot().GetDictFor("Outlines");
    ASSERT_TRUE(outlines);
    EXPECT_EQ(outlines.GetNameFor("Type"), "Outlines");
    std::vector<std::string> titles;
    CheckOutlineLinks(outlines, titles);
    // The list contains "two.a" although its parent is collapsed: collapsing changes the state of
    // an entry, not whether its children are written.
    EXPECT_EQ(titles, (std::vector<std::string>{"one", "one.a", "one.a.i", "one.a.ii", "one.b", "two", "two.a",
                                                 "three"}));
    const std::vector<CPDF_Dictionary> top = Children(outlines);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(outlines.GetIntegerFor("Count"), 3);
    EXPECT_EQ(top[0].GetIntegerFor("Count"), 2);       // expanded, two children
    EXPECT_FALSE(top[1].KeyExist("Count"));            // collapsed
    EXPECT_FALSE(top[2].KeyExist("Count"));            // no children
    EXPECT_EQ(Children(top[0])[0].GetIntegerFor("Count"), 2);
    // Each entry goes to its page, by reference.
    CPDF_Array dest = Children(Children(top[0])[0])[0].GetDictFor("A").GetArrayFor("D");
    ASSERT_TRUE(dest);
    // The entry looked at is "one.a.i", whose action names page ID 1001; the ID has to resolve to
    // the second page of the PDF.
    EXPECT_TRUE(dest.GetDirectObjectAt(0).IsSameObject(pdf.Page(1)));
    EXPECT_EQ(dest.GetNameAt(1), "Fit");
    // The entry "three" has no Actions element, so it is written as a bare title without an A key.
    EXPECT_FALSE(top[2].KeyExist("A"));
}

TEST(PdfDocumentParts, ASingleEntryHasNoSiblingsAndAnEmptyOutlineNoTree) {
    OfdPackageSpec spec = TwoPages();
    // One entry is both the first and the last of its level, the case in which a writer could
    // easily link it to itself.
    spec.documentRest = "<ofd:Outlines>" + Entry("only", "") + "</ofd:Outlines>";
    ConvertedPdf pdf = test::ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    const std::vector<CPDF_Dictionary> top = Children(pdf.document->GetRoot().GetDictFor("Outlines"));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_FALSE(top[0].KeyExist("Next"));
    EXPECT_FALSE(top[0].KeyExist("Prev"));

    // The element is present but holds no entries. The catalog must then lack the key, not carry
    // an outline dictionary without children.
    spec.documentRest = "<ofd:Outlines/>";
    pdf = test::ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    EXPECT_FALSE(pdf.document->GetRoot().KeyExist("Outlines"));
}

TEST(PdfDocumentParts, DestinationsNameTheTargetPageInItsOwnSpace) {
    // The target page is 297 mm high, the last page 210 mm: the y comes
    // from the target's height, and the page is named by reference.
    OfdPackageSpec spec = TwoPages();
    spec.documentRest = "<ofd:Outlines>" +
                        Entry("xyz", Actions(GotoAction(1000, "Type=\"XYZ\" Left=\"10\" Top=\"20\" Zoom=\"0\""))) +
                        "</ofd:Outlines>";
    const ConvertedPdf pdf = test::ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    CPDF_Array dest =
        Children(pdf.document->GetRoot().GetDictFor("Outlines"))[0].GetDictFor("A").GetArrayFor("D");
    // An XYZ destination holds five elements: the page, the kind, left, top and zoom.
    ASSERT_EQ(dest.GetCount(), 5u);
    // GetObjectAt returns the element as stored, while GetDirectObjectAt follows it. Together the
    // two checks prove that the page is referred to and not copied into the array.
    EXPECT_TRUE(dest.GetObjectAt(0).IsReference());
    EXPECT_TRUE(dest.GetDirectObjectAt(0).IsSameObject(pdf.Page(0)));
    EXPECT_EQ(dest.GetNameAt(1), "XYZ");
    EXPECT_NEAR(dest.GetNumberAt(2), 28.35, 1e-3);
    // 2.835 * (297 - 20) = 785.295. With the 210 mm of the other page the result would have been
    // 538.65.
    EXPECT_NEAR(dest.GetNumberAt(3), 785.295, 1e-3);
    EXPECT_EQ(dest.GetNumberAt(4), 0);

    // The remaining kinds are made by calling the parts directly, which spares an export for each
    // row of the table.
    PartsFixture fixture(TwoPages());
    ASSERT_TRUE(fixture.parts);
    struct Case {
        const char* name;
        int type;
        uint32_t page;
        std::vector<float> values;  // left, top, right, bottom, zoom
        const char* kind;           // null: no destination
        std::vector<float> numbers;
    };
    // OFD measures down from the top and PDF up from the bottom. The width case on the 210 mm page
    // gives 2.835 * (210 - 10) = 567. The rectangle comes out as left, bottom, right, top: its OFD
    // bottom of 60 yields the lower 671.895 and its top of 20 the upper 785.295.
    const Case cases[] = {
        {"fit", kDestFit, 1001, {}, "Fit", {}},
        {"fit width", kDestFitH, 1001, {0, 10}, "FitH", {2.835f * 200}},
        {"fit height", kDestFitV, 1000, {10}, "FitV", {28.35f}},
        {"rectangle", kDestFitR, 1000, {10, 20, 30, 60}, "FitR",
         {28.35f, 841.995f - 170.1f, 85.05f, 841.995f - 56.7f}},
        {"a page not written", kDestFit, 4242, {}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDest destination;
        std::array<float, 4> values {};
        // CDest takes its numbers packed by kind: a rectangle fills the four slots, while the
        // kinds with a single coordinate keep it in slot 0, be it a top or a left.
        if (c.type == kDestFitR) values = {c.values[0], c.values[1], c.values[2], c.values[3]};
        if (c.type == kDestFitH) values[0] = c.values[1];
        if (c.type == kDestFitV) values[0] = c.values[0];
        destination.Set(c.type, values);
        destination.SetPageID(c.page);
        CPDF_Array array = fixture.parts->MakeDestination(destination);
        // A page ID that was never registered yields an empty array, which a caller can test for
        // before it writes a link.
        if (!c.kind) {
            EXPECT_FALSE(array);
            continue;
        }
        ASSERT_TRUE(array);
        EXPECT_TRUE(array.GetDirectObjectAt(0).IsSameObject(fixture.pages[c.page - 1000]));
        EXPECT_EQ(array.GetNameAt(1), c.kind);
        // The exact length matters as much as the values: a plain Fit has two elements, FitH and
        // FitV three and FitR six.
        ASSERT_EQ(array.GetCount(), 2 + c.numbers.size());
        for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_NEAR(array.GetNumberAt(2 + i), c.numbers[i], 1e-2);
    }
}

TEST(PdfDocumentParts, UriActionsJoinTheirBaseInAscii) {
    struct Case {
        const char* base;
        const char* uri;
        const char* written;
    };
    // A base is joined with one slash, and an empty base adds none. The last row is encoded byte
    // by byte from UTF-8: 例 becomes %E4%BE%8B and the blank %20, while the colon and slashes of
    // the address stay as they are.
    const Case cases[] = {
        {"docs", "b.html", "docs/b.html"},
        {"", "b.html", "b.html"},
        {"", "http://例.cn/a b", "http://%E4%BE%8B.cn/a%20b"},
    };
    OfdPackageSpec spec = TwoPages();
    std::string actions;
    // The cases become one action each, in table order, so that action i can be checked against
    // case i below.
    for (const Case& c : cases)
        actions += std::string("<ofd:Action><ofd:URI URI=\"") + c.uri + "\" Base=\"" + c.base + "\"/></ofd:Action>";
    // This field is free XML that goes in before the page's content, so it can carry the page's
    // actions.
    spec.pages[0].templates = Actions(actions);
    PartsFixture fixture(spec);
    ASSERT_TRUE(fixture.parts);
    CActions* list = fixture.document->GetPage(0)->GetActions();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].written);
        CPDF_Dictionary made = fixture.parts->MakeURIAction(*list->GetAction(i));
        ASSERT_TRUE(made);
        EXPECT_EQ(made.GetNameFor("S"), "URI");
        EXPECT_EQ(made.GetNameFor("Type"), "Action");
        EXPECT_EQ(made.GetStringFor("URI"), cases[i].written);
        // An object number other than 0 means that the action is an indirect object, which other
        // dictionaries can refer to.
        EXPECT_NE(made.GetObjNum(), 0u);
    }
}

// A page with a sound (volume, repeat as given) and a movie on its actions,
// the media files in the public resources.
OfdPackageSpec MediaPage(const std::string& sound, const std::string& movieFile) {
    // The sound argument is attribute text for the Sound element. The movie's file name is a
    // parameter because its extension decides the content type that is written.
    OfdPackageSpec spec = TwoPages();
    spec.publicRes = "<ofd:MultiMedias><ofd:MultiMedia ID=\"60\" Type=\"Audio\"><ofd:MediaFile>beep.wav</ofd:MediaFile>"
                     "</ofd:MultiMedia><ofd:MultiMedia ID=\"61\" Type=\"Video\"><ofd:MediaFile>" +
                     movieFile + "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>";
    // The contents are not real media. The tests compare the embedded bytes and derive the type
    // from the name, so nothing has to be playable.
    spec.files = {{"beep.wav", "RIFF-sound"}, {movieFile, "movie-bytes"}};
    // The page's actions, written before its content.
    spec.pages[0].templates = "<ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:Sound ResourceID=\"60\" " + sound +
                              "/></ofd:Action><ofd:Action Event=\"PO\"><ofd:Movie ResourceID=\"61\" Operator=\"Pause\"/>"
                              "</ofd:Action><ofd:Action Event=\"DO\"><ofd:Goto><ofd:Dest PageID=\"1001\" Type=\"Fit\"/>"
                              "</ofd:Goto></ofd:Action><ofd:Action Event=\"PO\"><ofd:URI URI=\"http://x\"/>"
                              "</ofd:Action></ofd:Actions>";
    return spec;
}

TEST(PdfDocumentParts, PageActionsBecomeAScreenAnnotationByTheirEvents) {
    // The upper-case extension checks that the content type is found whatever the case of the file
    // name.
    PartsFixture fixture(MediaPage("Volume=\"40\" Repeat=\"true\"", "clip.AVI"));
    ASSERT_TRUE(fixture.parts);
    fixture.SetPage(0);
    CActions* actions = fixture.document->GetPage(0)->GetActions();
    ASSERT_TRUE(actions);
    ASSERT_EQ(actions->GetCount(), 4);
    // The rectangle is given as origin and size in PDF space and is written as two corners,
    // without a flip or a scale: 10 + 30 = 40 and 20 + 40 = 60.
    CPDF_Dictionary screen = fixture.parts->AttachActions(actions, {10, 20, 30, 40});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen.GetNameFor("Subtype"), "Screen");
    // The value 4 is the Print bit of the PDF annotation flags.
    EXPECT_EQ(screen.GetIntegerFor("F"), 4);
    EXPECT_TRUE(screen.GetDictFor("P").IsSameObject(fixture.pages[0]));
    CPDF_Array rect = screen.GetArrayFor("Rect");
    EXPECT_EQ(rect.GetNumberAt(2), 40);
    EXPECT_EQ(rect.GetNumberAt(3), 60);
    CPDF_Array annots = fixture.pages[0].GetArrayFor("Annots");
    // The page had no Annots array before, so exactly one entry shows that the array was created
    // and that the four actions share one annotation.
    ASSERT_EQ(annots.GetCount(), 1u);
    EXPECT_TRUE(annots.GetDirectObjectAt(0).IsSameObject(screen));

    // The click: the sound, a rendition of the embedded wave file.
    CPDF_Dictionary sound = screen.GetDictFor("A");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound.GetNameFor("S"), "Rendition");
    // In a rendition action, OP 0 plays the rendition R in the annotation AN, which is why the
    // action has to point back at its own screen.
    EXPECT_EQ(sound.GetIntegerFor("OP"), 0);
    EXPECT_TRUE(sound.GetDictFor("AN").IsSameObject(screen));
    EXPECT_FALSE(sound.KeyExist("Next"));
    CPDF_Dictionary rendition = sound.GetDictFor("R");
    EXPECT_EQ(rendition.GetNameFor("S"), "MR");
    // P holds the play parameters, and BE is their "best effort" half, which a player may ignore
    // if it can't honour them.
    EXPECT_EQ(rendition.GetDictFor("P").GetDictFor("BE").GetIntegerFor("V"), 40);
    // A repeat count of 0 means endless play in PDF, so Repeat="true" turns into a zero.
    EXPECT_EQ(rendition.GetDictFor("P").GetDictFor("BE").GetIntegerFor("RC"), 0);
    // Window type 2 is a hidden window, fitting for a clip that has no picture.
    EXPECT_EQ(rendition.GetDictFor("SP").GetDictFor("BE").GetIntegerFor("W"), 2);
    CPDF_Dictionary clip = rendition.GetDictFor("C");
    EXPECT_EQ(clip.GetNameFor("S"), "MCD");
    EXPECT_EQ(clip.GetStringFor("CT"), "audio/wav");
    // Permits a player to put the clip into a temporary file, subject to the document's
    // permissions. Without a TF entry the PDF default is never to do so.
    EXPECT_EQ(clip.GetDictFor("P").GetStringFor("TF"), "TEMPACCESS");
    CPDF_Dictionary spec = clip.GetDictFor("D");
    EXPECT_EQ(spec.GetNameFor("Type"), "Filespec");
    EXPECT_EQ(spec.GetStringFor("F"), "beep.wav");
    std::string data;
    // The bytes are read back through the file specification, the path by which a viewer reaches
    // an embedded file.
    ASSERT_TRUE(spec.GetDictFor("EF").GetStreamFor("F").GetData(data));
    EXPECT_EQ(data, "RIFF-sound");

    // The page's opening: the movie, then the link chained after it; the
    // document's opening is not attached.
    CPDF_Dictionary movie = screen.GetDictFor("AA").GetDictFor("PO");
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie.GetNameFor("S"), "Rendition");
    // The movie operator's constant is written as the OP number directly, so the constants must
    // keep the values PDF gives to these operations.
    EXPECT_EQ(movie.GetIntegerFor("OP"), kMoviePause);
    CPDF_Dictionary movieRendition = movie.GetDictFor("R");
    // A movie carries no volume or repeat here, so no play parameters are written for it at all.
    EXPECT_FALSE(movieRendition.KeyExist("P"));
    CPDF_Dictionary window = movieRendition.GetDictFor("SP").GetDictFor("BE");
    // Window type 0 is a floating window. It needs the F dictionary checked next: D gives its
    // size, starting with the width 400, and R = 2 lets the user resize it freely.
    EXPECT_EQ(window.GetIntegerFor("W"), 0);
    EXPECT_EQ(window.GetDictFor("F").GetArrayFor("D").GetIntegerAt(0), 400);
    EXPECT_EQ(window.GetDictFor("F").GetIntegerFor("R"), 2);
    EXPECT_EQ(movieRendition.GetDictFor("C").GetStringFor("CT"), "video/avi");
    EXPECT_EQ(movie.GetDictFor("Next").GetNameFor("S"), "URI");
    // The chain ends with the link. The DO action must not turn up as a third member.
    EXPECT_FALSE(movie.GetDictFor("Next").KeyExist("Next"));
}

TEST(PdfDocumentParts, SoundAtFullVolumeOnceHasNoPlayParameters) {
    // Full volume played once is what a player does anyway, so the P dictionary is dropped. The
    // unknown extension xyz covers a clip whose type can't be named.
    PartsFixture fixture(MediaPage("Volume=\"100\"", "clip.xyz"));
    ASSERT_TRUE(fixture.parts);
    fixture.SetPage(0);
    CPDF_Dictionary screen = fixture.parts->AttachActions(fixture.document->GetPage(0)->GetActions(), {0, 0, 1, 1});
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen.GetDictFor("A").GetDictFor("R").KeyExist("P"));
    EXPECT_EQ(screen.GetDictFor("AA").GetDictFor("PO").GetDictFor("R").GetDictFor("C").GetStringFor("CT"), "");

    // A missing resource leaves the action out, and an empty list makes no
    // annotation.
    OfdPackageSpec spec = TwoPages();
    spec.pages[0].templates = "<ofd:Actions><ofd:Action><ofd:Sound ResourceID=\"77\"/></ofd:Action></ofd:Actions>";
    PartsFixture missing(spec);
    ASSERT_TRUE(missing.parts);
    missing.SetPage(0);
    CPDF_Dictionary empty = missing.parts->AttachActions(missing.document->GetPage(0)->GetActions(), {0, 0, 1, 1});
    // The list is not empty, so the annotation is still made; it merely ends up without actions,
    // since resource 77 is not defined in this document.
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty.KeyExist("A"));
    EXPECT_FALSE(empty.KeyExist("AA"));
    auto none = CActions::Create();
    EXPECT_FALSE(missing.parts->AttachActions(none.get(), {0, 0, 1, 1}));
}

TEST(PdfDocumentParts, AttachmentsBecomeTheEmbeddedFilesTree) {
    OfdPackageSpec spec = TwoPages();
    spec.documentRest = "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>";
    // The locations are relative to the folder of the attachment list, so a.pdf is found at
    // Doc_0/Attachs/a.pdf. The names cover three cases: one that needs its extension added from
    // Format, one with a path to strip and an extension already there, and one marked external.
    spec.extraParts = {
        {"Doc_0/Attachs/Attachments.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Attachments ") + test::kOfdNs +
             "><ofd:Attachment ID=\"5\" Name=\"报告\" Format=\"pdf\"><ofd:FileLoc>a.pdf</ofd:FileLoc></ofd:Attachment>"
             "<ofd:Attachment ID=\"6\" Name=\"../notes.txt\" Format=\"txt\"><ofd:FileLoc>b.txt</ofd:FileLoc>"
             "</ofd:Attachment><ofd:Attachment ID=\"7\" Name=\"far\" Usage=\"external\"><ofd:FileLoc>/etc/x"
             "</ofd:FileLoc></ofd:Attachment></ofd:Attachments>"},
        {"Doc_0/Attachs/a.pdf", "%PDF-report"},
        {"Doc_0/Attachs/b.txt", "notes"},
    };
    PartsFixture fixture(spec);
    ASSERT_TRUE(fixture.parts);
    CPDF_Dictionary catalog = fixture.pdf->GetRoot();
    fixture.parts->WriteEmbeddedFiles(catalog);
    CPDF_Array names = catalog.GetDictFor("Names").GetDictFor("EmbeddedFiles").GetArrayFor("Names");
    // A name tree array alternates keys and values, so two files make four elements. The external
    // attachment is left out.
    ASSERT_EQ(names.GetCount(), 4u);
    // Sorted by their bytes: the plain name before the UTF-16 one.
    EXPECT_EQ(names.GetDirectObjectAt(0).GetString(), "notes.txt");
    // Each value follows its key. The key "notes.txt" starts with 0x6E and the UTF-16 key with
    // 0xFE, so byte order puts the plain name first; viewers search the tree by that order.
    CPDF_Dictionary plain = names.GetDirectObjectAt(1).AsDictionary();
    EXPECT_EQ(plain.GetStringFor("F"), "notes.txt");
    EXPECT_EQ(plain.GetStringFor("UF"), "notes.txt");
    CPDF_Dictionary chinese = names.GetDirectObjectAt(3).AsDictionary();
    // F is the older file name entry and takes GB18030 bytes here, while UF is the Unicode one and
    // is a text string. For an ASCII name the two are the same.
    EXPECT_EQ(chinese.GetStringFor("F"), WideToGb18030(L"报告.pdf"));
    EXPECT_EQ(chinese.GetStringFor("UF"), PdfTextString(L"报告.pdf"));
    EXPECT_EQ(names.GetDirectObjectAt(2).GetString(), PdfTextString(L"报告.pdf"));
    std::string data;
    ASSERT_TRUE(chinese.GetDictFor("EF").GetStreamFor("F").GetData(data));
    EXPECT_EQ(data, "%PDF-report");
    std::string bytes;
    {
        CStreamRef out = CreateNamedMemoryStreamShared(L"a.pdf");
        // The document is saved as well, because an outside checker can only judge the finished
        // file and not the objects in memory.
        ASSERT_TRUE(CPDF_Creator(fixture.pdf.get(), out.Get()).Create());
        ReadWholeStream(out.Get(), bytes);
    }
    EXPECT_EQ(test::QpdfProblems(bytes), "");
}

TEST(PdfDocumentParts, MimeTypesByExtension) {
    // The extension is what follows the last dot and is compared as a whole: "a.b.mp3" is an mp3,
    // while "xmpeg" is not taken for mpeg. No extension or an unknown one gives the empty string.
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"clip.AVI", "video/avi"}, {L"clip.xyz", ""},          {L"a.mpeg", "video/mpeg"}, {L"a.b.mp3", "audio/mp3"},
        {L"x.rmvb", "application/vnd.rn-realmedia"}, {L"noext", ""}, {L"a.rtsp", "application/x-rtsp"},
        {L"x.qt", "video/quicktime"}, {L"x.xmpeg", ""},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(MimeTypeForFile(name), type) << WideToUtf8(name);
}

TEST(PdfDocumentParts, PdfDatesCarryTheLocalOffset) {
    const char* old = std::getenv("TZ");
    // Copied at once, since the text behind getenv's pointer may change with the setenv calls
    // below. Afterwards the pointer serves only to tell whether the variable existed.
    const std::string saved = old ? old : "";
    // 2026-01-15 04:30:05 UT.
    const std::time_t instant = 1768451405;
    // The zones cover the awkward offsets: New York lies five hours behind, which moves the date
    // back to the 14th, and Kolkata's half hour turns 04:30:05 into 10:00:05.
    const std::pair<const char*, const char*> cases[] = {
        {"Asia/Shanghai", "D:20260115123005+08'00"},
        {"UTC", "D:20260115043005+00'00"},
        {"America/New_York", "D:20260114233005-05'00"},
        {"Asia/Kolkata", "D:20260115100005+05'30"},
    };
    for (const auto& [zone, text] : cases) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        EXPECT_EQ(FormatPdfDate(instant), text) << zone;
    }
    // The zone belongs to the whole process, so it is put back for the tests that follow. An unset
    // variable is removed again, which is not the same as setting it to an empty text.
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(PdfDocumentParts, TextStringsTakePdfDocEncodingWhereTheyCan) {
    // PDFDocEncoding agrees with Latin-1 for é, so one byte 0xE9 is enough and no byte order mark
    // is written.
    EXPECT_EQ(PdfTextString(L"Plain é"), "Plain \xE9");
    // The dash has a place of its own, 0x84, in PDFDocEncoding. The expected literal is split
    // because C++ would otherwise read the following b as another hex digit.
    EXPECT_EQ(PdfTextString(L"a\u2014b"), "a\x84" "b");
    // One character outside PDFDocEncoding moves the text to big-endian UTF-16 behind the mark FE
    // FF.
    EXPECT_EQ(PdfTextString(L"文"), std::string("\xFE\xFF\x65\x87", 4));
    // Beyond U+FFFF a surrogate pair is written: 0x1F600 - 0x10000 = 0xF600, which splits into
    // D83D and DE00. The length is spelled out because the last byte is zero and would end the
    // literal early.
    EXPECT_EQ(PdfTextString(L"\U0001F600"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
    // An empty text stays empty instead of becoming a lone byte order mark.
    EXPECT_EQ(PdfTextString(L""), "");
}

TEST(PdfDocumentParts, ExportWritesTheDocumentInformation) {
    OfdPackageSpec spec = TwoPages();
    spec.docInfo = "<ofd:Title>年度报告</ofd:Title><ofd:Author>Li</ofd:Author><ofd:Subject>Budget</ofd:Subject>"
                   "<ofd:Abstract>Short</ofd:Abstract><ofd:Keywords><ofd:Keyword>kw</ofd:Keyword></ofd:Keywords>";
    const ConvertedPdf pdf = test::ConvertOfd(BuildOfd(spec));
    ASSERT_TRUE(pdf.converted);
    EXPECT_EQ(test::QpdfProblems(pdf.bytes), "");
    CPDF_Dictionary info = pdf.document->GetInfo(false);
    ASSERT_TRUE(info);
    // The Chinese title needs UTF-16, while the plain author and subject stay as single bytes, so
    // both forms of a text string occur in one dictionary.
    EXPECT_EQ(info.GetStringFor("Title"), PdfTextString(L"年度报告"));
    EXPECT_EQ(info.GetStringFor("Author"), "Li");
    EXPECT_EQ(info.GetStringFor("Subject"), "Budget");
    EXPECT_EQ(info.GetStringFor("Keywords"), "Short");
    EXPECT_EQ(info.GetStringFor("Creator"), "didizur 1.0");
    const std::string date = info.GetStringFor("CreationDate");
    // The time of the export isn't known to the test, so only the shape is checked: "D:", fourteen
    // digits, a sign, two digits, an apostrophe and two digits make 22.
    EXPECT_EQ(date.size(), 22u) << date;
    EXPECT_EQ(date.rfind("D:20", 0), 0u) << date;
}

}  // namespace
}  // namespace XK
