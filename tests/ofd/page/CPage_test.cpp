/*
 * Checks what a page answers before, while and after its part is read, and what its setters mark
 * as changed. A page finds its document through a key in the registry, so the tests either
 * register a bare document or open a small package with OpenPages. Changes travel from the page to
 * the document and, where asked, on to the document root. Many checks are about what must not
 * happen: a getter that parses the part needlessly, or a setter that marks an equal value. The
 * last tests follow the content through load, use count and release.
 */
#include "ofd/page/CPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CActions.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPageArea.h"
#include "ofd/page/CTemplatePage.h"
#include "tests/ofd/page/PageFixture.h"

namespace XK {
namespace {

using test::PagePart;

// A document registered for the test's lifetime, without a package.
class RegisteredDocument {
public:
    RegisteredDocument() : m_key(GetDocumentRegistry()->NewDocumentKey()) {
        auto document = std::make_shared<CDocument>();
        document->SetDocumentKey(m_key);
        // The folder of this path, Doc_3, is what relative page locations are resolved against.
        document->SetDocRootPath(L"Doc_3/Document.xml");
        // The local shared_ptr ends with the constructor, so this plain pointer is valid only as
        // long as the registry holds the document.
        m_document = document.get();
        GetDocumentRegistry()->Register(m_key, document);
    }
    // The tests declare the document before the page. Locals are destroyed in reverse order, so
    // the page goes first, while its key is still registered.
    ~RegisteredDocument() { GetDocumentRegistry()->Unregister(m_key); }
    const std::string& Key() const { return m_key; }
    CDocument* Get() const { return m_document; }

private:
    std::string m_key;
    CDocument* m_document = nullptr;
};

// Builds one prefixed element, so Box("Rotate", "-90") gives <ofd:Rotate>-90</ofd:Rotate>. It
// serves for any area value, not just for boxes.
std::string Box(const char* name, const char* text) {
    return std::string("<ofd:") + name + ">" + text + "</ofd:" + name + ">";
}

TEST(CPage, NewPage) {
    std::unique_ptr<CPage> page(CPage::Create());
    EXPECT_EQ(page->GetID(), 0u);
    EXPECT_TRUE(page->GetDocumentKey().empty());
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(page->IsLoadPending());
    EXPECT_FALSE(page->IsTemplatePage());
    EXPECT_FALSE(page->IsParsed());
    EXPECT_EQ(page->GetPartPath(), L"");  // no document
    EXPECT_EQ(page->GetContent(), nullptr);
    EXPECT_EQ(page->GetPageRes(), nullptr);
    EXPECT_EQ(page->GetTemplateCount(), 0u);
    CFX_RectF box;
    // With neither a part nor a document to ask, there is no area to read, and the result is -1.
    EXPECT_EQ(page->GetAreaBox(0, box), -1);
    // An unchanged page without a part has nothing to write, so this succeeds even without a
    // context.
    EXPECT_TRUE(page->WritePart(nullptr));
}

TEST(CPage, PartPathThroughTheRegistry) {
    RegisteredDocument document;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetDocumentKey(document.Key());
    // Backslashes become slashes, and the relative location is joined to the folder of the
    // document root.
    page->SetBaseLoc(L"Pages\\Page_0\\Content.xml");
    EXPECT_EQ(page->GetPartPath(), L"Doc_3/Pages/Page_0/Content.xml");
    EXPECT_EQ(page->GetPartFolder(), L"Doc_3/Pages/Page_0");
    // A leading slash means the path starts at the package root: it is not joined to Doc_3, and
    // the slash stays.
    page->SetBaseLoc(L"/Doc_3/Pages/Page_1/Content.xml");
    EXPECT_EQ(page->GetPartPath(), L"/Doc_3/Pages/Page_1/Content.xml");
}

TEST(CPage, SetModifiedMarksTheDocument) {
    RegisteredDocument document;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetDocumentKey(document.Key());
    // Sets the page's own flag and tells nobody.
    page->SetModifiedFlag(true);
    EXPECT_TRUE(page->IsModified());
    EXPECT_FALSE(document.Get()->IsModified());
    // The page is already modified, yet the document must still be marked: the notice may not be
    // skipped because the page's flag is set. The second argument decides whether the document
    // root is marked too.
    page->SetModified(true, false);
    EXPECT_TRUE(document.Get()->IsModified());
    EXPECT_FALSE(document.Get()->IsDocRootModified());
    page->SetModified(true, true);
    EXPECT_TRUE(document.Get()->IsDocRootModified());
}

TEST(CTemplatePage, SettersMarkOnlyRealChanges) {
    RegisteredDocument document;
    std::unique_ptr<CTemplatePage> page(CTemplatePage::Create());
    page->SetDocumentKey(document.Key());
    EXPECT_TRUE(page->IsTemplatePage());
    EXPECT_EQ(page->GetZOrder(), kZOrderBackground);
    EXPECT_TRUE(page->GetName().empty());

    // The Init calls store values as read from the file and mark nothing. The setters that follow
    // repeat the same values, so they mark nothing either.
    page->InitName(L"a");
    page->InitZOrder(kZOrderBody);
    page->SetName(L"a");
    page->SetZOrder(kZOrderBody);
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(document.Get()->IsModified());

    page->SetZOrder(kZOrderForeground);
    EXPECT_EQ(page->GetZOrder(), kZOrderForeground);
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(document.Get()->IsModified());
    // The z order of a template page is kept in the document root, so changing it must cause the
    // root to be written again.
    EXPECT_TRUE(document.Get()->IsDocRootModified());
}

// The page size comes from the head of the part; what counts as the page's
// Area, and which box a getter answers. The document's PageArea is
// 0 0 100 100 throughout.
TEST(CPage, AreaFromTheHeadOfThePart) {
    std::string manyTemplates;
    // Each element is 32 characters long, so 150 of them put 4800 characters in front of the Area
    // that follows.
    for (int i = 0; i < 150; ++i) manyTemplates += "<ofd:Template TemplateID=\"" + std::to_string(i + 200) + "\"/>";
    // A clip has an element named Area as well. It comes after Content and must not be taken for
    // the page's Area.
    const std::string clipArea =
        "<ofd:Content><ofd:Layer ID=\"5\"><ofd:PathObject ID=\"6\" Boundary=\"0 0 1 1\"><ofd:Clips><ofd:Clip>"
        "<ofd:Area><ofd:Path ID=\"7\" Boundary=\"0 0 1 1\"><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData>"
        "</ofd:Path></ofd:Area></ofd:Clip></ofd:Clips></ofd:PathObject></ofd:Layer></ofd:Content>";
    struct Case {
        const char* name;
        std::string part;
        // 0 is the PhysicalBox, 1 the ApplicationBox and 4 the CropBox.
        int box;
        float width;     // of GetBox(box)
        bool ownArea;    // HasAreaBox(0) or not
        bool parsed;     // the part was parsed to find the Area
    };
    // An Area that starts past the head is not looked for, so the document's width of 100 is the
    // answer. If the Area starts in the head but its closing tag lies beyond, the part is parsed
    // and the true width of 70 is found. A box with three numbers counts as undefined.
    const Case kCases[] = {
        {"prefixed", PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 210 297") + "</ofd:Area>"), 0, 210, true,
         false},
        {"no prefix",
         "<Page><Area><PhysicalBox>0 0 50 60</PhysicalBox></Area><Content/></Page>", 0, 50, true, false},
        {"clip area after Content", PagePart(clipArea), 0, 100, false, false},
        {"Area past the head", PagePart(manyTemplates + "<ofd:Area>" + Box("PhysicalBox", "0 0 210 297") +
                                        "</ofd:Area>"),
         0, 100, false, false},
        {"closing tag past the head",
         PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 70 297") + std::string(5000, ' ') + "</ofd:Area>"),
         0, 70, true, true},
        {"three numbers: the document's", PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 210") + "</ofd:Area>"),
         0, 100, false, false},
        {"ApplicationBox of width 0: the PhysicalBox",
         PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 210 297") + Box("ApplicationBox", "0 0 0 297") +
                  "</ofd:Area>"),
         1, 210, true, false},
        {"no Area: the document's CropBox", PagePart("<ofd:Content/>"), 4, 100, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::PagePackage package = test::OpenPages({c.part});
        CPage* page = package.Page(0);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsLoadPending());
        // This call comes first because it is what looks for the Area. The checks after it see the
        // state it left behind.
        EXPECT_EQ(page->GetBox(c.box).width, c.width);
        EXPECT_EQ(page->HasAreaBox(0), c.ownArea);
        EXPECT_EQ(page->IsParsed(), c.parsed);
        EXPECT_FALSE(page->IsModified());
    }
}

TEST(CPage, RotateOfThePageElseOfTheDocument) {
    struct Case {
        std::string part;
        int rotate;
    };
    // A negative or unreadable angle reads as 0 and a fraction is cut off, so 90.7 gives 90. Once
    // the page has an Area with a Rotate, even a bad one, the document's 270 is not used.
    const Case kCases[] = {
        {PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 1 1") + Box("Rotate", "-90") + "</ofd:Area>"), 0},
        {PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 1 1") + Box("Rotate", "90.7") + "</ofd:Area>"), 90},
        {PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 1 1") + Box("Rotate", "x") + "</ofd:Area>"), 0},
        {PagePart("<ofd:Content/>"), 270},  // the document's
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.part);
        test::PagePackage package = test::OpenPages(
            {c.part}, {}, "<ofd:PhysicalBox>0 0 100 100</ofd:PhysicalBox><ofd:Rotate>270</ofd:Rotate>");
        ASSERT_NE(package.Page(0), nullptr);
        EXPECT_EQ(package.Page(0)->GetRotate(), c.rotate);
    }
}

TEST(CPage, SetBoxMarksOnlyRealChanges) {
    test::PagePackage package =
        test::OpenPages({PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 210 297") + "</ofd:Area>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    package.document->SetModified(false);
    // Setting the value the page already has succeeds without a mark and, as the held mask shows,
    // without making the Area an object.
    EXPECT_TRUE(page->SetBox(kPhysicalBox, CFX_RectF{0, 0, 210, 297}));
    EXPECT_FALSE(page->IsModified());
    EXPECT_FALSE(package.document->IsModified());
    EXPECT_EQ(page->GetHeldMask() & kPageHeldArea, 0u);

    // A box not defined before (read as a copy of the PhysicalBox) becomes
    // defined without a change.
    EXPECT_FALSE(page->HasAreaBox(kCropBox));
    page->SetBox(kCropBox, CFX_RectF{0, 0, 210, 297});
    EXPECT_TRUE(page->HasAreaBox(kCropBox));
    EXPECT_FALSE(page->IsModified());

    // Width and height are swapped, which is a real change and reaches the document as well.
    page->SetBox(kPhysicalBox, CFX_RectF{0, 0, 297, 210});
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(package.document->IsModified());
    EXPECT_EQ(page->GetBox(0).width, 297);
}

TEST(CPage, TemplateReferences) {
    test::PagePackage package = test::OpenPages({PagePart(
        "<ofd:Template TemplateID=\"7\" ZOrder=\"Foreground\"/>"
        "<ofd:Template TemplateID=\"7\" ZOrder=\"foreground\"/>"
        "<ofd:Template TemplateID=\"8\" ZOrder=\"Body\"/>"
        "<ofd:Template TemplateID=\"9\"/>"
        "<ofd:Template ZOrder=\"Background\"/>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    struct Want {
        uint32_t id;
        int zOrder;
        uint32_t mask;
    };
    // In the z order column 0 is Body, 1 Foreground and 2 Background. In the mask, 1 says that the
    // ID was given and 2 that a ZOrder was given. Names are case sensitive: "foreground" falls
    // back to 2 but still sets its mask bit. Without a TemplateID the ID is 0.
    const Want kWant[] = {{7, 1, 3}, {7, 2, 3}, {8, 0, 3}, {9, 2, 1}, {0, 2, 2}};
    // Repeated IDs and the entry without an ID are kept, so an index matches the position in the
    // part.
    ASSERT_EQ(page->GetTemplateCount(), 5u);
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        CTemplateRef reference;
        ASSERT_TRUE(page->GetTemplate(i, reference));
        EXPECT_EQ(reference.templateID, kWant[i].id);
        EXPECT_EQ(reference.zOrder, kWant[i].zOrder);
        EXPECT_EQ(reference.mask, kWant[i].mask);
    }
    CTemplateRef untouched;
    EXPECT_FALSE(page->GetTemplate(5, untouched));
    EXPECT_EQ(page->GetTemplatePage(5), nullptr);
    EXPECT_EQ(page->GetTemplatePage(0), nullptr);  // the document has no template 7
}

// Maps (x, y) through the matrix.
CFX_PointF Map(const CFX_Matrix& m, float x, float y) { return m.Transform(CFX_PointF{x, y}); }

TEST(CPage, DisplayMatrixTurnsTheBoxOntoTheDevice) {
    const CFX_RectF box{0, 0, 210, 297};
    struct Case {
        // Quarter turns, clockwise on a device whose y axis points down. Other values wrap around
        // at 4, so 5 acts as 1 and -1 as 3.
        int turns;
        int width, height;  // the device rectangle at 0, 0
        float x, y;         // a page point
        float dx, dy;       // where it lands
    };
    // With one turn x becomes the device width minus y, and y becomes x: 10, 20 lands on 297 - 20
    // = 277 and 10. Odd turns use a device of 297 by 210, so the scale stays 1. The second case
    // halves the width, and the far corner still lands on the device's far corner.
    const Case kCases[] = {
        {0, 210, 297, 10, 20, 10, 20},    {0, 105, 148, 210, 297, 105, 148},
        {1, 297, 210, 0, 0, 297, 0},      {1, 297, 210, 10, 20, 277, 10},
        {2, 210, 297, 0, 0, 210, 297},    {2, 210, 297, 10, 20, 200, 277},
        {3, 297, 210, 0, 0, 0, 210},      {3, 297, 210, 10, 20, 20, 200},
        {5, 297, 210, 10, 20, 277, 10},   {-1, 297, 210, 10, 20, 20, 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.turns);
        CFX_Matrix matrix;
        EXPECT_TRUE(CPage::GetDisplayMatrix(matrix, box, 0, 0, c.width, c.height, c.turns));
        const CFX_PointF point = Map(matrix, c.x, c.y);
        EXPECT_FLOAT_EQ(point.x, c.dx);
        EXPECT_FLOAT_EQ(point.y, c.dy);
    }
    // The box's origin goes first: a box at 10, 10 maps its corner onto the
    // device's.
    CFX_Matrix shifted;
    CPage::GetDisplayMatrix(shifted, CFX_RectF{10, 10, 100, 100}, 5, 5, 200, 200, 0);
    EXPECT_FLOAT_EQ(Map(shifted, 10, 10).x, 5);
    // The box is 100 high and the device 200, so 110 gives (110 - 10) * 2 + 5 = 205.
    EXPECT_FLOAT_EQ(Map(shifted, 110, 110).y, 205);
    CFX_Matrix one, five;
    CPage::GetDisplayMatrix(one, box, 0, 0, 297, 210, 1);
    CPage::GetDisplayMatrix(five, box, 0, 0, 297, 210, 5);
    EXPECT_EQ(one, five);
}

TEST(CPage, ReleaseContentKeepsWhatIsInUse) {
    test::PagePackage package = test::OpenPages(
        {PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 210 297") +
                  "</ofd:Area><ofd:Content><ofd:Layer ID=\"2\"/></ofd:Content>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    // Passing true also counts a use, which holds the content until ReleaseUse.
    EXPECT_TRUE(page->LoadContent(true));
    EXPECT_EQ(page->GetUseCount(), 1);
    CContent* content = page->GetContent();
    ASSERT_NE(content, nullptr);
    page->ReleaseContentIfUnused();
    EXPECT_EQ(page->GetContent(), content);  // in use: kept
    EXPECT_EQ(page->GetLoadedMask() & kPageLoadedContent, kPageLoadedContent);

    // This lowers the count and frees nothing by itself. The next call drops the content, after
    // which the pointer taken above must not be used.
    page->ReleaseUse();
    page->ReleaseContentIfUnused();
    EXPECT_EQ(page->GetLoadedMask() & kPageLoadedContent, 0u);
    EXPECT_FALSE(page->IsParsed());  // the parsed part goes with the content
    ASSERT_NE(page->GetContent(), nullptr);  // read again from the package
    EXPECT_EQ(page->GetLayerCount(), 1);

    // A changed page does not let its content go.
    ASSERT_NE(page->GetLayer(0)->AddObject(kObjectPath, -1), nullptr);
    page->ReleaseContentIfUnused();
    ASSERT_NE(page->GetContent(), nullptr);
    EXPECT_EQ(page->GetLayer(0)->GetObjectCount(), 1);
}

// A page scrolled past keeps nothing of its part but the pieces already read
// as objects: they stay the same objects, and asking for them again does not
// parse the part again.
TEST(CPage, ReleasedPageKeepsItsReadPiecesWithoutTheParsedPart) {
    test::PagePackage package = test::OpenPages(
        {PagePart("<ofd:Area>" + Box("PhysicalBox", "0 0 210 297") +
                  "</ofd:Area><ofd:Content><ofd:Layer ID=\"2\"/></ofd:Content>"
                  "<ofd:Actions><ofd:Action Event=\"PO\"><ofd:URI URI=\"https://example.org/\"/></ofd:Action>"
                  "</ofd:Actions>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    // Without the argument no use is counted, so the release below goes through without a
    // ReleaseUse.
    EXPECT_TRUE(page->LoadContent());
    CActions* actions = page->GetActions();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(page->IsParsed());

    page->ReleaseContentIfUnused();
    EXPECT_FALSE(page->IsParsed());
    // Comparing the pointers shows it is the same object, so a caller may hold on to it across the
    // release.
    EXPECT_EQ(page->GetActions(), actions);
    // An explicit load must notice that the actions are already held. Reading them again would
    // parse the part and replace the object.
    page->LoadActions();
    EXPECT_EQ(page->GetActions(), actions);
    EXPECT_FALSE(page->IsParsed());  // the actions were not read again
    EXPECT_EQ(page->GetUseCount(), 0);

    // Shown again: the content is read anew, the actions are the same.
    EXPECT_TRUE(page->LoadContent());
    EXPECT_TRUE(page->IsParsed());
    EXPECT_EQ(page->GetLayerCount(), 1);
    EXPECT_EQ(page->GetActions(), actions);
}

}  // namespace
}  // namespace XK
