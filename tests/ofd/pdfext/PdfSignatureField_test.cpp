// GM signature fields written as incremental updates and filled afterwards:
// the objects the update holds (read back with MuPDF), the byte range and
// its digest, the reserved value and its filling, the appearance's matrix
// by rotation, and qpdf's check of every file written.
#include "ofd/pdfext/PdfSignatureField.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "ofd/pdfext/PdfTestWriter.h"
#include "ofd/seal/PdfSignature.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace XK {
namespace {

using PdfExt::CFzContext;
using PdfExt::FzCall;

// One page of 200 x 300 points; extra page entries, catalog entries and
// objects (numbered from 4) as given.
std::string OnePagePdf(const std::string& pageEntries = {}, const std::string& catalogEntries = {},
                       const std::vector<std::string>& more = {}) {
    // An object's number is its place in this list plus one, which is why the catalog can name 2 0
    // R and the page tree 3 0 R. Inserting an entry before the page would shift every reference
    // written in these strings and in the callers' own.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] " + pageEntries + " >>",
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return test::RewritePdf(test::BuildPdfText(objects));
}

// A page whose form has text fields of these names (objects 4, 5, ...).
std::string FieldsPdf(const std::vector<std::string>& names) {
    // The same references go into the page's Annots and the form's Fields, because each dictionary
    // is a field and its widget in one. For {"S1", "S3"} the text is "4 0 R 5 0 R ".
    std::string refs;
    std::vector<std::string> fields;
    for (size_t i = 0; i < names.size(); ++i) {
        // The 4 has to match the three fixed objects that OnePagePdf puts in front of these.
        refs += std::to_string(4 + i) + " 0 R ";
        fields.push_back("<< /FT /Tx /T (" + names[i] + ") /Type /Annot /Subtype /Widget /Rect [0 0 10 10] >>");
    }
    return OnePagePdf("/Annots [" + refs + "]", "/AcroForm << /Fields [" + refs + "] >>", fields);
}

// Gives null when the bitmap cannot be created; handed on to Sign, that equals its default of no
// picture.
std::unique_ptr<CFX_DIBitmap> RedSeal(int w, int h) {
    auto bitmap = CFX_DIBitmap::Create(w, h, DibFormat::kBgra);
    if (bitmap) bitmap->Clear(0xFFE00000u);
    return bitmap;
}

// One signing call and its results. The defaults are values of failure, so a call that sets
// nothing cannot pass for a success. The output stream is kept so that a test can fill the
// reserved value later, while bytes is a copy taken right after signing and does not follow such a
// fill.
struct Signed {
    PdfSignStatus status = PdfSignStatus::kBadArgument;
    CStreamRef output;
    std::string bytes;
    uint8_t digest[32] = {};
    int64_t offset = -1;
    int64_t length = 0;
};

// Signs page 0 with the box at (20, 30), 80 wide and 60 high. The expected Rect, BBox and matrix
// numbers in the tests below come from this box, so changing it means changing them too.
Signed Sign(const std::string& pdf, int64_t reserved = 1024, const CFX_DIBitmap* picture = nullptr, int rotation = 0) {
    Signed out;
    CStreamRef input = CreateMemoryStreamCopy(pdf.data(), pdf.size());
    out.output = CreateNamedMemoryStreamShared(L"signed.pdf");
    out.length = reserved;
    // The length goes in as the room asked for and comes back as the room reserved; the two differ
    // when the request is zero or negative.
    out.status = AddPDFSignature(input.Get(), 0, L"GM.PKILite", L"GM.eSeal", picture, 20, 30, 80, 60,
                                 out.output.Get(), out.digest, out.offset, out.length, rotation);
    ReadWholeStream(out.output.Get(), out.bytes);
    return out;
}

// An SM3 digest has 32 bytes, the size of the buffer AddPDFSignature fills, so the two can be
// compared whole.
std::vector<uint8_t> Sm3(const std::string& data) {
    std::vector<uint8_t> digest(32);
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sm3(), nullptr);
    return digest;
}

// qpdf's findings on the file: empty when it finds nothing wrong, else its
// exit status and what it said.
std::string QpdfCheck(const std::string& bytes) {
    // A fresh GUID in the name keeps tests that run at the same time from overwriting each other's
    // files.
    const auto base = std::filesystem::temp_directory_path() / ("kr-qpdf-" + NewGuidString());
    const std::string path = base.string() + ".pdf", report = base.string() + ".txt";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before qpdf starts. A named stream could still hold bytes in its buffer at that point.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string command = "qpdf --check '" + path + "' > '" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(report);
    std::ostringstream said;
    said << in.rdbuf();
    std::filesystem::remove(path);
    std::filesystem::remove(report);
    // A process ended by a signal has no exit status and counts as -1. Only 0 passes: qpdf also
    // exits non-zero for mere warnings, and the shell does so when it finds no qpdf, so a missing
    // tool fails the test instead of passing it.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code == 0 ? std::string() : "qpdf " + std::to_string(code) + ": " + said.str();
}

// The signed file reopened by MuPDF, for reading its objects.
class Reopened {
public:
    // Opens the copy of the bytes held in the object. The document takes its own reference to the
    // stream, so the local one is dropped whether opening succeeds or throws. On an error the
    // rethrow leaves the lambda, so doc is returned only after a successful open.
    explicit Reopened(const std::string& bytes) : m_bytes(bytes) {
        m_ctx = CFzContext::ForThisThread();
        m_doc = FzCall(m_ctx, [&] {
            fz_stream* stream = fz_open_memory(m_ctx, reinterpret_cast<const unsigned char*>(m_bytes.data()),
                                               m_bytes.size());
            pdf_document* doc = nullptr;
            fz_try(m_ctx) doc = pdf_open_document_with_stream(m_ctx, stream);
            fz_always(m_ctx) fz_drop_stream(m_ctx, stream);
            fz_catch(m_ctx) fz_rethrow(m_ctx);
            return doc;
        });
    }
    // Members are destroyed after this body has run, so the bytes still exist while the document
    // closes. The context was not created here and is not dropped.
    ~Reopened() {
        if (m_doc) pdf_drop_document(m_ctx, m_doc);
    }
    // MuPDF opens a file with broken cross-references by rebuilding them, so a successful open
    // alone would hide wrong offsets in the update. The repair flag brings them to light.
    bool Ok() const { return m_doc != nullptr && !m_doc->repair_attempted; }
    // The object at a path from the trailer ("Root/AcroForm"); null when absent.
    pdf_obj* Get(const char* path) const {
        // The objects returned here and by the getters below are borrowed from the document:
        // callers do not drop them and must not use them after this object is gone.
        return FzCall(m_ctx, [&] { return pdf_dict_getp(m_ctx, pdf_trailer(m_ctx, m_doc), path); });
    }
    pdf_obj* Page() const { return FzCall(m_ctx, [&] { return pdf_lookup_page_obj(m_ctx, m_doc, 0); }); }
    // MuPDF follows a reference to reach the dictionary, and gives null when there is no
    // dictionary or no such key. Chained calls therefore end in null at a missing link. The entry
    // itself comes back unresolved, so Indirect and Number can still see a reference.
    pdf_obj* Key(pdf_obj* dict, const char* key) const {
        return FzCall(m_ctx, [&] { return pdf_dict_gets(m_ctx, dict, key); });
    }
    pdf_obj* Item(pdf_obj* array, int i) const {
        return FzCall(m_ctx, [&] { return pdf_array_get(m_ctx, array, i); });
    }
    int Length(pdf_obj* array) const { return FzCall(m_ctx, [&] { return pdf_array_len(m_ctx, array); }); }
    bool Indirect(pdf_obj* obj) const { return FzCall(m_ctx, [&] { return pdf_is_indirect(m_ctx, obj); }) != 0; }
    // The object number of a reference, and 0 for an object written in place.
    int Number(pdf_obj* obj) const { return FzCall(m_ctx, [&] { return pdf_to_num(m_ctx, obj); }); }
    int Int(pdf_obj* obj) const { return FzCall(m_ctx, [&] { return pdf_to_int(m_ctx, obj); }); }
    float Real(pdf_obj* obj) const { return FzCall(m_ctx, [&] { return pdf_to_real(m_ctx, obj); }); }
    std::string Name(pdf_obj* obj) const {
        const char* name = FzCall(m_ctx, [&] { return pdf_to_name(m_ctx, obj); });
        return name ? name : "";
    }
    // The string decoded to UTF-8, whichever of the PDF text encodings it was stored in.
    std::string Text(pdf_obj* obj) const {
        const char* text = FzCall(m_ctx, [&] { return pdf_to_text_string(m_ctx, obj); });
        return text ? text : "";
    }
    // The new field: the last entry of Fields.
    pdf_obj* Field() const {
        pdf_obj* fields = Get("Root/AcroForm/Fields");
        // Without a Fields array the length is 0 and the index -1, for which MuPDF gives null.
        return Item(fields, Length(fields) - 1);
    }
    std::vector<float> Numbers(pdf_obj* array) const {
        std::vector<float> out;
        for (int i = 0; i < Length(array); ++i) out.push_back(Real(Item(array, i)));
        return out;
    }

private:
    // MuPDF reads from this memory without copying it, so it must stay unchanged as long as the
    // document is open.
    std::string m_bytes;
    fz_context* m_ctx = nullptr;
    pdf_document* m_doc = nullptr;
};

// The ByteRange text: [0 N Q R] and blanks.
struct Range {
    // The signed bytes are the first n and the r bytes from q on; the gap from n to q is the
    // value. textLength counts the array with its brackets and the blanks after it.
    bool found = false;
    int64_t n = 0, q = 0, r = 0;
    size_t textLength = 0;
};

// The first group takes the array and the blanks behind it, to measure the width; the next three
// are the numbers. The leading 0 is part of the pattern, so a range starting elsewhere is not
// found. The first match in the file wins, which suits files with a single signature.
Range ReadRange(const std::string& bytes) {
    Range range;
    std::smatch match;
    static const std::regex pattern(R"(/ByteRange(\[0 (\d+) (\d+) (\d+)\] *))");
    if (!std::regex_search(bytes, match, pattern)) return range;
    range.found = true;
    range.textLength = static_cast<size_t>(match[1].length());
    range.n = std::stoll(match[2]);
    range.q = std::stoll(match[3]);
    range.r = std::stoll(match[4]);
    return range;
}

// A candidate is taken as soon as it occurs anywhere inside an existing name, not only when it
// equals one. "S12" therefore rules out "S1", and "form.S1", "S2x" and "AS3" together leave "S4".
// "Signature1" does not contain "S1", so "S1" stays free.
TEST(PdfSignatureField, ChoosesTheFirstNameNoFieldContains) {
    struct Case {
        std::vector<std::string> names;
        std::string want;
    };
    const Case cases[] = {
        {{}, "S1"},
        {{"S1", "S3"}, "S2"},
        {{"S12"}, "S2"},
        {{"form.S1", "S2x", "AS3"}, "S4"},
        {{"Signature1"}, "S1"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseSignatureFieldName(c.names), c.want);
}

// The rotation is the sum of seal and page angle, brought into 0 to 359: 0 + -90 gives 270, and
// 180 + 270 = 450 gives 90. An angle that is no quarter turn, such as 45, is returned as it is and
// gets the plain identity matrix without a shift.
TEST(PdfSignatureField, RotationAndMatrixTable) {
    struct Case {
        int seal, page, r;
        PdfMatrix6 matrix;
    };
    const Case cases[] = {
        {0, 0, 0, {1, 0, 0, 1, 80, 60}},     {0, -90, 270, {0, -1, 1, 0, 0, 60}},
        {180, 270, 90, {0, 1, -1, 0, 80, 0}}, {90, 90, 180, {-1, 0, 0, -1, 80, 60}},
        {45, 0, 45, {1, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const int r = SignatureAppearanceRotation(c.seal, c.page);
        EXPECT_EQ(r, c.r);
        const PdfMatrix6 m = SignatureAppearanceMatrix(r, 80, 60);
        // As vectors the six numbers are compared at once and printed together on a mismatch.
        // Exact comparison works because they are small whole numbers.
        EXPECT_EQ(std::vector<float>({m.a, m.b, m.c, m.d, m.e, m.f}),
                  std::vector<float>({c.matrix.a, c.matrix.b, c.matrix.c, c.matrix.d, c.matrix.e, c.matrix.f}));
    }
}

TEST(PdfSignatureField, ADocumentWithoutFormGetsOne) {
    const std::string pdf = OnePagePdf();
    ASSERT_FALSE(pdf.empty());
    auto seal = RedSeal(40, 40);
    Signed s = Sign(pdf, 1024, seal.get());
    ASSERT_EQ(s.status, PdfSignStatus::kOk);
    EXPECT_EQ(QpdfCheck(s.bytes), "");
    // The update follows the original bytes untouched.
    ASSERT_GT(s.bytes.size(), pdf.size());
    // The offsets recorded for the old objects, and the digest of an earlier signature, hold only
    // while these bytes stay the same.
    EXPECT_EQ(s.bytes.compare(0, pdf.size(), pdf), 0);

    Reopened doc(s.bytes);
    ASSERT_TRUE(doc.Ok());
    pdf_obj* root = doc.Get("Root");
    EXPECT_TRUE(doc.Indirect(doc.Key(root, "AcroForm")));
    // The sum of two PDF flags: 1 says that signatures exist, 2 that the file may only be changed
    // by appending.
    EXPECT_EQ(doc.Int(doc.Get("Root/AcroForm/SigFlags")), 3);
    EXPECT_EQ(doc.Length(doc.Get("Root/AcroForm/Fields")), 1);
    pdf_obj* field = doc.Field();
    EXPECT_EQ(doc.Text(doc.Key(field, "T")), "S1");
    EXPECT_EQ(doc.Name(doc.Key(field, "FT")), "Sig");
    EXPECT_EQ(doc.Name(doc.Key(field, "Subtype")), "Widget");
    // The annotation flag for printing, so that the seal also appears on paper.
    EXPECT_EQ(doc.Int(doc.Key(field, "F")), 4);
    // Rect holds two corners, not a size: 20 + 80 = 100 and 30 + 60 = 90.
    EXPECT_EQ(doc.Numbers(doc.Key(field, "Rect")), std::vector<float>({20, 30, 100, 90}));
    EXPECT_EQ(doc.Number(doc.Key(field, "P")), doc.Number(doc.Item(doc.Get("Root/Pages/Kids"), 0)));
    pdf_obj* lock = doc.Key(field, "Lock");
    EXPECT_EQ(doc.Name(doc.Key(lock, "Type")), "SigFieldLock");
    EXPECT_EQ(doc.Name(doc.Key(lock, "Action")), "All");
    pdf_obj* value = doc.Key(field, "V");
    EXPECT_EQ(doc.Name(doc.Key(value, "Filter")), "GM.PKILite");
    EXPECT_EQ(doc.Name(doc.Key(value, "SubFilter")), "GM.eSeal");
    pdf_obj* reference = doc.Item(doc.Key(value, "Reference"), 0);
    EXPECT_EQ(doc.Name(doc.Key(reference, "TransformMethod")), "FieldMDP");
    EXPECT_EQ(doc.Int(doc.Key(doc.Key(reference, "TransformParams"), "V")), 1);
    // The appearance: the seal form over an image with a soft mask.
    pdf_obj* normal = doc.Key(doc.Key(field, "AP"), "N");
    // The outer form is measured in the box's 80 x 60 points, while the seal form inside it has
    // the bitmap's 40 x 40. The differing sizes show a mix-up of the two.
    EXPECT_EQ(doc.Numbers(doc.Key(normal, "BBox")), std::vector<float>({0, 0, 80, 60}));
    pdf_obj* form = doc.Key(doc.Key(doc.Key(normal, "Resources"), "XObject"), "e-seal");
    EXPECT_EQ(doc.Name(doc.Key(form, "Name")), "e-seal");
    EXPECT_EQ(doc.Numbers(doc.Key(form, "BBox")), std::vector<float>({0, 0, 40, 40}));
    pdf_obj* resources = doc.Key(form, "Resources");
    // Multiply only darkens, so page text under the seal stays readable.
    EXPECT_EQ(doc.Name(doc.Key(doc.Key(doc.Key(resources, "ExtGState"), "e-seal-gs"), "BM")), "Multiply");
    pdf_obj* image = doc.Key(doc.Key(resources, "XObject"), "e-seal-img");
    EXPECT_EQ(doc.Int(doc.Key(image, "Width")), 40);
    // PDF image samples carry no alpha, so the bitmap's alpha channel needs a mask image of its
    // own.
    EXPECT_NE(doc.Key(image, "SMask"), nullptr);

    // The reader's own signature records see the field and its value.
    CStreamRef stream = CreateMemoryStreamCopy(s.bytes.data(), s.bytes.size());
    auto reader = PdfDocument::Open(stream.Get());
    ASSERT_NE(reader, nullptr);
    const auto widgets = ListPdfSignatureWidgets(*reader);
    ASSERT_EQ(widgets.size(), 1u);
    const PdfSignatureValue record = ReadPdfSignatureValue(*reader, widgets[0]);
    EXPECT_EQ(record.subFilter, "GM.eSeal");
    EXPECT_EQ(record.byteRangeForm, PdfByteRangeForm::kArray);
    // The first span of the range ends exactly where the reserved value starts, which ties the
    // reader's view to the offset returned by signing.
    EXPECT_EQ(record.byteRange[1], s.offset);
}

// The annotation count is that of the fields already there plus the new one, so two fields give 3.
// The last case keeps its Annots array in object 4, and the update must leave it a reference.
TEST(PdfSignatureField, FieldNamesAndPagesOfTheDocument) {
    struct Case {
        const char* what;
        std::string pdf;
        std::string name;
        bool annotsDirect;
        int annots;
    };
    const Case cases[] = {
        {"fields S1 and S3", FieldsPdf({"S1", "S3"}), "S2", true, 3},
        {"only S12", FieldsPdf({"S12"}), "S2", true, 2},
        {"a page without Annots", OnePagePdf(), "S1", true, 1},
        {"an indirect Annots array", OnePagePdf("/Annots 4 0 R", {}, {"[]"}), "S1", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.pdf.empty());
        Signed s = Sign(c.pdf);
        ASSERT_EQ(s.status, PdfSignStatus::kOk);
        EXPECT_EQ(QpdfCheck(s.bytes), "");
        Reopened doc(s.bytes);
        ASSERT_TRUE(doc.Ok());
        EXPECT_EQ(doc.Text(doc.Key(doc.Field(), "T")), c.name);
        pdf_obj* annots = doc.Key(doc.Page(), "Annots");
        EXPECT_EQ(doc.Indirect(annots), !c.annotsDirect);
        // A direct Annots goes out inside its page, which the update writes
        // again; an indirect one is written on its own.
        const int page = doc.Number(doc.Item(doc.Get("Root/Pages/Kids"), 0));
        // The page's number is read from the file instead of taken to be 3, so the check does not
        // depend on how the fixture was numbered.
        const std::string pageObject = std::to_string(page) + " 0 obj";
        // The search starts behind the original bytes, since the page object is also in there and
        // would be found every time.
        EXPECT_EQ(s.bytes.find(pageObject, c.pdf.size()) != std::string::npos, c.annotsDirect);
        ASSERT_EQ(doc.Length(annots), c.annots);
        // The last annotation and the last form field are one object: the new entry is appended to
        // both arrays and serves as field and widget.
        EXPECT_EQ(doc.Number(doc.Item(annots, c.annots - 1)), doc.Number(doc.Field()));
        EXPECT_EQ(doc.Int(doc.Get("Root/AcroForm/SigFlags")), 3);
    }
}

// A request of zero or less falls back to 16384 bytes; the positive sizes here are kept as given.
// The length is counted in bytes of the value, not in characters of the file.
TEST(PdfSignatureField, TheByteRangeFramesTheReservedValue) {
    struct Case {
        int64_t given;
        int64_t reserved;
    };
    for (const Case& c : {Case{0, 16384}, Case{-5, 16384}, Case{1024, 1024}, Case{81920, 81920}}) {
        SCOPED_TRACE(c.given);
        Signed s = Sign(OnePagePdf(), c.given);
        ASSERT_EQ(s.status, PdfSignStatus::kOk);
        EXPECT_EQ(s.length, c.reserved);
        const Range range = ReadRange(s.bytes);
        ASSERT_TRUE(range.found);
        // The width is the same for every case although the numbers differ in digits, because
        // blanks make up the difference.
        EXPECT_EQ(range.textLength, 36u);
        EXPECT_EQ(range.n, s.offset);
        // Each byte takes two hex digits, and the delimiters add two characters: 1024 bytes need
        // 2050.
        EXPECT_EQ(range.q - range.n, 2 * c.reserved + 2);
        // The second span has to reach the very end of the file; a shorter one would leave
        // trailing bytes outside the digest.
        EXPECT_EQ(range.n + (range.q - range.n) + range.r, static_cast<int64_t>(s.bytes.size()));
        // Until it is filled the value is a string of zeros in round brackets. Filling replaces
        // these with the angle brackets of a hex string, in the same number of characters.
        EXPECT_EQ(s.bytes.substr(static_cast<size_t>(range.n), static_cast<size_t>(range.q - range.n)),
                  "(" + std::string(static_cast<size_t>(2 * c.reserved), '0') + ")");
        const std::vector<uint8_t> want =
            Sm3(s.bytes.substr(0, static_cast<size_t>(range.n)) + s.bytes.substr(static_cast<size_t>(range.q)));
        EXPECT_EQ(std::vector<uint8_t>(s.digest, s.digest + 32), want);
        EXPECT_EQ(QpdfCheck(s.bytes), "");
    }
}

TEST(PdfSignatureField, TheValueFillsItsRoomAndNothingElse) {
    // 64 bytes make a room of 2 * 64 + 2 = 130 characters, few enough to compare as text.
    Signed s = Sign(OnePagePdf(), 64);
    ASSERT_EQ(s.status, PdfSignStatus::kOk);
    const Range range = ReadRange(s.bytes);
    const std::vector<uint8_t> value = {0x30, 0x82, 0xAB, 0x0F, 0xFF};
    ASSERT_EQ(WriteSignatureContents(s.output.Get(), value.data(), value.size(), s.offset, s.length),
              PdfSignStatus::kOk);
    std::string filled;
    ReadWholeStream(s.output.Get(), filled);
    ASSERT_EQ(filled.size(), s.bytes.size());
    // The five bytes give 10 digits, and 128 - 10 = 118 zeros fill the rest of the room.
    EXPECT_EQ(filled.substr(static_cast<size_t>(s.offset), 130), "<308" "2AB0FFF" + std::string(118, '0') + ">");
    // The digest was taken before the fill and still matches, because the value and its delimiters
    // lie outside both spans. This is what allows signing first and inserting the result
    // afterwards.
    EXPECT_EQ(Sm3(filled.substr(0, static_cast<size_t>(range.n)) + filled.substr(static_cast<size_t>(range.q))),
              std::vector<uint8_t>(s.digest, s.digest + 32));
    EXPECT_EQ(QpdfCheck(filled), "");
    // The reader sees the value as the Contents bytes (zero padded).
    CStreamRef stream = CreateMemoryStreamCopy(filled.data(), filled.size());
    auto reader = PdfDocument::Open(stream.Get());
    ASSERT_NE(reader, nullptr);
    const PdfSignatureValue record = ReadPdfSignatureValue(*reader, ListPdfSignatureWidgets(*reader).at(0));
    // The padding zeros are read as part of the value: 5 bytes written and 59 zero bytes after
    // them.
    ASSERT_EQ(record.contents.size(), 64u);
    EXPECT_EQ(record.contents.substr(0, 5), std::string(value.begin(), value.end()));
    EXPECT_TRUE(record.contentsDirect);

    // Refused, the output unchanged: a value over the room, a second fill,
    // an offset that is not the room's.
    const std::vector<uint8_t> tooLong(65, 0x11);
    // A second, unfilled file, so that the other refusals cannot come from the room being filled
    // already. The value of 65 bytes is just one too long for it.
    Signed fresh = Sign(OnePagePdf(), 64);
    struct Refusal {
        const char* what;
        IFileStream* output;
        const std::vector<uint8_t>* value;
        int64_t offset;
        PdfSignStatus want;
    };
    // An offset one too high points at the first zero instead of the opening bracket. Ten bytes
    // before the end, the 130 characters of the room no longer fit in the file.
    const Refusal refusals[] = {
        {"k > L", fresh.output.Get(), &tooLong, fresh.offset, PdfSignStatus::kValueTooLong},
        {"filled already", s.output.Get(), &value, s.offset, PdfSignStatus::kNotReserved},
        {"not the room", fresh.output.Get(), &value, fresh.offset + 1, PdfSignStatus::kNotReserved},
        {"past the end", fresh.output.Get(), &value, static_cast<int64_t>(fresh.bytes.size()) - 10,
         PdfSignStatus::kNotReserved},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        std::string before;
        ReadWholeStream(r.output, before);
        EXPECT_EQ(WriteSignatureContents(r.output, r.value->data(), r.value->size(), r.offset, 64), r.want);
        std::string after;
        ReadWholeStream(r.output, after);
        // The stream is compared whole, so a check made only after part of the value was written
        // would show up here.
        EXPECT_EQ(after, before);
    }
}

// The same angles as in the table above, but taken from the page's Rotate entry and read back from
// the written file. A page without Rotate counts as 0. The shifts of 80 and 60 come from the
// signature box, not from the 20 x 10 bitmap.
TEST(PdfSignatureField, TheAppearanceTurnsWithSealAndPage) {
    struct Case {
        const char* pageEntries;
        int seal;
        std::vector<float> matrix;
    };
    const Case cases[] = {
        {"/Rotate -90", 0, {0, -1, 1, 0, 0, 60}},
        {"/Rotate 270", 180, {0, 1, -1, 0, 80, 0}},
        {"", 0, {1, 0, 0, 1, 80, 60}},
    };
    auto seal = RedSeal(20, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageEntries);
        Signed s = Sign(OnePagePdf(c.pageEntries), 256, seal.get(), c.seal);
        ASSERT_EQ(s.status, PdfSignStatus::kOk);
        Reopened doc(s.bytes);
        ASSERT_TRUE(doc.Ok());
        pdf_obj* normal = doc.Key(doc.Key(doc.Field(), "AP"), "N");
        EXPECT_EQ(doc.Numbers(doc.Key(normal, "Matrix")), c.matrix);
    }
}

TEST(PdfSignatureField, WhatCannotBeSignedIsRefused) {
    const std::string encrypted = test::RewritePdf(test::BuildPdfText({
                                                       "<< /Type /Catalog /Pages 2 0 R >>",
                                                       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] >>",
                                                   }),
                                                   test::PdfCipher::kAes128, "");
    struct Case {
        const char* what;
        std::string pdf;
        int page;
    };
    // Pages are counted from 0, so index 1 is the first one past the end of a one-page file.
    const Case cases[] = {
        {"not a PDF", "plain text", 0},
        {"an encrypted PDF", encrypted, 0},
        {"a page that is not there", OnePagePdf(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStreamRef input = CreateMemoryStreamCopy(c.pdf.data(), c.pdf.size());
        CStreamRef output = CreateNamedMemoryStreamShared(L"signed.pdf");
        uint8_t digest[32] = {};
        int64_t offset = -1, length = 1024;
        // The three causes share one status, so a caller cannot tell from it which one applied.
        EXPECT_EQ(AddPDFSignature(input.Get(), c.page, L"GM.PKILite", L"GM.eSeal", nullptr, 0, 0, 10, 10,
                                  output.Get(), digest, offset, length, 0),
                  PdfSignStatus::kFieldFailed);
        // A refusal has to come before the first byte is written: the output stays empty, and the
        // offset keeps the value the caller gave it.
        EXPECT_EQ(output->GetSize(), 0);
        EXPECT_EQ(offset, -1);
    }
}

}  // namespace
}  // namespace XK
