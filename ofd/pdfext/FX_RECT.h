// A rectangle of whole device pixels: left and top included, right and
// bottom excluded. A plain value.
#pragma once

#include <algorithm>

namespace XK {

struct FX_RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    void Intersect(const FX_RECT& other) {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
        if (IsEmpty()) *this = FX_RECT{};
    }
    bool operator==(const FX_RECT&) const = default;
};

}  // namespace XK
