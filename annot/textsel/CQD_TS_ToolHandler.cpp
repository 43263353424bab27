/*
 * Turns mouse gestures into text selections held by the page views, and keeps the lists that find
 * them again. A left press clears the old selection, remembers the page view and starts the
 * engine; a move asks the engine for a band or for spans per page, resolves them to character
 * boxes and hands those to the page views. SelectOnPage and ClearPage maintain the map of marked
 * views, UpdateLists the copying order, so UpdateLists has to run after a page view's selection
 * has changed. A release ends the gesture but leaves selection and lists for copying and the
 * context menu.
 */
#include "annot/textsel/CQD_TS_ToolHandler.h"

#include <algorithm>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "annot/ToolPage.h"
#include "annot/textsel/CharBoxLookup.h"
#include "app/IQD_App.h"
#include "app/IQD_UIMgr.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_PageView.h"
#include "docview/pdf/IQD_PDF_PageView.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/render/CTextSelection.h"

namespace {

// Has to stay equal to kPermissionExport of the command set, so that Ctrl+C and the menu's copy
// command ask for the same right.
constexpr uint32_t kExportRight = 16;

// The cast makes this a no-op for null and for documents that are not IQD_OFD_Document.
void ClearAnnotSelectionOf(IQD_Base_Document* document) {
    if (auto* ofd = dynamic_cast<IQD_OFD_Document*>(document)) ofd->ClearAnnotSelection();
}

void SetIBeam(IQD_PageView* view) {
    if (QWidget* display = view ? view->GetDisplayView() : nullptr) display->setCursor(Qt::IBeamCursor);
}

// PDF text rectangles come as user-space boxes (left, bottom, width, height)
// already; OFD boxes as (x, y, width, height).
struct PageCorners {
    QPointF start;
    QPointF end;
    bool valid = false;
};

// Gives the points where reading starts and ends on a page, in that page's own space; they stand
// in for the open ends of a span. valid stays false for a null view or a page that is not there,
// since (0, 0) alone could be a real corner.
PageCorners CornersOf(IQD_PageView* view) {
    PageCorners corners;
    if (auto* ofd = dynamic_cast<IQD_OFD_PageView*>(view)) {
        XK::CPage* page = ofd->GetSdkPage();
        if (!page) return corners;
        XK::CFX_RectF box;
        page->GetVisibleBox(box);
        corners.start = QPointF(box.left, box.top);
        corners.end = QPointF(box.right(), box.bottom());
        corners.valid = true;
    } else if (auto* pdf = dynamic_cast<IQD_PDF_PageView*>(view)) {
        XK::PdfPage* page = pdf->GetPdfPage();
        if (!page) return corners;
        const XK::CFX_RectF box = page->GetGeometry().userBox;
        // In user space y grows upwards and box.top holds the lower edge, so reading starts at top
        // + height. A box of left 0, top 0, width 595, height 842 gives start (0, 842) and end
        // (595, 0).
        corners.start = QPointF(box.left, box.top + box.height);
        corners.end = QPointF(box.right(), box.top);
        corners.valid = true;
    }
    return corners;
}

bool IsNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

}  // namespace

CQD_TS_ToolHandler::CQD_TS_ToolHandler(IQD_App* app) : m_app(app) {}

CQD_TS_ToolHandler::~CQD_TS_ToolHandler() = default;

QString CQD_TS_ToolHandler::GetName() { return QStringLiteral("TextSel"); }

void CQD_TS_ToolHandler::Activate() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (!document) return;
    if (document->IsOfdDocument()) ClearAnnotSelectionOf(document);
    SetIBeam(document->GetCurrentPageView());
}

// Drops the gesture before the selections, so that a later mouse move finds no press to continue.
// With m_pressView null, SelectAllOnPage does nothing until the next press.
void CQD_TS_ToolHandler::Deactivate() {
    m_pressView = nullptr;
    m_dragSelections.clear();
    EndPress();
    if (m_app && m_app->GetActiveDocument()) ClearAllSelections();
}

void CQD_TS_ToolHandler::ForgetDocument(IQD_Base_Document* document) {
    m_pressView = nullptr;
    EndPress();
    RemoveDocument(document);
}

// Uses the document pointer only as a map key and never calls through it; a second call for the
// same document erases nothing. The press view and the drag's text selections go whichever
// document they belong to, because they are not kept per document.
void CQD_TS_ToolHandler::RemoveDocument(IQD_Base_Document* document) {
    m_documents.erase(document);
    m_pressView = nullptr;
    m_dragSelections.clear();
}

// Creates empty lists on first use, after which KnowsDocument is true. Code that only reads uses
// find instead, so that asking about a document does not add it.
CQD_TS_ToolHandler::DocumentLists& CQD_TS_ToolHandler::Lists(IQD_Base_Document* document) {
    return m_documents[document];
}

bool CQD_TS_ToolHandler::HasCapture() { return m_engine.IsPressed() || !CollectSelectedText().isEmpty(); }

// Asks the page views for their text at the time of the call, so the result follows the present
// selection. Without an active document, or without lists for it, the text is empty.
QString CQD_TS_ToolHandler::CollectSelectedText() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    const auto it = m_documents.find(document);
    if (!document || it == m_documents.end()) return {};
    QString text;
    for (IQD_PageView* view : it->second.listed) text += view->GetSelectedText();
    return text;
}

bool CQD_TS_ToolHandler::HasSelection() { return !SelectedPageViews(m_app ? m_app->GetActiveDocument() : nullptr).empty(); }

// Page order comes from the map's key, the page index. The rectangles are asked for again because
// a page view can have lost its selection while its entry is still in the map; such a view is left
// out.
std::vector<IQD_PageView*> CQD_TS_ToolHandler::SelectedPageViews(IQD_Base_Document* document) {
    std::vector<IQD_PageView*> out;
    const auto it = m_documents.find(document);
    if (!document || it == m_documents.end()) return out;
    std::vector<XK::CFX_RectF> rects;
    for (const auto& [index, view] : it->second.marked) {
        rects.clear();
        view->GetTextSelectionRects(rects);
        if (!rects.empty()) out.push_back(view);
    }
    return out;
}

std::vector<IQD_PageView*> CQD_TS_ToolHandler::ListedPageViews(IQD_Base_Document* document) {
    const auto it = m_documents.find(document);
    return it == m_documents.end() ? std::vector<IQD_PageView*>{} : it->second.listed;
}

void CQD_TS_ToolHandler::ClearAllSelections() {
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    const auto it = m_documents.find(document);
    if (!document || it == m_documents.end()) return;
    bool cleared = false;
    std::vector<XK::CFX_RectF> rects;
    for (const auto& [index, view] : it->second.marked) {
        rects.clear();
        view->GetTextSelectionRects(rects);
        if (rects.empty()) continue;
        // Only views that still hold rectangles are cleared, and a repaint is asked for only if
        // there was one, so a press with nothing selected costs no redraw here.
        view->ClearTextSelection();
        cleared = true;
    }
    it->second.marked.clear();
    it->second.listed.clear();
    if (cleared) RepaintView(document->GetCurrentPageView());
}

void CQD_TS_ToolHandler::RepaintView(IQD_PageView* view) {
    if (QWidget* display = view ? view->GetDisplayView() : nullptr) display->update();
}

// A page that keeps its text keeps its place in the list; one that loses it is taken out and goes
// to the end when it gains text again. With pages 1, 2 listed, emptying 1 and selecting on it
// again gives 2, 1, and the copied text follows that order.
void CQD_TS_ToolHandler::UpdateLists(IQD_PageView* view) {
    IQD_Base_Document* document = view ? view->GetDocument() : nullptr;
    if (!document) return;
    std::vector<IQD_PageView*>& listed = Lists(document).listed;
    const auto at = std::find(listed.begin(), listed.end(), view);
    const bool hasText = !view->GetSelectedText().isEmpty();
    if (at != listed.end() && !hasText) listed.erase(at);
    if (at == listed.end() && hasText) listed.push_back(view);
}

// An empty set goes through ClearPage, so an entry is put into marked only together with
// rectangles. The page index is the key: selecting on the same page again replaces its entry
// instead of adding one.
void CQD_TS_ToolHandler::SelectOnPage(IQD_PageView* view, const std::vector<XK::CFX_RectF>& rects) {
    if (!view) return;
    if (rects.empty()) {
        ClearPage(view);
        return;
    }
    view->SetTextSelection(rects);
    if (IQD_Base_Document* document = view->GetDocument())
        Lists(document).marked[view->GetPageIndex()] = view;
}

void CQD_TS_ToolHandler::ClearPage(IQD_PageView* view) {
    if (!view) return;
    view->ClearTextSelection();
    if (IQD_Base_Document* document = view->GetDocument()) {
        const auto it = m_documents.find(document);
        if (it != m_documents.end()) it->second.marked.erase(view->GetPageIndex());
    }
}

// ---- the two ways of selecting ---------------------------------------------------------------

std::vector<XK::CFX_RectF> CQD_TS_ToolHandler::AreaRects(IQD_PageView* view, const XK::CFX_RectF& area) {
    std::vector<XK::CFX_RectF> out;
    if (auto* pdf = dynamic_cast<IQD_PDF_PageView*>(view)) {
        if (const XK::PdfTextPage* text = pdf->GetTextPage()) out = text->GetAreaRects(area);
        return out;
    }
    if (!view) return out;
    std::vector<XK::CFX_RectF> boxes;
    view->GetObjectRects(boxes);
    return TextSelectEngine::BoxesCutBy(boxes, area);
}

std::vector<XK::CFX_RectF> CQD_TS_ToolHandler::FlowRects(IQD_PageView* view, const QPointF& from, const QPointF& to,
                                                         std::unique_ptr<XK::CTextSelection>* reuse) {
    std::vector<XK::CFX_RectF> out;
    if (auto* pdf = dynamic_cast<IQD_PDF_PageView*>(view)) {
        if (const XK::PdfTextPage* text = pdf->GetTextPage()) {
            out = text->GetFlowRects({static_cast<float>(from.x()), static_cast<float>(from.y())},
                                     {static_cast<float>(to.x()), static_cast<float>(to.y())});
        }
        return out;
    }
    auto* ofd = dynamic_cast<IQD_OFD_PageView*>(view);
    std::unique_ptr<XK::CTextSelection> made;
    // The slot is the caller's when one is given, else the local one, which is destroyed on
    // return. A filled slot is used as it is, without a look at the view's text data, so a caller
    // has to keep one slot per page view, as m_dragSelections does.
    std::unique_ptr<XK::CTextSelection>& slot = reuse ? *reuse : made;
    if (!slot && ofd) slot = XK::CreateTextSelection(ofd->GetTextData());
    XK::CTextSelection* selection = slot.get();
    // Two equal points select nothing (the selection would keep an end
    // point of its own).
    if (!selection || from == to) return out;
    selection->SetDragPoints(static_cast<float>(from.x()), static_cast<float>(from.y()), static_cast<float>(to.x()),
                             static_cast<float>(to.y()));
    XK::CTextSelectionResult result;
    std::vector<XK::CFX_RectF> lines;
    if (!selection->GetSelection(result, lines)) return out;
    out.reserve(static_cast<size_t>(result.GetCount()));
    XK::CSelectedChar character;
    // One box per selected character is returned; the line rectangles that GetSelection also fills
    // are not used.
    for (int i = 0; i < result.GetCount(); ++i)
        if (result.GetAt(i, character)) out.push_back(character.GetBox());
    return out;
}

// Because an empty result clears the page, a band drawn back off the text deselects what it had
// cut before.
void CQD_TS_ToolHandler::AreaSelect(IQD_PageView* view, const XK::CFX_RectF& area) {
    SelectOnPage(view, AreaRects(view, area));
    UpdateLists(view);
}

// The null test matters because FlowSelect passes on what the document returns for a page index.
// An empty result leaves the page view's selection as it is here, unlike in AreaSelect.
void CQD_TS_ToolHandler::FlowOnPage(IQD_PageView* view, const QPointF& from, const QPointF& to) {
    if (!view) return;
    // Indexing the map makes an empty slot on the page's first visit, which FlowRects fills; later
    // moves of the same drag find it there. The slots last until the next press or the release.
    const std::vector<XK::CFX_RectF> rects = FlowRects(view, from, to, &m_dragSelections[view]);
    if (!rects.empty()) SelectOnPage(view, rects);
    UpdateLists(view);
}

void CQD_TS_ToolHandler::FlowSelect(IQD_PageView* pressView, IQD_PageView* currentView,
                                    const std::vector<TextSelectEngine::Span>& spans) {
    IQD_Base_Document* document = pressView ? pressView->GetDocument() : nullptr;
    if (!document || !currentView) return;
    // Every move starts again from nothing: the selection shows the
    // current drag only.
    document->RefreshPages();
    if (const auto it = m_documents.find(document); it != m_documents.end()) it->second.marked.clear();
    for (const TextSelectEngine::Span& span : spans) {
        // The two views the gesture already holds are used directly; the document is asked only
        // for pages between them.
        IQD_PageView* view = span.page == pressView->GetPageIndex()     ? pressView
                             : span.page == currentView->GetPageIndex() ? currentView
                                                                        : document->GetPageView(span.page);
        if (span.from && span.to) {
            FlowOnPage(view, *span.from, *span.to);
            continue;
        }
        // A missing from means the start of the page and a missing to its end. A span with only
        // from runs from that point to the end corner, one with neither covers the page from
        // corner to corner. Spans with both ends were handled above and need no corners.
        const PageCorners corners = CornersOf(view);
        if (!view || !corners.valid) continue;
        FlowOnPage(view, span.from.value_or(corners.start), span.to.value_or(corners.end));
    }
}

// ---- input ------------------------------------------------------------------------------------

bool CQD_TS_ToolHandler::OnKeyDown(int key, Qt::KeyboardModifiers /*modifiers*/) {
    // The modifiers held now, as the platform reports them.
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    // Shift or Alt held as well rules the shortcut out: Ctrl+Shift+C copies nothing here.
    const bool control = (held & Qt::ControlModifier) && !(held & (Qt::ShiftModifier | Qt::AltModifier));
    IQD_Base_Document* document = m_app ? m_app->GetActiveDocument() : nullptr;
    if (key == Qt::Key_C && control && document && document->HasPermission(kExportRight)) {
        const QString text = CollectSelectedText();
        // Without selected text the clipboard keeps what it held.
        if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    }
    // The view keeps its navigation and Escape; every other key is the
    // tool's.
    return !IsNavigationKey(key);
}

bool CQD_TS_ToolHandler::OnLButtonDown(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    // Has to come before listed is emptied below and before the new press: it finds the views to
    // clear through the lists of the last gesture.
    ClearAllSelections();
    IQD_Base_Document* document = view->GetDocument();
    if (document && document->IsOfdDocument()) ClearAnnotSelectionOf(document);
    m_dragSelections.clear();
    m_pressView = view;
    if (document) {
        DocumentLists& lists = Lists(document);
        lists.listed.clear();
    }
    XK::CFX_RectF box;
    // Whether a character lies under the point is settled once, at the press, and handed to the
    // engine, which chooses between reading flow and band from it.
    m_engine.Press(point, FindCharBoxAtPoint(view, point, box));
    return true;
}

bool CQD_TS_ToolHandler::OnLButtonUp(IQD_PageView* view, const QPoint& /*point*/) {
    // The press has to be tested before EndPress ends it. update() only schedules the paint, so
    // the view is drawn after the release. m_pressView is kept, for SelectAllOnPage.
    if (m_engine.IsPressed()) RepaintView(view);
    EndPress();
    m_dragSelections.clear();
    return true;
}

bool CQD_TS_ToolHandler::OnLButtonDblClk(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    ClearAllSelections();
    XK::CFX_RectF box;
    if (FindCharBoxAtPoint(view, point, box)) {
        SelectOnPage(view, {box});
        RepaintView(view);
    }
    // Runs for a miss too; the view then has no text and is taken off the list if it was on it.
    UpdateLists(view);
    return true;
}

bool CQD_TS_ToolHandler::OnMouseMove(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    SetIBeam(view);
    if (!m_engine.IsPressed()) return true;
    // The engine gets both the page of the press and the page under the pointer, as the two differ
    // once a drag leaves its first page.
    const TextSelectEngine::Selection selection = m_engine.Move(ToolPageOf(m_pressView), ToolPageOf(view), point);
    if (selection.mode == TextSelectEngine::Mode::kArea)
        AreaSelect(view, selection.area);
    else if (selection.mode == TextSelectEngine::Mode::kFlow)
        FlowSelect(m_pressView, view, selection.spans);
    RepaintView(view);
    return true;
}

bool CQD_TS_ToolHandler::OnRButtonDown(IQD_PageView* view, const QPoint& /*point*/) {
    // SelectAllOnPage, run from the context menu, takes its page from here.
    m_pressView = view;
    return true;
}

bool CQD_TS_ToolHandler::OnRButtonUp(IQD_PageView* view, const QPoint& point) {
    if (!view) return false;
    std::vector<XK::CFX_RectF> rects;
    view->GetTextSelectionRects(rects);
    const QPointF at = view->DevicePointToPage(point.x(), point.y());
    const bool inside = std::any_of(rects.begin(), rects.end(),
                                    [&at](const XK::CFX_RectF& rect) { return BoxHoldsPoint(rect, at); });
    // A release on the selection keeps it, so that the menu can copy it or mark it up; a release
    // beside it drops it before the menu asks what is enabled.
    if (!inside) ClearAllSelections();
    EndPress();
    // The menu shows on every release; what it offers follows the state.
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    if (ui) ui->ShowContextMenu(QStringLiteral("Text"), view->GetDisplayView(), point.x(), point.y());
    return true;
}

bool CQD_TS_ToolHandler::OnMouseWheel(IQD_PageView* /*view*/, int /*delta*/, const QPoint& /*point*/) {
    // Claims the wheel while the button is down and leaves it to the view otherwise.
    return m_engine.IsPressed();
}

bool CQD_TS_ToolHandler::Draw(IQD_PageView* /*view*/, QPainter* painter, QPaintDevice* /*device*/) {
    if (!painter || m_engine.GetMode() != TextSelectEngine::Mode::kArea) return false;
    const QRect band = m_engine.Band();
    if (band.width() <= 1 || band.height() <= 1) return false;
    painter->save();
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // A one pixel pen covers one pixel more than the width given to drawRect. A band with left 5
    // and width 10 is passed as width 9 and covers pixels 5 to 14, just the band. Bands one pixel
    // wide or high were refused above.
    painter->drawRect(band.left(), band.top(), band.width() - 1, band.height() - 1);
    painter->restore();
    return true;
}

void CQD_TS_ToolHandler::SelectAllOnPage() {
    IQD_PageView* view = m_pressView;
    if (!view) return;
    ClearAllSelections();
    std::vector<XK::CFX_RectF> rects;
    if (dynamic_cast<IQD_PDF_PageView*>(view)) {
        const XK::CFX_RectF page = view->GetPageRect();
        const int left = static_cast<int>(page.left);
        const int top = static_cast<int>(page.top);
        // The page rectangle is in device pixels and the right and bottom edges are inclusive:
        // left 10 and width 600 give 10 to 609. The corners are then converted to page space,
        // where the PDF text page is asked for all text in the area.
        const int right = static_cast<int>(page.left + page.width) - 1;
        const int bottom = static_cast<int>(page.top + page.height) - 1;
        rects = AreaRects(view, view->DeviceRectToPage(left, top, right, bottom));
    } else {
        view->GetObjectRects(rects);
    }
    if (rects.empty()) {
        ClearPage(view);
    } else {
        SelectOnPage(view, rects);
    }
    RepaintView(view);
    UpdateLists(view);
}
