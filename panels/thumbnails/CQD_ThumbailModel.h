// The layout model of the thumbnail panel's render engine (kind 1): every
// page in a grid of fixed cells, left to right and top to bottom, with a
// picture of the page's proportions as large as its cell allows, centred in
// it. Columns follow the viewport's width; a viewport too narrow for one
// column keeps the last layout. Only vertical steps scroll.
//
// Installed into the engine by the panel (CQD_RenderEngine::SetModel); the
// engine owns it and is not owned. It writes each render page's row,
// column, layout rectangle and visibility. Called under the engine's
// public calls, on the GUI thread.
#pragma once

#include "docview/IQD_RenderModel.h"

class CQD_RenderEngine;

class CQD_ThumbailModel : public IQD_RenderModel {
public:
    // Grid constants, pixels.
    static constexpr float kCellWidth = 118.95f;
    static constexpr float kCellHeight = 198.3f;
    static constexpr float kPitchX = 143.95f;
    static constexpr float kPitchY = 213.3f;
    static constexpr float kMarginX = 25.0f;
    static constexpr float kMarginY = 15.0f;

    explicit CQD_ThumbailModel(CQD_RenderEngine* engine);

    bool IsThumbnailLayout() override { return true; }
    // The viewport, a relayout, then the engine drops its saved picture
    // and its scroll deltas.
    void SetViewportSize(int width, int height) override;
    RenderRect GetViewportRect() override { return m_viewport; }
    std::pair<int, int> GetContentSize() override { return {m_contentWidth, m_contentHeight}; }
    std::pair<int, int> GetScrollPos() override { return {m_scrollX, m_scrollY}; }
    // The page's picture / cell in view pixels; each call sets the page's
    // visible flag and share from the rectangle it gives.
    RenderRect GetPageViewRect(int pageIndex) override;
    RenderRect GetPageLayoutRect(int pageIndex) override;
    // Clamped into the scroll range; the change goes to the engine as its
    // scroll delta.
    void SetScrollX(int x) override;
    void SetScrollY(int y, bool bounded) override;
    // Vertical steps only; none past either end or without a range.
    void ScrollBy(int dx, int dy, bool bounded) override;
    int GetPagesPerRow() override { return m_columns; }
    // The engine's page count again, and a relayout.
    void UpdatePages(int kind, int first, int count) override;
    int GetRowCount() override { return m_rows; }
    void SetScrollPos(int x, int y) override;

    // The column count for a viewport width (0: none fits).
    static int ColumnsFor(float width);

private:
    void Relayout();
    RenderRect Cell(int pageIndex);
    // The rectangle as seen through the viewport, recorded on the page.
    RenderRect Show(int pageIndex, RenderRect rect);
    int ClampX(int x) const;
    int ClampY(int y) const;

    CQD_RenderEngine* m_engine;
    RenderRect m_viewport;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_pageCount = 0;
    int m_columns = 0;
    int m_rows = 0;
};
