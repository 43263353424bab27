/*
 * Converts a whole stream to or from raw deflate data, block by block through fixed stack buffers,
 * into a new memory stream. Both directions share one shape: an outer loop reads input, an inner
 * loop drains zlib's output, and errors leave through a flag so that the zlib state is released at
 * a single point. The result is detached for the caller only on success; otherwise the reference
 * holder drops the partial stream. Inflating also enforces a size cap and demands the end mark of
 * the deflate data.
 */
#include "ofd/package/EntryDeflate.h"

#include <algorithm>

#include <zlib.h>

#include "ofd/package/CFileStream.h"

namespace XK {

namespace {

constexpr size_t kBlock = 4096;
// A negative value tells zlib to use no header or trailer; both directions must agree on it.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 9;

}  // namespace

IFileStream* DeflateStream(IFileStream* source) {
    if (!source) return nullptr;
    const FileSize size = source->GetSize();
    if (size < 0) return nullptr;
    CStreamRef target = CreateNamedMemoryStreamShared(std::wstring());
    if (!target) return nullptr;
    if (size == 0) return target.Detach();

    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    uint8_t input[kBlock];
    uint8_t output[kBlock];
    bool ok = true;
    for (FileSize at = 0; ok && at < size;) {
        const size_t want = static_cast<size_t>(std::min<FileSize>(size - at, kBlock));
        if (!ReadExact(source, input, at, want)) {
            ok = false;
            break;
        }
        at += static_cast<FileSize>(want);
        // Only the last block asks zlib to finish. A source of 5,000 bytes is read as 4,096 bytes
        // without flush, then 904 bytes with Z_FINISH, which writes the end mark that
        // InflateStream requires.
        const int flush = at >= size ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = input;
        z.avail_in = static_cast<uInt>(want);
        do {
            z.next_out = output;
            z.avail_out = sizeof output;
            const int result = deflate(&z, flush);
            // Z_BUF_ERROR is not a failure here: it can follow when the previous round filled the
            // output buffer exactly and nothing was left to deliver.
            if (result == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            const size_t produced = sizeof output - z.avail_out;
            if (produced && !target->WriteBlock(output, produced)) {
                ok = false;
                break;
            }
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return ok ? target.Detach() : nullptr;
}

IFileStream* InflateStream(IFileStream* source, const InflateLimits& limits) {
    if (!source) return nullptr;
    const FileSize size = source->GetSize();
    if (size < 0) return nullptr;
    CStreamRef target = CreateNamedMemoryStreamShared(std::wstring());
    if (!target) return nullptr;
    if (size == 0) return target.Detach();

    // The ratio bound saturates instead of wrapping for huge inputs.
    const uint64_t input = static_cast<uint64_t>(size);
    // With the default ratio, 100 input bytes may give at most 104,000. A ratio of 0 skips the
    // division and makes the cap 0, so any output at all is refused.
    const uint64_t byRatio =
        limits.ratio != 0 && input > UINT64_MAX / limits.ratio ? UINT64_MAX : input * limits.ratio;
    const uint64_t cap = std::min(limits.maxBytes, byRatio);

    z_stream z{};
    if (inflateInit2(&z, kRawWindowBits) != Z_OK) return nullptr;
    uint8_t block[kBlock];
    uint8_t output[kBlock];
    uint64_t total = 0;
    bool ended = false;
    bool ok = true;
    for (FileSize at = 0; ok && !ended && at < size;) {
        const size_t want = static_cast<size_t>(std::min<FileSize>(size - at, kBlock));
        if (!ReadExact(source, block, at, want)) {
            ok = false;
            break;
        }
        at += static_cast<FileSize>(want);
        z.next_in = block;
        z.avail_in = static_cast<uInt>(want);
        do {
            z.next_out = output;
            z.avail_out = sizeof output;
            const int result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                ok = false;  // need dictionary, data error, memory error
                break;
            }
            const size_t produced = sizeof output - z.avail_out;
            total += produced;
            // The total is compared before the write, so the target never holds more than the cap.
            if (total > cap || (produced && !target->WriteBlock(output, produced))) {
                ok = false;
                break;
            }
            if (result == Z_STREAM_END) {
                ended = true;  // bytes after the end of the stream are ignored
                break;
            }
            // No progress despite free output space means the input block is used up in the middle
            // of the data; the outer loop then reads the next one.
            if (result == Z_BUF_ERROR && z.avail_out != 0) break;  // needs more input
        } while (z.avail_out == 0 || z.avail_in != 0);
    }
    inflateEnd(&z);
    // A stream cut short inflates without error up to its last block; only
    // its end marks it complete.
    return ok && ended ? target.Detach() : nullptr;
}

}  // namespace XK
