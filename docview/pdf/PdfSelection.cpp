/*
 * Folds the rectangles in one pass into a growing current rectangle, which is stored and started
 * anew when the next one does not join it.
 */
#include "docview/pdf/PdfSelection.h"

#include <cmath>

namespace {

constexpr double kJoin = 5.0;

bool Joins(const QRectF& current, const QRectF& next, int q) {
    if (!current.intersects(next)) {
        double gap = 0.0;
        // The gap runs from the end of current to the start of next in reading direction:
        // unturned, right 100 and left 104 give 4 and pass, left 106 does not.
        switch (q) {
        case 1:
            gap = next.top() - current.bottom();
            break;
        case 2:
            gap = next.right() - current.left();
            break;
        case 3:
            gap = next.bottom() - current.top();
            break;
        default:
            gap = next.left() - current.right();
            break;
        }
        if (std::fabs(gap) > kJoin) {
            return false;
        }
    }
    const double edge = q % 2 == 0 ? next.top() - current.top() : next.left() - current.left();
    return std::fabs(edge) <= kJoin;
}

}  // namespace

std::vector<QRectF> MergeSelectionRects(const std::vector<QRectF>& viewRects, int quarterTurns) {
    // Brings negative turns into 0-3 as well: -1 becomes 3.
    const int q = ((quarterTurns % 4) + 4) % 4;
    std::vector<QRectF> merged;
    QRectF current;
    bool haveCurrent = false;
    for (const QRectF& rect : viewRects) {
        if (!haveCurrent) {
            current = rect;
            haveCurrent = true;
        } else if (Joins(current, rect, q)) {
            current = current.united(rect);
        } else {
            merged.push_back(current);
            current = rect;
        }
    }
    // The last run has no successor to push it.
    if (haveCurrent) {
        merged.push_back(current);
    }
    return merged;
}
