// The geometry of an OFD path: a list of typed entries (CPathPoint) built
// with move, line, curve, arc and close operations or read from the
// "AbbreviatedData" text, and its conversion into a CFX_PathData outline,
// a bounding box and a stroke hit test.
//
// Ownership: a path data belongs to the object that created it (a path
// object, an action's area, an annotation appearance) and is deleted with
// it. It keeps two untyped links and owns neither:
//  - the owner (and its kind, see OwnerKind), which receives a modified
//    notice after every change of the entries (NotifyOwner);
//  - the holder, the path object that keeps an outline of these entries and
//    rebuilds it after every change (OnPathDataChanged), after the notice.
// Operations that add many entries at once (AppendPoints, CopyFrom,
// TakePoints) notify once.
//
// Threads: no locking; a path data is used by its document's thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ofd/package/NumberText.h"
#include "ofd/page/CPathPoint.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"

namespace XK {

class IPathDataHolder;

class CPathData {
public:
    CPathData() = default;
    ~CPathData() = default;
    CPathData(const CPathData&) = delete;
    CPathData& operator=(const CPathData&) = delete;

    // A new empty path data without owner or holder, owned by the caller.
    static CPathData* Create();

    // ---- links ------------------------------------------------------------
    // Stores both; sends nothing.
    void SetOwner(void* owner, int ownerKind);
    void* GetOwner() const { return m_owner; }
    int GetOwnerKind() const { return m_ownerKind; }
    void SetHolder(IPathDataHolder* holder) { m_holder = holder; }
    IPathDataHolder* GetHolder() const { return m_holder; }
    // The owner's modified notice (NotifyOwnerModified); nothing without an
    // owner. Unlike a graphic object's change, no layer is flagged.
    void NotifyOwner(bool flag);

    // ---- entries ------------------------------------------------------------
    size_t GetPointCount() const { return m_points.size(); }
    const std::vector<CPathPoint>& GetPoints() const { return m_points; }
    // Entry index; an index at or past the end gives the last entry; null
    // when there are no entries.
    const CPathPoint* GetPoint(size_t index) const;
    // The start point of the current subpath (where a close leads back to).
    void GetStartPoint(float& x, float& y) const;
    // The end point of the last command.
    void GetCurrentPoint(float& x, float& y) const;
    // True after any drawing command until a close.
    bool IsSubpathOpen() const { return m_subpathOpen; }

    // ---- editing (each change notifies) -------------------------------------
    // Nothing while a subpath is open; else starts one at (x, y) (entry type 1).
    void StartAt(float x, float y);
    // The subpath start moves to (x, y) only when no subpath is open.
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void QuadTo(float cx, float cy, float x, float y);
    void BezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // The arc's parameters are stored as given: radii, rotation in degrees,
    // the large-arc and sweep flags (above 0 = set) and the end point.
    void ArcTo(float rx, float ry, float rotation, float large, float sweep, float x, float y);
    // Nothing when no subpath is open; else an entry of type 7 at the
    // subpath start, which becomes the current point.
    void ClosePath();
    // Appends the entries as they are; nothing for an empty list. When no
    // subpath was open, entry 0 of the whole path becomes the subpath start.
    void AppendPoints(const std::vector<CPathPoint>& points);
    // AppendPoints with the other's entries; nothing for null or empty.
    void AppendPathData(const CPathData* other);
    // Replaces the entries by copies of the other's, takes its subpath start;
    // nothing for null or empty.
    void CopyFrom(const CPathData* other);
    // CopyFrom, then deletes other. An other without entries is deleted and
    // nothing changes; null, or this path data itself, does nothing.
    void TakePoints(CPathData* other);
    // Replaces entry index (x, y and type); nothing at or past the end.
    void SetPoint(const CPathPoint& point, size_t index);
    // Moves every entry that holds a point (not an arc's radii, rotation and
    // flags), the subpath start and the current point.
    void Translate(float dx, float dy);
    // Removes all entries; start and current point (0, 0), no open subpath.
    void Clear();

    // ---- AbbreviatedData ------------------------------------------------------
    // The entries as an AbbreviatedData text, one command per entry type
    // (S, M, L, Q, B, A with their numbers, C alone), a blank before every
    // command but the first and always before C; numbers are written with
    // FloatToWString(precision, value).
    void ToAbbreviatedData(int precision, std::wstring& text) const;
    // Reads the text's commands into pathData (appending) and, when target is
    // not null, appends the outline of the whole path data to it. False, with
    // nothing changed, for a null path data or an empty text; malformed text
    // never fails (unknown characters are skipped, a missing or malformed
    // number reads as 0, as do infinite ones).
    static bool ParseAbbreviatedData(CPathData* pathData, CFX_PathData* target, const std::wstring& text);

    // ---- geometry -------------------------------------------------------------
    // Appends the outline of the entries under the matrix: quadratic curves
    // become cubic ones, arcs cubic curves of at most a quarter turn.
    void BuildFXPathData(CFX_PathData& target, const CFX_Matrix& matrix) const;
    // The box of the outline, control points included; zeros when empty.
    OfdBox GetBounds() const;
    // Whether the point hits the stroke of the path placed with its origin at
    // (originX, originY). A path of one move and one line is hit within 0.5
    // of that line (the tolerance is not used then); other paths go through
    // CFX_PathClipper::PtInPath at scale 1 with the line width.
    bool HitTestStroke(float originX, float originY, float lineWidth, float miterLimit, float tolerance,
                       float x, float y) const;

private:
    void Append(float x, float y, int type) { m_points.push_back({x, y, type}); }
    // The owner's notice, then the holder's rebuild.
    void Changed();

    void* m_owner = nullptr;
    int m_ownerKind = 0;
    IPathDataHolder* m_holder = nullptr;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_currentX = 0.0f;
    float m_currentY = 0.0f;
    bool m_subpathOpen = false;
    std::vector<CPathPoint> m_points;
};

}  // namespace XK
