/*
 * Makes the thumbnail grid and its scroll bars on first use, then passes document and page events
 * on to the grid. InitPanel has to come first, because the other handlers leave the grid alone
 * while m_grid is null. The panel proxy carries the current document, and it is updated before the
 * grid is filled so that whatever reads the proxy during filling finds the new one.
 */
#include "panels/thumbnails/CQD_ThumbnailPanel.h"

#include <QGridLayout>
#include <QScrollBar>

#include "app/IQD_App.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_PageView.h"
#include "panels/thumbnails/CQD_ThumbnailWidget.h"

IQD_PanelWidget* CQD_ThumbnailPanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_ThumbnailPanelWidget(App(), this, parent);
}

CQD_ThumbnailPanelWidget::CQD_ThumbnailPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : CQD_PanelWidgetBase(app, proxy, parent) {}

// Falls back to page 0 when there is no document or no current view.
int CQD_ThumbnailPanelWidget::CurrentPageOf(IQD_Base_Document* document) const {
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    return view ? view->GetPageIndex() : 0;
}

void CQD_ThumbnailPanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // A second run would add another grid, layout and set of connections; a change of document
    // goes through UpdatePanel instead.
    if (m_initialised) return;
    m_grid = new CQD_ThumbnailWidget(App(), GetProxy(), this);
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_hBar, m_vBar}) {
        bar->hide();
        bar->setSingleStep(40);
    }
    m_grid->SetScrollBars(m_hBar, m_vBar);
    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("vBoxLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 0, 0);
    layout->addWidget(m_vBar, 0, 1);
    layout->addWidget(m_hBar, 1, 0);
    // Connected before InitThumbnails, so that range or value changes made while filling already
    // reach the grid.
    connect(m_hBar, &QScrollBar::valueChanged, m_grid, &CQD_ThumbnailWidget::HScrollBarValueChanged);
    connect(m_hBar, &QScrollBar::rangeChanged, m_grid, &CQD_ThumbnailWidget::HScrollBarRangeChanged);
    connect(m_vBar, &QScrollBar::valueChanged, m_grid, &CQD_ThumbnailWidget::VScrollBarValueChanged);
    connect(m_vBar, &QScrollBar::rangeChanged, m_grid, &CQD_ThumbnailWidget::VScrollBarRangeChanged);
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    if (GetProxy()) GetProxy()->SetDocument(document);
    m_initialised = true;
    m_grid->InitThumbnails(CurrentPageOf(document));
    show();
}

// The grid and m_initialised stay, so a later refill comes through UpdatePanel, not InitPanel.
void CQD_ThumbnailPanelWidget::StopPanel() {
    if (m_grid) m_grid->ReleaseThumbnails();
}

void CQD_ThumbnailPanelWidget::UpdatePanel(IQD_Base_Document* document) {
    if (GetProxy()) GetProxy()->SetDocument(document);
    if (!m_grid) return;
    // The old document's thumbnails are released before filling starts for the new one.
    m_grid->ReleaseThumbnails();
    m_grid->InitThumbnails(CurrentPageOf(document));
    if (isVisible()) repaint();
}

void CQD_ThumbnailPanelWidget::OnPageChanged(int pageIndex, bool redraw) {
    if (!m_grid) return;
    m_grid->ScrollToCurrentPage(pageIndex);
    if (redraw && m_grid->GetEngine()) m_grid->GetEngine()->MarkDirty(false);
    // update() merely schedules a paint, so it comes after scrolling and marking dirty; the other
    // handlers use repaint(), which paints at once.
    m_grid->update();
}

void CQD_ThumbnailPanelWidget::OnPagesChanged(int kind, int index, int count) {
    if (!m_grid) return;
    m_grid->OnPagesChanged(kind, index, count);
    if (isVisible()) repaint();
}
