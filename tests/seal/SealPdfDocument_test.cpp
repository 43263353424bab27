// Sealing PDF documents through the test seal provider: the GM signature
// field AddSeal_PDF writes (its Contents room, byte range and value, checked
// by the built-in check and by qpdf), its failures, and the seal's
// rectangle in points.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>

#include "docview/CQD_OFDProviderInstance.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CQD_Seal_OFD_ToolHandler.h"
#include "seal/CQD_Seal_PDF_ToolHandler.h"
#include "seal/CSeal_Sign.h"
#include "seal/CSeal_Verify.h"
#include "seal/ReplaceDocumentFile.h"
#include "support/SealProviderFixture.h"
#include "tests/app/AppFakes.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"
#include "tests/seal/SealDocuments.h"
#include "tests/seal/SealPlacementFixture.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/docview/FindWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using sealtest::EnvScope;
using sealtest::FolderNames;
using sealtest::ModalScript;
using sealtest::ReadBytes;
using sealtest::WriteBytes;
using XK::test::CSealProviderFolder;

// The application with the OFD provider and the seal module over the test
// provider, and one PDF document of a private folder as the active one.
struct PdfRig {
    // Members are initialised in declaration order, so scratch must stay declared ahead of home:
    // Home() runs in the initializer list and already uses scratch. The environment scopes also
    // come before app, so the variables are in place when the provider and seal modules are
    // created.
    PdfRig() : home("OES_HOME", Home()), v2("OESV2_HOME", std::nullopt), env("KR_TEST_OES", std::nullopt) {
        EXPECT_TRUE(dir.isValid());
        ofd = new CQD_OFDProviderInstance(&app);
        app.RegisterInstance(ofd);
        module = new CQD_Seal_Instance(&app);
        app.RegisterInstance(module);
        app.mainWindow = &window;
        app.mainFrame = &mainFrame;
    }
    // The application's pointer is cleared before the document is deleted, so it never points at a
    // dead document, and the document goes while app, which it was built with, is still alive.
    // Mode 0700 gives the owner the access that removing the folder's contents needs when dir is
    // destroyed.
    ~PdfRig() {
        app.activeDocument = nullptr;
        document.reset();
        ::chmod(Folder().c_str(), 0700);
    }
    std::string Home() {
        EXPECT_TRUE(scratch.Add("p"));
        return scratch.Path("p");
    }
    fs::path Folder() const { return fs::path(dir.path().toStdString()) / "docs"; }
    fs::path File() const { return Folder() / "doc.pdf"; }
    // The ASSERT leaves only this helper, not the test that called it; activeDocument is then
    // still null. original keeps the bytes as written, so a test can later compare them with the
    // file on disk.
    void Open(const std::string& bytes) {
        fs::create_directories(Folder());
        WriteBytes(File(), bytes);
        original = bytes;
        document = std::make_unique<CQD_PDF_Document>(&app);
        document->SetMessageSink([](const QString&) {});
        ASSERT_TRUE(document->OpenDocument(QString::fromStdString(File().string())));
        app.activeDocument = document.get();
    }
    // Has to run before Seal(), which uses the current seal without testing it for null. The
    // provider is set first, and the seal is then selected by name.
    CSeal_Sign* Sign() {
        CSeal_Sign* sign = module->GetSealSign();
        sign->SetProvider(QStringLiteral("TestSealCo"), QString());
        EXPECT_TRUE(sign->SelectSeal(QStringLiteral("测试章一")));
        return sign;
    }
    // AddSeal_PDF into a sibling of the document's file; its result and
    // the sibling's path.
    int Seal(const QString& output, XK::CStreamRef* slot = nullptr, int rotation = 0) {
        // picture owns the bitmap until AddSeal_PDF has returned, because the call gets only the
        // raw pointer. The rectangle's 113 points are about 40 mm: 40 / 25.4 * 72 = 113.4.
        CSeal_Sign* sign = module->GetSealSign();
        const std::shared_ptr<SealInfo> seal = sign->GetCurrentSeal();
        const std::unique_ptr<XK::CFX_DIBitmap> picture = SealBitmapOf(seal->imageInfo.pImage);
        return sign->AddSeal_PDF(picture.get(), XK::CStreamRef(), seal, 0, XK::CFX_RectF{100, 100, 113, 113},
                                 output, slot, rotation);
    }
    // The output lies in the document's own folder, so a copy left behind shows up in the tests'
    // FolderNames checks.
    QString Sibling() { return QString::fromStdWString(XK::OpenSiblingTempFile(File().wstring())); }

    QTemporaryDir dir;
    CSealProviderFolder scratch;
    EnvScope home, v2, env;
    apptest::FakeApp app;
    apptest::FakeMainFrame mainFrame;
    QWidget window;
    CQD_OFDProviderInstance* ofd = nullptr;
    CQD_Seal_Instance* module = nullptr;
    std::unique_ptr<CQD_PDF_Document> document;
    std::string original;
};

// The defaults stand for a step that was not reached: a file that does not open leaves all of
// them, and a file without signature fields leaves value and verified untouched.
struct CheckedPdf {
    bool opened = false;
    size_t fields = 0;
    XK::PdfSignatureValue value;
    bool verified = false;
};

// Builds its own application and verifier, so the result depends on the bytes alone and not on the
// state of the rig that sealed them. With several fields the last one listed is judged.
CheckedPdf Check(const std::string& bytes) {
    CheckedPdf out;
    apptest::FakeApp app;
    CSeal_Verify verify(&app, nullptr);
    // The same stream serves the parser and the verifier, since a byte range counts offsets in the
    // raw file and not in parsed objects.
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(bytes.data(), bytes.size());
    std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
    out.opened = document != nullptr;
    if (!document) return out;
    const std::vector<XK::PdfSignatureWidget> widgets = XK::ListPdfSignatureWidgets(*document);
    out.fields = widgets.size();
    if (widgets.empty()) return out;
    out.value = XK::ReadPdfSignatureValue(*document, widgets.back());
    out.verified = verify.VerifyPdfSealBuiltIn(stream.Get(), *document, widgets.back(), false);
    return out;
}

std::vector<std::pair<std::string, std::string>> Sources() {
    std::vector<std::pair<std::string, std::string>> sources = {
        {"written by MuPDF", XK::test::SimplePdf({{595, 842}, {595, 842}})}};
    // The corpus file is optional; without it the tests run on the generated document only.
    if (auto corpus = sealtest::ReadCorpus("pdf/ofdrw/ofdrw-converter/src/test/resources/Test.pdf"))
        sources.emplace_back("Test.pdf", *corpus);
    return sources;
}

TEST(SealPdfDocument, TheFieldHoldsAVerifiableGmSealOverTheWholeFile) {
    for (const auto& [name, bytes] : Sources()) {
        SCOPED_TRACE(name);
        PdfRig rig;
        ModalScript script;
        rig.Open(bytes);
        rig.Sign();
        const QString temp = rig.Sibling();
        // The signed copy is complete before the document's file is touched. ReplaceDocumentFile
        // then puts it in place, and the folder listing below shows that no second file remains.
        ASSERT_EQ(rig.Seal(temp), 0);
        ASSERT_TRUE(ReplaceDocumentFile(rig.document.get(), temp));
        EXPECT_TRUE(script.boxes.empty());
        EXPECT_EQ(FolderNames(rig.Folder()), std::vector<std::string>{"doc.pdf"});
        const std::string signedFile = ReadBytes(rig.File());
        const CheckedPdf checked = Check(signedFile);
        ASSERT_TRUE(checked.opened);
        ASSERT_GE(checked.fields, 1u);
        EXPECT_EQ(checked.value.subFilter, "GM.eSeal");
        // A PDF byte range is two pairs of offset and length. The first starts at 0 and the second
        // ends at the file size, so only the gap between them, the Contents string, is outside the
        // signature.
        const int64_t* range = checked.value.byteRange;
        EXPECT_EQ(range[0], 0);
        EXPECT_EQ(range[2] + range[3], static_cast<int64_t>(signedFile.size()));
        // The gap is a hex string: two digits for each byte of room, plus the two angle brackets.
        // A room of 10 bytes would give 22.
        EXPECT_EQ(range[2] - range[1], 2 * CSeal_Sign::kPdfContentsRoom + 2) << "the Contents room";
        EXPECT_NE(signedFile.find("/GM.PKILite"), std::string::npos);
        EXPECT_TRUE(checked.verified);
        // The document reads the new file.
        EXPECT_GE(rig.document->GetPageCount(), 1);
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(rig.File().string())});
        // waitForFinished also returns false when qpdf cannot be started, so a machine without it
        // skips this check.
        if (qpdf.waitForFinished(60000)) { EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString(); }
        // One byte changed inside the signed range: the check fails.
        std::string flipped = signedFile;
        // Half of the first length is inside the first signed part whatever the file's size: a
        // length of 1000 gives byte 500. The XOR changes one bit, so the byte is sure to differ.
        flipped[static_cast<size_t>(range[1] / 2)] ^= 0x01;
        EXPECT_FALSE(Check(flipped).verified);
    }
}

TEST(SealPdfDocument, FailuresWriteNothingAndKeepTheFile) {
    struct Row {
        const char* name;
        std::string options;
        bool unwritable;
        std::optional<QString> message;  // unset: no box
        // The disk fills up while the signed copy is written.
        bool full = false;
    };
    // An unset message and an empty one differ: std::nullopt expects no box at all, while
    // QString() expects one box with empty text. Rows that leave out the last member get full =
    // false.
    const std::vector<Row> rows = {
        {"a value longer than the room", "signpad=90000", false, std::nullopt},
        {"the output cannot be written", "", true, std::nullopt},
        {"a full disk", "", false, std::nullopt, true},
        {"a cancel at the first call", "Sign=16", false, QStringLiteral("用户进行了取消或其它操作")},
        {"a cancel at the second call", "Sign2=16,nomsg", false, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PdfRig rig;
        ModalScript script;
        rig.Open(XK::test::SimplePdf({{595, 842}}));
        rig.Sign();
        // Set only after Sign(), so the provider and seal are selected without the fault and it
        // meets the sealing calls alone.
        EnvScope faults("KR_TEST_OES", row.options);
        // An output that cannot be made: its folder is not there.
        const QString output = row.unwritable ? QString::fromStdString((rig.Folder() / "gone" / "out.pdf").string())
                                              : rig.Sibling();
        // The limit starts after the document and the sibling file have been made, so it meets
        // only the signed copy. The check that follows is an EXPECT, which does not leave the
        // test, so the limit is lifted again in every row.
        if (row.full) XK::SetFileWriteLimitForTesting(100);
        EXPECT_NE(rig.Seal(output), 0);
        XK::SetFileWriteLimitForTesting(-1);
        // The sibling file belongs to the caller and is removed here before the folder is
        // compared. In the unwritable row there is nothing to remove, and the comparison also
        // shows that "gone" was not created.
        if (!row.unwritable) QFile::remove(output);
        EXPECT_EQ(ReadBytes(rig.File()), rig.original);
        EXPECT_EQ(FolderNames(rig.Folder()), std::vector<std::string>{"doc.pdf"});
        if (!row.message) {
            EXPECT_TRUE(script.boxes.empty());
        } else {
            ASSERT_EQ(script.boxes.size(), 1u);
            EXPECT_EQ(script.boxes[0].text, *row.message);
            EXPECT_FALSE(script.boxes[0].hasParent);
        }
    }
}

TEST(SealPdfDocument, ASignedCopyInMemoryAndTheSealRectangleInPoints) {
    PdfRig rig;
    ModalScript script;
    rig.Open(XK::test::SimplePdf({{595, 842}}));
    rig.Sign();
    XK::CStreamRef slot;
    // With an empty output path and a slot the signed copy goes to memory, and the document's file
    // stays as it was. The angle of 90 also shows that a turned seal verifies.
    ASSERT_EQ(rig.Seal(QString(), &slot, 90), 0);
    ASSERT_TRUE(slot);
    EXPECT_TRUE(Check(XK::test::StreamBytes(slot.Get())).verified);
    EXPECT_EQ(ReadBytes(rig.File()), rig.original);
    // A 40 mm seal is 113 x 113 points around the point.
    const XK::CFX_RectF rect = PdfSealRect(QPointF(300, 400), 40, 40);
    // 40 mm are 113.4 points, taken as 113. Half of that is 56.5, so the left edge is 300 - 56.5 =
    // 243.5 and the top edge 400 - 56.5 = 343.5.
    EXPECT_FLOAT_EQ(rect.width, 113);
    EXPECT_FLOAT_EQ(rect.height, 113);
    EXPECT_FLOAT_EQ(rect.left, 243.5f);
    EXPECT_FLOAT_EQ(rect.top, 343.5f);
}

// Minus the chosen angle: a picture red on the left and blue on the right,
// turned by -90 degrees and squeezed into the unrotated rectangle, is red
// below and blue above.
TEST(SealPdfDocument, APreviewTurnsByMinusTheChosenAngle) {
    QImage picture(100, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) picture.setPixel(x, y, x < 50 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    // Scaling to a known 60 x 40 fixes the sample points. Image rows count downwards, so row 35 is
    // in the lower half and row 5 in the upper, both well away from the colour border near row 20.
    const QImage preview = SealPreviewImage(picture, QSize(60, 40), -90).scaled(60, 40);
    EXPECT_EQ(qRed(preview.pixel(30, 35)), 255);
    EXPECT_EQ(qBlue(preview.pixel(30, 5)), 255);
    const QImage upright = SealPreviewImage(picture, QSize(60, 40), 0);
    EXPECT_EQ(upright.size(), QSize(60, 40));
    EXPECT_EQ(qRed(upright.pixel(5, 20)), 255);
}

// GoogleTest constructs the fixture before it calls SetUp, so OES_HOME is set by then. m_scratch
// must stay declared ahead of m_home, whose initial value comes from ProviderHome().
class PdfSealToolTest : public findtest::FindWindowTest {
protected:
    PdfSealToolTest() : m_home("OES_HOME", ProviderHome()), m_v2("OESV2_HOME", std::nullopt) {}
    std::string ProviderHome() {
        EXPECT_TRUE(m_scratch.Add("p"));
        return m_scratch.Path("p");
    }
    IQD_PDF_Provider* Provider() { return m_app->GetProviderMgr()->GetPDFProvider(); }
    // The cast gives null when the provider has no tool of this name or one of another type, so
    // the test asserts on the result before using it.
    CQD_Seal_PDF_ToolHandler* Tool() {
        return dynamic_cast<CQD_Seal_PDF_ToolHandler*>(Provider()->GetToolHandler(QStringLiteral("PDF Seal Tool")));
    }
    CSeal_Sign* Sign() { return CQD_Seal_Instance::From(m_app.get())->GetSealSign(); }
    IQD_PageView* PageView() {
        IQD_Base_Document* document = m_app->GetActiveDocument();
        return document ? document->GetCurrentPageView() : nullptr;
    }
    void OpenPdf() {
        m_file = WriteFile(QStringLiteral("doc.pdf"), XK::test::SimplePdf({{595, 842}}));
        ASSERT_TRUE(Open(m_file));
        // PageView() may be null until the document has a view, so the wait tests it first and
        // then its display widget.
        ASSERT_TRUE(findtest::WaitFor([this] { return PageView() && PageView()->GetDisplayView(); }));
        QCoreApplication::processEvents();
        Sign()->SetProvider(QStringLiteral("TestSealCo"), QString());
        ASSERT_TRUE(Sign()->SelectSeal(QStringLiteral("测试章一")));
        // The seal is chosen before the tool becomes current, and the angle is then put to 0, so
        // the test starts from a known state.
        Provider()->SetCurrentTool(QStringLiteral("PDF Seal Tool"));
        Sign()->SetRotation(0);
    }
    // Gives the centre of the visible part of the page, as a click must land on the widget. A page
    // 800 high starting at row 10 in a widget 600 high is visible from row 10 to 599, which gives
    // row 304; the centre of the whole page could be out of sight.
    QPoint PageCentre() {
        const XK::CFX_RectF r = PageView()->GetPageRect();
        const QRect page(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                         static_cast<int>(r.height));
        return page.intersected(PageView()->GetDisplayView()->rect()).center();
    }

    CSealProviderFolder m_scratch;
    EnvScope m_home, m_v2;
    QString m_file;
};

TEST_F(PdfSealToolTest, AReleaseSealsTheFileAndARightReleaseCancelsUnhandled) {
    findtest::MessageAnswerer answers;
    OpenPdf();
    CQD_Seal_PDF_ToolHandler* tool = Tool();
    ASSERT_NE(tool, nullptr);
    const std::string original = ReadBytes(m_file.toStdString());
    // A right release: the seal goes, "Hand" is current, not handled.
    const QPoint at = PageCentre();
    // The handler is called directly because its return value is under test, and a simulated mouse
    // event would not show it.
    EXPECT_FALSE(tool->OnRButtonUp(PageView(), at));
    EXPECT_FALSE(Sign()->GetCurrentSeal());
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    EXPECT_EQ(ReadBytes(m_file.toStdString()), original);

    // The right release dropped both the seal and the tool, so both have to be chosen again before
    // the click.
    ASSERT_TRUE(Sign()->SelectSeal(QStringLiteral("测试章一")));
    Provider()->SetCurrentTool(QStringLiteral("PDF Seal Tool"));
    QWidget* widget = PageView()->GetDisplayView();
    // Starting a few pixels away makes the second move a real change of position.
    QTest::mouseMove(widget, at + QPoint(3, 5));
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join("|").toStdString();
    EXPECT_EQ(Provider()->GetCurrentToolName(), QStringLiteral("Hand"));
    const std::string sealed = ReadBytes(m_file.toStdString());
    ASSERT_NE(sealed, original);
    const CheckedPdf checked = Check(sealed);
    // Exactly one field: a click that sealed on the press and again on the release would leave
    // two.
    ASSERT_EQ(checked.fields, 1u);
    EXPECT_TRUE(checked.verified);
    EXPECT_EQ(FolderNames(fs::path(m_file.toStdString()).parent_path()), std::vector<std::string>{"doc.pdf"});
    // The seal is already in the file on disk, so nothing is left to save.
    EXPECT_FALSE(m_app->GetActiveDocument()->IsModified());
}

}  // namespace
