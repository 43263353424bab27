// The soft pen: stroke shaping (which positions are taken, the widths the
// speed gives, width steps of at most 0.3, the taper to width 1, curves
// that meet at the midpoints) played with an injected clock, and the ink
// canvas (Begin, drawing where the stroke was drawn, the painted region
// handed over, erasing, the straight-ARGB border).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/render/CInkCanvas.h"
#include "ofd/render/InkPoints.h"

namespace XK {
namespace {

// A clock the test moves by hand.
struct FakeClock {
    // Starts well above zero so that a test can also step backwards: an offer at -10 ms reads 990,
    // still a positive time.
    int64_t now = 1000;
    InkClock Get() {
        // The lambda holds a pointer to this object, so later changes to now are seen at once. The
        // clock must outlive whatever uses it, and the tests declare it before the points or
        // canvas for that reason.
        return [this] { return now; };
    }
};

// Keeps the per-position trace lines out of the test output and lets a test
// read them.
class ClogCapture {
public:
    // rdbuf(new) returns the buffer that was in place, which is kept for the destructor. While the
    // object lives, everything written to std::clog lands in m_text.
    ClogCapture() : m_old(std::clog.rdbuf(m_text.rdbuf())) {}
    // Runs before the members are destroyed, so std::clog never points at a buffer that is gone.
    ~ClogCapture() { std::clog.rdbuf(m_old); }
    // A copy would put the old buffer back a second time, possibly while another capture is still
    // active.
    ClogCapture(const ClogCapture&) = delete;
    ClogCapture& operator=(const ClogCapture&) = delete;
    std::string Text() const { return m_text.str(); }

private:
    // Must stay declared ahead of m_old: members are initialised in this order, and the
    // initialiser of m_old already uses this stream's buffer.
    std::ostringstream m_text;
    std::streambuf* m_old;
};

// Adds up the fourth byte of each pixel, so it fits only formats with four bytes per pixel and
// alpha last. Equal sums before and after cropping show that no paint was cut off.
uint64_t AlphaSum(const CFX_DIBitmap& bitmap) {
    uint64_t sum = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) sum += bitmap.GetScanline(y)[4 * x + 3];
    return sum;
}

// A position counts only when at least 50 ms and at least 3 units lie between it and the last one
// taken. Both limits are inclusive, and both are measured from the last taken position, not from
// the last offered one.
TEST(InkPoints, TakesPositionsByTimeAndDistance) {
    struct Offer {
        float x, y;
        int64_t afterMs;  // since the stroke's first position
        bool taken;
    };
    struct Case {
        const char* name;
        std::vector<Offer> offers;
    };
    // The two "keeps" cases fail if a dropped offer moves the reference. With the time reset at 20
    // ms, the offer at 60 would be only 40 ms later; with the place moved to 102, the offer at 104
    // would be only 2 units away.
    const Case kCases[] = {
        {"2 units after 60 ms is dropped", {{102, 100, 60, false}}},
        {"3 units after 60 ms is taken", {{103, 100, 60, true}}},
        {"5 units diagonally is taken", {{103, 104, 60, true}}},
        {"3 units after 40 ms is dropped", {{103, 100, 40, false}}},
        {"3 units after exactly 50 ms is taken", {{103, 100, 50, true}}},
        {"a clock running back drops the position", {{110, 100, -10, false}}},
        {"a dropped position keeps the last time", {{110, 100, 20, false}, {110, 100, 60, true}}},
        {"a dropped position keeps the last place", {{102, 100, 60, false}, {104, 100, 120, true}}},
        {"the next interval counts from the last taken", {{110, 100, 60, true}, {120, 100, 100, false}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClogCapture log;
        FakeClock clock;
        const int64_t start = clock.now;
        InkPoints points(5, 3, clock.Get());
        ASSERT_TRUE(points.AddPoint(100, 100));
        for (const Offer& offer : c.offers) {
            // Offers are timed from the stroke's start and not from each other, so in the last
            // case 100 ms is just 40 ms after the position taken at 60.
            clock.now = start + offer.afterMs;
            // A copy, so that it still shows the old samples after AddPoint has run.
            std::vector<InkPoint> before = points.GetPoints();
            float widthBefore = points.GetLastWidth();
            EXPECT_EQ(points.AddPoint(offer.x, offer.y), offer.taken);
            if (!offer.taken) {
                EXPECT_EQ(points.GetPoints(), before);
                EXPECT_EQ(points.GetLastWidth(), widthBefore);
            } else {
                EXPECT_GT(points.GetCount(), before.size());
            }
        }
    }
    {
        ClogCapture log;
        FakeClock clock;
        InkPoints points(5, 3, clock.Get());
        points.AddPoint(0, 0);
        clock.now += 60;
        points.AddPoint(10, 0);
        // 60 ms is 0x3c in hexadecimal. The exact match also shows that the first position, which
        // has no predecessor to measure from, logs nothing.
        EXPECT_EQ(log.Text(), "cur_ms - last_ms = 0x3c\n");
    }
}

// The range is replaced as a pair: {4, -1} becomes 5 and 1, although the 4 alone would be usable.
// Equal bounds such as {2, 2} are accepted.
TEST(InkPoints, UnusableWidthRangeFallsBackToOneToFive) {
    struct Case {
        float max, min;
        float wantMax, wantMin;
    };
    // Every ordered comparison with NaN is false, so a plain "max < min" test would let it
    // through; the range needs a check that NaN fails.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case kCases[] = {
        {5, 3, 5, 3},       {10, 6, 10, 6}, {2, 2, 2, 2}, {-1, 1, 5, 1},
        {4, -1, 5, 1},      {2, 3, 5, 1},   {nan, 1, 5, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.min);
        FakeClock clock;
        InkPoints points(c.max, c.min, clock.Get());
        EXPECT_EQ(points.GetMaxWidth(), c.wantMax);
        EXPECT_EQ(points.GetMinWidth(), c.wantMin);
        ASSERT_TRUE(points.AddPoint(0, 0));
        // The first sample has no speed yet and starts 40 percent into the range: for 3 to 5 that
        // is 3 + 2 * 0.4 = 3.8, for the fallback 1 + 4 * 0.4 = 2.6.
        EXPECT_FLOAT_EQ(points.GetPoints()[0].width, c.wantMin + (c.wantMax - c.wantMin) * 0.4f);
    }
}

TEST(InkPoints, SpeedDrivesTheWidth) {
    // Pen range 3 ... 5; a straight stroke at a constant speed.
    struct Case {
        const char* name;
        float step;     // units between positions
        int64_t stepMs;
        float want;
        float tolerance;
    };
    // The width aimed at is (2 - speed) / 2 * max, held within the range. 3 units in 1000 ms give
    // 1.997 / 2 * 5 = 4.9925, 25 in 50 ms give 3.75, and 200 in 50 ms would go negative, so the
    // min of 3 results exactly and needs no tolerance.
    const Case kCases[] = {
        {"very slow: nearly the max width", 3, 1000, (2 - 0.003f) * 0.5f * 5, 0.01f},
        {"half a unit per ms: three quarters of the max", 25, 50, 0.75f * 5, 0.01f},
        {"2 units per ms and more: the min width", 200, 50, 3, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClogCapture log;
        FakeClock clock;
        InkPoints points(5, 3, clock.Get());
        points.AddPoint(0, 0);
        // The width only creeps towards its goal, hence the many positions. For 3-unit steps the
        // later limit is 3 * 0.05 / 2 = 0.075 each, so 40 of them allow 3.0, ample for the way
        // from 3.8 to 4.9925.
        for (int i = 1; i <= 40; ++i) {
            clock.now += c.stepMs;
            // Read before AddPoint, because the number of samples at that moment decides which
            // factor applies, and the call itself adds more.
            size_t countBefore = points.GetCount();
            float widthBefore = points.GetLastWidth();
            ASSERT_TRUE(points.AddPoint(c.step * static_cast<float>(i), 0));
            // The width moves by at most half of distance * factor per
            // position, the factor 0.2 while the stroke is young.
            float factor = countBefore < 5 ? 0.2f : 0.05f;
            // This limit binds for short steps only: 3 units allow 0.3 at first, while 200 units
            // allow 5 or more, wider than the whole pen range, and there the two range checks
            // below do the work.
            EXPECT_LE(std::fabs(points.GetLastWidth() - widthBefore), c.step * factor / 2 + 1e-5f);
            EXPECT_GE(points.GetLastWidth(), 3.0f);
            EXPECT_LE(points.GetLastWidth(), 5.0f);
        }
        EXPECT_NEAR(points.GetLastWidth(), c.want, c.tolerance);
    }
}

TEST(InkPoints, WidthsStepByAtMostPointThreeAndEndAtOne) {
    struct Step {
        float distance;
        int64_t ms;
    };
    struct Case {
        const char* name;
        float max, min;
        std::vector<Step> steps;  // used in turn
        int count;
    };
    // Each step is at least 3 units long and at least 50 ms apart, the smallest values AddPoint
    // takes, so no position in these strokes may be dropped.
    const Case kCases[] = {
        {"slow, middle pen", 5, 3, {{3, 1000}}, 20},
        {"fast, thick pen ends far below its min", 10, 6, {{200, 50}}, 20},
        {"speeding up and slowing down, thin pen", 2, 1, {{3, 1000}, {50, 50}, {200, 50}, {4, 500}}, 24},
        {"middle pen at four times the zoom", 20, 12, {{3, 1000}, {200, 50}}, 20},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClogCapture log;
        FakeClock clock;
        InkPoints points(c.max, c.min, clock.Get());
        float x = 0, y = 0;
        points.AddPoint(x, y);
        for (int i = 0; i < c.count; ++i) {
            const Step& step = c.steps[static_cast<size_t>(i) % c.steps.size()];
            clock.now += step.ms;
            x += step.distance;
            y = (i % 2 == 0) ? step.distance / 2 : 0;  // a zigzag, so the curves bend
            ASSERT_TRUE(points.AddPoint(x, y));
        }
        // Marks where the taper begins. Samples up to here must stay within the pen's range, while
        // those Finish adds go below the min on their way to 1.
        size_t shaped = points.GetCount();
        for (size_t i = 0; i < shaped; ++i) {
            EXPECT_GE(points.GetPoints()[i].width, c.min - 1e-4f) << i;
            EXPECT_LE(points.GetPoints()[i].width, c.max + 1e-4f) << i;
        }
        points.Finish(x + 20, y);
        const std::vector<InkPoint>& all = points.GetPoints();
        ASSERT_GT(all.size(), shaped);
        // Starting at 1 covers every neighbouring pair, including the joint between stroke and
        // taper. A pen with min 6 has to come down by at least 5, which at 0.3 a step takes at
        // least 17 steps, so Finish cannot simply append one end point.
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_LE(std::fabs(all[i].width - all[i - 1].width), 0.3f + 1e-4f) << i;
        // Compared exactly: the stroke must end on the very position passed to Finish and at width
        // 1, not merely near them.
        EXPECT_EQ(all.back(), (InkPoint{x + 20, y, 1.0f}));
    }
}

// Raw positions (0, 0), (30, 0) and (30, 30) have the midpoints (15, 0) and (30, 15). Ending each
// piece at a midpoint lets the next one start there, so the drawn line always trails half a move
// behind the last raw position until Finish closes the gap.
TEST(InkPoints, CurvesMeetAtTheMidpointsOfTheRawPositions) {
    ClogCapture log;
    FakeClock clock;
    InkPoints points(5, 3, clock.Get());
    points.AddPoint(0, 0);
    clock.now += 100;
    ASSERT_TRUE(points.AddPoint(30, 0));
    // The first move runs straight to the midpoint, at the new width.
    EXPECT_EQ(points.GetPoints().back(), (InkPoint{15, 0, points.GetLastWidth()}));
    clock.now += 100;
    ASSERT_TRUE(points.AddPoint(30, 30));
    // Then a curve over the raw corner (30, 0) ends at the next midpoint.
    const InkPoint end = points.GetPoints().back();
    EXPECT_FLOAT_EQ(end.x, 30);
    EXPECT_FLOAT_EQ(end.y, 15);
    EXPECT_FLOAT_EQ(end.width, points.GetLastWidth());
    // Its samples bend towards the corner: none lies on the chord.
    bool bent = false;
    // On the chord from (15, 0) to (30, 15), x - 15 equals y; nearer the corner (30, 0) it is
    // larger. The margin of 0.5 keeps rounding from passing for a bend, and the open bounds leave
    // out both end points.
    for (const InkPoint& p : points.GetPoints())
        if (p.x > 15 && p.x < 30 && p.y > 0 && p.y < 15) bent = bent || (p.x - 15 > p.y + 0.5f);
    EXPECT_TRUE(bent);
}

TEST(CInkCanvas, SettingsRejectValuesOutOfRange) {
    CInkCanvas canvas;
    EXPECT_EQ(canvas.GetPenSize(), 0);
    EXPECT_EQ(canvas.GetScale(), 1.0f);
    EXPECT_EQ(canvas.GetColor(), 0xFF000000u);
    // Values other than the defaults are set first, so that a rejected call which falls back to a
    // default is told apart from one that changes nothing.
    ASSERT_TRUE(canvas.SetPenSize(2));
    ASSERT_TRUE(canvas.SetScale(1.5f));
    for (int size : {-1, 3}) EXPECT_FALSE(canvas.SetPenSize(size)) << size;
    const float kBadScales[] = {0, -1, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
    for (float scale : kBadScales) EXPECT_FALSE(canvas.SetScale(scale)) << scale;
    EXPECT_EQ(canvas.GetPenSize(), 2);
    // The getters give the pen's own range of 6 to 10 although the scale is 1.5; the scale shows
    // only in the widths of a stroke.
    EXPECT_EQ(canvas.GetMinWidth(), 6.0f);
    EXPECT_EQ(canvas.GetMaxWidth(), 10.0f);
    EXPECT_EQ(canvas.GetScale(), 1.5f);
}

TEST(CInkCanvas, FirstWidthIsFortyPercentIntoThePenRangeTimesTheScale) {
    struct Case {
        int pen;
        float scale;
        float want;
    };
    // Pen 1 runs from 3 to 5 and starts at 3.8. At scale 2 that makes 7.6, the same as pen 2 with
    // its range of 6 to 10 at scale 1.
    const Case kCases[] = {{0, 1, 1.4f}, {1, 1, 3.8f}, {2, 1, 7.6f}, {1, 2, 7.6f}, {0, 0.5f, 0.7f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "pen " << c.pen << " scale " << c.scale);
        ClogCapture log;
        FakeClock clock;
        CInkCanvas canvas;
        canvas.SetClock(clock.Get());
        ASSERT_TRUE(canvas.SetPenSize(c.pen));
        ASSERT_TRUE(canvas.SetScale(c.scale));
        ASSERT_TRUE(canvas.Begin({0, 0, 100, 100}, CFX_Matrix()));
        ASSERT_TRUE(canvas.BeginStroke({10, 10}));
        // Without this step the next position would come 0 ms after the first, be dropped and
        // leave the run empty.
        clock.now += 60;
        std::vector<InkPoint> run;
        ASSERT_TRUE(canvas.AddStrokePoint({20, 10}, run));
        ASSERT_FALSE(run.empty());
        // The first run opens with the stroke's starting sample, which is how the starting width
        // can be read from outside.
        EXPECT_EQ(run[0].x, 10);
        EXPECT_EQ(run[0].y, 10);
        EXPECT_FLOAT_EQ(run[0].width, c.want);
    }
}

TEST(CInkCanvas, BeginMakesATransparentBitmapOfTheMappedArea) {
    struct Case {
        const char* name;
        FX_RECT area;
        CFX_Matrix matrix;
        bool ok;
        int width, height;
    };
    // The pixel size is the area's size times the matrix scale, rounded up: 3 * 1.5 = 4.5 gives 5.
    // The last case would need 10,000,000,000 pixels, more than a 32-bit count can hold.
    const Case kCases[] = {
        {"identity", {100, 50, 300, 150}, CFX_Matrix(), true, 200, 100},
        {"twice the resolution", {100, 50, 300, 150}, CFX_Matrix::Scaling(2, 2), true, 400, 200},
        {"a fraction rounds up", {0, 0, 3, 3}, CFX_Matrix::Scaling(1.5f, 1.5f), true, 5, 5},
        {"no width", {10, 10, 10, 20}, CFX_Matrix(), false, 0, 0},
        {"no height", {10, 20, 30, 20}, CFX_Matrix(), false, 0, 0},
        {"turned inside out", {30, 30, 10, 10}, CFX_Matrix(), false, 0, 0},
        {"singular matrix", {0, 0, 10, 10}, CFX_Matrix::Scaling(0, 1), false, 0, 0},
        {"too many pixels", {0, 0, 100000, 100000}, CFX_Matrix(), false, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CInkCanvas canvas;
        // Gives the canvas a state to lose: only with an earlier bitmap and area can a refused
        // Begin be seen to keep them.
        ASSERT_TRUE(canvas.Begin({0, 0, 8, 8}, CFX_Matrix()));
        const CFX_DIBitmap* earlier = canvas.GetBitmap();
        EXPECT_EQ(canvas.Begin(c.area, c.matrix), c.ok);
        if (!c.ok) {
            // A refused Begin leaves the canvas as it was.
            EXPECT_EQ(canvas.GetBitmap(), earlier);
            EXPECT_EQ(canvas.GetArea(), (FX_RECT{0, 0, 8, 8}));
            continue;
        }
        const CFX_DIBitmap* bitmap = canvas.GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetFormat(), DibFormat::kBgra);
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
        EXPECT_TRUE(CInkCanvas::IsBitmapEmpty(bitmap));
        EXPECT_EQ(canvas.GetArea(), c.area);
    }
}

TEST(CInkCanvas, TakeBitmapWithoutPaintedStrokesIsNull) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing and get the
        // canvas and the clock as arguments.
        void (*prepare)(CInkCanvas&, FakeClock&);
    };
    const Case kCases[] = {
        {"never begun", [](CInkCanvas&, FakeClock&) {}},
        {"begun, no stroke", [](CInkCanvas& c, FakeClock&) { c.Begin({0, 0, 50, 50}, CFX_Matrix()); }},
        {"a stroke of one position",
         [](CInkCanvas& c, FakeClock& clock) {
             c.Begin({0, 0, 50, 50}, CFX_Matrix());
             c.BeginStroke({10, 10});
             std::vector<InkPoint> run;
             clock.now += 10;  // too soon
             c.AddStrokePoint({20, 10}, run);
             // Ending on the starting position after the only other one was dropped gives a stroke
             // without length, which must not count as painted.
             c.EndStroke({10, 10}, run);
         }},
        {"painted, then begun anew",
         [](CInkCanvas& c, FakeClock& clock) {
             c.Begin({0, 0, 50, 50}, CFX_Matrix());
             c.BeginStroke({10, 10});
             std::vector<InkPoint> run;
             clock.now += 60;
             // Paints the 20 units from the start with the taper alone, no AddStrokePoint needed.
             // The second Begin then has something to throw away.
             c.EndStroke({30, 10}, run);
             c.Begin({0, 0, 50, 50}, CFX_Matrix());
         }},
        {"painted, then released",
         [](CInkCanvas& c, FakeClock& clock) {
             c.Begin({0, 0, 50, 50}, CFX_Matrix());
             c.BeginStroke({10, 10});
             std::vector<InkPoint> run;
             clock.now += 60;
             c.EndStroke({30, 10}, run);
             c.Release();
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClogCapture log;
        FakeClock clock;
        CInkCanvas canvas;
        canvas.SetClock(clock.Get());
        c.prepare(canvas, clock);
        // Filled with a non-empty rectangle so that the check below proves TakeBitmap resets the
        // box when it returns null.
        FX_RECT box{1, 2, 3, 4};
        EXPECT_EQ(canvas.TakeBitmap(box), nullptr);
        EXPECT_TRUE(box.IsEmpty());
        EXPECT_FALSE(canvas.HasOpenStroke());
    }
}

TEST(CInkCanvas, StrokeOperationsNeedBeginAndAnOpenStroke) {
    ClogCapture log;
    CInkCanvas canvas;
    std::vector<InkPoint> run;
    EXPECT_FALSE(canvas.BeginStroke({1, 1}));
    EXPECT_FALSE(canvas.AddStrokePoint({5, 5}, run));
    EXPECT_FALSE(canvas.EndStroke({5, 5}, run));
    EXPECT_FALSE(canvas.DrawSegment({1, 1}, {5, 5}, 2, true));
    ASSERT_TRUE(canvas.Begin({0, 0, 20, 20}, CFX_Matrix()));
    // Begin alone is not enough: adding and ending also need a stroke opened by BeginStroke. A
    // refused start, like the one at NaN below, must not prevent a valid one afterwards.
    EXPECT_FALSE(canvas.AddStrokePoint({5, 5}, run));
    EXPECT_FALSE(canvas.EndStroke({5, 5}, run));
    EXPECT_FALSE(canvas.BeginStroke({std::numeric_limits<float>::quiet_NaN(), 1}));
    ASSERT_TRUE(canvas.BeginStroke({1, 1}));
    EXPECT_TRUE(canvas.HasOpenStroke());
    // No clock was injected and hardly any time has passed since BeginStroke, yet the end is
    // accepted: the 50 ms rule applies to added positions, not to the last one.
    EXPECT_TRUE(canvas.EndStroke({9, 9}, run));
    EXPECT_FALSE(canvas.HasOpenStroke());
    EXPECT_FALSE(canvas.AddStrokePoint({12, 12}, run));
    EXPECT_FALSE(CInkCanvas::IsBitmapEmpty(canvas.GetBitmap()));  // the taper was drawn
}

TEST(CInkCanvas, StrokeLandsWhereItWasDrawn) {
    struct Case {
        const char* name;
        CFX_Matrix matrix;
        CFX_PointF from;
        float length;
        bool atAreaCorner;
    };
    const FX_RECT area{100, 50, 300, 250};
    const Case kCases[] = {
        {"identity", CFX_Matrix(), {120, 80}, 100, false},
        {"twice the resolution", CFX_Matrix::Scaling(2, 2), {120, 80}, 100, false},
        {"along the area's corner", CFX_Matrix(), {101, 51}, 60, true},
    };
    const uint32_t kRed = 0xFFFF0000u;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClogCapture log;
        FakeClock clock;
        CInkCanvas canvas;
        canvas.SetClock(clock.Get());
        canvas.SetPenSize(2);
        canvas.SetColor(kRed);
        ASSERT_TRUE(canvas.Begin(area, c.matrix));
        // Taking one factor for both axes works because the cases use only the identity and an
        // even scaling; a rotated or uneven matrix would need the full mapping.
        const float s = c.matrix.a;

        // A horizontal stroke: a position every 10 units, 60 ms apart.
        ASSERT_TRUE(canvas.BeginStroke(c.from));
        std::vector<InkPoint> all;
        for (float dx = 10; dx <= c.length; dx += 10) {
            clock.now += 60;
            std::vector<InkPoint> run;
            ASSERT_TRUE(canvas.AddStrokePoint({c.from.x + dx, c.from.y}, run));
            // An accepted position may add nothing to draw, and front() on an empty run would be
            // undefined.
            if (run.empty()) continue;
            // Each run starts where the one before ended.
            if (!all.empty()) {
                // Exact equality, width included: a caller that draws the runs one by one would
                // otherwise show gaps or jumps at the joints.
                EXPECT_EQ(run.front(), all.back());
            }
            all.insert(all.end(), run.begin(), run.end());
        }
        std::vector<InkPoint> last;
        const CFX_PointF end{c.from.x + c.length + 10, c.from.y};
        ASSERT_TRUE(canvas.EndStroke(end, last));
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.front(), all.back());
        EXPECT_EQ(last.back(), (InkPoint{end.x, end.y, 1.0f}));

        // On the canvas: paint on the stroke, none beside it or before it.
        const CFX_DIBitmap& pixels = *canvas.GetBitmap();
        // Canvas pixels count from the area's corner, at the matrix's scale.
        auto at = [&](float x, float y) {
            // For the first case the middle (170, 80) becomes pixel (70, 30), at double resolution
            // (140, 60).
            return pixels.GetPixel(static_cast<int>((x - area.left) * s), static_cast<int>((y - area.top) * s));
        };
        const float midX = c.from.x + c.length / 2;
        EXPECT_EQ(at(midX, c.from.y), kRed);
        EXPECT_EQ(at(midX, c.from.y + 30), 0u);
        // This pen is at most 10 wide, so paint reaches 5 units from the line and 8 is clear of
        // it. In the corner case x is 101 - 8 = 93, left of the area, so column -7 is asked for
        // and has to read as 0.
        EXPECT_EQ(at(c.from.x - 8, c.from.y), 0u);
        EXPECT_EQ(at(end.x + 8, c.from.y), 0u);

        // Handed over: the box holds every painted pixel, inside the area.
        uint64_t painted = AlphaSum(pixels);
        FX_RECT box;
        // The alpha total has to be summed before this call, because the canvas gives its drawing
        // away and a second call returns null.
        std::unique_ptr<CFX_DIBitmap> taken = canvas.TakeBitmap(box);
        ASSERT_NE(taken, nullptr);
        EXPECT_GE(box.left, area.left);
        EXPECT_GE(box.top, area.top);
        EXPECT_LE(box.right, area.right);
        EXPECT_LE(box.bottom, area.bottom);
        EXPECT_LT(box.left, c.from.x);
        EXPECT_GT(box.right, end.x);
        EXPECT_LT(box.top, c.from.y);
        EXPECT_GT(box.bottom, c.from.y);
        if (c.atAreaCorner) {
            // The stroke starts 1 unit from both edges with a width of 7.6, so 3.8 units on each
            // side would reach past the area. The box must be cut at the edge.
            EXPECT_EQ(box.left, area.left);
            EXPECT_EQ(box.top, area.top);
        }
        // The box is in the units of the area and the bitmap in pixels, so their sizes differ by
        // the scale; they agree directly only at scale 1.
        EXPECT_EQ(taken->GetWidth(), static_cast<int>(box.Width() * s));
        EXPECT_EQ(taken->GetHeight(), static_cast<int>(box.Height() * s));
        EXPECT_EQ(AlphaSum(*taken), painted);
        EXPECT_EQ(taken->GetPixel(static_cast<int>((midX - box.left) * s), static_cast<int>((c.from.y - box.top) * s)),
                  kRed);

        // Straight ARGB at the border: an antialiased edge pixel keeps its
        // full red, which its premultiplied bytes do not show.
        std::vector<uint32_t> straight = CInkCanvas::GetStraightArgb(*taken);
        ASSERT_EQ(straight.size(), static_cast<size_t>(taken->GetWidth()) * taken->GetHeight());
        // A column through the middle of a horizontal stroke crosses its upper and lower edge,
        // where the partly covered pixels are.
        int column = static_cast<int>((midX - box.left) * s);
        bool sawEdge = false;
        for (int y = 0; y < taken->GetHeight(); ++y) {
            const uint8_t* bgra = taken->GetScanline(y) + 4 * column;
            if (bgra[3] == 0 || bgra[3] == 255) continue;
            uint32_t word = straight[static_cast<size_t>(y) * taken->GetWidth() + column];
            EXPECT_EQ(word >> 24, bgra[3]);
            EXPECT_GE((word >> 16) & 0xFF, 253u) << y;
            EXPECT_EQ(word & 0xFFFF, 0u) << y;
            // Premultiplied red cannot exceed alpha, so below alpha 200 the stored byte must be
            // lower than the recovered one. This fails if the bitmap holds straight colour.
            if (bgra[3] < 200) {
                EXPECT_LT(bgra[2], 253) << y;
            }
            sawEdge = true;
        }
        // Without an edge pixel in the column the loop would have checked nothing and still
        // passed.
        EXPECT_TRUE(sawEdge);

        // The drawing is handed over once.
        EXPECT_EQ(canvas.TakeBitmap(box), nullptr);
    }
}

TEST(CInkCanvas, EraseRectClearsTheScaledRectangleInsideTheBitmap) {
    struct Case {
        const char* name;
        DibFormat format;
        float scale;
        int x, y, w, h;
        bool ok;
        FX_RECT cleared;  // in bitmap pixels
    };
    // Coordinates are divided by the scale, the near edges rounded down and the far ones up: at
    // scale 2, 3 and 3 + 2 become 1.5 and 2.5, which clears 1 to 3. A rectangle wholly outside
    // still succeeds and changes nothing, while an empty one is refused.
    const Case kCases[] = {
        {"24-bit bitmap", DibFormat::kBgr, 1, 0, 0, 4, 4, false, {}},
        {"grey bitmap", DibFormat::kGray, 1, 0, 0, 4, 4, false, {}},
        {"no width", DibFormat::kBgra, 1, 2, 2, 0, 3, false, {}},
        {"negative height", DibFormat::kBgra, 1, 2, 2, 3, -1, false, {}},
        {"inside", DibFormat::kBgra, 1, 2, 2, 3, 3, true, {2, 2, 5, 5}},
        {"at scale 2", DibFormat::kBgra, 2, 2, 2, 4, 4, true, {1, 1, 3, 3}},
        {"at scale 2, rounded outwards", DibFormat::kBgra, 2, 3, 3, 2, 2, true, {1, 1, 3, 3}},
        {"cut at the edges", DibFormat::kBgra, 1, -2, 6, 5, 10, true, {0, 6, 3, 8}},
        {"outside", DibFormat::kBgra, 1, 20, 20, 2, 2, true, {}},
    };
    const uint32_t kGreen = 0xFF00FF00u;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CInkCanvas canvas;
        ASSERT_TRUE(canvas.SetScale(c.scale));
        std::unique_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(8, 8, c.format);
        bitmap->Clear(kGreen);
        // The untouched pixels are compared with this copy and not with kGreen, since a grey
        // bitmap cannot give the green back.
        std::unique_ptr<CFX_DIBitmap> original = bitmap->Clone();
        EXPECT_EQ(canvas.EraseRect(bitmap.get(), c.x, c.y, c.w, c.h), c.ok);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Right and bottom are exclusive, so the default rectangle {} contains no pixel
                // and stands for "nothing cleared".
                bool inside = x >= c.cleared.left && x < c.cleared.right && y >= c.cleared.top &&
                              y < c.cleared.bottom;
                EXPECT_EQ(bitmap->GetPixel(x, y), inside ? 0u : original->GetPixel(x, y)) << x << "," << y;
            }
    }
    CInkCanvas canvas;
    EXPECT_FALSE(canvas.EraseRect(nullptr, 0, 0, 4, 4));
}

TEST(CInkCanvas, IsBitmapEmptyOnlyForFullyTransparentArgb) {
    struct Case {
        const char* name;
        DibFormat format;
        int paintX, paintY;  // -1: nothing painted
        bool empty;
    };
    const Case kCases[] = {
        {"transparent", DibFormat::kBgra, -1, -1, true},
        {"one faint pixel in the last corner", DibFormat::kBgra, 7, 5, false},
        {"one faint pixel in the first corner", DibFormat::kBgra, 0, 0, false},
        {"24-bit", DibFormat::kBgr, -1, -1, false},
        {"mask", DibFormat::kMask, -1, -1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(8, 6, c.format);
        // Alpha 1 with no colour is the faintest paint there is, so a test that looked at colour
        // or used a threshold would miss it.
        if (c.paintX >= 0) bitmap->SetPixel(c.paintX, c.paintY, 0x01000000u);
        EXPECT_EQ(CInkCanvas::IsBitmapEmpty(bitmap.get()), c.empty);
    }
    // False does not always mean painted: null and formats without an alpha channel give it too.
    EXPECT_FALSE(CInkCanvas::IsBitmapEmpty(nullptr));

    // Erasing the whole drawing leaves it empty.
    std::unique_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(8, 6, DibFormat::kBgra);
    bitmap->Clear(0x80112233u);
    CInkCanvas canvas;
    ASSERT_TRUE(canvas.EraseRect(bitmap.get(), 0, 0, 8, 6));
    EXPECT_TRUE(CInkCanvas::IsBitmapEmpty(bitmap.get()));
}

TEST(CInkCanvas, StraightArgbBorderPremultipliesAndBack) {
    const uint32_t kStraight[] = {0xFFFF0000u, 0x80FF0000u, 0x00000000u, 0x40336699u, 0xC0FFFFFFu, 0x01000000u};
    std::unique_ptr<CFX_DIBitmap> bitmap = CInkCanvas::FromStraightArgb(3, 2, kStraight);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetFormat(), DibFormat::kBgra);
    // Stored premultiplied: half-transparent red keeps half its red.
    const uint8_t* halfRed = bitmap->GetScanline(0) + 4;
    EXPECT_NEAR(halfRed[2], 128, 1);
    EXPECT_EQ(halfRed[3], 0x80);
    std::vector<uint32_t> back = CInkCanvas::GetStraightArgb(*bitmap);
    ASSERT_EQ(back.size(), 6u);
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i] >> 24, kStraight[i] >> 24);
        // Rounding in the premultiplied form loses up to 255 / (2 alpha).
        int tolerance = (kStraight[i] >> 24) >= 0x40 ? 2 : 255;
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((back[i] >> shift) & 0xFF), static_cast<int>((kStraight[i] >> shift) & 0xFF),
                        tolerance);
    }

    // Missing pixels or an empty size give null, and a bitmap that is not ARGB gives an empty
    // vector, so callers have to check before they index.
    EXPECT_EQ(CInkCanvas::FromStraightArgb(3, 2, nullptr), nullptr);
    EXPECT_EQ(CInkCanvas::FromStraightArgb(0, 2, kStraight), nullptr);
    std::unique_ptr<CFX_DIBitmap> rgb = CFX_DIBitmap::Create(2, 2, DibFormat::kBgr);
    EXPECT_TRUE(CInkCanvas::GetStraightArgb(*rgb).empty());
}

}  // namespace
}  // namespace XK
