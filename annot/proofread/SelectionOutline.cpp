#include "annot/proofread/SelectionOutline.h"

#include <QPointF>

#include "ofd/page/CPathData.h"

namespace {

constexpr float kJoin = 0.5f;

bool Within(float d) { return d > 0 && d < kJoin; }

// Down the right side, then up the left side, closed (the close record at
// the contour's start).
void EmitContour(std::vector<XK::CPathPoint>& out, const std::vector<QPointF>& left,
                 const std::vector<QPointF>& right) {
    if (right.empty()) return;
    auto add = [&out](const QPointF& p, int type) {
        out.push_back({static_cast<float>(p.x()), static_cast<float>(p.y()), type});
    };
    add(right[0], XK::kPathMoveTo);
    for (size_t i = 1; i < right.size(); ++i) add(right[i], XK::kPathLineTo);
    for (auto it = left.rbegin(); it != left.rend(); ++it) add(*it, XK::kPathLineTo);
    add(right[0], XK::kPathClose);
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
    // The records are gathered and appended at once: the path tells its
    // owner of a change once, not once a point.
    std::vector<XK::CPathPoint> records;
    records.reserve(lines.size() * 7);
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
            EmitContour(records, left, right);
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
    EmitContour(records, left, right);
    path->AppendPoints(records);
    return path;
}
