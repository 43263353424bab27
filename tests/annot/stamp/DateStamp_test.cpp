// The date and document-number stamps: the templates' texts replaced by
// object ID, the padding and preview-size rules, the two dialogs driven
// through their widgets with a fixed clock (what the picture shows, the
// order of Apply's checks, OK taking only applied texts), and the commands
// 11083, 11084 and 11085 through the module: a picture made in the dialog
// follows the pointer, a click places it, and it saves, reopens and draws;
// the apply-signature route reaches a signature-image service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "annot/special/stamp/CQD_StampToolHandler.h"
#include "annot/special/stamp/CQD_Stamp_Instance.h"
#include "annot/special/stamp/CStamp_DateDlg.h"
#include "annot/special/stamp/CStamp_WenHaoDlg.h"
#include "annot/special/stamp/StampGeometry.h"
#include "annot/special/stamp/StampTemplate.h"
#include "app/IUndoMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_SignImageService.h"
#include "docview/IQD_StampAnnot.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/IFileStream.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextObject.h"
#include "tests/annot/stamp/StampWindow.h"
#include "tests/support/OfdFixture.h"

namespace annottest {
namespace {

// The raw text of the object's first text code; "<none>" without one.
std::wstring TextOf(XK::CPage* page, uint32_t id) {
    // The sentinel lets a missing object, group or code show up as a readable mismatch in the
    // comparison instead of a crash.
    XK::CTextObject* object = FindTextObjectById(page, id);
    XK::CTextCodeGroup* group = object && object->GetTextCodeGroupCount() ? object->GetTextCodeGroup(0) : nullptr;
    return group && group->GetTextCode() ? group->GetTextCode()->GetRawText() : L"<none>";
}

// Reads the template through the same ReadStampTemplate the rendering uses and opens it from
// memory, so the checks see the packaged content.
std::unique_ptr<XK::CParser> OpenTemplate(const char* path) {
    const QByteArray bytes = ReadStampTemplate(QLatin1String(path));
    return XK::test::OpenPackage(bytes.toStdString());
}

// Takes a null parser, so a package that failed to open ends as a null page in the caller's
// ASSERT_NE. The tests hold the parser in a local for as long as they use the page.
XK::CPage* FirstPage(XK::CParser* parser) {
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    return document && document->GetPageCount() ? document->GetPage(0) : nullptr;
}

// Bytes that do not decode, empty ones included, give a null image of size 0 × 0, so the callers'
// size and isNull checks report them.
QImage DecodePng(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// The black digits, smoothed into greys at the preview's size; not the red.
bool IsText(QRgb c) {
    // Dark enough in each channel and nearly neutral: a smoothed grey 150, 150, 150 passes, white
    // fails the 190 limit, and a dark red 180, 20, 20 fails because red and green differ by 160.
    return qRed(c) < 190 && qGreen(c) < 190 && qBlue(c) < 190 && std::abs(qRed(c) - qGreen(c)) < 40 &&
           std::abs(qGreen(c) - qBlue(c)) < 40;
}
// No pixel passes both tests: red here exceeds green by more than 60, while IsText wants less than
// 40 between them.
bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120; }

// Pixels of the picture inside a template box (millimetres) that pass.
int Count(const QImage& picture, float pageWidth, float pageHeight, const QRectF& mm,
          const std::function<bool(QRgb)>& test) {
    // Each axis has its own factor, since the picture's sides were cut to whole pixels separately.
    // For 200 × 50 over 67.73 × 17.1 mm they are about 2.95 and 2.92 pixels per millimetre.
    const double sx = picture.width() / pageWidth, sy = picture.height() / pageHeight;
    int count = 0;
    // Both ends are truncated and the far end is left out. The year box, 4 to 14 mm across and 6.2
    // to 12.2 mm down, becomes columns 11 to 40 and rows 18 to 34 of the 200 × 50 picture.
    for (int y = static_cast<int>(mm.top() * sy); y < static_cast<int>(mm.bottom() * sy); ++y)
        for (int x = static_cast<int>(mm.left() * sx); x < static_cast<int>(mm.right() * sx); ++x)
            if (picture.valid(x, y) && test(picture.pixel(x, y))) ++count;
    return count;
}

// Abbreviations are padded to four characters and numbers to six; longer text, such as five
// characters as an abbreviation, stays as it is. The odd blank does not fall on one fixed side: as
// a number "1" gets three before and two after, but "123" gets one before and two after. The table
// therefore pins each length.
TEST(StampTemplate, PaddingTable) {
    struct Case {
        const char* text;
        const char* abbreviation;
        const char* number;
    } cases[] = {
        {"1", "  1 ", "   1  "},     {"12", " 12 ", "  12  "},   {"123", " 123", " 123  "},
        {"1234", "1234", " 1234 "},  {"12345", "12345", "12345 "}, {"123456", "123456", "123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PadStampAbbreviation(QString::fromLatin1(c.text)), QString::fromLatin1(c.abbreviation));
        EXPECT_EQ(PadStampNumber(QString::fromLatin1(c.text)), QString::fromLatin1(c.number));
    }
    // Two Chinese characters: one blank on each side.
    EXPECT_EQ(PadStampAbbreviation(QStringLiteral("国办")), QStringLiteral(" 国办 "));
}

// The smaller of the two ratios wins and the result is whole pixels: 200 / 255 = 0.784 is below
// 150 / 64, and 64 × 0.784 = 50.2 gives 50.
TEST(StampTemplate, PreviewSizeAndPicturePixels) {
    // 67.73 × 17.1 mm at 96 DPI: 255 × 64 pixels; into a 200 × 150 label.
    EXPECT_EQ(StampPreviewSize(QSize(255, 64), QSize(200, 150)), QSize(200, 50));
    // Here the height decides: 32 / 64 = 0.5, and 255 × 0.5 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(StampPreviewSize(QSize(255, 64), QSize(400, 32)), QSize(127, 32));
    // A label without a valid size leaves the picture at its own size.
    EXPECT_EQ(StampPreviewSize(QSize(255, 64), QSize()), QSize(255, 64));
    // Rendered sizes are cut as well: 67.73 mm at 96 DPI is 255.99 pixels and gives 255, and 17.1
    // mm is 64.6 and gives 64.
    const QImage date = RenderStampTemplate(ReadStampTemplate(kDateStampTemplate), {}, 96);
    EXPECT_EQ(date.size(), QSize(255, 64));
    const QImage number = RenderStampTemplate(ReadStampTemplate(kDocNumStampTemplate), {}, 96);
    EXPECT_EQ(number.size(), QSize(255, 128));
    // Bytes that are no package and a resource that does not exist both end in a null image.
    EXPECT_TRUE(RenderStampTemplate(QByteArray("no package"), {}, 96).isNull());
    EXPECT_TRUE(RenderStampTemplate(ReadStampTemplate(":/res/annot/stamp/missing.ofd"), {}, 96).isNull());
}

TEST(StampTemplate, TextsReplacedByObjectId) {
    std::unique_ptr<XK::CParser> parser = OpenTemplate(kDocNumStampTemplate);
    XK::CPage* page = FirstPage(parser.get());
    ASSERT_NE(page, nullptr);
    // Pins the template's own number first, so that the later "  42  " can only come from the
    // fill.
    EXPECT_EQ(TextOf(page, 17), L"234567");
    StampTemplateTexts texts;
    // One text feeds four objects, 19 to 22, and loses its leading zeros on the way: "03", "05"
    // and "09" become "3", "5" and "9".
    texts.date = QStringLiteral("2021-03-05 09");
    texts.documentNumber = true;
    texts.abbreviation = PadStampAbbreviation(QStringLiteral("国办"));
    texts.number = PadStampNumber(QStringLiteral("42"));
    FillStampTemplate(page, texts);
    // The last two rows, 12 and 13, are fixed labels that the fill has to leave alone.
    struct Case {
        uint32_t id;
        const wchar_t* text;
    } cases[] = {{11, L" 国办 "}, {17, L"  42  "}, {19, L"2021"}, {20, L"3"}, {21, L"5"}, {22, L"9"},
                 {12, L"号"},     {13, L"年"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TextOf(page, c.id), c.text);
    }
    // The date template has no objects 11 and 17: they are skipped, and a
    // date text that does not read leaves the date as it is.
    std::unique_ptr<XK::CParser> dateParser = OpenTemplate(kDateStampTemplate);
    XK::CPage* datePage = FirstPage(dateParser.get());
    ASSERT_NE(datePage, nullptr);
    // The same texts, document number included, go to a page that lacks those objects; the date
    // parts must still be written.
    FillStampTemplate(datePage, texts);
    EXPECT_EQ(TextOf(datePage, 20), L"3");
    EXPECT_EQ(FindTextObjectById(datePage, 11), nullptr);
    // Only the first member, the date, is given. Object 20 then still holds the "3" written by the
    // fill above.
    FillStampTemplate(datePage, {QStringLiteral("not a date")});
    EXPECT_EQ(TextOf(datePage, 20), L"3");
}

TEST(StampTemplate, FindsTextObjectsInPageBlocksFirstMatchOnly) {
    using namespace XK::test;
    // ID 31 appears three times: on a path object, on a text two page blocks deep, and on a text
    // in a later layer. Finding "inner" proves that the search passes over objects that are not
    // text, goes down into nested blocks and stops at the first match in document order.
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content>"
        "<ofd:Layer ID=\"2\">"
        "<ofd:PathObject ID=\"31\" Boundary=\"0 0 5 5\"><ofd:AbbreviatedData>M 0 0 L 5 5</ofd:AbbreviatedData>"
        "</ofd:PathObject>"
        "<ofd:PageBlock ID=\"3\"><ofd:PageBlock ID=\"4\">"
        "<ofd:TextObject ID=\"31\" Boundary=\"0 0 9 9\" Font=\"1\" Size=\"3\">"
        "<ofd:TextCode X=\"0\" Y=\"2\">inner</ofd:TextCode></ofd:TextObject>"
        "</ofd:PageBlock></ofd:PageBlock></ofd:Layer>"
        "<ofd:Layer ID=\"5\"><ofd:TextObject ID=\"31\" Boundary=\"0 0 9 9\" Font=\"1\" Size=\"3\">"
        "<ofd:TextCode X=\"0\" Y=\"2\">later</ofd:TextCode></ofd:TextObject></ofd:Layer>"
        "</ofd:Content></ofd:Page>";
    // The smallest package that opens: the entry file, one document with a 50 × 20 mm page, and
    // the content above. The maximum ID of 40 lies above each ID used in it.
    const std::string zip = MakePackage(
        {{"OFD.xml", OfdXml({"Doc_0/Document.xml"})},
         {"Doc_0/Document.xml",
          DocumentXml("<ofd:MaxUnitID>40</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 50 20</ofd:PhysicalBox>"
                      "</ofd:PageArea>",
                      "<ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>")},
         {"Doc_0/Pages/Page_0/Content.xml", content}});
    std::unique_ptr<XK::CParser> parser = OpenPackage(zip);
    XK::CPage* page = FirstPage(parser.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TextOf(page, 31), L"inner");
    // ID 3 exists but belongs to a page block, so it does not count as a text object.
    EXPECT_EQ(FindTextObjectById(page, 3), nullptr);
    // Setting a text reports an unknown ID through its return value.
    EXPECT_FALSE(SetTextObjectText(page, 99, QStringLiteral("x")));
}

// ---- the dialogs ---------------------------------------------------------------------------------

class StampDialogTest : public ::testing::Test {
protected:
    // The lambdas that capture this read and write the fixture's own members, so a dialog built
    // from these seams must not outlive the fixture. The tests keep their dialogs as locals.
    void SetUp() override {
        // Messages are collected instead of shown, so a refusal neither blocks the test nor goes
        // unnoticed.
        m_seams.message = [this](QWidget*, const QString& text) { m_messages.append(text); };
        m_seams.ask = [](const QString&) { return true; };
        m_seams.openFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
        // Reads m_now at each call, not at set-up, so a test can move the clock between two
        // dialogs.
        m_seams.now = [this] { return m_now; };
        m_seams.exec = [](QDialog* dialog) { return dialog->exec(); };
    }
    // Shows the dialog with a 200 × 150 preview and clicks the template.
    static void ChooseTemplate(QDialog& dialog) {
        // The size of the kept picture follows from this label, so it is fixed before the dialog
        // is shown: the 255 × 64 date template then gives 200 × 50.
        dialog.findChild<QLabel*>("label_preview")->setFixedSize(200, 150);
        dialog.show();
        // Lets the pending show and layout events run, so that visualRect below answers with the
        // row's real place.
        QApplication::processEvents();
        auto* tree = dialog.findChild<QTreeView*>("treeView");
        // A failed ASSERT leaves only this helper; the calling test goes on and fails on its own
        // checks.
        ASSERT_NE(tree, nullptr);
        const QModelIndex first = tree->model()->index(0, 0);
        // Item views take mouse input on their viewport, and visualRect is in viewport
        // coordinates, so the click has to go there.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
    }
    // Presses the button by object name through click(), which does nothing on a disabled button.
    static void Click(QDialog& dialog, const char* button) {
        auto* b = dialog.findChild<QToolButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // The picture of an accepted date dialog at the clock's time.
    QImage DatePicture() {
        // Each call builds a new dialog, which takes its time from the clock seam; set m_now
        // before calling.
        CStamp_DateDlg dialog(nullptr, nullptr, m_seams);
        ChooseTemplate(dialog);
        Click(dialog, "toolButton_ok");
        return DecodePng(dialog.GetStampImageData());
    }

    StampUiSeams m_seams;
    QStringList m_messages;
    // The half hour never shows, because the date text ends at the hour: "2021-03-05 09".
    QDateTime m_now{QDate(2021, 3, 5), QTime(9, 30)};
};

TEST_F(StampDialogTest, DateDialogFormAndTemplateList) {
    CStamp_DateDlg dialog(nullptr, nullptr, m_seams);
    EXPECT_EQ(dialog.windowTitle(), "选择日期章");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    auto* time = dialog.findChild<QDateTimeEdit*>("dateTimeEdit");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->displayFormat(), "yyyy-MM-dd hh");
    EXPECT_EQ(time->text(), "2021-03-05 09");
    // The text is there from the start, without Apply.
    EXPECT_EQ(dialog.GetDateText(), "2021-03-05 09");
    auto* tree = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->model()->headerData(0, Qt::Horizontal).toString(), "日期章列表");
    const QModelIndex entry = tree->model()->index(0, 0);
    EXPECT_EQ(entry.data().toString(), "日期章一");
    // The row carries its template's resource path as user data, apart from the name it shows.
    EXPECT_EQ(entry.data(Qt::UserRole).toString(), kDateStampTemplate);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A child of a hidden dialog is never visible, so the dialog must be shown before the check
    // box's own state can be tested.
    dialog.show();
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("checkBox_seal")->isVisible());
    // Being in the list is not being chosen: the path stays empty until a row is picked.
    EXPECT_TRUE(dialog.GetTemplatePath().isEmpty());
}

TEST_F(StampDialogTest, WithoutATemplateOkAndApplyRefuse) {
    CStamp_DateDlg date(nullptr, nullptr, m_seams);
    date.show();
    Click(date, "toolButton_Apply");
    Click(date, "toolButton_ok");
    // One message for each button, so both run the same check. The dialog stays open afterwards
    // and holds no picture.
    EXPECT_EQ(m_messages, (QStringList{"请选择一个日期章", "请选择一个日期章"}));
    EXPECT_TRUE(date.isVisible());
    EXPECT_TRUE(date.GetStampImageData().isEmpty());
    m_messages.clear();
    CStamp_WenHaoDlg number(nullptr, nullptr, m_seams);
    number.show();
    Click(number, "toolButton_ok");
    EXPECT_EQ(m_messages, QStringList{"请选择一个文号章"});
    EXPECT_TRUE(number.isVisible());
}

TEST_F(StampDialogTest, DatePictureShowsTheClocksDate) {
    const QImage march = DatePicture();
    // 255 × 64 at 96 DPI shown in 200 × 150: the kept PNG is 200 × 50.
    ASSERT_EQ(march.size(), QSize(200, 50));
    // The date template's page size in millimetres; the boxes below are in the same units.
    const float w = 67.73f, h = 17.1f;
    // The red frame and labels; black digits in each value box, none in
    // the label boxes.
    EXPECT_GT(Count(march, w, h, QRectF(0, 0, w, 0.6), IsRed), 100);
    // The four value boxes lie between the red labels. The year box ends at 14 mm and the month
    // box starts at 21 mm, which leaves room for the label strip from 15 to 20 mm.
    const QRectF year(4, 6.2, 10, 6), month(21, 6.2, 6, 6), day(34, 6.2, 6, 6), hour(47, 6.2, 6, 6);
    // The low limit leaves room for narrow single digits, such as the month's "3", once they are
    // smoothed.
    for (const QRectF& box : {year, month, day, hour}) EXPECT_GT(Count(march, w, h, box, IsText), 5);
    const QRectF label(15, 6, 5, 6);
    EXPECT_GT(Count(march, w, h, label, IsRed), 5);
    EXPECT_EQ(Count(march, w, h, label, IsText), 0);
    // Another time changes the value boxes only.
    m_now = QDateTime(QDate(2024, 12, 25), QTime(21, 0));
    const QImage december = DatePicture();
    ASSERT_EQ(december.size(), march.size());
    // Cuts the same millimetre box out of either picture, so whole regions can be compared pixel
    // by pixel.
    auto part = [w, h](const QImage& image, const QRectF& mm) {
        return image.copy(QRectF(mm.left() * image.width() / w, mm.top() * image.height() / h,
                                 mm.width() * image.width() / w, mm.height() * image.height() / h)
                              .toRect());
    };
    // The second time was picked so that each part changes: 2021 to 2024, 3 to 12, 5 to 25 and 9
    // to 21.
    for (const QRectF& box : {year, month, day, hour}) {
        EXPECT_NE(part(december, box), part(march, box));
        EXPECT_GT(Count(december, w, h, box, IsText), 5);
    }
    // Equal pixels here also show that the drawing is repeatable, so the differences above come
    // from the texts.
    EXPECT_EQ(part(december, label), part(march, label));
}

TEST_F(StampDialogTest, OkTakesOnlyAppliedTexts) {
    // Built in a lambda that is called at once, so this dialog is gone before the next ones open
    // and only its bytes remain.
    const QByteArray opened = [&] {
        CStamp_DateDlg dialog(nullptr, nullptr, m_seams);
        ChooseTemplate(dialog);
        Click(dialog, "toolButton_ok");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.GetStampImageData();
    }();
    ASSERT_FALSE(opened.isEmpty());
    // Edited, not applied: the time of opening.
    CStamp_DateDlg edited(nullptr, nullptr, m_seams);
    ChooseTemplate(edited);
    edited.findChild<QDateTimeEdit*>("dateTimeEdit")->setDateTime(QDateTime(QDate(2022, 11, 28), QTime(23, 0)));
    Click(edited, "toolButton_ok");
    EXPECT_EQ(edited.GetDateText(), "2021-03-05 09");
    // Equal to the last byte: an edit without Apply has no effect on the picture or on the PNG
    // made from it.
    EXPECT_EQ(edited.GetStampImageData(), opened);
    // Applied: the new time.
    CStamp_DateDlg applied(nullptr, nullptr, m_seams);
    ChooseTemplate(applied);
    applied.findChild<QDateTimeEdit*>("dateTimeEdit")->setDateTime(QDateTime(QDate(2022, 11, 28), QTime(23, 0)));
    // Apply takes the edited time over from the form; the OK after it only accepts what has been
    // applied.
    Click(applied, "toolButton_Apply");
    Click(applied, "toolButton_ok");
    EXPECT_EQ(applied.GetDateText(), "2022-11-28 23");
    EXPECT_NE(applied.GetStampImageData(), opened);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(StampDialogTest, NumberDialogChecksInOrderAndPads) {
    CStamp_WenHaoDlg dialog(nullptr, nullptr, m_seams);
    EXPECT_EQ(dialog.windowTitle(), "选择文号章");
    auto* company = dialog.findChild<QLineEdit*>("lineEdit_Company");
    auto* number = dialog.findChild<QLineEdit*>("lineEdit_Wenhao");
    ASSERT_NE(company, nullptr);
    ASSERT_NE(number, nullptr);
    // Only the length is pinned: four characters, the most the field may hold.
    EXPECT_EQ(company->text().size(), 4);
    EXPECT_EQ(number->text(), "123456");
    auto* tree = dialog.findChild<QTreeView*>("treeView");
    EXPECT_EQ(tree->model()->headerData(0, Qt::Horizontal).toString(), "文号章列表");
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), "文号章一");

    // The field takes 1 to 6 digits only.
    number->clear();
    // Real key presses go through the validator: the "a" is refused, and the "7" too, since six
    // digits are already there.
    QTest::keyClicks(number, "12a34567");
    EXPECT_EQ(number->text(), "123456");

    // Both texts are valid at this point, so the missing template is the one reason to refuse.
    Click(dialog, "toolButton_Apply");
    EXPECT_EQ(m_messages, QStringList{"请选择一个文号章"});
    ChooseTemplate(dialog);
    // Texts set directly pass by the validator, so every check is reached.
    struct Case {
        // Rows one and three break both fields at once, and the message names the abbreviation.
        // That fixes the order of the checks, not only their wording.
        const char* abbreviation;
        const char* number;
        const char* message;
    } cases[] = {
        {"", "", "简称不能为空"},
        {"国办", "", "文号不能为空"},
        {"一二三四五", "1234567", "简称不能超过4个字"},
        {"国办", "1234567", "文号不能超过6位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        m_messages.clear();
        company->setText(QString::fromUtf8(c.abbreviation));
        number->setText(QString::fromUtf8(c.number));
        Click(dialog, "toolButton_Apply");
        // Exactly one message: Apply stops at the first check that fails.
        EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(c.message)});
    }
    m_messages.clear();
    company->setText("国办");
    number->setText("42");
    Click(dialog, "toolButton_Apply");
    EXPECT_TRUE(m_messages.isEmpty());
    // The getters return the padded texts, four and six characters wide, not what was typed.
    EXPECT_EQ(dialog.GetAbbreviation(), " 国办 ");
    EXPECT_EQ(dialog.GetNumber(), "  42  ");
}

TEST_F(StampDialogTest, NumberPictureShowsTheTypedNumber) {
    // The picture of an accepted dialog with number typed and applied.
    auto picture = [this](const char* typed) {
        CStamp_WenHaoDlg dialog(nullptr, nullptr, m_seams);
        ChooseTemplate(dialog);
        auto* number = dialog.findChild<QLineEdit*>("lineEdit_Wenhao");
        // The field opens with six digits, so without clearing it first the validator would refuse
        // the typed ones.
        number->clear();
        QTest::keyClicks(number, typed);
        // Apply must come before OK, or the picture would show the number the dialog opened with.
        Click(dialog, "toolButton_Apply");
        Click(dialog, "toolButton_ok");
        return DecodePng(dialog.GetStampImageData());
    };
    const QImage one = picture("1");
    const QImage eights = picture("888888");
    ASSERT_FALSE(one.isNull());
    ASSERT_EQ(one.size(), eights.size());
    // This template is twice as high as the date template and has the same width.
    const float w = 67.73f, h = 34.13f;
    const QRectF box(27, 6, 20, 6);
    EXPECT_GT(Count(one, w, h, box, IsText), 3);
    // Six eights hold far more ink than a single one. The factor of three proves that the typed
    // number was drawn, with room to spare for smoothing.
    EXPECT_GT(Count(eights, w, h, box, IsText), Count(one, w, h, box, IsText) * 3);
    // The abbreviation is red, the "号" label too.
    EXPECT_GT(Count(one, w, h, QRectF(8, 6, 20, 6), IsRed), 20);
    EXPECT_GT(Count(one, w, h, QRectF(47, 6, 6, 6), IsRed), 5);
    EXPECT_TRUE(m_messages.isEmpty());
}

// ---- the commands --------------------------------------------------------------------------------

// A signature-image service that records what it is given.
class FakeSignImageService : public IQD_SignImageService {
public:
    // An empty path means that nothing was chosen, which is the state the fake starts in.
    QString PrepareSignImage() override {
        ++prepared;
        return chosen;
    }
    // Keeps the last call only; the test clears the bytes between two routes to tell them apart.
    void ApplySignImage(const QByteArray& picture, const QString& suffix, float widthMm, float heightMm) override {
        applied = picture;
        appliedSuffix = suffix;
        width = widthMm;
        height = heightMm;
    }
    QString chosen;
    int prepared = 0;
    QByteArray applied;
    QString appliedSuffix;
    float width = 0, height = 0;
};

class DateStampCommandTest : public StampWindow {
protected:
    void SetUp() override {
        StampWindow::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here before the application is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_NE(StampModule(), nullptr);
        // A reference to the module's own seams, so the changes here and in ScriptDialog reach the
        // dialogs that the commands open.
        StampUiSeams& seams = StampModule()->Seams();
        seams.message = [this](QWidget*, const QString& text) { m_messages.append(text); };
        seams.now = [] { return QDateTime(QDate(2021, 3, 5), QTime(9, 30)); };
    }
    void TearDown() override {
        // The service is a local of the test body and is already destroyed here, so the pointer is
        // dropped before the window closes. The provider is null when the set-up was skipped.
        if (m_provider) m_provider->SetSignImageService(nullptr);
        StampWindow::TearDown();
    }
    CQD_Stamp_Instance* StampModule() {
        // Gives null when the module is absent or of another type, which SetUp's assertion
        // catches.
        return dynamic_cast<CQD_Stamp_Instance*>(m_app->FindInstance(QStringLiteral("OFD_Stamp")));
    }
    // The next dialog: the template chosen, the number typed when given,
    // "应用签名" checked when asked, then OK.
    void ScriptDialog(const char* typedNumber = nullptr, bool applySignature = false) {
        // Runs in place of the modal loop and stays installed until the seam is set again. The
        // number is captured as a pointer, so pass a string that lives until the command has run;
        // the tests pass literals.
        StampModule()->Seams().exec = [this, typedNumber, applySignature](QDialog* dialog) {
            m_titles.append(dialog->windowTitle());
            dialog->findChild<QLabel*>("label_preview")->setFixedSize(200, 150);
            dialog->show();
            QApplication::processEvents();
            auto* tree = dialog->findChild<QTreeView*>("treeView");
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
            // Null leaves the opening texts in place, and it is what the date dialog needs, which
            // is given no number.
            if (typedNumber) {
                auto* number = dialog->findChild<QLineEdit*>("lineEdit_Wenhao");
                number->clear();
                QTest::keyClicks(number, typedNumber);
                dialog->findChild<QToolButton*>("toolButton_Apply")->click();
            }
            dialog->findChild<QCheckBox*>("checkBox_seal")->setChecked(applySignature);
            dialog->findChild<QToolButton*>("toolButton_ok")->click();
            // The same value that a real exec() would have returned, so the command cannot tell
            // the difference.
            return dialog->result();
        };
    }
    // Arms through the command, then moves to and clicks the page point;
    // the new stamp.
    XK::CAnnot* PlaceByCommand(int id, float x, float y) {
        // The scripted dialog runs inside this call; when the command answers false there is
        // nothing to place.
        if (!ExecuteStampCommand(m_app.get(), id)) return nullptr;
        // The click must add exactly one stamp, which is then the last in the list. No stamp, or
        // more than one, gives null.
        const size_t before = Stamps(Document()->GetSdkDocument(), 0).size();
        Move(At(x, y));
        Paint();
        Click(At(x, y));
        std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
        return stamps.size() == before + 1 ? stamps.back() : nullptr;
    }
    // Follows the stamp's image object to its resource and reads the whole stream. A break
    // anywhere on the way gives an empty array, so a test that compares two results should first
    // check that one is not empty.
    static QByteArray MediaBytes(XK::CDocument* document, XK::CAnnot* stamp) {
        XK::CImageObject* picture = PictureOf(stamp);
        auto media = picture ? std::dynamic_pointer_cast<XK::CMultimedia>(
                                   document->GetResources()->GetResourceByID(picture->GetResourceID()))
                             : nullptr;
        XK::CStreamRef stream = media ? media->GetMediaFileStream() : XK::CStreamRef();
        if (!stream) return {};
        QByteArray bytes(static_cast<qsizetype>(stream.Get()->GetSize()), '\0');
        if (!stream.Get()->ReadBlock(bytes.data(), 0, static_cast<size_t>(bytes.size()))) return {};
        return bytes;
    }

    QStringList m_messages;
    QStringList m_titles;
};

TEST_F(DateStampCommandTest, DateStampFollowsThePointerAndSavesReopensAndDraws) {
    // The two creators differ, and so does the opacity from the default, so the checks can tell
    // which settings record was used.
    m_settings->SetValue("DateStamp/Alpha", 230, "Annot");
    m_settings->SetValue("DateStamp/Creator", "Date Office", "Annot");
    m_settings->SetValue("Stamp/Creator", "Seal Office", "Annot");
    ScriptDialog();
    ASSERT_TRUE(IsStampCommandEnabled(m_app.get()));
    XK::CAnnot* stamp = PlaceByCommand(11084, 100, 80);
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(m_titles, QStringList{"选择日期章"});
    // Placing one stamp ends the tool; the pointer is the hand again.
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    EXPECT_EQ(stamp->GetSubtype(), L"DateStamp");
    // The DateStamp record, not the Stamp one.
    EXPECT_EQ(stamp->GetCreator(), L"Date Office");
    XK::CImageObject* picture = PictureOf(stamp);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetAlpha(), 230);
    // 200 × 50 pixels at 96 DPI: 52.9 mm wide, limited to 50 × 12.5 mm.
    float x, y, w, h;
    stamp->GetBoundary(x, y, w, h);
    EXPECT_NEAR(w, 50, 0.6);
    EXPECT_NEAR(h, 12.5, 0.6);
    // The click point, 100, is the middle of the stamp and not its corner.
    EXPECT_NEAR(x + w / 2, 100, 0.6);
    EXPECT_TRUE(Undo()->CanUndo(Document()));
    // The stamp's picture is the dialog's PNG.
    EXPECT_EQ(DecodePng(MediaBytes(Document()->GetSdkDocument(), stamp)).size(), QSize(200, 50));

    // The pointer belongs to the open document, so the ID is what finds the same stamp in the
    // reopened one.
    const uint32_t id = stamp->GetID();
    std::unique_ptr<XK::CParser> parser = SaveAndReopen("dated.ofd");
    XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    ASSERT_NE(reread, nullptr);
    XK::CAnnot* saved = FindAnnot(reread, 0, id);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetSubtype(), L"DateStamp");
    const QImage page = RenderPage(reread, 0, 4.0f);
    // The red frame's top edge and a black digit of the year (box 4..15 of
    // 67.73 mm, scaled to 50 mm).
    const float scale = w / 67.73f;
    bool red = false, text = false;
    // One red pixel is enough. The scan starts 5 mm in, just below the top edge, and follows the
    // edge for 40 mm.
    for (float dx = 0; dx < 40; dx += 0.2f) red = red || IsRed(Pixel(page, reread, QPointF(x + 5 + dx, y + 0.2f), 4.0f).rgb());
    for (float dx = 4; dx < 14; dx += 0.1f)
        for (float dy = 7; dy < 11; dy += 0.2f)
            text = text || IsText(Pixel(page, reread, QPointF(x + dx * scale, y + dy * scale), 4.0f).rgb());
    EXPECT_TRUE(red);
    EXPECT_TRUE(text);

    // Placed through the service with the same subtype: the Stamp record.
    ASSERT_TRUE(Service()->AddStampData(PageId(0), MediaBytes(Document()->GetSdkDocument(), stamp), "png",
                                        {20, 150, 50, 12.5f}, {}, false, "DateStamp"));
    XK::CAnnot* served = Stamps(Document()->GetSdkDocument(), 0).back();
    EXPECT_EQ(served->GetSubtype(), L"DateStamp");
    EXPECT_EQ(served->GetCreator(), L"Seal Office");
    // Fully opaque, since the 230 set above belongs to the DateStamp record only.
    EXPECT_EQ(PictureOf(served)->GetAlpha(), 255);
}

TEST_F(DateStampCommandTest, TwoNumberStampsOfOneSecondKeepTheirPictures) {
    // The clock is fixed, so both stamps carry the same time; their pictures must stay apart by
    // some other means.
    ScriptDialog("1");
    XK::CAnnot* first = PlaceByCommand(11083, 60, 60);
    ASSERT_NE(first, nullptr);
    ScriptDialog("888888");
    XK::CAnnot* second = PlaceByCommand(11083, 120, 120);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetSubtype(), L"DocNumStamp");
    EXPECT_EQ(second->GetSubtype(), L"DocNumStamp");
    EXPECT_EQ(m_titles, (QStringList{"选择文号章", "选择文号章"}));
    const QByteArray a = MediaBytes(Document()->GetSdkDocument(), first);
    const QByteArray b = MediaBytes(Document()->GetSdkDocument(), second);
    // Two failed reads would both be empty, so this makes sure that the comparison below is
    // between real pictures.
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    // Saved and reopened, each keeps its own picture.
    const uint32_t idA = first->GetID(), idB = second->GetID();
    std::unique_ptr<XK::CParser> parser = SaveAndReopen("numbered.ofd");
    XK::CDocument* reread = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(MediaBytes(reread, FindAnnot(reread, 0, idA)), a);
    EXPECT_EQ(MediaBytes(reread, FindAnnot(reread, 0, idB)), b);
    // Nothing was written for them in the stamp folder.
    EXPECT_TRUE(QDir(TempStampFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DateStampCommandTest, CancelledOrEmptyDialogsPlaceNothing) {
    // A cancelled dialog makes the command answer false and leaves the tool without a picture.
    StampModule()->Seams().exec = [](QDialog*) { return int(QDialog::Rejected); };
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 11084));
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 11083));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    EXPECT_FALSE(StampTool()->HasPicture());
    // Accepted without a picture: true, and the tool stays as it was.
    StampModule()->Seams().exec = [](QDialog* dialog) {
        // Accepting directly passes by the OK button and its check for a template, which is the
        // only way here to an accepted dialog without a picture.
        dialog->accept();
        return dialog->result();
    };
    EXPECT_TRUE(ExecuteStampCommand(m_app.get(), 11084));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    // The hand tool is still active, so a click on the page places nothing.
    Click(At(80, 80));
    EXPECT_TRUE(Stamps(Document()->GetSdkDocument(), 0).empty());
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(DateStampCommandTest, CommandsShownAndEnabledByTheSameRule) {
    for (int id : {10520, 11083, 11084, 11086}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(DispatchUiIsVisible(m_app.get(), "OFD_Stamp", id));
        EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), "OFD_Stamp", id));
        EXPECT_FALSE(DispatchUiIsChecked(m_app.get(), "OFD_Stamp", id));
    }
    // The page is still open here, so the permission change alone turns the commands off.
    Document()->RestrictPermissions(kPermissionEdit);
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), "OFD_Stamp", 11083));
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), "OFD_Stamp", 11084));
    // Without an open document the command is disabled, and running it all the same answers false.
    m_window->CloseAllChildFrames();
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), "OFD_Stamp", 11084));
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 11084));
}

TEST_F(DateStampCommandTest, SignatureImageServiceRoutes) {
    // No service: 11085 answers false and arms nothing.
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 11085));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    FakeSignImageService service;
    m_provider->SetSignImageService(&service);
    // Nothing chosen: false, nothing armed.
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 11085));
    // The service was asked once, and its empty answer ended the command.
    EXPECT_EQ(service.prepared, 1);
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    // A chosen picture is armed as a "SignStamp"; the command still
    // answers false.
    service.chosen = PngFile("sign.png", 120, 60, QColor(0, 0, 255));
    EXPECT_FALSE(ExecuteStampCommand(m_app.get(), 11085));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "StampToolHandler");
    EXPECT_EQ(StampTool()->GetStampSubtype(), "SignStamp");
    // The false answer does not undo the arming: the picture still follows the pointer and is
    // placed by a click.
    Move(At(90, 90));
    Paint();
    Click(At(90, 90));
    std::vector<XK::CAnnot*> stamps = Stamps(Document()->GetSdkDocument(), 0);
    // This one stamp is the base for the later counts, which must stay at 1 when a picture goes to
    // the service instead.
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]->GetSubtype(), L"SignStamp");

    // A date stamp accepted with "应用签名": its picture and printed size go
    // to the service, and the tool is not armed.
    ScriptDialog(nullptr, true);
    EXPECT_TRUE(ExecuteStampCommand(m_app.get(), 11084));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    EXPECT_EQ(DecodePng(service.applied).size(), QSize(200, 50));
    EXPECT_EQ(service.appliedSuffix, "png");
    // The expected size comes from the same helper that the stamps use, for the 200 × 50 picture
    // at 96 DPI.
    const QSizeF printed = StampPrintedSize(200, 50, 96);
    EXPECT_FLOAT_EQ(service.width, static_cast<float>(printed.width()));
    EXPECT_FLOAT_EQ(service.height, static_cast<float>(printed.height()));
    EXPECT_EQ(Stamps(Document()->GetSdkDocument(), 0).size(), 1u);

    // The library stamp the same way: the picture file's bytes.
    service.applied.clear();
    StampModule()->Seams().exec = [](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>("listWidget");
        // Without the list or an entry in it the dialog counts as cancelled, so the expectation on
        // the command fails instead of item(0) being used as null.
        if (!list || list->count() == 0) return int(QDialog::Rejected);
        list->item(0)->setSelected(true);
        // This dialog has its own names for the check box and the OK button, so ScriptDialog does
        // not fit it.
        dialog->findChild<QCheckBox*>("checkBox_Sign")->setChecked(true);
        dialog->findChild<QToolButton*>("toolButton_Ok")->click();
        return dialog->result();
    };
    EXPECT_TRUE(ExecuteStampCommand(m_app.get(), 10520));
    EXPECT_FALSE(service.applied.isEmpty());
    EXPECT_GT(service.width, 0.0f);
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");

    // Without a service the flag does nothing: no stamp, no crash.
    m_provider->SetSignImageService(nullptr);
    ScriptDialog(nullptr, true);
    EXPECT_TRUE(ExecuteStampCommand(m_app.get(), 11084));
    EXPECT_EQ(m_provider->GetCurrentToolName(), "Hand");
    EXPECT_EQ(Stamps(Document()->GetSdkDocument(), 0).size(), 1u);
}

}  // namespace
}  // namespace annottest
