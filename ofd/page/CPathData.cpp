/*
 * Stores a path as a flat list of typed entries and converts it to and from the abbreviated
 * command text and into a CFX_PathData outline. A command takes one entry or several in a row; the
 * later ones are found by position, so the writer, the outline builder and Translate must step
 * over the same number. The drawing methods keep a start point, a current point and an
 * open-subpath flag, which decide where a close goes and whether one is added. Parsing replays the
 * text through these methods, while bounds and stroke hits come from a freshly built outline.
 */
#include "ofd/page/CPathData.h"

#include <algorithm>
#include <cmath>

#include "ofd/page/IPathDataHolder.h"
#include "ofd/page/OwnerNotice.h"
#include "ofd/page/PathOutline.h"
#include "ofd/pdfext/CFX_PathClipper.h"
#include "ofd/pdfext/CFX_PointF.h"

namespace XK {
namespace {

// Both coordinates closer than 10^-6.
bool IsNearPoint(float x1, float y1, float x2, float y2) {
    return IsNearlyEqual(x1, x2, 6) && IsNearlyEqual(y1, y2, 6);
}

bool IsNear(const CFX_PointF& a, const CFX_PointF& b) { return IsNearPoint(a.x, a.y, b.x, b.y); }

// Reads up to `wanted` numbers (at most 7) after the command letter at
// text[letter]. Missing numbers, and numbers beyond the float range, read as
// 0, so that nothing undefined or infinite reaches the geometry. next is
// the index after the last number read (after the letter when none was).
struct CommandNumbers {
    float values[7] = {0, 0, 0, 0, 0, 0, 0};
    size_t count = 0;
    size_t next = 0;
};

// The letter's index must lie inside text, so that from is at most text.size() and the remaining
// length cannot wrap below zero.
CommandNumbers ReadCommandNumbers(const std::wstring& text, size_t letter, size_t wanted) {
    CommandNumbers numbers;
    const size_t from = letter + 1;
    numbers.count = wanted;
    // count goes in as the limit and comes back as the number of values read. The Q and B cases of
    // the parser depend on that, since they choose the curve by it.
    const size_t after = ParseFloatValues(text.data() + from, text.size() - from, numbers.values, numbers.count);
    numbers.next = from + after;
    for (float& v : numbers.values) {
        if (!std::isfinite(v)) v = 0.0f;
    }
    return numbers;
}

// Puts a blank before each number and none after the last, so a command letter can be followed
// directly by this call.
void AppendNumbers(std::wstring& text, int precision, std::initializer_list<float> values) {
    for (float v : values) {
        text += L' ';
        text += FloatToWString(precision, v);
    }
}

}  // namespace

// The caller owns the returned object. TakePoints deletes its argument, so a path handed to it
// must come from new, as here.
CPathData* CPathData::Create() { return new CPathData(); }

void CPathData::SetOwner(void* owner, int ownerKind) {
    m_owner = owner;
    m_ownerKind = ownerKind;
}

void CPathData::NotifyOwner(bool flag) { NotifyOwnerModified(m_owner, m_ownerKind, flag); }

// Called last by the editing methods, because the owner and the holder may look at the path while
// they are being told. The owner hears first; the holder is optional.
void CPathData::Changed() {
    NotifyOwner(true);
    if (m_holder) m_holder->OnPathDataChanged(this);
}

// An index past the end gives the last entry, so index 9 in a list of 3 gives entry 2; null comes
// back only for an empty path. The pointer goes into the vector and does not survive an edit that
// reallocates it.
const CPathPoint* CPathData::GetPoint(size_t index) const {
    if (m_points.empty()) return nullptr;
    return &m_points[std::min(index, m_points.size() - 1)];
}

void CPathData::GetStartPoint(float& x, float& y) const {
    x = m_startX;
    y = m_startY;
}

void CPathData::GetCurrentPoint(float& x, float& y) const {
    x = m_currentX;
    y = m_currentY;
}

// Does nothing while a subpath is open, unlike MoveTo, which adds its entry in either case.
void CPathData::StartAt(float x, float y) {
    if (m_subpathOpen) return;
    m_startX = m_currentX = x;
    m_startY = m_currentY = y;
    m_subpathOpen = true;
    Append(x, y, kPathStart);
    Changed();
}

void CPathData::MoveTo(float x, float y) {
    // The start point changes only when no subpath is open. After MoveTo(0, 0) and MoveTo(5, 5)
    // the start is still (0, 0), and ClosePath returns there.
    if (!m_subpathOpen) {
        m_startX = x;
        m_startY = y;
    }
    m_currentX = x;
    m_currentY = y;
    m_subpathOpen = true;
    Append(x, y, kPathMoveTo);
    Changed();
}

void CPathData::LineTo(float x, float y) {
    m_currentX = x;
    m_currentY = y;
    // The start point is left alone, so a line drawn right after a close opens a subpath that
    // closes to the same start as before.
    m_subpathOpen = true;
    Append(x, y, kPathLineTo);
    Changed();
}

void CPathData::QuadTo(float cx, float cy, float x, float y) {
    m_currentX = x;
    m_currentY = y;
    m_subpathOpen = true;
    // The control point carries the command type and the end point follows as a continuation: two
    // entries for one curve.
    Append(cx, cy, kPathQuadTo);
    Append(x, y, kPathContinuation);
    Changed();
}

void CPathData::BezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    m_currentX = x;
    m_currentY = y;
    m_subpathOpen = true;
    Append(c1x, c1y, kPathBezierTo);
    Append(c2x, c2y, kPathContinuation);
    Append(x, y, kPathContinuation);
    Changed();
}

// An arc takes four entries: radii, then rotation with the large flag, then the sweep flag with an
// unused 0, then the end point. Only the fourth is a position on the path, which is why code that
// walks the list must treat arcs apart from other entries.
void CPathData::ArcTo(float rx, float ry, float rotation, float large, float sweep, float x, float y) {
    m_currentX = x;
    m_currentY = y;
    m_subpathOpen = true;
    Append(rx, ry, kPathArcTo);
    Append(rotation, large, kPathContinuation);
    Append(sweep, 0.0f, kPathContinuation);
    Append(x, y, kPathContinuation);
    Changed();
}

void CPathData::ClosePath() {
    // Without this test a second call in a row would add a second close entry.
    if (!m_subpathOpen) return;
    m_currentX = m_startX;
    m_currentY = m_startY;
    m_subpathOpen = false;
    Append(m_startX, m_startY, kPathClose);
    Changed();
}

// points must not be this object's own m_points, because a vector may not insert a range of
// itself; AppendPathData makes its copy for that reason. The entries are taken as they are, so
// multi-entry commands must be complete and in order.
void CPathData::AppendPoints(const std::vector<CPathPoint>& points) {
    if (points.empty()) return;
    m_points.insert(m_points.end(), points.begin(), points.end());
    if (!m_subpathOpen) {
        m_startX = m_points.front().x;
        m_startY = m_points.front().y;
        m_subpathOpen = true;
    }
    m_currentX = m_points.back().x;
    m_currentY = m_points.back().y;
    Changed();
}

void CPathData::AppendPathData(const CPathData* other) {
    if (!other || other->m_points.empty()) return;
    const std::vector<CPathPoint> copy = other->m_points;  // other may be this path data
    AppendPoints(copy);
}

// A null or empty source leaves this path as it was instead of clearing it. Owner and holder stay
// those of this object.
void CPathData::CopyFrom(const CPathData* other) {
    if (!other || other->m_points.empty()) return;
    if (other != this) m_points = other->m_points;
    m_startX = other->m_startX;
    m_startY = other->m_startY;
    m_currentX = m_points.back().x;
    m_currentY = m_points.back().y;
    m_subpathOpen = true;
    Changed();
}

// Takes ownership of other and deletes it even when it has no points to give, so the caller must
// not use it afterwards. Passing the path itself is ignored, since it would otherwise delete
// itself.
void CPathData::TakePoints(CPathData* other) {
    if (!other || other == this) return;
    if (!other->m_points.empty()) CopyFrom(other);
    delete other;
}

// Replaces the type along with the coordinates and ignores an index past the end. The open flag is
// not touched, so a caller that turns an entry into a close has to clear it, as the parser does.
void CPathData::SetPoint(const CPathPoint& point, size_t index) {
    if (index >= m_points.size()) return;
    m_points[index] = point;
    if (index == 0) {
        m_startX = point.x;
        m_startY = point.y;
    }
    // With a single entry both conditions hold, and the start and current points move together.
    if (index + 1 == m_points.size()) {
        m_currentX = point.x;
        m_currentY = point.y;
    }
    Changed();
}

// Control points of Q and B are real coordinates, so their continuation entries shift like any
// other point. Arcs are recognised by their first entry, and their end is found by position, which
// also works when a C has retyped that end.
void CPathData::Translate(float dx, float dy) {
    if (m_points.empty()) return;
    m_startX += dx;
    m_startY += dy;
    m_currentX += dx;
    m_currentY += dy;
    const size_t count = m_points.size();
    for (size_t k = 0; k < count; ++k) {
        if (m_points[k].type == kPathArcTo) {
            // Radii, rotation and flags are no points: only the end moves.
            if (k + 3 < count) {
                m_points[k + 3].x += dx;
                m_points[k + 3].y += dy;
            }
            // Together with the loop's own increment this passes the whole arc: for an arc at
            // index 1 the end at 4 moves and the walk goes on at 5.
            k += 3;
            continue;
        }
        m_points[k].x += dx;
        m_points[k].y += dy;
    }
    Changed();
}

// Reports a change even if the path was already empty.
void CPathData::Clear() {
    m_points.clear();
    m_startX = m_startY = m_currentX = m_currentY = 0.0f;
    m_subpathOpen = false;
    Changed();
}

// Walks from command to command, with k stepping over the entries each one has used. A
// continuation entry met on its own falls to the default case and writes nothing. Entries M (0,
// 0), L (10, 0) and a close give an M, an L and a C, separated by blanks. An empty path gives an
// empty text.
void CPathData::ToAbbreviatedData(int precision, std::wstring& text) const {
    text.clear();
    const size_t count = m_points.size();
    if (count == 0) return;
    text.reserve(count * 12);
    // An entry a command needs past the end reads as the last entry.
    auto entry = [&](size_t j) -> const CPathPoint& { return m_points[std::min(j, count - 1)]; };
    // A curve or arc whose end entry a C retyped closes its subpath: the C
    // is written after it, as it was read, so that saving keeps the close.
    auto closeAfter = [&](size_t end) {
        if (end < count && m_points[end].type == kPathClose) text.append(L" C");
    };
    // The reader closes a Q or B that ends the text where its subpath began;
    // a path kept open that way gets a trailing blank, which the reader does
    // not take for the end of the text.
    float startX = 0.0f, startY = 0.0f;
    bool openCurveEndsAtStart = false;
    for (size_t k = 0; k < count; ++k) {
        const CPathPoint& p = m_points[k];
        const wchar_t* lead = k == 0 ? L"" : L" ";
        if (p.type == kPathStart || p.type == kPathMoveTo) {
            startX = p.x;
            startY = p.y;
        }
        if (p.type == kPathQuadTo || p.type == kPathBezierTo) {
            const CPathPoint& last = entry(k + (p.type == kPathQuadTo ? 1 : 2));
            // A curve whose end is already a close gets a written C and needs no blank. For M 0 0
            // followed by Q 5 5 0 0 with no close, the flag stays set to the end and the blank is
            // added.
            openCurveEndsAtStart = last.type != kPathClose && IsNearPoint(last.x, last.y, startX, startY);
        } else if (p.type != 0) {
            // Another command after the curve means the curve no longer ends the text, so the
            // reader would not close it by itself.
            openCurveEndsAtStart = false;
        }
        switch (p.type) {
            case kPathStart:
                text.append(lead).append(L"S");
                AppendNumbers(text, precision, {p.x, p.y});
                break;
            case kPathMoveTo:
                text.append(lead).append(L"M");
                AppendNumbers(text, precision, {p.x, p.y});
                break;
            case kPathLineTo:
                text.append(lead).append(L"L");
                AppendNumbers(text, precision, {p.x, p.y});
                break;
            case kPathQuadTo:
                text.append(lead).append(L"Q");
                // If the end entry is missing, entry() falls back to the control point, which is
                // then written twice, so the command still has its four numbers.
                AppendNumbers(text, precision, {p.x, p.y, entry(k + 1).x, entry(k + 1).y});
                closeAfter(k + 1);
                k += 1;
                break;
            case kPathBezierTo:
                text.append(lead).append(L"B");
                AppendNumbers(text, precision,
                              {p.x, p.y, entry(k + 1).x, entry(k + 1).y, entry(k + 2).x, entry(k + 2).y});
                closeAfter(k + 2);
                k += 2;
                break;
            case kPathArcTo:
                text.append(lead).append(L"A");
                // Seven numbers come from four entries; the y of the third is only padding and is
                // left out.
                AppendNumbers(text, precision,
                              {p.x, p.y, entry(k + 1).x, entry(k + 1).y, entry(k + 2).x, entry(k + 3).x,
                               entry(k + 3).y});
                closeAfter(k + 3);
                k += 3;
                break;
            case kPathClose:
                text.append(L" C");
                break;
            default:
                break;
        }
    }
    if (openCurveEndsAtStart) text.append(L" ");
}

// Adds to whatever pathData already holds; it does not clear it first. False means only a null
// path or an empty text: characters that are no command are skipped and the result is still true.
// The local start and current points follow the text, apart from the members that the drawing
// methods keep.
bool CPathData::ParseAbbreviatedData(CPathData* pathData, CFX_PathData* target, const std::wstring& text) {
    if (!pathData || text.empty()) return false;
    CPathData& path = *pathData;
    // The current point starts off the start point, so the first S or M
    // closes nothing.
    float currentX = 1.0f, currentY = 0.0f;
    float startX = 0.0f, startY = 0.0f;
    // Set by C and reset only by S or M. It keeps a subpath that has been closed from being closed
    // again by the next S or M or by a final curve.
    bool closed = false;
    const size_t length = text.size();
    size_t i = 0;
    while (i < length) {
        const wchar_t letter = text[i];
        switch (letter) {
            case L'S':
            case L'M': {
                const CommandNumbers n = ReadCommandNumbers(text, i, 2);
                // next lies at least one past the letter, so the loop moves on even when a command
                // has no numbers.
                i = n.next;
                // A new subpath after one that came back to its start
                // closes that one first.
                if (IsNearPoint(currentX, currentY, startX, startY) && !closed) path.ClosePath();
                startX = currentX = n.values[0];
                startY = currentY = n.values[1];
                closed = false;
                // S is stored through MoveTo as well, so it is written back as M.
                path.MoveTo(n.values[0], n.values[1]);
                break;
            }
            case L'L': {
                const CommandNumbers n = ReadCommandNumbers(text, i, 2);
                i = n.next;
                path.LineTo(n.values[0], n.values[1]);
                currentX = n.values[0];
                currentY = n.values[1];
                break;
            }
            case L'Q':
            case L'B': {
                CommandNumbers n = ReadCommandNumbers(text, i, letter == L'Q' ? 4 : 6);
                i = n.next;
                const float* v = n.values;
                if (letter == L'Q') {
                    if (n.count == 2) {  // the end point is the control point
                        // v points into n.values, so the numbers filled in here are the ones
                        // QuadTo receives through v.
                        n.values[2] = v[0];
                        n.values[3] = v[1];
                    }
                    path.QuadTo(v[0], v[1], v[2], v[3]);
                    currentX = v[2];
                    currentY = v[3];
                } else if (n.count == 2) {
                    path.LineTo(v[0], v[1]);
                    currentX = v[0];
                    currentY = v[1];
                } else if (n.count == 4) {
                    path.QuadTo(v[0], v[1], v[2], v[3]);
                    currentX = v[2];
                    currentY = v[3];
                } else {
                    path.BezierTo(v[0], v[1], v[2], v[3], v[4], v[5]);
                    currentX = v[4];
                    currentY = v[5];
                }
                // A curve that ends the text where its subpath began closes it.
                if (n.count > 0 && n.next == length && IsNearPoint(currentX, currentY, startX, startY) && !closed)
                    path.ClosePath();
                break;
            }
            case L'A': {
                const CommandNumbers n = ReadCommandNumbers(text, i, 7);
                i = n.next;
                const float* v = n.values;
                path.ArcTo(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
                // The current point follows the arc as the outline draws it.
                std::vector<CFX_PointF> scratch;
                // Only the end position matters here; the curves are thrown away. One point stands
                // for a straight line to the end, more for curves whose last point is the new
                // position, and 0 leaves the current point where it was.
                const int made = AppendArcAsBeziers(scratch, currentX, currentY, v[5], v[6], v[0], v[1], v[2],
                                                    v[3] > 0.0f, v[4] > 0.0f);
                if (made == 1) {
                    currentX = v[5];
                    currentY = v[6];
                } else if (made > 1) {
                    currentX = scratch.back().x;
                    currentY = scratch.back().y;
                }
                break;
            }
            case L'C':
                closed = true;
                ++i;
                // M 0 0 L 5 0 L 0 0 C gives three entries, the last L having become the close. M 0
                // 0 L 5 0 L 5 5 C does not end on its start, so ClosePath adds a fourth entry at
                // (0, 0).
                if (IsNearPoint(currentX, currentY, startX, startY) && !path.m_points.empty()) {
                    // The last entry already lies on the start: it becomes
                    // the close instead of adding one.
                    const CPathPoint last = path.m_points.back();
                    path.SetPoint({last.x, last.y, kPathClose}, path.m_points.size() - 1);
                    // The retyped entry closes the path data's subpath as a
                    // ClosePath would, so that the next M starts a subpath.
                    path.m_subpathOpen = false;
                } else {
                    path.ClosePath();
                }
                break;
            default:
                // Blanks, unknown letters and surplus numbers are passed over one character at a
                // time.
                ++i;
                break;
        }
    }
    // The outline covers the whole path, including entries that were there before this text was
    // read.
    if (target) path.BuildFXPathData(*target, CFX_Matrix());
    return true;
}

// Appends to target without clearing it, so several paths can be gathered in one outline. Points
// are mapped by the matrix before any curve is computed, so previous, current and start are all in
// target coordinates. An empty path leaves target as it was.
void CPathData::BuildFXPathData(CFX_PathData& target, const CFX_Matrix& matrix) const {
    const size_t count = m_points.size();
    if (count == 0) return;
    auto entry = [&](size_t j) -> const CPathPoint& { return m_points[std::min(j, count - 1)]; };
    auto map = [&](const CPathPoint& p) { return matrix.Transform({p.x, p.y}); };
    // The close flag a curve's end point carries when a C retyped its entry.
    auto closeFlag = [&](size_t j) { return j < count && m_points[j].type == kPathClose ? CFX_PathData::kCloseFigure : 0; };

    // A quadratic curve turns two entries into three points, which is what the extra half allows
    // for.
    target.Reserve(target.GetPointCount() + count + count / 2);
    CFX_PointF start = map(m_points[0]);
    CFX_PointF current = start;
    for (size_t k = 0; k < count; ++k) {
        const CFX_PointF previous = current;
        // Done before the type is known, so for Q and B this is the first control point and for an
        // arc it is the mapped radii, no position at all. Those cases must therefore set current
        // again before they leave.
        current = map(m_points[k]);
        switch (m_points[k].type) {
            case kPathLineTo:
                target.AppendPoint(current, CFX_PathData::kLineTo);
                break;
            case kPathQuadTo: {
                const CFX_PointF end = map(entry(k + 1));
                // Raises the quadratic curve to a cubic: each control point lies two thirds of the
                // way from an end to the quadratic control point. From (0, 0) by (3, 3) to (6, 0)
                // the two become (2, 2) and (4, 2).
                target.AppendPoint((previous.x + 2 * current.x) / 3, (previous.y + 2 * current.y) / 3,
                                   CFX_PathData::kBezierTo);
                target.AppendPoint((end.x + 2 * current.x) / 3, (end.y + 2 * current.y) / 3, 0);
                target.AppendPoint(end, closeFlag(k + 1));
                current = end;
                k += 1;
                break;
            }
            case kPathBezierTo:
                // A B that is the last entry has only one point: it serves as second control point
                // and end, with the previous point as first control point.
                if (k + 1 == count) {
                    target.AppendPoint(previous, CFX_PathData::kBezierTo);
                    target.AppendPoint(current, 0);
                    target.AppendPoint(current, 0);
                    k += 1;
                } else {
                    const CFX_PointF c2 = map(entry(k + 1));
                    const CFX_PointF end = map(entry(k + 2));
                    target.AppendPoint(current, CFX_PathData::kBezierTo);
                    target.AppendPoint(c2, 0);
                    target.AppendPoint(end, entry(k + 2).type == kPathClose ? CFX_PathData::kCloseFigure : 0);
                    current = end;
                    k += 2;
                }
                break;
            case kPathArcTo: {
                if (k + 3 >= count) {  // the arc lacks its parameters or end
                    // Nothing is drawn, and current goes back from the mapped radii to the last
                    // real position. Past this test the entries up to k + 3 are known to exist.
                    current = previous;
                    k += 3;
                    break;
                }
                const float rx = matrix.TransformXDistance(m_points[k].x);
                const float ry = matrix.TransformYDistance(m_points[k].y);
                const float rotation = m_points[k + 1].x;  // the matrix does not turn it
                const bool large = m_points[k + 1].y > 0.0f;
                const bool sweep = m_points[k + 2].x > 0.0f;
                const CFX_PointF end = map(m_points[k + 3]);
                // Read before k moves on, since the index counts from the arc's first entry.
                const int close = closeFlag(k + 3);
                k += 3;
                std::vector<CFX_PointF> scratch;
                AppendArcAsBeziers(scratch, previous.x, previous.y, end.x, end.y, rx, ry, rotation, large, sweep);
                if (scratch.size() == 1) {
                    target.AppendPoint(end, CFX_PathData::kLineTo | close);
                    current = end;
                } else if (scratch.size() >= 3) {
                    // Each group of three points is one cubic curve, so six points make two
                    // curves. The close flag belongs on the very last point only and is therefore
                    // added after the loop.
                    for (size_t j = 0; j + 2 < scratch.size(); j += 3) {
                        target.AppendPoint(scratch[j], CFX_PathData::kBezierTo);
                        target.AppendPoint(scratch[j + 1], 0);
                        target.AppendPoint(scratch[j + 2], 0);
                    }
                    if (close) {
                        const CFX_PathData::Point& last = target.GetPoint(target.GetPointCount() - 1);
                        target.SetPoint(target.GetPointCount() - 1, last.x, last.y, last.flag | close);
                    }
                    // The next command continues from where the curves really stopped, in step
                    // with how the parser follows an arc.
                    current = scratch.back();
                } else {
                    // No curve (zero chord): the close still ends the figure.
                    current = previous;
                    if (close && !target.IsEmpty()) {
                        const CFX_PathData::Point& last = target.GetPoint(target.GetPointCount() - 1);
                        target.SetPoint(target.GetPointCount() - 1, last.x, last.y, last.flag | close);
                    }
                }
                break;
            }
            case kPathClose:
                if (IsNear(current, start)) {
                    target.AppendPoint(current, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
                } else {
                    // The line goes to the outline's own start, not to the coordinates in the
                    // close entry. After M 0 0, M 5 5 and L 6 6 the close entry holds (0, 0), but
                    // the figure closes at (5, 5), where its last M began.
                    target.AppendPoint(start, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
                    if (k + 1 < count) start = map(m_points[k + 1]);
                }
                break;
            default:  // S, M, a stray continuation entry or an unknown type
                start = current;
                target.AppendPoint(current, CFX_PathData::kMoveTo);
                break;
        }
    }
}

// Measured on the outline because raw arc entries hold radii and flags that would count as points.
// The result is the low corner followed by width and height: left 10, right 30, bottom 5 and top
// 25 give 10, 5, 20, 20. An empty path gives a default box.
OfdBox CPathData::GetBounds() const {
    if (m_points.empty()) return {};
    CFX_PathData outline;
    BuildFXPathData(outline, CFX_Matrix());
    if (outline.IsEmpty()) return {};
    const CFX_FloatRect box = outline.GetBoundingBox();
    return {box.left, box.bottom, box.right - box.left, box.top - box.bottom};
}

bool CPathData::HitTestStroke(float originX, float originY, float lineWidth, float miterLimit, float tolerance,
                              float x, float y) const {
    CFX_PathData outline;
    // Shifts the path by its origin, so x and y are compared in the caller's coordinates and the
    // stored points stay unchanged.
    BuildFXPathData(outline, CFX_Matrix::Translation(originX, originY));
    // A path that is one straight line is tested by its distance to the point, with the constant
    // 0.5; lineWidth, miterLimit and tolerance count only for other outlines.
    if (outline.GetPointCount() == 2 && outline.GetPoint(0).Type() == CFX_PathData::kMoveTo &&
        outline.GetPoint(1).Type() == CFX_PathData::kLineTo) {
        const CFX_PathData::Point& a = outline.GetPoint(0);
        const CFX_PathData::Point& b = outline.GetPoint(1);
        return PointNearLine(a.x, a.y, b.x, b.y, x, y, 0.5f);
    }
    const CFX_PathClipper clipper(0);
    return clipper.PtInPath(outline, lineWidth, miterLimit, tolerance, x, y);
}

}  // namespace XK
