/*
 * Shows the merged run of pages and turns mouse, wheel and key input into page changes, cursor
 * shapes and menus. Initialise sets up the render proxy and hands it to the base class to make the
 * engine; before that, the calls here that need an engine do nothing. Hit tests and status bar
 * coordinates go through page views that GetPageView makes on demand and keeps until destruction.
 * The current page index lives in the base class and is changed by scrolling, page visibility
 * reports and mouse presses.
 */
#include "docview/opg/CQD_OPG_DisplayView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/IQD_App.h"
#include "app/IQD_SealTransition.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ui/IQD_ContextMenu.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/opg/CQD_OPG_Document.h"
#include "docview/opg/CQD_OPG_PageView.h"
#include "docview/opg/CQD_OPG_RenderProxy.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/page/CPage.h"

CQD_OPG_DisplayView::CQD_OPG_DisplayView(IQD_App* app, CQD_OPG_Document* document, QWidget* parent)
    : CQD_DisplayViewBase(app, parent), m_document(document) {}

CQD_OPG_DisplayView::~CQD_OPG_DisplayView() {
    // The engine asks the proxy while it goes; the proxy goes after it,
    // then the page views.
    ReleaseEngine();
    m_proxy.reset();
    m_pageViews.clear();
}

IQD_Base_Document* CQD_OPG_DisplayView::GetBaseDocument() { return m_document; }

void CQD_OPG_DisplayView::Initialise() {
    if (!m_document) return;
    // The proxy doubles as the mark of a first call, so a later call leaves the reading settings
    // alone and reuses the same proxy.
    if (!m_proxy) {
        // No reading history: the merged view starts at actual size, at the
        // top of the first page.
        SetReadingSettings(m_document->GetPageCount(), ReadingHistoryRecord());
        m_proxy = std::make_unique<CQD_OPG_RenderProxy>(GetApp(), this);
    }
    MakeEngine(m_proxy.get());
}

CQD_OPG_PageView* CQD_OPG_DisplayView::GetPageView(int pageIndex) {
    if (!m_document || pageIndex < 0 || pageIndex >= m_document->GetPageCount()) return nullptr;
    // The range check has to come first, because operator[] adds an empty slot for an unknown key.
    // Map nodes do not move, and each view sits behind its own pointer, so views handed out
    // earlier stay valid as more are added.
    std::unique_ptr<CQD_OPG_PageView>& slot = m_pageViews[pageIndex];
    if (!slot) slot = std::make_unique<CQD_OPG_PageView>(m_document->IsOfdPage(pageIndex), pageIndex, this);
    return slot.get();
}

CQD_OPG_PageView* CQD_OPG_DisplayView::GetCurrentPageView() { return GetPageView(GetCurrentPage()); }

void CQD_OPG_DisplayView::ShowPage(int pageIndex) {
    CQD_RenderEngine* engine = GetEngine();
    if (!engine) return;
    engine->ScrollToPagePoint(pageIndex, engine->GetZoom(), 0.0f, 0.0f, false);
    RepaintNow();
    // The page is read back from the engine after the scroll instead of being taken from
    // pageIndex, so the current page matches what the engine settled on.
    SetCurrentPage(engine->GetCurrentPage());
    UpdateScrollBars(true);
    UpdateStatusBar(false);
}

void CQD_OPG_DisplayView::ShowPagePoint(int pageIndex, float x, float y) { ScrollToPagePoint(pageIndex, x, y); }

void CQD_OPG_DisplayView::OnPageVisibilityChanged(int pageIndex, bool visible) {
    if (!visible) return;
    // This runs before the current-page test below, so the page is requested even when it is
    // already the current one.
    if (CQD_OPG_PageView* view = GetPageView(pageIndex)) view->GetPage();
    if (GetCurrentPage() == pageIndex) return;
    // The page that became visible last wins: if page 3 and then page 4 are reported visible, the
    // current page ends as 4.
    SetCurrentPage(pageIndex);
    if (IQD_StatusBarMgr* bar = StatusBarMgr()) {
        if (bar->GetCurrentPageIndex() != pageIndex) bar->SetCurrentPageIndex(pageIndex);
    }
}

void CQD_OPG_DisplayView::MarkDirty(bool dropSaved) {
    if (CQD_RenderEngine* engine = GetEngine()) engine->MarkDirty(dropSaved);
    // The repaint is queued even when there is no engine yet.
    update();
}

// ---- signatures under the pointer -----------------------------------------------------------

XK::CSign* CQD_OPG_DisplayView::OfdSignatureAt(CQD_OPG_PageView* view, const QPoint& point) {
    // Stamps are searched first and annotations only when no stamp was hit, so a stamp wins where
    // both cover the point.
    if (!view || !view->IsOfdPage()) return nullptr;
    auto* document = static_cast<XK::CDocument*>(view->GetSdkDocument());
    XK::CPage* page = view->GetOfdPage();
    XK::CSigns* signs = document ? document->GetSignatures() : nullptr;
    // Leaving here when there are no signatures also guarantees that index 0 exists for the
    // annotation search further down.
    if (!page || !signs || signs->GetSignCount() == 0) return nullptr;
    // Stamp boxes are compared in page coordinates, so the point is converted once here. The
    // annotation search goes the other way and converts each box to device coordinates.
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    for (int i = 0; i < signs->GetSignCount(); ++i) {
        XK::CSign* sign = signs->GetSign(i);
        for (int k = 0; sign && k < sign->GetStampAnnotCount(); ++k) {
            XK::CStamp* stamp = sign->GetStampAnnot(k);
            // A signature can hold stamps for several pages; those that refer to another page are
            // passed over.
            if (!stamp || stamp->GetPageRef() != page->GetID()) continue;
            const XK::OfdBox& box = stamp->GetBoundary();
            // All four edges count as inside: a box with x 10 and width 30 is hit from 10 up to
            // and including 40.
            if (at.x() >= box.x && at.x() <= box.x + box.width && at.y() >= box.y && at.y() <= box.y + box.height)
                return sign;
        }
    }
    XK::CAnnotations* annotations = document->GetAnnotations();
    XK::CAnnots* annots = annotations ? annotations->GetPageAnnotsByPage(page) : nullptr;
    for (int i = 0; annots && i < annots->GetAnnotCount(); ++i) {
        XK::CAnnot* annot = annots->GetAnnot(i);
        if (!annot || annot->GetType() != 3 || annot->GetSubtype() != L"SignatureInFile") continue;
        XK::CFX_RectF box;
        annot->GetBoundary(box.left, box.top, box.width, box.height);
        if (view->PageRectToDevice(box).contains(point)) return signs->GetSign(0);
    }
    return nullptr;
}

// The first matching field in list order is returned. The pointer leads into the page view's own
// annotation list, so use it at once and do not keep it beyond that list.
const XK::PdfAnnotInfo* CQD_OPG_DisplayView::PdfSignatureAt(CQD_OPG_PageView* view, const QPoint& point,
                                                            bool signedOnly) {
    const std::vector<XK::PdfAnnotInfo>* annots = view && !view->IsOfdPage() ? view->GetPdfAnnots() : nullptr;
    if (!annots) return nullptr;
    for (const XK::PdfAnnotInfo& annot : *annots) {
        if (annot.fieldType != "Sig" || (signedOnly && !annot.hasValue)) continue;
        if (view->PageRectToDevice(annot.rect).contains(point)) return &annot;
    }
    return nullptr;
}

// ---- painting and input -------------------------------------------------------------------------

void CQD_OPG_DisplayView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Painted is emitted only when PaintBitmap reports success, so listeners hear nothing about a
    // paint without a bitmap.
    if (PaintBitmap(painter)) emit Painted();
}

CQD_OPG_PageView* CQD_OPG_DisplayView::PageViewUnder(const QPoint& point) {
    // A point outside the pages falls back to the current page, so coordinates and hit tests still
    // have a page to work with there.
    const int page = PageAt(point);
    return GetPageView(page >= 0 ? page : GetCurrentPage());
}

void CQD_OPG_DisplayView::mousePressEvent(QMouseEvent* event) {
    if (QWidget* top = window()) top->activateWindow();
    const int page = PageAt(event->position().toPoint());
    // A press outside the pages has already activated the window, but it changes neither the
    // current page nor the focus.
    if (page < 0) return;
    SetCurrentPage(page);
    if (event->button() == Qt::LeftButton) setFocus();
    QWidget::mousePressEvent(event);
}

void CQD_OPG_DisplayView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    CQD_OPG_PageView* view = PageViewUnder(point);
    if (event->button() == Qt::RightButton && view) {
        // Both kinds of hit share one untyped pointer; the view passed along with it tells which
        // kind it is. Unsigned PDF fields count too, since signedOnly is false.
        void* hit = view->IsOfdPage() ? static_cast<void*>(OfdSignatureAt(view, point))
                                      : const_cast<XK::PdfAnnotInfo*>(PdfSignatureAt(view, point, false));
        IQD_SealTransition* seal = GetApp() ? GetApp()->GetSealTransition() : nullptr;
        // A hit without a seal module falls through to the default context menu.
        if (hit && seal) {
            seal->ShowSignatureContextMenu(view, point, hit);
            return;
        }
        if (GetApp() && GetApp()->IsContextMenuEnabled()) {
            if (IQD_UIMgr* ui = GetApp()->GetUIMgr()) {
                if (IQD_ContextMenu* menu = ui->GetDefaultContextMenu()) menu->Show(this, point.x(), point.y());
            }
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CQD_OPG_DisplayView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (GetEngine()) {
        if (CQD_OPG_PageView* view = PageViewUnder(point)) {
            const QPointF at = view->DevicePointToPage(point.x(), point.y());
            if (IQD_StatusBarMgr* bar = StatusBarMgr())
                bar->SetCoordinates(static_cast<float>(at.x()), static_cast<float>(at.y()));
            if (view->IsOfdPage()) {
                // Over an OFD page the cursor is set on each move, so it returns to the open hand
                // as soon as the pointer leaves a stamp.
                setCursor(OfdSignatureAt(view, point) ? m_pointingHand : m_openHand);
            } else if (PdfSignatureAt(view, point, true)) {
                // Signed fields have to be tested before the wider test below, which would match
                // them too and leave the cursor unchanged.
                setCursor(m_pointingHand);
            } else if (PdfSignatureAt(view, point, false)) {
                // An unsigned signature field keeps the cursor it has.
                return;
            } else {
                setCursor(m_openHand);
            }
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CQD_OPG_DisplayView::wheelEvent(QWheelEvent* event) {
    WheelDefault(event);
    // Accepting the event stops Qt from passing the wheel on to the parent widget, which could
    // otherwise scroll as well.
    event->accept();
}

void CQD_OPG_DisplayView::keyPressEvent(QKeyEvent* event) {
    // A key taken here ends the handling. A navigation key, by contrast, still goes on to the base
    // handler below.
    if (HandleViewKey(event)) return;
    if (!HandleNavigationKey(event)) {
        UpdateScrollBars();
        UpdateStatusBar(false);
    }
    QWidget::keyPressEvent(event);
}
