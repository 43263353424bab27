// The OFD attachment manager: format sniffing, copies in private folders
// under cleaned names, opening in the reader or through the system's program
// after a question, refused types and external locations, export, and the
// copies going with their document. The system's opener and the reader are
// recording fakes: no program is started.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_MainWindow.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/CQD_OFD_ActionMgr.h"
#include "docview/CQD_OFD_ChildFrame.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "panels/attachments/CQD_OFD_FA_Instance.h"
#include "tests/app/AppFakes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/SafeSave.h"
#include "panels/attachments/CQD_OFD_FileAttachmentMgr.h"
#include "support/OfdFixture.h"

namespace {

namespace fs = std::filesystem;

std::string CorpusBytes(const char* relative) {
    const fs::path path = fs::path(KR_CORPUS_DIR) / relative;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Opened {
    std::string bytes;
    std::unique_ptr<XK::CParser> parser;
    XK::CDocument* document = nullptr;
};

Opened OpenBytes(const std::string& bytes) {
    Opened opened;
    opened.bytes = bytes;
    opened.parser = XK::test::OpenPackage(opened.bytes);
    if (opened.parser) opened.document = opened.parser->GetDocument(XK::DocRef{0, -1});
    return opened;
}

Opened OpenEmpty() {
    return OpenBytes(XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml", XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>", "", "")}}));
}

XK::CAttachment* Add(XK::CDocument* document, const std::string& content, const std::wstring& name,
                     const std::wstring& format, const std::wstring& usage = {}) {
    XK::CAttachments* list = document->GetAttachments();
    if (!list) list = document->CreateAttachments();
    XK::CAttachment* entry = list->InsertAttachment(-1);
    XK::CStreamRef bytes = XK::CreateMemoryStreamCopy(content.data(), content.size());
    entry->SetFileData(bytes.Detach(), L"data", L"bin");
    entry->SetName(name);
    entry->SetFormat(format);
    if (!usage.empty()) entry->SetUsage(usage);
    return entry;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The manager with recording fakes; questions are answered with answer.
struct Rig {
    Rig() {
        CQD_OFD_FileAttachmentMgr::Services services;
        services.openWithSystem = [this](const QString& path) {
            handedOver.push_back(path);
            handedOverBytes.push_back(FileBytes(path));
            return openerSucceeds;
        };
        services.openInReader = [this](const QString& path) {
            inReader.push_back(path);
            return true;
        };
        services.ask = [this](const QString& question) {
            questions.push_back(question);
            return answer;
        };
        services.message = [this](const QString& text) { messages.push_back(text); };
        manager->SetServices(services);
    }
    std::unique_ptr<CQD_OFD_FileAttachmentMgr> manager = std::make_unique<CQD_OFD_FileAttachmentMgr>(nullptr);
    std::vector<QString> handedOver, inReader;
    std::vector<QByteArray> handedOverBytes;
    QStringList questions, messages;
    bool answer = true;
    bool openerSucceeds = true;
};

void ExpectPrivateFolderOf(const QString& path) {
    const QFileInfo info(path);
    ASSERT_TRUE(info.isFile()) << path.toStdString();
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(info.absolutePath()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(info.absolutePath().startsWith(QDir::tempPath()));
}

TEST(OfdAttachmentMgr, CorpusAttachmentWithoutFormatIsAskedForThenHandedOver) {
    Opened opened = OpenBytes(CorpusBytes("ofd/easyofd-rust/tests/fixtures/ofdrw_gen/gen_12_attachment.ofd"));
    if (opened.bytes.empty()) GTEST_SKIP() << "corpus not present";
    ASSERT_NE(opened.document, nullptr);
    const auto visible = CQD_OFD_FileAttachmentMgr::VisibleAttachments(opened.document);
    ASSERT_EQ(visible.size(), 1u);
    XK::CAttachment* entry = visible[0];
    EXPECT_TRUE(entry->GetFormat().empty());
    XK::CStreamRef stream = entry->OpenFileStreamShared();
    EXPECT_EQ(CQD_OFD_FileAttachmentMgr::SniffFormat(stream.Get()), QString());

    Rig rig;
    rig.answer = false;
    EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
    // Without a suffix the copy has no trailing dot either.
    EXPECT_EQ(rig.questions, QStringList{"是否使用系统程序打开附件：test_attachment？"});
    EXPECT_TRUE(rig.handedOver.empty());

    rig.answer = true;
    EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
    ASSERT_EQ(rig.handedOver.size(), 1u);
    EXPECT_EQ(QFileInfo(rig.handedOver[0]).fileName(), "test_attachment");
    ExpectPrivateFolderOf(rig.handedOver[0]);
    EXPECT_EQ(rig.handedOverBytes[0].size(), 48);

    // The user who agreed in the action's own question is not asked again.
    rig.questions.clear();
    EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry, true));
    EXPECT_TRUE(rig.questions.empty());
    EXPECT_EQ(rig.handedOver.size(), 2u);
}

TEST(OfdAttachmentMgr, SniffedAndNamedFormatsChooseTheReaderOrTheOpener) {
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    struct Case {
        std::string content;
        std::wstring name, format;
        bool inReader;
        const char* fileName;
    };
    const Case cases[] = {
        {std::string("PK\3\4rest of a package"), L"pack", L"", true, "pack.ofd"},
        {"%PDF-1.7 body", L"doc", L"", true, "doc.pdf"},
        {"%PDF-1.7 body", L"report.pdf", L"pdf", true, "report.pdf"},
        // Both the ending and the format test are case-sensitive.
        {"%PDF-1.7 body", L"report.pdf", L"PDF", false, "report.pdf.PDF"},
    };
    for (const Case& c : cases) {
        Rig rig;
        XK::CAttachment* entry = Add(opened.document, c.content, c.name, c.format);
        EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
        const std::vector<QString>& used = c.inReader ? rig.inReader : rig.handedOver;
        ASSERT_EQ(used.size(), 1u) << c.fileName;
        EXPECT_EQ(QFileInfo(used[0]).fileName(), c.fileName);
        EXPECT_EQ(FileBytes(used[0]), QByteArray::fromStdString(c.content));
        EXPECT_EQ((c.inReader ? rig.handedOver : rig.inReader).size(), 0u);
    }

    // A second open of the same stored attachment makes a second copy.
    Rig rig;
    XK::CAttachment* entry = Add(opened.document, std::string("PK\3\4 more"), L"twice", L"");
    EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
    EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
    ASSERT_EQ(rig.inReader.size(), 2u);
    EXPECT_NE(QFileInfo(rig.inReader[0]).absolutePath(), QFileInfo(rig.inReader[1]).absolutePath());
}

TEST(OfdAttachmentMgr, HostileNamesStayInsideTheirPrivateFolder) {
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    struct Case {
        std::wstring name;
        const char* fileName;
    };
    const Case cases[] = {
        {L"../x", "x.txt"},
        {L"/abs/x", "x.txt"},
        {L"C:\\x", "x.txt"},
        {L"a/b", "b.txt"},
        {std::wstring(L"a\0b", 3), "ab.txt"},
        {L"..", "attachment.txt"},
        {L".hidden", "hidden.txt"},
        {L"", "attachment.txt"},
    };
    Rig rig;
    for (const Case& c : cases) {
        XK::CAttachment* entry = Add(opened.document, "text", c.name, L"txt");
        const QString path = rig.manager->ExtractAttachmentById(opened.document, entry->GetID());
        ASSERT_FALSE(path.isEmpty()) << c.fileName;
        EXPECT_EQ(QFileInfo(path).fileName(), c.fileName);
        ExpectPrivateFolderOf(path);
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{c.fileName});
    }
    // A long name is cut to 200 bytes of UTF-8 without splitting a character.
    const QString cut = CQD_OFD_FileAttachmentMgr::SanitizeFileName(QString(150, QChar(0x53d1)));
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_EQ(cut, QString(66, QChar(0x53d1)));
    // A format with path parts is only a suffix.
    XK::CAttachment* entry = Add(opened.document, "text", L"name", L"../../x");
    const QString path = rig.manager->ExtractAttachmentById(opened.document, entry->GetID());
    EXPECT_EQ(QFileInfo(path).fileName(), "name.....x");
    ExpectPrivateFolderOf(path);
    // Every extraction made a new folder.
    const std::vector<QString> folders = rig.manager->TempFolders();
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), static_cast<qsizetype>(folders.size()));
}

TEST(OfdAttachmentMgr, ExecutableTypesAreNeverHandedOver) {
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    for (const wchar_t* format : {L"exe", L"sh", L"desktop", L"bat", L"EXE", L"AppImage"}) {
        Rig rig;
        XK::CAttachment* entry = Add(opened.document, "#!/bin/sh\n", L"setup", format);
        EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry, true));
        EXPECT_TRUE(rig.handedOver.empty());
        EXPECT_TRUE(rig.questions.empty());
        EXPECT_EQ(rig.messages, QStringList{QString("不能打开\"%1\"格式的附件。").arg(QString::fromWCharArray(format))});
        EXPECT_TRUE(rig.manager->TempFolders().empty());  // not even copied
    }
}

// The type check reads the suffix that goes on disk: a control character or
// a tab inside the format, a format left empty under a script's name, a
// trailing dot, never let a program type through; what is asked names the
// file with its suffix.
TEST(OfdAttachmentMgr, TheSuffixOnDiskIsTheOneChecked) {
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    struct Case {
        const char* what;
        std::wstring name, format;
        const char* refused;   // the type named in the refusal; null: handed over
        const char* fileName;  // of a copy handed over
    };
    const Case cases[] = {
        {"DEL inside the format", L"evil", L"desk\x7ftop", "desktop", nullptr},
        {"a tab inside the format", L"evil", L"desk\ttop", "desktop", nullptr},
        {"a newline at the format's end", L"evil", L"sh\n", "sh", nullptr},
        {"no format, a script's name", L"evil3.sh", L"", "sh", nullptr},
        {"no format, a script's name with a trailing dot", L"evil4.sh.", L"", "sh", nullptr},
        {"a trailing dot after the format", L"evil5", L"desktop.", "desktop", nullptr},
        {"a dotted format ending in a program type", L"evil6", L"tar.desktop", "tar.desktop", nullptr},
        {"a space after the format", L"evil7", L"exe ", "exe", nullptr},
        {"no format, a text's name", L"notes.txt", L"", nullptr, "notes.txt"},
        {"no format and no suffix", L"readme", L"", nullptr, "readme"},
        {"a trailing dot after a harmless format", L"page", L"txt.", nullptr, "page.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        XK::CAttachment* entry = Add(opened.document, "#!/bin/sh\necho hi\n", c.name, c.format);
        EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
        if (c.refused) {
            EXPECT_TRUE(rig.handedOver.empty());
            EXPECT_TRUE(rig.questions.empty());
            EXPECT_EQ(rig.messages, QStringList{QString("不能打开\"%1\"格式的附件。").arg(c.refused)});
            EXPECT_TRUE(rig.manager->TempFolders().empty());
        } else {
            ASSERT_EQ(rig.handedOver.size(), 1u);
            EXPECT_EQ(QFileInfo(rig.handedOver[0]).fileName(), c.fileName);
            EXPECT_EQ(rig.questions, QStringList{QString("是否使用系统程序打开附件：%1？").arg(c.fileName)});
        }
    }
    for (const char* format : {"desk\x7ftop", "sh.", " exe", "x.bat", "run\t"})
        EXPECT_TRUE(IQD_OFD_FileAttachmentMgr::IsBlockedFormat(QString::fromLatin1(format))) << format;
    EXPECT_FALSE(IQD_OFD_FileAttachmentMgr::IsBlockedFormat(QStringLiteral("txt")));
}

TEST(OfdAttachmentMgr, OpenerFailureIsReportedAndTheCopyStaysUntilTheDocumentCloses) {
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    Rig rig;
    rig.openerSucceeds = false;
    XK::CAttachment* entry = Add(opened.document, "plain", L"notes", L"txt");
    // Told once, by the manager: no program for the kind, and where the
    // whole copy is (never that the attachment is damaged).
    EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
    ASSERT_EQ(rig.handedOver.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(rig.handedOver[0]));
    EXPECT_EQ(FileBytes(rig.handedOver[0]), QByteArray("plain"));
    EXPECT_EQ(rig.messages,
              QStringList{"没有可以打开此类文件（.txt）的程序。附件的副本保存在：" + rig.handedOver[0]});

    // Another document's close leaves it; its own document's close removes
    // the copy and its folder.
    rig.manager->ReleaseDocumentCopies("another document");
    EXPECT_TRUE(QFileInfo::exists(rig.handedOver[0]));
    rig.manager->ReleaseDocumentCopies(opened.document->GetDocumentKey());
    EXPECT_FALSE(QFileInfo::exists(rig.handedOver[0]));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(rig.handedOver[0]).absolutePath()));

    // The manager's end removes every copy left.
    rig.openerSucceeds = true;
    EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry));
    ASSERT_EQ(rig.handedOver.size(), 2u);
    const QString folder = QFileInfo(rig.handedOver[1]).absolutePath();
    EXPECT_TRUE(QFileInfo::exists(folder));
    rig.manager.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(OfdAttachmentMgr, ExternalAttachmentsResolveOnlyBesideTheDocument) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString documentPath = dir.filePath("doc.ofd");
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    {
        QFile file(dir.filePath("sub/x.ofd"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\3\4");
    }
    Rig rig;
    Opened external = OpenBytes(XK::test::MakePackage(
        {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          XK::test::DocumentXml("<ofd:MaxUnitID>10</ofd:MaxUnitID>", "",
                                "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments>")},
         {"Doc_0/Attachs/Attachments.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ofd:Attachments xmlns:ofd=\"http://www.ofdspec.org/2016\">"
          "<ofd:Attachment ID=\"1\" Name=\"x\" Format=\"ofd\" Usage=\"external\"><ofd:FileLoc>sub/x.ofd</ofd:FileLoc></ofd:Attachment>"
          "<ofd:Attachment ID=\"2\" Name=\"p\" Usage=\"external\"><ofd:FileLoc>/etc/passwd</ofd:FileLoc></ofd:Attachment>"
          "<ofd:Attachment ID=\"3\" Name=\"u\" Usage=\"external\"><ofd:FileLoc>../../x</ofd:FileLoc></ofd:Attachment>"
          "<ofd:Attachment ID=\"4\" Name=\"s\" Usage=\"external\"><ofd:FileLoc>smb://h/x</ofd:FileLoc></ofd:Attachment>"
          "<ofd:Attachment ID=\"5\" Name=\"n\" Usage=\"external\"><ofd:FileLoc>//h/x</ofd:FileLoc></ofd:Attachment>"
          "<ofd:Attachment ID=\"6\" Name=\"m\" Usage=\"external\"><ofd:FileLoc>sub/missing.ofd</ofd:FileLoc></ofd:Attachment>"
          "</ofd:Attachments>"}}));
    ASSERT_NE(external.document, nullptr);
    XK::CAttachments* list = external.document->GetAttachments();
    ASSERT_NE(list, nullptr);

    XK::CAttachment* beside = list->FindByID(1);
    ASSERT_NE(beside, nullptr);
    EXPECT_TRUE(rig.manager->OpenAttachment(external.document, beside, false, documentPath));
    EXPECT_TRUE(rig.manager->OpenAttachment(external.document, beside, false, documentPath));
    ASSERT_EQ(rig.inReader.size(), 1u);  // the second open finds it open
    EXPECT_EQ(QFileInfo(rig.inReader[0]).canonicalFilePath(), QFileInfo(dir.filePath("sub/x.ofd")).canonicalFilePath());
    rig.manager->ForgetOpenedDocument(rig.inReader[0]);
    EXPECT_TRUE(rig.manager->OpenAttachment(external.document, beside, false, documentPath));
    EXPECT_EQ(rig.inReader.size(), 2u);  // its window closed: opened again

    for (uint32_t id : {2u, 3u, 4u, 5u, 6u}) {
        rig.messages.clear();
        EXPECT_TRUE(rig.manager->OpenAttachment(external.document, list->FindByID(id), false, documentPath)) << id;
        EXPECT_EQ(rig.messages, QStringList{"打开附件文件发生错误，检查附件文件是否存在或损坏。"}) << id;
    }
    EXPECT_EQ(rig.inReader.size(), 2u);
    EXPECT_TRUE(rig.handedOver.empty());
}

TEST(OfdAttachmentMgr, ExportWritesTheSameBytesAndKeepsTheTargetOnFailure) {
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string content(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 % 251);
    XK::CAttachment* entry = Add(opened.document, content, L"big", L"bin");
    Rig rig;
    const QString target = dir.filePath("big.bin");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString error;
    ASSERT_TRUE(rig.manager->ExportAttachment(entry, target, &error)) << error.toStdString();
    EXPECT_EQ(FileBytes(target), QByteArray::fromStdString(content));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});

    // A target in a missing folder fails and makes nothing.
    EXPECT_FALSE(rig.manager->ExportAttachment(entry, dir.filePath("none/big.bin"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));

    // A full disk: the export fails and the earlier file stays whole.
    for (const qint64 limit : {0, 1 << 20}) {
        SCOPED_TRACE(limit);
        XK::SetFileWriteLimitForTesting(limit);
        EXPECT_FALSE(rig.manager->ExportAttachment(entry, target, &error));
        XK::SetFileWriteLimitForTesting(-1);
        EXPECT_EQ(FileBytes(target), QByteArray::fromStdString(content));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
    }
}

// A copy for the desktop's opener that a full disk cuts short is never
// handed over, and no part of it stays behind.
TEST(OfdAttachmentMgr, ACopyCutShortByAFullDiskIsNotHandedOver) {
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    XK::CAttachment* entry = Add(opened.document, std::string(300000, 'n'), L"notes", L"txt");
    for (const qint64 limit : {0, 4096, 200000}) {
        SCOPED_TRACE(limit);
        Rig rig;
        XK::SetFileWriteLimitForTesting(limit);
        EXPECT_TRUE(rig.manager->OpenAttachment(opened.document, entry, true));
        XK::SetFileWriteLimitForTesting(-1);
        EXPECT_TRUE(rig.handedOver.empty());
        EXPECT_EQ(rig.messages, QStringList{CQD_OFD_FileAttachmentMgr::ExtractErrorText()});
        for (const QString& folder : rig.manager->TempFolders())
            EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST(OfdAttachmentMgr, UnknownIdsAndMissingDocumentsOpenNothing) {
    Rig rig;
    EXPECT_FALSE(rig.manager->OpenAttachmentById(4711));  // no active document
    Opened opened = OpenEmpty();
    ASSERT_NE(opened.document, nullptr);
    EXPECT_EQ(rig.manager->ExtractAttachmentById(opened.document, 4711), QString());
    EXPECT_FALSE(rig.manager->OpenAttachment(opened.document, nullptr));
}

// The reader as the program builds it, in its main window offscreen: the
// GotoA action of the action manager reaches the attachments module, an OFD
// attachment opens in a second window, and closing a document removes the
// copies of its attachments.
class OfdAttachmentWindowTest : public apptest::ReaderWindowTest {
protected:
    OfdAttachmentWindowTest() : ReaderWindowTest(QSize(800, 600)) {}
    // Only the attachment's question is agreed to (never a save).
    int MessageAnswer(const QString& text) override {
        return text.startsWith("是否打开附件") ? kMessageBoxYes : kMessageBoxNo;
    }
};

TEST_F(OfdAttachmentWindowTest, GotoAOpensThroughTheModuleAndClosingRemovesTheCopies) {
    const std::string relative = "ofd/ofdrw/ofdrw-converter/src/test/resources/999.ofd";
    const std::string packageBytes = CorpusBytes(relative.c_str());
    if (packageBytes.empty()) GTEST_SKIP() << "corpus not present";
    // A copy of its own, so that nothing can change the corpus file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("999.ofd");
    ASSERT_TRUE(QFile::copy(QString::fromStdString((fs::path(KR_CORPUS_DIR) / relative).string()), file));

    auto* module = dynamic_cast<CQD_OFD_FA_Instance*>(m_app->GetInstance("OFD_FileAttachment"));
    ASSERT_NE(module, nullptr);
    CQD_OFD_FileAttachmentMgr* manager = module->GetOfdAttachmentMgr();
    EXPECT_EQ(m_app->GetProviderMgr()->GetOFDProvider()->GetAttachmentModule(), manager);
    std::vector<QString> handedOver;
    CQD_OFD_FileAttachmentMgr::Services services;
    services.openWithSystem = [&handedOver](const QString& path) {
        handedOver.push_back(path);
        return true;
    };
    services.ask = [this](const QString& question) {
        m_messages.append(question);
        return true;
    };
    services.message = [this](const QString& text) { m_messages.append(text); };
    manager->SetServices(services);

    ASSERT_TRUE(m_window->OpenDocument(file)) << m_messages.join('\n').toStdString();
    CQD_OFD_ChildFrame* frame = ActiveFrame();
    ASSERT_NE(frame, nullptr);
    XK::CDocument* model = frame->GetOFDDocument()->GetSdkDocument();
    XK::CAttachment* text = Add(model, "plain notes", L"notes", L"txt");
    XK::CAttachment* package = Add(model, packageBytes, L"inner", L"");
    const uint32_t textId = text->GetID();
    const uint32_t packageId = package->GetID();

    // A click on a GotoA: the action's question is the only one.
    // The action manager's own questions and messages; its attachments go to
    // the module.
    CQD_OFD_ActionMgr actions(m_app.get());
    CQD_OFD_ActionMgr::Services questions;
    questions.ask = services.ask;
    questions.message = services.message;
    actions.SetServices(questions);
    XK::CActionGotoA go;
    go.SetAttachID(textId);
    m_messages.clear();
    EXPECT_TRUE(actions.DoAction(frame->GetOFDDisplayView(), &go));
    EXPECT_EQ(m_messages, QStringList{"是否打开附件：notes？"});
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(QFileInfo(handedOver[0]).fileName(), "notes.txt");

    // With the action's question off, the module still asks before the
    // system's program gets the file.
    m_settings->SetValue("bOpenFAAsk", false, "prefersetting");
    m_messages.clear();
    EXPECT_TRUE(actions.DoAction(frame->GetOFDDisplayView(), &go));
    EXPECT_EQ(m_messages, QStringList{"是否使用系统程序打开附件：notes.txt？"});
    // Run by the page's opening, the action asks even with its question off,
    // and the module asks nothing more.
    m_messages.clear();
    go.SetEvent(XK::kEventPO);
    EXPECT_TRUE(actions.DoAction(frame->GetOFDDisplayView(), &go));
    EXPECT_EQ(m_messages, QStringList{"是否打开附件：notes？"});
    ASSERT_EQ(handedOver.size(), 3u);

    // An unknown ID: false and the action manager's message.
    go.SetAttachID(4711);
    go.SetEvent(XK::kEventClick);
    m_messages.clear();
    EXPECT_FALSE(actions.DoAction(frame->GetOFDDisplayView(), &go));
    EXPECT_EQ(m_messages, QStringList{"打开附件失败，请确认附件是否被损坏。"});

    // The stored package opens as a second OFD window.
    EXPECT_TRUE(manager->OpenAttachmentById(packageId));
    ASSERT_EQ(m_window->GetChildFrameCount(), 2);
    CQD_OFD_ChildFrame* inner = ActiveFrame();
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, frame);
    EXPECT_EQ(inner->windowTitle(), "inner.ofd");
    m_window->CloseChildFrame(inner);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_window->GetChildFrameCount(), 1);

    // Closing the document removes every copy of its attachments.
    for (const QString& path : handedOver) EXPECT_TRUE(QFileInfo::exists(path));
    m_window->CloseChildFrame(ActiveFrame());
    QCoreApplication::processEvents();
    for (const QString& path : handedOver) EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(manager->TempFolders().empty());
}

// The desktop's opener runs apart from the reader and reports nothing, so
// whether a program takes the type is asked of the desktop first: a file of
// no known type has none, until the user's mimeapps.list names one.
TEST(DesktopProgram, AskedOfTheDesktopsOwnDefaults) {
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* names[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"};
    std::vector<std::pair<QByteArray, QByteArray>> kept;
    for (const char* name : names) kept.emplace_back(name, qgetenv(name));
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", dir.filePath("systemconfig").toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("data/applications")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
    const QString blob = dir.filePath("records.kvq");
    ASSERT_TRUE(apptest::WriteFile(blob, std::string("\x01\x02\x03\x04 binary", 11)));

    EXPECT_FALSE(CQD_OFD_FileAttachmentMgr::DesktopHasProgramFor(blob));
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("data/applications/viewer.desktop"),
                                   "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %f\n"
                                   "MimeType=application/octet-stream;\n"));
    ASSERT_TRUE(apptest::WriteFile(dir.filePath("config/mimeapps.list"),
                                   "[Default Applications]\napplication/octet-stream=viewer.desktop\n"));
    EXPECT_TRUE(CQD_OFD_FileAttachmentMgr::DesktopHasProgramFor(blob));

    for (const auto& [name, value] : kept) {
        if (value.isNull()) {
            qunsetenv(name.constData());
        } else {
            qputenv(name.constData(), value);
        }
    }
}

}  // namespace
