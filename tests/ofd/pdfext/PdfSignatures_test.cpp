// The signature widgets and value dictionaries of PDF documents: which
// widgets count (own FT Sig on a Widget, each dictionary once, every page),
// their identities, and every form of the value entries (ByteRange direct,
// indirect, short, real and non-numeric; Contents direct or indirect; Cert
// as a string, an array of an indirect string, an array of a direct one).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "ofd/pdfext/PdfTestWriter.h"

namespace XK {
namespace {

std::unique_ptr<PdfDocument> OpenBytes(const std::string& bytes) {
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return PdfDocument::Open(stream.Get());
}

// Three pages. Page 1: a signature widget (6) with the value 7, a widget
// whose FT comes only from its parent field (9 under 8), a Text annotation
// saying FT Sig (10). Page 2: a widget (11) with its value written inside
// it, and widget 6 again. Page 3: a widget (13) without V, and a direct
// widget dictionary with V 14.
std::string FieldsPdf() {
    return test::BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [6 0 R 9 0 R 10 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [11 0 R 6 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [13 0 R << /Type /Annot /Subtype /Widget "
        "/FT /Sig /Rect [0 0 1 1] /V 14 0 R >>] >>",
        // 6
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Sig1) /Rect [150 250 50 200] /V 7 0 R >>",
        // 7
        "<< /Type /Sig /Filter /GM.PKILite /SubFilter /GM.eSeal /ByteRange 15 0 R /Contents <3003020101> "
        "/Cert [12 0 R] /Name <FEFF5F204E09> >>",
        // 8
        "<< /FT /Sig /T (Parent) /Kids [9 0 R] >>",
        // 9
        "<< /Type /Annot /Subtype /Widget /Parent 8 0 R /Rect [0 0 10 10] /V 7 0 R >>",
        // 10
        "<< /Type /Annot /Subtype /Text /FT /Sig /Rect [0 0 10 10] /V 7 0 R >>",
        // 11
        "<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [1 2 3 4] /V << /SubFilter (adbe.pkcs7.detached) "
        "/ByteRange 42 /Contents 16 0 R /Cert [(direct)] /Name (Plain) >> >>",
        // 12
        "(CERTBYTES)",
        // 13
        "<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [0 0 1 1] >>",
        // 14
        "<< /SubFilter /adbe.x509.rsa_sha1 /ByteRange [0 12.7 /x] /Contents <AB> /Cert (C2) >>",
        // 15
        "[0 100 -5 2147483647]",
        // 16
        "<0102>",
    });
}

TEST(PdfSignatures, WidgetsOfEveryPageOnce) {
    std::unique_ptr<PdfDocument> document = OpenBytes(FieldsPdf());
    ASSERT_TRUE(document);
    const std::vector<PdfSignatureWidget> widgets = ListPdfSignatureWidgets(*document);
    ASSERT_EQ(widgets.size(), 4u);

    EXPECT_EQ(widgets[0].pageIndex, 0);
    EXPECT_EQ(widgets[0].widget.object.number, 6u);
    EXPECT_EQ(widgets[0].widget.annotIndex, 0);
    EXPECT_EQ(widgets[0].value.number, 7u);
    EXPECT_EQ(widgets[0].value.generation, 0u);
    EXPECT_EQ(widgets[0].name, "张三");
    EXPECT_FLOAT_EQ(widgets[0].rect.left, 50.0f);
    EXPECT_FLOAT_EQ(widgets[0].rect.top, 200.0f);
    EXPECT_FLOAT_EQ(widgets[0].rect.width, 100.0f);
    EXPECT_FLOAT_EQ(widgets[0].rect.height, 50.0f);

    EXPECT_EQ(widgets[1].pageIndex, 1);
    EXPECT_EQ(widgets[1].widget.object.number, 11u);
    EXPECT_FALSE(widgets[1].value.IsIndirect());
    EXPECT_EQ(widgets[1].name, "Plain");

    EXPECT_EQ(widgets[2].pageIndex, 2);
    EXPECT_EQ(widgets[2].widget.object.number, 13u);
    EXPECT_FALSE(widgets[2].value.IsIndirect());

    EXPECT_EQ(widgets[3].pageIndex, 2);
    EXPECT_FALSE(widgets[3].widget.object.IsIndirect());
    EXPECT_EQ(widgets[3].widget.annotIndex, 1);
    EXPECT_EQ(widgets[3].value.number, 14u);

    // The marks of the walk are gone: a second listing finds the same.
    EXPECT_EQ(ListPdfSignatureWidgets(*document).size(), 4u);
}

TEST(PdfSignatures, ValueEntriesInEveryForm) {
    std::unique_ptr<PdfDocument> document = OpenBytes(FieldsPdf());
    ASSERT_TRUE(document);
    const std::vector<PdfSignatureWidget> widgets = ListPdfSignatureWidgets(*document);
    ASSERT_EQ(widgets.size(), 4u);

    // An indirect ByteRange array with a negative entry and the largest
    // number MuPDF reads (it wraps larger ones as it reads them); a direct
    // Contents; Cert through an indirect string in an array.
    const PdfSignatureValue first = ReadPdfSignatureValue(*document, widgets[0]);
    ASSERT_TRUE(first.hasValue);
    EXPECT_EQ(first.subFilter, "GM.eSeal");
    EXPECT_EQ(first.byteRangeForm, PdfByteRangeForm::kArray);
    EXPECT_EQ(first.byteRange[0], 0);
    EXPECT_EQ(first.byteRange[1], 100);
    EXPECT_EQ(first.byteRange[2], -5);
    EXPECT_EQ(first.byteRange[3], 2147483647);
    EXPECT_EQ(first.contents, std::string("\x30\x03\x02\x01\x01", 5));
    EXPECT_TRUE(first.contentsDirect);
    EXPECT_EQ(first.cert, "CERTBYTES");
    EXPECT_EQ(first.name, "张三");

    // A V written in the widget: a string SubFilter, a ByteRange that is no
    // array, an indirect Contents, a direct string in the Cert array.
    const PdfSignatureValue second = ReadPdfSignatureValue(*document, widgets[1]);
    ASSERT_TRUE(second.hasValue);
    EXPECT_EQ(second.subFilter, "adbe.pkcs7.detached");
    EXPECT_EQ(second.byteRangeForm, PdfByteRangeForm::kNotArray);
    EXPECT_EQ(second.contents, std::string("\x01\x02", 2));
    EXPECT_FALSE(second.contentsDirect);
    EXPECT_TRUE(second.cert.empty());
    EXPECT_EQ(second.name, "Plain");

    // No V at all.
    const PdfSignatureValue third = ReadPdfSignatureValue(*document, widgets[2]);
    EXPECT_FALSE(third.hasValue);
    EXPECT_EQ(third.byteRangeForm, PdfByteRangeForm::kAbsent);

    // A direct widget; a short ByteRange with a real and a name; Cert as a
    // plain string; no ByteRange entries beyond the array.
    const PdfSignatureValue fourth = ReadPdfSignatureValue(*document, widgets[3]);
    ASSERT_TRUE(fourth.hasValue);
    EXPECT_EQ(fourth.byteRangeForm, PdfByteRangeForm::kArray);
    EXPECT_EQ(fourth.byteRange[0], 0);
    EXPECT_EQ(fourth.byteRange[1], 12);
    EXPECT_EQ(fourth.byteRange[2], 0);
    EXPECT_EQ(fourth.byteRange[3], 0);
    EXPECT_EQ(fourth.cert, "C2");
    EXPECT_TRUE(fourth.name.empty());

    // A handle that no longer matches the page finds nothing.
    PdfSignatureWidget moved = widgets[0];
    moved.widget.annotIndex = 1;
    EXPECT_FALSE(ReadPdfSignatureValue(*document, moved).hasValue);
    moved.pageIndex = 7;
    EXPECT_FALSE(ReadPdfSignatureValue(*document, moved).hasValue);
}

TEST(PdfSignatures, ADocumentWithoutFieldsAndTheCorpusSignatures) {
    std::unique_ptr<PdfDocument> plain = OpenBytes(test::SimplePdf({{100, 100}}));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(ListPdfSignatureWidgets(*plain).empty());

    // Real signed files: every listed widget has a PKCS#7 value framed by a
    // four-number ByteRange.
    int checked = 0;
    for (const char* name : {"multi.pdf", "aatl-datasheet.pdf"}) {
        const std::filesystem::path path = std::filesystem::path(KR_CORPUS_DIR) / "pdf/pdfsign/testdoc" / name;
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(name);
        CStreamRef stream = CStreamRef::Adopt(OpenFileStream(path.wstring(), kFileReadOnly));
        std::unique_ptr<PdfDocument> document = stream ? PdfDocument::Open(stream.Get()) : nullptr;
        ASSERT_TRUE(document);
        const std::vector<PdfSignatureWidget> widgets = ListPdfSignatureWidgets(*document);
        ASSERT_FALSE(widgets.empty());
        for (const PdfSignatureWidget& widget : widgets) {
            const PdfSignatureValue value = ReadPdfSignatureValue(*document, widget);
            ASSERT_TRUE(value.hasValue);
            EXPECT_EQ(value.subFilter.rfind("adbe.pkcs7", 0), 0u) << value.subFilter;
            EXPECT_EQ(value.byteRangeForm, PdfByteRangeForm::kArray);
            EXPECT_EQ(value.byteRange[0], 0);
            EXPECT_GT(value.byteRange[2], value.byteRange[1]);
            ASSERT_FALSE(value.contents.empty());
            EXPECT_EQ(static_cast<uint8_t>(value.contents[0]), 0x30);
        }
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "corpus not present";
}

}  // namespace
}  // namespace XK
