// The off-screen surface of the soft pen and the eraser. While the user
// moves the mouse, the pen's strokes are shaped (ofd/render/InkPoints.h: a
// width from the speed, smoothed curves, width steps of at most 0.3) and
// drawn segment by segment into a transparent kBgra bitmap through a render
// device; when the drawing is done, TakeBitmap hands over the painted
// region. The eraser uses EraseRect and IsBitmapEmpty on the bitmaps of
// finished drawings.
//
// Units. Begin takes the covered area as an integer rectangle in the
// caller's device units and a matrix that scales those units, relative to
// the area's top-left corner, to canvas pixels (the identity for a canvas
// at device resolution). Stroke positions are in the area's units; widths
// (the pen's range, the widths of the shaped points) are in canvas pixels.
// A matrix that rotates or skews is not meant for this canvas.
//
// Pixels. The canvas bitmap and the bitmap TakeBitmap returns are kBgra,
// premultiplied like every CFX_DIBitmap. Code that hands the pixels on in
// straight ARGB (a PNG encoder, QImage::Format_ARGB32) converts at that
// border with GetStraightArgb / FromStraightArgb.
//
// Failures: without Begin, or without an open stroke, the operations answer
// false or null and change nothing.
//
// Threads: one thread (the GUI thread). The render device belongs to the
// thread that called Begin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_PointF.h"
#include "ofd/pdfext/FX_RECT.h"
#include "ofd/render/InkPoints.h"

namespace XK {

class RenderDevice;

class CInkCanvas {
public:
    // Pen sizes: the width range in canvas pixels at scale 1.
    static constexpr int kPenSizeCount = 3;
    static constexpr float kPenMinWidths[kPenSizeCount] = {1.0f, 3.0f, 6.0f};
    static constexpr float kPenMaxWidths[kPenSizeCount] = {2.0f, 5.0f, 10.0f};

    // Scale 1, pen size 0, opaque black, the steady clock; no bitmap yet.
    CInkCanvas();
    ~CInkCanvas();
    CInkCanvas(const CInkCanvas&) = delete;
    CInkCanvas& operator=(const CInkCanvas&) = delete;

    // The factor on the pen's widths (the view's zoom). False, and nothing
    // changes, for a scale that is not a positive finite number. Strokes
    // already begun keep their widths.
    bool SetScale(float scale);
    float GetScale() const { return m_scale; }
    // Selects the width range of kPenMinWidths / kPenMaxWidths; false for an
    // index outside 0 ... kPenSizeCount - 1.
    bool SetPenSize(int index);
    int GetPenSize() const { return m_penSize; }
    float GetMinWidth() const { return m_minWidth; }
    float GetMaxWidth() const { return m_maxWidth; }
    // The straight ARGB colour of the segments drawn from now on.
    void SetColor(uint32_t argb) { m_color = argb; }
    uint32_t GetColor() const { return m_color; }
    // The millisecond clock of strokes begun from now on (an empty clock
    // means the steady clock). Tests play strokes at chosen speeds with it.
    void SetClock(InkClock clock);

    // Covers the area with a new transparent bitmap of the area's size
    // mapped through the matrix, and a render device over it. Strokes and
    // the painted track of an earlier Begin are discarded. False, nothing
    // changed, for an empty area, a singular matrix, or a bitmap that cannot
    // be made.
    bool Begin(const FX_RECT& area, const CFX_Matrix& matrix);
    const FX_RECT& GetArea() const { return m_area; }
    // The area's units to canvas pixels: the shift by the area's top-left
    // corner, then Begin's matrix.
    const CFX_Matrix& GetCanvasMatrix() const { return m_canvasMatrix; }
    // The canvas pixels (borrowed); null before Begin and after Release.
    const CFX_DIBitmap* GetBitmap() const { return m_bitmap.get(); }

    // Opens a stroke at the point with the current pen range times the
    // scale; a stroke still open stays drawn as far as it got. False
    // before Begin or for a point that is not finite.
    bool BeginStroke(const CFX_PointF& point);
    // Offers the point to the open stroke; when that adds shaped points,
    // draws the new segments and appends to newPoints the last point drawn
    // before followed by the new ones, so that the appended run describes
    // the new segments on its own. Each segment is drawn with the width of
    // its start. False without an open stroke.
    bool AddStrokePoint(const CFX_PointF& point, std::vector<InkPoint>& newPoints);
    // Tapers the open stroke to the point (ending at width 1), draws and
    // appends as AddStrokePoint does, and closes the stroke. False without
    // an open stroke.
    bool EndStroke(const CFX_PointF& point, std::vector<InkPoint>& newPoints);
    bool HasOpenStroke() const { return m_current != nullptr; }

    // Draws the line from one point to the other (area units) with round
    // caps, the given width in canvas pixels and the current colour, and
    // adds it to the painted track (starting a new figure when first).
    // False before Begin or when the device fails.
    bool DrawSegment(const CFX_PointF& from, const CFX_PointF& to, float width, bool first);

    // Hands over the painted region: the box of the track grown by half the
    // widest segment plus a pixel of antialiasing, rounded outwards to whole
    // units and cut to the area, goes to box (area units), and a new kBgra
    // bitmap of that box mapped through Begin's matrix receives the canvas
    // pixels under it. The track and the strokes are cleared in any case;
    // null (box empty) when nothing was painted. The caller owns the bitmap.
    std::unique_ptr<CFX_DIBitmap> TakeBitmap(FX_RECT& box);

    // Makes the pixels of the rectangle (x, y, width, height at this
    // canvas's scale: divided by it, rounded outwards) fully transparent,
    // as far as it lies inside the bitmap. False, nothing changed, for a
    // null bitmap, a bitmap that is not kBgra, or a rectangle without area.
    bool EraseRect(CFX_DIBitmap* bitmap, int x, int y, int width, int height) const;
    // True when the bitmap is kBgra and every pixel's alpha is 0; false for
    // null and for other formats.
    static bool IsBitmapEmpty(const CFX_DIBitmap* bitmap);

    // The pixels of a kBgra bitmap as straight 0xAARRGGBB words, row by row
    // (on a little-endian machine the bytes of QImage::Format_ARGB32); empty
    // for other formats.
    static std::vector<uint32_t> GetStraightArgb(const CFX_DIBitmap& bitmap);
    // A kBgra bitmap from width x height straight 0xAARRGGBB words; null for
    // null pixels or a size CFX_DIBitmap refuses.
    static std::unique_ptr<CFX_DIBitmap> FromStraightArgb(int width, int height, const uint32_t* pixels);

    // Frees the bitmap, the device, the track and the strokes; the settings
    // stay, and Begin may be called again.
    void Release();

private:
    struct Stroke;

    void Flush(Stroke& stroke, std::vector<InkPoint>& newPoints);
    void ClearDrawing();

    float m_scale = 1.0f;
    int m_penSize = 0;
    float m_minWidth = kPenMinWidths[0];
    float m_maxWidth = kPenMaxWidths[0];
    uint32_t m_color = 0xFF000000u;
    InkClock m_clock;

    FX_RECT m_area;
    CFX_Matrix m_sizeMatrix;
    CFX_Matrix m_canvasMatrix;
    // Area units per canvas pixel, for stroke widths.
    float m_unitsPerPixel = 1.0f;
    // Declared before the device, which draws into it and goes first.
    std::unique_ptr<CFX_DIBitmap> m_bitmap;
    std::unique_ptr<RenderDevice> m_device;

    std::vector<std::unique_ptr<Stroke>> m_strokes;
    Stroke* m_current = nullptr;
    // Every segment drawn since the last TakeBitmap, in area units.
    CFX_PathData m_track;
    // The widest segment of the track, in canvas pixels.
    float m_widestSegment = 0.0f;
};

}  // namespace XK
