// The eraser's gesture rules and what its square does to a path, without
// widget or document:
//   - a press starts a drag (one undo group), ending one still under way
//     first, and erases at the press, pictures included;
//   - a move erases while the drag stays on the press's page view: paths
//     at every move, soft-pen pictures only at samples more than 4 pixels
//     (across or down) from the last one;
//   - a release, or leaving the tool, ends the drag.
// The square is the 24 × 24 view pixels around the pointer. A path loses
// the records whose point, mapped to the view and truncated, falls in the
// square; the next record kept after them starts a new subpath, and then
// single points (a move followed by a move, or last) go. Whether the
// document may be edited is the handler's test, before the press.
//
// Presses and moves come as view pixels of a page (ToolPage). Not
// thread-safe; the tool's thread only.
#pragma once

#include <vector>

#include <QPoint>
#include <QRect>

#include "annot/ToolPage.h"
#include "ofd/page/CPathPoint.h"
#include "ofd/pdfext/CFX_Matrix.h"

class EraserEngine {
public:
    // What an event asks of the handler, in this order.
    struct Step {
        bool finish = false;    // end the drag under way
        bool start = false;     // begin a drag on the event's page view
        bool erase = false;     // erase under Square(pixel)
        bool pictures = false;  // the soft-pen pictures too (a sample)
    };

    Step Press(const ToolPage& page, const QPoint& pixel);
    Step Move(const ToolPage& page, const QPoint& pixel);
    // A release or the tool left: ends the drag under way.
    Step Release();
    // The drag forgotten without ending it (its document went).
    void Reset();
    bool IsErasing() const { return m_erasing; }

    static QRect Square(const QPoint& pixel) { return QRect(pixel - QPoint(12, 12), QSize(24, 24)); }

    // One path under the square: its records in their own coordinates,
    // (ox, oy) their offset to page millimetres, display page millimetres
    // to view pixels.
    struct PathCut {
        // The square took a record.
        bool hit = false;
        // The records left, a move where a taken one was before; single
        // points are the caller's to drop (DropSinglePoints), once it knows
        // the path changes.
        std::vector<XK::CPathPoint> kept;
        // The page box of the records taken and of their three neighbours
        // on either side (whose segments and joins go with them); set on a
        // hit.
        float left = 0, top = 0, right = 0, bottom = 0;
    };
    static PathCut CutPath(const std::vector<XK::CPathPoint>& points, float ox, float oy, const XK::CFX_Matrix& display,
                           const QRect& square);
    // The records without single points: a move followed by a move, or a
    // move at the end.
    static std::vector<XK::CPathPoint> DropSinglePoints(const std::vector<XK::CPathPoint>& points);

private:
    bool m_erasing = false;
    const void* m_key = nullptr;
    QPoint m_sample;
};
