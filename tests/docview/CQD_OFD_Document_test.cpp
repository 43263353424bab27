/*
 * Opens, saves and copies OFD documents through real package files, built in memory and written
 * into a temporary folder. DocumentTest supplies the folder, a fake application and the list of
 * messages shown; ControlTest adds a provider whose window factory keeps each opened document in a
 * DocumentFrame. ScriptedPrompts plays the user and counts its questions, which shows whether a
 * remembered answer was used. Those answers are shared by all documents, so the fixtures forget
 * them around each test. Many tests mark a change through the unit IDs: a package starts with a
 * maximum of 100, NewUnitID gives 101, and a file that reads back 101 holds the change.
 */
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "docview/CQD_OFD_FileTypeControl.h"
#include "docview/IQD_OFD_DocEventHandler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/CQD_OFD_ExportMgr.h"
#include "app/IQD_EncryptMgr.h"
#include "app/OfdPageTextSource.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CEnvCreator.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/EnvelopeCipher.h"
#include "ofd/package/CEncrypter.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"
#include "support/EncryptProviderFixture.h"
#include "support/OfdFixture.h"
#include "support/PfxFixture.h"
#include "support/ProtectionFixtures.h"
#include "tests/app/AppFakes.h"

namespace {

namespace fs = std::filesystem;
using XK::test::PartText;

const QString kPassword = QStringLiteral("open sesame");

// Where folder modes do not hold (a run as root, as in CI), a save into a
// locked folder is made to fail instead as on a full disk (the write-limit
// seam of the safe writer): what the user sees and keeps must be the same.
void FailWritesWhereModesDoNotHold(const QString& folder) {
    // A limit of 0 makes the writer fail at once. The limit is shared by the whole process, so
    // each caller sets it back to -1 after the save; otherwise later saves would fail as well.
    if (QFileInfo(folder).isWritable()) XK::SetFileWriteLimitForTesting(0);
}

// Prompts that answer from a script and count what they are asked.
class ScriptedPrompts : public IQD_EncryptMgr {
public:
    // A package's prompts check the answer with the provider, as the
    // dialogs do; an empty answer is a cancel.
    bool PromptCertificate(XK::CEncrypter* encrypter) override {
        // Counted before the answer is looked at, so a cancelled question counts too. With no file
        // set, the provider is not asked at all.
        ++packagePrompts;
        return !certificateFile.isEmpty() &&
               encrypter->OpenWithCertificate(certificateFile.toStdWString(), certificatePassword.toStdWString());
    }
    bool PromptPassword() override { return false; }
    bool PromptPassword(XK::CEncrypter* encrypter) override {
        ++packagePrompts;
        return !packagePassword.isEmpty() && encrypter->OpenWithPassword(packagePassword.toStdWString());
    }
    bool PromptOwnerPassword(XK::CEncrypter*, QString&) override { return false; }
    void GetCertificate(QString& file, QString& password) override {
        file = certificateFile;
        password = certificatePassword;
    }
    void GetPassword(QString& password) override { password = packagePassword; }
    // The answer is returned unchecked, unlike the package prompts above. A wrong envelope
    // password is thus noticed only when the document tries to open the envelope with it.
    QString PromptEnvelopePassword(XK::IFileStream*) override {
        ++envelopePrompts;
        return envelopePassword;
    }
    QString PromptEnvelopePassword(const QString&) override {
        ++envelopePrompts;
        return envelopePassword;
    }
    void PromptEnvelopeCertificate(XK::IFileStream*, QString& file, QString& password) override {
        // Passes on to the path overload, which does the counting, so a question asked by stream
        // is counted once.
        PromptEnvelopeCertificate(QString(), file, password);
    }
    void PromptEnvelopeCertificate(const QString&, QString& file, QString& password) override {
        ++envelopePrompts;
        // Left empty, the file name means that the user cancelled; there is no separate return
        // value for it.
        file = certificateFile;
        password = certificatePassword;
    }

    QString envelopePassword;
    // Shared by the password and the certificate questions about envelopes, whether they come by
    // path or by stream.
    int envelopePrompts = 0;
    QString packagePassword;
    QString certificateFile;
    QString certificatePassword;
    // Shared by the password and the certificate questions about protected packages.
    int packagePrompts = 0;
};

std::string PageAreaXml(const std::string& box) {
    return "<ofd:PageArea><ofd:PhysicalBox>" + box + "</ofd:PhysicalBox></ofd:PageArea>";
}

// A one-document package of pages whose boxes are given, with further
// Document.xml children rest.
std::string Package(const std::vector<std::string>& boxes, const std::string& rest = {},
                    const std::vector<PartText>& extraParts = {}) {
    std::vector<PartText> parts = extraParts;
    std::string pages;
    // Folder numbers start at 0 and IDs at 1: the third box becomes the page with ID 3 in
    // Pages/Page_2. The IDs have to stay within the MaxUnitID of 100 written below, which is also
    // why the first new ID in a test is 101.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const std::string n = std::to_string(i);
        pages += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + n + "/Content.xml\"/>";
        parts.push_back({"Doc_0/Pages/Page_" + n + "/Content.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Area><ofd:PhysicalBox>" +
                             boxes[i] + "</ofd:PhysicalBox></ofd:Area><ofd:Content/></ofd:Page>"});
    }
    // The document-wide area is fixed at 210 by 297, so a page with another box shows whether its
    // own area is the one that is used.
    parts.insert(parts.begin(),
                 {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                  {"Doc_0/Document.xml",
                   XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID>" + PageAreaXml("0 0 210 297"), pages,
                                         rest)}});
    return XK::test::MakePackage(parts);
}

std::string PasswordEnvelope(const std::string& inner, const QString& passwordText = kPassword) {
    const std::string envelope = XK::test::PasswordEnvelopeOf(inner, passwordText.toStdString());
    // An EXPECT, because the fatal ASSERT forms of GoogleTest can only be used in functions that
    // return void.
    EXPECT_FALSE(envelope.empty());
    return envelope;
}

bool WaitForScan(CQD_OFD_Document& document) {
    // Waits at most 2000 times 5 ms, about ten seconds. The flag is read once more after the loop,
    // so a scan that ends during the last sleep still counts as done.
    for (int i = 0; i < 2000 && !document.IsPageAreaScanDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return document.IsPageAreaScanDone();
}

struct DocumentTest : ::testing::Test {
    // An answer remembered by an earlier test would open an envelope without a question and upset
    // the prompt counts, so each test starts from none.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        CQD_OFD_Document::ForgetRememberedAnswers();
    }
    void TearDown() override { CQD_OFD_Document::ForgetRememberedAnswers(); }

    // Opening for writing only truncates an existing file, and several tests count on this to
    // replace a package under the same name. The file is closed when the function returns, so the
    // caller can open the path at once.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    std::unique_ptr<CQD_OFD_Document> NewDocument() {
        auto document = std::make_unique<CQD_OFD_Document>(&app);
        // All documents of a test add to the same list through the fixture, so a test clears the
        // list before a step whose messages it checks, and no document may outlive the fixture.
        document->SetMessageSink([this](const QString& text) { messages.append(text); });
        return document;
    }

    QTemporaryDir dir;
    apptest::FakeApp app;
    QStringList messages;
};

TEST_F(DocumentTest, APlainPackageOpensWithItsPagesAndTheScanGivesTheirAreas) {
    const QString path = Write("a.ofd", Package({"0 0 210 297", "0 0 210 140", "10 20 100 50"}));
    auto document = NewDocument();
    // The document has not been opened yet; the answer must be null and not a failure.
    EXPECT_EQ(document->GetPageArea(0), nullptr);  // nothing before the scan
    ASSERT_TRUE(document->Open(path));
    EXPECT_EQ(document->GetPageCount(), 3);
    EXPECT_EQ(document->GetSourceFileName(), path);
    EXPECT_FALSE(document->IsUntitled());
    EXPECT_EQ(document->GetDocType(), 2);
    EXPECT_EQ(document->GetPermissions(), kPermissionAll);  // no Permissions part
    EXPECT_EQ(document->GetPrintCopies(), -1);
    EXPECT_FALSE(document->IsOfdA());
    ASSERT_TRUE(WaitForScan(*document));
    ASSERT_EQ(document->GetPageAreaRecordCount(), 3);
    const OFDPageArea* second = document->GetPageArea(1);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->width, 210);
    EXPECT_FLOAT_EQ(second->height, 140);
    // The box "10 20 100 50" is read as x, y, width and height, so x is 10 and the height is 50.
    const OFDPageArea* third = document->GetPageArea(2);
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->x, 10);
    EXPECT_FLOAT_EQ(third->height, 50);
    // Three pages have the indexes 0 to 2; the first one past the end gives null.
    EXPECT_EQ(document->GetPageArea(3), nullptr);

    // Page operations drop the records: their positions name other pages then.
    document->ClearPageAreas();
    EXPECT_EQ(document->GetPageAreaRecordCount(), 0);
    EXPECT_EQ(document->GetPageArea(1), nullptr);
}

TEST_F(DocumentTest, FromMemoryTheScanRunsOverTheCopy) {
    std::string bytes = Package({"0 0 100 100"});
    auto document = NewDocument();
    ASSERT_TRUE(document->OpenFromMemory(bytes.data(), static_cast<qint64>(bytes.size())));
    // Overwrites the caller's bytes while the scan may still be running. A document that had only
    // kept the pointer would read zeros from here on.
    bytes.assign(bytes.size(), '\0');  // the document keeps its own copy
    EXPECT_TRUE(document->IsUntitled());
    EXPECT_EQ(document->GetPageCount(), 1);
    ASSERT_TRUE(WaitForScan(*document));
    ASSERT_NE(document->GetPageArea(0), nullptr);
    EXPECT_FLOAT_EQ(document->GetPageArea(0)->width, 100);
}

TEST_F(DocumentTest, UnreadableFilesAndMissingDocumentsFail) {
    auto document = NewDocument();
    EXPECT_FALSE(document->Open(dir.filePath("missing.ofd")));
    EXPECT_FALSE(NewDocument()->Open(Write("text.ofd", "not a zip at all")));
    const QString one = Write("one.ofd", Package({"0 0 210 297"}));
    // The second argument is the zero-based number of the document within the package. This
    // package has one, so 1 fails and 0 opens.
    EXPECT_FALSE(NewDocument()->Open(one, 1));
    EXPECT_TRUE(NewDocument()->Open(one, 0));
    // These failures say nothing through the document's own sink and leave showMessages on, so the
    // report is left to the main window. A cancelled prompt and a refused validity period differ
    // in just this.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(app.showMessages);
}

TEST_F(DocumentTest, PermissionsComeFromThePermissionsPart) {
    struct Case {
        const char* flags;
        uint32_t expected;
    };
    // Each row switches one right off and must clear one bit and no other. The first row has a
    // Permissions element without any flags and must keep them all.
    const Case cases[] = {
        {"", kPermissionAll},
        {"<ofd:Edit>false</ofd:Edit>", kPermissionAll & ~kPermissionEdit},
        {"<ofd:Annot>false</ofd:Annot>", kPermissionAll & ~kPermissionAnnot},
        {"<ofd:Export>false</ofd:Export>", kPermissionAll & ~kPermissionExport},
        {"<ofd:Signature>false</ofd:Signature>", kPermissionAll & ~kPermissionSign},
        {"<ofd:Watermark>false</ofd:Watermark>", kPermissionAll & ~kPermissionWatermark},
        {"<ofd:PrintScreen>false</ofd:PrintScreen>", kPermissionAll & ~kPermissionPrintScreen},
        {"<ofd:Print Printable=\"false\"/>", kPermissionAll & ~kPermissionPrint},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own for each row: p0.ofd, p1.ofd and so on.
        const QString path = Write(QStringLiteral("p%1.ofd").arg(n++),
                                   Package({"0 0 210 297"}, std::string("<ofd:Permissions>") + c.flags +
                                                                "</ofd:Permissions>"));
        auto document = NewDocument();
        ASSERT_TRUE(document->Open(path)) << c.flags;
        EXPECT_EQ(document->GetPermissions(), c.expected) << c.flags;
    }
    const QString copies = Write("copies.ofd", Package({"0 0 210 297"}, "<ofd:Permissions><ofd:Print "
                                                                        "Printable=\"true\" Copies=\"3\"/>"
                                                                        "</ofd:Permissions>"));
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(copies));
    EXPECT_EQ(document->GetPrintCopies(), 3);
    EXPECT_TRUE(document->HasPermission(kPermissionPrint | kPermissionEdit));
    // The argument names the rights to take away, not those to keep. Edit is gone afterwards,
    // while Export, which is not named, remains.
    document->RestrictPermissions(kPermissionEdit | kPermissionAnnot);
    EXPECT_FALSE(document->HasPermission(kPermissionEdit));
    EXPECT_TRUE(document->HasPermission(kPermissionExport));
}

TEST_F(DocumentTest, TheValidityPeriodRefusesDocumentsOutsideIt) {
    struct Case {
        const char* period;
        bool opens;
    };
    // The bounds lie centuries or decades away from today, so the outcome does not depend on the
    // day of the run.
    const Case cases[] = {
        {"StartDate=\"2999-01-01\"", false},                       // before
        {"StartDate=\"2000-01-01\" EndDate=\"2999-12-31\"", true},  // inside
        {"EndDate=\"2001-01-01\"", false},                          // after
        {"EndDate=\"2001-01-01T10:00:00\"", false},                 // after, as date and time
        {"", true},                                                 // no bounds
        {"StartDate=\"sometime\" EndDate=\"later\"", true},         // not understood: ignored
    };
    int n = 0;
    for (const Case& c : cases) {
        messages.clear();
        // A refused open switches this off and the fake application keeps it so; without the
        // reset, a row would see the state left by the one before.
        app.showMessages = true;
        const QString path =
            Write(QStringLiteral("v%1.ofd").arg(n++),
                  Package({"0 0 210 297"},
                          std::string("<ofd:Permissions><ofd:ValidPeriod ") + c.period + "/></ofd:Permissions>"));
        auto document = NewDocument();
        EXPECT_EQ(document->Open(path), c.opens) << c.period;
        if (c.opens) {
            EXPECT_TRUE(messages.isEmpty()) << c.period;
        } else {
            // The document reports the refusal itself and switches off the main window's failure
            // message, so the user is told once.
            EXPECT_EQ(messages, QStringList{OutsideValidPeriodText()}) << c.period;
            EXPECT_FALSE(app.showMessages) << c.period;
        }
    }
}

TEST_F(DocumentTest, TheNamespaceCheckAndOfdAAreRecorded) {
    // Only the page part is bound to a foreign namespace; the two parts above it are correct. The
    // root also carries the DocType "ofd-a", which is what IsOfdA goes by.
    std::vector<PartText> parts = {
        {"OFD.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" DocType=\"ofd-a\" Version=\"1.0\">"
                    "<ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID>"
                    "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>"},
        {"Doc_0/Document.xml",
         XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>" + PageAreaXml("0 0 210 297"),
                               "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
        {"Doc_0/Pages/Page_0/Content.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://example.com/other\">"
         "<ofd:Content/></ofd:Page>"},
    };
    const QString path = Write("ns.ofd", XK::test::MakePackage(parts));
    auto unchecked = NewDocument();
    ASSERT_TRUE(unchecked->Open(path));
    EXPECT_TRUE(unchecked->IsOfdA());
    EXPECT_TRUE(unchecked->GetNamespacesOk());  // "bCheckNameSpace" is off by default

    // A fresh document is opened after the switch is turned on, since the earlier one was opened
    // without the check.
    app.registry.SetValue(QStringLiteral("bCheckNameSpace"), true, QStringLiteral("prefersetting"));
    auto checked = NewDocument();
    ASSERT_TRUE(checked->Open(path));
    EXPECT_FALSE(checked->GetNamespacesOk());
    std::map<std::string, QString> faults;
    // Fills the map with an entry for each part at fault, keyed by its name in the package. A size
    // of 1 also shows that OFD.xml and Document.xml are not reported.
    EXPECT_FALSE(checked->CheckNamespaces(faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.begin()->first, "Doc_0/Pages/Page_0/Content.xml");
    EXPECT_FALSE(faults.begin()->second.isEmpty());
}

TEST_F(DocumentTest, PasswordEnvelopesPromptOnceAndReuseTheAnswer) {
    const QString path = Write("env.ofd", PasswordEnvelope(Package({"0 0 210 297", "0 0 210 297"})));

    // Without a prompt service the open fails as for an unreadable file.
    EXPECT_FALSE(NewDocument()->Open(path));
    EXPECT_TRUE(app.showMessages);

    ScriptedPrompts prompts;
    app.encrypt = &prompts;
    // Cancelled: false, and the main window shows no failure message.
    EXPECT_FALSE(NewDocument()->Open(path));
    EXPECT_EQ(prompts.envelopePrompts, 1);
    EXPECT_FALSE(app.showMessages);
    // The cancel above switched it off and nothing in the fake application switches it on again.
    app.showMessages = true;

    prompts.envelopePassword = kPassword;
    auto first = NewDocument();
    ASSERT_TRUE(first->Open(path));
    EXPECT_EQ(first->GetPageCount(), 2);
    // Counts so far: one for the cancelled question and one for the answered one. A cancel is not
    // remembered, or the second open would have failed without asking.
    EXPECT_EQ(prompts.envelopePrompts, 2);
    EXPECT_TRUE(WaitForScan(*first));
    EXPECT_EQ(first->GetPageAreaRecordCount(), 0);  // the scan cannot read an envelope's inner package

    auto second = NewDocument();
    ASSERT_TRUE(second->Open(path));
    EXPECT_EQ(prompts.envelopePrompts, 2);  // the remembered answer

    // The file replaced under another password: the remembered answer fails,
    // is forgotten, and the prompt comes back.
    Write("env.ofd", PasswordEnvelope(Package({"0 0 210 297"}), QStringLiteral("second")));
    prompts.envelopePassword = QStringLiteral("second");
    auto third = NewDocument();
    ASSERT_TRUE(third->Open(path));
    EXPECT_EQ(third->GetPageCount(), 1);
    EXPECT_EQ(prompts.envelopePrompts, 3);
    // The new answer has taken the place of the old one, so the count stays at 3.
    ASSERT_TRUE(NewDocument()->Open(path));
    EXPECT_EQ(prompts.envelopePrompts, 3);

    // A wrong answer from the prompt fails the open.
    CQD_OFD_Document::ForgetRememberedAnswers();
    prompts.envelopePassword = QStringLiteral("wrong");
    EXPECT_FALSE(NewDocument()->Open(path));
    // Exactly one more question: a wrong answer ends the open and does not bring the prompt back.
    EXPECT_EQ(prompts.envelopePrompts, 4);
    // The prompts object belongs to the test body, while the application belongs to the fixture
    // and lives longer, so the pointer is taken back here.
    app.encrypt = nullptr;
}

TEST_F(DocumentTest, AnEnvelopeFromMemoryIsPromptedByStream) {
    const std::string bytes = PasswordEnvelope(Package({"0 0 210 297"}));
    ScriptedPrompts prompts;
    prompts.envelopePassword = kPassword;
    app.encrypt = &prompts;
    auto document = NewDocument();
    // There is no path to name in the question, so the overload that takes a stream is used. It
    // adds to the same counter as the one by path.
    ASSERT_TRUE(document->OpenFromMemory(bytes.data(), static_cast<qint64>(bytes.size())));
    EXPECT_EQ(document->GetPageCount(), 1);
    EXPECT_EQ(prompts.envelopePrompts, 1);
    app.encrypt = nullptr;
}

// Gives an empty text when the file is not there, which lets a test pass over it on machines
// without the corpus.
QString CorpusFile(const char* relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / "ofd" / relative;
    return fs::exists(path) ? QString::fromStdString(path.string()) : QString();
}

TEST_F(DocumentTest, CorpusDocumentsOpenWithTheirPagesAndAreas) {
    const char* const files[] = {
        "ofdrw/ofdrw-converter/src/test/resources/999.ofd",
        "ofdrw/ofdrw-converter/src/test/resources/zsbk.ofd",
        "ofdrw/ofdrw-converter/src/test/resources/ano.ofd",
        "ofdrw/ofdrw-converter/src/test/resources/signout.ofd",
        "ofd.js-npm-0.2.6/dist/2.ofd",
    };
    // Files that are missing are passed over one by one. Only if none was found is the test
    // reported as skipped, so part of a corpus is still put to use.
    int opened = 0;
    for (const char* file : files) {
        const QString path = CorpusFile(file);
        if (path.isEmpty()) continue;
        auto document = NewDocument();
        ASSERT_TRUE(document->Open(path)) << file;
        ++opened;
        const int pages = document->GetPageCount();
        EXPECT_GT(pages, 0) << file;
        ASSERT_TRUE(WaitForScan(*document)) << file;
        // One area for each page: unlike with an envelope or a protected package, the scan can
        // read these files directly.
        EXPECT_EQ(document->GetPageAreaRecordCount(), pages) << file;
        for (int i = 0; i < pages; ++i) {
            const OFDPageArea* area = document->GetPageArea(i);
            ASSERT_NE(area, nullptr) << file << " page " << i;
            EXPECT_GT(area->width, 0) << file << " page " << i;
            EXPECT_GT(area->height, 0) << file << " page " << i;
        }
        if (QString::fromLatin1(file).endsWith(QLatin1String("/999.ofd"))) {
            EXPECT_NEAR(document->GetPageArea(0)->width, 210, 0.01);
            EXPECT_NEAR(document->GetPageArea(0)->height, 140, 0.01);
        }
    }
    if (opened == 0) GTEST_SKIP() << "the corpus is not there";
}

TEST_F(DocumentTest, AnotherProducersProtectionIsRefusedCleanly) {
    const QString path = CorpusFile("generated-by-ofdrw-2.4.0/999-enc-password.ofd");
    if (path.isEmpty()) GTEST_SKIP() << "the corpus is not there";
    ScriptedPrompts prompts;
    app.encrypt = &prompts;
    auto document = NewDocument();
    EXPECT_FALSE(document->Open(path));
    // A refused open must not leave a half-loaded document behind; callers can go by the null
    // pointer.
    EXPECT_EQ(document->GetSdkDocument(), nullptr);
    app.encrypt = nullptr;
}

}  // namespace

namespace {

// A package of two documents.
std::string TwoDocumentPackage() {
    // The two documents use the same IDs, as each one counts its own from its own MaxUnitID.
    std::vector<PartText> parts = {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml", "Doc_1/Document.xml"})}};
    for (const char* doc : {"Doc_0", "Doc_1"}) {
        parts.push_back({std::string(doc) + "/Document.xml",
                         XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>" + PageAreaXml("0 0 210 297"),
                                               "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")});
        parts.push_back({std::string(doc) + "/Pages/Page_0/Content.xml", XK::test::PageXml()});
    }
    return XK::test::MakePackage(parts);
}

// The count has two negative results: -1 when the user cancelled the question and -2 when the file
// cannot be read as a package. Callers have to test for these before using the number.
TEST_F(DocumentTest, PackageDocumentCountsUnlockOnceAndTellCancelFromUnreadable) {
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, Write("one.ofd", Package({"0 0 210 297"}))), 1);
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, Write("two.ofd", TwoDocumentPackage())), 2);
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, Write("text.ofd", "plain text")), -2);
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, dir.filePath("missing.ofd")), -2);

    const QString envelope = Write("env.ofd", PasswordEnvelope(TwoDocumentPackage()));
    ScriptedPrompts prompts;
    app.encrypt = &prompts;
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, envelope), -1);  // cancelled
    prompts.envelopePassword = kPassword;
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, envelope), 2);
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, envelope), 2);
    // One question was cancelled and one answered. The third count asks nothing, and neither does
    // the open below, so the counting and the opening share their remembered answers.
    EXPECT_EQ(prompts.envelopePrompts, 2);  // the second count reuses the answer
    // The open reuses it too.
    EXPECT_TRUE(NewDocument()->Open(envelope, 1));
    EXPECT_EQ(prompts.envelopePrompts, 2);
    app.encrypt = nullptr;
}

// A window that only holds its document, as the window factory's stand-in.
class DocumentFrame : public IQD_ChildFrame {
public:
    // Takes over the document passed as a raw pointer; it is deleted together with the frame.
    DocumentFrame(CQD_OFD_Document* document, QString title) : document(document), title(std::move(title)) {}
    QWidget* GetWidget() override { return nullptr; }
    int GetDocType() override { return 2; }
    IQD_Base_Document* GetDocument() override { return document.get(); }
    std::unique_ptr<CQD_OFD_Document> document;
    QString title;
};

struct ControlTest : DocumentTest {
    void SetUp() override {
        DocumentTest::SetUp();
        provider = std::make_unique<CQD_OFDProviderInstance>(&app);
        // The factory gives the document to a frame and the frame to the vector, and returns a
        // borrowed pointer. The frames are held by unique_ptr, so those pointers stay valid when
        // the vector grows and moves its elements.
        provider->SetWindowFactory([this](CQD_OFD_Document* document, const QString& title) -> IQD_ChildFrame* {
            frames.push_back(std::make_unique<DocumentFrame>(document, title));
            return frames.back().get();
        });
        control = provider->GetFileTypeControl();
    }
    // The order matters: the windows go first, with the documents they own, and only then the
    // provider that opened them. The base class comes last because it clears the remembered
    // answers.
    void TearDown() override {
        frames.clear();
        provider.reset();
        DocumentTest::TearDown();
    }
    std::vector<std::unique_ptr<DocumentFrame>> frames;
    std::unique_ptr<CQD_OFDProviderInstance> provider;
    CQD_OFD_FileTypeControl* control = nullptr;
};

TEST_F(ControlTest, ClaimsOneDocumentOfdFilesOnly) {
    ASSERT_NE(control, nullptr);
    // The fake application lists the controls registered with it. Exactly this one is there, and
    // the test never registered it by hand.
    EXPECT_EQ(app.controls, std::vector<IQD_FileTypeControl*>{control});  // registered by the provider
    EXPECT_EQ(control->GetFilterCount(), 1);
    EXPECT_EQ(control->GetFilterInfo(0)->patterns, QStringLiteral("*.ofd"));
    EXPECT_EQ(control->GetFilterInfo(0)->chineseText, QStringLiteral("OFD文档(*.ofd)"));

    bool isPackage = true;
    // The suffix is matched without regard to case, as ".OFD" shows. The flag starts as true here,
    // so the false seen afterwards was written by the call.
    EXPECT_TRUE(control->GetFilterForFile(Write("a.OFD", Package({"0 0 210 297"})), isPackage));
    EXPECT_FALSE(isPackage);
    // A package of two documents is not claimed, but the flag tells the caller why: the file is an
    // OFD package with several documents to choose from.
    EXPECT_FALSE(control->GetFilterForFile(Write("b.ofd", TwoDocumentPackage()), isPackage));
    EXPECT_TRUE(isPackage);
    // Only the last suffix counts. The content is a valid one-document package, yet a name ending
    // in ".txt" is not claimed.
    EXPECT_FALSE(control->GetFilterForFile(Write("a.ofd.txt", Package({"0 0 210 297"})), isPackage));
    EXPECT_EQ(provider->GetOFDPackageDocNum(dir.filePath("b.ofd")), 2);
}

// The package counted for the claim is the one that opens next; a file
// changed since, or another path, is read afresh.
TEST_F(ControlTest, TheCountedPackageOpensUnlessTheFileChanged) {
    bool isPackage = false;
    const QString path = Write("counted.ofd", Package({"0 0 210 297", "0 0 210 297"}));
    ASSERT_TRUE(control->GetFilterForFile(path, isPackage));
    ASSERT_TRUE(control->OpenDocument(path));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->document->GetPageCount(), 2);
    EXPECT_EQ(frames[0]->document->GetSourceFileName(), path);

    ASSERT_TRUE(control->GetFilterForFile(path, isPackage));
    // Replaced between the count and the open. The package kept from the count has two pages, so
    // the three pages seen below can only come from reading the file again.
    Write("counted.ofd", Package({"0 0 210 297", "0 0 210 297", "0 0 148 210"}));
    ASSERT_TRUE(control->OpenDocument(path));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1]->document->GetPageCount(), 3);

    const QString other = Write("other.ofd", Package({"0 0 210 297"}));
    // Counts one path and opens another. One page instead of three shows that the package kept for
    // the first path was not used.
    ASSERT_TRUE(control->GetFilterForFile(path, isPackage));
    ASSERT_TRUE(control->OpenDocument(other));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2]->document->GetPageCount(), 1);
    EXPECT_EQ(frames[2]->document->GetSourceFileName(), other);

    // A file that went since it was counted does not open.
    ASSERT_TRUE(control->GetFilterForFile(other, isPackage));
    // The package kept from the count could still be at hand, but with its file gone it must not
    // be opened, and no window may appear.
    ASSERT_TRUE(QFile::remove(other));
    EXPECT_FALSE(control->OpenDocument(other));
    EXPECT_EQ(frames.size(), 3u);
}

TEST_F(ControlTest, OpensFilesDevicesAndBytesIntoWindows) {
    const std::string bytes = Package({"0 0 210 297", "0 0 210 297"});
    const QString path = Write("doc.ofd", bytes);
    ASSERT_TRUE(control->OpenDocument(path));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->title, QStringLiteral("doc.ofd"));
    EXPECT_EQ(frames[0]->document->GetPageCount(), 2);

    QFile device(path);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    // The path is given along, but the content comes from the device, so the document counts as
    // untitled and has no file of its own to save into.
    ASSERT_TRUE(control->OpenDocument(path, &device));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1]->document->IsUntitled());

    // An empty title is replaced by the default name expected below.
    ASSERT_TRUE(control->OpenFromMemory(bytes.data(), static_cast<qint64>(bytes.size()), QString()));
    EXPECT_EQ(frames.back()->title, QStringLiteral("无标题.ofd"));

    EXPECT_FALSE(control->OpenDocument(Write("bad.ofd", "not a zip")));
    // Three windows stand for the path, the device and the bytes. The failed open must not reach
    // the window factory.
    EXPECT_EQ(frames.size(), 3u);

    ASSERT_TRUE(provider->OpenPackageDocument(Write("two.ofd", TwoDocumentPackage()), 1));
    // The index passed in starts at 0, while the number after "#" starts at 1: document 1 becomes
    // "#2". The suffix keeps the documents of one package apart although they share a file.
    EXPECT_EQ(frames.back()->document->GetFilePath(), dir.filePath("two.ofd") + QStringLiteral("#2"));

    // A document of type 3, where an OFD document gives 2. The control must refuse it even for the
    // suffix "ofd".
    apptest::FakeDocument pdf(&app, 3);
    EXPECT_TRUE(control->CanSaveAs(QStringLiteral("ofd"), frames[0]->document.get()));
    EXPECT_FALSE(control->CanSaveAs(QStringLiteral("pdf"), frames[0]->document.get()));
    EXPECT_FALSE(control->CanSaveAs(QStringLiteral("ofd"), &pdf));
}

}  // namespace

namespace {

// A handler that records the save events.
class SaveEvents : public IQD_OFD_DocEventHandler {
public:
    void OnDocumentSaving(IQD_Base_Document*) override { events.append(QStringLiteral("saving")); }
    void OnDocumentSaved(IQD_Base_Document*) override { events.append(QStringLiteral("saved")); }
    QStringList events;
};

TEST_F(ControlTest, SavingWritesBesideAndKeepsTheOriginalOnFailure) {
    SaveEvents events;
    // The handler is registered with the provider, while the document is made directly on the
    // application. The events still have to arrive, one before the write and one after it.
    provider->RegisterDocEventHandler(&events);
    const QString path = Write("doc.ofd", Package({"0 0 210 297", "0 0 210 140"}));
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(path));
    document->SetModified();
    QString chosen;
    ASSERT_TRUE(document->Save(chosen));
    // Save writes the path it used into its argument, here the document's own file.
    EXPECT_EQ(chosen, path);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(events.events, (QStringList{QStringLiteral("saving"), QStringLiteral("saved")}));
    auto reopened = NewDocument();
    ASSERT_TRUE(reopened->Open(path));
    EXPECT_EQ(reopened->GetPageCount(), 2);

    // Save As moves the document to the new file.
    const QString copy = dir.filePath("copy.ofd");
    ASSERT_TRUE(document->SaveAs(copy));
    EXPECT_EQ(document->GetSourceFileName(), copy);
    EXPECT_EQ(document->GetFilePath(), copy);
    ASSERT_TRUE(NewDocument()->Open(copy));

    // A target that cannot be made: false, the document keeps its file and
    // stays modified.
    document->SetModified();
    messages.clear();
    // None of the folders on this path exists, so the write cannot begin. The document must go on
    // pointing to the last file that was written, not to the failed target.
    EXPECT_FALSE(document->SaveAs(dir.filePath("no/such/folder/x.ofd")));
    EXPECT_EQ(document->GetSourceFileName(), copy);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(messages, QStringList{QStringLiteral("文档保存失败！")});

    // A folder that cannot be written: the file stays byte for byte, the
    // document stays modified, and the user is told.
    QDir(dir.path()).mkdir("locked");
    const QString lockedPath = dir.filePath("locked/doc.ofd");
    const std::string bytes = Package({"0 0 210 297"});
    Write("locked/doc.ofd", bytes);
    auto locked = NewDocument();
    ASSERT_TRUE(locked->Open(lockedPath));
    locked->SetModified();
    // The folder may be read and entered but not written, so no new file can be made beside the
    // old one. The document was opened before this, as its file was written while the folder was
    // still open for writing.
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    FailWritesWhereModesDoNotHold(dir.filePath("locked"));
    messages.clear();
    // An EXPECT and not an ASSERT: should it fail, the lines below still put back the write limit
    // and the folder's rights.
    EXPECT_FALSE(locked->Save(chosen));
    XK::SetFileWriteLimitForTesting(-1);
    EXPECT_TRUE(locked->IsModified());
    EXPECT_EQ(messages.size(), 1);
    // Gives the rights back, without which the temporary folder could not be removed at the end.
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile file(lockedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), bytes);
    // The failed save may not leave a partial file next to the original.
    EXPECT_EQ(QDir(dir.filePath("locked")).entryList(QDir::Files), QStringList{QStringLiteral("doc.ofd")});
}

// A document opened through a symbolic link saves into the file the link
// leads to; the link stays a link, and a link to a link is followed too.
TEST_F(ControlTest, SavingInPlaceThroughALinkWritesItsTargetAndKeepsTheLink) {
    namespace fs = std::filesystem;
    QDir(dir.path()).mkdir("real");
    const QString target = Write("real/doc.ofd", Package({"0 0 210 297", "0 0 210 140"}));
    const fs::path link = fs::path(dir.filePath("link.ofd").toStdString());
    const fs::path chain = fs::path(dir.filePath("chain.ofd").toStdString());
    fs::create_symlink(target.toStdString(), link);
    fs::create_symlink(link, chain);
    // The second round opens through the link to the link, and the file it reaches is the one
    // written in the first round.
    for (const fs::path& opened : {link, chain}) {
        SCOPED_TRACE(opened.string());
        struct stat before {};
        // Remembers the inode, which identifies the file itself and not its name.
        ASSERT_EQ(::stat(target.toLocal8Bit().constData(), &before), 0);
        auto document = NewDocument();
        ASSERT_TRUE(document->Open(QString::fromStdString(opened.string())));
        document->SetModified();
        QString chosen;
        ASSERT_TRUE(document->Save(chosen)) << messages.join('\n').toStdString();
        // The document goes on using the path it was opened by. The target of the link does not
        // show in the chosen path or in the source name.
        EXPECT_EQ(chosen.toStdString(), opened.string());
        EXPECT_EQ(document->GetSourceFileName().toStdString(), opened.string());
        EXPECT_FALSE(document->IsModified());
        // The links are as they were; the file they lead to is new.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), fs::path(target.toStdString()));
        EXPECT_TRUE(fs::is_symlink(chain));
        struct stat after {};
        ASSERT_EQ(::stat(target.toLocal8Bit().constData(), &after), 0);
        // Another inode under the same name means that a new file was put in place of the old one,
        // instead of the old one being written over.
        EXPECT_NE(after.st_ino, before.st_ino);
        // Hidden files are listed as well, so a temporary file left in the folder of the target
        // would be found.
        EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.ofd"});
        auto reopened = NewDocument();
        ASSERT_TRUE(reopened->Open(QString::fromStdString(opened.string())));
        EXPECT_EQ(reopened->GetPageCount(), 2);
    }
    // Save As onto a link is still refused: the writer never replaces one.
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(target));
    messages.clear();
    EXPECT_FALSE(document->SaveAs(QString::fromStdString(link.string())));
    EXPECT_TRUE(fs::is_symlink(link));
}

using XK::test::ProtectedPackage;

// A page whose enciphered bytes are damaged, in a protected package that
// opened, reports its error in the page diagnostics as an unreadable page
// does; the other page still loads.
TEST_F(DocumentTest, ADamagedEncipheredPageReportsItsError) {
    XK::test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string good = ProtectedPackage(Package({"0 0 210 297", "0 0 210 140"}), folder, "identity");
    ASSERT_FALSE(good.empty());
    // The first page's enciphered entry: the one the map names for it.
    std::string entry;
    {
        // An intact copy is opened first, only to ask its encrypter. The name of the enciphered
        // entry is not the name of the part, so it cannot be written down in advance.
        auto document = NewDocument();
        document->SetProviderFolder(QString::fromStdWString(folder.Root()));
        ASSERT_TRUE(document->Open(Write("good.ofd", good)));
        XK::CEncrypter* encrypter = document->GetParser()->GetEncrypterMgr()->GetDefaultEncrypter();
        ASSERT_TRUE(encrypter);
        entry = XK::WideToUtf8(encrypter->FindEntry(L"Doc_0/Pages/Page_0/Content.xml"));
        ASSERT_FALSE(entry.empty());
    }
    std::vector<XK::test::PartText> parts;
    for (const std::string& name : XK::test::EntryNames(good)) {
        std::string text = XK::test::ReadEntry(good, name);
        // Changes one byte in the middle of that entry. XOR with a value other than zero always
        // gives a different byte. The remaining entries are copied as they are.
        if (name == entry) text[text.size() / 2] ^= 0x5A;
        parts.push_back({name, text});
    }
    auto document = NewDocument();
    document->SetProviderFolder(QString::fromStdWString(folder.Root()));
    // The open still succeeds, because the damage lies in a page's content, which is first needed
    // in LoadContent.
    ASSERT_TRUE(document->Open(Write("damaged.ofd", XK::test::MakePackage(parts))));
    XK::CDocument* model = document->GetSdkDocument();
    ASSERT_EQ(model->GetPageCount(), 2);
    EXPECT_FALSE(model->GetPage(0)->LoadContent(false));
    EXPECT_TRUE(model->GetPage(1)->LoadContent(false));
    const auto first = model->GetPage(0)->GetID();
    bool reported = false;
    // The entry is found by severity and by the page's ID, not by its index. The whole list is
    // searched, as other entries may stand before it.
    for (const XK::Diagnostic& e : document->GetParser()->GetDiagnostics()->Entries())
        reported = reported || (e.severity == XK::DiagnosticSeverity::kError && e.object == "Page " + std::to_string(first));
    EXPECT_TRUE(reported);
}

TEST_F(DocumentTest, EncryptionsXmlPackagesOpenThroughTheirProvider) {
    XK::test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string plain = Package({"0 0 210 297", "0 0 210 140"});
    ScriptedPrompts prompts;
    app.encrypt = &prompts;
    // Opens with the provider folder of this test and gives back the document, or null when the
    // open failed; a document that failed is deleted on return.
    auto open = [&](const QString& path) {
        auto document = NewDocument();
        document->SetProviderFolder(QString::fromStdWString(folder.Root()));
        return document->Open(path) ? std::move(document) : nullptr;
    };

    // Ready without a question; the scan cannot read it.
    const QString ready = Write("ready.ofd", ProtectedPackage(plain, folder, "identity"));
    auto readyDocument = open(ready);
    ASSERT_TRUE(readyDocument);
    EXPECT_EQ(readyDocument->GetPageCount(), 2);
    EXPECT_EQ(prompts.packagePrompts, 0);
    EXPECT_TRUE(WaitForScan(*readyDocument));
    // The scan ends without records, and the page area is null in spite of two pages. Callers have
    // to cope with a finished scan that found nothing.
    EXPECT_EQ(readyDocument->GetPageAreaRecordCount(), 0);
    EXPECT_EQ(readyDocument->GetPageArea(0), nullptr);
    // Its temporary copy, with the unsaved changes, is plain: it opens
    // without the provider, from a folder only the user reads.
    ASSERT_EQ(readyDocument->GetSdkDocument()->NewUnitID(), 101);
    const QString copy = readyDocument->SaveCopyToTempFile();
    ASSERT_TRUE(copy.endsWith(QLatin1String("/temp.ofd")));
    // No group or other user may read or write the folder. This matters because the copy inside it
    // is no longer enciphered.
    EXPECT_EQ(QFileInfo(QFileInfo(copy).path()).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther | QFile::WriteGroup),
              0);
    {
        QFile copyFile(copy);
        ASSERT_TRUE(copyFile.open(QIODevice::ReadOnly));
        const std::string copyBytes = copyFile.readAll().toStdString();
        EXPECT_FALSE(XK::test::HasEntry(copyBytes, "Encryptions.xml"));
        auto fromCopy = NewDocument();
        ASSERT_TRUE(fromCopy->Open(copy));
        EXPECT_EQ(fromCopy->GetPageCount(), 2);
        EXPECT_EQ(fromCopy->GetSdkDocument()->GetMaxUnitID(), 101u);
    }
    // The caller owns the folder made for the copy and has to remove it.
    QDir(QFileInfo(copy).path()).removeRecursively();
    // A full disk gives no copy.
    XK::SetFileWriteLimitForTesting(100);
    EXPECT_TRUE(readyDocument->SaveCopyToTempFile().isEmpty());
    XK::SetFileWriteLimitForTesting(-1);
    EXPECT_EQ(prompts.packagePrompts, 0);
    // Saved afterwards, it stays protected and opens again.
    QString chosen;
    // Making the plain copy must not have changed how the document itself is saved, so this save
    // has to produce a protected package again.
    ASSERT_TRUE(readyDocument->Save(chosen));
    auto savedReady = open(ready);
    ASSERT_TRUE(savedReady);
    EXPECT_EQ(savedReady->GetSdkDocument()->GetMaxUnitID(), 101u);
    QFile savedFile(ready);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    const std::string savedBytes = savedFile.readAll().toStdString();
    EXPECT_TRUE(XK::test::HasEntry(savedBytes, "Encryptions.xml"));
    // Its real parts enciphered, a plain cover document in their place.
    EXPECT_EQ(XK::test::ReadEntry(savedBytes, "Doc_0/Document.xml").find("<ofd:MaxUnitID>101<"), std::string::npos);
    EXPECT_NE(XK::test::ReadEntry(savedBytes, "Doc_0/Pages/Page_0/Content.xml").find("这是一个加密文件"),
              std::string::npos);
    // Counts the entries whose name ends in ".dat" and whose bytes do not contain "<ofd:". The
    // length test comes first because the comparison starts four characters before the end of the
    // name.
    int enciphered = 0;
    for (const std::string& name : XK::test::EntryNames(savedBytes))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0 &&
            XK::test::ReadEntry(savedBytes, name).find("<ofd:") == std::string::npos)
            ++enciphered;
    EXPECT_GE(enciphered, 4);  // Document.xml, two pages, the entries map
    // A protection that refuses decrypted copies gets no temporary copy.
    const QString noExport = Write("no-export.ofd", ProtectedPackage(plain, folder, "no-export"));
    auto refusing = open(noExport);
    ASSERT_TRUE(refusing);
    // Both ways of making a plain copy have to ask the protection first. The file copy answers
    // with an empty path and the memory copy with null.
    EXPECT_TRUE(refusing->SaveCopyToTempFile().isEmpty());
    EXPECT_FALSE(refusing->SaveCopyToMemory());

    // A password: cancelled, then asked once for two opens.
    const QString byPassword = Write("password.ofd", ProtectedPackage(plain, folder, "password"));
    EXPECT_FALSE(open(byPassword));
    EXPECT_EQ(prompts.packagePrompts, 1);
    EXPECT_FALSE(app.showMessages);
    app.showMessages = true;
    // The dialog that does not accept the answer is a cancel as well.
    prompts.packagePassword = QStringLiteral("wrong");
    EXPECT_FALSE(open(byPassword));
    // The refused answer switched the messages off, like the cancel before it. They are switched
    // on again so that the check at the end of the test means something.
    app.showMessages = true;
    prompts.packagePassword = QStringLiteral("secret");
    ASSERT_TRUE(open(byPassword));
    ASSERT_TRUE(open(byPassword));
    // Three questions for four opens: the cancel, the wrong answer and the right one. The last
    // open uses the remembered password.
    EXPECT_EQ(prompts.packagePrompts, 3);

    // A certificate, alike.
    const QString byCertificate = Write("certificate.ofd", ProtectedPackage(plain, folder, "certificate"));
    prompts.certificateFile = dir.filePath("user.pfx");
    prompts.certificatePassword = QStringLiteral("secret");
    auto certified = open(byCertificate);
    ASSERT_TRUE(certified);
    EXPECT_EQ(certified->GetPageCount(), 2);
    ASSERT_TRUE(open(byCertificate));
    // One more question for two opens. Certificates and passwords share the counter, which stood
    // at 3.
    EXPECT_EQ(prompts.packagePrompts, 4);

    // Without a prompt service a question cannot be asked.
    CQD_OFD_Document::ForgetRememberedAnswers();
    app.encrypt = nullptr;
    EXPECT_FALSE(open(byPassword));
    EXPECT_TRUE(app.showMessages);
    // With no one to ask, the result is -2 as for an unreadable file, and not the -1 of a cancel.
    // The answers were forgotten first, or the remembered password would have opened it.
    EXPECT_EQ(CQD_OFD_Document::CountPackageDocuments(&app, byPassword, QString::fromStdWString(folder.Root())), -2);
}

// An envelope for the holders of a key file: asked for the file and its
// password, remembered, and wrapped again on save for the same holders.
TEST_F(DocumentTest, CertificateEnvelopesOpenWithTheirKeyFile) {
    const std::string inner = Package({"0 0 210 297"});
    const XK::test::TestIdentity& identity = XK::test::Identity(XK::test::KeyKind::kRsa);
    XK::CStreamRef content = XK::CreateMemoryStreamCopy(inner.data(), inner.size());
    std::unique_ptr<XK::CEnvCreator> creator(XK::CreateEnvCreator(nullptr, content.Get()));
    ASSERT_TRUE(creator->SetKeyText("certificate key text"));
    // The coder collects the recipients. The key file is added to it before SetupCertificateKey is
    // called with the same coder, and it is deleted before the output is set. A result of 0 means
    // success in each of these steps.
    XK::EnvelopeCoder* coder = creator->NewCoder(1);
    XK::CStreamRef pfx = XK::CreateMemoryStreamCopy(identity.pfx.data(), identity.pfx.size());
    const std::string pfxPassword = XK::test::kPfxPassword;
    ASSERT_EQ(creator->AddRecipientPfx(coder, pfx.Get(), pfxPassword.data(), pfxPassword.size()), 0);
    ASSERT_EQ(creator->SetupCertificateKey(XK::kEnvelopeCipherAes, coder), 0);
    creator->DeleteCoder(coder);
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"envelope.ofd");
    ASSERT_EQ(creator->SetOutput(output.Get()), 0);
    ASSERT_EQ(creator->Write(), 0);
    // Only after Close are the bytes of the output stream taken and written to the file.
    ASSERT_EQ(creator->Close(), 0);
    const QString path = Write("cert.ofd", XK::test::StreamBytes(output.Get()));
    const QString keyFile = Write("key.pfx", identity.pfx);

    ScriptedPrompts prompts;
    app.encrypt = &prompts;
    EXPECT_FALSE(NewDocument()->Open(path));  // cancelled
    EXPECT_FALSE(app.showMessages);
    app.showMessages = true;
    prompts.certificateFile = keyFile;
    prompts.certificatePassword = QStringLiteral("wrong");
    // The wrong password fails the open but is not kept, as the next open asks again and gets the
    // right one.
    EXPECT_FALSE(NewDocument()->Open(path));
    prompts.certificatePassword = QString::fromLatin1(XK::test::kPfxPassword);
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(path));
    EXPECT_EQ(document->GetPageCount(), 1);
    ASSERT_TRUE(NewDocument()->Open(path));
    // One question each for the cancel, the wrong password and the right one; the open just above
    // uses the remembered answer.
    EXPECT_EQ(prompts.envelopePrompts, 3);

    ASSERT_EQ(document->GetSdkDocument()->NewUnitID(), 101);
    QString chosen;
    ASSERT_TRUE(document->Save(chosen));
    // Makes the reopening ask again. The count of 4 then shows that the saved file is still an
    // envelope that needs the key file, and the maximum of 101 shows that the change is inside it.
    CQD_OFD_Document::ForgetRememberedAnswers();
    auto reopened = NewDocument();
    ASSERT_TRUE(reopened->Open(path));
    EXPECT_EQ(prompts.envelopePrompts, 4);
    EXPECT_EQ(reopened->GetSdkDocument()->GetMaxUnitID(), 101u);
    app.encrypt = nullptr;
}

// A package whose document has two earlier versions: each version's
// document root carries its own MaxUnitID (11, 12; the current one 100).
std::string VersionedPackage() {
    // A version file holds no content of its own; it only names the document root that belongs to
    // that version.
    auto versionFile = [](int id, const std::string& root) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:DocVersion xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"" +
               std::to_string(id) + "\" Name=\"v\"><ofd:DocRoot>" + root +
               "</ofd:DocRoot><ofd:FileList/></ofd:DocVersion>";
    };
    // All three roots refer to the same page, so MaxUnitID is the only thing that tells which of
    // them was opened.
    auto root = [](int maxUnitId) {
        return XK::test::DocumentXml("<ofd:MaxUnitID>" + std::to_string(maxUnitId) + "</ofd:MaxUnitID>" +
                                         PageAreaXml("0 0 210 297"),
                                     "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>");
    };
    const std::string ofd =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" "
        "DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>x</ofd:DocID></ofd:DocInfo>"
        "<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot><ofd:Versions>"
        "<ofd:Version ID=\"1\" Index=\"1\" Current=\"false\" BaseLoc=\"Doc_0/Versions/v1.xml\"/>"
        "<ofd:Version ID=\"2\" Index=\"2\" Current=\"false\" BaseLoc=\"Doc_0/Versions/v2.xml\"/>"
        "</ofd:Versions></ofd:DocBody></ofd:OFD>";
    return XK::test::MakePackage({{"OFD.xml", ofd},
                                  {"Doc_0/Document.xml", root(100)},
                                  {"Doc_0/V1.xml", root(11)},
                                  {"Doc_0/V2.xml", root(12)},
                                  {"Doc_0/Versions/v1.xml", versionFile(1, "Doc_0/V1.xml")},
                                  {"Doc_0/Versions/v2.xml", versionFile(2, "Doc_0/V2.xml")},
                                  {"Doc_0/Pages/Page_0/Content.xml", XK::test::PageXml()}});
}

TEST_F(ControlTest, AVersionOpensInAWindowOfItsOwnToBeRead) {
    const QString path = Write("versions.ofd", VersionedPackage());
    // The index starts at 0, so 1 picks the second version. Its root carries 12, while 11 or 100
    // would mean that the first version or the current document had been opened.
    ASSERT_TRUE(provider->OpenPackageVersion(path, 1));
    ASSERT_EQ(frames.size(), 1u);
    CQD_OFD_Document* version = frames[0]->document.get();
    EXPECT_EQ(version->GetSdkDocument()->GetMaxUnitID(), 12u);
    EXPECT_EQ(version->GetFilePath(), path + QStringLiteral("@v2"));
    EXPECT_EQ(version->GetSourceFileName(), path);
    // A version is there to be read: changing it is ruled out, while printing and exporting stay
    // allowed. The source name is the plain file, and only the file path carries the "@v2" mark.
    EXPECT_FALSE(version->HasPermission(kPermissionEdit));
    EXPECT_FALSE(version->HasPermission(kPermissionAnnot));
    EXPECT_TRUE(version->HasPermission(kPermissionPrint | kPermissionExport));
    // A negative index and a missing file both fail before a window is made, so there is still one
    // frame.
    EXPECT_FALSE(provider->OpenPackageVersion(path, -1));
    EXPECT_FALSE(provider->OpenPackageVersion(dir.filePath("missing.ofd"), 0));
    EXPECT_EQ(frames.size(), 1u);
}

// Save As into the export's forms writes what the command line's export of
// the same document writes.
TEST_F(ControlTest, SaveAsTextAndPicturesExportTheOpenDocument) {
    const QString sample = QStringLiteral(KR_SAMPLE_HELLO);
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(sample));
    // The control's SaveAs takes only a path and works on the application's active document, so
    // one has to be set. It is taken back at the end, because the document belongs to this test
    // body.
    app.activeDocument = document.get();

    for (const char* suffix : {"ofd", "OFD", "txt", "jpg", "png", "bmp"})
        EXPECT_TRUE(control->CanSaveAs(QString::fromLatin1(suffix), document.get())) << suffix;
    // The empty suffix is refused as well; a missing suffix does not fall back to OFD.
    for (const char* suffix : {"pdf", "tiff", "gif", ""})
        EXPECT_FALSE(control->CanSaveAs(QString::fromLatin1(suffix), document.get())) << suffix;

    OfdPageTextSource text;
    CQD_OFD_ExportMgr exporter(nullptr, &text);
    // The reference files get a folder of their own, so that they cannot be mixed up with those
    // written through the control.
    QDir(dir.path()).mkdir("cli");
    ASSERT_TRUE(exporter.ExportFileText(sample, dir.filePath("cli/hello.txt")));
    // The pictures are compared byte by byte, so the control has to draw with the same resolution
    // value and the same encoder settings as this call.
    ASSERT_TRUE(exporter.ExportFilePageImages(sample, dir.filePath("cli"), QStringLiteral("png"), 300));
    auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };

    ASSERT_TRUE(control->SaveAs(dir.filePath("out.txt")));
    EXPECT_EQ(bytesOf(dir.filePath("out.txt")), bytesOf(dir.filePath("cli/hello.txt")));
    // The chosen name is only a pattern: "pic.png" becomes "pic_page1.png" for the first page, and
    // no file of the chosen name itself is written.
    ASSERT_TRUE(control->SaveAs(dir.filePath("pic.png")));
    EXPECT_EQ(bytesOf(dir.filePath("pic_page1.png")), bytesOf(dir.filePath("cli/Page_1.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pic.png")));

    // Without the export right only OFD remains.
    document->RestrictPermissions(kPermissionExport);
    EXPECT_TRUE(control->CanSaveAs(QStringLiteral("ofd"), document.get()));
    EXPECT_FALSE(control->CanSaveAs(QStringLiteral("txt"), document.get()));
    EXPECT_FALSE(control->CanSaveAs(QStringLiteral("png"), document.get()));
    // The right is checked in SaveAs too, not only in CanSaveAs, and it is checked before the
    // target file is created.
    EXPECT_FALSE(control->SaveAs(dir.filePath("again.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("again.txt")));
    app.activeDocument = nullptr;
}

TEST_F(DocumentTest, AnEnvelopeIsWrappedAgainAndOpensWithItsPassword) {
    const QString path = Write("env.ofd", PasswordEnvelope(Package({"0 0 210 297"})));
    ScriptedPrompts prompts;
    prompts.envelopePassword = kPassword;
    app.encrypt = &prompts;
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(path));
    ASSERT_EQ(document->GetSdkDocument()->NewUnitID(), 101);
    document->SetModified();
    QString chosen;
    ASSERT_TRUE(document->Save(chosen));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(document->IsModified());

    // Still an envelope under the same password, with the change.
    auto readBack = [&](uint32_t maxUnitId) {
        CQD_OFD_Document::ForgetRememberedAnswers();
        const int asked = prompts.envelopePrompts;
        auto reopened = NewDocument();
        ASSERT_TRUE(reopened->Open(path));
        EXPECT_EQ(prompts.envelopePrompts, asked + 1);
        EXPECT_EQ(reopened->GetPageCount(), 1);
        EXPECT_EQ(reopened->GetSdkDocument()->GetMaxUnitID(), maxUnitId);
    };
    readBack(101);
    // The document reads its new file and saves again.
    ASSERT_EQ(document->GetSdkDocument()->NewUnitID(), 102);
    ASSERT_TRUE(document->Save(chosen));
    readBack(102);
    CQD_OFD_Document::ForgetRememberedAnswers();
    // After the forgetting above, this answer is really used. It fails, so the envelope was not
    // written under some other or an empty password.
    prompts.envelopePassword = QStringLiteral("wrong");
    EXPECT_FALSE(NewDocument()->Open(path));

    // A folder that cannot be written keeps the envelope byte for byte.
    QDir(dir.path()).mkdir("locked");
    // Each envelope is built once and kept in a variable, as the comparison below needs the very
    // bytes that were written to the file.
    const std::string bytes = PasswordEnvelope(Package({"0 0 210 297"}));
    const QString lockedPath = Write("locked/env.ofd", bytes);
    prompts.envelopePassword = kPassword;
    auto locked = NewDocument();
    ASSERT_TRUE(locked->Open(lockedPath));
    locked->SetModified();
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    FailWritesWhereModesDoNotHold(dir.filePath("locked"));
    messages.clear();
    // The envelope is wrapped anew for each save, and a failure must come before the old file is
    // touched. The save reports it with one message and leaves the document modified.
    EXPECT_FALSE(locked->Save(chosen));
    XK::SetFileWriteLimitForTesting(-1);
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    app.encrypt = nullptr;
    EXPECT_TRUE(locked->IsModified());
    EXPECT_EQ(messages.size(), 1);
    QFile file(lockedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), bytes);
    EXPECT_EQ(QDir(dir.filePath("locked")).entryList(QDir::Files), QStringList{QStringLiteral("env.ofd")});
}

// What the auto-save and the copies for other modules are made of: the
// package with its unsaved changes, the document's file left alone.
TEST_F(DocumentTest, BuffersAndTemporaryCopiesHoldTheUnsavedChanges) {
    const std::string bytes = Package({"0 0 210 297", "0 0 210 140"});
    const QString path = Write("doc.ofd", bytes);
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(path));
    ASSERT_EQ(document->GetSdkDocument()->NewUnitID(), 101);
    document->SetModified();

    // The four bytes already in the buffer must survive, which is why the package is read from
    // offset 4 below.
    QByteArray buffer("head");
    ASSERT_TRUE(document->SaveToBuffer(buffer));
    ASSERT_TRUE(buffer.startsWith("head"));  // appended
    auto fromBuffer = NewDocument();
    ASSERT_TRUE(fromBuffer->OpenFromMemory(buffer.constData() + 4, buffer.size() - 4));
    EXPECT_EQ(fromBuffer->GetPageCount(), 2);
    EXPECT_EQ(fromBuffer->GetSdkDocument()->GetMaxUnitID(), 101u);

    const QString copy = document->SaveCopyToTempFile();
    ASSERT_TRUE(copy.endsWith(QLatin1String("/temp.ofd")));
    EXPECT_EQ(QFileInfo(QFileInfo(copy).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    auto fromCopy = NewDocument();
    ASSERT_TRUE(fromCopy->Open(copy));
    EXPECT_EQ(fromCopy->GetSdkDocument()->GetMaxUnitID(), 101u);
    // Lets go of the copy before its folder is removed, so that no document is still reading a
    // file in there.
    fromCopy.reset();
    QDir(QFileInfo(copy).path()).removeRecursively();

    // Neither touched the document's file nor its state.
    EXPECT_TRUE(document->IsModified());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), bytes);

    // An envelope's buffer is an envelope again; its temporary copy (for
    // modules that read the package without prompting) is the plain inner
    // package.
    const QString envelopePath = Write("env.ofd", PasswordEnvelope(Package({"0 0 210 297"})));
    ScriptedPrompts prompts;
    prompts.envelopePassword = kPassword;
    app.encrypt = &prompts;
    auto envelope = NewDocument();
    ASSERT_TRUE(envelope->Open(envelopePath));
    ASSERT_EQ(envelope->GetSdkDocument()->NewUnitID(), 101);
    QByteArray wrapped;
    ASSERT_TRUE(envelope->SaveToBuffer(wrapped));
    auto fromWrapped = NewDocument();
    ASSERT_TRUE(fromWrapped->OpenFromMemory(wrapped.constData(), wrapped.size()));
    // The first question came from opening the file and the second from the bytes in memory. The
    // answer remembered for the path does not serve a package that has none.
    EXPECT_EQ(prompts.envelopePrompts, 2);
    EXPECT_EQ(fromWrapped->GetSdkDocument()->GetMaxUnitID(), 101u);
    const QString innerCopy = envelope->SaveCopyToTempFile();
    ASSERT_FALSE(innerCopy.isEmpty());
    auto fromInner = NewDocument();
    ASSERT_TRUE(fromInner->Open(innerCopy));
    // Still 2: the inner copy is no envelope and opens without a question.
    EXPECT_EQ(prompts.envelopePrompts, 2);
    EXPECT_EQ(fromInner->GetSdkDocument()->GetMaxUnitID(), 101u);
    fromInner.reset();
    QDir(QFileInfo(innerCopy).path()).removeRecursively();
    app.encrypt = nullptr;
}

// The document's file replaced under it, as signing does: the same bytes
// are only taken up; a new file is read again, the loaded pages kept.
TEST_F(DocumentTest, OpenStreamTakesUpTheFileAgain) {
    const QString path = Write("doc.ofd", Package({"0 0 210 297", "0 0 210 140"}));
    auto document = NewDocument();
    ASSERT_TRUE(document->Open(path));
    document->CloseStream();
    // With 1 as second argument the caller states that the bytes are the same, and the file is
    // only taken up again. With 0, as further down, the package is read anew.
    EXPECT_TRUE(document->OpenStream(path, 1));
    EXPECT_FALSE(document->OpenStream(dir.filePath("missing.ofd"), 0));
    // Another size is not the same bytes.
    const QString other = Write("other.ofd", Package({"0 0 210 297"}));
    // The claim is checked against the size. This package has one page fewer, so its size differs
    // and the call is refused.
    EXPECT_FALSE(document->OpenStream(other, 1));

    // A changed package replaces the file; the document reads it from now on.
    ASSERT_EQ(document->GetSdkDocument()->NewUnitID(), 101);
    QByteArray saved;
    ASSERT_TRUE(document->SaveToBuffer(saved));
    // The document lets go of its file before the file is replaced, and takes up the new one with
    // OpenStream afterwards.
    document->CloseStream();
    const QString replacement = Write("replacement.ofd", saved.toStdString());
    // QFile::rename does not overwrite an existing file, so the old one has to be removed first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement, path));
    ASSERT_TRUE(document->OpenStream(path, 0));
    EXPECT_EQ(document->GetPageCount(), 2);
    // The counter goes on from 101. The model loaded earlier was kept and not reset by reading the
    // new file.
    ASSERT_EQ(document->GetSdkDocument()->NewUnitID(), 102);
    QString chosen;
    // Saving has to read unchanged parts from the replaced file, so a good result shows that the
    // document really moved over to it.
    ASSERT_TRUE(document->Save(chosen));
    auto reopened = NewDocument();
    ASSERT_TRUE(reopened->Open(path));
    EXPECT_EQ(reopened->GetSdkDocument()->GetMaxUnitID(), 102u);
}

TEST_F(DocumentTest, DestroyAfterReadingIsRecordedFromTheExtensions) {
    // Puts an unrelated extension in front, so a search that stopped at the first Extension
    // element would miss the property. The file is reached through the Extensions reference in
    // Document.xml.
    auto withExtension = [](const std::string& property) {
        const std::string extensions =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Extensions xmlns:ofd=\"http://www.ofdspec.org/2016\">"
            "<ofd:Extension AppName=\"Other\"><ofd:Property Name=\"Unrelated\">1</ofd:Property></ofd:Extension>"
            "<ofd:Extension AppName=\"Writer\">" +
            property + "</ofd:Extension></ofd:Extensions>";
        return Package({"0 0 210 297"}, "<ofd:Extensions>Extends/Extensions.xml</ofd:Extensions>",
                       {{"Doc_0/Extends/Extensions.xml", extensions}});
    };
    const struct {
        const char* name;
        std::string bytes;
        bool destroy;
    } cases[] = {
        {"asked", withExtension("<ofd:Property Name=\"DestroyAfterReading\">1</ofd:Property>"), true},
        {"another value", withExtension("<ofd:Property Name=\"DestroyAfterReading\">0</ofd:Property>"), false},
        {"another property", withExtension("<ofd:Property Name=\"Keep\">1</ofd:Property>"), false},
        {"no extensions", Package({"0 0 210 297"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = NewDocument();
        // The same file name is used for each case. The document of the case before is gone by
        // then, as it ends with its round of the loop.
        ASSERT_TRUE(document->Open(Write("doc.ofd", c.bytes)));
        EXPECT_EQ(document->IsDestroyAfterReading(), c.destroy);
    }
}

}  // namespace
