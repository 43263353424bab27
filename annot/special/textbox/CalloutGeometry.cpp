/*
 * Computes a callout's frame, leader and arrow head from two points and reads these parts back
 * from an annotation. LayoutCallout places the frame and has PlaceCalloutLeader choose knee and
 * attach point; ComputeArrowHead gives the barbs, and AppendCalloutPath strings such points into
 * one path. The readers depend on the point order of that path, on the path being the appearance's
 * first object with the text after it, and on the order anchor, knee, attach in the Vertices.
 * Layout works in view pixels, while the readers work in the annotation's units.
 */
#include "annot/special/textbox/CalloutGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "annot/graphic/DrawingGeometry.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

// Measured from the normal of the leader, so each barb stands 0.5 pi - 0.4 pi = 0.1 pi, or 18
// degrees, off the leader itself.
constexpr double kBarbAngle = 1.2566371;  // 0.4 pi
// The barb length, in path units, that GetCalloutArrowScale reads as scale 1.
constexpr float kArrowUnit = 6.4764504f;

// The width in pixels of a square of side mm millimetres.
int SquarePixels(const CalloutMetrics& m, float mm) {
    // Metrics without a conversion, as made for a null view, give 0 pixels.
    if (!m.pageRectToDevice) return 0;
    const QRect r = m.pageRectToDevice({0, 0, mm, mm});
    return r.right() - r.left() + 1;
}

// Only object 0 is looked at, and null is returned when it is not a path.
XK::CPathObject* FirstPath(IQD_Annot* annot) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    XK::CGraphicObject* object = appearance && appearance->GetObjectCount() > 0 ? appearance->GetObject(0) : nullptr;
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

// Accepts a part only when the whole of it is one finite number. std::from_chars does not depend
// on the locale, so the decimal sign is a point everywhere. It takes no leading plus, which is
// skipped by hand, and it does accept "inf" and "nan", which isfinite rejects.
bool ReadNumber(const std::wstring& part, double& out) {
    if (part.empty() || part.size() > 64) return false;
    std::string ascii;
    for (const wchar_t c : part) {
        if (c >= 128) return false;
        ascii.push_back(static_cast<char>(c));
    }
    const char* begin = ascii.data();
    const char* end = begin + ascii.size();
    if (*begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

// The stored leader points; false when the Vertices do not hold them.
bool ReadLeader(IQD_Annot* annot, QPointF& anchor, QPointF& knee, QPointF& attach) {
    auto* base = annot ? annot->GetXKAnnot() : nullptr;
    return base && ParseCalloutVertices(base->GetVertices(), anchor, knee, attach);
}

}  // namespace

CalloutMetrics CalloutMetricsOf(IQD_PageView* view) {
    CalloutMetrics metrics;
    if (!view) return metrics;
    metrics.pageRect = view->GetPageRect();
    if (auto* page = dynamic_cast<IQD_OFD_PageView*>(view))
        if (XK::CPage* sdk = page->GetSdkPage()) metrics.quarter = ((sdk->GetRotate() / 90) % 4 + 4) % 4;
    // The function holds the bare view pointer, so the metrics must not be used after the view is
    // gone.
    metrics.pageRectToDevice = [view](const XK::CFX_RectF& box) { return view->PageRectToDevice(box); };
    return metrics;
}

QRect UnionPointRect(const QPoint& p, const QRect& r) {
    return QRect(QPoint(std::min(r.left(), p.x()), std::min(r.top(), p.y())),
                 QPoint(std::max(r.right(), p.x()) - 1, std::max(r.bottom(), p.y()) - 1));
}

void LayoutCallout(const CalloutMetrics& m, QPoint& anchor, const QPoint& end, QPoint& knee, QPoint& attach,
                   QRect& frame) {
    const XK::CFX_RectF& page = m.pageRect;
    // The usable area is the page less one pixel on each side: a page from 0 with width 100 gives
    // left 1 and, QRect's right being inclusive, 1 + 98 - 1 = 98.
    const int left = static_cast<int>(page.left + 1), top = static_cast<int>(page.top + 1);
    const QRect inner(QPoint(left, top), QPoint(left + static_cast<int>(page.width - 2) - 1,
                                                top + static_cast<int>(page.height - 2) - 1));
    anchor = ClampPointToRect(anchor, inner);
    // A new frame is 35 by 8 mm, measured through the view so that it follows the zoom. Without a
    // conversion the null QRect has right -1 and left 0, so both sizes come out as 0.
    const QRect unit = m.pageRectToDevice ? m.pageRectToDevice({0, 0, 35, 8}) : QRect();
    int width = unit.right() - unit.left() + 1;
    int height = unit.bottom() - unit.top() + 1;
    // On a page turned by 90 or 270 degrees the two sizes change places, as the converted box lies
    // on its side there.
    if (m.quarter % 2 == 1) std::swap(width, height);
    // The frame starts at the pointer and is centred on it vertically: 80 pixels high at y 200, it
    // runs from 160 to 240. It is moved inside before the leader is placed, since the leader
    // depends on its final position.
    frame = MoveRectInside(inner, QRect(QPoint(end.x(), end.y() - height / 2), QPoint(end.x() + width, end.y() + height / 2)));
    PlaceCalloutLeader(m, 1.0f, anchor, frame, knee, attach);
}

void LayoutCallout(IQD_PageView* view, QPoint& anchor, const QPoint& end, QPoint& knee, QPoint& attach, QRect& frame) {
    LayoutCallout(CalloutMetricsOf(view), anchor, end, knee, attach, frame);
}

// Picks the side of the frame that the leader leaves from, with the knee 3 mm times the scale away
// from that side's middle. Left and right are tested before top and bottom. For a frame from (100,
// 50) to (200, 90) and 10 pixels of distance, anchor (95, 20) gives knee (150, 40) and attach
// (150, 50), while anchor (80, 20) gives (90, 70) and (100, 70).
void PlaceCalloutLeader(const CalloutMetrics& m, float s, const QPoint& a, const QRect& frame, QPoint& knee,
                        QPoint& attach) {
    const int d = SquarePixels(m, 3 * s);
    const int x1 = frame.left(), y1 = frame.top(), x2 = frame.right(), y2 = frame.bottom();
    const int cy = y1 + (y2 - y1 + 1) / 2;
    const int cx = x1 + (x2 - x1 + 1) / 2;
    if (a.x() < x1 - d) {
        knee = {x1 - d, cy}, attach = {x1, cy};
    } else if (a.x() > x2 + d) {
        knee = {x2 + d, cy}, attach = {x2, cy};
    } else if (a.y() < y1 - d) {
        knee = {cx, y1 - d}, attach = {cx, y1};
    } else if (a.y() > y2 + d) {
        knee = {cx, y2 + d}, attach = {cx, y2};
    } else if (a.x() < cx) {
        knee = {x1 - d, cy}, attach = {x1, cy};
    } else {
        knee = {x2 + d, cy}, attach = {x2, cy};
    }
}

void PlaceCalloutLeader(IQD_PageView* view, float scale, const QPoint& anchor, const QRect& frame, QPoint& knee,
                        QPoint& attach) {
    PlaceCalloutLeader(CalloutMetricsOf(view), scale, anchor, frame, knee, attach);
}

// Computes the free ends of the two barbs, which start at the anchor and point back towards the
// knee. When knee and anchor coincide there is no direction: the answer is false and both outputs
// stay untouched.
bool ComputeArrowHead(const CalloutMetrics& m, float s, const QPoint& k, const QPoint& a, QPointF& p1, QPointF& p2) {
    const double dx = k.x() - a.x(), dy = k.y() - a.y();
    if (dx == 0 && dy == 0) return false;
    // atan(-dx / dy), with the horizontal leader's division by zero spelt
    // out: +inf gives pi / 2, -inf -pi / 2.
    const double theta = dy != 0 ? std::atan(-dx / dy) : (-dx > 0 ? M_PI / 2 : -M_PI / 2);
    // With 3 mm covering 10 pixels at scale 1, a barb is 2 * (10 + 1) = 22 pixels long.
    const double len = 2.0 * (SquarePixels(m, 3 * s) + s);
    const double a1 = theta + kBarbAngle, a2 = theta - kBarbAngle;
    // The arctangent covers only half a turn and cannot tell a knee above from one below, so the
    // signs are flipped here. For a knee straight above, theta is 0 and both barbs get a smaller y
    // than the anchor.
    if (k.y() < a.y()) {
        p1 = {a.x() - len * std::cos(a1), a.y() - len * std::sin(a1)};
        p2 = {a.x() + len * std::cos(a2), a.y() + len * std::sin(a2)};
    } else {
        p1 = {a.x() + len * std::cos(a1), a.y() + len * std::sin(a1)};
        p2 = {a.x() - len * std::cos(a2), a.y() - len * std::sin(a2)};
    }
    return true;
}

bool ComputeArrowHead(IQD_PageView* view, float scale, const QPoint& knee, const QPoint& anchor, QPointF& p1,
                      QPointF& p2) {
    return ComputeArrowHead(CalloutMetricsOf(view), scale, knee, anchor, p1, p2);
}

bool ParseCalloutVertices(const std::wstring& text, QPointF& anchor, QPointF& knee, QPointF& attach) {
    std::vector<std::wstring> parts(1);
    for (const wchar_t c : text) {
        if (c == L' ')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    // Each of the six numbers is followed by one space, so "1 2 3 4 5 6 " splits into seven parts
    // with the last one empty. A missing final space or a doubled one is refused.
    if (parts.size() != 7 || !parts[6].empty()) return false;
    double v[6];
    for (int i = 0; i < 6; ++i)
        if (!ReadNumber(parts[static_cast<size_t>(i)], v[i])) return false;
    // The outputs are written only after all six numbers have been read, so a refused text leaves
    // them unchanged.
    anchor = {v[0], v[1]};
    knee = {v[2], v[3]};
    attach = {v[4], v[5]};
    return true;
}

std::wstring CalloutVerticesText(const QPointF& anchor, const QPointF& knee, const QPointF& attach) {
    return FixedVerticesText({anchor, knee, attach});
}

// When the Vertices cannot be read, out keeps the caller's value, so a default set beforehand
// survives. The knee and attach getters work the same way.
void GetCalloutAnchor(IQD_Annot* annot, QPointF& out) {
    QPointF a = out, k, t;
    if (ReadLeader(annot, a, k, t)) out = a;
}

void GetCalloutKnee(IQD_Annot* annot, QPointF& out) {
    QPointF a, k = out, t;
    if (ReadLeader(annot, a, k, t)) out = k;
}

void GetCalloutAttachPoint(IQD_Annot* annot, QPointF& out) {
    QPointF a, k, t = out;
    if (ReadLeader(annot, a, k, t)) out = t;
}

float GetCalloutLeaderScale(IQD_Annot* annot) {
    QPointF knee, attach;
    GetCalloutKnee(annot, knee);
    GetCalloutAttachPoint(annot, attach);
    return static_cast<float>(std::fabs(attach.x() - knee.x()) / 3.0);
}

float GetCalloutArrowScale(IQD_Annot* annot) {
    XK::CPathObject* path = FirstPath(annot);
    const XK::CPathData* data = path ? path->GetPathData() : nullptr;
    if (!data || data->GetPointCount() < 2) return 1.0f;
    // Points 0 and 1 are the first barb's end and the anchor, in the order AppendCalloutPath
    // writes them. A distance of 12.9529 gives 12.9529 / 6.47645 = 2.
    const XK::CPathPoint& a = data->GetPoints()[0];
    const XK::CPathPoint& b = data->GetPoints()[1];
    return std::hypot(b.x - a.x, b.y - a.y) / kArrowUnit;
}

// Finds the frame as the bounds of the path from point 6 on, behind three arrow head and three
// leader points. The result is in page coordinates; out is left alone when there is no path or it
// has no points.
void GetCalloutTextRect(IQD_Annot* annot, XK::CFX_RectF& out) {
    XK::CPathObject* path = FirstPath(annot);
    const XK::CPathData* data = path ? path->GetPathData() : nullptr;
    if (!data || data->GetPointCount() == 0) return;
    const std::vector<XK::CPathPoint>& points = data->GetPoints();
    // Reading past the end gives the last point.
    const size_t first = std::min<size_t>(6, points.size() - 1);
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = first; i < points.size(); ++i) {
        const XK::CPathPoint& p = points[i];
        // A closing entry is no corner of the frame, so its coordinates must not widen the bounds.
        if (p.type == XK::kPathClose) continue;
        if (!any) {
            minX = maxX = p.x, minY = maxY = p.y, any = true;
            continue;
        }
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (!any) minX = maxX = points[first].x, minY = maxY = points[first].y;
    XK::CFX_RectF box{minX, minY, maxX - minX, maxY - minY};
    const XK::OfdMatrix m = path->GetCTM();
    if (!(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0)) {
        const QPointF corners[4] = {{box.left, box.top}, {box.right(), box.top}, {box.left, box.bottom()},
                                    {box.right(), box.bottom()}};
        // A rotation or skew can turn any corner into the outermost one, so all four are
        // transformed and their bounds taken anew.
        double l = 0, t = 0, r = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            const double x = m.a * corners[i].x() + m.c * corners[i].y() + m.e;
            const double y = m.b * corners[i].x() + m.d * corners[i].y() + m.f;
            if (i == 0 || x < l) l = x;
            if (i == 0 || x > r) r = x;
            if (i == 0 || y < t) t = y;
            if (i == 0 || y > b) b = y;
        }
        box = {static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l), static_cast<float>(b - t)};
    }
    const XK::CFX_RectF boundary = annot->GetBoundary();
    // Path coordinates count from the annotation's boundary: a frame at (10, 5) in a boundary at
    // (100, 200) lies at (110, 205) on the page.
    box.left += boundary.left;
    box.top += boundary.top;
    out = box;
}

// Moves the text objects to the frame's starting corner for the page rotation, keeping their sizes
// and the distances between lines. The first text object found sets the reference, so it must be
// the first line.
void AlignCalloutTextObjects(IQD_Annot* annot, int quarter, float inset) {
    XK::CPageBlockObject* appearance = annot ? annot->GetAppearance() : nullptr;
    if (!appearance || appearance->GetObjectCount() <= 1) return;
    const int q = ((quarter % 4) + 4) % 4;
    // Starts as the whole boundary, which remains in use if the path yields no frame.
    XK::CFX_RectF text = annot->GetBoundary();
    GetCalloutTextRect(annot, text);
    const XK::CFX_RectF boundary = annot->GetBoundary();
    const float tx = text.left - boundary.left + inset, ty = text.top - boundary.top + inset;
    const float tw = text.width - 2 * inset, th = text.height - 2 * inset;
    bool first = true;
    float base = 0;
    for (int i = 1; i < appearance->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = appearance->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectText) continue;
        auto* unit = static_cast<XK::CGraphicUnit*>(object);
        const XK::OfdBox own = unit->GetBoundary();
        // The edge that leads in the direction in which lines follow each other: top, left, bottom
        // or right for quarters 0 to 3.
        const float line = q == 0 ? own.y : q == 1 ? own.x : q == 2 ? own.y + own.height : own.x + own.width;
        if (first) base = line, first = false;
        const float off = line - base;
        const float ow = own.width, oh = own.height;
        XK::OfdBox next{};
        switch (q) {
            // With tx 11, ty 6 and lines at y 2 and 7, the offsets are 0 and 5, and the lines go
            // to y 6 and 11. The other cases do the same from the bottom left, bottom right and
            // top right corner.
            case 0: next = {tx, ty + off, ow, oh}; break;
            case 1: next = {tx + off, ty + th - oh, ow, oh}; break;
            case 2: next = {tx + tw - ow, ty + th - oh + off, ow, oh}; break;
            default: next = {tx + tw - ow + off, ty, ow, oh}; break;
        }
        unit->SetBoundary(next);
    }
    annot->UpdateAppearance();
}

void AppendCalloutPath(XK::CPathData* path, const QPointF* p1, const QPointF* p2, const QPointF& anchor,
                       const QPointF& knee, const QPointF& attach, const XK::CFX_RectF& frame) {
    if (!path) return;
    // Without both barbs the head collapses onto the anchor instead of being left out, so that the
    // frame still begins at point 6, where GetCalloutTextRect looks for it.
    const QPointF b1 = p1 && p2 ? *p1 : anchor, b2 = p1 && p2 ? *p2 : anchor;
    auto f = [](double v) { return static_cast<float>(v); };
    path->MoveTo(f(b1.x()), f(b1.y()));
    path->LineTo(f(anchor.x()), f(anchor.y()));
    path->LineTo(f(b2.x()), f(b2.y()));
    path->MoveTo(f(anchor.x()), f(anchor.y()));
    path->LineTo(f(knee.x()), f(knee.y()));
    path->LineTo(f(attach.x()), f(attach.y()));
    path->MoveTo(frame.left, frame.top);
    path->LineTo(frame.right(), frame.top);
    path->LineTo(frame.right(), frame.bottom());
    path->LineTo(frame.left, frame.bottom());
    path->ClosePath();
}
