/*
 * Holds straight ARGB words in one block without row padding and converts them to a premultiplied
 * bitmap. GetPixel and SetPixel check their coordinates, while GetRow does not, so its callers
 * must stay within the height.
 */
#include "ofd/render/CArgbBuffer.h"

#include <new>

namespace XK {

std::unique_ptr<CArgbBuffer> CArgbBuffer::Create(int width, int height) {
    if (!CFX_DIBitmap::IsSizeAllowed(width, height)) return nullptr;
    // The cast widens the product before it can overflow an int; the trailing parentheses zero the
    // pixels.
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]());
    if (!pixels) return nullptr;
    return std::unique_ptr<CArgbBuffer>(new (std::nothrow) CArgbBuffer(width, height, std::move(pixels)));
}

uint32_t CArgbBuffer::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return GetRow(y)[x];
}

void CArgbBuffer::SetPixel(int x, int y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    GetRow(y)[x] = argb;
}

void CArgbBuffer::Fill(uint32_t argb) {
    size_t count = static_cast<size_t>(m_width) * m_height;
    for (size_t i = 0; i < count; ++i) m_pixels[i] = argb;
}

std::unique_ptr<CFX_DIBitmap> CArgbBuffer::ToBitmap() const {
    auto bitmap = CFX_DIBitmap::Create(m_width, m_height, DibFormat::kBgra);
    if (!bitmap) return nullptr;
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* src = GetRow(y);
        uint8_t* dst = bitmap->GetScanline(y);
        // Each 32-bit word becomes four bytes, so pixel 3 starts at byte 12 of the row.
        for (int x = 0; x < m_width; ++x) PremultiplyArgb(src[x], dst + 4 * x);
    }
    return bitmap;
}

}  // namespace XK
