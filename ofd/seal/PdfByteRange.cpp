/*
 * Verifies a GM seal held in a PDF signature field. VerifyPdfSealField leads: it checks the four
 * range numbers against the file size, reads and decodes the signed value from the gap between the
 * ranges, digests the ranges with SM3 and hands digest and value to the seal verifier. The range
 * check has to come first, since the later reads take their offsets from those numbers. No state
 * is kept between calls.
 */
#include "ofd/seal/PdfByteRange.h"

#include <memory>
#include <string>

#include "ofd/package/IFileStream.h"
#include "ofd/seal/CDerNode.h"
#include "ofd/seal/Oes.h"
#include "ofd/seal/PdfSignature.h"
#include "ofd/seal/SealReaders.h"

namespace XK {

namespace {

// The document property and the sign time handed to the seal verifier: a
// PDF field has neither, and the verifier only requires that they are
// there.
const char kPdfProperty[] = "Signature.xml";
const char kPdfSignTime[] = "-";

bool IsPdfSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }

int HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The signing method a seal signature value names; empty when it names none.
std::string SignMethodOf(const std::vector<uint8_t>& value) {
    // A value that does not parse leaves the method empty, and the verifier is still called with
    // it.
    std::unique_ptr<CDerNode> tree = ParseDer(value.data(), value.size());
    std::string version, method, time;
    if (tree) ReadSignatureHeader(tree.get(), version, method, time);
    return method;
}

}  // namespace

// For a file of 500 bytes, [0 100 300 200] is the whole file; with 520 bytes, 20 follow the second
// range; with 480, the range runs past the end and is bad. The array must hold four numbers.
PdfRangeVerdict CheckPdfByteRange(const int64_t range[4], int64_t fileSize) {
    if (!range) return PdfRangeVerdict::kBad;
    const int64_t o1 = range[0], l1 = range[1], o2 = range[2], l2 = range[3];
    // Each comparison keeps to values already known to lie in [0, fileSize],
    // so that nothing overflows.
    if (fileSize <= 0 || o1 != 0 || l1 <= 0 || l2 < 0 || o2 <= l1 || o2 >= fileSize) return PdfRangeVerdict::kBad;
    // Compares with the bytes left after o2 instead of adding o2 and l2, a sum that could
    // overflow.
    if (o2 - l1 <= 4 || l2 > fileSize - o2) return PdfRangeVerdict::kBad;
    return l2 == fileSize - o2 ? PdfRangeVerdict::kWholeFile : PdfRangeVerdict::kBytesAfter;
}

bool DecodePdfHexString(const char* text, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    if (!text && size > 0) return false;
    out.reserve(size / 2);
    // Holds the first digit of a pair, or -1 between pairs, so white space may also split a pair.
    int high = -1;
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (IsPdfSpace(c)) continue;
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // "4A5" therefore gives 0x4A 0x50.
    if (high >= 0) out.push_back(static_cast<uint8_t>(high << 4));
    return true;
}

bool ReadPdfContentsValue(IFileStream* file, int64_t l1, int64_t o2, std::vector<uint8_t>& value) {
    value.clear();
    if (!file || l1 < 0 || o2 - l1 < 2) return false;
    uint8_t open = 0, close = 0;
    if (!ReadExact(file, &open, l1, 1) || !ReadExact(file, &close, o2 - 1, 1) || open != '<' || close != '>')
        return false;
    const int64_t textLength = o2 - l1 - 2;
    // Checked before the text is allocated, so the numbers in a file cannot demand more than 16
    // MiB here.
    if (textLength > kMaxPdfContentsText) return false;
    std::string text(static_cast<size_t>(textLength), '\0');
    if (!ReadExact(file, text.data(), l1 + 1, text.size())) return false;
    std::vector<uint8_t> decoded;
    if (!DecodePdfHexString(text.data(), text.size(), decoded) || decoded.empty()) return false;
    // The value, then the string's zero fill and nothing else.
    const int element = DerElementLength(decoded.data(), static_cast<int>(decoded.size()));
    if (element < 0) return false;
    // A nonzero byte after the element refuses the whole value, so data cannot hide in the
    // padding.
    for (size_t i = static_cast<size_t>(element); i < decoded.size(); ++i)
        if (decoded[i] != 0) return false;
    decoded.resize(static_cast<size_t>(element));
    value = std::move(decoded);
    return true;
}

int VerifyPdfSealField(IFileStream* file, const int64_t range[4], PdfSealFieldOutcome* outcome) {
    PdfSealFieldOutcome local;
    PdfSealFieldOutcome& o = outcome ? *outcome : local;
    // Reset first, so a reused outcome carries nothing over when a check below returns early.
    o = PdfSealFieldOutcome();
    const int64_t size = file ? file->GetSize() : 0;
    const PdfRangeVerdict verdict = CheckPdfByteRange(range, size);
    if (verdict == PdfRangeVerdict::kBad) return 22;
    if (!ReadPdfContentsValue(file, range[1], range[2], o.value)) return 19;
    std::vector<uint8_t> digest;
    if (!DigestPdfRanges(file, "SM3", range[0], range[1], range[2], range[3], digest)) return 22;
    if (digest.size() != 32) return 2;
    // Kept apart from the returned code: an answer of 0 does not by itself say that the signed
    // ranges reach the end of the file.
    o.changed = verdict == PdfRangeVerdict::kBytesAfter;
    const std::string method = SignMethodOf(o.value);
    return VerifySealSignature(0, 0, kPdfProperty, static_cast<int>(sizeof kPdfProperty - 1), digest.data(),
                               static_cast<int>(digest.size()), method.c_str(), static_cast<int>(method.size()),
                               kPdfSignTime, static_cast<int>(sizeof kPdfSignTime - 1), o.value.data(),
                               static_cast<int>(o.value.size()), 0, kIssuerNone, nullptr, nullptr);
}

}  // namespace XK
