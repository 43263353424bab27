// Layers, page blocks, image, video and composite objects, and a page's
// content directory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CContentDir.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "tests/ofd/page/PageFixture.h"

namespace XK {
namespace {

using test::PagePart;

XmlDocumentPtr Parse(const std::string& text) { return XmlDocumentPtr(XmlParseMemory(text.data(), text.size())); }

// The element as text, written under the context (a plain one when null).
std::string Written(CSerialObject& object, CSaveContext* context = nullptr) {
    // Owns the plain context until the function returns. A context passed in stays the caller's.
    std::unique_ptr<CSaveContext> plain;
    if (!context) {
        plain.reset(CSaveContext::Create());
        context = plain.get();
    }
    // The written node belongs to this function, so it is freed, but only after its text has been
    // taken.
    XmlNodePtr node = object.WriteNode(context, {});
    const std::string text = XmlNodeToString(node);
    XmlFreeNode(node);
    return text;
}

// The root declares the ofd prefix, so the inner text can use the prefix without declaring it
// again.
std::string LayerPart(int id, const std::string& inner = {}) {
    return std::string("<ofd:Layer ") + test::kOfdNs + " ID=\"" + std::to_string(id) + "\">" + inner +
           "</ofd:Layer>";
}

// It has no namespace declaration of its own and parses only inside an element that has one, such
// as the root made by LayerPart.
const char* const kPathObject =
    "<ofd:PathObject ID=\"50\" Boundary=\"0 0 10 10\"><ofd:AbbreviatedData>M 0 0 L 10 10</ofd:AbbreviatedData>"
    "</ofd:PathObject>";

// Page 0 keeps its layers in a ContentDir; so does page 1, with a layer
// part of the same name in its own folder.
test::PagePackage ContentDirPackage() {
    const std::string dir = PagePart("<ofd:ContentDir>ContentDir</ofd:ContentDir>");
    // For page 0 only layer_10.xml and Layer_2.XML qualify. The others fail for one reason each:
    // another page's folder, a subfolder, a name that does not begin with "layer_", a root that is
    // no layer, and text that is not XML.
    return test::OpenPages(
        {dir, dir},
        {{"Doc_0/Pages/Page_0/ContentDir/layer_10.xml", LayerPart(10, kPathObject)},
         {"Doc_0/Pages/Page_0/ContentDir/Layer_2.XML", LayerPart(2)},
         {"Doc_0/Pages/Page_1/ContentDir/layer_1.xml", LayerPart(31)},
         {"Doc_0/Pages/Page_0/ContentDir/sub/layer_3.xml", LayerPart(3)},
         {"Doc_0/Pages/Page_0/ContentDir/xlayer_4.xml", LayerPart(4)},
         {"Doc_0/Pages/Page_0/ContentDir/layer_5.xml", PagePart("")},
         {"Doc_0/Pages/Page_0/ContentDir/layer_6.xml", "not xml"}});
}

TEST(CContentDir, LayersOfThePageFolderInEntryOrder) {
    test::PagePackage package = ContentDirPackage();
    ASSERT_NE(package.document, nullptr);
    struct Want {
        int page;
        std::vector<uint32_t> ids;
        std::vector<std::wstring> files;
    };
    // ID 10 comes before ID 2 because the order is that of the package entries, not of the numbers
    // in the names. Layer_2.XML also shows that the name match ignores case and that the stored
    // spelling is kept.
    const Want kWant[] = {{0, {10, 2}, {L"layer_10.xml", L"Layer_2.XML"}}, {1, {31}, {L"layer_1.xml"}}};
    for (const Want& want : kWant) {
        SCOPED_TRACE(want.page);
        CPage* page = package.Page(want.page);
        // A page with a ContentDir has no content object, yet GetLayerCount and GetLayer still
        // reach its layers through the directory.
        EXPECT_EQ(page->GetContent(), nullptr);
        CContentDir* directory = page->GetContentDir();
        ASSERT_NE(directory, nullptr);
        EXPECT_EQ(directory->GetDirectoryName(), L"ContentDir");
        ASSERT_EQ(page->GetLayerCount(), static_cast<int>(want.ids.size()));
        // The page and the directory share one index, so layer i was read from file name i.
        for (size_t i = 0; i < want.ids.size(); ++i) {
            EXPECT_EQ(page->GetLayer(static_cast<int>(i))->GetID(), want.ids[i]);
            EXPECT_EQ(directory->GetFileName(static_cast<int>(i)), want.files[i]);
        }
    }
    EXPECT_EQ(package.Page(0)->GetLayer(0)->GetObjectCount(), 1);
}

TEST(CContentDir, UnchangedLayersAreKeptOrCopiedChangedOnesRewritten) {
    const std::string layer10 = "Doc_0/Pages/Page_0/ContentDir/layer_10.xml";
    const std::string layer2 = "Doc_0/Pages/Page_0/ContentDir/Layer_2.XML";
    {
        // A save that keeps unchanged parts keeps both layer parts.
        test::PagePackage package = ContentDirPackage();
        // The first option keeps unchanged parts; the second takes a signature, which this save
        // does without.
        const std::string saved = test::SavePages(package, {true, nullptr});
        EXPECT_EQ(test::ReadEntry(saved, layer10), test::ReadEntry(package.bytes, layer10));
        EXPECT_EQ(test::ReadEntry(saved, layer2), test::ReadEntry(package.bytes, layer2));
    }
    {
        // A signature sees the unchanged layer parts as they are stored.
        test::PagePackage package = ContentDirPackage();
        CSign sign;
        // The references are collected while saving, so the save has to run before they are read.
        ASSERT_FALSE(test::SavePages(package, {false, &sign}).empty());
        int found = 0;
        for (const CSign::Reference& reference : sign.GetReferences()) {
            const std::string path = WideToUtf8(reference.path);
            if (path != layer10 && path != layer2) continue;
            ++found;
            EXPECT_EQ(test::StreamBytes(reference.stream.Get()), test::ReadEntry(package.bytes, path)) << path;
        }
        // Without this count the test would also pass if the signature had no reference to either
        // layer, since the loop skips other paths.
        EXPECT_EQ(found, 2);
    }
    {
        test::PagePackage package = ContentDirPackage();
        CLayer* layer = package.Page(0)->GetLayer(0);
        // Removing an object has to flag the layer, so that its part is rewritten, and the page
        // that holds it.
        ASSERT_TRUE(layer->RemoveObject(0));
        EXPECT_TRUE(layer->IsModified());
        EXPECT_TRUE(package.Page(0)->IsModified());
        const std::string saved = test::SavePages(package, {true, nullptr});
        const std::string rewritten = test::ReadEntry(saved, layer10);
        EXPECT_EQ(rewritten.find("PathObject"), std::string::npos) << rewritten;
        EXPECT_NE(rewritten.find("ID=\"10\""), std::string::npos) << rewritten;
        // Rewriting is decided for each layer: the neighbour in the same folder still comes out
        // byte for byte as it was.
        EXPECT_EQ(test::ReadEntry(saved, layer2), test::ReadEntry(package.bytes, layer2));
        const std::string pagePart = test::ReadEntry(saved, "Doc_0/Pages/Page_0/Content.xml");
        // The page part goes on naming the directory; the changed layer is not moved into the page
        // itself.
        EXPECT_NE(pagePart.find("<ofd:ContentDir>ContentDir</ofd:ContentDir>"), std::string::npos) << pagePart;
    }
}

TEST(CContentDir, WithoutNameTakesContentDir) {
    // Loading an empty name fails, but the directory still answers with the default name. Asking
    // twice checks that the first answer does not alter the second.
    std::unique_ptr<CContentDir> directory = CContentDir::Create();
    EXPECT_FALSE(directory->Load(L""));
    EXPECT_EQ(directory->GetDirectoryName(), L"ContentDir");
    EXPECT_EQ(directory->GetDirectoryName(), L"ContentDir");
}

TEST(CLayer, TypeAndDrawParam) {
    struct Case {
        const char* attributes;
        int type;
        uint32_t drawParam;
        const char* written;  // the attributes written back
    };
    // Type names are case-sensitive: "foreground" reads as 0 and is written back as "Body",
    // whereas a missing Type stays missing. So 0 alone does not tell whether the attribute was
    // there. DrawParam drops its fraction, 12.9 becoming 12, and a negative value becomes 0 and is
    // not written.
    const Case kCases[] = {
        {"ID=\"1\" Type=\"Foreground\"", 1, 0, "ID=\"1\" Type=\"Foreground\""},
        {"ID=\"1\" Type=\"Background\" DrawParam=\"4\"", 2, 4, "ID=\"1\" Type=\"Background\" DrawParam=\"4\""},
        {"ID=\"1\" Type=\"foreground\"", 0, 0, "ID=\"1\" Type=\"Body\""},
        {"ID=\"1\"", 0, 0, "ID=\"1\""},
        {"ID=\"1\" DrawParam=\"12.9\"", 0, 12, "ID=\"1\" DrawParam=\"12\""},
        {"ID=\"1\" DrawParam=\"-4\"", 0, 0, "ID=\"1\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.attributes);
        XmlDocumentPtr doc = Parse(std::string("<Layer ") + c.attributes + "/>");
        std::unique_ptr<CLayer> layer = CLayer::Create();
        ASSERT_TRUE(layer->ParseNode(XmlGetRootElement(doc.get())));
        EXPECT_EQ(layer->GetType(), c.type);
        EXPECT_EQ(layer->GetDrawParam(), c.drawParam);
        // The closing "/>" is part of the searched text, so an additional attribute after the
        // expected ones or a child element would fail the check.
        EXPECT_NE(Written(*layer).find(std::string("<ofd:Layer ") + c.written + "/>"), std::string::npos)
            << Written(*layer);
    }
}

// AddObject on a layer spends an ID before it checks the kind; on a block
// it does not. Insertion places.
TEST(CLayer, AddObjectSpendsAnIDAndInsertsWhereAsked) {
    test::PagePackage package = test::OpenPages({PagePart("<ofd:Content><ofd:Layer ID=\"2\"/></ofd:Content>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    CLayer* layer = page->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    // The counter is compared with this value, not with a fixed number, because it depends on how
    // the document was set up.
    const uint32_t before = package.document->GetMaxUnitID();
    EXPECT_EQ(layer->AddObject(kObjectLayer, -1), nullptr);
    EXPECT_EQ(package.document->GetMaxUnitID(), before + 1);
    EXPECT_EQ(layer->GetObjectCount(), 0);

    CGraphicObject* first = layer->AddObject(kObjectPath, -1);
    CGraphicObject* block = layer->AddObject(kObjectPageBlock, -1);
    // Position 7 lies past the end of a list of two, so the object is appended, as it would be
    // with -1.
    CGraphicObject* last = layer->AddObject(kObjectImage, 7);
    CGraphicObject* front = layer->AddObject(kObjectText, 0);
    ASSERT_TRUE(first && block && last && front);
    EXPECT_EQ(layer->GetObject(0), front);
    EXPECT_EQ(layer->GetObject(3), last);
    // The refused layer took before + 1, then path, block and image took + 2 to + 4, which leaves
    // + 5 for the text object, although it stands first in the list.
    EXPECT_EQ(front->GetID(), before + 5);
    EXPECT_EQ(front->GetElementName(), "TextObject");
    EXPECT_EQ(front->GetLayer(), layer);
    EXPECT_TRUE(layer->IsModified());
    EXPECT_TRUE(page->IsModified());

    // The cast is valid because the object was created with kObjectPageBlock.
    auto* pageBlock = static_cast<CPageBlockObject*>(block);
    const uint32_t spent = package.document->GetMaxUnitID();
    EXPECT_EQ(pageBlock->AddObject(kObjectLayer, -1), nullptr);
    EXPECT_EQ(package.document->GetMaxUnitID(), spent);
    CGraphicObject* inner = pageBlock->AddObject(kObjectComposite, -1);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetLayer(), layer);
    // The owner of a nested object is the page, not the block around it; the layer is passed down
    // in the same way.
    EXPECT_EQ(inner->GetOwner(), page);

    // A change of an object inside a block flags the layer.
    layer->SetModifiedFlag(false);
    static_cast<CCompositeObject*>(inner)->SetResourceID(9);
    EXPECT_TRUE(layer->IsModified());

    // A block without owner gets no ID.
    std::unique_ptr<CPageBlockObject> loose(CPageBlockObject::Create());
    EXPECT_EQ(loose->AddObject(kObjectText, -1), nullptr);
    EXPECT_EQ(loose->GetObjectCount(), 0);
}

// An object read from an element keeps the element's ID (what an undo puts
// back) or gets a fresh one; an unknown kind adds nothing.
TEST(CLayer, AddObjectFromElement) {
    test::PagePackage package = test::OpenPages({PagePart("<ofd:Content><ofd:Layer ID=\"2\"/></ofd:Content>")});
    CPage* page = package.Page(0);
    ASSERT_NE(page, nullptr);
    CLayer* layer = page->GetLayer(0);
    ASSERT_NE(layer, nullptr);
    // This element is parsed as a document of its own, so it has to declare the ofd prefix itself.
    const std::string text = "<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"42\" "
                             "Boundary=\"3 4 5 6\"/>";
    XmlDocumentPtr withID(XmlParseMemory(text.data(), text.size()));
    const std::string bare = "<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\" Boundary=\"1 1 2 2\"/>";
    XmlDocumentPtr withoutID(XmlParseMemory(bare.data(), bare.size()));

    // Both refusals, a kind that cannot be an object and a null element, must leave the object
    // count and the modified flag untouched.
    EXPECT_EQ(layer->AddObjectFromElement(kObjectLayer, XmlGetRootElement(withID.get()), -1), nullptr);
    EXPECT_EQ(layer->AddObjectFromElement(kObjectPath, nullptr, -1), nullptr);
    EXPECT_EQ(layer->GetObjectCount(), 0);
    EXPECT_FALSE(layer->IsModified());

    const uint32_t before = package.document->GetMaxUnitID();
    CGraphicObject* kept = layer->AddObjectFromElement(kObjectPath, XmlGetRootElement(withID.get()), -1);
    CGraphicObject* fresh = layer->AddObjectFromElement(kObjectPath, XmlGetRootElement(withoutID.get()), 0);
    ASSERT_TRUE(kept && fresh);
    EXPECT_EQ(kept->GetID(), 42u);
    // Taking over ID 42 does not move the document's counter, so the object without an ID gets
    // before + 1 even though it was added second.
    EXPECT_EQ(fresh->GetID(), before + 1);
    // The fresh object was inserted at position 0 and pushes the kept one to position 1.
    EXPECT_EQ(layer->GetObject(0), fresh);
    EXPECT_EQ(kept->GetLayer(), layer);
    EXPECT_EQ(kept->GetOwner(), page);
    // A boundary is x, y, width and height, so "3 4 5 6" has width 5.
    EXPECT_FLOAT_EQ(static_cast<CGraphicUnit*>(kept)->GetBoundary().width, 5);
    EXPECT_TRUE(layer->IsModified());
    EXPECT_TRUE(page->IsModified());
    // The caller's element is left as it was.
    EXPECT_FALSE(XmlHasAttribute(XmlGetRootElement(withoutID.get()), "ID"));

    // A page block reads its elements the same way: inside the block, with
    // the block's owner and layer.
    auto* block = static_cast<CPageBlockObject*>(layer->AddObject(kObjectPageBlock, -1));
    ASSERT_NE(block, nullptr);
    const std::string inside = "<ofd:PathObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"77\" "
                               "Boundary=\"7 8 9 10\"/>";
    XmlDocumentPtr insideDoc(XmlParseMemory(inside.data(), inside.size()));
    EXPECT_EQ(block->AddObjectFromElement(kObjectLayer, XmlGetRootElement(insideDoc.get()), -1), nullptr);
    EXPECT_EQ(block->GetObjectCount(), 0);
    // The element without an ID is used a second time. As the first reading left it unchanged, it
    // again gets a new ID, higher than the earlier one.
    CGraphicObject* last = block->AddObjectFromElement(kObjectPath, XmlGetRootElement(withoutID.get()), -1);
    // Position 0 puts this object ahead of the one added before it, hence the names first and
    // last.
    CGraphicObject* first = block->AddObjectFromElement(kObjectPath, XmlGetRootElement(insideDoc.get()), 0);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->GetID(), 77u);
    EXPECT_GT(last->GetID(), fresh->GetID());
    EXPECT_EQ(block->GetObject(0), first);
    EXPECT_EQ(block->GetObject(1), last);
    EXPECT_EQ(first->GetLayer(), layer);
    EXPECT_EQ(first->GetOwner(), page);
}

TEST(CContent, AddLayerAndUnknownChildren) {
    test::PagePackage package = test::OpenPages(
        {PagePart("<ofd:Content><ofd:Layer ID=\"2\"/><ofd:Layer2 ID=\"3\"/><ofd:Layer ID=\"4\"/></ofd:Content>")});
    CContent* content = package.Page(0)->GetContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->GetLayerCount(), 2);  // Layer2 is no layer
    // Two layers were read, so appending and then inserting at 0 makes four: the front layer has
    // index 0 and the appended one index 3.
    CLayer* appended = content->AddLayer(-1);
    CLayer* front = content->AddLayer(0);
    ASSERT_TRUE(appended && front);
    EXPECT_EQ(content->GetLayer(0), front);
    EXPECT_EQ(content->GetLayer(3), appended);
    // A new layer carries no Type, so an ID is all that is written for it.
    EXPECT_FALSE(front->HasAttribute(kAttrType));
    EXPECT_EQ(Written(*front), "<ofd:Layer ID=\"" + std::to_string(front->GetID()) + "\"/>");
}

TEST(CImageObject, ReadAndWrite) {
    struct Case {
        const char* element;
        const char* written;  // a piece of what is written back; "" when refused by ReadNode
    };
    // A video without a CTM gets one scaled to its boundary, so 40 by 30 gives "40 0 0 30 0 0",
    // while a given CTM is kept. Blend mode names must match in case, or the attribute is dropped.
    // A negative ResourceID is dropped as well, and ImageMask 7.9 becomes 7. 16777217 is 2^24 + 1,
    // which a float would round to 16777216, so the last case shows that IDs keep all their
    // digits.
    const Case kCases[] = {
        {"<VideoObject ID=\"1\" Boundary=\"0 0 40 30\" ResourceID=\"5\"/>",
         "<ofd:VideoObject ID=\"1\" Boundary=\"0 0 40 30\" CTM=\"40 0 0 30 0 0\" ResourceID=\"5\"/>"},
        {"<VideoObject ID=\"1\" Boundary=\"0 0 40 30\" CTM=\"2 0 0 2 0 0\"/>", "CTM=\"2 0 0 2 0 0\"/>"},
        {"<ImageObject ID=\"1\" Boundary=\"0 0 40 30\" ResourceID=\"5\" BlendMode=\"Multiply\"/>",
         "ResourceID=\"5\" BlendMode=\"Multiply\"/>"},
        {"<ImageObject ID=\"1\" ResourceID=\"5\" BlendMode=\"multiply\"/>", "ResourceID=\"5\"/>"},
        {"<ImageObject ID=\"1\" ResourceID=\"-3\" ImageMask=\"7.9\" Substitution=\"8\"/>",
         "<ofd:ImageObject ID=\"1\" Substitution=\"8\" ImageMask=\"7\"/>"},
        {"<ImageObject ID=\"1\" Stroke=\"true\"><StrokeColor Value=\"0 0 0\"/></ImageObject>",
         "<ofd:ImageObject ID=\"1\"/>"},
        {"<ImageObject ID=\"1\"><Border HorizonalCornerRadius=\"2\" DashPattern=\"\"/></ImageObject>",
         "<ofd:Border HorizonalCornerRadius=\"2\"/>"},
        {"<ImageObject ID=\"16777217\" ResourceID=\"16777219\"/>", "ID=\"16777217\" ResourceID=\"16777219\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.element);
        XmlDocumentPtr doc = Parse(c.element);
        CImageObject image;
        // ParseNode accepts image and video elements alike, which is why one class covers every
        // case in the table.
        ASSERT_TRUE(image.ParseNode(XmlGetRootElement(doc.get())));
        const std::string written = Written(image);
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        // ReadNode takes only an ImageObject element.
        CImageObject again;
        EXPECT_EQ(again.ReadNode(XmlGetRootElement(doc.get())), !image.IsVideo());
    }
    XmlDocumentPtr doc = Parse("<ImageObject ID=\"1\" Stroke=\"true\"><StrokeColor Value=\"0 0 0\"/></ImageObject>");
    CImageObject image;
    ASSERT_TRUE(image.ParseNode(XmlGetRootElement(doc.get())));
    // The stroke is known after reading although the table shows it is not written back, so a
    // round trip loses it.
    EXPECT_TRUE(image.HasAttribute(kAttrStroke | kAttrStrokeColor));
    EXPECT_EQ(GetBlendModeName(kBlendLuminosity), L"Luminosity");
    // A number outside the known blend modes gives an empty name.
    EXPECT_EQ(GetBlendModeName(12), L"");
}

// A fixed ID map: composite units become 700 + ID, objects get 900.
class FixedMap : public CIDMap {
public:
    // With the same ID for every object, this map only suits a test that writes a single object.
    int64_t NewObjectID() override { return 900; }
    // The different offsets reveal which method was asked: ResourceID 5 of a composite object must
    // become 705, where MapResourceID would have given 805.
    int64_t MapCompositeUnitID(uint32_t id) override { return 700 + id; }
    int64_t MapResourceID(uint32_t id) override { return 800 + id; }
    int64_t MapDrawParamID(uint32_t id) override { return 600 + id; }
};

TEST(CCompositeObject, MappedWhenCopied) {
    XmlDocumentPtr doc = Parse("<CompositeObject ID=\"3\" Boundary=\"0 0 1 1\" ResourceID=\"5\" DrawParam=\"2\"/>");
    CCompositeObject object;
    ASSERT_TRUE(object.ParseNode(XmlGetRootElement(doc.get())));
    // Written without a map first, to show that the object's own numbers pass through unchanged.
    EXPECT_NE(Written(object).find("ID=\"3\" Boundary=\"0 0 1 1\" DrawParam=\"2\" ResourceID=\"5\""),
              std::string::npos)
        << Written(object);
    // The context takes over the map, so the map lives as long as the context does.
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::make_unique<FixedMap>()));
    const std::string copied = Written(object, context.get());
    EXPECT_NE(copied.find("ID=\"900\" Boundary=\"0 0 1 1\" DrawParam=\"602\" ResourceID=\"705\""),
              std::string::npos)
        << copied;
    CCompositeObject other;
    // The temporary document lives until the end of the full expression, so its root is still
    // valid while ReadNode looks at it.
    EXPECT_FALSE(other.ReadNode(XmlGetRootElement(Parse("<ImageObject ID=\"1\"/>").get())));
}

TEST(CPageBlockObject, ReadWriteAndNames) {
    struct Case {
        const char* element;
        const char* written;
        int objects;
    };
    // Only direct children count: the text object, the inner block and the video make 3, the image
    // within the inner block is not added, and Unknown is skipped. An ID of 0 means no ID and is
    // not written.
    const Case kCases[] = {
        {"<PageBlock ID=\"12\"><TextObject ID=\"13\" Boundary=\"0 0 1 1\" Font=\"2\" Size=\"3\"/>"
         "<PageBlock ID=\"14\"><ImageObject ID=\"15\" ResourceID=\"4\"/></PageBlock>"
         "<VideoObject ID=\"16\" Boundary=\"0 0 1 1\"/><Unknown/></PageBlock>",
         "<ofd:PageBlock ID=\"12\">", 3},
        {"<PageBlock ID=\"0\"/>", "<ofd:PageBlock/>", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.element);
        XmlDocumentPtr doc = Parse(c.element);
        std::unique_ptr<CPageBlockObject> block(CPageBlockObject::Create());
        // A block made by Create keeps no element name yet: ReadNode refuses.
        EXPECT_FALSE(block->ReadNode(XmlGetRootElement(doc.get())));
        ASSERT_TRUE(block->ParseNode(XmlGetRootElement(doc.get())));
        EXPECT_EQ(block->GetObjectCount(), c.objects);
        EXPECT_NE(Written(*block).find(c.written), std::string::npos) << Written(*block);
        // After ParseNode the block knows its element name, so ReadNode now succeeds. The count
        // stays the same, which shows that reading replaces the objects and does not add to them.
        EXPECT_TRUE(block->ReadNode(XmlGetRootElement(doc.get())));
        EXPECT_EQ(block->GetObjectCount(), c.objects);
    }
    XmlDocumentPtr doc = Parse(kCases[0].element);
    std::unique_ptr<CPageBlockObject> block(CPageBlockObject::Create());
    ASSERT_TRUE(block->ParseNode(XmlGetRootElement(doc.get())));
    // The shared pointer has to be taken before the removal, since the block then gives up its own
    // hold on the object.
    std::shared_ptr<CGraphicObject> kept = block->GetObjectShared(1);
    ASSERT_TRUE(block->RemoveObject(1));
    // Two objects are left, so index 5 is out of range and nothing is removed.
    EXPECT_FALSE(block->RemoveObject(5));
    EXPECT_EQ(kept->GetID(), 14u);  // alive while held
    // The maximum comes from the video object. IDs 14 and 15 left together with the inner block.
    EXPECT_EQ(block->FindMaxUsedID(), 16u);
}

}  // namespace
}  // namespace XK
