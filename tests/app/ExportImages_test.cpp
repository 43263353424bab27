// The embedded images of an OFD document (command 11240): found through
// every kind of container that draws them, each file once; written into the
// chosen folder under a safe last name only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/COFDExport_Instance.h"
#include "app/ExportRuns.h"
#include "app/ui/UiCommandSet.h"
#include "ofd/page/CMultimedia.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/ofd/render/RenderFixture.h"

namespace {

using apptest::FileNames;

const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Draws resource number resource as a 10 x 10 square: the CTM scales the image's unit square to
// the size of the Boundary. Two calls with different ids and the same resource give two drawn
// objects of one image, which is how the first case below gets its repeated picture.
std::string Image(int id, int resource) {
    return "<ofd:ImageObject ID=\"" + std::to_string(id) + "\" Boundary=\"0 0 10 10\" CTM=\"10 0 0 10 0 0\" ResourceID=\"" +
           std::to_string(resource) + "\"/>";
}

// The file name goes into the XML as it is, so it must hold no character that needs escaping. An
// empty name gives an empty MediaFile element, not a missing one; ImagesLandInsideTheFolderOnly
// relies on that.
std::string Media(int id, const std::string& file) {
    return "<ofd:MultiMedia ID=\"" + std::to_string(id) + "\" Type=\"Image\"><ofd:MediaFile>" + file +
           "</ofd:MediaFile></ofd:MultiMedia>";
}

// A one-page package: the page's inner XML, the document resources' inner
// XML (BaseLoc "Res"), a template page, a page resource part of the page,
// and further files.
struct ImageDoc {
    std::string page;
    std::string resources;
    std::string templatePage;  // the template's inner XML; none when empty
    std::string pageResources;  // Doc_0/Pages/Page_0/PageRes.xml inner XML (BaseLoc "Res")
    // Names here are paths from the package's root, such as Doc_0/Res/z.png, not paths relative to
    // a resource part's BaseLoc.
    std::vector<XK::test::PartText> files;
};

// Each optional piece needs two things: the part itself and a reference to it from Document.xml or
// from the page. The references gather in common and page while the parts are pushed, so
// Content.xml and Document.xml can be built only after the optional pieces. An empty string in doc
// leaves out both the part and its reference.
std::string Package(const ImageDoc& doc) {
    using XK::test::PartText;
    std::vector<PartText> parts = {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})}};
    // The limit of 1000 lies above the object and resource IDs used in these tests, the highest of
    // which is 901.
    std::string common = "<ofd:PageArea><ofd:PhysicalBox>0 0 50 50</ofd:PhysicalBox></ofd:PageArea>"
                         "<ofd:MaxUnitID>1000</ofd:MaxUnitID>";
    if (!doc.templatePage.empty()) {
        // The ID 70 must stay equal to the TemplateID put into the page further down, or the page
        // would name a template the document doesn't declare.
        common += "<ofd:TemplatePage ID=\"70\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
        parts.push_back({"Doc_0/Tpls/Tpl_0/Content.xml", XK::test::PagePart(doc.templatePage)});
    }
    if (!doc.resources.empty()) {
        common += "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>";
        // With BaseLoc "Res" a MediaFile is looked up below Doc_0/Res: "a/b.png" is
        // Doc_0/Res/a/b.png and "../x.png" is Doc_0/x.png.
        parts.push_back({"Doc_0/DocumentRes.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res ") +
                                                      kNs + " BaseLoc=\"Res\">" + doc.resources + "</ofd:Res>"});
    }
    std::string page = doc.page;
    if (!doc.templatePage.empty()) page = "<ofd:Template TemplateID=\"70\"/>" + page;
    if (!doc.pageResources.empty()) {
        page = "<ofd:PageRes>PageRes.xml</ofd:PageRes>" + page;
        parts.push_back({"Doc_0/Pages/Page_0/PageRes.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                       "<ofd:Res ") +
                                                               kNs + " BaseLoc=\"Res\">" + doc.pageResources +
                                                               "</ofd:Res>"});
    }
    parts.push_back({"Doc_0/Pages/Page_0/Content.xml", XK::test::PagePart(page)});
    parts.push_back({"Doc_0/Document.xml",
                     XK::test::DocumentXml(common, "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")});
    for (const PartText& file : doc.files) parts.push_back(file);
    return XK::test::MakePackage(parts);
}

// The tests append one letter to this for each file, so a written file's bytes tell which package
// entry it was copied from.
const std::string kPng = "\x89PNG\r\n\x1a\nnot decoded, only copied";

// Returns the MediaFile names in the order the images were collected, repeats included, so that a
// caller sees both order and duplicates. The names are copied into strings while the parser is
// still alive, since the image pointers are not used after it is gone. A package that does not
// open gives an empty list.
std::vector<std::wstring> CollectedFiles(const std::string& package) {
    std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(package);
    std::vector<std::wstring> files;
    if (!parser) return files;
    std::vector<XK::CMultimedia*> images;
    CollectDocumentImages(parser->GetDocument(XK::DocRef{0, -1}), images);
    for (XK::CMultimedia* image : images) files.push_back(image->GetMediaFile());
    return files;
}

TEST(ExportImages, EveryContainerKindGivesItsImagesOnce) {
    // Most cases declare both images but draw only one, so the other must stay out of the result.
    const std::string two = Media(50, "a.png") + Media(51, "b.png");
    struct Case {
        const char* what;
        ImageDoc doc;
        std::vector<std::wstring> want;
    };
    // ImageDoc is filled by position: page, resources, template page, page resources. Members left
    // off at the end are empty, and the two empty strings in the page resources case skip the
    // document resources and the template. That case draws nothing and still expects p.png, while
    // an image of the document's resources counts only when something draws it.
    const Case kCases[] = {
        {"page content, one image drawn twice, one unused",
         {XK::test::Content(XK::test::Layer(Image(1, 50) + Image(2, 50))), "<ofd:MultiMedias>" + two + "</ofd:MultiMedias>"},
         {L"a.png"}},
        {"pattern cell",
         {XK::test::Content(XK::test::Layer(
              "<ofd:PathObject ID=\"3\" Boundary=\"0 0 20 20\" Fill=\"true\"><ofd:FillColor><ofd:Pattern Width=\"10\" "
              "Height=\"10\"><ofd:CellContent>" +
              Image(4, 51) + "</ofd:CellContent></ofd:Pattern></ofd:FillColor><ofd:AbbreviatedData>M 0 0 L 20 0 L 20 20 C"
              "</ofd:AbbreviatedData></ofd:PathObject>")),
          "<ofd:MultiMedias>" + two + "</ofd:MultiMedias>"},
         {L"b.png"}},
        {"composite unit",
         {XK::test::Content(XK::test::Layer("<ofd:CompositeObject ID=\"5\" Boundary=\"0 0 10 10\" ResourceID=\"60\"/>")),
          "<ofd:MultiMedias>" + two + "</ofd:MultiMedias><ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"60\" "
          "Width=\"10\" Height=\"10\"><ofd:Content>" + Image(6, 51) +
              "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>"},
         {L"b.png"}},
        {"page block",
         {XK::test::Content(XK::test::Layer("<ofd:PageBlock ID=\"7\">" + Image(8, 50) + "</ofd:PageBlock>")),
          "<ofd:MultiMedias>" + two + "</ofd:MultiMedias>"},
         {L"a.png"}},
        {"template page",
         {XK::test::Content(XK::test::Layer("")), "<ofd:MultiMedias>" + two + "</ofd:MultiMedias>",
          XK::test::Content(XK::test::Layer(Image(9, 51), "ID=\"901\""))},
         {L"b.png"}},
        {"page resources, drawn or not",
         {XK::test::Content(XK::test::Layer("")), "", "", "<ofd:MultiMedias>" + Media(80, "p.png") + "</ofd:MultiMedias>"},
         {L"p.png"}},
        {"no image", {XK::test::Content(XK::test::Layer("")), ""}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string package = Package(c.doc);
        ASSERT_FALSE(package.empty());
        // The lists are compared as a whole, so an image found twice fails as surely as one that
        // is missing.
        EXPECT_EQ(CollectedFiles(package), c.want);
    }
}

// Both slash and backslash separate folders. What is left after the last one must be a usable file
// name: "a/.." leaves "..", and "dir/" leaves nothing, so both give an empty string. A name with a
// drive colon is turned down as a whole, not cut to "x.png". An empty result means the image can't
// be written.
TEST(ExportImages, OnlyTheLastNameComponentIsUsed) {
    const struct {
        const char* stored;
        const char* want;
    } kCases[] = {{"x.png", "x.png"},       {"../x.png", "x.png"}, {"/abs/y.png", "y.png"}, {"a/b.png", "b.png"},
                  {"a\\c.png", "c.png"},    {"", ""},              {".", ""},               {"..", ""},
                  {"dir/", ""},             {"C:x.png", ""},       {"a/..", ""}};
    for (const auto& c : kCases) EXPECT_EQ(SafeMediaFileName(c.stored), c.want) << c.stored;
}

class ExtractImagesTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        apptest::ReaderWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(Out()));
        m_module = COFDExport_Instance::Get(m_app.get());
        ASSERT_NE(m_module, nullptr);
        // The module's boxes are replaced by functions that record their text, so a command runs
        // to its end without a user.
        m_module->Prompts().message = [this](const QString& text, int) { m_shown.append(text); };
        // Only the file name is kept, since the temporary folder's path differs from run to run.
        // The answer false stands for keeping the existing file.
        m_module->Prompts().confirmOverwrite = [this](const QString& path) {
            m_asked.append(QFileInfo(path).fileName());
            return false;
        };
        m_module->Prompts().chooseFolder = [this](const QString&, const QString&) { return Out(); };
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The target is a subfolder of m_dir, so a file that escaped one level up would show in the
    // listing of m_dir.
    QString Out() const { return m_dir.filePath("out"); }

    QTemporaryDir m_dir;
    COFDExport_Instance* m_module = nullptr;
    QStringList m_shown;
    QStringList m_asked;
};

// MediaFile values that name other folders land in the chosen folder under
// their last name, or are skipped; a file already there is kept unless the
// user says otherwise.
TEST_F(ExtractImagesTest, ImagesLandInsideTheFolderOnly) {
    ImageDoc doc;
    doc.page = XK::test::Content(
        XK::test::Layer(Image(1, 50) + Image(2, 51) + Image(3, 52) + Image(4, 53) + Image(5, 54)));
    // The five MediaFile values cover a step up from Res, a path from the package's root, a
    // subfolder, no name at all and a plain name. The first three and the last have a matching
    // entry in doc.files.
    doc.resources = "<ofd:MultiMedias>" + Media(50, "../x.png") + Media(51, "/abs/y.png") + Media(52, "a/b.png") +
                    Media(53, "") + Media(54, "z.png") + "</ofd:MultiMedias>";
    doc.files = {{"Doc_0/x.png", kPng + "x"},
                 {"abs/y.png", kPng + "y"},
                 {"Doc_0/Res/a/b.png", kPng + "b"},
                 {"Doc_0/Res/z.png", kPng + "z"}};
    ASSERT_TRUE(apptest::WriteFile(Path("img.ofd"), Package(doc)));
    // This file takes the name of image 54 before the export runs, so the overwrite question comes
    // up and its refusal leads to a copy name.
    ASSERT_TRUE(apptest::WriteFile(Out() + "/z.png", "kept"));
    ASSERT_TRUE(m_window->OpenDocument(Path("img.ofd")));
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), "OFD_Export", kCmdExtractImages));
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Export", kCmdExtractImages));

    const QStringList written = FileNames(Out());
    EXPECT_TRUE(written.contains("b.png")) << written.join(", ").toStdString();
    EXPECT_TRUE(written.contains("z - 副本 .png")) << written.join(", ").toStdString();
    // The list is an upper bound: b.png and the copy of z.png are required above, while x.png and
    // y.png may be there but need not be.
    for (const QString& name : written)
        EXPECT_TRUE(QStringList({"x.png", "y.png", "b.png", "z.png", "z - 副本 .png"}).contains(name))
            << name.toStdString();
    EXPECT_EQ(apptest::ReadAll(Out() + "/z.png"), QByteArray("kept"));
    EXPECT_EQ(apptest::ReadAll(Out() + "/z - 副本 .png"), QByteArray::fromStdString(kPng + "z"));
    // Only z.png existed beforehand, so it is the one name asked about.
    EXPECT_EQ(m_asked, QStringList{"z.png"});
    // Nothing beside the folder, nothing above it.
    EXPECT_EQ(FileNames(m_dir.path()), QStringList{"img.ofd"});
    // One message reports both the success and the image left out.
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_TRUE(m_shown[0].startsWith("导出成功")) << m_shown[0].toStdString();
    EXPECT_TRUE(m_shown[0].contains("cannot be used")) << m_shown[0].toStdString();  // the empty name
}

TEST_F(ExtractImagesTest, ADocumentWithoutImagesSaysSoBeforeAskingForAFolder) {
    ASSERT_TRUE(apptest::WriteFile(Path("none.ofd"), Package({XK::test::Content(XK::test::Layer("")), ""})));
    ASSERT_TRUE(m_window->OpenDocument(Path("none.ofd")));
    bool asked = false;
    // Replaces the chooser from SetUp with one that notes being called; the message about missing
    // images must come without it.
    m_module->Prompts().chooseFolder = [&](const QString&, const QString&) {
        asked = true;
        return Out();
    };
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Export", kCmdExtractImages));
    EXPECT_EQ(m_shown, QStringList{"文档中不存在图片"});
    EXPECT_FALSE(asked);
}

}  // namespace
