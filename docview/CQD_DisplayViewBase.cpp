/*
 * Puts a render engine's viewport on screen and turns scroll bars, keys, wheel and drags into
 * engine calls. Zoom, scroll offset, layout and rotation live in the engine; after changing them
 * the view repaints and copies the result to the scroll bars and, on most paths, the status bar.
 * The reading settings and page count have to be set before MakeEngine, which builds the engine
 * from them. While there is no engine, the operations that need one return early. m_updatingBars
 * keeps the view's own scroll bar updates from coming back as user scrolling.
 */
#include "docview/CQD_DisplayViewBase.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/IQD_App.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_StatusBarMgr.h"
#include "app/IQD_UIMgr.h"
#include "app/ZoomSlider.h"
#include "app/helpers/BitmapImage.h"
#include "docview/CChildFrmScrollBar.h"
#include "docview/CQD_Base_ChildFrame.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_ViewArea.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"

namespace {

const QString kPreferGroup = QStringLiteral("prefersetting");

}  // namespace

// Must stay in ascending order, because ZoomStep searches it by bisection and takes its first and
// last entries as the limits.
const std::vector<float>& CQD_DisplayViewBase::ZoomTable() {
    static const std::vector<float> table = {0.0833f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f,  1.25f,
                                             1.5f,    2.0f,   4.0f,  8.0f, 16.0f, 32.0f, 64.0f};
    return table;
}

// The slider helper works in percent while the engine works in factors, so 1.5 is passed on as
// 150.
int CQD_DisplayViewBase::SliderValueForZoom(float zoom) { return ZoomSliderValue(zoom * 100.0f); }

CQD_DisplayViewBase::CQD_DisplayViewBase(IQD_App* app, QWidget* parent) : QWidget(parent), m_app(app) {}

CQD_DisplayViewBase::~CQD_DisplayViewBase() = default;

void CQD_DisplayViewBase::SetAppearance(IQD_ChildFrame* frame, CQD_ViewArea* area) {
    m_frame = frame;
    m_area = area;
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(245, 247, 248));
    setPalette(colours);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt no longer fills the background before a paint, so a paint handler has to cover the
    // exposed area itself, also when PaintBitmap returns false.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
    setCursor(m_openHand);
}

// Falls back to the given default when there is no app or no registry manager, so callers need no
// check of their own.
QVariant CQD_DisplayViewBase::Preference(const QString& key, const QVariant& defaultValue) {
    IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr;
    return settings ? settings->Value(key, defaultValue, kPreferGroup) : defaultValue;
}

// Can return null, so callers test the result. A frame whose status bar widget is not an
// IQD_StatusBarMgr is treated like no frame and the app's bar is used.
IQD_StatusBarMgr* CQD_DisplayViewBase::StatusBarMgr() {
    // The view's own window's bar: what a view that is not (yet) the
    // active one shows goes to the bar shown with it, never to another's.
    if (m_frame) {
        if (auto* own = dynamic_cast<IQD_StatusBarMgr*>(m_frame->GetStatusBarWidget())) return own;
    }
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    return ui ? ui->GetStatusBarMgr() : nullptr;
}

// Later sources override earlier ones: a fresh record, then the preferences, then a stored history
// record, which replaces the whole of m_reading and not just its position.
void CQD_DisplayViewBase::LoadReadingSettings(int pageCount, const QString& sourcePath) {
    m_pageCount = pageCount;
    m_reading = ReadingHistoryRecord();
    m_reading.path = sourcePath;
    // The preference numbers its layouts differently from the engine: 1 and 2 change places and
    // the rest map to themselves. An unknown value leaves the record's default layout.
    switch (Preference(QStringLiteral("PageLayout"), 0).toInt()) {
        case 0: m_reading.layoutMode = 0; break;
        case 1: m_reading.layoutMode = 2; break;
        case 2: m_reading.layoutMode = 1; break;
        case 3: m_reading.layoutMode = 3; break;
        case 4: m_reading.layoutMode = 4; break;
        case 5: m_reading.layoutMode = 5; break;
        default: break;
    }
    const int zoomMode = Preference(QStringLiteral("ZoomMode"), 0).toInt();
    if (zoomMode >= 0 && zoomMode <= 3) m_reading.zoomMode = zoomMode;
    // An explicit zoom counts in mode 0 only. The preference holds a percentage, so 150 becomes
    // 1.5; a result outside kMinZoom to kMaxZoom is dropped and the default zoom stays.
    if (m_reading.zoomMode == 0) {
        const float zoom = Preference(QStringLiteral("ZoomTo"), 100).toFloat() / 100.0f;
        if (zoom >= kMinZoom && zoom <= kMaxZoom) m_reading.zoom = zoom;
    }
    if (Preference(QStringLiteral("RecordHistory"), false).toBool() && m_app && !sourcePath.isEmpty()) {
        ReadingHistoryRecord stored;
        if (m_app->LoadReadingHistory(sourcePath, stored)) {
            // The record is keyed to the path just opened, whatever path came back with it.
            stored.path = sourcePath;
            m_reading = stored;
        }
    }
}

// With an engine already present the proxy argument is not used: the engine is kept, and only the
// recorded position and zoom are applied again.
void CQD_DisplayViewBase::MakeEngine(IQD_RenderProxy* proxy) {
    if (!m_engine) {
        m_engine = std::make_unique<CQD_RenderEngine>(proxy, 0, static_cast<float>(logicalDpiX()));
        // Layout codes 4 and 5 are facing layouts with the first page alone.
        int layout = m_reading.layoutMode;
        uint8_t cover = m_reading.coverPageAlone ? 1 : 0;
        // Code 4 is handed over as layout 1 and code 5 as layout 3, both with the cover flag set.
        // Other codes keep the flag from the record.
        if (layout == 4 || layout == 5) {
            layout = layout == 4 ? 1 : 3;
            cover = 1;
        }
        // A single page has nothing to pair with or scroll on to, so any recorded layout gives way
        // to 0.
        if (m_pageCount == 1) layout = 0;
        m_engine->SetViewSettings(0, m_reading.zoomMode, layout, 0, 1.0f, cover);
        m_engine->SetViewportSize(width(), height());
    }
    m_engine->ScrollToPagePoint(m_reading.page, m_reading.zoom, m_reading.x, m_reading.y, true);
    const int mode = m_reading.zoomMode;
    // Follows the scroll because going to a page may reset the zoom mode. Modes 3 and 4 are not
    // applied again here.
    if (mode == 0 || mode == 1 || mode == 2 || mode == 5) m_engine->SetZoom(mode, m_reading.zoom);
    m_currentPage = m_engine->GetCurrentPage();
    UpdateScrollBars();
}

void CQD_DisplayViewBase::ReleaseEngine() { m_engine.reset(); }

// The false result lets the caller paint something else when the widget is empty or there is no
// engine or bitmap.
bool CQD_DisplayViewBase::PaintBitmap(QPainter& painter) {
    if (rect().isEmpty() || !m_engine) return false;
    XK::CFX_DIBitmap* bitmap = m_engine->GetBitmap();
    if (!bitmap) return false;
    // The viewport bitmap is opaque.
    painter.drawImage(0, 0, BitmapImageView(bitmap, true));
    return true;
}

// Unlike update(), repaint() paints before it returns. Callers then pass true to UpdateScrollBars
// so that the same picture is not painted twice.
void CQD_DisplayViewBase::RepaintNow() { repaint(); }

void CQD_DisplayViewBase::UpdateScrollBars(bool viewPainted) {
    if (!m_engine || !m_area) {
        update();
        return;
    }
    const auto [cw, ch] = m_engine->GetContentSize();
    const auto [sx, sy] = m_engine->GetScrollPos();
    const int w = width();
    const int h = height();
    QScrollBar* hBar = m_area->GetHorizontalBar();
    QScrollBar* vBar = m_area->GetVerticalBar();
    if (hBar) {
        // One pixel of overflow is tolerated: at a width of 800, content of 801 hides the bar and
        // content of 802 shows it. Full screen hides it regardless.
        if (w >= cw - 1 || m_fullScreen) {
            hBar->hide();
        } else {
            const int perRow = std::max(1, m_engine->GetPagesPerRow());
            // A page step is one page's share of the row: content 1200 wide with two pages per row
            // gives 600.
            hBar->setPageStep(std::max(1, cw / perRow));
            // Narrowing the range can clamp the bar's value and emit a change. With the flag set
            // OnScrollBarValue ignores it; otherwise the engine would be scrolled while the bars
            // are still being set.
            m_updatingBars = true;
            // The range is stretched to include the current offset. With content 1000, width 800
            // and offset 250 the maximum is 250, not 200, so setValue below is not clamped to
            // another position.
            hBar->setRange(0, std::max(cw - w, sx));
            m_updatingBars = false;
            if (hBar->value() != sx) {
                m_updatingBars = true;
                hBar->setValue(sx);
                m_updatingBars = false;
            }
            hBar->show();
        }
    }
    if (vBar) {
        if (h >= ch - 1 || m_fullScreen) {
            vBar->hide();
        } else {
            // The step is the average page height: content 5000 high over 10 pages gives 500. The
            // inner max avoids dividing by zero while the page count is 0.
            vBar->setPageStep(std::max(1, ch / std::max(1, m_pageCount)));
            m_updatingBars = true;
            vBar->setRange(0, std::max(ch - h, sy));
            m_updatingBars = false;
            if (vBar->value() != sy) {
                m_updatingBars = true;
                vBar->setValue(sy);
                m_updatingBars = false;
            }
            vBar->show();
        }
    }
    // A view its caller has just repainted shows the engine's picture
    // already; painting it again would only copy the same pixels.
    if (!viewPainted) update();
}

// Changes made by UpdateScrollBars itself stop at the first test. An unchanged value returns early
// too, which saves a repaint.
void CQD_DisplayViewBase::OnScrollBarValue(Qt::Orientation orientation, int value, bool buttonHeld) {
    if (m_updatingBars || !m_engine) return;
    const int layout = m_engine->GetLayoutMode();
    // Page-by-page layouts take the bar's value on release only.
    if ((layout == 0 || layout == 1) && buttonHeld) return;
    const auto [sx, sy] = m_engine->GetScrollPos();
    if (orientation == Qt::Horizontal) {
        if (value == sx) return;
        m_engine->SetScrollX(value);
    } else {
        if (value == sy) return;
        m_engine->SetScrollY(value);
    }
    RepaintNow();
    // Brings both bars in line with the offset the engine reports after the scroll, which need not
    // equal the value asked for.
    UpdateScrollBars(true);
    UpdateStatusBar(false);
}

void CQD_DisplayViewBase::NotifyThumbnailPage() {
    // Only frames derived from CQD_Base_ChildFrame are told; for another frame, or none, nothing
    // happens.
    if (auto* frame = dynamic_cast<CQD_Base_ChildFrame*>(m_frame)) frame->NotifyThumbnailPage(m_currentPage);
}

// The current page is refreshed and the thumbnail page told before the bar is looked up, so both
// happen even without a status bar.
void CQD_DisplayViewBase::UpdateStatusBar(bool withPageCount) {
    if (!m_engine) return;
    m_currentPage = m_engine->GetCurrentPage();
    NotifyThumbnailPage();
    IQD_StatusBarMgr* bar = StatusBarMgr();
    if (!bar) return;
    if (withPageCount) bar->SetPageCount(m_pageCount);
    const float zoom = m_engine->GetZoom();
    // A factor of 1.25 reads "125.00%".
    bar->SetStatusText(QString::number(static_cast<double>(zoom) * 100.0, 'f', 2) + QStringLiteral("%"));
    bar->SetZoomSliderValue(SliderValueForZoom(zoom));
    if (bar->GetCurrentPageIndex() != m_currentPage) bar->SetCurrentPageIndex(m_currentPage);
}

// Moves to the nearest table entry strictly beyond the current zoom, which need not be in the
// table: 1.1 goes in to 1.25 and out to 1.0, while 1.0 goes out to 0.75. False means nothing
// changed, and WheelDefault then skips its correction scroll.
bool CQD_DisplayViewBase::ZoomStep(bool zoomIn) {
    if (!m_engine) return false;
    const std::vector<float>& table = ZoomTable();
    const float z = m_engine->GetZoom();
    float next = 0.0f;
    if (zoomIn) {
        // Keeps upper_bound from returning end(), which must not be dereferenced. The matching
        // test below keeps the step back from passing begin().
        if (table.back() <= z) return false;
        next = *std::upper_bound(table.begin(), table.end(), z);
    } else {
        if (table.front() >= z) return false;
        next = *(std::lower_bound(table.begin(), table.end(), z) - 1);
    }
    // A step that lands on a fit zoom takes that fit's mode instead of a plain factor. When
    // several match the first test wins, so a fit zoom that equals 1.0 is kept as a fit and not as
    // mode 4.
    int mode = 0;
    if (RenderFuzzyEqual(next, m_engine->GetFitZoom(5))) {
        mode = 5;
    } else if (RenderFuzzyEqual(next, m_engine->GetFitZoom(2))) {
        mode = 2;
    } else if (RenderFuzzyEqual(next, m_engine->GetFitZoom(1))) {
        mode = 1;
    } else if (RenderFuzzyEqual(next, 1.0f)) {
        mode = 4;
    }
    m_engine->SetZoom(mode, next);
    UpdateScrollBars();
    UpdateStatusBar(false);
    OnZoomChanged();
    return true;
}

// The content follows the pointer: dragging from y 100 down to y 130 scrolls by -30, which moves
// the view towards the top.
void CQD_DisplayViewBase::ScrollByDrag(const QPoint& newPoint, const QPoint& anchor, bool bounded) {
    if (!m_engine) return;
    const auto [cw, ch] = m_engine->GetContentSize();
    if (ch <= height() && cw <= width()) return;
    const int layout = m_engine->GetLayoutMode();
    // In the page-by-page layouts the content can exceed the view while the current page lies
    // wholly inside it; a drag then does nothing.
    if (layout == 0 || layout == 1) {
        const RenderRect page = m_engine->GetPageViewRect(m_engine->GetCurrentPage());
        const QRect pageRect(static_cast<int>(page.left), static_cast<int>(page.top), static_cast<int>(page.width),
                             static_cast<int>(page.height));
        if (rect().contains(pageRect)) return;
    }
    m_engine->ScrollBy(anchor.x() - newPoint.x(), anchor.y() - newPoint.y(), bounded);
    RepaintNow();
    UpdateScrollBars(true);
    m_currentPage = m_engine->GetCurrentPage();
    NotifyThumbnailPage();
}

void CQD_DisplayViewBase::GoToPageTop(int pageIndex) {
    if (!m_engine || pageIndex < 0 || pageIndex >= m_pageCount) return;
    // The page's own corner drawn at its view rectangle's top left, whatever
    // the page's and the view's rotation.
    XK::CFX_Matrix matrix;
    XK::CFX_Matrix inverse;
    XK::CFX_RectF box;
    float x = 0.0f;
    float y = 0.0f;
    // Undoes the page matrix for the view rectangle's corner (0, 0). If the matrix maps y to 800 -
    // y, the result is page point (0, 800). Without a usable matrix, page point (0, 0) is the
    // target.
    if (m_engine->GetPagePointMatrix(pageIndex, matrix, box) && matrix.GetInverse(inverse)) inverse.TransformPoint(x, y);
    ScrollToPagePoint(pageIndex, x, y);
    RepaintNow();
}

void CQD_DisplayViewBase::ScrollToPagePoint(int pageIndex, float x, float y) {
    if (!m_engine) return;
    m_engine->ScrollToPagePoint(pageIndex, m_engine->GetZoom(), x, y, true);
    // UpdateStatusBar below reads the page from the engine again, so the engine's answer is the
    // one that stays.
    m_currentPage = pageIndex;
    UpdateScrollBars();
    UpdateStatusBar(false);
}

// Takes off the page's offset and the zoom first, then inverts the page matrix. With the page's
// left edge at 100 and zoom 2, device x 300 becomes 100 before the inverse is applied. On false,
// the output is left untouched.
bool CQD_DisplayViewBase::DevicePointToPage(int pageIndex, const QPointF& device, QPointF& page) {
    if (!m_engine) return false;
    XK::CFX_Matrix matrix;
    XK::CFX_Matrix inverse;
    XK::CFX_RectF box;
    if (!m_engine->GetPagePointMatrix(pageIndex, matrix, box) || !matrix.GetInverse(inverse)) return false;
    const RenderRect rect = m_engine->GetPageViewRect(pageIndex);
    const float zoom = m_engine->GetZoom();
    float x = (static_cast<float>(device.x()) - rect.left) / zoom;
    float y = (static_cast<float>(device.y()) - rect.top) / zoom;
    inverse.TransformPoint(x, y);
    page = QPointF(x, y);
    return true;
}

// Runs the steps of DevicePointToPage backwards: matrix, zoom, then offset, so 100 after the
// matrix becomes 100 * 2 + 100 = 300.
bool CQD_DisplayViewBase::PagePointToDevice(int pageIndex, const QPointF& page, QPointF& device) {
    if (!m_engine) return false;
    XK::CFX_Matrix matrix;
    XK::CFX_RectF box;
    if (!m_engine->GetPagePointMatrix(pageIndex, matrix, box)) return false;
    const RenderRect rect = m_engine->GetPageViewRect(pageIndex);
    const float zoom = m_engine->GetZoom();
    float x = static_cast<float>(page.x());
    float y = static_cast<float>(page.y());
    matrix.TransformPoint(x, y);
    device = QPointF(rect.left + x * zoom, rect.top + y * zoom);
    return true;
}

QPoint CQD_DisplayViewBase::TopLeftPagePoint(int pageIndex) {
    if (!m_engine || !m_engine->IsPageVisible(pageIndex)) return {0, 0};
    const RenderRect page = m_engine->GetPageViewRect(pageIndex);
    // A page scrolled partly out has a negative edge. Clamping -50 to 0 asks for the page point
    // under the widget's first pixel instead of the hidden corner.
    const int left = std::max(0, static_cast<int>(page.left));
    const int top = std::max(0, static_cast<int>(page.top));
    QPointF point;
    if (!DevicePointToPage(pageIndex, QPointF(left, top), point)) return {0, 0};
    // Fractions of a page unit are cut off, so a saved or restored position can differ from the
    // exact one by less than one unit.
    return {static_cast<int>(point.x()), static_cast<int>(point.y())};
}

void CQD_DisplayViewBase::SetLayoutMode(int mode) {
    if (!m_engine) return;
    if (m_engine->GetLayoutMode() == mode) {
        UpdateScrollBars();
        UpdateStatusBar(false);
        return;
    }
    // Page, point and zoom are read before the switch, since they describe the position in the old
    // layout.
    const int page = m_currentPage;
    const QPoint point = TopLeftPagePoint(page);
    const float zoom = m_engine->GetZoom();
    const int zoomMode = m_engine->GetZoomMode();
    m_engine->SetLayoutMode(mode);
    ScrollToPagePoint(page, static_cast<float>(point.x()), static_cast<float>(point.y()));
    // The scroll above may have reset the zoom mode, so mode and factor are put back last and the
    // bars are set once more for the resulting content size.
    m_engine->SetZoom(zoomMode, zoom);
    UpdateScrollBars();
    OnLayoutChanged();
}

void CQD_DisplayViewBase::Rotate(bool clockwise) {
    if (!m_engine) return;
    const int page = m_currentPage;
    const float zoom = m_engine->GetZoom();
    // Adding 270 instead of subtracting 90 keeps the remainder from going negative: 0 turned
    // anticlockwise gives 270, and 90 gives 0.
    const int rotation = (m_engine->GetRotation() + (clockwise ? 90 : 270)) % 360;
    m_engine->SetRotation(rotation);
    m_engine->ScrollToPagePoint(page, zoom, 0.0f, 0.0f, false);
    UpdateScrollBars();
}

// Reads the position from the live engine, so it has to run before ReleaseEngine; without an
// engine, a document or a source path nothing is saved.
void CQD_DisplayViewBase::SaveReadingHistory() {
    IQD_Base_Document* document = GetBaseDocument();
    if (!m_app || !m_engine || !document) return;
    const QString path = document->GetSourceFileName();
    if (path.isEmpty()) return;
    ReadingHistoryRecord record;
    record.path = path;
    record.page = m_currentPage;
    const QPoint point = TopLeftPagePoint(m_currentPage);
    record.x = static_cast<float>(point.x());
    record.y = static_cast<float>(point.y());
    record.layoutMode = m_engine->GetLayoutMode();
    record.zoomMode = m_engine->GetZoomMode();
    record.zoom = m_engine->GetZoom();
    // Layout codes 4 and 5 reach the engine as 1 and 3, so the cover flag has to be stored beside
    // the layout for MakeEngine to restore them.
    record.coverPageAlone = m_engine->GetCoverPageAlone() != 0;
    m_app->SaveReadingHistory(record);
}

int CQD_DisplayViewBase::PageAt(const QPoint& point) {
    if (!m_engine || m_pageCount <= 0) return -1;
    // Asking for a page's view rectangle brings its visibility up to date
    // after a scroll that was not painted yet.
    auto visibleAt = [this, &point](int i, bool& visible) {
        const RenderRect r = m_engine->GetPageViewRect(i);
        visible = m_engine->IsPageVisible(i);
        const QRect box(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.width),
                        static_cast<int>(r.height));
        return visible && box.contains(point);
    };
    // The visible pages are one run of indexes around the current page; a
    // long document is not walked whole on every mouse move.
    bool visible = false;
    // SetCurrentPage stores any index unchecked, so it is brought into range before the engine is
    // asked about it.
    int first = std::clamp(m_currentPage, 0, m_pageCount - 1);
    visibleAt(first, visible);
    if (visible) {
        // Walks back to the start of the visible run, then tests forward until the run ends. With
        // pages 4 to 6 visible and 5 current, it backs up to 4 and stops at 7. A point in a gap
        // between pages gives -1.
        while (first > 0) {
            bool before = false;
            visibleAt(first - 1, before);
            if (!before) break;
            --first;
        }
        for (int i = first; i < m_pageCount; ++i) {
            if (visibleAt(i, visible)) return i;
            if (!visible) break;
        }
        return -1;
    }
    // The current page is out of view, so there is no known run to start from and every page is
    // tried.
    for (int i = 0; i < m_pageCount; ++i) {
        if (visibleAt(i, visible)) return i;
    }
    return -1;
}

// For a width of 500, x from 479 to 498 matches, which is 20 pixels; the outermost pixel, 499, is
// left out.
bool CQD_DisplayViewBase::InCornerSquare(const QPoint& point) const {
    const int right = width() - 2;
    const int bottom = height() - 2;
    return point.x() > right - 20 && point.x() <= right && point.y() > bottom - 20 && point.y() <= bottom;
}

bool CQD_DisplayViewBase::HandleNavigationKey(QKeyEvent* event) {
    if (!m_engine) return false;
    // Drops other modifiers, such as the keypad flag, so that Ctrl with a keypad Page Up still
    // counts as Ctrl alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrlOnly = mods == Qt::ControlModifier;
    const float zoom = m_engine->GetZoom();
    // An arrow key moves a twentieth of the view, scaled by the zoom: height 800 at zoom 1.5 gives
    // 40 * 1.5 = 60 pixels.
    const int v = static_cast<int>(zoom * static_cast<float>(height() / 20));
    const int h = static_cast<int>(zoom * static_cast<float>(width() / 20));
    const int last = std::max(0, m_pageCount - 1);
    const int layout = m_engine->GetLayoutMode();
    // Facing layouts turn a whole row: from page index 4 with two pages per row, Page Down goes to
    // 6.
    const int step = (layout == 1 || layout == 3) ? std::max(1, m_engine->GetPagesPerRow()) : 1;
    switch (event->key()) {
        case Qt::Key_Home: m_engine->ScrollToPagePoint(0, zoom, 0.0f, 0.0f, true); break;
        case Qt::Key_End: m_engine->ScrollToPagePoint(last, zoom, 0.0f, 0.0f, true); break;
        case Qt::Key_Left: m_engine->ScrollBy(-h, 0, false); break;
        case Qt::Key_Right: m_engine->ScrollBy(h, 0, false); break;
        case Qt::Key_Up: m_engine->ScrollBy(0, -v, false); break;
        case Qt::Key_Down: m_engine->ScrollBy(0, v, false); break;
        case Qt::Key_PageUp:
            // Reported as handled without any scrolling, so the caller does not treat it as an
            // unknown key.
            if (ctrlOnly) return true;
            m_engine->ScrollToPagePoint(std::max(0, m_engine->GetCurrentPage() - step), zoom, 0.0f, 0.0f, true);
            break;
        case Qt::Key_PageDown:
            if (ctrlOnly) return true;
            m_engine->ScrollToPagePoint(std::min(last, m_engine->GetCurrentPage() + step), zoom, 0.0f, 0.0f, true);
            break;
        default: return false;
    }
    // Going to a page may reset the zoom mode; a fit zoom stays in force.
    RepaintNow();
    UpdateScrollBars(true);
    UpdateStatusBar(false);
    return true;
}

bool CQD_DisplayViewBase::HandleViewKey(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Tested first so that Escape in full screen keeps the current tool. Outside full screen F11
    // falls through to false.
    if ((key == Qt::Key_Escape || key == Qt::Key_F11) && m_app && m_app->IsFullScreen()) {
        m_app->ExitFullScreen();
        return true;
    }
    if (key == Qt::Key_Escape) {
        SelectHandTool();
    } else if (key == Qt::Key_A && (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
        if (IQD_Base_Document* document = GetBaseDocument()) document->RefreshPages();
    } else {
        return false;
    }
    // Qt's default handler leaves the event ignored, so unless the caller accepts it, it travels
    // on to the parent widget although this returns true.
    QWidget::keyPressEvent(event);
    return true;
}

void CQD_DisplayViewBase::WheelDefault(QWheelEvent* event) {
    if (!m_engine) return;
    const QPoint position = event->position().toPoint();
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        // The page point under the pointer has to be taken before ZoomStep changes the mapping.
        // Over no page the zoom still happens, just without the correction.
        const int page = PageAt(position);
        QPointF pagePoint;
        const bool mapped = page >= 0 && DevicePointToPage(page, QPointF(position), pagePoint);
        if (ZoomStep(delta > 0) && mapped) {
            QPointF device;
            if (PagePointToDevice(page, pagePoint, device)) {
                const QPoint now(static_cast<int>(device.x()), static_cast<int>(device.y()));
                // Moves the remembered point back under the pointer: pointer at (200, 200) and
                // point now at (260, 240) scrolls by (60, 40).
                ScrollByDrag(position, now, false);
            }
        }
        UpdateScrollBars();
    } else {
        // Qt reports a turn away from the user as positive, so the sign is flipped to move up. A
        // common notch of 120 scrolls 120 pixels.
        m_engine->ScrollBy(0, -delta, false);
        RepaintNow();
        UpdateScrollBars(true);
    }
    UpdateStatusBar(false);
}

void CQD_DisplayViewBase::resizeEvent(QResizeEvent* event) {
    QWidget* top = window();
    // A minimised window keeps the engine's last viewport size, so the position is not recomputed
    // for a size nobody sees.
    if (top && top->isMinimized()) return;
    if (m_engine) {
        // Before MakeEngine there is nothing to resize, as it passes the size at that moment. The
        // hook below runs after engine and bars have the new size.
        m_engine->SetViewportSize(width(), height());
        UpdateScrollBars();
        UpdateStatusBar(false);
        OnViewResized();
    }
    QWidget::resizeEvent(event);
}
