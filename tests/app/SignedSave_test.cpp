// A save over a signed document in the reader's window: before the first
// save that would change a part a valid signature covers, the reader asks
// (save anyway, Save As, cancel); cancel keeps the file and the edits, Save
// As leaves the signed original whole, and the question comes once per
// document. Editing stays allowed throughout.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/IQD_ProviderMgr.h"
#include "app/IQD_SealTransition.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CSigns.h"
#include "support/OfdFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"

namespace {

// Fails the test when a modal dialog shows while it lives (and closes it).
class NoModal : public QObject {
public:
    // Polling from a timer works because a modal dialog runs its own event loop, which keeps
    // delivering timeouts while the save call that opened the dialog is still blocked. A check
    // placed after the save would come too late to see it.
    NoModal() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "a dialog showed: " << modal->windowTitle().toStdString();
                // Rejecting ends the dialog's loop, so the blocked save returns and the test
                // reports the failure instead of hanging.
                modal->reject();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Each test starts from a fresh, writable copy of a signed sample, already open in the window and
// with its one signature valid. Tests then draw on it, save, and compare the file on disk with the
// digest taken at the start.
class SignedSaveTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        m_signed = m_dir.filePath(QStringLiteral("X.ofd"));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(krtest::SampleFile("signed.ofd")), m_signed));
        // QFile::copy carries the source's permissions over, so a read-only sample would give a
        // copy that no save could overwrite.
        QFile(m_signed).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(m_window->OpenDocument(m_signed)) << m_messages.join('\n').toStdString();
        // The question depends on a valid signature, so a sample that fails here would make the
        // later checks meaningless. A failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(SignatureValid());
        m_original = Digest(m_signed);
    }
    IQD_OFD_Document* Document() { return dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()); }
    // Asks the open document's model, not the file on disk. A missing document, signature list or
    // seal service, or a count other than one, gives false instead of a crash.
    bool SignatureValid() {
        XK::CDocument* model = Document() ? Document()->GetSdkDocument() : nullptr;
        XK::CSigns* signs = model ? model->GetSignatures() : nullptr;
        IQD_SealTransition* seals = m_app->GetSealTransition();
        return signs && signs->GetSignCount() == 1 && seals && seals->IsSignatureValid(signs->GetSign(0));
    }
    // A rectangle drawn on the first page with the rectangle tool.
    void DrawRectangle(int offset = 0) {
        m_app->GetProviderMgr()->GetOFDProvider()->SetCurrentTool(QStringLiteral("Rectangle"));
        CQD_OFD_DisplayView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        const XK::CFX_RectF page = view->GetPageView(0)->GetPageRect();
        // Presses start at the page centre plus the offset. The first rectangle covers 60 by 40
        // pixels from there, so a second one with offset 80 starts clear of it and does not press
        // on the existing annotation.
        const QPoint from(static_cast<int>(page.left + page.width / 2) + offset,
                          static_cast<int>(page.top + page.height / 2) + offset);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(30, 20));
        QTest::mouseMove(view, from + QPoint(60, 40));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(60, 40));
        QApplication::processEvents();
        // The drawing tool is put away so that later mouse input cannot add another shape.
        m_app->GetProviderMgr()->GetOFDProvider()->SetCurrentTool(QStringLiteral("Hand"));
        ASSERT_TRUE(Document()->IsModified());
    }
    static QByteArray Digest(const QString& path) {
        QFile file(path);
        // A file that cannot be opened gives an empty array, which differs from the digest of any
        // real content.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    // The annotations of the first page of the file as saved.
    static int AnnotationsIn(const QString& path) {
        // The bytes are parsed afresh from disk, so the count shows what was written and not what
        // the open document holds. A file that cannot be opened or parsed gives -1, which keeps it
        // apart from a page with 0 annotations.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        std::unique_ptr<XK::CParser> parser = XK::test::OpenPackage(file.readAll().toStdString());
        XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        if (!document) return -1;
        int count = 0;
        for (XK::CAnnots* list : document->GetPageAnnotLists(document->GetPage(0))) count += list->GetAnnotCount();
        return count;
    }

    QTemporaryDir m_dir;
    QString m_signed;
    QByteArray m_original;
};

TEST_F(SignedSaveTest, CancelKeepsTheFileAndTheEdits) {
    DrawRectangle();
    EXPECT_FALSE(m_app->IsAnnotEditBlocked());
    QString question;
    // The answer has to be arranged before the save, because the save does not return until its
    // message box is closed.
    apptest::AnswerMessageBox(QStringLiteral("取消"), &question);
    EXPECT_FALSE(m_window->SaveActiveDocument());
    EXPECT_TRUE(question.contains(QStringLiteral("Document.xml"))) << question.toStdString();
    EXPECT_EQ(Digest(m_signed), m_original);
    EXPECT_TRUE(Document()->IsModified());
    EXPECT_TRUE(SignatureValid());
    // A cancelled question is asked again at the next save.
    QString again;
    apptest::AnswerMessageBox(QStringLiteral("取消"), &again);
    EXPECT_FALSE(m_window->SaveActiveDocument());
    EXPECT_EQ(again, question);
    EXPECT_EQ(Digest(m_signed), m_original);
}

TEST_F(SignedSaveTest, SaveAsLeavesTheSignedOriginalWhole) {
    DrawRectangle();
    const QString copy = m_dir.filePath(QStringLiteral("Y.ofd"));
    // The callback stands in for the file dialog, so choosing Save As in the question leads
    // straight to this path.
    m_window->SetSaveFileDialog([copy](QWidget*, const QString&, const QString&, const QStringList&) { return copy; });
    apptest::AnswerMessageBox(QStringLiteral("另存为"));
    EXPECT_TRUE(m_window->SaveActiveDocument());
    EXPECT_EQ(Digest(m_signed), m_original);
    EXPECT_EQ(AnnotationsIn(m_signed), 0);
    EXPECT_EQ(AnnotationsIn(copy), 1);
    EXPECT_EQ(m_window->GetActiveDocumentPath(), copy);
    EXPECT_FALSE(Document()->IsModified());
    // The document is the copy now and is not asked about again.
    DrawRectangle(80);
    {
        NoModal none;
        EXPECT_TRUE(m_window->SaveActiveDocument());
    }
    // One annotation came with the Save As and the second with the plain save, which shows that
    // the later save went to the copy.
    EXPECT_EQ(AnnotationsIn(copy), 2);
    EXPECT_EQ(Digest(m_signed), m_original);
}

TEST_F(SignedSaveTest, SaveAnywayWritesAndAsksOncePerDocument) {
    DrawRectangle();
    apptest::AnswerMessageBox(QStringLiteral("保存"));
    EXPECT_TRUE(m_window->SaveActiveDocument());
    EXPECT_NE(Digest(m_signed), m_original);
    EXPECT_EQ(AnnotationsIn(m_signed), 1);
    EXPECT_FALSE(SignatureValid());
    DrawRectangle(80);
    {
        // The guard lives only in this block, so it watches just the second save. The first one
        // had to ask, and a guard around it would have failed the test.
        NoModal none;
        EXPECT_TRUE(m_window->SaveActiveDocument());
    }
    EXPECT_EQ(AnnotationsIn(m_signed), 2);
}

TEST_F(SignedSaveTest, ASaveThatChangesNoSignedPartAsksNothing) {
    // The document is only flagged as modified and nothing is drawn, so the save runs without
    // changing a part the signature covers.
    Document()->SetModified(true);
    NoModal none;
    EXPECT_TRUE(m_window->SaveActiveDocument());
    EXPECT_TRUE(SignatureValid());
}

}  // namespace
