// The read and write creators, and the safe save to a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CReadCreator.h"
#include "ofd/package/CWriteCreator.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace XK {
namespace {

namespace fs = std::filesystem;

// XOR with one fixed byte undoes itself, so this helper both enciphers and deciphers: '<' (0x3C)
// becomes 'f' (0x66), and 0x66 ^ 0x5A is 0x3C again. The length does not change, which the callers
// that pass the size of their input rely on.
std::string Xor(std::string bytes) {
    for (char& c : bytes) c = static_cast<char>(c ^ 0x5A);
    return bytes;
}

// A reversible cipher standing in for the provider: XOR 0x5A, no deflate.
class CXorEncrypter final : public CEncrypter {
public:
    // The entry is adopted, so its reference is released on every return path. EncryptEntry
    // differs: it only reads the part it is given and leaves the reference with the caller.
    IFileStream* DecryptEntry(IFileStream* entry) override {
        CStreamRef owned = CStreamRef::Adopt(entry);
        std::string bytes;
        if (!owned || !ReadWholeStream(owned.Get(), bytes)) return nullptr;
        // The temporary string from Xor lives until the end of the full expression, so its pointer
        // is still valid while the stream copies the bytes. Detach hands the new stream's
        // reference to the caller.
        return CreateMemoryStreamCopy(Xor(bytes).data(), bytes.size()).Detach();
    }
    IFileStream* EncryptEntry(IFileStream* part) override {
        std::string bytes;
        // failEncrypt is looked at here only. A test can therefore open and read a protected
        // package normally and still have each part fail once a save tries to encipher it.
        if (failEncrypt || !part || !ReadWholeStream(part, bytes)) return nullptr;
        return CreateMemoryStreamCopy(Xor(bytes).data(), bytes.size()).Detach();
    }
    // A path the map does not hold gives an empty string.
    // DecryptModeFailsAtStartWhenADocumentCannotLoad gets there by erasing one pair from the map
    // before the package is opened.
    std::wstring FindEntry(const std::wstring& plainPath) override {
        auto it = map.find(plainPath);
        return it == map.end() ? std::wstring() : it->second;
    }
    // A path that is already mapped gets the new stored name. The third argument is not used,
    // since this cipher needs nothing more than the pair of names.
    void AddEntry(const std::wstring& plainPath, const std::wstring& encryptedPath,
                  const std::string&) override {
        map[plainPath] = encryptedPath;
    }
    // Tests set this flag after opening the package to choose the kind of save: true is paired
    // with a plain package on output, while the default false keeps the package protected.
    bool IsActivated() const override { return activated; }

    std::map<std::wstring, std::wstring> map;
    bool activated = false;
    bool failEncrypt = false;
};

// The tests pass 5 as the highest unit ID, so the first NewUnitID on a loaded document raises it
// to 6. Finding "<ofd:MaxUnitID>6<" in saved bytes then proves that Document.xml was written anew
// and not copied.
std::string Document(int maxUnitId, const std::string& pages) {
    return test::DocumentXml("<ofd:MaxUnitID>" + std::to_string(maxUnitId) +
                                 "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                                 "</ofd:PhysicalBox></ofd:PageArea>",
                             pages);
}

std::string OnePage() { return "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>"; }

std::string SimplePackage() {
    return test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
                              {"Doc_0/Document.xml", Document(5, OnePage())},
                              {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
                              {"Doc_0/Res/image.png", "not really a png"}});
}

// Three documents; each folder also holds a file no model writes.
std::string ThreeDocumentPackage() {
    // The three documents share page layout and IDs on purpose. Only the folder name and the text
    // in image.png tell them apart, so a part carried over from the wrong document shows up in its
    // bytes, such as "image of Doc_0" where "image of Doc_1" is due.
    std::vector<test::PartText> parts = {
        {"OFD.xml",
         test::OfdXml({"Doc_0/Document.xml", "Doc_1/Document.xml", "Doc_2/Document.xml"})}};
    for (int i = 0; i < 3; ++i) {
        const std::string dir = "Doc_" + std::to_string(i);
        parts.push_back({dir + "/Document.xml", Document(5, OnePage())});
        parts.push_back({dir + "/Pages/Page_0/Content.xml", test::PageXml()});
        parts.push_back({dir + "/Res/image.png", "image of " + dir});
    }
    return test::MakePackage(parts);
}

// A protected package: every part stored XOR-enciphered under the name the
// map gives, with Encryptions.xml and the entries map plain.
struct ProtectedPackage {
    std::string bytes;
    // Plain part name to stored name. Tests copy it into each CXorEncrypter, so the encrypter
    // never has to read the entriesmap.dat entry of the package.
    std::map<std::wstring, std::wstring> map;
};

ProtectedPackage MakeProtectedPackage() {
    // The package holds no plain OFD.xml entry, only ofd.dat. An OFD.xml found after a protected
    // save was therefore added by that save.
    ProtectedPackage package;
    package.map = {{L"OFD.xml", L"ofd.dat"},
                   {L"Doc_0/Document.xml", L"Doc_0/document.dat"},
                   {L"Doc_0/Pages/Page_0/Content.xml", L"Doc_0/Pages/Page_0/content.dat"}};
    package.bytes = test::MakePackage(
        {{"Encryptions.xml", "<Encryptions><Encryption ID=\"1\"/></Encryptions>"},
         {"entriesmap.dat", "map"},
         {"ofd.dat", Xor(test::OfdXml({"Doc_0/Document.xml"}))},
         {"Doc_0/document.dat", Xor(Document(5, OnePage()))},
         {"Doc_0/Pages/Page_0/content.dat", Xor(test::PageXml())}});
    return package;
}

// Opens the protected package and makes its encrypter ready.
std::unique_ptr<CParser> OpenProtected(const ProtectedPackage& package, CXorEncrypter** out) {
    std::unique_ptr<CParser> parser = test::OpenPackage(package.bytes);
    if (!parser) return nullptr;
    auto encrypter = std::make_unique<CXorEncrypter>();
    encrypter->map = package.map;
    *out = encrypter.get();
    // The raw pointer is taken before this move, because the unique_ptr is empty afterwards. From
    // here on the parser's manager owns the encrypter, so callers may use the pointer only when a
    // parser is returned and only while that parser lives.
    parser->GetEncrypterMgr()->SetDefaultEncrypter(std::move(encrypter));
    // This must follow the setting of the encrypter: the entry file is stored enciphered as
    // ofd.dat, and both its stored name and its plain bytes come from the encrypter.
    if (!parser->LoadEntryFileDecrypted()) return nullptr;
    return parser;
}

// When Start does not return kCreatorStarted, Continue is skipped and cont keeps its initial 0.
// Tests of a refused start therefore look at start alone.
struct SaveResult {
    int start = 0;
    int cont = 0;
    int close = 0;
    std::string bytes;
};

// Runs a whole save into memory in the order the creator needs: entry file mode, Start, Continue,
// Close. The parser must not be null, because CreateReadCreator then returns null and the next
// line would use it. Close is called even after a failed step, so tests can compare all three
// results.
SaveResult Save(CParser* parser, const SaveOptions& options = {}, uint8_t mode = 0) {
    SaveResult result;
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser));
    creator->SetEntryFileMode(mode);
    result.start = creator->Start(output.Get(), options);
    if (result.start == kCreatorStarted) result.cont = creator->Continue();
    result.close = creator->Close();
    // The bytes are read only after Close, since Close is the step that completes the package in
    // the output.
    result.bytes = test::StreamBytes(output.Get());
    return result;
}

// Entry order inside a package is not something these tests require, so both sides of a comparison
// are sorted first.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Counts direct children of the root element only. The text search done elsewhere shows that a
// path occurs, while this shows how many documents the entry file lists.
int CountDocBodies(const std::string& entryFile) {
    XmlDocumentPtr document(XmlParseMemory(entryFile.data(), entryFile.size()));
    return XmlCountChildrenNamed(XmlGetRootElement(document.get()), "DocBody");
}

// The result of XmlGetAttribute is not looked at, so a caller cannot tell a missing attribute from
// one with an empty value.
std::wstring RootAttribute(const std::string& xml, const char* name) {
    XmlDocumentPtr document(XmlParseMemory(xml.data(), xml.size()));
    std::wstring value;
    XmlGetAttribute(XmlGetRootElement(document.get()), name, value);
    return value;
}

// A folder of its own under the system temporary folder, removed at the end.
class CScratchFolder {
public:
    // The process ID keeps test processes that run side by side apart, and the atomic counter
    // keeps folders within one process apart, giving names like kr_creator_4711_0 and then
    // kr_creator_4711_1.
    CScratchFolder() {
        static std::atomic<int> counter{0};
        m_path = fs::temp_directory_path() /
                 ("kr_creator_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(m_path);
    }
    // The error_code overload reports trouble without throwing, which matters in a destructor that
    // may run while a test is already failing. Tests that take write permission from a folder give
    // it back before this runs, as the contents could not be deleted otherwise.
    ~CScratchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    fs::path File(const std::string& name) const { return m_path / name; }
    // Lists one level, folders and dot files included, so a leftover hidden temporary file appears
    // in the result. The names are sorted because directory_iterator promises no order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return Sorted(names);
    }

private:
    fs::path m_path;
};

// Truncating rewrites an existing file in place, so its permission bits and its other hard links
// stay. The stream is closed on return, and whatever reads the path next sees all the bytes.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file. Where that
// difference matters, the tests also compare the folder's list of names.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- read creator ------------------------------------------------------------

TEST(CReadCreator, UnchangedSaveCarriesEntryFileAndReopens) {
    const std::string package = SimplePackage();
    std::unique_ptr<CParser> parser = test::OpenPackage(package);
    ASSERT_TRUE(parser);
    // The document is loaded but not changed. Loading alone must not cause a rewrite, and the
    // entry file is compared byte for byte below to show that.
    ASSERT_TRUE(parser->GetDocument(DocRef{0, -1}));

    SaveResult saved = Save(parser.get());
    EXPECT_EQ(saved.start, kCreatorStarted);
    EXPECT_EQ(saved.cont, kCreatorDone);
    EXPECT_EQ(saved.close, kCreatorDone);
    EXPECT_EQ(test::ReadEntry(saved.bytes, "OFD.xml"), test::ReadEntry(package, "OFD.xml"));
    EXPECT_EQ(Sorted(test::EntryNames(saved.bytes)), Sorted(test::EntryNames(package)));

    std::unique_ptr<CParser> reopened = test::OpenPackage(saved.bytes);
    ASSERT_TRUE(reopened);
    CDocument* document = reopened->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetPageCount(), 1);
}

TEST(CReadCreator, ModifiedPackageRebuildsEntryFileFromDocBodies) {
    const std::string package = test::MakePackage(
        {{"OFD.xml", test::OfdXml({"Doc_0/Document.xml", "Doc_1/Document.xml"})},
         {"Doc_0/Document.xml", Document(5, OnePage())},
         {"Doc_0/Pages/Page_0/Content.xml", test::PageXml()},
         {"Doc_1/Document.xml", Document(5, OnePage())},
         {"Doc_1/Pages/Page_0/Content.xml", test::PageXml()}});
    std::unique_ptr<CParser> parser = test::OpenPackage(package);
    ASSERT_TRUE(parser);
    CDocument* second = parser->GetDocument(DocRef{1, -1});  // the first stays unloaded
    ASSERT_TRUE(second);
    // Marking one document's DocBody is enough to make the whole parser count as modified, and
    // that state makes the save build OFD.xml anew instead of copying it.
    second->SetDocBodyModified(true);
    ASSERT_TRUE(parser->IsModified());

    SaveResult saved = Save(parser.get());
    ASSERT_EQ(saved.close, kCreatorDone);
    const std::string entry = test::ReadEntry(saved.bytes, "OFD.xml");
    EXPECT_EQ(CountDocBodies(entry), 2);
    EXPECT_EQ(RootAttribute(entry, "Version"), L"1.1");
    EXPECT_EQ(RootAttribute(entry, "DocType"), L"OFD");
    // The unloaded document's DocBody is copied, the loaded one's rebuilt
    // with the DocInfo it was read with.
    EXPECT_LT(entry.find("Doc_0/Document.xml"), entry.find("Doc_1/Document.xml"));
    std::unique_ptr<CParser> reopened = test::OpenPackage(saved.bytes);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetDocumentCount(), 2);
    EXPECT_TRUE(reopened->GetDocument(DocRef{0, -1}));
    EXPECT_TRUE(reopened->GetDocument(DocRef{1, -1}));
    // The value comes from the DocInfo in the source entry file. Finding it in the rebuilt one
    // shows that the rebuild kept what was read.
    EXPECT_NE(entry.find("0123456789abcdef0123456789abcdef"), std::string::npos);
}

TEST(CReadCreator, SelectionKeepsOnlyThatDocument) {
    const std::string package = ThreeDocumentPackage();
    std::unique_ptr<CParser> parser = test::OpenPackage(package);
    ASSERT_TRUE(parser);
    SaveOptions options;
    // Indexes count from zero, so 1 picks Doc_1. The default options of the other tests hold no
    // selection at all, and then every document is kept.
    options.SelectDocument(1);
    options.SelectDocument(7);  // beyond the count: ignored

    SaveResult saved = Save(parser.get(), options);
    EXPECT_EQ(saved.start, kCreatorStarted);
    EXPECT_EQ(saved.cont, kCreatorDone);
    EXPECT_EQ(saved.close, kCreatorDone);
    const std::string entry = test::ReadEntry(saved.bytes, "OFD.xml");
    EXPECT_EQ(CountDocBodies(entry), 1);
    EXPECT_NE(entry.find("Doc_1/Document.xml"), std::string::npos);
    const std::vector<std::string> expected = {"Doc_1/Document.xml",
                                               "Doc_1/Pages/Page_0/Content.xml",
                                               "Doc_1/Res/image.png", "OFD.xml"};
    EXPECT_EQ(Sorted(test::EntryNames(saved.bytes)), expected);
    // The image is not part of any model, so the save has to pick it by its folder: everything
    // under Doc_1 goes along, and the same file under Doc_0 and Doc_2 stays out.
    EXPECT_EQ(test::ReadEntry(saved.bytes, "Doc_1/Res/image.png"), "image of Doc_1");

    std::unique_ptr<CParser> reopened = test::OpenPackage(saved.bytes);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetDocumentCount(), 1);
    // The kept document was at index 1 in the source and is at index 0 here, because the new entry
    // file lists nothing before it.
    EXPECT_TRUE(reopened->GetDocument(DocRef{0, -1}));
}

TEST(CReadCreator, SelectionWithoutAnyDocumentFails) {
    std::unique_ptr<CParser> parser = test::OpenPackage(ThreeDocumentPackage());
    ASSERT_TRUE(parser);
    SaveOptions options;
    // The valid indexes are 0 to 2, so 3 is the first one past the end. A selection was made but
    // names no document, and that must fail rather than fall back to saving all three.
    options.SelectDocument(3);
    EXPECT_EQ(Save(parser.get(), options).start, kCreatorFailed);
}

TEST(CReadCreator, DeletedPartsLeaveThePackage) {
    std::unique_ptr<CParser> parser = test::OpenPackage(SimplePackage());
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    // The path is given with a leading slash, while the package stores the entry as
    // "Doc_0/Res/image.png". The deletion has to match the two forms.
    document->MarkPartDeleted(L"/Doc_0/Res/image.png");
    SaveResult saved = Save(parser.get());
    ASSERT_EQ(saved.close, kCreatorDone);
    EXPECT_FALSE(test::HasEntry(saved.bytes, "Doc_0/Res/image.png"));
    EXPECT_TRUE(test::HasEntry(saved.bytes, "Doc_0/Pages/Page_0/Content.xml"));
}

TEST(CReadCreator, FfdModeWritesFfdEntryFile) {
    std::unique_ptr<CParser> parser = test::OpenPackage(SimplePackage());
    ASSERT_TRUE(parser);
    ASSERT_TRUE(parser->GetDocument(DocRef{0, -1}));
    SaveResult saved = Save(parser.get(), {}, 1);
    ASSERT_EQ(saved.cont, kCreatorDone);
    ASSERT_EQ(saved.close, kCreatorDone);
    const std::string entry = test::ReadEntry(saved.bytes, "FFD.xml");
    // "<missing>" is the text ReadEntry gives for an absent entry. Stopping here keeps the checks
    // below from parsing that text as XML.
    ASSERT_NE(entry, "<missing>");
    EXPECT_EQ(RootAttribute(entry, "DocType"), L"FFD");
    EXPECT_EQ(RootAttribute(entry, "Version"), L"1.1");
    EXPECT_EQ(CountDocBodies(entry), 1);
}

TEST(CReadCreator, DestroyingAfterStartStillCommits) {
    std::unique_ptr<CParser> parser = test::OpenPackage(SimplePackage());
    ASSERT_TRUE(parser);
    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    {
        // The inner scope destroys the creator after Start, with neither Continue nor Close
        // called. The destructor has to write the parts and finish the package, and the output
        // outlives it because the test holds its own reference.
        std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser.get()));
        ASSERT_EQ(creator->Start(output.Get(), {}), kCreatorStarted);
    }
    const std::string bytes = test::StreamBytes(output.Get());
    EXPECT_TRUE(test::HasEntry(bytes, "Doc_0/Document.xml"));
    EXPECT_TRUE(test::OpenPackage(bytes));
}

TEST(CReadCreator, StepsOutOfOrder) {
    std::unique_ptr<CParser> parser = test::OpenPackage(SimplePackage());
    ASSERT_TRUE(parser);
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser.get()));
    // Continue, DeletePart and SetSignature each need a started save and must report failure
    // before one, without harming the creator for the calls that follow.
    EXPECT_EQ(creator->Continue(), kCreatorFailed);
    EXPECT_FALSE(creator->DeletePart(L"OFD.xml"));
    EXPECT_FALSE(creator->SetSignature(nullptr, nullptr));
    EXPECT_EQ(creator->Start(nullptr, {}), kCreatorFailed);
    // Close reports success here because no save ever began, and a second call changes nothing.
    // After a Continue that failed it reports failure instead, as the write creator and decrypt
    // mode tests show.
    EXPECT_EQ(creator->Close(), kCreatorDone);
    EXPECT_EQ(creator->Close(), kCreatorDone);
    EXPECT_EQ(CreateReadCreator(nullptr), nullptr);
}

TEST(CReadCreator, OutputThatIsThePackageIsRefused) {
    CScratchFolder folder;
    const fs::path file = folder.File("doc.ofd");
    const std::string package = SimplePackage();
    // A real file is needed, since the point is to recognize one file behind different streams and
    // names, which a package in memory cannot have.
    WriteFile(file, package);
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);

    // The stream itself, the same path opened again, and a hard link.
    const fs::path link = folder.File("link.ofd");
    // A hard link is a second name for the same file. Comparing paths would see two different
    // files, so the refusal has to rest on the identity of the file itself.
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    CStreamRef samePath = CStreamRef::Adopt(OpenFileStream(file.wstring(), kFileReadWrite));
    CStreamRef viaLink = CStreamRef::Adopt(OpenFileStream(link.wstring(), kFileReadWrite));
    ASSERT_TRUE(samePath && viaLink);
    IFileStream* outputs[] = {parser->GetArchive()->GetSourceStream(), samePath.Get(),
                              viaLink.Get()};
    for (IFileStream* output : outputs) {
        // Each output gets a fresh creator, so a refusal cannot be a leftover of the one before.
        std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser.get()));
        EXPECT_EQ(creator->Start(output, {}), kCreatorFailed);
    }
    // Start reads parts from the very file it would write to. The refusal must therefore come
    // before the first byte is written, and the unchanged file proves it did.
    EXPECT_EQ(ReadFile(file), package);

    // Another file in the same folder is fine.
    CStreamRef other =
        CStreamRef::Adopt(OpenFileStream(folder.File("other.ofd").wstring(), kFileCreateTruncate));
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser.get()));
    EXPECT_EQ(creator->Start(other.Get(), {}), kCreatorStarted);
    EXPECT_EQ(creator->Continue(), kCreatorDone);
    EXPECT_EQ(creator->Close(), kCreatorDone);
}

TEST(CReadCreator, ForeignEncrypterIsRefused) {
    std::unique_ptr<CParser> parser = test::OpenPackage(SimplePackage());
    ASSERT_TRUE(parser);
    CXorEncrypter encrypter;
    SaveOptions options;
    // This encrypter was never given to the parser's manager. The decrypt mode test passes the one
    // the parser opened the package with, and there the same option is accepted.
    options.encrypter = &encrypter;
    EXPECT_EQ(Save(parser.get(), options).start, kCreatorFailed);
}

TEST(CReadCreator, DecryptModeWritesPlainPackage) {
    const ProtectedPackage package = MakeProtectedPackage();
    CXorEncrypter* encrypter = nullptr;
    std::unique_ptr<CParser> parser = OpenProtected(package, &encrypter);
    ASSERT_TRUE(parser);
    encrypter->activated = true;
    SaveOptions options;
    // Naming the parser's own encrypter is allowed. The next test leaves the option unset and gets
    // the same decrypting save, so the activated flag decides the mode and not this field.
    options.encrypter = encrypter;

    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser.get()));
    ASSERT_EQ(creator->Start(output.Get(), options), kCreatorStarted);
    // Start loaded the document, which was never asked for.
    EXPECT_TRUE(parser->FindLoadedDocument(0));
    EXPECT_EQ(creator->Continue(), kCreatorDone);
    EXPECT_EQ(creator->Close(), kCreatorDone);

    const std::string bytes = test::StreamBytes(output.Get());
    // The expected entries carry the plain names from the map's left side. Encryptions.xml,
    // entriesmap.dat and the .dat names are gone, because a plain package must not describe a
    // protection it no longer has.
    const std::vector<std::string> expected = {"Doc_0/Document.xml",
                                               "Doc_0/Pages/Page_0/Content.xml", "OFD.xml"};
    EXPECT_EQ(Sorted(test::EntryNames(bytes)), expected);
    EXPECT_EQ(test::ReadEntry(bytes, "Doc_0/Pages/Page_0/Content.xml"), test::PageXml());
    std::unique_ptr<CParser> reopened = test::OpenPackage(bytes);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->GetDocument(DocRef{0, -1}));
}

TEST(CReadCreator, DecryptModeWithUnloadedDocumentFails) {
    const ProtectedPackage package = MakeProtectedPackage();
    CXorEncrypter* encrypter = nullptr;
    std::unique_ptr<CParser> parser = OpenProtected(package, &encrypter);
    ASSERT_TRUE(parser);
    encrypter->activated = true;

    CStreamRef output = CreateNamedMemoryStreamShared(L"saved.ofd");
    std::unique_ptr<CReadCreator> creator(CreateReadCreator(parser.get()));
    ASSERT_EQ(creator->Start(output.Get(), {}), kCreatorStarted);
    // Closed after Start: its parts could not be written plain.
    parser->CloseDocument(parser->FindLoadedDocument(0));
    // A part that is only copied would carry its enciphered bytes into a plain package. Without
    // the loaded document the save cannot avoid that, so it fails instead of writing a mix of
    // both.
    EXPECT_EQ(creator->Continue(), kCreatorFailed);
    EXPECT_EQ(creator->Close(), kCreatorFailed);
    // A failed save leaves nothing behind: the output stays empty, not even a partial package is
    // in it.
    EXPECT_EQ(output->GetSize(), 0);
}

TEST(CReadCreator, DecryptModeFailsAtStartWhenADocumentCannotLoad) {
    ProtectedPackage package = MakeProtectedPackage();
    package.map.erase(L"Doc_0/Document.xml");  // its part can no longer be found
    CXorEncrypter* encrypter = nullptr;
    // Opening still works, because only the pair for Document.xml was erased and the one for
    // OFD.xml remains. The failure therefore first shows when Start tries to load the document.
    std::unique_ptr<CParser> parser = OpenProtected(package, &encrypter);
    ASSERT_TRUE(parser);
    encrypter->activated = true;
    EXPECT_EQ(Save(parser.get()).start, kCreatorFailed);
}

TEST(CReadCreator, ProtectedPackageStaysProtected) {
    const ProtectedPackage package = MakeProtectedPackage();
    CXorEncrypter* encrypter = nullptr;
    std::unique_ptr<CParser> parser = OpenProtected(package, &encrypter);
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    // Taking an ID makes Document.xml need a rewrite while the page stays untouched, so one save
    // covers both an enciphered rewrite and an enciphered carry-over.
    ASSERT_GT(document->NewUnitID(), 0);  // MaxUnitID 6

    SaveResult saved = Save(parser.get());
    ASSERT_EQ(saved.cont, kCreatorDone);
    ASSERT_EQ(saved.close, kCreatorDone);
    // Plain: the description of the protection, the entries map and the
    // cover document; every real part enciphered under its listed name.
    EXPECT_EQ(test::ReadEntry(saved.bytes, "Encryptions.xml"),
              test::ReadEntry(package.bytes, "Encryptions.xml"));
    EXPECT_TRUE(test::HasEntry(saved.bytes, "entriesmap.dat"));
    EXPECT_NE(test::ReadEntry(saved.bytes, "OFD.xml").find("Doc_0/Document.xml"), std::string::npos);
    // Only Document.xml changed, so the real entry file must come back with exactly the text it
    // had. It is separate from the plain OFD.xml checked above, which serves readers without the
    // encrypter.
    EXPECT_EQ(Xor(test::ReadEntry(saved.bytes, "ofd.dat")), test::OfdXml({"Doc_0/Document.xml"}));
    EXPECT_NE(Xor(test::ReadEntry(saved.bytes, "Doc_0/document.dat")).find("<ofd:MaxUnitID>6<"),
              std::string::npos);
    EXPECT_EQ(Xor(test::ReadEntry(saved.bytes, "Doc_0/Pages/Page_0/content.dat")), test::PageXml());

    // A reader with the key opens the saved package.
    ProtectedPackage again{saved.bytes, encrypter->map};
    CXorEncrypter* second = nullptr;
    std::unique_ptr<CParser> reopened = OpenProtected(again, &second);
    ASSERT_TRUE(reopened);
    CDocument* read = reopened->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(read);
    // The value went from 5 to 6 before the save and has now passed through enciphering, storing,
    // name lookup and deciphering.
    EXPECT_EQ(read->GetMaxUnitID(), 6u);
}

// ---- write creator -----------------------------------------------------------

TEST(CWriteCreator, WithoutDocumentsContinueFails) {
    CStreamRef output = CreateNamedMemoryStreamShared(L"new.ofd");
    std::unique_ptr<CWriteCreator> creator(CreateWriteCreator());
    EXPECT_EQ(creator->Continue(), kCreatorFailed);  // before Start
    // The failed Continue above does not spoil the creator: Start still succeeds after it.
    ASSERT_EQ(creator->Start(output.Get(), {}), kCreatorStarted);
    // Start accepts an empty creator, since documents are only counted when there is something to
    // write. Continue then fails, Close repeats the failure, and the output stays empty.
    EXPECT_EQ(creator->Continue(), kCreatorFailed);
    EXPECT_EQ(creator->Close(), kCreatorFailed);
    EXPECT_EQ(output->GetSize(), 0);
    EXPECT_EQ(creator->Start(nullptr, {}), kCreatorFailed);
}

TEST(CWriteCreator, NewDocumentsGetFoldersOfTheirOwnAndReopen) {
    CScratchFolder folder;
    const fs::path file = folder.File("new.ofd");
    std::string firstKey;
    {
        std::unique_ptr<CWriteCreator> creator(CreateWriteCreator());
        // An index of -1 appends and 0 inserts at the front. Folder numbers follow the order of
        // creation, not the position, so the first document keeps Doc_0 although it ends up second
        // in the list.
        CDocument* first = creator->NewDocument(-1);
        ASSERT_TRUE(first);
        // The key is copied because it is looked up once more after Close, when the document can
        // no longer be asked for it.
        firstKey = first->GetDocumentKey();
        // Inserted before the first: a new folder, not "Doc_0" again.
        CDocument* second = creator->NewDocument(0);
        ASSERT_TRUE(second);
        EXPECT_EQ(first->GetDocRootPath(), L"Doc_0/Document.xml");
        EXPECT_EQ(second->GetDocRootPath(), L"Doc_1/Document.xml");
        EXPECT_EQ(GetDocumentRegistry()->Find(firstKey), first);

        CStreamRef output =
            CStreamRef::Adopt(OpenFileStream(file.wstring(), kFileCreateTruncate));
        ASSERT_EQ(creator->Start(output.Get(), {}), kCreatorStarted);
        EXPECT_EQ(creator->Continue(), kCreatorDone);
        EXPECT_EQ(creator->Close(), kCreatorDone);
        // Close takes the documents out of the registry, so a key handed out earlier no longer
        // leads to a document that is gone. The pointers first and second must not be used past
        // this point.
        EXPECT_EQ(GetDocumentRegistry()->Find(firstKey), nullptr);
    }
    const std::string bytes = ReadFile(file);
    const std::string entry = test::ReadEntry(bytes, "OFD.xml");
    EXPECT_EQ(CountDocBodies(entry), 2);
    EXPECT_EQ(RootAttribute(entry, "DocType"), L"");
    // The entry file lists documents by position: the one inserted at index 0 lives in Doc_1 and
    // comes first.
    EXPECT_LT(entry.find("Doc_1/Document.xml"), entry.find("Doc_0/Document.xml"));

    std::unique_ptr<CParser> reopened(CreateParser(file.wstring()));
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->GetDocumentCount(), 2);
    EXPECT_TRUE(reopened->GetDocument(DocRef{0, -1}));
    EXPECT_TRUE(reopened->GetDocument(DocRef{1, -1}));
}

TEST(CWriteCreator, NewTwoPageDocumentReopens) {
    CScratchFolder folder;
    const fs::path file = folder.File("two_pages.ofd");
    {
        std::unique_ptr<CWriteCreator> creator(CreateWriteCreator());
        CDocument* document = creator->NewDocument(-1);
        ASSERT_TRUE(document);
        CPage* first = document->InsertPage(-1);
        CPage* second = document->InsertPage(-1);
        ASSERT_TRUE(first && second);
        // Both pages draw their IDs from the same document, and two equal IDs would make the pages
        // indistinguishable. The check is repeated below on what was actually stored.
        EXPECT_NE(first->GetID(), second->GetID());
        CStreamRef output =
            CStreamRef::Adopt(OpenFileStream(file.wstring(), kFileCreateTruncate));
        ASSERT_EQ(creator->Start(output.Get(), {}), kCreatorStarted);
        ASSERT_EQ(creator->Continue(), kCreatorDone);
        ASSERT_EQ(creator->Close(), kCreatorDone);
    }
    std::unique_ptr<CParser> reopened(CreateParser(file.wstring()));
    ASSERT_TRUE(reopened);
    CDocument* document = reopened->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetPageCount(), 2);
    EXPECT_NE(document->GetPage(0)->GetID(), document->GetPage(1)->GetID());
    for (int i = 0; i < 2; ++i) {
        // Reads each page's own part, so a page that is listed in the document but has no content
        // file is caught as well.
        XmlDocumentPtr content(document->ReadPartXml(document->GetPage(i)->GetFilePath()));
        EXPECT_TRUE(content) << i;
    }
}

// ---- safe save to a file -----------------------------------------------------

TEST(SafeSave, SavesOverThePackageAndReopens) {
    CScratchFolder folder;
    const fs::path file = folder.File("doc.ofd");
    WriteFile(file, SimplePackage());
    ::chmod(file.c_str(), 0640);
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    // Without a change the saved Document.xml would be the old one, and the check for the new
    // MaxUnitID below would have nothing to find.
    ASSERT_GT(document->NewUnitID(), 0);  // MaxUnitID 6, Document.xml dirty

    ASSERT_TRUE(SavePackageToFile(parser.get(), file.wstring(), {}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.ofd"});  // no temporary left
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // 0640 differs from the 0600 a temporary file is created with, so finding it here shows the
    // mode was carried over from the replaced file.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    const std::string saved = ReadFile(file);
    EXPECT_NE(test::ReadEntry(saved, "Doc_0/Document.xml").find("<ofd:MaxUnitID>6<"),
              std::string::npos);

    // The parser reads the new file: a second save works from it.
    EXPECT_EQ(parser->GetArchive()->GetSourceStream()->GetSize(),
              static_cast<FileSize>(saved.size()));
    // The first save replaced the file under the parser, which must now read parts from the new
    // one. If its offsets still belonged to the old package, this save would copy wrong bytes or
    // fail.
    ASSERT_TRUE(SavePackageToFile(parser.get(), file.wstring(), {}));
    std::unique_ptr<CParser> reopened(CreateParser(file.wstring()));
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->GetDocument(DocRef{0, -1}));
}

TEST(SafeSave, FailingSaveLeavesTheOriginalWhole) {
    CScratchFolder folder;
    const fs::path file = folder.File("protected.ofd");
    const ProtectedPackage package = MakeProtectedPackage();
    WriteFile(file, package.bytes);
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);
    auto encrypter = std::make_unique<CXorEncrypter>();
    encrypter->map = package.map;
    encrypter->failEncrypt = true;  // every part fails on the way out
    parser->GetEncrypterMgr()->SetDefaultEncrypter(std::move(encrypter));
    // Deciphering is not affected by failEncrypt, so the package and its document load and the
    // failure is kept for the save.
    ASSERT_TRUE(parser->LoadEntryFileDecrypted());
    ASSERT_TRUE(parser->GetDocument(DocRef{0, -1}));

    EXPECT_FALSE(SavePackageToFile(parser.get(), file.wstring(), {}));
    EXPECT_EQ(ReadFile(file), package.bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"protected.ofd"});
    // The parser still reads the original.
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    // Reading a part goes back to the package source, which shows that the failed save neither
    // closed it nor switched it to the abandoned temporary file.
    XmlDocumentPtr page(document->ReadPartXml(L"Doc_0/Pages/Page_0/Content.xml"));
    EXPECT_TRUE(page);
}

TEST(SafeSave, AWriteProtectedFileIsNotReplaced) {
    CScratchFolder folder;
    const fs::path file = folder.File("kept.ofd");
    const std::string bytes = SimplePackage();
    WriteFile(file, bytes);
    ::chmod(file.c_str(), 0444);
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);
    ASSERT_TRUE(parser->GetDocument(DocRef{0, -1}));
    // The change guarantees that a successful save gives other bytes, which the last check of this
    // test depends on.
    ASSERT_GT(parser->GetDocument(DocRef{0, -1})->NewUnitID(), 0);
    // On POSIX systems a rename needs write permission on the folder, not on the file it replaces.
    // Without a check of the file itself, the save would silently replace a file marked read-only.
    EXPECT_FALSE(SavePackageToFile(parser.get(), file.wstring(), {}));
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.ofd"});
    // Once the user allows writing, the same save goes through.
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(SavePackageToFile(parser.get(), file.wstring(), {}));
    EXPECT_NE(ReadFile(file), bytes);
}

TEST(SafeSave, RefusesBadArguments) {
    CScratchFolder folder;
    std::unique_ptr<CParser> parser = test::OpenPackage(SimplePackage());
    ASSERT_TRUE(parser);
    EXPECT_FALSE(SavePackageToFile(nullptr, folder.File("a.ofd").wstring(), {}));
    EXPECT_FALSE(SavePackageToFile(parser.get(), L"", {}));
    // The folder "missing" does not exist, and the save must not create it. The empty list below
    // shows that no refused call left a file or folder behind.
    EXPECT_FALSE(SavePackageToFile(parser.get(), folder.File("missing/a.ofd").wstring(), {}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

// ---- sibling temporary files ------------------------------------------------

int FailingRename(const char*, const char*) {
    // Fails the way rename() does, with -1 and errno set, and touches no file. The finished
    // temporary file and the target are thus both still present when the caller handles the
    // failure.
    errno = EIO;
    return -1;
}

// Restores rename() however the test ends.
struct FailingRenameScope {
    // The replacement applies to the whole process until it is taken back. Scopes must not be
    // nested, because the end of the inner one restores the real function for the outer one too.
    FailingRenameScope() { SetRenameFunctionForTesting(&FailingRename); }
    ~FailingRenameScope() { SetRenameFunctionForTesting(nullptr); }
};

// The mask 07777 also keeps the setuid, setgid and sticky bits, so a stray one makes a comparison
// fail. A path that stat cannot reach gives 0.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(SafeSave, SiblingTemporaryFilesAreHiddenPrivateAndUnique) {
    CScratchFolder folder;
    const fs::path target = folder.File("contract.ofd");
    WriteFile(target, "original");
    // The call creates an empty file and returns its path, so two calls in a row must find two
    // different free names.
    const std::wstring first = OpenSiblingTempFile(target.wstring());
    const std::wstring second = OpenSiblingTempFile(target.wstring());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    const fs::path path(WideToUtf8(first));
    // The temporary file has to be in the target's own folder, because rename() only works within
    // one file system and replaces the target in one step there.
    EXPECT_EQ(path.parent_path(), target.parent_path());
    const std::string name = path.filename().string();
    // ".contract.ofd.tempSign-XXXXXX.ofd"
    ASSERT_EQ(name.size(), std::string(".contract.ofd.tempSign-XXXXXX.ofd").size()) << name;
    // The first 23 characters are the dot, the 12 of "contract.ofd" and the 10 of ".tempSign-".
    // Six varying characters and the suffix ".ofd" follow, 33 in all.
    EXPECT_EQ(name.substr(0, 23), ".contract.ofd.tempSign-");
    EXPECT_EQ(name.substr(name.size() - 4), ".ofd");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(ReadFile(target), "original");
    // A target without extension gets a name without suffix.
    const std::wstring plain = OpenSiblingTempFile(folder.File("README").wstring());
    ASSERT_FALSE(plain.empty());
    // 17 is the dot, the 6 of "README" and the 10 of ".tempSign-". The target README does not
    // exist, so a sibling may also be opened for a file that is yet to be made.
    EXPECT_EQ(fs::path(WideToUtf8(plain)).filename().string().substr(0, 17), ".README.tempSign-");
}

TEST(SafeSave, NoSiblingWhereTheTargetCannotBeReplaced) {
    CScratchFolder folder;
    const fs::path fifo = folder.File("pipe.ofd");
    // A FIFO has a name like any file, but replacing it would take it away from the programs that
    // talk through it. It is only looked at here and never opened, which could block.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path kept = folder.File("kept.ofd");
    WriteFile(kept, "kept");
    ::chmod(kept.c_str(), 0444);
    const fs::path locked = folder.File("locked");
    // The folder serves two rows: as a target that is itself a folder, and, once its mode is 0500,
    // as a place where no new file can be created. Root is not held to that mode, so this row
    // needs an ordinary user.
    fs::create_directories(locked);
    WriteFile(locked / "doc.ofd", "x");
    ::chmod(locked.c_str(), 0500);
    struct Row {
        const char* name;
        fs::path target;
    };
    const std::vector<Row> rows = {
        {"empty path", fs::path()},
        {"missing folder", folder.File("missing/doc.ofd")},
        {"a FIFO", fifo},
        {"a folder", locked},
        {"write-protected", kept},
        {"a read-only folder", locked / "doc.ofd"},
    };
    for (const Row& row : rows) EXPECT_TRUE(OpenSiblingTempFile(row.target.wstring()).empty()) << row.name;
    ::chmod(locked.c_str(), 0700);
    // The names are unchanged, so no refused call left a temporary file next to its target. Names
    // does not look inside "locked", which is listed by its own name only.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"kept.ofd", "locked", "pipe.ofd"}));
}

TEST(SafeSave, CommittingPutsTheSiblingInPlaceWithTheTargetsMode) {
    CScratchFolder folder;
    const fs::path target = folder.File("doc.ofd");
    WriteFile(target, "original");
    ::chmod(target.c_str(), 0640);
    const std::wstring temp = OpenSiblingTempFile(target.wstring());
    ASSERT_FALSE(temp.empty());
    // Writing into the existing sibling keeps its 0600 mode. The commit therefore has to put the
    // target's 0640 on the file and not merely rename it.
    WriteFile(fs::path(WideToUtf8(temp)), "signed");
    ASSERT_TRUE(CommitSiblingTempFile(temp, target.wstring()));
    EXPECT_EQ(ReadFile(target), "signed");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.ofd"});
}

TEST(SafeSave, AFailedCommitRemovesTheSiblingAndKeepsTheTarget) {
    CScratchFolder folder;
    const fs::path target = folder.File("doc.ofd");
    WriteFile(target, "original");
    ::chmod(target.c_str(), 0640);
    // Each case needs a sibling of its own, since a failed commit deletes the one it was given.
    auto sibling = [&] {
        const std::wstring temp = OpenSiblingTempFile(target.wstring());
        WriteFile(fs::path(WideToUtf8(temp)), "signed");
        return temp;
    };
    {
        // With a replaced rename() the commit gets through its checks and fails at the last step,
        // where both files exist and only the sibling may be removed.
        FailingRenameScope failing;
        EXPECT_FALSE(CommitSiblingTempFile(sibling(), target.wstring())) << "rename fails";
    }
    EXPECT_FALSE(CommitSiblingTempFile(sibling(), L"")) << "no target";
    EXPECT_FALSE(CommitSiblingTempFile(sibling(), folder.File("missing/doc.ofd").wstring())) << "missing folder";
    // The name was never created, so there is nothing to put in place, and the target must survive
    // this as well.
    EXPECT_FALSE(CommitSiblingTempFile(folder.File("gone").wstring(), target.wstring())) << "no temporary file";
    // A link in the temporary file's place is not followed.
    const fs::path link = folder.File(".doc.ofd.tempSign-link.ofd");
    const fs::path elsewhere = folder.File("elsewhere");
    WriteFile(elsewhere, "elsewhere");
    // Renaming the link would leave the target's name pointing at "elsewhere". The commit must
    // refuse and, as the final list of names shows, delete the link without touching the file
    // behind it.
    fs::create_symlink(elsewhere, link);
    EXPECT_FALSE(CommitSiblingTempFile(link.wstring(), target.wstring())) << "a link";
    ::chmod(target.c_str(), 0440);
    EXPECT_FALSE(CommitSiblingTempFile(sibling(), target.wstring())) << "write-protected target";
    ::chmod(target.c_str(), 0640);
    // A folder made read-only after the sibling was written keeps the target.
    const std::wstring late = sibling();
    ::chmod(folder.File("").c_str(), 0500);
    // Mode 0500 on the folder forbids the rename and the deletion of the sibling alike. This is
    // the one case where the sibling outlives the failed commit, so the test deletes it itself
    // once the folder is writable again.
    EXPECT_FALSE(CommitSiblingTempFile(late, target.wstring())) << "read-only folder";
    ::chmod(folder.File("").c_str(), 0700);
    ::unlink(WideToUtf8(late).c_str());
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(ReadFile(elsewhere), "elsewhere");
    // Neither a sibling nor the link is left after all the failures, and the refused path under
    // "missing" did not create that folder.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"doc.ofd", "elsewhere"}));
}

TEST(SafeSave, ASaveWhoseRenameFailsLeavesTheOriginalWhole) {
    CScratchFolder folder;
    const fs::path file = folder.File("doc.ofd");
    const std::string bytes = SimplePackage();
    WriteFile(file, bytes);
    std::unique_ptr<CParser> parser(CreateParser(file.wstring()));
    ASSERT_TRUE(parser);
    ASSERT_GT(parser->GetDocument(DocRef{0, -1})->NewUnitID(), 0);
    {
        FailingRenameScope failing;
        // FailingSaveLeavesTheOriginalWhole stops while parts are being written. Here the package
        // is complete in the temporary file and only the final replacement fails, with the same
        // outcome required.
        EXPECT_FALSE(SavePackageToFile(parser.get(), file.wstring(), {}));
    }
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.ofd"});
}

// ---- the safe writer ---------------------------------------------------------

// Ends the simulated full disk however the test ends.
struct WriteLimitScope {
    // The limit holds for file writes of the whole process until the destructor sets -1, which
    // lifts it. Zero is a real limit, at which the first byte already fails.
    explicit WriteLimitScope(int64_t limit) { SetFileWriteLimitForTesting(limit); }
    ~WriteLimitScope() { SetFileWriteLimitForTesting(-1); }
};

// What each folder flush saw: the folder, and the target's bytes then.
struct FolderSyncs {
    // The observer is a plain function pointer and can carry no object, so what it records lives
    // in function-local statics. Only one FolderSyncs may be active at a time, because all of them
    // share this state.
    static std::vector<std::string>& Folders() {
        static std::vector<std::string> folders;
        return folders;
    }
    static fs::path& Watched() {
        static fs::path watched;
        return watched;
    }
    static std::vector<std::string>& TargetBytes() {
        static std::vector<std::string> bytes;
        return bytes;
    }
    // The target is read at the very moment of the flush. Its content then tells whether the
    // rename had already happened: the old text would mean the folder was flushed too early to
    // secure the new name.
    static void Observe(const std::string& folder) {
        Folders().push_back(folder);
        TargetBytes().push_back(ReadFile(Watched()));
    }
    // The records are cleared and the watched path is set before the observer is installed, so no
    // flush is recorded with what an earlier test left.
    explicit FolderSyncs(const fs::path& target) {
        Folders().clear();
        TargetBytes().clear();
        Watched() = target;
        SetFolderSyncObserverForTesting(&Observe);
    }
    ~FolderSyncs() { SetFolderSyncObserverForTesting(nullptr); }
};

// The calls are chained so that the first failure ends the write. The CSafeFile then goes out of
// scope uncommitted, and the target must be as it was with no temporary file left.
bool WriteSafely(const fs::path& target, const std::string& bytes, SafeFileSync sync = SafeFileSync::kSynced) {
    CSafeFile file;
    return file.Open(target.string(), SafeTargetRule::kReplace, sync) && file.Write(bytes.data(), bytes.size()) &&
           file.Commit();
}

TEST(CSafeFile, ReplacesWithTheTargetsModeAndFlushesTheFolderAfterTheRename) {
    CScratchFolder folder;
    const fs::path target = folder.File("out.txt");
    WriteFile(target, "original");
    ::chmod(target.c_str(), 0640);
    {
        FolderSyncs syncs(target);
        ASSERT_TRUE(WriteSafely(target, "replaced"));
        // One flush of the target's folder, made when the new file already
        // had the target's name.
        ASSERT_EQ(FolderSyncs::Folders().size(), 1u);
        EXPECT_EQ(fs::path(FolderSyncs::Folders()[0]), target.parent_path());
        EXPECT_EQ(FolderSyncs::TargetBytes()[0], "replaced");
        // Files that can be made again are not flushed at all.
        ASSERT_TRUE(WriteSafely(target, "unsynced", SafeFileSync::kUnsynced));
        // The count is still the 1 from the synced write above, so the unsynced write made no
        // folder flush.
        EXPECT_EQ(FolderSyncs::Folders().size(), 1u);
    }
    EXPECT_EQ(ReadFile(target), "unsynced");
    EXPECT_EQ(ModeOf(target), 0640u);
    // A new file gets 0666 less the umask; nothing else is left.
    const fs::path fresh = folder.File("new.txt");
    ASSERT_TRUE(WriteSafely(fresh, "new"));
    // With a umask of 022, for example, 0666 & ~022 gives 0644. A new file has no earlier mode to
    // take over and must not stay at a temporary file's private mode.
    EXPECT_EQ(ModeOf(fresh), 0666u & ~ProcessUmask());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.txt", "out.txt"}));
    // Keep-existing refuses a name that is taken.
    CSafeFile keep;
    EXPECT_FALSE(keep.Open(target.string(), SafeTargetRule::kKeepExisting));
    EXPECT_EQ(keep.Failure(), SafeFileFailure::kTargetExists);
    // The same object can be opened again after a refused Open.
    ASSERT_TRUE(keep.Open(folder.File("kept.txt").string(), SafeTargetRule::kKeepExisting));
    ASSERT_TRUE(keep.Write("k", 1));
    // The name was free at Open and is taken before Commit. The rule has to hold at the moment the
    // file is put in place, so a check at Open alone would overwrite the newcomer.
    WriteFile(folder.File("kept.txt"), "came first");
    EXPECT_FALSE(keep.Commit());
    EXPECT_EQ(ReadFile(folder.File("kept.txt")), "came first");
    // The temporary file is already gone here although the CSafeFile is still in scope, so the
    // failed Commit removed it itself.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"kept.txt", "new.txt", "out.txt"}));
}

// A full disk at every point of the write, for each user of the writer in
// the library: the original stays byte for byte and no file is left.
TEST(CSafeFile, AFailedWriteLeavesTheOriginalByteIdenticalForEachUser) {
    // Every user starts from a valid package, because the package save has to parse the target.
    // The others simply overwrite it, so one set of checks fits all four.
    const std::string package = SimplePackage();
    struct User {
        const char* name;
        std::function<bool(const fs::path&)> write;
    };
    const User users[] = {
        {"CSafeFile", [](const fs::path& target) { return WriteSafely(target, std::string(5000, 'n')); }},
        {"the stream of CSafeFile",
         [](const fs::path& target) {
             CSafeFile file;
             if (!file.Open(target.string())) return false;
             {
                 // The inner block releases the stream before Commit, so nothing can still write
                 // when the file is put in place. Two blocks, at offsets 0 and 3000, make a file
                 // of 6000 bytes.
                 CStreamRef stream = file.Stream();
                 const std::string bytes(3000, 's');
                 if (!stream || !stream->WriteBlock(bytes.data(), 0, bytes.size()) ||
                     !stream->WriteBlock(bytes.data(), 3000, bytes.size()))
                     return false;
             }
             return file.Commit();
         }},
        {"a sibling temporary file",
         [](const fs::path& target) {
             const std::wstring temp = OpenSiblingTempFile(target.wstring());
             if (temp.empty()) return false;
             CStreamRef stream = OpenSiblingTempStream(temp);
             const std::string bytes(3000, 't');
             // Flush is part of the result, because a write error may only show when buffered
             // bytes go out.
             const bool written = stream && stream->WriteBlock(bytes.data(), 0, bytes.size()) && stream->Flush();
             // The stream is released before the file is deleted or committed, so no open handle
             // writes to it afterwards. A caller that gives up before the commit deletes the
             // sibling itself, as the next branch does.
             stream.Reset();
             if (!written) {
                 ::unlink(WideToUtf8(temp).c_str());
                 return false;
             }
             return CommitSiblingTempFile(temp, target.wstring());
         }},
        {"a package save",
         [&](const fs::path& target) {
             std::unique_ptr<CParser> parser(CreateParser(target.wstring()));
             // Taking a new unit ID changes the document. Without it the final check, that the
             // target's bytes differ from the package, could not tell a save from no save.
             if (!parser || !parser->GetDocument(DocRef{0, -1}) ||
                 parser->GetDocument(DocRef{0, -1})->NewUnitID() <= 0)
                 return false;
             return SavePackageToFile(parser.get(), target.wstring(), {});
         }},
    };
    for (const User& user : users) {
        // A limit of 0 stops the first byte, and the others stop later, with some bytes already in
        // the temporary file. Even 400 lies far below the 3000 bytes of the smallest single block
        // written directly.
        for (const int64_t limit : {int64_t{0}, int64_t{1}, int64_t{100}, int64_t{400}}) {
            SCOPED_TRACE(std::string(user.name) + ", limit " + std::to_string(limit));
            // Every pair of user and limit gets its own folder, since the successful write at the
            // end of a round replaces the target.
            CScratchFolder folder;
            const fs::path target = folder.File("doc.ofd");
            WriteFile(target, package);
            {
                WriteLimitScope full(limit);
                EXPECT_FALSE(user.write(target));
            }
            EXPECT_EQ(ReadFile(target), package);
            EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.ofd"});
            // Without the limit the same write goes through.
            EXPECT_TRUE(user.write(target));
            EXPECT_NE(ReadFile(target), package);
        }
    }
}

TEST(CSafeFile, RefusesALinkAtTheTargetOrTheTemporaryName) {
    CScratchFolder folder;
    const fs::path elsewhere = folder.File("elsewhere");
    WriteFile(elsewhere, "elsewhere");
    const fs::path link = folder.File("link.txt");
    fs::create_symlink(elsewhere, link);
    const fs::path dangling = folder.File("dangling.txt");
    // A check that follows links would report that nothing exists here and take the name as free.
    // The refusal therefore has to look at the link itself.
    fs::create_symlink(folder.File("gone"), dangling);
    for (const fs::path& target : {link, dangling}) {
        SCOPED_TRACE(target.string());
        CSafeFile file;
        EXPECT_FALSE(file.Open(target.string()));
        EXPECT_EQ(file.Failure(), SafeFileFailure::kNotReplaceable);
        EXPECT_STREQ(file.Refusal(), "a symbolic link");
    }
    // A link put at the target while the file is written.
    const fs::path target = folder.File("doc.txt");
    WriteFile(target, "original");
    {
        CSafeFile file;
        ASSERT_TRUE(file.Open(target.string()));
        ASSERT_TRUE(file.Write("new", 3));
        // The target passed the check at Open and is swapped only now, so Commit has to look again
        // just before it replaces anything.
        fs::remove(target);
        fs::create_symlink(elsewhere, target);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Failure(), SafeFileFailure::kNotReplaceable);
        // The test puts an ordinary file back, so that the next case meets a sound target and can
        // only fail because of the temporary name.
        fs::remove(target);
        WriteFile(target, "original");
    }
    // A link put at the temporary file's name: it would take the target's
    // place.
    {
        CSafeFile file;
        ASSERT_TRUE(file.Open(target.string()));
        ASSERT_TRUE(file.Write("new", 3));
        const fs::path temporary = file.TemporaryPath();
        // The written file is replaced by a link under the same name. Commit has to notice that
        // the name no longer belongs to the file it wrote, and it reports this with a failure
        // value of its own.
        fs::remove(temporary);
        fs::create_symlink(elsewhere, temporary);
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Failure(), SafeFileFailure::kTemporaryReplaced);
    }
    // A sibling's stream is not opened through a link either.
    EXPECT_FALSE(OpenSiblingTempStream(link.wstring()));
    EXPECT_EQ(ReadFile(target), "original");
    EXPECT_EQ(ReadFile(elsewhere), "elsewhere");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"dangling.txt", "doc.txt", "elsewhere", "link.txt"}));
    // A package is not saved through a link either.
    WriteFile(elsewhere, SimplePackage());
    // Opening a package through a link is allowed, as only reading is involved. The refusal
    // belongs to the save, which would turn the link into a regular file or write to the file
    // behind it.
    std::unique_ptr<CParser> parser(CreateParser(link.wstring()));
    ASSERT_TRUE(parser);
    ASSERT_GT(parser->GetDocument(DocRef{0, -1})->NewUnitID(), 0);
    EXPECT_FALSE(SavePackageToFile(parser.get(), link.wstring(), {}));
    // The comparison builds the package a second time, so it relies on MakePackage giving the same
    // bytes for the same parts.
    EXPECT_EQ(ReadFile(elsewhere), SimplePackage());
    EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace XK

namespace XK {
namespace {

// ---- round trip over real packages ------------------------------------------

// The XML tree as text for comparing: local names, attributes sorted, text
// trimmed. What the writers are free to change is left out:
//  - the order of differently named siblings (the writers use the schema
//    order; producers often do not); siblings of one name keep their order,
//    so pages, templates and custom data still compare in order;
//  - values written out that equal the default: a TemplatePage ZOrder
//    "Background", a PageArea box equal to the PhysicalBox;
//  - the entry file's Version, which a rebuilt OFD.xml always gives as
//    "1.1".
std::string TrimmedText(XmlNodePtr node) {
    std::string text = WideToUtf8(XmlGetText(node));
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of white space only counts as empty. Without this return, substr would be called with
    // npos as its start and throw.
    if (first == std::string::npos) return {};
    // For "  0 0 210 297" plus a line break, the first kept character is at 2 and the last at 12,
    // so 12 - 2 + 1 = 11 characters remain.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void Canonical(XmlNodePtr node, bool isRoot, std::string& out) {
    const std::string local = XmlGetNodeName(node);
    out += "<" + local;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string name;
    std::wstring value;
    // XmlNextAttribute fills name and value and moves on to the next attribute within the
    // condition. The continue statements below therefore skip an attribute without stalling the
    // loop.
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        if (local == "TemplatePage" && name == "ZOrder" && value == L"Background") continue;
        if (isRoot && local == "OFD" && name == "Version") continue;
        attributes.emplace_back(name, WideToUtf8(value));
    }
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [key, text] : attributes) out += " " + key + "=\"" + text + "\"";
    out += ">";

    std::vector<XmlNodePtr> children;
    for (int i = 0; i < XmlGetChildCount(node); ++i) {
        XmlNodePtr child = XmlGetChildAt(node, i);
        // Comments and the white space between elements are dropped, so a change of indentation
        // does not count as a difference.
        if (XmlGetNodeType(child) == kXmlElementNode) children.push_back(child);
    }
    const std::string physical = TrimmedText(XmlFindFirstChild(node, "PhysicalBox"));
    if (local == "PageArea") {
        // With a PhysicalBox of "0 0 210 297", a sibling box with the same text goes, and one with
        // "10 10 190 277" stays. PhysicalBox itself is kept, or two pages of different size could
        // look alike, and Rotate is kept because it is not a box.
        std::erase_if(children, [&](XmlNodePtr child) {
            return XmlGetNodeName(child) != "PhysicalBox" && XmlGetNodeName(child) != "Rotate" &&
                   TrimmedText(child) == physical;
        });
    }
    // The sort must be stable: siblings of one name compare equal, and their original order, which
    // is the page order for pages, has to survive.
    std::stable_sort(children.begin(), children.end(), [](XmlNodePtr a, XmlNodePtr b) {
        return XmlGetNodeName(a) < XmlGetNodeName(b);
    });
    for (XmlNodePtr child : children) Canonical(child, false, out);
    // Text is taken from elements without child elements only.
    if (children.empty()) out += TrimmedText(node);
    // The end mark keeps nesting visible. Without it an element followed by a sibling would give
    // the same text as one that contains it.
    out += "</>";
}

std::string CanonicalXml(const std::string& bytes) {
    XmlDocumentPtr document(XmlParseMemory(bytes.data(), bytes.size()));
    if (!document) return "<not xml>";
    // Canonical writes element names without their namespace, so the URI is put in front to catch
    // a rewritten part that lost or changed it.
    std::string out = XmlGetRootNamespaceURI(document.get(), "ofd") + "|";
    Canonical(XmlGetRootElement(document.get()), true, out);
    return out;
}

fs::path FindCorpusFile(const std::string& name) {
    std::error_code ec;
    const fs::path root(KR_CORPUS_DIR);
    if (!fs::is_directory(root, ec)) return {};
    // The error_code overloads end the walk quietly when a folder cannot be read. The first match
    // wins and the order of the walk is not fixed, so file names should be unique across the
    // corpus.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() == name) return it->path();
    return {};
}

// Opens the package, marks Document.xml changed (and, with rebuildEntryFile,
// the package, so that OFD.xml is built anew), saves and reopens. Parts that
// were rewritten must give the same XML tree, all others the same bytes.
void RoundTrip(const std::string& fileName, bool rebuildEntryFile) {
    SCOPED_TRACE(fileName + (rebuildEntryFile ? " (OFD.xml rebuilt)" : ""));
    const fs::path path = FindCorpusFile(fileName);
    // GTEST_SKIP returns from this function only, which suffices because the tests below do
    // nothing else. It and the ASSERT macros are also why RoundTrip returns void.
    if (path.empty()) GTEST_SKIP() << fileName << " is not in the corpus";
    const std::string original = ReadFile(path);
    std::unique_ptr<CParser> parser(CreateParser(path.wstring()));
    ASSERT_TRUE(parser);
    CDocument* document = parser->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(document);
    const int pages = document->GetPageCount();
    const int templates = document->GetTemplatePageCount();
    // The flag forces a rewrite without changing any content, so whatever differs afterwards comes
    // from reading or writing the part.
    document->SetDocRootModified(true);
    if (rebuildEntryFile) parser->SetModified(true);

    SaveResult saved = Save(parser.get());
    ASSERT_EQ(saved.start, kCreatorStarted);
    ASSERT_EQ(saved.cont, kCreatorDone);
    ASSERT_EQ(saved.close, kCreatorDone);
    EXPECT_EQ(Sorted(test::EntryNames(saved.bytes)), Sorted(test::EntryNames(original)));

    const std::wstring docRoot = document->GetDocRootPath();
    for (const std::string& name : test::EntryNames(original)) {
        SCOPED_TRACE(name);
        const std::string before = test::ReadEntry(original, name);
        const std::string after = test::ReadEntry(saved.bytes, name);
        // At most two parts may differ in their bytes: the document's root part always, and
        // OFD.xml only when its rebuild was asked for.
        const bool rewritten = name == WideToUtf8(docRoot) || (rebuildEntryFile && name == "OFD.xml");
        if (rewritten) {
            EXPECT_EQ(CanonicalXml(after), CanonicalXml(before));
        } else {
            // Compared inside EXPECT_TRUE, so that a mismatch does not print whole binary parts.
            // The trace above already names the entry.
            EXPECT_TRUE(after == before);
        }
    }

    std::unique_ptr<CParser> reopened = test::OpenPackage(saved.bytes);
    ASSERT_TRUE(reopened);
    CDocument* again = reopened->GetDocument(DocRef{0, -1});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetPageCount(), pages);
    EXPECT_EQ(again->GetTemplatePageCount(), templates);
    // No ID was taken during the round trip, so the highest one must come back unchanged.
    EXPECT_EQ(again->GetMaxUnitID(), document->GetMaxUnitID());
}

class CorpusRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusRoundTrip, DocumentXmlChanged) { RoundTrip(GetParam(), false); }
TEST_P(CorpusRoundTrip, EntryFileRebuilt) { RoundTrip(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(CReadCreator, CorpusRoundTrip,
                         ::testing::Values("999.ofd", "fptpl.ofd", "gen_08_annotations.ofd",
                                           "AddWatermarkAnnot.ofd", "testPathFillOpacity.ofd",
                                           "gen_01_docinfo_full.ofd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so
                             // "gen_08_annotations.ofd" is cut at its first dot and becomes
                             // "gen_08_annotations". The results must also differ from each other,
                             // which matters when a file is added to the list.
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace XK
