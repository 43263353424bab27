// A decoded image kept in the registry's per-document bitmap cache. The
// renderer derives its decoded-image record from this; the cache only needs
// the size, which is the row pitch times the height.
#pragma once

#include <cstdint>

namespace XK {

class CWrapBitmap {
public:
    CWrapBitmap() = default;
    CWrapBitmap(uint32_t pitch, uint32_t height) : m_pitch(pitch), m_height(height) {}
    virtual ~CWrapBitmap() = default;

    uint32_t GetPitch() const { return m_pitch; }
    uint32_t GetHeight() const { return m_height; }
    // Bytes the bitmap holds: pitch times height; 0 when it wraps none.
    uint64_t GetMemoryUsage() const { return uint64_t{m_pitch} * m_height; }

protected:
    void SetGeometry(uint32_t pitch, uint32_t height) {
        m_pitch = pitch;
        m_height = height;
    }

private:
    uint32_t m_pitch = 0;
    uint32_t m_height = 0;
};

}  // namespace XK
