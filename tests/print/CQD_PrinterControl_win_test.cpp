#include "print/CQD_PrinterControl_win.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include "print/PrintJobSettings.h"
#include "support/PrintServers.h"
#include "tests/app/ModalDriver.h"

namespace {

// The printer tests start daemons of their own; they run one at a time in
// a CTest of their own (print_printers), which sets KR_PRINTER_TESTS.
bool PrinterTestsOn() { return qEnvironmentVariableIsSet("KR_PRINTER_TESTS"); }

class PrinterServerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!PrinterTestsOn()) GTEST_SKIP() << "run by the CTest print_printers";
        ASSERT_TRUE(m_server.Start()) << m_server.Error().toStdString();
        ASSERT_TRUE(m_server.AddQueue("kr-test")) << m_server.Error().toStdString();
        ASSERT_TRUE(m_server.AddQueue("kr-a")) << m_server.Error().toStdString();
        ASSERT_TRUE(m_server.Admin("lpadmin", {"-d", "kr-test"})) << m_server.Error().toStdString();
    }
    // The private server's queues, in the order the control lists them.
    QStringList OurQueues(CQD_PrinterControl_win& control) {
        QStringList names, ours;
        control.GetPrinterNames(names);
        for (const QString& name : names)
            if (name.startsWith("kr-")) ours.append(name);
        return ours;
    }

    printtest::PrivateCupsServer m_server;
};

TEST_F(PrinterServerTest, QueuesListedSortedWithTheDefault) {
    CQD_PrinterControl_win control;
    EXPECT_TRUE(control.HasPrinter());
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(OurQueues(control), (QStringList{"kr-a", "kr-test"}));
    EXPECT_EQ(control.GetDefaultPrinterName(), "kr-test");
    EXPECT_EQ(control.GetPrinterStatusText("kr-test"), QStringLiteral("就绪"));
}

TEST_F(PrinterServerTest, StateFollowsTheQueue) {
    CQD_PrinterControl_win control;
    ASSERT_TRUE(m_server.Admin("cupsdisable", {"kr-test"})) << m_server.Error().toStdString();
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(control.GetPrinterStatusText("kr-test"), QStringLiteral("暂停"));
    EXPECT_EQ(control.GetPrinterStatusText("kr-a"), QStringLiteral("就绪"));
    ASSERT_TRUE(m_server.Admin("cupsenable", {"kr-test"})) << m_server.Error().toStdString();
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(control.GetPrinterStatusText("kr-test"), QStringLiteral("就绪"));

    // A removed queue is gone from a fresh list.
    ASSERT_TRUE(m_server.Admin("lpadmin", {"-x", "kr-a"})) << m_server.Error().toStdString();
    ASSERT_TRUE(control.LoadPrinters());
    EXPECT_EQ(OurQueues(control), QStringList{"kr-test"});
    EXPECT_EQ(control.GetPrinterStatusText("kr-a"), QString());
}

TEST_F(PrinterServerTest, RecordsMetricsAndUnknownNames) {
    CQD_PrinterControl_win control;
    ASSERT_TRUE(control.LoadPrinters());
    // An unknown printer: no status, no record, and the message.
    EXPECT_EQ(control.GetPrinterStatusText("kr-none"), QString());
    int copies = 2;
    EXPECT_FALSE(control.Copies("kr-none", copies, true));
    EXPECT_FALSE(control.Copies("", copies, true));
    QString shown;
    apptest::WhenModal([&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            shown = message->text();
            message->accept();
        }
    });
    EXPECT_EQ(control.CreatePrinterDC("kr-none", -1), nullptr);
    EXPECT_EQ(shown, QStringLiteral("无法获取打印机信息。"));

    // The device of a queue: 600 dpi, A4 by paper code 9.
    PrinterDevice* device = control.CreatePrinterDC("kr-test", 9);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(control.GetDC(), device);
    PrintJobSettings settings;
    control.QueryDeviceMetrics(settings);
    EXPECT_EQ(settings.printerDpiX, 600);
    EXPECT_EQ(settings.paperWidth, 4961);
    EXPECT_EQ(settings.paperHeight, 7016);
    // Orientation toggles, twice back; landscape turns the sheet.
    control.SetOrientation("kr-test", -1);
    control.QueryDeviceMetrics(settings);
    EXPECT_EQ(settings.paperWidth, 7016);
    control.SetOrientation("kr-test", -1);
    control.QueryDeviceMetrics(settings);
    EXPECT_EQ(settings.paperWidth, 4961);
    control.CommitDevMode("kr-test");
    CQD_PrinterControl_win::DeviceRecord record;
    ASSERT_TRUE(control.CommittedRecord("kr-test", record));
    EXPECT_EQ(record.orientation, 1);
    EXPECT_EQ(record.paperCode, 9);
}

TEST(PrinterControlTest, PaperCodesAndMediaNames) {
    struct Case {
        int code;
        const char* media;
    };
    const Case cases[] = {{9, "iso_a4_210x297mm"}, {8, "iso_a3_297x420mm"}, {11, "iso_a5_148x210mm"},
                          {1, "na_letter_8.5x11in"}, {5, "na_legal_8.5x14in"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CQD_PrinterControl_win::MediaForPaperCode(c.code), c.media);
        EXPECT_EQ(CQD_PrinterControl_win::PaperCodeForMedia(c.media), c.code);
    }
    EXPECT_EQ(CQD_PrinterControl_win::PaperCodeForMedia("om_small-photo_100x150mm"), 0);
    EXPECT_TRUE(CQD_PrinterControl_win::MediaForPaperCode(300).isEmpty());
}

}  // namespace
