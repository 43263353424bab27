// The colour words and the application's clock and date text.
#include <gtest/gtest.h>

#include "annot/CQD_BaseAnnot.h"
#include "app/helpers/ColorHelpers.h"
#include "app/helpers/DateTimeText.h"
#include "seal/CQD_SignTreeWidget.h"

namespace {

TEST(ColorHelpers, BothPackingsUnpackToTheSameColour) {
    struct Case {
        uint32_t bgr, rgb;
        QColor want;
    };
    const Case cases[] = {
        {0x00302010, 0x00102030, QColor(0x10, 0x20, 0x30)},
        {0x000000FF, 0x00FF0000, QColor(255, 0, 0)},
        {0xAAFFFFFF, 0xAAFFFFFF, QColor(255, 255, 255)},  // the top byte ignored
        {0, 0, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bgr);
        EXPECT_EQ(ColorFromBgr(c.bgr), c.want);
        EXPECT_EQ(ColorFromRgb(c.rgb), c.want);
        EXPECT_EQ(ColorFromBgr(BgrOf(c.want)), c.want);
    }
    EXPECT_EQ(BgrOf(QColor(0x10, 0x20, 0x30, 0x40)), 0x00302010u);
}

TEST(DateTimeText, EveryNowReadsTheOneClock) {
    const QDateTime fixed(QDate(2024, 3, 7), QTime(9, 5, 3, 250));
    SetAppClock([&] { return fixed; });
    EXPECT_EQ(AppNow(), fixed);
    EXPECT_EQ(NowText(), QStringLiteral("2024-03-07T09:05:03"));
    EXPECT_EQ(AnnotNow(), fixed);
    EXPECT_EQ(AnnotDateText(AnnotNow()), L"2024-03-07");  // LastModDate is an XML date
    EXPECT_EQ(CQD_SignTreeWidget::NowText(), QStringLiteral("2024-03-07T09:05:03"));
    // The annotation clock is the same clock.
    SetAnnotClock([] { return QDateTime(QDate(2001, 12, 31), QTime(23, 59, 59)); });
    EXPECT_EQ(NowText(), QStringLiteral("2001-12-31T23:59:59"));
    SetAppClock({});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_GE(AppNow(), before);
    EXPECT_EQ(DateTimeText(QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5))), QStringLiteral("1999-01-02T03:04:05"));
}

}  // namespace
