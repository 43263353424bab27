/*
 * Runs one render job from start to end. Render takes the context, Prepare loads each item's
 * content and builds the work lists of whole pages, and DrawItems draws the items in order, then
 * the overlays. Each page's use is taken in Prepare and given back after its item is drawn; two
 * counters let Render return the rest when memory runs out. The page states hold raw pointers to
 * the context, device and cache, so they are dropped before any of these. The context stays
 * afterwards, so the caller can detach its device and options.
 */
#include "ofd/render/CRipEngine.h"

#include <new>
#include <optional>

#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/CRipPageState.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipContent_p.h"

namespace XK {

namespace {

CFX_RectF ToRectF(const FX_RECT& r) {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
            static_cast<float>(r.Height())};
}

}  // namespace

std::unique_ptr<IRipEngine> CreateRipEngine() { return std::make_unique<CRipEngine>(); }

CRipEngine::CRipEngine() = default;

// The states are released while the context and device they point to still exist.
CRipEngine::~CRipEngine() { ReleasePageStates(); }

// True means the job was accepted and run, not that everything was drawn: running out of memory is
// noted as a problem and still returns true.
bool CRipEngine::Render(std::unique_ptr<CRipContext> context) {
    if (!context) return false;
    // The page drawing's budget, unless this render is nested in one.
    CRenderBudgetScope budget;
    // States left from an earlier render point into the old context, which the next line deletes.
    ReleasePageStates();
    m_context = std::move(context);
    // What drawing meets (MuPDF's warnings, the codecs, skipped objects) is
    // recorded under the first page drawn.
    std::optional<CDiagnosticsScope> scope;
    if (!m_context->GetItems().empty()) {
        const CPage* page = m_context->GetItems().front().page;
        if (page && !page->GetDocumentKey().empty())
            scope.emplace(GetDocumentRegistry()->GetDiagnostics(page->GetDocumentKey()), page->GetPartPath());
    }
    m_cache = std::make_unique<CRipContentCache>();
    m_usesTaken = 0;
    m_usesReleased = 0;
    try {
        Prepare();
        DrawItems();
    } catch (const std::bad_alloc&) {
        // A page that asks for more memory than there is ends here with its
        // reason, whatever drew it; the program and the other pages go on.
        NoteRenderProblem("the page ran out of memory and was not drawn whole");
        const std::vector<RipItem>& items = m_context->GetItems();
        // Balances the uses not yet returned, including that of the item that failed. With three
        // taken and one released, items 1 and 2 are released here.
        for (size_t i = m_usesReleased; i < m_usesTaken && i < items.size(); ++i) items[i].page->ReleaseUse();
    }
    ReleasePageStates();
    return true;
}

std::unique_ptr<RipOptions> CRipEngine::DetachOptions() {
    return m_context ? m_context->DetachOptions() : nullptr;
}

std::unique_ptr<RenderDevice> CRipEngine::DetachDevice() {
    // The borrowed pointer is cleared first, since the device now belongs to the caller.
    m_device = nullptr;
    return m_context ? m_context->DetachDevice() : nullptr;
}

void CRipEngine::Prepare() {
    m_device = m_context->GetDevice();
    m_pageStates.clear();
    if (!m_device) return;
    FX_RECT clip = m_device->GetClipBox();
    // An empty clip box is taken as no clip, so the whole device becomes the area.
    if (clip.IsEmpty()) clip = {0, 0, m_device->GetWidth(), m_device->GetHeight()};
    m_area = ToRectF(clip);
    const RipOptions* options = m_context->GetOptions();
    if (options && options->ColorMode >= 1 && options->ColorMode <= 4) m_device->FillRect(clip, options->BackColor);
    for (const RipItem& item : m_context->GetItems()) {
        // The content is read and the use taken under the page's lock, so
        // that a release on the document's thread cannot free the content
        // between the two.
        item.page->LoadContent(true);
        // Counted directly after the use is taken, so that an allocation failing further down in
        // this loop still gets it returned.
        ++m_usesTaken;
        if (!item.page->GetContentProblem().empty())
            NoteRenderProblem("the page cannot be drawn: " + item.page->GetContentProblem());
        if (item.object) {
            // The null entry keeps m_pageStates in step with the items, index by index; DrawItems
            // reads it as a single object.
            m_pageStates.push_back(nullptr);
            continue;
        }
        auto state = std::make_unique<CRipPageState>(m_context.get(), item.page, m_device,
                                                     ToRectF(m_device->GetClipBox()), m_cache.get());
        state->BuildWorkList();
        m_pageStates.push_back(std::move(state));
    }
}

void CRipEngine::DrawItems() {
    if (!m_device) return;
    const std::vector<RipItem>& items = m_context->GetItems();
    const RipOptions* options = m_context->GetOptions();
    // Without options, annotations and seals are shown and seals keep their colours.
    bool showAnnotations = !options || !(options->Flags & RIP_NO_ANNOTATIONS);
    bool showSeals = !options || !(options->Flags & RIP_NO_SEALS);
    bool gray = options && options->SealGray;
    for (size_t i = 0; i < m_pageStates.size() && i < items.size(); ++i) {
        const RipItem& item = items[i];
        // An injected failure takes the same path through Render as a real one.
        if (TakeInjectedRenderAllocationFailure()) throw std::bad_alloc();
        if (CRipPageState* state = m_pageStates[i].get()) {
            state->DrawWorkList(showAnnotations, showSeals, gray);
        } else {
            // One state serves all single-object items. It is made when first needed and moved to
            // each item's page by SetPage.
            if (!m_objectState)
                m_objectState = std::make_unique<CRipPageState>(m_context.get(), nullptr, m_device,
                                                                ToRectF(m_device->GetClipBox()), m_cache.get());
            m_objectState->SetPage(item.page);
            m_objectState->DrawObject(item.object, m_context->GetMatrix(), 255, nullptr);
        }
        // The use is returned only after drawing, which still needs the page's content.
        item.page->ReleaseUse();
        ++m_usesReleased;
    }
    if (items.empty() || m_pageStates.empty()) return;
    // Overlays are drawn once for the whole job, after the last item. If the first item was a
    // single object, its entry is null and the shared object state draws them.
    CRipPageState* first = m_pageStates[0] ? m_pageStates[0].get() : m_objectState.get();
    if (first) first->DrawOverlays();
}

void CRipEngine::ReleasePageStates() {
    // The states go before the cache, whose raw pointer they were given.
    m_pageStates.clear();
    m_objectState.reset();
    m_cache.reset();
}

}  // namespace XK
