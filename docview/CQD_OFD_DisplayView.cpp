/*
 * Shows an OFD document in a widget and hands on its input. Initialize() makes the render proxy
 * and then the engine that draws the pages; page views are made on first use and kept until the
 * view goes. Input runs down a chain: the tool if it holds the capture, the annotation manager,
 * the page object manager, then the tool again. The first taker ends it, except that some releases
 * reach the annotation manager even when taken. Provider, tool and managers are looked up at each
 * use and may be null.
 */
#include "docview/CQD_OFD_DisplayView.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/IQD_App.h"
#include "app/IQD_PageObjectOperate.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/IQD_ContextMenu.h"
#include "app/helpers/DocumentPermissions.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_RenderPage.h"
#include "docview/CQD_OFD_RenderProxy.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_PageObjectHandlerMgr.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_InputMethodClient.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "docview/PageViewGeometry.h"

CQD_OFD_DisplayView::CQD_OFD_DisplayView(IQD_App* app, CQD_OFD_Document* document, QWidget* parent)
    : CQD_DisplayViewBase(app, parent), m_document(document) {
    // The page area scan is polled every 100 ms; the timer is started in Initialize(), and only if
    // the scan is still running by then.
    m_scanTimer.setInterval(100);
    connect(&m_scanTimer, &QTimer::timeout, this, &CQD_OFD_DisplayView::CheckScan);
}

CQD_OFD_DisplayView::~CQD_OFD_DisplayView() {
    m_scanTimer.stop();
    // The tool belongs to the provider and outlives this view. It may hold a pointer to one of the
    // page views, as the cover-up tool does during a drag, so it must let go before they are
    // destroyed below.
    if (IQD_ToolHandler* tool = CurrentTool()) tool->ForgetDocument(m_document);
    // The engine asks the proxy while it goes; the proxy goes after it,
    // then the page views.
    ReleaseEngine();
    m_proxy.reset();
    m_pageViews.clear();
}

IQD_OFD_Provider* CQD_OFD_DisplayView::Provider() const {
    IQD_ProviderMgr* providers = GetApp() ? GetApp()->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

IQD_ToolHandler* CQD_OFD_DisplayView::CurrentTool() {
    IQD_OFD_Provider* provider = Provider();
    return provider ? provider->GetCurrentToolHandler() : nullptr;
}

IQD_Base_Document* CQD_OFD_DisplayView::GetBaseDocument() { return m_document; }

IQD_OFD_Document* CQD_OFD_DisplayView::GetOFDDocument() { return m_document; }

void CQD_OFD_DisplayView::Initialize() {
    if (!m_document) return;
    LoadReadingSettings(m_document->GetPageCount(), m_document->GetSourceFileName());
    // A second call keeps the proxy there is. The engine gets a bare pointer to it while m_proxy
    // stays the owner.
    if (!m_proxy) m_proxy = std::make_unique<CQD_OFD_RenderProxy>(GetApp(), this, m_document->GetSdkDocument());
    MakeEngine(m_proxy.get());
    m_scanRecords = m_document->GetPageAreaRecordCount();
    // A running scan is followed by CheckScan(); for one that has already ended with records a
    // single refresh is enough and the timer stays off.
    if (!m_document->IsPageAreaScanDone()) {
        m_scanTimer.start();
    } else if (m_scanRecords > 0) {
        GetEngine()->RefreshPageSizes();
    }
}

// Lays out again as the scan's records arrive, keeping the top page where
// it is; once more when the scan has ended, then the timer stops.
void CQD_OFD_DisplayView::CheckScan() {
    if (!m_document || !GetEngine()) {
        m_scanTimer.stop();
        return;
    }
    // Asked before the refresh below. Asked after it, records that arrive in between could let the
    // timer stop without ever being laid out.
    const bool done = m_document->IsPageAreaScanDone();
    const int records = m_document->GetPageAreaRecordCount();
    // With 40 records laid out, a tick that finds 40 and a running scan does nothing, and one that
    // finds 55 lays out again. The tick that finds the scan done lays out even if the count is
    // still 55.
    if (records > m_scanRecords || done) {
        m_scanRecords = records;
        GetEngine()->RefreshPageSizes();
        UpdateScrollBars();
        update();
    }
    if (done) m_scanTimer.stop();
}

void CQD_OFD_DisplayView::OnPageVisibilityChanged(int pageIndex, bool visible) {
    // Pages never shown have no view yet and need none to stay hidden.
    CQD_PageView* view = visible ? GetPageView(pageIndex) : FindPageView(pageIndex);
    if (view) view->OnVisibilityChanged(visible);
    if (!visible) return;
    // A page reported visible becomes the current one, so when several are reported in a row the
    // last of them stays current.
    if (GetCurrentPage() != pageIndex) {
        SetCurrentPage(pageIndex);
        if (IQD_StatusBarMgr* bar = StatusBarMgr()) {
            if (bar->GetCurrentPageIndex() != pageIndex) bar->SetCurrentPageIndex(pageIndex);
        }
        NotifyThumbnailPage();
    }
    // The engine reports while it builds the picture: the open actions
    // (which may scroll or ask) run once that is done.
    if (!m_pageActionsQueued) {
        // However many pages are reported before the event loop runs again, one call is queued,
        // and it acts on the page that is current by then. With this view as its context, the call
        // is dropped if the view is destroyed first.
        m_pageActionsQueued = true;
        QTimer::singleShot(0, this, &CQD_OFD_DisplayView::RunCurrentPageActions);
    }
}

void CQD_OFD_DisplayView::RunCurrentPageActions() {
    // Cleared before the actions run, so that a page change they cause themselves can queue the
    // next run.
    m_pageActionsQueued = false;
    if (CQD_PageView* view = GetCurrentPageView()) view->RunPageActions();
}

CQD_PageView* CQD_OFD_DisplayView::FindPageView(int pageIndex) const {
    const auto it = m_pageViews.find(pageIndex);
    return it == m_pageViews.end() ? nullptr : it->second.get();
}

// Makes the page view on first request, where FindPageView() only looks. The range test comes
// before the map's operator[], so a bad index gives null and leaves no empty entry behind.
CQD_PageView* CQD_OFD_DisplayView::GetPageView(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= GetPageCount()) return nullptr;
    std::unique_ptr<CQD_PageView>& slot = m_pageViews[pageIndex];
    if (!slot) slot = std::make_unique<CQD_PageView>(this, pageIndex);
    return slot.get();
}

CQD_PageView* CQD_OFD_DisplayView::GetCurrentPageView() { return GetPageView(GetCurrentPage()); }

IQD_RenderEngine* CQD_OFD_DisplayView::GetRenderEngine() { return GetEngine(); }

void CQD_OFD_DisplayView::ScrollToPagePoint(int pageIndex, float x, float y) {
    CQD_DisplayViewBase::ScrollToPagePoint(pageIndex, x, y);
    RepaintNow();
}

void CQD_OFD_DisplayView::DragScroll(const QPoint& newPoint, const QPoint& lastPoint) {
    ScrollByDrag(newPoint, lastPoint, false);
}

void CQD_OFD_DisplayView::GoToOfdDest(const XK::CDest& dest) {
    if (!GetEngine()) return;
    // The engine works out the page from the destination, so the current page is read back from it
    // afterwards instead of being taken from dest.
    GetEngine()->GoToOfdDest(dest);
    SetCurrentPage(GetEngine()->GetCurrentPage());
    UpdateScrollBars();
    UpdateStatusBar(false);
    RepaintNow();
}

// Marks the engine before asking for a paint. A bare update() paints the engine's picture again as
// it stands, which is enough for things laid over it, such as the text selections in
// ClearTextSelections().
void CQD_OFD_DisplayView::UpdateView(bool refresh) {
    if (!GetEngine()) return;
    GetEngine()->MarkDirty(refresh);
    update();
}

void CQD_OFD_DisplayView::UpdateViewRect(const QRect& rect) {
    const QRect shown = rect.intersected(this->rect());
    if (!GetEngine() || shown.isEmpty()) return;
    // The far edges are passed as one past the last pixel, while QRect::right() is the last pixel
    // itself: a rectangle at left 10 with width 20 has right() 29, and 30 is passed.
    GetEngine()->MarkDirtyRect(shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1);
    update(shown);
}

void CQD_OFD_DisplayView::ClearTextSelections() {
    for (auto& [index, view] : m_pageViews) view->ClearTextSelection();
    update();
}

void CQD_OFD_DisplayView::OnPageReloaded(int /*pageIndex*/) {
    if (!m_document) return;
    // Set before the broadcast, so a handler that asks the document finds it changed already.
    m_document->SetContentChanged(true);
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastPageContentChanged(m_document);
    UpdateView(true);
}

// Has the same effect as UpdateView(false).
void CQD_OFD_DisplayView::RepaintAfterDelete() {
    if (!GetEngine()) return;
    GetEngine()->MarkDirty(false);
    update();
}

void CQD_OFD_DisplayView::OnPagesChanged(int kind, int pageIndex, int count) {
    // The cache is emptied before the engine updates, so that the engine cannot be served a page
    // from before the change while it does so.
    if (m_proxy) m_proxy->ClearPageCache();
    if (GetEngine()) GetEngine()->UpdatePages(kind, pageIndex, count);
    // After an insertion or a removal index 5, say, may name another page, so the views drop what
    // they hold. The view objects themselves stay, which keeps m_pressedPageView valid.
    for (auto& [index, view] : m_pageViews) view->ReleaseAll();
    IQD_UIMgr* ui = GetApp() ? GetApp()->GetUIMgr() : nullptr;
    if (IQD_PanelMgr* panels = ui ? ui->GetPanelMgr() : nullptr) {
        if (GetChildFrame()) panels->NotifyPagesChanged(GetChildFrame(), kind, pageIndex, count);
    }
    UpdateScrollBars();
    UpdateStatusBar(true);
}

void CQD_OFD_DisplayView::OnViewResized() {
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastViewResized(m_document);
}

void CQD_OFD_DisplayView::OnZoomChanged() {
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastZoomChanged(m_document);
}

void CQD_OFD_DisplayView::OnLayoutChanged() {
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastLayoutChanged(m_document);
}

// The order of drawing is the stacking order: the bitmap, ink, the tool's own drawing, annotations
// and page objects, text selections, and the problem bands on top. When there is no bitmap to
// paint, nothing is laid over it and Painted is not emitted.
void CQD_OFD_DisplayView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!PaintBitmap(painter)) return;
    // Collected once because each layer has to cover all the visible pages before the next one
    // begins.
    std::vector<CQD_PageView*> visible;
    for (auto& [index, view] : m_pageViews) {
        if (view->IsVisible()) visible.push_back(view.get());
    }
    for (CQD_PageView* view : visible) view->DrawInk(&painter);
    if (IQD_ToolHandler* tool = CurrentTool()) {
        // The tool draws on the page last pressed, which need not be the current one;
        // m_pressedPageView is kept after the button is released.
        CQD_PageView* view = m_pressedPageView ? m_pressedPageView : GetCurrentPageView();
        tool->Draw(view, &painter, this);
    }
    for (CQD_PageView* view : visible) {
        view->DrawAnnots(&painter, this);
        view->DrawPageObjects(&painter, this);
    }
    for (CQD_PageView* view : visible) view->DrawTextSelection(&painter);
    DrawPageProblems(painter, visible);
    emit Painted();
}

// Draws a band with the reason at the top of each visible page whose render page reports a
// problem, and keeps the status bar's text in step with the first such page.
void CQD_OFD_DisplayView::DrawPageProblems(QPainter& painter, const std::vector<CQD_PageView*>& visible) {
    CQD_RenderEngine* engine = GetEngine();
    int first = -1;
    for (CQD_PageView* view : visible) {
        auto* page = engine ? dynamic_cast<CQD_OFD_RenderPage*>(engine->GetRenderPage(view->GetPageIndex())) : nullptr;
        if (!page || page->GetProblem().empty()) continue;
        const int index = view->GetPageIndex();
        // Found by comparing indexes, so the order of the list does not matter. It is set before
        // the size test below, so a page too small for a band still counts for the status text.
        if (first < 0 || index < first) first = index;
        const XK::CFX_RectF box = view->GetPageRect();
        const QRect area(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.width),
                         static_cast<int>(box.height));
        if (area.width() < 8 || area.height() < 8) continue;
        const QString text =
            QStringLiteral("page %1: %2").arg(index + 1).arg(QString::fromStdString(page->GetProblem()));
        painter.save();
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        const QRect inner = area.adjusted(8, 6, -8, 0);
        QRect needed = painter.boundingRect(inner, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        // The text is held to the page height less a margin of 6 pixels above and 6 below. On a
        // page 100 pixels high a text that needs 140 is cut to 88, and the band of 88 + 12 then
        // just covers the page.
        needed.setHeight(std::min(needed.height(), area.height() - 12));
        const QRect band(area.left(), area.top(), area.width(), needed.height() + 12);
        painter.fillRect(band, QColor(255, 232, 228, 240));
        painter.setPen(QColor(170, 0, 0));
        painter.drawLine(band.bottomLeft(), band.bottomRight());
        painter.drawText(inner.adjusted(0, 0, 0, needed.height() - inner.height()),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        painter.restore();
    }
    // Pages are counted from 0 in the code and from 1 in the text, so index 4 reads as page 5.
    const QString status = first < 0 ? QString() : QStringLiteral("page %1 could not be drawn whole").arg(first + 1);
    // This runs at every paint, so the bar is told only when the text differs from the last one.
    // An empty text, once no page with a problem is visible, clears the earlier message.
    if (status == m_shownProblem) return;
    m_shownProblem = status;
    IQD_ChildFrame* frame = GetChildFrame();
    if (auto* bar = frame ? dynamic_cast<IQD_StatusBarMgr*>(frame->GetStatusBarWidget()) : nullptr)
        bar->SetPageProblem(status);
}

IQD_AnnotHandlerMgr* CQD_OFD_DisplayView::AnnotMgr() {
    IQD_OFD_Provider* provider = Provider();
    return provider ? provider->GetAnnotModule() : nullptr;
}

IQD_PageObjectHandlerMgr* CQD_OFD_DisplayView::ObjectMgr() {
    IQD_OFD_Provider* provider = Provider();
    return provider ? provider->GetPageObjectModule() : nullptr;
}

namespace {

// Whether the annotation object is still one of the page view's (an
// annotation deleted since it was pressed is not).
IQD_Annot* StillThere(CQD_PageView* view, IQD_Annot* annot) {
    if (!view || !annot) return nullptr;
    const std::vector<IQD_Annot*>& objects = view->GetAnnotObjects();
    // The annotation may have been deleted, so its pointer is only compared with those in the list
    // and never dereferenced.
    return std::find(objects.begin(), objects.end(), annot) != objects.end() ? annot : nullptr;
}

}  // namespace

void CQD_OFD_DisplayView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    m_lastMouse = point;
    const int page = PageAt(point);
    if (page >= 0) {
        CQD_PageView* view = GetPageView(page);
        // Kept beyond the release: painting, moves off the pages, the wheel and a release outside
        // the pages fall back on it.
        m_pressedPageView = view;
        const bool left = event->button() == Qt::LeftButton;
        const bool right = event->button() == Qt::RightButton;
        IQD_ToolHandler* tool = CurrentTool();
        IQD_AnnotHandlerMgr* annots = AnnotMgr();
        IQD_PageObjectHandlerMgr* objects = ObjectMgr();
        // Set again below only if the annotation manager is offered this press, which tells
        // mouseReleaseEvent() whether to send it the release.
        m_pressToManager = false;
        if (left && IsFullScreenView()) setCursor(m_fullScreenHand);
        if (left) m_leftButton = true;
        if (left || right) {
            bool taken = tool && tool->HasCapture() &&
                         (left ? tool->OnLButtonDown(view, point) : tool->OnRButtonDown(view, point));
            if (!taken) {
                m_pressAnnot = view->HitTestAnnot(point);
                // This copy survives the release, which clears m_pressAnnot, so that the wheel can
                // still go to the annotation pressed last.
                m_lastPressAnnot = m_pressAnnot;
                if (annots) {
                    m_pressToManager = true;
                    taken = left ? annots->OnLButtonDown(view, m_pressAnnot, point)
                                 : annots->OnRButtonDown(view, m_pressAnnot, point);
                }
            }
            if (!taken && objects) {
                IQD_PageObject* object = view->GetPageObjectAtPoint(point);
                taken = left ? objects->OnLButtonDown(view, object, point) : objects->OnRButtonDown(view, object, point);
            }
            if (!taken) {
                if (left && m_document) {
                    // The count is read before the selection is cleared, as it would be zero
                    // afterwards. This is reached only by a left press that nobody took, which so
                    // acts as a press on empty ground.
                    const bool selected = m_document->GetSelectedPageObjectCount() > 0;
                    m_document->ClearPageObjectSelection();
                    // A visible property dialog follows: it shows its empty page.
                    if (selected) m_document->SetCurrentPageObject(nullptr);
                }
                // A tool without the capture sees the press here for the first time; one that held
                // it and declined above is offered the press again.
                if (tool) left ? tool->OnLButtonDown(view, point) : tool->OnRButtonDown(view, point);
            }
        }
    }
    // The main window is activated for a press beside the pages too, but the keyboard focus moves
    // only on a left press on a page.
    if (QWidget* main = GetApp() ? GetApp()->GetMainWindow() : nullptr) main->activateWindow();
    if (page >= 0 && event->button() == Qt::LeftButton) setFocus(Qt::OtherFocusReason);
}

// Qt sends this event in place of the second press, and mousePressEvent() is not called from here.
// The release that follows therefore finds m_pressToManager false and does not go to the
// annotation manager.
void CQD_OFD_DisplayView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (page < 0 || event->button() != Qt::LeftButton) return;
    if (IsFullScreenView()) setCursor(m_fullScreenHand);
    CQD_PageView* view = GetPageView(page);
    IQD_ToolHandler* tool = CurrentTool();
    if (tool && tool->HasCapture() && tool->OnLButtonDblClk(view, point)) return;
    if (IQD_AnnotHandlerMgr* annots = AnnotMgr()) {
        if (annots->OnLButtonDblClk(view, view->HitTestAnnot(point), point)) return;
    }
    if (IQD_PageObjectHandlerMgr* objects = ObjectMgr()) {
        if (objects->OnLButtonDblClk(view, view->GetPageObjectAtPoint(point), point)) return;
    }
    if (tool) tool->OnLButtonDblClk(view, point);
}

void CQD_OFD_DisplayView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    m_lastMouse = point;
    if (!GetEngine()) return;
    const int page = PageAt(point);
    IQD_ToolHandler* tool = CurrentTool();
    if (page < 0) {
        // Off the pages a tool holding the capture (a rubber band, the
        // magnifier) still follows the pointer over the page it works on.
        if (tool && tool->HasCapture()) {
            if (CQD_PageView* held = m_pressedPageView ? m_pressedPageView : GetCurrentPageView())
                tool->OnMouseMove(held, point);
        }
        return;
    }
    CQD_PageView* view = GetPageView(page);
    // Noted before any handler runs, so that the end of the method can tell whether a drag has
    // scrolled the view.
    const std::pair<int, int> scrolled = GetEngine()->GetScrollPos();
    bool taken = tool && tool->HasCapture() && tool->OnMouseMove(view, point);
    if (!taken) {
        if (IQD_AnnotHandlerMgr* annots = AnnotMgr()) {
            const bool held = (event->buttons() & (Qt::LeftButton | Qt::RightButton)) != 0;
            // While a button is held the annotation that was pressed keeps getting the moves, even
            // when the pointer has left it or crosses another. Otherwise the one under the pointer
            // is taken.
            IQD_Annot* annot = held && m_pressAnnot ? m_pressAnnot : view->HitTestAnnot(point);
            taken = annots->OnMouseMove(view, annot, point);
        }
    }
    if (!taken) {
        if (IQD_PageObjectHandlerMgr* objects = ObjectMgr()) {
            // Moves go to the document's current page object, not to the one under the pointer,
            // which lets a drag run ahead of the object.
            taken = objects->OnMouseMove(view, m_document ? m_document->GetCurrentPageObject() : nullptr, point);
        }
    }
    if (!taken && tool) tool->OnMouseMove(view, point);
    const QPointF pagePoint = view->DevicePointToPage(point.x(), point.y());
    if (IQD_StatusBarMgr* bar = StatusBarMgr()) {
        bar->SetCoordinates(static_cast<float>(pagePoint.x()), static_cast<float>(pagePoint.y()));
    }
    // Set after the handlers, so these cursors win over one a tool has chosen; in full screen the
    // hand comes last and wins over the pointing hand.
    if (InCornerSquare(point)) setCursor(m_pointingHand);
    if (IsFullScreenView()) setCursor(m_fullScreenHand);
    // The bars follow what a drag scrolled, and the view is painted again
    // only then: a tool repaints what it changes itself.
    if (m_leftButton) UpdateScrollBars(GetEngine()->GetScrollPos() == scrolled);
}

void CQD_OFD_DisplayView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (left) m_leftButton = false;
    const int page = PageAt(point);
    // Taken into locals and cleared before the early return and before any handler runs, so that
    // no release leaves press state behind for the next one.
    IQD_Annot* pressAnnot = m_pressAnnot;
    const bool toManager = m_pressToManager;
    m_pressAnnot = nullptr;
    m_pressToManager = false;
    // A release outside the pages goes to the page that was pressed, so a drag can end there.
    CQD_PageView* view = page >= 0 ? GetPageView(page) : m_pressedPageView;
    if (!view || !(left || right)) return;
    IQD_ToolHandler* tool = CurrentTool();
    IQD_AnnotHandlerMgr* annots = AnnotMgr();
    bool taken = tool && tool->HasCapture() && (left ? tool->OnLButtonUp(view, point) : tool->OnRButtonUp(view, point));
    // A manager that saw the press sees its release, whoever took it.
    if (annots && toManager && (left || !taken)) {
        // The annotation is looked up on the press page, while the manager is told the view under
        // the release; the two differ when a drag crosses pages. A right release gets here only if
        // the tool has not taken it.
        IQD_Annot* annot = StillThere(m_pressedPageView, pressAnnot);
        const bool managed = left ? annots->OnLButtonUp(view, annot, point) : annots->OnRButtonUp(view, annot, point);
        taken = taken || managed;
    }
    if (!taken) {
        if (IQD_PageObjectHandlerMgr* objects = ObjectMgr()) {
            // A left release ends work on the document's current object, whatever lies under the
            // pointer; a right release concerns the object under it.
            IQD_PageObject* object = left ? (m_document ? m_document->GetCurrentPageObject() : nullptr)
                                          : view->GetPageObjectAtPoint(point);
            taken = left ? objects->OnLButtonUp(view, object, point) : objects->OnRButtonUp(view, object, point);
        }
    }
    if (!taken && tool) taken = left ? tool->OnLButtonUp(view, point) : tool->OnRButtonUp(view, point);
    // The menu comes last, for a right release that nobody took. With the cover-up tool, for
    // example, a right click that removes a rectangle is taken and brings no menu.
    if (right && !taken && !IsFullScreenView() && GetApp() && GetApp()->IsContextMenuEnabled()) {
        if (IQD_UIMgr* ui = GetApp()->GetUIMgr()) {
            m_menuPoint = point;
            if (IQD_ContextMenu* menu = ui->GetDefaultContextMenu()) menu->Show(this, point.x(), point.y());
        }
    }
}

void CQD_OFD_DisplayView::wheelEvent(QWheelEvent* event) {
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (page < 0) return;
    CQD_PageView* view = GetPageView(page);
    const int delta = event->angleDelta().y();
    IQD_ToolHandler* tool = CurrentTool();
    bool taken = tool && tool->HasCapture() && tool->OnMouseWheel(view, delta, point);
    if (!taken) {
        // The wheel goes to the annotation pressed last, not to the one under the pointer, and
        // only while it is still on its page.
        IQD_Annot* annot = StillThere(m_pressedPageView, m_lastPressAnnot);
        if (IQD_AnnotHandlerMgr* annots = AnnotMgr(); annots && annot) {
            taken = annots->OnMouseWheel(m_pressedPageView, annot, delta, point);
        }
    }
    if (!taken) {
        if (IQD_PageObjectHandlerMgr* objects = ObjectMgr()) {
            taken = objects->OnMouseWheel(view, view->GetPageObjectAtPoint(point), delta, event->modifiers());
        }
    }
    if (!taken && tool) taken = tool->OnMouseWheel(view, delta, point);
    if (!taken) WheelDefault(event);
    // Accepted whoever handled it, since Qt passes an ignored wheel event on to the parent widget.
    event->accept();
}

// Answers whether anybody took the key; false lets keyPressEvent() try paste, the view's own keys
// and typed text.
bool CQD_OFD_DisplayView::RouteKey(int key, Qt::KeyboardModifiers modifiers, bool /*down*/) {
    CQD_PageView* view = GetCurrentPageView();
    IQD_ToolHandler* tool = CurrentTool();
    if (tool && tool->HasCapture() && tool->OnKeyDown(key, modifiers)) return true;
    IQD_Annot* current = m_document ? m_document->GetCurrentAnnot() : nullptr;
    // The annotation manager is asked only when an annotation is current, whereas the page object
    // manager is asked even with a null object.
    if (IQD_AnnotHandlerMgr* annots = AnnotMgr(); annots && current) {
        if (annots->OnKeyDown(view, current, key)) return true;
    }
    if (IQD_PageObjectHandlerMgr* objects = ObjectMgr()) {
        if (objects->OnKeyDown(view, m_document ? m_document->GetCurrentPageObject() : nullptr, key)) return true;
    }
    return tool && tool->OnKeyDown(key, modifiers);
}

void CQD_OFD_DisplayView::RouteKeyUp(int key, Qt::KeyboardModifiers modifiers) {
    CQD_PageView* view = GetCurrentPageView();
    IQD_ToolHandler* tool = CurrentTool();
    bool taken = tool && tool->HasCapture() && tool->OnKeyUp(key, modifiers);
    // Every release reaches the manager, with the current annotation or
    // null: a key-held state must clear even when the annotation is gone.
    if (IQD_AnnotHandlerMgr* annots = AnnotMgr()) {
        const bool managed = annots->OnKeyUp(view, m_document ? m_document->GetCurrentAnnot() : nullptr, key);
        taken = taken || managed;
    }
    if (!taken) {
        if (IQD_PageObjectHandlerMgr* objects = ObjectMgr()) {
            taken = objects->OnKeyUp(view, m_document ? m_document->GetCurrentPageObject() : nullptr, key);
        }
    }
    if (!taken && tool) tool->OnKeyUp(key, modifiers);
}

// Runs the key chain for one code point, but asks the annotation manager with a null annotation
// too, which RouteKey() does not do.
bool CQD_OFD_DisplayView::RouteChar(char32_t character) {
    CQD_PageView* view = GetCurrentPageView();
    IQD_ToolHandler* tool = CurrentTool();
    if (tool && tool->HasCapture() && tool->OnChar(character)) return true;
    if (IQD_AnnotHandlerMgr* annots = AnnotMgr()) {
        if (annots->OnChar(view, m_document ? m_document->GetCurrentAnnot() : nullptr, static_cast<int>(character))) {
            return true;
        }
    }
    if (IQD_PageObjectHandlerMgr* objects = ObjectMgr()) {
        if (objects->OnChar(view, m_document ? m_document->GetCurrentPageObject() : nullptr,
                            static_cast<int>(character))) {
            return true;
        }
    }
    return tool && tool->OnChar(character);
}

void CQD_OFD_DisplayView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The chain comes before the view's own commands, so a tool or an annotation can take Ctrl+V
    // and other keys for itself.
    if (RouteKey(key, mods, true)) return;
    // The modifiers must be Ctrl alone, so Ctrl+Shift+V does not paste here. If nothing can be
    // pasted the key goes on to the steps below.
    if (key == Qt::Key_V && mods == Qt::ControlModifier && PasteFromClipboard()) return;
    if (HandleViewKey(event)) return;
    // Text typed as plain keys reaches the chain as characters too.
    const QString text = event->text();
    // Keys such as Enter and Backspace carry a control character as their text, which isPrint()
    // turns away, and combinations with Ctrl or Alt are not typing.
    if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        bool taken = false;
        // RouteChar() stands left of the ||, so every character is sent even after one has been
        // taken.
        for (const char32_t c : text.toUcs4()) taken = RouteChar(c) || taken;
        if (taken) return;
    }
    if (!HandleNavigationKey(event)) QWidget::keyPressEvent(event);
}

bool CQD_OFD_DisplayView::PasteFromClipboard() {
    IQD_App* app = GetApp();
    IQD_PageObjectOperate* paste = app ? app->GetPageObjectOperate() : nullptr;
    if (!paste || !m_document || !m_document->HasPermission(kPermissionEdit) || !paste->CanPaste()) return false;
    CQD_PageView* view = GetCurrentPageView();
    if (!view) return false;
    // Pasting starts at the top left of the part of the current page that is in view; when none of
    // it shows, nothing is pasted.
    const QRect shown = PageViewGeometry::VisibleDeviceRect(view->GetPageRect(), this);
    if (shown.isEmpty()) return false;
    paste->Paste(shown.topLeft());
    return true;
}

void CQD_OFD_DisplayView::SelectHandTool() {
    if (IQD_OFD_Provider* provider = Provider()) provider->SetCurrentTool(QStringLiteral("Hand"));
}

void CQD_OFD_DisplayView::keyReleaseEvent(QKeyEvent* event) {
    // A held key makes Qt send repeated releases; they are skipped, so a key-held state ends only
    // when the key is really let go.
    if (!event->isAutoRepeat()) RouteKeyUp(event->key(), event->modifiers());
    QWidget::keyReleaseEvent(event);
}

// Null unless the provider reports text editing and the current tool also implements the input
// method interface, which the cast finds out.
IQD_InputMethodClient* CQD_OFD_DisplayView::TextEditingClient() const {
    IQD_OFD_Provider* provider = Provider();
    if (!provider || !provider->IsTextEditing()) return nullptr;
    return dynamic_cast<IQD_InputMethodClient*>(provider->GetCurrentToolHandler());
}

void CQD_OFD_DisplayView::inputMethodEvent(QInputMethodEvent* event) {
    // When there is no client, or it declines, only the committed text is used below; text still
    // being composed is not shown.
    if (IQD_InputMethodClient* client = TextEditingClient(); client && client->OnInputMethod(*event)) {
        event->accept();
        return;
    }
    // One character per code point of the committed text.
    for (const char32_t c : event->commitString().toUcs4()) RouteChar(c);
    event->accept();
}

QVariant CQD_OFD_DisplayView::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (IQD_InputMethodClient* client = TextEditingClient()) {
        const QVariant answer = client->InputMethodQuery(query);
        // An invalid answer means the client has none for this query, and the base class answers
        // instead.
        if (answer.isValid()) return answer;
    }
    return CQD_DisplayViewBase::inputMethodQuery(query);
}

bool CQD_OFD_DisplayView::event(QEvent* event) {
    // Under an open text editor the undo and redo shortcuts are the
    // editor's keys (which ignore them), not the document's commands.
    if (event->type() == QEvent::ShortcutOverride) {
        IQD_OFD_Provider* provider = Provider();
        auto* key = static_cast<QKeyEvent*>(event);
        // Other modifier bits, such as the keypad's, are masked off before the comparison.
        // Ctrl+Shift+Z does not match, since Ctrl must be the only one left.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (provider && provider->IsTextEditing() && mods == Qt::ControlModifier &&
            (key->key() == Qt::Key_Z || key->key() == Qt::Key_Y)) {
            // An accepted ShortcutOverride makes Qt deliver the keys as an ordinary key press
            // instead of firing the shortcut.
            event->accept();
            return true;
        }
    }
    return CQD_DisplayViewBase::event(event);
}

void CQD_OFD_DisplayView::focusOutEvent(QFocusEvent* event) {
    if (IQD_AnnotHandlerMgr* annots = AnnotMgr()) {
        // A key released after the focus has gone is not reported to this widget, so the manager
        // is sent a release with key 0, which names no key, to end a key-held state.
        annots->OnKeyUp(GetCurrentPageView(), m_document ? m_document->GetCurrentAnnot() : nullptr, 0);
    }
    QWidget::focusOutEvent(event);
}
