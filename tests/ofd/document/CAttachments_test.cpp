// Attachments: the record, the list part with its files, naming, copying,
// removing, the split folder, and the document's accessors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CAttachmentsDir.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// The leading space is part of the value, so it can follow an element name directly:
// "<ofd:Attachment" + kNs + " ID=..." is a well-formed start tag. A fragment parsed on its own
// needs this declaration, since nothing around it binds the ofd prefix.
const char kNs[] = " xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// The children go in as raw text, so the caller must pass well-formed, already escaped elements.
// They can use the ofd prefix because the root declares it.
std::string ListXml(const std::string& children) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Attachments") + kNs + ">" +
           children + "</ofd:Attachments>";
}

// Keeps a package open for the length of a test. The document is a borrowed pointer that lives
// only as long as the parser, so an Opened must outlast every list or attachment taken from it.
// The bytes stay because Save builds its update context from them and tests compare entries
// against them.
struct Opened {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
};

// Nothing is asserted here: when the package does not open, or has no such document, the caller
// sees a null document pointer.
Opened OpenBytes(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = test::OpenPackage(bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(DocRef{0, -1});
    return opened;
}

// One document with MaxUnitID 10, the given Document.xml children after
// Pages and further parts.
Opened Open(const std::string& documentRest, std::vector<test::PartText> extra = {}) {
    // OFD.xml names Doc_0/Document.xml, and locations inside Document.xml resolve against Doc_0.
    // Extra parts therefore need their full entry name, for example Doc_0/Attachs/report.pdf,
    // while the XML says Attachs/... only.
    std::vector<test::PartText> parts = {
        {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
        {"Doc_0/Document.xml", test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>", "", documentRest)},
    };
    for (auto& part : extra) parts.push_back(std::move(part));
    return OpenBytes(test::MakePackage(parts));
}

// A package with one stored attachment of the given bytes.
Opened OpenWithAttachment(const std::string& data, const std::string& usage = {}) {
    // An empty usage leaves the attribute out altogether instead of writing Usage="", so the
    // default call tests a record without it.
    const std::string usageAttr = usage.empty() ? "" : " Usage=\"" + usage + "\"";
    // The file is reached in two steps: Document.xml names the list relative to Doc_0, and FileLoc
    // is relative to the list's own folder, which gives Doc_0/Attachs/report.pdf. Size is a fixed
    // 100 whatever the length of data; SettersReportOnlyChanges relies on that number.
    return Open("<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>",
                {{"Doc_0/Attachs/Attachments.xml",
                  ListXml("<ofd:Attachment ID=\"5\" Name=\"report\" Format=\"pdf\" Size=\"100\"" +
                          usageAttr + "><ofd:FileLoc>report.pdf</ofd:FileLoc></ofd:Attachment>")},
                 {"Doc_0/Attachs/report.pdf", data}});
}

// The document written through an update context over its own package.
std::string Save(Opened& opened, bool keepMarkedOnly = false) {
    // The context reads a fresh copy of the opened bytes, so each save starts from the stored
    // package and adds what the document holds in memory. The stream is declared before the
    // context and so is released after it.
    CStreamRef package = CreateMemoryStreamCopy(opened.bytes.data(), opened.bytes.size());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateForUpdate(package.Get()));
    CStreamRef output = CStreamRef::Adopt(CreateNamedMemoryStream(L"out.ofd"));
    if (!context || !context->SetOutput(output.Get())) return {};
    // In this mode a stored part that nothing marks is dropped, as Doc_0/Other/x.bin shows further
    // down. Only the document is written here, so OFD.xml has to be marked by hand, or the result
    // would have no root part to reopen.
    if (keepMarkedOnly) {
        context->SetKeepUnchanged(true);
        context->SetKeepMarkedOnly(true);
        context->KeepPart(L"OFD.xml", true);
    }
    // The order matters: the document hands its parts to the context, Finish completes the
    // package, and only then are the output bytes read. Any failure returns an empty string, which
    // is why tests check that the result is not empty.
    if (!opened.document->WritePart(context.get()) || !context->Finish()) return {};
    return test::StreamBytes(output.Get());
}

// Tests call Detach on the returned temporary, so its reference goes along with the raw pointer
// given to SetFileData instead of being dropped at the end of the statement.
CStreamRef Bytes(const std::string& text) { return CreateMemoryStreamCopy(text.data(), text.size()); }

// The marker text keeps a null stream apart from an empty file, which would give an empty string.
std::string ReadAll(IFileStream* stream) { return stream ? test::StreamBytes(stream) : "<null>"; }

// Names come back in the order they stand in the element, so comparing the vector checks the
// writing order as well as the set of attributes.
std::vector<std::string> AttributeNames(XmlNodePtr element) {
    std::vector<std::string> names;
    std::string name;
    std::wstring value;
    // The loop has no step expression because XmlNextAttribute both fills name and value and moves
    // on to the next attribute; its false result ends the loop.
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);)
        names.push_back(name);
    return names;
}

// ---- the record -----------------------------------------------------------------------

TEST(CAttachment, WritesOnlyTheFieldsThatAreSet) {
    // The record has no owner and no data here, so this covers the bare fields and their written
    // form.
    std::unique_ptr<CAttachment> attachment = CAttachment::Create();
    attachment->SetID(3);
    attachment->SetName(L"a");
    attachment->SetFormat(L"pdf");
    attachment->SetSize(2048);
    XmlNodePtr element = attachment->CreateNode("");
    ASSERT_NE(element, nullptr);
    // Visible appears although the test never sets it: it is written with its default, true. Usage
    // was not set either and stays out.
    EXPECT_EQ(AttributeNames(element),
              (std::vector<std::string>{"ID", "Name", "Format", "Size", "Visible"}));
    std::wstring value;
    XmlGetAttribute(element, "Size", value);
    // A whole number is written without a fraction or exponent, although the size is held as a
    // float.
    EXPECT_EQ(value, L"2048");
    XmlGetAttribute(element, "Visible", value);
    EXPECT_EQ(value, L"true");
    // FileLoc is the only child, and it is written even when no file has been attached, with empty
    // text.
    EXPECT_EQ(XmlGetChildCount(element), 1);
    XmlNodePtr fileLoc = XmlFindFirstChild(element, "FileLoc");
    ASSERT_NE(fileLoc, nullptr);
    EXPECT_EQ(XmlGetText(fileLoc), L"");
    // CreateNode returned an element that stands in no document, so the test has to free it.
    XmlFreeNode(element);
}

// A missing attribute means visible, but once present only the exact lower-case text counts. "1"
// is therefore read as false, although XML Schema accepts it as a true boolean.
TEST(CAttachment, VisibleIsTrueOnlyForExactlyTrue) {
    struct Case {
        const char* attribute;
        bool visible;
    };
    const Case kCases[] = {{"", true},
                           {" Visible=\"true\"", true},
                           {" Visible=\"TRUE\"", false},
                           {" Visible=\"false\"", false},
                           {" Visible=\"1\"", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.attribute);
        // The element is the root of its own small document, so the namespace has to be declared
        // on it for each case.
        const std::string text = std::string("<ofd:Attachment") + kNs + " ID=\"1\"" + c.attribute + "/>";
        XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
        std::unique_ptr<CAttachment> attachment = CAttachment::Create();
        ASSERT_TRUE(attachment->ParseNode(XmlGetRootElement(document.get())));
        EXPECT_EQ(attachment->IsVisible(), c.visible);
        EXPECT_EQ(attachment->GetFileState(), 0u);  // no FileLoc, no stored file
    }
    // A null node is refused with false, so a caller can pass on the result of a failed lookup.
    EXPECT_FALSE(CAttachment::Create()->ParseNode(nullptr));
}

// Reading and writing are both covered, because each can go wrong separately. With a decimal
// comma, a locale-bound reader would stop at the dot and give 30 for "30.5", and a locale-bound
// writer would give "30,5".
TEST(CAttachment, NumbersIgnoreTheDecimalCommaLocale) {
    // Must come before the locale is switched: it restores the earlier setting on every way out,
    // including the skip and a failed ASSERT, so later tests in this process are not affected.
    CScopedLocale restore;
    if (!UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    const std::string text = std::string("<ofd:Attachment") + kNs +
                             " ID=\"7.9\" Size=\"30.5\"><ofd:FileLoc>x.dat</ofd:FileLoc></ofd:Attachment>";
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    std::unique_ptr<CAttachment> attachment = CAttachment::Create();
    ASSERT_TRUE(attachment->ParseNode(XmlGetRootElement(document.get())));
    // The fraction of an ID is cut off, not rounded: 7.9 gives 7, not 8.
    EXPECT_EQ(attachment->GetID(), 7u);
    EXPECT_FLOAT_EQ(attachment->GetSize(), 30.5f);
    // The state follows from the FileLoc text alone. This record belongs to no package, and x.dat
    // does not exist anywhere in the test.
    EXPECT_EQ(attachment->GetFileState(), CAttachment::kFileInPackage);
    XmlNodePtr element = attachment->CreateNode("");
    std::wstring size;
    XmlGetAttribute(element, "Size", size);
    EXPECT_EQ(size, L"30.5");
    XmlFreeNode(element);
}

// ---- reading the list and opening files ------------------------------------------------------

TEST(CAttachments, ListReadsWithoutMarkingAndOpensStoredFile) {
    Opened opened = OpenWithAttachment("%PDF-bytes");
    ASSERT_NE(opened.document, nullptr);
    CAttachments* list = opened.document->GetAttachments();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    CAttachment* attachment = list->GetAttachment(0);
    EXPECT_EQ(attachment->GetID(), 5u);
    EXPECT_EQ(attachment->GetName(), L"report");
    // FileLoc is just report.pdf; the path is joined with the folder of the list part,
    // Doc_0/Attachs.
    EXPECT_EQ(attachment->GetFilePath(), L"Doc_0/Attachs/report.pdf");
    // The record claims Size 100 but the entry has 10 bytes. The stream returns the stored bytes
    // and is neither padded nor cut to the recorded size.
    EXPECT_EQ(ReadAll(attachment->OpenFileStream()), "%PDF-bytes");
    EXPECT_EQ(list->GetAttachment(1), nullptr);
    // InsertAttachment takes -1 as "append", but reading treats it like any other index out of
    // range and returns null.
    EXPECT_EQ(list->GetAttachment(-1), nullptr);
    // The three flags are kept apart: the list part, the document as a whole, and Document.xml.
    // The list is read on demand, and that reading, like opening a file, must set none of them, or
    // merely viewing a document would make it look edited.
    EXPECT_FALSE(list->IsChanged());
    EXPECT_FALSE(opened.document->IsModified());
    EXPECT_FALSE(opened.document->IsDocRootModified());
}

TEST(CAttachments, FileLocOutsideThePackageResolvesInsideIt) {
    // "../" cannot climb above the package root, and an absolute path is a
    // package path: nothing is opened outside the package.
    Opened opened = Open("<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>",
                         {{"Doc_0/Attachs/Attachments.xml",
                           ListXml("<ofd:Attachment ID=\"1\" Name=\"p\"><ofd:FileLoc>../../../../etc/passwd"
                                   "</ofd:FileLoc></ofd:Attachment>"
                                   "<ofd:Attachment ID=\"2\" Name=\"q\"><ofd:FileLoc>/etc/hostname"
                                   "</ofd:FileLoc></ofd:Attachment>")}});
    CAttachments* list = opened.document->GetAttachments();
    ASSERT_TRUE(list && list->GetCount() == 2);
    // Starting from Doc_0/Attachs, the first two "../" reach the package root and the other two
    // have no effect, which leaves etc/passwd.
    EXPECT_EQ(list->GetAttachment(0)->GetFilePath(), L"etc/passwd");
    EXPECT_EQ(list->GetAttachment(0)->OpenFileStream(), nullptr);
    // An absolute location keeps its leading slash in GetFilePath, while a resolved relative one
    // has none. Code that compares the path with entry names has to strip it, as the corpus test
    // below does.
    EXPECT_EQ(list->GetAttachment(1)->GetFilePath(), L"/etc/hostname");
    // The stream is null because the package has no such entry, even on a machine where a file of
    // that name exists.
    EXPECT_EQ(list->GetAttachment(1)->OpenFileStream(), nullptr);
}

// ---- attaching data and naming files ------------------------------------------------------------

TEST(CAttachments, FileNamesAreUniqueAndThePlainNameIsReservedToo) {
    // Attach.dat is in the package but no list refers to it, so avoiding it means that names are
    // checked against the package entries, not only against the attachments in the list.
    Opened opened = Open("", {{"Doc_0/Attachs/Attach.dat", "old"}});
    ASSERT_NE(opened.document, nullptr);
    CAttachments* list = opened.document->CreateAttachments();
    ASSERT_NE(list, nullptr);
    CAttachment* first = list->InsertAttachment(-1);
    ASSERT_NE(first, nullptr);
    // New IDs go on from the document's MaxUnitID: 10 is stored, so the first attachment gets 11.
    EXPECT_EQ(first->GetID(), 11u);
    // With both name and format empty, the file name is built from the defaults Attach and dat.
    ASSERT_TRUE(first->SetFileData(Bytes("one").Detach(), L"", L""));
    EXPECT_EQ(first->GetFileLoc(), L"Attach_0.dat");  // Attach.dat is in the package

    CAttachment* second = list->InsertAttachment(-1);
    ASSERT_TRUE(second->SetFileData(Bytes("two").Detach(), L"", L""));
    // Attach_0.dat has not been saved yet and so is in no package entry. It is skipped because it
    // was handed out to the first attachment.
    EXPECT_EQ(second->GetFileLoc(), L"Attach_1.dat");

    // A plain name handed out before a save is not handed out again.
    CAttachment* third = list->InsertAttachment(0);
    // The third goes in at index 0 and the fourth at the end, so the list order is third, first,
    // second, fourth. The checks on index 0 below, and on index 3 after reopening, depend on this.
    CAttachment* fourth = list->InsertAttachment(-1);
    ASSERT_TRUE(third->SetFileData(Bytes("three").Detach(), L"合同草案", L"pdf"));
    ASSERT_TRUE(fourth->SetFileData(Bytes("four").Detach(), L"合同草案", L"pdf"));
    EXPECT_EQ(third->GetFileLoc(), L"合同草案.pdf");
    EXPECT_EQ(fourth->GetFileLoc(), L"合同草案_0.pdf");
    EXPECT_EQ(list->GetAttachment(0), third);
    // New data can be read back before any save; the stream comes from the attachment itself,
    // since the package has no such entry yet.
    EXPECT_EQ(ReadAll(third->OpenFileStream()), "three");
    EXPECT_EQ(ReadAll(fourth->OpenFileStream()), "four");
    EXPECT_EQ(third->GetDataState(), CAttachment::kDataNew);
    EXPECT_EQ(third->GetFileState(), CAttachment::kFileAdded);

    const std::string saved = Save(opened);
    ASSERT_FALSE(saved.empty());
    // The non-ASCII name must come out as the same UTF-8 entry name that FileLoc refers to, or the
    // reopened list would not find its file.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Attachs/合同草案.pdf"), "three");
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Attachs/合同草案_0.pdf"), "four");
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Attachs/Attach_0.dat"), "one");
    // A save without the keep modes carries over an entry that nothing refers to, so the old file
    // is neither lost nor overwritten.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Attachs/Attach.dat"), "old");

    Opened again = OpenBytes(saved);
    CAttachments* read = again.document->GetAttachments();
    ASSERT_TRUE(read && read->GetCount() == 4);
    EXPECT_EQ(read->GetAttachment(0)->GetFileLoc(), L"合同草案.pdf");
    EXPECT_EQ(ReadAll(read->GetAttachment(3)->OpenFileStream()), "four");
}

TEST(CAttachments, PlainNameWhenFreeAndGuidWithoutOwner) {
    Opened opened = Open("");
    CAttachments* list = opened.document->CreateAttachments();
    CAttachment* attachment = list->InsertAttachment(-1);
    ASSERT_TRUE(attachment->SetFileData(Bytes("x").Detach(), L"", L""));
    EXPECT_EQ(attachment->GetFileLoc(), L"Attach.dat");
    // A list made by CreateAttachments lies in Doc_0/Attachs, and the new file goes into the same
    // folder.
    EXPECT_EQ(attachment->GetFilePath(), L"Doc_0/Attachs/Attach.dat");

    std::unique_ptr<CAttachment> loose = CAttachment::Create();
    // A null stream is refused before anything changes: no file name is assigned.
    EXPECT_FALSE(loose->SetFileData(nullptr, L"a", L"b"));
    EXPECT_TRUE(loose->GetFileLoc().empty());
    ASSERT_TRUE(loose->SetFileData(Bytes("y").Detach(), L"name", L"bin"));
    const std::wstring loc = loose->GetFileLoc();
    // Without an owning list there is nothing to check for duplicates, so the given name is not
    // used. The result is 32 hexadecimal digits plus the four characters of ".bin", 36 in all.
    ASSERT_EQ(loc.size(), 36u);
    EXPECT_EQ(loc.substr(32), L".bin");
    // The first character that is not a lower-case hexadecimal digit is at index 32, the dot, so
    // the part before it has no dashes or capitals.
    EXPECT_EQ(loc.find_first_not_of(L"0123456789abcdef"), 32u);
    // The data was accepted, yet without an owner there is no path and no stream to open.
    EXPECT_EQ(loose->OpenFileStream(), nullptr);
    EXPECT_TRUE(loose->GetFilePath().empty());
}

TEST(CAttachments, SettersReportOnlyChanges) {
    Opened opened = OpenWithAttachment("data");
    CAttachments* list = opened.document->GetAttachments();
    CAttachment* attachment = list->GetAttachment(0);
    // These three calls repeat the stored values. Visible is absent from the XML, so setting true
    // equals the default it was read with. An assignment of the same value must not cause a
    // rewrite.
    attachment->SetName(L"report");
    attachment->SetSize(100);
    attachment->SetVisible(true);
    EXPECT_FALSE(list->IsChanged());
    EXPECT_FALSE(opened.document->IsModified());
    // A real change is reported upwards: the attachment tells its list, and the list tells the
    // document.
    attachment->SetVisible(false);
    EXPECT_TRUE(list->IsChanged());
    EXPECT_TRUE(opened.document->IsModified());
}

// ---- removing ----------------------------------------------------------------------------------

TEST(CAttachments, RemovingRecordsOnlyStoredFiles) {
    Opened opened = OpenWithAttachment("data");
    CAttachments* list = opened.document->GetAttachments();
    CAttachment* added = list->InsertAttachment(-1);
    ASSERT_TRUE(added->SetFileData(Bytes("new").Detach(), L"new", L"txt"));
    // There are two entries, so index 2 is just past the end and is refused.
    EXPECT_FALSE(list->RemoveAttachment(2));
    // The added entry goes first on purpose: its file was never in the package, so the delete set
    // must still be empty before the stored one is removed.
    ASSERT_TRUE(list->RemoveAttachment(1));
    EXPECT_TRUE(opened.document->GetPartsToDelete().empty());
    ASSERT_TRUE(list->RemoveAttachment(0));
    // The set holds package entry names in UTF-8, without a leading slash.
    EXPECT_EQ(opened.document->GetPartsToDelete(), std::set<std::string>{"Doc_0/Attachs/report.pdf"});
    EXPECT_EQ(list->GetCount(), 0);
}

TEST(CAttachments, RemoveAtHandsTheEntryToTheCaller) {
    Opened opened = OpenWithAttachment("data");
    CAttachments* list = opened.document->GetAttachments();
    ASSERT_EQ(list->GetCount(), 1);
    CAttachment* listed = list->GetAttachment(0);
    // Gives the test a known start, so the changed flag seen later can only come from RemoveAt.
    list->SetChanged(false);
    EXPECT_EQ(list->RemoveAt(1), nullptr);
    EXPECT_EQ(list->RemoveAt(-1), nullptr);
    EXPECT_FALSE(list->IsChanged());
    std::unique_ptr<CAttachment> taken = list->RemoveAt(0);
    // Comparing with the pointer taken before shows that ownership moved and nothing was copied.
    // It is an ASSERT because taken is dereferenced below.
    ASSERT_EQ(taken.get(), listed) << "the same entry, not destroyed";
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(list->IsChanged());
    // The stored file is put on the delete set at once, although the caller still holds the entry
    // and could put it back.
    EXPECT_EQ(opened.document->GetPartsToDelete(), std::set<std::string>{"Doc_0/Attachs/report.pdf"});
    EXPECT_EQ(taken->GetFilePath(), L"Doc_0/Attachs/report.pdf") << "its fields stay for an undo";
}

TEST(CAttachments, RemoveAndRecreateListLeavesDefaultPathOffTheDeleteList) {
    Opened opened = OpenWithAttachment("data");
    CDocument& document = *opened.document;
    // Null means that nothing was created; the existing list is not returned here but through
    // GetAttachments.
    EXPECT_EQ(document.CreateAttachments(), nullptr);  // the stored one exists
    ASSERT_TRUE(document.RemoveAttachments());
    EXPECT_TRUE(document.RemoveAttachments());  // removed before
    EXPECT_EQ(document.GetAttachments(), nullptr);
    EXPECT_EQ(document.HasPart(kPartAttachments), 0);
    const std::set<std::string> deleted = document.GetPartsToDelete();
    EXPECT_EQ(deleted.count("Doc_0/Attachs/Attachments.xml"), 1u);
    // Removing the list queues its files along with the list part, or they would stay in the
    // package with nothing referring to them.
    EXPECT_EQ(deleted.count("Doc_0/Attachs/report.pdf"), 1u);

    CAttachments* again = document.CreateAttachments();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(document.GetAttachments(), again);
    // The new list has the same path as the removed one. If the path stayed in the set, the same
    // part would be both written and deleted by the next save.
    EXPECT_EQ(document.GetPartsToDelete().count("Doc_0/Attachs/Attachments.xml"), 0u);
    EXPECT_EQ(again->GetCount(), 0);
}

TEST(CAttachments, RemovedListLeavesDocumentXml) {
    Opened opened = OpenWithAttachment("data");
    ASSERT_TRUE(opened.document->RemoveAttachments());
    const std::string saved = Save(opened);
    ASSERT_FALSE(saved.empty());
    // The reference must go together with the part, or Document.xml would point to an entry that
    // no longer exists.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Document.xml").find("Attachments"), std::string::npos);
}

// ---- copying ------------------------------------------------------------------------------------

TEST(CAttachments, CopyFromExternalCopiesFileLocOnly) {
    Opened source = OpenWithAttachment("data", "external");
    Opened target = Open("");
    CAttachment* original = source.document->GetAttachments()->GetAttachment(0);
    // The ID 40 is given by the caller. CopyFrom takes over the other fields but leaves the ID, so
    // the source's 5 does not reach the target document.
    CAttachment* copy = target.document->CreateAttachments()->InsertAttachmentWithID(-1, 40);
    ASSERT_TRUE(copy->CopyFrom(original));
    EXPECT_EQ(copy->GetID(), 40u);
    EXPECT_EQ(copy->GetName(), L"report");
    EXPECT_EQ(copy->GetUsage(), L"external");
    // For external usage the location is copied as text, unchanged. No bytes are taken, so both
    // states stay 0 and nothing opens, although the source package does hold report.pdf.
    EXPECT_EQ(copy->GetFileLoc(), L"report.pdf");
    EXPECT_EQ(copy->GetDataState(), 0u);
    EXPECT_EQ(copy->GetFileState(), 0u);
    EXPECT_EQ(copy->OpenFileStream(), nullptr);
}

TEST(CAttachments, CopyOutlivesTheSourceDocument) {
    const std::string data(100, 'k');
    Opened target = Open("");
    CAttachment* copy = target.document->CreateAttachments()->InsertAttachmentWithID(-1, 41);
    {
        Opened source = OpenWithAttachment(data);
        // The inner scope ends the source's life right after the copy. From then on the copy must
        // own its data; a reference into the source package would dangle.
        ASSERT_TRUE(copy->CopyFrom(source.document->GetAttachments()->GetAttachment(0)));
    }  // the source parser and its documents are gone
    // The file gets a new name in the target, the default Attach with the source's format, not the
    // source's report.pdf.
    EXPECT_EQ(copy->GetFileLoc(), L"Attach.pdf");
    EXPECT_EQ(copy->GetFormat(), L"pdf");
    EXPECT_EQ(ReadAll(copy->OpenFileStream()), data);
    const std::string saved = Save(target);
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Attachs/Attach.pdf"), data);
}

// ---- saving ---------------------------------------------------------------------------------------

TEST(CAttachments, KeepUnchangedSaveKeepsListAndFiles) {
    Opened opened = OpenWithAttachment("data");
    // Loading the list first is the point: a list that was read but not changed must still mark
    // itself and its files as kept.
    ASSERT_NE(opened.document->GetAttachments(), nullptr);
    const std::string saved = Save(opened, true);
    ASSERT_FALSE(saved.empty());
    // Equal bytes show that the stored part was carried over rather than written again from the
    // parsed records.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Attachs/Attachments.xml"),
              test::ReadEntry(opened.bytes, "Doc_0/Attachs/Attachments.xml"));
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Attachs/report.pdf"), "data");
}

TEST(CAttachments, ChangedListIsRegenerated) {
    Opened opened = OpenWithAttachment("data");
    // Only the record changes. The list has to be written again, while report.pdf, which has no
    // new data, must still be marked as kept.
    opened.document->GetAttachments()->GetAttachment(0)->SetName(L"renamed");
    const std::string saved = Save(opened, true);
    Opened again = OpenBytes(saved);
    CAttachments* list = again.document->GetAttachments();
    ASSERT_TRUE(list && list->GetCount() == 1);
    EXPECT_EQ(list->GetAttachment(0)->GetName(), L"renamed");
    EXPECT_EQ(ReadAll(list->GetAttachment(0)->OpenFileStream()), "data");
}

TEST(CAttachments, KeepMarkedOnlySaveKeepsSplitFolders) {
    // Document.xml refers to the two folders but not to Other, so only what lies under the folders
    // has a reason to survive.
    Opened opened = Open("<ofd:CustomTagsDir>TagsDir</ofd:CustomTagsDir>"
                         "<ofd:AttachmentsDir>AttachsDir</ofd:AttachmentsDir>",
                         {{"Doc_0/AttachsDir/a.bin", "A"},
                          {"Doc_0/AttachsDir/sub/b.bin", "B"},
                          {"Doc_0/TagsDir/t.xml", "<t/>"},
                          {"Doc_0/Other/x.bin", "X"}});
    ASSERT_NE(opened.document, nullptr);
    ASSERT_NE(opened.document->GetAttachmentsDir(), nullptr);
    ASSERT_NE(opened.document->GetCustomTagsDir(), nullptr);
    const std::string saved = Save(opened, true);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/AttachsDir/a.bin"), "A");
    // A folder is kept with its subfolders, not just the files directly inside it.
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/AttachsDir/sub/b.bin"), "B");
    EXPECT_EQ(test::ReadEntry(saved, "Doc_0/TagsDir/t.xml"), "<t/>");
    EXPECT_FALSE(test::HasEntry(saved, "Doc_0/Other/x.bin"));

    std::vector<std::wstring> paths;
    opened.document->ListPartPaths(paths);
    // The listed paths are full package paths that also reach into subfolders, matching what the
    // save keeps.
    EXPECT_NE(std::find(paths.begin(), paths.end(), L"Doc_0/AttachsDir/sub/b.bin"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), L"Doc_0/TagsDir/t.xml"), paths.end());
}

TEST(CAttachments, DocumentSplitFolderAccessors) {
    Opened opened = Open("<ofd:AttachmentsDir>AttachsDir</ofd:AttachmentsDir>",
                         {{"Doc_0/AttachsDir/a.bin", "A"}});
    CDocument& document = *opened.document;
    // As with the list, creation returns null while a folder already exists.
    EXPECT_EQ(document.CreateAttachmentsDir(), nullptr);
    ASSERT_TRUE(document.RemoveAttachmentsDir());
    EXPECT_EQ(document.GetAttachmentsDir(), nullptr);
    // Removing the folder queues the files stored in it, one entry each.
    EXPECT_EQ(document.GetPartsToDelete().count("Doc_0/AttachsDir/a.bin"), 1u);
    CAttachmentsDir* made = document.CreateAttachmentsDir();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLoc(), L"AttachsDir");
    // The location is relative to the document, so it resolves under Doc_0.
    EXPECT_EQ(made->ResolveFolder(), L"Doc_0/AttachsDir");
}

// A scratch file removed at the end of the test.
struct ScratchFile {
    // The tag separates the tests within one process, and the process ID separates test processes
    // running at the same time.
    explicit ScratchFile(const std::string& tag)
        : path(fs::temp_directory_path() /
               ("kr_attach_" + tag + "_" + std::to_string(::getpid()) + ".ofd")) {}
    ~ScratchFile() {
        std::error_code ec;
        // The error_code form does not throw on a file system error, which matters in a
        // destructor, and a file already gone is no problem.
        fs::remove(path, ec);
    }
    void Write(const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path path;
};

TEST(CAttachments, DataReachesASecondSaveAfterReopen) {
    // Declared before the parser, so it is destroyed after it and the file is deleted only once
    // the parser is gone.
    ScratchFile file("reopen");
    file.Write(test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                                  {"Doc_0/Document.xml",
                                   test::DocumentXml("<ofd:MaxUnitID>1</ofd:MaxUnitID>", "")}}));
    // Opened by path and not from memory, because the saves below write over the very file the
    // parser is reading.
    std::unique_ptr<CParser> parser(CreateParser(file.path.wstring()));
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_NE(document, nullptr);
    CAttachment* attachment = document->CreateAttachments()->InsertAttachment(-1);
    ASSERT_TRUE(attachment->SetFileData(Bytes("payload").Detach(), L"note", L"txt"));
    ASSERT_TRUE(SavePackageToFile(parser.get(), file.path.wstring(), SaveOptions{}));
    EXPECT_EQ(test::ReadEntry(file.Read(), "Doc_0/Attachs/note.txt"), "payload");

    // The parser now reads the saved file; the attachment keeps its data.
    attachment->SetName(L"note 2");
    SaveOptions options;
    // The second save goes through the selected-document route, with index 0 naming the only
    // document.
    options.SelectDocument(0);
    ASSERT_TRUE(SavePackageToFile(parser.get(), file.path.wstring(), options));
    const std::string second = file.Read();
    // Renaming the record does not rename its file: the entry stays note.txt, and only the Name in
    // the list becomes "note 2".
    EXPECT_EQ(test::ReadEntry(second, "Doc_0/Attachs/note.txt"), "payload");
    EXPECT_NE(test::ReadEntry(second, "Doc_0/Attachs/Attachments.xml").find("note 2"), std::string::npos);
}

// ---- corpus -----------------------------------------------------------------------------------------

fs::path FindCorpusFile(const std::string& relativeEnd) {
    const fs::path corpus = KR_CORPUS_DIR;
    std::error_code ec;
    // A missing corpus gives an empty path, which the test turns into a skip, not a failure.
    if (!fs::exists(corpus, ec)) return {};
    // Every step reports through ec, so an unreadable folder ends the search quietly instead of
    // throwing.
    for (fs::recursive_directory_iterator it(corpus, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().generic_string();
        // The length is checked first, since the subtraction is unsigned and would wrap for a
        // short path. generic_string uses forward slashes on each platform, so parameters with
        // folders in them match. The first match in directory order is returned.
        if (path.size() >= relativeEnd.size() &&
            path.compare(path.size() - relativeEnd.size(), relativeEnd.size(), relativeEnd) == 0)
            return it->path();
    }
    return {};
}

// The parameter is the end of a file path, long enough to tell apart two corpus files with the
// same name in different folders.
class AttachmentCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(AttachmentCorpus, AttachmentsOpenWithTheirBytes) {
    const fs::path path = FindCorpusFile(GetParam());
    if (path.empty()) GTEST_SKIP() << GetParam() << " is not in the corpus";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Opened opened = OpenBytes(bytes.str());
    ASSERT_NE(opened.document, nullptr);
    CAttachments* list = opened.document->GetAttachments();
    ASSERT_NE(list, nullptr);
    // Without this an empty list would pass the loops below without checking anything.
    ASSERT_GT(list->GetCount(), 0);
    for (int i = 0; i < list->GetCount(); ++i) {
        CAttachment* attachment = list->GetAttachment(i);
        SCOPED_TRACE(WideToUtf8(attachment->GetFileLoc()));
        // rfind with position 0 looks only at the first character, so it asks whether the path
        // starts with a slash. "/Doc_0/a.pdf" becomes "Doc_0/a.pdf", the form in which entries are
        // named.
        const std::string entry = WideToUtf8(attachment->GetFilePath()).substr(
            attachment->GetFilePath().rfind(L'/', 0) == 0 ? 1 : 0);
        const std::string stored = test::ReadEntry(opened.bytes, entry);
        ASSERT_NE(stored, "<missing>");
        EXPECT_FALSE(stored.empty());
        // The attachment's stream is compared with the raw package entry, so the two ways of
        // reading check each other.
        EXPECT_EQ(ReadAll(attachment->OpenFileStream()), stored);
    }
    EXPECT_FALSE(opened.document->IsModified());

    // A save keeping unchanged parts keeps every file.
    const std::string saved = Save(opened, true);
    ASSERT_FALSE(saved.empty());
    for (int i = 0; i < list->GetCount(); ++i) {
        // The paths are taken from the document that was opened first, so this also shows that
        // files keep their entry names across the save.
        std::wstring file = list->GetAttachment(i)->GetFilePath();
        if (!file.empty() && file[0] == L'/') file.erase(0, 1);
        EXPECT_EQ(test::ReadEntry(saved, WideToUtf8(file)), test::ReadEntry(opened.bytes, WideToUtf8(file)));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AttachmentCorpus,
                         ::testing::Values("gen_12_attachment.ofd",
                                           "ofdrw-reader/src/test/resources/AddAttachment.ofd",
                                           "ofdrw-layout/src/test/resources/AddAttachment.ofd",
                                           "999.ofd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter name. The text is cut at the first dot and the rest
                             // replaced: "ofdrw-reader/src/test/resources/AddAttachment.ofd" gives
                             // ofdrw_reader_src_test_resources_AddAttachment. Folders stay in the
                             // name, since two parameters share a file name and names must be
                             // unique.
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::string out;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can have.
                             for (char c : name) out.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return out;
                         });

}  // namespace
}  // namespace XK
