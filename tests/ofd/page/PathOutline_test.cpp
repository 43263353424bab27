#include "ofd/page/PathOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ofd/page/CPathData.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "support/Locale.h"

namespace XK {
namespace {

// The outline's flags, e.g. "6 2 2 3".
std::string Flags(const CFX_PathData& outline) {
    std::string text;
    for (const CFX_PathData::Point& p : outline.GetPoints()) {
        if (!text.empty()) text += ' ';
        text += std::to_string(p.flag);
    }
    return text;
}

CFX_PathData OutlineOf(const std::wstring& text) {
    CPathData path;
    CFX_PathData outline;
    EXPECT_TRUE(CPathData::ParseAbbreviatedData(&path, &outline, text));
    return outline;
}

void ExpectPoint(const CFX_PathData::Point& p, float x, float y, float tolerance = 0.001f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

// The outline tests read their paths from AbbreviatedData text, so they run
// under a decimal-comma locale too.
class PathOutline : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !UseDecimalCommaLocale(LC_ALL)) GTEST_SKIP() << "no decimal-comma locale";
    }

private:
    CScopedLocale m_restore;
};

INSTANTIATE_TEST_SUITE_P(Locales, PathOutline, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DecimalComma" : "ProcessLocale";
                         });

TEST_P(PathOutline, QuarterArcIsOneCurve) {
    const CFX_PathData outline = OutlineOf(L"M 10 0 A 10 10 0 0 1 0 10");
    ASSERT_EQ(Flags(outline), "6 4 0 0");
    ExpectPoint(outline.GetPoint(1), 10.0f, 5.523f);
    ExpectPoint(outline.GetPoint(2), 5.523f, 10.0f);
    ExpectPoint(outline.GetPoint(3), 0.0f, 10.0f);
}

TEST_P(PathOutline, ArcCurveCounts) {
    struct Case {
        const wchar_t* text;
        const char* flags;
    };
    const Case kCases[] = {
        {L"M 10 0 A 10 10 0 0 1 -10 0", "6 4 0 0 4 0 0"},                             // half circle
        {L"M 0 0 A 20 10 0 1 1 40 0 A 20 10 0 1 1 0 0", "6 4 0 0 4 0 0 4 0 0 4 0 0"},  // ellipse
        {L"M 0 0 A 0 10 0 0 1 5 5", "6 2"},                                              // rx 0: a line
        {L"M 3 3 A 5 5 0 0 1 3 3", "6"},                                                 // zero chord
        {L"M 0 0 A 5 5", "6"},  // an arc cut short: its end reads 0, the chord is zero
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
        EXPECT_EQ(Flags(OutlineOf(c.text)), c.flags);
    }
}

TEST_P(PathOutline, SmallRadiiGrowToTheChord) {
    const CFX_PathData outline = OutlineOf(L"M 0 0 A 1 1 0 0 1 10 0");
    ASSERT_EQ(Flags(outline), "6 4 0 0 4 0 0");
    // A half circle of radius 5 about (5, 0): the middle end point lies 5 off
    // the chord.
    ExpectPoint(outline.GetPoint(3), 5.0f, -5.0f, 0.01f);
    ExpectPoint(outline.GetPoint(6), 10.0f, 0.0f, 0.01f);
}

TEST_P(PathOutline, CurveAfterZeroChordArcStartsThere) {
    const CFX_PathData outline = OutlineOf(L"M 3 3 A 5 5 0 0 1 3 3 Q 6 6 9 3");
    ASSERT_EQ(Flags(outline), "6 4 0 0");
    ExpectPoint(outline.GetPoint(1), 5.0f, 5.0f);
}

TEST_P(PathOutline, QuadraticBecomesCubic) {
    const CFX_PathData outline = OutlineOf(L"M 0 0 Q 3 3 6 0");
    ASSERT_EQ(Flags(outline), "6 4 0 0");
    ExpectPoint(outline.GetPoint(1), 2.0f, 2.0f);
    ExpectPoint(outline.GetPoint(2), 4.0f, 2.0f);
    ExpectPoint(outline.GetPoint(3), 6.0f, 0.0f);
}

TEST_P(PathOutline, CloseRules) {
    struct Case {
        const wchar_t* text;
        const char* flags;
    };
    const Case kCases[] = {
        // The retyped L closes with a line to the start.
        {L"M 0 0 L 10 0 L 10 10 L 0 0 C", "6 2 2 3"},
        {L"M 0 0 L 10 0 L 10 10 C", "6 2 2 3"},
        // The implicit close of a curve that ends the text on its start.
        {L"M 0 0 Q 5 5 0 0", "6 4 0 0 3"},
        // A C that retypes the end of a curve closes the curve's figure: B,
        // and Q and A the same way.
        {L"M 0 0 B 1 1 2 2 0 0 C", "6 4 0 1"},
        {L"M 0 0 Q 5 5 0 0 C", "6 4 0 1"},
        {L"M 0 0 A 5 5 0 0 1 10 0 A 5 5 0 0 1 0 0 C", "6 4 0 0 4 0 0 4 0 0 4 0 1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
        EXPECT_EQ(Flags(OutlineOf(c.text)), c.flags);
    }
}

TEST(PathOutlineEntries, CloseOffTheStartLinesBackToIt) {
    CPathData path;
    path.AppendPoints({{0, 0, kPathMoveTo}, {10, 0, kPathLineTo}, {10, 10, kPathLineTo}, {10, 10, kPathClose},
                       {20, 20, kPathLineTo}, {30, 20, kPathLineTo}, {30, 30, kPathClose}});
    CFX_PathData outline;
    path.BuildFXPathData(outline, CFX_Matrix());
    ASSERT_EQ(Flags(outline), "6 2 2 3 2 2 3");
    ExpectPoint(outline.GetPoint(3), 0, 0);
    // The entry after the close became the start of the next figure.
    ExpectPoint(outline.GetPoint(6), 20, 20);
}

TEST(PathOutlineEntries, ZeroChordArcStillClosesItsFigure) {
    CPathData path;
    path.AppendPoints({{0, 0, kPathMoveTo}, {5, 0, kPathLineTo}, {3, 3, kPathArcTo}, {0, 0, 0}, {1, 0, 0},
                       {5, 0, kPathClose}});
    CFX_PathData outline;
    path.BuildFXPathData(outline, CFX_Matrix());
    EXPECT_EQ(Flags(outline), "6 3");
}

TEST(PathOutlineEntries, CutShortEntries) {
    // A B as the last entry draws from the previous point.
    CPathData bezier;
    bezier.AppendPoints({{0, 0, kPathMoveTo}, {4, 4, kPathBezierTo}});
    CFX_PathData outline;
    bezier.BuildFXPathData(outline, CFX_Matrix());
    ASSERT_EQ(Flags(outline), "6 4 0 0");
    ExpectPoint(outline.GetPoint(1), 0, 0);
    ExpectPoint(outline.GetPoint(3), 4, 4);
    // An A without its three following entries is left out.
    CPathData arc;
    arc.AppendPoints({{0, 0, kPathMoveTo}, {4, 4, kPathArcTo}, {0, 0, 0}});
    outline.Clear();
    arc.BuildFXPathData(outline, CFX_Matrix());
    EXPECT_EQ(Flags(outline), "6");
}

TEST(PathOutlineEntries, MatrixMapsPointsAndRadii) {
    CPathData path;
    path.MoveTo(10, 0);
    path.ArcTo(10, 10, 0, 0, 1, 0, 10);
    CFX_PathData outline;
    path.BuildFXPathData(outline, CFX_Matrix(2, 0, 0, 2, 100, 0));
    ASSERT_EQ(Flags(outline), "6 4 0 0");
    ExpectPoint(outline.GetPoint(0), 120, 0);
    ExpectPoint(outline.GetPoint(1), 120, 11.046f, 0.002f);
    ExpectPoint(outline.GetPoint(3), 100, 20);
}

TEST(PathOutlineEntries, BoundsIncludeControlPoints) {
    CPathData empty;
    const OfdBox none = empty.GetBounds();
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.height, 0.0f);

    CPathData path;
    path.MoveTo(0, 0);
    path.BezierTo(0, 10, 10, 10, 10, 0);  // the curve itself reaches y = 7.5
    const OfdBox box = path.GetBounds();
    EXPECT_EQ(box.x, 0.0f);
    EXPECT_EQ(box.y, 0.0f);
    EXPECT_EQ(box.width, 10.0f);
    EXPECT_EQ(box.height, 10.0f);

    CPathData quad;
    quad.MoveTo(1, 2);
    quad.QuadTo(4, -7, 7, 2);  // cubic controls at y = -4
    const OfdBox quadBox = quad.GetBounds();
    EXPECT_FLOAT_EQ(quadBox.y, -4.0f);
    EXPECT_FLOAT_EQ(quadBox.height, 6.0f);
}

TEST(PathOutlineEntries, HitTestOnOneSegmentUsesHalfAUnit) {
    CPathData path;
    path.MoveTo(0, 0);
    path.LineTo(10, 0);
    // Origin (100, 50): the segment runs from (100, 50) to (110, 50).
    EXPECT_TRUE(path.HitTestStroke(100, 50, 0.1f, 10, 0.0f, 105, 50.4f));
    EXPECT_FALSE(path.HitTestStroke(100, 50, 5.0f, 10, 5.0f, 105, 50.6f));
    // The line's extension beyond the segment also hits.
    EXPECT_TRUE(path.HitTestStroke(100, 50, 0.1f, 10, 0.706f, 115, 50.4f));
    EXPECT_FALSE(path.HitTestStroke(0, 0, 0.1f, 10, 0.706f, 105, 50.4f));
}

TEST(PathOutlineEntries, HitTestOnAreaUsesTheWidth) {
    CPathData path;
    path.MoveTo(0, 0);
    path.LineTo(10, 0);
    path.LineTo(10, 10);
    path.LineTo(0, 10);
    path.ClosePath();
    EXPECT_TRUE(path.HitTestStroke(0, 0, 2, 10, 0.706f, 10.9f, 5));
    EXPECT_FALSE(path.HitTestStroke(0, 0, 2, 10, 0.706f, 11.1f, 5));
    EXPECT_TRUE(path.HitTestStroke(0, 0, 2, 10, 0.706f, 5, 5));
    EXPECT_TRUE(path.HitTestStroke(20, 20, 2, 10, 0.706f, 25, 25));
    EXPECT_FALSE(path.HitTestStroke(20, 20, 2, 10, 0.706f, 5, 5));
}

TEST(PointNearLine, DistanceFromTheInfiniteLine) {
    struct Case {
        float x1, y1, x2, y2, px, py, tolerance;
        bool near;
    };
    const Case kCases[] = {
        {0, 0, 0, 10, 0.4f, 5, 0.5f, true},    // vertical
        {0, 0, 0, 10, 0.6f, 5, 0.5f, false},
        {0, 0, 0, 10, 0.4f, 50, 0.5f, true},   // beyond the segment
        {0, 3, 10, 3, 5, 3.49f, 0.5f, true},   // horizontal
        {0, 3, 10, 3, 5, 2.4f, 0.5f, false},
        {0, 0, 10, 10, 5, 5.6f, 0.5f, true},   // rising: 0.42 off
        {0, 0, 10, 10, 5, 5.8f, 0.5f, false},  // 0.57 off
        {10, 0, 0, 10, 5, 5.6f, 0.5f, true},   // falling, endpoints swapped
        {0, 10, 10, 0, 5, 5.8f, 0.5f, false},
        {0, 0, 10, 10, 5, 5, 0.0f, false},     // on the line, but not below 0
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " @ " << c.px
                                        << "," << c.py);
        EXPECT_EQ(PointNearLine(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.tolerance), c.near);
    }
}

TEST(AppendArcAsBeziers, ResultCountsAndDegenerateInput) {
    std::vector<CFX_PointF> points;
    EXPECT_EQ(AppendArcAsBeziers(points, 0, 0, 10, 0, 0.0005f, 5, 0, false, true), 1);
    EXPECT_EQ(AppendArcAsBeziers(points, 0, 0, 10, 0, 5, 5, 0, false, true), 7);  // appended to the list
    points.clear();
    EXPECT_EQ(AppendArcAsBeziers(points, 0, 0, 0, 0, 5, 5, 0, true, true), 0);
    EXPECT_EQ(AppendArcAsBeziers(points, 0, 0, INFINITY, 0, 5, 5, 0, true, true), 0);
    EXPECT_EQ(AppendArcAsBeziers(points, 0, 0, 10, 0, NAN, 5, 0, true, true), 0);
    // The small arc and the large one of the same ellipse make a full turn:
    // at most four curves between them.
    EXPECT_EQ(AppendArcAsBeziers(points, 0, 0, 10, 1, 20, 20, 45, false, true), 3);
    EXPECT_EQ(AppendArcAsBeziers(points, 0, 0, 10, 1, 20, 20, 45, true, true), 15);
}

}  // namespace
}  // namespace XK
