// The soft pen's gesture rules, without widget, view or document. A drawing
// is the strokes of one page view on one ink canvas (ofd/render/CInkCanvas,
// page millimetres in, the width following the canvas's clock):
//   - a press counts on the page's pixels only; above 400 % zoom it draws
//     nothing and answers "zoom too high" (the tool says so); outside the
//     view's visible area or on a page that may not be drawn on it is not
//     taken;
//   - a press on another page view than the pending drawing's hands that
//     drawing's picture over (the handler's "new annotation" on the old
//     view) and the drawing starts again; the first press of a drawing
//     makes the canvas (the handler's, sized from the window), no canvas
//     no stroke;
//   - moves on the drawing's page view add their points to the open
//     stroke while they lie on the page and in the visible area; a move
//     over another page view closes the run drawn so far;
//   - a release off the page or the visible area keeps what was drawn with
//     the stroke left open; on it, it ends the stroke ("stroke": the
//     document is marked modified); a release with nothing drawn drops the
//     canvas;
//   - Finish hands the picture of a pending drawing over, Cancel drops it.
//
// Events come as view pixels through the page's mapping (ToolPage); what
// only the window knows (the zoom, the visible area, the permission) comes
// with them. The drawing's page view is kept as the page's key, never
// dereferenced. Not thread-safe; the tool's thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPoint>

#include "annot/ToolPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/FX_RECT.h"
#include "ofd/render/CInkCanvas.h"
#include "ofd/render/InkPoints.h"

class SoftPenEngine {
public:
    // The highest zoom the pen draws at (4 = 400 %).
    static constexpr float kMaxZoom = 4.0f;

    // What the window says of the pixel under a press, move or release.
    struct Where {
        // The view's zoom (1 = 100 %).
        float zoom = 1.0f;
        // The pixel lies in the view's visible area of the page.
        bool visible = true;
        // The document lets the page be drawn on (annotate and edit).
        bool canDraw = true;
    };

    // The picture of a finished drawing: the painted region's bitmap and
    // its box in whole page millimetres; no bitmap when nothing was
    // painted or none was made.
    struct Picture {
        std::unique_ptr<XK::CFX_DIBitmap> bitmap;
        XK::FX_RECT box;
        // The page view the drawing was on.
        const void* key = nullptr;
    };

    enum class PressAction {
        kIgnore,       // not on the page, not visible, not drawable, no canvas
        kZoomTooHigh,  // nothing drawn; the tool shows its message
        kStroke,       // a stroke began on the drawing's canvas
    };
    struct PressAnswer {
        PressAction action = PressAction::kIgnore;
        // The drawing of another page view, finished by this press.
        bool finishedOther = false;
        Picture finished;
    };

    enum class MoveAction {
        kIdle,       // no button, no drawing, or no page view
        kOtherPage,  // over another page view: the run so far closed
        kOnPage,     // on the page and visible: Added holds the new run
        kOffPage,    // off the page or the visible area: nothing added
    };
    struct MoveAnswer {
        MoveAction action = MoveAction::kIdle;
        // The last point drawn before and the new ones (page millimetres).
        std::vector<XK::InkPoint> added;
    };

    enum class ReleaseAction {
        kNone,    // no page view, or another one than the drawing's
        kKeep,    // off the page or the visible area: the drawing stays
        kStroke,  // the stroke ended on the page: the document changed
        kEnd,     // nothing drawn: the canvas dropped
    };

    // Makes the canvas of a drawing on the page (Begin called, pen set);
    // null when none can be made.
    using MakeCanvas = std::function<std::unique_ptr<XK::CInkCanvas>(const ToolPage&)>;

    PressAnswer Press(const ToolPage& page, const QPoint& pixel, const Where& where, const MakeCanvas& make);
    MoveAnswer Move(const ToolPage& page, const QPoint& pixel, const Where& where);
    ReleaseAction Release(const ToolPage& page, const QPoint& pixel, const Where& where);
    // The button let go without a release (a right press).
    void LiftButton() { m_button = false; }

    // The pending drawing's picture (none pending: no bitmap), then no
    // drawing: no strokes, no canvas, no page view.
    Picture Finish();
    // No drawing: the strokes and the canvas dropped, no page view.
    void Cancel();
    // The strokes forgotten and the next press starts a new canvas; the
    // page view stays.
    void Restart();
    // The strokes forgotten (the canvas and page view stay).
    void ClearStrokes();

    bool HasPending() const { return !m_current.empty() || !m_strokes.empty(); }
    bool HasCapture() const { return m_capture; }
    bool IsButtonDown() const { return m_button; }
    bool IsStarted() const { return m_started; }
    // The drawing's page view, null when none.
    const void* PageKey() const { return m_key; }
    XK::CInkCanvas* Canvas() const { return m_canvas.get(); }
    // The closed runs and the run under way, for the preview.
    const std::vector<std::vector<XK::InkPoint>>& Runs() const { return m_strokes; }
    const std::vector<XK::InkPoint>& CurrentRun() const { return m_current; }

private:
    void CloseRun();
    void ReleaseCanvas();
    Picture TakePicture();

    std::vector<XK::InkPoint> m_current;
    std::vector<std::vector<XK::InkPoint>> m_strokes;
    bool m_button = false;
    bool m_started = false;
    bool m_capture = false;
    const void* m_key = nullptr;
    std::unique_ptr<XK::CInkCanvas> m_canvas;
};
