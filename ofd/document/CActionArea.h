// One area of an action's region: a path ("Area" with a Start point and one
// child per path command: Move, Line, QuadraticBezier, CubicBezier, Arc,
// Close), held as a CPathData. For actions of graphic objects the
// coordinates are relative to the top-left corner of the object's Boundary.
//
// The area owns its path; the path's change notices go to the owner of the
// action list, as that list had it when the area was read. Used on the
// document's thread.
#pragma once

#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CActions;
class CPathData;
class CSaveContext;

class CActionArea : public CSerialObject {
public:
    explicit CActionArea(CActions* owner = nullptr);
    ~CActionArea() override;
    CActionArea(const CActionArea&) = delete;
    CActionArea& operator=(const CActionArea&) = delete;

    // Reads the area's path into a new path data (replacing any held one).
    // Malformed commands are skipped, missing numbers read as 0. False only
    // for a null element.
    bool ParseNode(XmlNodePtr element);
    // "ofd:Area" with Start (the path's current subpath start) and one child
    // per command; a bare "ofd:Area" without a path.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    // Borrowed; null until the area is read.
    CPathData* GetPathData() const { return m_path.get(); }
    CActions* GetOwner() const { return m_owner; }

private:
    CActions* m_owner;
    std::unique_ptr<CPathData> m_path;
};

}  // namespace XK
