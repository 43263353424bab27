// The one rule for what a PDF signature's ByteRange must cover, the reading
// of the signed value from the Contents string between its two ranges, and
// the check of a GM seal field over them. Every signature check of the
// program (the seal route and the check by sub-filter) goes through these.
//
// A signature signs every byte of its revision but the Contents value: the
// first range starts at 0 and ends at the "<" of Contents, the second starts
// right after its ">" and lies inside the file. Bytes after the second
// range were added after signing: the ranges still verify, and the result
// says that the file was changed since (never a plain pass).
//
// MuPDF-free and Qt-free; any thread, no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace XK {

class IFileStream;

enum class PdfRangeVerdict {
    // Not a signature's ranges: a first range not from 0 or empty, a
    // negative value, ranges that overlap or leave a gap of 4 bytes or less
    // ("<", at least three digits, ">" need 5), a second range that starts
    // or ends past the end of the file.
    kBad,
    // The two ranges and the gap between them are the whole file.
    kWholeFile,
    // The ranges are good and bytes follow the second one.
    kBytesAfter,
};

// The verdict for [o1 l1 o2 l2] in a file of fileSize bytes. No sum can
// overflow, whatever the numbers.
PdfRangeVerdict CheckPdfByteRange(const int64_t range[4], int64_t fileSize);

// The bytes of a PDF hexadecimal string's digits (white space skipped, an
// odd last digit followed by 0); false for any other character.
bool DecodePdfHexString(const char* text, size_t size, std::vector<uint8_t>& out);

// The longest Contents text read from a file (hex digits), and the block in
// which the ranges are read and digested.
inline constexpr int64_t kMaxPdfContentsText = 16 << 20;
inline constexpr size_t kPdfReadBlock = 1 << 20;

// The signed value in the gap [l1, o2) of the file: "<" hex digits ">",
// decoded, cut to its first DER element (the rest is padding; its header
// may have up to 4 length octets). False when the gap is no such string or
// longer than kMaxPdfContentsText digits.
bool ReadPdfContentsValue(IFileStream* file, int64_t l1, int64_t o2, std::vector<uint8_t>& value);

// What the check of a GM seal field found.
struct PdfSealFieldOutcome {
    // The signed value from Contents (empty when it could not be read).
    std::vector<uint8_t> value;
    // Bytes follow the signed ranges.
    bool changed = false;
};

// The built-in check of a GM seal field over the ranges of the file: the
// range rule, the value from Contents, the SM3 of the two ranges (read in
// blocks of kPdfReadBlock) and the seal signature verified over it with the
// signing method the value names, by no built-in issuer. The seal
// verifier's code: 0 valid; 22 ranges that break the rule or a signed byte
// that cannot be read; 19 a gap that holds no hexadecimal DER value; 2 no
// SM3; else the verifier's.
int VerifyPdfSealField(IFileStream* file, const int64_t range[4], PdfSealFieldOutcome* outcome = nullptr);

}  // namespace XK
