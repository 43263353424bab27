/*
 * Turns pen positions into strokes of varying width painted on an off-screen bitmap, cuts the
 * painted part out as a separate bitmap, and erases rectangles from bitmaps. Begin sets up the
 * bitmap, device and matrices; BeginStroke, AddStrokePoint and EndStroke then feed one open
 * stroke, and Flush passes its new points to DrawSegment. DrawSegment paints and also records the
 * track and widest width, from which TakeBitmap works out the region to copy. Positions stay in
 * area units and widths in canvas pixels, with m_unitsPerPixel linking the two. The erasing and
 * pixel conversion functions work without Begin.
 */
#include "ofd/render/CInkCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/RenderDevice.h"

namespace XK {

// One stroke: its shaped points and how far they have been drawn.
struct CInkCanvas::Stroke {
    InkPoints points;
    // Index into points of the last point already drawn; 0 also fits a new stroke, whose first
    // point has no segment behind it.
    size_t lastDrawn = 0;

    Stroke(float maxWidth, float minWidth, InkClock clock) : points(maxWidth, minWidth, std::move(clock)) {}
};

namespace {

// Whole pixels for a mapped extent: rounded up, with a little slack so that
// 100.00001 stays 100; 0 for an extent that no bitmap can have.
int PixelExtent(float extent) {
    if (!std::isfinite(extent) || extent <= 0) return 0;
    // 100.00001 becomes 99.99991 and rounds up to 100, while 100.5 still gives 101.
    double whole = std::ceil(static_cast<double>(extent) - 1e-4);
    if (whole < 1 || whole > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(whole);
}

// A whole number v as an int, clamped into [lo, hi] (NaN gives lo).
int ClampToInt(double v, int lo, int hi) {
    // Written as a negated comparison so that NaN, which fails every comparison, ends here and
    // never reaches the cast.
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return static_cast<int>(v);
}

}  // namespace

CInkCanvas::CInkCanvas() = default;

// Defined here, where Stroke and RenderDevice are complete types, because the unique_ptr members
// need that to delete them.
CInkCanvas::~CInkCanvas() = default;

bool CInkCanvas::SetScale(float scale) {
    // Besides widening the pen, the scale is a divisor in EraseRect, so zero must never get in.
    if (!std::isfinite(scale) || scale <= 0) return false;
    m_scale = scale;
    return true;
}

bool CInkCanvas::SetPenSize(int index) {
    if (index < 0 || index >= kPenSizeCount) return false;
    m_penSize = index;
    m_minWidth = kPenMinWidths[index];
    m_maxWidth = kPenMaxWidths[index];
    return true;
}

void CInkCanvas::SetClock(InkClock clock) { m_clock = std::move(clock); }

bool CInkCanvas::Begin(const FX_RECT& area, const CFX_Matrix& matrix) {
    if (area.IsEmpty()) return false;
    // Shift first, then scale: with area.left 50 and a matrix that doubles, x = 60 lands on pixel
    // column (60 - 50) * 2 = 20.
    CFX_Matrix canvas = CFX_Matrix::Concat(CFX_Matrix::Translation(static_cast<float>(-area.left),
                                                                   static_cast<float>(-area.top)),
                                           matrix);
    CFX_Matrix inverse;
    if (!canvas.GetInverse(inverse)) return false;
    double det = std::fabs(static_cast<double>(canvas.a) * canvas.d - static_cast<double>(canvas.b) * canvas.c);
    if (!(det > 0) || !std::isfinite(det)) return false;

    int width = PixelExtent(matrix.TransformXDistance(static_cast<float>(area.Width())));
    int height = PixelExtent(matrix.TransformYDistance(static_cast<float>(area.Height())));
    if (!CFX_DIBitmap::IsSizeAllowed(width, height)) return false;
    std::unique_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return false;
    // The device is bound to its bitmap, so a new bitmap gets a new device.
    std::unique_ptr<RenderDevice> device = RenderDevice::Create(bitmap.get());
    if (!device) return false;

    // Everything that can fail is done by now, so a Begin that returns false leaves the earlier
    // canvas and its strokes usable.
    ClearDrawing();
    // The old device goes before the bitmap it draws into is replaced.
    m_device.reset();
    m_bitmap = std::move(bitmap);
    m_device = std::move(device);
    m_area = area;
    m_sizeMatrix = matrix;
    m_canvasMatrix = canvas;
    // The determinant is the area factor, so its root is the length factor: doubling both axes
    // gives 4, hence 0.5 units per pixel.
    m_unitsPerPixel = static_cast<float>(1.0 / std::sqrt(det));
    return true;
}

bool CInkCanvas::BeginStroke(const CFX_PointF& point) {
    if (!m_device || !std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    auto stroke = std::make_unique<Stroke>(m_maxWidth * m_scale, m_minWidth * m_scale, m_clock);
    stroke->points.AddPoint(point.x, point.y);
    // This raw pointer survives growth of m_strokes, since the vector moves the unique_ptrs and
    // not the strokes they own.
    m_current = stroke.get();
    m_strokes.push_back(std::move(stroke));
    return true;
}

bool CInkCanvas::AddStrokePoint(const CFX_PointF& point, std::vector<InkPoint>& newPoints) {
    if (!m_current) return false;
    m_current->points.AddPoint(point.x, point.y);
    // A single point makes no segment yet; Flush also relies on a non-empty list for its size() -
    // 1.
    if (m_current->points.GetCount() > 1) Flush(*m_current, newPoints);
    return true;
}

bool CInkCanvas::EndStroke(const CFX_PointF& point, std::vector<InkPoint>& newPoints) {
    if (!m_current) return false;
    m_current->points.Finish(point.x, point.y);
    if (m_current->points.GetCount() > 1) Flush(*m_current, newPoints);
    // Only the open state ends; the stroke object remains in m_strokes until ClearDrawing.
    m_current = nullptr;
    return true;
}

// With lastDrawn 2 and five points, newest is 4: points 2, 3 and 4 are appended, and segments 2-3
// and 3-4 are drawn. The test i == 1 holds only for a stroke's first segment, which therefore
// starts a new figure in the track.
void CInkCanvas::Flush(Stroke& stroke, std::vector<InkPoint>& newPoints) {
    const std::vector<InkPoint>& points = stroke.points.GetPoints();
    size_t newest = points.size() - 1;
    if (stroke.lastDrawn >= newest) return;
    InkPoint from = points[stroke.lastDrawn];
    newPoints.push_back(from);
    for (size_t i = stroke.lastDrawn + 1; i <= newest; ++i) {
        const InkPoint& to = points[i];
        newPoints.push_back(to);
        // Only the new segments are drawn: the canvas keeps what was drawn
        // before, so a move costs a few short paths whatever the stroke's
        // length.
        DrawSegment({from.x, from.y}, {to.x, to.y}, from.width, i == 1);
        from = to;
    }
    stroke.lastDrawn = newest;
}

bool CInkCanvas::DrawSegment(const CFX_PointF& from, const CFX_PointF& to, float width, bool first) {
    if (!m_device) return false;
    CFX_PathData line;
    line.AppendPoint(from, CFX_PathData::kMoveTo);
    line.AppendPoint(to, CFX_PathData::kLineTo);
    CFX_GraphStateData state;
    state.lineCap = CFX_GraphStateData::kLineCapRound;
    state.lineJoin = CFX_GraphStateData::kLineJoinRound;
    // The device scales stroke widths by the matrix: give it area units.
    state.lineWidth = width * m_unitsPerPixel;
    // The fill colour 0 leaves only the stroke visible.
    bool drawn = m_device->DrawPath(line, &m_canvasMatrix, &state, 0, m_color, kFillWinding);

    // An empty track gets a move-to even when first is false, so a line-to always has a starting
    // point.
    if (first || m_track.IsEmpty()) m_track.AppendPoint(from, CFX_PathData::kMoveTo);
    m_track.AppendPoint(to, CFX_PathData::kLineTo);
    // An infinite or NaN width would spoil the padding that TakeBitmap derives from this maximum.
    if (std::isfinite(width)) m_widestSegment = std::max(m_widestSegment, width);
    return drawn;
}

std::unique_ptr<CFX_DIBitmap> CInkCanvas::TakeBitmap(FX_RECT& box) {
    box = FX_RECT{};
    if (m_track.IsEmpty() || !m_device) {
        ClearDrawing();
        return nullptr;
    }
    // Round caps reach half the width beyond the track; antialiasing adds
    // up to a pixel.
    CFX_FloatRect bounds = m_track.GetBoundingBox();
    // A widest segment of 10 pixels at 0.5 units per pixel gives (5 + 1) * 0.5 = 3 units on every
    // side.
    double pad = (static_cast<double>(m_widestSegment) / 2 + 1) * m_unitsPerPixel;
    // The box's bottom is its smaller y, so it supplies the region's top. A track wholly outside
    // the area clamps to equal edges, which makes the region empty.
    FX_RECT region{ClampToInt(std::floor(bounds.left - pad), m_area.left, m_area.right),
                   ClampToInt(std::floor(bounds.bottom - pad), m_area.top, m_area.bottom),
                   ClampToInt(std::ceil(bounds.right + pad), m_area.left, m_area.right),
                   ClampToInt(std::ceil(bounds.top + pad), m_area.top, m_area.bottom)};
    // Must follow the reading of the track and widest width above; from here on, even a failure
    // leaves no strokes behind. The canvas pixels are not touched.
    ClearDrawing();
    if (region.IsEmpty()) return nullptr;

    int width = PixelExtent(m_sizeMatrix.TransformXDistance(static_cast<float>(region.Width())));
    int height = PixelExtent(m_sizeMatrix.TransformYDistance(static_cast<float>(region.Height())));
    if (!CFX_DIBitmap::IsSizeAllowed(width, height)) return nullptr;
    std::unique_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return nullptr;
    CFX_PointF origin =
        m_canvasMatrix.Transform({static_cast<float>(region.left), static_cast<float>(region.top)});
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr int kMost = std::numeric_limits<int>::max();
    // Rounding absorbs float noise such as 19.99999, and clamping keeps the conversion to int
    // defined.
    int left = ClampToInt(std::round(origin.x), kLeast, kMost);
    int top = ClampToInt(std::round(origin.y), kLeast, kMost);
    if (!m_device->GetDIBits(bitmap.get(), left, top)) return nullptr;
    // Set only after the copy succeeds, so a null result always comes with an empty box.
    box = region;
    return bitmap;
}

bool CInkCanvas::EraseRect(CFX_DIBitmap* bitmap, int x, int y, int width, int height) const {
    if (!bitmap || bitmap->GetFormat() != DibFormat::kBgra || width <= 0 || height <= 0) return false;
    double scale = m_scale;
    // At scale 2, x = 5 and width 4 run from floor(2.5) = 2 to ceil(4.5) = 5, clearing columns 2,
    // 3 and 4.
    int left = ClampToInt(std::floor(x / scale), 0, bitmap->GetWidth());
    int top = ClampToInt(std::floor(y / scale), 0, bitmap->GetHeight());
    // The sum is made in double because x + width could overflow an int.
    int right = ClampToInt(std::ceil((static_cast<double>(x) + width) / scale), 0, bitmap->GetWidth());
    int bottom = ClampToInt(std::ceil((static_cast<double>(y) + height) / scale), 0, bitmap->GetHeight());
    // A rectangle beside the bitmap clamps to left == right and clears nothing, yet the result is
    // still true.
    for (int row = top; row < bottom && left < right; ++row)
        std::memset(bitmap->GetScanline(row) + static_cast<size_t>(left) * 4, 0,
                    static_cast<size_t>(right - left) * 4);
    return true;
}

// Stops at the first pixel whose fourth byte, the alpha, is not 0.
bool CInkCanvas::IsBitmapEmpty(const CFX_DIBitmap* bitmap) {
    if (!bitmap || bitmap->GetFormat() != DibFormat::kBgra) return false;
    for (int y = 0; y < bitmap->GetHeight(); ++y) {
        const uint8_t* row = bitmap->GetScanline(y);
        for (int x = 0; x < bitmap->GetWidth(); ++x)
            if (row[4 * x + 3] != 0) return false;
    }
    return true;
}

std::vector<uint32_t> CInkCanvas::GetStraightArgb(const CFX_DIBitmap& bitmap) {
    std::vector<uint32_t> pixels;
    if (bitmap.GetFormat() != DibFormat::kBgra) return pixels;
    pixels.reserve(static_cast<size_t>(bitmap.GetWidth()) * bitmap.GetHeight());
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x) pixels.push_back(UnpremultiplyBgra(row + 4 * x));
    }
    return pixels;
}

std::unique_ptr<CFX_DIBitmap> CInkCanvas::FromStraightArgb(int width, int height, const uint32_t* pixels) {
    if (!pixels) return nullptr;
    std::unique_ptr<CFX_DIBitmap> bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!bitmap) return nullptr;
    // The source words are packed without gaps between rows, so one pointer runs through all of
    // them, while each target row is fetched by its scanline. The caller must supply width *
    // height words.
    const uint32_t* source = pixels;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap->GetScanline(y);
        for (int x = 0; x < width; ++x) PremultiplyArgb(*source++, row + 4 * x);
    }
    return bitmap;
}

void CInkCanvas::Release() {
    ClearDrawing();
    m_track = CFX_PathData{};
    m_strokes.shrink_to_fit();
    // Device before bitmap, as in Begin; without a device, BeginStroke and DrawSegment refuse
    // until Begin is called again.
    m_device.reset();
    m_bitmap.reset();
    m_area = FX_RECT{};
}

void CInkCanvas::ClearDrawing() {
    // Points into m_strokes, so it must not outlive the clearing; later AddStrokePoint and
    // EndStroke calls then return false.
    m_current = nullptr;
    m_strokes.clear();
    m_track.Clear();
    m_widestSegment = 0.0f;
}

}  // namespace XK
