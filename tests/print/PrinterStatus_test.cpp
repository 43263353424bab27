/*
 * Checks the text PrinterStatusText gives for a printer state number and a list of reason strings,
 * with one table of cases run in a loop. Cases without a reason fix the text of states 3, 4 and 5;
 * the others show which reasons replace it, such as "paused" turning state 5 from 错误 into 暂停.
 */
#include "print/PrinterStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterStatusTest, OneRowPerReasonAndTheLastMatchWins) {
    struct Case {
        int state;
        QStringList reasons;
        const char* text;
    };
    const Case cases[] = {
        {3, {}, "就绪"},
        {3, {"none"}, "就绪"},
        {4, {}, "打印中"},
        {5, {}, "错误"},
        {3, {"paused"}, "暂停"},
        {5, {"paused"}, "暂停"},
        {3, {"media-jam-error"}, "打印机卡纸"},
        {3, {"media-empty-error"}, "缺纸"},
        {3, {"media-needed"}, "缺纸"},
        {3, {"toner-low-report"}, "油墨不足"},
        {3, {"marker-supply-low-warning"}, "油墨不足"},
        {3, {"toner-empty-error"}, "墨盒用尽"},
        {3, {"marker-supply-empty-error"}, "墨盒用尽"},
        {3, {"door-open-error"}, "打印舱未关"},
        {3, {"cover-open"}, "打印舱未关"},
        {3, {"offline-report"}, "脱机"},
        {3, {"timed-out"}, "脱机"},
        {3, {"output-area-full-warning"}, "输出池已满"},
        // Two reasons: the later row of the table wins, whatever their order.
        {5, {"paused", "offline-report"}, "脱机"},
        {5, {"offline-report", "paused"}, "脱机"},
        {4, {"toner-low-report", "media-jam"}, "油墨不足"},
        // A reason no row knows changes nothing.
        {3, {"com.example-private-report"}, "就绪"},
        {4, {"spool-area-full"}, "打印中"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since all rows share one expectation; a trace reads
        // "paused,offline-report in state 5".
        SCOPED_TRACE(c.reasons.join(",").toStdString() + " in state " + std::to_string(c.state));
        EXPECT_EQ(PrinterStatusText(c.state, c.reasons), QString::fromUtf8(c.text));
    }
}

}  // namespace
