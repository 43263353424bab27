// The built-in check of PDF seal fields and the verify command on PDF
// documents: PDFs written by the test with a seal signature over the SM3 of
// their byte ranges (valid, changed, added to, framed wrongly, a value over
// 64 KB), signed corpus files of another kind, what is stored per field,
// and the command in the reader's real window over every page's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "app/IQD_SealTransition.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/pdf/CQD_PDF_ChildFrame.h"
#include "docview/IQD_PageView.h"
#include "docview/opg/CQD_OPG_ChildFrame.h"
#include "docview/opg/CQD_OPG_DisplayView.h"
#include "docview/opg/CQD_OPG_PageView.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSigns.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/CQD_PDF_PageView.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "ofd/seal/Oes.h"
#include "ofd/seal/PdfSignature.h"
#include "seal/CQD_Seal_Instance.h"
#include "seal/CSeal_Verify.h"
#include "seal/ISealVerifyPresenter.h"
#include "seal/TrustedCertStore.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ReaderWindowFixture.h"
#include "tests/seal/SealTestSupport.h"
#include "tests/seal/SignedPackageFixture.h"
#include "tests/seal/SealDocuments.h"
#include "tests/support/OpgFixture.h"
#include "tests/support/PdfSealFixture.h"

namespace {

namespace fs = std::filesystem;
using XK::test::PdfSealField;
using XK::test::PdfSealSpec;

// A stream over bytes that notes every positioned read asked for outside
// the bytes.
class CWatchedStream : public XK::IFileStream {
public:
    explicit CWatchedStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    bool IsEOF() override { return m_position >= Size(); }
    XK::FileSize GetPosition() override { return m_position; }
    XK::FileSize GetSize() override { return Size(); }
    // The sequential read goes through the positioned one, so it is watched as well. read starts
    // at 0 because the positioned read leaves the count alone when it fails; at the end of the
    // data the result is then 0 and the position stays put.
    size_t ReadBlock(void* buffer, size_t size) override {
        size_t read = 0;
        if (ReadBlock(buffer, m_position, size, &read)) m_position += static_cast<XK::FileSize>(read);
        return read;
    }
    bool ReadBlock(void* buffer, XK::FileSize offset, size_t size, size_t* bytesRead) override {
        // The request is noted as asked for, before it is cut to the data: 10 bytes wanted at 5
        // bytes before the end returns 5 and still sets outside. Refused requests count towards
        // largestRead too.
        if (offset < 0 || offset + static_cast<XK::FileSize>(size) > Size()) outside = true;
        largestRead = std::max(largestRead, size);
        if (!buffer || size == 0 || offset < 0 || offset >= Size()) return false;
        const size_t n = std::min(size, m_bytes.size() - static_cast<size_t>(offset));
        std::copy_n(m_bytes.data() + offset, n, static_cast<char*>(buffer));
        if (bytesRead) *bytesRead = n;
        return true;
    }
    void* GetInnerStream() override { return &m_bytes; }

    bool outside = false;
    size_t largestRead = 0;

private:
    XK::FileSize Size() const { return static_cast<XK::FileSize>(m_bytes.size()); }
    std::string m_bytes;
    XK::FileSize m_position = 0;
};

// Takes the place of the dialogs and the item list: single results and PDF item updates are
// recorded in call order and the other calls do nothing, so a test can count what a check reported
// without a window.
class CRecordingPresenter : public ISealVerifyPresenter {
public:
    bool ShowOneResult(bool verified, bool isSeal, bool isPdf, const QString& message, bool) override {
        shown.push_back({verified, isSeal, isPdf, message});
        return false;
    }
    void ShowInfo(const SealVerifyInfo&, bool) override {}
    void ShowAllResults(bool, const QString&, const std::map<XK::CSign*, const SealVerifyInfo*>&) override {}
    void UpdateOfdItem(XK::CSign*, bool, int) override {}
    void UpdatePdfItem(const XK::PdfObjectId& key, const QString& signer, bool verified) override {
        items.push_back({key, signer, verified});
    }
    struct Shown {
        bool verified, isSeal, isPdf;
        QString message;
    };
    struct Item {
        XK::PdfObjectId key;
        QString signer;
        bool verified;
    };
    std::vector<Shown> shown;
    std::vector<Item> items;
};

using sealtest::PemBase64;
using sealtest::Pki;

// Builds and signs the PDF with the shared test keys. Changes made through the spec go in before
// signing, changes to the returned string come after it; the tests use both to get matching and
// mismatching digests.
std::string SealedPdf(const PdfSealSpec& spec = {}) {
    return XK::test::BuildSealedPdf(spec, Pki().maker, Pki().signer);
}

// The PDF checked by the built-in check: its result, the stored status and
// signer, and the watched stream.
struct Checked {
    bool verified = false;
    // -2 tells an early return of CheckBuiltIn from -1, the answer of GetStatus when nothing is
    // stored.
    int status = -2;
    // Stays "unset" when no result is stored, which differs from the empty name of a stored result
    // without one.
    QString signer = QStringLiteral("unset");
    bool outside = false;
    size_t largestRead = 0;
    std::vector<CRecordingPresenter::Shown> shown;
    size_t items = 0;
    bool changed = false;
};

// Runs one check on a fresh app, verifier and presenter, so results of an earlier call cannot show
// through. The document is parsed from the same watched stream that the check reads. Failures use
// EXPECT and return a partly filled Checked, because ASSERT macros need a function returning void.
Checked CheckBuiltIn(const std::string& pdf, bool show = false, size_t field = 0) {
    Checked out;
    apptest::FakeApp app;
    CSeal_Verify verify(&app, nullptr);
    CRecordingPresenter presenter;
    verify.SetVerifyPresenter(&presenter);
    XK::CStreamRef stream = XK::CStreamRef::Adopt(new CWatchedStream(pdf));
    std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
    EXPECT_TRUE(document);
    if (!document) return out;
    const std::vector<XK::PdfSignatureWidget> widgets = XK::ListPdfSignatureWidgets(*document);
    EXPECT_GT(widgets.size(), field);
    if (widgets.size() <= field) return out;
    auto* watched = static_cast<CWatchedStream*>(stream.Get());
    // Only the check's own reads are watched.
    watched->outside = false;
    watched->largestRead = 0;
    out.verified = verify.VerifyPdfSealBuiltIn(stream.Get(), *document, widgets[field], show);
    out.outside = watched->outside;
    out.largestRead = watched->largestRead;
    const XK::PdfObjectId key = CSeal_Verify::PdfSignatureKey(widgets[field]);
    out.status = verify.GetStatus(key);
    if (out.status != -1) out.signer = verify.GetSignerName(key);
    out.changed = verify.IsChangedAfterSigning(key);
    out.shown = presenter.shown;
    out.items = presenter.items.size();
    return out;
}

// The issuer sets are shared by the tests of the process, so a root installed by one test is
// removed here before the next test expects an unknown signer.
class PdfSealBuiltIn : public ::testing::Test {
protected:
    void TearDown() override { XK::ResetIssuerSetsForTesting(); }
};

// The same bytes are checked twice and the root list alone changes in between, which moves the
// status from kSealSignerUnknown to kSealVerified. The return value is true in both cases, so a
// caller that needs an established signer must look at the status.
TEST_F(PdfSealBuiltIn, AValidFieldWithAndWithoutAnEstablishedSigner) {
    const std::string pdf = SealedPdf();
    // The signer chains to no built-in root: valid, signer not established.
    Checked unknown = CheckBuiltIn(pdf, true);
    EXPECT_TRUE(unknown.verified);
    EXPECT_EQ(unknown.status, kSealSignerUnknown);
    EXPECT_EQ(unknown.signer, "");
    EXPECT_FALSE(unknown.outside);
    EXPECT_EQ(unknown.items, 1u);
    ASSERT_EQ(unknown.shown.size(), 1u);
    EXPECT_TRUE(unknown.shown[0].verified && unknown.shown[0].isSeal && unknown.shown[0].isPdf);
    EXPECT_TRUE(unknown.shown[0].message.startsWith("签章有效。")) << unknown.shown[0].message.toStdString();
    EXPECT_TRUE(unknown.shown[0].message.contains("签章者证书未能验证到受信任的根证书。"));

    XK::SetIssuerSetsForTesting(4, {PemBase64(Pki().root.certificate.get())});
    Checked trusted = CheckBuiltIn(pdf);
    EXPECT_TRUE(trusted.verified);
    EXPECT_EQ(trusted.status, kSealVerified);
    EXPECT_EQ(trusted.signer, "");
    // No dialog without the show flag.
    EXPECT_TRUE(trusted.shown.empty());
}

TEST_F(PdfSealBuiltIn, ChangedOrWronglyFramedFieldsFailWithoutReadingOutsideTheFile) {
    struct Case {
        const char* name;
        // range edits the four byte range numbers (offset 1, length 1, offset 2, length 2) while
        // the PDF is built; edit changes the finished bytes. Each row uses one of the two and
        // leaves the other empty.
        std::function<void(int64_t[4])> range;
        std::function<void(std::string&)> edit;
    };
    // In a sound field the first range starts at 0 and the gap from l1 to o2 is exactly the
    // Contents string with its angle brackets, so it is at least 2 long. l1 - 3 leaves three bytes
    // outside the string unsigned. 5000000000 does not fit 32 bits: cut down it would be
    // 705032704, so the bounds have to be tested in 64 bits.
    const Case cases[] = {
        {"a byte changed in the first range", {}, [](std::string& pdf) { pdf[11] ^= 0x01; }},
        {"a byte changed in the second range", {}, [](std::string& pdf) { pdf.back() = ' '; }},
        {"a negative offset", [](int64_t r[4]) { r[2] = -5; }, {}},
        {"a negative length", [](int64_t r[4]) { r[3] = -1; }, {}},
        {"a range past the end", [](int64_t r[4]) { r[3] += 4096; }, {}},
        {"a range past 4 GB", [](int64_t r[4]) { r[3] = 5000000000; }, {}},
        {"a first range not from the start", [](int64_t r[4]) { r[0] = 1; }, {}},
        {"o2 < l1 + 2", [](int64_t r[4]) { r[2] = r[1] + 1; }, {}},
        {"o2 - l1 = 4", [](int64_t r[4]) { r[2] = r[1] + 4; }, {}},
        {"a gap that is not the Contents string", [](int64_t r[4]) { r[1] -= 3; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfSealSpec spec;
        spec.fields[0].editRange = c.range;
        std::string pdf = SealedPdf(spec);
        // Calling an empty std::function throws, so the rows without an edit must skip the call.
        if (c.edit) c.edit(pdf);
        const Checked checked = CheckBuiltIn(pdf, true);
        EXPECT_FALSE(checked.verified);
        // A wrong frame is a stored failure, unlike the fields further down that have no byte
        // range array and store nothing.
        EXPECT_EQ(checked.status, kSealFailed);
        EXPECT_EQ(checked.signer, "");
        EXPECT_FALSE(checked.outside);
        // No success to show.
        EXPECT_TRUE(checked.shown.empty());
    }
}

// An update added after sealing lies outside both ranges: the seal is valid
// over what it signs, and the result says that the file changed since.
TEST_F(PdfSealBuiltIn, BytesAppendedAfterSigningAreReportedAsAChange) {
    const std::string pdf = SealedPdf();
    const Checked whole = CheckBuiltIn(pdf, true);
    EXPECT_TRUE(whole.verified);
    EXPECT_FALSE(whole.changed);
    // Bytes appended to the file, and a seal whose second range was signed
    // ending 7 bytes before the file does.
    PdfSealSpec shortRange;
    // The digest is made over the shortened range, so it still matches. The last 7 bytes are then
    // unsigned just like appended ones, and both files have to give the same result.
    shortRange.fields[0].editRange = [](int64_t r[4]) { r[3] -= 7; };
    for (const std::string& changed : {pdf + "% added later\n", SealedPdf(shortRange)}) {
        const Checked added = CheckBuiltIn(changed, true);
        EXPECT_TRUE(added.verified);
        EXPECT_TRUE(added.changed);
        // The later change is kept beside the status, not in it: the status is the one an
        // unchanged file with this signer gets.
        EXPECT_EQ(added.status, kSealSignerUnknown);
        EXPECT_FALSE(added.outside);
        ASSERT_EQ(added.shown.size(), 1u);
        const QString& message = added.shown[0].message;
        EXPECT_TRUE(message.startsWith("签章有效。\n\n-本签章保护的文档内容未被修改，但签章应用后，文档被修改。"))
            << message.toStdString();
        EXPECT_FALSE(message.contains("文档未被修改。")) << message.toStdString();
    }
}

TEST_F(PdfSealBuiltIn, FieldsWithoutAValueOrAByteRangeArrayStoreNothing) {
    // The three values are a reference to object 99, which the file does not have, a ByteRange
    // that is a number, and a dictionary without a ByteRange.
    for (const std::string& value : {std::string("/V 99 0 R"), std::string("/V << /ByteRange 5 >>"),
                                     std::string("/V << /Contents <00> >>")}) {
        SCOPED_TRACE(value);
        std::string pdf = SealedPdf();
        // The widget's V replaced by one of the same length.
        const size_t at = pdf.find("/V ", pdf.find("/Subtype /Widget"));
        const size_t end = pdf.find(" >>", at);
        std::string replacement = value;
        // A shorter value is padded with spaces, so the bytes behind it do not move; std::max
        // keeps a longer one from being cut.
        replacement.resize(std::max(replacement.size(), end - at), ' ');
        pdf.replace(at, end - at, replacement);
        const Checked checked = CheckBuiltIn(pdf);
        EXPECT_FALSE(checked.verified);
        EXPECT_EQ(checked.status, -1);
        EXPECT_EQ(checked.items, 0u);
    }
}

// A seal picture of 70 KB makes a value whose length takes three octets
// (0x83).
TEST_F(PdfSealBuiltIn, AValueOver64KilobytesVerifies) {
    PdfSealSpec spec;
    // 70 * 1024 is 71680, above the 65535 that two length octets can hold. The reserved room grows
    // with it to 73728, since the picture is part of the value written there.
    spec.fields[0].seal.picture.assign(70 * 1024, 0x5A);
    spec.fields[0].room = 72 * 1024;
    const std::string pdf = SealedPdf(spec);
    // 11 is the length of "/Contents <", so the offset is that of the first hex digit. The value
    // is written as hex: 30 is the SEQUENCE tag and 83 announces three length octets.
    const size_t contents = pdf.find("/Contents <") + 11;
    ASSERT_EQ(pdf.substr(contents, 4), "3083");
    const Checked checked = CheckBuiltIn(pdf);
    EXPECT_TRUE(checked.verified);
    EXPECT_EQ(checked.status, kSealSignerUnknown);
    // The ranges are read in blocks, not whole.
    EXPECT_LE(checked.largestRead, CSeal_Verify::kPdfReadBlock + 1);
}

TEST_F(PdfSealBuiltIn, ReadsALargeFileInBlocks) {
    PdfSealSpec spec;
    // The filler alone is three blocks long. Even if it were split over the two ranges, one of
    // them would hold at least 1.5 blocks, so a check that read a range whole would exceed the
    // limit.
    spec.filler = 3 * CSeal_Verify::kPdfReadBlock;
    const Checked checked = CheckBuiltIn(SealedPdf(spec));
    EXPECT_TRUE(checked.verified);
    EXPECT_LE(checked.largestRead, CSeal_Verify::kPdfReadBlock + 1);
}

// PKCS#7 signatures of the corpus are no seals: the built-in check refuses
// them and reads nothing beyond the file.
TEST_F(PdfSealBuiltIn, CorpusPkcs7SignaturesAreNotVerified) {
    // Counts the files that could be opened. One missing file is passed over; with none, the test
    // reports a skip and not a pass.
    int checked = 0;
    for (const char* name : {"multi.pdf", "aatl-datasheet.pdf"}) {
        const fs::path path = fs::path(KR_CORPUS_DIR) / "pdf/pdfsign/testdoc" / name;
        QFile file(QString::fromStdString(path.string()));
        if (!file.open(QIODevice::ReadOnly)) continue;
        SCOPED_TRACE(name);
        const QByteArray bytes = file.readAll();
        const std::string pdf(bytes.constData(), static_cast<size_t>(bytes.size()));
        XK::CStreamRef stream = XK::CStreamRef::Adopt(new CWatchedStream(pdf));
        std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
        ASSERT_TRUE(document);
        const std::vector<XK::PdfSignatureWidget> widgets = XK::ListPdfSignatureWidgets(*document);
        ASSERT_FALSE(widgets.empty());
        for (size_t i = 0; i < widgets.size(); ++i) {
            const Checked result = CheckBuiltIn(pdf, true, i);
            EXPECT_FALSE(result.verified) << "field " << i;
            EXPECT_EQ(result.status, kSealFailed);
            EXPECT_FALSE(result.outside);
        }
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

// A GM field as the seal path writes one: the field added with its room,
// the digest signed as a seal signature, the value filled in.
std::string FieldWrittenAndFilled(const std::string& pdf) {
    XK::CStreamRef input = XK::CreateMemoryStreamCopy(pdf.data(), pdf.size());
    XK::CStreamRef output = XK::CreateNamedMemoryStreamShared(L"sealed.pdf");
    // Signing takes two passes. AddPDFSignature writes the field with a reserved place for the
    // value and returns the digest of the bytes around it, with the place's offset and length;
    // length goes in as the number of bytes to reserve. The value can be built only once that
    // digest is known.
    uint8_t digest[32] = {};
    int64_t offset = -1, length = XK::kDefaultReservedBytes;
    EXPECT_EQ(XK::AddPDFSignature(input.Get(), 0, L"GM.PKILite", L"GM.eSeal", nullptr, 20, 20, 80, 80,
                                  output.Get(), digest, offset, length, 0),
              XK::PdfSignStatus::kOk);
    const XK::test::Bytes value =
        XK::test::BuildSignedValue(XK::test::SealSpec{}, Pki().maker, Pki().signer, XK::test::Bytes(digest, digest + 32));
    // Filling in the value does not disturb the digest, because the reserved place lies in the gap
    // between the two ranges.
    EXPECT_EQ(XK::WriteSignatureContents(output.Get(), value.data(), value.size(), offset, length),
              XK::PdfSignStatus::kOk);
    std::string out;
    XK::ReadWholeStream(output.Get(), out);
    return out;
}

TEST_F(PdfSealBuiltIn, AFieldTheWriterAddedAndFilledVerifies) {
    const std::string pdf = XK::test::RewritePdf(XK::test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /PieceInfo << /Kelvane (Kelvane) >> >>",
    }));
    ASSERT_FALSE(pdf.empty());
    const std::string sealed = FieldWrittenAndFilled(pdf);
    Checked checked = CheckBuiltIn(sealed);
    EXPECT_TRUE(checked.verified);
    EXPECT_EQ(checked.status, kSealSignerUnknown);
    // One byte of the signed bytes changed.
    std::string changed = sealed;
    // Replacing one letter by another keeps the length, so offsets stay right and the document
    // still opens; the digest is what fails.
    const size_t text = changed.find("Kelvane");
    ASSERT_NE(text, std::string::npos);
    changed[text] = 'k';
    EXPECT_FALSE(CheckBuiltIn(changed).verified);
}

// The full check with the seal module's certificate holder: a signer the
// user lists, or whose CA the user lists, is established; any other valid
// signer is "valid, signer unknown" (status 4), never plain success.
TEST_F(PdfSealBuiltIn, TheFullCheckTrustsTheUsersCertificates) {
    const std::string pdf = SealedPdf();
    std::string changed = pdf;
    // Offset 7 is the minor digit of the version in "%PDF-1.x". Flipping its lowest bit gives the
    // neighbouring digit, for example 7 to 6, so the file still opens, while the byte lies in the
    // first range, which starts at 0.
    changed[changed.find("%PDF-") + 7] ^= 1;
    const XK::test::SealKey unrelated = XK::test::MakeSm2Key("Unrelated", nullptr, 61);
    struct Case {
        const char* what;
        std::string pdf;
        std::vector<const XK::test::Bytes*> listed;
        bool verified;
        int status;
        bool established;
    };
    const Case cases[] = {
        {"the signer listed", pdf, {&Pki().signer.der}, true, kSealVerified, true},
        {"its CA listed", pdf, {&Pki().root.der}, true, kSealVerified, true},
        {"an unrelated certificate listed", pdf, {&unrelated.der}, true, kSealSignerUnknown, false},
        {"nothing listed", pdf, {}, true, kSealSignerUnknown, false},
        // The signer is known, what it signed is not what is there.
        {"a changed file", changed, {&Pki().signer.der}, false, kSealFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        apptest::FakeApp app;
        auto* module = new CQD_Seal_Instance(&app);
        app.RegisterInstance(module);
        // A new store file in a temporary folder per case keeps listed certificates from carrying
        // over to the next case and leaves the user's own store alone.
        module->SetCertificateHolder(std::make_unique<TrustedCertStore>(dir.filePath("store.dat")));
        for (const XK::test::Bytes* der : c.listed) module->GetCertificateHolder()->Add(der->data(), der->size());
        CSeal_Verify* verify = module->GetSealVerify();
        CRecordingPresenter presenter;
        verify->SetVerifyPresenter(&presenter);
        XK::CStreamRef stream = XK::CreateMemoryStreamCopy(c.pdf.data(), c.pdf.size());
        std::unique_ptr<XK::PdfDocument> document = XK::PdfDocument::Open(stream.Get());
        ASSERT_TRUE(document);
        const std::vector<XK::PdfSignatureWidget> widgets = XK::ListPdfSignatureWidgets(*document);
        ASSERT_EQ(widgets.size(), 1u);
        EXPECT_EQ(verify->VerifyPdfSignatureFull(stream.Get(), *document, widgets[0], true), c.verified);
        const XK::PdfObjectId key = CSeal_Verify::PdfSignatureKey(widgets[0]);
        // The results are kept under the object number of the signature value, not of the widget.
        EXPECT_EQ(key.number, widgets[0].value.number);
        bool found = false;
        EXPECT_EQ(verify->GetStatus(key, &found), c.status);
        EXPECT_TRUE(found);
        // The name is stored in all five cases, those with a changed file or an unknown signer
        // included.
        EXPECT_EQ(verify->GetSignerName(key), QStringLiteral("Kelvane test signer"));
        ASSERT_EQ(presenter.items.size(), 1u);
        EXPECT_EQ(presenter.items[0].verified, c.verified);
        ASSERT_EQ(presenter.shown.size(), 1u);
        const QString established = QStringLiteral("-签名者的身份有效。");
        EXPECT_EQ(presenter.shown[0].message.contains(established), c.established)
            << presenter.shown[0].message.toStdString();
        // The presenter is destroyed at the end of this pass before the app and its module, so the
        // pointer is taken back first.
        verify->SetVerifyPresenter(nullptr);
        verify->ClearResults();
        EXPECT_EQ(verify->GetStatus(key), -1);
    }
}

// ---- the verify command in the reader's window --------------------------------

class PdfVerifyWindowTest : public apptest::ReaderWindowTest {
protected:
    // The folder is checked before the window is made, and TearDown takes the window down before
    // the issuer sets are reset, so no open window sees them change.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ReaderWindowTest::SetUp();
    }
    void TearDown() override {
        ReaderWindowTest::TearDown();
        XK::ResetIssuerSetsForTesting();
    }
    QString Write(const QString& name, const std::string& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    CQD_PDF_DisplayView* Open(const QString& path) {
        m_settings->SetValue("PageLayout", 1, "prefersetting");
        EXPECT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
        auto* frame = dynamic_cast<CQD_PDF_ChildFrame*>(m_window->GetActiveChildFrame());
        CQD_PDF_DisplayView* view = frame ? frame->GetPDFDisplayView() : nullptr;
        // repaint() paints at once and not on a later turn of the event loop, so the pages in view
        // have been drawn when a test asks for the command's state.
        if (view) view->repaint();
        return view;
    }
    bool VerifyEnabled() { return DispatchUiIsEnabled(m_app.get(), "OFD_Seal", kCmdSealVerifyAll); }
    // The command's one message box.
    QString RunVerify() {
        // The script has to exist before the trigger: a modal box runs its own event loop, and the
        // trigger does not come back until the box is closed.
        sealtest::ModalScript script;
        EXPECT_TRUE(DispatchUiTrigger(m_app.get(), "OFD_Seal", kCmdSealVerifyAll));
        EXPECT_EQ(script.boxes.size(), 1u);
        return script.boxes.empty() ? QString() : script.boxes.back().text;
    }

    // As a member, the folder outlives TearDown, so the files are still there while the window
    // closes its documents.
    QTemporaryDir m_dir;
};

// A seal on the last of six pages, far out of view.
PdfSealSpec SealOnTheLastPage() {
    PdfSealSpec spec;
    spec.pages = 6;
    spec.fields[0].page = 5;
    return spec;
}

TEST_F(PdfVerifyWindowTest, TheCommandChecksFieldsOfPagesOutOfView) {
    CQD_PDF_DisplayView* view = Open(Write("far.pdf", SealedPdf(SealOnTheLastPage())));
    ASSERT_TRUE(view);
    // Checks the premise: with the last page in view, the test would prove nothing about pages out
    // of view. A page view that does not exist counts as out of view too.
    ASSERT_FALSE(view->GetPageViewAt(5) && view->GetPageViewAt(5)->IsVisible());
    // No field on a page in view: the command is not offered.
    EXPECT_FALSE(VerifyEnabled());
    // Valid, its signer trusted nowhere: no plain success.
    EXPECT_EQ(RunVerify(), "警告：签名数据有效，但签名者及印章制作者的身份未知");
    CSeal_Verify* verify = CQD_Seal_Instance::From(m_app.get())->GetSealVerify();
    // In these files the value of the first field is object 3 + pages + 1, here 10. Results are
    // looked up under that number.
    const XK::PdfObjectId value{3 + 6 + 1, 0};
    EXPECT_EQ(verify->GetStatus(value), kSealSignerUnknown);
    // Without the drop, the next file's value, which is also object 10, would find the result of
    // this one.
    m_window->CloseAllChildFrames();
    // Closing the document drops the results.
    EXPECT_EQ(verify->GetStatus(value), -1);

    // The same seal with a byte of the file changed.
    std::string changed = SealedPdf(SealOnTheLastPage());
    changed[11] ^= 0x01;
    ASSERT_TRUE(Open(Write("changed.pdf", changed)));
    EXPECT_EQ(RunVerify(), "验证失败，文档被修改。");
    EXPECT_EQ(verify->GetStatus(value), kSealFailed);
}

// Bytes added after the seal: the command's summary says the file changed.
TEST_F(PdfVerifyWindowTest, BytesAddedAfterSigningMakeNoPlainSuccess) {
    ASSERT_TRUE(Open(Write("added.pdf", SealedPdf() + "% added later\n")));
    EXPECT_EQ(RunVerify(), "验证成功，签名应用后文档被修改。");
    CSeal_Verify* verify = CQD_Seal_Instance::From(m_app.get())->GetSealVerify();
    EXPECT_TRUE(verify->IsChangedAfterSigning(XK::PdfObjectId{3 + 1 + 1, 0}));
}

TEST_F(PdfVerifyWindowTest, EnabledWithAFieldInViewAndTheFirstFailureEndsTheWalk) {
    // Two seals: the second one's value lies in the first one's ranges, so
    // the first fails; the second is not looked at.
    PdfSealSpec spec;
    spec.pages = 2;
    spec.fields.push_back(PdfSealField{});
    spec.fields[1].page = 1;
    ASSERT_TRUE(Open(Write("two.pdf", SealedPdf(spec))));
    EXPECT_TRUE(VerifyEnabled());
    EXPECT_EQ(RunVerify(), "验证失败，文档被修改。");
    CSeal_Verify* verify = CQD_Seal_Instance::From(m_app.get())->GetSealVerify();
    EXPECT_EQ(verify->GetStatus(XK::PdfObjectId{3 + 2 + 1, 0}), kSealFailed);
    // Each field takes two objects here, so with two pages the values are objects 6 and 8. -1 for
    // the second shows that the walk stopped; a stored status there would mean that it went on.
    EXPECT_EQ(verify->GetStatus(XK::PdfObjectId{3 + 2 + 3, 0}), -1);
}

// The signature menu over a PDF field: no choice answers false and checks
// nothing; any choice answers true, and "verifyseal" checks the field.
TEST_F(PdfVerifyWindowTest, TheSignatureMenuOverAField) {
    CQD_PDF_DisplayView* view = Open(Write("menu.pdf", SealedPdf()));
    ASSERT_TRUE(view);
    QString choice;
    // choice is captured by reference, so the same chooser serves both parts of the test once a
    // new name is assigned. Returning null stands for closing the menu without a choice.
    static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([&choice](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->objectName() == choice) return action;
        return nullptr;
    });
    CQD_PDF_PageView* page = view->GetPageView(0);
    ASSERT_NE(page, nullptr);
    CQD_PDF_AnnotList* list = page->GetAnnotList();
    ASSERT_NE(list, nullptr);
    const std::vector<XK::PdfAnnotInfo>& annots = list->GetAnnots();
    const auto field = std::find_if(annots.begin(), annots.end(), [](const XK::PdfAnnotInfo& a) {
        return a.fieldType == "Sig" && a.hasValue;
    });
    ASSERT_NE(field, annots.end());
    IQD_SealTransition* seal = m_app->GetSealTransition();
    CSeal_Verify* verify = CQD_Seal_Instance::From(m_app.get())->GetSealVerify();
    const XK::PdfObjectId value{3 + 1 + 1, 0};
    // A copy, since the annotation list belongs to a page that is closed below while hit is used
    // once more for the changed file. This works because both files have the same layout and so
    // the same object numbers.
    XK::PdfAnnotInfo hit = *field;
    sealtest::ModalScript script;
    EXPECT_FALSE(seal->ShowSignatureContextMenu(page, QPoint(5, 5), &hit));
    EXPECT_EQ(verify->GetStatus(value), -1);
    choice = QStringLiteral("verifyseal");
    EXPECT_TRUE(seal->ShowSignatureContextMenu(page, QPoint(5, 5), &hit));
    EXPECT_EQ(verify->GetStatus(value), kSealSignerUnknown);
    // A changed field: still true, the check fails.
    m_window->CloseAllChildFrames();
    std::string changed = SealedPdf();
    changed[11] ^= 0x01;
    view = Open(Write("menu-changed.pdf", changed));
    ASSERT_TRUE(view);
    EXPECT_TRUE(seal->ShowSignatureContextMenu(view->GetPageView(0), QPoint(5, 5), &hit));
    // The earlier result was dropped when its document closed, so this failure comes from the
    // second check.
    EXPECT_EQ(verify->GetStatus(value), kSealFailed);
}

// The signature menu on the pages of an OPG package: an OFD member's seal
// is checked as an OFD signature, a PDF member's field by the embedded
// check over that member's own file.
TEST_F(PdfVerifyWindowTest, TheSignatureMenuOnOpgPagesChecksEachMemberItsWay) {
    const std::optional<std::string> signedOfd =
        sealtest::ReadCorpus("ofd/ofdrw/ofdrw-converter/src/test/resources/V4RideRight.ofd");
    if (!signedOfd) GTEST_SKIP() << "no corpus";
    const QString path =
        Write("seal.opg", XK::test::MakeOpg({{"s.ofd", *signedOfd}, {"p.pdf", SealedPdf()}}));
    ASSERT_TRUE(m_window->OpenDocument(path)) << m_messages.join('\n').toStdString();
    auto* frame = dynamic_cast<CQD_OPG_ChildFrame*>(m_window->GetActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    if (frame->IsListMode()) frame->SwitchMode();
    QApplication::processEvents();
    CQD_OPG_DisplayView* view = frame->GetOPGDisplayView();
    ASSERT_NE(view, nullptr);
    static_cast<CQD_UIMgr*>(m_app->GetUIMgr())->SetMenuChooser([](QMenu* menu, const QPoint&) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("verifyseal")) return action;
        return nullptr;
    });
    IQD_SealTransition* seal = m_app->GetSealTransition();
    CSeal_Verify* verify = CQD_Seal_Instance::From(m_app.get())->GetSealVerify();
    sealtest::ModalScript script;

    CQD_OPG_PageView* ofdPage = view->GetPageView(0);
    ASSERT_TRUE(ofdPage && ofdPage->IsOfdPage());
    // The cast holds for an OFD page, hence the assertion before it.
    XK::CSigns* signs = static_cast<XK::CDocument*>(ofdPage->GetSdkDocument())->GetSignatures();
    ASSERT_TRUE(signs && signs->GetSignCount() > 0);
    XK::CSign* sign = signs->GetSign(0);
    EXPECT_EQ(verify->GetStatus(sign), -1);
    EXPECT_TRUE(seal->ShowSignatureContextMenu(ofdPage, QPoint(5, 5), sign));
    // Any stored result will do: the test asks whether the OFD check ran for this signature, not
    // whether the corpus file's seal is valid.
    EXPECT_NE(verify->GetStatus(sign), -1);

    CQD_OPG_PageView* pdfPage = nullptr;
    // The number of pages in the OFD member is not assumed: the walk takes the first page that is
    // not OFD and ends when no page view comes back.
    for (int i = 0; !pdfPage && view->GetPageView(i); ++i)
        if (!view->GetPageView(i)->IsOfdPage()) pdfPage = view->GetPageView(i);
    ASSERT_NE(pdfPage, nullptr);
    pdfPage->GetPage();
    const std::vector<XK::PdfAnnotInfo>* annots = pdfPage->GetPdfAnnots();
    ASSERT_NE(annots, nullptr);
    const auto field = std::find_if(annots->begin(), annots->end(),
                                    [](const XK::PdfAnnotInfo& a) { return a.fieldType == "Sig" && a.hasValue; });
    ASSERT_NE(field, annots->end());
    XK::PdfAnnotInfo hit = *field;
    // The object number counts within the PDF member's own file, so it is 3 + 1 + 1 = 5 as in a
    // file opened alone.
    const XK::PdfObjectId value{3 + 1 + 1, 0};
    EXPECT_EQ(verify->GetStatus(value), -1);
    EXPECT_TRUE(seal->ShowSignatureContextMenu(pdfPage, QPoint(5, 5), &hit));
    EXPECT_EQ(verify->GetStatus(value), kSealSignerUnknown);
}

}  // namespace
