#include "ofd/render/InkPoints.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>

namespace XK {

namespace {

// Share of the width range at which a stroke starts.
constexpr float kStartShare = 0.4f;
// Speeds (units per millisecond) at and above this give the thinnest line.
constexpr float kTopSpeed = 2.0f;
// The thinnest width the speed rule proposes before the range limits.
constexpr float kLeastWidth = 0.05f;
// How far the proposed width may move per unit of distance: quickly while
// the stroke is young, then slowly, so that the line settles.
constexpr float kYoungFactor = 0.2f;
constexpr float kSettledFactor = 0.05f;
constexpr size_t kYoungPointCount = 5;
// Samples per smoothing curve.
constexpr int kCurveSamples = 10;
// Bounds the points one width transition may add; only widths far beyond
// any pen (hundreds of units) would step by more than kMaxWidthStep.
constexpr int kMaxTransitionSteps = 1024;

bool IsFinite(float v) { return std::isfinite(v); }

// Appends the point unless it repeats the position of the last one.
void Push(std::vector<InkPoint>& list, const InkPoint& p) {
    if (!list.empty() && list.back().x == p.x && list.back().y == p.y) return;
    list.push_back(p);
}

// Appends the point, preceded by evenly spaced points from the list's last
// one so that neighbouring widths differ by at most kMaxWidthStep.
void AddInterpolated(std::vector<InkPoint>& list, const InkPoint& p) {
    if (!list.empty()) {
        const InkPoint last = list.back();
        float change = std::fabs(p.width - last.width);
        int n = static_cast<int>(std::min(change / InkPoints::kMaxWidthStep + 1.0f,
                                          static_cast<float>(kMaxTransitionSteps)));
        float fx = (p.x - last.x) / static_cast<float>(n);
        float fy = (p.y - last.y) / static_cast<float>(n);
        float fw = (p.width - last.width) / static_cast<float>(n);
        for (int k = 1; k < n; ++k) {
            float kf = static_cast<float>(k);
            Push(list, {last.x + kf * fx, last.y + kf * fy, last.width + kf * fw});
        }
    }
    Push(list, p);
}

// Samples the quadratic curve from start over the control point to the end,
// the width moving linearly from start's to endWidth. The last sample is the
// end point itself, so consecutive curves meet exactly at the midpoints.
void AddCurve(std::vector<InkPoint>& list, const InkPoint& start, float cx, float cy, float ex, float ey,
              float endWidth) {
    for (int k = 1; k <= kCurveSamples; ++k) {
        float t = static_cast<float>(k) / static_cast<float>(kCurveSamples);
        float u = 1.0f - t;
        float x = u * u * start.x + 2.0f * t * u * cx + t * t * ex;
        float y = u * u * start.y + 2.0f * t * u * cy + t * t * ey;
        float w = start.width + t * (endWidth - start.width);
        AddInterpolated(list, {x, y, w});
    }
}

// The width the speed between two taken positions proposes: the full width
// at rest, thinner as the pen speeds up, moved at most distance * factor
// away from the last width.
float NextWidth(float distance, int64_t elapsedMs, float lastWidth, float maxWidth, float factor) {
    float speed = std::min(distance / static_cast<float>(elapsedMs), kTopSpeed);
    float width = std::max((kTopSpeed - speed) * 0.5f * maxWidth, kLeastWidth);
    float reach = distance * factor;
    if (width > lastWidth + reach) width = lastWidth + reach;
    else if (width < lastWidth - reach) width = lastWidth - reach;
    return width;
}

void TraceInterval(int64_t elapsedMs) {
    std::array<char, 24> digits{};
    auto res = std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<uint64_t>(elapsedMs), 16);
    std::string line = "cur_ms - last_ms = 0x";
    line.append(digits.data(), res.ptr);
    line += '\n';
    std::clog << line;
}

}  // namespace

int64_t SteadyClockMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

InkPoints::InkPoints(float maxWidth, float minWidth, InkClock clock)
    : m_maxWidth(maxWidth), m_minWidth(minWidth), m_clock(std::move(clock)) {
    if (!IsFinite(maxWidth) || !IsFinite(minWidth) || maxWidth < 0 || minWidth < 0 || maxWidth < minWidth) {
        m_maxWidth = kFallbackMaxWidth;
        m_minWidth = kFallbackMinWidth;
    }
    if (!m_clock) m_clock = SteadyClockMilliseconds;
    m_points.reserve(16);
}

bool InkPoints::AddPoint(float x, float y) {
    if (!IsFinite(x) || !IsFinite(y)) return false;
    if (m_points.empty()) {
        float width = m_minWidth + (m_maxWidth - m_minWidth) * kStartShare;
        Push(m_points, {x, y, width});
        m_lastX = x;
        m_lastY = y;
        m_lastWidth = width;
        m_lastTime = m_clock();
        return true;
    }

    int64_t now = m_clock();
    int64_t elapsed = now - m_lastTime;
    TraceInterval(elapsed);
    if (elapsed < kMinIntervalMs) return false;
    float distance = std::hypot(x - m_lastX, y - m_lastY);
    if (!(distance >= kMinDistance)) return false;

    float factor = m_points.size() < kYoungPointCount ? kYoungFactor : kSettledFactor;
    float proposed = NextWidth(distance, elapsed, m_lastWidth, m_maxWidth, factor);
    float width = std::max(std::min((proposed + m_lastWidth) / 2.0f, m_maxWidth), m_minWidth);

    float midX = (m_lastX + x) / 2.0f;
    float midY = (m_lastY + y) / 2.0f;
    std::vector<InkPoint> added{m_points.back()};
    if (m_points.size() == 1) AddInterpolated(added, {midX, midY, width});
    else AddCurve(added, m_points.back(), m_lastX, m_lastY, midX, midY, width);
    for (size_t i = 1; i < added.size(); ++i) Push(m_points, added[i]);

    m_lastX = x;
    m_lastY = y;
    m_lastWidth = width;
    m_lastTime = now;
    return true;
}

void InkPoints::Finish(float x, float y) {
    if (m_points.empty() || !IsFinite(x) || !IsFinite(y)) return;
    std::vector<InkPoint> added{m_points.back()};
    AddInterpolated(added, {x, y, kEndWidth});
    for (size_t i = 1; i < added.size(); ++i) Push(m_points, added[i]);
}

}  // namespace XK
