// The page layout of document views: places the pages in rows (four layouts,
// an optional lone cover page), computes zooms, margins, content size and
// page rectangles at the current zoom and rotation, scrolls and pages, keeps
// the view steady around an anchor when the zoom changes, and turns page
// points and OFD and PDF destinations into a zoom and a scroll position.
// All positions are device pixels; page sizes are read from the engine's
// render pages at zoom 1.0.
#pragma once
#include <vector>

#include "docview/IQD_RenderModel.h"
#include "ofd/pdfext/CFX_Matrix.h"

class CQD_RenderEngine;
class CQD_RenderPage;

class CQD_RenderModel : public IQD_RenderModel {
public:
    // thumbnail: the model stands for the thumbnail layout until that has a
    // model of its own (it only answers IsThumbnailLayout true).
    CQD_RenderModel(CQD_RenderEngine* engine, RenderViewSettings* settings, int pageCount,
                    bool thumbnail = false);

    bool IsThumbnailLayout() override { return m_thumbnail; }
    void SetViewportSize(int width, int height) override;
    RenderRect GetViewportRect() override { return m_viewport; }
    std::pair<int, int> GetContentSize() override;
    std::pair<int, int> GetScrollPos() override { return {m_scrollX, m_scrollY}; }
    RenderRect GetPageViewRect(int pageIndex) override;
    RenderRect GetPageLayoutRect(int pageIndex) override;
    void SetZoom(int zoomMode, float factor) override;
    float GetFitZoom(int zoomMode) override;
    void SetLayoutMode(int mode) override;
    void GoToPdfDest(const PdfDest& dest) override;
    void GoToOfdDest(const XK::CDest& dest) override;
    void ScrollToPagePoint(int pageIndex, float zoom, float x, float y, bool convert) override;
    void SetRotation(int degrees) override;
    void SetScrollX(int x) override;
    void SetScrollY(int y, bool bounded) override;
    void ScrollBy(int dx, int dy, bool bounded) override;
    void Relayout(int unused) override;
    void Reset() override;
    int GetPagesPerRow() override { return Columns(); }
    void UpdatePages(int kind, int first, int count) override;

    int GetCurrentPage() override { return m_currentPage; }
    void SetCurrentPage(int pageIndex) override { m_currentPage = pageIndex; }
    void SetFirstVisiblePage(int pageIndex) override { m_firstVisiblePage = pageIndex; }
    int GetFirstVisiblePage() const { return m_firstVisiblePage; }
    int GetRowCount() override { return m_rowCount; }
    int GetRowTop(int row) override;
    void SetScrollPos(int x, int y) override;
    // Recomputes rows and the content size after page sizes changed.
    void RelayoutSizes();
    std::pair<float, float> GetDestPoint() const { return {m_destX, m_destY}; }

private:
    int Columns() const;  // pages per row
    bool TwoColumns() const { return Columns() == 2; }
    bool Cover() const;
    bool Paging() const;  // layouts 0 and 1
    CQD_RenderPage* Page(int index);
    void AssignRowsAndColumns();
    int ColumnWidth(int column) const { return column == 1 ? m_colWidth1 : column == 2 ? m_colWidth2 : 0; }
    int ColumnsWidth(int columns) const;  // Columns(m) of the layout rules
    int RowHeight(int row);
    float MarginX() const;
    float MarginY(int row);  // layouts 0 and 1
    float DocMarginY();      // layouts 2 and 3
    int Cum(int rows) const;
    int Bottom(int rows) const;
    void RecomputeContentSize(bool force = false);
    float ZoomForMode(int mode, float factor);
    void KeepAnchor(float oldZoom, float newZoom, const std::vector<int>& oldBottoms);
    void RelayoutInternal(bool keepPosition);
    int VerticalClamp(int y);
    int ClampX(int x) const;
    int RowOfPage(int pageIndex);
    int FirstPageOfRow(int row);
    float RowTopAt(int row, float zoom);  // layouts 2 and 3
    // The page point in page units to pixels at zoom 1.0 inside the page.
    bool PagePointToPixels(int pageIndex, float x, float y, float& px, float& py, bool pdfTopForZeroY);
    void ApplyZoomValue(float zoom, float minimum);
    void GoToFitRect(const XK::CFX_Matrix& matrix, float left, float lowY, float right, float highY);

    int m_currentPage = 0;
    int m_firstVisiblePage = 0;
    CQD_RenderEngine* m_engine;
    RenderRect m_viewport;
    int m_contentW = 0;
    int m_contentH = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    RenderViewSettings* m_settings;
    float m_destX = 0.0f;
    float m_destY = 0.0f;
    float m_fitW = 0.0f;
    float m_fitH = 0.0f;
    int m_pageCount;
    void* m_renderDocument = nullptr;
    bool m_layoutDirty = true;
    bool m_thumbnail;
    std::vector<int> m_rowBottoms{0};
    std::vector<int> m_cumHeights{0};
    // Cached by AssignRowsAndColumns.
    int m_rowCount = 0;
    int m_colWidth1 = 0;
    int m_colWidth2 = 0;
    int m_maxRowHeight = 0;
    std::vector<int> m_rowHeights;  // index r - 1
};
