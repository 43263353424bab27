// A rectangle given by its origin (the corner with the smallest x and y) and
// its extent, the form OFD boxes and clip boxes take.
#pragma once

namespace XK {

struct CFX_RectF {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float right() const { return left + width; }
    float bottom() const { return top + height; }
};

}  // namespace XK
