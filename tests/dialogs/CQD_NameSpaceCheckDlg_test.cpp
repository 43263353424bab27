// The namespace check dialog through its real controls, over a fake
// application whose active document names the proposal's folder.
#include "dialogs/CQD_NameSpaceCheckDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "tests/app/AppFakes.h"

namespace {

// A check box reacts on its box and text, at its left.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

// Exercises the dialog that lists namespace faults by part and offers to save a repaired copy. The
// faults come in as a map from part name to error text and become table rows. The repair box
// unlocks browsing, browsing fills the path from a replaceable save dialog, and OK accepts a
// repair once a path is there. The active document's source path decides which file name is
// proposed.
const std::map<std::string, QString> kFaults = {
    {"OFD.xml", "OFD命名空间不正确"},
    {"Doc_0/Pages/Page_0/Content.xml", "OFD命名空间不存在"},
    {"Doc_0/Document.xml", "OFD命名空间属性值解析错误"},
};

TEST(NameSpaceCheckDlg, Proposals) {
    struct Case {
        const char* source;
        const char* proposal;
    };
    // Only the last suffix is removed before "-修复.ofd" is added, so "b.c.ofd" keeps its inner dot
    // and becomes "b.c-修复.ofd". A name without a suffix just gets the ending, and an empty source
    // falls back to an untitled name in the given desktop folder.
    const Case cases[] = {
        {"/data/docs/b.c.ofd", "/data/docs/b.c-修复.ofd"},
        {"/data/docs/a.ofd", "/data/docs/a-修复.ofd"},
        {"/data/docs/noext", "/data/docs/noext-修复.ofd"},
        {"", "/home/u/Desktop/未命名.ofd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(NamespaceRepairProposal(QString::fromUtf8(c.source), "/home/u/Desktop"),
                  QString::fromUtf8(c.proposal));
    }
    // Part names are UTF-8 unless they are not, then GB18030.
    EXPECT_EQ(NamespacePartName("Doc_0/文档.xml"), "Doc_0/文档.xml");
    // 0xCE opens a two-byte UTF-8 sequence, but 0xC4 is no continuation byte, so the name is not
    // valid UTF-8 and the bytes are read as GB18030, giving "文".
    EXPECT_EQ(NamespacePartName(std::string("\xCE\xC4.xml")), "文.xml");
}

TEST(NameSpaceCheckDlg, RowsSortedByPartName) {
    CQD_NameSpaceCheckDlg dialog(nullptr, kFaults);
    EXPECT_EQ(dialog.windowTitle(), "命名空间检测");
    EXPECT_EQ(dialog.size(), QSize(475, 350));
    QTableWidget* table = dialog.Table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "错误类型");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "对应文件");
    // The map orders its keys by byte value whatever the order they were written in: "Doc_0/D"
    // comes before "Doc_0/P", and both before "OFD".
    const char* parts[] = {"Doc_0/Document.xml", "Doc_0/Pages/Page_0/Content.xml", "OFD.xml"};
    const char* texts[] = {"OFD命名空间属性值解析错误", "OFD命名空间不存在", "OFD命名空间不正确"};
    for (int row = 0; row < 3; ++row) {
        // The map's key goes to column 1 and its error text to column 0, the reverse of their
        // order in the map.
        EXPECT_EQ(table->item(row, 1)->text(), QString::fromUtf8(parts[row]));
        EXPECT_EQ(table->item(row, 0)->text(), QString::fromUtf8(texts[row]));
    }
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // With the repair box unticked at the start, path and browse button are locked; the box itself
    // can be ticked because there are faults.
    EXPECT_FALSE(dialog.PathEdit()->isEnabled());
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
    EXPECT_TRUE(dialog.RepairBox()->isEnabled());

    // Each error text reads whole on one line; a long part name keeps its
    // file name, and the whole name is the cell's tip.
    const std::map<std::string, QString> longPart = {
        {"Doc_0/Pages/Page_12/Annotations/Annotation_Page_12_Number_3.xml", "OFD命名空间属性值解析错误"},
        {"OFD.xml", "OFD命名空间不存在"}};
    CQD_NameSpaceCheckDlg shown(nullptr, longPart);
    // Shown first, because column widths and item rectangles are meaningful once the table has
    // been laid out.
    shown.show();
    QTableWidget* shownTable = shown.Table();
    EXPECT_FALSE(shownTable->wordWrap());
    EXPECT_EQ(shownTable->textElideMode(), Qt::ElideMiddle);
    EXPECT_GE(shownTable->columnWidth(0), 160);
    for (int row = 0; row < shownTable->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem* item = shownTable->item(row, column);
            EXPECT_EQ(item->toolTip(), item->text());
        }
        const QString error = shownTable->item(row, 0)->text();
        // Measures the text in the table's own font and asks for a strictly wider cell, so that
        // the error text is not elided.
        EXPECT_LT(QFontMetrics(shownTable->font()).horizontalAdvance(error),
                  shownTable->visualItemRect(shownTable->item(row, 0)).width())
            << error.toStdString();
    }
    EXPECT_GE(shownTable->columnWidth(1), 160);

    // Without faults there is nothing to repair, so the box itself is disabled.
    CQD_NameSpaceCheckDlg empty(nullptr, {});
    EXPECT_EQ(empty.Table()->rowCount(), 0);
    EXPECT_FALSE(empty.RepairBox()->isEnabled());
}

TEST(NameSpaceCheckDlg, RepairNeedsAPathChosenThroughBrowse) {
    apptest::FakeApp app;
    apptest::FakeDocument document(&app);
    document.sourcePath = QStringLiteral("/data/docs/b.c.ofd");
    // The fake application holds a plain pointer to this local document. It is declared before the
    // dialog and so outlives it.
    app.activeDocument = &document;
    CQD_NameSpaceCheckDlg dialog(&app, kFaults);
    QStringList messages;
    QStringList proposals;
    // The replacement save dialog reads this variable by reference at each call, so changing it
    // later changes the next answer; an empty string means the user cancelled.
    QString chosen = QStringLiteral("/out/fixed.ofd");
    dialog.SetMessageBox([&](const QString& text) { messages.append(text); });
    dialog.SetSaveFileDialog([&](QWidget*, const QString& title, const QString& proposed, const QStringList& suffixes) {
        EXPECT_EQ(title, "选择另存路径");
        EXPECT_EQ(suffixes, QStringList{"ofd"});
        proposals.append(proposed);
        return chosen;
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Checked without a path: refused, the dialog stays open.
    ClickBox(dialog.RepairBox());
    EXPECT_TRUE(dialog.BrowseButton()->isEnabled());
    // The path field stays locked even with the box ticked, so a path can come from the save
    // dialog alone.
    EXPECT_FALSE(dialog.PathEdit()->isEnabled());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"请选择保存路径"});
    EXPECT_TRUE(dialog.isVisible());
    // The refused OK leaves no save path behind.
    EXPECT_TRUE(dialog.GetSavePath().isEmpty());

    // Browse, then cancel the save dialog: the path is emptied again.
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.PathEdit()->text(), "/out/fixed.ofd");
    chosen.clear();
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.PathEdit()->text().isEmpty());
    // The second proposal still derives from the document and not from "/out/fixed.ofd", which had
    // been chosen in between.
    EXPECT_EQ(proposals, (QStringList{"/data/docs/b.c-修复.ofd", "/data/docs/b.c-修复.ofd"}));

    chosen = QStringLiteral("/out/fixed.ofd");
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.IsRepair());
    EXPECT_EQ(dialog.GetSavePath(), "/out/fixed.ofd");
    // The earlier refusal is still the one message; the accepted OK adds none.
    EXPECT_EQ(messages.size(), 1);

    // Unchecking the box un-picks the repair.
    ClickBox(dialog.RepairBox());
    EXPECT_FALSE(dialog.BrowseButton()->isEnabled());
    // Accepting closed the dialog, so it is shown again for a second OK. Unticked, that OK needs
    // no path and must report neither a repair nor the path chosen earlier.
    dialog.show();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.IsRepair());
    EXPECT_TRUE(dialog.GetSavePath().isEmpty());
}

TEST(NameSpaceCheckDlg, UntitledDocumentProposesTheDesktopAndEscapeRejects) {
    apptest::FakeApp app;
    apptest::FakeDocument document(&app);
    // No source path is set on this document, which is what makes it untitled.
    app.activeDocument = &document;
    CQD_NameSpaceCheckDlg dialog(&app, kFaults);
    QString proposal;
    dialog.SetSaveFileDialog([&](QWidget*, const QString&, const QString& proposed, const QStringList&) {
        proposal = proposed;
        return QString();
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ClickBox(dialog.RepairBox());
    QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
    // Only the end is compared, because the desktop folder differs from machine to machine.
    EXPECT_TRUE(proposal.endsWith("/未命名.ofd"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.IsRepair());
}

}  // namespace
