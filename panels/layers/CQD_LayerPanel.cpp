/*
 * Builds the tree of pages and layer kinds, and turns a changed tick into a page render flag.
 * FillLayerTree makes the page rows, examines the first ones itself and starts the loader; the
 * loader's masks then pass through m_handOver and m_taken to AddExaminedPage, which adds the rows
 * on the GUI thread. A click can examine a page ahead of the loader, and m_filled decides which
 * side adds its rows. The loader reads m_pages, m_filled and m_generation without a lock, so it
 * has to be stopped and waited for before any of them is replaced.
 */
#include "panels/layers/CQD_LayerPanel.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QIcon>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/IQD_App.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_OFD_DisplayView.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_RenderEngine.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "panels/PanelDocument.h"

namespace {

// Row order and texts: prefix, then kind; each piece translated.
struct LayerRowDesc {
    // The same bit marks a kind as present in an examined mask and as hidden in the render flags.
    uint32_t bit;
    const char* prefix;
    const char* kind;
};

// OnItemChanged recognises a row by its text, so each prefix and kind pair must stay unique.
constexpr LayerRowDesc kLayerRows[] = {
    {kLayerContentForeground, "内容", "前景层"},  {kLayerContentBody, "内容", "正文层"},
    {kLayerContentBackground, "内容", "背景层"},  {kLayerTemplateForeground, "模板", "前景层"},
    {kLayerTemplateBody, "模板", "正文层"},       {kLayerTemplateBackground, "模板", "背景层"},
};

// Rows are both made and recognised with this text; a row text built any other way would match no
// bit.
QString RowText(const LayerRowDesc& row) {
    return CQD_LayerTreeWidget::tr(row.prefix) + CQD_LayerTreeWidget::tr(row.kind);
}

// A null flag means the walk cannot be stopped. The acquire pairs with the release store in
// StopLoader.
bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_acquire); }

}  // namespace

// When stop is set midway the mask holds just the kinds found so far, so the loader checks the
// flag again before handing it over. A page with one body layer and one background template gives
// 0x20 | 0x100 = 0x120.
uint32_t ExaminePageLayers(XK::CPage* page, const std::atomic<bool>* stop) {
    if (!page) return 0;
    uint32_t mask = 0;
    // The use keeps the page's pieces from being released while they are
    // walked.
    page->LoadContent(true);
    const int layers = page->GetLayerCount();
    for (int i = 0; i < layers && !Stopped(stop); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        if (!layer) continue;
        switch (layer->GetType()) {
            case 1: mask |= kLayerContentForeground; break;
            case 2: mask |= kLayerContentBackground; break;
            default: mask |= kLayerContentBody; break;
        }
    }
    const unsigned templates = page->GetTemplateCount();
    for (unsigned i = 0; i < templates && !Stopped(stop); ++i) {
        XK::CTemplateRef reference;
        // A reference that cannot be read adds no kind; the others still count.
        if (!page->GetTemplate(i, reference)) continue;
        switch (reference.zOrder) {
            case 0: mask |= kLayerTemplateBody; break;
            case 1: mask |= kLayerTemplateForeground; break;
            default: mask |= kLayerTemplateBackground; break;
        }
    }
    // Gives back the use taken by LoadContent(true). A stop ends the loops through their
    // conditions and not by a return, so this line is reached then too.
    page->ReleaseUse();
    return mask;
}

// Walks the table and not the bits, so the numeric order of the bits does not matter: 0x30 gives
// content body (0x20) first, then template foreground (0x10). A mask of 0 gives no rows.
std::vector<std::pair<uint32_t, QString>> LayerRowsOfMask(uint32_t mask) {
    std::vector<std::pair<uint32_t, QString>> rows;
    for (const LayerRowDesc& row : kLayerRows)
        if (mask & row.bit) rows.emplace_back(row.bit, RowText(row));
    return rows;
}

IQD_PanelWidget* CQD_LayerPanelProxy::CreateWidget(QWidget* parent) {
    return new CQD_LayerPanelWidget(App(), this, parent);
}

// ---- the loader ------------------------------------------------------------------

void CInitPageLayerThread::run() {
    if (m_tree) m_tree->LoadRemainingPages(this);
    m_returned.store(true, std::memory_order_release);
}

// ---- the tree ----------------------------------------------------------------------

CQD_LayerTreeWidget::CQD_LayerTreeWidget(IQD_App* app, IQD_ChildFrame* frame, QWidget* parent)
    : CQD_TreeWidget(parent), m_app(app), m_frame(frame) {
    setObjectName(QStringLiteral("layerTree"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This turns off text editing only; a checkable row's box still reacts to mouse and keyboard.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Thousands of rows of one line each: the column fits the rows in
    // sight, and every row is as high as the first, so a layout of the tree
    // does not measure a thousand rows' texts.
    header()->setResizeContentsPrecision(0);
    setUniformRowHeights(true);
    // The model also reports changes made by code, which is why the handler ignores everything
    // while m_filling is set.
    connect(m_model, &QStandardItemModel::itemChanged, this, &CQD_LayerTreeWidget::OnItemChanged);
    // A single shot at interval 0 lets the event loop run between two slices. The timer is active
    // only while a slice is due, which OnResultsReady relies on.
    m_takeMore.setSingleShot(true);
    m_takeMore.setInterval(0);
    connect(&m_takeMore, &QTimer::timeout, this, &CQD_LayerTreeWidget::TakeResults);
}

// m_loader is declared before m_pages, m_filled and the hand-over list, so those would be
// destroyed first; the thread must have ended before that.
CQD_LayerTreeWidget::~CQD_LayerTreeWidget() { StopLoader(); }

XK::CPage* CQD_LayerTreeWidget::PageOfItem(QStandardItem* item) {
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    // The type must be exactly void*, as FillLayerTree stores it. A null item or one without data
    // gives an invalid variant and so a null page.
    return data.metaType() == QMetaType::fromType<void*>() ? static_cast<XK::CPage*>(data.value<void*>()) : nullptr;
}

XK::CDocument* CQD_LayerTreeWidget::SdkDocument() const { return PanelSdkDocument(m_document); }

bool CQD_LayerTreeWidget::IsLoaderRunning() const {
    // The thread is asked before the list: once it no longer runs nothing can be added, so an
    // empty list seen afterwards is final.
    if (m_loader && m_loader->isRunning()) return true;
    if (m_takenNext < m_taken.size()) return true;
    const std::lock_guard<std::mutex> lock(m_handOverLock);
    return !m_handOver.empty();
}

void CQD_LayerTreeWidget::StopLoader() {
    if (m_loader) {
        m_stop.store(true, std::memory_order_release);
        // Blocks the calling thread until the loader notices the flag, which it tests between
        // layers, templates and pages. On a thread that has already ended this returns at once.
        m_loader->wait();
        // Acquires what the loader wrote (see HasReturned).
        (void)m_loader->HasReturned();
    }
    // Comes after the wait, since a loader still running could hand over one more page.
    DropResults();
}

void CQD_LayerTreeWidget::DropResults() {
    m_takeMore.stop();
    m_taken.clear();
    m_takenNext = 0;
    const std::lock_guard<std::mutex> lock(m_handOverLock);
    m_handOver.clear();
    // Left set, this would keep the next loader from ever sending its first wake. A wake still
    // queued from before finds nothing to take.
    m_wakePending = false;
}

bool CQD_LayerTreeWidget::IsPageFilled(int pageIndex) const {
    if (pageIndex < 0 || pageIndex >= static_cast<int>(m_pages.size()) || !m_filled) return false;
    return m_filled[static_cast<size_t>(pageIndex)].load(std::memory_order_acquire);
}

bool CQD_LayerTreeWidget::FillLayerTree(IQD_Base_Document* document, bool resetFlags) {
    if (!document) return false;
    // Must come before anything below: the loader walks the page list and the filled flags that
    // are about to be replaced.
    StopLoader();
    m_loader.reset();
    // A wake queued by the previous loader carries the old number and is ignored in
    // OnResultsReady.
    ++m_generation;
    // One removal for every row (RemoveItem goes row by row).
    m_model->removeRows(0, m_model->rowCount());
    // Cleared only now that the old loader has ended; cleared earlier, it could have let that
    // loader carry on.
    m_stop.store(false, std::memory_order_release);
    m_document = document;
    m_pages.clear();
    m_filled.reset();
    XK::CDocument* model = SdkDocument();
    // Without a model the tree stays empty, whereas a null document above leaves the old rows in
    // place.
    if (!model) return false;

    const int count = model->GetPageCount();
    m_pages.reserve(static_cast<size_t>(count));
    m_filled = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(count));
    const QIcon pageIcon(QStringLiteral(":/res/page.png"));
    m_filling = true;
    setUpdatesEnabled(false);
    QStandardItem* root = m_model->invisibleRootItem();
    QList<QStandardItem*> rows;
    rows.reserve(count);
    for (int d = 0; d < count; ++d) {
        XK::CPage* page = model->GetPage(d);
        m_pages.push_back(page);
        // Relaxed is enough, because the loader starts later and starting a thread makes earlier
        // writes visible to it.
        m_filled[static_cast<size_t>(d)].store(false, std::memory_order_relaxed);
        auto* row = new QStandardItem(pageIcon, tr("第%1页").arg(d + 1));
        row->setData(QVariant::fromValue(static_cast<void*>(page)), Qt::UserRole);
        row->setEditable(false);
        // Row d belongs to page d; AddPageLayerRows and AddExaminedPage rely on this to get from
        // one to the other.
        rows.append(row);
    }
    // One insertion for every row: a document may have thousands of pages.
    root->insertRows(0, rows);
    // With 50 pages, rows 0 to 19 are examined here and pages 20 to 49 go to the loader.
    for (int d = 0; d < count && d < kLayerRowsFilledAtOnce; ++d) AddPageLayerRows(rows[d]);
    setUpdatesEnabled(true);
    m_filling = false;

    if (count > kLayerRowsFilledAtOnce) {
        m_loader = std::make_unique<CInitPageLayerThread>(this);
        connect(m_loader.get(), &CInitPageLayerThread::ResultsReady, this, &CQD_LayerTreeWidget::OnResultsReady,
                Qt::QueuedConnection);
        m_loader->start(QThread::InheritPriority);
    }

    if (resetFlags && m_frame) {
        // The new rows are all ticked, and a ticked row means a clear bit, so the flags go to 0 to
        // agree with them.
        for (int d = 0; d < count; ++d) m_frame->SetRenderProxyValue(d, 0);
        document->UpdateView(true);
        if (IQD_PageView* view = document->GetCurrentPageView())
            if (QWidget* display = view->GetDisplayView()) display->repaint();
    }
    return true;
}

void CQD_LayerTreeWidget::AddRowsOfMask(QStandardItem* pageRow, uint32_t mask) {
    // The old value is put back at the end, not false: FillLayerTree calls this with the flag
    // already set and still needs it afterwards.
    const bool filling = m_filling;
    m_filling = true;
    const QVariant data = pageRow->data(Qt::UserRole);
    QList<QStandardItem*> rows;
    for (const auto& [bit, text] : LayerRowsOfMask(mask)) {
        auto* row = new QStandardItem(text);
        // A kind row carries its page's pointer too, so OnItemChanged finds the page without going
        // through the parent.
        row->setData(data, Qt::UserRole);
        row->setEditable(false);
        row->setCheckable(true);
        row->setCheckState(Qt::Checked);
        rows.append(row);
    }
    // One insertion for the page's rows.
    if (!rows.isEmpty()) pageRow->appendRows(rows);
    m_filling = filling;
}

void CQD_LayerTreeWidget::AddPageLayerRows(QStandardItem* pageRow) {
    if (!pageRow || pageRow->parent()) return;
    const int index = pageRow->row();
    // Keeps a second click, or a click after the loader's result, from adding the kind rows twice.
    if (IsPageFilled(index)) return;
    const uint32_t mask = ExaminePageLayers(PageOfItem(pageRow), &m_stop);
    // Set before the rows are added, so the loader skips this page from here on. If it is
    // examining the page already, AddExaminedPage sees the flag and adds no rows.
    if (m_filled && index < static_cast<int>(m_pages.size()))
        m_filled[static_cast<size_t>(index)].store(true, std::memory_order_release);
    AddRowsOfMask(pageRow, mask);
}

void CQD_LayerTreeWidget::LoadRemainingPages(CInitPageLayerThread* thread) {
    // Read once without a lock; the GUI thread changes the number only after this thread has
    // ended.
    const int generation = m_generation;
    const int count = static_cast<int>(m_pages.size());
    for (int d = kLayerRowsFilledAtOnce; d < count; ++d) {
        if (m_stop.load(std::memory_order_acquire)) return;
        if (m_filled[static_cast<size_t>(d)].load(std::memory_order_acquire)) continue;
        const uint32_t mask = ExaminePageLayers(m_pages[static_cast<size_t>(d)], &m_stop);
        // Checked again because a stop during the examination may have cut the mask short.
        if (m_stop.load(std::memory_order_acquire)) return;
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(m_handOverLock);
            m_handOver.push_back({d, mask});
            // One wake serves every page handed over until the list is taken: if pages 20, 21 and
            // 22 are done before the GUI thread gets there, only page 20 sends a signal.
            wake = !m_wakePending;
            m_wakePending = true;
        }
        if (wake) thread->ReportResults(generation);
    }
}

void CQD_LayerTreeWidget::OnResultsReady(int generation) {
    // A slice still to come takes the new results with it.
    if (generation == m_generation && !m_takeMore.isActive()) TakeResults();
}

void CQD_LayerTreeWidget::TakeResults() {
    {
        const std::lock_guard<std::mutex> lock(m_handOverLock);
        m_taken.insert(m_taken.end(), m_handOver.begin(), m_handOver.end());
        m_handOver.clear();
        // Reset under the same lock that empties the list, so a page handed over right afterwards
        // sends a new wake and is not left lying.
        m_wakePending = false;
    }
    QElapsedTimer clock;
    clock.start();
    while (m_takenNext < m_taken.size()) {
        AddExaminedPage(m_taken[m_takenNext++]);
        // The clock is read after a page was added, so each slice makes progress even when one
        // page takes longer than the limit.
        if (clock.elapsed() >= kLayerHandOverSliceMs) break;
    }
    if (m_takenNext < m_taken.size()) {
        m_takeMore.start();
    } else {
        m_taken.clear();
        m_takenNext = 0;
    }
}

void CQD_LayerTreeWidget::AddExaminedPage(const ExaminedPage& examined) {
    const int pageIndex = examined.pageIndex;
    const uint32_t mask = examined.mask;
    if (pageIndex < 0 || pageIndex >= static_cast<int>(m_pages.size())) return;
    XK::CPage* page = m_pages[static_cast<size_t>(pageIndex)];
    // A page filled by a click in the meantime gets no second set of rows, but its content may
    // still be released below.
    if (!IsPageFilled(pageIndex)) {
        m_filled[static_cast<size_t>(pageIndex)].store(true, std::memory_order_release);
        if (QStandardItem* row = GetTopLevelItem(pageIndex)) AddRowsOfMask(row, mask);
    }
    // What the loader read for a page nobody shows goes again, as a page
    // view lets a page go once it is out of sight; a page in use or changed
    // keeps it (the release itself checks the use count).
    if (!page || !page->IsParsed() || page->IsModified()) return;
    auto* display = m_frame ? dynamic_cast<IQD_OFD_DisplayView*>(m_frame->GetDisplayView()) : nullptr;
    IQD_RenderEngine* engine = display ? display->GetRenderEngine() : nullptr;
    // Without an OFD display view there is no engine to ask, and the page is treated as not
    // visible.
    if (engine && engine->IsPageVisible(pageIndex)) return;
    page->ReleaseContentIfUnused();
}

int CQD_LayerTreeWidget::PageIndexOf(XK::CPage* page) const {
    XK::CDocument* model = SdkDocument();
    return model && page ? model->GetPageIndex(page) : -1;
}

void CQD_LayerTreeWidget::ShowPage(int pageIndex) {
    if (m_frame && pageIndex >= 0) m_frame->GoToDestination(pageIndex);
}

void CQD_LayerTreeWidget::OnItemClicked(QStandardItem* item) {
    if (!item) return;
    const int index = PageIndexOf(PageOfItem(item));
    if (index < 0) return;
    // Only a page row is examined; a click on a kind row just shows its page.
    if (!item->parent()) AddPageLayerRows(item);
    ShowPage(index);
}

void CQD_LayerTreeWidget::OnItemChanged(QStandardItem* item) {
    if (m_filling || !item || !item->parent() || !item->isCheckable() || !m_frame) return;
    const int index = PageIndexOf(PageOfItem(item));
    if (index < 0) return;
    // Starts from the flags in force so the other kinds keep their state: with 0x20 set, unticking
    // the template background gives 0x120, and ticking the content body again leaves 0x100.
    int flags = m_frame->GetRenderProxyValue(index);
    for (const LayerRowDesc& row : kLayerRows) {
        if (item->text() != RowText(row)) continue;
        if (item->checkState() == Qt::Checked)
            flags &= ~static_cast<int>(row.bit);
        else
            flags |= static_cast<int>(row.bit);
        break;
    }
    m_frame->SetRenderProxyValue(index, flags);
    // The pictures the view keeps of the page were drawn with the old flags.
    if (m_document) m_document->UpdateView(true);
    ShowPage(index);
}

// ---- the page ----------------------------------------------------------------------

void CQD_LayerPanelWidget::InitPanel(IQD_ChildFrame* frame) {
    // A second call would otherwise build another tree beside the first.
    if (m_initialised) return;
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vBoxLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CQD_LayerTreeWidget(App(), frame, this);
    layout->addWidget(m_tree);
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    GetProxy()->SetDocument(document);
    m_initialised = true;
    // For another type of document the tree is made but stays empty.
    if (document && document->GetDocType() == kPanelOfdDocument) m_tree->FillLayerTree(document, false);
    show();
}

void CQD_LayerPanelWidget::StopPanel() {
    if (m_tree) m_tree->StopLoader();
}

void CQD_LayerPanelWidget::UpdatePanel(IQD_Base_Document* document) {
    GetProxy()->SetDocument(document);
    // The tree does not exist until InitPanel has run.
    if (!m_tree || !document || document->GetDocType() != kPanelOfdDocument) return;
    m_tree->FillLayerTree(document, true);
    if (isVisible()) update();
}
