// The layers panel of OFD windows ("LayerPanel", "图层面板"): one row per
// page, and under it one checkable row per kind of layer the page has in
// its own content (foreground, body, background) and in the template pages
// it uses. Unticking a row sets that kind's bit in the page render flags
// the window's render proxy keeps, so the page is drawn without it.
//
// The first 20 pages are examined while the tree is filled; the loader
// thread (CInitPageLayerThread) examines the rest, and a click on a page
// row not yet examined examines it at once. The loader only reads pages the
// way a renderer does (LoadContent(true) ... ReleaseUse) and puts a kind
// mask per page in a hand-over list, waking the GUI thread by a queued
// signal when the list was empty. The GUI thread takes the list and adds
// the rows in slices of a few milliseconds (a zero-interval timer takes the
// rest), so a loader faster than the GUI never holds the GUI up; the tree's
// rows are touched on the GUI thread only. The GUI thread skips pages
// already filled, and lets go of the content the loader read for a page
// that is not shown.
//
// Ownership: the panel container owns the widget, the widget its tree, the
// tree its loader thread (stopped and waited for before every fill and
// before the tree goes). Rows keep the XK::CPage* of their page under
// Qt::UserRole (owned by the document model).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QThread>
#include <QTimer>

#include "panels/CQD_PanelProxyBase.h"
#include "panels/CQD_PanelWidgetBase.h"
#include "panels/CQD_TreeWidget.h"

class IQD_Base_Document;
class QStandardItem;
class QVBoxLayout;

namespace XK {
class CDocument;
class CPage;
}  // namespace XK

class CQD_LayerTreeWidget;

// The page render flag of each kind of row (a set bit hides the kind).
enum LayerKindBit : uint32_t {
    kLayerContentForeground = 0x08,
    kLayerTemplateForeground = 0x10,
    kLayerContentBody = 0x20,
    kLayerTemplateBody = 0x40,
    kLayerContentBackground = 0x80,
    kLayerTemplateBackground = 0x100,
};

// The pages examined while the tree is filled; the loader takes the rest.
inline constexpr int kLayerRowsFilledAtOnce = 20;
// The longest the GUI thread adds the loader's rows at one go.
inline constexpr int kLayerHandOverSliceMs = 8;

// The kinds a page has, as a mask of LayerKindBit: the Types of its layers
// (1 Foreground, 2 Background, any other Body) and the ZOrders of its
// template references (0 Body, 1 Foreground, 2 Background; a reference
// without ZOrder is a background). Reads the page as a renderer does, so
// any thread may call it; stops early when stop is set.
uint32_t ExaminePageLayers(XK::CPage* page, const std::atomic<bool>* stop);

// The row texts of the kinds of a mask, in row order: content foreground,
// body, background, then the same for templates; each with its bit.
std::vector<std::pair<uint32_t, QString>> LayerRowsOfMask(uint32_t mask);

class CQD_LayerPanelProxy : public CQD_PanelProxyBase {
public:
    explicit CQD_LayerPanelProxy(IQD_App* app) : CQD_PanelProxyBase(app, kLayerPanel) {}
    IQD_PanelWidget* CreateWidget(QWidget* parent) override;
    // The page keeps its own window; the proxy needs no document.
    void SetDocument(IQD_Base_Document* /*document*/) override {}
};

// Examines the pages the tree hands it, in order, from its own thread.
class CInitPageLayerThread : public QThread {
    Q_OBJECT
public:
    explicit CInitPageLayerThread(CQD_LayerTreeWidget* tree) : m_tree(tree) {}

    // Emitted on this thread when the hand-over list gets its first page;
    // connected queued.
    void ReportResults(int generation) { emit ResultsReady(generation); }
    // Whether run() has returned; read after wait(). QThread::wait meets
    // the thread's end inside Qt, which ThreadSanitizer does not see: this
    // flag, stored last on the thread, is the visible hand-back of
    // everything the thread wrote.
    bool HasReturned() const { return m_returned.load(std::memory_order_acquire); }

signals:
    void ResultsReady(int generation);

protected:
    void run() override;

private:
    CQD_LayerTreeWidget* m_tree;  // not owned
    std::atomic<bool> m_returned{false};
};

class CQD_LayerTreeWidget : public CQD_TreeWidget {
    Q_OBJECT
public:
    CQD_LayerTreeWidget(IQD_App* app, IQD_ChildFrame* frame, QWidget* parent);
    ~CQD_LayerTreeWidget() override;

    // Stops a running loader, empties the tree and makes one row per page
    // of the document, examining the first 20 at once; then starts the
    // loader for the rest. With resetFlags every page's render flags go
    // back to 0 and the view is drawn again. False without an OFD document.
    bool FillLayerTree(IQD_Base_Document* document, bool resetFlags);
    // The kind rows of the page row, from its page examined now.
    void AddPageLayerRows(QStandardItem* pageRow);
    // The loader's work: the pages it was given, skipping those filled
    // meanwhile, until the stop flag is set. Runs on the loader thread.
    void LoadRemainingPages(CInitPageLayerThread* thread);
    // Sets the stop flag, waits for a running loader and drops what it
    // handed over and the GUI has not taken yet.
    void StopLoader();
    // While the loader runs or the GUI still has its rows to add.
    bool IsLoaderRunning() const;
    // Whether the page row has its kind rows (examined, by either side).
    bool IsPageFilled(int pageIndex) const;

    // A page row not yet examined is examined now; the page is shown.
    void OnItemClicked(QStandardItem* item) override;

    static XK::CPage* PageOfItem(QStandardItem* item);

private slots:
    // A kind row's box changed (mouse or keyboard): its bit follows it.
    void OnItemChanged(QStandardItem* item);
    void OnResultsReady(int generation);
    // Takes the hand-over list and adds rows for one slice of time.
    void TakeResults();

private:
    struct ExaminedPage {
        int pageIndex;
        uint32_t mask;
    };
    void AddExaminedPage(const ExaminedPage& examined);
    void DropResults();
    void AddRowsOfMask(QStandardItem* pageRow, uint32_t mask);
    int PageIndexOf(XK::CPage* page) const;
    void ShowPage(int pageIndex);
    XK::CDocument* SdkDocument() const;

    IQD_App* m_app;
    IQD_ChildFrame* m_frame;
    IQD_Base_Document* m_document = nullptr;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<CInitPageLayerThread> m_loader;
    // Set by the GUI thread before the loader starts, read by both.
    std::vector<XK::CPage*> m_pages;
    std::unique_ptr<std::atomic<bool>[]> m_filled;
    // The loader's results not taken yet, and whether a wake is on its way
    // (both under the lock).
    mutable std::mutex m_handOverLock;
    std::vector<ExaminedPage> m_handOver;
    bool m_wakePending = false;
    // Taken by the GUI thread, from m_takenNext on still to add.
    std::vector<ExaminedPage> m_taken;
    size_t m_takenNext = 0;
    QTimer m_takeMore;
    int m_generation = 0;
    bool m_filling = false;
};

class CQD_LayerPanelWidget : public CQD_PanelWidgetBase {
    Q_OBJECT
public:
    CQD_LayerPanelWidget(IQD_App* app, IQD_PanelProxy* proxy, QWidget* parent)
        : CQD_PanelWidgetBase(app, proxy, parent) {}

    void InitPanel(IQD_ChildFrame* frame) override;
    void StopPanel() override;
    void UpdatePanel(IQD_Base_Document* document) override;

    CQD_LayerTreeWidget* Tree() const { return m_tree; }

private:
    bool m_initialised = false;
    CQD_LayerTreeWidget* m_tree = nullptr;
};
