/*
 * Picks the characters of a page that lie between two stored points and gives them back with one
 * rectangle per line. The constructor has CDataManager fill the entry and line lists once; the
 * setters only store coordinates, and GetSelection works from those lists and points on each call.
 * The start point has to be set before the end point, since SetEndPoint compares the new end with
 * the stored start.
 */
#include "ofd/render/CTextSelection.h"

#include <algorithm>
#include <utility>

#include "ofd/page/CPage.h"
#include "ofd/render/PageTextUnicode.h"

namespace XK {

namespace {

// Height and width of the strips and squares that stand for the two points.
constexpr float kPointSize = 0.353f;

// The overlap must be greater than zero both ways, so boxes that only touch do not meet, and a box
// without width or height meets nothing.
bool Meets(const CFX_RectF& a, const CFX_RectF& b) {
    return std::min(a.right(), b.right()) - std::max(a.left, b.left) > 0 &&
           std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top) > 0;
}

CFX_RectF VisibleBoxOf(const CDataManager& data) {
    CFX_RectF box;
    if (CPage* page = data.GetPage()) page->GetVisibleBox(box);
    return box;
}

}  // namespace

std::wstring CSelectedChar::GetText() const { return std::wstring(1, PageTextUnit(m_code)); }

bool CTextSelectionResult::GetAt(int index, CSelectedChar& out) const {
    if (index < 0 || index >= GetCount()) return false;
    out = m_chars[static_cast<size_t>(index)];
    return true;
}

CTextSelection::CTextSelection(std::shared_ptr<CDataManager> data) : m_data(std::move(data)) {
    if (m_data) m_data->BuildSelectionData(m_entries, m_lines);
}

std::unique_ptr<CTextSelection> CreateTextSelection(std::shared_ptr<CDataManager> data) {
    if (!data) return nullptr;
    return std::make_unique<CTextSelection>(std::move(data));
}

void CTextSelection::SetStartPoint(float x, float y) {
    if (!m_data) return;
    const CFX_RectF visible = VisibleBoxOf(*m_data);
    if (x >= visible.left && x < visible.right() && y >= visible.top && y < visible.bottom()) {
        m_startX = x;
        m_startY = y;
    }
}

void CTextSelection::SetEndPoint(float x, float y) {
    if (!m_data || !m_data->GetPage()) return;
    if (x == m_startX && y == m_startY) return;
    m_endX = x;
    m_endY = y;
}

void CTextSelection::SetDragPoints(float x1, float y1, float x2, float y2) {
    constexpr float kLevelStep = 0.01f;  // page millimetres
    if (y2 == y1) y2 += kLevelStep;
    if (x2 == x1) x2 += kLevelStep;
    // The start goes first because SetEndPoint compares against it. If the start is refused, the
    // end is still taken, and the selection then runs from the earlier start.
    SetStartPoint(x1, y1);
    SetEndPoint(x2, y2);
}

bool CTextSelection::GetSelection(CTextSelectionResult& result, std::vector<CFX_RectF>& lineRects) const {
    // An entry list that is not empty also means m_data is set, as only the constructor fills it,
    // so *m_data can be read below.
    if (m_endX == m_startX || m_endY == m_startY || m_entries.empty()) return false;
    const CFX_RectF visible = VisibleBoxOf(*m_data);
    const bool startOnTop = m_startY < m_endY;
    const float top = startOnTop ? m_startY : m_endY;
    const float bottom = startOnTop ? m_endY : m_startY;
    const float topX = startOnTop ? m_startX : m_endX;
    const float bottomX = startOnTop ? m_endX : m_startX;

    // The band between the points, the strip left of the upper point, the
    // strip right of the lower point and the squares at the two points.
    const CFX_RectF band{visible.left, top, visible.width, bottom - top};
    const CFX_RectF beforeTop{visible.left, top, topX - visible.left, kPointSize};
    const CFX_RectF afterBottom{bottomX, bottom, visible.right() - bottomX, kPointSize};
    const CFX_RectF atTop{topX, top, kPointSize, kPointSize};
    const CFX_RectF atBottom{bottomX, bottom, kPointSize, kPointSize};

    const uint32_t pageID = m_data->GetPage() ? m_data->GetPage()->GetID() : 0;
    for (const std::vector<CCharEntry>& line : m_lines) {
        float left = 100000.0f, upper = 100000.0f, right = -100000.0f, lower = -100000.0f;
        bool any = false;
        for (const CCharEntry& entry : line) {
            if (!Meets(entry.box, band)) continue;
            const bool b = Meets(entry.box, beforeTop);
            const bool c = Meets(entry.box, afterBottom);
            // Meeting one strip alone puts a character before the upper point or after the lower
            // one. Both strips meet between two points on one line with the lower one further
            // left: with the upper at x 60 and the lower at 20, a character from 30 to 35 stays,
            // while one from 5 to 10 goes.
            if (b != c && !Meets(entry.box, atTop) && !Meets(entry.box, atBottom)) continue;
            result.m_chars.emplace_back(entry.object, entry.code, entry.box);
            result.m_pageID = pageID;
            left = std::min(left, entry.box.left);
            upper = std::min(upper, entry.box.top);
            right = std::max(right, entry.box.right());
            lower = std::max(lower, entry.box.bottom());
            any = true;
        }
        if (any) lineRects.push_back(CFX_RectF{left, upper, right - left, lower - upper});
    }
    return true;
}

}  // namespace XK
