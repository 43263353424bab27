// The region of an action: the areas of its holder where the action
// applies, and the hit test that tells whether a point lies in one of them.
//
// The region owns its areas. Used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CActionArea.h"
#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CActions;
class CGraphicUnit;
class CSaveContext;

class CActionRegion : public CSerialObject {
public:
    // Tolerance handed to the path hit test.
    static constexpr float kHitTolerance = 0.706f;

    explicit CActionRegion(CActions* owner = nullptr) : m_owner(owner) {}
    ~CActionRegion() override;
    CActionRegion(const CActionRegion&) = delete;
    CActionRegion& operator=(const CActionRegion&) = delete;

    // Appends every "Area" child; other children are skipped. False only for
    // a null element.
    bool ParseNode(XmlNodePtr element);
    // "ofd:Region" with the areas in order (also when there are none).
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    int GetAreaCount() const { return static_cast<int>(m_areas.size()); }
    CActionArea* GetArea(int index) const;
    CActions* GetOwner() const { return m_owner; }

    // Whether (x, y), in the coordinate space of the object's Boundary, hits
    // the region: it must lie in the Boundary (left <= x < left + width,
    // top <= y < top + height); with testObjectPath, inside the object's own
    // path when it has one (path objects); and inside one area's path, each
    // placed at the Boundary's top-left corner with the object's effective
    // line width and miter limit. False for a null object.
    bool HitTest(const CGraphicUnit* object, float x, float y, bool testObjectPath) const;

private:
    CActions* m_owner;
    std::vector<std::unique_ptr<CActionArea>> m_areas;
};

}  // namespace XK
