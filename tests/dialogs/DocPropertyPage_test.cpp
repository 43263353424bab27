// The document-properties page on the reader's real main window over OFD
// packages written by the test: what each tab shows, what the write-back
// ticks store in the model (and when they leave it alone), and the fonts
// typed at load and on expansion.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_UIMgr.h"
#include "dialogs/CQD_DocPropertyBackstagePage.h"
#include "docview/IQD_OFD_Document.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CVPreferences.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "support/OfdFixture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/ReaderWindowFixture.h"

namespace {

// What the test package holds besides one empty page.
struct PackageSpec {
    std::string docInfo;      // the children of DocInfo after DocID
    std::string documentTail;  // Permissions, VPreferences
    int fonts = 0;             // font resources in PublicRes.xml
};

// Builds the smallest package the tests need. The public resource file is added under the same
// condition as the reference to it in Document.xml; changing one without the other would leave a
// dangling reference or an unused part.
std::string PackageBytes(const PackageSpec& spec) {
    std::string ofd =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" DocType=\"OFD\" Version=\"1.1\"><ofd:DocBody>"
        "<ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID>" +
        spec.docInfo + "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    std::string fonts;
    // The IDs run from 1000, so 500 fonts end at 1499, clear of page ID 1 and below the declared
    // maximum of 5000. Each font has its own name but shares one family, and none carries a font
    // file.
    for (int i = 0; i < spec.fonts; ++i)
        fonts += "<ofd:Font ID=\"" + std::to_string(1000 + i) + "\" FontName=\"Font" + std::to_string(i) +
                 "\" FamilyName=\"DejaVu Sans\"/>";
    const std::string res = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\"><ofd:Fonts>" +
                            fonts + "</ofd:Fonts></ofd:Res>";
    const std::string common = "<ofd:MaxUnitID>5000</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297"
                               "</ofd:PhysicalBox></ofd:PageArea>" +
                               std::string(spec.fonts ? "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes>" : "");
    std::vector<XK::test::PartText> parts = {
        {"OFD.xml", ofd},
        {"Doc_0/Document.xml",
         XK::test::DocumentXml(common, "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>",
                               spec.documentTail)},
        {"Doc_0/Pages/Page_0/Content.xml", XK::test::PageXml()}};
    if (spec.fonts) parts.push_back({"Doc_0/PublicRes.xml", res});
    return XK::test::MakePackage(parts);
}

class DocPropertyPageTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a directory to write to.
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
    }
    // Writes the package, opens it and shows the backstage on the page.
    void OpenAndShow(const PackageSpec& spec) {
        // The counter gives every call its own file name, doc1.ofd, doc2.ofd and so on, so a
        // second package never overwrites one that may still be open.
        const QString path = m_dir.filePath(QStringLiteral("doc%1.ofd").arg(++m_files));
        ASSERT_TRUE(apptest::WriteFile(path, PackageBytes(spec)));
        ASSERT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
        Bar()->ShowBackstage(true);
        // The tests rely on the backstage opening on this page; if another page came first, the
        // lookups would still find the widgets but they might not have been filled.
        ASSERT_EQ(Backstage()->GetCurrentPage(), Page());
    }
    CQD_RibbonBar* Bar() { return m_window->UIMgr()->GetRibbonBar(); }
    CQD_RibbonBackstageView* Backstage() { return Bar()->GetBackstageView(); }
    CQD_DocPropertyBackstagePage* Page() {
        // The page is found by its object name, and the cast gives null if that name belongs to a
        // page of another class.
        return dynamic_cast<CQD_DocPropertyBackstagePage*>(Backstage()->FindPage("Ribbon_Backstage_Item_DocProperty"));
    }
    template <class T>
    T* Find(const char* name) {
        // Widgets are looked up by object name below the page, so these names are a contract
        // between the page and the tests: renaming one in the page breaks its test here and not at
        // compile time.
        T* widget = Page()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    void Tick() {
        QTimer* timer = m_window->BackstageWriteBackTimer();
        ASSERT_NE(timer, nullptr);
        // Fires the write-back at once instead of waiting for the interval. The signal is invoked
        // by name because QTimer::timeout takes a private argument and cannot be emitted from
        // outside; the direct connection makes it run within this call.
        EXPECT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    }
    IQD_OFD_Document* Document() { return dynamic_cast<IQD_OFD_Document*>(m_app->GetActiveDocument()); }
    XK::CDocInfo* Info() { return Document()->GetSdkDocument()->GetDocInfo(false); }
    void Type(QLineEdit* edit, const QString& text) {
        // Real key events matter here: they set the line edit's modified flag, which setText()
        // would reset to false. They also stop at the maximum length, as a user's typing does.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Key by key, as typed (characters beyond ASCII as key text).
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(DocPropertyPageTest, TheDescriptionShowsWholeAndOnlyEditsAreWritten) {
    // 300 characters lie between the 256 at which the title must not be cut and the 512 at which
    // typing stops in the subject below.
    const std::string longTitle(300, 'T');
    // The keywords are a, an empty one and b, which the page shows as "a,b".
    OpenAndShow({"<ofd:Title>" + longTitle +
                     "</ofd:Title><ofd:Author>甲</ofd:Author><ofd:CreationDate>2024-01-02</ofd:CreationDate>"
                     "<ofd:DocUsage>ebook</ofd:DocUsage><ofd:Keywords><ofd:Keyword>a</ofd:Keyword><ofd:Keyword/>"
                     "<ofd:Keyword>b</ofd:Keyword></ofd:Keywords>",
                 ""});
    EXPECT_TRUE(Text("label_filename").startsWith("doc"));
    EXPECT_EQ(Text("label_docID"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Text("label_docType"), "OFD");
    EXPECT_EQ(Text("label_docUsage"), "电子书");
    EXPECT_EQ(Text("label_createDate"), "2024-01-02");
    EXPECT_EQ(Text("label_version"), "1.1");
    QLineEdit* title = Find<QLineEdit>("lineEdit_title");
    EXPECT_EQ(title->text().size(), 300);  // shown whole, never cut to 256
    EXPECT_TRUE(title->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("lineEdit_keyword")->text(), "a,b");

    // Two ticks without a change write nothing.
    Tick();
    Tick();
    EXPECT_FALSE(Document()->IsModified());
    EXPECT_EQ(Info()->GetTitle().size(), 300u);
    // Still three: had a tick split the shown "a,b" again, two would be left.
    EXPECT_EQ(Info()->GetKeywordCount(), 3);

    // The author typed is written at the next tick, the title left alone.
    Type(Find<QLineEdit>("lineEdit_author"), "乙");
    // Splitting at ASCII commas alone gives "x", an empty keyword and "y，z". The count stays at
    // three, as before the edit, so the last keyword is read as well to prove the write happened.
    Type(Find<QLineEdit>("lineEdit_keyword"), "x,,y，z");
    Tick();
    EXPECT_TRUE(Document()->IsModified());
    EXPECT_EQ(Info()->GetAuthor(), L"乙");
    EXPECT_EQ(Info()->GetTitle().size(), 300u);
    ASSERT_EQ(Info()->GetKeywordCount(), 3);
    std::wstring keyword;
    Info()->GetKeyword(2, keyword);
    EXPECT_EQ(keyword, L"y，z");
    // Typing stops at the limit of a shorter stored title.
    Type(Find<QLineEdit>("lineEdit_subject"), QString(520, 'S'));
    EXPECT_EQ(Find<QLineEdit>("lineEdit_subject")->text().size(), 512);
}

// The permission is enforced twice: the controls are disabled or hidden, and the tick itself
// refuses to store. The second half of the test gets past the controls to reach the tick.
TEST_F(DocPropertyPageTest, NothingIsWrittenWithoutTheEditPermission) {
    OpenAndShow({"<ofd:Title>t</ofd:Title><ofd:CustomDatas><ofd:CustomData Name=\"k\">v</ofd:CustomData>"
                 "</ofd:CustomDatas>",
                 "<ofd:Permissions><ofd:Edit>false</ofd:Edit><ofd:Print Printable=\"true\" Copies=\"0\"/>"
                 "</ofd:Permissions>"});
    QLineEdit* title = Find<QLineEdit>("lineEdit_title");
    EXPECT_FALSE(title->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("comboBox_nav")->isEnabled());
    EXPECT_EQ(Find<QTableWidget>("tableWidget_customData")->editTriggers(), QAbstractItemView::NoEditTriggers);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false anyway
    // while another tab of the stack is in front, and so would prove nothing.
    EXPECT_TRUE(Find<QLineEdit>("lineEdit_data")->isHidden());
    EXPECT_TRUE(Find<QPushButton>("pushButton_add")->isHidden());
    EXPECT_EQ(Text("label_modifyDoc"), "不允许");
    EXPECT_EQ(Text("label_print"), "不允许");  // printable, but no copies
    EXPECT_EQ(Text("label_export"), "允许");
    // Whatever reaches the controls, the tick stores nothing.
    title->setText("changed");
    // setText() clears the modified flag, so it is set again by hand; otherwise the tick could
    // skip the title as unedited and the permission would not be what stopped it.
    title->setModified(true);
    Find<QComboBox>("comboBox_pagelayout")->setCurrentIndex(3);
    Tick();
    EXPECT_EQ(Info()->GetTitle(), L"t");
    EXPECT_FALSE(Document()->IsModified());
    XK::CVPreferences preferences;
    Document()->GetSdkDocument()->GetVPreferences(preferences);
    // The package has no viewer preferences, so the check is that the chosen index 3 did not
    // arrive, not that some particular layout is stored.
    EXPECT_NE(preferences.GetPageLayout(), 3);
}

TEST_F(DocPropertyPageTest, CustomDataAddUpdateCancelDeleteAndEmptyEntries) {
    OpenAndShow({"<ofd:CustomDatas><ofd:CustomData Name=\"a\">1</ofd:CustomData>"
                 "<ofd:CustomData Name=\"\">no name</ofd:CustomData><ofd:CustomData Name=\"empty\"/>"
                 "</ofd:CustomDatas>",
                 ""});
    QTest::mouseClick(Find<QToolButton>("toolButton_customdata"), Qt::LeftButton);
    EXPECT_EQ(Find<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    QTableWidget* table = Find<QTableWidget>("tableWidget_customData");
    // Entries without a name or without a value get a row of their own. If the table dropped them,
    // the next write-back of its rows would delete them from the document.
    ASSERT_EQ(table->rowCount(), 3);
    // A table cell that was never given an item returns null, so the pointer is checked before its
    // text is read.
    ASSERT_NE(table->item(1, 1), nullptr);
    EXPECT_EQ(table->item(1, 1)->text(), "no name");
    ASSERT_NE(table->item(2, 0), nullptr);
    EXPECT_EQ(table->item(2, 0)->text(), "empty");
    Tick();
    EXPECT_FALSE(Document()->IsModified());  // viewing writes nothing

    QPushButton* add = Find<QPushButton>("pushButton_add");
    QLineEdit* name = Find<QLineEdit>("lineEdit_data");
    QLineEdit* value = Find<QLineEdit>("lineEdit_value");
    QTest::keyClicks(name, "A");
    // A name alone is not enough; the button becomes available once the value has text too.
    EXPECT_FALSE(add->isEnabled());
    QTest::keyClicks(value, "2");
    EXPECT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);  // "A" differs from "a" in case: a new row
    EXPECT_EQ(table->rowCount(), 4);
    // An existing name: "取消" keeps the row, "更新" replaces its value.
    name->setText("a");
    value->setText("9");
    QString question;
    // The answer has to be arranged before the click, because the message box is modal and the
    // click does not return until it is closed.
    apptest::AnswerMessageBox("取消", &question);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(question, "数据已存在，是否进行更新？");
    EXPECT_EQ(table->item(0, 1)->text(), "1");
    apptest::AnswerMessageBox("更新");
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(table->item(0, 1)->text(), "9");
    EXPECT_EQ(table->rowCount(), 4);
    Tick();
    EXPECT_TRUE(Document()->IsModified());
    // The write-back follows the row order: the updated "a" keeps its place, the entries with an
    // empty name or value survive, and the added "A" comes last.
    const std::vector<std::pair<std::wstring, std::wstring>> want = {
        {L"a", L"9"}, {L"", L"no name"}, {L"empty", L""}, {L"A", L"2"}};
    ASSERT_EQ(Info()->GetCustomDataCount(), 4);
    for (int i = 0; i < 4; ++i) {
        std::wstring n, v;
        Info()->GetCustomData(i, n, v);
        EXPECT_EQ(std::make_pair(n, v), want[static_cast<size_t>(i)]) << i;
    }
    // Deleting every row removes every entry at the next tick.
    QPushButton* del = Find<QPushButton>("pushButton_del");
    while (table->rowCount() > 0) {
        table->setCurrentCell(0, 0);
        // Each round deletes the top row. The assertion also ends the loop if the button is
        // disabled, since the row count would then never reach zero.
        ASSERT_TRUE(del->isEnabled());
        QTest::mouseClick(del, Qt::LeftButton);
    }
    Tick();
    EXPECT_EQ(Info()->GetCustomDataCount(), 0);
}

// The message is a warning and not a veto: after it is closed, the empty name is stored at the
// next tick and the entry keeps its value.
TEST_F(DocPropertyPageTest, AnEmptiedNameIsReportedAndKept) {
    OpenAndShow({"<ofd:CustomDatas><ofd:CustomData Name=\"a\">1</ofd:CustomData></ofd:CustomDatas>", ""});
    QTableWidget* table = Find<QTableWidget>("tableWidget_customData");
    QString message;
    // Arranged first, because changing the item's text signals the change at once and the message
    // box opens inside setText().
    apptest::AnswerMessageBox("OK", &message);
    table->item(0, 0)->setText(QString());
    EXPECT_EQ(message, "名称不能为空！");
    Tick();
    std::wstring n, v;
    ASSERT_EQ(Info()->GetCustomDataCount(), 1);
    Info()->GetCustomData(0, n, v);
    EXPECT_EQ(n, L"");
    EXPECT_EQ(v, L"1");
}

TEST_F(DocPropertyPageTest, TheInitialViewWritesOnlyWhatTheUserChanges) {
    OpenAndShow({"", "<ofd:VPreferences><ofd:PageMode>FullScreen</ofd:PageMode><ofd:ZoomMode>Default</ofd:ZoomMode>"
                     "</ofd:VPreferences>"});
    // Puts the view at 150 percent while the document stores no zoom, so a zoom taken from the
    // view can be told apart from the default 100.
    m_window->GetActiveChildFrame()->SetZoom(0, 1.5f);
    // Closing and showing the backstage again makes the page load with the new view zoom in place.
    Backstage()->Close();
    Bar()->ShowBackstage(true);
    QCheckBox* full = Find<QCheckBox>("checkBox_OpenFullScreen");
    QComboBox* nav = Find<QComboBox>("comboBox_nav");
    EXPECT_TRUE(full->isChecked());
    EXPECT_FALSE(nav->isEnabled());
    QDoubleSpinBox* zoom = Find<QDoubleSpinBox>("doubleSpinBox_zoomTo");
    EXPECT_DOUBLE_EQ(zoom->value(), 100.0);  // Zoom 0 shows 100 while the view is at 150 %
    Tick();
    Tick();
    EXPECT_FALSE(Document()->IsModified());
    XK::CVPreferences stored;
    Document()->GetSdkDocument()->GetVPreferences(stored);
    EXPECT_EQ(stored.GetZoom(), 0.0f);

    // Unticking full screen enables the panels and stores "None"; a fit mode
    // hides the zoom box and keeps the stored zoom.
    QTest::mouseClick(full, Qt::LeftButton, {}, QPoint(8, full->height() / 2));
    EXPECT_TRUE(nav->isEnabled());
    QComboBox* zoomMode = Find<QComboBox>("comboBox_zoomMode");
    zoomMode->setCurrentIndex(2);
    EXPECT_FALSE(zoom->isVisible());
    Tick();
    EXPECT_TRUE(Document()->IsModified());
    Document()->GetSdkDocument()->GetVPreferences(stored);
    // The panel list stood at index 0 while full screen was on, so unticking stores the mode of
    // that index, with no panel.
    EXPECT_EQ(stored.GetPageMode(), XK::kPageModeNone);
    EXPECT_EQ(stored.GetZoomMode(), XK::kZoomModeFitWidth);
    EXPECT_EQ(stored.GetZoom(), 0.0f);
}

// Finding a font's type is put off for long lists: the first 40 entries, 0 to 39, get their type
// line at load, and later ones get it when they are expanded. The 500 fonts put entries on both
// sides of that limit.
TEST_F(DocPropertyPageTest, FontsTypedAtLoadAndOnExpansion) {
    OpenAndShow({"", "", 500});
    QTreeWidget* tree = Find<QTreeWidget>("treeWidget_font");
    ASSERT_EQ(tree->topLevelItemCount(), 500);
    EXPECT_TRUE(Find<QLabel>("label_nofont")->isHidden());
    // Counts the type lines instead of only looking for one, so a line added twice shows up as 2.
    auto typed = [](QTreeWidgetItem* item) {
        int lines = 0;
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0).startsWith("类型: ")) ++lines;
        return lines;
    };
    QTreeWidgetItem* first = tree->topLevelItem(0);
    EXPECT_EQ(first->text(0), "Font0");
    // The order of the lines is part of the check: family, encoding, then type. The first two use
    // a full-width colon and the type line an ASCII one.
    ASSERT_EQ(first->childCount(), 3);
    EXPECT_EQ(first->child(0)->text(0), "FamilyName：DejaVu Sans");
    EXPECT_EQ(first->child(1)->text(0), "编码：Unicode");
    EXPECT_EQ(first->child(2)->text(0), "类型: TrueType");
    EXPECT_EQ(typed(tree->topLevelItem(39)), 1);
    QTreeWidgetItem* later = tree->topLevelItem(40);
    EXPECT_EQ(typed(later), 0);
    EXPECT_FALSE(later->isExpanded());  // more than 40: nothing expanded
    // Expanding in code signals the tree just as a click does, so the type line is there when the
    // call returns.
    later->setExpanded(true);
    EXPECT_EQ(typed(later), 1);
    later->setExpanded(false);
    later->setExpanded(true);
    EXPECT_EQ(typed(later), 1);  // typed once

    // With the document closed the tab holds no entry of it.
    Backstage()->Close();
    ASSERT_TRUE(m_window->CloseAllChildFrames());
    Bar()->ShowBackstage(true);
    // The page and its widgets outlive the document, so the tree pointer from above is still the
    // one to ask; showing the page with no document must clear it.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(Text("label_filename").isEmpty());
    EXPECT_TRUE(Text("label_print").isEmpty());
}

TEST_F(DocPropertyPageTest, ADocumentWithoutFontsSaysSo) {
    // With no fonts the package has no public resource file at all, and the page swaps the font
    // group for the label.
    OpenAndShow({"", "", 0});
    EXPECT_FALSE(Find<QLabel>("label_nofont")->isHidden());
    EXPECT_TRUE(Find<QWidget>("groupBox")->isHidden());
}

// A PDF of one page using one font, with an Info dictionary; its header
// names version 1.4.
std::string InfoPdf() {
    // The objects are numbered in list order from 1, so the Info dictionary is 4 and the font is
    // 5; the references inside the strings depend on that order. The empty Creator and the ModDate
    // without its prefix are there for the fallbacks checked below.
    std::string text = XK::test::BuildPdfText(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 5 0 R >> >> >>",
         "<< /Title (A title) /Author (Someone) /Creator () /Producer (The Producer) "
         "/CreationDate (D:20240102030405+08'00') /ModDate (20240102030405) >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"});
    // None of the objects contains /Root, so the last match is the trailer's. Inserting there
    // leaves the objects in front of it at the offsets the cross-reference table lists.
    const size_t at = text.rfind("/Root");
    text.insert(at, "/Info 4 0 R ");
    // Eight characters replace eight, which keeps every later offset valid.
    text.replace(0, 8, "%PDF-1.4");
    return text;
}

TEST_F(DocPropertyPageTest, APdfShowsItsInfoFontsAndPermissions) {
    const QString plain = m_dir.filePath("info.pdf");
    ASSERT_TRUE(apptest::WriteFile(plain, InfoPdf()));
    // Printing and copying off, through qpdf as another producer writes it.
    const QString locked = m_dir.filePath("locked.pdf");
    // The empty user password lets the file open without a prompt while the restrictions still
    // apply. The step needs the qpdf program; execute() returns its exit code, or a negative value
    // if it cannot be started.
    ASSERT_EQ(QProcess::execute("qpdf", {"--encrypt", "", "owner", "256", "--print=none", "--extract=n", "--", plain,
                                         locked}),
              0);
    struct Case {
        QString file;
        const char* version;
        const char* print;
        const char* exportText;
    };
    // The same content is opened twice, so the permission lines are the difference between the
    // rounds.
    const Case cases[] = {{plain, "PDF-1.4", "允许", "允许"}, {locked, "PDF-1.7", "不允许", "不允许"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(m_window->OpenDocument(c.file)) << m_messages.join('\n').toStdString();
        Bar()->ShowBackstage(true);
        EXPECT_EQ(Text("label_docType"), "PDF");
        EXPECT_EQ(Text("label_docUsage"), "普通文档");
        EXPECT_EQ(Find<QLineEdit>("lineEdit_title")->text(), "A title");
        // Creator is present but empty, so the page shows the Producer in its place.
        EXPECT_EQ(Find<QLineEdit>("lineEdit_creator")->text(), "The Producer");
        // The description of a PDF is read-only even in the plain file, which permits everything.
        EXPECT_FALSE(Find<QLineEdit>("lineEdit_title")->isEnabled());
        EXPECT_EQ(Text("label_createDate"), "2024-01-02 03:04:05");
        EXPECT_EQ(Text("label_modDate"), "");  // no "D:": too short
        EXPECT_EQ(Text("label_print"), c.print);
        EXPECT_EQ(Text("label_export"), c.exportText);
        EXPECT_FALSE(Find<QToolButton>("toolButton_customdata")->isEnabled());
        EXPECT_FALSE(Find<QToolButton>("toolButton_initview")->isEnabled());
        QTreeWidget* tree = Find<QTreeWidget>("treeWidget_font");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "Helvetica");
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
        // These lines come from the font dictionary, its Subtype and Encoding, so the text is
        // "Type1" without the space that FontFormatName uses.
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "类型: Type1");
        EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "编码: WinAnsiEncoding");
        // qpdf writes the header of the locked file, so the version is compared for the plain file
        // alone.
        if (c.file == plain) {
            EXPECT_EQ(Text("label_version"), c.version);
        }
        Tick();
        EXPECT_FALSE(m_app->GetActiveDocument()->IsModified());
        Backstage()->Close();
        // Closes this document so that the next round starts with none open.
        ASSERT_TRUE(m_window->CloseAllChildFrames());
    }
}

}  // namespace
