/*
 * Places pages in a grid, keeps the scroll offsets within the content, and works out which part of
 * each page shows in the viewport. Relayout numbers rows and columns from 1 and stores them on the
 * render pages, so it has to run before Cell reads them back. Cell works in content coordinates;
 * Show then subtracts the scroll offset and records visibility on the page. Scroll steps reach the
 * engine's composer as deltas, not as positions.
 */
#include "panels/thumbnails/CQD_ThumbailModel.h"

#include <algorithm>
#include <cmath>

#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_RenderPage.h"

CQD_ThumbailModel::CQD_ThumbailModel(CQD_RenderEngine* engine)
    : m_engine(engine), m_pageCount(engine ? engine->GetPageCount() : 0) {}

// The last column needs no gap after it, so one gap of 25 is added back before dividing. Width 400
// gives 375 / 143.95 = 2.6, hence 2 columns; width 168 gives 143 / 143.95, hence 0.
int CQD_ThumbailModel::ColumnsFor(float width) {
    // Single precision, as the grid is laid out.
    const float columns = ((width - 2.0f * kMarginX) + 25.0f) / kPitchX;
    return columns > 0.0f ? static_cast<int>(columns) : 0;
}

void CQD_ThumbailModel::SetViewportSize(int width, int height) {
    m_viewport = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    Relayout();
    if (!m_engine) return;
    // Relayout may have moved pages and clamped the offsets without reporting a delta, so the
    // saved picture no longer matches and is dropped after it.
    m_engine->GetComposer().Drop(false);
    m_engine->GetComposer().SetScrollDelta(0, 0);
}

void CQD_ThumbailModel::UpdatePages(int /*kind*/, int /*first*/, int /*count*/) {
    m_pageCount = m_engine ? m_engine->GetPageCount() : 0;
    Relayout();
}

void CQD_ThumbailModel::Relayout() {
    const int columns = ColumnsFor(m_viewport.width);
    // No column fits: the last layout stays.
    if (columns == 0) return;
    m_columns = columns;
    for (int i = 0; i < m_pageCount; ++i) {
        if (CQD_RenderPage* page = m_engine ? m_engine->GetRenderPage(i) : nullptr) {
            page->m_row = i / columns + 1;
            page->m_column = i % columns + 1;
        }
    }
    // Rounds up: 7 pages in 3 columns give 9 / 3 = 3 rows, and no pages give 0.
    m_rows = (m_pageCount + columns - 1) / columns;
    // Gaps lie between columns, one fewer than the columns: 2 columns give 25 + 237.9 + 50 =
    // 312.9, cut to 312.
    m_contentWidth = static_cast<int>(static_cast<float>(columns) * 25.0f - 25.0f +
                                      static_cast<float>(columns) * kCellWidth + 2.0f * kMarginX);
    m_contentHeight = static_cast<int>(static_cast<float>(m_rows) * 15.0f - 15.0f +
                                       static_cast<float>(m_rows) * kCellHeight + 2.0f * kMarginY);
    // Clamped after the new content size is known, as fewer rows or columns can leave the old
    // offset past the end.
    m_scrollX = ClampX(m_scrollX);
    m_scrollY = ClampY(m_scrollY);
    if (m_engine) m_engine->MarkDirty(false);
}

// Content 500 wide in a viewport of 300 allows offsets 0 to 200; content that fits allows just 0.
int CQD_ThumbailModel::ClampX(int x) const {
    const int range = m_contentWidth - static_cast<int>(m_viewport.width);
    return range <= 0 || x < 0 ? 0 : std::min(x, range);
}

int CQD_ThumbailModel::ClampY(int y) const {
    const int range = m_contentHeight - static_cast<int>(m_viewport.height);
    return range <= 0 || y < 0 ? 0 : std::min(y, range);
}

RenderRect CQD_ThumbailModel::Cell(int pageIndex) {
    CQD_RenderPage* page = m_engine ? m_engine->GetRenderPage(pageIndex) : nullptr;
    if (!page) return {};
    // Row 2, column 3 starts at left 2 * 143.95 + 25 = 312.9 and top 213.3 + 15 = 228.3.
    page->m_layoutRect = {static_cast<float>(page->m_column - 1) * kPitchX + kMarginX,
                          static_cast<float>(page->m_row - 1) * kPitchY + kMarginY, kCellWidth, kCellHeight};
    return page->m_layoutRect;
}

// Returns the whole shifted rectangle, not the clipped one. A cell 200 high that starts 50 above
// the viewport and is otherwise inside gets share 0.75; touching an edge does not count as
// visible.
RenderRect CQD_ThumbailModel::Show(int pageIndex, RenderRect rect) {
    rect.left -= static_cast<float>(m_scrollX);
    rect.top -= static_cast<float>(m_scrollY);
    CQD_RenderPage* page = m_engine ? m_engine->GetRenderPage(pageIndex) : nullptr;
    if (!page) return rect;
    const float left = std::max(rect.left, m_viewport.left);
    const float top = std::max(rect.top, m_viewport.top);
    const float right = std::min(rect.right(), m_viewport.right());
    const float bottom = std::min(rect.bottom(), m_viewport.bottom());
    const bool overlaps = right > left && bottom > top;
    page->m_visible = overlaps;
    const float area = rect.width * rect.height;
    page->m_visibleShare = overlaps && area > 0.0f ? (right - left) * (bottom - top) / area : 0.0f;
    return rect;
}

RenderRect CQD_ThumbailModel::GetPageLayoutRect(int pageIndex) { return Show(pageIndex, Cell(pageIndex)); }

RenderRect CQD_ThumbailModel::GetPageViewRect(int pageIndex) {
    const RenderRect cell = Cell(pageIndex);
    CQD_RenderPage* page = m_engine ? m_engine->GetRenderPage(pageIndex) : nullptr;
    if (!page) return {};
    // The largest rectangle of the page's proportions inside the cell.
    const float e = page->GetArea().width * 0.15f * 1.333f;
    const float f = page->GetArea().height * 0.15f * 1.333f;
    float width = 1.0f;
    float height = 1.0f;
    if (e > 0.0f && f > 0.0f) {
        const float s = std::min(kCellHeight / f, kCellWidth / e);
        width = std::max(1.0f, e * s);
        height = std::max(1.0f, f * s);
    }
    const RenderRect picture{cell.left - (width - kCellWidth) / 2.0f, cell.top - (height - kCellHeight) / 2.0f, width,
                             height};
    return Show(pageIndex, picture);
}

void CQD_ThumbailModel::SetScrollX(int x) {
    const int old = m_scrollX;
    m_scrollX = ClampX(x);
    // The delta is taken after clamping: from 190, a request for 230 with range 200 reports 10,
    // not 40.
    if (m_engine) m_engine->GetComposer().SetScrollDelta(m_scrollX - old, 0);
}

void CQD_ThumbailModel::SetScrollY(int y, bool /*bounded*/) {
    const int old = m_scrollY;
    m_scrollY = ClampY(y);
    if (m_engine) m_engine->GetComposer().SetScrollDelta(0, m_scrollY - old);
}

void CQD_ThumbailModel::ScrollBy(int /*dx*/, int dy, bool bounded) {
    const int range = m_contentHeight - static_cast<int>(m_viewport.height);
    if (dy == 0 || range <= 0) return;
    // Stops at either end before a zero delta is sent; a step that overshoots is shortened by
    // SetScrollY.
    if (dy < 0 && m_scrollY == 0) return;
    if (dy > 0 && m_scrollY == range) return;
    SetScrollY(m_scrollY + dy, bounded);
}

// Moves both offsets without giving the composer a delta, unlike SetScrollX and SetScrollY.
void CQD_ThumbailModel::SetScrollPos(int x, int y) {
    m_scrollX = ClampX(x);
    m_scrollY = ClampY(y);
}
