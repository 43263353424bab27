// The soft pen ("SoftPen"): a freehand brush whose width follows the
// drawing speed, drawn as raster. While the user draws, the strokes go into
// an ink canvas over the page's physical box (page millimetres, at the
// screen's pixels per millimetre for the zoom and pixel ratio, at most
// 16 M pixels); the preview repaints only the vector segments. When the
// drawing is finished (a press on another page, the context menu's
// "绘制完成", a pen size or colour change, a document event) the painted
// region becomes a PNG made in memory, and a "SoftPen" annotation of one
// image object shows it, selected and current, with an undo step. No file
// is written. A press on a document without annotate and edit permission,
// or above 400 % zoom, draws nothing. GUI thread only; owned by the OFD
// provider.
#pragma once

#include <memory>
#include <vector>

#include <QCursor>

#include "annot/AnnotToolStyle.h"
#include "annot/graphic/SoftPenEngine.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/FX_RECT.h"
#include "ofd/render/InkPoints.h"

class IQD_Annot;
class IQD_App;

namespace XK {
class CFX_DIBitmap;
class CInkCanvas;
}  // namespace XK

// The most pixels a soft-pen canvas holds.
inline constexpr double kSoftPenMaxCanvasPixels = 16.0 * 1024 * 1024;

// The canvas's pixels per millimetre for an area of whole millimetres:
// dpi / 25.4 × zoom × pixel ratio, lowered so that the area holds at most
// kSoftPenMaxCanvasPixels.
float SoftPenCanvasScale(const XK::FX_RECT& area, int dpi, float zoom, float pixelRatio);

// The canvas bitmap (page orientation) as a page turned quarter times 90
// degrees shows it, for the upright image matrix (UprightImageMatrix) to
// turn back: turn 1 a quarter turn clockwise, 2 a half turn, 3 a quarter
// turn anticlockwise; a copy for 0. Null when no bitmap can be made.
std::unique_ptr<XK::CFX_DIBitmap> TurnSoftPenPicture(const XK::CFX_DIBitmap& bitmap, int quarter);

class CQD_SoftPen_ToolHandler : public IQD_ToolHandler {
public:
    explicit CQD_SoftPen_ToolHandler(IQD_App* app);
    ~CQD_SoftPen_ToolHandler() override;

    QString GetName() override { return QStringLiteral("SoftPen"); }
    void Activate() override;
    void ReloadStyle() override;
    void Deactivate() override { CommitStroke(); }
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return m_engine.HasCapture(); }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // A pending drawing becomes its annotation (nothing when none is
    // pending); the lists, flags and canvas are dropped.
    void CommitStroke();
    // 0 thin, 1 middle, 2 thick (the start); commits first.
    void SetPenSize(int size);
    int GetPenSize() const { return m_size; }
    // Reads "SoftPen" again; the canvas takes the new colour.
    void ReloadPenStyle();
    // The annotation of a canvas bitmap over box (whole millimetres); null,
    // nothing made, when the picture cannot be encoded or stored.
    IQD_Annot* CreateSoftPenAnnot(IQD_PageView* view, const XK::CFX_DIBitmap& bitmap, const XK::FX_RECT& box);

    // The strokes' clock (tests play strokes at chosen speeds).
    void SetClock(XK::InkClock clock) { m_clock = std::move(clock); }
    // The page view of the pending drawing, null when none.
    IQD_PageView* PendingView() const { return m_view; }
    bool HasPendingStrokes() const { return m_engine.HasPending(); }
    const XK::CInkCanvas* Canvas() const { return m_engine.Canvas(); }
    const AnnotToolStyle& Style() const { return m_style; }

private:
    // The canvas of a drawing on the view's page: its physical box at the
    // screen's pixels for the zoom and pixel ratio; null when none.
    std::unique_ptr<XK::CInkCanvas> StartCanvas(IQD_PageView* view);
    // A finished drawing's picture becomes the annotation on the view.
    void TakeDrawing(IQD_PageView* view, const SoftPenEngine::Picture& picture);
    bool InVisibleArea(IQD_PageView* view, const QPoint& point);
    // What the window says of the pixel for the engine.
    SoftPenEngine::Where WhereOf(IQD_PageView* view, const QPoint& point);
    uint32_t PenColor(bool withAlpha) const;

    IQD_App* m_app;
    SoftPenEngine m_engine;
    QCursor m_cursor;
    AnnotToolStyle m_style;
    // The page view of the engine's drawing (its PageKey).
    IQD_PageView* m_view = nullptr;
    // Canvas pixels per millimetre, and device pixels per canvas pixel of
    // the preview.
    float m_canvasScale = 1.0f;
    float m_previewFactor = 1.0f;
    int m_size = 2;
    XK::InkClock m_clock;
};
