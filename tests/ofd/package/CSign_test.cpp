// Signature records: Signatures.xml and Signature.xml read, changed and
// written back; IDs, folders, stamps on pages, seal pictures.
#include "ofd/package/CSign.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/SignTestFixture.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/SealImage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

using test::SignatureXml;
using test::SignaturesXml;

// Builds packages from short XML pieces, opens them and checks how signature lists, signatures and
// stamps are read, changed and written back. Entry and Stamp make the elements, SignFile makes one
// Signature.xml, and OpenWithList puts them together with the list and opens the package. From
// there the tests take the document's CSigns and go down to its signatures, stamps, pages and seal
// pictures. Numbering is shared state: new IDs and folders depend on what was read, and signatures
// and stamps draw IDs from one range. Seal pictures come from fake proxies that count their calls,
// which shows what is fetched late and what is shared.
std::string Entry(const std::string& id, const std::string& type, const std::string& baseLoc) {
    std::string text = "<ofd:Signature";
    if (!id.empty()) text += " ID=\"" + id + "\"";
    if (!type.empty()) text += " Type=\"" + type + "\"";
    return text + " BaseLoc=\"" + baseLoc + "\"/>";
}

// extra is pasted straight after the Boundary attribute, so it has to begin with a space. page is
// the page's ID, which starts at 1, not an index.
std::string Stamp(const std::string& id, int page, const std::string& extra = {}) {
    return "<ofd:StampAnnot ID=\"" + id + "\" PageRef=\"" + std::to_string(page) +
           "\" Boundary=\"10 20 40 40\"" + extra + "/>";
}

// A package whose list (Doc_0/Signs/Signatures.xml) holds the entries and
// whose signature files are the given parts.
test::SignOpened OpenWithList(const std::string& listChildren, std::vector<test::PartText> files,
                              int pages = 2, IESealProxy* sealProxy = nullptr) {
    // files is taken by value, so adding the list here leaves the caller's vector as it was.
    files.push_back({"Doc_0/Signs/Signatures.xml", SignaturesXml(listChildren)});
    return test::OpenSigned(
        test::MakePackage(test::SignedDocumentParts(pages, "Doc_0/Signs/Signatures.xml", files)),
        sealProxy);
}

test::PartText SignFile(int folder, const std::string& signedInfo = {},
                        const std::string& rootAttributes = {}) {
    // Folder 3 gives the entry Doc_0/Signs/Sign_3/Signature.xml. Entry names have no leading
    // slash, but the location of the signed value inside the XML gets one. The SignedValue.dat
    // part is only named, not created; a test that reads it adds it.
    const std::string dir = "Doc_0/Signs/Sign_" + std::to_string(folder) + "/";
    return {dir + "Signature.xml",
            SignatureXml(signedInfo, "/" + dir + "SignedValue.dat", rootAttributes)};
}

TEST(CSigns, NextFolderFollowsTheHighestListed) {
    test::SignOpened opened =
        OpenWithList(Entry("1", "Seal", "/Doc_0/Signs/Sign_3/Signature.xml") +
                         Entry("2", "Seal", "/Doc_0/Signs/Sign_7/Signature.xml"),
                     {SignFile(3), SignFile(7)});
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CSigns* list = opened.document->GetSignatures();
    EXPECT_EQ(list->GetSignCount(), 2);
    // The counter is the highest folder number found, not the number of signatures: folders 3 and
    // 7 give 7 and the next is 8. Going by the count of 2 would in time reach a folder already in
    // use.
    EXPECT_EQ(list->GetFolderCounter(), 7);
    CSign* added = list->AddSign(-1);
    ASSERT_NE(added, nullptr);
    // All three locations are set as soon as the signature is added, and they share its folder.
    EXPECT_EQ(added->GetFileLoc(), L"/Doc_0/Signs/Sign_8/Signature.xml");
    EXPECT_EQ(added->GetSealLoc(), L"/Doc_0/Signs/Sign_8/Seal.esl");
    EXPECT_EQ(added->GetSignedValueLoc(), L"/Doc_0/Signs/Sign_8/SignedValue.dat");
}

TEST(CSigns, NewIDsFollowEveryIDRead) {
    struct Case {
        const char* maxSignId;  // null: no element
        const char* stampId;    // a stamp of the second signature; null: none
        uint32_t nextId;
    };
    // The listed signatures have IDs 1 and 2, so the next ID is at least 3. MaxSignId counts only
    // when it is higher: "1" still gives 3, "9" gives 10. Stamps count too: a stamp with ID 5
    // gives 6. In the last row "s4" is read as 4, equal to the stamp's ID, and the next is 5.
    const Case kCases[] = {
        {nullptr, nullptr, 3},  // the counter would restart at 1
        {"1", nullptr, 3},
        {"9", nullptr, 10},
        {nullptr, "5", 6},
        {"s4", "4", 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.maxSignId ? c.maxSignId : "(none)");
        // Here MaxSignId stands before the entries; the rewrite test below puts it after them, so
        // both orders are read.
        std::string list = c.maxSignId ? std::string("<ofd:MaxSignId>") + c.maxSignId +
                                             "</ofd:MaxSignId>"
                                       : std::string();
        list += Entry("1", "Seal", "/Doc_0/Signs/Sign_0/Signature.xml") +
                Entry("2", "Seal", "/Doc_0/Signs/Sign_1/Signature.xml");
        test::SignOpened opened = OpenWithList(
            list, {SignFile(0), SignFile(1, c.stampId ? Stamp(c.stampId, 1) : "")});
        ASSERT_TRUE(opened.document && opened.document->GetSignatures());
        CSign* added = opened.document->GetSignatures()->AddSign(-1);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetID(), c.nextId);
    }
}

TEST(ParseSignID, NumbersAndProducerTexts) {
    struct Case {
        const wchar_t* text;
        uint32_t number;
        bool keepText;
    };
    // keepText is true when the number alone would not give the text back: "7" is plain, "s001"
    // would shrink to "1". Digits after a prefix are used, a fraction is cut off (12.9 gives 12),
    // and negative or digitless text gives 0. A value too large is held at 0xFFFFFFFE, and
    // 4294967293, one below that, still reads exactly.
    const Case kCases[] = {
        {L"7", 7, false},         {L"s001", 1, true},  {L"s4", 4, true},
        {L"12.9", 12, true},      {L"-3", 0, true},    {L"sign", 0, true},
        {L"99999999999", 0xFFFFFFFEu, true},
        {L"16777217", 16777217u, false},  // exact above 2^24
        {L"4294967293", 4294967293u, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.text));
        // Declared inside the loop so that a true from one case can't carry over to the next.
        bool keep = false;
        EXPECT_EQ(ParseSignID(c.text, keep), c.number);
        EXPECT_EQ(keep, c.keepText);
    }
}

// The entry has no Type and its IDs are text. The stamps' s002 and s006 count towards the next ID
// as 2 and 6.
TEST(CSigns, RewrittenListKeepsTextIDsAndMissingTypeReadsSeal) {
    test::SignOpened opened =
        OpenWithList(Entry("s001", "", "/Doc_0/Signs/Sign_0/Signature.xml") +
                         "<ofd:MaxSignId>s006</ofd:MaxSignId>",
                     {SignFile(0, Stamp("s002", 1) + Stamp("s006", 2))});
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CSigns* list = opened.document->GetSignatures();
    ASSERT_EQ(list->GetSignCount(), 1);
    CSign* read = list->GetSign(0);
    EXPECT_EQ(read->GetType(), L"Seal");
    EXPECT_EQ(read->GetIDText(), L"s001");
    EXPECT_EQ(read->GetStampAnnot(1)->GetIDText(), L"s006");

    // Unchanged, the list is written back as read.
    XmlDocumentPtr unchanged(list->ToXmlDocument());
    std::string text;
    ASSERT_TRUE(XmlSaveToString(unchanged.get(), text));
    EXPECT_NE(text.find("<ofd:MaxSignId>s006</ofd:MaxSignId>"), std::string::npos) << text;
    // The type assumed while reading is now written out, although the entry read had no Type
    // attribute.
    EXPECT_NE(text.find("ID=\"s001\" Type=\"Seal\""), std::string::npos) << text;

    CSign* added = list->AddSign(-1);
    ASSERT_NE(added, nullptr);
    // The highest number read is 6, from MaxSignId and from the second stamp, so the new signature
    // gets 7.
    EXPECT_EQ(added->GetID(), 7u);
    XmlDocumentPtr changed(list->ToXmlDocument());
    // Emptied so that nothing left from the first save can satisfy the searches below.
    text.clear();
    ASSERT_TRUE(XmlSaveToString(changed.get(), text));
    // Once a signature is added the maximum is written as a plain number, while s001 keeps its
    // text. The new folder is Sign_1, following Sign_0.
    EXPECT_NE(text.find("<ofd:MaxSignId>7</ofd:MaxSignId>"), std::string::npos) << text;
    EXPECT_NE(text.find("ID=\"s001\""), std::string::npos) << text;
    EXPECT_NE(text.find("ID=\"7\" Type=\"Seal\" BaseLoc=\"/Doc_0/Signs/Sign_1/Signature.xml\""),
              std::string::npos)
        << text;
}

TEST(CSign, RebuiltFileWritesClipOnlyWithAnExtentAndRootAttributesAsRead) {
    // Of the three clips, one has no width, one is all zero and one has a real extent of 3 by 4;
    // only the last may be written back. The second signature file carries ID and Type on its root
    // element, which the first does not.
    test::SignOpened opened = OpenWithList(
        Entry("1", "Seal", "/Doc_0/Signs/Sign_0/Signature.xml") +
            Entry("2", "Seal", "/Doc_0/Signs/Sign_1/Signature.xml"),
        {SignFile(0,
                  Stamp("3", 1, " Clip=\"0 0 0 40\"") + Stamp("4", 1, " Clip=\"0 0 0 0\"") +
                      "<ofd:StampAnnot ID=\"5\" PageRef=\"2\" Boundary=\"90.0 110.0 42.0 42.0\" "
                      "Clip=\"1 2 3 4\"/>"),
         SignFile(1, {}, " ID=\"2\" Type=\"Seal\"")});
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CSigns* list = opened.document->GetSignatures();
    ASSERT_EQ(list->GetSignCount(), 2);

    const std::string first = list->GetSign(0)->ToXmlString();
    // The stamps in this file have IDs 3, 4 and 5, so a match could only come from the root
    // element.
    EXPECT_EQ(first.find("ID=\"1\""), std::string::npos) << "no ID attribute was read";
    size_t clips = 0;
    for (size_t at = first.find("Clip="); at != std::string::npos; at = first.find("Clip=", at + 1))
        ++clips;
    EXPECT_EQ(clips, 1u) << first;
    // Coordinates are written in short form: 90.0 110.0 42.0 42.0 comes back as 90 110 42 42.
    EXPECT_NE(first.find("Boundary=\"90 110 42 42\" Clip=\"1 2 3 4\""), std::string::npos) << first;

    const std::string second = list->GetSign(1)->ToXmlString();
    // Matches the whole start tag, so the order of its attributes is fixed as well.
    EXPECT_NE(second.find("<ofd:Signature xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"2\" "
                          "Type=\"Seal\">"),
              std::string::npos)
        << second;
}

TEST(CSign, OnlySealsWriteTheSealElement) {
    for (const wchar_t* type : {L"Seal", L"Sign"}) {
        SCOPED_TRACE(WideToUtf8(type));
        test::SignOpened opened =
            test::OpenSigned(test::MakePackage(test::SignedDocumentParts(1, "")));
        ASSERT_TRUE(opened.document);
        CSign* sign = test::AddTestSign(*opened.document, L"Seal");
        ASSERT_NE(sign, nullptr);
        // Changed after the signature was set up as a seal, so a Sign signature must leave out the
        // Seal element even though it was created as a seal.
        sign->SetType(type, false);
        const std::string text = sign->ToXmlString();
        const bool seal = std::wstring(type) == L"Seal";
        EXPECT_EQ(text.find("<ofd:Seal>") != std::string::npos, seal) << text;
        EXPECT_EQ(text.find("<ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc>") !=
                      std::string::npos,
                  seal)
            << text;
        // The signed value is named for both types, unlike the seal.
        EXPECT_NE(
            text.find("<ofd:SignedValue>/Doc_0/Signs/Sign_0/SignedValue.dat</ofd:SignedValue>"),
            std::string::npos)
            << text;
    }
}

TEST(CSigns, DeleteSignDeletesTheFilesOnlyWhenAsked) {
    const std::vector<std::string> files = {"Doc_0/Signs/Sign_0/Signature.xml",
                                            "Doc_0/Signs/Sign_0/Seal.esl",
                                            "Doc_0/Signs/Sign_0/SignedValue.dat"};
    for (bool deleteFiles : {false, true}) {
        SCOPED_TRACE(deleteFiles);
        test::SignOpened opened = OpenWithList(
            Entry("1", "Seal", "/Doc_0/Signs/Sign_0/Signature.xml"),
            {SignFile(
                 0, "<ofd:Seal><ofd:BaseLoc>/Doc_0/Signs/Sign_0/Seal.esl</ofd:BaseLoc></ofd:Seal>"),
             {"Doc_0/Signs/Sign_0/Seal.esl", "seal"},
             {"Doc_0/Signs/Sign_0/SignedValue.dat", "value"}});
        ASSERT_TRUE(opened.document && opened.document->GetSignatures());
        CSigns* list = opened.document->GetSignatures();
        ASSERT_EQ(list->GetSignCount(), 1);
        // Reads the signed value before the deletion, which shows that the entry and its file
        // really belonged together.
        EXPECT_EQ(std::string(list->GetSign(0)->PeekSignedValue().begin(),
                              list->GetSign(0)->PeekSignedValue().end()),
                  "value");
        // With one signature, index 1 is past the end: the call fails and must leave the list
        // alone, since index 0 is deleted next.
        EXPECT_FALSE(list->DeleteSign(1, deleteFiles));
        ASSERT_TRUE(list->DeleteSign(0, deleteFiles));
        const std::string saved = test::SaveWhole(opened.parser.get());
        ASSERT_FALSE(saved.empty());
        // Without deleteFiles the signature leaves the list but its three parts stay in the saved
        // package.
        for (const std::string& file : files)
            EXPECT_EQ(test::HasEntry(saved, file), !deleteFiles) << file;
        // The space after the name keeps the list's own root element, ofd:Signatures, from
        // matching.
        EXPECT_EQ(test::ReadEntry(saved, "Doc_0/Signs/Signatures.xml").find("<ofd:Signature "),
                  std::string::npos);
    }
}

TEST(CSign, StampsJoinAndLeaveTheirPagesLists) {
    // There are two pages, with IDs 1 and 2, so the stamp for page 77 has no page to join.
    test::SignOpened opened = OpenWithList(
        Entry("1", "Seal", "/Doc_0/Signs/Sign_0/Signature.xml"),
        {SignFile(0, Stamp("2", 1) + Stamp("3", 2) + Stamp("4", 77))});
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CDocument& document = *opened.document;
    CSign* sign = document.GetSignatures()->GetSign(0);
    ASSERT_NE(sign, nullptr);
    ASSERT_EQ(sign->GetStampAnnotCount(), 3);  // the one on page 77 stays, on no page
    CPage* first = document.GetPageByID(1);
    CPage* second = document.GetPageByID(2);
    ASSERT_EQ((first->StampsEnd() - first->StampsBegin()), 1);
    // The page points to the signature's own stamp object, so a change made through one is seen
    // through the other.
    EXPECT_EQ(first->StampsBegin()[0], sign->GetStampAnnot(0));
    EXPECT_EQ(first->StampsBegin()[0]->GetOwner(), sign);
    ASSERT_EQ((second->StampsEnd() - second->StampsBegin()), 1);

    // The arguments are the page ID and the position among the signature's stamps; 0 puts the new
    // stamp before the three read.
    CStamp* added = sign->AddStampAnnot(2, 0);
    ASSERT_NE(added, nullptr);
    // The highest ID read is 4, from the stamp on page 77; having no page does not take it out of
    // the numbering.
    EXPECT_EQ(added->GetID(), 5u);
    EXPECT_EQ(sign->GetStampAnnot(0), added);
    EXPECT_EQ((second->StampsEnd() - second->StampsBegin()), 2);
    // No page has ID 0, so no stamp is made and null comes back.
    EXPECT_EQ(sign->AddStampAnnot(0, -1), nullptr);
    EXPECT_TRUE(sign->IsDirty());

    // Both pages still list stamps of this signature, the added one included. Deleting it has to
    // clear these lists, or the pages would go on showing stamps of a signature that is gone.
    ASSERT_TRUE(document.GetSignatures()->DeleteSign(0, false));
    EXPECT_EQ((first->StampsEnd() - first->StampsBegin()), 0);
    EXPECT_EQ((second->StampsEnd() - second->StampsBegin()), 0);
}

TEST(CSigns, SignatureFilesAreFoundRelativeToTheListOrTheDocument) {
    // 999.ofd's BaseLoc is relative to the list's folder; some producers
    // write it relative to the document folder. A missing file drops only
    // its signature.
    test::SignOpened opened = OpenWithList(
        Entry("1", "Seal", "Sign_0/Signature.xml") +
            Entry("2", "Seal", "Signs/Sign_1/Signature.xml") +
            Entry("3", "Seal", "/Doc_0/Signs/Sign_2/Signature.xml"),
        {SignFile(0), SignFile(1)});
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CSigns* list = opened.document->GetSignatures();
    ASSERT_EQ(list->GetSignCount(), 2);
    // The resolved location is a package entry name without a leading slash, whichever way the
    // entry was written.
    EXPECT_EQ(list->GetSign(0)->GetResolvedFileLoc(), L"Doc_0/Signs/Sign_0/Signature.xml");
    EXPECT_EQ(list->GetSign(1)->GetResolvedFileLoc(), L"Doc_0/Signs/Sign_1/Signature.xml");
    // Leaving out the broken entry must not mark the list as changed, or opening a package would
    // be enough to have its list rewritten.
    EXPECT_TRUE(list->IsStored());
    EXPECT_FALSE(list->IsDirty());
}

// A package holding two entries of one name is ambiguous (other readers
// may read the other one): no Reference of its signatures opens, so a
// verification finds the package not intact.
TEST(CSign, ReferencesOfAnAmbiguousPackageDoNotOpen) {
    const std::string references =
        "<ofd:References CheckMethod=\"SM3\"><ofd:Reference FileRef=\"/Doc_0/Pages/Page_0/Content.xml\">"
        "<ofd:CheckValue>AA==</ofd:CheckValue></ofd:Reference></ofd:References>";
    for (bool duplicated : {false, true}) {
        SCOPED_TRACE(duplicated);
        std::vector<test::PartText> files = {
            SignFile(0, references),
            {"Doc_0/Signs/Signatures.xml", SignaturesXml(Entry("1", "Seal", "Sign_0/Signature.xml"))},
            {"Doc_0/twinA.xml", "<a/>"},
            {"Doc_0/twinB.xml", "<b/>"}};
        // The twins start out under two names of equal length, nine characters, so renaming one in
        // the finished bytes moves no offset and leaves the stored name lengths right.
        std::string bytes = test::MakePackage(test::SignedDocumentParts(1, "Doc_0/Signs/Signatures.xml", files));
        // libzip writes no second entry of a name: the name is changed in
        // the local and the central headers alike.
        for (size_t at = 0; duplicated && (at = bytes.find("twinB.xml", at)) != std::string::npos;)
            bytes.replace(at, 9, "twinA.xml");
        test::SignOpened opened = test::OpenSigned(bytes);
        ASSERT_TRUE(opened.document && opened.document->GetSignatures());
        EXPECT_EQ(opened.parser->GetArchive()->HasDuplicateEntries(), duplicated);
        CSigns* list = opened.document->GetSignatures();
        ASSERT_EQ(list->GetSignCount(), 1);
        ASSERT_EQ(list->GetSign(0)->GetReferenceCount(), 1);
        // The referenced page content is not the duplicated part; one repeated name anywhere in
        // the package is enough to close the signature's References.
        EXPECT_EQ(static_cast<bool>(list->GetSign(0)->GetReference(0)->OpenFile()), !duplicated);
        // Drawing still reads the first entry of the name.
        EXPECT_TRUE(opened.document->OpenPartStream(L"Doc_0/twinA.xml"));
    }
}

TEST(CSign, ReferencesOnePerFileRef) {
    test::FakeSignProxy proxy;
    // Stands alone, without list or document: adding References needs only the proxy that makes
    // the digests.
    CSign sign;
    sign.SetSignProxy(&proxy);
    // Lacks the leading slash, which is added, so the later "/Doc_0/a.xml" counts as the same
    // FileRef.
    sign.AddReference(CreateMemoryStreamCopy("one", 3), L"Doc_0/a.xml");
    sign.AddReference(CreateMemoryStreamCopy("two", 3), L"/Doc_0/b.xml");
    // Replaces the check value of the first Reference in place; the count stays 2 and a.xml stays
    // ahead of b.xml.
    sign.AddReference(CreateMemoryStreamCopy("three", 5), L"/Doc_0/a.xml");
    // A null stream and an empty FileRef are both passed over: no Reference, no digest call and no
    // recorded failure.
    sign.AddReference(CStreamRef(), L"/Doc_0/c.xml");
    sign.AddReference(CreateMemoryStreamCopy("x", 1), L"");
    ASSERT_EQ(sign.GetReferenceCount(), 2);
    EXPECT_EQ(sign.GetReference(0)->GetFileRef(), L"/Doc_0/a.xml");
    EXPECT_EQ(sign.GetReference(0)->GetCheckValue(), test::Sha256Base64("three"));
    EXPECT_EQ(sign.GetReference(1)->GetFileRef(), L"/Doc_0/b.xml");
    EXPECT_EQ(sign.GetReference(1)->GetCheckValue(), test::Sha256Base64("two"));
    // One call each for "one", "two" and "three"; the repeated FileRef is digested again because
    // its bytes may differ.
    EXPECT_EQ(proxy.digestCalls, 3);
    EXPECT_FALSE(sign.HasDigestFailure());
}

// A 2 x 1 BMP: a red and a blue pixel.
std::string TinyBmp() {
    // Two pixels of three bytes make a row of six, padded to eight because BMP rows end on a
    // four-byte boundary. With 14 and 40 bytes of headers the file is 62 bytes long and its pixels
    // start at 54.
    const unsigned char bytes[] = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,               // file header
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
        8, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};  // B G R, B G R, padding
    // The length is given explicitly, since the data holds zero bytes that would end a C string.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(CSign, SealPictureIsDecodedOrKeptRaw) {
    struct Case {
        std::string picture;
        bool decoded;
        bool raw;
    };
    // The three outcomes are a picture that decodes, bytes in another format that are kept as they
    // are, and no picture. Decoded and raw are never both true.
    const Case kCases[] = {
        {TinyBmp(), true, false},
        {"<ofd:OFD/> an OFD seal picture", false, true},
        {"", false, false},  // the proxy has none
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.picture.substr(0, 10));
        test::FakeSealProxy seal(c.picture);
        test::SignOpened opened =
            OpenWithList(Entry("1", "Seal", "/Doc_0/Signs/Sign_0/Signature.xml"),
                         {SignFile(0, Stamp("2", 1))}, 1, &seal);
        ASSERT_TRUE(opened.document && opened.document->GetSignatures());
        CSign* sign = opened.document->GetSignatures()->GetSign(0);
        // The picture is asked for when it is first needed, not at open,
        // and then once.
        EXPECT_EQ(seal.calls, 0);
        CStamp* stamp = sign->GetStampAnnot(0);
        // The first question about the picture makes the proxy call, even when the answer is no.
        EXPECT_EQ(stamp->IsRawSealImage(), c.raw);
        EXPECT_EQ(seal.calls, 1);
        std::shared_ptr<const SealBitmap> bitmap = stamp->GetSealBitmap();
        EXPECT_EQ(bitmap != nullptr, c.decoded);
        if (bitmap) {
            ASSERT_EQ(bitmap->width, 2);
            ASSERT_EQ(bitmap->height, 1);
            // Pixels hold alpha, red, green and blue from the high byte down, so opaque red is
            // 0xFFFF0000 and opaque blue 0xFF0000FF.
            EXPECT_EQ(bitmap->pixels[0], 0xFFFF0000u);
            EXPECT_EQ(bitmap->pixels[1], 0xFF0000FFu);
        }
        // A decoded or absent picture leaves no raw stream, for which the helper returns
        // "<unreadable>".
        EXPECT_EQ(test::StreamBytes(stamp->GetRawSealImage().Get()),
                  c.raw ? c.picture : "<unreadable>");
        // Asking for the bitmap and the raw bytes reuses the first answer, including the answer
        // that there is none.
        EXPECT_EQ(seal.calls, 1);
    }
}

// Entries that name one Signature.xml (and so one seal) share one decoded
// picture: the proxy is asked once for all of them.
TEST(CSign, SignaturesOfOneFileShareOneSealPicture) {
    test::FakeSealProxy seal(TinyBmp());
    std::string entries;
    // The five entries have different IDs but one BaseLoc, so they are five signatures read from
    // one file.
    for (int i = 1; i <= 5; ++i) entries += Entry(std::to_string(i), "Seal", "/Doc_0/Signs/Sign_0/Signature.xml");
    test::SignOpened opened = OpenWithList(entries, {SignFile(0, Stamp("9", 1))}, 1, &seal);
    ASSERT_TRUE(opened.document && opened.document->GetSignatures());
    CSigns* list = opened.document->GetSignatures();
    ASSERT_EQ(list->GetSignCount(), 5);
    std::shared_ptr<const SealBitmap> first = list->GetSign(0)->GetSealBitmap();
    ASSERT_TRUE(first);
    // Compares shared pointers, so an equal bitmap decoded a second time would fail.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(list->GetSign(i)->GetSealBitmap(), first);
    EXPECT_EQ(seal.calls, 1);
}

// Signatures of different files whose seal pictures have the same bytes
// (one seal applied on every page) share one decoded picture; a different
// picture is decoded on its own.
TEST(CSign, SignaturesOfOtherFilesShareAPictureOfTheSameBytes) {
    // Answers the first request with one picture and later ones with the other, so the test
    // controls which signature gets which.
    class TwoPictures : public IESealProxy {
    public:
        TwoPictures(std::string first, std::string second) : m_pictures{std::move(first), std::move(second)} {}
        bool GetSealImage(CStreamRef& image, CSign*) override {
            // The index is taken before calls goes up and is capped at 1: the requests read slots
            // 0, 1, 1 and so on.
            const std::string& picture = m_pictures[std::min(calls++, 1)];
            image = CreateMemoryStreamCopy(picture.data(), picture.size());
            return true;
        }
        int calls = 0;

    private:
        std::string m_pictures[2];
    };
    std::string otherBmp = TinyBmp();
    // Offset 54 is the first byte after the two headers. The size is unchanged, so the picture
    // still decodes and differs in one colour only.
    otherBmp[54] = 0x40;  // the first pixel's blue
    const struct {
        std::string second;
        bool shared;
    } kCases[] = {{TinyBmp(), true}, {otherBmp, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.shared);
        TwoPictures seal(TinyBmp(), c.second);
        test::SignOpened opened = OpenWithList(Entry("1", "Seal", "/Doc_0/Signs/Sign_0/Signature.xml") +
                                                   Entry("2", "Seal", "/Doc_0/Signs/Sign_1/Signature.xml"),
                                               {SignFile(0, Stamp("9", 1)), SignFile(1, Stamp("10", 2))}, 2, &seal);
        ASSERT_TRUE(opened.document && opened.document->GetSignatures());
        CSigns* list = opened.document->GetSignatures();
        ASSERT_EQ(list->GetSignCount(), 2);
        // The order of these two lines matters: the proxy goes by request, so the first signature
        // must ask first to get TinyBmp.
        std::shared_ptr<const SealBitmap> first = list->GetSign(0)->GetSealBitmap();
        std::shared_ptr<const SealBitmap> second = list->GetSign(1)->GetSealBitmap();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first == second, c.shared);
        // Two calls even when the bitmap is shared, because the bytes have to be fetched before
        // they can be found equal.
        EXPECT_EQ(seal.calls, 2);
        // The first pixel keeps its red and gains blue 0x40 in the changed picture, giving
        // 0xFFFF0040.
        EXPECT_EQ(second->pixels[0], c.shared ? 0xFFFF0000u : 0xFFFF0040u);
    }
}

}  // namespace
}  // namespace XK
