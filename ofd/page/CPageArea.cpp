#include "ofd/page/CPageArea.h"

#include <string>

#include "ofd/document/NumberParse_p.h"

namespace XK {

namespace {

const char* const kBoxNames[5] = {"PhysicalBox", "ApplicationBox", "ContentBox", "BleedBox",
                                  "CropBox"};

}  // namespace

CPageArea::CPageArea() {
    m_boxes[kPhysicalBox] = OfdBox{0, 0, 210, 297};
}

void CPageArea::SetBox(int index, const OfdBox& box) {
    if (index < 0 || index > 4) return;
    m_boxes[index] = box;
    m_mask |= 1u << index;
}

void CPageArea::GetBox(int index, OfdBox& box) const {
    if (index < 0 || index > 4) return;
    box = m_boxes[index];
}

bool CPageArea::Read(XmlNodePtr element) {
    if (!element) return false;
    // The PhysicalBox first: the other boxes fall back to it.
    if (XmlNodePtr physical = XmlFindFirstChild(element, kBoxNames[kPhysicalBox])) {
        OfdBox box;
        if (ParseBox(XmlGetText(physical), box)) {
            m_boxes[kPhysicalBox] = box;
            if (box.width > 0 && box.height > 0) m_mask |= 1u;
        }
    }
    for (int i = 1; i < 5; ++i) {
        OfdBox box;
        XmlNodePtr child = XmlFindFirstChild(element, kBoxNames[i]);
        if (child && ParseBox(XmlGetText(child), box)) {
            m_boxes[i] = box;
            m_mask |= 1u << i;
        } else {
            m_boxes[i] = m_boxes[kPhysicalBox];
        }
    }
    if (XmlNodePtr rotate = XmlFindFirstChild(element, "Rotate")) {
        m_rotate = ParseIntText(XmlGetText(rotate));
        m_hasRotate = true;
    }
    return true;
}

}  // namespace XK
