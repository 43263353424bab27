// The area record of a page (Area) or of a document (PageArea): five boxes,
// Rotate and a mask of the boxes that are present.
//
// A new record has the PhysicalBox 0 0 210 297 (A4 portrait), the other boxes
// zero, no box present and Rotate 0. Records are plain values, copied whole.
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

class CPageArea {
public:
    CPageArea();

    // True when any bit of the mask (1, 2, 4, 8, 16 for the five boxes) is
    // present.
    bool HasAttribute(uint32_t mask) const { return (m_mask & mask) != 0; }
    uint32_t GetMask() const { return m_mask; }
    // Copies the box into the slot and marks it present; nothing above 4.
    void SetBox(int index, const OfdBox& box);
    // Copies the slot's box whatever its bit; out untouched above 4.
    void GetBox(int index, OfdBox& box) const;
    int GetRotate() const { return m_rotate; }
    void SetRotate(int rotate) {
        m_rotate = rotate;
        m_hasRotate = true;
    }
    // Whether a Rotate was read or set.
    bool HasRotate() const { return m_hasRotate; }
    // Reads an Area or PageArea element; missing or empty boxes are filled
    // from the PhysicalBox without their bit. False for a null element.
    bool Read(XmlNodePtr element);

private:
    OfdBox m_boxes[5];
    int m_rotate = 0;
    bool m_hasRotate = false;
    uint32_t m_mask = 0;
};

}  // namespace XK
