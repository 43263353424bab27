// Resource clean-up: which fonts and media count as used (the used-resource
// walk), what the flags change, which files go with a removed or merged
// resource, and that pages read for the walk are released again.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ofd/document/AnnotFixture.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/UsedResources.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// Has no leading space; Part puts one between the element name and this.
const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Wraps body in a complete XML part. The attributes text follows the namespace directly, so it
// must begin with a space, as " BaseLoc=\"Res\"" does.
std::string Part(const std::string& root, const std::string& body,
                 const std::string& attributes = {}) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:") + root + " " + kNs +
           attributes + ">" + body + "</ofd:" + root + ">";
}

// ---- content snippets ----------------------------------------------------------

std::string TextIn(const std::string& font, const std::string& element = "TextObject") {
    // Takes the font reference as text so that a test can use one that is no number, such as "F1".
    // The object ID is fixed, so two texts in one layer share ID 40; the tests tell things apart
    // by resource IDs, not by object IDs.
    return "<ofd:" + element + " ID=\"40\" Boundary=\"0 0 50 10\" Font=\"" + font +
           "\" Size=\"5\"><ofd:TextCode X=\"0\" Y=\"5\">x</ofd:TextCode></ofd:" + element + ">";
}

std::string Text(int font, const std::string& element = "TextObject") {
    return TextIn(std::to_string(font), element);
}

std::string Layer(const std::string& objects) { return "<ofd:Layer ID=\"41\">" + objects + "</ofd:Layer>"; }

// The attributes text needs a leading space here. The children come before the path data, which is
// where fills, clips and actions are placed.
std::string PathWith(const std::string& children, const std::string& attributes = {}) {
    return "<ofd:PathObject ID=\"42\" Boundary=\"0 0 10 10\"" + attributes + ">" + children +
           "<ofd:AbbreviatedData>M 0 0 L 10 10</ofd:AbbreviatedData></ofd:PathObject>";
}

// Inside a clip area the element is named Text instead of TextObject, so the walk must recognise
// both names.
std::string ClipText(int font) {
    return PathWith("<ofd:Clips><ofd:Clip><ofd:Area>" + Text(font, "Text") +
                    "</ofd:Area></ofd:Clip></ofd:Clips>");
}

// The result is no graphic object by itself: callers put it inside a colour element such as
// FillColor, StrokeColor or BorderColor.
std::string PatternCell(const std::string& objects) {
    return "<ofd:Pattern Width=\"5\" Height=\"5\"><ofd:CellContent>" + objects +
           "</ofd:CellContent></ofd:Pattern>";
}

// Here the attributes text must not be empty-handed about its ID: it carries the resource
// references, and the space before it is already supplied, unlike in PathWith.
std::string Image(const std::string& attributes, const std::string& children = {}) {
    return "<ofd:ImageObject ID=\"43\" Boundary=\"0 0 10 10\" " + attributes + ">" + children +
           "</ofd:ImageObject>";
}

// Refers to a unit by ID; the fonts and media that the unit's content uses become reachable
// through this reference alone.
std::string Composite(int unit) {
    return "<ofd:CompositeObject ID=\"44\" Boundary=\"0 0 10 10\" ResourceID=\"" +
           std::to_string(unit) + "\"/>";
}

std::string Unit(int id, const std::string& content) {
    return "<ofd:CompositeGraphicUnit ID=\"" + std::to_string(id) +
           "\" Width=\"10\" Height=\"10\"><ofd:Content>" + content +
           "</ofd:Content></ofd:CompositeGraphicUnit>";
}

std::string Units(const std::string& units) {
    return "<ofd:CompositeGraphicUnits>" + units + "</ofd:CompositeGraphicUnits>";
}

// The event stays PO wherever the action is placed, including under an outline entry; what the
// tests vary is the place and the media ID.
std::string SoundAction(int media) {
    return "<ofd:Actions><ofd:Action Event=\"PO\"><ofd:Sound ResourceID=\"" + std::to_string(media) +
           "\"/></ofd:Action></ofd:Actions>";
}

// The file name is relative to the resource part's BaseLoc: Font(2, "a.ttf") in Doc_0 resolves to
// Doc_0/Res/a.ttf.
std::string Font(int id, const std::string& file) {
    return "<ofd:Font ID=\"" + std::to_string(id) + "\" FontName=\"F" + std::to_string(id) +
           "\"><ofd:FontFile>" + file + "</ofd:FontFile></ofd:Font>";
}

// The type is Image even for media that a sound or movie action refers to, so those cases rest on
// the ID being matched, not on the media type.
std::string Media(int id, const std::string& file) {
    return "<ofd:MultiMedia ID=\"" + std::to_string(id) + "\" Type=\"Image\"><ofd:MediaFile>" + file +
           "</ofd:MediaFile></ofd:MultiMedia>";
}

// ---- packages --------------------------------------------------------------------

// One document: fonts in PublicRes, media and further groups in DocumentRes
// (both with BaseLoc "Res"), pages 1..n with the given Content children, a
// template page when templateLayers is set, annotations of page 1, further
// Document.xml children and files under Doc_0/Res.
struct Spec {
    // The defaults give two fonts and two media with four different files. A test that leaves them
    // alone can thus tell what was removed without any merging getting in the way.
    std::string fonts = Font(2, "a.ttf") + Font(3, "b.ttf");
    std::string media = Media(5, "i.png") + Media(6, "j.png");
    std::string documentRes;
    // One page with an empty Content element. Assigning a new list replaces this page instead of
    // adding to it.
    std::vector<std::string> pages = {""};
    std::string pageRest;  // further children of every page part
    std::string templateLayers;
    std::string annotations;
    std::string documentRest;
    // Names are given without a folder; DocumentParts puts them under the document's Res folder.
    std::vector<test::PartText> files = {{"a.ttf", "font-a"},
                                         {"b.ttf", "font-b"},
                                         {"i.png", "image-five"},
                                         {"j.png", "image-six"}};
};

// Appends the parts below folder to parts, except Document.xml, whose text is returned. The caller
// decides where that one goes, and passing another folder lets two documents share one package.
std::string DocumentParts(const Spec& spec, const std::string& folder,
                          std::vector<test::PartText>& parts) {
    std::string pages;
    for (size_t i = 0; i < spec.pages.size(); ++i) {
        // IDs count from 1 and folders from 0, so the second page has ID 2 and lies in
        // Pages/Page_1.
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" +
                 std::to_string(i) + "/Content.xml\"/>";
        parts.push_back({folder + "/Pages/Page_" + std::to_string(i) + "/Content.xml",
                         Part("Page", "<ofd:Content>" + spec.pages[i] + "</ofd:Content>" + spec.pageRest)});
    }
    // The fixed maximum of 100 lies above the numeric IDs used in these packages, the highest
    // being the template page's 90.
    std::string common =
        "<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"
        "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>";
    // No page refers to the template through this helper; it is merely listed in the document.
    if (!spec.templateLayers.empty()) {
        common += "<ofd:TemplatePage ID=\"90\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
        parts.push_back({folder + "/Tpls/Tpl_0/Content.xml",
                         Part("Page", "<ofd:Content>" + spec.templateLayers + "</ofd:Content>")});
    }
    std::string rest = spec.documentRest;
    if (!spec.annotations.empty()) {
        rest += "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
        // The annotations belong to page ID 1, so they need a spec with at least one page.
        parts.push_back({folder + "/Annots/Annotations.xml",
                         Part("Annotations",
                              "<ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml</ofd:FileLoc></ofd:Page>")});
        parts.push_back({folder + "/Annots/Page_0/Annotation.xml", test::PageAnnotXml(spec.annotations)});
    }
    // With no fonts the part is still written, just without a Fonts element; media below are
    // handled likewise.
    parts.push_back({folder + "/PublicRes.xml",
                     Part("Res", spec.fonts.empty() ? "" : "<ofd:Fonts>" + spec.fonts + "</ofd:Fonts>",
                          " BaseLoc=\"Res\"")});
    parts.push_back({folder + "/DocumentRes.xml",
                     Part("Res",
                          (spec.media.empty() ? "" : "<ofd:MultiMedias>" + spec.media + "</ofd:MultiMedias>") +
                              spec.documentRes,
                          " BaseLoc=\"Res\"")});
    for (const test::PartText& file : spec.files) parts.push_back({folder + "/Res/" + file.name, file.text});
    return test::DocumentXml(common, pages, rest);
}

std::string Package(const Spec& spec) {
    std::vector<test::PartText> parts = {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})}};
    const std::string document = DocumentParts(spec, "Doc_0", parts);
    // Goes in directly behind OFD.xml. The text had to be built first, because DocumentParts
    // appends to the same vector and could invalidate an iterator taken earlier.
    parts.insert(parts.begin() + 1, {"Doc_0/Document.xml", document});
    return test::MakePackage(parts);
}

// ---- what is left --------------------------------------------------------------

// The ID texts of the document's fonts and media, sorted.
std::set<std::string> ResourceIDs(CDocument& document, int type) {
    // IDs are kept as written, so "012" and "12" would be two entries. A document without
    // resources gives an empty set, and a repeated ID shows once.
    std::set<std::string> ids;
    CResources* resources = document.GetResources();
    for (int p = 0; resources && p < resources->GetItemCount(); ++p) {
        CResource* part = resources->GetItemAt(p);
        for (int r = 0; part && r < part->GetResourceCount(); ++r) {
            CResourceObject* object = part->GetResourceAt(r);
            if (object && object->GetType() == type) ids.insert(object->GetIDText());
        }
    }
    return ids;
}

std::set<std::string> Fonts(CDocument& document) { return ResourceIDs(document, kResourceFont); }
std::set<std::string> MediaIDs(CDocument& document) { return ResourceIDs(document, kResourceMultimedia); }

std::wstring FontFileOf(CDocument& document, uint32_t id) {
    std::shared_ptr<CResourceObject> font = document.GetResources()->GetResourceByID(id);
    return font && font->GetType() == kResourceFont ? static_cast<CFont*>(font.get())->GetFontFilePath()
                                                    : L"<none>";
}

std::wstring MediaFileOf(CDocument& document, uint32_t id) {
    std::shared_ptr<CResourceObject> media = document.GetResources()->GetResourceByID(id);
    return media && media->GetType() == kResourceMultimedia
               ? static_cast<CMultimedia*>(media.get())->GetMediaFilePath()
               : L"<none>";
}

// ---- users -------------------------------------------------------------------------

TEST(ResourceCleanUp, EveryKindOfUserKeepsItsResources) {
    // Font 3 in a pattern cell, reused by several cases; where font 3 is expected there, the walk
    // must have gone into the colour.
    const std::string cellText = PatternCell(Text(3));
    struct Case {
        const char* name;
        std::string content;  // page 1's layers
        Spec extra;           // only documentRes, templateLayers, annotations, pageRest, documentRest
        std::set<std::string> fonts;
        std::set<std::string> media;
    };
    // Lets a case state just what differs from the default Spec, inside the initialiser of a const
    // array.
    auto with = [](auto change) {
        Spec spec;
        change(spec);
        return spec;
    };
    // Each case has fonts 2 and 3 and media 5 and 6 to begin with and lists what must remain. The
    // first one, with no user, loses all four; the others add one kind of user and name exactly
    // what it reaches.
    const Case cases[] = {
        {"nothing uses anything", Layer(""), {}, {}, {}},
        {"text object", Layer(Text(2)), {}, {"2"}, {}},
        {"text of a clip area", Layer(ClipText(3)), {}, {"3"}, {}},
        {"nested page blocks",
         Layer("<ofd:PageBlock ID=\"50\"><ofd:PageBlock ID=\"51\">" + Text(3) + "</ofd:PageBlock></ofd:PageBlock>"),
         {}, {"3"}, {}},
        {"pattern cell of a path fill", Layer(PathWith("<ofd:FillColor>" + cellText + "</ofd:FillColor>")),
         {}, {"3"}, {}},
        {"pattern cell of a text stroke",
         Layer("<ofd:TextObject ID=\"45\" Boundary=\"0 0 5 5\" Font=\"2\" Size=\"5\"><ofd:StrokeColor>" +
               cellText + "</ofd:StrokeColor><ofd:TextCode X=\"0\" Y=\"5\">y</ofd:TextCode></ofd:TextObject>"),
         {}, {"2", "3"}, {}},
        {"image: resource, substitution, mask",
         Layer(Image("ResourceID=\"5\" Substitution=\"6\"") + Image("ResourceID=\"0\" ImageMask=\"5\"")),
         {}, {}, {"5", "6"}},
        {"pattern cell of an image border",
         Layer(Image("ResourceID=\"5\"", "<ofd:Border><ofd:BorderColor>" + PatternCell(Text(2)) +
                                              "</ofd:BorderColor></ofd:Border>")),
         {}, {"2"}, {"5"}},
        {"composite unit content",
         Layer(Composite(7)),
         with([](Spec& s) { s.documentRes = Units(Unit(7, Text(3) + Image("ResourceID=\"6\""))); }),
         {"3"}, {"6"}},
        {"draw parameter with a pattern fill",
         "<ofd:Layer ID=\"41\" DrawParam=\"8\">" + PathWith("", " Fill=\"true\"") + "</ofd:Layer>",
         with([](Spec& s) {
             // The pattern sits in the draw parameter, not in the path. Font 3 is reached from the
             // layer's DrawParam 8 to its FillColor and from there into the cell.
             s.documentRes = "<ofd:DrawParams><ofd:DrawParam ID=\"8\"><ofd:FillColor>" +
                             PatternCell(Text(3)) + "</ofd:FillColor></ofd:DrawParam></ofd:DrawParams>";
         }),
         {"3"}, {}},
        {"annotation appearance", Layer(""),
         with([](Spec& s) {
             // The appearance has a direct user and an indirect one: font 3 through its text,
             // image 5 through unit 7. The page itself is empty, so neither can come from page
             // content.
             s.annotations = "<ofd:Annot ID=\"60\" Type=\"Stamp\"><ofd:Appearance Boundary=\"0 0 10 10\">" +
                             Text(3) + Composite(7) + "</ofd:Appearance></ofd:Annot>";
             s.documentRes = Units(Unit(7, Image("ResourceID=\"5\"")));
         }),
         {"3"}, {"5"}},
        {"template page", Layer(""), with([](Spec& s) { s.templateLayers = Layer(Text(2)); }), {"2"}, {}},
        {"sound action of a page", Layer(""), with([](Spec& s) { s.pageRest = SoundAction(6); }), {}, {"6"}},
        {"movie action of the document", Layer(""),
         with([](Spec& s) {
             s.documentRest = "<ofd:Actions><ofd:Action Event=\"DO\"><ofd:Movie ResourceID=\"5\"/>"
                              "</ofd:Action></ofd:Actions>";
         }),
         {}, {"5"}},
        {"sound action of an outline entry", Layer(""),
         with([](Spec& s) {
             // The action hangs on the inner of two nested entries, so looking at the top level
             // alone would lose media 6.
             s.documentRest = "<ofd:Outlines><ofd:OutlineElem Title=\"a\"><ofd:OutlineElem Title=\"b\">" +
                              SoundAction(6) + "</ofd:OutlineElem></ofd:OutlineElem></ofd:Outlines>";
         }),
         {}, {"6"}},
        {"action of a graphic object",
         Layer(PathWith("<ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:Sound ResourceID=\"5\"/></ofd:Action>"
                        "</ofd:Actions>")),
         {}, {}, {"5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, since the case is const and its pages are filled in from content here.
        Spec spec = c.extra;
        spec.pages = {c.content};
        test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
        ASSERT_TRUE(opened.document);
        opened.document->CleanUpResources();
        // Comparing whole sets catches both errors: a used resource removed and an unused one
        // left.
        EXPECT_EQ(Fonts(*opened.document), c.fonts);
        EXPECT_EQ(MediaIDs(*opened.document), c.media);

        // The result survives a save: removed entries and their files are gone.
        const std::string saved = test::SaveThroughCreator(opened.parser.get());
        ASSERT_FALSE(saved.empty());
        // One font file and one media file stand for the rest: a.ttf belongs to font 2 and j.png
        // to media 6, so each must be present exactly when its resource is expected.
        EXPECT_EQ(test::HasEntry(saved, "Doc_0/Res/a.ttf"), c.fonts.count("2") == 1);
        EXPECT_EQ(test::HasEntry(saved, "Doc_0/Res/j.png"), c.media.count("6") == 1);
        test::OpenedPackage again = test::OpenFirstDocument(saved);
        ASSERT_TRUE(again.document);
        EXPECT_EQ(Fonts(*again.document), c.fonts);
        EXPECT_EQ(MediaIDs(*again.document), c.media);
    }
}

// A walk that followed references without remembering where it had been would not return from this
// test.
TEST(ResourceCleanUp, CyclesOfUnitsAndDrawParametersEnd) {
    Spec spec;
    // Unit 7 names itself; units 8 and 9 name each other; draw parameters 10
    // and 11 are each other's Relative.
    spec.documentRes =
        Units(Unit(7, Composite(7) + Text(2)) + Unit(8, Composite(9)) + Unit(9, Composite(8) + Text(3))) +
        "<ofd:DrawParams><ofd:DrawParam ID=\"10\" Relative=\"11\"/><ofd:DrawParam ID=\"11\" "
        "Relative=\"10\"><ofd:FillColor>" + PatternCell(Image("ResourceID=\"5\"")) +
        "</ofd:FillColor></ofd:DrawParam></ofd:DrawParams>";
    // Each cycle must also be followed far enough. Font 3 is found by going from unit 8 to 9, and
    // image 5 by going from draw parameter 10 to its Relative 11. Media 6 has no user and goes.
    spec.pages = {"<ofd:Layer ID=\"41\" DrawParam=\"10\">" + Composite(7) + Composite(8) + "</ofd:Layer>"};
    test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
    ASSERT_TRUE(opened.document);
    opened.document->CleanUpResources();
    EXPECT_EQ(Fonts(*opened.document), (std::set<std::string>{"2", "3"}));
    EXPECT_EQ(MediaIDs(*opened.document), (std::set<std::string>{"5"}));
}

TEST(ResourceCleanUp, FontTextsAndIDsAreMatchedAsWrittenAndAsNumbers) {
    // Counting works without a resource list, so the matching can be checked before any package is
    // built.
    CResources* none = nullptr;
    UsedResources used(none);
    used.AddFontText("F1");
    used.AddFontText("12");
    used.AddFont(12);
    used.AddResource(5);
    EXPECT_EQ(used.GetFontUseCount("F1"), 1);
    // AddFontText("12") and AddFont(12) add to the same count, hence 2.
    EXPECT_EQ(used.GetFontUseCount("12"), 2);
    EXPECT_EQ(used.GetResourceUseCount("5"), 1);
    // Fonts and other resources are counted apart: using resource 5 does not make a font 5 used.
    EXPECT_EQ(used.GetFontUseCount("5"), 0);

    // A font whose ID text is not a number ("F1") is found by the text; one
    // written "012" by its numeric ID.
    Spec spec;
    spec.fonts = "<ofd:Font ID=\"F1\" FontName=\"N\"><ofd:FontFile>a.ttf</ofd:FontFile></ofd:Font>"
                 "<ofd:Font ID=\"012\" FontName=\"M\"><ofd:FontFile>b.ttf</ofd:FontFile></ofd:Font>" +
                 Font(13, "c.ttf");
    spec.files.push_back({"c.ttf", "font-c"});
    // The page says "F1" and "12". The first matches by text, the second reaches font "012"
    // because both read as 12; font 13 has no user and is removed.
    spec.pages = {Layer(TextIn("F1") + Text(12))};
    test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
    ASSERT_TRUE(opened.document);
    opened.document->CleanUpResources();
    EXPECT_EQ(Fonts(*opened.document), (std::set<std::string>{"012", "F1"}));
}

// ---- flags --------------------------------------------------------------------------

TEST(ResourceCleanUp, FlagsKeepFontsOrSkipPageContent) {
    // Page content uses font 2 and image 5, the annotation font 3, the
    // template page image 6; font 4 and image 7 are unused. Fonts 2 and 4
    // have identical bytes.
    Spec spec;
    // Font 4 shares its bytes with font 2, so the flag cases can also show whether fonts were
    // merged.
    spec.fonts = Font(2, "a.ttf") + Font(3, "b.ttf") + Font(4, "c.ttf");
    spec.media = Media(5, "i.png") + Media(6, "j.png") + Media(7, "k.png");
    spec.files = {{"a.ttf", "same"}, {"b.ttf", "font-b"}, {"c.ttf", "same"},
                  {"i.png", "i"},    {"j.png", "j"},      {"k.png", "k"}};
    spec.pages = {Layer(Text(2) + Image("ResourceID=\"5\""))};
    spec.annotations = "<ofd:Annot ID=\"60\" Type=\"Stamp\"><ofd:Appearance Boundary=\"0 0 10 10\">" +
                       Text(3) + "</ofd:Appearance></ofd:Annot>";
    spec.templateLayers = Layer(Image("ResourceID=\"6\""));
    struct Case {
        uint32_t flags;
        std::set<std::string> fonts;
        std::set<std::string> media;
    } const cases[] = {
        {0, {"2", "3"}, {"5", "6"}},
        {CDocument::kCleanUpKeepFonts, {"2", "3", "4"}, {"5", "6"}},
        {CDocument::kCleanUpSkipPageContent, {"3"}, {"6"}},
        {CDocument::kCleanUpKeepFonts | CDocument::kCleanUpSkipPageContent, {"2", "3", "4"}, {"6"}},
    };
    // With flags 0, unused font 4 and image 7 go. Keeping fonts saves font 4 but not image 7.
    // Skipping page content drops font 2 and image 5 although page 1 uses them, while the
    // annotation and the template page are still walked and keep font 3 and image 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
        ASSERT_TRUE(opened.document);
        EXPECT_EQ(opened.parser->CleanUpResources(c.flags), 0);
        EXPECT_EQ(Fonts(*opened.document), c.fonts);
        EXPECT_EQ(MediaIDs(*opened.document), c.media);
        // Font 4 still names its own file in spite of the identical bytes: keeping fonts rules out
        // merging them as well as removing them.
        if (c.fonts.count("4")) {
            EXPECT_EQ(FontFileOf(*opened.document, 4), L"Doc_0/Res/c.ttf");
        }
    }
}

// Both documents use the same resource IDs but different fonts. If use were pooled across
// documents, each would keep fonts 2 and 3.
TEST(ResourceCleanUp, ParserCleansEveryDocument) {
    Spec first;
    first.pages = {Layer(Text(2))};
    Spec second;
    second.pages = {Layer(Text(3))};
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml", "Doc_1/Document.xml"})}};
    const std::string doc0 = DocumentParts(first, "Doc_0", parts);
    const std::string doc1 = DocumentParts(second, "Doc_1", parts);
    // Here the Document.xml parts come last, as their texts exist only after the calls above have
    // filled the list.
    parts.push_back({"Doc_0/Document.xml", doc0});
    parts.push_back({"Doc_1/Document.xml", doc1});
    std::unique_ptr<CParser> parser = test::OpenPackage(test::MakePackage(parts));
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->CleanUpResources(0), 0);
    // The test opens no document itself, so finding both here depends on the parser having loaded
    // them for the clean-up and kept them.
    CDocument* zero = parser->FindLoadedDocument(0);
    CDocument* one = parser->FindLoadedDocument(1);
    ASSERT_TRUE(zero && one);
    EXPECT_EQ(Fonts(*zero), (std::set<std::string>{"2"}));
    EXPECT_EQ(Fonts(*one), (std::set<std::string>{"3"}));
}

// ---- files ---------------------------------------------------------------------------

TEST(ResourceCleanUp, RemovedResourcesTakeOnlyTheirOwnFiles) {
    // Font 2 is used; font 3 (unused) names font 2's file; font 4 (unused)
    // has a file of its own; font 5 (unused) names a file that is missing;
    // image 6 (unused) names font 2's file too.
    Spec spec;
    // Three ways for an unused resource not to own its file: shared with a used font, shared
    // across types with a font, or no such entry in the package.
    spec.fonts = Font(2, "a.ttf") + Font(3, "a.ttf") + Font(4, "d.ttf") + Font(5, "missing.ttf");
    spec.media = Media(6, "a.ttf");
    spec.files = {{"a.ttf", "font-a"}, {"d.ttf", "font-d"}};
    spec.pages = {Layer(Text(2))};
    test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
    ASSERT_TRUE(opened.document);
    std::vector<std::shared_ptr<CResourceObject>> held;
    // Taken before the clean-up, as a removed resource can no longer be looked up by ID. The
    // shared pointers keep the objects alive so that their flags can be read afterwards.
    for (uint32_t id : {3u, 4u, 5u, 6u}) held.push_back(opened.document->GetResources()->GetResourceByID(id));
    opened.document->CleanUpResources();
    EXPECT_EQ(Fonts(*opened.document), (std::set<std::string>{"2"}));
    EXPECT_TRUE(MediaIDs(*opened.document).empty());
    // In the order of the IDs above: of 3, 4, 5 and 6, font 4 alone owns its file.
    const bool owns[] = {false, true, false, false};
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(held[i]->GetIDText());
        // Tells a checked "does not own" from one that was merely not determined yet.
        EXPECT_TRUE(held[i]->IsFileShareChecked());
        EXPECT_EQ(held[i]->OwnsFile(), owns[i]);
    }

    const std::string saved = test::SaveThroughCreator(opened.parser.get());
    ASSERT_FALSE(saved.empty());
    // Font 2's file must survive the removal of two other resources that name it, while d.ttf
    // leaves together with font 4.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/a.ttf"), "font-a");
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Res/d.ttf"));
}

TEST(ResourceCleanUp, IdenticalFilesAreShared) {
    struct Case {
        const char* name;
        std::string fonts;
        std::string media;
        std::vector<test::PartText> files;
        // Chooses which resources are used, which decides between merging and removal.
        std::string content;
        // Font 3's and image 6's files afterwards, and the files the save
        // writes or drops.
        std::wstring font3;
        std::wstring media6;
        std::vector<std::string> kept;
        std::vector<std::string> dropped;
    };
    // Names font 4 and media 6 even for cases that do not define them, and such references simply
    // match nothing.
    const std::string useAll = Layer(Text(2) + Text(3) + Text(4) + Image("ResourceID=\"5\" Substitution=\"6\""));
    const Case cases[] = {
        {"identical fonts and media, one user each", Font(2, "a.ttf") + Font(3, "b.ttf"),
         Media(5, "i.png") + Media(6, "j.png"),
         {{"a.ttf", "same"}, {"b.ttf", "same"}, {"i.png", "pixels"}, {"j.png", "pixels"}}, useAll,
         L"Doc_0/Res/a.ttf", L"Doc_0/Res/i.png", {"Doc_0/Res/a.ttf", "Doc_0/Res/i.png"},
         {"Doc_0/Res/b.ttf", "Doc_0/Res/j.png"}},
        {"the second file has two users", Font(2, "a.ttf") + Font(3, "b.ttf") + Font(4, "b.ttf"),
         Media(5, "i.png") + Media(6, "j.png"), {{"a.ttf", "same"}, {"b.ttf", "same"}, {"i.png", "i"}, {"j.png", "j"}},
         useAll, L"Doc_0/Res/a.ttf", L"Doc_0/Res/j.png",
         {"Doc_0/Res/a.ttf", "Doc_0/Res/b.ttf", "Doc_0/Res/j.png"}, {}},
        {"same size, other bytes", Font(2, "a.ttf") + Font(3, "b.ttf"), Media(5, "i.png") + Media(6, "j.png"),
         {{"a.ttf", "abcd"}, {"b.ttf", "abce"}, {"i.png", "i"}, {"j.png", "j"}}, useAll, L"Doc_0/Res/b.ttf",
         L"Doc_0/Res/j.png", {"Doc_0/Res/a.ttf", "Doc_0/Res/b.ttf"}, {}},
        {"an unused twin is removed, not merged", Font(2, "a.ttf") + Font(3, "b.ttf"), Media(5, "i.png"),
         {{"a.ttf", "same"}, {"b.ttf", "same"}, {"i.png", "i"}}, Layer(Text(3)), L"Doc_0/Res/b.ttf", L"<none>",
         {"Doc_0/Res/b.ttf"}, {"Doc_0/Res/a.ttf"}},
    };
    // In the first case font 3 moves to a.ttf and b.ttf goes. In the second b.ttf has two users,
    // so nothing moves despite equal bytes. In the third "abcd" and "abce" have equal length, so
    // length alone must not decide. In the last font 2 is unused: it is removed first, and font 3
    // keeps b.ttf instead of being pointed at a file about to vanish.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spec spec;
        spec.fonts = c.fonts;
        spec.media = c.media;
        spec.files = c.files;
        spec.pages = {c.content};
        test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
        ASSERT_TRUE(opened.document);
        opened.document->CleanUpResources();
        EXPECT_EQ(FontFileOf(*opened.document, 3), c.font3);
        EXPECT_EQ(MediaFileOf(*opened.document, 6), c.media6);

        const std::string saved = test::SaveThroughCreator(opened.parser.get());
        ASSERT_FALSE(saved.empty());
        // The name is streamed into the message because a failing loop would otherwise not say
        // which file it was about.
        for (const std::string& name : c.kept) EXPECT_TRUE(test::HasEntry(saved, name)) << name;
        for (const std::string& name : c.dropped) EXPECT_FALSE(test::HasEntry(saved, name)) << name;
        test::OpenedPackage again = test::OpenFirstDocument(saved);
        ASSERT_TRUE(again.document);
        // Checks that the changed path was written to the resource part, not just held in memory.
        EXPECT_EQ(FontFileOf(*again.document, 3), c.font3);
        EXPECT_EQ(MediaFileOf(*again.document, 6), c.media6);
    }
}

TEST(ResourceCleanUp, KeepFontsMergesOnlyMedia) {
    Spec spec;
    spec.files = {{"a.ttf", "same"}, {"b.ttf", "same"}, {"i.png", "pixels"}, {"j.png", "pixels"}};
    // Both fonts and both images are used, so nothing is removed and a changed path can come from
    // merging alone.
    spec.pages = {Layer(Text(2) + Text(3) + Image("ResourceID=\"5\" Substitution=\"6\""))};
    test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
    ASSERT_TRUE(opened.document);
    opened.document->CleanUpResources(CDocument::kCleanUpKeepFonts);
    // Fonts 2 and 3 have equal bytes too, yet font 3 stays on b.ttf; the images show that merging
    // did run.
    EXPECT_EQ(FontFileOf(*opened.document, 3), L"Doc_0/Res/b.ttf");
    EXPECT_EQ(MediaFileOf(*opened.document, 6), L"Doc_0/Res/i.png");
}

// ---- pages ----------------------------------------------------------------------------

TEST(ResourceCleanUp, PagesReadForTheWalkAreReleased) {
    Spec spec;
    spec.pages = {Layer(Text(2)), Layer(Text(3)), Layer("")};
    spec.templateLayers = Layer("");
    test::OpenedPackage opened = test::OpenFirstDocument(Package(spec));
    ASSERT_TRUE(opened.document);
    CDocument& document = *opened.document;
    // The application shows page 2: its content stays.
    ASSERT_GT(document.GetPage(1)->GetLayerCount(), 0);
    document.CleanUpResources();
    // Font 2 is named on a page that was not loaded beforehand, so the walk must have read that
    // page before letting it go.
    EXPECT_EQ(Fonts(document), (std::set<std::string>{"2", "3"}));
    const uint32_t content = kPageLoadedContent | kPageLoadedContentDir;
    // The template page is cast so that the braced list has one element type. Fetching a page here
    // must not parse it, or the checks below would fail.
    for (CPage* page : {document.GetPage(0), document.GetPage(2),
                        static_cast<CPage*>(document.GetTemplatePage(0))}) {
        EXPECT_FALSE(page->IsParsed());
        // Neither content bit may remain, so a later access has to read the content again.
        EXPECT_EQ(page->GetLoadedMask() & content, 0u);
        // Reading and releasing is no edit; a page marked modified here would look changed to a
        // later save.
        EXPECT_FALSE(page->IsModified());
    }
    EXPECT_TRUE(document.GetPage(1)->IsParsed());
    // Page 2 was loaded by its user and not by the walk, so releasing it would take away content
    // still in use.
    EXPECT_NE(document.GetPage(1)->GetLoadedMask() & kPageLoadedContent, 0u);
    EXPECT_FALSE(document.GetPage(0)->IsModified());
}

}  // namespace
}  // namespace XK
