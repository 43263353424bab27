// The area record of a page (Area) or of a document (PageArea): five boxes,
// Rotate and a mask of what is defined.
//
// A new record has the PhysicalBox 0 0 210 297 (A4 portrait), the other boxes
// zero, nothing defined and Rotate 0. Mask bit (1 << i) says box i is
// defined, bit 0x20 that Rotate is. Records are plain values, copied whole.
#pragma once

#include <cstdint>

#include "ofd/package/NumberText.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

enum PageBox : int {
    kPhysicalBox = 0,
    kApplicationBox = 1,
    kContentBox = 2,
    kBleedBox = 3,
    kCropBox = 4,
};

inline constexpr uint32_t kPageAreaRotateBit = 0x20;

class CPageArea {
public:
    CPageArea();

    // True when any bit of the mask is set.
    bool HasAttribute(uint32_t mask) const { return (m_mask & mask) != 0; }
    uint32_t GetMask() const { return m_mask; }
    // Copies the box into the slot and marks it defined; nothing above 4.
    void SetBox(int index, const OfdBox& box);
    // Copies the slot's box whatever its bit; out untouched above 4.
    void GetBox(int index, OfdBox& box) const;
    OfdBox GetBox(int index) const;
    int GetRotate() const { return m_rotate; }
    // Stores the value and marks Rotate defined.
    void SetRotate(int rotate) {
        m_rotate = rotate;
        m_mask |= kPageAreaRotateBit;
    }
    bool HasRotate() const { return HasAttribute(kPageAreaRotateBit); }
    // Copies the five boxes, Rotate and the mask.
    void Assign(const CPageArea& other) { *this = other; }

    // Reads an Area or PageArea element over the record. Each box is four
    // numbers (0 0 0 0 when absent or shorter) and is defined when its width
    // and height are above 0; an ApplicationBox that is not is a copy of
    // the PhysicalBox, a ContentBox a copy of the ApplicationBox, BleedBox
    // and CropBox copies of the PhysicalBox (copies stay undefined). Rotate,
    // when present, is read as a number truncated towards zero, negative
    // values and non-numbers 0. False only for a null element.
    bool ReadNode(XmlNodePtr element);
    bool Read(XmlNodePtr element) { return ReadNode(element); }

private:
    OfdBox m_boxes[5];
    int m_rotate = 0;
    uint32_t m_mask = 0;
};

}  // namespace XK
