/*
 * Shows the pages of a PDF document and turns mouse, wheel and key events into calls on the
 * provider's current tool. Initialize makes the proxy and then the engine; each paint after that
 * draws the engine's bitmap, the tool's marks and the selections. For documents of more than 100
 * pages a second thread sizes the rest through the engine, and atomic flags carry its state to the
 * GUI thread, which polls them on a timer. That thread holds plain pointers to engine and
 * document, so StopSizing must run before either goes.
 */
#include "docview/pdf/CQD_PDF_DisplayView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/IQD_ContextMenu.h"
#include "docview/CQD_PDF_RenderProxy.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_ToolHandler.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/CQD_PDF_PageView.h"
#include "docview/pdf/IQD_PDF_Provider.h"
#include "ofd/pdfext/PdfDocument.h"

namespace {

// The pages the engine sizes when it is made; the thread sizes the rest.
constexpr int kPagesSizedAtOnce = 100;

}  // namespace

// Only registers the view with the document; there is no engine until Initialize runs, so methods
// that use it check for null.
CQD_PDF_DisplayView::CQD_PDF_DisplayView(IQD_App* app, CQD_PDF_Document* document, QWidget* parent)
    : CQD_DisplayViewBase(app, parent), m_document(document) {
    m_sizingTimer.setInterval(20);
    connect(&m_sizingTimer, &QTimer::timeout, this, &CQD_PDF_DisplayView::CheckSizing);
    if (m_document) m_document->SetDocumentView(this);
}

CQD_PDF_DisplayView::~CQD_PDF_DisplayView() {
    // Must come first: the thread works on the engine that ReleaseEngine takes away.
    StopSizing();
    // The document outlives this view, so it must not keep a pointer to it.
    if (m_document) m_document->SetDocumentView(nullptr);
    // The engine asks the proxy while it goes; the proxy goes after it,
    // then the page views with their pages.
    ReleaseEngine();
    m_proxy.reset();
    // Points into m_pageViews, so it is dropped before the map is emptied.
    m_pressedPageView = nullptr;
    m_pageViews.clear();
    if (IQD_ToolHandler* tool = CurrentTool()) tool->ForgetDocument(m_document);
}

IQD_PDF_Provider* CQD_PDF_DisplayView::Provider() {
    IQD_ProviderMgr* providers = GetApp() ? GetApp()->GetProviderMgr() : nullptr;
    return providers ? providers->GetPDFProvider() : nullptr;
}

// Looked up afresh for each event instead of being stored, because the provider can switch tools
// between two events.
IQD_ToolHandler* CQD_PDF_DisplayView::CurrentTool() {
    IQD_PDF_Provider* provider = Provider();
    return provider ? provider->GetCurrentToolHandler() : nullptr;
}

IQD_Base_Document* CQD_PDF_DisplayView::GetBaseDocument() { return m_document; }

void CQD_PDF_DisplayView::Initialize() {
    if (!m_document) return;
    LoadReadingSettings(m_document->GetPageCount(), m_document->GetSourceFileName());
    if (!m_proxy) m_proxy = std::make_unique<CQD_PDF_RenderProxy>(GetApp(), this);
    // The engine gets a plain pointer; m_proxy keeps the ownership and has to outlive the engine.
    MakeEngine(m_proxy.get());
    StartSizing();
}

// ---- the sizing thread ------------------------------------------------------------------------

void CQD_PDF_DisplayView::StartSizing() {
    CQD_RenderEngine* engine = GetEngine();
    // Called on every paint, so it must be cheap to repeat: it returns when there is no engine,
    // when a thread has not been joined yet, or when all sizes are known.
    if (!engine || m_sizing.joinable() || m_sizesKnown.load()) return;
    // With 100 pages the engine has already sized them all and no thread is needed; with 101 the
    // thread starts.
    if (GetPageCount() <= kPagesSizedAtOnce) {
        m_sizesKnown.store(true);
        return;
    }
    engine->SetOwnValue(0);
    // Reset before the thread starts; a true left from an earlier run would make CheckSizing join
    // a thread that is still working, and the GUI would wait for it.
    m_sizingEnded.store(false);
    // Fetched here on the GUI thread; the thread then uses this pointer without asking the view
    // again.
    XK::PdfDocument* document = GetPdfDocument();
    m_sizing = std::thread([this, engine, document] {
        // The thread's first call into the document sets up its MuPDF
        // context; done outside the engine's lock, the GUI never waits for
        // it.
        XK::PdfPageGeometry warmUp;
        // Index 100 is the first page the engine has not sized, and it exists because the count is
        // above 100 here. The result is not used.
        if (document) document->GetPageGeometry(kPagesSizedAtOnce, warmUp);
        engine->CalcAllPageSizes();
        // Stopped early, the remaining pages are sized when it runs again.
        if (!m_stopSizing.load()) m_sizesKnown.store(true);
        // Stored last, after m_sizesKnown, so that once CheckSizing sees the end it also sees the
        // final answer on the sizes.
        m_sizingEnded.store(true);
    });
    m_sizingTimer.start();
}

// Blocks until the thread has ended, and does nothing more than stop the timer when none is
// running. Both stop signals are taken back after the join, so StartSizing can run again later.
void CQD_PDF_DisplayView::StopSizing() {
    m_sizingTimer.stop();
    if (!m_sizing.joinable()) return;
    // Set before the engine is signalled: if the engine returned early and the thread found this
    // flag still false, it would report all sizes as known.
    m_stopSizing.store(true);
    if (CQD_RenderEngine* engine = GetEngine()) engine->SetOwnValue(1);
    m_sizing.join();
    m_stopSizing.store(false);
    if (CQD_RenderEngine* engine = GetEngine()) engine->SetOwnValue(0);
}

void CQD_PDF_DisplayView::CheckSizing() {
    // Joining waits for this flag, so the join has next to nothing left to wait for and the GUI
    // stays responsive.
    if (!m_sizingEnded.load()) return;
    m_sizingTimer.stop();
    if (m_sizing.joinable()) m_sizing.join();
    CQD_RenderEngine* engine = GetEngine();
    // After a run that did not size every page the present layout is kept.
    if (!engine || !m_sizesKnown.load()) return;
    // The scroll range depends on the page sizes, so the layout is refreshed before the scroll
    // bars.
    engine->RefreshPageSizes();
    UpdateScrollBars();
    update();
}

// ---- pages --------------------------------------------------------------------------------

XK::PdfDocument* CQD_PDF_DisplayView::GetPdfDocument() { return m_document ? m_document->GetPdfDocument() : nullptr; }

CQD_PDF_PageView* CQD_PDF_DisplayView::FindPageView(int pageIndex) const {
    const auto it = m_pageViews.find(pageIndex);
    return it == m_pageViews.end() ? nullptr : it->second.get();
}

CQD_PDF_PageView* CQD_PDF_DisplayView::GetPageView(int pageIndex) {
    // Checked before the map is touched, because operator[] would add an empty entry for a bad
    // index.
    if (pageIndex < 0 || pageIndex >= GetPageCount()) return nullptr;
    std::unique_ptr<CQD_PDF_PageView>& slot = m_pageViews[pageIndex];
    if (!slot) slot = std::make_unique<CQD_PDF_PageView>(this, pageIndex);
    return slot.get();
}

// Makes the page view too when the index has none yet.
XK::PdfPage* CQD_PDF_DisplayView::GetPdfPage(int pageIndex) {
    CQD_PDF_PageView* view = GetPageView(pageIndex);
    return view ? view->GetPdfPage() : nullptr;
}

IQD_PageView* CQD_PDF_DisplayView::GetCurrentPageView() { return GetPageView(GetCurrentPage()); }

IQD_PageView* CQD_PDF_DisplayView::GetPageViewAt(int pageIndex) { return GetPageView(pageIndex); }

void CQD_PDF_DisplayView::SetPageVisible(int pageIndex, bool visible) {
    // Pages never shown have no view yet and need none to stay hidden.
    CQD_PDF_PageView* view = visible ? GetPageView(pageIndex) : FindPageView(pageIndex);
    if (view) view->OnVisibilityChanged(visible);
    // Hiding a page leaves the current page alone; showing one makes it current, so of several
    // pages reported visible in turn the last one wins.
    if (!visible || GetCurrentPage() == pageIndex) return;
    SetCurrentPage(pageIndex);
    if (IQD_StatusBarMgr* bar = StatusBarMgr()) {
        if (bar->GetCurrentPageIndex() != pageIndex) bar->SetCurrentPageIndex(pageIndex);
    }
    NotifyThumbnailPage();
}

void CQD_PDF_DisplayView::ReleasePdfPages() {
    // The document under the pages is about to be replaced or closed: the
    // sizing thread reads it too.
    StopSizing();
    // The page views themselves stay in the map, so pointers to them, such as m_pressedPageView,
    // remain valid.
    for (auto& [index, view] : m_pageViews) view->ReleasePdfPage();
    if (CQD_RenderEngine* engine = GetEngine()) engine->MarkDirty(true);
    // The paint that follows also calls StartSizing, which takes up the sizing again if pages were
    // left over.
    update();
}

void CQD_PDF_DisplayView::ClearSelectionsAndRepaint() {
    for (auto& [index, view] : m_pageViews) view->ClearTextSelection();
    update();
}

void CQD_PDF_DisplayView::MarkDirty(bool dropSaved) {
    if (CQD_RenderEngine* engine = GetEngine()) engine->MarkDirty(dropSaved);
    update();
}

// ---- scrolling ------------------------------------------------------------------------------

void CQD_PDF_DisplayView::ScrollToPagePointNow(int pageIndex, float x, float y) {
    ScrollToPagePoint(pageIndex, x, y);
    RepaintNow();
}

void CQD_PDF_DisplayView::GoToDest(const PdfDest& dest) {
    CQD_RenderEngine* engine = GetEngine();
    if (!engine) return;
    engine->GoToPdfDest(dest);
    // The engine decides where the destination lies, so the current page is read back from it
    // before the scroll bars and status bar are updated.
    SetCurrentPage(engine->GetCurrentPage());
    UpdateScrollBars();
    UpdateStatusBar(false);
    RepaintNow();
}

// ---- painting and input -----------------------------------------------------------------------

void CQD_PDF_DisplayView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // A document parsed again lets the thread size what it had not.
    StartSizing();
    // Without a bitmap neither marks nor selections are drawn, and Painted is not emitted.
    if (!PaintBitmap(painter)) return;
    if (IQD_ToolHandler* tool = CurrentTool()) {
        // The page last pressed goes before the current page, so a drag's marks stay with the page
        // it began on even when scrolling changes the current one.
        IQD_PageView* view = m_pressedPageView ? m_pressedPageView : GetCurrentPageView();
        tool->Draw(view, &painter, this);
    }
    // Only pages that were ever shown have a view, and with it a selection.
    for (auto& [index, view] : m_pageViews) {
        if (view->IsVisible()) view->DrawTextSelection(&painter);
    }
    emit Painted();
}

void CQD_PDF_DisplayView::mousePressEvent(QMouseEvent* event) {
    if (QWidget* main = GetApp() ? GetApp()->GetMainWindow() : nullptr) main->activateWindow();
    const QPoint point = event->position().toPoint();
    m_lastMouse = point;
    const int page = PageAt(point);
    // A press beside the pages reaches neither the tool nor the base class.
    if (page < 0) return;
    CQD_PDF_PageView* view = GetPageView(page);
    m_pressedPageView = view;
    IQD_ToolHandler* tool = CurrentTool();
    if (event->button() == Qt::LeftButton) {
        if (IsFullScreenView()) setCursor(m_fullScreenHand);
        setFocus(Qt::OtherFocusReason);
        if (tool) tool->OnLButtonDown(view, point);
        // Lets mouseMoveEvent know that a drag is under way.
        m_leftButton = true;
    } else if (event->button() == Qt::RightButton) {
        if (tool) tool->OnRButtonDown(view, point);
    }
    QWidget::mousePressEvent(event);
}

void CQD_PDF_DisplayView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    if (left) m_leftButton = false;
    const int page = PageAt(point);
    // A drag that ends off the pages still ends at the tool.
    CQD_PDF_PageView* view = page >= 0 ? GetPageView(page) : (left ? m_pressedPageView : nullptr);
    if (!view) return;
    IQD_ToolHandler* tool = CurrentTool();
    if (left) {
        if (tool) tool->OnLButtonUp(view, point);
    } else if (event->button() == Qt::RightButton) {
        // In full screen a right click ends here, with neither the tool nor the context menu
        // called.
        if (IsFullScreenView()) return;
        // The tool's return value says whether it used the click; without a tool the click counts
        // as unused and the menu may open.
        const bool taken = tool && tool->OnRButtonUp(view, point);
        if (!taken && GetApp() && GetApp()->IsContextMenuEnabled()) {
            if (IQD_UIMgr* ui = GetApp()->GetUIMgr()) {
                if (IQD_ContextMenu* menu = ui->GetDefaultContextMenu()) menu->Show(this, point.x(), point.y());
            }
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CQD_PDF_DisplayView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (page < 0) return;
    if (event->button() == Qt::LeftButton) {
        if (IsFullScreenView()) setCursor(m_fullScreenHand);
        IQD_ToolHandler* tool = CurrentTool();
        // A tool that takes the double click ends it here.
        if (tool && tool->OnLButtonDblClk(GetPageView(page), point)) return;
    }
    // Qt's default handler calls mousePressEvent, so a double click the tool declines reaches it
    // as an ordinary press.
    QWidget::mouseDoubleClickEvent(event);
}

void CQD_PDF_DisplayView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    m_lastMouse = point;
    if (GetEngine()) {
        const int page = PageAt(point);
        if (page < 0) return;
        CQD_PDF_PageView* view = GetPageView(page);
        const QPointF pagePoint = view->DevicePointToPage(point.x(), point.y());
        if (IQD_StatusBarMgr* bar = StatusBarMgr()) {
            bar->SetCoordinates(static_cast<float>(pagePoint.x()), static_cast<float>(pagePoint.y()));
        }
        // The order decides the cursor: the full-screen hand replaces the corner's pointing hand,
        // and the tool, called last, can replace both.
        if (InCornerSquare(point)) setCursor(m_pointingHand);
        if (IsFullScreenView()) setCursor(m_fullScreenHand);
        if (IQD_ToolHandler* tool = CurrentTool()) tool->OnMouseMove(view, point);
        // The tool may have scrolled the view during the drag, so the scroll bars are brought up
        // to date.
        if (m_leftButton) UpdateScrollBars();
    }
    QWidget::mouseMoveEvent(event);
}

void CQD_PDF_DisplayView::wheelEvent(QWheelEvent* event) {
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (page < 0) return;
    IQD_ToolHandler* tool = CurrentTool();
    // The Stamp tool, in any letter case of its name, is never offered the wheel; with it the
    // wheel has its default effect even during capture.
    if (tool && tool->GetName().compare(QLatin1String("Stamp"), Qt::CaseInsensitive) != 0 && tool->HasCapture() &&
        tool->OnMouseWheel(GetPageView(page), event->angleDelta().y(), point)) {
        QWidget::wheelEvent(event);
        return;
    }
    WheelDefault(event);
    // Accepted so that Qt does not pass the same wheel step on to the parent widget.
    event->accept();
}

void CQD_PDF_DisplayView::SelectHandTool() {
    // Switches the provider's tool, which is not kept per view.
    if (IQD_PDF_Provider* provider = Provider()) provider->SetCurrentTool(QStringLiteral("Hand"));
}

void CQD_PDF_DisplayView::keyPressEvent(QKeyEvent* event) {
    // View keys come first and cannot be taken by a tool; a capturing tool then goes before the
    // navigation keys, and what nobody uses goes to Qt's default handling.
    if (HandleViewKey(event)) return;
    IQD_ToolHandler* tool = CurrentTool();
    if (tool && tool->HasCapture() && tool->OnKeyDown(event->key(), event->modifiers())) return;
    if (!HandleNavigationKey(event)) QWidget::keyPressEvent(event);
}
