// The part purge keeps what any version of a document and any resource
// names: the parts of versions other than the one opened, and the font,
// media and profile files of document and page resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// Builds small OFD packages in memory, opens each through CParser and compares the part names the
// purge reports with an exact list. Part, OnePageDocument and VersionFile write the XML,
// test::MakePackage zips it, and Purged runs the purge and returns the sorted names. Each package
// holds one part that nothing names, so a purge that removes too much fails as surely as one that
// removes nothing.
const char kNs[] = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// Body and attributes go in verbatim, with no escaping. Attributes land straight after the
// namespace declaration, so a non-empty value must begin with a space, as in " BaseLoc=\"Res\"";
// without it the start tag would not be well-formed XML.
std::string Part(const std::string& root, const std::string& body,
                 const std::string& attributes = {}) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:") + root + " " + kNs +
           attributes + ">" + body + "</ofd:" + root + ">";
}

// The page location is relative, so the same text serves two folders: under Doc_0 it means
// Doc_0/Pages/Page_0/Content.xml, under Doc_0/V1 it means Doc_0/V1/Pages/Page_0/Content.xml.
// commonData follows MaxUnitID and may be empty.
std::string OnePageDocument(const std::string& commonData = {}) {
    return test::DocumentXml("<ofd:MaxUnitID>9</ofd:MaxUnitID>" + commonData,
                             "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
}

// The file list names the document root and nothing else, so a version's page, resource and font
// files can be found just by following that document. docRoot is written from the package root,
// although the version files lie in Doc_0/Versions.
std::string VersionFile(uint32_t id, const std::string& docRoot) {
    return Part("DocVersion",
                "<ofd:DocRoot>" + docRoot + "</ofd:DocRoot><ofd:FileList><ofd:File ID=\"1\">" + docRoot +
                    "</ofd:File></ofd:FileList>",
                " ID=\"" + std::to_string(id) + "\" Name=\"v\" CreationDate=\"2024-05-01\"");
}

std::vector<std::wstring> Purged(CParser& parser) {
    PurgedPartList list;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile in a
    // function returning a vector. After a failure the names gathered so far are still returned
    // and compared.
    EXPECT_TRUE(parser.PurgeUnreferencedParts(&list));
    // Sorting frees the expected lists from the order in which the purge reports names. Duplicates
    // stay, so a part reported twice fails the comparison.
    std::sort(list.names.begin(), list.names.end());
    return list.names;
}

TEST(PartPurge, FilesOfOtherVersionsAreKept) {
    // Version 1 is the older document in Doc_0/V1 (its own page and fonts);
    // version 2, the current one, is the DocBody's root.
    const std::string ofd =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD ") + kNs +
        " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>x</ofd:DocID></ofd:DocInfo>"
        "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Versions>"
        "<ofd:Version ID=\"1\" Index=\"1\" Current=\"false\" BaseLoc=\"Doc_0/Versions/v1.xml\"/>"
        "<ofd:Version ID=\"2\" Index=\"2\" Current=\"true\" BaseLoc=\"Doc_0/Versions/v2.xml\"/>"
        "</ofd:Versions></ofd:DocBody></ofd:OFD>";
    // The old font hangs on the longest chain: OFD.xml names Versions/v1.xml, which names
    // V1/Document.xml, then PublicRes.xml, whose BaseLoc Res and file old.ttf give
    // Doc_0/V1/Res/old.ttf. The current document refers to none of these.
    const std::string zip = test::MakePackage(
        {{"OFD.xml", ofd},
         {"Doc_0/Document.xml", OnePageDocument()},
         {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
         {"Doc_0/V1/Document.xml", OnePageDocument("<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>")},
         {"Doc_0/V1/Pages/Page_0/Content.xml", test::PageXml()},
         {"Doc_0/V1/PublicRes.xml",
          Part("Res", "<ofd:Fonts><ofd:Font ID=\"3\" FontName=\"F\"><ofd:FontFile>old.ttf</ofd:FontFile>"
                      "</ofd:Font></ofd:Fonts>",
               " BaseLoc=\"Res\"")},
         {"Doc_0/V1/Res/old.ttf", "font"},
         {"Doc_0/Versions/v1.xml", VersionFile(1, "Doc_0/V1/Document.xml")},
         {"Doc_0/Versions/v2.xml", VersionFile(2, "Doc_0/Document.xml")},
         {"Doc_0/Stray.xml", "<?xml version=\"1.0\"?><x/>"}});
    // The expected list is the same for each value, since the result must not depend on which
    // version is open.
    for (int version : {-1, 0, 1}) {
        SCOPED_TRACE(version);
        // A new parser for each pass, so no opened document or earlier purge carries over.
        std::unique_ptr<CParser> parser = test::OpenPackage(zip);
        ASSERT_TRUE(parser);
        // Opened before the purge because the open version is the state under test; Purged is
        // given the parser alone.
        CDocument* document = parser->GetDocument(DocRef{0, version});
        ASSERT_TRUE(document);
        EXPECT_EQ(Purged(*parser), (std::vector<std::wstring>{L"Doc_0/Stray.xml"}));
    }
}

TEST(PartPurge, ResourceFilesAreKept) {
    // Fonts and a profile in PublicRes, an image in DocumentRes, an image of
    // a page's own resources, of a template page's, and a file no resource
    // names.
    const std::string res = " BaseLoc=\"Res\"";
    // Relative names join the folder of the resource file and its BaseLoc: a.ttf becomes
    // Doc_0/Res/a.ttf, p.png becomes Doc_0/Pages/Page_0/Res/p.png. The leading slash of
    // /Doc_0/Shared/b.ttf starts at the package root and bypasses BaseLoc. No page uses template
    // 8, yet its image must stay.
    const std::string zip = test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          test::DocumentXml("<ofd:MaxUnitID>9</ofd:MaxUnitID><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>"
                            "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>"
                            "<ofd:TemplatePage ID=\"8\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>",
                            "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/PublicRes.xml",
          Part("Res",
               "<ofd:ColorSpaces><ofd:ColorSpace ID=\"2\" Type=\"RGB\" Profile=\"rgb.icc\"/>"
               "</ofd:ColorSpaces><ofd:Fonts><ofd:Font ID=\"3\" FontName=\"F\">"
               "<ofd:FontFile>a.ttf</ofd:FontFile></ofd:Font><ofd:Font ID=\"4\" FontName=\"G\">"
               "<ofd:FontFile>/Doc_0/Shared/b.ttf</ofd:FontFile></ofd:Font></ofd:Fonts>",
               res)},
         {"Doc_0/DocumentRes.xml",
          Part("Res",
               "<ofd:MultiMedias><ofd:MultiMedia ID=\"5\" Type=\"Image\"><ofd:MediaFile>i.png</ofd:MediaFile>"
               "</ofd:MultiMedia></ofd:MultiMedias>",
               res)},
         {"Doc_0/Pages/Page_0/Content.xml",
          Part("Page", "<ofd:PageRes>PageRes.xml</ofd:PageRes><ofd:Content/>")},
         {"Doc_0/Pages/Page_0/PageRes.xml",
          Part("Res",
               "<ofd:MultiMedias><ofd:MultiMedia ID=\"6\" Type=\"Image\"><ofd:MediaFile>p.png</ofd:MediaFile>"
               "</ofd:MultiMedia></ofd:MultiMedias>",
               res)},
         {"Doc_0/Tpls/Tpl_0/Content.xml",
          Part("Page", "<ofd:PageRes>TplRes.xml</ofd:PageRes><ofd:Content/>")},
         {"Doc_0/Tpls/Tpl_0/TplRes.xml",
          Part("Res",
               "<ofd:MultiMedias><ofd:MultiMedia ID=\"7\" Type=\"Image\"><ofd:MediaFile>t.png</ofd:MediaFile>"
               "</ofd:MultiMedia></ofd:MultiMedias>",
               res)},
         {"Doc_0/Res/rgb.icc", "profile"},
         {"Doc_0/Res/a.ttf", "font-a"},
         {"Doc_0/Shared/b.ttf", "font-b"},
         {"Doc_0/Res/i.png", "image"},
         {"Doc_0/Pages/Page_0/Res/p.png", "page image"},
         {"Doc_0/Tpls/Tpl_0/Res/t.png", "template image"},
         {"Doc_0/Res/unnamed.png", "nobody"}});
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    ASSERT_TRUE(parser);
    // No document was opened beforehand, so the purge has to reach the resources by itself.
    // unnamed.png shares Doc_0/Res with kept files, so keeping whole folders would fail here.
    EXPECT_EQ(Purged(*parser), (std::vector<std::wstring>{L"Doc_0/Res/unnamed.png"}));
}

TEST(PartPurge, FilesOfSplitPartsAreKept) {
    // Outlines, bookmarks, permissions and viewer preferences in folders of
    // numbered files, and document information in its own folder.
    const std::string ofd =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD ") + kNs +
        " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfoRoot>Infos</ofd:DocInfoRoot>"
        "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    // The location elements name folders, not files: Perms stands for
    // Doc_0/Perms/permissions_1.xml. Infos is named in OFD.xml at the package root, but its file
    // lies under the document's folder, in Doc_0/Infos.
    const std::string zip = test::MakePackage(
        {{"OFD.xml", ofd},
         {"Doc_0/Document.xml",
          test::DocumentXml("<ofd:MaxUnitID>9</ofd:MaxUnitID>",
                            "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                            "<ofd:PermissionsLoc>Perms</ofd:PermissionsLoc>"
                            "<ofd:VPreferencesLoc>Prefs</ofd:VPreferencesLoc>"
                            "<ofd:OutlinesLoc>Outlines</ofd:OutlinesLoc>"
                            "<ofd:BookmarksLoc>Marks</ofd:BookmarksLoc>")},
         {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
         {"Doc_0/Infos/docinfo_1.xml", Part("DocInfo", "<ofd:DocID>x</ofd:DocID>")},
         {"Doc_0/Perms/permissions_1.xml", Part("Permissions", "<ofd:Print Printable=\"true\"/>")},
         {"Doc_0/Prefs/vpreferences_1.xml", Part("VPreferences", "<ofd:PageMode>None</ofd:PageMode>")},
         {"Doc_0/Outlines/outlines_1.xml",
          Part("Outlines", "<ofd:OutlineElem Title=\"one\"/>")},
         {"Doc_0/Marks/bookmarks_1.xml", Part("Bookmarks", "<ofd:Bookmark Name=\"b\"/>")},
         {"Doc_0/Stray.xml", "<?xml version=\"1.0\"?><x/>"}});
    std::unique_ptr<CParser> parser = test::OpenPackage(zip);
    ASSERT_TRUE(parser);
    // A purge that compared part names with the location texts alone would also list the five
    // numbered files here.
    EXPECT_EQ(Purged(*parser), (std::vector<std::wstring>{L"Doc_0/Stray.xml"}));
}

}  // namespace
}  // namespace XK
