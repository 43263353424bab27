// Sealing OFD documents through the test seal provider: the signature the
// signing service builds (its texts, stamps, References and signed value,
// checked on the written package as an independent verifier checks them),
// the variants of AddSeal_OFD, two seals in a row, cross-page seals, and
// every failure keeping the file as it was.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "docview/CQD_OFDProviderInstance.h"
#include "docview/CQD_OFD_Document.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CParameters.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "ofd/seal/Oes.h"
#include "ofd/seal/SealReaders.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"
#include "support/OfdFixture.h"
#include "support/SealProviderFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealPlacementFixture.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignedPackageFixture.h"

namespace {

namespace fs = std::filesystem;
using sealtest::EnvScope;
using sealtest::FileMode;
using sealtest::FolderNames;
using sealtest::ModalScript;
using sealtest::PagesPackage;
using sealtest::ReadBytes;
using sealtest::WriteBytes;
using XK::test::CSealProviderFolder;

// The provider and the seal are looked up by these names, so they must equal what the test
// provider reports; the provider name also comes back as the Company of the signature.
const QString kProvider = QStringLiteral("TestSealCo");
const QString kSealName = QStringLiteral("测试章一");
// Compared with the shown box character for character. This one belongs to a file that cannot be
// locked, the next one to a placement that fails in writing its result.
const char kCannotSeal[] = "无法进行电子签章。请确认文档是否是只读或者其他应用程序正在使用。";
const char kSealFailed[] = "由于文件权限或其他原因，导致签章失败！";

std::string Sm3Base64(const std::string& bytes) {
    // The digest comes straight from OpenSSL and not from the signing service, so both must agree
    // on the bytes hashed. SM3 gives 32 bytes, which are 44 Base64 characters with the padding.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sm3(), nullptr);
    std::string text;
    XK::Base64EncodeToString(static_cast<int>(size), digest, text);
    return text;
}

std::string Narrow(const std::wstring& text) { return XK::WideToUtf8(text); }

std::string Absolute(const std::wstring& path) {
    const std::string name = Narrow(path);
    // "Doc_0/a.xml" becomes "/Doc_0/a.xml", a path that starts with a slash stays as it is, and an
    // empty one becomes "/".
    return !name.empty() && name[0] == '/' ? name : "/" + name;
}

// A part of the package by its path, absolute or not.
std::string Entry(const std::string& package, const std::wstring& path) {
    // ZIP entry names have no leading slash, so "/Doc_0/a.xml" is looked up as "Doc_0/a.xml".
    std::string name = Narrow(path);
    if (!name.empty() && name[0] == '/') name.erase(0, 1);
    return XK::test::ReadEntry(package, name);
}

// The application with the OFD provider and the seal module over the test
// provider (or none), and one OFD document of a private folder as the
// active document.
struct SealRig {
    // The environment is set in the initializer list, so it is in place before the body creates
    // the seal module. The options reach the test provider through KR_TEST_OES.
    explicit SealRig(const std::string& options = {}, bool provider = true)
        : home("OES_HOME", Home(provider)), v2("OESV2_HOME", std::nullopt), env("KR_TEST_OES", options) {
        EXPECT_TRUE(dir.isValid());
        ofd = new CQD_OFDProviderInstance(&app);
        app.RegisterInstance(ofd);
        module = new CQD_Seal_Instance(&app);
        app.RegisterInstance(module);
        app.mainWindow = &window;
        app.mainFrame = &mainFrame;
    }
    ~SealRig() {
        // The application lets go of the document before it is freed. The folder gets its write
        // permission back last, since a test may have left it read-only and dir could then not
        // delete its contents.
        app.activeDocument = nullptr;
        document.reset();
        ::chmod(Folder().c_str(), 0700);
    }
    std::string Home(bool provider) {
        // No provider was added under "none", so the module finds nothing to load there.
        if (!provider) return scratch.Path("none");
        EXPECT_TRUE(scratch.Add("p"));
        return scratch.Path("p");
    }
    // A subfolder, so that a test can take its write permission away and list its names without
    // touching the temporary folder itself.
    fs::path Folder() const { return fs::path(dir.path().toStdString()) / "docs"; }
    fs::path File() const { return Folder() / "doc.ofd"; }
    // The bytes as Folder()/doc.ofd, opened as the active document.
    CQD_OFD_Document* Open(const std::string& bytes, mode_t mode = 0644) {
        fs::create_directories(Folder());
        WriteBytes(File(), bytes);
        ::chmod(File().c_str(), mode);
        // Kept for the byte-for-byte comparison after a failed or memory-only signing.
        original = bytes;
        return Reopen();
    }
    CQD_OFD_Document* Reopen() {
        // The assignment below destroys the previous document, so the application must not point
        // at it meanwhile. Whatever the file holds now is read, so a test may also write File()
        // itself and call this without Open.
        app.activeDocument = nullptr;
        document = std::make_unique<CQD_OFD_Document>(&app);
        document->SetMessageSink([](const QString&) {});
        EXPECT_TRUE(document->Open(QString::fromStdString(File().string())));
        app.activeDocument = document.get();
        return document.get();
    }
    CSeal_Sign* Sign() {
        // The signing service belongs to the module and is the same object at each call. The
        // provider has to be set before a seal can be selected from it by name.
        CSeal_Sign* sign = module->GetSealSign();
        sign->SetProvider(kProvider, QString());
        EXPECT_TRUE(sign->SelectSeal(kSealName));
        return sign;
    }
    // Fetched anew at each call, since a successful placement makes the document read its file
    // again. It is null for a document without a signature list, which SignCount turns into 0.
    XK::CSigns* Signs() { return document->GetSdkDocument()->GetSignatures(); }
    int SignCount() {
        XK::CSigns* signs = Signs();
        return signs ? signs->GetSignCount() : 0;
    }
    // Every signature of the document verified through the verification
    // service.
    std::vector<int> VerifyAll() {
        std::vector<int> results;
        // The results stand in the order of the list, with 0 for a signature that verifies. A
        // document without signatures gives an empty vector, so the tests compare whole vectors
        // and not just the absence of errors.
        for (int i = 0; i < SignCount(); ++i) {
            QString id, message;
            results.push_back(
                module->GetSealVerify()->VerifyOfdSignature(Signs()->GetSign(i), id, message, false, nullptr));
        }
        return results;
    }

    // The order of the members matters: scratch must exist before home, whose initial value comes
    // from it. Destruction runs the other way, so the application goes while the environment and
    // both folders are still there.
    QTemporaryDir dir;
    CSealProviderFolder scratch;
    EnvScope home, v2, env;
    apptest::FakeApp app;
    apptest::FakeMainFrame mainFrame;
    QWidget window;
    CQD_OFDProviderInstance* ofd = nullptr;
    CQD_Seal_Instance* module = nullptr;
    std::unique_ptr<CQD_OFD_Document> document;
    std::string original;
};

// What an independent verifier checks of the written package's signature n:
// absolute FileRefs, the seal file among them, Base64 SM3 check values, a
// DER SES_Signature whose data hash is SM3(Signature.xml) and whose property
// is the Signature.xml path, with octet-aligned BIT STRINGs and a DER SM2
// value.
void ExpectVerifiablePackage(const std::string& package, int n) {
    // Parsed from the bytes alone, so nothing the signing left in the open document can hide a
    // mistake in the file. A failed ASSERT ends this function, while the calling test goes on.
    std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(package);
    ASSERT_TRUE(parser);
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    ASSERT_TRUE(document && document->GetSignatures());
    XK::CSign* sign = document->GetSignatures()->GetSign(n);
    ASSERT_TRUE(sign);
    // The object identifier of SM3, the digest the check values below are recomputed with.
    EXPECT_EQ(Narrow(sign->GetCheckMethod()), "1.2.156.10197.1.401");
    bool sealListed = false;
    ASSERT_GT(sign->GetReferenceCount(), 1);
    for (int i = 0; i < sign->GetReferenceCount(); ++i) {
        const std::string ref = Narrow(sign->GetReference(i)->GetFileRef());
        SCOPED_TRACE(ref);
        // rfind with position 0 can match only at the start: "/Doc_0/a.xml" gives 0 and
        // "Doc_0/a.xml" gives npos.
        ASSERT_EQ(ref.rfind('/', 0), 0u);
        // The texts are compared as stored, so the seal location has to be written in the same
        // absolute form as its FileRef.
        sealListed = sealListed || ref == Narrow(sign->GetSealLoc());
        EXPECT_EQ(Narrow(sign->GetReference(i)->GetCheckValue()), Sm3Base64(Entry(package, sign->GetReference(i)->GetFileRef())));
    }
    // A signature of type "Sign" has no seal file, so there is nothing to look for in its
    // References.
    if (sign->GetType() == L"Seal") { EXPECT_TRUE(sealListed) << Narrow(sign->GetSealLoc()); }
    const std::string signatureXml = Entry(package, sign->GetResolvedFileLoc());
    const std::string value = Entry(package, sign->GetResolvedSignedValueLoc());
    ASSERT_FALSE(signatureXml.empty());
    ASSERT_FALSE(value.empty());
    // What the parser loaded must equal the raw entry. EXPECT_TRUE on the comparison keeps binary
    // data out of the failure message.
    EXPECT_TRUE(value == std::string(sign->PeekSignedValue().begin(), sign->PeekSignedValue().end()));
    XK::OesSignatureRecord record;
    ASSERT_EQ(XK::ReadSignatureV4(reinterpret_cast<const uint8_t*>(value.data()), static_cast<int>(value.size()),
                                  record),
              0);
    const std::string hash(record.dataHash.content.begin(), record.dataHash.content.end());
    unsigned char digest[32];
    unsigned int size = 0;
    // Hashed over the entry as it lies in the package: had Signature.xml been serialized again
    // after the signing, even with the same meaning, the hashes would differ.
    EVP_Digest(signatureXml.data(), signatureXml.size(), digest, &size, EVP_sm3(), nullptr);
    EXPECT_EQ(hash, std::string(reinterpret_cast<char*>(digest), size));
    EXPECT_EQ(std::string(record.propertyInfo.content.begin(), record.propertyInfo.content.end()),
              Absolute(sign->GetResolvedFileLoc()));
    // These two make the reads below valid: the byte before the content needs an offset of at
    // least 1, and the DER header needs two bytes.
    ASSERT_GT(record.signature.offset, 0);
    ASSERT_GT(record.signature.content.size(), 2u);
    // The first octet of a BIT STRING counts the unused bits at its end and stands right before
    // the content. It is 0 when the value consists of whole octets.
    EXPECT_EQ(value[static_cast<size_t>(record.signature.offset - 1)], 0) << "unused bits of the signature";
    // The SM2 value is one DER SEQUENCE filling the BIT STRING.
    EXPECT_EQ(record.signature.content[0], 0x30);
    // In the short form the second byte is the length of the body, and tag and length add two.
    // With two INTEGERs of 33 bytes the body is 2 * 35 = 70 and the whole value 72.
    EXPECT_EQ(static_cast<size_t>(record.signature.content[1]) + 2, record.signature.content.size());
    // The record is released only now, because the checks above read its content.
    XK::FreeSignatureRecord(record);
}

TEST(SealOfdDocument, OneSealOnAGeneratedPackageShowsAndVerifiesAfterReload) {
    SealRig rig;
    ModalScript script;
    rig.Open(PagesPackage(1), 0640);
    CSeal_Sign* sign = rig.Sign();
    // The picture bytes inside the chosen seal, which the signed value
    // carries.
    const std::vector<uint8_t> sealData = sign->GetCurrentSeal()->sealData;
    // Read from the test's own copy of the seal bytes, so the comparison further down does not
    // depend on what the current seal is after the signing.
    const std::unique_ptr<XK::CDerNode> sealTree = XK::ParseDer(sealData.data(), sealData.size());
    ASSERT_TRUE(sealTree);
    const XK::SealPicture sealPicture = XK::ReadSealPicture(sealTree.get());
    ASSERT_GT(sealPicture.length, 0u);
    // The rectangle is given as x, y, width and height, and must come back unchanged as the
    // Boundary of the stamp.
    ASSERT_TRUE(sign->SealOfdDocument(0, XK::CFX_RectF{50, 60, 40, 40}, false));
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(FolderNames(rig.Folder()), std::vector<std::string>{"doc.ofd"});
    EXPECT_EQ(FileMode(rig.File()), 0640u);
    EXPECT_FALSE(rig.document->IsModified());

    const std::string written = ReadBytes(rig.File());
    ExpectVerifiablePackage(written, 0);
    // The document as read again: the signature, its texts and stamp.
    ASSERT_EQ(rig.SignCount(), 1);
    XK::CSign* signature = rig.Signs()->GetSign(0);
    EXPECT_EQ(Narrow(signature->GetType()), "Seal");
    // The test provider supplies a fixed signing time, so the text can be compared exactly.
    EXPECT_EQ(Narrow(signature->GetSignatureDateTime()), "20250101120000Z");
    EXPECT_EQ(Narrow(signature->GetSignatureMethod()), "1.2.156.10197.1.501");
    EXPECT_EQ(Narrow(signature->GetCompany()), "TestSealCo");
    EXPECT_EQ(Narrow(signature->GetProviderName()), "TestOES");
    EXPECT_EQ(Narrow(signature->GetVersion()), "1.0");
    ASSERT_EQ(signature->GetStampAnnotCount(), 1);
    const XK::CStamp* stamp = signature->GetStampAnnot(0);
    // The stamp names its page by ID, not by the index 0 passed to the placement.
    EXPECT_EQ(stamp->GetPageRef(), rig.document->GetSdkDocument()->GetPage(0)->GetID());
    EXPECT_FLOAT_EQ(stamp->GetBoundary().x, 50);
    EXPECT_FLOAT_EQ(stamp->GetBoundary().y, 60);
    EXPECT_FLOAT_EQ(stamp->GetBoundary().width, 40);
    XK::CStreamRef picture;
    // The picture is taken from the signature after the reload, so equal bytes show that the seal
    // came through the signing and the file unchanged.
    ASSERT_TRUE(rig.module->GetSealImage(picture, signature));
    std::string pictureBytes;
    ASSERT_TRUE(picture && XK::ReadWholeStream(picture.Get(), pictureBytes));
    EXPECT_TRUE(pictureBytes == std::string(reinterpret_cast<const char*>(sealPicture.data), sealPicture.length))
        << pictureBytes.size() << " bytes against " << sealPicture.length;
    EXPECT_EQ(rig.VerifyAll(), std::vector<int>{0});

    // A fresh reader of the file, with and without the provider.
    for (const bool provider : {true, false}) {
        // The inner rig puts its own provider folder into the environment for one pass. Without a
        // provider the signature must still verify, so the result may not depend on one being
        // installed.
        SealRig other({}, provider);
        fs::create_directories(other.Folder());
        WriteBytes(other.File(), written);
        other.Reopen();
        EXPECT_EQ(other.VerifyAll(), std::vector<int>{0}) << provider;
    }
}

TEST(SealOfdDocument, ACorpusFileTakesTheSealAndVerifies) {
    const auto corpus = sealtest::ReadCorpus("ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd");
    if (!corpus) GTEST_SKIP() << "no corpus";
    SealRig rig;
    ModalScript script;
    rig.Open(*corpus);
    // The corpus file may already carry signatures, so the new one is found at index before and
    // not at 0.
    const int before = rig.SignCount();
    ASSERT_TRUE(rig.Sign()->SealOfdDocument(0, XK::CFX_RectF{20, 20, 40, 40}, false));
    EXPECT_TRUE(script.boxes.empty());
    ASSERT_EQ(rig.SignCount(), before + 1);
    ExpectVerifiablePackage(ReadBytes(rig.File()), before);
    // Only the last result counts here: what the file's earlier signatures give is not the subject
    // of this test.
    EXPECT_EQ(rig.VerifyAll().back(), 0);
}

TEST(SealOfdDocument, TwoSealsInARowAreBothListedAndVerify) {
    SealRig rig;
    ModalScript script;
    rig.Open(PagesPackage(2));
    CSeal_Sign* sign = rig.Sign();
    ASSERT_TRUE(sign->SealOfdDocument(0, XK::CFX_RectF{20, 20, 40, 40}, false));
    // Verifying right after sealing is not refused as a modified document.
    EXPECT_FALSE(rig.document->IsModified());
    EXPECT_EQ(rig.VerifyAll(), std::vector<int>{0});
    // The seal is chosen again before the second placement, on the same signing service.
    ASSERT_TRUE(sign->SelectSeal(kSealName));
    ASSERT_TRUE(sign->SealOfdDocument(1, XK::CFX_RectF{100, 200, 40, 40}, false));
    EXPECT_TRUE(script.boxes.empty());
    // The first 0 is the important one: the second signing rewrote the package without changing a
    // part that the first signature covers.
    EXPECT_EQ(rig.VerifyAll(), (std::vector<int>{0, 0}));
    const std::string written = ReadBytes(rig.File());
    ExpectVerifiablePackage(written, 0);
    ExpectVerifiablePackage(written, 1);
    // The list itself is not referenced, so the second signing left the
    // first one whole.
    std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(written);
    XK::CSign* second = parser->GetDocument(XK::DocRef{0, -1})->GetSignatures()->GetSign(1);
    // A later seal adds its entry to Signatures.xml. Were that file among the References, its
    // check value would no longer fit and this signature would break.
    for (int i = 0; i < second->GetReferenceCount(); ++i)
        EXPECT_NE(Narrow(second->GetReference(i)->GetFileRef()), "/Doc_0/Signs/Signatures.xml");
}

// AddSeal_OFD's arguments: the signature type, annotation protection,
// cross-page stamps for page -1 with an empty rectangle, output in memory.
TEST(SealOfdDocument, AddSealVariants) {
    // Each row calls AddSeal_OFD directly, without the placement around it, so the arguments can
    // be varied and the signed document examined.
    struct Row {
        const char* name;
        std::string package;
        int pageIndex;
        XK::CFX_RectF rect;
        QString type;
        int protection;
        bool memory;
        // Checks of the document after a successful signing.
        std::function<void(XK::CDocument*, XK::CSign*, uint32_t maxUnitBefore)> check;
    };
    // This package already has a signature list, unlike those of PagesPackage, and the last
    // protection row depends on that difference.
    const std::string signedPackage = sealtest::SignedPackage(sealtest::SignedPackageSpec{});
    const std::vector<Row> rows = {
        {"a Sign has no seal file and no stamp", PagesPackage(1), 0, {10, 10, 40, 40}, "Sign", 0, false,
         [](XK::CDocument*, XK::CSign* sign, uint32_t) {
             EXPECT_EQ(Narrow(sign->GetType()), "Sign");
             EXPECT_EQ(sign->GetStampAnnotCount(), 0);
             EXPECT_FALSE(sign->GetSealFile());
             EXPECT_FALSE(sign->PeekSignedValue().empty());
         }},
        {"protection 2: the parameter, MaxUnitID alone", PagesPackage(1), 0, {10, 10, 40, 40}, "Seal", 2, false,
         [](XK::CDocument* document, XK::CSign* sign, uint32_t before) {
             EXPECT_TRUE(sign->HasParameter(L"Protect_Annot", L"None"));
             EXPECT_EQ(document->GetMaxUnitID(), before);
         }},
        {"protection 1: MaxUnitID raised by 100000", PagesPackage(1), 0, {10, 10, 40, 40}, "Seal", 1, false,
         [](XK::CDocument* document, XK::CSign* sign, uint32_t before) {
             EXPECT_TRUE(sign->HasParameter(L"Protect_Annot", L"None"));
             // For example, a document whose MaxUnitID was 12 has 100012 after the signing.
             EXPECT_EQ(document->GetMaxUnitID(), before + 100000);
         }},
        {"protection 1 on a stored signature list: MaxUnitID alone", signedPackage, 0, {10, 10, 40, 40}, "Seal", 1,
         false,
         [](XK::CDocument* document, XK::CSign* sign, uint32_t before) {
             EXPECT_TRUE(sign->HasParameter(L"Protect_Annot", L"None"));
             // MaxUnitID is part of the document's own XML, which an earlier signature may cover,
             // so raising it here could break that signature.
             EXPECT_EQ(document->GetMaxUnitID(), before);
         }},
        {"page -1 with an empty rectangle: cross-page stamps", PagesPackage(3), -1, {}, "Seal", 0, false,
         [](XK::CDocument* document, XK::CSign* sign, uint32_t) {
             // Three pages must give three stamps, with stamp i on page i. The count is asserted
             // first because the loop would otherwise ask for stamps that do not exist.
             ASSERT_EQ(sign->GetStampAnnotCount(), 3);
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(sign->GetStampAnnot(i)->GetPageRef(), document->GetPage(i)->GetID());
         }},
        {"output in memory", PagesPackage(1), 0, {10, 10, 40, 40}, "Seal", 0, true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SealRig rig;
        ModalScript script;
        rig.Open(row.package);
        CSeal_Sign* sign = rig.Sign();
        XK::CDocument* document = rig.document->GetSdkDocument();
        // Both values are read before the call, since AddSeal_OFD changes the open document
        // itself; for the same reason the document pointer serves again for the checks.
        const uint32_t maxUnit = document->GetMaxUnitID();
        const int before = rig.SignCount();
        const std::shared_ptr<SealInfo> seal = sign->GetCurrentSeal();
        XK::CStreamRef sealFile = XK::CreateMemoryStreamCopy(seal->sealData.data(), seal->sealData.size());
        XK::CStreamRef memory;
        // A new name next to doc.ofd, so the opened file is not the target. With output in memory
        // the path is empty and the stream slot is passed instead.
        const QString out = row.memory ? QString() : QString::fromStdString((rig.Folder() / "out.ofd").string());
        ASSERT_EQ(sign->AddSeal_OFD(sealFile, seal, row.pageIndex, row.rect, out, false, row.type, false,
                                    row.memory ? &memory : nullptr, row.protection),
                  0);
        ASSERT_EQ(rig.SignCount(), before + 1);
        // Signatures are appended: with before of them present, the new one has index before.
        XK::CSign* made = rig.Signs()->GetSign(before);
        if (row.check) row.check(document, made, maxUnit);
        const std::string written = row.memory ? XK::test::StreamBytes(memory.Get()) : ReadBytes(out.toStdString());
        ExpectVerifiablePackage(written, before);
        if (row.memory) {
            // The package is read from the stream the slot got.
            ASSERT_TRUE(memory);
            // The same stream object, not merely equal bytes: the document has moved over to the
            // result in memory, while doc.ofd stays as it was.
            EXPECT_EQ(document->GetParser()->GetArchive()->GetSourceStream(), memory.Get());
            EXPECT_EQ(ReadBytes(rig.File()), rig.original);
        }
        EXPECT_TRUE(script.boxes.empty());
    }
}

// Reports failure as rename() does, without touching either file.
int FailingRename(const char*, const char*) { return -1; }

// A child process holding an fcntl write lock on the file until it goes.
class LockingChild {
public:
    // The lock needs another process, because fcntl locks belong to a process and do not conflict
    // with requests of their own holder. The pipe makes the constructor wait until the child has
    // tried to lock, so a test cannot run ahead of it.
    explicit LockingChild(const fs::path& file) {
        int ready[2];
        // Without a pipe no child is started, and Locked() stays false.
        if (::pipe(ready) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            // The descriptor stays open on purpose: closing it would release the lock.
            const int fd = ::open(file.c_str(), O_RDWR);
            // The zeroed start and length, counted from SEEK_SET, cover the whole file however
            // long it is.
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // F_SETLK does not wait: a lock held elsewhere gives '0' at once.
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            // The child must not return, or it would go on running the tests as a second copy of
            // this process. It sleeps until the destructor kills it.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = '0';
        // The parent has closed its writing end, so if the fork failed or the child died before
        // answering, read meets the end of the pipe and returns 0 instead of blocking.
        m_locked = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LockingChild() {
        // Needed for a failed fork as well: kill with -1 would signal every process this user may
        // signal.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

// Every failure: the file equals its copy byte for byte, no temporary file
// is left, the document's signatures and modified flag are as before.
TEST(SealOfdDocument, EveryFailureKeepsTheFileAsItWas) {
    struct Row {
        const char* name;
        std::string options;
        // What the signing service answers (AddSeal_OFD); 1 for any
        // nonzero code, unset when the whole placement runs instead.
        std::optional<int> result;
        // The message shown, if any.
        QString message;
        // Set before and undone after the placement.
        std::function<std::function<void()>(SealRig&)> arrange;
        // No provider call at all, or at least no OES_Sign.
        bool noProviderCall = false;
        // Weaker than noProviderCall: the provider may have been asked for its methods or digests,
        // but not for a signature.
        bool noSignCall = false;
    };
    // An option such as "Digest=9" makes that provider call answer with the given code. Rows with
    // a result go straight to AddSeal_OFD and check its code; the others run the whole placement,
    // which only answers false and shows a message.
    const std::vector<Row> rows = {
        {"no signing time", "GetSignDateTime=1", -1, {}, nullptr, false, true},
        {"no signature method", "GetSignMethod=1", -1, {}, nullptr, false, true},
        {"no digest method", "GetDigestMethod=1", -1, {}, nullptr, false, true},
        {"GetProviderInfo=1", "GetProviderInfo=1", 1, {}, nullptr, false, true},
        {"the user cancels the signing", "Sign=16", 1, QStringLiteral("用户进行了取消或其它操作"), nullptr},
        {"a digest fails", "Digest=9", 1, {}, nullptr, false, true},
        {"a read-only folder", "", std::nullopt, QString::fromUtf8(kSealFailed),
         [](SealRig& rig) {
             ::chmod(rig.Folder().c_str(), 0500);
             // Runs while the rig of the row still exists, so capturing it by reference is valid.
             // Mode 0500 allows reading the folder but not creating the new file in it.
             return std::function<void()>([&rig] { ::chmod(rig.Folder().c_str(), 0700); });
         },
         true},
        {"the file locked by another process", "", std::nullopt, QString::fromUtf8(kCannotSeal),
         [](SealRig& rig) {
             // A shared_ptr because std::function needs a callable that can be copied. Resetting
             // it ends the child and with it the lock.
             auto child = std::make_shared<LockingChild>(rig.File());
             EXPECT_TRUE(child->Locked());
             return std::function<void()>([child]() mutable { child.reset(); });
         },
         true},
        {"the rename fails", "", std::nullopt, QString::fromUtf8(kSealFailed),
         [](SealRig&) {
             // The rename comes after the signing, so this row does not forbid provider calls as
             // the two before it do.
             XK::SetRenameFunctionForTesting(&FailingRename);
             return std::function<void()>([] { XK::SetRenameFunctionForTesting(nullptr); });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder apart from the document's, so the log does not appear in the listing that looks
        // for leftover files.
        CSealProviderFolder logs;
        const std::string log = logs.Path("calls.log");
        SealRig rig;
        ModalScript script;
        rig.Open(PagesPackage(1), 0640);
        CSeal_Sign* sign = rig.Sign();
        // The provider reads its options at every call: the faults start
        // with the signing, after the provider was loaded and the seal chosen.
        EnvScope faults("KR_TEST_OES", "log=" + log + (row.options.empty() ? "" : "," + row.options));
        const int before = rig.SignCount();
        // Arranged only after the document is open and the seal chosen, so the obstacle meets the
        // placement and not its preparation. Rows without arrange leave undo empty.
        std::function<void()> undo = row.arrange ? row.arrange(rig) : nullptr;
        if (row.result) {
            const std::shared_ptr<SealInfo> seal = sign->GetCurrentSeal();
            // The test creates the temporary file here, but AddSeal_OFD has to remove it when it
            // fails, which the folder listing below checks.
            const QString temp = QString::fromStdWString(XK::OpenSiblingTempFile(rig.File().wstring()));
            ASSERT_FALSE(temp.isEmpty());
            const int result =
                sign->AddSeal_OFD(XK::CreateMemoryStreamCopy(seal->sealData.data(), seal->sealData.size()), seal, 0,
                                  XK::CFX_RectF{10, 10, 40, 40}, temp, false, QStringLiteral("Seal"), false, nullptr, 0);
            if (*row.result == 1)
                EXPECT_NE(result, 0);
            else
                EXPECT_EQ(result, *row.result);
        } else {
            EXPECT_FALSE(sign->SealOfdDocument(0, XK::CFX_RectF{10, 10, 40, 40}, false));
        }
        // The obstacle is removed before the checks, because the file, its folder and the document
        // must be usable for them.
        if (undo) undo();
        EXPECT_EQ(ReadBytes(rig.File()), rig.original);
        EXPECT_EQ(FileMode(rig.File()), 0640u);
        EXPECT_EQ(FolderNames(rig.Folder()), std::vector<std::string>{"doc.ofd"});
        // The signature begun in the open document must be withdrawn too. Otherwise it would list
        // one that the file does not have.
        EXPECT_EQ(rig.SignCount(), before);
        EXPECT_FALSE(rig.document->IsModified());
        if (row.message.isEmpty()) {
            EXPECT_TRUE(script.boxes.empty());
        } else {
            ASSERT_EQ(script.boxes.size(), 1u);
            EXPECT_EQ(script.boxes[0].text, row.message);
        }
        const std::vector<std::string> calls = sealtest::ReadLines(log);
        // The streamed text is evaluated only when the expectation fails, so front() is reached
        // only with at least one call in the list.
        if (row.noProviderCall) { EXPECT_TRUE(calls.empty()) << calls.front(); }
        if (row.noSignCall) {
            // Compares the start of the line only, so whatever the log writes after the function
            // name does not matter.
            for (const std::string& call : calls) EXPECT_NE(call.rfind("OES_Sign", 0), 0u) << call;
        }
        // The document still reads its unchanged file and can be sealed.
        XK::CPage* page = rig.document->GetSdkDocument()->GetPage(0);
        EXPECT_TRUE(page && page->LoadContent());
    }
}

}  // namespace
