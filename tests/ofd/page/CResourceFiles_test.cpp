/*
 * Checks how fonts, multimedia and colour spaces name, replace, share, remove and copy the files
 * they refer to. Most tests open the package built by FilesPackage, fetch an entry by ID, change
 * its file through the entry, and look at the name, the stream and the document's set of parts to
 * delete. Several then save the package and read the entries back, because a change is first
 * visible in memory and reaches the archive only with the save. Entry pointers are raw and
 * borrowed from the resource lists, so the package has to outlive them.
 */
#include "ofd/page/CFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "support/OfdFixture.h"
#include "tests/ofd/page/ResourceFixture.h"

namespace XK {
namespace {

using test::ResXml;

// Callers pass temporaries, as in Bytes("new"), so the stream must hold its own copy of the text.
CStreamRef Bytes(const std::string& text) { return CreateMemoryStreamCopy(text.data(), text.size()); }

std::string Content(const CStreamRef& stream) { return stream ? test::StreamBytes(stream.Get()) : "<none>"; }

bool IsDeleted(CDocument& document, const std::string& path) {
    return document.GetPartsToDelete().count(path) != 0;
}

// A document with a public part (BaseLoc "Res") holding font 12 without
// file, font 13 naming a.ttf, and a second part in another folder with font
// 20 naming sub/f.OTF, and a colour space with a profile.
test::ResourcePackage FilesPackage() {
    // File names resolve against the folder of the part plus its BaseLoc. In the first part a.ttf
    // becomes Doc_0/Res/a.ttf. The second part passes an empty second argument to ResXml, so
    // sub/f.OTF becomes Doc_0/Other/sub/f.OTF.
    return test::OpenResourcePackage(
        "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:PublicRes>Other/Fonts.xml</ofd:PublicRes>",
        {{"Doc_0/PublicRes.xml",
          ResXml("<ofd:Fonts><ofd:Font ID=\"12\" FontName=\"A\"/>"
                 "<ofd:Font ID=\"13\" FontName=\"B\"><ofd:FontFile>a.ttf</ofd:FontFile></ofd:Font></ofd:Fonts>"
                 "<ofd:ColorSpaces><ofd:ColorSpace ID=\"14\" Profile=\"c.icc\"><ofd:Palette><ofd:CV>1 2 3</ofd:CV>"
                 "</ofd:Palette></ofd:ColorSpace></ofd:ColorSpaces>"
                 "<ofd:MultiMedias><ofd:MultiMedia ID=\"15\" Type=\"Image\" Format=\"PNG\">"
                 "<ofd:MediaFile>pic</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>")},
         {"Doc_0/Res/a.ttf", "old-a"},
         {"Doc_0/Res/c.icc", "profile"},
         {"Doc_0/Res/pic", "png-bytes"},
         {"Doc_0/Other/Fonts.xml",
          ResXml("<ofd:Fonts><ofd:Font ID=\"20\" FontName=\"C\"><ofd:FontFile>sub/f.OTF</ofd:FontFile>"
                 "</ofd:Font></ofd:Fonts>",
                 "")},
         {"Doc_0/Other/sub/f.OTF", "otf-bytes"}});
}

// Gives null when the ID is unknown or belongs to another kind. The shared pointer from the lookup
// ends here, so the result is valid only while the resource list holds the entry.
CFont* FontOf(CResources* resources, uint32_t id) {
    return dynamic_cast<CFont*>(resources->GetResourceByID(id).get());
}

TEST(ResourceFiles, NewFontDataIsNamedAfterTheID) {
    auto package = FilesPackage();
    ASSERT_NE(package.document, nullptr);
    CResources* resources = package.document->GetResources();
    CFont* font = FontOf(resources, 12);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetFontFilePath(), L"");
    // The flag asks for a new name even when the font has one. Font 12 names no file, so a name is
    // made although the flag is false: "Font", the ID, a counter starting at 0, and the extension.
    ASSERT_TRUE(font->SetFontFileData(Bytes("new"), false));
    EXPECT_EQ(font->GetFontFile(), L"Font12_0.ttf");
    EXPECT_EQ(font->GetFontFilePath(), L"Doc_0/Res/Font12_0.ttf");
    EXPECT_EQ(Content(font->GetFontFileStream()), "new");
    EXPECT_TRUE(font->GetOwner()->IsModified());

    // Another font 12 of the document in the same folder takes the next name.
    CFont other;
    // This font is in no resource list. Sharing the owner is enough to put it in the same folder,
    // where Font12_0.ttf is already taken.
    other.SetOwner(font->GetOwner());
    other.SetID(12);
    ASSERT_TRUE(other.SetFontFileData(Bytes("x"), false));
    EXPECT_EQ(other.GetFontFile(), L"Font12_1.ttf");

    // An empty stream is refused, and the save below shows that the data set earlier is still
    // there. A font without an owner is refused too, as it has no folder to put a file in.
    EXPECT_FALSE(font->SetFontFileData(CStreamRef(), false));
    CFont orphan;
    EXPECT_FALSE(orphan.SetFontFileData(Bytes("x"), false));

    const std::string saved = test::SaveResourcePackage(package);
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/Font12_0.ttf"), "new");
    const std::string part = test::ReadEntry(saved, "Doc_0/PublicRes.xml");
    EXPECT_NE(part.find("<ofd:FontFile>Font12_0.ttf</ofd:FontFile>"), std::string::npos) << part;
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/a.ttf"), "old-a");
}

TEST(ResourceFiles, SetFontFileStreamKeepsAnExistingName) {
    auto package = FilesPackage();
    CFont* font = FontOf(package.document->GetResources(), 13);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Content(font->OpenFontFileStream()), "old-a");
    // The offered name x.ttf is used only by a font that has no file name yet. Here the name stays
    // a.ttf and only the data changes, which is readable before any save.
    ASSERT_TRUE(font->SetFontFileStream(Bytes("subset"), L"x.ttf"));
    EXPECT_EQ(font->GetFontFile(), L"a.ttf");
    EXPECT_EQ(Content(font->OpenFontFileStream()), "subset");
    // With a new name, other data goes elsewhere and a.ttf is left alone.
    ASSERT_TRUE(font->SetFontFileData(Bytes("renamed"), true));
    EXPECT_EQ(font->GetFontFile(), L"Font13_0.ttf");
}

TEST(ResourceFiles, RemoveThenSetAgainWritesTheFile) {
    auto package = FilesPackage();
    CDocument& document = *package.document;
    CFont* font = FontOf(document.GetResources(), 13);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->RemoveFontFile());
    EXPECT_TRUE(IsDeleted(document, "Doc_0/Res/a.ttf"));
    // The removed file must also vanish from the XML, or the part would name an entry that the
    // save deletes.
    XmlNodePtr node = font->CreateNode("");
    EXPECT_EQ(XmlNodeToString(node).find("FontFile"), std::string::npos);
    XmlFreeNode(node);

    // The font still remembers a.ttf after the removal, so data set without asking for a new name
    // goes back there. The deletion mark must be taken back as well, or the save would drop the
    // file just written.
    ASSERT_TRUE(font->SetFontFileData(Bytes("back"), false));
    EXPECT_FALSE(IsDeleted(document, "Doc_0/Res/a.ttf"));
    const std::string saved = test::SaveResourcePackage(package);
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/a.ttf"), "back");
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/PublicRes.xml").find("<ofd:FontFile>a.ttf</ofd:FontFile>"),
              std::string::npos);
}

TEST(ResourceFiles, CopyFontFileFromNamesTheSharedFile) {
    auto package = FilesPackage();
    CResources* resources = package.document->GetResources();
    CFont* twelve = FontOf(resources, 12);
    CFont* thirteen = FontOf(resources, 13);
    CFont* twenty = FontOf(resources, 20);
    ASSERT_TRUE(twelve && thirteen && twenty);
    EXPECT_FALSE(twelve->CopyFontFileFrom(twelve, false));
    EXPECT_FALSE(thirteen->CopyFontFileFrom(twelve, false));  // no file to share
    EXPECT_FALSE(twelve->CopyFontFileFrom(nullptr, false));

    ASSERT_TRUE(twelve->CopyFontFileFrom(thirteen, false));
    EXPECT_EQ(twelve->GetFontFile(), L"a.ttf");  // one folder: the name as written
    EXPECT_EQ(Content(twelve->OpenFontFileStream()), "old-a");

    // The two fonts belong to parts in different folders, so the name is written as an absolute
    // path with a leading slash. GetFontFilePath returns the same path without the slash. The file
    // that font 13 named before is marked for deletion.
    ASSERT_TRUE(thirteen->CopyFontFileFrom(twenty, true));
    EXPECT_EQ(thirteen->GetFontFile(), L"/Doc_0/Other/sub/f.OTF");
    EXPECT_EQ(thirteen->GetFontFilePath(), L"Doc_0/Other/sub/f.OTF");
    EXPECT_TRUE(IsDeleted(*package.document, "Doc_0/Res/a.ttf"));
}

TEST(ResourceFiles, CopiesIntoAnotherDocument) {
    auto source = FilesPackage();
    auto target = test::OpenResourcePackage("", {});
    ASSERT_TRUE(source.document && target.document);
    CResources* from = source.document->GetResources();
    CResources* to = target.document->GetResources();

    auto* font = static_cast<CFont*>(to->NewResource(kResourceFont));
    // The copy brings the data along and gets a name of its own in the target. The extension comes
    // from the source file in lower case, so f.OTF becomes Font_0.otf.
    ASSERT_TRUE(font->CopyFrom(FontOf(from, 20)));
    EXPECT_EQ(font->GetFontName(), L"C");
    EXPECT_EQ(font->GetFontFile(), L"Font_0.otf");
    EXPECT_EQ(Content(font->GetFontFileStream()), "otf-bytes");

    auto* media = static_cast<CMultimedia*>(to->NewResource(kResourceMultimedia));
    // The source file is called "pic" and has no extension, so .png can only come from the Format
    // attribute. The temporary shared pointer lives until CopyFrom has returned.
    ASSERT_TRUE(media->CopyFrom(dynamic_cast<CMultimedia*>(from->GetResourceByID(15).get())));
    EXPECT_EQ(media->GetMediaFile(), L"image_0.png");
    EXPECT_EQ(Content(media->GetMediaFileStream()), "png-bytes");

    auto* space = static_cast<CColorSpace*>(to->NewResource(kResourceColorSpace));
    auto* stored = dynamic_cast<CColorSpace*>(from->GetResourceByID(14).get());
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(space->CopyFrom(stored));
    EXPECT_EQ(space->GetProfile(), L"profile_0.icc");
    EXPECT_EQ(Content(space->OpenProfileStream()), "profile");
    EXPECT_EQ(space->GetPaletteEntry(0), L"1 2 3");
    EXPECT_FALSE(stored->CopyFrom(space));  // read from a part: no copy target

    // The save proves that the copied bytes belong to the target package and not just to streams
    // in memory.
    const std::string saved = test::SaveResourcePackage(target);
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/Font_0.otf"), "otf-bytes");
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/image_0.png"), "png-bytes");
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Res/profile_0.icc"), "profile");
}

TEST(ResourceFiles, WithoutDocumentNamesAreGuids) {
    // A part made on its own has no document in which to look for taken names, so the counter is
    // replaced by 32 characters of a GUID. With ".ttf" that makes 36.
    auto part = CResource::Create(kResourcePartPublic);
    const std::wstring name = part->NewFileName(L"Font", L"ttf");
    EXPECT_EQ(name.size(), 32u + 4u);
    EXPECT_EQ(name.substr(32), L".ttf");
    CFont font;
    font.SetOwner(part.get());
    // The font has an owner, but there is no document behind it and no file was named, so nothing
    // can be removed.
    EXPECT_FALSE(font.RemoveFontFile());
}

}  // namespace
}  // namespace XK
