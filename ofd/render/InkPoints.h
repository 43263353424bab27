// The point list behind one soft-pen stroke: it takes raw pointer positions
// with the time they arrive, drops those that come too soon or too close to
// the last one taken, gives every taken position a width from the speed of
// the pen, and smooths the track with quadratic curves through the
// midpoints of the raw positions. Widths move in steps of at most
// kMaxWidthStep between neighbouring points, so a stroke drawn segment by
// segment with the width of each segment's start looks continuous.
//
// Units: positions are in the caller's units (device pixels for the ink
// canvas); widths are in the same units as the width range given.
// Times come from an InkClock in milliseconds, injectable so that tests can
// play a stroke at a chosen speed.
//
// A plain value used on one thread (the GUI thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace XK {

// One shaped point: a position and the stroke width there.
struct InkPoint {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;

    bool operator==(const InkPoint&) const = default;
};

// A millisecond clock. Any monotonic clock of the process will do.
using InkClock = std::function<int64_t()>;

// std::chrono::steady_clock in milliseconds. (The CPU-time clock() would not
// do: it barely moves while the process waits for the mouse.)
int64_t SteadyClockMilliseconds();

class InkPoints {
public:
    // Positions arriving sooner than this after the last one taken are dropped.
    static constexpr int64_t kMinIntervalMs = 50;
    // Positions closer than this to the last one taken are dropped.
    static constexpr float kMinDistance = 3.0f;
    // The largest width change between neighbouring points.
    static constexpr float kMaxWidthStep = 0.3f;
    // The width at which Finish ends a stroke, whatever the width range.
    static constexpr float kEndWidth = 1.0f;
    // The width range used when the one given is unusable.
    static constexpr float kFallbackMaxWidth = 5.0f;
    static constexpr float kFallbackMinWidth = 1.0f;

    // A range with a negative end, max < min, or an end that is not finite
    // becomes kFallbackMinWidth ... kFallbackMaxWidth. An empty clock means
    // SteadyClockMilliseconds.
    InkPoints(float maxWidth, float minWidth, InkClock clock = {});

    float GetMaxWidth() const { return m_maxWidth; }
    float GetMinWidth() const { return m_minWidth; }
    const std::vector<InkPoint>& GetPoints() const { return m_points; }
    size_t GetCount() const { return m_points.size(); }
    bool IsEmpty() const { return m_points.empty(); }
    // The width computed for the last position taken (0 before the first).
    float GetLastWidth() const { return m_lastWidth; }

    // Offers a raw position. The first one starts the stroke at 40 % of the
    // width range. A later one is taken only when at least kMinIntervalMs
    // passed and it lies at least kMinDistance away from the last one taken;
    // it then adds the curve points up to the midpoint between the two raw
    // positions. Every offer after the first writes the elapsed time as a
    // trace line to the log (std::clog). True when the position was taken;
    // a dropped position changes nothing.
    bool AddPoint(float x, float y);
    // Ends the stroke at (x, y), tapering from the last point to kEndWidth
    // in steps of at most kMaxWidthStep; no time or distance rule applies.
    // Nothing for an empty list.
    void Finish(float x, float y);

private:
    std::vector<InkPoint> m_points;
    float m_maxWidth;
    float m_minWidth;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    float m_lastWidth = 0.0f;
    int64_t m_lastTime = 0;
    InkClock m_clock;
};

}  // namespace XK
