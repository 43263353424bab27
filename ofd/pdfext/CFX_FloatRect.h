// A rectangle given by its edges. In the page and device spaces of this
// library y grows downwards, so `bottom` is the smaller y and `top` the
// larger one, as the bounding boxes of CFX_PathData come out.
#pragma once

namespace XK {

struct CFX_FloatRect {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
    // Edges included.
    bool Contains(float x, float y) const { return x >= left && x <= right && y >= bottom && y <= top; }
    void Inflate(float dx, float dy) {
        left -= dx;
        right += dx;
        bottom -= dy;
        top += dy;
    }
};

}  // namespace XK
