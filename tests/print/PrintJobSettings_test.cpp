#include "print/PrintJobSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/CQD_RegistryManager.h"
#include "tests/print/PrintTestSupport.h"

namespace {

class LoadPrintSettingsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Ini() const { return m_dir.filePath(QStringLiteral("settings-%1.ini").arg(m_written)); }
    // The group as a user's INI file holds it. Each write goes to a file of
    // its own: QSettings keeps a parsed file in a cache of the process that it
    // trusts while size and modification second are unchanged, so a second
    // case of the same length written in the same second would read the first.
    void WriteIni(const QByteArray& lines) {
        ++m_written;
        QFile file(Ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[quietprinter]\n" + lines);
    }
    PrintJobSettings Load() {
        CQD_RegistryManager store(Ini());
        PrintJobSettings settings;
        LoadPrintSettings(store, settings, &m_printers);
        return settings;
    }

    QTemporaryDir m_dir;
    int m_written = 0;
    printtest::DefaultOnlyPrinters m_printers;
};

TEST_F(LoadPrintSettingsTest, AnAbsentGroupGivesEveryDefault) {
    const PrintJobSettings s = Load();
    EXPECT_EQ(m_printers.PrinterName(), "kr-default");
    EXPECT_EQ(s.collate, 1);
    EXPECT_FALSE(s.gray);
    EXPECT_FALSE(s.grayLocked);
    EXPECT_EQ(s.printContent, 4369);
    EXPECT_FALSE(s.reversePages);
    EXPECT_TRUE(s.autoCenter);
    EXPECT_TRUE(s.autoRotate);
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.printType, FitPrintMargin);
    EXPECT_EQ(s.layoutMode, FitPrintMargin);
    EXPECT_FLOAT_EQ(s.scaleFactor, 1.0f);
    EXPECT_FLOAT_EQ(s.pageGapCm, 0.07874f);
    EXPECT_TRUE(s.paperSizeByPage);
    EXPECT_EQ(s.pageOrder, 0);
    EXPECT_EQ(s.pagesPerSheetMode, 0);
    EXPECT_EQ(s.horizPageCount, 1);
    EXPECT_EQ(s.vertPageCount, 0);
    EXPECT_FALSE(s.printBorder);
    EXPECT_EQ(s.bookletCover, 1);
    EXPECT_EQ(s.bookletSubset, 0);
    EXPECT_EQ(s.duplexMode, 1);
    // Not among the keys: left as a fresh record has them.
    EXPECT_EQ(s.rangeMode, 0);
    EXPECT_EQ(s.severalPagesPerSheet, 0);
}

TEST_F(LoadPrintSettingsTest, ScaleTypesScalesAndMargins) {
    struct Case {
        const char* scaleType;
        int printType, layoutMode;
        float scale, gap;
    };
    // LargePage/PageScale 250, PrintScale/CustomScale 150, margins 0.3 and 0.5.
    const Case cases[] = {
        {"5", 1, 1, 1.5f, 0.07874f},       // one part: both defaults kept
        {"\"5,5\"", 5, 5, 2.5f, 0.07874f},  // the large page's own scale
        {"5,5", 5, 5, 2.5f, 0.07874f},      // unquoted: a list in the INI, the same text
        {"\"3,1\"", 3, 1, 1.5f, 0.3f},      // n-up: its margins
        {"\"6,6\"", 6, 6, 1.5f, 0.5f},      // booklet: its margins
        {"\"4,4\"", 4, 4, 1.5f, 0.07874f},  // custom scale, no margins
        {"\"2,2,2\"", 1, 1, 1.5f, 0.07874f},
        {"\"x,2\"", 1, 1, 1.5f, 0.07874f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleType);
        WriteIni(QByteArray("PrintScaleType=") + c.scaleType +
                 "\nLargePage\\PageScale=250\nPrintScale\\CustomScale=150\n"
                 "MultiPages\\Margins=0.3\nbooklet\\Margins=0.5\n");
        const PrintJobSettings s = Load();
        EXPECT_EQ(s.printType, c.printType);
        EXPECT_EQ(s.layoutMode, c.layoutMode);
        EXPECT_FLOAT_EQ(s.scaleFactor, c.scale);
        EXPECT_FLOAT_EQ(s.pageGapCm, c.gap);
    }
}

TEST_F(LoadPrintSettingsTest, PrintContentDuplexAndBooleansInEitherForm) {
    WriteIni("PrintContent=16\nbooklet\\Duplex=true\nGray=1\nReversePages=true\nAutoCenter=0\n"
             "AutoRotate=false\nCollate=0\nMultiPages\\PrintBorder=1\nPrintCopiesPrintDuplex=3\n"
             "PrinterName=kr-test\n");
    PrintJobSettings s = Load();
    // Annotations without seals and templates (page content always prints).
    EXPECT_EQ(s.printContent, kPrintContentAnnotations);
    EXPECT_EQ(s.duplexMode, 3);
    EXPECT_TRUE(s.gray);
    EXPECT_TRUE(s.reversePages);
    EXPECT_FALSE(s.autoCenter);
    EXPECT_FALSE(s.autoRotate);
    EXPECT_EQ(s.collate, 0);
    EXPECT_TRUE(s.printBorder);
    EXPECT_EQ(s.copies, 3);
    EXPECT_EQ(m_printers.PrinterName(), "kr-test");

    // Written through the store as values of their own types.
    {
        CQD_RegistryManager store(Ini());
        store.SetValue("PrintContent", 4369u, "quietprinter");
        store.SetValue("booklet/Duplex", false, "quietprinter");
        store.SetValue("Gray", false, "quietprinter");
        store.SetValue("AutoCenter", true, "quietprinter");
        store.SetValue("Collate", 1, "quietprinter");
    }
    s = Load();
    EXPECT_EQ(s.printContent, kPrintContentAll);
    EXPECT_EQ(s.duplexMode, 1);
    EXPECT_FALSE(s.gray);
    EXPECT_TRUE(s.autoCenter);
    EXPECT_EQ(s.collate, 1);
}

TEST(PrintJobSettingsTest, GridsSheetsAndLengths) {
    PrintJobSettings s;
    s.SetPrintType(MultiPages);
    EXPECT_EQ(s.severalPagesPerSheet, 1);
    EXPECT_EQ(s.layoutMode, FitPrintMargin);
    s.horizPageCount = s.vertPageCount = 2;
    EXPECT_EQ(s.SlotsPerSheet(0), 2);
    EXPECT_EQ(s.SlotsPerSheet(2), 4);
    EXPECT_EQ(s.SheetCountFor(7), 2);
    s.severalPagesPerSheet = 0;
    EXPECT_EQ(s.SheetCountFor(7), 7);
    EXPECT_EQ(s.SlotsPerSheet(2), 1);
    s.severalPagesPerSheet = 2;
    EXPECT_EQ(s.SlotsPerSheet(2), 0);
    // A grid of no cells still divides.
    EXPECT_EQ(s.SheetCountFor(7), 7);
    s.SetPrintType(Booklet);
    EXPECT_EQ(s.layoutMode, Booklet);

    struct GridCase {
        int mode, orientation, across, down;
    };
    const GridCase grids[] = {{0, 1, 1, 2}, {0, 2, 2, 1}, {1, 1, 2, 2}, {2, 1, 2, 3},
                              {2, 2, 3, 2}, {3, 1, 3, 3}, {4, 2, 4, 4}, {5, 1, 2, 2}};
    s.severalPagesPerSheet = 1;
    for (const GridCase& g : grids) {
        s.pagesPerSheetMode = g.mode;
        s.orientation = g.orientation;
        int across = 0, down = 0;
        s.GridForPagesPerSheetMode(across, down);
        EXPECT_EQ(across, g.across) << g.mode << "/" << g.orientation;
        EXPECT_EQ(down, g.down) << g.mode << "/" << g.orientation;
    }
    s.severalPagesPerSheet = 0;
    int across = 0, down = 0;
    s.GridForPagesPerSheetMode(across, down);
    EXPECT_EQ(across * 10 + down, 11);

    PrintJobSettings paper;
    printtest::SetA4At600(paper);
    EXPECT_EQ(paper.PrinterGapPx(true), 19);  // 0.07874 cm at 600 dpi = 18.6
    EXPECT_EQ(paper.PrinterEdgePx(false), 12);
    EXPECT_EQ(paper.PreviewGapPx(true), 3);   // 2.98 at 96 dpi
    EXPECT_EQ(paper.PaperWidthOnScreen(), 793);
    EXPECT_EQ(paper.OffsetYOnScreen(), 16);
    paper.printerDpiX = 0;
    EXPECT_EQ(paper.PaperWidthOnScreen(), 0);
    paper.paperSizeByPage = true;
    paper.printType = CustomScale;
    EXPECT_FALSE(paper.ChoosesPaperByPage());
    paper.printType = ZoomToPrintArea;
    EXPECT_TRUE(paper.ChoosesPaperByPage());
}

}  // namespace
