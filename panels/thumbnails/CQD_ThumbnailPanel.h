// The thumbnail panel of OFD and PDF windows ("ThumbnailPanel",
// "缩略图面板"): the page widget holding the thumbnail grid and its two
// scroll bars, and the proxy that makes it. The grid is made on the first
// InitPanel and rebuilt for a new document (UpdatePanel); the document
// view tells it the current page (OnPageChanged) and page insertions and
// removals (OnPagesChanged). GUI thread only; the panel container owns the
// widget, the widget its grid and bars.
#pragma once

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"

class CQD_ThumbnailWidget;
class QScrollBar;

class CQD_ThumbnailPanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_ThumbnailPanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kThumbnailPanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
};

class CQD_ThumbnailPanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_ThumbnailPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent);

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override;
    void UpdatePanel(IQD_Base_Document* document) override;
    void OnPageChanged(int pageIndex, bool redraw) override;
    void OnPagesChanged(int kind, int index, int count) override;

    // Null before the first InitPanel.
    CQD_ThumbnailWidget* Grid() const { return m_grid; }
    QScrollBar* VerticalBar() const { return m_vBar; }
    QScrollBar* HorizontalBar() const { return m_hBar; }

private:
    int CurrentPageOf(IQD_Base_Document* document) const;

    CQD_ThumbnailWidget* m_grid = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    bool m_initialised = false;
};
