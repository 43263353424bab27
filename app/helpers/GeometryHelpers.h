// Small geometry and style tables shared by the tools: integer rectangles
// and points (QRect's own convention: right = left + width - 1, so a
// rectangle of width 0 has right = left - 1), the dash patterns of the
// line-style codes, the annotation subtypes the reader knows and the
// tools' cursors.
#pragma once

#include <vector>

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QString>

// x clamped into [left, right], then y into [top, bottom]; the lower
// bound is applied first, so an inverted rectangle yields right / bottom.
QPoint ClampPointToRect(const QPoint& point, const QRect& rect);

// Swaps left and right when right < left - 1, top and bottom when
// bottom < top - 1; in place, and returned.
QRect& NormalizeRect(QRect& rect);

// rect normalised and moved inside bounds (normalised as well): its size
// kept where it fits, cut to the bounds where it does not.
QRect MoveRectInside(const QRect& bounds, const QRect& rect);

// Where the main window first shows on a screen whose free area is
// available: 85 % of that area's width and height, never below minimum nor
// beyond the area, centred in it (a screen smaller than minimum puts the
// window at its top-left corner).
QRect InitialWindowRect(const QRect& available, const QSize& minimum);

// The OFD dash array in millimetres of a line-style code: 1 {0.96, 0.96},
// 2 {3.84, 2.88}, 3 {7.68, 2.88}, 4 {3.84, 2.88, 0.96, 2.88},
// 5 {7.68, 2.88, 0.96, 2.88}, 6 {7.68, 2.88, 0.96, 2.88, 0.96, 2.88};
// empty (solid) for any other code.
std::vector<float> GetPageDashPattern(int lineStyle);
// The Qt pen dash pattern in pen widths: 1 {2, 2}, 2 {6, 2}, 3 {12, 2},
// 4 {6, 2, 2, 2}, 5 {12, 2, 2, 2}, 6 {12, 2, 2, 2, 2, 2}; empty otherwise.
QList<qreal> GetScreenDashPattern(int lineStyle);

// True exactly for "Line", "Arrow", "Ellipse", "Rectangle", "Highlight",
// "Underline", "Squiggly", "Strikeout", "Stamp", "Note", "Insert",
// "Delete", "Replace" (case counts).
bool IsKnownAnnotSubtype(const QString& subtype);

// The cursor of a tool-cursor code: 0 pointing hand, 1 arrow, 2 cross,
// 3 I-beam, 4 size-all, 5 size-BDiag, 6 size-vertical, 7 size-FDiag,
// 8 size-horizontal, 9 drag-copy, 10 drag-move, 11 forbidden; the default
// (arrow) cursor for other codes.
QCursor CreateCursorByType(int code);
