/*
 * Provides integer rectangle arithmetic and fixed lookup tables for line styles, annotation names
 * and cursors. MoveRectInside normalises copies of its two rectangles and then treats each axis
 * alone through MoveInside, which works on inclusive ends. The functions keep no state beyond
 * constant tables, and codes outside a table get an empty or default result, not an error.
 */
#include "app/helpers/GeometryHelpers.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Moves [low, high] inside [lowBound, highBound], keeping its length where
// it fits and cutting it to the bounds where it does not.
void MoveInside(int lowBound, int highBound, int& low, int& high) {
    // Widened before subtracting, since the distance between two int ends can exceed an int. Both
    // spans are one less than the pixel count, so they compare correctly.
    const long long span = static_cast<long long>(high) - low;
    const long long boundSpan = static_cast<long long>(highBound) - lowBound;
    if (span >= boundSpan) {
        low = lowBound;
        high = highBound;
        return;
    }
    // In bounds 0 to 99, the range 90 to 119 has span 29: its high end passes 99, so it becomes 70
    // to 99. At most one end can be outside here, because the span is known to be the smaller one.
    if (low < lowBound) {
        low = lowBound;
        high = static_cast<int>(lowBound + span);
    } else if (high > highBound) {
        high = highBound;
        low = static_cast<int>(highBound - span);
    }
}

}  // namespace

QPoint ClampPointToRect(const QPoint& point, const QRect& rect) {
    return QPoint(std::min(std::max(point.x(), rect.left()), rect.right()),
                  std::min(std::max(point.y(), rect.top()), rect.bottom()));
}

QRect& NormalizeRect(QRect& rect) {
    // The margin of 1 leaves an empty rectangle (right = left - 1) as it is. Ends of 10 and 4 are
    // swapped to 4 and 10.
    if (rect.right() < rect.left() - 1) {
        // Saved first because setLeft moves only that edge and overwrites the value the right edge
        // needs.
        const int left = rect.left();
        rect.setLeft(rect.right());
        rect.setRight(left);
    }
    if (rect.bottom() < rect.top() - 1) {
        const int top = rect.top();
        rect.setTop(rect.bottom());
        rect.setBottom(top);
    }
    return rect;
}

QRect MoveRectInside(const QRect& bounds, const QRect& rect) {
    QRect outer = bounds;
    NormalizeRect(outer);
    QRect inner = rect;
    NormalizeRect(inner);
    int left = inner.left(), right = inner.right(), top = inner.top(), bottom = inner.bottom();
    MoveInside(outer.left(), outer.right(), left, right);
    MoveInside(outer.top(), outer.bottom(), top, bottom);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect InitialWindowRect(const QRect& available, const QSize& minimum) {
    // An area 1920 wide with a minimum of 800 gives 1632, placed 144 from the left. The minimum is
    // applied last and so wins: on an area 800 wide, a minimum of 1000 gives 1000.
    const int width = std::max(minimum.width(), std::min(available.width(), available.width() * 85 / 100));
    const int height = std::max(minimum.height(), std::min(available.height(), available.height() * 85 / 100));
    // Without the max, a window larger than the area would get a negative offset and start outside
    // it.
    const int left = available.left() + std::max(0, (available.width() - width) / 2);
    const int top = available.top() + std::max(0, (available.height() - height) / 2);
    return QRect(left, top, width, height);
}

std::vector<float> GetPageDashPattern(int lineStyle) {
    switch (lineStyle) {
    case 1: return {0.96f, 0.96f};
    case 2: return {3.84f, 2.88f};
    case 3: return {7.68f, 2.88f};
    case 4: return {3.84f, 2.88f, 0.96f, 2.88f};
    case 5: return {7.68f, 2.88f, 0.96f, 2.88f};
    case 6: return {7.68f, 2.88f, 0.96f, 2.88f, 0.96f, 2.88f};
    default: return {};
    }
}

// Entries alternate dash and gap, so each list has an even length, as QPen requires. The codes
// must keep the same meaning as in GetPageDashPattern, so that a line looks alike on screen and in
// the document.
QList<qreal> GetScreenDashPattern(int lineStyle) {
    switch (lineStyle) {
    case 1: return {2, 2};
    case 2: return {6, 2};
    case 3: return {12, 2};
    case 4: return {6, 2, 2, 2};
    case 5: return {12, 2, 2, 2};
    case 6: return {12, 2, 2, 2, 2, 2};
    default: return {};
    }
}

bool IsKnownAnnotSubtype(const QString& subtype) {
    // The array size must equal the number of names: a spare slot would be a null pointer, which
    // compares equal to an empty subtype.
    static const std::array<const char*, 13> kSubtypes = {
        "Line", "Arrow", "Ellipse", "Rectangle", "Highlight", "Underline", "Squiggly",
        "Strikeout", "Stamp", "Note", "Insert", "Delete", "Replace"};
    return std::any_of(kSubtypes.begin(), kSubtypes.end(),
                       [&](const char* known) { return subtype == QLatin1String(known); });
}

QCursor CreateCursorByType(int code) {
    // The position in the table is the cursor code, so entries must not be reordered, and new ones
    // belong at the end.
    static const std::array<Qt::CursorShape, 12> kShapes = {
        Qt::PointingHandCursor, Qt::ArrowCursor,    Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::SizeAllCursor,      Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeFDiagCursor,
        Qt::SizeHorCursor,      Qt::DragCopyCursor,  Qt::DragMoveCursor, Qt::ForbiddenCursor};
    // Checked while code is still signed; a negative code cast to size_t would become a huge
    // index.
    if (code < 0 || code >= static_cast<int>(kShapes.size())) return QCursor();
    return QCursor(kShapes[static_cast<size_t>(code)]);
}
