// The print manager, the print dialog and silent printing in the reader's
// window: Ctrl+P on a document opened as a user opens it, the dialog driven
// as a user drives it (offscreen), the job's PDF read back. The printers
// are the test's own (RecordingPrinters), so every case runs without a
// print server; the jobs on a real IPP printer are in
// CQD_PrinterControl_win_test.cpp.
#include "print/CQD_PrintMgr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/ui/AppCommands.h"
#include "docview/CQD_OFDProviderInstance.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "print/CQD_OFD_PrintEngine_win.h"
#include "print/CQD_PrintDocControl.h"
#include "print/CQD_PrintPreview.h"
#include "print/PrintJobSettings.h"
#include "print/PrintRangeRules.h"
#include "print/PrinterDialog.h"
#include "support/PrintServers.h"
#include "support/TextPackageFixture.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/print/PrintTestSupport.h"

namespace {

// ---- the rules without widgets ------------------------------------------------------

TEST(PrintRangeRulesTest, RangeTextsGiveTheirPages) {
    struct Case {
        const char* text;
        std::vector<int> pages;  // 1-based
    };
    // With ten pages, numbers outside the document move to the nearest page: "0" gives 1 and "99"
    // gives 10. A backward range is turned around, a chain such as "3-5-7" runs from 3 to 7, and a
    // repeated page stays repeated. In "1a3" and "1，3", where the comma is the full-width one,
    // what follows the unexpected character is dropped. An unfinished "1,3," or "4-" gives the
    // pages typed so far.
    const Case cases[] = {
        {"1,3,5", {1, 3, 5}}, {"1-3", {1, 2, 3}},  {"5-3", {3, 4, 5}}, {"3-5-7", {3, 4, 5, 6, 7}},
        {"2,2", {2, 2}},      {"0", {1}},          {"1a3", {1}},       {"1，3", {1}},
        {"99", {10}},         {"1,3,", {1, 3}},    {"4-", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> pages;
        // The parser returns pages counted from 0; adding 1 brings them to the numbers a user
        // types, as in the table.
        for (int page : ParsePageRangeText(QString::fromUtf8(c.text), 10)) pages.push_back(page + 1);
        EXPECT_EQ(pages, c.pages);
    }
}

// A line edit takes a key that leads to Intermediate or Acceptable and refuses one that leads to
// Invalid. A lone number such as 10 is just Intermediate although the parser reads it, so
// Acceptable cannot be the condition for using the text.
TEST(PrintRangeRulesTest, TheValidatorWhileTyping) {
    QRegularExpressionValidator validator{QRegularExpression(PageRangePattern())};
    struct Case {
        const char* text;
        QValidator::State state;
    };
    const Case cases[] = {
        {"1-3", QValidator::Acceptable}, {"1,3,5", QValidator::Acceptable}, {"1-", QValidator::Intermediate},
        {"10", QValidator::Intermediate}, {"，", QValidator::Invalid},      {"a", QValidator::Invalid},
        {"1 3", QValidator::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        // The validator takes the text and the cursor position by reference, so both must be
        // variables; the cursor stands at the end, as after typing.
        int position = static_cast<int>(text.size());
        EXPECT_EQ(validator.validate(text, position), c.state);
    }
}

// Sizes are rounded to one decimal and not cut off, so 29.6999 shows as 29.7. This also hides that
// whole dots do not hit the millimetre: 7016 dots at 600 dpi are 29.701 cm.
TEST(PrintRangeRulesTest, CentimetresAndThePreviewSize) {
    EXPECT_EQ(FormatCentimetres(21.0), "21.0");
    EXPECT_EQ(FormatCentimetres(29.7), "29.7");
    EXPECT_EQ(FormatCentimetres(29.6999), "29.7");
    // 4961 x 7016 dots at 600 dpi.
    EXPECT_EQ(FormatCentimetres(4961.0 / 600.0 * 2.54), "21.0");
    EXPECT_EQ(FormatCentimetres(7016.0 / 600.0 * 2.54), "29.7");
    float zoom = 0;
    // The smaller of the two ratios decides, so that the sheet stays inside 240 x 340: 340 / 1000
    // = 0.34 is less than 240 / 500 = 0.48, and 500 * 0.34 gives a width of 170.
    EXPECT_EQ(PreviewSizeFor(500, 1000, &zoom), QSize(170, 340));
    EXPECT_FLOAT_EQ(zoom, 0.34f);
    // Here the width decides: 240 / 794 is slightly smaller than 340 / 1123, and 1123 * 240 / 794
    // = 339.4 becomes 339, not the full 340.
    EXPECT_EQ(PreviewSizeFor(794, 1123, &zoom).height(), 339);
}

// Runs the whole path from a page size to a paper code: the document gives points, the engine
// loads them into the slot, and the printer's papers are compared with that slot.
TEST(PaperMatchTest, ThePaperThatFitsAPageBest) {
    printtest::RecordingPrinters printers({"kr-one"}, QDir::tempPath());
    struct Case {
        float widthMm, heightMm;
        int orientation;
        int paper;
    };
    // The third row shows that both sides must fit: A4 is high enough for 279 mm, but its 210 mm
    // are too narrow for 215, so letter wins. The rows with orientation 2 compare the page with
    // the papers turned on their side.
    const Case cases[] = {
        {210, 297, 1, 9},   // exact
        {200, 280, 1, 9},   // the nearest larger: A4 before A3 and letter
        {215, 279, 1, 1},   // letter's width is needed
        {290, 410, 1, 8},   // A3
        {100, 150, 1, 11},  // A5
        {400, 500, 1, 8},   // larger than every paper: the largest smaller one
        {297, 210, 1, 9},   // landscape page, portrait papers: none fits, A4
        {297, 210, 2, 9},   // the printer set landscape: A4 turned, exact
        {420, 297, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.widthMm << " x " << c.heightMm << " orientation " << c.orientation);
        // The document speaks in points, so the millimetres of the table are converted first: 210
        // mm become about 595.3 points.
        printtest::SizedDocControl document(
            {QSizeF(c.widthMm * 72.0 / 25.4, c.heightMm * 72.0 / 25.4)});
        PrintJobSettings settings;
        CQD_OFD_PrintEngine_win engine(nullptr);
        engine.Init(&settings, &document, &printers);
        engine.AddPage(0);
        // Adding a page is not enough: this call puts the page's size into the slot, and the match
        // works from that size.
        engine.LoadSlotGeometry();
        // The orientation belongs to the printer and is set before the match, because it decides
        // which way round the papers are compared.
        printers.SetOrientation("kr-one", c.orientation);
        EXPECT_EQ(engine.MatchPaperSize("kr-one", engine.Slot(0)), c.paper);
        // The chosen code is returned and also stored in the slot, and the two must agree.
        EXPECT_EQ(engine.Slot(0)->paperCode, c.paper);
    }
    // A printer that lists no paper leaves the slot alone.
    printtest::SizedDocControl document(printtest::A4Pages(1));
    PrintJobSettings settings;
    CQD_OFD_PrintEngine_win engine(nullptr);
    engine.Init(&settings, &document, &printers);
    engine.AddPage(0);
    engine.LoadSlotGeometry();
    // The name is not among the printers of this test. The -1 tells the caller that nothing was
    // chosen, and the slot keeps the -1 it had.
    EXPECT_EQ(engine.MatchPaperSize("kr-gone", engine.Slot(0)), -1);
    EXPECT_EQ(engine.Slot(0)->paperCode, -1);
}

// ---- the window ---------------------------------------------------------------------------

// The print events the provider kept (an embedding host would get them).
QString Events(IQD_App* app) {
    // The kept text is read through the concrete provider class, hence the cast; another provider,
    // or none, gives an empty string.
    auto* provider = dynamic_cast<CQD_OFDProviderInstance*>(app->GetProviderMgr()->GetOFDProvider());
    return provider ? provider->GetEventDocumentText() : QString();
}

// Returns -1 for a file that cannot be opened or read as a PDF, which keeps it apart from a
// document of zero pages. The stream is declared before the document so that it is destroyed after
// it.
int PdfPages(const QString& path) {
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(path.toStdWString(), 1));
    std::unique_ptr<XK::PdfDocument> pdf = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    return pdf ? pdf->GetPageCount() : -1;
}

// Puts a manager with recorded printers in the place of the module's own, so that a command sent
// to the window runs the real manager and dialog while jobs end up in a list. The manager owns the
// printers, and the tests reach them through a plain pointer. Messages and dialogs are caught by
// functions set on the manager, so nothing waits for a user.
class PrintManagerTest : public apptest::ReaderWindowTest {
protected:
    void SetUp() override {
        // The base class comes first, because the lines below already use the application it sets
        // up.
        ReaderWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        UsePrinters({"kr-one", "kr-two"});
        // Keeping events is switched on here, before a document is opened, so that Events can read
        // back what the dialog sent.
        if (auto* provider = m_app->GetProviderMgr()->GetOFDProvider()) provider->SetEventDocument(true);
    }
    void TearDown() override {
        // The module's manager goes back first. Destroying the test's manager while the
        // application still pointed to it would leave a dangling pointer for the closing of the
        // frames. The test for m_app covers a SetUp that stopped early.
        if (m_app && m_app->GetPrintMgr() == m_manager.get()) m_app->SetPrintMgr(m_module);
        m_manager.reset();
        // Runs the deletions that are still queued before the frames are closed.
        Close();
        m_window->CloseAllChildFrames();
        ReaderWindowTest::TearDown();
    }
    // A manager over printers of the test's own in place of the module's.
    void UsePrinters(const QStringList& names) {
        // The module's manager is remembered on the first call alone. A test may call this again,
        // and by then the application holds a manager of the test's own, which must not be the one
        // TearDown puts back.
        if (!m_module) m_module = m_app->GetPrintMgr();
        auto printers = std::make_unique<printtest::RecordingPrinters>(names, m_dir.path());
        // Taken before the move, after which the local pointer is empty. It is valid as long as
        // the manager is, and a later call replaces both.
        m_printers = printers.get();
        m_manager = std::make_unique<CQD_PrintMgr>(m_app.get(), std::move(printers));
        m_manager->SetMessageFunction([this](const QString& text) { m_told.append(text); });
        // The dialog is shown with show(), which returns at once, so the test body can go on and
        // work the widgets itself. The counter tells how many dialogs were really created.
        m_manager->SetDialogHook([this](PrinterDialog& dialog) {
            ++m_dialogs;
            dialog.show();
            if (m_drive) m_drive(dialog);
        });
        m_app->SetPrintMgr(m_manager.get());
    }
    // An OFD document of pages "Page N" opened as a user opens it.
    void Open(int pages, const std::string& tail = {}) {
        // The tail is raw XML for the end of the document part; tests use it to add Permissions.
        XK::test::PageLines lines;
        for (int i = 1; i <= pages; ++i) lines.push_back({"Page " + std::to_string(i)});
        XK::test::TextPackageExtras extras;
        extras.fontName = "DejaVu Sans";
        extras.documentTail = tail;
        const QString path = m_dir.filePath(QStringLiteral("report.ofd"));
        // The name report.ofd comes back as the title of the job. A fatal failure here leaves this
        // function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(apptest::WriteFile(path, XK::test::MakeTextPackage(lines, extras)));
        ASSERT_TRUE(m_window->OpenDocument(path));
    }
    // Looks a widget up by object name and type. EXPECT is used because the function returns a
    // value, so a renamed widget is reported by name before the caller uses the null pointer.
    template <typename Widget>
    static Widget* Find(PrinterDialog& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Ctrl+P once the ribbon's item has taken its state (a 100 ms timer).
    void PressCtrlP() {
        // 250 ms cover two periods of that timer; a key pressed earlier could meet a command that
        // is still disabled.
        QTest::qWait(250);
        QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
    }
    // Processing events in general does not promise to run a deleteLater made at the same loop
    // level, so these deletions are sent explicitly. Checks that the dialog is gone belong after
    // this call.
    static void Close() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The engine's slots as 1-based page numbers.
    std::vector<int> SlotPages() {
        std::vector<int> pages;
        CQD_PrintEngine* engine = m_manager->GetEngine();
        for (int i = 0; i < engine->SlotCount(); ++i) pages.push_back(engine->Slot(i)->pageIndex + 1);
        return pages;
    }
    void WaitForJob() {
        // Waits at most 600 * 20 = 12000 ms and leaves as soon as the manager reports the dialog
        // closed. qWait keeps the event loop running, so the job can go on. Running out of time is
        // no failure here; the checks that follow in the test find it.
        for (int i = 0; i < 600 && m_manager->IsPrintDialogOpen(); ++i) QTest::qWait(20);
        // The job's marks and record reach the window.
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    // Not owned; kept so that TearDown can put it back.
    IQD_PrintMgr* m_module = nullptr;
    std::unique_ptr<CQD_PrintMgr> m_manager;
    // Owned by m_manager, and replaced whenever UsePrinters runs.
    printtest::RecordingPrinters* m_printers = nullptr;
    // The texts the manager would have shown, in order. They are not cleared when the printers
    // change.
    QStringList m_told;
    int m_dialogs = 0;
    // Optional work on a dialog, done inside the hook right after it is shown.
    std::function<void(PrinterDialog&)> m_drive;
};

// The pointer was read from the application before the test put its own manager there, so it shows
// what the module installed. The command is visible before a document is open and is checked as
// enabled once one is.
TEST_F(PrintManagerTest, TheModuleInstallsTheManagerAndTheCommand) {
    EXPECT_NE(m_module, nullptr);
    EXPECT_TRUE(AppIsCommandVisible(m_app.get(), kCmdPrint));
    ASSERT_NO_FATAL_FAILURE(Open(1));
    EXPECT_TRUE(AppIsCommandEnabled(m_app.get(), kCmdPrint));
}

// The manager keeps a single dialog: a second Ctrl+P must not create another, which the hook's
// counter shows.
TEST_F(PrintManagerTest, CtrlPOpensOneDialogWhileItIsOpen) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    PressCtrlP();
    ASSERT_EQ(m_dialogs, 1);
    PrinterDialog* dialog = m_manager->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印"));
    EXPECT_EQ(dialog->size(), QSize(710, 635));
    EXPECT_TRUE(m_manager->IsPrintDialogOpen());
    PressCtrlP();
    EXPECT_EQ(m_dialogs, 1);
    // The printers, the status, the content boxes of an OFD document and
    // the hidden buttons.
    auto* printers = Find<QComboBox>(*dialog, "comboBox_printersName");
    EXPECT_EQ(printers->count(), 2);
    EXPECT_EQ(printers->currentText(), "kr-one");
    EXPECT_EQ(Find<QLabel>(*dialog, "label_4")->text(), QStringLiteral("就绪"));
    EXPECT_FALSE(Find<QPushButton>(*dialog, "btn_printProperty")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(*dialog, "pushButton_booklet")->isVisible());
    EXPECT_TRUE(Find<QCheckBox>(*dialog, "checkBox_AnnotPrint")->isVisible());
    EXPECT_EQ(Find<QLabel>(*dialog, "label_pagesInfo")->text(), QStringLiteral("第1页 / 3页"));
    EXPECT_EQ(Find<QLabel>(*dialog, "label_paperSize")->text(), QStringLiteral("21.0 X 29.7 厘米"));
    EXPECT_EQ(Find<QLabel>(*dialog, "label_docSize")->text(), QStringLiteral("21.0 X 29.7 厘米"));
    // Esc closes without an event.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // GetDialog is checked after the queued deletion has run, since closing the dialog need not
    // destroy it at once.
    Close();
    EXPECT_EQ(m_manager->GetDialog(), nullptr);
    EXPECT_FALSE(m_manager->IsPrintDialogOpen());
    // Esc differs from the Cancel button, which does send a print event.
    EXPECT_FALSE(Events(m_app.get()).contains("print")) << Events(m_app.get()).toStdString();
    EXPECT_TRUE(m_printers->jobs.empty());
}

// Follows one job from the widgets to the printer: the typed range becomes slots, the other
// choices become fields of the request, and OK stores the choices and reports the job as an event.
TEST_F(PrintManagerTest, OkPrintsTheRangeWithTheChosenSettings) {
    ASSERT_NO_FATAL_FAILURE(Open(5));
    PressCtrlP();
    PrinterDialog* dialog = m_manager->GetDialog();
    ASSERT_NE(dialog, nullptr);
    Find<QComboBox>(*dialog, "comboBox_printersName")->setCurrentIndex(1);
    QTest::mouseClick(Find<QRadioButton>(*dialog, "RadioBtn_pagesRange"), Qt::LeftButton);
    auto* range = Find<QLineEdit>(*dialog, "edit_PagesRange");
    // The field is emptied first so that the typed keys are not added to text already there.
    range->clear();
    // The keys arrive one by one, so the field passes through "2" and "2-" before "2-4"; the slots
    // must match the final text and not one of the steps.
    QTest::keyClicks(range, "2-4");
    EXPECT_EQ(SlotPages(), (std::vector<int>{2, 3, 4}));
    // The label counts what will be printed and not the document: three pages are left of five,
    // and the preview is back at the first.
    EXPECT_EQ(Find<QLabel>(*dialog, "label_pagesInfo")->text(), QStringLiteral("第1页 / 3页"));
    auto* copies = Find<QSpinBox>(*dialog, "edit_printCopies");
    copies->setValue(2);
    QTest::mouseClick(Find<QCheckBox>(*dialog, "checkBox_grayPrint"), Qt::LeftButton);
    auto* duplex = Find<QCheckBox>(*dialog, "checkBox_duplex");
    // A click on a disabled box would do nothing, and the failure would then show up much later in
    // the request.
    ASSERT_TRUE(duplex->isEnabled());
    QTest::mouseClick(duplex, Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(*dialog, "pushButton_OK"), Qt::LeftButton);
    WaitForJob();
    Close();
    ASSERT_EQ(m_printers->jobs.size(), 1u);
    const printtest::RecordingPrinters::Job& job = m_printers->jobs.front();
    EXPECT_EQ(job.printer, "kr-two");
    EXPECT_EQ(job.request.title, "report.ofd");
    EXPECT_EQ(job.request.copies, 2);
    EXPECT_EQ(job.request.duplex, 2);
    EXPECT_TRUE(job.request.gray);
    // The file has three pages although two copies were asked for: copies travel in the request
    // and are not repeated in the PDF.
    EXPECT_EQ(PdfPages(job.file), 3);
    // The choices are kept for the next dialog.
    EXPECT_EQ(m_settings->Value("PrinterName", {}, "printer").toString(), "kr-two");
    EXPECT_EQ(m_settings->Value("PrintPageRange", {}, "printer").toInt(), 2);
    EXPECT_TRUE(m_settings->Value("Gray", {}, "printer").toBool());
    // The dialog for a normal job writes under "printer" and leaves the keys for silent jobs
    // alone.
    EXPECT_FALSE(m_settings->Contains("PrinterName", "quietprinter"));
    const QString events = Events(m_app.get());
    // The event carries the outcome and the range as it was typed; 1 is the result of a job that
    // was sent.
    EXPECT_TRUE(events.contains("\"result\">1<")) << events.toStdString();
    EXPECT_TRUE(events.contains("\"pages\">2-4<")) << events.toStdString();
    EXPECT_FALSE(m_manager->IsPrintDialogOpen());
}

// The printer list can be out of date by the time OK is pressed. The job must then end with an
// event of result 0 and release the dialog, so that printing can be started again.
TEST_F(PrintManagerTest, APrinterGoneBeforeOkPrintsNothingAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    PressCtrlP();
    PrinterDialog* dialog = m_manager->GetDialog();
    ASSERT_NE(dialog, nullptr);
    // The printer is switched off after the dialog listed it.
    m_printers->Remove("kr-one");
    QTest::mouseClick(Find<QPushButton>(*dialog, "pushButton_OK"), Qt::LeftButton);
    WaitForJob();
    Close();
    EXPECT_TRUE(m_printers->jobs.empty());
    const QString events = Events(m_app.get());
    EXPECT_TRUE(events.contains("\"result\">0<")) << events.toStdString();
    // No range was chosen, so the event names the whole two-page document.
    EXPECT_TRUE(events.contains("\"pages\">1-2<")) << events.toStdString();
    EXPECT_FALSE(m_manager->IsPrintDialogOpen());
}

// Walks through the dialog's limits in one go: copies against the document's permission, odd and
// even subsets of a range, a choice that leaves no page, and a cancel.
TEST_F(PrintManagerTest, SubsetsCopiesAndAnEmptyRange) {
    ASSERT_NO_FATAL_FAILURE(
        Open(6, "<ofd:Permissions><ofd:Print Printable=\"true\" Copies=\"3\"/></ofd:Permissions>"));
    // Written before the dialog is created, since that is when the stored value is taken up.
    m_settings->SetValue("PrintCopiesPrintDuplex", 5, "printer");
    // A stored 5 with a document allowing 3 shows 3.
    m_manager->PrintCurrentDocumentWithOptions(false, QString(), false, false);
    PrinterDialog* dialog = m_manager->GetDialog();
    ASSERT_NE(dialog, nullptr);
    auto* copies = Find<QSpinBox>(*dialog, "edit_printCopies");
    // The document's limit becomes the maximum of the box, so a larger number cannot be entered by
    // hand either.
    EXPECT_EQ(copies->maximum(), 3);
    EXPECT_EQ(copies->value(), 3);
    // Cleared and released: back to 1.
    QLineEdit* copiesText = copies->findChild<QLineEdit*>();
    ASSERT_NE(copiesText, nullptr);
    // Clearing by code sends no key event, so the release that makes the dialog repair an empty
    // field is sent by hand.
    copiesText->clear();
    QTest::keyRelease(copies, Qt::Key_Backspace);
    EXPECT_EQ(copies->value(), 1);

    QTest::mouseClick(Find<QRadioButton>(*dialog, "RadioBtn_pagesRange"), Qt::LeftButton);
    auto* range = Find<QLineEdit>(*dialog, "edit_PagesRange");
    range->clear();
    QTest::keyClicks(range, "2-6");
    auto* subset = Find<QComboBox>(*dialog, "combBox_subset");
    subset->setCurrentIndex(1);
    // Odd and even go by the page number in the document and not by the place in the range: of
    // pages 2 to 6, entry 1 leaves 3 and 5 and entry 2 leaves 2, 4 and 6.
    EXPECT_EQ(SlotPages(), (std::vector<int>{3, 5}));
    subset->setCurrentIndex(2);
    EXPECT_EQ(SlotPages(), (std::vector<int>{2, 4, 6}));
    // The even pages of pages 1 and 3: none. OK says so and stays open.
    range->clear();
    QTest::keyClicks(range, "1,3");
    EXPECT_EQ(subset->currentIndex(), 0);  // one page on the way reset it
    // The subset has to be picked after the typing, or the reset would undo it. Neither 1 nor 3 is
    // even, so no slot is left.
    subset->setCurrentIndex(2);
    EXPECT_TRUE(SlotPages().empty());
    QTest::mouseClick(Find<QPushButton>(*dialog, "pushButton_OK"), Qt::LeftButton);
    // The text goes through the message function, so it is found in the list and no box waits for
    // an answer.
    EXPECT_TRUE(m_told.contains(QStringLiteral("所选范围内没有可打印的页面。"))) << m_told.join('|').toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(m_printers->jobs.empty());
    // Cancel stores nothing and sends "result" 2.
    QTest::mouseClick(Find<QPushButton>(*dialog, "pushButton_Cancel"), Qt::LeftButton);
    Close();
    // The range was selected in this dialog, so the key would be there if Cancel stored anything.
    EXPECT_FALSE(m_settings->Contains("PrintPageRange", "printer"));
    EXPECT_TRUE(Events(m_app.get()).contains("\"result\">2<")) << Events(m_app.get()).toStdString();
}

// The same dialog class serves as the settings dialog. Its OK prints nothing and stores the
// choices under "quietprinter", where silent jobs look for them.
TEST_F(PrintManagerTest, TheSettingsDialogWritesTheSilentKeys) {
    ASSERT_NO_FATAL_FAILURE(Open(2));
    // This is the one printer name the test stores, and it is under "printer": the settings dialog
    // starts from it although OK writes to the other group.
    m_settings->SetValue("PrinterName", "kr-two", "printer");
    m_window->OnPrintSetting();
    PrinterDialog* dialog = m_manager->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印设置"));
    EXPECT_EQ(Find<QComboBox>(*dialog, "comboBox_printersName")->currentText(), "kr-two");
    // Silent jobs print the whole document, so no range can be entered, and the stored range is 0.
    EXPECT_FALSE(Find<QLineEdit>(*dialog, "edit_PagesRange")->isEnabled());
    Find<QSpinBox>(*dialog, "edit_printCopies")->setValue(4);
    QTest::mouseClick(Find<QPushButton>(*dialog, "pushButton_OK"), Qt::LeftButton);
    Close();
    EXPECT_TRUE(m_printers->jobs.empty());
    EXPECT_EQ(m_settings->Value("PrinterName", {}, "quietprinter").toString(), "kr-two");
    EXPECT_EQ(m_settings->Value("PrintPageRange", {}, "quietprinter").toInt(), 0);
    EXPECT_EQ(m_settings->Value("PrintCopiesPrintDuplex", {}, "quietprinter").toInt(), 4);
    EXPECT_FALSE(m_settings->Contains("PrintPageRange", "printer"));
}

// Rendering is the costly part of a paint, so the engine's counter is used to show that repainting
// an unchanged sheet reuses its tiles.
TEST_F(PrintManagerTest, ThePreviewRendersOnlyAfterARefresh) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    PressCtrlP();
    PrinterDialog* dialog = m_manager->GetDialog();
    ASSERT_NE(dialog, nullptr);
    CQD_PrintPreview* preview = dialog->GetPreview();
    CQD_PreviewEngine* engine = preview->GetPreviewEngine();
    // A paint draws the sheet once; paints after it only copy the tiles.
    QImage shown = preview->grab().toImage();
    // The number is remembered and not fixed at 1, because showing the dialog may already have
    // caused a paint. What counts is the change from here on.
    const int rendered = engine->renderCount;
    EXPECT_GE(rendered, 1);
    preview->grab();
    preview->grab();
    EXPECT_EQ(engine->renderCount, rendered);
    // A4 fitted into 240 x 340; the page is drawn with its text.
    const PrintJobSettings* settings = m_manager->GetSettings();
    // The expected size comes from the same rule the preview follows, fed with the paper of the
    // current settings.
    EXPECT_EQ(preview->size(), PreviewSizeFor(settings->PaperWidthOnScreen(), settings->PaperHeightOnScreen(), nullptr));
    // A4 meets the width limit of 240 first; one pixel is left for rounding.
    EXPECT_GE(preview->width(), 239);
    ASSERT_EQ(engine->tiles.size(), 1u);
    const QRect page = preview->GetPageRect(0);
    EXPECT_TRUE(preview->rect().contains(page.center()));
    // The rectangle is drawn in by two pixels on each side so that the page's edge does not count
    // as ink.
    EXPECT_GT(apptest::InkShare(shown, page.adjusted(2, 2, -2, -2)), 0.0);
    // The next sheet: drawn anew.
    QTest::mousePress(dialog->findChild<QPushButton*>("pushButton_nextPage"), Qt::LeftButton);
    EXPECT_EQ(dialog->findChild<QLabel*>("label_pagesInfo")->text(), QStringLiteral("第2页 / 3页"));
    preview->grab();
    // Exactly one more: turning to another sheet renders once, and nothing besides the paint adds
    // to it.
    EXPECT_EQ(engine->renderCount, rendered + 1);
    dialog->reject();
    Close();
}

// The document is refused as well, which makes the order of the checks visible: without a printer
// that message comes first, and the permission is reported once a printer exists. In both cases no
// dialog is created.
TEST_F(PrintManagerTest, NoPrinterIsToldFirst) {
    ASSERT_NO_FATAL_FAILURE(Open(1, "<ofd:Permissions><ofd:Print Printable=\"false\"/></ofd:Permissions>"));
    UsePrinters({});
    PressCtrlP();
    // The whole list is compared, so a second message about the permission would fail the test.
    EXPECT_EQ(m_told, QStringList{QStringLiteral("当前系统中未安装打印机，无法执行相关打印任务。")});
    EXPECT_EQ(m_dialogs, 0);
    UsePrinters({"kr-one"});
    PressCtrlP();
    // The list still holds the earlier message, so the last entry is the one to look at.
    EXPECT_EQ(m_told.last(), QStringLiteral("当前文档由于权限原因无法打印。"));
    EXPECT_EQ(m_dialogs, 0);
}

// Covers silent printing of the open document and of a file by its path. Jobs are checked right
// after the calls, because a silent job has reached the printer when the call returns.
TEST_F(PrintManagerTest, SilentJobsPrintEveryPageOnTheStoredPrinter) {
    ASSERT_NO_FATAL_FAILURE(Open(3));
    m_settings->SetValue("PrinterName", "kr-two", "quietprinter");
    // A range choice is stored on purpose: the job must ignore it and print all three pages.
    m_settings->SetValue("PrintPageRange", 2, "quietprinter");
    // Both gray keys are off, so gray in the first job can come from the caller's argument alone.
    m_settings->SetValue("Gray", false, "quietprinter");
    m_settings->SetValue("Gray", false, "printer");
    // Gray locked on by the caller.
    m_window->OnPrintFile(QStringLiteral("标题"), true, true);
    ASSERT_EQ(m_printers->jobs.size(), 1u);
    EXPECT_EQ(m_printers->jobs[0].printer, "kr-two");
    EXPECT_TRUE(m_printers->jobs[0].request.gray);
    EXPECT_EQ(PdfPages(m_printers->jobs[0].file), 3);
    EXPECT_EQ(m_dialogs, 0);
    EXPECT_TRUE(Events(m_app.get()).contains("标题")) << Events(m_app.get()).toStdString();
    // Not locked: the "Gray" key of "printer".
    m_settings->SetValue("Gray", true, "printer");
    // The third argument makes the job silent; with false in its place the same call opens the
    // dialog. The key under "quietprinter" is still false here, so the gray of this job shows that
    // the one under "printer" is read.
    m_manager->PrintCurrentDocumentWithOptions(false, QString(), true, false);
    ASSERT_EQ(m_printers->jobs.size(), 2u);
    EXPECT_TRUE(m_printers->jobs[1].request.gray);

    // A file that is not open, its copies cut to what it allows.
    XK::test::TextPackageExtras extras;
    extras.documentTail = "<ofd:Permissions><ofd:Print Printable=\"true\" Copies=\"2\"/></ofd:Permissions>";
    const QString file = m_dir.filePath("two.ofd");
    ASSERT_TRUE(apptest::WriteFile(file, XK::test::MakeTextPackage({{"a"}, {"b"}}, extras)));
    // Three copies are stored and the file allows two, so the request must carry 2.
    m_settings->SetValue("PrintCopiesPrintDuplex", 3, "quietprinter");
    EXPECT_TRUE(m_manager->PrintFileQuietly(file)) << m_manager->QuietPrintError().toStdString();
    ASSERT_EQ(m_printers->jobs.size(), 3u);
    EXPECT_EQ(m_printers->jobs[2].request.copies, 2);
    EXPECT_EQ(PdfPages(m_printers->jobs[2].file), 2);

    // The stored printer is gone: nothing printed, nothing shown.
    m_printers->Remove("kr-two");
    // Another printer is still there, but a silent job does not switch to it. The caller learns
    // the reason from QuietPrintError, which names the printer, and no message is shown.
    EXPECT_FALSE(m_manager->PrintFileQuietly(file));
    EXPECT_TRUE(m_manager->QuietPrintError().contains("kr-two")) << m_manager->QuietPrintError().toStdString();
    EXPECT_EQ(m_printers->jobs.size(), 3u);
    EXPECT_TRUE(m_told.isEmpty()) << m_told.join('|').toStdString();
}

// With the paper chosen by page, one job holds sheets of different sizes. The sizes are then
// carried by the pages of the PDF, which is why the file is read back and measured.
TEST_F(PrintManagerTest, PaperChosenByPageGivesEachSheetItsPaper) {
    // An A4 and an A5 page; the silent keys choose the paper by page.
    const QString file = m_dir.filePath("mixed.pdf");
    ASSERT_TRUE(apptest::WriteFile(file, XK::test::SimplePdf({{595.28f, 841.89f}, {419.53f, 595.28f}})));
    m_settings->SetValue("PrinterName", "kr-one", "quietprinter");
    m_settings->SetValue("PrintScale/PaperSizeByPage", true, "quietprinter");
    ASSERT_TRUE(m_manager->PrintFileQuietly(file)) << m_manager->QuietPrintError().toStdString();
    ASSERT_EQ(m_printers->jobs.size(), 1u);
    // One paper name could not describe both sheets, so the request names none.
    EXPECT_TRUE(m_printers->jobs[0].request.media.isEmpty()) << m_printers->jobs[0].request.media.toStdString();
    XK::CStreamRef stream = XK::CStreamRef::Adopt(XK::OpenFileStream(m_printers->jobs[0].file.toStdWString(), 1));
    std::unique_ptr<XK::PdfDocument> pdf = stream ? XK::PdfDocument::Open(stream.Get()) : nullptr;
    ASSERT_NE(pdf, nullptr);
    ASSERT_EQ(pdf->GetPageCount(), 2);
    // The sheets in points: A4, then A5 (3496 x 4961 pixels at 600 dpi).
    const std::pair<float, float> sizes[] = {{4961 * 0.12f, 7016 * 0.12f}, {3496 * 0.12f, 4961 * 0.12f}};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<XK::PdfPage> page = pdf->LoadPage(i);
        ASSERT_NE(page, nullptr);
        // One dot at 600 dpi is 0.12 points, so A4's 4961 dots are about 595.3 points; the
        // tolerance of one point covers the rounding to whole dots.
        EXPECT_NEAR(page->GetGeometry().width, sizes[i].first, 1.0) << "sheet " << i;
        EXPECT_NEAR(page->GetGeometry().height, sizes[i].second, 1.0) << "sheet " << i;
    }
    // Without it the job has one paper, which it names.
    m_settings->SetValue("PrintScale/PaperSizeByPage", false, "quietprinter");
    ASSERT_TRUE(m_manager->PrintFileQuietly(file));
    ASSERT_EQ(m_printers->jobs.size(), 2u);
    EXPECT_EQ(m_printers->jobs[1].request.media, "iso_a4_210x297mm");
}

// A silent job has no one to ask, so these files end with false, and the tests look for the reason
// in QuietPrintError where its wording matters.
TEST_F(PrintManagerTest, SilentRefusals) {
    // A PDF that needs a password, a file of neither kind, a document that
    // may not be printed.
    const QString locked = m_dir.filePath("locked.pdf");
    ASSERT_TRUE(apptest::WriteFile(locked, XK::test::SimplePdf({{595, 842}})));
    QString error;
    // The locked file cannot be made without qpdf, so a failed run skips the test with the tool's
    // error as the reason.
    if (!printtest::RunTool("qpdf", {"--encrypt", "user", "owner", "256", "--", locked, locked + ".enc"}, &error))
        GTEST_SKIP() << error.toStdString();
    EXPECT_FALSE(m_manager->PrintFileQuietly(locked + ".enc"));
    EXPECT_TRUE(m_manager->QuietPrintError().contains("protected")) << m_manager->QuietPrintError().toStdString();
    const QString text = m_dir.filePath("a.ofd");
    // The name says OFD but the content is plain text, so the refusal rests on the bytes.
    ASSERT_TRUE(apptest::WriteFile(text, "hello"));
    EXPECT_FALSE(m_manager->PrintFileQuietly(text));
    XK::test::TextPackageExtras extras;
    extras.documentTail = "<ofd:Permissions><ofd:Print Printable=\"false\"/></ofd:Permissions>";
    const QString forbidden = m_dir.filePath("forbidden.ofd");
    ASSERT_TRUE(apptest::WriteFile(forbidden, XK::test::MakeTextPackage({{"a"}}, extras)));
    EXPECT_FALSE(m_manager->PrintFileQuietly(forbidden));
    EXPECT_TRUE(m_manager->QuietPrintError().contains("forbid")) << m_manager->QuietPrintError().toStdString();
    // The refusals come before anything is sent, so the printers have recorded no job at the end.
    EXPECT_TRUE(m_printers->jobs.empty());
}

}  // namespace
