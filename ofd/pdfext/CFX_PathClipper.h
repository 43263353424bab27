// Boolean operations on paths, stroke outlines and the point-in-path test,
// over the Clipper polygon library (integer coordinates).
//
// A clipper collects pieces: each Add* call makes one piece (a filled path,
// a stroked path or a rectangle, each limited to a box) and GetResult gives
// the union of all pieces. Coordinates are multiplied by the scale (2 to the
// power given at construction) and truncated to integers before Clipper sees
// them, so the scale sets the precision: 8 (power 3) for clip regions in
// device space, 1 (power 0) for hit tests.
//
// Curves are flattened by adaptive subdivision to within 0.25 units of the
// space the matrix maps into. Strokes are outlined with Clipper's offsetter
// and an own dasher; a miter join is squared off at the miter limit (where
// some renderers draw a bevel instead).
//
// A clipper is used by one thread at a time. Nothing here throws: a failure
// inside Clipper (memory, coordinates out of range) drops the piece.
#pragma once

#include <memory>

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class CFX_PathClipper {
public:
    // power is clamped to 0 ... 16.
    explicit CFX_PathClipper(int power);
    ~CFX_PathClipper();
    CFX_PathClipper(const CFX_PathClipper&) = delete;
    CFX_PathClipper& operator=(const CFX_PathClipper&) = delete;

    int GetScale() const;

    // The filled area of the path under the matrix (identity when null),
    // limited to the box under the same matrix; evenOdd picks the fill rule.
    void AddFillPath(const CFX_PathData& path, const CFX_Matrix* matrix, bool evenOdd,
                     const CFX_RectF& box);
    // The area the stroke of the path covers, limited to the box.
    void AddStrokePath(const CFX_PathData& path, const CFX_Matrix* matrix,
                       const CFX_GraphStateData& state, const CFX_RectF& box);
    // The box under the matrix.
    void AddRect(const CFX_RectF& box, const CFX_Matrix* matrix);

    // Appends the union of every piece added so far (non-zero rule) to out:
    // one figure per polygon, move-to, line-tos, and the last point closing
    // the figure, in the coordinates the pieces were given in. Nothing is
    // appended when no piece has any area. The polygons do not overlap, so
    // out may be filled with either rule.
    void GetResult(CFX_PathData& out);

    // Whether (x, y) lies inside the path (odd crossing count) or within
    // half the line width of one of its edges. The path is taken in its own
    // coordinates at this clipper's scale. tolerance is not used; it is kept
    // for the callers' signature.
    bool PtInPath(const CFX_PathData& path, float lineWidth, float miterLimit, float tolerance,
                  float x, float y) const;

    // Appends the outline of the stroke of the path under the matrix to out,
    // one figure (move-to and line-tos, no close flag) per polygon, to be
    // filled with the non-zero rule. Built at a third of a unit. True.
    static bool StrokeToPath(const CFX_PathData& path, const CFX_Matrix* matrix,
                             const CFX_GraphStateData& state, CFX_PathData& out);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace XK
