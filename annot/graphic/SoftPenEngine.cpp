/*
 * Carries a drawing on one page view from press to picture, with the ink held twice: the canvas
 * paints the strokes, while m_strokes and m_current hold the points it hands back. Those runs
 * decide whether a drawing is pending, but the picture itself comes from the canvas. A picture
 * must therefore be taken before the canvas is released and the key cleared.
 */
#include "annot/graphic/SoftPenEngine.h"

#include <utility>

namespace {

XK::CFX_PointF PagePoint(const ToolPage& page, const QPoint& pixel) {
    const QPointF p = page.ToPage(pixel);
    return XK::CFX_PointF{static_cast<float>(p.x()), static_cast<float>(p.y())};
}

}  // namespace

void SoftPenEngine::CloseRun() {
    // An empty run is not stored, so repeated moves over another page view add nothing to
    // m_strokes.
    if (!m_current.empty()) m_strokes.push_back(std::move(m_current));
    // The move leaves the vector's content unspecified, so it is emptied explicitly.
    m_current.clear();
}

void SoftPenEngine::ReleaseCanvas() {
    if (m_canvas) m_canvas->Release();
    m_canvas.reset();
}

SoftPenEngine::Picture SoftPenEngine::TakePicture() {
    Picture picture;
    if (!m_canvas) return picture;
    picture.key = m_key;
    picture.bitmap = m_canvas->TakeBitmap(picture.box);
    return picture;
}

SoftPenEngine::PressAnswer SoftPenEngine::Press(const ToolPage& page, const QPoint& pixel, const Where& where,
                                                const MakeCanvas& make) {
    PressAnswer answer;
    if (!page.key || !page.Contains(pixel)) return answer;
    if (where.zoom > kMaxZoom) {
        answer.action = PressAction::kZoomTooHigh;
        return answer;
    }
    if (!where.visible || !where.canDraw) return answer;
    if (m_key && m_key != page.key) {
        // The drawing on the other page view is finished first.
        m_strokes.clear();
        m_current.clear();
        m_started = false;
        answer.finishedOther = true;
        // Reads m_key and the canvas, so it comes before both are dropped; after Restart there is
        // no canvas, and the picture is empty although finishedOther is set.
        answer.finished = TakePicture();
        ReleaseCanvas();
        m_key = nullptr;
    }
    m_capture = true;
    m_current.clear();
    if (!m_started) {
        ReleaseCanvas();
        m_canvas = make ? make(page) : nullptr;
        // m_started is still false here, so the next press tries for a canvas again.
        if (!m_canvas) {
            m_capture = false;
            return answer;
        }
        m_started = true;
    }
    m_canvas->BeginStroke(PagePoint(page, pixel));
    m_key = page.key;
    m_button = true;
    answer.action = PressAction::kStroke;
    return answer;
}

SoftPenEngine::MoveAnswer SoftPenEngine::Move(const ToolPage& page, const QPoint& pixel, const Where& where) {
    MoveAnswer answer;
    if (!m_button || !m_started || !m_canvas || !page.key) return answer;
    if (page.key != m_key) {
        CloseRun();
        answer.action = MoveAction::kOtherPage;
        return answer;
    }
    if (!page.Contains(pixel) || !where.visible) {
        answer.action = MoveAction::kOffPage;
        return answer;
    }
    answer.action = MoveAction::kOnPage;
    m_canvas->AddStrokePoint(PagePoint(page, pixel), answer.added);
    m_current.insert(m_current.end(), answer.added.begin(), answer.added.end());
    return answer;
}

SoftPenEngine::ReleaseAction SoftPenEngine::Release(const ToolPage& page, const QPoint& pixel, const Where& where) {
    m_button = false;
    if (!page.key || page.key != m_key) return ReleaseAction::kNone;
    // A click without moves has no run yet, but the canvas may hold its open stroke; the second
    // check lets it reach EndStroke instead of losing the canvas.
    if (!HasPending() && !(m_canvas && m_canvas->HasOpenStroke())) {
        ReleaseCanvas();
        m_started = m_capture = false;
        return ReleaseAction::kEnd;
    }
    if (!page.Contains(pixel) || !where.visible) {
        CloseRun();
        return ReleaseAction::kKeep;
    }
    std::vector<XK::InkPoint> added;
    if (m_canvas) m_canvas->EndStroke(PagePoint(page, pixel), added);
    m_current.insert(m_current.end(), added.begin(), added.end());
    CloseRun();
    return ReleaseAction::kStroke;
}

SoftPenEngine::Picture SoftPenEngine::Finish() {
    Picture picture;
    // A drawing without recorded points gives an empty picture, even if a canvas exists.
    if (HasPending()) {
        m_current.clear();
        m_strokes.clear();
        picture = TakePicture();
    }
    Cancel();
    return picture;
}

void SoftPenEngine::Cancel() {
    m_current.clear();
    m_strokes.clear();
    ReleaseCanvas();
    m_button = m_started = m_capture = false;
    m_key = nullptr;
}

void SoftPenEngine::Restart() {
    m_current.clear();
    m_strokes.clear();
    ReleaseCanvas();
    m_started = false;
}

void SoftPenEngine::ClearStrokes() {
    m_current.clear();
    m_strokes.clear();
}
