// The document-level accessors of document information, permissions and
// viewer preferences: part masks, lazy loading, split forms and their place
// in Document.xml and OFD.xml.
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CPermissions.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/document/CVPreferences.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

// The leading space lets this follow an element name directly, as in "<ofd:OFD" plus kNs.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The text goes in unescaped, so it has to be finished XML; an empty argument gives a DocBody with
// DocRoot alone.
std::string OfdWithDocBody(const std::string& beforeDocRoot) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD") + kNs +
           " DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody>" + beforeDocRoot +
           "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
}

std::string PartFile(const std::string& root, const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:" + root + kNs + ">" + children +
           "</ofd:" + root + ">";
}

// The bytes stay with the parser because Save writes its update over the package as it was opened.
// Save does not change them, so a second call starts from the same package.
struct Opened {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// One document with the given Document.xml root children after Pages, the
// given DocBody children before DocRoot and further parts.
Opened Open(const std::string& documentRest, const std::string& docBody = {},
            std::vector<test::PartText> extra = {}) {
    // An empty docBody selects the stock OFD.xml. A test that wants a DocBody without DocInfo
    // therefore passes a filler element such as Other, not an empty string.
    std::vector<test::PartText> parts = {
        {"OFD.xml", docBody.empty() ? test::OfdXml({"Doc_0/Document.xml"}) : OfdWithDocBody(docBody)},
        {"Doc_0/Document.xml",
         test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID>", "", documentRest)},
    };
    for (auto& part : extra) parts.push_back(std::move(part));
    Opened opened;
    opened.bytes = test::MakePackage(parts);
    opened.parser = test::OpenPackage(opened.bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// Goes through a new parser, so values checked afterwards come from the saved bytes and not from
// objects still in memory.
Opened Reopen(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = test::OpenPackage(bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// The document written through an update context over its own package;
// keepMarkedOnly drops every entry the save neither kept nor wrote.
std::string Save(Opened& opened, bool keepMarkedOnly = false) {
    // Each failure on the way returns an empty string; the output is read after Finish has
    // succeeded.
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    if (keepMarkedOnly) {
        // The document is written here on its own and OFD.xml is not, so OFD.xml must be marked by
        // hand or this kind of save would drop it.
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
        context->KeepPart(L"OFD.xml", true);
    }
    if (!opened.document->WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Leaves out the DocBody mark, so tests on document information check IsDocBodyModified
// themselves.
bool AnyDocumentMark(const CDocument& document) {
    return document.IsModified() || document.IsDocRootModified() || document.GetChangedMask() != 0;
}

// ---- document information -----------------------------------------------------------

TEST(CDocumentInfoParts, DocInfoRootGivesNoInlineDocInfo) {
    Opened opened = Open("", "<ofd:DocInfoRoot>DocInfos</ofd:DocInfoRoot>",
                         {{"Doc_0/DocInfos/docinfo_10.xml",
                           PartFile("DocInfo", "<ofd:DocID>b</ofd:DocID><ofd:Title>ten</ofd:Title>")},
                          {"Doc_0/DocInfos/docinfo_2.xml",
                           PartFile("DocInfo", "<ofd:DocID>a</ofd:DocID><ofd:Title>two</ofd:Title>")}});
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // Asking for creation does not help here: while DocInfoRoot names a directory, no inline
    // object is made beside it.
    EXPECT_EQ(document.GetDocInfo(true), nullptr);
    EXPECT_EQ(document.HasPart(kPartDocInfo), 0);

    CDocInfoDir* dir = document.GetDocInfoDir();
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->GetEntryCount(), 2u);
    EXPECT_EQ(document.HasPart(kPartDocInfoDir), 1);
    ASSERT_NE(document.GetCurrentDocInfo(), nullptr);
    // The entry numbered 10 is current, although as text "docinfo_2" sorts after "docinfo_10";
    // picking the last name in text order would give "two".
    EXPECT_EQ(document.GetCurrentDocInfo()->GetTitle(), L"ten");
    int kind = 0;
    auto [info, split] = document.GetDocInfoObject(kind);
    // Kind 2 stands for the split form, and the pair then carries the directory with a null inline
    // object.
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(split, dir);
    // A second creation is refused with null; it does not return the directory that exists.
    EXPECT_EQ(document.CreateDocInfoDir(), nullptr);
}

TEST(CDocumentInfoParts, NoDocInfoGivesEmptyOneUncounted) {
    // The filler element makes docBody non-empty, which keeps the stock OFD.xml out and leaves
    // this document without DocInfo.
    Opened opened = Open("", "<ofd:Other/>");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // Starts at a value of no meaning to show that the call leaves kind alone when neither form
    // exists. Callers have to look at the pair before they trust kind.
    int kind = 7;
    auto none = document.GetDocInfoObject(kind);
    EXPECT_EQ(none.first, nullptr);
    EXPECT_EQ(none.second, nullptr);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(document.GetDocInfo(false), nullptr);

    // The object is made on request as a mere place to read from: it is not counted as a part and
    // sets no mark, but later calls return the same pointer.
    CDocInfo* info = document.GetDocInfo(true);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->GetDocID().empty());
    EXPECT_EQ(document.HasPart(kPartDocInfo), 0);
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.IsDocBodyModified());
    EXPECT_EQ(document.GetDocInfo(false), info);
    // Refused because of the empty object made above. The same package does get a directory in
    // CreatedDocInfoDirWritesItsFilesAndLocation, where GetDocInfo(true) is not called first.
    EXPECT_EQ(document.CreateDocInfoDir(), nullptr);
}

TEST(CDocumentInfoParts, InlineDocInfoIsReadAndCounted) {
    Opened opened = Open("", "<ofd:DocInfo><ofd:Title>t</ofd:Title></ofd:DocInfo>");
    ASSERT_NE(opened.document, nullptr);
    CDocInfo* info = opened.document->GetDocInfo(false);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTitle(), L"t");
    EXPECT_EQ(opened.document->HasPart(kPartDocInfo), 1);
    // With the inline form, the current information is the inline object itself and not a copy.
    EXPECT_EQ(opened.document->GetCurrentDocInfo(), info);
}

TEST(CDocumentInfoParts, WriteDocInfoForNewDocBody) {
    Opened opened = Open("", "<ofd:Other/>");
    ASSERT_NE(opened.document, nullptr);
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    // This node belongs to no XML document, so the test owns it and frees it at the end.
    XmlNodePtr docBody = XmlNewPrefixedElement("ofd", "DocBody");
    ASSERT_TRUE(opened.document->WriteDocInfo(context.get(), docBody));
    XmlNodePtr written = XmlFindFirstChild(docBody, "DocInfo");
    ASSERT_NE(written, nullptr);
    // The document had no DocInfo, yet one is written, with a DocID of 32 characters made for it.
    EXPECT_EQ(XmlGetText(XmlFindFirstChild(written, "DocID")).size(), 32u);
    EXPECT_FALSE(opened.document->WriteDocInfo(nullptr, docBody));
    XmlFreeNode(docBody);
}

TEST(CDocumentInfoParts, CreatedDocInfoDirWritesItsFilesAndLocation) {
    Opened opened = Open("", "<ofd:Other/>");
    ASSERT_NE(opened.document, nullptr);
    // Works because no inline object exists, stored or made on request.
    CDocInfoDir* dir = opened.document->CreateDocInfoDir();
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->GetLoc(), L"DocInfos");
    // Creating the directory already marks the DocBody, before any entry is added, since its
    // location has to be recorded there.
    EXPECT_TRUE(opened.document->IsDocBodyModified());
    EXPECT_EQ(opened.document->HasPart(kPartDocInfoDir), 1);
    auto entry = std::make_unique<CDocInfo>(opened.document->GetDocumentKey());
    entry->SetTitle(L"first");
    // The directory takes over the entry through the move; the file name is given separately and
    // becomes the last part of the path checked below.
    dir->AddEntry(std::move(entry), L"docinfo_1.xml");

    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForOutput(output.Get()));
    XmlNodePtr docBody = XmlNewPrefixedElement("ofd", "DocBody");
    // One call does two things: it puts the location into docBody and writes the entry files
    // through the context, which is why this test needs a context with an output.
    ASSERT_TRUE(opened.document->WriteDocInfo(context.get(), docBody));
    EXPECT_EQ(XmlFindFirstChild(docBody, "DocInfo"), nullptr);
    EXPECT_EQ(XmlGetText(XmlFindFirstChild(docBody, "DocInfoRoot")), L"DocInfos");
    XmlFreeNode(docBody);
    // The package has to be finished before its bytes are read back.
    ASSERT_TRUE(context->Finish());
    // The location counts from the folder of Document.xml, so DocInfos turns into Doc_0/DocInfos.
    const std::string file =
        test::ReadEntry(test::StreamBytes(output.Get()), "Doc_0/DocInfos/docinfo_1.xml");
    EXPECT_TRUE(Contains(file, "<ofd:Title>first</ofd:Title>")) << file;
}

// ---- permissions -------------------------------------------------------------------

TEST(CDocumentInfoParts, PermissionsFormsExcludeEachOther) {
    Opened inlineForm = Open("");
    ASSERT_NE(inlineForm.document, nullptr);
    CPermissions permissions;
    permissions.SetExport(false);
    ASSERT_TRUE(inlineForm.document->SetPermissions(permissions));
    // Once inline permissions are set, no directory can be created; the split document below shows
    // the same rule from the other side.
    EXPECT_EQ(inlineForm.document->CreatePermissionsDir(), nullptr);

    Opened split = Open("<ofd:PermissionsLoc>Perms</ofd:PermissionsLoc>", {},
                        {{"Doc_0/Perms/permissions_1.xml",
                          PartFile("Permissions", "<ofd:Edit>false</ofd:Edit>")}});
    ASSERT_NE(split.document, nullptr);
    EXPECT_FALSE(split.document->SetPermissions(permissions));
    // The refusal comes before any state changes, so the document would not be written because of
    // it.
    EXPECT_FALSE(AnyDocumentMark(*split.document));
    CPermissionsDir* dir = split.document->GetPermissionsDir();
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->GetEntryCount(), 1u);
    EXPECT_FALSE(dir->GetEntry(0)->element->GetEdit());
    CPermissions out;
    // GetPermissions answers for the inline form and fails here even though a permissions file
    // exists; callers have to go through the directory.
    EXPECT_FALSE(split.document->GetPermissions(out));
}

TEST(CDocumentInfoParts, EqualPermissionsRefusedUntilRemoved) {
    Opened opened = Open("<ofd:Permissions><ofd:Edit>false</ofd:Edit></ofd:Permissions>");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    CPermissions same;
    same.SetEdit(false);
    // A value equal to the stored one is refused, which keeps a document from being marked without
    // a real change.
    EXPECT_FALSE(document.SetPermissions(same));
    EXPECT_FALSE(AnyDocumentMark(document));

    // Removal takes away the value to compare with, so the same permissions are accepted
    // afterwards.
    ASSERT_TRUE(document.RemovePermissions());
    CPermissions out;
    EXPECT_FALSE(document.GetPermissions(out));
    EXPECT_TRUE(document.SetPermissions(same));
    // Setting a new value clears the removal bit; the part cannot count as removed and present at
    // once.
    EXPECT_EQ(document.GetRemovedMask() & kChangedPermissions, 0u);
    EXPECT_EQ(document.HasPart(kPartPermissions), 1);
    ASSERT_TRUE(document.GetPermissions(out));
    EXPECT_FALSE(out.GetEdit());
}

TEST(CDocumentInfoParts, RemovingAbsentPermissionsAndPreferences) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    // The two removals differ when there is nothing to remove: preferences report false and leave
    // no mark, while permissions report true and mark the document. Preferences come first, as the
    // check for no marks would fail after the other call.
    EXPECT_FALSE(document.RemoveVPreferences());
    EXPECT_FALSE(AnyDocumentMark(document));

    EXPECT_TRUE(document.RemovePermissions());
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.IsDocRootModified());
    EXPECT_EQ(document.GetRemovedMask(), uint32_t{kChangedPermissions});
    EXPECT_EQ(document.GetChangedMask(), uint32_t{kChangedPermissions});
    // Still true the second time, so the result does not tell whether permissions were there.
    EXPECT_TRUE(document.RemovePermissions());
}

// ---- viewer preferences ------------------------------------------------------------

TEST(CDocumentInfoParts, PreferencesDifferingInElementNameOnlyAreRefused) {
    Opened opened = Open("<ofd:VPreferences><ofd:PageMode>UseOutlines</ofd:PageMode></ofd:VPreferences>");
    ASSERT_NE(opened.document, nullptr);
    CDocument& document = *opened.document;
    CVPreferences preferences;
    ASSERT_TRUE(document.GetVPreferences(preferences));
    EXPECT_EQ(preferences.GetPageMode(), kPageModeUseOutlines);
    // The comparison passes over the element name, so a new name alone counts as no change and is
    // refused.
    preferences.SetElementName("Renamed");
    EXPECT_FALSE(document.SetVPreferences(preferences));
    EXPECT_FALSE(AnyDocumentMark(document));
    // The inline preferences from Document.xml block a directory, as with permissions.
    EXPECT_EQ(document.CreateVPreferencesDir(), nullptr);

    // A changed zoom makes the values differ, and then the whole object is taken over, including
    // the name that was not enough by itself.
    preferences.SetZoom(2);
    EXPECT_TRUE(document.SetVPreferences(preferences));
    CVPreferences out;
    ASSERT_TRUE(document.GetVPreferences(out));
    EXPECT_EQ(out.GetElementName(), "Renamed");
}

TEST(CDocumentInfoParts, SplitPreferencesReadBothSpellings) {
    Opened opened = Open("<ofd:VPreferencesLoc>VPreferences</ofd:VPreferencesLoc>", {},
                         {{"Doc_0/VPreferences/vpreferences_1.xml",
                           PartFile("VPreferences", "<ofd:PageMode>UseAttachs</ofd:PageMode>")},
                          {"Doc_0/VPreferences/vpreferences_2.xml",
                           PartFile("VPreferences", "<ofd:PageMode>UseAttatchs</ofd:PageMode>")}});
    ASSERT_NE(opened.document, nullptr);
    CVPreferences preferences;
    preferences.SetZoom(3);
    // The location element alone decides this refusal; the directory has not been asked for yet.
    EXPECT_FALSE(opened.document->SetVPreferences(preferences));
    CVPreferencesDir* dir = opened.document->GetVPreferencesDir();
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir->GetEntryCount(), 2u);
    // The two files differ by one letter in the mode, UseAttachs and UseAttatchs, and both have to
    // give the same constant.
    EXPECT_EQ(dir->GetEntry(0)->element->GetPageMode(), kPageModeUseAttachs);
    EXPECT_EQ(dir->GetEntry(1)->element->GetPageMode(), kPageModeUseAttachs);
}

// ---- saving ------------------------------------------------------------------------

TEST(CDocumentInfoParts, SetValuesSurviveSaveAndReopen) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CPermissions permissions;
    permissions.SetCopies(0);  // printable, but no copy
    ASSERT_TRUE(opened.document->SetPermissions(permissions));
    CVPreferences preferences;
    preferences.SetPageMode(kPageModeUseAttachs);
    // A float holds 1.25 exactly, so both the written text and the comparison after reopening are
    // exact.
    preferences.SetZoom(1.25f);
    ASSERT_TRUE(opened.document->SetVPreferences(preferences));

    const std::string saved = Save(opened);
    const std::string xml = test::ReadEntry(saved, "Doc_0/Document.xml");
    // Zero copies must be written out and must not turn Printable to false.
    EXPECT_TRUE(Contains(xml, "<ofd:Print Printable=\"true\" Copies=\"0\"/>")) << xml;
    // The written word has the extra t, while reading accepts both spellings, so the mode survives
    // the round trip.
    EXPECT_TRUE(Contains(xml, "<ofd:PageMode>UseAttatchs</ofd:PageMode>")) << xml;
    EXPECT_TRUE(Contains(xml, "<ofd:Zoom>1.25</ofd:Zoom>")) << xml;

    Opened again = Reopen(saved);
    ASSERT_NE(again.document, nullptr);
    CPermissions readPermissions;
    ASSERT_TRUE(again.document->GetPermissions(readPermissions));
    EXPECT_TRUE(readPermissions.GetPrintable());
    EXPECT_EQ(readPermissions.GetCopies(), 0);
    CVPreferences readPreferences;
    ASSERT_TRUE(again.document->GetVPreferences(readPreferences));
    EXPECT_TRUE(readPreferences == preferences);
}

TEST(CDocumentInfoParts, RemovedPartsLeaveDocumentXml) {
    Opened opened = Open("<ofd:Permissions><ofd:Edit>false</ofd:Edit></ofd:Permissions>"
                         "<ofd:VPreferences><ofd:ZoomMode>FitWidth</ofd:ZoomMode></ofd:VPreferences>");
    ASSERT_NE(opened.document, nullptr);
    ASSERT_TRUE(opened.document->RemovePermissions());
    ASSERT_TRUE(opened.document->RemoveVPreferences());
    const std::string xml = test::ReadEntry(Save(opened), "Doc_0/Document.xml");
    // The bare word also matches PermissionsLoc, so this covers both forms of the part.
    EXPECT_FALSE(Contains(xml, "Permissions")) << xml;
    EXPECT_FALSE(Contains(xml, "VPreferences")) << xml;
}

TEST(CDocumentInfoParts, UnchangedElementsAreCarriedOver) {
    const std::string stored = "<ofd:Permissions><ofd:Edit>false</ofd:Edit></ofd:Permissions>";
    Opened opened = Open(stored + "<ofd:VPreferencesLoc>VP</ofd:VPreferencesLoc>");
    ASSERT_NE(opened.document, nullptr);
    // Asks for Document.xml to be written although neither element has been read or changed, so
    // both have to come from the stored XML.
    opened.document->SetDocRootModified(true);
    const std::string xml = test::ReadEntry(Save(opened), "Doc_0/Document.xml");
    EXPECT_TRUE(Contains(xml, "<ofd:Edit>false</ofd:Edit>")) << xml;
    EXPECT_TRUE(Contains(xml, "<ofd:VPreferencesLoc>VP</ofd:VPreferencesLoc>")) << xml;
}

TEST(CDocumentInfoParts, CreatedPermissionsDirIsWritten) {
    Opened opened = Open("");
    ASSERT_NE(opened.document, nullptr);
    CPermissionsDir* dir = opened.document->CreatePermissionsDir();
    ASSERT_NE(dir, nullptr);
    // The new directory counts as a part while it is still empty.
    EXPECT_EQ(opened.document->HasPart(kPartPermissionsLoc), 1);
    auto element = std::make_unique<CPermissions>();
    element->SetSignature(false);
    dir->AddEntry(std::move(element), L"permissions_1.xml");
    CPermissions permissions;
    permissions.SetEdit(false);
    // A directory made in memory blocks the inline form just as one read from the package does.
    EXPECT_FALSE(opened.document->SetPermissions(permissions));

    const std::string saved = Save(opened);
    const std::string xml = test::ReadEntry(saved, "Doc_0/Document.xml");
    EXPECT_TRUE(Contains(xml, "<ofd:PermissionsLoc>Permissions</ofd:PermissionsLoc>")) << xml;
    // The closing bracket in the search text matters: without it, the PermissionsLoc element would
    // match as well.
    EXPECT_FALSE(Contains(xml, "<ofd:Permissions>")) << xml;
    const std::string file = test::ReadEntry(saved, "Doc_0/Permissions/permissions_1.xml");
    EXPECT_TRUE(Contains(file, "<ofd:Signature>false</ofd:Signature>")) << file;
}

// A save that keeps only the parts it names must still name split files
// that were never read.
TEST(CDocumentInfoParts, UnreadSplitFilesSurviveKeepMarkedSave) {
    // Neither directory is asked for before the save, so the files have not been read through
    // their accessors when the save has to name them.
    Opened opened = Open("<ofd:PermissionsLoc>Permissions</ofd:PermissionsLoc>"
                         "<ofd:VPreferencesLoc>VPreferences</ofd:VPreferencesLoc>",
                         {},
                         {{"Doc_0/Permissions/permissions_1.xml", PartFile("Permissions", "")},
                          {"Doc_0/VPreferences/vpreferences_1.xml", PartFile("VPreferences", "")}});
    ASSERT_NE(opened.document, nullptr);
    const std::string saved = Save(opened, true);
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/Permissions/permissions_1.xml"));
    EXPECT_TRUE(test::HasEntry(saved, "Doc_0/VPreferences/vpreferences_1.xml"));
}

TEST(CDocumentInfoParts, DocumentXmlSameBytesUnderDecimalComma) {
    // Runs the whole path from setting to saving, so the same steps can be repeated under another
    // locale.
    auto write = [] {
        Opened opened = Open("");
        if (!opened.document) return std::string();
        CPermissions permissions;
        // A number above 999 shows digit grouping, which could turn 2500 into 2.500, while the
        // zoom of 1.25 shows a decimal comma.
        permissions.SetCopies(2500);
        opened.document->SetPermissions(permissions);
        CVPreferences preferences;
        preferences.SetZoom(1.25f);
        opened.document->SetVPreferences(preferences);
        return test::ReadEntry(Save(opened), "Doc_0/Document.xml");
    };
    const std::string plain = write();
    // Makes sure the first run produced real text; otherwise two failed runs would compare equal
    // as empty strings.
    ASSERT_TRUE(Contains(plain, "<ofd:Zoom>1.25</ofd:Zoom>")) << plain;
    // Stands before the switch so that the earlier locale comes back when the test ends, also when
    // it is skipped; other tests in the process would otherwise run with a decimal comma.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    EXPECT_EQ(write(), plain);
}

}  // namespace
}  // namespace XK
