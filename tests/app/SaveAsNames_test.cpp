// Save As in the reader's window: after a Save As that succeeded, the tab,
// the window title, the recent list and every path the window reports name
// the new file, and later saves go there (OFD), or the copy opens in a
// window of its own that names it (PDF).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>

#include "app/ui/UiCommandSet.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"

namespace {

class SaveAsNamesTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
    }
    // A private copy of a built sample under the name given.
    QString Copy(const char* sample, const QString& name) {
        const QString path = m_dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(krtest::SampleFile(sample)), path));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
    void AnswerSaveAs(const QString& path) {
        m_window->SetSaveFileDialog(
            [path](QWidget*, const QString&, const QString&, const QStringList&) { return path; });
    }
    QByteArray Digest(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    // The text of the tab of the active window.
    QString ActiveTabText() {
        auto* area = m_window->findChild<QMdiArea*>();
        auto* tabs = area ? area->findChild<QTabBar*>() : nullptr;
        return tabs ? tabs->tabText(tabs->currentIndex()) : QString();
    }
    QString ActiveSubWindowTitle() {
        auto* area = m_window->findChild<QMdiArea*>();
        QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
        return sub ? sub->windowTitle() : QString();
    }
    QStringList Recent() { return m_settings->StringList("RecentFileList", "RecentUse"); }
    // Everything the window says about the active document's file.
    void ExpectNames(const QString& path) {
        const QString name = QFileInfo(path).fileName();
        EXPECT_EQ(ActiveTabText(), name);
        EXPECT_EQ(ActiveSubWindowTitle(), name);
        EXPECT_TRUE(m_window->windowTitle().endsWith(QStringLiteral(" - ") + name)) << m_window->windowTitle().toStdString();
        EXPECT_EQ(m_window->GetActiveDocumentPath(), path);
        IQD_ChildFrame* frame = m_window->GetActiveChildFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetSourceFileName(), path);
        ASSERT_FALSE(Recent().isEmpty());
        EXPECT_EQ(Recent().front(), path);
    }

    QTemporaryDir m_dir;
};

TEST_F(SaveAsNamesTest, AnOfdDocumentTakesTheNewNameAndItsLaterSavesGoThere) {
    const QString x = Copy("hello.ofd", QStringLiteral("X.ofd"));
    ASSERT_TRUE(m_window->OpenDocument(x));
    ExpectNames(x);
    const QString y = m_dir.filePath(QStringLiteral("Y.ofd"));
    AnswerSaveAs(y);
    ASSERT_TRUE(m_window->SaveDocumentAs(QString())) << m_messages.join('\n').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);
    ExpectNames(y);

    // A later change and save go into Y; X stays as it was.
    const QByteArray before = Digest(x);
    IQD_Base_Document* document = m_app->GetActiveDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(true);
    QFile(y).remove();
    ASSERT_TRUE(m_window->SaveActiveDocument());
    EXPECT_TRUE(QFileInfo::exists(y));
    EXPECT_EQ(Digest(x), before);
    ExpectNames(y);

    // Opening Y again brings the same window forward.
    ASSERT_TRUE(m_window->OpenDocument(y));
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);
}

// A document without a file, saved with the save command under a name the
// user chooses, takes that name in its window the same way.
TEST_F(SaveAsNamesTest, AnUntitledDocumentSavedUnderAChosenNameTakesIt) {
    QFile sample(QString::fromStdString(krtest::SampleFile("hello.ofd")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    ASSERT_TRUE(m_app->OpenDocumentFromBuffer(bytes.constData(), bytes.size(), QString()));
    EXPECT_EQ(ActiveTabText(), QStringLiteral("无标题.ofd"));
    IQD_Base_Document* document = m_app->GetActiveDocument();
    ASSERT_NE(document, nullptr);
    document->SetModified(true);
    const QString chosen = m_dir.filePath(QStringLiteral("Z.ofd"));
    apptest::WhenModal([chosen](QWidget* dialog) { apptest::TypeAndEnter(dialog, chosen); });
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), QStringLiteral("OFD_App"), 10003));
    QApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(chosen));
    ExpectNames(chosen);
}

TEST_F(SaveAsNamesTest, APdfCopyOpensInAWindowThatNamesIt) {
    const QString x = Copy("text.pdf", QStringLiteral("X.pdf"));
    ASSERT_TRUE(m_window->OpenDocument(x));
    ExpectNames(x);
    const QString y = m_dir.filePath(QStringLiteral("Y.pdf"));
    AnswerSaveAs(y);
    ASSERT_TRUE(m_window->SaveDocumentAs(QString())) << m_messages.join('\n').toStdString();
    QApplication::processEvents();
    EXPECT_EQ(Digest(y), Digest(x));
    ExpectNames(y);
}

}  // namespace
