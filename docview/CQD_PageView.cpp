/*
 * Holds what an OFD view needs for one of its pages: the model page, taken on first use, and what
 * is derived from it, namely character records, annotation and page object wrappers, and the marks
 * painted over the page. Characters flow from the page through a data manager into records, which
 * selection rectangles then query. Showing the page fills the text and annotation lists, and
 * hiding it may drop the text and the page objects again. m_pageObjects and m_pageObjectLayers run
 * in parallel, so each change to one must be made to the other. Records, order table and rows
 * likewise belong together.
 */
#include "docview/CQD_PageView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <QPainter>
#include <QWidget>

#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_AnnotHandlerMgr.h"
#include "docview/IQD_AnnotsPanel.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_DisplayView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "docview/IQD_PageObjectHandlerMgr.h"
#include "docview/IQD_RenderEngine.h"
#include "docview/PageViewGeometry.h"
#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CGraphicUnit.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/render/CDataManager.h"
#include "ofd/render/CTextSelection.h"

namespace {

// The colours of the marks laid over the page.
const QColor kSelectionFill(0, 100, 160, 70);
const QColor kInkFill(155, 197, 206, 50);
const QColor kInkStroke(117, 157, 184, 255);
// Selection rectangles closer than this (device pixels) join.
constexpr int kSelectionJoin = 5;

// Rectangles that do not overlap give an empty one that still has a position: 0 to 10 against 20
// to 30 gives left 20 and width 0. A character clipped away entirely therefore still gets a place
// in the sorted table.
XK::CFX_RectF Intersect(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    const float left = std::max(a.left, b.left);
    const float top = std::max(a.top, b.top);
    const float right = std::min(a.right(), b.right());
    const float bottom = std::min(a.bottom(), b.bottom());
    if (right <= left || bottom <= top) return {left, top, 0.0f, 0.0f};
    return {left, top, right - left, bottom - top};
}

// Strict comparison: boxes that only touch do not meet. For 0 to 10 and 10 to 20 the overlap is 0,
// which is not enough.
bool Meets(const XK::CFX_RectF& a, const XK::CFX_RectF& b) {
    return std::min(a.right(), b.right()) - std::max(a.left, b.left) > 0 &&
           std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top) > 0;
}

bool SameFloat(float a, float b) { return a == b; }

// Annotations that the plain list keeps even when they have an object: links
// and the attachment tool's two kinds, which the hand tool and the
// attachment code look up there.
bool AlwaysPlain(XK::CAnnot* annot) {
    if (!annot) return false;
    const std::wstring subtype = annot->GetSubtype();
    return annot->GetType() == XK::kAnnotLink || subtype == L"FAAction" || subtype == L"CoverBox";
}

// Only the first match goes and the rest keep their order; a list holding the item twice still
// holds it once afterwards.
template <typename T>
bool EraseFirst(std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Removes target from the objects of a page block at any depth (composite
// objects are not entered); true once removed.
bool RemoveFromBlock(XK::CPageBlockObject& block, const XK::CGraphicObject* target) {
    for (int i = 0; i < block.GetObjectCount(); ++i) {
        XK::CGraphicObject* object = block.GetObject(i);
        if (!object) continue;
        // The removal shifts the later indexes, which does no harm because the search ends here.
        if (object == target) return block.RemoveObject(i);
        if (object->GetObjectKind() == XK::kObjectPageBlock &&
            RemoveFromBlock(static_cast<XK::CPageBlockObject&>(*object), target))
            return true;
    }
    return false;
}

bool BlockHolds(const XK::CPageBlockObject& block, const XK::CGraphicObject* target) {
    for (int i = 0; i < block.GetObjectCount(); ++i) {
        const XK::CGraphicObject* object = block.GetObject(i);
        if (object == target) return true;
        if (object && object->GetObjectKind() == XK::kObjectPageBlock &&
            BlockHolds(static_cast<const XK::CPageBlockObject&>(*object), target))
            return true;
    }
    return false;
}

// Adds a point to an ink path: flag 6 starts a figure, 2 draws a line, 4 is
// one of the three points of a Bezier segment; bit 1 closes the figure.
void AddPathPoint(QPainterPath& path, std::vector<QPointF>& curve, const QPointF& point, int flag) {
    // The lowest bit is masked off to find the kind of point: flag 3 gives 2, a line, and the bit
    // itself is tested after the switch.
    switch (flag & ~1) {
    case 6:
        curve.clear();
        path.moveTo(point);
        break;
    case 2:
        curve.clear();
        path.lineTo(point);
        break;
    case 4:
        // The points wait in curve until three are there, since cubicTo needs both control points
        // and the end point at once. A move or a line in between discards an unfinished segment.
        curve.push_back(point);
        if (curve.size() == 3) {
            path.cubicTo(curve[0], curve[1], curve[2]);
            curve.clear();
        }
        break;
    default:
        // An unknown kind leaves before the closing test, so flag 1, which masks to 0, neither
        // draws nor closes.
        return;
    }
    // Closing comes after the point has been added, so for a Bezier segment the bit belongs on its
    // third point, where the curve has just been drawn.
    if (flag & 1) path.closeSubpath();
}

}  // namespace

CQD_PageView::CQD_PageView(IQD_OFD_DisplayView* view, int pageIndex) : m_pageIndex(pageIndex), m_view(view) {}

// Dropping the wrappers asks the view for its document and managers, so the view must outlive its
// page views.
CQD_PageView::~CQD_PageView() {
    ClearInk();
    m_highlights.clear();
    DropTextRecords();
    DropAnnotObjects();
    DropPageObjects();
}

// ---- neighbours ------------------------------------------------------------------

CQD_OFD_Document* CQD_PageView::Document() const { return m_view ? m_view->GetDocument() : nullptr; }

// Each link of the chain may be absent, and then the result is null. AnnotMgr and PageObjectMgr
// build on this, which is why their callers check the manager before using it.
IQD_OFD_Provider* CQD_PageView::Provider() const {
    CQD_OFD_Document* document = Document();
    IQD_App* app = document ? document->GetApp() : nullptr;
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

IQD_AnnotHandlerMgr* CQD_PageView::AnnotMgr() const {
    IQD_OFD_Provider* provider = Provider();
    return provider ? provider->GetAnnotModule() : nullptr;
}

IQD_PageObjectHandlerMgr* CQD_PageView::PageObjectMgr() const {
    IQD_OFD_Provider* provider = Provider();
    return provider ? provider->GetPageObjectModule() : nullptr;
}

IQD_Base_Document* CQD_PageView::GetDocument() { return Document(); }

QWidget* CQD_PageView::GetDisplayView() { return m_view ? m_view->GetWidget() : nullptr; }

IQD_RenderEngine* CQD_PageView::PageEngine() { return m_view ? m_view->GetRenderEngine() : nullptr; }

void CQD_PageView::Repaint() {
    // update() only schedules a paint event, so several edits in a row are painted together once
    // control returns to the event loop.
    if (QWidget* widget = GetDisplayView()) widget->update();
}

// ---- the page ----------------------------------------------------------------------

XK::CPage* CQD_PageView::GetSdkPage() {
    // A failed attempt leaves m_page null, so the next call tries again. A successful one is kept
    // until ReleaseAll, and content is loaded only here: after a later release of the content the
    // page is still returned, so code that needs its objects has to look at IsParsed itself.
    if (!m_page) {
        CQD_OFD_Document* document = Document();
        XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
        if (!model) return nullptr;
        m_page = model->GetPage(m_pageIndex);
        if (!m_page) return nullptr;
        m_page->LoadContent();
        // m_visibleBox means nothing before this line has run; methods that use it first go
        // through GetSdkPage, directly or by way of GetTextData.
        m_page->GetVisibleBox(m_visibleBox);
    }
    return m_page;
}

void CQD_PageView::ReleasePageData() {
    // A modified page, or one held by m_keepPageLoaded, keeps its content. The character records
    // are not touched here: they are copies and do not need the content.
    if (m_page && m_page->IsParsed() && !m_keepPageLoaded && !m_page->IsModified())
        m_page->ReleaseContentIfUnused();
    // This gives up only the view's own share; whoever else holds the shared pointer keeps the
    // data alive.
    m_textData.reset();
}

std::shared_ptr<XK::CDataManager> CQD_PageView::GetTextData() {
    XK::CPage* page = GetSdkPage();
    // Built once and then shared until a release, a reload or hiding resets it. Without a page the
    // result is null, so callers test it.
    if (!m_textData && page) m_textData = XK::CreateDataManager(page);
    return m_textData;
}

// ---- geometry ------------------------------------------------------------------------

int CQD_PageView::QuarterTurns() {
    IQD_RenderEngine* engine = m_view ? m_view->GetRenderEngine() : nullptr;
    XK::CPage* page = GetSdkPage();
    const int degrees = (engine ? engine->GetRotation() : 0) + (page ? page->GetRotate() : 0);
    // Brings any sum of angles into 0 to 3, negative ones too: -90 gives -1, then 3; 450 gives 5,
    // then 1. The remainder alone would stay negative, hence the added 4.
    return ((degrees / 90) % 4 + 4) % 4;
}

XK::CFX_Matrix CQD_PageView::GetDisplayMatrix() {
    XK::CFX_Matrix matrix;
    IQD_RenderEngine* engine = m_view ? m_view->GetRenderEngine() : nullptr;
    // GetSdkPage is called for its effect as well as its result: it fills m_visibleBox, which the
    // matrix is computed from below.
    if (!engine || !GetSdkPage()) return matrix;
    // The rectangle depends on the engine's current layout, so the matrix is computed anew on each
    // call and should not be kept across a zoom, scroll or rotation. Fractions of a pixel are cut
    // off by the casts.
    const RenderRect rect = engine->GetPageViewRect(m_pageIndex);
    XK::CPage::GetDisplayMatrix(matrix, m_visibleBox, static_cast<int>(rect.left), static_cast<int>(rect.top),
                                static_cast<int>(rect.width), static_cast<int>(rect.height), QuarterTurns());
    return matrix;
}

void CQD_PageView::ScrollToPoint(float x, float y) {
    if (m_view) m_view->ScrollToPagePoint(m_pageIndex, x, y);
}

void CQD_PageView::DragScroll(const QPoint& newPoint, const QPoint& lastPoint) {
    if (m_view) m_view->DragScroll(newPoint, lastPoint);
}

void CQD_PageView::GoToOfdDest(const XK::CDest& dest) {
    if (m_view) m_view->GoToOfdDest(dest);
}

// ---- text --------------------------------------------------------------------------------

void CQD_PageView::BuildTextRecords() {
    m_records.clear();
    // Set before the early returns, so that a page without text or data counts as built and is not
    // tried again at every request.
    m_recordsBuilt = true;
    std::shared_ptr<XK::CDataManager> data = GetTextData();
    if (!data) return;
    std::unique_ptr<XK::CTextSelection> selection = XK::CreateTextSelection(data);
    // Selecting from the top left to the bottom right corner of the visible box yields the page's
    // characters in the order of the selection result. That order is the one selected text is
    // later put together in. GetTextData has run by now, so the box is valid.
    selection->SetStartPoint(m_visibleBox.left, m_visibleBox.top);
    selection->SetEndPoint(m_visibleBox.right(), m_visibleBox.bottom());
    XK::CTextSelectionResult result;
    std::vector<XK::CFX_RectF> lines;
    if (!selection->GetSelection(result, lines)) return;
    m_records.reserve(static_cast<size_t>(result.GetCount()));
    XK::CSelectedChar character;
    for (int i = 0; i < result.GetCount(); ++i) {
        if (!result.GetAt(i, character)) continue;
        PageTextRecord record;
        record.rect = character.GetBox();
        record.text = character.GetText();
        if (const std::shared_ptr<XK::CGraphicObject> object = character.GetObject()) {
            record.objectID = object->GetID();
            if (const auto* unit = dynamic_cast<const XK::CGraphicUnit*>(object.get())) {
                const XK::OfdBox boundary = unit->GetBoundary();
                // A character box may reach beyond its object, so it is cut to the object's
                // boundary: a box from 10 to 14 in an object starting at 12 becomes 12 to 14.
                // Selection and hit rectangles then cover only what belongs to the object.
                record.rect = Intersect(record.rect, {boundary.x, boundary.y, boundary.width, boundary.height});
            }
        }
        m_records.push_back(std::move(record));
    }
    // The records' boxes by top, then left: a selection rectangle finds the
    // characters inside it among the few rows its height spans.
    m_recordOrder.clear();
    // m_records itself stays in selection order; only this table is sorted, and each entry's index
    // leads back to its record.
    m_recordOrder.reserve(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i) {
        const XK::CFX_RectF& r = m_records[i].rect;
        m_recordOrder.push_back({r.top, r.left, r.right(), r.bottom(), static_cast<uint32_t>(i)});
    }
    // The index as last criterion gives boxes at the same place a fixed order, so the same page
    // always sorts the same way.
    std::sort(m_recordOrder.begin(), m_recordOrder.end(), [](const RecordBox& a, const RecordBox& b) {
        return a.top != b.top ? a.top < b.top : (a.left != b.left ? a.left < b.left : a.index < b.index);
    });
    m_recordRows.clear();
    // Groups the sorted table into rows of exactly equal top, each with a half-open range. Tops
    // 10, 10 and 12 give two rows, 0 to 2 and 2 to 3; begin stays where the row opened and end
    // moves along with each box.
    for (uint32_t i = 0; i < m_recordOrder.size(); ++i) {
        const RecordBox& box = m_recordOrder[i];
        if (m_recordRows.empty() || m_recordRows.back().top != box.top) m_recordRows.push_back({box.top, box.bottom, i, i});
        m_recordRows.back().end = i + 1;
        // The smallest bottom value of the row, that is, the one nearest the top of the page. With
        // bottoms 14 and 15 it is 14, and a rectangle ending at 13 can pass over the whole row
        // without looking at its boxes.
        m_recordRows.back().lowestBottom = std::min(m_recordRows.back().lowestBottom, box.bottom);
    }
}

void CQD_PageView::DropTextRecords() {
    // The list's storage goes with its records (one per character).
    std::vector<PageTextRecord>().swap(m_records);
    // The order table and the rows hold indexes into m_records and would point past its end if
    // they outlived it.
    std::vector<RecordBox>().swap(m_recordOrder);
    std::vector<RecordRow>().swap(m_recordRows);
    // The next request, or the next time the page shows, builds the records again.
    m_recordsBuilt = false;
}

void CQD_PageView::GetObjectRects(std::vector<XK::CFX_RectF>& out) {
    // A page that never showed has its characters listed on first request.
    if (!m_recordsBuilt) BuildTextRecords();
    // One rectangle per character, appended to whatever the caller already has in out.
    for (const PageTextRecord& record : m_records) out.push_back(record.rect);
}

// Collects the indexes of the records lying wholly within rect; a box that sticks out on any side
// is not taken. The indexes come row by row, not in record order, so the caller sorts them. The
// hint only saves searching: it is checked before each use, so a wrong one costs a binary search
// and never changes the result.
void CQD_PageView::RecordsInside(const XK::CFX_RectF& rect, std::vector<uint32_t>& out, RecordHint& hint) const {
    const float right = rect.right();
    const float bottom = rect.bottom();
    const size_t rowCount = m_recordRows.size();
    // The first row at or below the rectangle's top: the hint's row or the
    // next one when the rectangles come in reading order, else a search.
    auto firstRowAtOrBelow = [this, &rect](size_t row) {
        // True for the one row a binary search would find: it starts at or below the top, and the
        // row before it does not.
        return m_recordRows[row].top >= rect.top && (row == 0 || m_recordRows[row - 1].top < rect.top);
    };
    // Tried in this order because consecutive rectangles mostly lie on the same line or on the
    // next one.
    size_t row = rowCount;
    if (hint.row < rowCount && firstRowAtOrBelow(hint.row))
        row = hint.row;
    else if (hint.row + 1 < rowCount && firstRowAtOrBelow(hint.row + 1))
        row = hint.row + 1;
    else
        row = static_cast<size_t>(std::lower_bound(m_recordRows.begin(), m_recordRows.end(), rect.top,
                                                   [](const RecordRow& r, float top) { return r.top < top; }) -
                                  m_recordRows.begin());
    // Rows are sorted by top, so the first one starting below the rectangle's bottom ends the
    // loop.
    for (; row < rowCount && m_recordRows[row].top <= bottom; ++row) {
        const RecordRow& span = m_recordRows[row];
        // A row none of whose boxes ends above the rectangle's bottom.
        if (span.lowestBottom > bottom) continue;
        // The row's boxes by left: from the first at or right of the
        // rectangle's left (the hint's box when it is that one).
        auto firstAtOrRight = [this, &rect, &span](size_t at) {
            // The same test within a row. The range check comes first, because the hinted position
            // may be the row's end, where the next box already belongs to another row.
            return at >= span.begin && at < span.end && m_recordOrder[at].left >= rect.left &&
                   (at == span.begin || m_recordOrder[at - 1].left < rect.left);
        };
        size_t at = 0;
        if (hint.row == row && firstAtOrRight(hint.position)) {
            at = hint.position;
        } else {
            const auto first = m_recordOrder.begin() + span.begin;
            const auto last = m_recordOrder.begin() + span.end;
            at = static_cast<size_t>(
                std::lower_bound(first, last, rect.left, [](const RecordBox& box, float left) { return box.left < left; }) -
                m_recordOrder.begin());
        }
        // Remembered to tell whether this row added anything.
        const size_t found = out.size();
        for (; at < span.end && m_recordOrder[at].left <= right; ++at) {
            const RecordBox& box = m_recordOrder[at];
            // Boxes are ordered by left only, so one that is too wide or too tall says nothing
            // about those after it; it is skipped and the loop goes on.
            if (box.right <= right && box.bottom <= bottom) out.push_back(box.index);
        }
        // The hint stays on the row that gave records (a tall rectangle
        // reaches into rows below it without taking any).
        if (out.size() > found) {
            hint.row = row;
            // The position just behind the last box looked at, where the next rectangle on the
            // same line is likely to begin.
            hint.position = at;
        }
    }
}

void CQD_PageView::GetTextSelectionRects(std::vector<XK::CFX_RectF>& out) {
    out.insert(out.end(), m_selectionRects.begin(), m_selectionRects.end());
}

// Replaces the selection and gathers its text at once, so the text remains available after the
// records are dropped. Characters are joined without separators between rectangles, and rectangles
// that overlap repeat the characters they share. Painting is left to the caller.
void CQD_PageView::SetTextSelection(const std::vector<XK::CFX_RectF>& rects) {
    m_selectionRects = rects;
    // Clearing the selection with an empty list must not cost the building of all records.
    if (!rects.empty() && !m_recordsBuilt) BuildTextRecords();
    std::wstring text;
    std::vector<uint32_t> inside;
    // One hint serves all rectangles, which is where rectangles given in reading order gain their
    // speed.
    RecordHint hint;
    for (const XK::CFX_RectF& rect : rects) {
        inside.clear();
        RecordsInside(rect, inside, hint);
        // Back into record order: if character 7 has top 10.1 and character 6 has top 10.2 on the
        // same line, the rows deliver 7 before 6, and the text would come out swapped.
        if (inside.size() > 1) std::sort(inside.begin(), inside.end());
        for (const uint32_t index : inside) text += m_records[index].text;
    }
    m_selectedText = QString::fromStdWString(text);
}

void CQD_PageView::ClearTextSelection() {
    m_selectionRects.clear();
    m_selectedText.clear();
}

// Takes an object as soon as one of its characters overlaps a selection rectangle, a looser test
// than the full containment used for the text. It works on the records as they are and builds
// none, so it adds nothing once they are dropped. IDs already in out are not repeated.
void CQD_PageView::GetSelectedObjectIds(std::vector<uint32_t>& out) {
    for (const XK::CFX_RectF& rect : m_selectionRects)
        for (const PageTextRecord& record : m_records)
            if (Meets(record.rect, rect) && std::find(out.begin(), out.end(), record.objectID) == out.end())
                out.push_back(record.objectID);
}

void CQD_PageView::DrawTextSelection(QPainter* painter) {
    if (!painter || m_selectionRects.empty()) return;
    const int turns = QuarterTurns();
    // The rectangles are joined before anything is painted, because the fill is translucent:
    // painted one by one, overlapping parts would come out darker. Only neighbours in the list are
    // compared, so joining depends on the rectangles arriving in reading order.
    std::vector<QRect> merged;
    QRect current;
    bool open = false;
    for (const XK::CFX_RectF& rect : m_selectionRects) {
        const QRect next = PageRectToDevice(rect);
        if (!open) {
            current = next;
            open = true;
            continue;
        }
        // At an even number of quarter turns a text line runs across the screen and its pieces
        // share a top; at an odd number it runs up or down and they share a left.
        const bool sameLine = turns % 2 == 0 ? std::abs(current.top() - next.top()) <= kSelectionJoin
                                             : std::abs(current.left() - next.left()) <= kSelectionJoin;
        int gap = 0;
        // The gap is measured in the direction the text runs after rotation: to the right, down,
        // to the left or up. Unrotated, a right edge of 100 and a next left of 104 give 4 and
        // join, while 108 gives 8 and stays apart. A negative gap means the pieces overlap or step
        // back, and joins as well.
        switch (turns) {
        case 0: gap = next.left() - current.right(); break;
        case 1: gap = next.top() - current.bottom(); break;
        case 2: gap = current.left() - next.right(); break;
        default: gap = current.top() - next.bottom(); break;
        }
        if (sameLine && (current.intersects(next) || gap <= kSelectionJoin)) {
            current = current.united(next);
        } else {
            merged.push_back(current);
            current = next;
        }
    }
    // The last group has no successor to push it out of the loop.
    if (open) merged.push_back(current);
    for (const QRect& rect : merged) painter->fillRect(rect, kSelectionFill);
}

// ---- input method, ink, highlights, cover-ups --------------------------------------------

void CQD_PageView::EnableInputMethod() {
    m_inputMethod = true;
    CQD_OFD_Document* document = Document();
    IQD_App* app = document ? document->GetApp() : nullptr;
    PageViewGeometry::SetInputMethod(GetDisplayView(), app ? app->GetMainWindow() : nullptr, true);
}

void CQD_PageView::DisableInputMethod() {
    m_inputMethod = false;
    CQD_OFD_Document* document = Document();
    IQD_App* app = document ? document->GetApp() : nullptr;
    PageViewGeometry::SetInputMethod(GetDisplayView(), app ? app->GetMainWindow() : nullptr, false);
}

// The waiting Bezier points go too; otherwise they would become the first points of the next
// stroke's curve.
void CQD_PageView::ClearInk() {
    m_inkFill = QPainterPath();
    m_inkOutline = QPainterPath();
    m_fillCurve.clear();
    m_outlineCurve.clear();
}

// Kind 1 adds to the fill, 2 to the outline and 0 to both; any other value adds nothing. Each path
// has its own waiting points, so calls for fill and outline may alternate in the middle of a
// curve. The coordinates are stored as given, and DrawInk paints them without a matrix.
void CQD_PageView::AddInkPoint(const QPoint& point, int flag, int kind) {
    const QPointF at(point);
    if (kind == 0 || kind == 1) AddPathPoint(m_inkFill, m_fillCurve, at, flag);
    if (kind == 0 || kind == 2) AddPathPoint(m_inkOutline, m_outlineCurve, at, flag);
}

void CQD_PageView::AddInkRect(const QRect& rect) {
    m_outlineCurve.clear();
    // QRect's right() and bottom() are the last pixel inside, so a rectangle at 10 with width 5 is
    // outlined from 10 to 14, through its edge pixels and not around them.
    m_inkOutline.addRect(QRectF(QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.bottom())));
}

void CQD_PageView::DrawInk(QPainter* painter) {
    if (!painter || (m_inkFill.isEmpty() && m_inkOutline.isEmpty())) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!m_inkFill.isEmpty()) {
        // A copy takes the fill rule and leaves the stored path as it is. With winding fill, a
        // stroke that crosses itself in the same direction stays filled, where the default
        // odd-even rule would leave a hole.
        QPainterPath fill = m_inkFill;
        fill.setFillRule(Qt::WindingFill);
        painter->fillPath(fill, kInkFill);
    }
    if (!m_inkOutline.isEmpty()) {
        painter->strokePath(m_inkOutline, QPen(kInkStroke, 2.0));
    }
    painter->restore();
}

void CQD_PageView::AddHighlightRects(float x, float y, float width, float height) {
    m_highlights.push_back({x, y, width, height});
}

// Finds the rectangle by exact float equality, so the caller must pass the very values it added. A
// rectangle added twice needs two removals, and an unknown one is ignored.
void CQD_PageView::RemoveHighlightRect(float x, float y, float width, float height) {
    for (auto it = m_highlights.begin(); it != m_highlights.end(); ++it) {
        if (SameFloat(it->left, x) && SameFloat(it->top, y) && SameFloat(it->width, width) &&
            SameFloat(it->height, height)) {
            m_highlights.erase(it);
            return;
        }
    }
}

void CQD_PageView::RemoveCoverupRect(int index) {
    if (index < 0 || index >= static_cast<int>(m_coverups.size())) return;
    // The later cover-ups move down by one, so indexes a caller noted before are out of date.
    m_coverups.erase(m_coverups.begin() + index);
}

// ---- visibility and release ----------------------------------------------------------------

void CQD_PageView::OnVisibilityChanged(bool visible) {
    if (visible) {
        XK::CPage* page = GetSdkPage();
        // GetSdkPage loads content only when it first takes the page; after hiding, the page may
        // be there with its content released.
        if (page && !page->IsParsed()) page->LoadContent();
        if (!m_recordsBuilt) BuildTextRecords();
        LoadAnnotsOnce();
        // LoadAnnotsOnce reads the flag but does not set it; each of its callers does so right
        // after the call.
        m_annotsLoaded = true;
        return;
    }
    // Without records the page was neither shown nor asked for its text since the last drop, and
    // hiding leaves everything as it is.
    if (!m_recordsBuilt) return;
    CQD_OFD_Document* document = Document();
    const int count = document ? document->GetPageCount() : 0;
    // The neighbours, held within the document. Of 10 pages, page 4 gets 3 and 5, page 0 gets
    // itself as p and page 9 gets itself as q; that is how the next test recognises the first and
    // the last page.
    const int p = std::max(m_pageIndex - 1, 0);
    const int q = std::min(m_pageIndex + 1, count - 1);
    // The first and the last page keep their data.
    if (m_pageIndex == p || m_pageIndex == q) return;
    IQD_RenderEngine* engine = m_view ? m_view->GetRenderEngine() : nullptr;
    // Next to a visible page the data stays, so that scrolling a little back and forth does not
    // rebuild it each time.
    if (engine && (engine->IsPageVisible(p) || engine->IsPageVisible(q))) return;
    // The selection rectangles and the selected text are separate copies and survive this.
    DropTextRecords();
    m_textData.reset();
    // Below this point the content itself may go. A page that is changed, held loaded or the home
    // of the document's current page object keeps its content and wrappers, although its text data
    // is already dropped.
    if (!m_page || !m_page->IsParsed() || m_keepPageLoaded || m_page->IsModified()) return;
    IQD_PageObject* current = document ? document->GetCurrentPageObject() : nullptr;
    if (current && std::find(m_pageObjects.begin(), m_pageObjects.end(), current) != m_pageObjects.end()) return;
    m_page->ReleaseContentIfUnused();
    m_pageObjectsRequested = false;
    DropPageObjects();
}

void CQD_PageView::ReloadPage() {
    CQD_OFD_Document* document = Document();
    if (document) {
        document->SetContentChanged(true);
        if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastPageContentChanged(document);
    }
    // The data manager was made from the old content, so it has to go before the records are
    // rebuilt from a new one.
    m_textData.reset();
    if (m_page) {
        // Dropping first matters: BuildTextRecords can return early having cleared only m_records,
        // and old rows would then index into an empty list.
        DropTextRecords();
        BuildTextRecords();
    }
}

void CQD_PageView::ReleaseAll() {
    ClearInk();
    DropTextRecords();
    DropAnnotObjects();
    DropPageObjects();
    // The page at this index may be another one now: everything taken from
    // the old page goes, and the next use takes the page afresh.
    m_plainAnnots.clear();
    m_annotsLoaded = false;
    m_textData.reset();
    m_page = nullptr;
    ClearTextSelection();
}

void CQD_PageView::DropAnnotObjects() {
    CQD_OFD_Document* document = Document();
    IQD_AnnotHandlerMgr* manager = AnnotMgr();
    std::vector<IQD_Annot*> objects;
    // The member list is emptied before anything is released, so a call that comes back here
    // meanwhile finds no wrapper that is half gone.
    objects.swap(m_annotObjects);
    for (IQD_Annot* object : objects) {
        if (document) {
            // The document must let go of the wrapper as current and as selected annotation before
            // it is released, or it would keep a dangling pointer.
            if (document->GetCurrentAnnot() == object) document->SetCurrentAnnot(nullptr);
            document->RemoveSelectedAnnot(object);
        }
        if (manager) manager->ReleaseAnnot(object, true);
    }
}

void CQD_PageView::DropPageObjects() {
    CQD_OFD_Document* document = Document();
    std::vector<IQD_PageObject*> objects;
    // As with annotations, the list is detached first. Clearing both flags as well makes the next
    // hit test wrap the page's objects afresh.
    objects.swap(m_pageObjects);
    m_pageObjectLayers.clear();
    m_pageObjectsWrapped = false;
    m_pageObjectOrderStale = false;
    IUndoMgr* undo = document && document->GetApp() ? document->GetApp()->GetUndoMgr() : nullptr;
    if (document) {
        // The selection lets go of them all before the current object
        // changes, so that a property dialog shown with the selection never
        // gets a wrapper about to go.
        bool current = false;
        for (IQD_PageObject* object : objects) {
            if (object->IsSelected()) document->RemoveSelectedPageObject(object);
            current = current || document->GetCurrentPageObject() == object;
        }
        if (current) document->SetCurrentPageObject(nullptr);
    }
    for (IQD_PageObject* object : objects) {
        // Undo items that point at the wrapper find their object again by
        // its ID when they run.
        if (undo && object->GetUndoHolders() != 0) undo->RemapPageObject(document, object, nullptr);
        // Page object wrappers are owned by this list and deleted directly, whereas annotation
        // wrappers go back through their manager. Pointers handed out by GetPageObjects end here.
        delete object;
    }
}

// ---- annotations ---------------------------------------------------------------------------

void CQD_PageView::SortAnnot(XK::CAnnot* annot, IQD_Annot* object) {
    // No annotation is lost: one without a wrapper goes to the plain list, and a link or
    // attachment kind goes there in addition to its wrapper. Code that reads both lists has to
    // expect these doubles, as LoadAnnots does.
    if (AlwaysPlain(annot)) {
        if (object) m_annotObjects.push_back(object);
        m_plainAnnots.push_back(annot);
    } else if (object) {
        m_annotObjects.push_back(object);
    } else {
        m_plainAnnots.push_back(annot);
    }
}

void CQD_PageView::FillAnnotLists() {
    XK::CPage* page = GetSdkPage();
    CQD_OFD_Document* document = Document();
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!page || !model) return;
    IQD_AnnotHandlerMgr* manager = AnnotMgr();
    // Only appends, so the callers see to it that the lists are empty. Without a manager all
    // annotations end up in the plain list.
    for (XK::CAnnots* list : model->GetPageAnnotLists(page)) {
        for (int i = 0; i < list->GetAnnotCount(); ++i) {
            XK::CAnnot* annot = list->GetAnnot(i);
            if (!annot) continue;
            SortAnnot(annot, manager ? manager->WrapAnnot(annot, this) : nullptr);
        }
    }
}

void CQD_PageView::ReloadAnnots() {
    m_annotsLoaded = true;
    // Wrappers obtained before this call are invalid after it, even for annotations that are still
    // there.
    DropAnnotObjects();
    m_plainAnnots.clear();
    FillAnnotLists();
}

void CQD_PageView::LoadAnnotsOnce() {
    if (m_annotsLoaded) return;
    // The plain list needs no clearing here, because nothing is added to it while m_annotsLoaded
    // is false except by the filling itself.
    DropAnnotObjects();
    FillAnnotLists();
}

void CQD_PageView::AddVisibleAnnot(XK::CAnnot* annot) {
    // Before the first load nothing is added: that load reads the model's lists, and an annotation
    // added here could then appear twice.
    if (m_annotsLoaded && annot) m_plainAnnots.push_back(annot);
}

XK::CAnnot* CQD_PageView::CreateSdkAnnot(XK::XmlNodeTag* node, int type, const std::wstring& subtype) {
    CQD_OFD_Document* document = Document();
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!model || !GetSdkPage()) return nullptr;
    // The lists are complete before the new annotation joins them, so that
    // a later first load does not list it twice.
    if (!m_annotsLoaded) {
        LoadAnnotsOnce();
        m_annotsLoaded = true;
    }
    XK::CAnnotations* index = model->GetAnnotations();
    // The document's annotation index and the page's list are both made on demand, so a document
    // without annotations can receive its first one.
    if (!index) index = model->CreateAnnotations();
    XK::CAnnots* list = index ? index->GetPageAnnots(m_pageIndex) : nullptr;
    if (!list && index) list = index->AddPageAnnots(m_pageIndex);
    XK::CAnnot* annot = list ? list->InsertAnnot(type, -1) : nullptr;
    if (!annot) return nullptr;
    // Kept because parsing the element below resets the ID the new annotation was given.
    const uint32_t id = annot->GetID();
    annot->SetSubtype(subtype);
    // Reading the element resets every field first: what it does not carry
    // keeps the values given here.
    if (node) {
        annot->ParseNode(node, false);
        // An element with a subtype but without ID and type thus keeps the new ID and the type
        // passed in, and takes over its own subtype.
        if (!annot->HasAttribute(XK::kAnnotAttrID)) annot->SetID(id);
        if (!annot->HasAttribute(XK::kAnnotAttrType)) annot->SetType(type);
        if (!annot->HasAttribute(XK::kAnnotAttrSubtype)) annot->SetSubtype(subtype);
    }
    IQD_AnnotsPanel* panel = FindAnnotsPanel(document->GetApp(), document);
    // Asks the annotation and not the type parameter, since the element may have brought another
    // type. A watermark gets no wrapper and leaves the selection alone.
    if (annot->GetType() == XK::kAnnotWatermark) {
        m_plainAnnots.push_back(annot);
        if (panel) panel->AddSdkAnnot(m_pageIndex, annot);
        return annot;
    }
    IQD_AnnotHandlerMgr* manager = AnnotMgr();
    IQD_Annot* object = manager ? manager->WrapAnnot(annot, this) : nullptr;
    SortAnnot(annot, object);
    if (object) {
        // The new annotation replaces the whole selection and becomes current, so that following
        // commands apply to it alone.
        document->ClearAnnotSelection();
        document->AddSelectedAnnot(object);
        document->SetCurrentAnnot(object);
    }
    if (panel) panel->AddSdkAnnot(m_pageIndex, annot);
    return annot;
}

IQD_Annot* CQD_PageView::CreateAnnotObject(const QString& subtype) {
    IQD_AnnotHandlerMgr* manager = AnnotMgr();
    if (!manager) return nullptr;
    // Loading later would begin by dropping all wrappers, the one created below included.
    if (!m_annotsLoaded) {
        LoadAnnotsOnce();
        m_annotsLoaded = true;
    }
    IQD_Annot* object = manager->CreateAnnot(subtype, this);
    if (!object) return nullptr;
    XK::CAnnot* annot = object->GetXKAnnot();
    m_annotObjects.push_back(object);
    // The requested subtype counts beside the annotation's own, so the two attachment kinds reach
    // the plain list even if the annotation does not carry its subtype yet.
    if (annot && (AlwaysPlain(annot) || subtype == QLatin1String("CoverBox") || subtype == QLatin1String("FAAction")))
        m_plainAnnots.push_back(annot);
    CQD_OFD_Document* document = Document();
    if (IQD_AnnotsPanel* panel = document ? FindAnnotsPanel(document->GetApp(), document) : nullptr)
        panel->AddAnnot(object);
    return object;
}

void CQD_PageView::DeleteAnnot(XK::CAnnot* annot, bool notify) {
    CQD_OFD_Document* document = Document();
    if (!annot || !document) return;
    // The panel and the provider are told first, while the annotation is still in its list and can
    // be read.
    if (notify)
        if (IQD_AnnotsPanel* panel = FindAnnotsPanel(document->GetApp(), document))
            panel->RemoveSdkAnnot(m_pageIndex, annot);
    if (IQD_OFD_Provider* provider = Provider()) provider->OnAnnotDeleting(document, annot);
    if (IQD_Annot* object = FindAnnotObject(annot)) {
        EraseFirst(m_annotObjects, object);
        if (document->GetCurrentAnnot() == object) document->SetCurrentAnnot(nullptr);
        document->RemoveSelectedAnnot(object);
    }
    EraseFirst(m_plainAnnots, annot);
    // Removal from the model comes last, after wrapper, selection and plain list have let go;
    // annot is not used again below.
    if (XK::CAnnots* list = annot->GetOwner()) {
        for (int i = 0; i < list->GetAnnotCount(); ++i) {
            if (list->GetAnnot(i) == annot) {
                list->RemoveAnnot(i);
                break;
            }
        }
    }
    document->SetModified(true);
    if (IQD_RenderEngine* engine = m_view ? m_view->GetRenderEngine() : nullptr) engine->MarkDirty(false);
    Repaint();
}

// Wrapped annotations are tried first through their handlers; only if none is hit do the plain
// ones count, by their bounding box alone and without watermarks. If the current annotation is
// among the hits it wins, so a click on a stack does not change it: with A and B hit and B current
// the result is B, otherwise A, the first in the list.
XK::CAnnot* CQD_PageView::GetAnnotAtPoint(const QPoint& point) {
    std::vector<XK::CAnnot*> hits;
    if (IQD_AnnotHandlerMgr* manager = AnnotMgr())
        for (IQD_Annot* object : m_annotObjects)
            if (manager->HitTest(this, object, point)) hits.push_back(object->GetXKAnnot());
    if (hits.empty()) {
        for (XK::CAnnot* annot : m_plainAnnots) {
            if (annot->GetType() == XK::kAnnotWatermark) continue;
            float x = 0, y = 0, w = 0, h = 0;
            annot->GetBoundary(x, y, w, h);
            if (PageRectToDevice({x, y, w, h}).contains(point)) hits.push_back(annot);
        }
    }
    if (hits.empty()) return nullptr;
    CQD_OFD_Document* document = Document();
    IQD_Annot* current = document ? document->GetCurrentAnnot() : nullptr;
    if (current && std::find(hits.begin(), hits.end(), current->GetXKAnnot()) != hits.end())
        return current->GetXKAnnot();
    return hits.front();
}

// Looks at wrapped annotations only and takes the first hit in list order, with no preference for
// the current one.
IQD_Annot* CQD_PageView::HitTestAnnot(const QPoint& point) {
    IQD_AnnotHandlerMgr* manager = AnnotMgr();
    if (!manager) return nullptr;
    for (IQD_Annot* object : m_annotObjects)
        if (manager->HitTest(this, object, point)) return object;
    return nullptr;
}

IQD_Annot* CQD_PageView::FindAnnotObject(XK::CAnnot* annot) {
    for (IQD_Annot* object : m_annotObjects)
        if (object->GetXKAnnot() == annot) return object;
    return nullptr;
}

void CQD_PageView::LoadAnnots(std::vector<XK::CAnnot*>& out) {
    if (!m_annotsLoaded) {
        LoadAnnotsOnce();
        m_annotsLoaded = true;
    }
    for (IQD_Annot* object : m_annotObjects) {
        XK::CAnnot* annot = object->GetXKAnnot();
        // Links and attachment kinds stand in both lists; they are left out here and delivered by
        // the second loop, so that each appears once.
        if (std::find(m_plainAnnots.begin(), m_plainAnnots.end(), annot) == m_plainAnnots.end()) out.push_back(annot);
    }
    for (XK::CAnnot* annot : m_plainAnnots) {
        // The exclusion concerns entries of the plain list; a stamp of this subtype that has only
        // a wrapper was already added above.
        if (annot->GetType() == XK::kAnnotStamp && annot->GetSubtype() == L"SignatureInFile") continue;
        out.push_back(annot);
    }
}

void CQD_PageView::DrawAnnots(QPainter* painter, QPaintDevice* device) {
    IQD_AnnotHandlerMgr* manager = AnnotMgr();
    if (!manager) return;
    // Annotations that exist only in the plain list get nothing drawn here.
    for (IQD_Annot* object : m_annotObjects) manager->Draw(this, object, painter, device);
}

void CQD_PageView::DrawPageObjects(QPainter* painter, QPaintDevice* device) {
    IQD_PageObjectHandlerMgr* manager = PageObjectMgr();
    if (!manager) return;
    // Uses the wrappers that exist and makes none, so a page whose objects were never asked for
    // costs nothing at painting.
    for (IQD_PageObject* object : m_pageObjects) manager->Draw(this, object, painter, device);
}

// ---- page objects --------------------------------------------------------------------------

XK::CLayer* CQD_PageView::FindLayerOf(XK::CGraphicObject* object) {
    XK::CPage* page = GetSdkPage();
    if (!page || !object) return nullptr;
    // The layer an object (a page block's too) was added to knows it.
    if (const XK::ILayerLink* link = object->GetLayer()) {
        // The link is only compared and never followed: if it matches none of this page's layers,
        // the search falls through to the full walk.
        for (int i = 0; i < page->GetLayerCount(); ++i)
            if (XK::CLayer* layer = page->GetLayer(i); layer && static_cast<const XK::ILayerLink*>(layer) == link)
                return layer;
    }
    // Walks every layer including nested blocks. For an object inside a block the result is the
    // layer holding the outermost block.
    for (int i = 0; i < page->GetLayerCount(); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        if (!layer) continue;
        for (int j = 0; j < layer->GetObjectCount(); ++j) {
            XK::CGraphicObject* item = layer->GetObject(j);
            if (item == object) return layer;
            if (item && item->GetObjectKind() == XK::kObjectPageBlock &&
                BlockHolds(static_cast<XK::CPageBlockObject&>(*item), object))
                return layer;
        }
    }
    return nullptr;
}

IQD_PageObject* CQD_PageView::CreatePageObject(int objectType) {
    XK::CPage* page = GetSdkPage();
    IQD_PageObjectHandlerMgr* manager = PageObjectMgr();
    if (!page || !manager) return nullptr;
    XK::CContent* content = page->GetContent();
    // Content and a first layer are made before the manager is asked, so that an empty page can
    // take an object too.
    if (!content) content = page->CreateContent();
    if (!content) return nullptr;
    XK::CLayer* layer = content->GetLayerCount() > 0 ? content->GetLayer(0) : content->AddLayer(-1);
    IQD_PageObject* object = manager->CreatePageObject(objectType, this);
    if (!object) return nullptr;
    m_pageObjects.push_back(object);
    // Pushed together with the wrapper: the same index in both lists has to mean the same object.
    m_pageObjectLayers.push_back(layer);
    return object;
}

// Wraps an object that is already in the model. It does not look for an existing wrapper;
// FindPageObject answers that.
IQD_PageObject* CQD_PageView::CreatePageObject(XK::CGraphicObject* graphic) {
    IQD_PageObjectHandlerMgr* manager = PageObjectMgr();
    if (!manager || !graphic) return nullptr;
    IQD_PageObject* object = manager->CreatePageObject(graphic, this);
    if (!object) return nullptr;
    m_pageObjects.push_back(object);
    m_pageObjectLayers.push_back(FindLayerOf(graphic));
    // The wrapper was put at the end wherever its object is drawn, so the next hit test has to
    // sort the list first.
    m_pageObjectOrderStale = true;
    return object;
}

IQD_PageObject* CQD_PageView::AddPageObject(XK::XmlNodeTag* node, int layerIndex, int objectType, int index) {
    XK::CPage* page = GetSdkPage();
    IQD_PageObjectHandlerMgr* manager = PageObjectMgr();
    if (!page || !manager || layerIndex < 0 || layerIndex >= page->GetLayerCount()) return nullptr;
    XK::CLayer* layer = page->GetLayer(layerIndex);
    if (!layer) return nullptr;
    // An index outside the layer becomes -1, which appends. With 3 objects, index 1 inserts before
    // the second, while 3 or -1 adds a fourth.
    const int at = index >= 0 && index < layer->GetObjectCount() ? index : -1;
    XK::CGraphicObject* graphic =
        node ? layer->AddObjectFromElement(objectType, node, at) : layer->AddObject(objectType, at);
    if (!graphic) return nullptr;
    IQD_PageObject* object = manager->CreatePageObject(graphic, this);
    if (!object) {
        // Takes the object out again if it cannot be wrapped, so that the model does not keep one
        // the caller was told does not exist. An appended object is the last one, hence count
        // minus one.
        layer->RemoveObject(at < 0 ? layer->GetObjectCount() - 1 : at);
        return nullptr;
    }
    m_pageObjects.push_back(object);
    m_pageObjectLayers.push_back(layer);
    m_pageObjectOrderStale = true;
    return object;
}

IQD_PageObject* CQD_PageView::FindPageObject(XK::CGraphicObject* graphic) {
    if (!graphic) return nullptr;
    for (IQD_PageObject* object : m_pageObjects)
        if (object->GetXKObject() == graphic) return object;
    return nullptr;
}

namespace {

// Every text, path and image object of a page, in drawing order, with the
// layer that holds it; page blocks are entered at any depth.
template <typename Visit>
void WalkBlock(const XK::CPageBlockObject& block, XK::CLayer* layer, Visit& visit) {
    for (int i = 0; i < block.GetObjectCount(); ++i) {
        XK::CGraphicObject* object = block.GetObject(i);
        if (!object) continue;
        const int kind = object->GetObjectKind();
        if (kind == XK::kObjectPageBlock)
            WalkBlock(static_cast<const XK::CPageBlockObject&>(*object), layer, visit);
        else if (kind == XK::kObjectText || kind == XK::kObjectPath || kind == XK::kObjectImage)
            visit(object, layer);
    }
}

// Kinds other than text, path, image and page block are passed over. The visitor goes down into
// blocks by reference, so the state it gathers is shared by the whole walk; it must not add or
// remove objects, as the loops go by index.
template <typename Visit>
void WalkPageObjects(XK::CPage* page, Visit visit) {
    for (int i = 0; page && i < page->GetLayerCount(); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        for (int j = 0; layer && j < layer->GetObjectCount(); ++j) {
            XK::CGraphicObject* object = layer->GetObject(j);
            if (!object) continue;
            const int kind = object->GetObjectKind();
            if (kind == XK::kObjectPageBlock)
                WalkBlock(static_cast<const XK::CPageBlockObject&>(*object), layer, visit);
            else if (kind == XK::kObjectText || kind == XK::kObjectPath || kind == XK::kObjectImage)
                visit(object, layer);
        }
    }
}

}  // namespace

// Brings the wrapper list into drawing order by walking the page, reusing wrappers that exist and
// creating the others. Existing wrapper pointers stay valid; only their positions change. With
// wrappers B and X, and objects A and B on the page, the list becomes A, B, X.
void CQD_PageView::WrapPageObjects() {
    XK::CPage* page = GetSdkPage();
    IQD_PageObjectHandlerMgr* manager = PageObjectMgr();
    if (!page || !manager) return;
    // The content may have been released while the page was hidden, and the walk would find
    // nothing.
    if (!page->IsParsed()) page->LoadContent();
    m_pageObjectsWrapped = true;
    // Wrappers made before (a seal's picture, an added object) stay; the
    // lists end in drawing order.
    std::unordered_map<XK::CGraphicObject*, IQD_PageObject*> made;
    made.reserve(m_pageObjects.size());
    for (IQD_PageObject* object : m_pageObjects) made.emplace(object->GetXKObject(), object);
    std::vector<IQD_PageObject*> objects;
    std::vector<XK::CLayer*> layers;
    objects.reserve(m_pageObjects.size());
    WalkPageObjects(page, [&](XK::CGraphicObject* graphic, XK::CLayer* layer) {
        IQD_PageObject* object = nullptr;
        if (auto it = made.find(graphic); it != made.end()) {
            object = it->second;
            // What is left in the map after the walk is exactly what the walk did not meet on the
            // page.
            made.erase(it);
        } else {
            object = manager->CreatePageObject(graphic, this);
        }
        if (!object) return;
        objects.push_back(object);
        layers.push_back(layer);
    });
    // Wrappers whose object is no longer on the page keep their place at
    // the end, as before.
    for (size_t i = 0; i < m_pageObjects.size(); ++i) {
        if (made.count(m_pageObjects[i]->GetXKObject())) {
            objects.push_back(m_pageObjects[i]);
            // The old lists are still in place here, so index i gives the layer noted for this
            // wrapper; that is why the swap waits until after this loop.
            layers.push_back(m_pageObjectLayers[i]);
        }
    }
    m_pageObjects.swap(objects);
    m_pageObjectLayers.swap(layers);
    m_pageObjectOrderStale = false;
}

IQD_PageObject* CQD_PageView::GetPageObjectAtPoint(const QPoint& point) {
    IQD_PageObjectHandlerMgr* manager = PageObjectMgr();
    if (!manager) return nullptr;
    // Wrappers are made at the first hit test and not when the page shows, and the list is sorted
    // again only after an addition marked it stale.
    if (!m_pageObjectsWrapped || m_pageObjectOrderStale) WrapPageObjects();
    m_pageObjectsRequested = true;
    // The page point and a margin of 6 pixels in millimetres, once: an
    // object whose Boundary, grown by the margin, does not hold the point
    // can be hit neither inside nor on a handle (3 pixels around its frame's
    // corners and edge middles), so the manager is asked only for the few
    // whose box is near.
    const XK::CFX_Matrix matrix = GetDisplayMatrix();
    const QPointF at = PageViewGeometry::DevicePointToPage(matrix, point.x(), point.y());
    // The smaller of the two axis scales gives the larger margin, so the quick test never excludes
    // too much. At 4 pixels per millimetre the margin is 1.5 mm. The hypotenuse keeps this right
    // for a rotated page, where a is 0 and b carries the scale.
    const float scale = std::min(std::hypot(matrix.a, matrix.b), std::hypot(matrix.c, matrix.d));
    // Without a sensible scale there is no margin to compute; the quick test is then left out and
    // the manager is asked about each object.
    const bool usable = std::isfinite(scale) && scale > 0;
    const double margin = usable ? 6.0 / scale : 0.0;
    // Backwards through the drawing order, so that the object painted on top is hit first.
    for (auto it = m_pageObjects.rbegin(); it != m_pageObjects.rend(); ++it) {
        if (usable) {
            const XK::CFX_RectF box = (*it)->GetBoundary();
            if (at.x() < box.left - margin || at.x() > box.right() + margin || at.y() < box.top - margin ||
                at.y() > box.bottom() + margin)
                continue;
        }
        if (manager->HitTest(this, *it, point)) return *it;
    }
    return nullptr;
}

// Removes the object and refreshes the page's text. Code that removes several can call
// RemovePageObject for each and ReloadPage once. The wrapper itself is not deleted.
void CQD_PageView::DeletePageObject(IQD_PageObject* object) {
    if (!object) return;
    RemovePageObject(object);
    ReloadPage();
}

void CQD_PageView::RemovePageObject(IQD_PageObject* object) {
    CQD_OFD_Document* document = Document();
    if (!object) return;
    if (document) {
        // Out of the selection before the current object changes, so that a
        // property dialog shown with the selection never gets this object.
        if (object->IsSelected()) document->RemoveSelectedPageObject(object);
        if (document->GetCurrentPageObject() == object) document->SetCurrentPageObject(nullptr);
    }
    XK::CGraphicObject* target = object->GetXKObject();
    XK::CPage* page = GetSdkPage();
    bool removed = false;
    // The layer the object was added to holds it, most often near one of
    // its ends (a paste undone from its last object, a selection deleted
    // from its first): searched from both ends before the page is walked.
    if (XK::CLayer* layer = page && target ? FindLayerOf(target) : nullptr) {
        const int count = layer->GetObjectCount();
        // With 5 objects the pairs are 0 and 4, 1 and 3, 2 and 2. A removal ends the loop, so the
        // count taken before it is not used afterwards.
        for (int front = 0, back = count - 1; !removed && front <= back; ++front, --back) {
            if (layer->GetObject(back) == target)
                removed = layer->RemoveObject(back);
            else if (layer->GetObject(front) == target)
                removed = layer->RemoveObject(front);
        }
    }
    // Reached mainly for objects inside a page block, which the search above cannot see because it
    // looks only at the layer's direct children.
    for (int i = 0; page && target && !removed && i < page->GetLayerCount(); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        for (int j = 0; layer && !removed && j < layer->GetObjectCount(); ++j) {
            XK::CGraphicObject* item = layer->GetObject(j);
            if (!item) continue;
            const int kind = item->GetObjectKind();
            if (item == target && (kind == XK::kObjectText || kind == XK::kObjectPath || kind == XK::kObjectImage)) {
                removed = layer->RemoveObject(j);
            } else if (kind == XK::kObjectPageBlock) {
                removed = RemoveFromBlock(static_cast<XK::CPageBlockObject&>(*item), target);
            }
        }
    }
    // The list in drawing order, likewise from both ends.
    const auto size = static_cast<std::ptrdiff_t>(m_pageObjects.size());
    for (std::ptrdiff_t front = 0, back = size - 1; front <= back; ++front, --back) {
        // Yields the position, or -1 while neither end matches; the same position is then erased
        // from both parallel lists.
        const std::ptrdiff_t at = m_pageObjects[static_cast<size_t>(back)] == object    ? back
                                  : m_pageObjects[static_cast<size_t>(front)] == object ? front
                                                                                        : -1;
        if (at < 0) continue;
        m_pageObjectLayers.erase(m_pageObjectLayers.begin() + at);
        m_pageObjects.erase(m_pageObjects.begin() + at);
        break;
    }
    // The caller releases the wrapper next: undo items that keep it let go
    // of it now.
    IUndoMgr* undo = document && document->GetApp() ? document->GetApp()->GetUndoMgr() : nullptr;
    if (undo && object->GetUndoHolders() != 0) undo->RemapPageObject(document, object, nullptr);
    if (document) document->SetModified(true);
    if (IQD_RenderEngine* engine = m_view ? m_view->GetRenderEngine() : nullptr) engine->MarkDirty(false);
    Repaint();
}

// Hands out only the wrappers made so far and does not wrap the page, so the result may be
// incomplete before a hit test. The pointers are borrowed and end with DropPageObjects.
void CQD_PageView::GetPageObjects(std::vector<IQD_PageObject*>& out) {
    m_pageObjectsRequested = true;
    out.insert(out.end(), m_pageObjects.begin(), m_pageObjects.end());
}

int CQD_PageView::GetPageObjectLayerIndex(IQD_PageObject* object) {
    auto it = std::find(m_pageObjects.begin(), m_pageObjects.end(), object);
    // 0 stands for the first layer but also for an unknown object or a layer no longer on the
    // page; the result alone does not tell these apart.
    if (it == m_pageObjects.end()) return 0;
    XK::CLayer* layer = m_pageObjectLayers[static_cast<size_t>(it - m_pageObjects.begin())];
    XK::CPage* page = GetSdkPage();
    // The layer is stored as a pointer and its index looked up each time, because indexes shift
    // when layers are added or removed.
    for (int i = 0; page && layer && i < page->GetLayerCount(); ++i)
        if (page->GetLayer(i) == layer) return i;
    return 0;
}

// ---- page actions ----------------------------------------------------------------------------

bool CQD_PageView::RunPageActions() {
    XK::CPage* page = GetSdkPage();
    XK::CActions* actions = page ? page->GetActions() : nullptr;
    // True is returned only by the call that uses up the page's actions; a page without any, and
    // every later call, gives false.
    if (!actions || m_pageActionsDone) return false;
    // Set before the actions run, so that an action leading back to this page does not start them
    // again. It also holds when no manager is there.
    m_pageActionsDone = true;
    IQD_OFD_Provider* provider = Provider();
    IQD_OFD_ActionMgr* manager = provider ? provider->GetActionMgr() : nullptr;
    if (!manager) return true;
    for (int i = 0; i < actions->GetCount(); ++i) {
        XK::CAction* action = actions->GetAction(i);
        // Actions bound to other events are passed over.
        if (action && action->GetEvent() == XK::kEventPO) manager->DoAction(this, action);
    }
    return true;
}
