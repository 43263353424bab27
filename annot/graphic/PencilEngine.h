// The pencil's gesture rules, without widget, view or document: a press on
// the page starts a stroke, moves add the points that lie on the page (one
// pixel once in a row), a release answers what becomes of the stroke in
// page millimetres:
//   - "drop": nothing was pressed on a page, nothing to add;
//   - "new annotation": the first stroke, a stroke pressed 2 clock seconds
//     or more after the last release (either way), on another page than the
//     last stroke, or after the last annotation was forgotten;
//   - "append to X": otherwise, X being the annotation the handler made of
//     the strokes before (SetTarget) and has not forgotten since.
// A click leaves a dot: a stroke of one point gets a second one 0.02 mm
// right and below it.
//
// Events come as view pixels through the page's mapping (ToolPage): the
// press on its page, each move on the press's page. The clock gives whole
// seconds (the annotation clock in the tool, a fake in tests). The target
// is the handler's annotation, never dereferenced here. Not thread-safe;
// the tool's thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPoint>

#include "annot/ToolPage.h"
#include "ofd/page/CPathData.h"

class PencilEngine {
public:
    using Clock = std::function<int64_t()>;

    enum class Action {
        kIgnore,    // a press off the page: not taken
        kNewAnnot,  // the stroke starts a new annotation
        kAppend,    // the stroke goes into Target()
        kDrop,      // a release with no stroke
    };

    explicit PencilEngine(Clock clock);

    // A press: kIgnore off the page (nothing changes), else the stroke
    // starts, and the answer is the clock's and the page's verdict alone:
    // kNewAnnot, or kAppend when the stroke may join the last one's
    // annotation (the release says whether there still is one).
    Action Press(const ToolPage& page, const QPoint& pixel);
    // A move while a stroke is drawn; whether its point was added.
    bool Move(const ToolPage& page, const QPoint& pixel);
    // The release: the stroke's fate, its path in Stroke() until the next
    // press. Every release is stamped with the clock, a stroke or none.
    Action Release();

    // The annotation the last strokes went into; null when the next one
    // starts a new annotation whatever the clock says.
    void SetTarget(const void* annot) { m_target = annot; }
    const void* Target() const { return m_target; }
    void Forget() { m_target = nullptr; }
    // The stroke under way dropped; the drawing state stays (a release
    // still comes).
    void ClearStroke();
    // The gesture abandoned: not drawing, no stroke, no target.
    void Cancel();

    bool IsDrawing() const { return m_drawing; }
    // The stroke under way: its pixels (for the rubber line), whether each
    // starts the figure, and its count.
    const std::vector<QPoint>& Pixels() const { return m_pixels; }
    size_t PointCount() const { return m_pixels.size(); }
    // The last released stroke in page millimetres: a move, then lines.
    const XK::CPathData& Stroke() const { return m_stroke; }

private:
    Clock m_clock;
    bool m_drawing = false;
    // The press's verdict: the stroke joins the last one's annotation.
    bool m_join = false;
    int m_page = -1;
    std::vector<QPoint> m_pixels;
    std::vector<QPointF> m_points;
    XK::CPathData m_stroke;
    int m_lastPage = -1;
    int64_t m_releaseTime = 0;
    const void* m_target = nullptr;
};
