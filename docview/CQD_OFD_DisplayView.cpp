#include "docview/CQD_OFD_DisplayView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/IQD_App.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/IQD_ContextMenu.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_RenderProxy.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"

CQD_OFD_DisplayView::CQD_OFD_DisplayView(IQD_App* app, CQD_OFD_Document* document, QWidget* parent)
    : CQD_DisplayViewBase(app, parent), m_document(document) {
    m_scanTimer.setInterval(100);
    connect(&m_scanTimer, &QTimer::timeout, this, &CQD_OFD_DisplayView::CheckScan);
}

CQD_OFD_DisplayView::~CQD_OFD_DisplayView() {
    m_scanTimer.stop();
    if (IQD_ToolHandler* tool = CurrentTool()) tool->ForgetDocument(m_document);
    // The engine asks the proxy while it goes; the proxy goes after it.
    ReleaseEngine();
    m_proxy.reset();
}

IQD_OFD_Provider* CQD_OFD_DisplayView::Provider() {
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
    if (!m_proxy) m_proxy = std::make_unique<CQD_OFD_RenderProxy>(GetApp(), this, m_document->GetSdkDocument());
    MakeEngine(m_proxy.get());
    m_scanRecords = m_document->GetPageAreaRecordCount();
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
    const bool done = m_document->IsPageAreaScanDone();
    const int records = m_document->GetPageAreaRecordCount();
    if (records > m_scanRecords || done) {
        m_scanRecords = records;
        GetEngine()->RefreshPageSizes();
        UpdateScrollBars();
        update();
    }
    if (done) m_scanTimer.stop();
}

void CQD_OFD_DisplayView::OnPageVisibilityChanged(int pageIndex, bool visible) {
    if (!visible) return;
    if (GetCurrentPage() != pageIndex) {
        SetCurrentPage(pageIndex);
        if (IQD_StatusBarMgr* bar = StatusBarMgr()) {
            if (bar->GetCurrentPageIndex() != pageIndex) bar->SetCurrentPageIndex(pageIndex);
        }
        NotifyThumbnailPage();
    }
}

IQD_PageView* CQD_OFD_DisplayView::GetPageView(int /*pageIndex*/) { return nullptr; }

IQD_PageView* CQD_OFD_DisplayView::GetCurrentPageView() { return GetPageView(GetCurrentPage()); }

void CQD_OFD_DisplayView::DragScroll(const QPoint& newPoint, const QPoint& lastPoint) {
    ScrollByDrag(newPoint, lastPoint, false);
}

void CQD_OFD_DisplayView::GoToOfdDest(const XK::CDest& dest) {
    if (!GetEngine()) return;
    GetEngine()->GoToOfdDest(dest);
    SetCurrentPage(GetEngine()->GetCurrentPage());
    UpdateScrollBars();
    UpdateStatusBar(false);
    RepaintNow();
}

void CQD_OFD_DisplayView::GoToPageTop(int pageIndex) {
    CQD_RenderEngine* engine = GetEngine();
    if (!engine || pageIndex < 0 || pageIndex >= GetPageCount()) return;
    // The page's own corner drawn at its view rectangle's top left, whatever
    // the page's and the view's rotation.
    CQD_RenderPage* page = engine->GetRenderPage(pageIndex);
    XK::CFX_Matrix matrix;
    XK::CFX_Matrix inverse;
    XK::CFX_RectF box;
    float x = 0.0f;
    float y = 0.0f;
    if (page && page->GetPagePointMatrix(matrix, box) && matrix.GetInverse(inverse)) inverse.TransformPoint(x, y);
    ScrollToPagePoint(pageIndex, x, y);
    RepaintNow();
}

void CQD_OFD_DisplayView::UpdateView(bool refresh) {
    if (!GetEngine()) return;
    GetEngine()->MarkDirty(refresh);
    update();
}

void CQD_OFD_DisplayView::OnPageReloaded(int /*pageIndex*/) {
    if (!m_document) return;
    m_document->SetContentChanged(true);
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastPageContentChanged(m_document);
    UpdateView(true);
}

void CQD_OFD_DisplayView::RepaintAfterDelete() {
    if (!GetEngine()) return;
    GetEngine()->MarkDirty(false);
    update();
}

void CQD_OFD_DisplayView::OnPagesChanged(int kind, int pageIndex, int count) {
    if (m_proxy) m_proxy->ClearPageCache();
    if (GetEngine()) GetEngine()->UpdatePages(kind, pageIndex, count);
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

void CQD_OFD_DisplayView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!PaintBitmap(painter)) return;
    if (IQD_ToolHandler* tool = CurrentTool()) {
        IQD_PageView* view = m_pressedPageView ? m_pressedPageView : GetCurrentPageView();
        tool->Draw(view, &painter, this);
    }
    emit Painted();
}

void CQD_OFD_DisplayView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    m_lastMouse = point;
    if (QWidget* main = GetApp() ? GetApp()->GetMainWindow() : nullptr) main->activateWindow();
    const int page = PageAt(point);
    if (page < 0) return;
    IQD_PageView* view = GetPageView(page);
    m_pressedPageView = view;
    IQD_ToolHandler* tool = CurrentTool();
    if (event->button() == Qt::LeftButton) {
        if (IsFullScreenView()) setCursor(m_fullScreenHand);
        setFocus(Qt::OtherFocusReason);
        m_leftButton = true;
        if (tool) tool->OnLButtonDown(view, point);
    } else if (event->button() == Qt::RightButton) {
        if (tool) tool->OnRButtonDown(view, point);
    }
}

void CQD_OFD_DisplayView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (event->button() == Qt::LeftButton) m_leftButton = false;
    if (page < 0) return;
    IQD_PageView* view = GetPageView(page);
    IQD_ToolHandler* tool = CurrentTool();
    if (event->button() == Qt::LeftButton) {
        if (tool) tool->OnLButtonUp(view, point);
    } else if (event->button() == Qt::RightButton) {
        if (IsFullScreenView()) return;
        const bool taken = tool && tool->OnRButtonUp(view, point);
        if (!taken && GetApp() && GetApp()->IsContextMenuEnabled()) {
            if (IQD_UIMgr* ui = GetApp()->GetUIMgr()) {
                if (IQD_ContextMenu* menu = ui->GetDefaultContextMenu()) menu->Show(this, point.x(), point.y());
            }
        }
    }
}

void CQD_OFD_DisplayView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (page < 0) return;
    if (event->button() == Qt::LeftButton) {
        if (IsFullScreenView()) setCursor(m_fullScreenHand);
        IQD_ToolHandler* tool = CurrentTool();
        if (tool && tool->OnLButtonDblClk(GetPageView(page), point)) return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CQD_OFD_DisplayView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    m_lastMouse = point;
    if (!GetEngine()) return;
    const int page = PageAt(point);
    if (page < 0) return;
    QPointF pagePoint;
    if (DevicePointToPage(page, QPointF(point), pagePoint)) {
        if (IQD_StatusBarMgr* bar = StatusBarMgr()) {
            bar->SetCoordinates(static_cast<float>(pagePoint.x()), static_cast<float>(pagePoint.y()));
        }
    }
    if (InCornerSquare(point)) setCursor(m_pointingHand);
    if (IsFullScreenView()) setCursor(m_fullScreenHand);
    if (IQD_ToolHandler* tool = CurrentTool()) tool->OnMouseMove(GetPageView(page), point);
    if (m_leftButton) UpdateScrollBars();
}

void CQD_OFD_DisplayView::wheelEvent(QWheelEvent* event) {
    const QPoint point = event->position().toPoint();
    const int page = PageAt(point);
    if (page < 0) return;
    IQD_ToolHandler* tool = CurrentTool();
    if (tool && tool->HasCapture() && tool->OnMouseWheel(GetPageView(page), event->angleDelta().y(), point)) return;
    WheelDefault(event);
    event->accept();
}

void CQD_OFD_DisplayView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((key == Qt::Key_Escape || key == Qt::Key_F11) && GetApp() && GetApp()->IsFullScreen()) {
        GetApp()->ExitFullScreen();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (IQD_OFD_Provider* provider = Provider()) provider->SetCurrentTool(QStringLiteral("Hand"));
        QWidget::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_A && (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
        if (m_document) m_document->RefreshPages();
        QWidget::keyPressEvent(event);
        return;
    }
    IQD_ToolHandler* tool = CurrentTool();
    if (tool && tool->HasCapture() && tool->OnKeyDown(key, mods)) return;
    if (!HandleNavigationKey(event)) QWidget::keyPressEvent(event);
}

void CQD_OFD_DisplayView::keyReleaseEvent(QKeyEvent* event) {
    IQD_ToolHandler* tool = CurrentTool();
    if (tool && tool->HasCapture() && tool->OnKeyUp(event->key(), event->modifiers())) return;
    QWidget::keyReleaseEvent(event);
}

void CQD_OFD_DisplayView::inputMethodEvent(QInputMethodEvent* event) {
    const QString text = event->commitString();
    if (!text.isEmpty()) {
        IQD_ToolHandler* tool = CurrentTool();
        for (const char32_t c : text.toUcs4()) {
            if (tool) tool->OnChar(c);
        }
    }
    QWidget::inputMethodEvent(event);
}

void CQD_OFD_DisplayView::focusOutEvent(QFocusEvent* event) { QWidget::focusOutEvent(event); }
