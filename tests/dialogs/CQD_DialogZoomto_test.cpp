// The zoom-to dialog through its real controls.
#include "dialogs/CQD_DialogZoomto.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the zoom dialog without an event loop of its own: each case builds a dialog from a factor,
// chooses or types a value, clicks OK and reads back the percentage. Factors are fractions and
// results are percentages, so 1.0 comes back as 100. Results are held between 8.33 and 6400, the
// first and last presets.
TEST(ZoomtoDialog, PercentagesChosenTypedAndClamped) {
    struct Case {
        const char* name;
        float factor;
        const char* typed;  // null: nothing typed
        int preset;         // >= 0: the list entry chosen
        float percent;
    };
    const Case cases[] = {
        {"OK at once", 1.0f, nullptr, -1, 100.0f},  {"typed 150", 1.0f, "150", -1, 150.0f},
        {"typed 150%", 1.0f, "150%", -1, 150.0f},   {"typed 0", 1.0f, "0", -1, 8.33f},
        {"typed 5", 1.0f, "5", -1, 8.33f},          {"emptied", 1.0f, "", -1, 8.33f},
        {"typed 10000", 1.0f, "10000", -1, 6400.0f}, {"chosen 12.5%", 1.0f, nullptr, 1, 12.5f},
        {"typing stops at letters", 1.0f, "2x5", -1, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQD_DialogZoomto dialog(nullptr, c.factor);
        if (c.preset >= 0) dialog.ComboBox()->setCurrentIndex(c.preset);
        // Null and "" are different cases: null leaves the initial text alone, while "" clears the
        // field and types nothing, which yields the minimum of 8.33.
        if (c.typed) {
            dialog.ComboBox()->lineEdit()->clear();
            // Keys are sent one by one so that the field can refuse each of them: in "2x5" the x
            // is dropped and 25 remains.
            QTest::keyClicks(dialog.ComboBox()->lineEdit(), QString::fromLatin1(c.typed));
        }
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FLOAT_EQ(dialog.GetZoomPercent(), c.percent);
    }
}

TEST(ZoomtoDialog, FormAndCancel) {
    CQD_DialogZoomto dialog(nullptr, 0.5f);
    EXPECT_EQ(dialog.windowTitle(), "缩放至");
    EXPECT_EQ(dialog.ComboBox()->count(), 14);
    EXPECT_EQ(dialog.ComboBox()->itemText(0), "8.33%");
    EXPECT_EQ(dialog.ComboBox()->itemText(13), "6400%");
    // A factor equal to a preset still shows two decimals.
    EXPECT_EQ(dialog.ComboBox()->currentText(), "50.00%");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.OkButton()->text(), "确  定");
    EXPECT_EQ(dialog.CancelButton()->text(), "取  消");
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // After a cancel the dialog still answers with the factor it was given, 0.5 as 50 percent.
    EXPECT_FLOAT_EQ(dialog.GetZoomPercent(), 50.0f);
}

}  // namespace
