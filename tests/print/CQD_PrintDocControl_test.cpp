/*
 * Checks how a document presents itself to printing: its permission, copy limit, page sizes in
 * points and page handles. The tests write small OFD or PDF files into a temporary directory, hand
 * them to an access object by OpenFile or AttachDocument, then read the outcome from GetResult and
 * the getters. OFD variants are made by splicing XML into generated package parts, and encrypted
 * PDFs by running qpdf, which must be on the search path. The last test puts a print engine on top
 * to check how long a page handle keeps its page alive.
 */
#include "print/CQD_PrintDocControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include "docview/CQD_OFD_Document.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "print/CQD_PrintEngine.h"
#include "print/PrintJobSettings.h"
#include "tests/app/AppFakes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalDriver.h"

namespace {

// OFD boxes are in millimetres while the getters answer in points, 72 to an inch of 25.4 mm: a
// side of 150 mm becomes about 425.2 points.
constexpr float kMmToPt = 72.0f / 25.4f;

// gtest builds a new fixture for each test, so file names need to differ only within one test.
class PrintDocControlTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so nothing is written to a directory
    // that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A package of these pages whose Document.xml has these Permissions
    // (none when empty); a page's crop box when given.
    QString WriteOfd(const QString& name, const std::vector<apptest::TestPage>& pages,
                     const std::string& permissions, const std::string& cropBox = {}) {
        // The indices below rely on the order of the generated parts: 1 is the document, 2 is the
        // first page. A crop box therefore reaches the first page and no other.
        std::vector<XK::test::PartText> parts = apptest::PackageParts(pages);
        if (!permissions.empty()) {
            std::string& document = parts[1].text;
            // If the closing tag were not found, the position would be npos and insert would
            // throw, so a changed template shows up at once instead of giving a package without
            // permissions.
            document.insert(document.rfind("</ofd:Document>"), "<ofd:Permissions>" + permissions + "</ofd:Permissions>");
        }
        if (!cropBox.empty()) {
            std::string& page = parts[2].text;
            page.insert(page.find("</ofd:Area>"), "<ofd:CropBox>" + cropBox + "</ofd:CropBox>");
        }
        const QString path = Path(name);
        // EXPECT is used because ASSERT macros need a function that returns void. After a failed
        // write the path is still returned.
        EXPECT_TRUE(apptest::WriteFile(path, XK::test::MakePackage(parts)));
        return path;
    }
    QString WritePdf(const QString& name, const std::string& bytes) {
        const QString path = Path(name);
        EXPECT_TRUE(apptest::WriteFile(path, bytes));
        return path;
    }
    // qpdf's copy of a file, encrypted with these arguments.
    QString Encrypt(const QString& source, const QString& name, const QStringList& arguments) {
        const QString target = Path(name);
        QProcess qpdf;
        // The arguments hold the user password, the owner password, the key length and any
        // options; the "--" ends them before the source and target names.
        qpdf.start("qpdf", QStringList{"--encrypt"} + arguments + QStringList{"--", source, target});
        // The wait also returns false when qpdf cannot be started, so a machine without it fails
        // the test here.
        EXPECT_TRUE(qpdf.waitForFinished(20000));
        EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
        return target;
    }

    QTemporaryDir m_dir;
    apptest::FakeApp m_app;
};

// A limit of -1 means that the document sets none. Zero copies refuses the job even though
// Printable is true, so permission has to be asked of IsPrintable and not read from the attribute
// alone.
TEST_F(PrintDocControlTest, OfdPermissionsDecideTheJob) {
    struct Case {
        const char* name;
        std::string permissions;
        bool printable;
        int limit;
    };
    const Case cases[] = {
        {"no permissions", "", true, -1},
        {"printing off", "<ofd:Print Printable=\"false\"/>", false, -1},
        {"no copies", "<ofd:Print Printable=\"true\" Copies=\"0\"/>", false, 0},
        {"three copies", "<ofd:Print Printable=\"true\" Copies=\"3\"/>", true, 3},
        {"other rights only", "<ofd:Edit>false</ofd:Edit>", true, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives the cases the names p0.ofd to p4.ofd, so none of them reads the
        // package of another.
        const QString path = WriteOfd(QStringLiteral("p%1.ofd").arg(n++), {{}, {}}, c.permissions);
        COFD_PrintDocControl access(&m_app);
        // Opening succeeds for a document that may not be printed too; the refusal shows in
        // GetResult, so a caller has to check more than the return value.
        ASSERT_TRUE(access.OpenFile(path));
        EXPECT_EQ(access.GetPageCount(), 2);
        EXPECT_EQ(access.IsPrintable(), c.printable);
        EXPECT_EQ(access.GetCopiesLimit(), c.limit);
        EXPECT_EQ(access.GetResult(), c.printable ? PrintDocResult::kOk : PrintDocResult::kNotPrintable);
        // The row with three copies is the one that enters here, hence the fixed 3: a request for
        // 5 is cut to 3 and a request for 2 stays.
        if (c.limit > 0) {
            EXPECT_EQ(access.ClampCopies(5), 3);
            EXPECT_EQ(access.ClampCopies(2), 2);
        }
        // A job built for it: none, or its copies within the limit.
        PrintJobSettings job;
        // Five lies above the limit of 3, so the same start value shows both the cut and, where no
        // limit is set, a job left as it was.
        job.copies = 5;
        EXPECT_EQ(LimitJobToDocument(access, job), c.printable ? PrintDocResult::kOk : PrintDocResult::kNotPrintable);
        if (c.printable) {
            EXPECT_EQ(job.copies, c.limit > 0 ? c.limit : 5);
        }
    }
}

TEST_F(PrintDocControlTest, OfdPageSizesFromThePageTree) {
    // A box reads x, y, width, height, so the crop box measures 150 by 200 mm and not 140 by 190.
    // The second string of a page is its rotation in degrees.
    const QString path = WriteOfd("sizes.ofd", {{"0 0 210 297"}, {"0 0 100 50", "90"}, {"0 0 120 80", "270"}}, "",
                                  "10 10 150 200");
    COFD_PrintDocControl access(&m_app);
    ASSERT_TRUE(access.OpenFile(path));
    EXPECT_TRUE(access.IsOfdDocument());
    // The crop box inside the physical box is what prints.
    EXPECT_NEAR(access.GetPageWidth(0), 150 * kMmToPt, 0.01);
    EXPECT_NEAR(access.GetPageHeight(0), 200 * kMmToPt, 0.01);
    // A page turned by 90 or 270 degrees prints as shown: its sides swap.
    EXPECT_NEAR(access.GetPageWidth(1), 50 * kMmToPt, 0.01);
    EXPECT_NEAR(access.GetPageHeight(1), 100 * kMmToPt, 0.01);
    // Quarter turns are the degrees divided by 90, so 270 gives 3. Both values are odd, which is
    // why 100 x 50 is reported as 50 x 100 and 120 x 80 as 80 wide.
    EXPECT_EQ(access.GetPageQuarterTurns(1), 1);
    EXPECT_EQ(access.GetPageQuarterTurns(2), 3);
    EXPECT_NEAR(access.GetPageWidth(2), 80 * kMmToPt, 0.01);
    // Blank fillers and pages out of range.
    EXPECT_EQ(access.GetPageWidth(-1), 0.0f);
    EXPECT_EQ(access.GetPageHeight(3), 0.0f);
    EXPECT_EQ(access.GetPage(-1), nullptr);
    PrintPageHandle page = access.GetPage(1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetOfdPage(), nullptr);
    // The handle holds a use of the page while it lives.
    EXPECT_EQ(page->GetOfdPage()->GetUseCount(), 1);
    // The plain pointer is read after the handle is gone. That works because dropping the handle
    // ends the use but leaves the page in the document, which access still holds open.
    XK::CPage* raw = page->GetOfdPage();
    page.reset();
    EXPECT_EQ(raw->GetUseCount(), 0);
}

// The ways to fail have results of their own, so a caller can tell an unreadable file from an
// expired one or from one without pages.
TEST_F(PrintDocControlTest, FilesThatGiveNoJob) {
    COFD_PrintDocControl missing(&m_app);
    EXPECT_FALSE(missing.OpenFile(Path("absent.ofd")));
    EXPECT_EQ(missing.GetResult(), PrintDocResult::kCannotOpen);

    // The end date is long past, so the outcome does not depend on the day the test runs.
    const QString expired = WriteOfd("expired.ofd", {{}}, "<ofd:ValidPeriod EndDate=\"2001-01-01\"/>");
    COFD_PrintDocControl old(&m_app);
    EXPECT_FALSE(old.OpenFile(expired));
    EXPECT_EQ(old.GetResult(), PrintDocResult::kOutsidePeriod);

    // A PDF without pages cannot be printed: the message says so.
    const QString empty = WritePdf("empty.pdf", XK::test::BuildPdfText({"<< /Type /Catalog /Pages 2 0 R >>",
                                                                         "<< /Type /Pages /Kids [] /Count 0 >>"}));
    CPDF_PrintDocControl none(&m_app);
    QString shown;
    // The handler is set up before OpenFile because the message box runs its modal loop inside
    // that call. Accepting the box is what lets OpenFile return.
    apptest::WhenModal([&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            shown = message->text();
            message->accept();
        }
    });
    EXPECT_FALSE(none.OpenFile(empty));
    EXPECT_EQ(shown, QStringLiteral("文档解析错误"));
    EXPECT_EQ(none.GetResult(), PrintDocResult::kNoPages);

    CPDF_PrintDocControl notPdf(&m_app);
    // The package is also expired, yet the PDF side answers kCannotOpen: it is not a PDF, so its
    // period plays no part.
    EXPECT_FALSE(notPdf.OpenFile(expired));
    EXPECT_EQ(notPdf.GetResult(), PrintDocResult::kCannotOpen);
}

// PDF sizes are already in points and are compared without a conversion.
TEST_F(PrintDocControlTest, PdfPrintBitAndPasswords) {
    const QString plain = WritePdf("plain.pdf", XK::test::SimplePdf({{300, 400}, {500, 200}}));
    CPDF_PrintDocControl allowed(&m_app);
    ASSERT_TRUE(allowed.OpenFile(plain));
    EXPECT_FALSE(allowed.IsOfdDocument());
    EXPECT_TRUE(allowed.IsPrintable());
    EXPECT_EQ(allowed.GetPageCount(), 2);
    EXPECT_FLOAT_EQ(allowed.GetPageWidth(1), 500.0f);
    EXPECT_FLOAT_EQ(allowed.GetPageHeight(1), 200.0f);

    // An empty user password lets the file open without a question, but its print right is
    // withheld: OpenFile succeeds and IsPrintable is false.
    const QString noPrint = Encrypt(plain, "noprint.pdf", {"", "owner", "256", "--print=none"});
    CPDF_PrintDocControl refused(&m_app);
    ASSERT_TRUE(refused.OpenFile(noPrint));
    EXPECT_FALSE(refused.IsPrintable());
    EXPECT_EQ(refused.GetResult(), PrintDocResult::kNotPrintable);

    // With a user password set the open itself fails, and kNeedsPassword keeps this apart from a
    // damaged or absent file.
    const QString locked = Encrypt(plain, "locked.pdf", {"user", "owner", "256"});
    CPDF_PrintDocControl needsPassword(&m_app);
    EXPECT_FALSE(needsPassword.OpenFile(locked));
    EXPECT_EQ(needsPassword.GetResult(), PrintDocResult::kNeedsPassword);
}

TEST_F(PrintDocControlTest, TheKindOfAFileIsItsBytes) {
    // "report.OFD" is a package, "scan.ofd" a PDF: their bytes say so.
    const QString package = WriteOfd("report.OFD", {{}}, "");
    const QString pdf = WritePdf("scan.ofd", XK::test::SimplePdf({{300, 400}}));
    // The factory settles the kind but does not open the document: IsOfdDocument answers before
    // OpenFile is called, and OpenFile still has to follow.
    std::unique_ptr<CQD_PrintDocControl> ofdAccess = CreatePrintDocControlForFile(&m_app, package);
    ASSERT_NE(ofdAccess, nullptr);
    EXPECT_TRUE(ofdAccess->IsOfdDocument());
    EXPECT_TRUE(ofdAccess->OpenFile(package));
    std::unique_ptr<CQD_PrintDocControl> pdfAccess = CreatePrintDocControlForFile(&m_app, pdf);
    ASSERT_NE(pdfAccess, nullptr);
    EXPECT_FALSE(pdfAccess->IsOfdDocument());
    EXPECT_TRUE(pdfAccess->OpenFile(pdf));
    // A file that cannot be read has no kind, so the result is null and callers must check it.
    EXPECT_EQ(CreatePrintDocControlForFile(&m_app, Path("absent.pdf")), nullptr);
    EXPECT_TRUE(CreatePrintDocControl(&m_app, true)->IsOfdDocument());
    EXPECT_FALSE(CreatePrintDocControl(&m_app, false)->IsOfdDocument());
}

TEST_F(PrintDocControlTest, AttachedDocumentsOfTheWindow) {
    const QString ofdPath = WriteOfd("open.ofd", {{}, {"0 0 100 100"}}, "<ofd:Print Printable=\"true\" Copies=\"2\"/>");
    CQD_OFD_Document ofd(&m_app);
    ASSERT_TRUE(ofd.Open(ofdPath));
    COFD_PrintDocControl ofdAccess(&m_app);
    ASSERT_TRUE(ofdAccess.AttachDocument(&ofd));
    EXPECT_EQ(ofdAccess.GetPageCount(), 2);
    EXPECT_EQ(ofdAccess.GetCopiesLimit(), 2);
    EXPECT_TRUE(ofdAccess.IsPrintable());
    EXPECT_NEAR(ofdAccess.GetPageWidth(1), 100 * kMmToPt, 0.01);
    // What the window took away stays away.
    ofd.RestrictPermissions(0x04);
    // The package still says Printable is true. The refusal comes from the restriction made on the
    // open document, which a newly attached object takes into account.
    COFD_PrintDocControl restricted(&m_app);
    ASSERT_TRUE(restricted.AttachDocument(&ofd));
    EXPECT_FALSE(restricted.IsPrintable());

    const QString pdfPath = WritePdf("open.pdf", XK::test::SimplePdf({{300, 400}}));
    CQD_PDF_Document pdf(&m_app);
    ASSERT_TRUE(pdf.OpenDocument(pdfPath));
    CPDF_PrintDocControl pdfAccess(&m_app);
    ASSERT_TRUE(pdfAccess.AttachDocument(&pdf));
    // Attaching shares the window's PdfDocument: both sides return the same pointer, so the file
    // is not parsed a second time.
    EXPECT_EQ(pdfAccess.GetDocument(), pdf.GetPdfDocument());
    EXPECT_FLOAT_EQ(pdfAccess.GetPageHeight(0), 400.0f);
    // A document of the other kind, or none, is no document.
    EXPECT_FALSE(pdfAccess.AttachDocument(&ofd));
    // A failed attach replaces the earlier result, even on an object that had just been attached
    // with success.
    EXPECT_EQ(pdfAccess.GetResult(), PrintDocResult::kNoDocument);
    EXPECT_FALSE(ofdAccess.AttachDocument(nullptr));
}

TEST_F(PrintDocControlTest, ASlotsPageOutlivesThePreviewsRelease) {
    const QString path = WritePdf("slots.pdf", XK::test::SimplePdf({{300, 400}, {400, 300}}));
    CPDF_PrintDocControl access(&m_app);
    ASSERT_TRUE(access.OpenFile(path));
    PrintJobSettings settings;
    CQD_PrintEngine engine(nullptr);
    // No printers are passed; loading pages and their geometry needs the settings and the document
    // alone.
    engine.Init(&settings, &access, nullptr);
    PrintPageSlot* slot = engine.AddPage(1);
    PrintPageHandle held = slot->GetPage();
    ASSERT_NE(held, nullptr);
    ASSERT_NE(held->GetPdfPage(), nullptr);
    EXPECT_TRUE(held->GetPdfPage()->IsParsed());
    // The preview lets the page go; the slot's handle keeps it, and the
    // sizes never needed it.
    engine.ReleaseDocPage(1);
    // With the test's own handle dropped as well, the slot is the one holder left, so the next
    // GetPage shows that the slot alone keeps the page parsed.
    held.reset();
    PrintPageHandle again = slot->GetPage();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetPdfPage()->GetIndex(), 1);
    EXPECT_TRUE(again->GetPdfPage()->IsParsed());
    EXPECT_FLOAT_EQ(access.GetPageWidth(1), 400.0f);
    engine.LoadSlotGeometry();
    EXPECT_FLOAT_EQ(slot->widthPt, 400.0f);
    // A fresh request after the release loads the page anew.
    PrintPageHandle fresh = access.GetPage(1);
    // The older page is still held by again, so its address cannot have been reused: different
    // pointers prove a second load.
    EXPECT_NE(fresh->GetPdfPage(), again->GetPdfPage());
}

}  // namespace
