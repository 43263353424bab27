// The trace-source dialogs, About and the command-line help through their
// real controls, and the trace-source code without widgets.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/CCustomTextEdit.h"
#include "app/CQD_App.h"
#include "dialogs/AboutNotice.h"
#include "dialogs/CQD_AboutDialog.h"
#include "dialogs/CQD_CmdlineDialog.h"
#include "dialogs/CTraceSourceDlg.h"
#include "dialogs/CTraceSourceParserDlg.h"
#include "dialogs/TraceSourceCode.h"
#include "tests/app/AppFakes.h"

namespace {

// The codes in these tests are strings of binary digits, and this gives the leading zeros of a
// part. A 16-digit part that holds 2 is Zeros(14) + "10".
QString Zeros(int n) { return QString(n, QLatin1Char('0')); }

// A code is 32 binary digits, highest place first: 16 for the city's index, then 16 for the
// county's index within that city. Each row is built from its indexes and then decoded back to
// names, so both directions have to agree on the layout.
TEST(TraceSourceCode, BuiltAndDecoded) {
    struct Case {
        int city, county;
        const char* cityName;
        const char* countyName;
        QString code;
    };
    // City 2 with county 5 gives 14 zeros and "10", then 13 zeros and "101". County numbers start
    // again at 0 in each city, which is why 5 is 永修县 under city 2 and 新建区 under city 0.
    const Case cases[] = {
        {0, 0, "南昌", "东湖区", Zeros(32)},
        {1, 2, "景德镇", "浮梁县", Zeros(15) + "1" + Zeros(14) + "10"},
        {2, 5, "九江", "永修县", Zeros(14) + "10" + Zeros(13) + "101"},
        {0, 5, "南昌", "新建区", Zeros(16) + Zeros(13) + "101"},
    };
    for (const Case& c : cases) {
        // The rows share the same EXPECT lines, so the trace tells which row failed.
        SCOPED_TRACE(c.countyName);
        EXPECT_EQ(TraceSource::BuildCode(c.city, c.county), c.code);
        const TraceSource::Region region = TraceSource::Decode(c.code);
        EXPECT_EQ(region.city, QString::fromUtf8(c.cityName));
        EXPECT_EQ(region.county, QString::fromUtf8(c.countyName));
    }
    EXPECT_EQ(TraceSource::Cities(), (QStringList{"南昌", "景德镇", "九江"}));
    EXPECT_EQ(TraceSource::Counties(1).size(), 4);
    // There are three cities, 0 to 2, so 3 is the first index past the end. An index outside the
    // range on either side gives an empty list.
    EXPECT_TRUE(TraceSource::Counties(3).isEmpty());
    EXPECT_TRUE(TraceSource::Counties(-1).isEmpty());
}

// Decode accepts a string of any length and content. A missing part counts as 0, and an index past
// the end of its table gives an empty name. A bad county leaves the city name standing, while a
// bad city empties both names.
TEST(TraceSourceCode, HandTypedCodesReadNothingOutsideTheTable) {
    struct Case {
        const char* name;
        QString code;
        const char* city;
        const char* county;
    };
    // The first 16 characters make the city and the rest make the county. 16 zeros alone therefore
    // leave the county part empty, which reads as 0, the first county. "100" is 4, one past the
    // last index of a city with four counties. 17 ones are 131071, which keeps 65535 in 16 bits
    // and matches no county.
    const Case cases[] = {
        {"the city half alone", Zeros(16), "南昌", "东湖区"},
        {"empty", QString(), "南昌", "东湖区"},
        {"city 3", Zeros(14) + "11" + Zeros(16), "", ""},
        {"city 65535", QString(16, QLatin1Char('1')) + Zeros(16), "", ""},
        {"county 4 of 景德镇's four", Zeros(15) + "1" + Zeros(13) + "100", "景德镇", ""},
        {"county 6 of 南昌's six", Zeros(16) + Zeros(13) + "110", "南昌", ""},
        // Extra digits belong to the county; 17 ones wrap to 16 bits.
        {"a longer county part", Zeros(16) + Zeros(20) + "1", "南昌", "西湖区"},
        {"wrapping", Zeros(16) + QString(17, QLatin1Char('1')), "南昌", ""},
        // A digit 2 counts as twice its place; letters count 0.
        {"digit 2", Zeros(15) + "2" + Zeros(16), "九江", "濂溪区"},
        {"letters", QStringLiteral("abcdefghijklmnop") + "x1", "南昌", "西湖区"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TraceSource::Region region = TraceSource::Decode(c.code);
        EXPECT_EQ(region.city, QString::fromUtf8(c.city));
        EXPECT_EQ(region.county, QString::fromUtf8(c.county));
    }
    // A character of two GB18030 bytes shifts by two places.
    EXPECT_EQ(TraceSource::PartValue(QStringLiteral("1南")), 4);
    // 20 ones would be 0xFFFFF; the low 16 bits are kept.
    EXPECT_EQ(TraceSource::PartValue(QString(20, QLatin1Char('1'))), 0xFFFF);
}

// The city box drives the county box, and OK turns the two current indexes into the code. The
// dialog is not run with exec(), so the test reads result() and GetCode() straight after the
// click.
TEST(TraceSourceDialogs, BuilderFillsCountiesAndBuildsTheCode) {
    CTraceSourceDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "溯源demo");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.CityBox()->currentText(), "南昌");
    EXPECT_EQ(dialog.CountyBox()->currentText(), "东湖区");
    EXPECT_EQ(dialog.CountyBox()->count(), 6);
    EXPECT_EQ(dialog.ButtonBox()->button(QDialogButtonBox::Ok)->text(), "确定");
    EXPECT_EQ(dialog.ButtonBox()->button(QDialogButtonBox::Cancel)->text(), "取消");
    dialog.CityBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.CountyBox()->count(), 6);
    // Cities 0 and 2 both have six counties, so the count alone would not show that the list was
    // replaced; the first entry does.
    EXPECT_EQ(dialog.CountyBox()->itemText(0), "濂溪区");
    dialog.CityBox()->setCurrentIndex(1);
    EXPECT_EQ(dialog.CountyBox()->count(), 4);
    // The county is chosen after the city, because a change of city fills this box anew. City 1
    // with county 2 gives the code expected below.
    dialog.CountyBox()->setCurrentIndex(2);
    QTest::mouseClick(dialog.ButtonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetCode(), Zeros(15) + "1" + Zeros(14) + "10");

    CTraceSourceDlg cancelled;
    QTest::mouseClick(cancelled.ButtonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // Without OK no code is handed out, so a caller can take an empty string as "nothing chosen".
    EXPECT_TRUE(cancelled.GetCode().isEmpty());
}

TEST(TraceSourceDialogs, ParserShowsCityAndCounty) {
    CTraceSourceParserDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "嵌入信息查看");
    EXPECT_FALSE(dialog.InfoEdit()->isEnabled());
    // The parser dialog has no accessor for its button box, so it is looked up by object name.
    // Renaming it in the form breaks this lookup.
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "确定");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "取消");
    struct Case {
        QString typed;
        const char* shown;
    };
    // The colon is shown even when a name is empty: city 3 gives ":" alone, and county 7 of a city
    // with four gives the city and a bare colon.
    const Case cases[] = {
        {Zeros(32), "南昌:东湖区"},
        {Zeros(16), "南昌:东湖区"},
        {Zeros(15) + "1" + Zeros(14) + "10", "景德镇:浮梁县"},
        {Zeros(14) + "11" + Zeros(16), ":"},
        {Zeros(15) + "1" + Zeros(13) + "111", "景德镇:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // keyClicks types at the cursor and does not replace the text, so without the clear a code
        // would be added to the one before it.
        dialog.CodeEdit()->clear();
        QTest::keyClicks(dialog.CodeEdit(), c.typed);
        QTest::mouseClick(dialog.DecodeButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.InfoEdit()->text(), QString::fromUtf8(c.shown));
    }
    // The answer is drawn in the ordinary text colour, though the field is
    // disabled: its darkest pixel is nearly black.
    dialog.show();
    // The last row left "景德镇:" in the field, so there are glyphs to measure. grab() renders the
    // widget as it would be painted, with its disabled state.
    const QImage shown = dialog.InfoEdit()->grab().toImage();
    // qGray runs from 0 for black to 255 for white, so the search for the minimum starts at the
    // lightest value.
    int darkest = 255;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 4; x < shown.width() - 4; ++x) darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    EXPECT_LT(darkest, 80);
}

TEST(AboutDialog, VersionsNoticeAndClosing) {
    CQD_App app;
    CQD_AboutDialog dialog(&app);
    // The prefix and KR_VERSION are joined by the preprocessor as adjacent literals, so the macro
    // has to be a string literal.
    EXPECT_EQ(dialog.AppVersionLabel()->text(), QStringLiteral("个人版V" KR_VERSION));
    EXPECT_EQ(dialog.OfdVersionLabel()->text(), app.GetOfdVersionText());
    // The check above would also pass if both texts were empty; this one rules that out.
    EXPECT_FALSE(app.GetOfdVersionText().isEmpty());
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    const QString notice = dialog.Notice()->toPlainText();
    EXPECT_TRUE(notice.startsWith("本软件涉及使用如下版权信息："));
    EXPECT_TRUE(notice.trimmed().endsWith("谨致感谢！"));
    for (const char* name : {"Qt Toolkit", "MuPDF", "libxml2", "libzip", "Fontconfig", "OpenSSL", "FreeType"})
        EXPECT_TRUE(notice.contains(QString::fromUtf8(name))) << name;
    // The notice has to carry the licence and address of each entry that LinkedComponents()
    // returns, so a new entry there is checked here without a change to the test.
    for (const ComponentNotice& component : LinkedComponents()) {
        EXPECT_TRUE(notice.contains(QString::fromUtf8(component.licence))) << component.name;
        EXPECT_TRUE(notice.contains(QString::fromUtf8(component.url))) << component.name;
    }
    EXPECT_EQ(dialog.Notice()->verticalScrollBar()->contextMenuPolicy(), Qt::NoContextMenu);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // A click inside the notice keeps it open; one on a caption closes it.
    QTest::mouseClick(dialog.Notice()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(dialog.isVisible());
    auto* caption = dialog.findChild<QLabel*>("label_2");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "产品版本：");
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // A click that closes the dialog counts as acceptance, not as a cancel.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Outside the notice, and the close button.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The point is in the dialog's own coordinates, five pixels in from the left and bottom edges.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, dialog.height() - 5));
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(CmdlineDialog, FixedTextAndOk) {
    CQD_CmdlineDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "命令行帮助");
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(dialog.minimumSize(), QSize(735, 300));
    EXPECT_EQ(dialog.maximumSize(), QSize(735, 300));
    // A label that is not found yields a marker text instead of a null dereference, so the
    // comparison fails with the label's name and the loop goes on.
    const auto text = [&](const char* name) {
        auto* label = dialog.findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("(missing)");
    };
    const std::pair<const char*, const char*> expected[] = {
        {"label", "可以在Kelvane阅读器中使用以下命令："},
        {"label_2", "<Kelvane阅读器路径> [Sourcefile.ofd] [/a | /e | /p] ..."},
        {"label_3", "命令示例："},
        {"label_4", "命令说明："},
        {"label_5", "[Sourcefile.ofd] /a file=[Destfile.ofd]"},
        {"label_6", "另存Sourcefile.ofd为Destfile.ofd"},
        {"label_7", "[Sourcefile.ofd] /e file=[Destfile.txt]"},
        {"label_8", "导出Sourcefile.ofd为Destfile.txt"},
        {"label_9", "[Sourcefile.ofd] /e dpi=300 format=[png|bmp|jpg|gif|tiff] dir=[dirpath]"},
        {"label_10", "导出Sourcefile.ofd为format格式的图片，dpi是300，导出目录是dir"},
        {"label_11", "[Sourcefile.ofd] /p printer=[printername] copies=[份数]"},
        {"label_12", "使用打印机printer打印Sourcefile.ofd，打印份数是copies"},
        {"label_13", "/register"},
        {"label_14", "为当前用户关联.ofd、.opg和.pdf文件"},
    };
    // Both sides are compared as UTF-8 bytes, the encoding of the literals in the table.
    for (const auto& [name, want] : expected) EXPECT_EQ(text(name).toUtf8(), QByteArray(want)) << name;
    EXPECT_FALSE(dialog.findChild<QLabel*>("label_5")->wordWrap());
    // The two lines about exporting images are long and have to wrap, since the window cannot grow
    // beyond its 735 pixels.
    EXPECT_TRUE(dialog.findChild<QLabel*>("label_9")->wordWrap());
    EXPECT_TRUE(dialog.findChild<QLabel*>("label_10")->wordWrap());
    dialog.show();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
