/*
 * Keeps the areas of an action and decides whether a point hits them. Parsing builds one
 * CActionArea per "Area" child, writing asks each area for its element in the same order, and the
 * hit test moves from the cheap box check to the path checks.
 */
#include "ofd/document/CActionRegion.h"

#include "ofd/document/PartWriting.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace XK {

CActionRegion::~CActionRegion() = default;

CActionArea* CActionRegion::GetArea(int index) const {
    if (index < 0 || index >= GetAreaCount()) return nullptr;
    return m_areas[static_cast<size_t>(index)].get();
}

bool CActionRegion::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Area") continue;
        auto area = std::make_unique<CActionArea>(m_owner);
        // The result needs no check, as it is false only for a null element. An area with no
        // usable commands is still kept.
        area->ParseNode(child);
        m_areas.push_back(std::move(area));
    }
    return true;
}

XmlNodePtr CActionRegion::WriteNode(CSaveContext* context, const std::string& /*name*/) {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Region");
    if (!element) return nullptr;
    for (const auto& area : m_areas) {
        XmlNodePtr child = area->WriteNode(context, {});
        // A child that could not be attached has no parent to own it, so it is freed here.
        if (child && !XmlAppendChild(element, child)) XmlFreeNode(child);
    }
    return element;
}

bool CActionRegion::HitTest(const CGraphicUnit* object, float x, float y,
                            bool testObjectPath) const {
    if (!object) return false;
    const OfdBox box = object->GetBoundary();
    // Right and bottom edges are outside: with x 10 and width 5, 10 hits and 15 does not. Written
    // as a negated conjunction, so a NaN coordinate is rejected too.
    if (!(x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height))
        return false;
    const float lineWidth = object->GetLineWidth(true);
    const float miterLimit = object->GetMiterLimit(true);
    if (testObjectPath) {
        const auto* path = dynamic_cast<const CPathObject*>(object);
        const CPathData* data = path ? path->GetPathData() : nullptr;
        // The object's own path can only rule a point out. An object that is not a path object, or
        // has no path data, skips this test.
        if (data && !data->HitTestStroke(box.x, box.y, lineWidth, miterLimit, kHitTolerance, x, y))
            return false;
    }
    for (const auto& area : m_areas) {
        const CPathData* data = area->GetPathData();
        // Passing the box corner shifts the area's local coordinates to the object's place. One
        // hit is enough, and a region without areas is never hit.
        if (data && data->HitTestStroke(box.x, box.y, lineWidth, miterLimit, kHitTolerance, x, y))
            return true;
    }
    return false;
}

}  // namespace XK
