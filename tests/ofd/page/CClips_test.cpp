// Clip lists: reading and writing Clips / Clip / Area, the structural edits
// and their notices, the effective values of an area's objects through the
// area's DrawParam, ID renumbering, and the Clips of a graphic unit.
#include "ofd/page/CClips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSpinLockGuard.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/page/OwnerNotice.h"
#include "tests/ofd/page/ContentDoubles.h"

namespace XK {
namespace {

using namespace XK::test;
namespace fs = std::filesystem;

// The owner is set before parsing, so whatever the list creates while reading can already receive
// it. The parsed XML goes out of scope on return, so callers use the clips after that tree is
// gone. The check is an EXPECT because a fatal assertion cannot be used in a function that returns
// a value.
std::unique_ptr<CClips> ReadClips(const std::string& inner, const std::string& attributes = {},
                                  void* owner = nullptr, int ownerKind = kOwnerNone) {
    ParsedXml xml(std::string("<ofd:Clips ") + kContentOfdNs + " " + attributes + ">" + inner + "</ofd:Clips>");
    auto clips = CClips::Create();
    clips->SetOwner(owner, ownerKind);
    EXPECT_TRUE(clips->ParseNode(xml.root));
    return clips;
}

// One clip with one area carrying the attributes and children.
std::unique_ptr<CClips> ReadArea(const std::string& attributes, const std::string& children = {},
                                 void* owner = nullptr, int ownerKind = kOwnerNone) {
    return ReadClips("<ofd:Clip><ofd:Area " + attributes + ">" + children + "</ofd:Area></ofd:Clip>", {}, owner,
                     ownerKind);
}

// The 10 by 10 boundary lets AreaChildren tell this path from the 1 by 1 path that follows it.
const char* kSquare = "<ofd:Path Boundary=\"0 0 10 10\"><ofd:AbbreviatedData>M 0 0 L 10 0 L 10 10 C</ofd:AbbreviatedData></ofd:Path>";

TEST(CClips, TransFlagOnlyForExactFalse) {
    struct Case {
        const char* value;
        bool flag;
        const wchar_t* wrote;
    };
    // Only the exact text "false" clears the flag; "FALSE" and "0" leave it true. True is the
    // default and is not written, so those rows expect the marker for a missing attribute.
    const Case kCases[] = {
        {"false", false, L"false"},
        {"FALSE", true, L"<absent>"},
        {"0", true, L"<absent>"},
        {"true", true, L"<absent>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        auto clips = ReadClips("<ofd:Clip/>", std::string("TransFlag=\"") + c.value + "\"");
        EXPECT_EQ(clips->GetTransFlag(), c.flag);
        EXPECT_EQ(WrittenAttribute(clips->ToXmlString({}), "TransFlag"), c.wrote);
    }
    // Without the attribute the flag is true as well.
    EXPECT_TRUE(ReadClips("")->GetTransFlag());
}

TEST(CClips, AreaDrawParamIsAnExactID) {
    struct Case {
        const char* value;
        uint32_t id;
        const wchar_t* wrote;
    };
    // A fraction is cut off, so 12.9 gives 12. Negative, zero and unreadable values all become 0,
    // which means no draw parameter and is not written. 16777217 is 2^24 + 1, the first whole
    // number a float cannot hold, and 4294967295 is the largest 32-bit ID.
    const Case kCases[] = {
        {"12.9", 12, L"12"},
        {"-4", 0, L"<absent>"},
        {"0", 0, L"<absent>"},
        {"x", 0, L"<absent>"},
        {"16777217", 16777217, L"16777217"},  // no float rounding
        {"4294967295", 4294967295u, L"4294967295"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        auto clips = ReadArea(std::string("DrawParam=\"") + c.value + "\"");
        CClipArea* area = clips->GetClip(0)->GetArea(0);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetDrawParam(), c.id);
        // Both getters have to give the same ID.
        EXPECT_EQ(area->GetDrawParamID(), c.id);
        const std::string written = area->ToXmlString({});
        EXPECT_EQ(WrittenAttribute(written, "DrawParam"), c.wrote);
    }
}

TEST(CClips, AreaChildren) {
    // Both a path and a text are kept; of two paths the first.
    auto clips = ReadArea("", std::string(kSquare) +
                                  "<ofd:Path Boundary=\"5 5 1 1\"/>"
                                  "<ofd:Text Font=\"3\" Size=\"5\"><ofd:TextCode X=\"0\" Y=\"4\">A</ofd:TextCode></ofd:Text>");
    CClipArea* area = clips->GetClip(0)->GetArea(0);
    ASSERT_NE(area->GetPath(), nullptr);
    ASSERT_NE(area->GetText(), nullptr);
    // A width of 10 shows that the first path was kept; the second one has a width of 1.
    EXPECT_EQ(area->GetPath()->GetBoundary().width, 10.0f);
    EXPECT_EQ(area->GetPath()->GetClipArea(), area);
    EXPECT_EQ(area->GetText()->GetClipArea(), area);
    // A path in a clip area belongs to no layer, which matters later when effective values are
    // looked up.
    EXPECT_EQ(area->GetPath()->GetLayer(), nullptr);

    // Written back as Path and Text, never as PathObject / TextObject.
    WrittenXml written(clips->ToXmlString({}));
    XmlNodePtr writtenArea = XmlFindFirstChild(XmlFindFirstChild(written.root, "Clip"), "Area");
    ASSERT_NE(writtenArea, nullptr);
    // Exactly two children: the dropped second path must not come back on writing, and the path
    // stands before the text.
    ASSERT_EQ(XmlGetChildCount(writtenArea), 2);
    EXPECT_EQ(XmlGetNodeName(XmlGetChildAt(writtenArea, 0)), "Path");
    EXPECT_EQ(XmlGetNodeName(XmlGetChildAt(writtenArea, 1)), "Text");
    EXPECT_EQ(clips->ToXmlString({}).find("PathObject"), std::string::npos);
    // The blank after the name keeps the search from matching a longer element name that begins
    // the same way.
    EXPECT_NE(clips->ToXmlString({}).find("<ofd:Path "), std::string::npos);

    // A path written alone keeps the name it was read with.
    EXPECT_EQ(XmlGetNodeName(WrittenXml(area->GetPath()->ToXmlString({})).root), "Path");
}

TEST(CClips, UnknownAndMisnamedChildrenAreIgnored) {
    // Element names are matched by case, so the first ofd:clip is skipped and index 0 is the
    // second element. Of its three children only the ofd:Area counts.
    auto clips = ReadClips("<ofd:clip><ofd:Area/></ofd:clip><ofd:Clip><ofd:Area/><ofd:area/><ofd:Other/></ofd:Clip>");
    ASSERT_EQ(clips->GetClipCount(), 1);
    EXPECT_EQ(clips->GetClip(0)->GetAreaCount(), 1);
    // Indexes outside the list, negative ones included, give null, so callers can probe without
    // checking the count first.
    EXPECT_EQ(clips->GetClip(1), nullptr);
    EXPECT_EQ(clips->GetClip(-1), nullptr);
    EXPECT_EQ(clips->GetClip(0)->GetArea(1), nullptr);
    // A null node is refused with false by both reading functions.
    EXPECT_FALSE(clips->ParseNode(nullptr));
    EXPECT_FALSE(clips->ReadNode(nullptr));
}

TEST(CClips, NumbersIgnoreTheLocale) {
    InEachLocale([] {
        // In a locale with a decimal comma, a conversion that follows the locale would stop at the
        // point and read 0.3528 as 0.
        auto clips = ReadArea("CTM=\"0.3528 0 0 0.3528 1.25 -0.0003\" DrawParam=\"7\"", kSquare);
        CClipArea* area = clips->GetClip(0)->GetArea(0);
        const OfdMatrix ctm = area->GetCTM();
        EXPECT_FLOAT_EQ(ctm.a, 0.3528f);
        EXPECT_FLOAT_EQ(ctm.e, 1.25f);
        EXPECT_FLOAT_EQ(ctm.f, -0.0003f);
        const std::string written = area->ToXmlString({});
        // The text must come back exactly as it was read, so -0.0003 may not turn into exponent
        // form or get a decimal comma.
        EXPECT_EQ(WrittenAttribute(written, "CTM"), L"0.3528 0 0 0.3528 1.25 -0.0003");
        EXPECT_NE(written.find("M 0 0 L 10 0"), std::string::npos) << written;

        // Missing numbers are 0; the identity is not written.
        EXPECT_EQ(WrittenAttribute(ReadArea("CTM=\"2 0 0 2\"")->GetClip(0)->GetArea(0)->ToXmlString({}), "CTM"),
                  L"2 0 0 2 0 0");
        EXPECT_EQ(WrittenAttribute(ReadArea("CTM=\"1 0 0 1 0 0\"")->GetClip(0)->GetArea(0)->ToXmlString({}), "CTM"),
                  L"<absent>");
    });
}

TEST(CClips, InsertAndRemove) {
    // Declared before the clips, so it is destroyed after them; they are given only its raw
    // pointer.
    std::unique_ptr<CPage> page(CPage::Create());
    auto clips = CClips::Create();
    clips->SetOwner(page.get(), kOwnerPage);
    // The list is empty, so index 5 lies past the end and the clip lands at index 0.
    CClip* first = clips->InsertClip(5);  // beyond the count: appended
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(clips->GetClipCount(), 1);
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(first->GetClipList(), clips.get());
    CClip* before = clips->InsertClip(0);
    // A negative index appends as well. The order is now before, first, last.
    CClip* last = clips->InsertClip(-1);
    EXPECT_EQ(clips->GetClip(0), before);
    EXPECT_EQ(clips->GetClip(1), first);
    EXPECT_EQ(clips->GetClip(2), last);

    CClipArea* a = first->InsertArea(-1);
    CClipArea* b = first->InsertArea(7);
    // Inserting at 0 moves the others up: a, then a b, then c a b.
    CClipArea* c = first->InsertArea(0);
    ASSERT_EQ(first->GetAreaCount(), 3);
    EXPECT_EQ(first->GetArea(0), c);
    EXPECT_EQ(first->GetArea(1), a);
    EXPECT_EQ(first->GetArea(2), b);
    EXPECT_EQ(c->GetClip(), first);

    // With three clips the valid indexes are 0 to 2. A refused removal returns false and leaves
    // the list as it was.
    EXPECT_FALSE(clips->RemoveClip(3));
    EXPECT_FALSE(clips->RemoveClip(-1));
    // Takes out the clip that before points to; that pointer is not used again.
    EXPECT_TRUE(clips->RemoveClip(0));
    ASSERT_EQ(clips->GetClipCount(), 2);
    EXPECT_EQ(clips->GetClip(0), first);

    // SetTransFlag sends nothing.
    page->SetModified(false, false);
    clips->SetTransFlag(false);
    EXPECT_FALSE(page->IsModified());
    EXPECT_NE(clips->ToXmlString({}).find("TransFlag=\"false\""), std::string::npos);
}

TEST(CClips, NewPathAndTextMarkThePage) {
    // Has to outlive the clips and the objects made in them, which carry its raw pointer as their
    // owner.
    std::unique_ptr<CPage> page(CPage::Create());
    auto clips = ReadArea("", {}, page.get(), kOwnerPage);
    EXPECT_FALSE(page->IsModified());  // reading changes nothing
    CClipArea* area = clips->GetClip(0)->GetArea(0);
    CPathObject* path = area->NewPath();
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(page->IsModified());
    // The owner set on the list reaches the new path through its clip and area, without being set
    // on the path itself.
    EXPECT_EQ(path->GetOwner(), page.get());
    EXPECT_EQ(path->GetOwnerKind(), kOwnerPage);
    EXPECT_EQ(path->GetClipArea(), area);
    // A second call gives null and does not replace the path, so pointers handed out earlier keep
    // their meaning.
    EXPECT_EQ(area->NewPath(), nullptr);
    EXPECT_EQ(area->GetPath(), path);  // the existing one stays

    // The flag is cleared before each step, so that each check proves a notice from that step
    // alone.
    page->SetModified(false, false);
    CTextObject* text = area->NewText();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(area->NewText(), nullptr);

    // Edits of the area's objects reach the page too.
    page->SetModified(false, false);
    // Here the path is edited directly, without going through the area, and the notice still has
    // to reach the page.
    path->SetLineWidth(2.0f);
    EXPECT_TRUE(page->IsModified());

    WrittenXml written(area->ToXmlString({}));
    ASSERT_EQ(XmlGetChildCount(written.root), 2);
    EXPECT_EQ(XmlGetNodeName(XmlGetChildAt(written.root, 0)), "Path");
    EXPECT_EQ(XmlGetNodeName(XmlGetChildAt(written.root, 1)), "Text");

    // A free area (no clip, no list) makes objects without owner.
    auto free = CClipArea::Create();
    CPathObject* freePath = free->NewPath();
    ASSERT_NE(freePath, nullptr);
    EXPECT_EQ(freePath->GetOwner(), nullptr);
    EXPECT_EQ(freePath->GetOwnerKind(), kOwnerNone);
}

// An ID map that hands out fixed IDs; draw parameter 66 has no target.
class FixedIDMap : public CIDMap {
public:
    // The same ID for any object, so a written 900 shows that the map was asked and the source ID
    // 12 was not copied.
    int64_t NewObjectID() override { return 900; }
    // -1 means there is no target. The ID is widened before 100 is added, so even 4294967295 gives
    // 4294967395 and does not wrap round.
    int64_t MapDrawParamID(uint32_t id) override { return id == 66 ? int64_t{-1} : int64_t{id} + 100; }
};

TEST(CClips, IDMapRenumbersAreasAndTheirObjects) {
    // The context takes over the map through the unique_ptr, so the test keeps no pointer to it.
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::make_unique<FixedIDMap>()));
    auto clips = ReadClips(
        "<ofd:Clip><ofd:Area DrawParam=\"5\"><ofd:Path ID=\"12\" DrawParam=\"6\"/></ofd:Area>"
        "<ofd:Area DrawParam=\"66\"/></ofd:Clip>");
    // The returned node is the caller's and is freed by hand below, after the last look at its
    // children.
    XmlNodePtr node = clips->WriteNode(context.get(), {});
    ASSERT_NE(node, nullptr);
    XmlNodePtr clip = XmlFindFirstChild(node, "Clip");
    XmlNodePtr mapped = XmlFindChild(clip, "Area", 0);
    std::wstring value;
    EXPECT_TRUE(XmlGetAttribute(mapped, "DrawParam", value));
    // 5 + 100: the area's own DrawParam goes through the map, just as the path's 6 becomes 106
    // further down.
    EXPECT_EQ(value, L"105");
    XmlNodePtr path = XmlFindFirstChild(mapped, "Path");
    EXPECT_TRUE(XmlGetAttribute(path, "ID", value));
    EXPECT_EQ(value, L"900");
    EXPECT_TRUE(XmlGetAttribute(path, "DrawParam", value));
    EXPECT_EQ(value, L"106");
    // No usable target ID: the copy goes without DrawParam.
    EXPECT_FALSE(XmlHasAttribute(XmlFindChild(clip, "Area", 1), "DrawParam"));
    XmlFreeNode(node);
    // The model keeps its own IDs.
    EXPECT_EQ(clips->GetClip(0)->GetArea(0)->GetDrawParam(), 5u);
    // Renumbering touches the written copy only, so the same clips can be saved again with another
    // map.
    EXPECT_EQ(clips->GetClip(0)->GetArea(0)->GetPath()->GetID(), 12u);
}

// ---- effective values through the area's DrawParam ---------------------------

class ClipAreaParameters : public ::testing::Test {
protected:
    // Registers the page's resources under the page pointer and the document's under a key. The
    // key given to the page and the one in the resolver must be the same text, or document
    // resources would not be found.
    ClipAreaParameters() {
        page.reset(CPage::Create());
        page->SetDocumentKey("doc-clips");
        resolver.pages[page.get()] = &pageRes;
        resolver.documents["doc-clips"] = &docRes;
    }
    // A path object on the page, clipped by an area with the attributes
    // whose path has the path attributes; the clip path is returned.
    CPathObject* ClipPath(const std::string& areaAttributes, const std::string& pathAttributes) {
        // Replaces the object of an earlier call and destroys its clip path with it, so a path
        // returned before must not be used after the next call.
        object = CPathObject::Create();
        object->SetOwner(page.get(), kOwnerPage);
        // The clipped object gets a layer of its own, so that a test can show its clip path does
        // not take values from it.
        object->SetLayer(&layer);
        ParsedXml xml(std::string("<ofd:PathObject ") + kContentOfdNs + "><ofd:Clips><ofd:Clip><ofd:Area " +
                      areaAttributes + "><ofd:Path " + pathAttributes +
                      "/></ofd:Area></ofd:Clip></ofd:Clips></ofd:PathObject>");
        EXPECT_TRUE(object->ParseNode(xml.root));
        CClips* clips = object->GetClips();
        // Gives null if any step of the list is missing; the tests check the first result before
        // using it.
        if (!clips || !clips->GetClip(0) || !clips->GetClip(0)->GetArea(0)) return nullptr;
        return clips->GetClip(0)->GetArea(0)->GetPath();
    }

    // Members are destroyed in reverse order: the object goes first, while the page, layer and
    // resources it points to still exist.
    FakeResolver resolver;
    FakeResources pageRes;
    FakeResources docRes;
    FakeLayer layer;
    std::unique_ptr<CPage> page;
    std::unique_ptr<CPathObject> object;
};

TEST_F(ClipAreaParameters, AreaDrawParamAnswersAfterTheObjectsOwn) {
    // 11 has a join and a width, 12 only a join, and 13 exists only in the document's resources.
    // Each check can thus tell which source answered.
    pageRes.drawParams[11].Join(kJoinBevel).LineWidth(2.0f);
    pageRes.drawParams[12].Join(kJoinRound);
    docRes.drawParams[13].LineWidth(4.0f);
    layer.drawParam = 12;  // the clipped object's layer is not the area path's

    CPathObject* path = ClipPath("DrawParam=\"11\"", "");
    ASSERT_NE(path, nullptr);
    // With true the getter looks through the draw parameters, with false only at the object
    // itself. The path sets no join, so the same getter gives bevel from 11 and then the miter
    // default.
    EXPECT_EQ(path->GetJoin(true), kJoinBevel);
    EXPECT_EQ(path->GetLineWidth(true), 2.0f);
    EXPECT_EQ(path->GetJoin(false), kJoinMiter);

    path = ClipPath("DrawParam=\"11\"", "DrawParam=\"12\"");
    EXPECT_EQ(path->GetJoin(true), kJoinRound);     // own DrawParam first
    EXPECT_EQ(path->GetLineWidth(true), 2.0f);      // 12 has none: the area's

    path = ClipPath("DrawParam=\"13\"", "LineWidth=\"0.5\"");
    EXPECT_EQ(path->GetLineWidth(true), 0.5f);      // own value first
    path = ClipPath("DrawParam=\"13\"", "");
    EXPECT_EQ(path->GetLineWidth(true), 4.0f);      // document resources after the page's

    path = ClipPath("DrawParam=\"-4\"", "");
    EXPECT_EQ(path->GetJoin(true), kJoinMiter);     // no draw parameter, no layer
    EXPECT_EQ(object->GetJoin(true), kJoinRound);   // the clipped object has its layer
}

TEST_F(ClipAreaParameters, AreaDrawParamGivesColours) {
    FakeDrawParam& param = pageRes.drawParams[11];
    param.fill = CreateColor(kColorPlain);
    param.fill->SetRGB(0, 0, 255);
    // The colour is stored by hand, so its bit in the mask has to be set as well to mark the
    // parameter as having a fill colour.
    param.mask |= kDrawParamFillColor;
    CPathObject* path = ClipPath("DrawParam=\"11\"", "Fill=\"true\"");
    ASSERT_NE(path, nullptr);
    // Compares pointers: the path has to give out the parameter's own colour object, not a copy of
    // it.
    EXPECT_EQ(path->GetFillColor(true), param.fill.get());
    EXPECT_EQ(path->GetFillColor(false), nullptr);
}

// ---- Clips of a graphic unit ------------------------------------------------------

TEST(CClips, GraphicUnitReadsWritesAndCreatesClips) {
    std::unique_ptr<CPage> page(CPage::Create());
    const std::string xml = std::string("<ofd:PathObject ") + kContentOfdNs +
                            " ID=\"3\"><ofd:Clips TransFlag=\"false\"><ofd:Clip><ofd:Area CTM=\"2 0 0 2 1 1\">" +
                            kSquare + "</ofd:Area></ofd:Clip></ofd:Clips></ofd:PathObject>";
    ParsedXml parsed(xml);
    CPathObject object;
    object.SetOwner(page.get(), kOwnerPage);
    ASSERT_TRUE(object.ParseNode(parsed.root));
    CClips* clips = object.GetClips();
    ASSERT_NE(clips, nullptr);
    EXPECT_TRUE(object.HasAttribute(kAttrClips));
    EXPECT_FALSE(clips->GetTransFlag());
    EXPECT_EQ(clips->GetOwner(), page.get());
    EXPECT_EQ(clips->GetOwnerKind(), kOwnerPage);
    // The unit already has clips, so creating them again gives null and keeps the ones that were
    // read.
    EXPECT_EQ(object.CreateClips(), nullptr);
    EXPECT_FALSE(page->IsModified());

    // Writes, reads into a second object and writes again. Equal text shows that nothing is lost
    // or changed on the second pass, and the matrix check shows that the area really came back.
    const std::string written = object.ToXmlString({});
    WrittenXml again(written);
    CPathObject second;
    ASSERT_TRUE(second.ReadNode(again.root));
    ASSERT_NE(second.GetClips(), nullptr);
    EXPECT_EQ(second.GetClips()->GetClip(0)->GetArea(0)->GetCTM().e, 1.0f);
    EXPECT_EQ(second.ToXmlString({}), written);

    // Edits through the unit's clips reach the page.
    clips->GetClip(0)->InsertArea(-1);
    EXPECT_TRUE(page->IsModified());

    // Drops the clips, so the pointer read above is not used from here on. The owner survives the
    // reset, as the newly created list shows by carrying the page.
    object.Reset();
    EXPECT_EQ(object.GetClips(), nullptr);
    CClips* created = object.CreateClips();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetOwner(), page.get());
    EXPECT_EQ(created->GetClipCount(), 0);
    // An empty list is written as an empty element and not left out, so having no clips at all
    // stays different from having none in the list.
    EXPECT_NE(object.ToXmlString({}).find("<ofd:Clips/>"), std::string::npos);
}

// ---- corpus ---------------------------------------------------------------------

void CollectClips(XmlNodePtr node, std::vector<XmlNodePtr>& found) {
    for (int i = 0; i < XmlGetChildCount(node); ++i) {
        XmlNodePtr child = XmlGetChildAt(node, i);
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        if (XmlGetNodeName(child) == "Clips") found.push_back(child);
        CollectClips(child, found);
    }
}

// Counts the clips, areas and area objects of a list.
struct Shape {
    int clips = 0, areas = 0, paths = 0, texts = 0;
    // Compares all four counts.
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const CClips& clips) {
    Shape shape;
    shape.clips = clips.GetClipCount();
    for (int i = 0; i < clips.GetClipCount(); ++i) {
        CClip* clip = clips.GetClip(i);
        shape.areas += clip->GetAreaCount();
        for (int j = 0; j < clip->GetAreaCount(); ++j) {
            // An area holds at most one path and one text, so each adds 0 or 1.
            shape.paths += clip->GetArea(j)->GetPath() ? 1 : 0;
            shape.texts += clip->GetArea(j)->GetText() ? 1 : 0;
        }
    }
    return shape;
}

// Reads every Clips element of the package's Content.xml parts, writes it,
// reads it again and compares.
void CheckClipsOf(const fs::path& file, int& lists, int& areas) {
    CStreamRef stream = CStreamRef::Adopt(OpenFileStream(Utf8ToWide(file.string()), kFileReadOnly));
    ASSERT_TRUE(stream);
    ZipArchiveHandle* zip = ZipOpenArchive(stream.Get());
    ASSERT_NE(zip, nullptr);
    // Each entry is looked at, but only those named Content.xml below some folder are parsed; the
    // slash in the test leaves out one at the top level.
    for (uint64_t i = 0; i < ZipGetEntryCount(zip); ++i) {
        const ZipEntryRecord* record = ZipGetEntryByIndex(zip, i);
        std::string name;
        ASSERT_TRUE(ZipGetEntryName(zip, record, name));
        if (!name.ends_with("/Content.xml")) continue;
        SCOPED_TRACE(name);
        CStreamRef entry = CStreamRef::Adopt(ZipOpenEntryStream(zip, record, NewArchiveLock()));
        XmlDocumentPtr document(XmlParseStream(entry));
        ASSERT_TRUE(document);
        std::vector<XmlNodePtr> found;
        // The collected pointers lead into document, which therefore has to live until the loop
        // over them is done.
        CollectClips(XmlGetRootElement(document.get()), found);
        for (XmlNodePtr element : found) {
            auto first = CClips::Create();
            ASSERT_TRUE(first->ParseNode(element));
            // Nothing of the source is dropped.
            EXPECT_EQ(first->GetClipCount(), XmlCountChildrenNamed(element, "Clip"));
            const std::string written = first->ToXmlString({});
            ASSERT_FALSE(written.empty());
            WrittenXml parsed(written);
            auto second = CClips::Create();
            ASSERT_TRUE(second->ParseNode(parsed.root));
            // The second text is compared with the first, not with the source, because writing
            // normalises: a TransFlag of "true" is dropped, for example.
            EXPECT_EQ(second->ToXmlString({}), written);
            EXPECT_EQ(second->GetTransFlag(), first->GetTransFlag());
            EXPECT_TRUE(ShapeOf(*second) == ShapeOf(*first));
            for (int c = 0; c < first->GetClipCount(); ++c) {
                for (int n = 0; n < first->GetClip(c)->GetAreaCount(); ++n) {
                    const CClipArea* x = first->GetClip(c)->GetArea(n);
                    const CClipArea* y = second->GetClip(c)->GetArea(n);
                    const OfdMatrix p = x->GetCTM(), q = y->GetCTM();
                    // Exact equality is meant: a written number has to read back as the very same
                    // float, not just a near one.
                    EXPECT_TRUE(p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.e == q.e && p.f == q.f);
                    EXPECT_EQ(y->GetDrawParam(), x->GetDrawParam());
                }
            }
            // The totals belong to the caller and grow over all packages, so the test can tell
            // that something was checked.
            ++lists;
            areas += ShapeOf(*first).areas;
        }
    }
    ZipCloseArchive(zip);
}

// testPathClip.ofd and the other packages of the content corpus test.
TEST(ClipsCorpus, ClipsRoundTrip) {
    const fs::path folder = fs::path(KR_CORPUS_DIR) / "ofd/ofdrw/ofdrw-converter/src/test/resources";
    // Only testPathClip.ofd decides whether the test runs. The other packages are optional and are
    // passed over one by one when missing.
    if (!fs::is_regular_file(folder / "testPathClip.ofd")) GTEST_SKIP() << "no corpus at " << folder;
    const char* kPackages[] = {"testPathClip.ofd", "pattern类型.ofd", "draw_param_ref.ofd", "ctm_rotate.ofd",
                               "文字横向-数科.ofd"};
    int lists = 0, areas = 0;
    // The packages are read again in each locale, so the totals count a list once per run. That is
    // why they are only required to be above 0.
    InEachLocale([&] {
        for (const char* package : kPackages) {
            SCOPED_TRACE(package);
            if (fs::is_regular_file(folder / package)) CheckClipsOf(folder / package, lists, areas);
        }
    });
    EXPECT_GT(lists, 0);
    EXPECT_GT(areas, 0);
}

}  // namespace
}  // namespace XK
