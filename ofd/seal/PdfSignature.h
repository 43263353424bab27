// A GM signature field written into a PDF, in two steps around the signing:
// AddPDFSignature writes the field as an incremental update with room
// reserved for the value, fixes the byte range that the signature covers
// (everything but the Contents value) and gives the SM3 digest of those
// bytes; once the digest is signed, WriteSignatureContents fills the room
// with the value in hexadecimal. The MuPDF work is ofd/pdfext/
// PdfSignatureField.h; this side only reads and writes bytes.
//
// Both answer a status: a value that does not fit its room, a byte range
// that does not fit its placeholder, or a save that did not come out as
// written changes nothing the caller could mistake for a signed file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace XK {

class CFX_DIBitmap;
class IFileStream;

enum class PdfSignStatus {
    kOk = 0,
    kBadArgument,
    // The field could not be written (see PdfFieldStatus).
    kFieldFailed,
    // The saved bytes do not hold the placeholders where the signature
    // dictionary is.
    kPlaceholderNotFound,
    kByteRangeTooLong,
    kWriteFailed,
    kReadFailed,
    // A value longer than the room reserved for it.
    kValueTooLong,
    // The output does not hold an unfilled "(" 2L zeros ")" at the offset.
    kNotReserved,
};

inline constexpr int64_t kDefaultReservedBytes = 81920;

// The field on page pageIndex (0-based) of the PDF in pdf, the whole signed
// file written into output (an empty read-write stream),
// digest[32] the SM3 of [0, N) and [Q, end). contentsLength: the bytes
// reserved for the value (below 1: 16384, with 32768 zeros), given back.
// contentsOffset: N, the offset of the "(" that opens Contents.
PdfSignStatus AddPDFSignature(IFileStream* pdf, int pageIndex, const std::wstring& filter,
                              const std::wstring& subFilter, const CFX_DIBitmap* sealPicture, float x, float y,
                              float width, float height, IFileStream* output, uint8_t digest[32],
                              int64_t& contentsOffset, int64_t& contentsLength, int rotation,
                              std::string* error = nullptr);

// "<", the value in upper-case hexadecimal, the zeros left as padding, ">"
// over the reserved Contents at contentsOffset. Refused, output unchanged,
// for a value longer than contentsLength or output that does not hold the
// unfilled reservation there.
PdfSignStatus WriteSignatureContents(IFileStream* output, const uint8_t* signatureValue, size_t signatureLength,
                                     int64_t contentsOffset, int64_t contentsLength);

// The SM3 digest of [0, n) and [q, q + r) of the stream, read in blocks;
// false when a range cannot be read whole.
bool DigestPdfByteRanges(IFileStream* stream, int64_t n, int64_t q, int64_t r, uint8_t digest[32]);
// The digest ("SM3", "SHA1", "SHA256") of the l1 bytes at o1 followed by
// the l2 bytes at o2, read in blocks of 1 MB; false when a range cannot be
// read whole.
bool DigestPdfRanges(IFileStream* stream, const char* digestName, int64_t o1, int64_t l1, int64_t o2, int64_t l2,
                     std::vector<uint8_t>& digest);

}  // namespace XK
