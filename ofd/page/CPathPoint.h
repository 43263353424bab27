// One entry of a path data (CPathData): a point or a parameter pair and the
// entry's type. Most commands take one entry; Q, B and A take more, and the
// entries after their first one carry type 0:
//   1 S  start of a subpath at (x, y)
//   2 M  move to (x, y)
//   3 L  line to (x, y)
//   4 Q  control point; the next entry is the end point
//   5 B  first control point; the next two are the second control point and
//        the end point
//   6 A  (radius x, radius y); then (rotation in degrees, large-arc flag),
//        (sweep flag, 0) and the end point
//   7 C  close the subpath; (x, y) is the point the close leads back to
// Arc flags are stored as floats; any value above 0 counts as set.
#pragma once

namespace XK {

enum PathPointType : int {
    kPathContinuation = 0,
    kPathStart = 1,
    kPathMoveTo = 2,
    kPathLineTo = 3,
    kPathQuadTo = 4,
    kPathBezierTo = 5,
    kPathArcTo = 6,
    kPathClose = 7,
};

struct CPathPoint {
    float x = 0.0f;
    float y = 0.0f;
    int type = kPathContinuation;

    bool operator==(const CPathPoint&) const = default;
};

}  // namespace XK
