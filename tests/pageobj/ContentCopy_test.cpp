// The copy engine of the add-content tool without a window: built sources
// (and, as corpus tests, ofdrw's samples) copied into the box of a page,
// then the target saved, reopened and checked: each reference resolves,
// each resource was copied once, no ID is used twice and no reference is
// written as -1; the placement rules of both modes.
#include "pageobj/addcontent/ContentCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CClips.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/render/RenderPage.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using namespace XK;

// Builds source packages from XML snippets, copies a page of them into a target page with
// ContentCopy, and checks the result both directly and after the target was saved and reopened.
// Build and Zip make the bytes, OpenBytes and OpenFile open them, and SaveAndReopen saves the
// target and runs the check for repeated IDs and lost references. The tests then read the last
// layer of the saved page, where the copies lie, and follow their references into the resources.
// Documents and objects are plain pointers into an open parser, so the Opened value they come from
// must outlive them.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// A small PNG (4 x 4, red) for the built image resources.
std::string RedPng() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26, 0x93, 0x09, 0x29, 0x00, 0x00, 0x00,
        0x13, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x80, 0x15, 0x61, 0x91, 0x47, 0x03, 0x00,
        0xFA, 0x63, 0x1F, 0xE1, 0x8E, 0x0C, 0x6E, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
        0x60, 0x82};
    // The length is passed along because the data holds zero bytes; built from the pointer alone,
    // the string would end at the first of them.
    return std::string(reinterpret_cast<const char*>(png), sizeof(png));
}

// A package of one document of one A4 page: the parts given (package
// paths under Doc_0/) and a Document.xml naming them.
struct BuiltSource {
    std::string publicRes;                 // the body of PublicRes.xml (empty: none)
    // Each body becomes a file of its own, DocumentRes0.xml, DocumentRes1.xml and so on, so a test
    // can spread resources that refer to one another over several files.
    std::vector<std::string> documentRes;  // bodies of DocumentRes files
    std::string pageRes;                   // the body of the page's PageRes.xml
    std::string layer;                     // the objects of the page's layer
    std::string attachments;               // the body of Attachments.xml
    std::string annotations;               // the Annot elements of the page
    // Keys are full package paths. Resource files are written with the base folder Res, so a
    // MediaFile of image.png needs the key Doc_0/Res/image.png; an attachment's file goes under
    // Doc_0/Attachs/.
    std::map<std::string, std::string> files;  // further entries (Res/...)
    std::string layerAttributes;           // more attributes of the page's layer
    std::string moreLayers;                // whole Layer elements after it
    std::string templateLayer;             // the objects of a template page (empty: none)
    std::string templatePageRes;           // the body of the template page's PageRes.xml
};

// Entries are written in the order of their names, as the map sorts them. An empty result means
// that the archive could not be made, committed or read back.
std::string Zip(const std::map<std::string, std::string>& entries) {
    CStreamRef out = CreateNamedMemoryStreamShared(L"built.ofd");
    ZipWriterHandle* zip = ZipCreateArchive(out.Get());
    if (!zip) return {};
    for (const auto& [name, bytes] : entries) {
        CStreamRef part = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        ZipAddEntryA(zip, part.Get(), name, kZipMethodDefault);
    }
    if (!ZipCommit(zip)) return {};
    std::string bytes(static_cast<size_t>(out->GetSize()), '\0');
    if (!bytes.empty() && !out->ReadBlock(bytes.data(), 0, bytes.size())) return {};
    return bytes;
}

// The page has ID 1 and its layer ID 2; a template page takes 3 and its layer 4. IDs in the
// snippets must keep clear of these, except that 3 and 4 are free when templateLayer is empty, as
// in the layer DrawParam test. A part left empty produces neither the file nor the element that
// names it, so the source has no reference to a missing part.
std::string Build(const BuiltSource& s) {
    // The test's own files go in first. A generated part of the same name would replace one of
    // them.
    std::map<std::string, std::string> entries = s.files;
    entries["OFD.xml"] = kHead + "<ofd:OFD " + kNs +
                         " Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>built</ofd:DocID>"
                         "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    std::string common = "<ofd:MaxUnitID>5000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                         "</ofd:PhysicalBox></ofd:PageArea>";
    if (!s.publicRes.empty()) {
        common += "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>";
        entries["Doc_0/PublicRes.xml"] = kHead + "<ofd:Res " + kNs + " BaseLoc=\"Res\">" + s.publicRes + "</ofd:Res>";
    }
    for (size_t i = 0; i < s.documentRes.size(); ++i) {
        const std::string name = "DocumentRes" + std::to_string(i) + ".xml";
        common += "<ofd:DocumentRes>" + name + "</ofd:DocumentRes>";
        entries["Doc_0/" + name] = kHead + "<ofd:Res " + kNs + " BaseLoc=\"Res\">" + s.documentRes[i] + "</ofd:Res>";
    }
    std::string tail;
    // The location in Document.xml and the file are added together. FileLoc values in the list are
    // relative to the Attachs folder, so notes.txt there means Doc_0/Attachs/notes.txt.
    if (!s.attachments.empty()) {
        tail += "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>";
        entries["Doc_0/Attachs/Attachments.xml"] =
            kHead + "<ofd:Attachments " + kNs + ">" + s.attachments + "</ofd:Attachments>";
    }
    // Two files are needed: the list maps page ID 1 to a file, and that file holds the annotations
    // of the page.
    if (!s.annotations.empty()) {
        tail += "<ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>";
        entries["Doc_0/Annots/Annotations.xml"] = kHead + "<ofd:Annotations " + kNs +
                                                  "><ofd:Page PageID=\"1\"><ofd:FileLoc>Page_0/Annotation.xml"
                                                  "</ofd:FileLoc></ofd:Page></ofd:Annotations>";
        entries["Doc_0/Annots/Page_0/Annotation.xml"] =
            kHead + "<ofd:PageAnnot " + kNs + ">" + s.annotations + "</ofd:PageAnnot>";
    }
    std::string useTemplate;
    // The template is declared in the document's common data and named again by the page through
    // useTemplate. Setting templatePageRes without templateLayer has no effect, since both are
    // handled inside this branch.
    if (!s.templateLayer.empty()) {
        common += "<ofd:TemplatePage ID=\"3\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
        useTemplate = "<ofd:Template TemplateID=\"3\"/>";
        std::string tpl = kHead + "<ofd:Page " + kNs + "><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
                                                       "</ofd:Area>";
        if (!s.templatePageRes.empty()) {
            tpl += "<ofd:PageRes>PageRes.xml</ofd:PageRes>";
            entries["Doc_0/Tpls/Tpl_0/PageRes.xml"] =
                kHead + "<ofd:Res " + kNs + " BaseLoc=\"Res\">" + s.templatePageRes + "</ofd:Res>";
        }
        tpl += "<ofd:Content><ofd:Layer ID=\"4\">" + s.templateLayer + "</ofd:Layer></ofd:Content></ofd:Page>";
        entries["Doc_0/Tpls/Tpl_0/Content.xml"] = tpl;
    }
    // Written after the optional parts, because each of them may have added its element to common
    // or tail by now.
    entries["Doc_0/Document.xml"] = kHead + "<ofd:Document " + kNs + "><ofd:CommonData>" + common +
                                    "</ofd:CommonData><ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/"
                                    "Content.xml\"/></ofd:Pages>" + tail + "</ofd:Document>";
    std::string page = kHead + "<ofd:Page " + kNs + ">" + useTemplate +
                       "<ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:Area>";
    if (!s.pageRes.empty()) {
        page += "<ofd:PageRes>PageRes.xml</ofd:PageRes>";
        entries["Doc_0/Pages/Page_0/PageRes.xml"] =
            kHead + "<ofd:Res " + kNs + " BaseLoc=\"Res\">" + s.pageRes + "</ofd:Res>";
    }
    page += "<ofd:Content><ofd:Layer ID=\"2\" " + s.layerAttributes + ">" + s.layer + "</ofd:Layer>" +
            s.moreLayers + "</ofd:Content></ofd:Page>";
    entries["Doc_0/Pages/Page_0/Content.xml"] = page;
    return Zip(entries);
}

// The outline is a 20 x 20 square whatever the box is, so a box of 0 0 30 30 is only partly
// filled. The object is filled and not stroked, and it gets its colour from the children, from a
// DrawParam in the attributes or from its layer. Children stand before the path data.
std::string Rect(int id, const char* box, const std::string& attributes = {}, const std::string& children = {}) {
    return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + box + "\" " + attributes +
           " Fill=\"true\" Stroke=\"false\">" + children +
           "<ofd:AbbreviatedData>M 0 0 L 20 0 L 20 20 L 0 20 C</ofd:AbbreviatedData></ofd:PathObject>";
}

// An opened package, its file kept in a temporary folder.
struct Opened {
    // Owns everything reached through document. Returning or moving an Opened keeps that pointer
    // valid, because the parser itself stays where it is on the heap.
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// Leaves document null when the package cannot be opened, so callers check it before use. Packages
// open at the same time need different names, as they share one folder and a second write would
// replace the first file.
Opened OpenBytes(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Closing writes out the buffered bytes; the parser opens the same path right after.
        std::fclose(file);
    }
    Opened opened;
    opened.parser.reset(CreateParser(std::filesystem::path(path).wstring()));
    opened.document = opened.parser ? opened.parser->GetDocument(DocRef{0, -1}) : nullptr;
    return opened;
}

Opened OpenFile(const std::filesystem::path& path) {
    Opened opened;
    opened.parser.reset(CreateParser(path.wstring()));
    opened.document = opened.parser ? opened.parser->GetDocument(DocRef{0, -1}) : nullptr;
    return opened;
}

// The page drawn at scale pixels per millimetre, over white.
QImage Render(CDocument* document, int pageIndex, float scale) {
    // A missing document or page gives a null image, which the corpus test checks before it
    // compares pixels.
    CPage* page = document ? document->GetPage(pageIndex) : nullptr;
    if (!page) return {};
    CFX_RectF area;
    page->GetVisibleBox(area);
    // Adding 0.5 rounds to the nearest pixel: 210 mm at scale 2 gives 420.5, cut to 420, and 297
    // mm gives 594.
    const int width = static_cast<int>(area.width * scale + 0.5f);
    const int height = static_cast<int>(area.height * scale + 0.5f);
    // Moves the corner of the visible box to pixel 0,0. With scale 2 and a left edge at 10 mm the
    // shift is -20 pixels.
    CFX_Matrix matrix(scale, 0, 0, scale, -area.left * scale, -area.top * scale);
    std::unique_ptr<CFX_DIBitmap> bitmap = RenderPageToNewBitmap(page, matrix, width, height, 0xFFFFFFFF, nullptr);
    if (!bitmap) return {};
    // This image only borrows the bitmap's buffer. The conversion below makes an image with its
    // own pixels, which is what lets the result outlive the bitmap.
    QImage image(bitmap->GetBuffer(), bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPitch(),
                 QImage::Format_ARGB32_Premultiplied);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The target: a page of two text lines.
std::string TargetPackage() { return test::MakeTextPackage({{"Alpha line", "Beta line"}}); }

// The XML entries of a package file.
std::map<std::string, std::string> XmlEntries(const std::string& path) {
    // Returns an empty map when the file is not a readable archive, and leaves out an entry whose
    // bytes cannot be read. ExpectSoundPackage fails on the empty map, so an unreadable file does
    // not pass for a sound one.
    std::map<std::string, std::string> out;
    CStreamRef stream = CStreamRef::Adopt(OpenFileStream(std::filesystem::path(path).wstring(), 1));
    ZipArchiveHandle* zip = stream ? ZipOpenArchive(stream.Get()) : nullptr;
    if (!zip) return out;
    for (uint64_t i = 0; i < ZipGetEntryCount(zip); ++i) {
        std::string name;
        const ZipEntryRecord* record = ZipGetEntryByIndex(zip, i);
        // The length is tested before the ending, since size minus 4 would wrap around for a
        // shorter name. The ending is compared with its case, so .XML does not count.
        if (!ZipGetEntryNameAt(zip, i, name) || !record || name.size() < 4 ||
            name.compare(name.size() - 4, 4, ".xml") != 0)
            continue;
        CStreamRef entry = CStreamRef::Adopt(ZipOpenEntryStream(zip, record, nullptr));
        std::string bytes;
        if (entry && ReadWholeStream(entry.Get(), bytes)) out[name] = bytes;
    }
    ZipCloseArchive(zip);
    return out;
}

std::vector<std::string> EntryNames(const std::string& path) {
    std::vector<std::string> out;
    CStreamRef stream = CStreamRef::Adopt(OpenFileStream(std::filesystem::path(path).wstring(), 1));
    ZipArchiveHandle* zip = stream ? ZipOpenArchive(stream.Get()) : nullptr;
    // The test on zip is part of the loop condition, so an archive that does not open gives an
    // empty list. Names of all kinds are returned here, not only those of XML parts.
    for (uint64_t i = 0; zip && i < ZipGetEntryCount(zip); ++i) {
        std::string name;
        if (ZipGetEntryNameAt(zip, i, name)) out.push_back(name);
    }
    if (zip) ZipCloseArchive(zip);
    return out;
}

// Saved, the package's XML holds no ID twice and no reference of -1.
void ExpectSoundPackage(const std::string& path) {
    const std::map<std::string, std::string> entries = XmlEntries(path);
    ASSERT_FALSE(entries.empty());
    std::map<std::string, std::string> seen;
    // The white space before ID keeps out attributes that merely end in it, such as ResourceID,
    // PageID or AttachID, which may repeat. The raw string needs its own delimiter because the
    // pattern contains a closing bracket followed by a quote.
    const std::regex id(R"re(\sID="(\d+)")re");
    for (const auto& [name, text] : entries) {
        // Finds an attribute whose whole value is -1. A list with a -1 among other numbers does
        // not match, so negative coordinates are no trouble.
        EXPECT_EQ(text.find("\"-1\""), std::string::npos) << name;
        // Entries of signatures take part in the check above but not in the count of IDs below.
        if (name.find("Signs/") != std::string::npos) continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it) {
            const std::string value = (*it)[1].str();
            // One map serves the whole package, so an ID used in a resource file and again in a
            // page counts as repeated. When the ID is already there, emplace leaves the first
            // entry in place, and the message can name both files.
            auto [where, fresh] = seen.emplace(value, name);
            EXPECT_TRUE(fresh) << "ID " << value << " in " << name << " and " << where->second;
        }
    }
}

// Holds the temporary folder and the copy engine for a test, with helpers to save the target and
// to look into the result.
class ContentCopyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Saves the target and opens the saved file.
    Opened SaveAndReopen(Opened& target, const std::string& name) {
        // The name must differ from those of the packages still open in the folder, above all the
        // target's own. The check of the XML runs on the file before it is opened again, so a test
        // that ignores the returned value still has the package checked.
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(SavePackageToFile(target.parser.get(), std::filesystem::path(path).wstring(), SaveOptions{}));
        ExpectSoundPackage(path);
        return OpenFile(path);
    }
    // The objects of the target page's last layer.
    static std::vector<CGraphicObject*> LastLayer(CDocument* document) {
        // The copies go into a new layer at the end of the page, so this finds them and not the
        // target's own text. The content is loaded first, as a reopened page has to be read before
        // its layers can be asked for. The pointers end with the document's parser.
        std::vector<CGraphicObject*> out;
        CPage* page = document->GetPage(0);
        page->LoadContent();
        CLayer* layer = page->GetLayer(page->GetLayerCount() - 1);
        for (int i = 0; layer && i < layer->GetObjectCount(); ++i) out.push_back(layer->GetObject(i));
        return out;
    }
    // Looks through all files of one resource list. A null list counts as empty, so a page without
    // resources of its own gives 0.
    static int CountType(CResources* resources, int type) {
        int count = 0;
        for (int part = 0; resources && part < resources->GetItemCount(); ++part) {
            CResource* file = resources->GetItemAt(part);
            for (int i = 0; file && i < file->GetResourceCount(); ++i) {
                CResourceObject* found = file->GetResourceAt(i);
                if (found && found->GetType() == type) ++count;
            }
        }
        return count;
    }

    QTemporaryDir m_dir;
    // Two tests use this one engine for two copies between different pairs of documents. Nothing
    // kept from the first copy, such as a table of new IDs, may leak into the second.
    ContentCopy m_copy;
};

TEST_F(ContentCopyTest, TwoTextObjectsOfOneFontShareTheOneCopiedFont) {
    BuiltSource source;
    // Both text objects name font 5, so a copy that went object by object without remembering what
    // it had done would bring the font over twice.
    source.publicRes = "<ofd:Fonts><ofd:Font ID=\"5\" FontName=\"Noto Serif CJK SC\"/></ofd:Fonts>";
    source.layer = "<ofd:TextObject ID=\"10\" Boundary=\"10 10 80 6\" Font=\"5\" Size=\"4\"><ofd:TextCode X=\"0\" "
                   "Y=\"4\">One</ofd:TextCode></ofd:TextObject><ofd:TextObject ID=\"11\" Boundary=\"10 20 80 6\" "
                   "Font=\"5\" Size=\"4\"><ofd:TextCode X=\"0\" Y=\"4\">Two</ofd:TextCode></ofd:TextObject>";
    Opened from = OpenBytes(m_dir, "source.ofd", Build(source));
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    ASSERT_NE(from.document, nullptr);
    ASSERT_NE(into.document, nullptr);
    // The target has resources of its own, so the test compares with the count before the copy and
    // not with a fixed number.
    const int fontsBefore = CountType(into.document->GetResources(), kResourceFont);
    // In this mode the region taken from the source starts at its origin and has the size of the
    // box, here 150 x 100. Source point 0,0 lands at 20,150, so the first text moves from 10,10 to
    // 30,160.
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{20, 150, 150, 100}, kCopySourceSize);
    ASSERT_EQ(result.objects.size(), 2u);
    Opened saved = SaveAndReopen(into, "fonts.ofd");
    ASSERT_NE(saved.document, nullptr);
    EXPECT_EQ(CountType(saved.document->GetResources(), kResourceFont), fontsBefore + 1);
    const std::vector<CGraphicObject*> copied = LastLayer(saved.document);
    ASSERT_EQ(copied.size(), 2u);
    auto* first = static_cast<CTextObject*>(copied[0]);
    auto* second = static_cast<CTextObject*>(copied[1]);
    // The ID may differ from the 5 of the source, as the copy gets one that is free in the target.
    // What counts is that both objects name the same one and that it leads to the right font.
    EXPECT_EQ(first->GetFontID(), second->GetFontID());
    auto* font = dynamic_cast<CFont*>(saved.document->GetResources()->GetResourceByID(first->GetFontID()).get());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFontName(), L"Noto Serif CJK SC");
    // Moved by the box's origin, clipped to the box.
    EXPECT_FLOAT_EQ(first->GetBoundary().x, 30);
    EXPECT_FLOAT_EQ(first->GetBoundary().y, 160);
    ASSERT_NE(first->GetClips(), nullptr);
    EXPECT_EQ(first->GetClips()->GetClipCount(), 1);
}

TEST_F(ContentCopyTest, AnImageMaskIsCopiedAndRemapped) {
    BuiltSource source;
    // Object 30 names picture 20 and mask 21. Object 31 shares the picture, but its mask 999
    // exists nowhere in the source.
    source.documentRes = {"<ofd:MultiMedias><ofd:MultiMedia ID=\"20\" Type=\"Image\" Format=\"PNG\"><ofd:MediaFile>"
                          "image.png</ofd:MediaFile></ofd:MultiMedia><ofd:MultiMedia ID=\"21\" Type=\"Image\" "
                          "Format=\"PNG\"><ofd:MediaFile>mask.png</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>"};
    source.files["Doc_0/Res/image.png"] = RedPng();
    source.files["Doc_0/Res/mask.png"] = RedPng();
    source.layer = "<ofd:ImageObject ID=\"30\" Boundary=\"10 10 40 40\" CTM=\"40 0 0 40 0 0\" ResourceID=\"20\" "
                   "ImageMask=\"21\"/><ofd:ImageObject ID=\"31\" Boundary=\"60 10 40 40\" CTM=\"40 0 0 40 0 0\" "
                   "ResourceID=\"20\" ImageMask=\"999\"/>";
    Opened from = OpenBytes(m_dir, "source.ofd", Build(source));
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    ASSERT_NE(from.document, nullptr);
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{20, 150, 150, 100}, kCopySourceSize);
    ASSERT_EQ(result.objects.size(), 2u);
    Opened saved = SaveAndReopen(into, "mask.ofd");
    const std::vector<CGraphicObject*> copied = LastLayer(saved.document);
    ASSERT_EQ(copied.size(), 2u);
    auto* image = static_cast<CImageObject*>(copied[0]);
    CResources* resources = saved.document->GetResources();
    auto* picture = dynamic_cast<CMultimedia*>(resources->GetResourceByID(image->GetResourceID()).get());
    auto* mask = dynamic_cast<CMultimedia*>(resources->GetResourceByID(image->GetImageMask()).get());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(mask, nullptr);
    // Both files hold the same bytes, yet they stay two resources: the copy goes by the ID in the
    // source and does not merge by content.
    EXPECT_NE(image->GetResourceID(), image->GetImageMask());
    // Opening the stream shows that the mask's file came along with its entry.
    EXPECT_TRUE(static_cast<bool>(mask->OpenMediaFileStream()));
    // The mask that named nothing in the source is left out.
    EXPECT_EQ(static_cast<CImageObject*>(copied[1])->GetImageMask(), 0u);
    // Both copied images lead to one copy of picture 20, so losing the mask did not disturb the
    // other reference.
    EXPECT_EQ(static_cast<CImageObject*>(copied[1])->GetResourceID(), image->GetResourceID());
}

TEST_F(ContentCopyTest, AttachmentsOfActionsComeAlongTheExternalOneWithoutItsFile) {
    BuiltSource source;
    // Attachment 40 has its file in the package. Attachment 41 is marked external and names a path
    // outside it, and no file is supplied for it.
    source.attachments =
        "<ofd:Attachment ID=\"40\" Name=\"dir/notes\" Format=\"txt\" Size=\"1\"><ofd:FileLoc>notes.txt"
        "</ofd:FileLoc></ofd:Attachment><ofd:Attachment ID=\"41\" Name=\"far\" Format=\"txt\" Usage=\"external\">"
        "<ofd:FileLoc>/elsewhere/far.txt</ofd:FileLoc></ofd:Attachment>";
    source.files["Doc_0/Attachs/notes.txt"] = "notes";
    // A square with a click action that opens the given attachment. The attachments are reached
    // through such actions alone, which is what makes the copy bring them along.
    auto gotoA = [](int id, const char* box, int attach) {
        return Rect(id, box, {},
                    "<ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:GotoA AttachID=\"" + std::to_string(attach) +
                        "\" NewWindow=\"true\"/></ofd:Action></ofd:Actions>");
    };
    source.layer = gotoA(50, "10 10 20 20", 40) + gotoA(51, "40 10 20 20", 41);
    Opened from = OpenBytes(m_dir, "source.ofd", Build(source));
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    ASSERT_NE(from.document, nullptr);
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{20, 150, 150, 100}, kCopySourceSize);
    ASSERT_EQ(result.objects.size(), 2u);
    Opened saved = SaveAndReopen(into, "attach.ofd");
    CAttachments* list = saved.document->GetAttachments();
    ASSERT_NE(list, nullptr);
    CAttachment* notes = nullptr;
    CAttachment* far = nullptr;
    // Attachments are found by name because their IDs may change in the copy. The first was called
    // dir/notes in the source; its copy keeps the part after the slash.
    for (int i = 0; i < list->GetCount(); ++i) {
        CAttachment* a = list->GetAttachment(i);
        if (a->GetName() == L"notes") notes = a;
        if (a->GetName() == L"far") far = a;
    }
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(far, nullptr);
    // Read from the saved package, so both the list entry and the file behind it have to be in
    // place.
    CStreamRef data = notes->OpenFileStreamShared();
    ASSERT_TRUE(data);
    std::string bytes;
    ASSERT_TRUE(ReadWholeStream(data.Get(), bytes));
    EXPECT_EQ(bytes, "notes");
    EXPECT_EQ(far->GetUsage(), L"external");
    // The copied file is in the package; the external one's is not.
    for (const std::string& name : EntryNames(m_dir.filePath("attach.ofd").toStdString()))
        EXPECT_EQ(name.find("far"), std::string::npos) << name;
    // The actions point at the copies.
    const std::vector<CGraphicObject*> copied = LastLayer(saved.document);
    ASSERT_EQ(copied.size(), 2u);
    // The action is checked through the object's XML, against the ID that the attachment has in
    // the saved target. An ID left over from the source would point at nothing or at something
    // else there.
    const std::string xml = copied[0]->ToXmlString({});
    EXPECT_NE(xml.find("AttachID=\"" + std::to_string(notes->GetID()) + "\""), std::string::npos) << xml;
}

TEST_F(ContentCopyTest, ACompositeUnitSharedByTwoDocumentResFilesIsCopiedOnce) {
    BuiltSource source;
    // The references form a chain: objects 70 and 71 name unit 60, the path in the unit names
    // DrawParam 62, and its colour names colour space 63. The copy has to follow it to the end and
    // give each link its new ID.
    const std::string unit = "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"60\" Width=\"20\" "
                             "Height=\"20\"><ofd:Content>" +
                             Rect(61, "0 0 20 20", "DrawParam=\"62\"") +
                             "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>";
    source.publicRes = "<ofd:ColorSpaces><ofd:ColorSpace ID=\"63\" Type=\"RGB\"/></ofd:ColorSpaces>";
    // The unit comes in the first file and the DrawParam in the second, so a lookup limited to the
    // file of the unit would not find 62.
    source.documentRes = {
        unit, "<ofd:DrawParams><ofd:DrawParam ID=\"62\"><ofd:FillColor Value=\"0 128 0\" ColorSpace=\"63\"/>"
              "</ofd:DrawParam></ofd:DrawParams>"};
    source.layer = "<ofd:CompositeObject ID=\"70\" Boundary=\"10 10 20 20\" ResourceID=\"60\"/>"
                   "<ofd:CompositeObject ID=\"71\" Boundary=\"40 10 20 20\" ResourceID=\"60\"/>";
    Opened from = OpenBytes(m_dir, "source.ofd", Build(source));
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    ASSERT_NE(from.document, nullptr);
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{20, 150, 150, 100}, kCopySourceSize);
    ASSERT_EQ(result.objects.size(), 2u);
    Opened saved = SaveAndReopen(into, "units.ofd");
    CResources* resources = saved.document->GetResources();
    // These counts are absolute, so they hold only while the target package brings no composite
    // unit or DrawParam of its own.
    EXPECT_EQ(CountType(resources, kResourceCompositeUnit), 1);
    EXPECT_EQ(CountType(resources, kResourceDrawParam), 1);
    const std::vector<CGraphicObject*> copied = LastLayer(saved.document);
    ASSERT_EQ(copied.size(), 2u);
    const uint32_t unitId = static_cast<CCompositeObject*>(copied[0])->GetResourceID();
    // Two objects with one unit in the source must share one in the target as well. The ID is then
    // looked up, since two equal but wrong IDs would pass the comparison.
    EXPECT_EQ(unitId, static_cast<CCompositeObject*>(copied[1])->GetResourceID());
    EXPECT_NE(resources->GetResourceByID(unitId), nullptr);
}

TEST_F(ContentCopyTest, PageResourcesAreMadeForATargetPageWithoutThem) {
    BuiltSource source;
    // The colour space is kept by the page and not by the document, so the copy has to put it at
    // the same level in the target.
    source.pageRes = "<ofd:ColorSpaces><ofd:ColorSpace ID=\"80\" Type=\"RGB\"/></ofd:ColorSpaces>";
    source.layer = Rect(81, "10 10 20 20", {}, "<ofd:FillColor Value=\"0 0 255\" ColorSpace=\"80\"/>");
    Opened from = OpenBytes(m_dir, "source.ofd", Build(source));
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    ASSERT_NE(from.document, nullptr);
    // The precondition of the test: if the target page already had resources, it would not show
    // that the copy creates them.
    ASSERT_EQ(into.document->GetPage(0)->GetPageRes(), nullptr);
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{20, 150, 150, 100}, kCopySourceSize);
    ASSERT_EQ(result.objects.size(), 1u);
    Opened saved = SaveAndReopen(into, "pageres.ofd");
    CPage* page = saved.document->GetPage(0);
    page->LoadContent();
    CResources* own = page->GetPageRes();
    ASSERT_NE(own, nullptr);
    auto* path = static_cast<CPathObject*>(LastLayer(saved.document)[0]);
    const std::string xml = path->ToXmlString({});
    std::smatch match;
    // The ID is taken from the written XML, because the number in the target need not be the 80 of
    // the source.
    ASSERT_TRUE(std::regex_search(xml, match, std::regex(R"re(ColorSpace="(\d+)")re"))) << xml;
    // Asks the page's own list and not the document's, so a colour space copied to the wrong level
    // fails here.
    EXPECT_TRUE(own->HasResourceID(static_cast<uint32_t>(std::stoul(match[1].str()))));
}

TEST_F(ContentCopyTest, ModesPlaceAndClipAsTheyShould) {
    BuiltSource source;
    // An object with a clip of its own, partly outside a 50 x 50 region at
    // the origin, and one outside it.
    source.layer = Rect(90, "40 40 20 20", {},
                        "<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary=\"0 0 5 5\"><ofd:AbbreviatedData>M 0 0 "
                        "L 5 0 L 5 5 C</ofd:AbbreviatedData></ofd:Path></ofd:Area></ofd:Clip></ofd:Clips>") +
                   Rect(91, "120 200 20 20");
    // Three path annotations that differ in how their vertices are treated: Cloudy and CallOut are
    // moved with the page, Polygon is not. The Cloudy list ends in a seventh number that makes no
    // pair.
    source.annotations =
        "<ofd:Annot ID=\"95\" Type=\"Path\" Subtype=\"Cloudy\" Vertices=\"10 10 30 10 30 30 7\" "
        "Boundary=\"5 5 30 30\"><ofd:Appearance Boundary=\"5 5 30 30\">" +
        Rect(96, "0 0 30 30") +
        "</ofd:Appearance></ofd:Annot><ofd:Annot ID=\"97\" Type=\"Path\" Subtype=\"Polygon\" "
        "Vertices=\"10 10 30 10\" Boundary=\"5 5 30 30\"><ofd:Appearance Boundary=\"5 5 30 30\">" +
        Rect(98, "0 0 30 30") +
        "</ofd:Appearance></ofd:Annot><ofd:Annot ID=\"99\" Type=\"Path\" Subtype=\"CallOut\" "
        "Vertices=\"20 20 40 20 40 40\" Boundary=\"5 5 30 30\"><ofd:Appearance Boundary=\"5 5 30 30\">" +
        Rect(100, "0 0 30 30") + "</ofd:Appearance></ofd:Annot>";
    // Built once and opened anew for each mode, so the second copy starts from an unchanged source
    // and a target without the first copy.
    const std::string bytes = Build(source);
    {
        SCOPED_TRACE("source size");
        Opened from = OpenBytes(m_dir, "source0.ofd", bytes);
        Opened into = OpenBytes(m_dir, "target0.ofd", TargetPackage());
        ASSERT_NE(from.document, nullptr);
        const ContentCopyResult result =
            m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{100, 100, 50, 50}, kCopySourceSize);
        // The region runs from 0,0 to 50,50 in the source. Object 90 starts at 40,40 and reaches
        // into it; object 91 starts at 120,200 and does not.
        ASSERT_EQ(result.objects.size(), 1u);  // 91 lies outside the region
        auto* unit = static_cast<CGraphicUnit*>(result.objects[0]);
        EXPECT_FLOAT_EQ(unit->GetBoundary().x, 140);
        // Its own clip stays; the box is one more, after it.
        ASSERT_NE(unit->GetClips(), nullptr);
        // The object's own clip has to stay first and unchanged; a copy that replaced it would
        // show more of the object than the source does.
        ASSERT_EQ(unit->GetClips()->GetClipCount(), 2);
        CClip* own = unit->GetClips()->GetClip(0);
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(own->GetAreaCount(), 1);
        EXPECT_FLOAT_EQ(own->GetArea(0)->GetPath()->GetBoundary().width, 5);
        CClip* clip = unit->GetClips()->GetClip(1);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->GetAreaCount(), 1);
        // The area is given relative to the object. The object covers 40 to 60 in the source and
        // the region ends at 50, which leaves 0 to 10 in both directions.
        CPathObject* area = clip->GetArea(0)->GetPath();
        ASSERT_NE(area, nullptr);
        // The box's part of the object: 10 x 10 at its origin.
        const OfdBox q = area->GetBoundary();
        EXPECT_FLOAT_EQ(q.x, 0);
        EXPECT_FLOAT_EQ(q.y, 0);
        EXPECT_FLOAT_EQ(q.width, 10);
        EXPECT_FLOAT_EQ(q.height, 10);
        // All three annotations start at 5,5 and so touch the region; their vertices are compared
        // one by one below.
        ASSERT_EQ(result.annots.size(), 3u);
        EXPECT_EQ(result.annots[0]->GetVertices(), L"110 110 130 110 130 130 ");
        // Another subtype's vertices are copied as they stand.
        EXPECT_EQ(result.annots[1]->GetVertices(), L"10 10 30 10");
        // Each pair is moved by the box's origin, 20,20 to 120,120. The space at the end belongs
        // to the written form. In the Cloudy list the single 7 is dropped, as it has no partner.
        EXPECT_EQ(result.annots[2]->GetVertices(), L"120 120 140 120 140 140 ");
        float x = 0, y = 0, w = 0, h = 0;
        result.annots[0]->GetBoundary(x, y, w, h);
        EXPECT_FLOAT_EQ(x, 105);
        EXPECT_FLOAT_EQ(y, 105);
        Opened saved = SaveAndReopen(into, "mode0.ofd");
        ASSERT_NE(saved.document, nullptr);
    }
    {
        SCOPED_TRACE("scale to box");
        Opened from = OpenBytes(m_dir, "source1.ofd", bytes);
        Opened into = OpenBytes(m_dir, "target1.ofd", TargetPackage());
        // An A4 source into a box twice as wide as high: s = 50 / 297,
        // centred across.
        const CFX_RectF box{10, 100, 100, 50};
        // The whole page is scaled by the smaller of 100 / 210 and 50 / 297, about 0.1684. It then
        // fills the height, and the free width is shared by both sides.
        const ContentCopyResult result =
            m_copy.AddContent(into.document, 0, from.document, 0, box, kCopyScaleToBox);
        // The source page goes in as a whole, so object 91, left out in the other mode, is copied
        // too.
        ASSERT_EQ(result.objects.size(), 2u);
        const float s = 50.0f / 297.0f;
        // The scaled page is about 35.35 wide, which leaves 64.65 of the box; half of that added
        // to 10 puts the left edge at about 42.32.
        const float ox = 10 + (100 - s * 210) / 2;
        auto* unit = static_cast<CGraphicUnit*>(result.objects[1]);
        // With these numbers object 91 moves from x 120 to 20.20 + 42.32 = 62.53 and from y 200 to
        // 133.67, and it is 3.37 wide.
        EXPECT_NEAR(unit->GetBoundary().x, s * 120 + ox, 1e-4);
        EXPECT_NEAR(unit->GetBoundary().y, s * 200 + 100, 1e-4);
        EXPECT_NEAR(unit->GetBoundary().width, s * 20, 1e-4);
        EXPECT_NEAR(unit->GetCTM().a, s, 1e-6);
        // Nothing of the page can lie outside the box in this mode, so no clip is added, and
        // object 91 had none.
        EXPECT_EQ(unit->GetClips(), nullptr);
        ASSERT_EQ(result.annots.size(), 3u);
        const struct {
            size_t annot;
            float x, y;
        } firsts[] = {{0, 10, 10}, {2, 20, 20}};
        for (const auto& first : firsts) {
            std::vector<float> v;
            ParseFloatArray(result.annots[first.annot]->GetVertices(), v);
            // Six values again: the unpaired 7 of the Cloudy list is dropped when scaling as well.
            ASSERT_EQ(v.size(), 6u);
            // The first Cloudy vertex 10,10 becomes about 44.01,101.68, and the CallOut's 20,20
            // becomes about 45.69,103.37.
            EXPECT_NEAR(v[0], s * first.x + ox, 1e-4);
            EXPECT_NEAR(v[1], s * first.y + 100, 1e-4);
        }
        EXPECT_EQ(result.annots[1]->GetVertices(), L"10 10 30 10");
        SaveAndReopen(into, "mode1.ofd");
    }
}

TEST_F(ContentCopyTest, NothingInTheRegionCopiesNothing) {
    BuiltSource source;
    // The box is 50 x 50, so the region ends at 50,50 in the source, wherever the box lies on the
    // target. The object at 120,200 is far outside.
    source.layer = Rect(91, "120 200 20 20");
    Opened from = OpenBytes(m_dir, "source.ofd", Build(source));
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    // Taken before the copy, to show that no empty layer is left behind when there is nothing to
    // put in it.
    const int layers = into.document->GetPage(0)->GetLayerCount();
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{10, 10, 50, 50}, kCopySourceSize);
    EXPECT_FALSE(result.Copied());
    EXPECT_EQ(result.layer, nullptr);
    EXPECT_EQ(into.document->GetPage(0)->GetLayerCount(), layers);
}

// A template page may keep resources of its own: its objects' references
// read against them and the entries come into the target page's own.
TEST_F(ContentCopyTest, TemplatePageResourcesComeIntoThePage) {
    BuiltSource source;
    // DrawParam 86 names colour space 85 within the same page resources, so the copy has to
    // renumber a reference inside a resource as well as those in the objects.
    source.templatePageRes = "<ofd:ColorSpaces><ofd:ColorSpace ID=\"85\" Type=\"RGB\"/></ofd:ColorSpaces>"
                             "<ofd:DrawParams><ofd:DrawParam ID=\"86\"><ofd:FillColor Value=\"0 0 255\" "
                             "ColorSpace=\"85\"/></ofd:DrawParam></ofd:DrawParams>";
    // Object 88 reaches colour space 85 directly and object 87 through DrawParam 86. The two ways
    // must end at one copy, which the count of colour spaces checks later.
    source.templateLayer = Rect(88, "10 10 20 20", {}, "<ofd:FillColor Value=\"0 0 255\" ColorSpace=\"85\"/>") +
                           Rect(87, "40 10 20 20", "DrawParam=\"86\"");
    source.layer = Rect(89, "70 10 20 20");
    Opened from = OpenBytes(m_dir, "source.ofd", Build(source));
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    ASSERT_NE(from.document, nullptr);
    // Makes sure that the built source really has a template in use; without it the test would say
    // nothing about template resources.
    ASSERT_EQ(from.document->GetPage(0)->GetTemplateCount(), 1u);
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{20, 150, 150, 100}, kCopySourceSize);
    ASSERT_EQ(result.objects.size(), 3u);
    Opened saved = SaveAndReopen(into, "template-res.ofd");
    ASSERT_NE(saved.document, nullptr);
    CPage* page = saved.document->GetPage(0);
    page->LoadContent();
    CResources* own = page->GetPageRes();
    ASSERT_NE(own, nullptr);
    const std::vector<CGraphicObject*> copied = LastLayer(saved.document);
    ASSERT_EQ(copied.size(), 3u);
    // Template objects first; each reference is there and resolves.
    const std::regex reference(R"re((DrawParam|ColorSpace)="(\d+)")re");
    const char* wanted[] = {"ColorSpace", "DrawParam"};
    // Looks at the two template objects and leaves out the third, which comes from the page's
    // layer and names no resource.
    for (int i = 0; i < 2; ++i) {
        const std::string xml = copied[static_cast<size_t>(i)]->ToXmlString({});
        std::smatch match;
        ASSERT_TRUE(std::regex_search(xml, match, reference)) << xml;
        EXPECT_EQ(match[1].str(), wanted[i]);
        EXPECT_TRUE(own->HasResourceID(static_cast<uint32_t>(std::stoul(match[2].str())))) << xml;
    }
    // The copied DrawParam's colour names the copied colour space.
    EXPECT_EQ(CountType(own, kResourceDrawParam), 1);
    // Still one, although the object and the DrawParam both asked for it.
    EXPECT_EQ(CountType(own, kResourceColorSpace), 1);
    // Drawn blue, as in the source.
    const QImage image = Render(saved.document, 0, 2);
    for (const float x : {40.0f, 70.0f}) {  // the centres of the two template squares
        // The template squares move by 20,150 and so cover y 160 to 180. Their middle at 170 mm is
        // pixel row 340, and the columns are 80 and 140.
        const QColor pixel = image.pixelColor(static_cast<int>(x * 2), 170 * 2);
        EXPECT_EQ(pixel, QColor(0, 0, 255)) << x;
    }
}

// Objects take from their layer's DrawParam what their own leave open; the
// copy keeps that in force: one layer's DrawParam goes on the new layer;
// with layers that differ each object without one of its own carries its
// layer's, and an object of a layer without one takes none.
TEST_F(ContentCopyTest, LayerDrawParamsStayInForce) {
    // A fill without a colour from anywhere draws nothing: the page's white.
    const QColor green(0, 128, 0), blue(0, 0, 255), red(255, 0, 0), none(255, 255, 255);
    // Each row gives the layers added to the source, whether the new layer should carry a
    // DrawParam, and the colour expected in the middle of each square, in the order of the
    // objects.
    const struct {
        const char* name;
        std::string moreLayers;
        bool layerDrawParam;
        std::vector<QColor> colours;  // the squares' centres, x 20, 50, 80, ... mm
    } rows[] = {
        // 111's own DrawParam has no fill: the layer's green shows.
        {"one layer", "", true, {green, green}},
        // 111 keeps only its own DrawParam, which has no fill.
        {"layers that differ",
         "<ofd:Layer ID=\"3\">" + Rect(112, "70 10 20 20") + "</ofd:Layer><ofd:Layer ID=\"4\" DrawParam=\"101\">" +
             Rect(113, "100 10 20 20") + Rect(114, "130 10 20 20", "DrawParam=\"103\"") + "</ofd:Layer>",
         false,
         {green, none, none, blue, red}},
    };
    int run = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BuiltSource source;
        // Number 100 fills green, 101 blue and 103 red. Number 102 sets a line width and no fill,
        // so an object that names it depends on its layer for the colour.
        source.documentRes = {
            "<ofd:DrawParams><ofd:DrawParam ID=\"100\"><ofd:FillColor Value=\"0 128 0\"/></ofd:DrawParam>"
            "<ofd:DrawParam ID=\"101\"><ofd:FillColor Value=\"0 0 255\"/></ofd:DrawParam>"
            "<ofd:DrawParam ID=\"102\" LineWidth=\"2\"/><ofd:DrawParam ID=\"103\"><ofd:FillColor "
            "Value=\"255 0 0\"/></ofd:DrawParam></ofd:DrawParams>"};
        source.layerAttributes = "DrawParam=\"100\"";
        // Object 110 has no DrawParam of its own and takes the layer's green. Object 111 names 102
        // and shows the difference between the rows: green while the layer's DrawParam stays on
        // the layer, nothing once it cannot.
        source.layer = Rect(110, "10 10 20 20") + Rect(111, "40 10 20 20", "DrawParam=\"102\"");
        source.moreLayers = row.moreLayers;
        // Both rows use the same folder, so a running number keeps their files apart.
        const std::string name = std::to_string(run++);
        Opened from = OpenBytes(m_dir, "source" + name + ".ofd", Build(source));
        Opened into = OpenBytes(m_dir, "target" + name + ".ofd", TargetPackage());
        ASSERT_NE(from.document, nullptr);
        // The box is 160 wide so that the region reaches the fifth square, which ends at 150. Its
        // left edge is 0, so the squares keep their x and move down by 100.
        const ContentCopyResult result =
            m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{0, 100, 160, 100}, kCopySourceSize);
        ASSERT_EQ(result.objects.size(), row.colours.size());
        ASSERT_NE(result.layer, nullptr);
        // Compares presence and not the number, since the copied DrawParam gets an ID of the
        // target.
        EXPECT_EQ(result.layer->GetDrawParam() != 0, row.layerDrawParam);
        Opened saved = SaveAndReopen(into, "layer-drawparam" + name + ".ofd");
        ASSERT_NE(saved.document, nullptr);
        const QImage image = Render(saved.document, 0, 2);
        // Square i has its middle at 20 + 30 * i mm and at y 120 mm. For the fifth square that is
        // 140 mm, pixel 280,240 at scale 2.
        for (size_t i = 0; i < row.colours.size(); ++i)
            EXPECT_EQ(image.pixelColor(static_cast<int>((20 + 30 * i) * 2), 120 * 2), row.colours[i]) << i;
    }
}

// Pictures and attachments above the in-memory copy limit are shared with
// the source rather than read into memory: the copy must stay readable
// after the dialog has closed the source, through the target's save.
TEST_F(ContentCopyTest, LargeFilesOutliveTheClosedSource) {
    // Mostly zeros, so that the built and saved packages stay small
    // (deflated), with marks at both ends.
    std::string large(size_t{64} * 1024 * 1024 + 4096, '\0');
    // The marks replace as many bytes as they have, so the length stays 64 MiB plus 4096 bytes. A
    // copy cut short or shifted would lose one of them.
    large.replace(0, 5, "first");
    large.replace(large.size() - 4, 4, "last");
    BuiltSource source;
    // The content is no real bitmap despite its format. That does not matter, because the test
    // compares bytes and never draws the page.
    source.documentRes = {"<ofd:MultiMedias><ofd:MultiMedia ID=\"20\" Type=\"Image\" Format=\"BMP\"><ofd:MediaFile>"
                          "big.bmp</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>"};
    source.files["Doc_0/Res/big.bmp"] = large;
    source.attachments = "<ofd:Attachment ID=\"40\" Name=\"big\" Format=\"dat\"><ofd:FileLoc>big.dat"
                         "</ofd:FileLoc></ofd:Attachment>";
    source.files["Doc_0/Attachs/big.dat"] = large;
    // One object brings both cases: the picture through its ResourceID and the attachment through
    // its click action.
    source.layer = "<ofd:ImageObject ID=\"30\" Boundary=\"10 10 40 40\" CTM=\"40 0 0 40 0 0\" ResourceID=\"20\">"
                   "<ofd:Actions><ofd:Action Event=\"CLICK\"><ofd:GotoA AttachID=\"40\"/></ofd:Action>"
                   "</ofd:Actions></ofd:ImageObject>";
    const std::string bytes = Build(source);
    ASSERT_FALSE(bytes.empty());
    // Declared outside the block below, so the target stays open after the source is destroyed at
    // the end of that block.
    Opened into = OpenBytes(m_dir, "target.ofd", TargetPackage());
    {
        Opened from = OpenBytes(m_dir, "source.ofd", bytes);
        ASSERT_NE(from.document, nullptr);
        const ContentCopyResult result =
            m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{20, 150, 150, 100}, kCopySourceSize);
        ASSERT_EQ(result.objects.size(), 1u);
        // The case at stake: the copy shares the source's stream.
        const uint32_t copied = static_cast<CImageObject*>(result.objects[0])->GetResourceID();
        auto* mine = dynamic_cast<CMultimedia*>(into.document->GetResources()->GetResourceByID(copied).get());
        auto* theirs = dynamic_cast<CMultimedia*>(from.document->GetResources()->GetResourceByID(20).get());
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(theirs, nullptr);
        // The same stream object on both sides proves that the file was shared and not read into
        // memory. If the size fell under the limit, the test would fail here and not quietly check
        // the simpler case.
        EXPECT_EQ(mine->OpenMediaFileStream().Get(), theirs->OpenMediaFileStream().Get());
    }  // the source closes, as with the dialog
    // Its file goes too: nothing may read it through a name.
    std::filesystem::remove(m_dir.filePath("source.ofd").toStdString());
    // The save reads the shared streams for the first time after the source was closed and its
    // file removed, so a stream that depended on either would fail or give wrong bytes.
    Opened saved = SaveAndReopen(into, "large.ofd");
    ASSERT_NE(saved.document, nullptr);
    // Checks the length and both ends without reading the whole file. A fatal failure in here
    // leaves this helper only, so the attachment is still checked when the picture is wrong.
    auto expectLarge = [&](CStreamRef stream, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->GetSize(), static_cast<FileSize>(large.size()));
        char head[5] = {}, tail[4] = {};
        size_t got = 0;
        ASSERT_TRUE(stream->ReadBlock(head, 0, sizeof head, &got));
        EXPECT_EQ(std::string(head, 5), "first");
        // Reads the last four bytes, which shows that the far end of the file is there and not
        // just its recorded length.
        ASSERT_TRUE(stream->ReadBlock(tail, stream->GetSize() - 4, sizeof tail, &got));
        EXPECT_EQ(std::string(tail, 4), "last");
    };
    // The call of at throws when the layer is empty, and googletest reports that as a failure of
    // this test.
    auto* image = static_cast<CImageObject*>(LastLayer(saved.document).at(0));
    auto* picture =
        dynamic_cast<CMultimedia*>(saved.document->GetResources()->GetResourceByID(image->GetResourceID()).get());
    ASSERT_NE(picture, nullptr);
    expectLarge(picture->OpenMediaFileStream(), "picture");
    CAttachments* list = saved.document->GetAttachments();
    ASSERT_NE(list, nullptr);
    CAttachment* attachment = nullptr;
    // Found by name, as in the attachment test, because the copy may have another ID than 40.
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetAttachment(i)->GetName() == L"big") attachment = list->GetAttachment(i);
    ASSERT_NE(attachment, nullptr);
    expectLarge(attachment->OpenFileStreamShared(), "attachment");
}

// ---- the corpus ------------------------------------------------------------------------------

std::filesystem::path Corpus(const char* relative) {
    return std::filesystem::path(KR_CORPUS_DIR) / "ofd/ofdrw" / relative;
}

// Runs the same engine and the same checks on real documents and takes over the folder and helpers
// of the base fixture.
class ContentCopyCorpusTest : public ContentCopyTest {
protected:
    // The target: a copy of ofdrw's hello-world document.
    Opened Target() {
        // Works on a copy in the temporary folder, so the document that gets changed is not the
        // corpus file itself.
        const std::filesystem::path file = Corpus("ofdrw-reader/src/test/resources/helloworld.ofd");
        const std::filesystem::path copy = m_dir.filePath("target.ofd").toStdString();
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        return OpenFile(copy);
    }
};

// A macro and not a function, because the skip returns from the function it stands in and has to
// leave the test body.
#define REQUIRE_CORPUS(path)                                                          \
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus file missing: " << path

TEST_F(ContentCopyCorpusTest, AnInvoiceOfCompositeUnitsImagesAndClipsDrawsInTheBox) {
    const std::filesystem::path file = Corpus("ofdrw-converter/src/test/resources/csfapiao1.ofd");
    REQUIRE_CORPUS(file);
    Opened from = OpenFile(file);
    Opened into = Target();
    ASSERT_NE(from.document, nullptr);
    ASSERT_NE(into.document, nullptr);
    CFX_RectF visible;
    from.document->GetPage(0)->GetVisibleBox(visible);
    // The box has the size of the source page and sits at 0,0, so nothing is moved or scaled and
    // the two drawings can be compared pixel by pixel.
    const CFX_RectF box{0, 0, visible.width, visible.height};
    const ContentCopyResult result = m_copy.AddContent(into.document, 0, from.document, 0, box, kCopySourceSize);
    ASSERT_TRUE(result.Copied());
    Opened saved = SaveAndReopen(into, "invoice.ofd");
    ASSERT_NE(saved.document, nullptr);
    // Inside the box the target draws as the source does.
    const float scale = 2.0f;
    const QImage want = Render(from.document, 0, scale);
    const QImage got = Render(saved.document, 0, scale);
    ASSERT_FALSE(want.isNull());
    ASSERT_FALSE(got.isNull());
    // The two pages may differ in size, so the comparison is limited to the part that both
    // drawings and the box cover.
    const int width = std::min({want.width(), got.width(), static_cast<int>(box.width * scale)});
    const int height = std::min({want.height(), got.height(), static_cast<int>(box.height * scale)});
    // Counting inked pixels guards against an empty success: two blank drawings would not differ
    // at all.
    int differing = 0, inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A pixel differs when its three channels are off by more than 120 in sum, of 765 at
            // most, so small changes along edges do not count.
            const QColor a = want.pixelColor(x, y), b = got.pixelColor(x, y);
            if (a != QColor(Qt::white)) ++inked;
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 120)
                ++differing;
        }
    EXPECT_GT(inked, 1000);
    // Up to 2 percent of the pixels may differ. The target also has content of its own under the
    // copy, which the source drawing does not show.
    EXPECT_LT(differing, width * height / 50) << differing << " of " << width * height;
}

TEST_F(ContentCopyCorpusTest, DrawParamColourSpacesResolve) {
    const std::filesystem::path file = Corpus("ofdrw-converter/src/test/resources/draw_param_ref.ofd");
    REQUIRE_CORPUS(file);
    Opened from = OpenFile(file);
    Opened into = Target();
    ASSERT_NE(from.document, nullptr);
    // The box has the size of an A4 page at the origin, so the copied objects keep their places.
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{0, 0, 210, 297}, kCopySourceSize);
    ASSERT_TRUE(result.Copied());
    Opened saved = SaveAndReopen(into, "drawparam.ofd");
    ASSERT_NE(saved.document, nullptr);
    // Every DrawParam and ColorSpace the copied objects name is there.
    CPage* page = saved.document->GetPage(0);
    page->LoadContent();
    // A reference may lead to the document's resources or to the page's own, so both lists are
    // asked. The page's list can be missing and is tested first.
    CResources* shared = saved.document->GetResources();
    CResources* own = page->GetPageRes();
    const std::regex reference(R"re((DrawParam|ColorSpace)="(\d+)")re");
    for (CGraphicObject* object : LastLayer(saved.document)) {
        const std::string xml = object->ToXmlString({});
        // Goes through each match in the object's XML, which also covers colours nested in the
        // object and not just its own attributes.
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), reference); it != std::sregex_iterator(); ++it) {
            const uint32_t id = static_cast<uint32_t>(std::stoul((*it)[2].str()));
            EXPECT_TRUE(shared->HasResourceID(id) || (own && own->HasResourceID(id))) << xml;
        }
    }
}

TEST_F(ContentCopyCorpusTest, TemplateObjectsComeFirst) {
    const std::filesystem::path file = Corpus("ofdrw-layout/src/test/resources/fptpl.ofd");
    REQUIRE_CORPUS(file);
    Opened from = OpenFile(file);
    Opened into = Target();
    ASSERT_NE(from.document, nullptr);
    CPage* page = from.document->GetPage(0);
    ASSERT_NE(page, nullptr);
    // The order can be tested only on a page that uses a template, so a source without one ends
    // the test here.
    ASSERT_GT(page->GetTemplateCount(), 0u);
    // Collects without copying, to look at the order itself before the copy relies on it.
    const std::vector<CollectedObject> collected = ContentCopy::CollectPageObjects(from.document, 0, nullptr);
    ASSERT_FALSE(collected.empty());
    // Template objects, then the page's: no template object after a page one.
    bool pageSeen = false;
    // The flag stays set after the first object of the page, so a template object that comes later
    // fails, wherever it stands.
    for (const CollectedObject& object : collected) {
        if (!object.fromTemplate) pageSeen = true;
        EXPECT_FALSE(pageSeen && object.fromTemplate);
    }
    // The loop would also pass if no template object had been collected; this line rules that out.
    EXPECT_TRUE(collected.front().fromTemplate);
    const ContentCopyResult result =
        m_copy.AddContent(into.document, 0, from.document, 0, CFX_RectF{0, 0, 100, 100}, kCopyScaleToBox);
    // Scaling takes in the whole page, so no object is dropped for lying outside a region and the
    // two counts must agree.
    EXPECT_EQ(result.objects.size(), collected.size());
    Opened saved = SaveAndReopen(into, "templates.ofd");
    ASSERT_NE(saved.document, nullptr);
}

}  // namespace
