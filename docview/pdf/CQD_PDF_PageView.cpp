/*
 * Serves one page of the display view: it loads the PDF page on demand and derives the annotation
 * list, text page, search object and selection drawing from it. StepPage is the way in for
 * loading, and the derived objects are cached until ReleasePdfPage, which must run before the
 * document closes. Selection rectangles are stored in page coordinates and converted to view
 * pixels at each use, so they follow zoom and rotation.
 */
#include "docview/pdf/CQD_PDF_PageView.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "app/IQD_App.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/PageViewGeometry.h"
#include "docview/pdf/CQD_PDF_DisplayView.h"
#include "docview/pdf/CQD_PDF_Document.h"
#include "docview/pdf/CQD_PDF_TextFind.h"
#include "docview/pdf/PdfSelection.h"

CQD_PDF_PageView::CQD_PDF_PageView(CQD_PDF_DisplayView* view, int pageIndex) : m_pageIndex(pageIndex), m_view(view) {}

CQD_PDF_PageView::~CQD_PDF_PageView() { ReleasePdfPage(); }

IQD_Base_Document* CQD_PDF_PageView::GetDocument() { return m_view ? m_view->GetDocument() : nullptr; }

QWidget* CQD_PDF_PageView::GetDisplayView() { return m_view; }

IQD_RenderEngine* CQD_PDF_PageView::PageEngine() { return m_view ? m_view->GetEngine() : nullptr; }

// ---- the page ---------------------------------------------------------------------------

XK::PdfPage* CQD_PDF_PageView::StepPage() {
    // Works in two steps: the call that loads the page returns it without calling Parse, and a
    // later call parses it if that is still needed. A failed load leaves m_page null, so the next
    // call tries again.
    if (!m_page) {
        CQD_PDF_Document* document = m_view ? m_view->GetDocument() : nullptr;
        XK::PdfDocument* pdf = document ? document->GetPdfDocument() : nullptr;
        if (!pdf) return nullptr;
        m_page = pdf->LoadPage(m_pageIndex);
        return m_page.get();
    }
    if (!m_page->IsParsed()) m_page->Parse();
    return m_page.get();
}

XK::PdfPage* CQD_PDF_PageView::GetPdfPage() { return StepPage(); }

// The search object was built on the text page, which belongs to the page, so they are dropped in
// that order. The raised counter shows that text page pointers obtained earlier are stale.
void CQD_PDF_PageView::ReleasePdfPage() {
    m_find.reset();
    ++m_textPageGeneration;
    m_annots.reset();
    if (m_page) m_page->ReleaseTextPage();
    m_page.reset();
}

CQD_PDF_AnnotList* CQD_PDF_PageView::GetAnnotList() {
    if (!m_annots) {
        // A page already loaded is used directly, so reading annotations does not make StepPage
        // parse it. A page without annotations gets a cached list as well.
        XK::PdfPage* page = m_page ? m_page.get() : StepPage();
        if (!page) return nullptr;
        m_annots = std::make_unique<CQD_PDF_AnnotList>(page->ReadAnnots());
    }
    return m_annots.get();
}

CQD_PDF_AnnotList* CQD_PDF_PageView::ReloadAnnotList() {
    // Drops the whole page, not just the list, so the annotations come from a fresh load. Pointers
    // from earlier GetAnnotList, GetPdfPage or GetTextPage calls are invalid afterwards.
    ReleasePdfPage();
    return GetAnnotList();
}

void CQD_PDF_PageView::OnVisibilityChanged(bool visible) {
    if (visible) {
        StepPage();
        return;
    }
    const int last = m_view ? m_view->GetPageCount() - 1 : 0;
    // The first and last pages keep their render cache, which also makes both neighbour indexes
    // below valid. In a ten-page document, page index 4 gives its cache up on hiding only if 3 and
    // 5 are hidden too; the page itself stays loaded.
    if (!m_page || m_pageIndex == 0 || m_pageIndex == last || !m_view) return;
    for (const int neighbour : {m_pageIndex - 1, m_pageIndex + 1}) {
        CQD_PDF_PageView* view = m_view->FindPageView(neighbour);
        if (view && view->IsVisible()) return;
    }
    if (m_page->IsParsed()) m_page->ClearRenderCache();
}

// ---- geometry ---------------------------------------------------------------------------

XK::CFX_Matrix CQD_PDF_PageView::GetDisplayMatrix() {
    CQD_RenderEngine* engine = m_view ? m_view->GetEngine() : nullptr;
    XK::PdfPage* page = m_page ? m_page.get() : StepPage();
    if (!engine || !page) return {};
    // The rectangle is cut to whole pixels, 10.8 becoming 10, and the rotation goes in as quarter
    // turns, 270 degrees becoming 3.
    const RenderRect rect = engine->GetPageViewRect(m_pageIndex);
    return XK::PdfDisplayMatrix(page->GetGeometry(), static_cast<int>(rect.left), static_cast<int>(rect.top),
                                static_cast<int>(rect.width), static_cast<int>(rect.height),
                                engine->GetRotation() / 90);
}

void CQD_PDF_PageView::EnableInputMethod() {
    IQD_App* app = m_view ? m_view->GetApp() : nullptr;
    PageViewGeometry::SetInputMethod(m_view, app ? app->GetMainWindow() : nullptr, true);
}

void CQD_PDF_PageView::DisableInputMethod() {
    IQD_App* app = m_view ? m_view->GetApp() : nullptr;
    PageViewGeometry::SetInputMethod(m_view, app ? app->GetMainWindow() : nullptr, false);
}

void CQD_PDF_PageView::ScrollToPoint(float x, float y) {
    if (m_view) m_view->ScrollToPagePointNow(m_pageIndex, x, y);
}

void CQD_PDF_PageView::DragScroll(const QPoint& newPoint, const QPoint& lastPoint) {
    if (m_view) m_view->ScrollByDrag(newPoint, lastPoint, false);
}

void CQD_PDF_PageView::GoToDest(const PdfDest& dest) {
    if (m_view) m_view->GoToDest(dest);
}

// ---- text -------------------------------------------------------------------------------

const XK::PdfTextPage* CQD_PDF_PageView::GetTextPage() {
    XK::PdfPage* page = StepPage();
    return page ? page->GetTextPage() : nullptr;
}

void CQD_PDF_PageView::ReleaseTextPage() {
    m_find.reset();
    ++m_textPageGeneration;
    if (m_page) m_page->ReleaseTextPage();
}

int CQD_PDF_PageView::GetCharCount() {
    const XK::PdfTextPage* text = GetTextPage();
    return text ? text->GetCharCount() : 0;
}

CQD_PDF_TextFind* CQD_PDF_PageView::GetTextPageFind() {
    const XK::PdfTextPage* text = GetTextPage();
    if (!text) return nullptr;
    // Built on this text page and reused until ReleaseTextPage or ReleasePdfPage resets it; code
    // that drops the text page must reset m_find first.
    if (!m_find) m_find = std::make_unique<CQD_PDF_TextFind>(text);
    return m_find.get();
}

QString CQD_PDF_PageView::GetText(int start, int count) {
    const XK::PdfTextPage* text = GetTextPage();
    if (!text) return {};
    // The text comes as UTF-32, so a character beyond U+FFFF becomes two QChars and the result can
    // be longer than the number of characters read.
    const std::u32string chars = text->GetText(start, count);
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

void CQD_PDF_PageView::GetObjectRects(std::vector<XK::CFX_RectF>& out) {
    const XK::PdfTextPage* text = GetTextPage();
    if (!text) return;
    const std::vector<XK::CFX_RectF>& boxes = text->GetObjectRects();
    out.insert(out.end(), boxes.begin(), boxes.end());
}

void CQD_PDF_PageView::GetTextSelectionRects(std::vector<XK::CFX_RectF>& out) {
    // Appends the rectangles as stored, neither merged nor converted to pixels.
    out.insert(out.end(), m_selection.begin(), m_selection.end());
}

std::vector<QRectF> CQD_PDF_PageView::MergedSelection() {
    std::vector<QRectF> device;
    device.reserve(m_selection.size());
    for (const XK::CFX_RectF& rect : m_selection) device.emplace_back(PageRectToDevice(rect));
    // Brings the rotation into 0 to 3 quarter turns. The % operator keeps the sign, hence the
    // added 4: -90 gives -1, then 3, and 450 gives 5, then 1.
    return MergeSelectionRects(device, ((GetViewRotation() / 90) % 4 + 4) % 4);
}

QString CQD_PDF_PageView::GetSelectedText() {
    if (m_selection.empty()) return {};
    const XK::PdfTextPage* text = GetTextPage();
    if (!text) return {};
    QString out;
    for (const QRectF& rect : MergedSelection()) {
        // Rounded outwards to whole pixels, then mapped back to page coordinates for the lookup. A
        // rectangle from 10.2 to 40.2 across becomes left 10 and width 31, so right() is 40. The
        // pieces are joined with no separator added.
        const QRect r = rect.toAlignedRect();
        out += QString::fromStdString(text->GetTextInRect(DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom())));
    }
    return out;
}

int CQD_PDF_PageView::DrawTextSelection(QPainter* painter) {
    if (!painter || m_selection.empty()) return 0;
    // One path with winding fill paints overlapping rectangles once; filling them separately would
    // darken the overlaps, as the colour is translucent.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& rect : MergedSelection()) path.addRect(rect);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->fillPath(path, QColor(0, 100, 160, 70));
    painter->restore();
    // Counts the stored rectangles, which may differ from the number of merged ones drawn.
    return static_cast<int>(m_selection.size());
}
