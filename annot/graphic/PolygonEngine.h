// The vertex tools' gesture rules (polygon, polyline, cloud), without
// widget, view or document: each left press adds a vertex on one page,
// clamped into it, one pixel pressed again in a row taken once; a press on
// another page view starts the collection there; moves put the rubber
// chain's pointer, clamped likewise; a double click answers what the
// vertices become:
//   - "new annotation" with three vertices or more (the polygon closed,
//     the polyline open: the handler's choice), the collection over;
//   - "drop" with fewer: the polygon and polyline tools stop collecting,
//     the cloud tool (kCloud) goes on collecting and answers "none";
//   - "none" while nothing is collected.
// A right button release abandons the collection.
//
// Presses and moves come as view pixels through the page's mapping
// (ToolPage); the vertices are kept as those pixels (the rubber chain, the
// cloud's outline) and as page millimetres, taken at each press. Not
// thread-safe; the tool's thread only.
#pragma once

#include <vector>

#include <QPoint>
#include <QPointF>

#include "annot/ToolPage.h"

class PolygonEngine {
public:
    enum class Kind { kPolygon, kCloud };
    enum class Action { kNone, kNewAnnot, kDrop };

    explicit PolygonEngine(Kind kind) : m_kind(kind) {}

    // A press: false, nothing changed, on no page; else the clamped pixel
    // is a vertex unless it repeats the last one.
    bool Press(const ToolPage& page, const QPoint& pixel);
    // A move while collecting, on the collection's page; whether the
    // pointer was set.
    bool Move(const ToolPage& page, const QPoint& pixel);
    // The double click. On kNewAnnot the collection is over and its
    // vertices stay for the handler to read until Reset.
    Action DoubleClick();
    // A right button release: the collection abandoned.
    void Abandon() { Reset(); }
    // Not collecting, no vertices, no pointer.
    void Reset();
    // The vertices and the pointer dropped; collecting stays as it is.
    void ClearVertices();

    bool IsCollecting() const { return m_collecting; }
    // The vertices as view pixels and in page millimetres.
    const std::vector<QPoint>& Pixels() const { return m_pixels; }
    const std::vector<QPointF>& Points() const { return m_points; }
    // The rubber chain's end, once a move set it.
    bool HasPointer() const { return m_pointer.x() != -1 && m_pointer.y() != -1; }
    QPoint Pointer() const { return m_pointer; }
    // The page view of the collection (ToolPage::key).
    const void* PageKey() const { return m_key; }

private:
    Kind m_kind;
    bool m_collecting = false;
    std::vector<QPoint> m_pixels;
    std::vector<QPointF> m_points;
    QPoint m_pointer{-1, -1};
    const void* m_key = nullptr;
};
