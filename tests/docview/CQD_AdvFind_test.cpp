// The advanced find: the search over a folder tree with hostile entries
// (a file that is no zip, a password PDF, a text file, a link loop), its
// order and its stop, the worker thread, and the panel in the reader's
// real main window (dock, scope box, results, a click on a match).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "app/IQD_FindMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/find/AdvancedSearch.h"
#include "docview/find/CQD_AdvFindDialog.h"
#include "docview/find/CQD_FindDockWidget.h"
#include "docview/find/CQD_FindThread.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "tests/docview/FindWindowFixture.h"
#include "tests/docview/ScriptedPasswords.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/support/ProtectionFixtures.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using findtest::FindWindowTest;
using findtest::MessageAnswerer;

// The outer list holds pages and the inner one holds lines, so the text given here becomes a
// package of one page.
std::string TextOfd(const std::vector<std::string>& lines) { return XK::test::MakeTextPackage({lines}); }

// The folder tree: "A.OFD", "b.pdf", "broken.ofd" (no zip), "c.txt",
// "pw.pdf" (AES user password), "loop" (a link to the root), "sub/d.ofd".
class FolderTree {
public:
    // The constructor leaves the writing to Write because ASSERT macros need a function that
    // returns void. A failed ASSERT there leaves Write alone, and the constructor carries on with
    // the next file.
    FolderTree() {
        Write("A.OFD", TextOfd({"kelvane reader", "second kelvane"}));
        Write("b.pdf", XK::test::SimplePdf({{300, 200}}, {"kelvane in a pdf"}));
        // The bytes begin with the zip signature and contain the search word, so neither a look at
        // the signature nor a raw scan of the bytes would be enough to leave this file out.
        Write("broken.ofd", "PK\x03\x04 not really a zip kelvane");
        // The word is here twice, yet the text file must add nothing to the results: the expected
        // lists hold OFD and PDF files.
        Write("c.txt", "kelvane kelvane");
        Write("pw.pdf", XK::test::RewritePdf(XK::test::SimplePdf({{300, 200}}, {"kelvane secret"}),
                                              XK::test::PdfCipher::kAes128, "secret"));
        QDir(m_dir.path()).mkdir("sub");
        // The subfolder has to exist first, since opening a file for writing does not create its
        // folder.
        Write("sub/d.ofd", TextOfd({"deep kelvane"}));
        // A walk that followed this link would come back to the root again and again, finding the
        // same files under loop/, loop/loop/ and so on.
        QFile::link(m_dir.path(), m_dir.filePath("loop"));
    }
    QString Path() const { return m_dir.path(); }
    // Native separators match the form in which the search reports its paths, which matters on
    // Windows.
    QString File(const char* name) const { return QDir::toNativeSeparators(m_dir.filePath(name)); }

private:
    void Write(const char* name, const std::string& bytes) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // The folder is deleted with this object, so a FolderTree has to outlive any search that runs
    // over it.
    QTemporaryDir m_dir;
};

// Runs the search directly on the test's thread, without the worker or the panel, so that the
// records and the stop flag can be checked step by step.
TEST(AdvancedSearch, AFolderTreeInOrderWithoutTheFilesThatDoNotOpenOrFollowingLinks) {
    FolderTree tree;
    AdvSearchJob job;
    // In the job, scope 0 goes with the folder search. The dialog's GetScope() counts differently:
    // there 0 is the current document and 1 the folder.
    job.scope = 0;
    job.folder = tree.Path();
    job.text = L"kelvane";
    job.ofdFlags = job.pdfFlags = kFindMatchCase;
    std::atomic<bool> stop{false};
    std::vector<AdvFindRecord> records;
    // The search hands over a record per document through this callback, so the vector keeps the
    // order in which they were found.
    RunAdvancedSearch(job, stop, [&](AdvFindRecord record) { records.push_back(record); });
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->path, tree.File("A.OFD"));
    // OFD files from the whole tree come before the PDF files, which is why sub/d.ofd precedes
    // b.pdf although b.pdf lies higher up. The upper-case extension of A.OFD is accepted too.
    EXPECT_EQ(records[1]->path, tree.File("sub/d.ofd"));
    EXPECT_EQ(records[2]->path, tree.File("b.pdf"));
    EXPECT_EQ(records[0]->matchCount, 2);
    EXPECT_EQ(records[0]->pageCount, 1);
    // The context holds the seven letters of the match and the next five characters, so "kelvane
    // reader" is cut to "kelvane read".
    EXPECT_EQ(records[0]->matches[0]->context, QString("kelvane read"));
    // A match points back to its record by plain address, so the record has to be kept for as long
    // as the match is used.
    EXPECT_EQ(records[0]->matches[0]->owner, records[0].get());
    // One rectangle for each of the seven letters.
    EXPECT_EQ(records[0]->matches[0]->rects.size(), 7u);
    EXPECT_EQ(records[2]->matchCount, 1);
    EXPECT_FALSE(records[2]->matches[0]->rects.empty());

    // Stopped after the first file: exactly its record.
    records.clear();
    RunAdvancedSearch(job, stop, [&](AdvFindRecord record) {
        records.push_back(record);
        // The flag is raised from inside the callback, so the search has to see it before it goes
        // on to sub/d.ofd.
        stop = true;
    });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->path, tree.File("A.OFD"));

    // A folder that is not there gives nothing.
    stop = false;
    records.clear();
    job.folder = tree.Path() + "/missing";
    RunAdvancedSearch(job, stop, [&](AdvFindRecord record) { records.push_back(record); });
    EXPECT_TRUE(records.empty());
}

// The worker runs the same search in its own thread and sends each record with the serial given at
// construction, here 7. The receiver can use that number to tell one search from another.
TEST(AdvancedSearch, TheWorkerHandsTheRecordsOverInOrderWithItsSerial) {
    FolderTree tree;
    AdvSearchJob job;
    job.scope = 0;
    job.folder = tree.Path();
    job.text = L"kelvane";
    std::atomic<bool> stop{false};
    // The worker gets the address of the stop flag, so the flag is declared first and outlives it.
    CQD_FindThread worker(job, 7, &stop);
    // Both signals come from the worker thread: they reach the test through
    // queued connections to an object of this thread, as they reach the
    // dialog, so that nothing here is touched by the worker.
    QStringList paths;
    bool finished = false;
    QObject receiver;
    // A queued connection copies its arguments into an event, so AdvFindRecord has to be a type
    // that Qt's meta-type system knows.
    QObject::connect(&worker, &CQD_FindThread::sigRecord, &receiver,
                     [&](AdvFindRecord record, int serial) {
                         EXPECT_EQ(serial, 7);
                         paths.append(QFileInfo(record->path).fileName());
                     },
                     Qt::QueuedConnection);
    // The end is sent to the same receiver as the records. Qt delivers queued events for one
    // object in the order they were posted, so this one arrives behind the last record.
    QObject::connect(&worker, &QThread::finished, &receiver, [&] { finished = true; }, Qt::QueuedConnection);
    worker.start();
    // The queued slots run when this thread processes events, so the wait has to keep the event
    // loop turning; a plain sleep would never see the end.
    ASSERT_TRUE(findtest::WaitFor([&] { return finished; }, 60000));
    // finished is emitted shortly before the thread has really ended, and a QThread must not be
    // destroyed while it still runs.
    worker.wait();
    // Queued before the end, every record has come in by now.
    EXPECT_EQ(paths, (QStringList{"A.OFD", "d.ofd", "b.pdf"}));
}

// Prompts that give the envelope password.
class EnvelopePassword : public apptest::ScriptedPasswords {
public:
    // Both overloads give the same answer, so it makes no difference whether the password is asked
    // for with a stream or with a string.
    QString PromptEnvelopePassword(XK::IFileStream*) override { return QStringLiteral("sesame"); }
    QString PromptEnvelopePassword(const QString&) override { return QStringLiteral("sesame"); }
};

// A protected current document, with an unsaved change, is searched
// through its plain copy: its file gives the worker nothing.
TEST(AdvancedSearch, AProtectedCurrentDocumentIsSearchedThroughItsPlainCopy) {
    QTemporaryDir dir;
    XK::test::CProviderFolder folder;
    ASSERT_TRUE(folder.Ok());
    apptest::FakeApp app;
    EnvelopePassword prompts;
    // The app is given the address of the prompts, so they have to exist while documents are being
    // opened.
    app.encrypt = &prompts;
    const std::string plain = TextOfd({"kelvane sealed"});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"envelope.ofd", XK::test::PasswordEnvelopeOf(plain, "sesame")},
        {"encrypted.ofd", XK::test::ProtectedPackage(plain, folder, "identity")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const QString path = dir.filePath(c.name);
        {
            // The inner block closes the file at its brace, which puts the bytes on disk before
            // the document opens the same path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
        }
        CQD_OFD_Document document(&app);
        // Set before Open, so that the provider is in place when the encrypted package is read.
        document.SetProviderFolder(QString::fromStdWString(folder.Root()));
        ASSERT_TRUE(document.Open(path));
        document.SetModified();
        AdvSearchJob job;
        job.text = L"kelvane";
        // For a protected document the job receives the plain content in job.bytes and still keeps
        // the path, so the records can name the user's own file.
        FillCurrentDocumentJob(&document, job);
        EXPECT_EQ(job.kind, 2);
        EXPECT_EQ(job.path, path);
        std::atomic<bool> stop{false};
        std::vector<AdvFindRecord> records;
        RunAdvancedSearch(job, stop, [&](AdvFindRecord record) { records.push_back(record); });
        ASSERT_EQ(records.size(), 1u);
        // A search of the current document can deliver a null record, so the pointer is checked
        // before it is used.
        ASSERT_TRUE(records[0]);
        EXPECT_EQ(records[0]->matchCount, 1);
        EXPECT_EQ(records[0]->path, path);
        EXPECT_EQ(records[0]->matches[0]->context, QString("kelvane seal"));

        records.clear();
        // With the plain copy gone, the search has just the path left, and the file behind it is
        // still protected.
        job.bytes.clear();
        RunAdvancedSearch(job, stop, [&](AdvFindRecord record) { records.push_back(record); });
        // The expected vector has one element, which is null; it is not empty. A current document
        // that cannot be read is reported as a null record, whereas the folder search skips such a
        // file silently. Callbacks therefore have to test for null.
        EXPECT_EQ(records, std::vector<AdvFindRecord>{nullptr});
    }
    AdvSearchJob none;
    FillCurrentDocumentJob(nullptr, none);
    // With no document there is nothing to search, and the kind stays 0.
    EXPECT_EQ(none.kind, 0);
}

// Finds the panel's widgets by object name on each call and keeps no pointers. The dock does not
// exist before the first Toggle(), so a test calls that before it uses these helpers.
class AdvFindWindowTest : public FindWindowTest {
protected:
    CQD_AdvFindDialog* Dialog() { return GetAdvFindDialog(); }
    QComboBox* ScopeBox() { return Dialog()->findChild<QComboBox*>("comboBox_findtype"); }
    QComboBox* FolderBox() { return Dialog()->findChild<QComboBox*>("comboBox_findpath"); }
    QTreeWidget* Tree() { return Dialog()->findChild<QTreeWidget*>("treeWidget_result"); }
    QLabel* Count() { return Dialog()->findChild<QLabel*>("label_findresultcount"); }
    QLabel* ScopeLabel() { return Dialog()->findChild<QLabel*>("label_findtype"); }
    QStringList ScopeEntries() {
        QStringList entries;
        for (int i = 0; i < ScopeBox()->count(); ++i) entries.append(ScopeBox()->itemText(i));
        return entries;
    }
    // Goes through the command dispatch of the user interface, so the checked state of the command
    // is exercised along with the dock. It switches the panel on or off, depending on its current
    // state.
    void Toggle() { ASSERT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Find", kCmdFindFullSearch)); }
    // Types the text and starts the search, then waits for its end.
    void Search(const QString& text) {
        auto* edit = Dialog()->findChild<QLineEdit*>("lineEdit_findcontent");
        edit->setText(text);
        QTest::mouseClick(Dialog()->findChild<QPushButton*>("pushButton_find"), Qt::LeftButton);
        auto* again = Dialog()->findChild<QPushButton*>("pushButton_findagain");
        // Both conditions have to hold: the dialog no longer reports a running search, and the
        // button is back to its idle caption.
        ASSERT_TRUE(findtest::WaitFor(
            [&] { return !Dialog()->IsSearching() && again->text() == QString::fromUtf8("重新查找"); }, 60000));
        QCoreApplication::processEvents();  // the records the worker queued before its end
    }
};

TEST_F(AdvFindWindowTest, TheDockTogglesAndTheScopeBoxFollowsTheDocuments) {
    // The dock is made on first use, so a window that has not had the command yet has none.
    EXPECT_EQ(GetFindDock(), nullptr);
    Toggle();
    CQD_FindDockWidget* dock = GetFindDock();
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(dock->windowTitle(), QString::fromUtf8("高级查找"));
    EXPECT_EQ(dock->width(), 230);
    EXPECT_EQ(m_window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_TRUE(FindIsCommandChecked(m_app.get(), kCmdFindFullSearch));
    // No document: the folder scope only, with the folder box enabled.
    EXPECT_EQ(ScopeEntries(), QStringList{QString::fromUtf8("所有文档于")});
    EXPECT_TRUE(FolderBox()->isEnabled());
    // The folder entry is at index 0 of the box here, yet the scope is 1. GetScope() tells the
    // kind of search and not the position in the box.
    EXPECT_EQ(Dialog()->GetScope(), 1);
    QStringList folders;
    for (int i = 0; i < FolderBox()->count(); ++i) folders.append(FolderBox()->itemText(i));
    // Splitting at spaces works because none of the four entries contains one. The browse entry
    // comes last, which the browsing test relies on.
    EXPECT_EQ(folders, QString::fromUtf8("桌面 用户 文档 <浏览...>").split(' '));
    // Typed before the panel is hidden, to show further down that hiding keeps the widgets and
    // their content.
    Dialog()->findChild<QLineEdit*>("lineEdit_findcontent")->setText("state kept");
    Toggle();
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(FindIsCommandChecked(m_app.get(), kCmdFindFullSearch));
    Toggle();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(Dialog()->findChild<QLineEdit*>("lineEdit_findcontent")->text(), "state kept");

    // Opening a document puts "当前文档中" first and selects it.
    const QString first = WriteFile("first.ofd", TextOfd({"kelvane one"}));
    ASSERT_TRUE(Open(first));
    EXPECT_EQ(ScopeEntries(), (QStringList{QString::fromUtf8("当前文档中"), QString::fromUtf8("所有文档于")}));
    EXPECT_EQ(ScopeBox()->currentIndex(), 0);
    EXPECT_EQ(Dialog()->GetScope(), 0);
    EXPECT_FALSE(FolderBox()->isEnabled());

    // Searched, then deactivated, activated and closed.
    Search("kelvane");
    EXPECT_EQ(ScopeLabel()->text(), QString::fromUtf8("当前文档中"));
    // Taken before the second document opens, because after that the active frame is another one.
    IQD_ChildFrame* searched = m_window->GetActiveChildFrame();
    ASSERT_TRUE(Open(WriteFile("second.ofd", TextOfd({"other"}))));
    // The label follows the document that was searched and not the active one. It has three
    // states: active, open but not active, and closed, when it shows the path.
    EXPECT_EQ(ScopeLabel()->text(), QString::fromUtf8("当前打开文档（未激活）中"));
    m_window->ActivateChildFrame(searched);
    EXPECT_EQ(ScopeLabel()->text(), QString::fromUtf8("当前文档中"));
    // The path is copied before closing, since the frame is deleted afterwards and can no longer
    // be asked.
    const QString searchedPath = searched->GetSourceFileName();
    m_window->CloseChildFrame(searched);
    ASSERT_TRUE(findtest::WaitFor([this] { return m_window->GetChildFrameCount() == 1; }));
    // The window goes (and tells the handlers) once its deferred delete runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ScopeLabel()->text(), searchedPath);
    EXPECT_EQ(ScopeLabel()->toolTip(), searchedPath);
    // A multi-document or OPG window resets the panel.
    m_app->GetFindMgr()->ResetAdvancedFind();
    // second.ofd is still open at this point, so it is the reset and not a missing document that
    // leaves the folder scope alone.
    EXPECT_EQ(ScopeEntries(), QStringList{QString::fromUtf8("所有文档于")});
}

TEST_F(AdvFindWindowTest, BrowsingForAFolderPutsItFirstAndCancellingSelectsTheFirstEntry) {
    Toggle();
    QTemporaryDir one, two;
    // Two folders to accept, then an empty string that stands for cancelling.
    QStringList answers = {one.path(), two.path(), QString()};
    QTimer driver;
    // Choosing the browse entry opens a modal dialog, and setCurrentIndex does not return until it
    // closes. The timer keeps firing in the dialog's own event loop and answers it from there.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A tick that finds no file dialog takes no answer, so the answers stay in step with the
        // dialogs.
        if (!dialog || answers.isEmpty()) return;
        const QString answer = answers.takeFirst();
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("浏览文件夹"));
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setDirectory(answer);
            dialog->selectFile(answer);
            // accept() is protected in QFileDialog, so it is called by name, and queued so that
            // the dialog closes after this slot has returned.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    driver.start(5);
    for (int i = 0; i < 3; ++i) {
        // The browse entry is always last, but its index grows as folders are inserted, so it is
        // worked out anew in each round.
        FolderBox()->setCurrentIndex(FolderBox()->count() - 1);
        EXPECT_EQ(FolderBox()->currentIndex(), 0);
    }
    // The newest folder goes to the front: the first round puts one at 0, and the second puts two
    // at 0 and moves one to 1. Cancelling the third changes neither the list nor the chosen
    // folder.
    EXPECT_EQ(FolderBox()->itemText(0), QDir::toNativeSeparators(two.path()));
    EXPECT_EQ(FolderBox()->itemText(1), QDir::toNativeSeparators(one.path()));
    EXPECT_EQ(Dialog()->GetFolderPath(), QDir::toNativeSeparators(two.path()));
}

TEST_F(AdvFindWindowTest, FolderScopeListsTheDocumentsCollapsedAndCountsTheirMatches) {
    FolderTree tree;
    Toggle();
    // The folder is put into the box directly, so no browse dialog opens.
    FolderBox()->insertItem(0, tree.Path(), 4);
    FolderBox()->setCurrentIndex(0);
    Search("kelvane");
    ASSERT_EQ(Tree()->topLevelItemCount(), 3);
    QTreeWidgetItem* a = Tree()->topLevelItem(0);
    EXPECT_EQ(a->text(0), "A.OFD");
    EXPECT_EQ(a->toolTip(0), tree.File("A.OFD") + QString::fromUtf8("\n搜索数量:2"));
    EXPECT_FALSE(a->isExpanded());
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->toolTip(0), QString::fromUtf8("页码:   1"));
    // The count is of matches and not of documents: two in A.OFD, one in d.ofd and one in b.pdf.
    EXPECT_EQ(Count()->text(), "4");
    EXPECT_EQ(ScopeLabel()->text(), tree.Path());
    // A click on a match opens its file and selects it.
    Tree()->itemClicked(a->child(1), 0);
    ASSERT_NE(ActiveFrame(), nullptr);
    EXPECT_EQ(QFileInfo(ActiveFrame()->GetSourceFileName()).fileName(), "A.OFD");
    // Page indexes start at 0, and the selection covers the seven letters of the word.
    EXPECT_EQ(Selection(0).size(), 7u);

    // Without matches the count stays empty.
    Dialog()->findChild<QPushButton*>("pushButton_findagain")->click();
    // The click above opened A.OFD, which put the current document at index 0 of the scope box.
    // The folder scope is now at index 1 and has to be chosen again.
    ScopeBox()->setCurrentIndex(1);
    Search("nowhere at all");
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(Count()->text().isEmpty());
}

// Records travel as queued events, so one from a stopped search can arrive after the next search
// has begun. Comparing serials is what keeps it out of the new tree.
TEST_F(AdvFindWindowTest, RecordsOfAStoppedSearchNeverJoinTheNextTree) {
    Toggle();
    auto stale = std::make_shared<AdvFindDataItem>();
    stale->path = "/nowhere/old.ofd";
    stale->matchCount = 1;
    Dialog()->on_UpdateResultTree(stale, Dialog()->GetSerial() - 1);
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    // The same record with the current serial is accepted, which shows that the serial and not the
    // content kept it out before.
    Dialog()->on_UpdateResultTree(stale, Dialog()->GetSerial());
    EXPECT_EQ(Tree()->topLevelItemCount(), 1);
}

TEST_F(AdvFindWindowTest, CurrentDocumentScopeSearchesTheUnsavedChangesNotTheFile) {
    XK::test::PageLines pages = {{"kelvane on the first page"}, {"nothing here"}, {"last page"}};
    const QString path = WriteFile("edited.ofd", XK::test::MakeTextPackage(pages));
    QFile disk(path);
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    // The bytes on disk are kept for comparison after the search, and the file is closed before
    // the program opens it.
    const QByteArray before = disk.readAll();
    disk.close();
    ASSERT_TRUE(Open(path));
    // A text object added to page 2 in memory only.
    const std::string xml =
        "<ofd:TextObject xmlns:ofd=\"http://www.ofdspec.org/2016\" ID=\"5000\" Boundary=\"10 100 190 6\" Font=\"2\" "
        "Size=\"4.2\"><ofd:TextCode X=\"0\" Y=\"4.5\" DeltaX=\"g 6 4.2\">kelvane</ofd:TextCode></ofd:TextObject>";
    // The deleter is a plain function pointer and has to be passed in. It frees the parsed
    // document on every way out, including a failed ASSERT.
    std::unique_ptr<XK::XmlDocHandle, void (*)(XK::XmlDocHandle*)> node(XK::XmlParseMemory(xml.data(), xml.size()),
                                                                        &XK::XmlFreeDocument);
    ASSERT_NE(node, nullptr);
    // The index is zero-based, so 1 is the second page, the one whose file text lacks the word.
    auto* page = dynamic_cast<IQD_OFD_PageView*>(ActiveView()->GetPageView(1));
    XK::CPage* sdkPage = page ? page->GetSdkPage() : nullptr;
    ASSERT_NE(sdkPage, nullptr);
    ASSERT_GT(sdkPage->GetLayerCount(), 0);
    ASSERT_NE(sdkPage->GetLayer(0)->AddObjectFromElement(0, XK::XmlGetRootElement(node.get()), -1), nullptr);
    // The object was added straight to the page, so the document is marked as modified by hand.
    ActiveView()->GetDocument()->SetModified(true);

    Toggle();
    Search("kelvane");
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* item = Tree()->topLevelItem(0);
    EXPECT_EQ(item->text(0), "edited.ofd");
    // In this scope the tooltip is the path alone, without the line that gives the number of
    // matches in the folder scope.
    EXPECT_EQ(item->toolTip(0), ActiveFrame()->GetSourceFileName());
    EXPECT_TRUE(item->isExpanded());
    // One match comes from the file's first page and the other from the object that exists in
    // memory alone, so a search of the file on disk would give one.
    ASSERT_EQ(item->childCount(), 2);
    EXPECT_EQ(item->child(1)->toolTip(0), QString::fromUtf8("页码:   2"));
    EXPECT_EQ(Count()->text(), "2");
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    // The search must see the change without saving it, so the file still has its earlier bytes.
    EXPECT_EQ(disk.readAll(), before);
    disk.close();

    // The match on page 2 shown; after a change of the page count the
    // dialog asks first, and No shows the match all the same.
    Tree()->itemClicked(item->child(1), 0);
    EXPECT_EQ(SelectedPages(), std::vector<int>{1});
    // Set up before the click, because the question is modal and would otherwise wait for an
    // answer.
    MessageAnswerer answers;
    answers.answer = QString::fromUtf8("否");
    // The modified flag set earlier did not bring up the question on the first click; this
    // separate flag does.
    ActiveView()->GetDocument()->SetContentChanged(true);
    Tree()->itemClicked(item->child(0), 0);
    // The list holds exactly one text, so the question was asked once.
    EXPECT_EQ(answers.texts, QStringList{QString::fromUtf8("该文档已经被修改，搜索结果可能无效，是否重新搜索？")});
    EXPECT_EQ(SelectedPages(), std::vector<int>{0});

    // Without matches the count is 0.
    Dialog()->findChild<QPushButton*>("pushButton_findagain")->click();
    Search("absent words");
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    // The folder scope leaves this label empty when nothing is found, while the current document
    // scope writes 0.
    EXPECT_EQ(Count()->text(), "0");
}

}  // namespace
