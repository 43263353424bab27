// Fuzz target of the PDF signature ByteRange rule and of the seal route over
// it: the first 32 bytes are a ByteRange (four little-endian 64-bit values,
// reduced to the file's size when byte 32 is odd, so that small ranges come
// as often as wild ones), the rest is the file. The rule, the reading of the
// Contents value from the gap and the seal check over the ranges all run;
// the hex decoder also runs over the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/seal/PdfByteRange.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput || size < 33) return 0;
    int64_t range[4];
    std::memcpy(range, data, sizeof range);
    const uint8_t* fileBytes = data + 33;
    const size_t fileSize = size - 33;
    if (data[32] & 1)
        for (int64_t& v : range) v = static_cast<int64_t>(static_cast<uint64_t>(v) % (fileSize + 8));
    XK::CStreamRef file = XK::CreateMemoryStreamCopy(fileBytes, fileSize);
    if (!file) return 0;
    const XK::PdfRangeVerdict verdict = XK::CheckPdfByteRange(range, static_cast<int64_t>(fileSize));
    if (verdict != XK::PdfRangeVerdict::kBad) {
        // Every range the rule lets through lies inside the file.
        if (range[0] != 0 || range[1] <= 0 || range[2] <= range[1] || range[3] < 0 ||
            range[2] + range[3] > static_cast<int64_t>(fileSize))
            __builtin_trap();
        std::vector<uint8_t> value;
        XK::ReadPdfContentsValue(file.Get(), range[1], range[2], value);
    }
    XK::PdfSealFieldOutcome outcome;
    const int code = XK::VerifyPdfSealField(file.Get(), range, &outcome);
    if (verdict == XK::PdfRangeVerdict::kBad && (code != 22 || outcome.changed)) __builtin_trap();
    std::vector<uint8_t> decoded;
    XK::DecodePdfHexString(reinterpret_cast<const char*>(fileBytes), fileSize, decoded);
    return 0;
}
