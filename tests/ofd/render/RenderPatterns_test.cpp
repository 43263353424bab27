// Pattern and shading fills through path objects: tile steps, mirroring,
// page- and object-relative grids, cells that reach their own pattern or
// are far larger than the page, and the colours colour mode 1 leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

using test::Content;
using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kWhite;
using test::Layer;

// std::to_string writes six decimals, so 2.5 becomes "2.500000" and a million is written out in
// full, with no exponent in the XML.
std::string N(float v) { return std::to_string(v); }

// The outline starts at 0 0 because path data is relative to the object's Boundary. The callers
// put the position there and pass only the size here.
std::string RectData(float w, float h) {
    return "<ofd:AbbreviatedData>M 0 0 L " + N(w) + " 0 L " + N(w) + " " + N(h) + " L 0 " + N(h) +
           " C</ofd:AbbreviatedData>";
}

// The rectangle sits in the cell's top left corner. Where the cell is larger than w by h the rest
// stays unpainted, so the white page shows between the red parts.
std::string RedCellRect(float w, float h) {
    return "<ofd:PathObject ID=\"8\" Boundary=\"0 0 " + N(w) + " " + N(h) +
           "\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor Value=\"255 0 0\"/>" + RectData(w, h) +
           "</ofd:PathObject>";
}

// A filled path over (x, y, w, h) whose fill colour element is fill.
std::string FilledPath(float x, float y, float w, float h, const std::string& fill, const std::string& extra = {}) {
    return "<ofd:PathObject ID=\"1\" Boundary=\"" + N(x) + " " + N(y) + " " + N(w) + " " + N(h) +
           "\" Fill=\"true\" Stroke=\"false\" " + extra + "><ofd:FillColor>" + fill + "</ofd:FillColor>" +
           RectData(w, h) + "</ofd:PathObject>";
}

// The cell may be any page object markup, even an object that leads back to this same pattern,
// because it is pasted in as text.
std::string Pattern(const std::string& attributes, const std::string& cell) {
    return "<ofd:Pattern " + attributes + "><ofd:CellContent>" + cell + "</ofd:CellContent></ofd:Pattern>";
}

// With the default identity matrix one page unit is one pixel, so the tests can use the same
// numbers for object positions and for the pixels they probe.
std::unique_ptr<CFX_DIBitmap> RenderObjects(const std::string& objects, const std::string& resources = {},
                                           CFX_Matrix matrix = {}) {
    test::DocSpec spec;
    spec.pages = {Content(Layer(objects))};
    spec.resources = resources;
    // The job refers to a page obtained from doc, so doc has to stay in scope until Render
    // returns.
    test::RenderDoc doc = test::OpenDoc(spec);
    test::RenderJob job;
    job.items.push_back({doc.Page(0), nullptr});
    job.matrix = matrix;
    return test::Render(std::move(job));
}

// Row 32 is the middle of the 64 unit high cells used with this helper. Those patterns vary only
// along x, so one row is enough to tell where the tiles fall.
void ExpectRow(const CFX_DIBitmap& bitmap, const std::vector<std::pair<int, uint32_t>>& pixels, int y = 32) {
    for (auto [x, want] : pixels) EXPECT_PIXEL(bitmap, x, y, want);
}

TEST(RenderPatterns, StepSmallerThanTheCellNeverOverlaps) {
    // Width 10 with XStep 5: tiles every 10, the cell's red half at 0 to 5.
    auto bitmap = RenderObjects(FilledPath(0, 0, 64, 64, Pattern("Width=\"10\" Height=\"64\" XStep=\"5\"", RedCellRect(5, 64))));
    // Pixels 7 and 17 decide the case: tiles laid every 5 would put red at 5 to 10 and at 15 to 20
    // and cover both.
    ExpectRow(*bitmap, {{2, kRed}, {7, kWhite}, {12, kRed}, {17, kWhite}, {22, kRed}});
    test::ExpectGolden(*bitmap, "pattern_step");
}

TEST(RenderPatterns, ReflectColumnMirrorsOddColumnsNegativeOnesToo) {
    // Page grid moved by 5: tile -1 covers -5 to 5 and is odd, so mirrored.
    auto bitmap = RenderObjects(FilledPath(
        0, 0, 64, 64,
        Pattern("Width=\"10\" Height=\"64\" ReflectMethod=\"Column\" RelativeTo=\"Page\" CTM=\"1 0 0 1 5 0\"",
                RedCellRect(2.5f, 64))));
    // The red quarter of tile -1 is mirrored to 2.5 to 5, so pixel 3 is red; unmirrored it would
    // end at -2.5, off the page. Tile 0 is plain with red at 5 to 7.5, tile 1 is mirrored with red
    // at 22.5 to 25, and tile 2 is plain again from 25.
    ExpectRow(*bitmap, {{1, kWhite}, {3, kRed}, {6, kRed}, {10, kWhite}, {17, kWhite}, {23, kRed}, {25, kRed}});
}

TEST(RenderPatterns, PageGridRunsOnAcrossObjectsObjectGridStartsAtEach) {
    struct Case {
        const char* relativeTo;
        uint32_t at36;
    };
    // The second object starts at 32, which is not a multiple of the tile width 10. The page grid
    // has a tile at 30 with red up to 35, so pixel 36 is white; the object grid starts a tile at
    // 32 with red up to 37, so it is red.
    for (Case c : {Case{"Page", kWhite}, Case{"Object", kRed}}) {
        SCOPED_TRACE(c.relativeTo);
        std::string pattern =
            Pattern(std::string("Width=\"10\" Height=\"64\" RelativeTo=\"") + c.relativeTo + "\"", RedCellRect(5, 64));
        auto bitmap = RenderObjects(FilledPath(0, 0, 32, 64, pattern) + FilledPath(32, 0, 32, 64, pattern));
        ExpectRow(*bitmap, {{2, kRed}, {7, kWhite}, {31, kRed}, {36, c.at36}});
    }
}

TEST(RenderPatterns, PageGridStaysPutWhenTheViewScrolls) {
    std::string objects = FilledPath(0, 0, 64, 64, Pattern("Width=\"7\" Height=\"9\" RelativeTo=\"Page\"", RedCellRect(3, 4)));
    auto still = RenderObjects(objects);
    // The shifts 11 and 5 are not multiples of the tile sizes 7 and 9. A grid tied to the bitmap
    // instead of the page would therefore come out displaced and fail the comparison.
    auto scrolled = RenderObjects(objects, {}, CFX_Matrix::Translation(-11, -5));
    // Pixel (x, y) of the scrolled view shows page point (x + 11, y + 5). Stopping below 50 keeps
    // the partner pixel within the 64 unit square, at most (60, 53).
    for (int y = 0; y < 50; y += 3)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(scrolled->GetPixel(x, y), still->GetPixel(x + 11, y + 5)) << x << "," << y;
}

TEST(RenderPatterns, ObjectGridStartsAtTheFillBoxCorner) {
    auto bitmap = RenderObjects(FilledPath(13, 0, 20, 64, Pattern("Width=\"10\" Height=\"64\"", RedCellRect(5, 64))));
    // No RelativeTo is given, and the tiles start at 13 and 23. Pixel 17 tells the grids apart: a
    // page grid would have red only at 10 to 15 and 20 to 25 here. Pixels 12 and 34 lie just
    // outside the box, which spans 13 to 33.
    ExpectRow(*bitmap, {{12, kWhite}, {13, kRed}, {17, kRed}, {19, kWhite}, {23, kRed}, {34, kWhite}});
}

TEST(RenderPatterns, CellReachingItsOwnPatternAndHugeCellsReturn) {
    // Draw parameter 70 fills with a pattern whose cell holds a red square
    // and a path filled through draw parameter 70: the inner use is skipped.
    std::string cell = RedCellRect(4, 4) +
                       "<ofd:PathObject ID=\"9\" DrawParam=\"70\" Boundary=\"5 0 4 4\" Fill=\"true\" Stroke=\"false\">" +
                       RectData(4, 4) + "</ofd:PathObject>";
    // The pattern has to be a shared resource for the loop to exist, since the cell's inner path
    // can name draw parameter 70 only by its ID.
    std::string resources = "<ofd:DrawParams><ofd:DrawParam ID=\"70\"><ofd:FillColor>" +
                            Pattern("Width=\"10\" Height=\"10\"", cell) + "</ofd:FillColor></ofd:DrawParam></ofd:DrawParams>";
    // This path has no FillColor of its own, so its fill comes from the draw parameter.
    std::string selfUse = "<ofd:PathObject ID=\"1\" DrawParam=\"70\" Boundary=\"0 0 32 32\" Fill=\"true\" Stroke=\"false\">" +
                          RectData(32, 32) + "</ofd:PathObject>";
    // A cell of 10^6 mm: only the part on the page is drawn.
    std::string huge = FilledPath(32, 32, 32, 32, Pattern("Width=\"1000000\" Height=\"1000000\"", RedCellRect(5, 5)));
    auto bitmap = RenderObjects(selfUse + huge, resources);
    EXPECT_PIXEL(*bitmap, 2, 2, kRed);
    // The second tile starts at 10, so red here shows that dropping the inner use does not stop
    // the outer pattern from repeating.
    EXPECT_PIXEL(*bitmap, 12, 2, kRed);
    EXPECT_PIXEL(*bitmap, 34, 34, kRed);
    // Still inside the huge cell's first tile but beyond its 5 by 5 red square, so nothing is
    // painted.
    EXPECT_PIXEL(*bitmap, 50, 50, kWhite);
}

TEST(RenderPatterns, ColourModeOneLeavesShadingsBordersAndOverlays) {
    test::DocSpec spec;
    spec.resources = "<ofd:MultiMedias><ofd:MultiMedia ID=\"50\" Type=\"Image\"><ofd:MediaFile>w.png</ofd:MediaFile>"
                     "</ofd:MultiMedia></ofd:MultiMedias>";
    // The file name must match the MediaFile entry above, and the image object reaches it through
    // resource ID 50. White pixels would show at once if the image were recoloured to black.
    spec.files = {{"w.png", test::EncodePng(2, 2, 3, [](int, int) { return kWhite; })}};
    // Both stops of the axial shading are the same red, so the probed pixel does not depend on how
    // the gradient is interpolated.
    spec.pages = {Content(Layer(
        "<ofd:PathObject ID=\"1\" Boundary=\"0 0 20 20\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor Value=\"255 0 0\"/>" +
        RectData(20, 20) + "</ofd:PathObject>" +
        FilledPath(22, 0, 20, 20,
                   "<ofd:AxialShd StartPoint=\"0 0\" EndPoint=\"20 0\" Extend=\"3\"><ofd:Segment Position=\"0\">"
                   "<ofd:Color Value=\"255 0 0\"/></ofd:Segment><ofd:Segment Position=\"1\"><ofd:Color Value=\"255 0 0\"/>"
                   "</ofd:Segment></ofd:AxialShd>") +
        "<ofd:ImageObject ID=\"3\" ResourceID=\"50\" Boundary=\"10 30 30 30\" CTM=\"30 0 0 30 0 0\"><ofd:Border "
        "LineWidth=\"2\"><ofd:BorderColor Value=\"0 0 255\"/></ofd:Border></ofd:ImageObject>"))};
    test::RenderDoc doc = test::OpenDoc(spec);
    test::RenderJob job;
    job.items.push_back({doc.Page(0), nullptr});
    job.options = test::Options(0, 1);
    // Black differs from the colours of the shading, border, image and overlay, so a wrongly
    // replaced colour cannot pass unnoticed.
    job.options->ForeColor = kBlack;
    job.overlays = [](CRipContext& context) {
        CFX_PathData path;
        // The triangle lies below the diagonal from (50, 0) to (64, 14). At x = 62 it reaches down
        // to y = 12, so the probe at (62, 4) is well inside.
        path.AppendPoint(50, 0, CFX_PathData::kMoveTo);
        path.AppendPoint(64, 0, CFX_PathData::kLineTo);
        path.AppendPoint(64, 14, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
        context.AddPathOverlay(path, CFX_Matrix(), kGreen, 0, 2, 1, 0, {}, 0, 0, 10);
    };
    auto bitmap = test::Render(std::move(job));
    EXPECT_PIXEL(*bitmap, 10, 10, kBlack);  // plain fill: ForeColor
    EXPECT_PIXEL(*bitmap, 32, 10, kRed);    // shading
    EXPECT_PIXEL(*bitmap, 25, 30, kBlue);   // border
    EXPECT_PIXEL(*bitmap, 25, 45, kWhite);  // image
    EXPECT_PIXEL(*bitmap, 62, 4, kGreen);   // overlay
}

// An A4 page at 200 x 283 pixels with one of each fill: a dashed frame, an
// even-odd star, a clipped axial shading, a radial shading, a mirrored
// pattern and a Gouraud triangle.
TEST(RenderPatterns, A4SamplerMatchesItsGolden) {
    const std::string segments = "<ofd:Segment Position=\"0\"><ofd:Color Value=\"255 200 0\"/></ofd:Segment>"
                                 "<ofd:Segment Position=\"1\"><ofd:Color Value=\"0 80 200\"/></ofd:Segment>";
    // The clips go in front of the first AbbreviatedData element, which must exist, because insert
    // throws when find returns npos. The fill must hold no path data itself: with a pattern fill
    // the first match would be inside the cell.
    auto withClip = [](std::string path, const std::string& clips) {
        return path.insert(path.find("<ofd:AbbreviatedData"), clips);
    };
    // The first literal is wrapped in std::string because two string literals cannot be joined
    // with +. The star's outline crosses itself, so the even-odd rule leaves its middle open, and
    // the mirrored pattern's corner triangles meet in fours to form diamonds.
    std::string objects =
        std::string("<ofd:PathObject ID=\"1\" Boundary=\"0 0 210 297\" LineWidth=\"2\" DashPattern=\"6 3\">"
        "<ofd:StrokeColor Value=\"90 90 90\"/><ofd:AbbreviatedData>M 5 5 L 205 5 L 205 292 L 5 292 C"
        "</ofd:AbbreviatedData></ofd:PathObject>") +
        "<ofd:PathObject ID=\"2\" Boundary=\"20 20 80 80\" Fill=\"true\" Stroke=\"false\" Rule=\"Even-Odd\">"
        "<ofd:FillColor Value=\"200 0 0\"/><ofd:AbbreviatedData>M 40 0 L 64 76 L 0 28 L 80 28 L 16 76 C"
        "</ofd:AbbreviatedData></ofd:PathObject>" +
        withClip(FilledPath(110, 20, 80, 80,
                            "<ofd:AxialShd StartPoint=\"0 0\" EndPoint=\"80 80\" Extend=\"3\">" + segments +
                                "</ofd:AxialShd>"),
                 "<ofd:Clips><ofd:Clip><ofd:Area><ofd:Path Boundary=\"0 0 80 80\" Fill=\"true\"><ofd:AbbreviatedData>"
                 "M 40 0 L 80 40 L 40 80 L 0 40 C</ofd:AbbreviatedData></ofd:Path></ofd:Area></ofd:Clip></ofd:Clips>") +
        FilledPath(20, 120, 80, 80,
                   "<ofd:RadialShd StartPoint=\"30 30\" EndPoint=\"40 40\" StartRadius=\"5\" EndRadius=\"40\" "
                   "Extend=\"2\">" + segments + "</ofd:RadialShd>") +
        FilledPath(110, 120, 80, 80,
                   Pattern("Width=\"20\" Height=\"20\" ReflectMethod=\"RowAndColumn\"",
                           "<ofd:PathObject ID=\"9\" Boundary=\"0 0 20 20\" Fill=\"true\" Stroke=\"false\">"
                           "<ofd:FillColor Value=\"0 150 70\"/><ofd:AbbreviatedData>M 0 0 L 20 0 L 0 20 C"
                           "</ofd:AbbreviatedData></ofd:PathObject>")) +
        FilledPath(20, 210, 170, 70,
                   "<ofd:GouraudShd><ofd:Point X=\"0\" Y=\"70\" EdgeFlag=\"0\"><ofd:Color Value=\"255 0 0\"/>"
                   "</ofd:Point><ofd:Point X=\"85\" Y=\"0\"><ofd:Color Value=\"0 255 0\"/></ofd:Point>"
                   "<ofd:Point X=\"170\" Y=\"70\"><ofd:Color Value=\"0 0 255\"/></ofd:Point></ofd:GouraudShd>");
    test::DocSpec spec;
    spec.pageArea = "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>";
    spec.pages = {Content(Layer(objects))};
    test::RenderDoc doc = test::OpenDoc(spec);
    test::RenderJob job;
    job.items.push_back({doc.Page(0), nullptr});
    // The two axes are scaled separately, by about 0.9524 and 0.9529, so that the page fills the
    // whole bitmap. The width and height below must change together with these factors.
    job.matrix = CFX_Matrix::Scaling(200.0f / 210.0f, 283.0f / 297.0f);
    job.width = 200;
    job.height = 283;
    auto bitmap = test::Render(std::move(job));
    test::ExpectGolden(*bitmap, "a4_sampler");
}

}  // namespace
}  // namespace XK
