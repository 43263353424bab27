/*
 * Makes replace marks from a finished drag and an insert mark from a click. Each release makes its
 * marks first and calls EndRelease last, because that call empties the selection the replace marks
 * are read from. Both kinds pass their paths to BuildTextMark, which takes them over even when it
 * returns null.
 */
#include "annot/proofread/CQD_ReplaceInsertMarks.h"

#include <QWidget>

#include "annot/proofread/ProofReadMarks.h"
#include "annot/proofread/TextMarkGeometry.h"
#include "annot/textsel/CharBoxLookup.h"
#include "docview/IQD_PageView.h"

namespace {

void SetIBeam(IQD_PageView* view) {
    if (QWidget* display = view ? view->GetDisplayView() : nullptr) display->setCursor(Qt::IBeamCursor);
}

}  // namespace

CQD_ReplaceToolHandler::CQD_ReplaceToolHandler(IQD_App* app)
    : CQD_TextMarkToolHandler(app, QStringLiteral("ProofRead_Replace"), QStringLiteral("Replace")) {}

bool CQD_ReplaceToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    const bool made = HasSelection();
    if (made) CreateReplaceMarks();
    return EndRelease(view, point, made);
}

void CQD_ReplaceToolHandler::CreateReplaceMarks() {
    for (const auto& [view, lines] : Selection()) {
        if (lines.isEmpty()) continue;
        if (IQD_Annot* annot = CreateReplaceMark(view, lines)) MarkMade(m_app, view, annot, false);
    }
}

IQD_Annot* CQD_ReplaceToolHandler::CreateReplaceMark(IQD_PageView* view, const QVector<XK::CFX_RectF>& lines) {
    if (lines.isEmpty()) return nullptr;
    // Starts from a real line, so that a default rectangle at the origin cannot stretch the union.
    XK::CFX_RectF all = lines.front();
    for (const XK::CFX_RectF& line : lines) all = UniteRects(all, line);
    std::vector<TextMarkPart> parts;
    // One part more than there are lines: three lines give three strike lines and the caret.
    parts.reserve(static_cast<size_t>(lines.size()) + 1);
    for (const XK::CFX_RectF& line : lines) parts.push_back({BuildStrikeLine(line, m_style.LineWidth), line});
    XK::CFX_RectF caret;
    XK::CPathData* path = BuildCaret(lines.back(), caret);
    parts.push_back({path, caret});
    return BuildTextMark(view, m_styleWord, m_style, GrowRect(all, 3), std::move(parts));
}

CQD_InsertToolHandler::CQD_InsertToolHandler(IQD_App* app)
    : CQD_TextMarkToolHandler(app, QStringLiteral("ProofRead_Insert"), QStringLiteral("Insert")) {}

// Replaces the base's move without calling it, so moving with the button down selects no text and
// the release point alone decides.
bool CQD_InsertToolHandler::OnMouseMove(IQD_PageView* view, const QPoint&) {
    SetIBeam(view);
    return true;
}

bool CQD_InsertToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& point) {
    const XK::CFX_RectF box = FindInsertBoxAtPoint(view, point);
    // A box without area means no insertion position was found: no mark is made, but the release
    // still ends the press.
    const bool made = box.width > 0 && box.height > 0;
    if (made)
        if (IQD_Annot* annot = CreateInsertMark(view, box)) MarkMade(m_app, view, annot, false);
    return EndRelease(view, point, made);
}

IQD_Annot* CQD_InsertToolHandler::CreateInsertMark(IQD_PageView* view, const XK::CFX_RectF& insertBox) {
    XK::CFX_RectF boundary;
    // Fills boundary as well, so it has to run before the next line reads it.
    XK::CPathData* path = BuildInsertMark(insertBox, boundary);
    return BuildTextMark(view, m_styleWord, m_style, boundary, {{path, boundary}});
}
