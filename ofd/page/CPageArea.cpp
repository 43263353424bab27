/*
 * Fills an area record from an element or from callers, and keeps a mask of what was really given.
 * ReadNode settles the boxes in index order, because a box without a usable size takes the value
 * already stored for the one it derives from. It sets no mask bit for such a copy, so a derived
 * box can be told from a stated one.
 */
#include "ofd/page/CPageArea.h"

#include <cmath>
#include <string>

namespace XK {

namespace {

const char* const kBoxNames[5] = {"PhysicalBox", "ApplicationBox", "ContentBox", "BleedBox",
                                  "CropBox"};

bool IsValid(const OfdBox& box) { return box.width > 0 && box.height > 0; }

// Four numbers, or 0 0 0 0; values that are not finite count as 0.
OfdBox ReadBox(XmlNodePtr area, const char* name) {
    OfdBox box;
    XmlNodePtr child = XmlFindFirstChild(area, name);
    if (!child || !ParseBox(XmlGetText(child), box)) return OfdBox{};
    for (float* v : {&box.x, &box.y, &box.width, &box.height})
        if (!std::isfinite(*v)) *v = 0;
    return box;
}

int ReadRotate(const std::wstring& text) {
    const float value = WStringToFloat(text);
    if (!std::isfinite(value) || value <= 0) return 0;
    // The limit is tested before the cast, since converting a float outside the range of int is
    // undefined.
    if (value >= 2147483647.0f) return 2147483647;
    return static_cast<int>(value);  // truncated towards zero
}

}  // namespace

CPageArea::CPageArea() { m_boxes[kPhysicalBox] = OfdBox{0, 0, 210, 297}; }

void CPageArea::SetBox(int index, const OfdBox& box) {
    if (index < 0 || index > 4) return;
    m_boxes[index] = box;
    m_mask |= 1u << index;
}

void CPageArea::GetBox(int index, OfdBox& box) const {
    if (index < 0 || index > 4) return;
    box = m_boxes[index];
}

OfdBox CPageArea::GetBox(int index) const {
    OfdBox box;
    GetBox(index, box);
    return box;
}

bool CPageArea::ReadNode(XmlNodePtr element) {
    if (!element) return false;
    // Each box falls back to the one it derives from, as read.
    static constexpr int kFallback[5] = {-1, kPhysicalBox, kApplicationBox, kPhysicalBox,
                                         kPhysicalBox};
    for (int i = 0; i < 5; ++i) {
        const OfdBox box = ReadBox(element, kBoxNames[i]);
        if (IsValid(box)) {
            m_boxes[i] = box;
            m_mask |= 1u << i;
        } else {
            // With only a PhysicalBox 0 0 100 200 in the element, ApplicationBox copies it at i =
            // 1 and ContentBox copies that at i = 2.
            m_boxes[i] = i == 0 ? box : m_boxes[kFallback[i]];
        }
    }
    if (XmlNodePtr rotate = XmlFindFirstChild(element, "Rotate")) {
        m_rotate = ReadRotate(XmlGetText(rotate));
        m_mask |= kPageAreaRotateBit;
    }
    return true;
}

}  // namespace XK
