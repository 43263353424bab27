// The batch conversion dialog of 10402 and its thread: rows added and
// removed, the destination folder's check, one overwrite question per
// batch and the copy names, the row states and the bar, a cancel in the
// middle of a batch, the buttons held off while the thread runs, and rows
// that fail with their reason.
#include "dialogs/CSelectFileDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app/IQD_ProviderMgr.h"
#include "app/convert/CQD_Convertor_Instance.h"
#include "app/ui/CQD_UIProgress.h"
#include "app/ui/UiCommandSet.h"
#include "dialogs/CConvertFileThread.h"
#include "docview/IQD_OFD_Convertor.h"
#include "docview/IQD_OFD_Provider.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"

namespace {

// The flag chooses between the plain name and the copy name; the disk decides just the copy's
// number. That is why the copy files are really written here before the next number is expected.
TEST(BatchNames, CopyNamesAndPercentages) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.path();
    // Just the last suffix is replaced: a.b.jpg keeps its inner dot and becomes a.b.ofd.
    EXPECT_EQ(BatchOutputPath(out, "/src/a.b.jpg", true), out + "/a.b.ofd");
    // No a.ofd exists in the folder, yet false still gives a copy name: the first copy has no
    // number, and numbering starts at (2).
    EXPECT_EQ(BatchOutputPath(out, "/src/a.jpg", false), out + QStringLiteral("/a - 副本.ofd"));
    ASSERT_TRUE(apptest::WriteFile(out + QStringLiteral("/a - 副本.ofd"), "x"));
    EXPECT_EQ(BatchOutputPath(out, "/src/a.jpg", false), out + QStringLiteral("/a - 副本 (2).ofd"));
    ASSERT_TRUE(apptest::WriteFile(out + QStringLiteral("/a - 副本 (2).ofd"), "x"));
    EXPECT_EQ(BatchOutputPath(out, "/src/a.jpg", false), out + QStringLiteral("/a - 副本 (3).ofd"));

    EXPECT_EQ(BatchPercent(1, 300), 1);  // 0.33 raised to 1
    // 100 / 3 is 33.33 and gives 33, while 2 of 5 is exactly 40. The last row gives 100 for a
    // batch of one as well as of three.
    EXPECT_EQ(BatchPercent(1, 3), 33);
    EXPECT_EQ(BatchPercent(3, 3), 100);
    EXPECT_EQ(BatchPercent(2, 5), 40);
    EXPECT_EQ(BatchPercent(1, 1), 100);
}

// Clicks "取消" of every progress window of the main window.
void CancelProgressWindows(QWidget* mainWindow) {
    // findChildren searches the whole tree below the main window, so the caller needs no pointer
    // to the progress window. One without that button is skipped.
    for (CQD_UIProgress* progress : mainWindow->findChildren<CQD_UIProgress*>())
        if (auto* button = progress->findChild<QToolButton*>("toolButton")) button->click();
}

// A converter that writes a small file for each call and, on the call
// given, waits until the test releases it.
class HeldConvertor : public IQD_OFD_Convertor {
public:
    // holdAt counts from 1, since the call counter is raised before it is compared: 2 holds the
    // second file, and 0 would hold none.
    explicit HeldConvertor(int holdAt) : m_holdAt(holdAt) {}
    bool Convert(const QString& /*source*/, const QString& target, IQD_UIProgress* /*progress*/,
                 bool /*showProgress*/) override {
        if (++m_calls == m_holdAt) {
            // Set before the wait, so the test can tell that this call has begun and is still
            // unfinished.
            held.store(true);
            // The deadline keeps a test that never releases the converter from hanging: after 20
            // seconds the call goes on and the test's own expectations decide.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!released.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Written after the release, so a cancel clicked during the wait finds this file still to
        // come. The row's result is that of the write.
        return apptest::WriteFile(target, "converted");
    }
    // These two flags cross threads in opposite directions: held is set by the converting thread
    // and read by the test, released the other way round. Hence atomics, while the call counter is
    // touched in Convert alone.
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};

private:
    int m_holdAt;
    int m_calls = 0;
};

// Runs the real dialog with its messages, questions and choosers replaced by functions that record
// into the fields or answer from them. No modal box can then block a test; a test sets the answer
// first and clicks after.
class BatchConversionTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        apptest::ReaderWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The output folder lies beside the sources, not around them, so a listing of it shows
        // outputs and no source images.
        ASSERT_TRUE(QDir().mkpath(Out()));
        m_dialog = std::make_unique<CSelectFileDialog>(m_app.get(), m_window.get());
        m_dialog->SetMessageFunction([this](const QString& text) { m_shown.append(text); });
        // The answer is read when the question comes, so a test may change m_overwrite between two
        // runs of the same dialog.
        m_dialog->SetOverwriteFunction([this](const QString& path) {
            m_asked.append(QFileInfo(path).fileName());
            return m_overwrite;
        });
        m_dialog->SetFolderFunction([this](const QString&, const QString&) { return m_folder; });
        m_dialog->SetFilesFunction([this](const QString&, const QString&, const QString&) { return m_files; });
    }
    void TearDown() override {
        // The dialog's functions capture this and write to fields declared after m_dialog, which
        // are destroyed before it. It was also made with the fixture's app and window, so it goes
        // before the base class takes those down.
        m_dialog.reset();
        apptest::ReaderWindowTest::TearDown();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Out() const { return m_dir.filePath("out"); }
    QString Image(const QString& name) {
        QImage image(64, 32, QImage::Format_RGB32);
        image.fill(Qt::green);
        // The name's suffix selects the image format. EXPECT is used because ASSERT cannot stand
        // in a function that returns a value.
        EXPECT_TRUE(image.save(Path(name)));
        return Path(name);
    }
    // The name must be the button's object name: findChild gives null for any other, and the
    // helpers use the result unchecked.
    QPushButton* Button(const char* name) { return m_dialog->findChild<QPushButton*>(name); }
    void AddFiles(const QStringList& files) {
        m_files = files;
        // click() runs the handler before it returns, so the rows can be checked on the next line.
        // On a disabled button it does nothing.
        Button("pushButton_selectfile")->click();
    }
    void ChooseFolder(const QString& folder) {
        m_folder = folder;
        Button("pushButton_ChoosePath")->click();
    }
    QStringList States() {
        QStringList states;
        for (int row = 0; row < m_dialog->RowCount(); ++row) states << m_dialog->RowState(row);
        return states;
    }
    // The button is the cell widget of column 3. Look it up again after a deletion, since the rows
    // below move up.
    QPushButton* DeleteButton(int row) {
        auto* table = m_dialog->findChild<QTableWidget*>("tableWidget_filelist");
        return qobject_cast<QPushButton*>(table->cellWidget(row, 3));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CSelectFileDialog> m_dialog;
    // This list and m_asked grow over the whole test and are not cleared between runs, so later
    // checks use last() or a total size.
    QStringList m_shown;
    QStringList m_asked;
    QStringList m_files;
    QString m_folder;
    bool m_overwrite = false;
};

TEST_F(BatchConversionTest, RowsAreAddedOnceAndTheChecksComeInOrder) {
    // No folder is asked about first, even without rows; then the rows.
    Button("pushButton_ok")->click();
    // Comparing the whole list shows that the folder's message came alone: the missing rows were
    // not reported in the same click.
    EXPECT_EQ(m_shown, QStringList{"请选择转换后文件的保存路径"});
    ChooseFolder(Out());
    Button("pushButton_ok")->click();
    EXPECT_EQ(m_shown.last(), "请添加需要转换的文件");

    const QString a = Image("a.png");
    ASSERT_TRUE(apptest::WriteFile(Path("letter.docx"), "x"));
    QString backslashed = a;
    backslashed.replace('/', '\\');
    // Five names leave one row: the repeat and the backslashed form count as the same file, the
    // .docx is not taken although it exists, and the empty name is dropped.
    AddFiles({a, a, backslashed, Path("letter.docx"), QString()});
    ASSERT_EQ(m_dialog->RowCount(), 1);
    EXPECT_EQ(m_dialog->GetRowFilePath(0), a);
    EXPECT_EQ(m_dialog->FindRow(a), 0);
    EXPECT_EQ(m_dialog->RowState(0), "未转换");
    auto* table = m_dialog->findChild<QTableWidget*>("tableWidget_filelist");
    EXPECT_EQ(table->item(0, 0)->text(), "a.png");
    EXPECT_FALSE(table->item(0, 1)->flags() & Qt::ItemIsEditable);

    // Deleting the last row disables 转换; adding enables it again.
    DeleteButton(0)->click();
    EXPECT_EQ(m_dialog->RowCount(), 0);
    EXPECT_FALSE(Button("pushButton_ok")->isEnabled());
    AddFiles({a});
    EXPECT_TRUE(Button("pushButton_ok")->isEnabled());

    // A folder that takes no files: the message, and the field emptied.
    ChooseFolder(Out());
    auto* field = m_dialog->findChild<QLineEdit*>("lineEdit_DestPath");
    EXPECT_EQ(field->text(), Out());
    // The replaced chooser can hand over a folder that does not exist, which brings the dialog to
    // its write check.
    ChooseFolder(Path("missing/folder"));
    EXPECT_EQ(m_shown.last(), "本文件夹没有写权限，请重新选择");
    EXPECT_TRUE(field->text().isEmpty());

}

TEST_F(BatchConversionTest, TheFolderCheckTouchesNoFileOfTheFolder) {
    const QString timeName = QDateTime::currentDateTime().toString("yyyyMMdd_Thhmmss") + ".txt";
    // Both files hold known bytes before the check runs, so a check that wrote, replaced or
    // removed a file of either name would show in the listing or in the contents.
    for (const QString& name : {QStringLiteral("kvreader_temp.txt"), timeName})
        ASSERT_TRUE(apptest::WriteFile(Out() + "/" + name, "the user's"));
    ChooseFolder(Out());
    // The time name comes first because digits sort before letters.
    EXPECT_EQ(apptest::FileNames(Out()), (QStringList{timeName, QStringLiteral("kvreader_temp.txt")}));
    for (const QString& name : {QStringLiteral("kvreader_temp.txt"), timeName})
        EXPECT_EQ(apptest::ReadAll(Out() + "/" + name), QByteArray("the user's"));
}

TEST_F(BatchConversionTest, OneQuestionPerBatchAndCopyNamesOnLaterRuns) {
    AddFiles({Image("a.png"), Image("b.png"), Image("c.png")});
    ChooseFolder(Out());
    QSignalSpy bar(m_dialog.get(), &CSelectFileDialog::sigSetProgressValue);
    // The click returns once the batch has ended, so states, files and signals are checked without
    // waiting.
    Button("pushButton_ok")->click();
    EXPECT_EQ(States(), (QStringList{"转换成功", "转换成功", "转换成功"}));
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(apptest::FileNames(Out()), (QStringList{"a.ofd", "b.ofd", "c.ofd"}));
    ASSERT_EQ(bar.count(), 3);
    EXPECT_EQ(bar.at(0).at(0).toInt(), 33);
    EXPECT_EQ(bar.at(2).at(0).toInt(), 100);

    // Second run: asked once at the first output; "否" gives every output
    // a copy name.
    Button("pushButton_ok")->click();
    EXPECT_EQ(m_asked, QStringList{"a.ofd"});
    // Three plain outputs and three copies make 6. The names b and c were taken as well, but the
    // one answer covered them.
    EXPECT_EQ(apptest::FileNames(Out()).size(), 6);
    EXPECT_TRUE(QFile::exists(Out() + QStringLiteral("/c - 副本.ofd")));
    Button("pushButton_ok")->click();
    // The answer lasts for one batch: the third run asks again, and its three "(2)" copies bring
    // the folder to 9 files.
    EXPECT_EQ(m_asked.size(), 2);
    EXPECT_TRUE(QFile::exists(Out() + QStringLiteral("/b - 副本 (2).ofd")));
    // "是" replaces the outputs.
    m_overwrite = true;
    Button("pushButton_ok")->click();
    // Still 9: with the overwrite allowed, the outputs go back to their plain names and replace
    // the files there.
    EXPECT_EQ(apptest::FileNames(Out()).size(), 9);
    EXPECT_EQ(States(), (QStringList{"转换成功", "转换成功", "转换成功"}));
}

TEST_F(BatchConversionTest, AMissingSourceKeepsItsStateAndTheBarStays) {
    AddFiles({Image("a.png"), Image("b.png"), Image("c.png")});
    ChooseFolder(Out());
    // Removed after its row was added, so the row is still in the batch when its source is gone.
    QFile::remove(Path("b.png"));
    QSignalSpy bar(m_dialog.get(), &CSelectFileDialog::sigSetProgressValue);
    Button("pushButton_ok")->click();
    EXPECT_EQ(States(), (QStringList{"转换成功", "未转换", "转换成功"}));
    ASSERT_EQ(bar.count(), 2);
    // The skipped row sends no value, and the next goes by row position: row 3 of 3 gives 100,
    // where counting converted files would give 2 of 3, or 66.
    EXPECT_EQ(bar.at(0).at(0).toInt(), 33);
    EXPECT_EQ(bar.at(1).at(0).toInt(), 100);
}

TEST_F(BatchConversionTest, RowsThatCannotBeWrittenFailWithTheirReason) {
    // notes.txt is added before it is written: a row needs a name of a known type, not yet a file.
    AddFiles({Image("a.png"), Path("notes.txt")});
    ASSERT_TRUE(apptest::WriteFile(Path("notes.txt"), "text"));
    ChooseFolder(Out());
    // The folder goes after it was chosen: nothing can be written there.
    ASSERT_TRUE(QDir(Out()).removeRecursively());
    Button("pushButton_ok")->click();
    // Both sources exist, so the rows are tried and fail, unlike a missing source, which leaves
    // its row unconverted.
    EXPECT_EQ(States(), (QStringList{"转换失败", "转换失败"}));
    auto* table = m_dialog->findChild<QTableWidget*>("tableWidget_filelist");
    EXPECT_FALSE(table->item(0, 2)->toolTip().isEmpty());
    // The batch does not make the chosen folder again.
    EXPECT_FALSE(QDir(Out()).exists());
}

TEST_F(BatchConversionTest, ACancelOnTheSecondOfFiveLeavesTheRestUnconvertedAndHoldsTheButtonsOff) {
    IQD_OFD_Provider* provider = m_app->GetProviderMgr()->GetOFDProvider();
    // Kept to be put back: the provider is given the address of a local object, which must not
    // stay there after this test.
    IQD_OFD_Convertor* real = provider->GetConvertor();
    HeldConvertor held(2);
    provider->SetConvertor(&held);
    QStringList files;
    for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png"}) files << Image(name);
    AddFiles(files);
    ChooseFolder(Out());
    bool buttonsOff = false;
    QTimer poll;
    poll.setInterval(5);
    // The click below does not return until the batch ends, so this check has to run from a timer
    // while the dialog waits. The timer is therefore started before the click.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!held.held.load()) return;
        // Stopped first, so the steps below run once.
        poll.stop();
        buttonsOff = !DeleteButton(0)->isEnabled() && !DeleteButton(4)->isEnabled() &&
                     !Button("pushButton_selectfile")->isEnabled() && !Button("pushButton_ok")->isEnabled() &&
                     m_dialog->IsConverting();
        // A delete now changes nothing.
        DeleteButton(3)->click();
        // The cancel comes before the release; the other way round, the thread could start the
        // third row before it saw the cancel.
        CancelProgressWindows(m_window.get());
        held.released.store(true);
    });
    poll.start();
    QSignalSpy bar(m_dialog.get(), &CSelectFileDialog::sigSetProgressValue);
    Button("pushButton_ok")->click();
    provider->SetConvertor(real);
    EXPECT_TRUE(buttonsOff);
    // The second row's conversion ended whole: it succeeded.
    EXPECT_EQ(States(), (QStringList{"转换成功", "转换成功", "未转换", "未转换", "未转换"}));
    ASSERT_FALSE(bar.isEmpty());
    // Two rows of five were done, 40 percent; the three left out sent nothing more.
    EXPECT_EQ(bar.last().at(0).toInt(), 40);
    EXPECT_TRUE(DeleteButton(0)->isEnabled());
    EXPECT_TRUE(Button("pushButton_ok")->isEnabled());
    // The progress window is closed once the thread has ended.
    for (CQD_UIProgress* progress : m_window->findChildren<CQD_UIProgress*>()) EXPECT_FALSE(progress->isVisible());
}

TEST_F(BatchConversionTest, TheCommandRunsTheDialog) {
    CQD_Convertor_Instance* module = CQD_Convertor_Instance::Get(m_app.get());
    ASSERT_NE(module, nullptr);
    QString title;
    // The hook receives the dialog the command made and holds a reference to the local title, so
    // it is cleared below before that variable goes.
    module->SetDialogHook([&title](CSelectFileDialog& dialog) { title = dialog.windowTitle(); });
    EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Convertor", kCmdConvertBatch));
    module->SetDialogHook({});
    EXPECT_EQ(title, "转换");
}

}  // namespace
