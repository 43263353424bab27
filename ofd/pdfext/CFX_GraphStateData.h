// The stroke parameters of a path: width, cap, join, miter limit and dashes.
// A plain value, copied whole.
#pragma once

#include <vector>

namespace XK {

struct CFX_GraphStateData {
    enum LineCap : int { kLineCapButt = 0, kLineCapRound = 1, kLineCapSquare = 2 };
    enum LineJoin : int { kLineJoinMiter = 0, kLineJoinRound = 1, kLineJoinBevel = 2 };

    LineCap lineCap = kLineCapButt;
    LineJoin lineJoin = kLineJoinMiter;
    float lineWidth = 1.0f;
    float miterLimit = 10.0f;
    float dashPhase = 0.0f;
    // Alternating on and off lengths; empty for a solid line.
    std::vector<float> dashArray;
};

}  // namespace XK
