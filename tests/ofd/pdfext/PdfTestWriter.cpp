/*
 * Builds small PDF files in memory for tests. Object texts are numbered by their place in a vector
 * and joined with a cross-reference table; MuPDF then parses that text and writes it out again.
 * The two ready-made fixtures take this whole path without encryption, while a caller that wants a
 * cipher passes PDF text to the rewriting step itself.
 */
#include "PdfTestWriter.h"

#include <cstring>

#include "ofd/pdfext/CFzContext.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace XK::test {

using PdfExt::CFzContext;
using PdfExt::FzCall;

// /Length counts the data alone, not the line break before endstream: five bytes of data give
// /Length 5.
std::string PdfStreamObject(const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string BuildPdfText(const std::vector<std::string>& objects) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number; after the
        // 15-byte header the first offset is 15.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        // An entry must be exactly 20 bytes, hence the zero padding and the space before the line
        // break: offset 15 becomes 0000000015. Offsets may have ten digits at most.
        out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>] >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

namespace {

// The UTF-8 text MuPDF turns into exactly these password bytes up to
// revision 4 (PDFDocEncoding).
std::string DocEncodingText(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        // The byte is unsigned, so 0x80 and above index the table at 128 to 255. 0xE9 becomes
        // U+00E9, two bytes in UTF-8.
        const int rune = byte < 0x80 ? byte : fz_unicode_from_pdf_doc_encoding[byte];
        char utf8[FZ_UTFMAX];
        text.append(utf8, static_cast<size_t>(fz_runetochar(utf8, rune)));
    }
    return text;
}

}  // namespace

std::string RewritePdf(const std::string& pdf, PdfCipher cipher, const std::string& userPasswordBytes,
                       int permissions) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    // Held until the return, so the drops at the end are covered too.
    auto lock = PdfExt::LockPdfInterpreter();
    std::string out;
    pdf_write_options options = pdf_default_write_options;
    switch (cipher) {
    case PdfCipher::kNone:
        break;
    case PdfCipher::kRc4:
        options.do_encrypt = PDF_ENCRYPT_RC4_128;
        break;
    case PdfCipher::kAes128:
        options.do_encrypt = PDF_ENCRYPT_AES_128;
        break;
    case PdfCipher::kAes256:
        options.do_encrypt = PDF_ENCRYPT_AES_256;
        break;
    }
    if (cipher != PdfCipher::kNone) {
        options.permissions = permissions;
        std::strncpy(options.opwd_utf8, "owner", sizeof options.opwd_utf8 - 1);
        const std::string text =
            cipher == PdfCipher::kAes256 ? userPasswordBytes : DocEncodingText(userPasswordBytes);
        // A password too long for the field is cut, and one with a zero byte ends there.
        std::strncpy(options.upwd_utf8, text.c_str(), sizeof options.upwd_utf8 - 1);
    }
    // Declared outside the call and null at first, so that after a failure halfway the drops below
    // release what was made and pass over the rest.
    fz_buffer* input = nullptr;
    fz_buffer* output = nullptr;
    fz_stream* stream = nullptr;
    pdf_document* document = nullptr;
    fz_output* sink = nullptr;
    const bool ok = FzCall(ctx, [&] {
        input = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
        stream = fz_open_buffer(ctx, input);
        document = pdf_open_document_with_stream(ctx, stream);
        output = fz_new_buffer(ctx, 4096);
        sink = fz_new_output_with_buffer(ctx, output);
        pdf_write_document(ctx, document, sink, &options);
        // Closing finishes the output, so it must come before the buffer is read.
        fz_close_output(ctx, sink);
    });
    if (ok) {
        unsigned char* data = nullptr;
        // The storage still belongs to the buffer, so the bytes are copied out before it is
        // dropped.
        const size_t size = fz_buffer_storage(ctx, output, &data);
        out.assign(reinterpret_cast<const char*>(data), size);
    }
    fz_drop_output(ctx, sink);
    fz_drop_buffer(ctx, output);
    pdf_drop_document(ctx, document);
    fz_drop_stream(ctx, stream);
    fz_drop_buffer(ctx, input);
    return out;
}

std::string SimplePdf(const std::vector<std::pair<float, float>>& pageSizes, const std::vector<std::string>& lines) {
    // 1 catalog, 2 pages, 3 font, then page and content pairs.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (size_t i = 0; i < pageSizes.size(); ++i) {
        // The vector holds three objects at first, so page 1 is object 4 with content 5, and page
        // 2 is object 6 with content 7.
        const size_t pageObject = objects.size() + 1;
        kids += std::to_string(pageObject) + " 0 R ";
        const auto [w, h] = pageSizes[i];
        std::string content = "BT /F1 12 Tf 20 " + std::to_string(static_cast<int>(h) - 30) + " Td 14 TL (" +
                              std::to_string(i + 1) + ") Tj";
        for (const std::string& line : lines) content += " T* (" + line + ") Tj";
        content += " ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(w) + " " +
                          std::to_string(h) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        objects.push_back(PdfStreamObject("", content));
    }
    // Filled in last, because the page references are known only after the loop.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageSizes.size()) + " >>";
    return RewritePdf(BuildPdfText(objects));
}

// References follow list order, so an object put in between shifts the later numbers. Object 8
// only gives the first field a value; its /ByteRange covers nothing.
std::string SignatureFieldsPdf() {
    return RewritePdf(BuildPdfText({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 6 0 R] /SigFlags 3 >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Annots [4 0 R 5 0 R] /Contents 7 0 R >>",
        "<< /Type /Annot /Subtype /Widget /FT /Sig /T (signed) /V 8 0 R /F 4 /Rect [20 20 120 70] /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Widget /Parent 6 0 R /F 4 /Rect [150 20 250 70] /P 3 0 R >>",
        "<< /FT /Sig /T (empty) /Kids [5 0 R] >>",
        PdfStreamObject("", "0 0 1 rg 20 300 100 50 re f"),
        "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /ByteRange [0 0 0 0] /Contents <00> >>",
    }));
}

}  // namespace XK::test
