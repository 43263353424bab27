/*
 * Checks how a package is opened from its OFD.xml and how its documents are created, loaded,
 * closed and removed. The parser keeps one key per DocBody; GetDocument reads a document on first
 * use and enters it under that key in the global registry, where the tests look it up to see
 * whether it is alive. Packages with an Encryptions.xml take another path: they open without
 * documents until an encrypter is set and the real entry file is loaded. Later tests cover who
 * owns the source stream and what Reopen resets after a save.
 */
#include "ofd/package/CParser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/TextEncoding.h"
#include "support/Locale.h"
#include "support/OfdFixture.h"
#include "support/ZipFixture.h"

namespace XK {
namespace {

// A minimal document for the tests that need Doc_0/Document.xml to be readable but do not look
// into it.
const std::string kDocument = test::DocumentXml(
    "<ofd:MaxUnitID>3</ofd:MaxUnitID>"
    "<ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
    "");

// Builds an OFD.xml with a free choice of root name, which is used for both the start and the end
// tag so that the XML stays well formed. The attributes are appended as they are and must begin
// with a space, as in " Version=\"1.2\"".
std::string EntryFile(const std::string& root, const std::string& attributes,
                      const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
           " xmlns:ofd=\"http://www.ofdspec.org/2016\"" + attributes + ">" + body + "</" + root +
           ">";
}

const std::string kBody =
    "<ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody>";

// A package of two documents whose Document.xml differ in MaxUnitID.
std::string TwoDocumentPackage() {
    // The different values 10 and 20 let a test tell which stored document an index really led to.
    return test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml", "Doc_1/Document.xml"})},
         {"Doc_0/Document.xml", test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>", "")},
         {"Doc_1/Document.xml", test::DocumentXml("<ofd:MaxUnitID>20</ofd:MaxUnitID>", "")}});
}

// Reverses the cipher of the save tests: every byte XOR 0x5A, no deflate.
std::string Xor(std::string bytes) {
    // XOR with one constant undoes itself, so the same function enciphers and deciphers: 'O' is
    // 0x4F, becomes 0x15 and returns to 0x4F.
    for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
    return bytes;
}

// A working encrypter whose path table and activation flag are set directly by the tests. The two
// stream methods treat their argument differently: DecryptEntry takes over the entry's reference,
// EncryptEntry only reads the part and leaves it to the caller.
class CXorEncrypter final : public CEncrypter {
public:
    IFileStream* DecryptEntry(IFileStream* entry) override {
        CStreamRef owned = CStreamRef::Adopt(entry);
        std::string bytes;
        if (!owned || !ReadWholeStream(owned.Get(), bytes)) return nullptr;
        // Xor works on its own copy, so bytes keeps its size, and the temporary lives until the
        // stream has copied it. Detach passes the only reference to the caller.
        return CreateMemoryStreamCopy(Xor(bytes).data(), bytes.size()).Detach();
    }
    IFileStream* EncryptEntry(IFileStream* part) override {
        std::string bytes;
        if (!part || !ReadWholeStream(part, bytes)) return nullptr;
        return CreateMemoryStreamCopy(Xor(bytes).data(), bytes.size()).Detach();
    }
    // An empty string means that the path is not listed, so the caller must not take it for an
    // entry name.
    std::wstring FindEntry(const std::wstring& plainPath) override {
        auto it = map.find(plainPath);
        return it == map.end() ? std::wstring() : it->second;
    }
    void AddEntry(const std::wstring& plainPath, const std::wstring& encryptedPath,
                  const std::string&) override {
        map[plainPath] = encryptedPath;
    }
    bool IsActivated() const override { return activated; }

    // Plain path to stored path, for example OFD.xml to ofd.dat.
    std::map<std::wstring, std::wstring> map;
    bool activated = false;
};

const std::string kEncryptions =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ofd:Encryptions xmlns:ofd=\"http://www.ofdspec.org/2016\">"
    "<ofd:Encryption ID=\"1\"/></ofd:Encryptions>";

// A protected package: a plain cover OFD.xml and the real one, enciphered,
// under "ofd.dat".
std::string ProtectedPackage() {
    // The real entry file lists two documents and the cover one, so the document count alone tells
    // which of them was loaded.
    const std::string real = test::OfdXml({"Doc_0/Document.xml", "Doc_1/Document.xml"});
    return test::MakePackage({{"Encryptions.xml", kEncryptions},
                              {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                              {"ofd.dat", Xor(real)},
                              {"Doc_0/Document.xml", kDocument}});
}

TEST(CParser, RootElementMustBeOfd) {
    struct Case {
        const char* name;
        std::string entryFile;
        bool opens;
    };
    // The local name must be exactly OFD, with or without the prefix: a longer or shorter name
    // fails, so neither a prefix match nor a substring match would pass. A correct root without a
    // DocBody is refused as well, and so is XML whose elements are left open.
    const Case kCases[] = {
        {"ofd prefix", EntryFile("ofd:OFD", "", kBody), true},
        {"no prefix", EntryFile("OFD", "", kBody), true},
        {"OFDX", EntryFile("ofd:OFDX", "", kBody), false},
        {"OF", EntryFile("ofd:OF", "", kBody), false},
        {"no DocBody", EntryFile("ofd:OFD", "", "<ofd:Other/>"), false},
        {"not XML", "<ofd:OFD><ofd:DocBody>", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto parser = test::OpenPackage(
            test::MakePackage({{"OFD.xml", c.entryFile}, {"Doc_0/Document.xml", kDocument}}));
        EXPECT_EQ(parser != nullptr, c.opens);
        if (parser) {
            EXPECT_EQ(parser->GetDocumentCount(), 1);
        }
    }
}

TEST(CParser, OpenFailsWithoutPackage) {
    EXPECT_EQ(CreateParserFromStream(nullptr), nullptr);
    EXPECT_EQ(test::OpenPackage("not a zip at all"), nullptr);
    // A valid zip that has a document but no OFD.xml cannot be opened.
    EXPECT_EQ(test::OpenPackage(test::MakePackage({{"Doc_0/Document.xml", kDocument}})), nullptr);
    // A failed Open leaves a parser that can still be asked for a document and answers null.
    CParser parser;
    EXPECT_FALSE(parser.Open(nullptr));
    EXPECT_EQ(parser.GetDocument({0, -1}), nullptr);
}

TEST(CParser, EntryFileAttributesAndDefaults) {
    // DocType is present but empty and Version is missing; both lead to the default values.
    auto plain = test::OpenPackage(test::MakePackage(
        {{"OFD.xml", EntryFile("ofd:OFD", " DocType=\"\"", kBody)},
         {"Doc_0/Document.xml", kDocument}}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetNamespace(), L"http://www.ofdspec.org/2016");
    EXPECT_EQ(plain->GetDocType(), L"OFD");
    EXPECT_EQ(plain->GetVersion(), L"1.1");

    // This package holds no Document.xml and still opens, since opening reads the entry file and
    // leaves documents until they are asked for.
    auto given = test::OpenPackage(test::MakePackage(
        {{"OFD.xml", EntryFile("ofd:OFD", " DocType=\"FFD\" Version=\"1.2\"", kBody)}}));
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->GetDocType(), L"FFD");
    EXPECT_EQ(given->GetVersion(), L"1.2");

    CParser empty;
    EXPECT_EQ(empty.GetNamespace(), L"");
    EXPECT_EQ(empty.GetDocType(), L"OFD");
    EXPECT_EQ(empty.GetVersion(), L"1.1");
}

TEST(CParser, NewDocumentFollowsHighestDocFolder) {
    struct Case {
        std::vector<std::string> docRoots;
        int last;
    };
    // The expected number is the larger of the highest folder number and the document count minus
    // one. Doc_7 and Doc_2 give 7 whatever their order. Doc_x has no number and Doc_0 gives 0, but
    // two documents raise the result to 1. A negative number is not taken either, so a single
    // Doc_-5 gives 0.
    const Case kCases[] = {
        {{"Doc_7/Document.xml", "Doc_2/Document.xml"}, 7},
        // No "/" after the number: the DocRoot is not counted.
        {{"Doc_7", "Doc_7"}, 1},
        {{"/Doc_3/Document.xml"}, 3},
        {{"Doc_x/Document.xml", "Doc_0/Document.xml"}, 1},
        {{"Doc_-5/Document.xml"}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.docRoots.front());
        auto parser = test::OpenPackage(test::MakePackage({{"OFD.xml", test::OfdXml(c.docRoots)}}));
        ASSERT_NE(parser, nullptr);
        EXPECT_EQ(parser->GetLastDocumentNumber(), c.last);
        CDocument* created = parser->NewDocument(-1);
        ASSERT_NE(created, nullptr);
        // The new document takes the next number and its folder name follows from it, so after
        // Doc_7 comes Doc_8/Document.xml.
        EXPECT_EQ(parser->GetLastDocumentNumber(), c.last + 1);
        EXPECT_EQ(created->GetDocRootPath(), DocumentRootPath(c.last + 1));
    }
    EXPECT_EQ(DocumentRootPath(8), L"Doc_8/Document.xml");
    // The largest 32-bit int must be written out in full, without being cut.
    EXPECT_EQ(DocumentRootPath(2147483647), L"Doc_2147483647/Document.xml");
}

TEST(CParser, NewDocumentInsertsBeforeIndexOrAppends) {
    auto parser = test::OpenPackage(TwoDocumentPackage());
    ASSERT_NE(parser, nullptr);
    // Copied, because the NewDocument calls below change the parser's own list.
    const std::vector<std::string> before = parser->GetDocumentKeys();
    EXPECT_EQ(parser->GetEntryChangeMask(), 0u);

    CDocument* appended = parser->NewDocument(-1);
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(parser->GetDocumentCount(), 3);
    EXPECT_EQ(parser->GetDocumentKeys()[2], appended->GetDocumentKey());
    EXPECT_EQ(parser->GetEntryChangeMask() & 4u, 4u);
    EXPECT_TRUE(parser->IsModified());

    // Inserting at 0 moves the other entries up by one: the stored documents go from 0 and 1 to 1
    // and 2, and the appended one from 2 to 3.
    CDocument* first = parser->NewDocument(0);
    ASSERT_NE(first, nullptr);
    const std::vector<std::string>& keys = parser->GetDocumentKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], first->GetDocumentKey());
    EXPECT_EQ(keys[1], before[0]);
    EXPECT_EQ(keys[2], before[1]);
    EXPECT_EQ(parser->GetDocument({0, -1}), first);
    EXPECT_EQ(parser->FindLoadedDocument(3), appended);

    // The stored documents keep their own DocBody after the insertion.
    CDocument* stored = parser->GetDocument({1, -1});
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetDocRootPath(), L"Doc_0/Document.xml");
    EXPECT_EQ(stored->GetMaxUnitID(), 10u);
    CDocument* second = parser->GetDocument({2, -1});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetMaxUnitID(), 20u);
}

TEST(CParser, UnknownContentOnlyAboveVersionOnePointOne) {
    struct Case {
        const char* attributes;
        bool marked;
    };
    // The version is compared as a number, not as text or part by part: "1.10" equals 1.1 and is
    // not above it, while "2" is. A missing version counts as 1.1, and "abc" does not pass as a
    // higher one.
    const Case kCases[] = {
        {" Version=\"1.2\"", true}, {" Version=\"1.1\"", false}, {"", false},
        {" Version=\"1.10\"", false}, {" Version=\"2\"", true},  {" Version=\"abc\"", false},
    };
    // Under a decimal-comma locale a locale-bound reader takes "1.2" for 1.
    // Where the system lacks one the cases still run under the C locale.
    CScopedLocale restore;
    UseDecimalCommaLocale(LC_ALL);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.attributes);
        auto parser = test::OpenPackage(
            test::MakePackage({{"OFD.xml", EntryFile("ofd:OFD", c.attributes, kBody)}}));
        ASSERT_NE(parser, nullptr);
        // The call is ignored, not reported, when the version is too low, so the flag has to be
        // read back to see whether it took effect.
        parser->MarkUnknownContent(true);
        EXPECT_EQ(parser->HasUnknownContent(), c.marked);
    }
}

TEST(CParser, GetDocumentHandsOutOneObjectPerIndex) {
    auto parser = test::OpenPackage(TwoDocumentPackage());
    ASSERT_NE(parser, nullptr);
    ASSERT_EQ(parser->GetDocumentCount(), 2);
    // FindLoadedDocument only looks and does not load, so it gives null until GetDocument has read
    // the document.
    EXPECT_EQ(parser->FindLoadedDocument(0), nullptr);

    CDocument* document = parser->GetDocument({0, -1});
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(parser->GetDocument({0, -1}), document);
    EXPECT_EQ(document->GetParser(), parser.get());
    EXPECT_EQ(document->GetDocumentKey(), parser->GetDocumentKeys()[0]);
    EXPECT_EQ(GetDocumentRegistry()->Find(parser->GetDocumentKeys()[0]), document);
    EXPECT_EQ(parser->FindLoadedDocument(0), document);

    // -1 and 2 lie just outside the two valid indexes; both lookups answer null for them.
    EXPECT_EQ(parser->GetDocument({-1, -1}), nullptr);
    EXPECT_EQ(parser->GetDocument({2, -1}), nullptr);
    EXPECT_EQ(parser->FindLoadedDocument(-1), nullptr);
    EXPECT_EQ(parser->FindLoadedDocument(2), nullptr);
}

TEST(CParser, ClosedIndexGivesNull) {
    auto parser = test::OpenPackage(TwoDocumentPackage());
    ASSERT_NE(parser, nullptr);
    CDocument* document = parser->GetDocument({0, -1});
    ASSERT_NE(document, nullptr);
    const std::string key = parser->GetDocumentKeys()[0];

    parser->CloseDocument(nullptr);
    CParser other;
    other.CloseDocument(document);  // not handed out by that parser
    EXPECT_EQ(GetDocumentRegistry()->Find(key), document);

    // Closing empties the key but keeps its place in the list, so index 1 still means the second
    // document. The emptied index is not loaded again, although its DocBody is still in the entry
    // file.
    parser->CloseDocument(document);
    EXPECT_EQ(GetDocumentRegistry()->Find(key), nullptr);
    EXPECT_EQ(parser->GetDocumentCount(), 2);
    EXPECT_EQ(parser->GetDocumentKeys()[0], "");
    EXPECT_EQ(parser->GetDocument({0, -1}), nullptr);
    EXPECT_EQ(parser->FindLoadedDocument(0), nullptr);
    EXPECT_NE(parser->GetDocument({1, -1}), nullptr);

    // Index 5 is out of range and changes nothing; removing index 0 takes the emptied place away,
    // and the second document moves down to 0.
    parser->RemoveDocumentKey(5);
    parser->RemoveDocumentKey(0);
    EXPECT_EQ(parser->GetDocumentCount(), 1);
    ASSERT_NE(parser->GetDocument({0, -1}), nullptr);
    EXPECT_EQ(parser->GetDocument({0, -1})->GetMaxUnitID(), 20u);

    // Removing the key of a loaded document closes the document too.
    const std::string loadedKey = parser->GetDocumentKeys()[0];
    ASSERT_NE(GetDocumentRegistry()->Find(loadedKey), nullptr);
    parser->RemoveDocumentKey(0);
    EXPECT_EQ(parser->GetDocumentCount(), 0);
    EXPECT_EQ(GetDocumentRegistry()->Find(loadedKey), nullptr);
}

TEST(CParser, FailedReadLeavesKeyUnregisteredAndRetries) {
    const std::string zip = test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})}, {"Doc_0/Document.xml", kDocument}});
    // Finds where the entry starts inside the zip, so that the stream can be made to fail from
    // that offset on while OFD.xml, stored before it, is not affected.
    FileSize documentStart = -1;
    for (const test::CentralRecord& record : test::ListCentral(zip))
        if (record.name == "Doc_0/Document.xml") documentStart = record.localOffset;
    ASSERT_GT(documentStart, 0);

    auto* stream = new test::CTestStream(zip);
    // CreateParserFromStream takes over the reference that came with new. This second one keeps
    // stream valid for the FailFrom calls below.
    CStreamRef mine = CStreamRef::Share(stream);
    std::unique_ptr<CParser> parser(CreateParserFromStream(stream));
    ASSERT_NE(parser, nullptr);
    const std::string key = parser->GetDocumentKeys()[0];

    stream->FailFrom(documentStart);  // Document.xml becomes unreadable
    // The failed load must not leave a half-read document in the registry or mark the index as
    // closed; either would block the retry under the same key.
    EXPECT_EQ(parser->GetDocument({0, -1}), nullptr);
    EXPECT_EQ(GetDocumentRegistry()->Find(key), nullptr);

    // -1 switches the failure off again.
    stream->FailFrom(-1);
    CDocument* document = parser->GetDocument({0, -1});
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(GetDocumentRegistry()->Find(key), document);
}

TEST(CParser, DocumentWithoutDocRootIsNotRegistered) {
    auto parser = test::OpenPackage(test::MakePackage(
        {{"OFD.xml", EntryFile("ofd:OFD", "", "<ofd:DocBody/>")}}));
    // The DocBody still counts as a document and gets a key; it is the load that fails, for want
    // of a DocRoot.
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->GetDocument({0, -1}), nullptr);
    EXPECT_EQ(GetDocumentRegistry()->Find(parser->GetDocumentKeys()[0]), nullptr);
}

TEST(CParser, ProtectedPackageOpensWithoutDocuments) {
    auto parser = test::OpenPackage(ProtectedPackage());
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->GetDocumentCount(), 0);
    EXPECT_EQ(parser->GetDocument({0, -1}), nullptr);
    CEncrypterMgr* manager = parser->GetEncrypterMgr();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(parser->GetEncrypterMgr(), manager);
    EXPECT_EQ(manager->GetParser(), parser.get());
    EXPECT_NE(manager->GetEncryptions(), nullptr);
    // The entry file can be deciphered only once two things are in place: an encrypter and a
    // listing for OFD.xml. The test adds them one at a time and expects failure, without
    // documents, until both are there.
    EXPECT_FALSE(parser->LoadEntryFileDecrypted());
    EXPECT_EQ(parser->GetDocumentCount(), 0);

    auto encrypter = std::make_unique<CXorEncrypter>();
    // The manager becomes the owner with the move below; this pointer stays usable because the
    // encrypter is not replaced in this test.
    CXorEncrypter* xorEncrypter = encrypter.get();
    manager->SetDefaultEncrypter(std::move(encrypter));
    EXPECT_FALSE(parser->LoadEntryFileDecrypted());  // OFD.xml is not listed
    xorEncrypter->map[L"OFD.xml"] = L"ofd.dat";
    // OFD.xml is looked up as ofd.dat, deciphered by the XOR and parsed, which gives the two
    // documents of the real entry file instead of the one on the cover.
    EXPECT_TRUE(parser->LoadEntryFileDecrypted());
    EXPECT_EQ(parser->GetDocumentCount(), 2);
    EXPECT_EQ(parser->GetArchive()->GetFilter(), xorEncrypter);
}

TEST(CParser, PlainEntryFileOfProtectedPackage) {
    auto parser = test::OpenPackage(ProtectedPackage());
    ASSERT_NE(parser, nullptr);
    // The result is false although the cover's single document is loaded, so here false does not
    // mean that the parser is empty; the count has to be checked separately.
    EXPECT_FALSE(parser->LoadEntryFile());
    EXPECT_EQ(parser->GetDocumentCount(), 1);

    CParser bare;
    EXPECT_FALSE(bare.LoadEntryFile());
    EXPECT_FALSE(bare.LoadEntryFileDecrypted());
}

TEST(CParser, UnreadableEncryptionsFailsTheOpen) {
    // The Encryptions element is left open. The parser must not fall back to treating the package
    // as plain, even though its OFD.xml is readable.
    EXPECT_EQ(test::OpenPackage(
                  test::MakePackage({{"Encryptions.xml", "<ofd:Encryptions>"},
                                     {"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})}})),
              nullptr);
}

TEST(CParser, CreateParserFromStreamAdoptsTheReference) {
    bool destroyed = false;
    // The reference is taken over even when opening fails, so the caller has nothing to release in
    // either case.
    EXPECT_EQ(CreateParserFromStream(new test::CTestStream("no zip", &destroyed)), nullptr);
    EXPECT_TRUE(destroyed);

    destroyed = false;
    const std::string zip = TwoDocumentPackage();
    CParser* parser = CreateParserFromStream(new test::CTestStream(zip, &destroyed));
    ASSERT_NE(parser, nullptr);
    EXPECT_FALSE(destroyed);
    // Deleting through the interface must run the full CParser destructor, which is what releases
    // the source stream.
    IParser* held = parser;
    delete held;
    EXPECT_TRUE(destroyed);
}

TEST(CParser, CreateParserOpensUtf8PathReadOnly) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kr_parser_" + NewGuidString());
    fs::create_directories(dir);
    const fs::path file = dir / fs::u8path(u8"文档 1.ofd");
    {
        std::ofstream out(file, std::ios::binary);
        const std::string zip = TwoDocumentPackage();
        out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    }
    // Without write permission an open that asks for write access would be refused for an ordinary
    // user, so success here means that reading was enough.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    std::unique_ptr<CParser> parser(CreateParser(dir.wstring() + L"/文档 1.ofd"));
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->GetDocumentCount(), 2);
    EXPECT_NE(parser->GetDocument({1, -1}), nullptr);

    EXPECT_EQ(CreateParser(L""), nullptr);
    EXPECT_EQ(CreateParser(dir.wstring() + L"/missing.ofd"), nullptr);
    // The parser holds the file open, and some platforms refuse to delete an open file, so it has
    // to go before the directory does.
    parser.reset();
    fs::remove_all(dir);
}

TEST(CParser, DestructionUnregistersDocumentsAndBitmaps) {
    std::vector<std::string> keys;
    // The registry is shared by the whole process, so the test compares with a starting value
    // instead of assuming zero.
    const uint64_t bytesBefore = GetDocumentRegistry()->GetBitmapBytes();
    {
        auto parser = test::OpenPackage(TwoDocumentPackage());
        ASSERT_NE(parser, nullptr);
        // One document is read from the package and one is newly created, so both ways of
        // registering are undone by the destructor.
        ASSERT_NE(parser->GetDocument({0, -1}), nullptr);
        ASSERT_NE(parser->NewDocument(-1), nullptr);
        keys = parser->GetDocumentKeys();
        // 100 by 10 adds 1000 bytes to the total. The bitmap is filed under the document's key and
        // must go together with that document.
        GetDocumentRegistry()->AddBitmap(keys[0], 7, std::make_shared<CWrapBitmap>(100, 10));
        EXPECT_EQ(GetDocumentRegistry()->GetBitmapBytes(), bytesBefore + 1000);
    }
    for (const std::string& key : keys) EXPECT_EQ(GetDocumentRegistry()->Find(key), nullptr);
    EXPECT_EQ(GetDocumentRegistry()->GetBitmapBytes(), bytesBefore);
    EXPECT_EQ(GetDocumentRegistry()->GetBitmap(keys[0], 7), nullptr);
}

TEST(CParser, ReopenRebindsAndClearsDocBodyFlagOnlyWithoutEntryChanges) {
    for (bool entryChanged : {false, true}) {
        SCOPED_TRACE(entryChanged);
        auto parser = test::OpenPackage(TwoDocumentPackage());
        ASSERT_NE(parser, nullptr);
        CDocument* document = parser->GetDocument({0, -1});
        ASSERT_NE(document, nullptr);
        // Sets up what a save leaves behind: a changed DocBody and a signature stream held in
        // memory. In the second round the entry file is marked as changed too.
        document->SetDocBodyModified(true);
        document->SetSignatureStream(L"Doc_0/Signs/Sign_0/SignedValue.dat",
                                     test::StreamOf("signed"));
        if (entryChanged) parser->MarkDocInfoChanged(1);

        const std::string saved = test::MakePackage(
            {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})}, {"Doc_0/Document.xml", kDocument},
             {"saved.txt", "after the save"}});
        CStreamRef stream = test::StreamOf(saved);
        // Reopen moves the parser to the saved package while the loaded document object stays in
        // use. The saved.txt entry exists only in the new package, so finding it shows that the
        // archive was bound anew.
        parser->Reopen(stream.Get());
        EXPECT_EQ(parser->GetArchive()->GetSourceStream(), stream.Get());
        EXPECT_TRUE(parser->GetArchive()->HasEntry(L"saved.txt"));
        // The held signature stream is dropped in both rounds, but the DocBody flag is cleared
        // only when the entry file has no pending change, so in the second round it survives.
        EXPECT_FALSE(document->GetSignatureStream(L"Doc_0/Signs/Sign_0/SignedValue.dat"));
        EXPECT_EQ(document->IsDocBodyModified(), entryChanged);
    }
}

TEST(CParser, ReopenDropsAnActivatedEncrypter) {
    for (bool activated : {false, true}) {
        SCOPED_TRACE(activated);
        auto parser = test::OpenPackage(ProtectedPackage());
        ASSERT_NE(parser, nullptr);
        auto encrypter = std::make_unique<CXorEncrypter>();
        encrypter->activated = activated;
        // Compared only in the branch where the manager still owns the encrypter; when it was
        // activated, Reopen has removed it and the pointer is not used.
        CXorEncrypter* raw = encrypter.get();
        parser->GetEncrypterMgr()->SetDefaultEncrypter(std::move(encrypter));
        // Clearing the filter first shows that Reopen sets it again from the manager's encrypter
        // when that one is kept.
        parser->GetArchive()->SetFilter(nullptr);

        CStreamRef stream = test::StreamOf(TwoDocumentPackage());
        parser->Reopen(stream.Get());
        if (activated) {
            EXPECT_EQ(parser->GetEncrypterMgr()->GetDefaultEncrypter(), nullptr);
            EXPECT_EQ(parser->GetArchive()->GetFilter(), nullptr);
        } else {
            EXPECT_EQ(parser->GetEncrypterMgr()->GetDefaultEncrypter(), raw);
            EXPECT_EQ(parser->GetArchive()->GetFilter(), raw);
        }
    }
    CParser bare;
    bare.Reopen(nullptr);  // no archive: nothing happens
}

TEST(CParser, SetSourceStreamKeepsTheOpenZip) {
    const std::string zip = TwoDocumentPackage();
    auto parser = test::OpenPackage(zip);
    ASSERT_NE(parser, nullptr);
    // Only the stream object differs; the bytes are the same, as the archive demands for a swap
    // without reopening.
    CStreamRef copy = test::StreamOf(zip);
    parser->SyncSourceStream();
    parser->SetSourceStream(copy.Get());
    EXPECT_EQ(parser->GetArchive()->GetSourceStream(), copy.Get());
    // The second document has not been loaded before, so this read goes through the archive after
    // the swap and shows that its entries can still be found.
    EXPECT_NE(parser->GetDocument({1, -1}), nullptr);
}

}  // namespace
}  // namespace XK
