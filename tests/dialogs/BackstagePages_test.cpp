// The backstage's Open and Save As pages on the reader's real main window:
// their registration, the recent lists they show, the folder list's
// height, and what a click on an entry opens or saves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_UIMgr.h"
#include "dialogs/BackstageRecentLists.h"
#include "dialogs/CQD_OpenBackstagePage.h"
#include "dialogs/CQD_SaveAsBackstagePage.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/support/Samples.h"

namespace {

// Drives the backstage with real mouse clicks and checks what follows in the settings store, the
// window's child frames and the recorded messages. A test stores its lists under "RecentUse" first
// and shows the backstage afterwards, because the pages are expected to reflect the store at that
// showing. The page helpers create a page that does not exist yet, so a test about creation has to
// choose its lookup with care. File dialogs are replaced by functions that note the proposed
// folder or path and answer as if cancelled.
const QString kRecent = QStringLiteral("RecentUse");

class BackstagePagesTest : public apptest::ReaderWindowTest {
protected:
    CQD_RibbonBackstageView* Backstage() { return m_window->UIMgr()->GetRibbonBar()->GetBackstageView(); }
    // Asking for the page by name makes it if needed, so calling this changes the state that
    // FindMadePage reports. The cast gives null when the name is unknown or belongs to a page of
    // another type.
    CQD_OpenBackstagePage* OpenPage() {
        return dynamic_cast<CQD_OpenBackstagePage*>(Backstage()->FindPage("Ribbon_Backstage_Item_Open"));
    }
    CQD_SaveAsBackstagePage* SaveAsPage() {
        return dynamic_cast<CQD_SaveAsBackstagePage*>(Backstage()->FindPage("Ribbon_Backstage_Item_SaveAs"));
    }
    void ShowBackstage() { m_window->UIMgr()->GetRibbonBar()->ShowBackstage(false); }
    // Gives n distinct paths in list order, /srv/folder0 first. The first entry counts as the
    // latest folder, which the browse test relies on. The folders need not exist on disk.
    static QStringList Folders(int n) {
        QStringList folders;
        for (int i = 0; i < n; ++i) folders << QStringLiteral("/srv/folder%1").arg(i);
        return folders;
    }
    // A failed assertion here returns from this helper alone; the calling test is marked failed
    // but carries on.
    static void ClickItem(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr);
        // An item view takes mouse events on its viewport, and visualItemRect is in viewport
        // coordinates, so the click must go there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    QString Sample(const char* name) { return QString::fromStdString(krtest::SampleFile(name)); }
};

TEST(BackstageFolderList, HeightByCountAndWindow) {
    struct Case {
        int count, windowHeight, height;
    };
    // The expected heights fit 30 per folder, capped at the window height less 250, with a flat
    // 160 for an empty list. So 10 folders at 800 give 300, at 500 they are capped to 250, and 20
    // at 768 give 518. The cap has no floor: 200 - 250 yields -50.
    const Case cases[] = {{0, 768, 160}, {0, 100, 160}, {3, 768, 90},   {10, 800, 300},
                          {10, 500, 250}, {20, 768, 518}, {3, 250, 0}, {3, 200, -50}};
    for (const Case& c : cases)
        EXPECT_EQ(RecentFolderListHeight(c.count, c.windowHeight), c.height) << c.count << " " << c.windowHeight;
}

// The window's first frame makes none of the pages, nor does a document
// that opens; the backstage makes them all when it first shows, and a page
// asked for by name is made then.
TEST_F(BackstagePagesTest, PagesAreMadeWhenTheBackstageFirstShowsNotWithTheWindow) {
    CQD_RibbonBackstageView* backstage = Backstage();
    ASSERT_TRUE(backstage);
    const char* names[] = {"Ribbon_Backstage_Item_Open", "Ribbon_Backstage_Item_SaveAs",
                           "Ribbon_Backstage_Item_DocProperty"};
    ASSERT_TRUE(m_window->OpenDocument(Sample("text.ofd")));
    for (const char* name : names) {
        // FindMadePage looks without creating. OpenPage() or SaveAsPage() in its place would make
        // the page and spoil the check.
        EXPECT_EQ(backstage->FindMadePage(name), nullptr) << name;
        ASSERT_TRUE(backstage->FindItemButton(name)) << name;
        EXPECT_FALSE(backstage->FindItemButton(name)->isHidden()) << name << ": its item shows before its page is made";
    }
    // A second check that does not depend on the backstage's own lookup: no such widget exists
    // anywhere under the window.
    EXPECT_TRUE(m_window->findChildren<CQD_OpenBackstagePage*>().isEmpty());
    EXPECT_TRUE(SaveAsPage());  // asked for: made now
    // Making one page on request must leave the others unmade.
    EXPECT_EQ(backstage->FindMadePage("Ribbon_Backstage_Item_Open"), nullptr);
    ShowBackstage();
    for (const char* name : names) EXPECT_TRUE(backstage->FindMadePage(name)) << name;
    // OpenPage() is harmless here, since the page was made by the showing above.
    EXPECT_EQ(backstage->GetCurrentPage(), OpenPage());
}

TEST_F(BackstagePagesTest, ThePagesAreRegisteredAndShowTheStoredLists) {
    ASSERT_NE(OpenPage(), nullptr);
    ASSERT_NE(SaveAsPage(), nullptr);
    EXPECT_EQ(Backstage()->FindItemButton("Ribbon_Backstage_Item_Open")->text(), "打开       Ctrl+O");
    EXPECT_EQ(Backstage()->FindItemButton("Ribbon_Backstage_Item_SaveAs")->text(), "另存为    Ctrl+Shift+S");
    // Save As follows its command: nothing to save without a document window.
    QToolButton* saveAs = Backstage()->FindItemButton("Ribbon_Backstage_Item_SaveAs");
    // The button follows its command with a delay, so the test polls for at most 50 waits of 20
    // ms, about one second, and stops as soon as the state changes.
    for (int i = 0; i < 50 && saveAs->isEnabled(); ++i) QTest::qWait(20);
    EXPECT_FALSE(saveAs->isEnabled());
    ASSERT_TRUE(m_window->OpenDocument(Sample("text.ofd")));
    for (int i = 0; i < 50 && !saveAs->isEnabled(); ++i) QTest::qWait(20);
    EXPECT_TRUE(saveAs->isEnabled());

    // Two paths that differ in case are both listed, as stored.
    m_settings->SetValue("RecentFileList", QStringList{"/a/One.ofd", "/a/one.ofd", "/missing/x.pdf"}, kRecent);
    // Both lists have to be stored before the backstage shows, as the pages are read right after
    // it.
    m_settings->SetValue("RecentDir", Folders(3), kRecent);
    ShowBackstage();
    EXPECT_EQ(Backstage()->GetCurrentPage(), OpenPage());
    QListWidget* files = OpenPage()->FileList();
    ASSERT_EQ(files->count(), 3);
    EXPECT_EQ(files->item(0)->text(), "/a/One.ofd");
    EXPECT_EQ(files->item(1)->text(), "/a/one.ofd");
    EXPECT_EQ(files->item(0)->sizeHint(), QSize(333, 40));
    // Both pages show the same "RecentDir" list, so the same text and height are expected twice: 3
    // folders at 30 each make 90.
    for (QListWidget* folders : {OpenPage()->FolderList(), SaveAsPage()->FolderList()}) {
        ASSERT_EQ(folders->count(), 3);
        EXPECT_EQ(folders->item(2)->text(), "/srv/folder2");
        EXPECT_EQ(folders->height(), 90);
    }
    // The page starts on the recent documents; "计算机" shows the folders.
    EXPECT_EQ(OpenPage()->Pages()->currentIndex(), 0);
    QTest::mouseClick(OpenPage()->findChild<QToolButton*>("toolButton_computer"), Qt::LeftButton);
    EXPECT_EQ(OpenPage()->Pages()->currentIndex(), 1);
    // Switching the page leaves layout work pending; the geometry read below is dependable once
    // those events have run.
    QApplication::processEvents();
    // The list and the button may have different parents, so both rectangles are moved into the
    // page's coordinates before they are compared.
    const QRect list = OpenPage()->FolderList()->geometry().translated(
        OpenPage()->FolderList()->parentWidget()->mapTo(OpenPage(), QPoint(0, 0)));
    const QRect button = OpenPage()->BrowseButton()->geometry().translated(
        OpenPage()->BrowseButton()->parentWidget()->mapTo(OpenPage(), QPoint(0, 0)));
    EXPECT_GE(button.top(), list.bottom());  // the browse button under the list
    Backstage()->Close();
}

TEST_F(BackstagePagesTest, FolderListHeightsFollowTheCountAndTheWindow) {
    struct Case {
        int count;
        int windowHeight;
        int want;
    };
    // The window's minimum height is 600.
    const Case cases[] = {{0, 768, 160}, {3, 768, 90}, {10, 768, 300}, {10, 600, 300}, {20, 600, 350}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Size and list are set before the showing, because the list's height depends on both.
        m_window->resize(1024, c.windowHeight);
        m_settings->SetValue("RecentDir", Folders(c.count), kRecent);
        ShowBackstage();
        // Guards the case itself: if the window did not take the requested height, the wanted list
        // heights would not apply.
        EXPECT_EQ(m_window->height(), c.windowHeight);
        EXPECT_EQ(OpenPage()->FolderList()->height(), c.want);
        EXPECT_EQ(SaveAsPage()->FolderList()->height(), c.want);
        // Closing ends the round, so that the next case gets a fresh showing with its own count
        // and height.
        Backstage()->Close();
    }
}

TEST_F(BackstagePagesTest, ARecentFileOpensAndAMissingOneIsReportedAndDropped) {
    // Paths are compared as text further down, so both are put in native separators up front.
    const QString sample = QDir::toNativeSeparators(Sample("text.ofd"));
    const QString missing = QDir::toNativeSeparators(QDir::tempPath() + "/kr-no-such-file.ofd");
    // The missing file sits in row 0 and the real one in row 1, so opening the second entry also
    // shows that the list is reordered.
    m_settings->SetValue("RecentFileList", QStringList{missing, sample}, kRecent);
    ShowBackstage();
    ClickItem(OpenPage()->FileList(), 1);
    EXPECT_FALSE(Backstage()->IsVisible());
    ASSERT_EQ(m_window->GetChildFrameCount(), 1);
    EXPECT_EQ(QDir::toNativeSeparators(m_window->GetActiveDocumentPath()), sample);
    // The opened file goes first.
    EXPECT_EQ(m_settings->StringList("RecentFileList", kRecent).front(), sample);

    ShowBackstage();
    // Opening the sample moved it to the front and pushed the missing file down to row 1, which is
    // why the same row is clicked again.
    ASSERT_EQ(OpenPage()->FileList()->item(1)->text(), missing);
    ClickItem(OpenPage()->FileList(), 1);
    EXPECT_FALSE(Backstage()->IsVisible());
    // The failed open adds no frame; the one from the first click is still there.
    EXPECT_EQ(m_window->GetChildFrameCount(), 1);
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_EQ(m_messages.back(), "文档打开失败！文档可能不存在或已损坏。");
    ShowBackstage();
    // The missing path is gone at the next showing, leaving the sample as the single entry.
    ASSERT_EQ(OpenPage()->FileList()->count(), 1);
    EXPECT_EQ(OpenPage()->FileList()->item(0)->text(), sample);
    Backstage()->Close();
}

TEST_F(BackstagePagesTest, AFolderOrBrowseRunsTheOpenDialogThere) {
    std::vector<QString> asked;
    // Stands in for the file dialog: it notes the start folder and returns an empty list, as a
    // cancelled dialog would, so no document opens.
    m_window->SetOpenFilesDialog([&](QWidget*, const QString& folder, const QStringList&) {
        asked.push_back(folder);
        return QStringList();
    });
    m_settings->SetValue("RecentDir", Folders(2), kRecent);
    ShowBackstage();
    // The page starts on the recent documents, so the folder list must be brought forward before
    // it can be clicked.
    QTest::mouseClick(OpenPage()->findChild<QToolButton*>("toolButton_computer"), Qt::LeftButton);
    ClickItem(OpenPage()->FolderList(), 1);
    EXPECT_FALSE(Backstage()->IsVisible());
    ShowBackstage();
    QTest::mouseClick(OpenPage()->BrowseButton(), Qt::LeftButton);
    EXPECT_FALSE(Backstage()->IsVisible());
    EXPECT_EQ(asked, (std::vector<QString>{"/srv/folder1", "/srv/folder0"}));  // browse: the latest folder
}

TEST_F(BackstagePagesTest, SaveAsIntoARecentFolderStartsTheSaveDialogThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Works on a copy in a temporary folder, so that the document's own folder is known and
    // differs from the recent folder clicked below.
    ASSERT_TRUE(QFile::copy(Sample("text.ofd"), dir.filePath("text.ofd")));
    ASSERT_TRUE(m_window->OpenDocument(dir.filePath("text.ofd")));
    std::vector<QString> proposed;
    m_window->SetSaveFileDialog([&](QWidget*, const QString&, const QString& path, const QStringList&) {
        proposed.push_back(path);
        return QString();  // cancelled
    });
    // "/srv/target" is put first on purpose: browsing must propose the document's folder and not
    // the latest one, unlike on the Open page. The folder need not exist, since the dialog is
    // cancelled before anything is written.
    m_settings->SetValue("RecentDir", QStringList{"/srv/target", dir.path()}, kRecent);
    ShowBackstage();
    ASSERT_EQ(SaveAsPage()->FolderList()->count(), 2);
    // The backstage comes up on the Open page, so Save As has to be selected after each showing.
    Backstage()->SetCurrentPage("Ribbon_Backstage_Item_SaveAs");
    ClickItem(SaveAsPage()->FolderList(), 0);
    EXPECT_FALSE(Backstage()->IsVisible());
    ShowBackstage();
    Backstage()->SetCurrentPage("Ribbon_Backstage_Item_SaveAs");
    QTest::mouseClick(SaveAsPage()->BrowseButton(), Qt::LeftButton);
    EXPECT_FALSE(Backstage()->IsVisible());
    ASSERT_EQ(proposed.size(), 2u);
    // A folder click keeps the document's file name and swaps the folder: "text.ofd" becomes
    // "/srv/target/text.ofd".
    EXPECT_EQ(proposed[0], "/srv/target/text.ofd");
    EXPECT_EQ(proposed[1], QDir(dir.path()).filePath("text.ofd"));  // browse: the document's own folder
}

}  // namespace
