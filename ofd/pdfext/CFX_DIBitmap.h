// A bitmap in memory: the pixels that the renderer draws into, that images
// decode into and that shadings and pattern cells are built in. It shows no
// MuPDF type; ofd/pdfext/RenderDevice.h wraps it for MuPDF without copying.
//
// Formats and their pixel form:
//   kBgra  4 bytes B, G, R, A with premultiplied alpha (MuPDF's form, and
//          QImage::Format_ARGB32_Premultiplied on a little-endian machine);
//   kBgr   3 bytes B, G, R, opaque;
//   kGray  1 byte of grey, opaque;
//   kMask  1 byte of coverage: 255 paints the colour it is drawn with, 0
//          leaves the pixel (1-bit masks are kept in this form too).
// GetPixel/SetPixel/Clear speak straight (not premultiplied) ARGB, the form
// in which the drawing code computes colours; they convert at this border.
//
// Sizes come from file data, so every bitmap is capped at kMaxPixels and
// creation reports a failed allocation with null instead of throwing.
// A bitmap is a plain owner of its buffer; several threads may read one at
// the same time, one thread writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace XK {

enum class DibFormat : int { kBgra = 1, kBgr = 2, kGray = 3, kMask = 4 };

class CFX_DIBitmap {
public:
    static constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

    // Zero-filled pixels (transparent for kBgra, black for kBgr and kGray,
    // nothing for kMask). Null for a size that is not positive, above
    // kMaxPixels, or when memory runs out.
    static std::unique_ptr<CFX_DIBitmap> Create(int width, int height, DibFormat format);
    // Whether Create would accept the size.
    static bool IsSizeAllowed(int64_t width, int64_t height);

    ~CFX_DIBitmap();
    CFX_DIBitmap(const CFX_DIBitmap&) = delete;
    CFX_DIBitmap& operator=(const CFX_DIBitmap&) = delete;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Bytes per row (no padding beyond the pixels).
    int GetPitch() const { return m_pitch; }
    int GetBytesPerPixel() const { return BytesPerPixel(m_format); }
    DibFormat GetFormat() const { return m_format; }
    bool IsMask() const { return m_format == DibFormat::kMask; }
    bool HasAlpha() const { return m_format == DibFormat::kBgra; }
    uint8_t* GetBuffer() { return m_buffer; }
    const uint8_t* GetBuffer() const { return m_buffer; }
    uint8_t* GetScanline(int y) { return m_buffer + static_cast<size_t>(y) * m_pitch; }
    const uint8_t* GetScanline(int y) const { return m_buffer + static_cast<size_t>(y) * m_pitch; }
    // Pitch times height.
    uint64_t GetMemoryUsage() const { return static_cast<uint64_t>(m_pitch) * m_height; }

    static int BytesPerPixel(DibFormat format);

    // Every pixel set to the straight ARGB colour: premultiplied for kBgra,
    // its grey (30 R + 59 G + 11 B) / 100 for kGray, its alpha for kMask.
    void Clear(uint32_t argb);
    // The pixel as straight ARGB (a mask gives its coverage as alpha over
    // black); 0 outside the bitmap.
    uint32_t GetPixel(int x, int y) const;
    // Stores a straight ARGB colour as Clear does; nothing outside.
    void SetPixel(int x, int y, uint32_t argb);

    // A copy; null when memory runs out.
    std::unique_ptr<CFX_DIBitmap> Clone() const;
    // A copy in another format: colours to grey by the weights above, grey
    // and colour to a mask by their grey value, a mask to kBgra as black
    // with the coverage as alpha. Null when memory runs out.
    std::unique_ptr<CFX_DIBitmap> CloneConvert(DibFormat format) const;
    // A copy mirrored left to right and/or top to bottom; null when memory
    // runs out.
    std::unique_ptr<CFX_DIBitmap> Flipped(bool horizontal, bool vertical) const;

    // Colours become grey (30 R + 59 G + 11 B) / 100, alpha kept. Applied to
    // the premultiplied channels directly: the weights are linear, so the
    // result equals premultiplying the grey of the straight colour, up to
    // rounding. Masks and grey bitmaps stay as they are.
    void ConvertToGray();
    // Alpha (kBgra: all four premultiplied channels; kMask: the coverage)
    // times alpha / 255, alpha clamped to 0 ... 255. False for kBgr and
    // kGray, which have no alpha to scale.
    bool MultiplyAlpha(int alpha);
    // kBgra times a kMask of the same size, pixel by pixel; false otherwise.
    bool MultiplyAlphaByMask(const CFX_DIBitmap& mask);
    // Source-over of a kBgra source onto this kBgra bitmap: the w x h block
    // of src from (srcLeft, srcTop) lands at (left, top). Parts outside
    // either bitmap are cut. False when a format is not kBgra.
    bool CompositeBitmap(int left, int top, int width, int height, const CFX_DIBitmap& src,
                         int srcLeft, int srcTop);

private:
    CFX_DIBitmap(int width, int height, int pitch, DibFormat format, uint8_t* buffer)
        : m_width(width), m_height(height), m_pitch(pitch), m_format(format), m_buffer(buffer) {}

    int m_width;
    int m_height;
    int m_pitch;
    DibFormat m_format;
    uint8_t* m_buffer;         // owned: calloc, or mapped when m_mappedBytes is set
    size_t m_mappedBytes = 0;  // length of the mapping of a large buffer
};

// Premultiplies a straight ARGB colour into B, G, R, A bytes and back.
void PremultiplyArgb(uint32_t argb, uint8_t out[4]);
uint32_t UnpremultiplyBgra(const uint8_t in[4]);

}  // namespace XK
