// The stamp library and pre-sign dialogs on folders of the test's own
// (imports, names, OK and delete rules, sizes), and the stamp commands
// through the module: a picture chosen in the dialog follows the pointer
// and a click places it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "annot/special/stamp/CQD_Stamp_Instance.h"
#include "annot/special/stamp/CStampSelectDlg.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "tests/annot/stamp/StampWindow.h"

namespace annottest {
namespace {

// Runs the stamp dialogs against a temporary folder tree, then runs the stamp commands inside a
// whole application window. The fixture swaps the dialogs' message, question, file chooser and
// clock for lambdas that work on its own members. A test sets m_chosen or m_yes, clicks a button
// by object name, and then reads m_messages, the list and the disk. The lambdas hold this, so a
// dialog must not outlive the fixture. The command tests use StampWindow instead and replace only
// the module's exec hook, which answers the dialog without a user.
class StampLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // These are only paths. No folder exists until Write makes it, so a test that writes
        // nothing starts with missing folders.
        m_folders.builtIn = m_dir.filePath("app/Stamps");
        m_folders.preSign = m_dir.filePath("app/Stamps/PreSign");
        m_folders.library = m_dir.filePath("data/Stamps");
        m_seams.message = [this](QWidget*, const QString& text) { m_messages.append(text); };
        // Questions go into the same list as messages. The answer is read from m_yes at the moment
        // of asking, so a test can change it between clicks.
        m_seams.ask = [this](const QString& text) {
            m_messages.append(text);
            return m_yes;
        };
        m_seams.openFile = [this](QWidget*, const QString&, const QString&, const QString&) { return m_chosen; };
        // The fixed clock makes the names of imported files predictable, ending in 20200506070809.
        m_seams.now = [] { return QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)); };
        m_seams.exec = [](QDialog* dialog) { return dialog->exec(); };
    }
    QString Write(const QString& path, const QByteArray& bytes) {
        // QFile does not create parent folders, so they are made first. If the file still cannot
        // be opened, the empty result stands for the failure.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return path;
    }
    QString Picture(const QString& path, int w = 30, int h = 10) {
        return Write(path, StampWindowPng(w, h));
    }
    static QByteArray StampWindowPng(int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // The button's slots run inside click(), so results can be checked on the next line. A missing
    // button ends only this helper, and the calling test goes on.
    static void Click(QDialog& dialog, const char* button) {
        auto* b = dialog.findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Returns the file path stored in each item, in row order, so comparing two lists checks the
    // order as well as the content.
    static QStringList Paths(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->data(Qt::UserRole).toString());
        return out;
    }

    QTemporaryDir m_dir;
    StampFolders m_folders;
    StampUiSeams m_seams;
    QStringList m_messages;
    // An empty string plays a cancelled file chooser.
    QString m_chosen;
    bool m_yes = true;
};

// b.png is written before A.png, so the expected order cannot come from the order of creation. The
// subfolder must not get an item.
TEST_F(StampLibraryTest, ListsBuiltInThenLibraryStamps) {
    Picture(m_folders.builtIn + "/b.png");
    Picture(m_folders.builtIn + "/A.png");
    Picture(m_folders.library + "/c.png");
    QDir().mkpath(m_folders.builtIn + "/sub");
    CStampSelectDlg dialog(nullptr, nullptr, m_seams, m_folders);
    EXPECT_EQ(dialog.windowTitle(), "图章");
    EXPECT_EQ(dialog.List()->viewMode(), QListView::IconMode);
    EXPECT_EQ(dialog.List()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Paths(dialog.List()), (QStringList{m_folders.builtIn + "/A.png", m_folders.builtIn + "/b.png",
                                                 m_folders.library + "/c.png"}));
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("checkBox_Sign")->isVisible());
    // Missing folders: an empty list, no message.
    StampFolders none{m_dir.filePath("x"), m_dir.filePath("y"), m_dir.filePath("z")};
    CStampSelectDlg empty(nullptr, nullptr, m_seams, none);
    EXPECT_EQ(empty.List()->count(), 0);
    EXPECT_TRUE(m_messages.isEmpty());
}

// A row without a message expects the import to succeed; the others expect exactly one message and
// an unchanged list.
TEST_F(StampLibraryTest, ImportsPicturesUpToTenMebibytes) {
    CStampSelectDlg dialog(nullptr, nullptr, m_seams, m_folders);
    // Exactly 10 MiB: a PNG padded after its end.
    QByteArray big = StampWindowPng(30, 10);
    // The padding fills the file up to 10 * 1024 * 1024 = 10485760 bytes. PNG readers stop at the
    // end chunk, so the picture still loads. The limit is inclusive: this size passes and one byte
    // more is refused.
    big.append(QByteArray(10 * 1024 * 1024 - big.size(), '\0'));
    struct Case {
        QByteArray bytes;
        const char* name;
        const char* message;
    } cases[] = {
        {big, "seal.png", nullptr},
        {big + QByteArray(1, '\0'), "large.png", "您选择的图章文件最大不能超过10M，请重新选择"},
        {QByteArray(), "empty.png", "您选择的图片无法打开, 请重新选择"},
        {QByteArray("plain text"), "text.png", "您选择的图片无法打开, 请重新选择"},
        {StampWindowPng(20, 20), "a.b.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        // The chosen file lies outside the library, so the copy expected there can only come from
        // the import, which also has to create the library folder.
        m_chosen = Write(m_dir.filePath(QStringLiteral("in/") + c.name), c.bytes);
        const int before = dialog.List()->count();
        Click(dialog, "toolButton_Import");
        if (c.message) {
            EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(dialog.List()->count(), before);
        } else {
            EXPECT_TRUE(m_messages.isEmpty());
            ASSERT_EQ(dialog.List()->count(), before + 1);
            // New stamps go to the end, so the old count is the index of the added row.
            QListWidgetItem* added = dialog.List()->item(before);
            EXPECT_FALSE(added->isSelected());
            // Only the last suffix is cut off: a.b.png gives a.b and is stored as
            // a.b_20200506070809.png.
            const QString base = QFileInfo(m_chosen).completeBaseName();
            const QString want = m_folders.library + "/" + base + "_20200506070809.png";
            EXPECT_EQ(added->data(Qt::UserRole).toString(), want);
            EXPECT_TRUE(QFileInfo::exists(want));
        }
    }
    // Cancelled: nothing.
    m_chosen.clear();
    const int count = dialog.List()->count();
    Click(dialog, "toolButton_Import");
    EXPECT_EQ(dialog.List()->count(), count);
}

TEST_F(StampLibraryTest, OkTakesExactlyOne) {
    Picture(m_folders.builtIn + "/a.png");
    Picture(m_folders.builtIn + "/b.png");
    CStampSelectDlg dialog(nullptr, nullptr, m_seams, m_folders);
    // The dialog has to be shown, otherwise the later check that a refused OK leaves it open could
    // not hold.
    dialog.show();
    Click(dialog, "toolButton_Ok");
    EXPECT_EQ(m_messages, QStringList{"请选择一个图章进行操作"});
    dialog.List()->item(0)->setSelected(true);
    dialog.List()->item(1)->setSelected(true);
    m_messages.clear();
    Click(dialog, "toolButton_Ok");
    EXPECT_EQ(m_messages, QStringList{"只能选择一个图章添加到文档中"});
    EXPECT_TRUE(dialog.isVisible());
    // Leaves only the second row selected, which proves that the path comes from the selection and
    // not from the first row.
    dialog.List()->item(0)->setSelected(false);
    Click(dialog, "toolButton_Ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetStampImagePath(), m_folders.builtIn + "/b.png");
    EXPECT_FALSE(dialog.IsApplySignature());
}

TEST_F(StampLibraryTest, DeletesLibraryStampsOnly) {
    const QString builtIn = Picture(m_folders.builtIn + "/a.png");
    const QString mine = Picture(m_folders.library + "/mine.png");
    CStampSelectDlg dialog(nullptr, nullptr, m_seams, m_folders);
    Click(dialog, "toolButton_Delete");
    EXPECT_EQ(m_messages, QStringList{"请选择要删除的图章。"});
    // A built-in one among the selection: nothing deleted.
    dialog.List()->item(0)->setSelected(true);
    // Built-in stamps are listed first, so row 0 is the built-in one and row 1 the library one.
    dialog.List()->item(1)->setSelected(true);
    m_messages.clear();
    Click(dialog, "toolButton_Delete");
    // The refusal is the only text recorded, so the question was not asked: the built-in check
    // comes before it.
    EXPECT_EQ(m_messages, QStringList{"自带图章不能删除。"});
    EXPECT_TRUE(QFileInfo::exists(builtIn));
    EXPECT_TRUE(QFileInfo::exists(mine));
    // "否" deletes nothing; "是" deletes the library stamp and its item.
    dialog.List()->item(0)->setSelected(false);
    m_yes = false;
    m_messages.clear();
    Click(dialog, "toolButton_Delete");
    EXPECT_EQ(m_messages, QStringList{"确定要删除选中的图章吗？"});
    EXPECT_TRUE(QFileInfo::exists(mine));
    m_yes = true;
    // The library stamp is still selected after the refused deletion, so the second click acts on
    // the same item.
    Click(dialog, "toolButton_Delete");
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_EQ(Paths(dialog.List()), QStringList{builtIn});
}

TEST_F(StampLibraryTest, PreSignItemsAtMost150Wide) {
    // Too wide a picture is scaled in proportion: 300 x 120 becomes 150 wide and 120 * 150 / 300 =
    // 60 high. Smaller ones keep their size, and an invalid size gives a 150 square.
    EXPECT_EQ(PreSignItemSize(QSize(300, 120)), QSize(150, 60));
    EXPECT_EQ(PreSignItemSize(QSize(100, 40)), QSize(100, 40));
    EXPECT_EQ(PreSignItemSize(QSize()), QSize(150, 150));
    Picture(m_folders.preSign + "/wide.png", 300, 120);
    Picture(m_folders.preSign + "/small.png", 100, 40);
    CPreSignStampSelectDlg dialog(nullptr, nullptr, m_seams, m_folders);
    EXPECT_EQ(dialog.windowTitle(), "选择预盖章");
    ASSERT_EQ(dialog.List()->count(), 2);
    // small.png comes first although it was written second, so row 0 has the unscaled size.
    EXPECT_EQ(dialog.List()->item(0)->sizeHint(), QSize(100, 40));
    EXPECT_EQ(dialog.List()->item(1)->sizeHint(), QSize(150, 60));
    Click(dialog, "toolButton_Ok");
    EXPECT_EQ(m_messages, QStringList{"请选择一个预盖章"});
}

// ---- the commands --------------------------------------------------------------------------------

class StampCommandTest : public StampWindow {
protected:
    // Gives null both when no such module is found and when it has another type, so callers check
    // the result first.
    CQD_Stamp_Instance* StampModule() {
        return dynamic_cast<CQD_Stamp_Instance*>(m_app->FindInstance(QStringLiteral("OFD_Stamp")));
    }
};

TEST_F(StampCommandTest, LibraryStampFollowsThePointerAndAClickPlacesIt) {
    CQD_Stamp_Instance* module = StampModule();
    ASSERT_NE(module, nullptr);
    // The built-in stamps beside the program.
    ASSERT_FALSE(StampFolderFiles(module->Folders().builtIn).isEmpty());
    // Answers the dialog without a modal loop: it selects the first stamp and presses OK. The
    // int() cast is needed because all returns of a lambda must have one type, and result() is an
    // int.
    module->Seams().exec = [](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>("listWidget");
        if (!list || list->count() == 0) return int(QDialog::Rejected);
        list->item(0)->setSelected(true);
        dialog->findChild<QToolButton*>("toolButton_Ok")->click();
        return dialog->result();
    };
    ASSERT_TRUE(IsStampCommandEnabled(m_app.get()));
    ASSERT_TRUE(ExecuteStampCommand(m_app.get(), 10520));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "StampToolHandler");
    EXPECT_EQ(StampTool()->GetStampSubtype(), "Stamp");
    EXPECT_TRUE(StampTool()->HasPicture());
    const QPoint at = At(100, 60);
    // The order matters: the move sets the pointer, the drawing shows the preview there, and the
    // click places what is shown.
    Move(at);
    Paint();
    Click(at);
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]->GetSubtype(), L"Stamp");
    EXPECT_NE(PictureOf(stamps[0]), nullptr);
    // A stamp placed by hand can be undone.
    EXPECT_TRUE(Undo()->CanUndo(Document()));

    // A cancelled dialog arms nothing.
    module->Seams().exec = [](QDialog*) { return int(QDialog::Rejected); };
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 10520));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 11085));
}

TEST_F(StampCommandTest, DisabledWithoutAnnotateOrEdit) {
    // The command is enabled at first, so the refusal after the next line comes from the
    // restriction alone.
    EXPECT_TRUE(IsStampCommandEnabled(m_app.get()));
    Document()->RestrictPermissions(kPermissionAnnot);
    EXPECT_FALSE(IsStampCommandEnabled(m_app.get()));
    // With the windows closed there is no document left, and running the command directly must
    // fail as well.
    m_window->CloseAllChildFrames();
    EXPECT_FALSE(IsStampCommandEnabled(m_app.get()));
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 10520));
}

}  // namespace
}  // namespace annottest
