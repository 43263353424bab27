/*
 * Checks the conversion of the CFX path, stroke, matrix and rectangle types into their MuPDF
 * counterparts. For paths, points are appended to a CFX_PathData, converted with NewFzPath and
 * played back by Walk into a Recorder, whose text is compared with the expected commands. Stroke
 * states, matrices and rectangles are compared field by field. The path and stroke tests take
 * their fz_context from CFzContext::ForThisThread and stop at once if there is none.
 */
#include "ofd/pdfext/FzPathConversion.h"

#include <gtest/gtest.h>

#include <string>

#include "ofd/pdfext/CFzContext.h"

namespace XK::PdfExt {
namespace {

// Records the walk of a MuPDF path as text: "M 0 0 L 10 0 C ... Z".
struct Recorder {
    // Coordinates are cut to whole numbers, 2.9 to 2, so a path compared through this text needs
    // whole coordinates to show every difference.
    std::string text;
    void Add(const char* command, std::initializer_list<float> values) {
        if (!text.empty()) text += ' ';
        text += command;
        for (float v : values) text += ' ' + std::to_string(static_cast<int>(v));
    }
};

// The walker holds plain C function pointers, so the lambdas capture nothing and reach the
// recorder through arg. Callbacks left null make MuPDF fall back on these four, which is why
// shorthand curves and rectangles would also come out as M, L, C and Z.
std::string Walk(fz_context* ctx, const fz_path* path) {
    fz_path_walker walker = {};
    walker.moveto = [](fz_context*, void* arg, float x, float y) { static_cast<Recorder*>(arg)->Add("M", {x, y}); };
    walker.lineto = [](fz_context*, void* arg, float x, float y) { static_cast<Recorder*>(arg)->Add("L", {x, y}); };
    walker.curveto = [](fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
        static_cast<Recorder*>(arg)->Add("C", {x1, y1, x2, y2, x3, y3});
    };
    walker.closepath = [](fz_context*, void* arg) { static_cast<Recorder*>(arg)->Add("Z", {}); };
    Recorder recorder;
    fz_walk_path(ctx, path, &walker, &recorder);
    return recorder.text;
}

TEST(FzPathConversion, PathCommandsAndBounds) {
    fz_context* ctx = CFzContext::ForThisThread();
    ASSERT_NE(ctx, nullptr);
    CFX_PathData path;
    path.AppendPoint(0, 0, CFX_PathData::kMoveTo);
    path.AppendPoint(10, 0, CFX_PathData::kLineTo);
    // Three points make one curve: the flag stands on the first control point, and the end point
    // carries the close, giving "C 12 4 8 30 5 5 Z".
    path.AppendPoint(12, 4, CFX_PathData::kBezierTo);
    path.AppendPoint(8, 30, 0);
    path.AppendPoint(5, 5, CFX_PathData::kCloseFigure);
    path.AppendPoint(20, 20, CFX_PathData::kMoveTo);
    path.AppendPoint(30, 20, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    CFzPath converted = CFzPath::Adopt(NewFzPath(ctx, path));
    ASSERT_TRUE(converted);
    EXPECT_EQ(Walk(ctx, converted.Get()), "M 0 0 L 10 0 C 12 4 8 30 5 5 Z M 20 20 L 30 20 Z");
    const fz_rect bounds = fz_bound_path(ctx, converted.Get(), nullptr, fz_identity);
    const CFX_FloatRect box = path.GetBoundingBox();
    EXPECT_FLOAT_EQ(bounds.x0, box.left);
    EXPECT_FLOAT_EQ(bounds.y0, box.bottom);
    EXPECT_FLOAT_EQ(bounds.x1, box.right);
    EXPECT_LE(bounds.y1, box.top);  // MuPDF may bound the curve tighter than its control points
}

TEST(FzPathConversion, FigureWithoutMoveToAndCutCurve) {
    fz_context* ctx = CFzContext::ForThisThread();
    ASSERT_NE(ctx, nullptr);
    CFX_PathData path;
    // With no current point to draw from, the first line point becomes the move "M 1 1".
    path.AppendPoint(1, 1, CFX_PathData::kLineTo);
    path.AppendPoint(5, 1, CFX_PathData::kLineTo);
    // Only two of a curve's three points are there, so each is reached by a straight line.
    path.AppendPoint(6, 6, CFX_PathData::kBezierTo);
    path.AppendPoint(7, 7, 0);
    CFzPath converted = CFzPath::Adopt(NewFzPath(ctx, path));
    ASSERT_TRUE(converted);
    EXPECT_EQ(Walk(ctx, converted.Get()), "M 1 1 L 5 1 L 6 6 L 7 7");
    // An empty path still converts to an object, one with nothing to walk; only the null context
    // below gives nullptr.
    CFzPath empty = CFzPath::Adopt(NewFzPath(ctx, CFX_PathData()));
    ASSERT_TRUE(empty);
    EXPECT_EQ(Walk(ctx, empty.Get()), "");
    EXPECT_EQ(NewFzPath(nullptr, path), nullptr);
}

TEST(FzPathConversion, StrokeState) {
    fz_context* ctx = CFzContext::ForThisThread();
    ASSERT_NE(ctx, nullptr);
    CFX_GraphStateData state;
    state.lineWidth = 2.5f;
    state.miterLimit = 4;
    state.lineCap = CFX_GraphStateData::kLineCapRound;
    state.lineJoin = CFX_GraphStateData::kLineJoinBevel;
    state.dashPhase = 1.5f;
    state.dashArray.assign(40, 1.0f);  // more than MuPDF's inline 32
    // A negative dash length comes out as 0, and the entries around it keep their places.
    state.dashArray[3] = -2.0f;
    fz_stroke_state* stroke = NewFzStrokeState(ctx, state);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->linewidth, 2.5f);
    EXPECT_EQ(stroke->miterlimit, 4.0f);
    // The one lineCap value sets all three MuPDF caps.
    EXPECT_EQ(stroke->start_cap, FZ_LINECAP_ROUND);
    EXPECT_EQ(stroke->end_cap, FZ_LINECAP_ROUND);
    EXPECT_EQ(stroke->dash_cap, FZ_LINECAP_ROUND);
    EXPECT_EQ(stroke->linejoin, FZ_LINEJOIN_BEVEL);
    EXPECT_EQ(stroke->dash_phase, 1.5f);
    ASSERT_EQ(stroke->dash_len, 40);
    const float* dashes = stroke->dash_list;  // allocated past its declared bound
    EXPECT_EQ(dashes[39], 1.0f);
    EXPECT_EQ(dashes[3], 0.0f);
    // The stroke state is held by a raw pointer here, not by a wrapper like CFzPath, so its
    // reference is dropped by hand.
    fz_drop_stroke_state(ctx, stroke);
}

TEST(FzPathConversion, MatrixAndRect) {
    const CFX_Matrix m(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(FromFzMatrix(ToFzMatrix(m)), m);
    // Four different values, so that two swapped sides would show.
    const fz_rect r = ToFzRect(CFX_FloatRect{1, 2, 3, 4});
    EXPECT_EQ(r.x0, 1.0f);
    EXPECT_EQ(r.y0, 2.0f);
    EXPECT_EQ(r.x1, 3.0f);
    EXPECT_EQ(r.y1, 4.0f);
}

}  // namespace
}  // namespace XK::PdfExt
