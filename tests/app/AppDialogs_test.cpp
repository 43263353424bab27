/*
 * Drives the application's file, folder and message dialogs as a user would and checks what each
 * call answers. A Show call answers only after its dialog has been dealt with, so the dialog tests
 * first hand WhenModal a callback that inspects the dialog and types or clicks, and then make the
 * call. What a callback captures, such as filters, a title or an icon, is compared after the call
 * has come back. The last test needs no dialog or temporary directory and checks the DPI helpers
 * and shared widget looks.
 */
#include "app/AppDialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/CCustomTextEdit.h"
#include "app/WidgetStyles.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalDriver.h"

namespace {

using apptest::FileNameEdit;
using apptest::TypeAndEnter;
using apptest::WhenModal;

class DialogTest : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a missing
    // directory. Each test has its own fixture object and therefore its own empty directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

TEST_F(DialogTest, SaveDialogListsOneFilterPerSuffixAndAppendsTheSelectedOne) {
    QStringList filters;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // A failed ASSERT inside the callback leaves only the callback; the rest of the test still
        // runs.
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        EXPECT_EQ(dialog->selectedNameFilter(), "OFD 文档(*.ofd)");
        TypeAndEnter(dialog, "a");
    });
    // Given a directory, the dialog starts on the first suffix, so the typed "a" becomes "a.ofd".
    const QString chosen = ShowSaveFileDialog(nullptr, nullptr, "另存为", m_dir.path(), {"ofd", "pdf"});
    EXPECT_EQ(filters, (QStringList{"OFD 文档(*.ofd)", "PDF 文档(*.pdf)"}));
    EXPECT_EQ(chosen, m_dir.filePath("a.ofd"));

    WhenModal([&](QWidget* modal) {
        auto* combo = modal->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(combo, nullptr);
        // The filter has to change before the name is entered, because Enter closes the dialog.
        QTest::keyClick(combo, Qt::Key_Down);  // the PDF filter
        EXPECT_EQ(qobject_cast<QFileDialog*>(modal)->selectedNameFilter(), "PDF 文档(*.pdf)");
        TypeAndEnter(modal, "a");
    });
    // Only the directory of the proposed path survives: typing "a" replaces "proposed.ofd", and
    // the filter chosen supplies ".pdf".
    EXPECT_EQ(ShowSaveFileDialog(nullptr, nullptr, "另存为", m_dir.filePath("proposed.ofd"), {"ofd", "pdf"}),
              m_dir.filePath("a.pdf"));

    // A name that ends in the suffix keeps it; Escape answers nothing.
    WhenModal([&](QWidget* modal) { TypeAndEnter(modal, "b.OFD"); });
    // The suffix is matched without regard to case, otherwise the answer would be "b.OFD.ofd".
    EXPECT_EQ(ShowSaveFileDialog(nullptr, nullptr, "", m_dir.path(), {"ofd"}), m_dir.filePath("b.OFD"));
    WhenModal([&](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(ShowSaveFileDialog(nullptr, nullptr, "", m_dir.path(), {"ofd"}), QString());
}

TEST_F(DialogTest, OpenFilesDialogAnswersTheChosenFilesInOrder) {
    ASSERT_TRUE(apptest::WriteFile(m_dir.filePath("first.ofd"), "1"));
    ASSERT_TRUE(apptest::WriteFile(m_dir.filePath("second.ofd"), "2"));
    // The names are typed against alphabetical and creation order, so the check below proves that
    // the typed order is kept.
    WhenModal([&](QWidget* modal) { TypeAndEnter(modal, "\"second.ofd\" \"first.ofd\""); });
    const QString filter = "OFD文档(*.ofd);;所有文件(*)";
    // Starts on the second filter, so a dialog that ignored this value and fell back to the first
    // would be noticed.
    QString selected = "所有文件(*)";
    const QStringList chosen = ShowOpenFilesDialog(nullptr, nullptr, "打开", m_dir.path(), filter, &selected);
    EXPECT_EQ(chosen, (QStringList{m_dir.filePath("second.ofd"), m_dir.filePath("first.ofd")}));
    EXPECT_EQ(selected, "所有文件(*)");

    WhenModal([&](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_TRUE(ShowOpenFilesDialog(nullptr, nullptr, "打开", m_dir.path(), filter).isEmpty());

    WhenModal([&](QWidget* modal) { TypeAndEnter(modal, "first.ofd"); });
    EXPECT_EQ(ShowOpenFileDialog(nullptr, nullptr, "打开", m_dir.path(), filter), m_dir.filePath("first.ofd"));

    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    WhenModal([&](QWidget* modal) { TypeAndEnter(modal, m_dir.filePath("folder")); });
    EXPECT_EQ(ShowFolderDialog(nullptr, nullptr, "选择文件夹", m_dir.path()), m_dir.filePath("folder"));
}

// Compares the whole text and searches nested children too; callers must check for null.
QAbstractButton* ButtonWithText(QWidget* box, const QString& text) {
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

TEST_F(DialogTest, MessageBoxAnswersTheButtonsValue) {
    const QStringList texts = {"是", "取消"};
    // Paired with texts by index: "是" at 0 answers kMessageBoxYes, "取消" at 1 answers
    // kMessageBoxCancel.
    const QList<int> values = {kMessageBoxYes, kMessageBoxCancel};

    QString title;
    WhenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "保存修改吗？", kIconQuestion, texts, values), kMessageBoxCancel);
    EXPECT_EQ(title, "Kelvane阅读器");

    WhenModal([&](QWidget* modal) {
        QAbstractButton* yes = ButtonWithText(modal, "是");
        ASSERT_NE(yes, nullptr);
        QTest::mouseClick(yes, Qt::LeftButton);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "保存修改吗？", kIconQuestion, texts, values), kMessageBoxYes);

    // No buttons: one "确定" worth OK, the information icon.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModal([&](QWidget* modal) {
        icon = qobject_cast<QMessageBox*>(modal)->icon();
        QAbstractButton* ok = ButtonWithText(modal, "确定");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "已完成", kIconInformation), kMessageBoxOk);
    EXPECT_EQ(icon, QMessageBox::Information);
}

TEST(WidgetStyles, SharedLooks) {
    EXPECT_GT(GetLogicalDpiX(), 0);
    // Exactly 96 DPI does not count as high.
    EXPECT_EQ(IsHighDpi(), GetLogicalDpiX() > 96);
    EXPECT_GT(GetDpiScale(), 0.0f);
    QWidget dialog;
    dialog.resize(300, 200);
    ScaleWidgetForDpi(nullptr, &dialog);
    // On a high-DPI screen the resulting size depends on the machine, so it is checked only where
    // no scaling is expected.
    if (!IsHighDpi()) {
        EXPECT_EQ(dialog.size(), QSize(300, 200));
    }

    QLineEdit edit;
    QComboBox combo;
    QWidget other;
    // The list may mix widget kinds and hold null; a plain QWidget must come out without a style
    // sheet.
    ApplyItemViewStyles({&edit, &combo, &other, nullptr});
    EXPECT_TRUE(edit.styleSheet().contains("selection-background-color:rgb(175,218,202)"));
    EXPECT_NE(combo.itemDelegate(), nullptr);
    EXPECT_TRUE(other.styleSheet().isEmpty());

    CCustomTextEdit text;
    // The same green as the line edit's selection, checked in the inactive group because a
    // selection stays visible after focus is lost.
    EXPECT_EQ(text.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(175, 218, 202));
    EXPECT_EQ(text.palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));
}

}  // namespace
