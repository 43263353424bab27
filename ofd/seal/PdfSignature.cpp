/*
 * Prepares a PDF for signing and later puts the signature value in. AddPDFSignature writes the
 * field with a reserved run of zeros, fills in the byte ranges around it and returns the SM3
 * digest to sign. The caller then passes the signature, with the offset and length it got back, to
 * WriteSignatureContents. Both steps keep the file's length and the position of all other bytes,
 * and the reservation lies outside the digested ranges, so filling it leaves the digest true.
 */
#include "ofd/seal/PdfSignature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ofd/package/IFileStream.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfSignatureField.h"

namespace XK {

namespace {

// The bytes kept for a value when the caller gives no size, and the
// characters reserved for them.
constexpr int64_t kFallbackReservedBytes = 16384;
// Must equal the length of the placeholder below, parentheses included; otherwise the comparison
// in AddPDFSignature never matches.
constexpr size_t kByteRangeRoom = 36;
constexpr char kByteRangePlaceholder[] = "(5656565656787878787834343434340000)";
constexpr size_t kDigestBlock = 1 << 20;

// Whether bytes[at, at + 2L + 2) is "(" 2L zeros ")".
bool IsReservation(const char* bytes, size_t size, size_t at, int64_t reserved) {
    const size_t length = static_cast<size_t>(reserved) * 2;
    // The test of at comes first, so the subtraction cannot wrap. For 4 reserved bytes the run is
    // 10 characters: two parentheses and eight zeros.
    if (at >= size || size - at < length + 2 || bytes[at] != '(' || bytes[at + length + 1] != ')') return false;
    const char* zeros = bytes + at + 1;
    return std::all_of(zeros, zeros + length, [](char c) { return c == '0'; });
}

}  // namespace

bool DigestPdfRanges(IFileStream* stream, const char* digestName, int64_t o1, int64_t l1, int64_t o2, int64_t l2,
                     std::vector<uint8_t>& digest) {
    // Emptied first and filled only at the end, so on failure the caller is left with an empty
    // digest.
    digest.clear();
    if (!stream || !digestName || o1 < 0 || l1 < 0 || o2 < 0 || l2 < 0 || !EnsureOpenSslProviders()) return false;
    std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> type(EVP_MD_fetch(nullptr, digestName, nullptr), EVP_MD_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!type || !md || EVP_DigestInit_ex(md.get(), type.get(), nullptr) != 1) return false;
    std::vector<uint8_t> block(kDigestBlock);
    // Both ranges feed one digest in this order, as if the gap between them were not there. An
    // empty range adds nothing.
    for (const auto& [start, length] : {std::pair<int64_t, int64_t>{o1, l1}, {o2, l2}}) {
        for (int64_t done = 0; done < length;) {
            const size_t chunk = static_cast<size_t>(std::min<int64_t>(length - done, kDigestBlock));
            if (!ReadExact(stream, block.data(), start + done, chunk) ||
                EVP_DigestUpdate(md.get(), block.data(), chunk) != 1)
                return false;
            done += static_cast<int64_t>(chunk);
        }
    }
    digest.resize(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(md.get(), digest.data(), &size) != 1) {
        digest.clear();
        return false;
    }
    digest.resize(size);
    return true;
}

// The first range is [0, n) and the second starts at q with r bytes. The caller's array is written
// only on success, after the size was checked to be 32.
bool DigestPdfByteRanges(IFileStream* stream, int64_t n, int64_t q, int64_t r, uint8_t digest[32]) {
    std::vector<uint8_t> out;
    if (!digest || q < n || !DigestPdfRanges(stream, "SM3", 0, n, q, r, out) || out.size() != 32) return false;
    std::copy(out.begin(), out.end(), digest);
    return true;
}

PdfSignStatus AddPDFSignature(IFileStream* pdf, int pageIndex, const std::wstring& filter,
                              const std::wstring& subFilter, const CFX_DIBitmap* sealPicture, float x, float y,
                              float width, float height, IFileStream* output, uint8_t digest[32],
                              int64_t& contentsOffset, int64_t& contentsLength, int rotation, std::string* error) {
    // The output must be empty, because the file is written from offset 0 and its offsets are
    // those of the new bytes.
    if (!pdf || !output || !digest || output->GetSize() != 0) return PdfSignStatus::kBadArgument;
    // The length counts signature bytes, each taking two digits: the fallback of 16384 reserves
    // 32768 zeros.
    const int64_t reserved = contentsLength < 1 ? kFallbackReservedBytes : contentsLength;
    PdfSignatureFieldSpec spec;
    spec.pageIndex = pageIndex;
    spec.filter = WideToUtf8(filter);
    spec.subFilter = WideToUtf8(subFilter);
    spec.sealPicture = sealPicture;
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
    spec.reservedBytes = reserved;
    spec.rotation = rotation;
    PdfSignatureFieldResult field;
    if (WritePdfSignatureField(pdf, spec, field, error) != PdfFieldStatus::kOk) return PdfSignStatus::kFieldFailed;

    // The placeholders inside the signature dictionary's object.
    std::string& bytes = field.bytes;
    // The search is bounded by this object's start and its "endobj", so a /Contents or /ByteRange
    // of another object is not taken. A key that is not found gives npos, which also fails the
    // comparison with end.
    const size_t start = static_cast<size_t>(field.valueObjectOffset);
    const size_t end = bytes.find("endobj", start);
    if (end == std::string::npos) return PdfSignStatus::kPlaceholderNotFound;
    const size_t contentsKey = bytes.find("/Contents", start);
    const size_t rangeKey = bytes.find("/ByteRange", start);
    if (contentsKey >= end || rangeKey >= end) return PdfSignStatus::kPlaceholderNotFound;
    // Steps over the 9 characters of "/Contents", and 10 for "/ByteRange" below; the value must
    // follow its key with nothing between.
    const size_t n = contentsKey + 9;
    const size_t b = rangeKey + 10;
    if (!IsReservation(bytes.data(), bytes.size(), n, reserved) ||
        bytes.compare(b, kByteRangeRoom, kByteRangePlaceholder) != 0)
        return PdfSignStatus::kPlaceholderNotFound;

    // The second range starts after the closing parenthesis: with n = 1000 and 16384 bytes
    // reserved, q is 1000 + 32768 + 2 = 33770. In a file of 40000 bytes r is then 6230.
    const int64_t q = static_cast<int64_t>(n) + reserved * 2 + 2;
    const int64_t r = static_cast<int64_t>(bytes.size()) - q;
    const std::string range =
        "[0 " + std::to_string(n) + " " + std::to_string(q) + " " + std::to_string(r) + "]";
    // Brackets, the zero and the spaces take 6 of the 36 characters, which leaves 30 digits for
    // the three numbers.
    if (range.size() > kByteRangeRoom) return PdfSignStatus::kByteRangeTooLong;
    // Padded to the placeholder's length so that n and q stay true. This must precede the digest,
    // since the range text itself lies in the signed bytes.
    bytes.replace(b, kByteRangeRoom, range + std::string(kByteRangeRoom - range.size(), ' '));

    if (!output->WriteBlock(bytes.data(), 0, bytes.size())) return PdfSignStatus::kWriteFailed;
    if (!DigestPdfByteRanges(output, static_cast<int64_t>(n), q, r, digest)) return PdfSignStatus::kReadFailed;
    contentsOffset = static_cast<int64_t>(n);
    contentsLength = reserved;
    return PdfSignStatus::kOk;
}

PdfSignStatus WriteSignatureContents(IFileStream* output, const uint8_t* signatureValue, size_t signatureLength,
                                     int64_t contentsOffset, int64_t contentsLength) {
    if (!output || (!signatureValue && signatureLength != 0) || contentsOffset < 0 || contentsLength < 1)
        return PdfSignStatus::kBadArgument;
    // The value may be shorter than the reservation but not longer, as growing it would shift the
    // second range.
    if (signatureLength > static_cast<uint64_t>(contentsLength)) return PdfSignStatus::kValueTooLong;
    const int64_t size = output->GetSize();
    // Dividing the bytes left avoids doubling a length that could overflow; an offset past the end
    // is refused here too.
    if (contentsLength > (size - contentsOffset) / 2) return PdfSignStatus::kNotReserved;
    const size_t room = static_cast<size_t>(contentsLength) * 2 + 2;
    std::string current(room, '\0');
    if (!ReadExact(output, current.data(), contentsOffset, room)) return PdfSignStatus::kReadFailed;
    // Only an untouched reservation is overwritten. A second call on the same place is refused,
    // because "(" has become "<".
    if (!IsReservation(current.data(), current.size(), 0, contentsLength)) return PdfSignStatus::kNotReserved;
    static const char kHex[] = "0123456789ABCDEF";
    current[0] = '<';
    // Digits past the value keep their zeros: the bytes 30 01 00 in a reservation of 4 give
    // "<30010000>". ReadPdfContentsValue accepts such zero fill after the DER element.
    for (size_t i = 0; i < signatureLength; ++i) {
        current[1 + 2 * i] = kHex[signatureValue[i] >> 4];
        current[2 + 2 * i] = kHex[signatureValue[i] & 15];
    }
    current[room - 1] = '>';
    return output->WriteBlock(current.data(), contentsOffset, room) ? PdfSignStatus::kOk
                                                                    : PdfSignStatus::kWriteFailed;
}

}  // namespace XK
