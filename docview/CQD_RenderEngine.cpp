/*
 * Builds the viewport picture of a document and keeps it between calls. Scroll, zoom and layout
 * calls go to the render model, which shares the engine's settings. Changes only mark the picture
 * dirty, and GetBitmap does the drawing later. It asks the model which pages show, lets the
 * composer move the old picture and draw what is new, then reports page visibility to the proxy.
 * Most entry points take one recursive mutex, because page sizes can also be loaded by a
 * long-running loop that gives way to waiting callers.
 */
#include "docview/CQD_RenderEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "docview/CQD_OFD_RenderPage.h"
#include "docview/CQD_PDF_RenderPage.h"
#include "docview/CQD_RenderModel.h"

namespace {

constexpr uint32_t kBetweenPages = 0xFFF0F2F5;  // opaque red 240, green 242, blue 245

// Copies the w x h block of src at (sx, sy) to (dx, dy) of dst, both kBgra,
// one row memcpy at a time; parts outside either bitmap are cut.
void CopyPixels(XK::CFX_DIBitmap& dst, int dx, int dy, const XK::CFX_DIBitmap& src, int sx, int sy, int w, int h) {
    // The source is cut before the target because cutting the source moves dx and dy. With sx = -3
    // and w = 10, the copy starts at source column 0, three pixels further right in the target,
    // and is 7 wide.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    w = std::min({w, src.GetWidth() - sx, dst.GetWidth() - dx});
    h = std::min({h, src.GetHeight() - sy, dst.GetHeight() - dy});
    if (w <= 0 || h <= 0) {
        return;
    }
    for (int row = 0; row < h; ++row) {
        std::memcpy(dst.GetScanline(dy + row) + static_cast<size_t>(dx) * 4,
                    src.GetScanline(sy + row) + static_cast<size_t>(sx) * 4, static_cast<size_t>(w) * 4);
    }
}

// Pixel rectangle with r and b exclusive. Intersect of two rectangles that do not meet gives an
// inverted one, so test the result with Empty before using its edges.
struct IntRect {
    int l = 0, t = 0, r = 0, b = 0;
    bool Empty() const { return l >= r || t >= b; }
    IntRect Intersect(const IntRect& o) const {
        return {std::max(l, o.l), std::max(t, o.t), std::min(r, o.r), std::min(b, o.b)};
    }
};

// Moves the picture of a kBgra bitmap in place so that what was at
// (x + dx, y + dy) is at (x, y); what moves in from outside is left as it
// was.
void ShiftPixels(XK::CFX_DIBitmap& bitmap, int dx, int dy) {
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    // A shift by a whole width or height leaves no overlap to move. The bitmap is then untouched,
    // and the caller has to paint over it.
    if ((dx == 0 && dy == 0) || std::abs(dx) >= w || std::abs(dy) >= h) {
        return;
    }
    const int rows = h - std::abs(dy);
    const size_t rowBytes = static_cast<size_t>(w - std::abs(dx)) * 4;
    // Only one of the two offsets is nonzero. For dx = 30 each row is read from column 30 and
    // written at column 0; for dx = -30 it is the other way round.
    const size_t to = static_cast<size_t>(std::max(0, -dx)) * 4;
    const size_t from = static_cast<size_t>(std::max(0, dx)) * 4;
    if (dx == 0 && bitmap.GetPitch() == w * 4) {
        // One block: the rows lie end to end.
        std::memmove(bitmap.GetScanline(std::max(0, -dy)), bitmap.GetScanline(std::max(0, dy)),
                     static_cast<size_t>(rows) * static_cast<size_t>(bitmap.GetPitch()));
        return;
    }
    // Row by row, in the order that reads every row before it is written.
    for (int i = 0; i < rows; ++i) {
        // Moving up (dy >= 0) goes from the top row down, moving down from the bottom row up. In
        // the opposite order a row would be overwritten before it had been copied on. Within one
        // row memmove copes with the overlap.
        const int y = dy >= 0 ? i : rows - 1 - i;
        std::memmove(bitmap.GetScanline(y + std::max(0, -dy)) + to, bitmap.GetScanline(y + std::max(0, dy)) + from,
                     rowBytes);
    }
}

void FillRect(XK::CFX_DIBitmap& bitmap, IntRect rect, uint32_t argb) {
    rect = rect.Intersect({0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
    if (rect.Empty()) {
        return;
    }
    for (int y = rect.t; y < rect.b; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap.GetScanline(y));
        std::fill(row + rect.l, row + rect.r, argb);
    }
}

// Fills the bitmap outside the kept rectangle.
void FillAround(XK::CFX_DIBitmap& bitmap, const IntRect& kept, uint32_t argb) {
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    if (kept.Empty()) {
        FillRect(bitmap, {0, 0, w, h}, argb);
        return;
    }
    // The bands above and below take the full width, the side bands only the height of the kept
    // part, so no pixel is filled twice.
    FillRect(bitmap, {0, 0, w, kept.t}, argb);
    FillRect(bitmap, {0, kept.b, w, h}, argb);
    FillRect(bitmap, {0, kept.t, kept.l, kept.b}, argb);
    FillRect(bitmap, {kept.r, kept.t, w, kept.b}, argb);
}

}  // namespace

// ---- composer ----------------------------------------------------------------

void ViewportComposer::FreeStripBitmaps(const std::vector<CQD_RenderPage*>& pages) {
    for (CQD_RenderPage* page : pages) {
        if (page) {
            page->FreeStripBitmaps();
        }
    }
}

// Deltas add up until the next Compose: scrolls of 10 and 20 before a rebuild move the kept
// picture once by 30. The engine is marked dirty without dropping the picture, since the picture
// is what gets moved.
void ViewportComposer::SetScrollDelta(int dx, int dy) {
    m_dx += dx;
    m_dy += dy;
    if (dx != 0 || dy != 0) {
        m_engine->MarkDirty(false);
    }
}

void ViewportComposer::Drop(bool keep) {
    m_saved = false;
    if (keep) {
        // The engine never keeps; the picture stays dropped.
    }
    // The deltas are relative to the saved picture. Left standing, they would shift the next
    // picture by a scroll it already contains.
    m_dx = 0;
    m_dy = 0;
}

void ViewportComposer::DrawRect(CQD_RenderPage& page, XK::CFX_DIBitmap& target, int l, int t, int r, int b) {
    if (l >= r || t >= b) {
        return;
    }
    // A page may have nothing to give, and the target then keeps its pixels. The strip's own size
    // decides how much is copied, cut to the target by CopyPixels, and the strip is not freed
    // here.
    if (const XK::CFX_DIBitmap* strip = page.Render(l, t, r, b)) {
        CopyPixels(target, l, t, *strip, 0, 0, strip->GetWidth(), strip->GetHeight());
    }
}

// Cuts the page's view rectangle to the viewport and rounds the edges by adding a half and
// truncating, so 10.5 becomes 11 and 99.4 becomes 99. A page outside the viewport comes back
// inverted, which the callers filter out with Empty.
std::array<int, 4> ViewportComposer::PageRect(CQD_RenderPage* page) const {
    IQD_RenderModel* model = m_engine->GetModel();
    const RenderRect vf = model->GetViewportRect();
    const RenderRect rect = model->GetPageViewRect(page->GetPageIndex());
    const float left = std::max(rect.left, vf.left);
    const float top = std::max(rect.top, vf.top);
    const float right = std::min(rect.right(), vf.right());
    const float bottom = std::min(rect.bottom(), vf.bottom());
    return {static_cast<int>(left + 0.5f), static_cast<int>(top + 0.5f), static_cast<int>(right + 0.5f),
            static_cast<int>(bottom + 0.5f)};
}

// Draws the pages again inside the given rectangle only. The background between pages is not
// repainted, and the saved flag and the deltas stay as they are.
void ViewportComposer::Redraw(XK::CFX_DIBitmap& target, const std::vector<CQD_RenderPage*>& visible, int left,
                              int top, int right, int bottom) {
    const IntRect D = IntRect{left, top, right, bottom}.Intersect({0, 0, target.GetWidth(), target.GetHeight()});
    for (CQD_RenderPage* page : visible) {
        const auto [l, t, r, b] = PageRect(page);
        const IntRect P = IntRect{l, t, r, b}.Intersect(D);
        if (!P.Empty()) {
            DrawRect(*page, target, P.l, P.t, P.r, P.b);
        }
    }
}

// Brings the target up to date in one of two ways. With a saved picture it is shifted and the
// pages draw what the shift exposed; otherwise the target is cleared and each visible page is
// drawn whole. The target must be the bitmap of the previous call whenever a picture is saved.
void ViewportComposer::Compose(XK::CFX_DIBitmap& target, const std::vector<CQD_RenderPage*>& visible) {
    IQD_RenderModel* model = m_engine->GetModel();
    const RenderRect vf = model->GetViewportRect();
    const IntRect V{static_cast<int>(vf.left), static_cast<int>(vf.top), static_cast<int>(vf.left + vf.width),
                    static_cast<int>(vf.top + vf.height)};
    auto pageRect = [&](CQD_RenderPage* page) {
        const auto [l, t, r, b] = PageRect(page);
        return IntRect{l, t, r, b};
    };
    if (m_saved) {
        // The target still holds the last picture: it moves by the deltas in
        // place, and what it no longer covers becomes the background, as if
        // the picture had been copied onto a cleared bitmap.
        const IntRect C{-m_dx, -m_dy, target.GetWidth() - m_dx, target.GetHeight() - m_dy};
        const IntRect R = C.Intersect(V);
        ShiftPixels(target, m_dx, m_dy);
        FillAround(target, R, kBetweenPages);
        for (CQD_RenderPage* page : visible) {
            const IntRect P = pageRect(page);
            IntRect strips[4];
            int count = 0;
            auto add = [&](IntRect s) {
                s = s.Intersect(P);
                if (!s.Empty()) {
                    strips[count++] = s;
                }
            };
            if (P.t < C.t) {
                add({P.l, P.t, P.r, C.t});
            }
            if (C.b < P.b) {
                add({P.l, C.b, P.r, P.b});
            }
            // The side strips run only from C.t to C.b, because the strips above and below already
            // span the page's full width. A diagonal scroll thus does not draw the corners twice.
            if (C.r < P.r && P.t < C.b && C.t < P.b) {
                add({C.r, C.t, P.r, C.b});
            }
            if (P.l < C.l && P.t < C.b && C.t < P.b) {
                add({P.l, C.t, C.l, C.b});
            }
            // A page with no exposed part is drawn whole. This also makes a rebuild without any
            // scroll show fresh content: with both deltas 0 the old picture covers the whole
            // target and no strips arise.
            if (count == 0) {
                if (!P.Empty()) {
                    DrawRect(*page, target, P.l, P.t, P.r, P.b);
                }
            } else {
                for (int i = 0; i < count; ++i) {
                    DrawRect(*page, target, strips[i].l, strips[i].t, strips[i].r, strips[i].b);
                }
            }
        }
    } else {
        target.Clear(kBetweenPages);
        for (CQD_RenderPage* page : visible) {
            const IntRect P = pageRect(page);
            if (!P.Empty()) {
                DrawRect(*page, target, P.l, P.t, P.r, P.b);
            }
        }
    }
    m_saved = true;
    m_dx = 0;
    m_dy = 0;
}

// ---- engine ------------------------------------------------------------------

CQD_RenderEngine::CallLock::CallLock(CQD_RenderEngine& engine) : m_engine(engine) {
    m_engine.m_waiting.fetch_add(1);
    m_engine.m_mutex.lock();
    m_engine.m_waiting.fetch_sub(1);
}

CQD_RenderEngine::CallLock::~CallLock() { m_engine.m_mutex.unlock(); }

// Builds the model and one render page per document page. The proxy must not be null; it is kept
// as a plain pointer and used as long as the engine lives.
CQD_RenderEngine::CQD_RenderEngine(IQD_RenderProxy* proxy, int kind, float dpi, RenderPageFactory factory)
    : m_proxy(proxy), m_composer(this), m_kind(kind), m_dpi(dpi), m_factory(std::move(factory)) {
    m_pageCount = std::max(0, proxy->GetPageCount());
    m_model = std::make_unique<CQD_RenderModel>(this, &m_settings, m_pageCount, kind == 1);
    if (kind == 1) {
        m_ripOptions.Flags = 2;
    }
    // Sized before any page loads its area, because NoteAreaPending ignores an index outside this
    // table and the mark would be lost.
    m_areaPending.assign(static_cast<size_t>(m_pageCount), 0);
    m_pages.resize(static_cast<size_t>(m_pageCount));
    const bool pdf = !proxy->IsOfdDocument() && !proxy->IsOpgDocument();
    for (int i = 0; i < m_pageCount; ++i) {
        m_pages[static_cast<size_t>(i)] = MakePage(i);
        CQD_RenderPage* page = m_pages[static_cast<size_t>(i)].get();
        if (!page) {
            continue;
        }
        // Reading the size of each page would hold up opening a long PDF. In one of 250 pages,
        // pages 0 to 99 load their own area and 100 to 249 borrow that of page 0 until
        // CalcAllPageSizes replaces it.
        if (pdf && i >= 100 && m_pages[0]) {
            page->CopySizeFrom(*m_pages[0]);
        } else {
            page->LoadArea(false);
        }
    }
}

CQD_RenderEngine::~CQD_RenderEngine() {
    m_bitmap.reset();
    m_model.reset();
    m_pages.clear();
}

// A factory given to the constructor takes precedence over the built-in page kinds. In an OPG
// document the kind is asked for each page, as OFD and PDF pages can be mixed; otherwise the
// document decides for all of them. A factory may return null, so callers check the result.
std::unique_ptr<CQD_RenderPage> CQD_RenderEngine::MakePage(int index) {
    if (m_factory) {
        return m_factory(this, index);
    }
    const bool ofd = m_proxy->IsOpgDocument() ? m_proxy->IsOfdPage(index) : m_proxy->IsOfdDocument();
    if (ofd) {
        return std::make_unique<CQD_OFD_RenderPage>(this, index);
    }
    return std::make_unique<CQD_PDF_RenderPage>(this, index);
}

bool CQD_RenderEngine::GetPageDisplayMatrix(int pageIndex, XK::CFX_Matrix& out, int left, int top, int width,
                                            int height) {
    CQD_RenderPage* page = GetRenderPage(pageIndex);
    return page && page->GetDisplayMatrix(out, left, top, width, height);
}

// Null for an index out of range. An empty slot is tried again on each request, but a page made
// this way has not loaded its area yet.
CQD_RenderPage* CQD_RenderEngine::GetRenderPage(int index) {
    if (index < 0 || index >= static_cast<int>(m_pages.size())) {
        return nullptr;
    }
    auto& slot = m_pages[static_cast<size_t>(index)];
    if (!slot) {
        slot = MakePage(index);
    }
    return slot.get();
}

// Marks a page whose area could not be loaded yet. RefreshPageSizes tries the marked pages again.
void CQD_RenderEngine::NoteAreaPending(int index, bool pending) {
    if (index >= 0 && index < static_cast<int>(m_areaPending.size())) {
        m_areaPending[static_cast<size_t>(index)] = pending ? 1 : 0;
    }
}

void CQD_RenderEngine::SetViewportSize(int width, int height) {
    CallLock lock(*this);
    m_model->SetViewportSize(width, height);
}

// Stores the settings, which the model reads through the pointer it got in the constructor. No
// layout is started and nothing is marked dirty here.
void CQD_RenderEngine::SetViewSettings(int rotation, int zoomMode, int layoutMode, int /*unused*/, float zoom,
                                       uint8_t coverPageAlone) {
    CallLock lock(*this);
    m_settings.rotation = rotation;
    m_settings.zoomMode = zoomMode;
    m_settings.layoutMode = layoutMode;
    m_settings.twoPage = (layoutMode == 1 || layoutMode == 3) ? 1 : 0;
    m_settings.zoom = zoom;
    m_settings.coverPageAlone = coverPageAlone;
}

// Estimates a page near the top of the view from the first row that starts at or below the scroll
// position; with two pages per row, row 5 gives 10. GetBitmap takes a margin of 30 pages on both
// sides, so the estimate need not be exact.
int CQD_RenderEngine::TopPage() {
    const int c = (m_settings.layoutMode == 1 || m_settings.layoutMode == 3) ? 2 : 1;
    const int rows = m_model->GetRowCount();
    const int scrollY = m_model->GetScrollPos().second;
    for (int r = 1; r <= rows + 1; ++r) {
        if (m_model->GetRowTop(r) >= scrollY) {
            return r * c;
        }
    }
    return m_model->GetCurrentPage();
}

// Decides whether a page may become the current one. Outside layout mode 0 a fully visible page
// qualifies at once, otherwise the visible height in pixels counts: half of an 800 pixel page
// (400) beats 0.3 of a 1000 pixel page (300). Equal heights do not disqualify, so the caller's
// order settles a tie.
bool CQD_RenderEngine::Dominates(CQD_RenderPage* page, const std::vector<CQD_RenderPage*>& visible) {
    if (m_settings.layoutMode == 0) {
        return page->m_visible;
    }
    if (RenderFuzzyEqual(page->m_visibleShare, 1.0f)) {
        return true;
    }
    const int own = static_cast<int>(page->m_visibleShare * page->GetPixelHeight());
    for (CQD_RenderPage* other : visible) {
        if (other != page && static_cast<int>(other->m_visibleShare * other->GetPixelHeight()) > own) {
            return false;
        }
    }
    return true;
}

// Returns the current picture, rebuilding as little as it can: nothing when clean, one rectangle
// when only that was marked, else a full pass through the composer. The engine owns the bitmap; a
// later call draws into it again or replaces it when the viewport size changes. Null when the
// bitmap cannot be created.
XK::CFX_DIBitmap* CQD_RenderEngine::GetBitmap() {
    CallLock lock(*this);
    const std::array<int, 4> rect = m_dirtyRect;
    m_dirtyRect = {0, 0, 0, 0};
    const bool partial = rect[0] < rect[2] && rect[1] < rect[3];
    if (!m_dirty && m_bitmap) {
        if (!partial) {
            return m_bitmap.get();
        }
        const RenderRect viewport = m_model->GetViewportRect();
        // The short way needs a saved picture of the present viewport size. Without one the call
        // falls through to the full rebuild, which covers the rectangle too.
        if (m_composer.HasSaved() && m_bitmap->GetWidth() == static_cast<int>(viewport.width) &&
            m_bitmap->GetHeight() == static_cast<int>(viewport.height)) {
            // Only the rectangle is drawn again, into the kept picture, over
            // the pages the last rebuild found visible.
            std::vector<CQD_RenderPage*> visible;
            for (const auto& page : m_pages) {
                if (page && page->m_visible) {
                    page->FreeStripBitmaps();
                    visible.push_back(page.get());
                }
            }
            m_composer.Redraw(*m_bitmap, visible, rect[0], rect[1], rect[2], rect[3]);
            return m_bitmap.get();
        }
    }
    if (partial && m_composer.GetDelta() != std::make_pair(0, 0)) {
        // A scroll moves the kept picture and draws only what it exposes,
        // which would keep the old pixels of the rectangle.
        m_composer.Drop(false);
    }
    // Cleared before the work begins, so that a mark set during the rebuild is kept for the next
    // call.
    m_dirty = false;
    std::vector<CQD_RenderPage*> all;
    all.reserve(static_cast<size_t>(m_pageCount));
    for (int i = 0; i < m_pageCount; ++i) {
        all.push_back(GetRenderPage(i));
    }
    m_composer.FreeStripBitmaps(all);

    int first = 0;
    int end = m_pageCount;
    // Asking the model about thousands of pages on each scroll would be slow, so only pages near
    // the top one are looked at. With TopPage at 2000 these are pages 1970 to 2029, as end is
    // exclusive.
    if (!m_model->IsThumbnailLayout() && m_pageCount >= 4000) {
        const int a = TopPage();
        first = a - 30 > 0 ? a - 30 : 0;
        end = a + 30 <= m_pageCount ? a + 30 : m_pageCount;
    }
    std::vector<CQD_RenderPage*> visible;
    for (int i = 0; i < m_pageCount; ++i) {
        CQD_RenderPage* page = all[static_cast<size_t>(i)];
        if (!page) {
            continue;
        }
        if (i < first || i >= end) {
            // The model is not asked about these pages, so a visible flag from an earlier rebuild
            // would otherwise stay set.
            page->m_visible = false;
            page->m_visibleShare = 0.0f;
            continue;
        }
        // Called for its effect on the page, whose m_visible is read next; the rectangle itself is
        // not needed here.
        m_model->GetPageViewRect(i);
        if (page->m_visible) {
            visible.push_back(page);
        }
    }

    // The bitmap is kept while the viewport keeps its size: it holds the
    // picture the composer moves on a scroll.
    const RenderRect viewport = m_model->GetViewportRect();
    const int width = static_cast<int>(viewport.width);
    const int height = static_cast<int>(viewport.height);
    if (!m_bitmap || m_bitmap->GetWidth() != width || m_bitmap->GetHeight() != height) {
        // A picture of another size cannot be shifted, so the composer has to start from a cleared
        // bitmap. If creation fails, m_bitmap stays empty and the next call goes through the full
        // rebuild again.
        m_composer.Drop(false);
        m_bitmap.reset();
        m_bitmap = XK::CFX_DIBitmap::Create(width, height, XK::DibFormat::kBgra);
        if (!m_bitmap) {
            return nullptr;
        }
    }
    m_composer.Compose(*m_bitmap, visible);

    // Hidden pages are reported as well, so that their views learn when to let content go. The
    // mutex is still held, but being recursive it lets the receiver call back into the engine on
    // this thread.
    for (CQD_RenderPage* page : all) {
        if (page) {
            m_proxy->SetPageVisible(page->GetPageIndex(), page->m_visible);
        }
    }
    if (!m_model->IsThumbnailLayout() && !visible.empty()) {
        // The list is in page order, so its front is the lowest visible index. RefreshPageSizes
        // holds the view to this page when sizes change.
        m_model->SetFirstVisiblePage(visible.front()->GetPageIndex());
        for (CQD_RenderPage* page : visible) {
            // The first page that qualifies wins. It is reported to the proxy a second time, now
            // that the model knows it as the current page.
            if (Dominates(page, visible)) {
                m_model->SetCurrentPage(page->GetPageIndex());
                m_proxy->SetPageVisible(page->GetPageIndex(), true);
                break;
            }
        }
    }
    return m_bitmap.get();
}

RenderRect CQD_RenderEngine::GetPageViewRect(int pageIndex) {
    CallLock lock(*this);
    return m_model->GetPageViewRect(pageIndex);
}

RenderRect CQD_RenderEngine::GetPageLayoutRect(int pageIndex) {
    CallLock lock(*this);
    return m_model->GetPageLayoutRect(pageIndex);
}

std::pair<int, int> CQD_RenderEngine::GetContentSize() {
    CallLock lock(*this);
    return m_model->GetContentSize();
}

std::pair<int, int> CQD_RenderEngine::GetScrollPos() {
    CallLock lock(*this);
    return m_model->GetScrollPos();
}

int CQD_RenderEngine::GetPagesPerRow() {
    CallLock lock(*this);
    return m_model->GetPagesPerRow();
}

bool CQD_RenderEngine::IsPageVisible(int pageIndex) {
    CallLock lock(*this);
    CQD_RenderPage* page = GetRenderPage(pageIndex);
    return page && page->m_visible;
}

void CQD_RenderEngine::SetScrollX(int x) {
    CallLock lock(*this);
    m_model->SetScrollX(x);
}

void CQD_RenderEngine::SetScrollY(int y) {
    CallLock lock(*this);
    m_model->SetScrollY(y, false);
}

void CQD_RenderEngine::ScrollBy(int dx, int dy, bool bounded) {
    CallLock lock(*this);
    m_model->ScrollBy(dx, dy, bounded);
}

void CQD_RenderEngine::GoToPdfDest(const PdfDest& dest) {
    CallLock lock(*this);
    m_composer.Drop(false);
    m_model->GoToPdfDest(dest);
}

void CQD_RenderEngine::GoToOfdDest(const XK::CDest& dest) {
    CallLock lock(*this);
    m_composer.Drop(false);
    m_model->GoToOfdDest(dest);
}

void CQD_RenderEngine::ScrollToPagePoint(int pageIndex, float zoom, float x, float y, bool convert) {
    CallLock lock(*this);
    // The jump can change the zoom along with the position, and a picture at another zoom cannot
    // be reused by shifting it.
    m_composer.Drop(false);
    m_model->ScrollToPagePoint(pageIndex, zoom, x, y, convert);
}

void CQD_RenderEngine::SetZoom(int zoomMode, float factor) {
    CallLock lock(*this);
    m_model->SetZoom(zoomMode, factor);
}

int CQD_RenderEngine::GetZoomMode() { return m_settings.zoomMode; }

float CQD_RenderEngine::GetZoom() { return m_settings.zoom; }

float CQD_RenderEngine::GetFitZoom(int zoomMode) {
    CallLock lock(*this);
    return m_model->GetFitZoom(zoomMode);
}

// The render pages turn before the model is told, so the model finds them in the new rotation. The
// old picture is dropped since no shift can turn it.
void CQD_RenderEngine::SetRotation(int degrees) {
    CallLock lock(*this);
    m_composer.Drop(false);
    for (int i = 0; i < m_pageCount; ++i) {
        if (CQD_RenderPage* page = GetRenderPage(i)) {
            page->SetRotation(degrees);
        }
    }
    m_model->SetRotation(degrees);
}

int CQD_RenderEngine::GetRotation() { return m_settings.rotation; }

void CQD_RenderEngine::SetLayoutMode(int mode) {
    CallLock lock(*this);
    m_model->SetLayoutMode(mode);
}

int CQD_RenderEngine::GetLayoutMode() { return m_settings.layoutMode; }

int CQD_RenderEngine::GetCurrentPage() {
    if (IsThumbnail()) {
        return 0;
    }
    CallLock lock(*this);
    return m_model->GetCurrentPage();
}

bool CQD_RenderEngine::IsAtLastPage() {
    CallLock lock(*this);
    const int k = m_model->GetCurrentPage();
    const int n = m_pageCount;
    if (m_settings.layoutMode != 1 && m_settings.layoutMode != 3) {
        return k == n - 1;
    }
    if (k == n - 1) {
        return true;
    }
    // In the two-page layouts the last two pages can share a row with the left one current. With
    // 10 pages and page 8 current, the answer is true once page 9 shows at least as large a share
    // of itself as page 8.
    if (k == n - 2) {
        CQD_RenderPage* last = GetRenderPage(n - 1);
        CQD_RenderPage* current = GetRenderPage(k);
        return last && current && last->m_visibleShare >= current->m_visibleShare;
    }
    return false;
}

// Replaces the sizes the constructor borrowed from page 0, starting at the same index 100. The
// mutex is taken anew for each page so that other calls get in between, and m_stop ends the loop
// early. The layout is left alone: m_sizesChanged tells RefreshPageSizes to redo it.
int CQD_RenderEngine::CalcAllPageSizes() {
    for (int i = 100; i < m_pageCount; ++i) {
        // A call waiting for the mutex goes first: taken again at once, the
        // mutex would keep it waiting until every page is sized.
        while (m_waiting.load() > 0 && !m_stop.load()) {
            std::this_thread::yield();
        }
        if (m_stop.load()) {
            break;
        }
        // The render pages of a view with a sizing thread are made with the
        // engine and stay (only OFD views, which have none, insert and
        // delete pages); the page's document is read before the mutex is
        // taken.
        CQD_RenderPage* prepared = i < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(i)].get() : nullptr;
        if (prepared) {
            prepared->PrepareArea(true);
        }
        // A plain guard instead of CallLock, because m_waiting is meant to count only the calls
        // this loop gives way to.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (CQD_RenderPage* page = GetRenderPage(i)) {
            page->LoadArea(true);
            m_sizesChanged = true;
        }
    }
    return m_pageCount;
}

void CQD_RenderEngine::SetPageArea(int pageIndex, int rotation, float x, float y, float width, float height) {
    CallLock lock(*this);
    if (CQD_RenderPage* page = GetRenderPage(pageIndex)) {
        page->SetArea(rotation, x, y, width, height);
    }
}

void CQD_RenderEngine::Reset() {
    CallLock lock(*this);
    m_model->Reset();
}

void CQD_RenderEngine::SetCoverPageAlone(uint8_t alone) {
    CallLock lock(*this);
    m_composer.Drop(false);
    // The setting has to be stored before Relayout, as the model lays out from the shared
    // settings.
    m_settings.coverPageAlone = alone;
    m_model->Relayout(0);
}

uint8_t CQD_RenderEngine::GetCoverPageAlone() { return m_settings.coverPageAlone; }

// Follows changes in the document: kind 0 inserts pages, 1 deletes them, 2 reloads the areas from
// first on. The page list, the pending marks and the page count have to change together, since all
// three are indexed or bounded by page number.
void CQD_RenderEngine::UpdatePages(int kind, int first, int count) {
    CallLock lock(*this);
    if (count < 0 || first < 0) {
        return;
    }
    if (kind == 0) {
        first = std::min(first, m_pageCount);
        m_pageCount += count;
        for (int i = 0; i < count; ++i) {
            auto page = MakePage(first + i);
            // The slot and its pending mark are put in place before LoadArea runs, so that a mark
            // set while loading lands on the new page and not on the one that was there before.
            m_pages.insert(m_pages.begin() + first + i, nullptr);
            m_areaPending.insert(m_areaPending.begin() + first + i, 0);
            if (page) {
                m_pages[static_cast<size_t>(first + i)] = std::move(page);
                m_pages[static_cast<size_t>(first + i)]->LoadArea(true);
            }
        }
        // Pages behind the insertion still carry their old numbers. After inserting 2 pages at 3,
        // the former page 3 sits in slot 5 and has to be told so.
        for (size_t i = static_cast<size_t>(first + count); i < m_pages.size(); ++i) {
            if (m_pages[i]) {
                m_pages[i]->SetPageIndex(static_cast<int>(i));
            }
        }
    } else if (kind == 1) {
        if (first >= m_pageCount) {
            return;
        }
        // Cut to what exists: deleting 5 pages from page 8 of 10 removes 2, and the model is given
        // that reduced count as well.
        count = std::min(count, m_pageCount - first);
        m_pageCount -= count;
        m_pages.erase(m_pages.begin() + first, m_pages.begin() + first + count);
        m_areaPending.erase(m_areaPending.begin() + first, m_areaPending.begin() + first + count);
        for (size_t i = static_cast<size_t>(first); i < m_pages.size(); ++i) {
            if (m_pages[i]) {
                m_pages[i]->SetPageIndex(static_cast<int>(i));
            }
        }
    } else if (kind == 2) {
        for (int i = first; i < m_pageCount; ++i) {
            if (CQD_RenderPage* page = GetRenderPage(i)) {
                page->LoadArea(true);
            }
        }
    }
    // The model comes last, when the page list, the marks and the page numbers agree again.
    m_model->UpdatePages(kind, first, count);
}

void CQD_RenderEngine::MarkDirty(bool dropSaved) {
    m_dirty = true;
    if (dropSaved) {
        m_composer.Drop(false);
    }
}

// Collects rectangles into one bounding box: 0,0,10,10 and 50,50,60,60 become 0,0,60,60. m_dirty
// is left alone on purpose, as setting it would send GetBitmap into the full rebuild.
void CQD_RenderEngine::MarkDirtyRect(int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) {
        return;
    }
    CallLock lock(*this);
    auto& r = m_dirtyRect;
    if (r[0] < r[2] && r[1] < r[3]) {
        r = {std::min(r[0], left), std::min(r[1], top), std::max(r[2], right), std::max(r[3], bottom)};
    } else {
        r = {left, top, right, bottom};
    }
}

// Takes ownership and destroys the previous model; null is ignored. The saved picture shows the
// old layout, so it cannot be shifted into the new one.
void CQD_RenderEngine::SetModel(std::unique_ptr<IQD_RenderModel> model) {
    if (!model) return;
    CallLock lock(*this);
    m_model = std::move(model);
    m_composer.Drop(false);
    m_dirty = true;
}

// Brings in page sizes that arrived late and lays the pages out again without letting the view
// jump. The page point at the view's top left is remembered first and scrolled back to afterwards.
// Nothing is redrawn or moved when no size has changed.
void CQD_RenderEngine::RefreshPageSizes() {
    CallLock lock(*this);
    auto* model = dynamic_cast<CQD_RenderModel*>(m_model.get());
    if (!model) {
        // Another layout (the thumbnails' grid) lays the new sizes out itself.
        m_sizesChanged = false;
        m_model->UpdatePages(2, 0, 0);
        m_dirty = true;
        return;
    }
    // The page point at the view's top left, before the sizes change.
    const int anchor = std::clamp(model->GetFirstVisiblePage(), 0, std::max(0, m_pageCount - 1));
    CQD_RenderPage* anchorPage = GetRenderPage(anchor);
    bool haveAnchor = false;
    float pointX = 0.0f;
    float pointY = 0.0f;
    if (anchorPage) {
        const RenderRect rect = model->GetPageViewRect(anchor);
        XK::CFX_Matrix matrix;
        XK::CFX_Matrix inverse;
        XK::CFX_RectF box;
        if (anchorPage->GetPagePointMatrix(matrix, box) && matrix.GetInverse(inverse)) {
            // A page rectangle starting at -300 means the view begins 300 pixels into the page,
            // which at zoom 1.5 is 200 units. The inverse matrix turns that into a point of the
            // page itself, which stays meaningful when the page's size and matrix change.
            pointX = -rect.left / m_settings.zoom;
            pointY = -rect.top / m_settings.zoom;
            inverse.TransformPoint(pointX, pointY);
            haveAnchor = true;
        }
    }
    bool changed = m_sizesChanged;
    m_sizesChanged = false;
    for (int i = 0; i < m_pageCount; ++i) {
        if (!m_areaPending[static_cast<size_t>(i)]) {
            continue;
        }
        if (CQD_RenderPage* page = GetRenderPage(i)) {
            page->LoadArea(true);  // clears the pending mark when the record has come
            // A mark that is gone after LoadArea means this page now has its real size, so the
            // layout has to be redone.
            changed = changed || !m_areaPending[static_cast<size_t>(i)];
        }
    }
    if (!changed) {
        return;
    }
    model->RelayoutSizes();
    if (haveAnchor && anchorPage) {
        // The matrix is fetched again because the new area may have changed it. If the point lands
        // at 200 units, the page now starts at 1000 and the zoom is 1.5, the view scrolls to 1000
        // + 300 = 1300.
        XK::CFX_Matrix matrix;
        XK::CFX_RectF box;
        if (anchorPage->GetPagePointMatrix(matrix, box)) {
            matrix.TransformPoint(pointX, pointY);
            model->GetPageViewRect(anchor);
            const RenderRect& layout = anchorPage->m_layoutRect;
            model->SetScrollPos(static_cast<int>(std::lround(layout.left + pointX * m_settings.zoom)),
                                static_cast<int>(std::lround(layout.top + pointY * m_settings.zoom)));
        }
    }
    m_composer.Drop(false);
    MarkDirty(true);
}

bool CQD_RenderEngine::GetPagePointMatrix(int pageIndex, XK::CFX_Matrix& out, XK::CFX_RectF& box) {
    CallLock lock(*this);
    CQD_RenderPage* page = GetRenderPage(pageIndex);
    return page && page->GetPagePointMatrix(out, box);
}

// The caller owns the engine and has to keep the proxy alive longer than it. No page factory is
// passed, so MakePage picks the page kinds by asking the proxy.
std::unique_ptr<IQD_RenderEngine> CreateRenderEngine(IQD_RenderProxy* proxy, int kind, float dpi) {
    return std::make_unique<CQD_RenderEngine>(proxy, kind, dpi);
}
