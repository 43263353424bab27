// PDF documents and their file-type controller: opening files and bytes
// with password prompts (AES-128, RC4 with GB18030 password bytes, AES-256
// with UTF-8), permissions, parsing again with the kept password, and the
// save rules (copies byte for byte, a locked target, the source itself, a
// failing write), on fixtures written by MuPDF.
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/CQD_PDF_FileTypeControl.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/IQD_EncryptMgr.h"
#include "app/SafeFileWriter.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfDocument.h"
#include "tests/app/AppFakes.h"
#include "tests/docview/ScriptedPasswords.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

using XK::test::BuildPdfText;
using XK::test::PdfCipher;
using XK::test::RewritePdf;
using XK::test::SimplePdf;

using apptest::ScriptedPasswords;

// Two characters that take four bytes in GB18030 and six in UTF-8, so a password test shows which
// byte form the document accepted.
const QString kTyped = QStringLiteral("密码");

// QString hands out UTF-8, which is then converted. A failed conversion is recorded with EXPECT,
// not ASSERT, because ASSERT cannot be used in a function that returns a value.
std::string Gb18030(const QString& text) {
    std::string out;
    const std::string utf8 = text.toStdString();
    EXPECT_TRUE(XK::Utf8ToGb18030(utf8.data(), utf8.size(), out));
    return out;
}

// A well-formed catalog whose page tree is empty. Opening it has to fail because of the page
// count, not because the file cannot be parsed.
std::string ZeroPagePdf() {
    return RewritePdf(BuildPdfText({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
}

// Members are destroyed in reverse order, so the folder goes last. Documents from NewDocument hold
// the address of app and a sink that captures this fixture, so they must not outlive it.
struct PdfDocumentTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app.encrypt = &passwords;
    }
    // The QFile is closed, and so flushed, when the function returns; callers can open the path at
    // once. A file already there under that name is truncated.
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    std::string Read(const QString& path) {
        QFile file(path);
        // A marker instead of an empty string, so a missing file cannot pass for an empty one in a
        // comparison.
        if (!file.open(QIODevice::ReadOnly)) return "<missing>";
        return file.readAll().toStdString();
    }
    std::unique_ptr<CQD_PDF_Document> NewDocument() {
        auto document = std::make_unique<CQD_PDF_Document>(&app);
        // Documents made here report into the same list, so a count of messages covers all of a
        // test's documents together.
        document->SetMessageSink([this](const QString& text) { messages.append(text); });
        return document;
    }
    // Whether the document draws its first page (something dark on it).
    static bool DrawsPageOne(CQD_PDF_Document& document) {
        XK::PdfDocument* pdf = document.GetPdfDocument();
        if (!pdf) return false;
        std::unique_ptr<XK::PdfPage> page = pdf->LoadPage(0);
        if (!page) return false;
        auto bitmap = XK::CFX_DIBitmap::Create(100, 100, XK::DibFormat::kBgra);
        // Opaque white first: a dark pixel found afterwards must have come from the page.
        bitmap->Clear(0xFFFFFFFF);
        if (!page->Render(page->GetGeometry().userToPage, bitmap.get())) return false;
        // Tests bits 8 to 15 of each pixel, the green channel. White background gives 255 and
        // fails the limit of 100; black text or fill gives 0 and ends the search at once.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (((bitmap->GetPixel(x, y) >> 8) & 0xFF) < 100) return true;
        return false;
    }

    QTemporaryDir dir;
    apptest::FakeApp app;
    ScriptedPasswords passwords;
    QStringList messages;
};

TEST_F(PdfDocumentTest, OpensFilesAndBytesButNoPagelessPdf) {
    const std::string pdf = SimplePdf({{200, 100}, {200, 100}});
    const QString path = Write("a.pdf", pdf);
    auto document = NewDocument();
    ASSERT_TRUE(document->OpenDocument(path));
    EXPECT_EQ(document->GetPageCount(), 2);
    EXPECT_EQ(document->GetDocType(), 3);
    EXPECT_FALSE(document->IsOfdDocument());
    EXPECT_FALSE(document->IsUntitled());
    EXPECT_EQ(document->GetSourceFileName(), path);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetCurrentPageView(), nullptr);  // no window yet
    EXPECT_TRUE(DrawsPageOne(*document));

    auto memory = NewDocument();
    ASSERT_TRUE(memory->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size())));
    // Bytes have no path behind them, so the document counts as untitled. Save depends on this: it
    // asks for a name here but not for a document opened from a file.
    EXPECT_TRUE(memory->IsUntitled());
    EXPECT_TRUE(DrawsPageOne(*memory));

    const std::string none = ZeroPagePdf();
    ASSERT_FALSE(none.empty());
    EXPECT_FALSE(NewDocument()->OpenDocument(Write("none.pdf", none)));
    EXPECT_FALSE(NewDocument()->OpenFromMemory(none.data(), static_cast<qint64>(none.size())));
    EXPECT_FALSE(NewDocument()->OpenDocument(dir.filePath("missing.pdf")));
    EXPECT_FALSE(NewDocument()->OpenDocument(Write("text.pdf", "not a PDF at all")));
    // None of the failed opens above asked for a password, so an unreadable file is not mistaken
    // for an encrypted one.
    EXPECT_EQ(passwords.prompts, 0);
}

TEST_F(PdfDocumentTest, AskedAgainAfterAWrongPasswordAndCancelEndsTheOpen) {
    const std::string pdf = RewritePdf(SimplePdf({{200, 100}}), PdfCipher::kAes128, "right");
    ASSERT_FALSE(pdf.empty());
    const QString path = Write("aes.pdf", pdf);
    passwords.answers = {"wrong", "right"};
    auto document = NewDocument();
    ASSERT_TRUE(document->OpenDocument(path));
    // One prompt per answer: "wrong" is refused and leads to a second prompt, "right" ends the
    // loop.
    EXPECT_EQ(passwords.prompts, 2);
    EXPECT_TRUE(DrawsPageOne(*document));
    EXPECT_TRUE(app.showMessages);

    for (bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "file");
        passwords.prompts = 0;
        // The script holds one answer for two prompts. The second prompt finds nothing left and
        // acts as the user's cancel, hence the count of 2 below.
        passwords.answers = {"wrong"};
        auto cancelled = NewDocument();
        EXPECT_FALSE(fromMemory ? cancelled->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size()))
                                : cancelled->OpenDocument(path));
        EXPECT_EQ(passwords.prompts, 2);
        // A cancelled prompt is no failure to report.
        EXPECT_FALSE(app.showMessages);
        // The cancelled open cleared this flag. It is set again so that the next pass, and the
        // check after the loop, start from true and see their own effect.
        app.showMessages = true;
    }

    // Without the prompt service the open fails and is reported.
    app.encrypt = nullptr;
    EXPECT_FALSE(NewDocument()->OpenDocument(path));
    EXPECT_TRUE(app.showMessages);
}

TEST_F(PdfDocumentTest, PasswordBytesInGb18030AndUtf8) {
    struct Case {
        const char* name;
        PdfCipher cipher;
        std::string bytes;
    };
    // Each row encrypts with exact bytes, while the prompt later returns text. The open succeeds
    // only if the document turns that text into the same bytes.
    const Case cases[] = {
        {"RC4, GB18030 bytes", PdfCipher::kRc4, Gb18030(kTyped)},
        {"AES-256, UTF-8 bytes", PdfCipher::kAes256, kTyped.toStdString()},
        {"AES-128, Latin-1 bytes", PdfCipher::kAes128, std::string("caf\xE9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = RewritePdf(SimplePdf({{200, 100}}), c.cipher, c.bytes);
        ASSERT_FALSE(pdf.empty());
        passwords.prompts = 0;
        // The é of the typed text is the single byte E9 in Latin-1 but C3 A9 in UTF-8, so trying
        // UTF-8 alone would not open the AES-128 file.
        passwords.answers = {c.cipher == PdfCipher::kAes128 ? QStringLiteral("café") : kTyped};
        auto document = NewDocument();
        ASSERT_TRUE(document->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size())));
        // A single prompt in each case: the different encodings of one typed answer are tried
        // without asking the user again.
        EXPECT_EQ(passwords.prompts, 1);
        // The document keeps the bytes that were accepted, not the typed text, so the encoding
        // that worked is known afterwards.
        EXPECT_EQ(document->GetPdfDocument()->GetPasswordBytes(), c.bytes);
        EXPECT_TRUE(DrawsPageOne(*document));
    }
}

TEST_F(PdfDocumentTest, PermissionsFollowThePermissionWord) {
    const std::string plain = SimplePdf({{200, 100}});
    auto open = NewDocument();
    ASSERT_TRUE(open->OpenFromMemory(plain.data(), static_cast<qint64>(plain.size())));
    // A file without encryption has no permission word to restrict it, so each of these bits is
    // granted.
    for (uint32_t bit : {0x04u, 0x08u, 0x10u, 0x20u, 0x100u, 0x200u, 0x400u}) EXPECT_TRUE(open->HasPermission(bit));

    // Printing allowed, nothing else of the low bits.
    const int word = static_cast<int>(0xFFFFF0C0u | 0x04u);
    // The word is 0xFFFFF0C4, or -3900 as the signed number a PDF stores. Its low byte C4 has bits
    // 0x80, 0x40 and 0x04 set, leaving 0x08, 0x10 and 0x20 clear.
    const std::string pdf = RewritePdf(plain, PdfCipher::kAes128, "pw", word);
    passwords.answers = {"pw"};
    auto restricted = NewDocument();
    ASSERT_TRUE(restricted->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size())));
    EXPECT_TRUE(restricted->HasPermission(0x04));
    EXPECT_FALSE(restricted->HasPermission(0x08));
    EXPECT_FALSE(restricted->HasPermission(0x10));
    EXPECT_FALSE(restricted->HasPermission(0x20));
    // A mask with several bits passes when one of them is granted: 0x0C against the word leaves
    // 0x04, which is not zero, although 0x08 alone was refused above. Callers that need both
    // rights must ask twice.
    EXPECT_TRUE(restricted->HasPermission(0x08 | 0x04));
}

TEST_F(PdfDocumentTest, ReloadAndReopenUseTheAcceptedPassword) {
    const std::string pdf = RewritePdf(SimplePdf({{200, 100}, {200, 100}}), PdfCipher::kAes256, kTyped.toStdString());
    const QString path = Write("enc.pdf", pdf);
    passwords.answers = {kTyped};
    auto document = NewDocument();
    ASSERT_TRUE(document->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size())));
    // Pages made before stay usable beside the new document.
    std::unique_ptr<XK::PdfPage> before = document->GetPdfDocument()->LoadPage(1);
    // With no stream given, the document parses its present bytes again. The script's one answer
    // is used up, so a new prompt would make this fail.
    ASSERT_TRUE(document->Reload(nullptr));
    EXPECT_EQ(passwords.prompts, 1);
    EXPECT_EQ(document->GetPageCount(), 2);
    EXPECT_TRUE(DrawsPageOne(*document));
    // Reopen takes the bytes from a file this time, and the kept password has to fit them too.
    ASSERT_TRUE(document->Reopen(path, false));
    EXPECT_EQ(document->GetPageCount(), 2);
    EXPECT_TRUE(DrawsPageOne(*document));
    auto bitmap = XK::CFX_DIBitmap::Create(50, 50, XK::DibFormat::kBgra);
    // The page was loaded before two replacements of the parsed document. That it still renders
    // means it keeps alive what it needs from the old one.
    EXPECT_TRUE(before->Render(before->GetGeometry().userToPage, bitmap.get()));
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(pdf.data(), pdf.size());
    // A caller's stream replaces the document's bytes. The local reference holds the stream until
    // the test ends, so its lifetime is not in question here.
    ASSERT_TRUE(document->Reload(stream.Get()));
    EXPECT_TRUE(DrawsPageOne(*document));
    document->CloseStream();
    EXPECT_EQ(document->GetFileStream(), nullptr);
    // After CloseStream the page count is 0 rather than an error, so a closed document can still
    // be asked.
    EXPECT_EQ(document->GetPageCount(), 0);
}

// ---- saving ------------------------------------------------------------------------------

// Drives the next modal dialog (Qt's own widgets) from the event loop.
void WhenModal(std::function<void(QWidget*)> drive) {
    // The timer has no parent and deletes itself on both ways out. Call this function before the
    // code that opens the dialog: that call blocks, and the ticks arrive through the dialog's own
    // event loop.
    auto* timer = new QTimer;
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, attempts, drive] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->deleteLater();
            // Stopped before drive runs, because the key presses in it can process events, and
            // another tick would drive the dialog twice.
            timer->stop();
            drive(modal);
            return;
        }
        // At 10 ms a tick, 300 attempts give the dialog about three seconds; the next tick records
        // a failure.
        if (++*attempts > 300) {
            ADD_FAILURE() << "no modal dialog appeared";
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

TEST_F(PdfDocumentTest, SaveAndSaveAsCopyTheOpenedBytes) {
    const std::string pdf = SimplePdf({{200, 100}});
    const QString source = Write("source.pdf", pdf);
    auto document = NewDocument();
    ASSERT_TRUE(document->OpenDocument(source));
    QString chosen;
    EXPECT_FALSE(document->Save(chosen));  // from a file: nothing to save
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"source.pdf"});
    ASSERT_TRUE(document->SaveAs(dir.filePath("copy.pdf")));
    EXPECT_EQ(Read(dir.filePath("copy.pdf")), pdf);
    // Onto its own source, also by another name for it: nothing written.
    EXPECT_TRUE(document->SaveAs(source));
    EXPECT_TRUE(document->SaveAs(dir.filePath("./source.pdf")));
    EXPECT_EQ(Read(source), pdf);
    // The buffer starts with one byte of its own. SaveToBuffer must append, so the PDF is expected
    // from index 1 and the "x" has to be skipped.
    QByteArray buffer("x");
    ASSERT_TRUE(document->SaveToBuffer(buffer));
    EXPECT_EQ(buffer.mid(1).toStdString(), pdf);

    // Untitled: Save asks, offering only PDF, starting on the desktop.
    auto untitled = NewDocument();
    ASSERT_TRUE(untitled->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size())));
    QStringList filters;
    QString folder;
    // Capturing locals by reference works because Save below does not return until the dialog has
    // closed.
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        // This is the object name Qt gives the name field in its own file dialog; a native dialog
        // would offer no such child widget.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // Typed without a suffix. The check on chosen below expects "saved.pdf", so the suffix
        // must be added on the way.
        edit->setText(dir.filePath("saved"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    ASSERT_TRUE(untitled->Save(chosen));
    EXPECT_EQ(filters, QStringList{"PDF 文档(*.pdf)"});
    // The desktop, or where it would be when this account has none.
    const QFileInfo desktop(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // For a missing /home/u/Desktop, absolutePath drops the last part and the dialog is expected
    // in /home/u.
    EXPECT_EQ(QDir(folder).absolutePath(), desktop.isDir() ? desktop.absoluteFilePath() : desktop.absolutePath());
    EXPECT_EQ(chosen, dir.filePath("saved.pdf"));
    EXPECT_EQ(Read(chosen), pdf);
    ASSERT_TRUE(untitled->SaveAs(dir.filePath("again.pdf")));
    EXPECT_EQ(Read(dir.filePath("again.pdf")), pdf);
}

// A child process holds an fcntl write lock on the file until told to go
// (fcntl locks never conflict inside one process).
class LockingChild {
public:
    explicit LockingChild(const QString& path) {
        // Two one-way channels: ready carries the child's report to the parent, go tells the child
        // to end.
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        // Encoded before the fork, so the child needs nothing but system calls and does not
        // allocate through Qt.
        const QByteArray native = QFile::encodeName(path);
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            // The child must drop its copy of the write end. Otherwise its read on go would never
            // see end of file, and the destructor would wait forever.
            close(go[1]);
            // Opened for writing too, since fcntl refuses a write lock on a read-only descriptor.
            const int fd = open(native.constData(), O_RDWR);
            // Zeroed, so start and length are 0; with SEEK_SET that locks from the first byte to
            // the end of the file, however long it grows.
            struct flock lock{};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            // F_SETLK does not wait: a lock held elsewhere gives 'n' at once instead of hanging
            // the test.
            char byte = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            // Blocks until the parent closes its end, which returns 0. The lock lasts as long as
            // this process, and _exit leaves without running the exit handlers copied from the
            // parent.
            if (read(go[0], &byte, 1) < 0) _exit(1);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        m_go = go[1];
        char byte = 'n';
        // Waits for the report, so the lock is in place before the constructor returns. If the
        // child dies or fork fails, the closed write end gives 0 bytes and Locked stays false.
        m_locked = read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
    }
    // Closing go lets the child exit. Waiting for it avoids a zombie and makes sure the lock is
    // gone before the next statement runs.
    ~LockingChild() {
        if (m_pid <= 0) return;
        close(m_go);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_locked = false;
};

TEST_F(PdfDocumentTest, ALockedTargetOrAFailingWriteLeavesNoDamage) {
    const std::string pdf = SimplePdf({{200, 100}});
    const QString source = Write("source.pdf", pdf);
    const QString target = Write("target.pdf", "the user's file");
    auto document = NewDocument();
    ASSERT_TRUE(document->OpenDocument(source));
    auto untitled = NewDocument();
    ASSERT_TRUE(untitled->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size())));
    {
        // The lock lives as long as this block; the checks after it run on an unlocked file.
        LockingChild child(target);
        ASSERT_TRUE(child.Locked());
        EXPECT_FALSE(document->SaveAs(target));
        QString chosen;
        WhenModal([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            // Without the suffix, which the dialog adds: no question about
            // replacing the file.
            edit->setText(dir.filePath("target"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EXPECT_FALSE(untitled->Save(chosen));
        // Two saves have failed by now, yet the shared list holds a single message.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("无法保存为此文档")));
    }
    EXPECT_EQ(Read(target), "the user's file");

    // A write that fails half way: false, the target whole, nothing beside.
    SetFileWriteLimitForTesting(100);
    EXPECT_FALSE(document->SaveAs(target));
    EXPECT_FALSE(untitled->SaveAs(target));
    EXPECT_FALSE(untitled->WriteToFile(dir.filePath("new.pdf")));
    // The limit is set through a free function and belongs to no document, so it would also stop
    // the complete write below if it were not lifted.
    SetFileWriteLimitForTesting(-1);
    EXPECT_EQ(Read(target), "the user's file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"source.pdf", "target.pdf"}));
    // The whole document written anew opens again.
    ASSERT_TRUE(document->WriteToFile(dir.filePath("written.pdf")));
    EXPECT_TRUE(NewDocument()->OpenDocument(dir.filePath("written.pdf")));
}

// ---- the controller -----------------------------------------------------------------------

struct ControllerTest : PdfDocumentTest {
    void SetUp() override {
        // The base SetUp connects the password service to app; an override that skipped it would
        // leave the prompts without their script.
        PdfDocumentTest::SetUp();
        control = std::make_unique<CQD_PDF_FileTypeControl>(&app, [this](CQD_PDF_Document* document,
                                                                          const QString& title) -> IQD_ChildFrame* {
            // Recorded before the refusal is looked at, so a refused window still adds a title but
            // no document.
            titles.append(title);
            if (refuse) return nullptr;
            // Accepting the window means taking ownership of the raw pointer. On the null return
            // above it stays with the controller, which must dispose of it.
            documents.emplace_back(document);
            // No real frame, just a non-null value for success. Calling through it would be
            // undefined behaviour, so the controller may do no more than test it or pass it on.
            return reinterpret_cast<IQD_ChildFrame*>(this);
        });
    }
    std::unique_ptr<CQD_PDF_FileTypeControl> control;
    // Declared after control, so the documents are destroyed before it, and before app in the base
    // class, whose address they hold.
    std::vector<std::unique_ptr<CQD_PDF_Document>> documents;
    QStringList titles;
    bool refuse = false;
};

TEST_F(ControllerTest, ClaimsPdfSuffixesAndSavesPdfDocumentsOnly) {
    bool package = false;
    EXPECT_TRUE(control->GetFilterForFile("A.PDF", package));
    EXPECT_TRUE(control->GetFilterForFile("/x/b.pdf", package));
    // The last suffix decides. The next two cases add that a bare "pdf" without a dot and a name
    // ending in a dot have no suffix to match.
    EXPECT_FALSE(control->GetFilterForFile("a.pdf.txt", package));
    EXPECT_FALSE(control->GetFilterForFile("pdf", package));
    EXPECT_FALSE(control->GetFilterForFile("a.", package));
    EXPECT_EQ(control->GetFilterCount(), 1);
    EXPECT_EQ(control->GetFilterInfo(0)->chineseText, QStringLiteral("PDF文档(*.pdf)"));

    CQD_PDF_Document pdf(&app);
    apptest::FakeDocument ofd;
    // The format name is compared without regard to case, and a PDF document may also be saved as
    // OFD. The last check below shows that the kind of document counts as well as the format.
    EXPECT_TRUE(control->CanSaveAs("OFD", &pdf));
    EXPECT_TRUE(control->CanSaveAs("pdf", &pdf));
    EXPECT_FALSE(control->CanSaveAs("png", &pdf));
    EXPECT_FALSE(control->CanSaveAs("pdf", &ofd));
}

TEST_F(ControllerTest, OpensFilesBytesAndDevicesIntoWindows) {
    const std::string pdf = SimplePdf({{200, 100}});
    const QString path = Write("doc.pdf", pdf);
    ASSERT_TRUE(control->OpenDocument(path));
    ASSERT_TRUE(control->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size()), QString()));
    ASSERT_TRUE(control->OpenFromMemory(pdf.data(), static_cast<qint64>(pdf.size()), "given.pdf"));
    QBuffer device;
    device.setData(pdf.data(), static_cast<qsizetype>(pdf.size()));
    ASSERT_TRUE(control->OpenDocument(QString(), &device));
    // The four ways to a title, in order: the file's name, a default for bytes with an empty
    // title, the title given, and an empty one for a device without a path.
    EXPECT_EQ(titles, (QStringList{"doc.pdf", QStringLiteral("无标题.pdf"), "given.pdf", QString()}));
    EXPECT_FALSE(documents[0]->IsUntitled());
    EXPECT_TRUE(documents[3]->IsUntitled());

    EXPECT_FALSE(control->OpenDocument(dir.filePath("missing.pdf")));
    QBuffer empty;
    EXPECT_FALSE(control->OpenDocument(QString(), &empty));
    // A refused window takes the document with it.
    refuse = true;
    EXPECT_FALSE(control->OpenDocument(path));
    // Five titles but four documents: the missing file and the empty device failed before a window
    // was requested, and the refused open added the fifth title.
    EXPECT_EQ(titles.size(), 5);
    EXPECT_EQ(documents.size(), 4u);

    // Save As of the active PDF document by suffix.
    app.activeDocument = documents[0].get();
    EXPECT_TRUE(control->SaveAs(dir.filePath("copy.pdf")));
    EXPECT_EQ(Read(dir.filePath("copy.pdf")), pdf);
    EXPECT_FALSE(control->SaveAs(dir.filePath("copy.png")));
    EXPECT_FALSE(control->SaveAs(dir.filePath("copy")));
    // app outlives the documents vector, so the pointer is cleared before its document is
    // destroyed.
    app.activeDocument = nullptr;
}

}  // namespace
