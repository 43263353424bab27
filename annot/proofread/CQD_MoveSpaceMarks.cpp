/*
 * Builds the move and space marks from a rectangle of text. The tool name picks the variant: a
 * name other than the one a constructor compares with gives the back or reduce form. The move tool
 * carries m_press, m_onCharacter and m_saved from press to release, where they become a rectangle;
 * the space tool keeps nothing and looks up its box at the release. A rectangle without positive
 * width and height makes no mark.
 */
#include "annot/proofread/CQD_MoveSpaceMarks.h"

#include <cmath>

#include <QWidget>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/ProofReadMarks.h"
#include "annot/proofread/TextMarkGeometry.h"
#include "annot/textsel/CharBoxLookup.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageView.h"
#include "ofd/page/CPage.h"

namespace {

// "ProofRead_MoveBack" -> "MoveBack": the style word and the Subtype.
QString WordOf(const QString& toolName) {
    static const QString prefix = QStringLiteral("ProofRead_");
    // A name without the prefix is returned unchanged.
    return toolName.startsWith(prefix) ? toolName.mid(prefix.size()) : toolName;
}

void SetIBeam(IQD_PageView* view) {
    if (QWidget* display = view ? view->GetDisplayView() : nullptr) display->setCursor(Qt::IBeamCursor);
}

// Boxes that only touch do not overlap: one ending at 10 and one starting at 10 give a width of 0.
bool Overlap(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    const float w = std::min(a.right(), b.right()) - std::max(a.left, b.left);
    const float h = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
    return w > 0 && h > 0;
}

// Falls back to 0 when the view is no OFD page view or has no page.
float VisibleLeft(IQD_PageView* view) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* sdk = page ? page->GetSdkPage() : nullptr;
    if (!sdk) return 0;
    XK::CFX_RectF box;
    sdk->GetVisibleBox(box);
    return box.left;
}

}  // namespace

// ---- move ---------------------------------------------------------------------------------------

CQD_MoveToolHandler::CQD_MoveToolHandler(IQD_App* app, const QString& toolName)
    : CQD_TextMarkToolHandler(app, toolName, WordOf(toolName)),
      m_forward(toolName == QLatin1String("ProofRead_MoveForword")) {}

// With a clicked box at left 50, width 4: a previous right edge at 40 leaves a gap of 10 and gives
// 40 to 54; one at 49.8 leaves 0.2 and gives 46 to 54; no previous character gives 42 to 50.
XK::CFX_RectF CQD_MoveToolHandler::CalcMoveForwardRect(const std::vector<XK::CFX_RectF>& boxes, float visibleLeft,
                                                       const XK::CFX_RectF& box) {
    // The band stops at the clicked box's left edge, which keeps that box from counting as its own
    // predecessor. A box left of visibleLeft makes the width negative, and then nothing overlaps.
    const XK::CFX_RectF band{visibleLeft, box.top, box.left - visibleLeft, box.height};
    const XK::CFX_RectF* previous = nullptr;
    // The last match in list order wins, without comparing distances, so the result depends on the
    // boxes coming in page order. Tops at 30 and 30.4 count as one line, 30 and 30.6 do not.
    for (const XK::CFX_RectF& b : boxes)
        if (Overlap(band, b) && std::fabs(b.top - box.top) <= 0.5f) previous = &b;
    if (!previous) return {box.left - 2 * box.width, box.top, 2 * box.width, box.height};
    const float right = previous->right();
    if (box.left - right > 0.5f) return {right, box.top, box.right() - right, box.height};
    return {box.left - box.width, box.top, 2 * box.width, box.height};
}

bool CQD_MoveToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    // Cleared on every press; otherwise a back drag that selects nothing would mark the line of
    // the drag before.
    m_saved = {};
    m_press = point;
    XK::CFX_RectF box;
    // Only a press on a character marks: elsewhere nothing starts, and the
    // release finds nothing to mark.
    m_onCharacter = FindCharBoxAtPoint(view, point, box);
    if (m_onCharacter) CQD_ProofRead_ToolHandler::OnLButtonDown(view, point);
    return true;
}

bool CQD_MoveToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    SetIBeam(view);
    // The forward tool selects nothing while dragging: its rectangle follows from the press point
    // alone, at the release.
    if (m_forward || !HasCapture() || !m_onCharacter) return true;
    IQD_PageView* start = StartPageView() ? StartPageView() : view;
    // The drag stays on the page it began on: the point is clamped into that page, and both ends
    // are converted by the same view.
    const QPoint at = ClampIntoPage(start, point);
    const QPointF from = start->DevicePointToPage(m_press.x(), m_press.y());
    const QPointF to = start->DevicePointToPage(at.x(), at.y());
    SelectTextOnPage(start, static_cast<float>(from.x()), static_cast<float>(from.y()), static_cast<float>(to.x()),
                     static_cast<float>(to.y()));
    const auto it = Selection().find(start);
    // When the page has no selected boxes, m_saved keeps the line found by an earlier move of this
    // drag.
    if (it != Selection().end() && !it->second.isEmpty()) {
        // The bracket takes the first line alone: that is all the page shows.
        m_saved = it->second.front();
        start->SetTextSelection({m_saved});
    }
    RepaintView(start);
    return true;
}

// Forward marks at the press point, not the release point; back marks the line saved by the last
// move that selected something. EndRelease runs whether or not a mark was made.
bool CQD_MoveToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    IQD_PageView* start = StartPageView() ? StartPageView() : view;
    XK::CFX_RectF rect;
    if (m_onCharacter && start) {
        if (m_forward) {
            std::vector<XK::CFX_RectF> boxes;
            start->GetObjectRects(boxes);
            XK::CFX_RectF box;
            // The character is looked up again, this time in the very list CalcMoveForwardRect
            // searches, so the clicked box and its predecessor come from the same set.
            if (FindCharBoxAtPoint(boxes, start->DevicePointToPage(m_press.x(), m_press.y()), box) &&
                box.width > 0 && box.height > 0)
                rect = CalcMoveForwardRect(boxes, VisibleLeft(start), box);
        } else {
            rect = m_saved;
        }
    }
    if (rect.width > 0 && rect.height > 0)
        if (IQD_Annot* annot = CreateMoveMark(start, rect)) MarkMade(m_app, start, annot, false);
    // Stops later moves from selecting until another press lands on a character.
    m_onCharacter = false;
    return EndRelease(view, point, true);
}

IQD_Annot* CQD_MoveToolHandler::CreateMoveMark(IQD_PageView* view, const XK::CFX_RectF& rect) {
    XK::CFX_RectF boundary;
    // BuildMoveMark also fills boundary, which then serves both the annotation and its single
    // path, so this call must come before BuildTextMark.
    XK::CPathData* path = BuildMoveMark(m_forward, rect, boundary);
    return BuildTextMark(view, m_styleWord, m_style, boundary, {{path, boundary}});
}

CQD_MoveAnnotHandler::CQD_MoveAnnotHandler(IQD_App* app, const QString& toolName)
    : CQD_TextMarkAnnotHandler(app, WordOf(toolName), toolName, Hit::kStroke, Frame::kPath) {}

// ---- space --------------------------------------------------------------------------------------

CQD_SpaceToolHandler::CQD_SpaceToolHandler(IQD_App* app, const QString& toolName)
    : CQD_TextMarkToolHandler(app, toolName, WordOf(toolName)),
      m_increase(toolName == QLatin1String("ProofRead_IncreaseSpace")) {}

// Only the cursor changes here, since a drag has no influence on where the space mark goes.
bool CQD_SpaceToolHandler::OnMouseMove(IQD_PageView* view, const QPoint&) {
    SetIBeam(view);
    return true;
}

// The insertion box is taken where the button is released, not where it was pressed; an empty box
// makes no mark but still ends the release.
bool CQD_SpaceToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    const XK::CFX_RectF box = FindInsertBoxAtPoint(view, point);
    if (box.width > 0 && box.height > 0)
        if (IQD_Annot* annot = CreateSpaceMark(view, box)) MarkMade(m_app, view, annot, false);
    return EndRelease(view, point, true);
}

IQD_Annot* CQD_SpaceToolHandler::CreateSpaceMark(IQD_PageView* view, const XK::CFX_RectF& insertBox) {
    XK::CFX_RectF boundary;
    XK::CPathData* path = BuildSpaceMark(m_increase, insertBox, boundary);
    return BuildTextMark(view, m_styleWord, m_style, boundary, {{path, boundary}});
}

CQD_SpaceAnnotHandler::CQD_SpaceAnnotHandler(IQD_App* app, const QString& toolName)
    : CQD_TextMarkAnnotHandler(app, WordOf(toolName), toolName, Hit::kBox, Frame::kBox) {}
