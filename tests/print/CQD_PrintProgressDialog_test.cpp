/*
 * Drives the print progress dialog with a small job that runs on a worker thread while exec() runs
 * on the test's thread. Progress and the end travel from the job to the dialog, and a cancel
 * travels back as a flag on the job. The dialog is built before the job prints, so that no report
 * is lost. Where both run at once, the worker is joined only after the dialog has closed, because
 * an earlier join would hold up the event loop that handles its reports.
 */
#include "print/CQD_PrintProgressDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "print/CQD_PrintEngine.h"
#include "print/PrintJobSettings.h"

namespace {

// A job of a number of sheets that reports as the engine's loops do: after
// each sheet its progress, the cancel flag read before each sheet, the end
// once. beforeSheet runs on the job's thread before a sheet is done.
class SheetJob : public CQD_PrintEngine {
public:
    // Init() runs in the constructor's body, when m_settings already exists. The document and
    // printer control are null, as this Print() uses neither.
    SheetJob(int sheets) : CQD_PrintEngine(nullptr), m_sheets(sheets) { Init(&m_settings, nullptr, nullptr); }
    bool Print() override {
        // A cancel that arrives while beforeSheet blocks doesn't stop that sheet: set during i =
        // 3, it leaves printed at 4.
        for (int i = 0; i < m_sheets && !IsCancelRequested(); ++i) {
            if (beforeSheet) beforeSheet(i);
            printed.fetch_add(1);
            ReportProgress(i, m_sheets);
        }
        // Reached after a cancel too, so the dialog gets its end by either way out of the loop.
        ReportEnd();
        return true;
    }
    std::function<void(int)> beforeSheet;
    std::atomic<int> printed{0};

private:
    PrintJobSettings m_settings;
    int m_sheets;
};

QString Label(QDialog& dialog) { return dialog.findChild<QLabel*>("label")->text(); }

// Runs the dialog with a guard that fails the test rather than hang.
int RunDialog(QDialog& dialog) {
    bool guarded = false;
    QTimer guard;
    guard.setSingleShot(true);
    // The timeout is handled inside exec()'s own event loop. The -1 is neither Accepted nor
    // Rejected, so the result differs too.
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] {
        guarded = true;
        dialog.done(-1);
    });
    guard.start(10000);
    const int result = dialog.exec();
    EXPECT_FALSE(guarded) << "the dialog did not close";
    return result;
}

TEST(PrintProgressTest, TheFormAndItsLines) {
    SheetJob job(3);
    CQD_PrintProgressDialog dialog(&job);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印进度条"));
    EXPECT_EQ(dialog.size(), QSize(474, 81));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.findChild<QPushButton*>("pushButton")->text(), QStringLiteral("取消"));
    EXPECT_EQ(Label(dialog), QStringLiteral("打印："));
    // Truncated percentages: 33, 66, 100.
    const char* lines[] = {"正在打印 1 / 3 ：33%", "正在打印 2 / 3 ：66%", "正在打印 3 / 3 ：100%"};
    for (int i = 0; i < 3; ++i) {
        // Positions count from 0 and the label from 1: position 1 of 3 shows sheet 2, and 200 / 3
        // is cut to 66%.
        dialog.on_setProgressRangeAndPos(i, 3);
        EXPECT_EQ(Label(dialog), QString::fromUtf8(lines[i]));
    }
    auto* bar = dialog.findChild<QProgressBar*>("progressBar");
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 3);
}

TEST(PrintProgressTest, AThreeSheetJobReportsAndCloses) {
    SheetJob job(3);
    CQD_PrintProgressDialog dialog(&job);
    std::thread worker([&] { job.Print(); });
    EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
    worker.join();
    // The label still reads 100% after closing, so the last progress was handled before the end.
    EXPECT_EQ(Label(dialog), QStringLiteral("正在打印 3 / 3 ：100%"));
    EXPECT_EQ(job.printed.load(), 3);
}

TEST(PrintProgressTest, CancelDuringTheFourthOfTenSheets) {
    SheetJob job(10);
    CQD_PrintProgressDialog dialog(&job);
    std::binary_semaphore clicked(0);
    job.beforeSheet = [&](int sheet) {
        // Holds the job before its fourth sheet until the click is done; without this it could
        // finish all ten first.
        if (sheet == 3) clicked.acquire();
    };
    // Once the third sheet shows, the user presses Cancel.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (Label(dialog) != QStringLiteral("正在打印 3 / 10 ：30%")) return;
        poll.stop();
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
        // The click only asks the job to stop. The dialog stays until the job reports its end.
        EXPECT_TRUE(dialog.isVisible());
        clicked.release();
    });
    poll.start(5);
    std::thread worker([&] { job.Print(); });
    EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
    worker.join();
    // The fourth sheet still completes, then the job stops.
    EXPECT_EQ(job.printed.load(), 4);
    EXPECT_EQ(Label(dialog), QStringLiteral("正在打印 4 / 10 ：40%"));
}

TEST(PrintProgressTest, AnEndBeforeExecStillCloses) {
    SheetJob job(2);
    {
        CQD_PrintProgressDialog dialog(&job);
        std::thread worker([&] { job.Print(); });
        // Joined before exec(), so the end is reported while no event loop runs and isn't reported
        // again.
        worker.join();
        EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
    }
    // Reported on the GUI thread itself, and delivered before exec().
    CQD_PrintProgressDialog dialog(&job);
    dialog.EndPrint();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.HasEnded());
    EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
}

TEST(PrintProgressTest, EscWhileRunningLeavesItOpen) {
    SheetJob job(1);
    CQD_PrintProgressDialog dialog(&job);
    std::binary_semaphore escaped(0);
    job.beforeSheet = [&](int) { escaped.acquire(); };
    // Fires inside exec(). The single sheet waits until Escape and close() have both been tried,
    // so the job's end can't be what closes the dialog.
    QTimer::singleShot(50, &dialog, [&] {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        escaped.release();
    });
    std::thread worker([&] { job.Print(); });
    EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
    worker.join();
    EXPECT_EQ(job.printed.load(), 1);
}

TEST(PrintProgressTest, ACancelBeforeTheJobRunsIsKept) {
    SheetJob job(5);
    CQD_PrintProgressDialog dialog(&job);
    // No worker exists yet, so the flag has to last until Print() reads it before sheet 0.
    QTest::mouseClick(dialog.findChild<QPushButton*>("pushButton"), Qt::LeftButton);
    std::thread worker([&] { job.Print(); });
    EXPECT_EQ(RunDialog(dialog), QDialog::Accepted);
    worker.join();
    EXPECT_EQ(job.printed.load(), 0);
}

TEST(PrintProgressTest, AGoneDialogIsNoLongerReportedTo) {
    SheetJob job(2);
    {
        CQD_PrintProgressDialog dialog(&job);
        dialog.EndPrint();
    }
    // Reports after the dialog went reach nobody (ASan would see a freed one).
    job.Print();
    EXPECT_EQ(job.printed.load(), 2);
}

TEST(PrintProgressTest, TheCancelFlagFromAnotherThread) {
    SheetJob job(1000000);
    // The cancel may land before, during or after the loop, so the flag is checked and not the
    // number of sheets.
    std::thread canceller([&] { job.RequestCancel(); });
    job.Print();
    canceller.join();
    EXPECT_TRUE(job.IsCancelRequested());
}

}  // namespace
