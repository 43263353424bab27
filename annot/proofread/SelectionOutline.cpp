#include "annot/proofread/SelectionOutline.h"

#include <QPointF>

#include "ofd/page/CPathData.h"

namespace {

constexpr float kJoin = 0.5f;

bool Within(float d) { return d > 0 && d < kJoin; }

// Down the right side, then up the left side, closed.
void EmitContour(XK::CPathData* path, const std::vector<QPointF>& left, const std::vector<QPointF>& right) {
    if (right.empty()) return;
    path->MoveTo(static_cast<float>(right[0].x()), static_cast<float>(right[0].y()));
    for (size_t i = 1; i < right.size(); ++i)
        path->LineTo(static_cast<float>(right[i].x()), static_cast<float>(right[i].y()));
    for (auto it = left.rbegin(); it != left.rend(); ++it)
        path->LineTo(static_cast<float>(it->x()), static_cast<float>(it->y()));
    path->ClosePath();
}

}  // namespace

XK::CPathData* BuildSelectionOutline(const std::vector<XK::CFX_RectF>& lines) {
    XK::CPathData* path = XK::CPathData::Create();
    if (lines.empty()) return path;
    if (lines.size() == 1) {
        const XK::CFX_RectF& r = lines[0];
        path->MoveTo(r.left, r.top);
        path->LineTo(r.right(), r.top);
        path->LineTo(r.right(), r.bottom());
        path->LineTo(r.left, r.bottom());
        path->ClosePath();
        return path;
    }
    std::vector<QPointF> left, right;
    auto start = [&](const XK::CFX_RectF& r) {
        left = {{r.left, r.top}, {r.left, r.bottom()}};
        right = {{r.right(), r.top}, {r.right(), r.bottom()}};
    };
    start(lines[0]);
    left.reserve(lines.size() * 3 + 2);
    right.reserve(lines.size() * 3 + 2);
    for (size_t i = 1; i < lines.size(); ++i) {
        const XK::CFX_RectF& p = lines[i - 1];
        const XK::CFX_RectF& c = lines[i];
        if (p.right() < c.left || c.right() < p.left) {
            EmitContour(path, left, right);
            start(c);
            continue;
        }
        if (Within(p.left - c.left)) {
            left.emplace_back(p.left, c.bottom());
        } else if (Within(c.left - p.left)) {
            left.emplace_back(c.left, c.bottom());
        } else if (c.left > p.left) {
            left.insert(left.end(), {{c.left, p.bottom()}, {c.left, c.top}, {c.left, c.bottom()}});
        } else {
            left.insert(left.end(), {{p.left, c.top}, {c.left, c.top}, {c.left, c.bottom()}});
        }
        if (Within(p.right() - c.right())) {
            right.emplace_back(p.right(), c.bottom());
        } else if (Within(c.right() - p.right())) {
            right.emplace_back(c.right(), c.bottom());
        } else if (c.right() > p.right()) {
            right.insert(right.end(), {{p.right(), c.top}, {c.right(), c.top}, {c.right(), c.bottom()}});
        } else {
            right.insert(right.end(), {{c.right(), p.bottom()}, {c.right(), c.top}, {c.right(), c.bottom()}});
        }
    }
    EmitContour(path, left, right);
    return path;
}
