/*
 * Draws the page grid from one viewport bitmap that the engine renders, then paints selection,
 * page numbers, rubber band and red frame over it. InitThumbnails builds items, render proxy,
 * engine and layout model; until then, and after ReleaseThumbnails, the event handlers find
 * m_engine null and do little or nothing. Wheel, scroll bars and ScrollToCurrentPage change the
 * engine's scroll position, and UpdateScrollBars then copies it back to the bars. Mouse events
 * work on m_selection and m_currentPage, which the page menu's operations and the jumps in the
 * document view take as input. The items ask the engine for their rectangles on each call, so hit
 * tests and painting follow the current layout.
 */
#include "panels/thumbnails/CQD_ThumbnailWidget.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/AppDialogs.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelProxy.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/BitmapImage.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageOperations.h"
#include "docview/PageViewGeometry.h"
#include "docview/pdf/IQD_PDF_Document.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"
#include "panels/PanelDocument.h"
#include "panels/thumbnails/CQD_ThumbailModel.h"
#include "panels/thumbnails/CQD_ThumbnailPanelRenderProxy.h"

namespace {

const QColor kSelectionFill(160, 200, 235);

// PDF documents are asked through GetPageViewAt; one that fails the cast falls back to the general
// GetPageView. A null document gives null, so callers need to test just the result.
IQD_PageView* PageViewOf(IQD_Base_Document* document, int index, bool ofd) {
    if (!document) return nullptr;
    if (ofd) return document->GetPageView(index);
    auto* pdf = dynamic_cast<IQD_PDF_Document*>(document);
    return pdf ? pdf->GetPageViewAt(index) : document->GetPageView(index);
}

}  // namespace

// ---- item ----------------------------------------------------------------------

void* ThumbnailItem::GetPage() {
    // Looked up afresh on each call, because OnPagesChanged can give the item another index;
    // m_page merely records the last answer. The result is a void pointer, so a caller has to cast
    // it back to the type that matches m_ofd, as SetLoaded does.
    IQD_PageView* view = PageViewOf(m_document, m_pageIndex, m_ofd);
    if (m_ofd) {
        auto* ofdView = dynamic_cast<IQD_OFD_PageView*>(view);
        m_page = ofdView ? ofdView->GetSdkPage() : nullptr;
    } else {
        auto* pdfView = dynamic_cast<IQD_PDF_PageView*>(view);
        m_page = pdfView ? pdfView->GetPdfPage() : nullptr;
    }
    return m_page;
}

void ThumbnailItem::SetLoaded(bool on) {
    // m_loaded changes before any early return, since the neighbours' items read it through
    // IsLoaded when their own turn comes.
    const bool was = m_loaded;
    m_loaded = on;
    if (on) {
        m_keptContent = false;
        if (was) return;
        if (m_ofd) {
            auto* page = static_cast<XK::CPage*>(GetPage());
            if (page && !page->IsParsed()) page->LoadContent();
        } else {
            // The PDF page view loads and records the page on request.
            GetPage();
        }
        return;
    }
    // Pages that were not on screen since the last look have nothing to
    // give back: every rebuild reports every page.
    if (!m_ofd || (!was && !m_keptContent)) return;
    // Cleared first and set again below if the content is still needed. If pages 3 and 4 leave the
    // screen together and 3 is reported first, 4 still reads as loaded and 3 is kept; the next off
    // report for 3 finds 4 off as well and can release it.
    m_keptContent = false;
    const int count = m_grid->GetItemCount();
    // The end pages return with the flag already cleared, so further off reports stop at the check
    // above until the page has been shown again.
    if (m_pageIndex == 0 || m_pageIndex == count - 1) return;
    ThumbnailItem* previous = m_grid->GetItem(m_pageIndex - 1);
    ThumbnailItem* next = m_grid->GetItem(m_pageIndex + 1);
    IQD_PageView* view = PageViewOf(m_document, m_pageIndex, true);
    if ((previous && previous->IsLoaded()) || (next && next->IsLoaded()) || (view && view->IsVisible())) {
        m_keptContent = true;
        return;
    }
    // A null view passes through the cast as null, which leaves nothing to release.
    auto* ofdView = dynamic_cast<IQD_OFD_PageView*>(view);
    XK::CPage* page = ofdView ? ofdView->GetSdkPage() : nullptr;
    if (page && page->IsParsed() && page->IsLoadPending()) page->ReleaseContentIfUnused();
}

// Without an engine the rectangle is empty, which HitTest treats as no hit.
RenderRect ThumbnailItem::GetPictureRect() {
    CQD_RenderEngine* engine = m_grid->GetEngine();
    return engine ? engine->GetPageViewRect(m_pageIndex) : RenderRect{};
}

RenderRect ThumbnailItem::GetCellRect() {
    CQD_RenderEngine* engine = m_grid->GetEngine();
    return engine ? engine->GetPageLayoutRect(m_pageIndex) : RenderRect{};
}

// Left and top edges belong to the picture, right and bottom do not: a picture at 10 with width
// 100 takes x from 10 to 109. Two pictures that share an edge therefore cannot both claim a point.
bool ThumbnailItem::HitTest(const QPoint& point) {
    const RenderRect picture = GetPictureRect();
    return picture.width > 0.0f && picture.height > 0.0f && point.x() >= picture.left &&
           point.x() < picture.right() && point.y() >= picture.top && point.y() < picture.bottom();
}

// The matrix is built for the picture's rectangle cut to whole pixels. OFD pages need their box
// and rotation from the render proxy, while for PDF pages the engine supplies the matrix and a
// failure gives a null rectangle.
QRect ThumbnailItem::MapPageRectToDevice(const XK::CFX_RectF& rect) {
    CQD_RenderEngine* engine = m_grid->GetEngine();
    if (!engine) return {};
    const RenderRect picture = GetPictureRect();
    XK::CFX_Matrix matrix;
    if (m_ofd) {
        int rotation = 0;
        XK::CFX_RectF box;
        engine->GetProxy()->GetPageArea(m_pageIndex, rotation, box);
        // Brings the angle to 0 to 3 quarter turns, negative ones included: -90 gives -1, then 3,
        // and 450 gives 5, then 1. The added 4 is needed because % keeps the sign of the left
        // operand.
        const int turns = ((rotation / 90) % 4 + 4) % 4;
        XK::CPage::GetDisplayMatrix(matrix, box, static_cast<int>(picture.left), static_cast<int>(picture.top),
                                    static_cast<int>(picture.width), static_cast<int>(picture.height), turns);
    } else {
        if (!engine->GetPageDisplayMatrix(m_pageIndex, matrix, static_cast<int>(picture.left),
                                          static_cast<int>(picture.top), static_cast<int>(picture.width),
                                          static_cast<int>(picture.height)))
            return {};
    }
    return PageViewGeometry::PageRectToDevice(matrix, rect);
}

// ---- grid ----------------------------------------------------------------------

CQD_ThumbnailWidget::CQD_ThumbnailWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
    : QWidget(parent), m_app(app), m_proxy(proxy) {
    setObjectName(QStringLiteral("thumbnailGrid"));
    setFocusPolicy(Qt::ClickFocus);
    // Move events then arrive just while a button is held, which is all the rubber band needs.
    setMouseTracking(false);
    BuildPageMenu();
}

CQD_ThumbnailWidget::~CQD_ThumbnailWidget() { ReleaseThumbnails(); }

void CQD_ThumbnailWidget::BuildPageMenu() {
    m_pageMenu = new QMenu(this);
    m_pageMenu->setObjectName(QStringLiteral("thumbnailPageMenu"));
    // The number stored as action data is what onTrigger and GetPageAction go by, so the visible
    // text can be translated freely.
    auto add = [](QMenu* menu, const QString& text, int data) {
        QAction* action = menu->addAction(text);
        action->setData(data);
        return action;
    };
    add(m_pageMenu, tr("复制页面"), kThumbnailCopyPages);
    add(m_pageMenu, tr("删除页面"), kThumbnailDeletePages);
    m_insertMenu = m_pageMenu->addMenu(tr("插入页面"));
    add(m_insertMenu, tr("空白页面"), kThumbnailInsertBlankPage);
    add(m_insertMenu, tr("从文件"), kThumbnailInsertFromFile);
    // The submenu's triggers reach the page menu's signal as well.
    connect(m_pageMenu, &QMenu::triggered, this, &CQD_ThumbnailWidget::onTrigger);
}

QAction* CQD_ThumbnailWidget::GetPageAction(int data) const {
    // The submenu's own entry carries no data, which reads as 0 and matches none of the
    // ThumbnailPageAction values.
    for (QMenu* menu : {m_pageMenu, m_insertMenu})
        for (QAction* action : menu->actions())
            if (action->data().toInt() == data) return action;
    return nullptr;
}

void CQD_ThumbnailWidget::SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
    m_hBar = horizontal;
    m_vBar = vertical;
}

// Asked of the panel proxy each time, whereas every item keeps the document pointer it was created
// with.
IQD_Base_Document* CQD_ThumbnailWidget::GetDocument() const { return m_proxy ? m_proxy->GetDocument() : nullptr; }

ThumbnailItem* CQD_ThumbnailWidget::GetItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

// An existing engine makes this a no-op, so showing another document takes a ReleaseThumbnails
// first. Without a document the page count is 0 and the engine is still created, over an empty
// grid.
void CQD_ThumbnailWidget::InitThumbnails(int currentPage) {
    if (m_engine) return;
    IQD_Base_Document* document = GetDocument();
    m_pageCount = document ? document->GetPageCount() : 0;
    m_currentPage = currentPage;
    m_selection.clear();
    const bool ofd = document && document->GetDocType() == kPanelOfdDocument;
    m_items.clear();
    m_items.reserve(static_cast<size_t>(m_pageCount));
    for (int i = 0; i < m_pageCount; ++i) m_items.push_back(std::make_unique<ThumbnailItem>(this, i, document, ofd));
    m_renderProxy = std::make_unique<CQD_ThumbnailPanelRenderProxy>(m_app, this, m_proxy);
    m_engine = std::make_unique<CQD_RenderEngine>(m_renderProxy.get(), 1, static_cast<float>(logicalDpiX()));
    // The engine owns the model, and the model gets a plain pointer back to the engine.
    m_engine->SetModel(std::make_unique<CQD_ThumbailModel>(m_engine.get()));
    m_engine->SetViewportSize(width(), height());
    UpdateScrollBars();
    m_engine->MarkDirty(false);
}

// The engine holds a plain pointer to the render proxy, so it has to go before it. The null engine
// left behind is what lets InitThumbnails run again.
void CQD_ThumbnailWidget::ReleaseThumbnails() {
    m_items.clear();
    m_engine.reset();
    m_renderProxy.reset();
    m_bandActive = false;
    m_mouseDownOnPage = false;
}

// Does nothing without an engine, as InitThumbnails reads the page count anew. A range that fails
// the checks leaves the items alone, but the engine is still told.
void CQD_ThumbnailWidget::OnPagesChanged(int kind, int index, int count) {
    if (!m_engine) return;
    IQD_Base_Document* document = GetDocument();
    m_pageCount = document ? document->GetPageCount() : 0;
    const bool ofd = document && document->GetDocType() == kPanelOfdDocument;
    if (kind == 0 && count > 0 && index >= 0 && index <= static_cast<int>(m_items.size())) {
        // Later items move up before the new ones go in, so each item's index matches its place in
        // the vector. Inserting 2 pages at 3 in a grid of 5 turns items 3 and 4 into 5 and 6, and
        // the new ones take 3 and 4.
        for (size_t i = static_cast<size_t>(index); i < m_items.size(); ++i)
            m_items[i]->SetPageIndex(m_items[i]->GetPageIndex() + count);
        std::vector<std::unique_ptr<ThumbnailItem>> inserted;
        for (int i = 0; i < count; ++i)
            inserted.push_back(std::make_unique<ThumbnailItem>(this, index + i, document, ofd));
        m_items.insert(m_items.begin() + index, std::make_move_iterator(inserted.begin()),
                       std::make_move_iterator(inserted.end()));
    } else if (kind == 1 && count > 0 && index >= 0 && index < static_cast<int>(m_items.size())) {
        // A count that runs past the end is cut here. In that case no items follow the gap, so the
        // loop below subtracts count just when the full range was removed.
        const int end = std::min(static_cast<int>(m_items.size()), index + count);
        m_items.erase(m_items.begin() + index, m_items.begin() + end);
        for (size_t i = static_cast<size_t>(index); i < m_items.size(); ++i)
            m_items[i]->SetPageIndex(m_items[i]->GetPageIndex() - count);
        // Selected pages that went, and the later ones moved up.
        std::vector<int> kept;
        // Removing 2 pages at index 3 gives an end of 5: of a selection of 1, 4 and 6, page 1
        // stays, 4 is dropped and 6 becomes 4.
        for (int page : m_selection) {
            if (page < index) kept.push_back(page);
            else if (page >= end) kept.push_back(page - (end - index));
        }
        m_selection = kept;
    }
    // Comes after the items are renumbered, because the engine's render proxy reaches pages and
    // their loaded state through the grid's items.
    m_engine->UpdatePages(kind, index, count);
    UpdateScrollBars();
    m_engine->MarkDirty(true);
    update();
}

// The document view's page has priority; m_currentPage stands in when there is no current page
// view.
int CQD_ThumbnailWidget::CurrentViewPage() const {
    IQD_Base_Document* document = GetDocument();
    IQD_PageView* view = document ? document->GetCurrentPageView() : nullptr;
    return view ? view->GetPageIndex() : m_currentPage;
}

// Null when the page has no item, no page view or no visible area. Otherwise the visible area, in
// page units, goes through the item's display matrix, so the result is valid for the present
// scroll position only.
QRect CQD_ThumbnailWidget::ComputeCurrentFrame() {
    IQD_Base_Document* document = GetDocument();
    ThumbnailItem* item = GetItem(m_currentPage);
    IQD_PageView* view = item ? PageViewOf(document, m_currentPage, document->GetDocType() == kPanelOfdDocument)
                              : nullptr;
    if (!view) return {};
    XK::CFX_RectF visible;
    view->GetVisibleArea(visible);
    if (visible.width <= 0.0f || visible.height <= 0.0f) return {};
    return item->MapPageRectToDevice(visible);
}

// The index is recorded even without an engine or item. Scrolling then happens in one vertical
// step, where a positive step moves down the grid.
void CQD_ThumbnailWidget::ScrollToCurrentPage(int index) {
    m_currentPage = index;
    ThumbnailItem* item = GetItem(index);
    if (!m_engine || !item) return;
    m_currentFrame = ComputeCurrentFrame();
    // A page view that exists but shows nothing also has a null frame; that case goes on, so that
    // the page's cell is still brought in.
    if (m_currentFrame.isNull() && !PageViewOf(GetDocument(), index, GetDocument()->GetDocType() == kPanelOfdDocument))
        return;
    int step = 0;
    if (!item->IsLoaded()) {
        // Off screen: bring its cell in, 20 pixels from the edge.
        const RenderRect cell = item->GetCellRect();
        // With a grid 600 high, a cell ending at 900 gives a step of 320 and then ends at 580. A
        // cell starting at -150 gives -170 and then starts at 20.
        if (cell.bottom() >= static_cast<float>(height()))
            step = static_cast<int>(cell.bottom() - static_cast<float>(height()) + 20.0f);
        else
            step = static_cast<int>(cell.top - 20.0f);
    } else if (!m_currentFrame.isEmpty()) {
        // The picture is on screen, so what counts is the red frame. A top of -40 scrolls up by
        // 40; a frame 200 high starting at 500 in a grid 600 high has 100 rows inside, so the step
        // is 100 and the frame ends at the lower edge.
        if (m_currentFrame.top() < 0) {
            step = m_currentFrame.top();
        } else {
            const QRect inside = m_currentFrame.intersected(rect());
            if (m_currentFrame.height() > inside.height()) step = m_currentFrame.height() - inside.height();
        }
    }
    if (step != 0) {
        m_engine->ScrollBy(0, step, false);
        // The scroll moved the picture, so the frame taken before it no longer fits.
        m_currentFrame = ComputeCurrentFrame();
    }
    UpdateScrollBars();
}

void CQD_ThumbnailWidget::UpdateScrollBars() {
    if (!m_engine) return;
    // Content size and position come from the engine, so this has to run after whatever changes
    // layout or scroll. The caller needs no update() of its own, as one is requested at the end.
    const auto [contentWidth, contentHeight] = m_engine->GetContentSize();
    const auto [scrollX, scrollY] = m_engine->GetScrollPos();
    // The bars' own signals while their range and value are set are not
    // the user's scrolling.
    m_ignoreBarChange = true;
    if (m_hBar) {
        if (contentWidth < width()) {
            m_hBar->hide();
        } else {
            m_hBar->setPageStep(contentWidth);
            m_hBar->setRange(0, contentWidth - width());
            m_hBar->setValue(scrollX);
            m_hBar->setVisible(contentWidth > width());
        }
    }
    if (m_vBar) {
        if (contentHeight < height()) {
            m_vBar->hide();
        } else {
            // One page step is the average content height per page: 3000 pixels for 12 pages gives
            // 250. The test avoids a division by zero in an empty grid.
            m_vBar->setPageStep(m_pageCount > 0 ? contentHeight / m_pageCount : contentHeight);
            m_vBar->setRange(0, contentHeight - height());
            m_vBar->setValue(scrollY);
            m_vBar->setVisible(contentHeight > height());
        }
    }
    m_ignoreBarChange = false;
    update();
}

void CQD_ThumbnailWidget::HScrollBarRangeChanged(int minimum, int maximum) {
    // Also runs for the setRange in UpdateScrollBars if connected to the bar, where it reaches the
    // same result: equal limits mean that the content fits exactly.
    if (m_hBar) m_hBar->setVisible(minimum != maximum);
}

void CQD_ThumbnailWidget::VScrollBarRangeChanged(int minimum, int maximum) {
    if (m_vBar) m_vBar->setVisible(minimum != maximum);
}

void CQD_ThumbnailWidget::HScrollBarValueChanged(int value) {
    // A value the engine already has needs no redraw.
    if (m_ignoreBarChange || !m_engine || value == m_engine->GetScrollPos().first) return;
    m_engine->SetScrollX(value);
    // repaint() draws at once, before UpdateScrollBars sets the bar to the position the engine
    // reports.
    repaint();
    UpdateScrollBars();
}

void CQD_ThumbnailWidget::VScrollBarValueChanged(int value) {
    if (m_ignoreBarChange || !m_engine || value == m_engine->GetScrollPos().second) return;
    m_engine->SetScrollY(value);
    repaint();
    UpdateScrollBars();
}

void CQD_ThumbnailWidget::SyncViewport() {
    if (!m_engine) return;
    // A new size drops the engine's saved picture: only a real change
    // gives it, so that a scroll redraws only the uncovered strips.
    const RenderRect viewport = m_engine->GetModel()->GetViewportRect();
    if (static_cast<int>(viewport.width) != width() || static_cast<int>(viewport.height) != height())
        m_engine->SetViewportSize(width(), height());
}

void CQD_ThumbnailWidget::paintEvent(QPaintEvent* /*event*/) {
    if (!m_engine || rect().isEmpty()) return;
    SyncViewport();
    // The painter is created after this check, so a paint without a bitmap draws nothing and does
    // not emit Painted.
    XK::CFX_DIBitmap* bitmap = m_engine->GetBitmap();
    if (!bitmap) return;
    QPainter painter(this);
    // The viewport bitmap is opaque.
    painter.drawImage(0, 0, BitmapImageView(bitmap, true));

    for (int page : m_selection) {
        ThumbnailItem* item = GetItem(page);
        if (!item || !item->IsLoaded()) continue;
        const RenderRect r = item->GetPictureRect();
        const float x = r.left, y = r.top, w = r.width, h = r.height;
        // Four strips form a border without covering the picture. For a picture of 100 by 140 at
        // (50, 40), the side strips run from y 34 to 208, and the lower one from 180 to 208. That
        // lower strip lies behind the page number, whose baseline is 20 below the picture, so the
        // numbers must be drawn afterwards.
        painter.fillRect(QRectF(x - 10, y - 6, 10, h + 34), kSelectionFill);
        painter.fillRect(QRectF(x, y - 6, w, 6), kSelectionFill);
        painter.fillRect(QRectF(x + w, y - 6, 10, h + 34), kSelectionFill);
        painter.fillRect(QRectF(x, y + h, w, 28), kSelectionFill);
    }

    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    for (const auto& item : m_items) {
        const RenderRect r = item->GetPictureRect();
        // Numbers of pages far off screen are not drawn.
        if (r.bottom() + 30.0f < 0.0f || r.top > static_cast<float>(height())) continue;
        const QString number = QStringLiteral("%1").arg(item->GetPageIndex() + 1);
        // Centres the number under the picture: left 50, width 100 and a text 14 wide give 93.
        const int left = static_cast<int>(r.left + (r.width - static_cast<float>(metrics.horizontalAdvance(number))) / 2);
        const int baseline = static_cast<int>(r.bottom() + 20.0f);
        painter.drawText(left, baseline, number);
    }

    const QRect band = BandRect();
    // A band from a point to itself is 1 by 1, since QRect includes both corners, so a plain click
    // on empty ground shows no band.
    if (m_bandActive && band.width() > 1 && band.height() > 1) {
        painter.setPen(QPen(QColor(0, 0, 255), 2, Qt::SolidLine));
        painter.setBrush(QColor(125, 125, 255, 128));
        painter.drawRect(band);
    }

    if (m_currentPage >= 0) {
        // Computed again on each paint, because both the document view and the grid may have
        // scrolled since the last one.
        m_currentFrame = ComputeCurrentFrame();
        if (!m_currentFrame.isEmpty()) {
            // The band's half-transparent brush may still be set and would fill the frame.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawRect(m_currentFrame);
        }
    }
    emit Painted();
}

// Normalized, so that dragging up or to the left works too.
QRect CQD_ThumbnailWidget::BandRect() const { return QRect(m_bandStart, m_bandEnd).normalized(); }

bool CQD_ThumbnailWidget::IsSelected(int page) const {
    return std::find(m_selection.begin(), m_selection.end(), page) != m_selection.end();
}

void CQD_ThumbnailWidget::Select(int page) {
    // Keeps the selection free of duplicates. Pages stand in the order they were selected, not in
    // page order, and onTrigger passes them on that way.
    if (!IsSelected(page)) m_selection.push_back(page);
}

void CQD_ThumbnailWidget::Unselect(int page) {
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), page), m_selection.end());
}

int CQD_ThumbnailWidget::PageAt(const QPoint& point) {
    for (const auto& item : m_items)
        if (item->HitTest(point)) return item->GetPageIndex();
    return -1;
}

void CQD_ThumbnailWidget::mousePressEvent(QMouseEvent* event) {
    activateWindow();
    setFocus(Qt::MouseFocusReason);
    // A right press changes nothing here; selection and menu are handled on release.
    if (event->button() != Qt::LeftButton || !m_engine) return;
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (page < 0) {
        // A press beside the pictures drops the selection whatever modifiers are held, and
        // m_currentPage stays as it was.
        m_selection.clear();
        m_bandActive = true;
        m_bandStart = m_bandEnd = point;
        update();
        return;
    }
    // The mask removes other flags, such as the keypad's, so that the comparisons below can be
    // exact. Ctrl and Shift together equal neither case and act as a plain click.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                                  Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier) {
        if (IsSelected(page)) Unselect(page);
        else m_selection.push_back(page);
    } else if (modifiers == Qt::ShiftModifier) {
        if (m_selection.empty()) {
            m_selection.push_back(page);
        } else {
            const auto [lo, hi] = std::minmax_element(m_selection.begin(), m_selection.end());
            // Copied out because Select may grow the vector, which would invalidate both
            // iterators. The range runs from the far end of the selection: with 2 and 5 selected,
            // page 8 gives 2 to 8, page 0 gives 0 to 5, and page 3 just adds itself.
            const int low = *lo;
            const int high = *hi;
            if (page > high) {
                for (int p = low; p <= page; ++p) Select(p);
            } else if (page < low) {
                for (int p = page; p <= high; ++p) Select(p);
            } else {
                Select(page);
            }
        }
    } else if (!IsSelected(page)) {
        // A plain click on a page already selected leaves a selection of several pages intact.
        m_selection = {page};
    }
    // The release jumps to this page, even if the pointer is over another picture by then.
    m_currentPage = page;
    m_pressedPage = page;
    m_pressPoint = point;
    m_mouseDownOnPage = true;
    update();
}

void CQD_ThumbnailWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bandActive) return;
    m_bandEnd = event->position().toPoint();
    update();
}

void CQD_ThumbnailWidget::GoToCurrentPage() {
    IQD_MainFrame* main = m_app ? m_app->GetMainFrame() : nullptr;
    if (IQD_ChildFrame* frame = main ? main->GetActiveChildFrame() : nullptr) frame->GoToDestination(m_currentPage);
}

void CQD_ThumbnailWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (m_bandActive) {
        m_bandEnd = point;
        const QRect band = BandRect();
        const QRectF bandF(band);
        // Every item is either selected or unselected, so the result is exactly the pages whose
        // pictures the band touches, including ones scrolled out of view if the band reaches them.
        for (const auto& item : m_items) {
            const RenderRect r = item->GetPictureRect();
            if (QRectF(r.left, r.top, r.width, r.height).intersects(bandF)) Select(item->GetPageIndex());
            else Unselect(item->GetPageIndex());
        }
        m_bandActive = false;
        update();
        return;
    }
    m_mouseDownOnPage = false;
    IQD_Base_Document* document = GetDocument();
    if (!document || !m_engine) return;
    const int page = PageAt(point);
    if (page < 0) return;
    if (event->button() == Qt::LeftButton) {
        GoToCurrentPage();
        update();
    } else if (event->button() == Qt::RightButton && document->GetDocType() == kPanelOfdDocument) {
        // A right click inside the selection keeps it, so the menu acts on all its pages;
        // elsewhere the page under the pointer replaces it. The repaint shows that before the menu
        // opens.
        if (!IsSelected(page)) {
            m_selection = {page};
            repaint();
        }
        UpdatePageMenuStates();
        m_pageMenu->popup(mapToGlobal(point));
    }
}

void CQD_ThumbnailWidget::UpdatePageMenuStates() {
    IQD_Base_Document* document = GetDocument();
    const bool blocked = m_app && m_app->IsAnnotEditBlocked();
    const bool canEdit = !blocked && document && document->HasPermission(kPanelEditPermission);
    // All entries get the common state first, then the delete entry is narrowed: a document must
    // keep at least one page. canEdit is false for a null document, so the page count is not asked
    // of one.
    for (QMenu* menu : {m_pageMenu, m_insertMenu})
        for (QAction* action : menu->actions()) action->setEnabled(canEdit);
    m_insertMenu->menuAction()->setEnabled(canEdit);
    if (QAction* remove = GetPageAction(kThumbnailDeletePages))
        remove->setEnabled(canEdit && document->GetPageCount() > 1);
}

void CQD_ThumbnailWidget::onTrigger(QAction* action) {
    IQD_Base_Document* document = GetDocument();
    if (!action || !document) return;
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    IQD_PageOperations* operations = provider ? provider->GetPageOperations() : nullptr;
    switch (action->data().toInt()) {
        case kThumbnailCopyPages:
            if (operations) operations->CopyPages(document, m_selection);
            break;
        case kThumbnailDeletePages:
            if (static_cast<int>(m_selection.size()) >= document->GetPageCount()) {
                ShowMessageBox(m_app ? m_app->GetMainWindow() : nullptr, tr("不能删除全部页"), kIconInformation);
                break;
            }
            if (operations) {
                // A copy, because OnPagesChanged rewrites m_selection and may run while the pages
                // are being deleted.
                const std::vector<int> pages = m_selection;
                operations->DeletePages(document, pages);
                m_selection.clear();
                update();
            }
            break;
        case kThumbnailInsertBlankPage:
            // Insertions go by the current page, while copy and delete go by the selection.
            if (operations) operations->InsertBlankPage(document, m_currentPage);
            break;
        case kThumbnailInsertFromFile:
            if (operations) operations->InsertPagesFromFile(document, m_currentPage);
            break;
        default:
            return;
    }
    const int count = document->GetPageCount();
    // Deleting can leave the current page past the end: page 9 with 8 pages left becomes 7. An
    // unknown action has returned before this and does not move the view.
    if (m_currentPage >= count) m_currentPage = count - 1;
    GoToCurrentPage();
}

void CQD_ThumbnailWidget::wheelEvent(QWheelEvent* event) {
    if (!m_engine) return;
    // The wheel delta serves directly as pixels: one usual notch away from the user is 120 and
    // scrolls 120 up.
    m_engine->ScrollBy(0, -event->angleDelta().y(), false);
    repaint();
    UpdateScrollBars();
    event->accept();
}

void CQD_ThumbnailWidget::keyPressEvent(QKeyEvent* event) {
    // Accepted keys go no further, so Delete does not reach the parent widget, nor does any key
    // between a left press on a page and the release.
    if (event->key() == Qt::Key_Delete || m_mouseDownOnPage) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CQD_ThumbnailWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_engine) return;
    // The size must reach the engine first, as ScrollToCurrentPage measures cells against the new
    // height. The next paint then finds the viewport already matching.
    m_engine->SetViewportSize(width(), height());
    UpdateScrollBars();
    ScrollToCurrentPage(CurrentViewPage());
    update();
}
