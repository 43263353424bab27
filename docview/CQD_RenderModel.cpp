/*
 * Lays the pages out in rows and columns at zoom 1, scales that to the current zoom and turns
 * scrolls, zooms and destinations into a clamped scroll position. AssignRowsAndColumns measures
 * the rows, then RecomputeContentSize builds the running heights from them while m_layoutDirty is
 * set, so a change of sizes, zoom or mode has to set that flag first. In the paging layouts each
 * row has its own margins and the scroll stays inside the current page's row, using m_rowBottoms.
 * The continuous layouts stack the rows with 10 pixel gaps between one pair of document margins,
 * using m_cumHeights. The zoom, rotation and mode live in the settings shared with the engine, and
 * the composer is told of scroll deltas.
 */
#include "docview/CQD_RenderModel.h"

#include <algorithm>
#include <cmath>

#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_RenderPage.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocument.h"

bool RenderFuzzyEqual(float a, float b) {
    return std::fabs(a - b) <= 0.00001f * std::min(std::fabs(a), std::fabs(b));
}

CQD_RenderModel::CQD_RenderModel(CQD_RenderEngine* engine, RenderViewSettings* settings, int pageCount,
                                 bool thumbnail)
    : m_engine(engine), m_settings(settings), m_pageCount(pageCount), m_thumbnail(thumbnail) {
    m_renderDocument = engine->GetProxy()->GetRenderDocument(false);
}

// Layout modes 0 and 1 page row by row with one and two columns, 3 scrolls two columns
// continuously, and other values scroll one column.
int CQD_RenderModel::Columns() const {
    return (m_settings->layoutMode == 1 || m_settings->layoutMode == 3) ? 2 : 1;
}

bool CQD_RenderModel::Cover() const { return m_settings->coverPageAlone != 0; }

bool CQD_RenderModel::Paging() const { return m_settings->layoutMode == 0 || m_settings->layoutMode == 1; }

CQD_RenderPage* CQD_RenderModel::Page(int index) { return m_engine->GetRenderPage(index); }

// Rows and columns count from 1, and widths and heights are kept unzoomed in whole pixels. The
// running sums are not touched here; they follow when RecomputeContentSize next rebuilds.
void CQD_RenderModel::AssignRowsAndColumns() {
    const int n = m_pageCount;
    const int c = Columns();
    const bool cover = Cover();
    m_colWidth1 = 0;
    m_colWidth2 = 0;
    for (int i = 0; i < n; ++i) {
        CQD_RenderPage* page = Page(i);
        if (!page) {
            continue;
        }
        if (cover && c == 2) {
            // The cover sits alone in the right column: page 0 gets row 1, column 2, then pages 1
            // and 2 get row 2, columns 1 and 2.
            page->m_row = (i + 1) / 2 + 1;
            page->m_column = (i + 1) % 2 + 1;
        } else if (cover) {
            page->m_row = i + 1;
            page->m_column = 1;
        } else {
            page->m_row = i / c + 1;
            page->m_column = i % c + 1;
        }
        // Truncated just as in GetPageViewRect, so the widest page of a column matches the column
        // width exactly and gets no centring offset there.
        const int w = static_cast<int>(page->GetPixelWidth());
        int& column = page->m_column == 1 ? m_colWidth1 : m_colWidth2;
        column = std::max(column, w);
    }
    // Five pages in two columns need 5 / 2 + 1 = 3 rows. With the cover alone four pages need 3 as
    // well (1, 2 and 1 pages), hence the extra row even when n is even.
    m_rowCount = n / c + ((n % c != 0 || (cover && c == 2)) ? 1 : 0);
    m_rowHeights.assign(static_cast<size_t>(m_rowCount), 0);
    m_maxRowHeight = 0;
    const int coverShift = (cover && c == 2) ? 1 : 0;
    for (int r = 1; r <= m_rowCount; ++r) {
        int height = 0;
        if (c == 1) {
            if (CQD_RenderPage* page = Page(r - 1)) {
                height = static_cast<int>(page->GetPixelHeight());
            }
        } else {
            // Row 1 with a lone cover gives a = -1 and b = 0, so just the right page counts. A
            // half-filled last row names the last page twice, which does not change the maximum.
            const int a = std::min(n - 1, 2 * (r - 1) - coverShift);
            const int b = std::min(n - 1, 2 * (r - 1) + 1 - coverShift);
            float tallest = 0.0f;
            if (a >= 0) {
                if (CQD_RenderPage* page = Page(a)) {
                    tallest = page->GetPixelHeight();
                }
            }
            if (b >= 0) {
                if (CQD_RenderPage* page = Page(b)) {
                    tallest = std::max(tallest, page->GetPixelHeight());
                }
            }
            height = static_cast<int>(tallest);
        }
        m_rowHeights[static_cast<size_t>(r - 1)] = height;
        m_maxRowHeight = std::max(m_maxRowHeight, height);
    }
}

// Unzoomed height of the first rows together, so Cum(r - 1) is what lies above row r. Counts past
// the end give the total.
int CQD_RenderModel::Cum(int rows) const {
    if (rows <= 0 || m_cumHeights.empty()) {
        return 0;
    }
    return m_cumHeights[std::min(static_cast<size_t>(rows), m_cumHeights.size() - 1)];
}

// Zoomed end of a row in the paging layouts, margins included, so Bottom(r - 1) is the top of row
// r. A count past the last row gives the end of the content.
int CQD_RenderModel::Bottom(int rows) const {
    if (rows <= 0 || m_rowBottoms.empty()) {
        return 0;
    }
    return m_rowBottoms[std::min(static_cast<size_t>(rows), m_rowBottoms.size() - 1)];
}

int CQD_RenderModel::ColumnsWidth(int columns) const {
    int sum = 0;
    for (int k = 1; k <= columns; ++k) {
        sum += ColumnWidth(k);
    }
    return sum;
}

// Rows count from 1; a row outside the table has height 0, which lets callers ask for a neighbour
// that does not exist.
int CQD_RenderModel::RowHeight(int row) {
    if (row < 1 || row > static_cast<int>(m_rowHeights.size())) {
        return 0;
    }
    return m_rowHeights[static_cast<size_t>(row - 1)];
}

// Centres the columns, with their 10 pixel gap, when they and 10 pixels on each side fit;
// otherwise the margin is 10. A 500 pixel column in an 800 pixel viewport gets 150.
float CQD_RenderModel::MarginX() const {
    const float z = m_settings->zoom;
    int w = static_cast<int>(static_cast<float>(ColumnWidth(1)) * z);
    if (TwoColumns()) {
        w = static_cast<int>(static_cast<float>(ColumnWidth(2)) * z + 10.0f + static_cast<float>(w));
    }
    const float W = m_viewport.width;
    return static_cast<float>(w + 20) < W ? (W - static_cast<float>(w)) * 0.5f : 10.0f;
}

// Margin above and below one row in the paging layouts. A row that fits fills the viewport with
// its margins: 600 pixels in a viewport of 1000 gives 200 + 600 + 200.
float CQD_RenderModel::MarginY(int row) {
    const int b = static_cast<int>(m_settings->zoom * static_cast<float>(RowHeight(row)));
    const float H = m_viewport.height;
    return static_cast<float>(b + 20) < H ? (H - static_cast<float>(b)) * 0.5f : 10.0f;
}

// The margin of the continuous layouts, above the first row and below the last, with all rows
// taken as one block. It reads m_cumHeights, so these must be rebuilt before it is called.
float CQD_RenderModel::DocMarginY() {
    const int R = m_rowCount;
    const int cum = m_cumHeights.size() > static_cast<size_t>(R) ? m_cumHeights[static_cast<size_t>(R)] : 0;
    const int b = static_cast<int>(m_settings->zoom * static_cast<float>(cum) + static_cast<float>(10 * R - 10));
    const float H = m_viewport.height;
    return static_cast<float>(b + 20) < H ? (H - static_cast<float>(b)) * 0.5f : 10.0f;
}

void CQD_RenderModel::RecomputeContentSize(bool force) {
    // Queries call this freely: a clean layout with a positive size returns at once. A size of 0
    // counts as not yet computed.
    if (!m_layoutDirty && !force && m_contentW > 0 && m_contentH > 0) {
        return;
    }
    m_layoutDirty = false;
    const float z = m_settings->zoom;
    const int R = m_rowCount;
    m_cumHeights.assign(static_cast<size_t>(R) + 1, 0);
    for (int k = 1; k <= R; ++k) {
        m_cumHeights[static_cast<size_t>(k)] = m_cumHeights[static_cast<size_t>(k - 1)] + RowHeight(k);
    }
    m_rowBottoms.assign(static_cast<size_t>(R) + 1, 0);
    if (Paging()) {
        for (int k = 1; k <= R; ++k) {
            // Each row builds on the truncated bottom of the one before. With MarginY at 10, rows
            // of 1000 and 500 at zoom 1 end at 1020 and 1540.
            m_rowBottoms[static_cast<size_t>(k)] =
                static_cast<int>(static_cast<float>(RowHeight(k)) * z +
                                 static_cast<float>(m_rowBottoms[static_cast<size_t>(k - 1)]) + 2.0f * MarginY(k));
        }
    }
    // 20 is the two outer margins, 30 adds the gap between the columns: two columns of 500 at zoom
    // 1 give 1030.
    m_contentW = static_cast<int>(static_cast<float>(ColumnsWidth(Columns())) * z) + (TwoColumns() ? 30 : 20);
    if (Paging()) {
        m_contentH = Bottom(R);
    } else {
        // Three rows of 1000 at zoom 1 with a margin of 10 give 3000 + 20 for the two gaps + 20 =
        // 3040.
        m_contentH = static_cast<int>(static_cast<float>(static_cast<int>(static_cast<float>(Cum(R)) * z)) +
                                      static_cast<float>(10 * R - 10) + 2.0f * DocMarginY());
    }
}

std::pair<int, int> CQD_RenderModel::GetContentSize() {
    RecomputeContentSize();
    return {m_contentW, m_contentH};
}

// Row top in the continuous layouts. The zoom argument scales the heights, but DocMarginY reads
// the zoom from the settings, so both must agree; KeepAnchor swaps the setting for that reason.
float CQD_RenderModel::RowTopAt(int row, float zoom) {
    return static_cast<float>(static_cast<int>(static_cast<float>(static_cast<int>(zoom * static_cast<float>(Cum(row - 1)))) +
                                               static_cast<float>(10 * row - 10) + DocMarginY()));
}

int CQD_RenderModel::GetRowTop(int row) {
    RecomputeContentSize();
    if (Paging()) {
        return Bottom(row - 1);
    }
    return static_cast<int>(RowTopAt(row, m_settings->zoom));
}

// A missing page, or one without a row yet, counts as row 1, so the result can go straight into
// Bottom(r - 1).
int CQD_RenderModel::RowOfPage(int pageIndex) {
    CQD_RenderPage* page = Page(pageIndex);
    return page ? std::max(1, page->m_row) : 1;
}

// Scans in page order and stops at the first page past the row, which works because rows never
// decrease with the index. Gives -1 when no page has that row.
int CQD_RenderModel::FirstPageOfRow(int row) {
    for (int i = 0; i < m_pageCount; ++i) {
        CQD_RenderPage* page = Page(i);
        if (page && page->m_row == row) {
            return i;
        }
        if (page && page->m_row > row) {
            break;
        }
    }
    return -1;
}

// Returns the page's rectangle in viewport coordinates and, as a side effect, refreshes the page's
// m_layoutRect (content coordinates), m_visible and m_visibleShare. RelayoutInternal and
// UpdatePages call it just for m_layoutRect.
RenderRect CQD_RenderModel::GetPageViewRect(int pageIndex) {
    CQD_RenderPage* page = Page(pageIndex);
    if (!page) {
        return {};
    }
    RecomputeContentSize();
    const float z = m_settings->zoom;
    const int r = page->m_row;
    const int k = page->m_column;
    const int pxW = static_cast<int>(page->GetPixelWidth());
    const int pxH = static_cast<int>(page->GetPixelHeight());
    float ox = 0.0f;
    // Centres a narrower page in its column, still unzoomed: 500 in a column of 600 gives 50.5,
    // which is scaled with the zoom below.
    if (pxW != ColumnWidth(k)) {
        ox = static_cast<float>((ColumnWidth(k) - pxW) / 2) + 0.5f;
    }
    const float x = static_cast<float>(ColumnsWidth(k - 1)) * z + static_cast<float>(10 * k - 10) + MarginX() + z * ox;
    float y = z * static_cast<float>((RowHeight(r) - pxH) / 2);
    if (Paging()) {
        y += static_cast<float>(Bottom(r - 1)) + MarginY(r);
    } else {
        y += static_cast<float>(Cum(r - 1)) * z + static_cast<float>(10 * r - 10) + DocMarginY();
    }
    // At least one pixel each way, which also keeps the division for the visible share away from
    // zero.
    const float width = std::max(page->GetPixelWidth() * z, 1.0f);
    const float height = std::max(page->GetPixelHeight() * z, 1.0f);
    page->m_layoutRect = {x, y, width, height};
    RenderRect result{x - static_cast<float>(m_scrollX), y - static_cast<float>(m_scrollY), width, height};

    // The share is the visible part of the page's own area: an 800 x 1000 page with 250 rows below
    // the viewport gets 0.75. A page that merely touches the edge has no overlap and counts as
    // hidden.
    page->m_visibleShare = 0.0f;
    const float left = std::max(result.left, m_viewport.left);
    const float top = std::max(result.top, m_viewport.top);
    const float iw = std::min(result.right(), m_viewport.right()) - left;
    const float ih = std::min(result.bottom(), m_viewport.bottom()) - top;
    if (iw > 0.0f && ih > 0.0f) {
        page->m_visible = true;
        page->m_visibleShare = (iw * ih) / (width * height);
    } else {
        page->m_visible = false;
    }
    return result;
}

// The cell around the page rather than the page itself: its share of the margins and half of each
// gap. Columns of 500 at zoom 1 with a margin of 10 give cells from 0 to 515 and from 515 to 1030,
// with no hole between them.
RenderRect CQD_RenderModel::GetPageLayoutRect(int pageIndex) {
    CQD_RenderPage* page = Page(pageIndex);
    if (!page) {
        return {};
    }
    RecomputeContentSize();
    const float z = m_settings->zoom;
    const int r = page->m_row;
    const int k = page->m_column;
    const float mx = MarginX();
    RenderRect rect;
    if (k == 1) {
        rect.left = 0.0f;
    } else {
        rect.left = static_cast<float>(ColumnsWidth(k - 1)) * z + static_cast<float>(10 * k - 10) + mx - 5.0f;
    }
    rect.width = TwoColumns() ? static_cast<float>(ColumnWidth(k)) * z + mx + 5.0f
                              : static_cast<float>(ColumnWidth(k)) * z + 2.0f * mx;
    if (Paging()) {
        rect.top = static_cast<float>(Bottom(r - 1));
        rect.height = static_cast<float>(RowHeight(r)) * z + 2.0f * MarginY(r);
    } else {
        const float my = DocMarginY();
        const float T = static_cast<float>(Cum(r - 1)) * z + static_cast<float>(10 * r - 10) + my;
        const float F = static_cast<float>(RowHeight(r)) * z + 10.0f;
        // The first row takes the whole top margin. Later rows start 5 pixels above their page,
        // half of the gap, which is where the row before ends.
        if (r == 1) {
            rect.top = T - my;
            rect.height = F + my - 5.0f;
        } else {
            rect.top = T - 5.0f;
            rect.height = r == m_rowCount ? F + my - 5.0f : F;
        }
    }
    rect.left -= static_cast<float>(m_scrollX);
    rect.top -= static_cast<float>(m_scrollY);
    return rect;
}

// Turns a zoom mode into a factor: 1 fits the tallest row, 2 the column widths, 3 the destination
// rectangle, 4 is 1.0, 5 fits both ways and others return the given factor. It reads the maxima of
// AssignRowsAndColumns, which must be current. A viewport height of 1020 and a tallest row of 2000
// give 1000 / 2000 = 0.5 in mode 1.
float CQD_RenderModel::ZoomForMode(int mode, float factor) {
    const float W = m_viewport.width;
    const float H = m_viewport.height;
    const int t = TwoColumns() ? 1 : 0;
    const float fitHeight = m_maxRowHeight > 0 ? (H - 20.0f) / static_cast<float>(m_maxRowHeight) : 1.0f;
    const int widthCols = ColumnWidth(1) + t * ColumnWidth(2);
    switch (mode) {
    case 1:
        return fitHeight;
    case 2:
        return widthCols > 0 ? (W - 20.0f - 10.0f * static_cast<float>(t)) / static_cast<float>(widthCols) : 1.0f;
    case 3:
        // The rectangle comes from GoToFitRect and is used without the 20 pixel margins: 200 x 100
        // in a viewport of 800 x 600 with one column gives min(6, 4) = 4.
        if (m_fitW <= 0.0f || m_fitH <= 0.0f) {
            return 1.0f;
        }
        return std::min(H / m_fitH, (W - 10.0f * static_cast<float>(t)) / m_fitW);
    case 4:
        return 1.0f;
    case 5: {
        const int cols = ColumnsWidth(Columns());
        const float fitWidth =
            cols > 0 ? (W - 20.0f - 10.0f * static_cast<float>(t)) / static_cast<float>(cols) : fitHeight;
        return std::min(fitHeight, fitWidth);
    }
    default:
        return factor;
    }
}

// Reports what a fit mode would give without applying it; modes other than 1, 2 and 5 give 1.0.
float CQD_RenderModel::GetFitZoom(int zoomMode) {
    if (zoomMode == 1 || zoomMode == 2 || zoomMode == 5) {
        return ZoomForMode(zoomMode, 1.0f);
    }
    return 1.0f;
}

// Rows are measured first because the fit modes divide by their sizes. The mode is stored even
// when the factor stays the same, so later relayouts follow it.
void CQD_RenderModel::SetZoom(int zoomMode, float factor) {
    AssignRowsAndColumns();
    m_settings->zoomMode = zoomMode;
    const float newZoom = ZoomForMode(zoomMode, factor);
    const float oldZoom = m_settings->zoom;
    m_settings->zoom = newZoom;
    if (RenderFuzzyEqual(newZoom, oldZoom)) {
        return;
    }
    // Copied because RecomputeContentSize overwrites the bottoms, and KeepAnchor needs the row top
    // at the old zoom.
    const std::vector<int> oldBottoms = m_rowBottoms;
    m_layoutDirty = true;
    RecomputeContentSize();
    KeepAnchor(oldZoom, newZoom, oldBottoms);
    // The saved picture shows the old zoom, so moving it by a scroll delta could not give the new
    // view.
    m_engine->MarkDirty(true);
}

// The view keeps what it showed of the first visible page: its offset
// inside its row scales with the zoom. In the paging layouts the row top at
// the old zoom comes from the row bottoms as they were before the rebuild.
void CQD_RenderModel::KeepAnchor(float a, float b, const std::vector<int>& oldBottoms) {
    // The inner maximum keeps the upper bound from falling below 0 without pages, as std::clamp
    // needs ordered bounds.
    const int f = std::clamp(m_firstVisiblePage, 0, std::max(0, m_pageCount - 1));
    CQD_RenderPage* page = Page(f);
    const int r = page ? std::max(1, page->m_row) : 1;
    const int k = page ? std::max(1, page->m_column) : 1;
    if (m_scrollY >= 1 && a > 0.0f) {
        float topA = 0.0f;
        float topB = 0.0f;
        if (Paging()) {
            topA = (r - 1) >= 0 && static_cast<size_t>(r - 1) < oldBottoms.size()
                       ? static_cast<float>(oldBottoms[static_cast<size_t>(r - 1)])
                       : static_cast<float>(Bottom(r - 1));
            topB = static_cast<float>(Bottom(r - 1));
        } else {
            // DocMarginY takes its zoom from the settings, so the old zoom is put there for this
            // one call and restored at once.
            const float saved = m_settings->zoom;
            m_settings->zoom = a;
            topA = RowTopAt(r, a);
            m_settings->zoom = saved;
            topB = RowTopAt(r, b);
        }
        // With scroll 700, old top 500, new top 900 and a zoom from 1 to 2, the offset of 200
        // becomes 400 and the new scroll 1300.
        m_scrollY = std::max(0, static_cast<int>(topB + (static_cast<float>(m_scrollY) - topA) / a * b));
    }
    const float H = m_viewport.height;
    if (Paging()) {
        const int top = Bottom(r - 1);
        const int e = static_cast<int>(2.0f * MarginY(r) + static_cast<float>(RowHeight(r)) * b);
        // A row taller than the viewport scrolls within itself: top 2000, height 1500 with margins
        // and a viewport of 1000 allow 2000 to 2500. A row that fits has one position, its top.
        if (static_cast<float>(e) > H) {
            m_scrollY = std::clamp(m_scrollY, top, top + e - static_cast<int>(H));
        } else {
            m_scrollY = top;
        }
    } else {
        const int limit = static_cast<float>(m_contentH) > H ? m_contentH - static_cast<int>(H) : 0;
        m_scrollY = std::clamp(m_scrollY, 0, limit);
    }
    // Margin and gap, 10 * k, do not scale, so they come off before the scaling and go back on
    // after it. In column 1 a scroll of 110 at zoom 1 becomes 10 + 100 * 2 = 210 at zoom 2. Below
    // 11 the view is still in the left margin and stays.
    if (m_scrollX >= 11 && a > 0.0f) {
        const int g = ColumnsWidth(k - 1);
        const int m = 10 * k;
        m_scrollX = std::max(
            0, static_cast<int>(static_cast<float>(m) +
                                (static_cast<float>(g) +
                                 static_cast<float>(static_cast<int>(static_cast<float>(m_scrollX) -
                                                                     static_cast<float>(g) * a - static_cast<float>(m))) /
                                     a) *
                                    b));
    }
    m_scrollX = ClampX(m_scrollX);
}

// Content no wider than the viewport is pinned to 0; MarginX centres it instead.
int CQD_RenderModel::ClampX(int x) const {
    const float W = m_viewport.width;
    if (!(static_cast<float>(m_contentW) > W)) {
        return 0;
    }
    return std::clamp(x, 0, m_contentW - static_cast<int>(W));
}

// In the paging layouts the range is the row of m_currentPage, so a caller that changes the page
// must set it before clamping. With row top 2000, height 1500 and viewport 1000, a y of 2800
// becomes 2500.
int CQD_RenderModel::VerticalClamp(int y) {
    const float H = m_viewport.height;
    if (!Paging()) {
        if (!(static_cast<float>(m_contentH) > H)) {
            return 0;
        }
        return std::clamp(y, 0, m_contentH - static_cast<int>(H));
    }
    const int r = RowOfPage(m_currentPage);
    const int T = Bottom(r - 1);
    const int e = static_cast<int>(2.0f * MarginY(r) + static_cast<float>(RowHeight(r)) * m_settings->zoom);
    if (y - T < 0 || H >= static_cast<float>(e)) {
        return T;
    }
    return T + std::min(y - T, e - static_cast<int>(H));
}

// The order matters: row sizes, then the fit zoom that depends on them, then the content size,
// then the position and its clamps. With keepPosition the view goes to the stored destination
// point of the current page, not to the old scroll position.
void CQD_RenderModel::RelayoutInternal(bool keepPosition) {
    AssignRowsAndColumns();
    const int mode = m_settings->zoomMode;
    // The factors of these modes depend on viewport and page sizes, so they are worked out again
    // here. Modes 0 and 4 keep the zoom already in the settings.
    if (mode == 1 || mode == 2 || mode == 3 || mode == 5) {
        const float newZoom = ZoomForMode(mode, m_settings->zoom);
        const float oldZoom = m_settings->zoom;
        if (!RenderFuzzyEqual(newZoom, oldZoom)) {
            const std::vector<int> oldBottoms = m_rowBottoms;
            m_settings->zoom = newZoom;
            m_layoutDirty = true;
            RecomputeContentSize();
            KeepAnchor(oldZoom, newZoom, oldBottoms);
        }
    }
    RecomputeContentSize();
    if (keepPosition && m_pageCount > 0) {
        m_currentPage = std::clamp(m_currentPage, 0, m_pageCount - 1);
        // Called to refresh m_layoutRect, which the next line reads.
        GetPageViewRect(m_currentPage);
        const RenderRect& rect = Page(m_currentPage)->m_layoutRect;
        float x = rect.left;
        float y = rect.top;
        // A destination of 0, 0 stands for the page's top left; the first page then also shows 10
        // pixels above it. Other destinations are in unzoomed page pixels and are scaled here.
        if (m_destX == 0.0f && m_destY == 0.0f) {
            if (m_currentPage == 0) {
                y -= 10.0f;
            }
        } else {
            x += m_destX * m_settings->zoom;
            y += m_destY * m_settings->zoom;
        }
        m_scrollX = static_cast<int>(x);
        m_scrollY = static_cast<int>(y);
    }
    m_scrollX = ClampX(m_scrollX);
    m_scrollY = VerticalClamp(m_scrollY);
    m_engine->MarkDirty(false);
}

void CQD_RenderModel::Relayout(int /*unused*/) {
    m_layoutDirty = true;
    RelayoutInternal(true);
}

// Unlike Relayout, this leaves the scroll position where it was, apart from the anchor for a
// changed fit zoom and the clamps.
void CQD_RenderModel::RelayoutSizes() {
    m_layoutDirty = true;
    RelayoutInternal(false);
}

// The new size must be stored before the relayout, since margins, fit zooms and scroll limits all
// read it. The composer's picture has the old size and is dropped.
void CQD_RenderModel::SetViewportSize(int width, int height) {
    m_layoutDirty = true;
    m_viewport = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    RelayoutInternal(false);
    m_engine->GetComposer().Drop(false);
}

// The composer gets the distance really moved, not the one asked for: from 290 with a limit of
// 300, a request for 350 reports 10.
void CQD_RenderModel::SetScrollX(int x) {
    RecomputeContentSize();
    const int old = m_scrollX;
    m_scrollX = ClampX(x);
    m_engine->GetComposer().SetScrollDelta(m_scrollX - old, 0);
}

// Clamps both axes, the vertical one to the current page's row when paging. Unlike SetScrollX and
// SetScrollY it reports no delta to the composer.
void CQD_RenderModel::SetScrollPos(int x, int y) {
    RecomputeContentSize();
    m_scrollX = ClampX(x);
    m_scrollY = VerticalClamp(y);
}

// In the paging layouts an unbounded scroll first stops at the edge of the current row and changes
// rows on a further step. target stays 0 while the row is kept; otherwise it is the row to switch
// to.
void CQD_RenderModel::SetScrollY(int y, bool bounded) {
    RecomputeContentSize();
    const int old = m_scrollY;
    m_scrollY = y;
    const float H = m_viewport.height;
    int r = RowOfPage(m_currentPage);
    if (bounded) {
        const int top = GetRowTop(r);
        const int next = GetRowTop(r + 1) - static_cast<int>(H);
        if (y < top) {
            m_scrollY = top;
        } else if (y > next) {
            m_scrollY = next;
        }
        return;
    }
    if (Paging()) {
        const int R = m_rowCount;
        const int T = Bottom(r - 1);
        const int U = Bottom(r);
        int target = 0;
        // Past the end of the row: searching from the last row down finds the one whose span holds
        // y, so a long jump can skip rows.
        if (y > U) {
            for (int l = R; l >= r + 1; --l) {
                if (Bottom(l - 1) <= y) {
                    target = l;
                    break;
                }
            }
        } else if (y >= T) {
            // With a row from 2000 to 3500 and a viewport of 1000, a scroll from 2450 to 2600
            // stops at 2500. The next step down from exactly 2500 goes on to the following row at
            // 3500.
            if (static_cast<float>(y) > static_cast<float>(U) - H) {
                if (old == U - static_cast<int>(H) && r < R) {
                    m_scrollY = U;
                    target = r + 1;
                } else {
                    m_scrollY = U - static_cast<int>(H);
                }
            }
        } else {
            // A step of up to 120 pixels from inside the row stops at its top. A longer one, or
            // one that starts at the top, looks for the row above that holds y.
            if (old > T && old - y <= 120) {
                m_scrollY = T;
            } else if (old != 0) {
                for (int l = 1; l <= R - 1; ++l) {
                    if (Bottom(l) > y) {
                        if (l != r) {
                            target = l;
                        }
                        break;
                    }
                }
            } else {
                m_scrollY = T;
            }
        }
        if (target > 0) {
            // A row change shows other pages, so the old picture is not moved. The current page
            // has to change before the final VerticalClamp, which would otherwise pull the view
            // back to the old row.
            m_engine->GetComposer().Drop(false);
            const int first = FirstPageOfRow(target);
            if (first >= 0) {
                m_currentPage = first;
                m_firstVisiblePage = first;
            }
            const int B = Bottom(target - 1);
            // The offset inside the new row is cut to what that row can scroll. Going up from row
            // top 2000 to y 1990, into a row from 0 to 2000 with a viewport of 1000, cuts 1990 to
            // 1000, so the view lands on that row's lower end.
            float d = static_cast<float>(m_scrollY - B);
            const float s =
                static_cast<float>(m_settings->zoom * static_cast<float>(RowHeight(target)) + 2.0f * MarginY(target)) - H;
            if (std::fabs(s) < std::fabs(d)) {
                d = std::fabs(s);
            }
            m_scrollY = B + static_cast<int>(d);
        }
    }
    m_scrollY = VerticalClamp(m_scrollY);
    m_engine->GetComposer().SetScrollDelta(0, m_scrollY - old);
    m_engine->MarkDirty(false);
}

// Steps that push further against an end of the content are dropped here, so they do not reach
// SetScrollY, which would mark the engine dirty. Content that fits the viewport can just move back
// towards 0.
void CQD_RenderModel::ScrollBy(int dx, int dy, bool bounded) {
    RecomputeContentSize();
    const int W = static_cast<int>(m_viewport.width);
    const int H = static_cast<int>(m_viewport.height);
    if (dx != 0 && !(m_scrollX == m_contentW - W && dx > 0)) {
        if (W >= m_contentW) {
            if (dx < 0 && m_scrollX > 0) {
                SetScrollX(m_scrollX + dx);
            }
        } else if (!(dx < 0 && m_scrollX <= 0)) {
            SetScrollX(m_scrollX + dx);
        }
    }
    if (dy != 0 && !(m_scrollY == m_contentH - H && dy > 0)) {
        if (H >= m_contentH) {
            if (dy < 0 && m_scrollY > 0) {
                SetScrollY(m_scrollY + dy, bounded);
            }
        } else if (!(dy < 0 && m_scrollY <= 0)) {
            SetScrollY(m_scrollY + dy, bounded);
        }
    }
}

// Maps a page point to unzoomed pixels of the page, the unit of m_destX and m_destY. Without a
// page or a matrix it returns false and leaves px and py as they were.
bool CQD_RenderModel::PagePointToPixels(int pageIndex, float x, float y, float& px, float& py, bool pdfTopForZeroY) {
    CQD_RenderPage* page = Page(pageIndex);
    XK::CFX_Matrix matrix;
    XK::CFX_RectF box;
    if (!page || !page->GetPagePointMatrix(matrix, box)) {
        return false;
    }
    // PDF y grows upwards, so the box's largest y is the page's upper edge: a y of 0 is read as
    // the top of the page.
    if (pdfTopForZeroY && y == 0.0f) {
        y = box.bottom();
    }
    matrix.TransformPoint(x, y);
    px = x;
    py = y;
    return true;
}

// Without convert, x and y are ignored and the view goes to the page's top left. The destination
// stays stored, so a later Relayout or SetRotation returns to it.
void CQD_RenderModel::ScrollToPagePoint(int pageIndex, float zoom, float x, float y, bool convert) {
    if (m_pageCount <= 0) {
        return;
    }
    pageIndex = std::clamp(pageIndex, 0, m_pageCount - 1);
    float px = 0.0f;
    float py = 0.0f;
    if (convert) {
        const bool ofd = m_engine->GetProxy()->IsOfdDocument() ||
                         (m_engine->GetProxy()->IsOpgDocument() && m_engine->GetProxy()->IsOfdPage(pageIndex));
        if (!PagePointToPixels(pageIndex, x, y, px, py, !ofd)) {
            px = 0.0f;
            py = 0.0f;
        }
    }
    m_destX = px;
    m_destY = py;
    m_currentPage = pageIndex;
    const int oldMode = m_settings->zoomMode;
    const float oldZoom = m_settings->zoom;
    m_settings->zoomMode = RenderFuzzyEqual(zoom, 1.0f) ? 4 : 0;
    m_settings->zoom = zoom;
    // Written as a negated range so that NaN is rejected too. An unusable zoom restores the old
    // mode and factor, but the view still goes to the page.
    if (!(zoom >= kMinZoom && zoom <= kMaxZoom)) {
        m_settings->zoomMode = oldMode;
        m_settings->zoom = oldZoom;
    }
    // RelayoutInternal sets the dirty flag itself just for the fit modes, so a new explicit factor
    // has to set it here or the old row positions would stay.
    if (m_settings->zoomMode != oldMode || !RenderFuzzyEqual(m_settings->zoom, oldZoom)) {
        m_layoutDirty = true;
    }
    RelayoutInternal(true);
}

// The zoom of an XYZ destination: not a number counts as 1.0, a value at or
// below 0 or under the minimum keeps the current zoom, above 64 is 64.
void CQD_RenderModel::ApplyZoomValue(float zoom, float minimum) {
    // Must come first: NaN fails both comparisons below and would pass through std::min into the
    // settings.
    if (std::isnan(zoom)) {
        zoom = 1.0f;
    }
    if (zoom <= 0.0f || zoom < minimum) {
        zoom = m_settings->zoom;
    }
    zoom = std::min(zoom, kMaxZoom);
    m_settings->zoomMode = RenderFuzzyEqual(zoom, 1.0f) ? 4 : 0;
    m_settings->zoom = zoom;
}

// A fit-rectangle destination over the clamped box, lowY and highY the
// smaller and larger page y: a box at least one unit wide and high in whole
// units gives the destination point (its mapped origin) and the fit
// rectangle (its mapped size); a degenerate one shows the page as Fit does.
void CQD_RenderModel::GoToFitRect(const XK::CFX_Matrix& matrix, float left, float lowY, float right, float highY) {
    // Compared in whole units: a box from 10.2 to 10.9 counts as empty, since both ends truncate
    // to 10.
    if (static_cast<int>(lowY) < static_cast<int>(highY) && static_cast<int>(left) < static_cast<int>(right)) {
        const XK::CFX_RectF rect = matrix.TransformRect(XK::CFX_RectF{left, lowY, right - left, highY - lowY});
        m_destX = rect.left;
        m_destY = rect.top;
        m_fitW = rect.width;
        m_fitH = rect.height;
        m_settings->zoomMode = 3;
    } else {
        m_settings->zoomMode = 5;
        m_destY = 0.0f;
    }
}

// Finds the page by its ID, turns the destination into a zoom mode and a point in unzoomed pixels,
// then lets RelayoutInternal work out the zoom and scroll there. An ID without a page changes
// nothing.
void CQD_RenderModel::GoToOfdDest(const XK::CDest& dest) {
    IQD_RenderProxy* proxy = m_engine->GetProxy();
    if (!proxy->IsOfdDocument() || !m_renderDocument) {
        return;
    }
    auto* document = static_cast<XK::CDocument*>(m_renderDocument);
    XK::CPage* target = document->GetPageByID(dest.GetPageID());
    const int index = target ? document->GetPageIndex(target) : -1;
    if (index < 0 || index >= m_pageCount) {
        return;
    }
    m_currentPage = index;
    CQD_RenderPage* page = Page(index);
    XK::CFX_Matrix matrix;
    XK::CFX_RectF box;
    if (!page || !page->GetPagePointMatrix(matrix, box)) {
        return;
    }
    const float xr = box.left + page->GetArea().width;
    const float yb = box.top + page->GetArea().height;
    const int oldMode = m_settings->zoomMode;
    const float oldZoom = m_settings->zoom;
    switch (dest.GetType()) {
    case XK::kDestXYZ: {
        float left = std::clamp(dest.GetLeft(), 0.0f, xr);
        // A top on or below the lower page edge goes back to the page's top instead of the edge:
        // with yb at 297, 300 becomes 0 while 100 stays.
        float top = dest.GetTop() >= yb ? 0.0f : std::max(dest.GetTop(), 0.0f);
        matrix.TransformPoint(left, top);
        m_destX = left;
        m_destY = top;
        ApplyZoomValue(dest.GetZoom(), 0.0883f);
        break;
    }
    case XK::kDestFit:
        m_settings->zoomMode = 5;
        m_destY = 0.0f;
        break;
    case XK::kDestFitH: {
        float x = 0.0f;
        float top = std::clamp(dest.GetTop(), 0.0f, yb);
        matrix.TransformPoint(x, top);
        m_settings->zoomMode = 2;
        m_destY = top;
        break;
    }
    case XK::kDestFitV: {
        float left = std::clamp(dest.GetLeft(), 0.0f, xr);
        float y = 0.0f;
        matrix.TransformPoint(left, y);
        m_settings->zoomMode = 1;
        m_destX = left;
        m_destY = 0.0f;
        break;
    }
    case XK::kDestFitR:
        // OFD page y grows downwards, so the top is the smaller value and is passed as lowY.
        GoToFitRect(matrix, std::clamp(dest.GetLeft(), 0.0f, xr), std::clamp(dest.GetTop(), 0.0f, yb),
                    std::clamp(dest.GetRight(), 0.0f, xr), std::clamp(dest.GetBottom(), 0.0f, yb));
        break;
    default:
        return;
    }
    if (m_settings->zoomMode != oldMode || !RenderFuzzyEqual(m_settings->zoom, oldZoom)) {
        m_layoutDirty = true;
    }
    RelayoutInternal(true);
}

// PDF destinations are in user space; the page's matrix takes them to the
// view at its rotation. FitH and FitV set the view axis their coordinate
// lands on.
void CQD_RenderModel::GoToPdfDest(const PdfDest& dest) {
    if (m_pageCount <= 0) {
        return;
    }
    // An index outside the document goes to the nearest page, where GoToOfdDest ignores a page it
    // cannot find.
    const int index = std::clamp(dest.pageIndex, 0, m_pageCount - 1);
    m_currentPage = index;
    CQD_RenderPage* page = Page(index);
    XK::CFX_Matrix matrix;
    XK::CFX_RectF box;
    if (!page || !page->GetPagePointMatrix(matrix, box)) {
        return;
    }
    const float xr = box.right();
    const float yb = box.bottom();
    // Whether user-space y runs along the view's x axis.
    const bool odd = std::fabs(matrix.c) > std::fabs(matrix.d);
    const int oldMode = m_settings->zoomMode;
    const float oldZoom = m_settings->zoom;
    const auto& v = dest.values;
    switch (dest.zoomMode) {
    // Here the values are left, top and zoom; cases 3 and 4 read one coordinate from element 0,
    // and case 5 reads left, bottom, right and top.
    case 1: {
        float left = std::clamp(v[0], 0.0f, xr);
        float top = std::clamp(v[1], 0.0f, yb);
        matrix.TransformPoint(left, top);
        m_destX = left;
        m_destY = top;
        ApplyZoomValue(v[2], 0.0883f);
        break;
    }
    case 2:
        m_settings->zoomMode = 5;
        m_destY = 0.0f;
        break;
    case 3: {
        float x = box.left;
        float top = std::clamp(v[0], 0.0f, yb);
        matrix.TransformPoint(x, top);
        m_settings->zoomMode = 2;
        // At a quarter turn d is 0 and c is not, so the top coordinate moves the point along the
        // view's x axis and belongs in m_destX.
        if (odd) {
            m_destX = x;
        } else {
            m_destY = top;
        }
        break;
    }
    case 4: {
        float left = std::clamp(v[0], 0.0f, xr);
        float y = box.bottom();
        matrix.TransformPoint(left, y);
        m_settings->zoomMode = 1;
        if (odd) {
            m_destY = y;
        } else {
            m_destX = left;
        }
        break;
    }
    case 5:
        // User space has y up: the low edge is the bottom (element 3).
        GoToFitRect(matrix, std::clamp(v[0], 0.0f, xr), std::clamp(v[1], 0.0f, yb), std::clamp(v[2], 0.0f, xr),
                    std::clamp(v[3], 0.0f, yb));
        break;
    default:
        return;
    }
    if (m_settings->zoomMode != oldMode || !RenderFuzzyEqual(m_settings->zoom, oldZoom)) {
        m_layoutDirty = true;
    }
    RelayoutInternal(true);
}

// Relays out even for an unchanged angle, which takes the view back to the stored destination on
// the current page.
void CQD_RenderModel::SetRotation(int degrees) {
    if (degrees != m_settings->rotation) {
        m_layoutDirty = true;
    }
    m_settings->rotation = degrees;
    RelayoutInternal(true);
}

// Stores the settings and marks the layout dirty, nothing more: rows and columns keep their old
// places until AssignRowsAndColumns runs in a relayout. A document of at most one page is put in
// mode 0.
void CQD_RenderModel::SetLayoutMode(int mode) {
    if (m_pageCount <= 1) {
        if (m_settings->layoutMode != 0) {
            m_layoutDirty = true;
        }
        m_settings->layoutMode = 0;
        m_settings->twoPage = 0;
        return;
    }
    // Modes 4 and 5 are stored as 1 and 3 with the cover page alone.
    bool cover = mode == 4 || mode == 5;
    if (mode == 4) {
        mode = 1;
    } else if (mode == 5) {
        mode = 3;
    }
    // A cover setting already on survives a change between the two-column modes, but choosing a
    // one-column mode clears it.
    if (m_settings->coverPageAlone && (mode == 1 || mode == 3)) {
        cover = true;
    }
    if (mode != m_settings->layoutMode || (cover ? 1 : 0) != m_settings->coverPageAlone) {
        m_layoutDirty = true;
    }
    m_settings->layoutMode = mode;
    m_settings->twoPage = (mode == 1 || mode == 3) ? 1 : 0;
    m_settings->coverPageAlone = cover ? 1 : 0;
}

// Keeps the scroll position within the new limits, and asks for a whole new picture instead of a
// moved one.
void CQD_RenderModel::Reset() {
    m_layoutDirty = true;
    RelayoutInternal(false);
    m_engine->GetComposer().Drop(false);
    m_engine->MarkDirty(true);
}

// The rows after the change are laid out again from the page sizes (the same
// positions as a full recomputation for any kind of change).
void CQD_RenderModel::UpdatePages(int kind, int first, int count) {
    // The engine's page list must already be changed when this is called, since the new count and
    // the rows are read from it.
    m_pageCount = m_engine->GetPageCount();
    AssignRowsAndColumns();
    // A current page after the removed range moves up by count and the view
    // stays where it was on it.
    bool follow = false;
    float offsetY = 0.0f;
    if (kind == 1) {
        if (m_currentPage > first + count && m_currentPage - count < m_pageCount) {
            if (CQD_RenderPage* page = Page(m_currentPage - count)) {
                follow = true;
                // Read before the page is placed anew: m_layoutRect still holds its old position,
                // so scroll 2300 over an old top of 2000 gives an offset of 300.
                offsetY = static_cast<float>(m_scrollY) - page->m_layoutRect.top;
            }
        }
        if (m_currentPage >= first && m_currentPage <= first + count) {
            m_currentPage = std::max(0, first - 1);
        } else if (m_currentPage > first + count) {
            m_currentPage -= count;
        }
        // The order matters for an emptied document: the minimum gives -1 and the maximum brings
        // it back to 0.
        m_currentPage = std::min(m_currentPage, m_pageCount - 1);
        m_currentPage = std::max(m_currentPage, 0);
        m_firstVisiblePage = std::clamp(m_firstVisiblePage, 0, std::max(0, m_pageCount - 1));
    }
    m_layoutDirty = true;
    RecomputeContentSize();
    if (follow) {
        // Refreshes m_layoutRect in the new layout, so an offset of 300 on a new top of 1000
        // scrolls to 1300. It has to follow RecomputeContentSize and the new m_currentPage.
        GetPageViewRect(m_currentPage);
        m_scrollY = static_cast<int>(Page(m_currentPage)->m_layoutRect.top + offsetY);
    }
    m_scrollX = ClampX(m_scrollX);
    m_scrollY = VerticalClamp(m_scrollY);
}
