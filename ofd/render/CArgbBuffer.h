// A buffer of straight (not premultiplied) ARGB pixels, one 32-bit word
// each, first row at the top: the form in which the shading rasteriser
// writes its colours. ToBitmap premultiplies it into a kBgra bitmap for the
// device. Sizes are capped like CFX_DIBitmap's; creation reports a failed
// allocation with null.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {

class CArgbBuffer {
public:
    // Cleared to 0 (transparent). Null for a size CFX_DIBitmap refuses or
    // when memory runs out.
    static std::unique_ptr<CArgbBuffer> Create(int width, int height);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    uint32_t* GetRow(int y) { return m_pixels.get() + static_cast<size_t>(y) * m_width; }
    const uint32_t* GetRow(int y) const { return m_pixels.get() + static_cast<size_t>(y) * m_width; }
    // 0 outside.
    uint32_t GetPixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t argb);
    void Fill(uint32_t argb);
    // The pixels premultiplied into a new kBgra bitmap; null when memory
    // runs out.
    std::unique_ptr<CFX_DIBitmap> ToBitmap() const;

private:
    CArgbBuffer(int width, int height, std::unique_ptr<uint32_t[]> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

    int m_width;
    int m_height;
    std::unique_ptr<uint32_t[]> m_pixels;
};

}  // namespace XK
