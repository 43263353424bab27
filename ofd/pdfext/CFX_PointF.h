// A point of the path geometry: two single-precision coordinates.
#pragma once

namespace XK {

struct CFX_PointF {
    float x = 0.0f;
    float y = 0.0f;
};

}  // namespace XK
