/*
 * Allocates pixel buffers and fills, reads, converts, mirrors, fades and blends them. Create
 * checks the size before it computes with it, and Clone, CloneConvert and Flipped get their
 * targets from it, so a failed allocation reaches their callers as null. Pixel access and Clear
 * take straight ARGB and convert at the kBgra border, while the scaling and blending methods work
 * on the premultiplied bytes directly. How a buffer was obtained is remembered in m_mappedBytes,
 * which the destructor needs to give it back the same way.
 */
#include "ofd/pdfext/CFX_DIBitmap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace XK {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a buffer is mapped on its own, 2 MiB aligned, and the
// kernel is asked for huge pages: a page bitmap at 200 dpi is touched for
// the first time by its white fill, and thousands of 4 KiB page faults cost
// more than the fill itself. A few huge pages come zeroed like calloc's.
constexpr size_t kMapFromBytes = 2 * kHugePage;

// Zeroed memory of the size; mapped tells whether it must be unmapped (else
// freed). Null when memory runs out.
uint8_t* AllocateZeroed(size_t bytes, bool& mapped) {
    mapped = false;
#ifdef MADV_HUGEPAGE
    if (bytes >= kMapFromBytes) {
        const size_t page = 4096;
        // The length is rounded up to whole 4 KiB pages: 5,000,000 bytes become 1,221 pages,
        // 5,001,216 bytes. Create repeats this rounding for m_mappedBytes, so the two must change
        // together or the unmapping would cover the wrong range.
        const size_t length = (bytes + page - 1) / page * page;
        // One huge page more than needed is reserved, because the kernel may return an address
        // that is only page aligned. Wherever the block starts, a 2 MiB boundary with the full
        // length behind it then lies inside.
        void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            auto* start = static_cast<uint8_t*>(raw);
            auto* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) &
                                                       ~(uintptr_t{kHugePage} - 1));
            // Only the aligned range stays mapped.
            if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
            // The surplus behind the aligned range goes back too, so that the caller can later
            // release the buffer with just its address and the rounded length.
            uint8_t* end = start + length + kHugePage;
            if (end > aligned + length) munmap(aligned + length, static_cast<size_t>(end - (aligned + length)));
            // Advice only: without huge pages the buffer still works.
            madvise(aligned, length / kHugePage * kHugePage, MADV_HUGEPAGE);
            mapped = true;
            return aligned;
        }
    }
#endif
    // Small buffers come from here, and so do large ones whose mapping failed. The flag is still
    // false at this point, so the owner will use free.
    return static_cast<uint8_t*>(std::calloc(bytes, 1));
}

// The weights add up to 100, so white stays 255 and the result cannot leave the byte range. The
// division truncates: pure red gives 7650 / 100 = 76.
uint8_t GrayOf(int r, int g, int b) { return static_cast<uint8_t>((30 * r + 59 * g + 11 * b) / 100); }

// x * a / 255 rounded, for bytes.
uint8_t MulDiv255(int x, int a) {
    // Adding 128 rounds, and the two shifts replace the division by 255. For x = 255 and a = 128,
    // t is 32768, t >> 8 is 128, and 32896 >> 8 gives 128. With a = 255 the value x comes back
    // unchanged.
    int t = x * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

}  // namespace

void PremultiplyArgb(uint32_t argb, uint8_t out[4]) {
    int a = static_cast<int>(argb >> 24);
    out[0] = MulDiv255(static_cast<int>(argb & 0xFF), a);
    out[1] = MulDiv255(static_cast<int>((argb >> 8) & 0xFF), a);
    out[2] = MulDiv255(static_cast<int>((argb >> 16) & 0xFF), a);
    out[3] = static_cast<uint8_t>(a);
}

uint32_t UnpremultiplyBgra(const uint8_t in[4]) {
    int a = in[3];
    // A fully transparent pixel has no colour to recover, and the division below would be by zero.
    if (a == 0) return 0;
    // Half of alpha is added to round to nearest. A stored 128 under alpha 128 gives 32704 / 128 =
    // 255. The cap matters for a channel larger than its alpha, whose quotient would spill into
    // the neighbouring byte of the result.
    auto un = [a](int c) { return static_cast<uint32_t>(std::min(255, (c * 255 + a / 2) / a)); };
    return (static_cast<uint32_t>(a) << 24) | (un(in[2]) << 16) | (un(in[1]) << 8) | un(in[0]);
}

int CFX_DIBitmap::BytesPerPixel(DibFormat format) {
    switch (format) {
        case DibFormat::kBgra: return 4;
        case DibFormat::kBgr: return 3;
        case DibFormat::kGray:
        case DibFormat::kMask: return 1;
    }
    return 4;
}

bool CFX_DIBitmap::IsSizeAllowed(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return false;
    // The width limit keeps four bytes per pixel within an int, which Create relies on for the
    // pitch. Both limits together also keep the 64-bit product below from overflowing. A 16384 x
    // 16384 bitmap is exactly at the pixel cap and still passes.
    if (width > INT32_MAX / 4 || height > INT32_MAX) return false;
    return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kMaxPixels;
}

std::unique_ptr<CFX_DIBitmap> CFX_DIBitmap::Create(int width, int height, DibFormat format) {
    if (!IsSizeAllowed(width, height)) return nullptr;
    int pitch = width * BytesPerPixel(format);
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
    bool mapped = false;
    uint8_t* buffer = AllocateZeroed(bytes, mapped);
    if (!buffer) return nullptr;
    auto* bitmap = new (std::nothrow) CFX_DIBitmap(width, height, pitch, format, buffer);
    // No object owns the buffer yet, so it has to be released by hand, in the way that matches its
    // allocation.
    if (!bitmap) {
        if (mapped)
            munmap(buffer, (bytes + 4095) / 4096 * 4096);
        else
            std::free(buffer);
        return nullptr;
    }
    // Zero marks a calloc buffer. A mapped one is at least kMapFromBytes long, so the two cases
    // cannot be confused.
    bitmap->m_mappedBytes = mapped ? (bytes + 4095) / 4096 * 4096 : 0;
    return std::unique_ptr<CFX_DIBitmap>(bitmap);
}

CFX_DIBitmap::~CFX_DIBitmap() {
    if (m_mappedBytes != 0)
        munmap(m_buffer, m_mappedBytes);
    else
        std::free(m_buffer);
}

void CFX_DIBitmap::Clear(uint32_t argb) {
    switch (m_format) {
        case DibFormat::kBgra: {
            uint8_t px[4];
            PremultiplyArgb(argb, px);
            uint32_t word;
            std::memcpy(&word, px, 4);
            // The test is on the premultiplied bytes, so half-transparent white (four times 0x80)
            // also takes the fast fill. Opaque mid grey is 80 80 80 FF and needs the pixel loop.
            if (px[0] == px[1] && px[1] == px[2] && px[2] == px[3]) {
                // White, black, transparent: one byte value throughout.
                std::memset(m_buffer, px[0], static_cast<size_t>(m_pitch) * static_cast<size_t>(m_height));
                break;
            }
            for (int y = 0; y < m_height; ++y) {
                uint8_t* row = GetScanline(y);
                for (int x = 0; x < m_width; ++x) std::memcpy(row + 4 * x, &word, 4);
            }
            break;
        }
        // The alpha of the colour is dropped here and for kGray: the colour is stored at full
        // strength, not blended or premultiplied.
        case DibFormat::kBgr:
            for (int y = 0; y < m_height; ++y) {
                uint8_t* row = GetScanline(y);
                for (int x = 0; x < m_width; ++x) {
                    row[3 * x] = static_cast<uint8_t>(argb);
                    row[3 * x + 1] = static_cast<uint8_t>(argb >> 8);
                    row[3 * x + 2] = static_cast<uint8_t>(argb >> 16);
                }
            }
            break;
        case DibFormat::kGray:
            std::memset(m_buffer, GrayOf((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF),
                        static_cast<size_t>(m_pitch) * m_height);
            break;
        case DibFormat::kMask:
            std::memset(m_buffer, static_cast<int>(argb >> 24), static_cast<size_t>(m_pitch) * m_height);
            break;
    }
}

uint32_t CFX_DIBitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = GetScanline(y) + static_cast<size_t>(x) * GetBytesPerPixel();
    switch (m_format) {
        // Premultiplying loses precision at low alpha, so a stored colour need not read back
        // exactly: 0x01646464 is kept with zero colour bytes and returns as 0x01000000.
        case DibFormat::kBgra: return UnpremultiplyBgra(p);
        case DibFormat::kBgr: return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        case DibFormat::kGray: return 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[0]} << 8) | p[0];
        case DibFormat::kMask: return uint32_t{p[0]} << 24;
    }
    return 0;
}

void CFX_DIBitmap::SetPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = GetScanline(y) + static_cast<size_t>(x) * GetBytesPerPixel();
    switch (m_format) {
        case DibFormat::kBgra: PremultiplyArgb(argb, p); break;
        case DibFormat::kBgr:
            p[0] = static_cast<uint8_t>(argb);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb >> 16);
            break;
        case DibFormat::kGray: p[0] = GrayOf((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); break;
        case DibFormat::kMask: p[0] = static_cast<uint8_t>(argb >> 24); break;
    }
}

std::unique_ptr<CFX_DIBitmap> CFX_DIBitmap::Clone() const {
    auto copy = Create(m_width, m_height, m_format);
    // Equal width and format give an equal pitch, so the whole buffer can be copied in one block.
    if (copy) std::memcpy(copy->m_buffer, m_buffer, static_cast<size_t>(m_pitch) * m_height);
    return copy;
}

// Each pixel passes through one common premultiplied form, so a new format needs one case in each
// switch instead of one for each pair of formats.
std::unique_ptr<CFX_DIBitmap> CFX_DIBitmap::CloneConvert(DibFormat format) const {
    if (format == m_format) return Clone();
    auto out = Create(m_width, m_height, format);
    if (!out) return nullptr;
    int inBpp = GetBytesPerPixel();
    int outBpp = out->GetBytesPerPixel();
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* src = GetScanline(y);
        uint8_t* dst = out->GetScanline(y);
        for (int x = 0; x < m_width; ++x, src += inBpp, dst += outBpp) {
            // The source pixel as premultiplied B, G, R, A.
            uint8_t px[4];
            switch (m_format) {
                case DibFormat::kBgra: std::memcpy(px, src, 4); break;
                case DibFormat::kBgr: px[0] = src[0], px[1] = src[1], px[2] = src[2], px[3] = 255; break;
                case DibFormat::kGray: px[0] = px[1] = px[2] = src[0], px[3] = 255; break;
                case DibFormat::kMask: px[0] = px[1] = px[2] = 0, px[3] = src[0]; break;
            }
            switch (format) {
                case DibFormat::kBgra: std::memcpy(dst, px, 4); break;
                // Alpha is dropped without dividing it out, so the result looks as if it had been
                // drawn over black: half-transparent white becomes grey 128.
                case DibFormat::kBgr: dst[0] = px[0], dst[1] = px[1], dst[2] = px[2]; break;
                case DibFormat::kGray: dst[0] = GrayOf(px[2], px[1], px[0]); break;
                // Coverage comes from the grey of the premultiplied channels and not from alpha
                // itself: opaque black gives 0, opaque white 255 and half-transparent white 128.
                case DibFormat::kMask: dst[0] = GrayOf(px[2], px[1], px[0]); break;
            }
        }
    }
    return out;
}

std::unique_ptr<CFX_DIBitmap> CFX_DIBitmap::Flipped(bool horizontal, bool vertical) const {
    auto out = Create(m_width, m_height, m_format);
    if (!out) return nullptr;
    int bpp = GetBytesPerPixel();
    for (int y = 0; y < m_height; ++y) {
        // With a height of 10, output row 0 reads source row 9. Only the row choice depends on the
        // vertical flag, so both flags together turn the picture by 180 degrees.
        const uint8_t* src = GetScanline(vertical ? m_height - 1 - y : y);
        uint8_t* dst = out->GetScanline(y);
        if (!horizontal) {
            std::memcpy(dst, src, static_cast<size_t>(m_pitch));
            continue;
        }
        // Whole pixels change places, not bytes, so the channel order inside a pixel is kept.
        for (int x = 0; x < m_width; ++x)
            std::memcpy(dst + static_cast<size_t>(x) * bpp, src + static_cast<size_t>(m_width - 1 - x) * bpp,
                        static_cast<size_t>(bpp));
    }
    return out;
}

void CFX_DIBitmap::ConvertToGray() {
    if (m_format != DibFormat::kBgra && m_format != DibFormat::kBgr) return;
    int bpp = GetBytesPerPixel();
    for (int y = 0; y < m_height; ++y) {
        uint8_t* p = GetScanline(y);
        // The grey is computed from all three channels before the first one is overwritten. The
        // format and the pixel size stay as they were.
        for (int x = 0; x < m_width; ++x, p += bpp) p[0] = p[1] = p[2] = GrayOf(p[2], p[1], p[0]);
    }
}

bool CFX_DIBitmap::MultiplyAlpha(int alpha) {
    if (m_format != DibFormat::kBgra && m_format != DibFormat::kMask) return false;
    alpha = std::clamp(alpha, 0, 255);
    // Scaling by 255 would change no byte, so the pass is skipped. The format test comes first, so
    // an opaque format reports false even for this value.
    if (alpha == 255) return true;
    size_t count = static_cast<size_t>(m_pitch) * m_height;
    // Rows have no padding, so the buffer can be treated as one run of bytes. For kBgra the colour
    // bytes must shrink together with alpha to stay premultiplied.
    for (size_t i = 0; i < count; ++i) m_buffer[i] = MulDiv255(m_buffer[i], alpha);
    return true;
}

bool CFX_DIBitmap::MultiplyAlphaByMask(const CFX_DIBitmap& mask) {
    if (m_format != DibFormat::kBgra || mask.m_format != DibFormat::kMask || mask.m_width != m_width ||
        mask.m_height != m_height)
        return false;
    for (int y = 0; y < m_height; ++y) {
        uint8_t* p = GetScanline(y);
        const uint8_t* m = mask.GetScanline(y);
        for (int x = 0; x < m_width; ++x, p += 4)
            for (int c = 0; c < 4; ++c) p[c] = MulDiv255(p[c], m[x]);
    }
    return true;
}

bool CFX_DIBitmap::CompositeBitmap(int left, int top, int width, int height, const CFX_DIBitmap& src,
                                   int srcLeft, int srcTop) {
    if (m_format != DibFormat::kBgra || src.m_format != DibFormat::kBgra) return false;
    // Cut the block to the source, then to this bitmap.
    int64_t x0 = std::max<int64_t>({0, left, int64_t{left} - srcLeft});
    // The third term is the target row that source row 0 falls on. With top 10 and srcTop -3 the
    // block starts at row 13, the first one that has source pixels.
    int64_t y0 = std::max<int64_t>({0, top, int64_t{top} - srcTop});
    // The ends are exclusive, and the sums are 64-bit so that extreme int arguments cannot
    // overflow. With left -5, width 20 and a source 20 wide, columns 0 to 14 are drawn, starting
    // at source column 5. An empty overlap draws nothing and still returns true.
    int64_t x1 = std::min<int64_t>({m_width, int64_t{left} + width, int64_t{left} - srcLeft + src.m_width});
    int64_t y1 = std::min<int64_t>({m_height, int64_t{top} + height, int64_t{top} - srcTop + src.m_height});
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* d = GetScanline(static_cast<int>(y)) + x0 * 4;
        const uint8_t* s = src.GetScanline(static_cast<int>(y - top + srcTop)) + (x0 - left + srcLeft) * 4;
        for (int64_t x = x0; x < x1; ++x, d += 4, s += 4) {
            int inv = 255 - s[3];
            if (inv == 0) {
                std::memcpy(d, s, 4);
            } else if (inv != 255) {
                // The sum fits a byte as long as no source channel exceeds its alpha.
                // Half-transparent white over opaque black gives colour 128 + 0 and alpha 128 +
                // 127 = 255.
                for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(s[c] + MulDiv255(d[c], inv));
            } else if (s[0] | s[1] | s[2]) {
                // A source pixel with zero alpha but some colour adds light: the channels are
                // summed, capped at 255, and the target's alpha stays. Zero alpha with zero colour
                // leaves the target alone.
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::min(255, d[c] + s[c]));
            }
        }
    }
    return true;
}

}  // namespace XK
