// Fuzz target of the PDF signature check: the bytes are opened as a PDF and
// every signature field's value record (ReadPdfSignatureValue) is checked
// against the file; then the same bytes are the file of records made up
// from them (ByteRange from the first 32 bytes, each sub-filter, Contents
// from the rest), so that the range rules and the frame test meet byte
// ranges of every kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzPdf.h"
#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/PdfSignatures.h"
#include "ofd/seal/PdfSignatureCheck.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;
const char* const kSubFilters[] = {"adbe.x509.rsa_sha1", "adbe.pkcs7.detached", "ETSI.CAdES.detached",
                                   "adbe.pkcs7.sha1",    "GM.PKILite",          "GM.eSeal",
                                   "GM.sm2seal",         "GM.sm2cms.detached",  "unknown"};

int Trusted(void*, const uint8_t*, int) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    XK::CStreamRef file = XK::CreateMemoryStreamCopy(data, size);
    if (!file) return 0;
    std::wstring text;
    if (std::unique_ptr<XK::PdfDocument> document = fuzzpdf::OpenPdf(data, size)) {
        for (const XK::PdfSignatureWidget& widget : XK::ListPdfSignatureWidgets(*document)) {
            const XK::PdfSignatureValue value = XK::ReadPdfSignatureValue(*document, widget);
            XK::VerifyPDFSignature(file.Get(), value, 5, nullptr, &Trusted, nullptr, &text);
        }
    }
    if (size < 33) return 0;
    XK::PdfSignatureValue made;
    made.hasValue = true;
    made.byteRangeForm = XK::PdfByteRangeForm::kArray;
    std::memcpy(made.byteRange, data, sizeof made.byteRange);
    // Small ranges as often as wild ones.
    if (data[32] & 1)
        for (int64_t& v : made.byteRange) v = static_cast<int64_t>(static_cast<uint64_t>(v) % (size + 8));
    made.contents.assign(reinterpret_cast<const char*>(data) + 33, size - 33);
    made.contentsDirect = true;
    made.cert = made.contents;
    const XK::PdfSignatureValue base = made;
    for (const char* subFilter : kSubFilters) {
        made = base;
        made.subFilter = subFilter;
        XK::VerifyPDFSignature(file.Get(), made, 5, nullptr, nullptr, nullptr, &text);
    }
    return 0;
}
