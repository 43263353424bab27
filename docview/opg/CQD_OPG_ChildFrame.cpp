/*
 * Shows an OPG package in one window with two modes, a thumbnail list of its components and a
 * merged view of the document. The constructor builds the list; SwitchMode builds the merged page
 * on first use and afterwards only swaps the two pages in the layout. m_listMode decides what the
 * window calls answer, since in list mode there is no view to ask. Opening a component reads it
 * from the file again and gives it a window of its own, recognised later by its ComponentKey. The
 * frame owns the document and deletes it after the view that uses it.
 */
#include "docview/opg/CQD_OPG_ChildFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QListView>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ExportRendering.h"
#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_UIMgr.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/CQD_ViewArea.h"
#include "docview/IQD_Base_Document.h"
#include "docview/ListWindowParts.h"
#include "docview/opg/CQD_OPG_DisplayView.h"
#include "docview/opg/CQD_OPG_Document.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/OpgPackage.h"

namespace {

IQD_PanelMgr* PanelMgrOf(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    return ui ? ui->GetPanelMgr() : nullptr;
}

}  // namespace

// Takes ownership of the document. It learns of its frame last, when the list and layout are ready
// to be called.
CQD_OPG_ChildFrame::CQD_OPG_ChildFrame(IQD_App* app, CQD_OPG_Document* document, QWidget* parent)
    : CQD_ViewChildFrame(app, parent), m_app(app), m_document(document) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    BuildListPage();
    // The side-panel container is made for the pages an OPG window may
    // have; the window itself does not ask the panel manager to open them
    // when it becomes active.
    m_buildingPanels = true;
    SetupLayout(m_content, true, true, false);
    m_buildingPanels = false;
    if (m_document) m_document->SetChildFrame(this);
}

// The order counts: panels and view use the document, so they go before it, and the document
// forgets its frame before the frame is taken apart. Deleting m_area also removes it from its
// parent, so the page does not delete it again.
CQD_OPG_ChildFrame::~CQD_OPG_ChildFrame() {
    DestroySidePanels();
    if (m_document) m_document->SetChildFrame(nullptr);
    delete m_area;  // the display view goes with it, before the document
    m_area = nullptr;
    m_display = nullptr;
    delete m_document;
    m_document = nullptr;
}

// The identity of a component's window: component 2 of section 0 in /a/b.opg gives
// "P:/a/b.opg-S:0-C:2". It is stored as the document's file path, but names no file on disk.
QString CQD_OPG_ChildFrame::ComponentKey(const QString& opgPath, int section, int component) {
    return QStringLiteral("P:%1-S:%2-C:%3").arg(opgPath).arg(section).arg(component);
}

// ---- list mode ----------------------------------------------------------------------------------

void CQD_OPG_ChildFrame::BuildListPage() {
    // Id 1 means switching on this bar and on the merged page's bar alike, so that one slot can
    // serve both.
    const ListPage page = MakeListPage(
        m_content,
        {{0, QStringLiteral(":/res/open/open_24.png"), tr("打开"), tr("打开选定条目"), QStringLiteral("toolbar_open"),
          false},
         {1, QStringLiteral(":/res/open/continuous_24.png"), tr("切换"), tr("切换至合并视图模式"),
          QStringLiteral("toolbar_switch"), true}});
    m_listPage = page.page;
    m_listButtons = page.buttons;
    m_list = page.list;
    ConnectListPage(page, this);
    m_model = new QStandardItemModel(this);
    FillList();
    m_list->setModel(m_model);
    m_contentLayout->addWidget(m_listPage, 1);
}

// Makes one row per component that renders. Rows can be fewer than components, so each carries its
// section and component numbers and the row number must not be used in their place.
void CQD_OPG_ChildFrame::FillList() {
    if (!m_document) return;
    const QFontMetrics metrics(m_list->font());
    for (int i = 0; i < m_document->GetDocumentCount(); ++i) {
        const OpgDocumentEntry* entry = m_document->GetEntry(i);
        if (!entry) continue;
        // An untitled entry is named by its place in the document: the second one, if OFD, becomes
        // "文档2.ofd".
        QString caption = entry->title.empty() ? tr("文档%1").arg(i + 1) : QString::fromStdWString(entry->title);
        caption += entry->isOfd ? QStringLiteral(".ofd") : QStringLiteral(".pdf");
        PageBitmap bitmap = entry->isOfd
                                ? RenderOfdPageToFit(entry->ofdDocument, 0, kListThumbWidth, kListThumbHeight)
                                : RenderPdfPageToFit(entry->pdfDocument, 0, kListThumbWidth, kListThumbHeight);
        // A component without a picture of its first page is left out of
        // the list; it still shows in the merged view.
        if (!bitmap) continue;
        // Only the text shown is shortened, to 300 pixels with the middle cut out; kRoleCaption
        // below keeps the full caption as the title of the component's window.
        auto* item = new QStandardItem(IconFromBitmap(*bitmap), metrics.elidedText(caption, Qt::ElideMiddle, 300));
        item->setEditable(false);
        item->setData(entry->sectionIndex, kRoleSection);
        item->setData(entry->componentIndex, kRoleComponent);
        item->setData(caption, kRoleCaption);
        m_model->appendRow(item);
    }
}

void CQD_OPG_ChildFrame::OnListItemClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The open button needs a chosen row, so the first valid click enables it.
    if (QAbstractButton* open = m_listButtons->button(0)) open->setEnabled(true);
}

void CQD_OPG_ChildFrame::OnListItemDbClicked(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (QAbstractButton* open = m_listButtons->button(0)) open->setEnabled(true);
    OpenComponentWindow(index);
}

// Serves the toolbars of both pages. Id 0 exists only on the list's bar, where it opens the
// current row.
void CQD_OPG_ChildFrame::toolbarButtonsClicked(int id) {
    if (id == 0) {
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid()) OpenComponentWindow(current);
    } else if (id == 1) {
        SwitchMode();
    }
}

// Activates the component's window if one is open; otherwise loads the component into memory and
// opens it from there. The failures on the way return silently.
void CQD_OPG_ChildFrame::OpenComponentWindow(const QModelIndex& index) {
    if (!m_app || !m_document || !index.isValid()) return;
    const int section = index.data(kRoleSection).toInt();
    const int component = index.data(kRoleComponent).toInt();
    const QString caption = index.data(kRoleCaption).toString();
    // Built just as for the earlier opening, so the search below finds a window through its
    // document's file path.
    const QString key = ComponentKey(m_document->GetSourceFileName(), section, component);
    IQD_MainFrame* main = m_app->GetMainFrame();
    if (!main) return;
    for (int i = 0; i < main->GetChildFrameCount(); ++i) {
        IQD_ChildFrame* frame = main->GetChildFrame(i);
        IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
        const QString path = document ? document->GetFilePath() : QString();
        if (!path.isEmpty() && path == key) {
            main->ActivateChildFrame(frame);
            return;
        }
    }
    // The component is read again from the file: the window of its own
    // opens from memory, as an untitled document.
    XK::IFileStream* file = XK::OpenFileStream(m_document->GetSourceFileName().toStdWString(), XK::kFileReadOnly);
    XK::OpgPackagePtr package = file ? XK::OpgOpenPackage(file) : nullptr;
    std::shared_ptr<XK::opgsection> part = XK::OpgGetSection(package.get(), section);
    XK::CStreamRef stream = XK::OpgOpenComponent(package.get(), part.get(), component);
    const XK::FileSize size = stream ? stream->GetSize() : 0;
    // A missing stream counts as size 0 and ends here, as do empty and oversized components. The
    // test must come before the buffer is allocated, since the size is taken from the package.
    if (size <= 0 || static_cast<uint64_t>(size) > XK::kOpgMaxComponentBytes) return;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    // The buffer starts uninitialised, so a partial read must not go on to be opened.
    if (!XK::ReadExact(stream.Get(), bytes.data(), 0, static_cast<size_t>(size))) return;
    // The stream came from the package and is released before it. From here on the bytes alone are
    // needed.
    stream.Reset();
    package.reset();
    const bool opened = m_app->OpenDocumentFromBuffer(bytes.constData(), bytes.size(), caption);
    IQD_Base_Document* active = opened ? m_app->GetActiveDocument() : nullptr;
    // The component is expected to be the active document now. If this package is still active,
    // setting the key would overwrite its own path.
    if (!active || active == m_document) return;
    // This makes the next request for the same component activate this window instead of opening a
    // second one.
    active->SetFilePath(key);
    if (active->GetDocType() == 2) active->ClearModified();
}

// ---- the merged view -----------------------------------------------------------------------------

void CQD_OPG_ChildFrame::BuildMergedPage() {
    // Only builds the widgets. Initialise is left to SwitchMode, because the view has no proper
    // size until its page is in the layout.
    m_mergedPage = new QWidget(m_content);
    auto* layout = new QVBoxLayout(m_mergedPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* bar = MakeListToolBar(m_mergedPage,
                                   {{1, QStringLiteral(":/res/open/Thumbnail_24.png"), tr("切换"),
                                     tr("切换至缩略图模式"), QStringLiteral("toolbar_switch"), true}},
                                   m_mergedButtons);
    connect(m_mergedButtons, &QButtonGroup::idClicked, this, &CQD_OPG_ChildFrame::toolbarButtonsClicked);
    m_area = new CQD_ViewArea(m_mergedPage);
    m_display = new CQD_OPG_DisplayView(m_app, m_document, m_area);
    m_area->SetUp(this, m_display);
    layout->addWidget(bar);
    layout->addWidget(m_area, 1);
}

// Swaps the pages by taking one out of the layout and hiding it. It remains a child of m_content,
// so the list's selection and the merged view survive the change.
void CQD_OPG_ChildFrame::SwitchMode() {
    QWidget* statusBar = GetStatusBarWidget();
    if (m_listMode) {
        m_listMode = false;
        m_contentLayout->removeWidget(m_listPage);
        m_listPage->hide();
        if (m_mergedPage) {
            m_contentLayout->addWidget(m_mergedPage, 1);
            m_mergedPage->show();
            // Undoes the setUpdatesEnabled(false) of the switch to the list; without it the view
            // would come back without repainting.
            m_display->setUpdatesEnabled(true);
        } else {
            BuildMergedPage();
            m_contentLayout->addWidget(m_mergedPage, 1);
            m_mergedPage->show();
            // The view takes its size before the engine is made over it.
            m_contentLayout->activate();
            m_display->Initialise();
            UpdateStatusBar(true);
        }
        // The status bar belongs to the merged view, but in full screen it stays hidden.
        if (statusBar && !IsFullScreen()) statusBar->show();
        UpdateStatusBar(true);
    } else {
        // Stops the view from painting while the list covers for it.
        if (m_display) m_display->setUpdatesEnabled(false);
        m_listMode = true;
        m_contentLayout->removeWidget(m_mergedPage);
        m_mergedPage->hide();
        m_contentLayout->addWidget(m_listPage, 1);
        m_listPage->show();
        if (statusBar) statusBar->hide();
    }
    // The page just shown could lie over the button, so it is raised again after the swap.
    if (IsFullScreen() && ExitFullScreenButton()) ExitFullScreenButton()->raise();
}

// ---- window calls -----------------------------------------------------------------------------

CQD_DisplayViewBase* CQD_OPG_ChildFrame::DisplayViewBase() const { return m_listMode ? nullptr : m_display; }

IQD_Base_Document* CQD_OPG_ChildFrame::GetDocument() { return m_document; }

QString CQD_OPG_ChildFrame::GetSourceFileName() { return m_document ? m_document->GetSourceFileName() : QString(); }

void CQD_OPG_ChildFrame::UpdateStatusBar(bool withPageCount) {
    // Also in list mode, once the merged view exists.
    if (m_display && m_display->GetEngine()) m_display->UpdateStatusBar(withPageCount);
}

// In list mode this and the next three calls return fixed values, as the base class would
// otherwise ask a display view that DisplayViewBase does not give.
int CQD_OPG_ChildFrame::GetLayoutMode() { return m_listMode ? 2 : CQD_ViewChildFrame::GetLayoutMode(); }

int CQD_OPG_ChildFrame::GetZoomMode() { return m_listMode ? 0 : CQD_ViewChildFrame::GetZoomMode(); }

float CQD_OPG_ChildFrame::GetZoom() { return m_listMode ? 0.0f : CQD_ViewChildFrame::GetZoom(); }

// -1 says that no page is current, while GetPageCount still counts the document's pages in both
// modes.
int CQD_OPG_ChildFrame::GetCurrentPageIndex() { return m_listMode ? -1 : CQD_ViewChildFrame::GetCurrentPageIndex(); }

int CQD_OPG_ChildFrame::GetPageCount() { return m_document ? m_document->GetPageCount() : 0; }

void CQD_OPG_ChildFrame::GoToDestination(int pageIndex) {
    // Ignored in list mode, even if a merged view exists behind the list.
    if (!m_listMode && m_display) m_display->ShowPage(pageIndex);
}

void CQD_OPG_ChildFrame::EnterFullScreen(bool enter) {
    if (IQD_PanelMgr* panels = PanelMgrOf(m_app)) panels->SetPanelVisible(this, false);
    if (enter && Splitter()) {
        // The splitter, not the frame, becomes the full-screen window. The flag change hides it,
        // so showFullScreen has to follow.
        Splitter()->setWindowFlags(Qt::Window);
        Splitter()->showFullScreen();
    }
    CQD_Base_ChildFrame::EnterFullScreen(enter);
}

void CQD_OPG_ChildFrame::ExitFullScreen(bool flag) {
    if (IQD_PanelMgr* panels = PanelMgrOf(m_app)) panels->SetPanelVisible(this, true);
    if (Splitter()) {
        Splitter()->setWindowFlags(Qt::SubWindow);
        Splitter()->showNormal();
    }
    CQD_Base_ChildFrame::ExitFullScreen(flag);
    // Comes after the base call, so that the status bar ends up hidden in list mode whatever that
    // call did with it.
    if (m_listMode && GetStatusBarWidget()) GetStatusBarWidget()->hide();
}
