/*
 * Holds the open documents as tabbed sub-windows of one MDI area and routes opening, saving,
 * closing, keys and settings to them. InitMainFrame runs after the constructor and before a frame
 * is added: it makes the area, the command sets and the UI and panel managers, then loads the
 * modules. m_frames ties a document frame to its sub-window and status bar, and SetActive moves
 * m_active along with the status bar, panels and title. A single close is confirmed in the event
 * filter, closing the main window in closeEvent; entries leave m_frames through Forget. The ribbon
 * is built late, so some methods ask for it with GetRibbonBar, which builds it, and others with
 * BuiltRibbonBar, which does not.
 */
#include "app/CQD_MainWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppDialogs.h"
#include "app/CQD_App.h"
#include "app/CQD_InstanceFactory.h"
#include "app/CQD_PanelMgr.h"
#include "app/CQD_StatusBar.h"
#include "app/DialogRunners.h"
#include "app/IQD_FindMgr.h"
#include "app/IQD_PrintMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/ReadingHistory.h"
#include "app/SafeFileWriter.h"
#include "app/ui/CQD_RibbonBackstageView.h"
#include "app/ui/CQD_RibbonBackstageWidgets.h"
#include "app/ui/CQD_RibbonBar.h"
#include "app/ui/CQD_RibbonItem.h"
#include "app/ui/CQD_RibbonTab.h"
#include "app/ui/CQD_UIMgr.h"
#include "app/ui/CQD_UI_Engine.h"
#include "app/ui/AppCommands.h"
#include "app/ui/UiCommandSet.h"
#include "app/ui/UiDescription.h"
#include "dialogs/CQD_DocPropertyBackstagePage.h"
#include "dialogs/CQD_OpenBackstagePage.h"
#include "dialogs/CQD_SaveAsBackstagePage.h"
#include "dialogs/CSettingDlg.h"
#include "app/helpers/AppDirs.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/FileHelpers.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_FileTypeControl.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"

namespace {

// Goes to WriteLog as its second argument; the next two names are the groups under which settings
// are read and written.
const QString kGeneral = QStringLiteral("OFD_General");
const QString kPreferences = QStringLiteral("prefersetting");
const QString kRecentUse = QStringLiteral("RecentUse");
const QString kProductName = QStringLiteral("Kelvane阅读器个人版");
// Compared with GetDocType. Saving under another name, the navigation panel, layout and zoom act
// on these two kinds; auto-save and the page colours on the first alone.
constexpr int kOfdKind = 2;
constexpr int kPdfKind = 3;
// A document must grant this permission before SaveDocumentAs offers a suffix other than ofd.
constexpr uint32_t kExportPermission = 0x10;

// The save dialog's filters are "%1 文档(*.%2)" by suffix; the open
// dialog's are the controllers' own.
QStringList DefaultOpenFiles(IQD_App* app, QWidget* parent, const QString& folder, const QStringList& filters) {
    // The dialog takes a pointer to the selected filter, so the first one needs a variable of its
    // own; what the user picks there is dropped.
    QString selected = filters.isEmpty() ? QString() : filters.front();
    return ShowOpenFilesDialog(app, parent, QString(), folder, filters.join(QStringLiteral(";;")), &selected);
}

QString DesktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

}  // namespace

// The message box, file dialogs, settings dialog and busy test are held as callables with these
// defaults, and the methods below go through them. The area, the UI manager and the panel manager
// are made later, in InitMainFrame, which is why other methods test them for null.
CQD_MainWindow::CQD_MainWindow(CQD_App* app, QWidget* parent)
    : QMainWindow(parent),
      m_app(app),
      m_statusBarMgr(std::make_unique<CQD_StatusBarMgr>()),
      m_messageBox([](QWidget* parent, const QString& text, int icon, const QStringList& buttons,
                      const QList<int>& values) { return ShowMessageBox(parent, text, icon, buttons, values); }),
      m_openFiles([app](QWidget* parent, const QString& folder, const QStringList& filters) {
          return DefaultOpenFiles(app, parent, folder, filters);
      }),
      m_saveFile([app](QWidget* parent, const QString& title, const QString& proposed, const QStringList& suffixes) {
          return ShowSaveFileDialog(app, parent, title, proposed, suffixes);
      }),
      m_settingsRunner([this](int row) {
          CSettingDlg dialog(m_app, this);
          // Row 0 is not set, so the dialog then opens on the row it starts with itself.
          if (row != 0) dialog.SetCurrentRow(row);
          dialog.exec();
      }),
      m_busy([app] {
          // Without an application, provider manager or provider the answer is "not busy", and
          // OnInstanceMessage then opens files at once.
          IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
          IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
          return provider && provider->IsBusy();
      }) {
    setObjectName(QStringLiteral("CQD_MainWindow"));
    setWindowTitle(kProductName);
    // The window listens to its own signals: whoever holds it can emit one, and the matching slot
    // below does the work.
    connect(this, &CQD_MainWindow::OnPrintSetting, this, &CQD_MainWindow::on_actionPrintSetting);
    connect(this, &CQD_MainWindow::OnPrintFile, this, &CQD_MainWindow::on_actionPrintFile);
    connect(this, &CQD_MainWindow::OnSignSeal, this, &CQD_MainWindow::on_actionSign);
}

CQD_MainWindow::~CQD_MainWindow() {
    hideBackstage();
    // m_uiMgr is made in InitMainFrame, after the runners are set, so it also tells whether there
    // are runners to take back. They are registered outside this object and would outlive it.
    if (m_uiMgr) {
        SetCommandRunner(kCmdSettings, {});
        SetCommandRunner(kCmdBackgroundCustom, {});
        RemoveDialogRunners();
    }
    // Windows left open go now, while the managers they use still exist.
    m_closingAll = true;
    // Cut before any sub-window is deleted; otherwise its destroyed signal would call Forget,
    // which could activate another window in the middle of the teardown.
    for (const QMetaObject::Connection& connection : m_subConnections) disconnect(connection);
    // The sub-windows are deleted by hand below, so a close on the way must not schedule a second
    // deletion.
    for (Frame& entry : m_frames)
        if (entry.sub) entry.sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // The list is emptied first, so code called back while a sub-window is deleted finds no frame
    // here instead of one half gone.
    std::vector<Frame> frames;
    frames.swap(m_frames);
    m_active = nullptr;
    for (Frame& entry : frames) delete entry.sub.data();
    // Sub-windows without an entry in m_frames go too. subWindowList returns a list of its own, so
    // deleting while walking it is fine.
    if (m_area)
        for (QMdiSubWindow* sub : m_area->subWindowList()) delete sub;
    // The application is told to drop its pointers only if they still lead here; another window
    // may have taken the place.
    if (m_app && m_app->GetMainFrame() == this) {
        m_app->SetMainWindow(nullptr, nullptr);
        m_app->SetUIMgr(nullptr);
    }
}

// The order of steps matters. The application learns of the window, the UI manager and the panels
// before LoadSubInstances runs, so modules find them in place when they are made.
void CQD_MainWindow::InitMainFrame() {
    WriteLog(QStringLiteral("InitMainFrame-start"), kGeneral);
    setMinimumSize(850, 600);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_area = new QMdiArea(central);
    m_area->setObjectName(QStringLiteral("DocumentArea"));
    // In tabbed view a tab's close button closes its sub-window, and that close event passes
    // through eventFilter like any other close.
    m_area->setViewMode(QMdiArea::TabbedView);
    m_area->setTabsClosable(true);
    m_area->setTabsMovable(true);
    m_area->setDocumentMode(true);
    m_area->setBackground(QColor(0xF5, 0xF2, 0xF0));
    layout->addWidget(m_area, 1);
    setCentralWidget(central);
    connect(m_area, &QMdiArea::subWindowActivated, this, &CQD_MainWindow::OnSubWindowActivated);
    WriteLog(QStringLiteral("InitMainFrame-step1"), kGeneral);

    // The ribbon and its backstage from the UI description.
    if (m_app) m_app->SetMainWindow(this, this);
    // The shell's own command sets first, so that the application's and the
    // undo items show; modules register theirs as they are made.
    RegisterShellCommandSets();
    // The preferences: the backstage item (10009) on its first row, the
    // custom page background (10234) on the colour page.
    SetCommandRunner(kCmdSettings, [](IQD_App* app) {
        // Looks the frame up through the application when the command runs instead of capturing
        // this window, so a missing frame simply means nothing happens.
        if (IQD_MainFrame* frame = app ? app->GetMainFrame() : nullptr) frame->ShowSettings(0);
    });
    SetCommandRunner(kCmdBackgroundCustom, [](IQD_App* app) {
        if (IQD_MainFrame* frame = app ? app->GetMainFrame() : nullptr) frame->ShowSettings(1);
    });
    InstallDialogRunners(*this, m_app);
    if (const auto registerSets = InstalledProgramParts().registerFrameworkCommandSets) registerSets();
    m_uiMgr = std::make_unique<CQD_UIMgr>(m_app, this);
    m_uiMgr->Build();
    m_uiMgr->SetRibbonBuilt([this](CQD_RibbonBar* bar) { OnRibbonBuilt(bar); });
    if (m_app) m_app->SetUIMgr(m_uiMgr.get());
    WriteLog(QStringLiteral("InitMainFrame-step2"), kGeneral);

    // The side panels' buttons come from the description's panels node.
    std::vector<PanelButtonDesc> buttons;
    // The descriptions are copied into the panel manager's own button type, in the order of the
    // description.
    if (CQD_UI_Engine* engine = m_uiMgr->GetEngine())
        for (const UiPanelDesc& panel : engine->Description().panels)
            buttons.push_back({panel.name, panel.title, panel.tooltip, panel.icon, panel.index, panel.both});
    m_panelMgr = std::make_unique<CQD_PanelMgr>(m_app, std::move(buttons));
    if (const auto registerPanels = InstalledProgramParts().registerPanels) registerPanels(m_panelMgr.get());
    m_uiMgr->SetPanelMgr(m_panelMgr.get());
    m_uiMgr->SetStatusBar(nullptr, m_statusBarMgr.get());
    WriteLog(QStringLiteral("InitMainFrame-step3"), kGeneral);
    if (m_app) m_app->LoadSubInstances();
    // OnRibbonBuilt reads this flag. If the ribbon came first, the states are updated two lines
    // down; if the modules came first, OnRibbonBuilt updates them. Either way the update runs once
    // both exist.
    m_modulesLoaded = true;
    // A ribbon asked for while the modules were made takes their states now.
    if (m_uiMgr->BuiltRibbonBar()) m_uiMgr->GetEngine()->UpdateStates();
    WriteLog(QStringLiteral("InitMainFrame-end"), kGeneral);
}

// The ribbon and its backstage, built when the window is first shown or
// something first asks for them: a command-line run that shows no window
// builds none of it.
void CQD_MainWindow::OnRibbonBuilt(CQD_RibbonBar* bar) {
    WriteLog(QStringLiteral("RibbonBuilt"), kGeneral);
    SetRibbonWidget(bar);
    if (CQD_RibbonBackstageView* backstage = bar ? bar->GetBackstageView() : nullptr) {
        // The signal's argument becomes docProperty, which decides the page the backstage opens
        // on.
        connect(backstage, &CQD_RibbonBackstageView::aboutToShow, this, &CQD_MainWindow::showBackstage);
        connect(backstage, &CQD_RibbonBackstageView::aboutToHide, this, &CQD_MainWindow::hideBackstage);
        // The backstage's pages, made when the backstage first shows or
        // one is asked for (not for the window's first frame); they live as
        // long as the ribbon.
        backstage->AddPage(QStringLiteral("Ribbon_Backstage_Item_Open"), kCmdOpen, tr("打开       Ctrl+O"),
                           tr("打开文件"), [this]() -> QWidget* { return new CQD_OpenBackstagePage(m_app, this); });
        backstage->AddPage(QStringLiteral("Ribbon_Backstage_Item_SaveAs"), kCmdSaveAs, tr("另存为    Ctrl+Shift+S"),
                           tr("将当前激活的文件另存为"),
                           [this]() -> QWidget* { return new CQD_SaveAsBackstagePage(m_app, this); });
        backstage->AddPage(QStringLiteral("Ribbon_Backstage_Item_DocProperty"), 0, tr("文档属性   Ctrl+D"),
                           tr("查看文件属性"),
                           [this]() -> QWidget* { return new CQD_DocPropertyBackstagePage(m_app, this); });
    }
    // The find box and the Format page's font boxes take their Enter here,
    // on whichever page they are built.
    auto filterKeys = [this] {
        // Runs now and again after each pageBuilt, because the lookups return just the boxes
        // already built. Repeating it is harmless: Qt moves a filter that is already installed and
        // does not add it twice.
        if (QLineEdit* find = FindEdit()) find->installEventFilter(this);
        for (QComboBox* box : FormatFontBoxes()) box->installEventFilter(this);
    };
    filterKeys();
    if (bar) connect(bar, &CQD_RibbonBar::pageBuilt, this, filterKeys);
    // The states once every module's commands are there, so that the first
    // frame shows them (the state timer would take up to 100 ms).
    if (m_modulesLoaded) m_uiMgr->GetEngine()->UpdateStates();
}

// GetRibbonBar builds the ribbon on first use, which runs OnRibbonBuilt before the base class
// shows the window. Hiding the window builds nothing.
void CQD_MainWindow::setVisible(bool visible) {
    // The ribbon is in place before the window's first frame.
    if (visible && m_uiMgr) m_uiMgr->GetRibbonBar();
    QMainWindow::setVisible(visible);
}

// The ribbon takes the menu bar's place, and QMainWindow becomes its owner; m_ribbon is kept to
// hide and show it around full screen.
void CQD_MainWindow::SetRibbonWidget(QWidget* ribbon) {
    m_ribbon = ribbon;
    setMenuWidget(ribbon);
}

// Empty button and value lists leave the choice of buttons to the message box function.
int CQD_MainWindow::Message(const QString& text, int icon) { return m_messageBox(this, text, icon, {}, {}); }

// ---- document windows -----------------------------------------------------------

CQD_MainWindow::Frame* CQD_MainWindow::Find(IQD_ChildFrame* frame) {
    // The result points into the m_frames vector, so adding or removing an entry can make it
    // stale. Callers that close a window or run a dialog keep the frame pointer and look the entry
    // up again.
    for (Frame& entry : m_frames)
        if (entry.frame == frame) return &entry;
    return nullptr;
}

CQD_MainWindow::Frame* CQD_MainWindow::FindBySub(QMdiSubWindow* sub) {
    // A null argument matches nothing, since entries whose sub-window is gone are skipped.
    // eventFilter relies on this when the watched object is not a sub-window.
    for (Frame& entry : m_frames)
        if (entry.sub && entry.sub.data() == sub) return &entry;
    return nullptr;
}

int CQD_MainWindow::GetChildFrameCount() { return static_cast<int>(m_frames.size()); }

IQD_ChildFrame* CQD_MainWindow::GetChildFrame(int index) {
    // An index outside 0 to count - 1 gives null.
    return index >= 0 && index < GetChildFrameCount() ? m_frames[static_cast<size_t>(index)].frame : nullptr;
}

IQD_ChildFrame* CQD_MainWindow::FindChildFrameByDocument(IQD_Base_Document* document) {
    // Without this test a null argument would match the first frame that has no document.
    if (!document) return nullptr;
    for (const Frame& entry : m_frames)
        if (entry.frame->GetDocument() == document) return entry.frame;
    return nullptr;
}

CQD_StatusBar* CQD_MainWindow::StatusBarOf(IQD_ChildFrame* frame) const {
    for (const Frame& entry : m_frames)
        if (entry.frame == frame) return entry.bar.data();
    return nullptr;
}

// Returns false with nothing changed if the frame is null, has no widget, is already listed or
// would exceed kMaxDocuments, or if InitMainFrame has not made the area.
bool CQD_MainWindow::AddChildFrame(IQD_ChildFrame* frame) {
    if (!frame || !frame->GetWidget() || !m_area) return false;
    if (GetChildFrameCount() >= kMaxDocuments || Find(frame)) return false;
    QWidget* widget = frame->GetWidget();
    auto* bar = new CQD_StatusBar(m_app, widget);
    frame->SetStatusBarWidget(bar);
    if (!frame->GetStatusBarWidget()) bar->hide();  // a window without a place for it
    QMdiSubWindow* sub = m_area->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(widget->windowTitle());
    // Needed for eventFilter to see the sub-window's Close event and ask about unsaved changes.
    sub->installEventFilter(this);
    // Listed before the activation below: that emits subWindowActivated, and OnSubWindowActivated
    // finds the frame through this entry.
    m_frames.push_back(Frame{frame, sub, bar, false});
    // A sub-window that goes some other way is forgotten with it.
    m_subConnections.push_back(connect(sub, &QObject::destroyed, this, [this, frame] { Forget(frame); }));
    m_area->setActiveSubWindow(sub);
    sub->showMaximized();
    // Does nothing if the activation signal has already made this frame active; otherwise it makes
    // sure the new document becomes the active one.
    SetActive(frame);
    return true;
}

void CQD_MainWindow::ActivateChildFrame(IQD_ChildFrame* frame) {
    Frame* entry = Find(frame);
    // The sub-window pointer clears itself when the window is deleted, so an entry can briefly
    // exist without one.
    if (!entry || !entry->sub) return;
    m_area->setActiveSubWindow(entry->sub);
    SetActive(frame);
}

void CQD_MainWindow::OnSubWindowActivated(QMdiSubWindow* sub) {
    // A null sub-window only means the main window lost the focus, unless
    // no window is left.
    if (!sub) {
        // With frames still open a null is ignored, so m_active and the commands that use it keep
        // their document while another program has the focus.
        if (m_frames.empty()) SetActive(nullptr);
        return;
    }
    if (Frame* entry = FindBySub(sub)) SetActive(entry->frame);
}

void CQD_MainWindow::SetActive(IQD_ChildFrame* frame) {
    // Activation can arrive twice, from the area's signal and from a direct call; the second one
    // stops here.
    if (frame == m_active) return;
    IQD_ChildFrame* previous = m_active;
    // Set before the frames are called, so that a nested SetActive for the same frame returns at
    // once.
    m_active = frame;
    // The previous frame is called only while it is still listed, as its window may have gone in
    // the meantime.
    if (previous && Find(previous)) previous->Deactivate();
    Frame* entry = frame ? Find(frame) : nullptr;
    m_statusBarMgr->SetActiveStatusBar(entry ? entry->bar.data() : nullptr);
    if (m_uiMgr) m_uiMgr->SetStatusBar(entry ? entry->bar.data() : nullptr, m_statusBarMgr.get());
    // For a null frame the status bar is cleared and the title goes back to the product name; the
    // steps in this block need a document window.
    if (frame) {
        frame->Activate();
        // The bar shown now tells this window's page, count and zoom.
        frame->UpdateStatusBar(true);
        if (m_panelMgr) {
            m_panelMgr->SetPanelDocument(frame, frame->GetDocument());
            if (frame->HasSidePanels()) m_panelMgr->SetPanelVisible(frame, true);
        }
        // Multi-document and OPG windows start their advanced find afresh.
        const int kind = frame->GetDocType();
        IQD_FindMgr* find = m_app ? m_app->GetFindMgr() : nullptr;
        if (find && (kind == 4 || kind == 5)) find->ResetAdvancedFind();
        RefreshPropertiesPage();
    }
    UpdateTitle();
}

// The name comes from the document's path, then the frame's source file name, then the widget's
// own title, the first that is not empty. A path ending in "/a.ofd" gives the product name
// followed by " - a.ofd".
void CQD_MainWindow::UpdateTitle() {
    QString name;
    if (m_active) {
        IQD_Base_Document* document = m_active->GetDocument();
        QString path = document ? document->GetFilePath() : QString();
        if (path.isEmpty()) path = m_active->GetSourceFileName();
        name = QFileInfo(path).fileName();
        if (name.isEmpty() && m_active->GetWidget()) name = m_active->GetWidget()->windowTitle();
    }
    setWindowTitle(name.isEmpty() ? kProductName : kProductName + QStringLiteral(" - ") + name);
}

void CQD_MainWindow::ShowFrameName(IQD_ChildFrame* frame) {
    Frame* entry = Find(frame);
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    if (!entry || !document) return;
    const QString name = QFileInfo(document->GetFilePath()).fileName();
    // A document without a file keeps the title its window already has.
    if (name.isEmpty()) return;
    if (QWidget* widget = frame->GetWidget()) widget->setWindowTitle(name);
    if (entry->sub) entry->sub->setWindowTitle(name);
}

// For a document whose path has changed: renames the window, enters the path in the recent lists
// and updates the title. Frames that are not listed are ignored.
void CQD_MainWindow::ShowDocumentName(IQD_ChildFrame* frame) {
    IQD_Base_Document* document = frame && Find(frame) ? frame->GetDocument() : nullptr;
    if (!document) return;
    ShowFrameName(frame);
    UpdateRecentLists(QDir::toNativeSeparators(document->GetFilePath()), false);
    UpdateTitle();
}

// May run twice for one frame, from CloseChildFrame and again from the destroyed signal; the
// second call finds no entry and returns. The frame pointer is merely compared, so it may already
// be dangling.
void CQD_MainWindow::Forget(IQD_ChildFrame* frame) {
    const auto it = std::find_if(m_frames.begin(), m_frames.end(), [frame](const Frame& e) { return e.frame == frame; });
    if (it == m_frames.end()) return;
    m_frames.erase(it);
    if (m_active == frame) {
        // Cleared before SetActive below, which would otherwise take the departing frame for the
        // previous one.
        m_active = nullptr;
        m_statusBarMgr->SetActiveStatusBar(nullptr);
        QMdiSubWindow* next = m_area ? m_area->currentSubWindow() : nullptr;
        Frame* entry = next ? FindBySub(next) : nullptr;
        // If the area names no listed window as current, the last one in the list takes over.
        if (!entry && !m_frames.empty()) entry = &m_frames.back();
        if (entry) {
            if (entry->sub) m_area->setActiveSubWindow(entry->sub);
            SetActive(entry->frame);
        }
        // SetActive sets the title when another window takes over; this call covers the case where
        // none is left.
        UpdateTitle();
    }
}

void CQD_MainWindow::CloseChildFrame(IQD_ChildFrame* frame) {
    Frame* entry = Find(frame);
    if (!entry) return;
    // True once a close is under way, so a call from inside that close drops the entry and does
    // not close the sub-window again.
    if (entry->closing) {
        // Called from the window's own close: it goes now.
        Forget(frame);
        return;
    }
    entry->closing = true;
    QPointer<QMdiSubWindow> sub = entry->sub;
    // close() sends the Close event through eventFilter, which asks the user; false means the
    // close was refused and the window stays.
    if (sub && !sub->close()) {
        // The entry is looked up again because the close may have changed m_frames; the flag is
        // reset so that a later close starts afresh.
        if (Frame* still = Find(frame)) still->closing = false;
        return;
    }
    // WA_DeleteOnClose deletes the sub-window later, from the event loop. The entry goes now, so
    // counts and lookups are right as soon as this returns.
    Forget(frame);
}

// True means the window may close. It asks only about modified documents, and its callers are the
// event filter for one window and closeEvent for all of them.
bool CQD_MainWindow::ConfirmClose(IQD_ChildFrame* frame) {
    IQD_Base_Document* document = frame->GetDocument();
    if (!document || !document->IsModified()) {
        RemoveAutoSaveCopy(frame);
        return true;
    }
    // Brings the document to the front, so the user sees which one the question is about.
    ActivateChildFrame(frame);
    const int answer = m_messageBox(this, tr("文档已被修改，是否保存？"), 1, {tr("是"), tr("否"), tr("取消")},
                                    {kMessageBoxYes, kMessageBoxNo, kMessageBoxCancel});
    if (answer == kMessageBoxNo) return true;
    // Cancel, or any value other than yes or no, keeps the window open.
    if (answer != kMessageBoxYes) return false;
    QString chosen;
    // A failed or abandoned save also stops the close, so the changes stay in the open window.
    if (!document->Save(chosen)) return false;
    RemoveAutoSaveCopy(frame);
    return true;
}

// Looks among items already built and builds nothing; null until the page that holds the find box
// exists.
QLineEdit* CQD_MainWindow::FindEdit() const {
    CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->BuiltRibbonBar() : nullptr;
    CQD_RibbonItem* item = bar ? bar->FindBuiltItem(QStringLiteral("Ribbon_Item_Find_Edit")) : nullptr;
    return item ? item->GetLineEdit() : nullptr;
}

std::vector<QComboBox*> CQD_MainWindow::FormatFontBoxes() const {
    std::vector<QComboBox*> out;
    CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->BuiltRibbonBar() : nullptr;
    // Boxes not built yet are left out, so the list has zero, one or two entries.
    for (const char* name : {"Ribbon_Item_Format_Font_FontName", "Ribbon_Item_Format_Font_FontSize"}) {
        CQD_RibbonItem* item = bar ? bar->FindBuiltItem(QLatin1String(name)) : nullptr;
        if (QComboBox* box = item ? item->GetComboBox() : nullptr) out.push_back(box);
    }
    return out;
}

// Returning true ends the event's delivery here; the rest goes to the base class. Three things are
// caught: Enter in the font boxes, Enter in the find box and the closing of a document window.
bool CQD_MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Enter in the Format page's font boxes takes their value (the size
        // box lets it go on to its parents once it has). It is not the text
        // editor's key: forwarded, it would break the edited line or
        // replace the selected text.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const std::vector<QComboBox*> boxes = FormatFontBoxes();
            if (std::find(boxes.begin(), boxes.end(), watched) != boxes.end()) {
                event->accept();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress && watched == FindEdit()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter finds the next match, Shift+Enter the previous one.
            const int command = (key->modifiers() & Qt::ShiftModifier) ? 11174 : 11175;
            DispatchUiTrigger(m_app, QStringLiteral("OFD_Find"), command);
            return true;
        }
    }
    // Skipped while all windows close: CloseAllChildFrames closes without asking, and closeEvent
    // has already asked.
    if (event->type() == QEvent::Close && !m_closingAll) {
        if (Frame* entry = FindBySub(qobject_cast<QMdiSubWindow*>(watched))) {
            // Copied out of the entry because ConfirmClose can run a message box or save dialog,
            // and m_frames may change meanwhile.
            IQD_ChildFrame* frame = entry->frame;
            if (!ConfirmClose(frame)) {
                // Ignoring the event makes the sub-window's close() return false, which is how
                // CloseChildFrame learns of the refusal.
                event->ignore();
                return true;
            }
            // Marks the close as agreed, so a CloseChildFrame call from the frame's own close
            // takes the short way through Forget.
            if (Frame* still = Find(frame)) still->closing = true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Closes the windows from the first on, without asking about changes, and stops with false at the
// first sub-window that refuses, leaving the rest open.
bool CQD_MainWindow::CloseAllChildFrames() {
    m_closingAll = true;
    while (!m_frames.empty()) {
        Frame& entry = m_frames.front();
        IQD_ChildFrame* frame = entry.frame;
        entry.closing = true;
        QPointer<QMdiSubWindow> sub = entry.sub;
        if (sub) {
            // Deleted directly below, so the window is gone when this method returns and does not
            // wait for the event loop.
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            if (!sub->close()) {
                m_closingAll = false;
                return false;
            }
            delete sub.data();
        }
        // Usually the destroyed signal has removed the entry by now. This call guarantees it,
        // since the loop ends only when m_frames is empty.
        Forget(frame);
    }
    m_closingAll = false;
    return true;
}

void CQD_MainWindow::closeEvent(QCloseEvent* event) {
    // Every modified document is asked for, in window order; the windows
    // themselves close in the exit order.
    for (size_t i = 0; i < m_frames.size(); ++i) {
        // One refusal keeps the whole program open. Documents saved on the way stay saved, and no
        // window has been closed yet.
        if (!ConfirmClose(m_frames[i].frame)) {
            event->ignore();
            return;
        }
    }
    // Stays set, so that sub-windows closed later during the exit do not ask a second time.
    m_closingAll = true;
    event->accept();
}

// ---- opening and saving -----------------------------------------------------------

IQD_ChildFrame* CQD_MainWindow::FindByPath(const QString& nativePath) {
    // Expects nativePath with native separators already. Empty paths do not count, so a new
    // document without a file is not found by an empty argument.
    for (const Frame& entry : m_frames) {
        IQD_Base_Document* document = entry.frame->GetDocument();
        const QString path = document ? QDir::toNativeSeparators(document->GetFilePath()) : QString();
        const QString source = QDir::toNativeSeparators(entry.frame->GetSourceFileName());
        if ((!path.isEmpty() && path == nativePath) || (!source.isEmpty() && source == nativePath)) return entry.frame;
    }
    return nullptr;
}

bool CQD_MainWindow::IsDocumentOpen(const QString& path) {
    return FindByPath(QDir::toNativeSeparators(path)) != nullptr;
}

bool CQD_MainWindow::OpenDocument(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    // Tested before the limit, so a file that is already open can still be brought forward when no
    // more windows are allowed.
    if (IQD_ChildFrame* open = FindByPath(native)) {
        ActivateChildFrame(open);
        return true;
    }
    if (GetChildFrameCount() >= kMaxDocuments) {
        Message(tr("打开文档已到打开数量上限！"));
        return false;
    }
    IQD_FileTypeControl* control = m_app ? m_app->FindFileTypeControl(native) : nullptr;
    WriteLog(QStringLiteral("CQD_MainWindow::OpenDocument %1").arg(native), kGeneral);
    if (control && control->OpenDocument(native)) {
        UpdateRecentLists(native, false);
        // Restarted on each successful open, which also takes up changed auto-save settings.
        StartAutoSaveTimer();
        RefreshPropertiesPage();
        return true;
    }
    // A path that could not be opened is taken out of the recent lists.
    UpdateRecentLists(native, true);
    if (!m_app || m_app->GetShowMessagesFlag()) Message(tr("文档打开失败！文档可能不存在或已损坏。"), 2);
    // The silence lasts for one failed open; the next failure is reported again.
    if (m_app) m_app->SetShowMessagesFlag(true);
    return false;
}

// Starts in the given folder, else in the most recent one, else on the desktop. The result is true
// even if the user picks nothing, so it does not tell whether a file was opened.
bool CQD_MainWindow::OpenDocumentWithDialogIn(const QString& startFolder) {
    QString folder = startFolder;
    if (folder.isEmpty() && m_app) {
        const QStringList dirs = m_app->GetRegistryManager()->StringList(QStringLiteral("RecentDir"), kRecentUse);
        folder = dirs.isEmpty() ? DesktopFolder() : dirs.front();
    }
    const QStringList filters = m_app ? m_app->GetFileFilters() : QStringList();
    const QStringList files = m_openFiles(this, folder, filters);
    for (const QString& file : files) OpenDocument(file);
    return true;
}

void CQD_MainWindow::UpdateRecentLists(const QString& path, bool remove) {
    // The leading :: is needed: inside the class the plain name means this method, which hides the
    // free function.
    if (m_app) ::UpdateRecentLists(*m_app->GetRegistryManager(), path, remove);
}

QString CQD_MainWindow::GetActiveDocumentPath() {
    IQD_Base_Document* document = m_active ? m_active->GetDocument() : nullptr;
    return document ? document->GetFilePath() : QString();
}

bool CQD_MainWindow::SaveActiveDocument() {
    IQD_Base_Document* document = m_active ? m_active->GetDocument() : nullptr;
    if (!document) return false;
    // Taken before Save, which may give the document a new path, so the two can be compared
    // afterwards.
    const QString before = document->GetFilePath();
    QString chosen;
    if (!document->Save(chosen)) return false;
    if (!chosen.isEmpty() && QDir::toNativeSeparators(chosen) != QDir::toNativeSeparators(before)) {
        // A document without a file was saved under the name just chosen.
        UpdateRecentLists(QDir::toNativeSeparators(chosen), false);
        ShowFrameName(m_active);
    }
    RemoveAutoSaveCopy(m_active);
    UpdateTitle();
    RefreshPropertiesPage();
    return true;
}

// Offers the suffixes some controller can write, saves through the first controller that accepts
// the chosen one, then shows an OFD or PDF result in a window. False covers a cancelled dialog as
// well as a failure.
bool CQD_MainWindow::SaveDocumentAs(const QString& startFolder) {
    IQD_Base_Document* document = m_active ? m_active->GetDocument() : nullptr;
    if (!document || !m_app) return false;
    const int kind = document->GetDocType();
    if (kind != kOfdKind && kind != kPdfKind) return false;
    const QString source = document->GetSourceFileName();
    QString folder = startFolder;
    if (folder.isEmpty()) {
        if (!source.isEmpty()) {
            folder = QFileInfo(source).absolutePath();
        } else {
            const QStringList dirs = m_app->GetRegistryManager()->StringList(QStringLiteral("RecentDir"), kRecentUse);
            folder = dirs.isEmpty() ? DesktopFolder() : dirs.front();
        }
    }
    QString name = source.isEmpty() ? QStringLiteral("未命名.ofd") : QFileInfo(source).fileName();
    // The save dialog proposes OFD for a PDF too: "report.v2.pdf" becomes "report.v2.ofd", since
    // completeBaseName drops just the last suffix.
    if (!source.isEmpty() && kind == kPdfKind) name = QFileInfo(source).completeBaseName() + QStringLiteral(".ofd");

    // The suffixes the document may go to, those some controller writes.
    QStringList offered{QStringLiteral("ofd")};
    if (document->HasPermission(kExportPermission))
        offered << QStringLiteral("pdf") << QStringLiteral("txt") << QStringLiteral("jpg") << QStringLiteral("png")
                << QStringLiteral("bmp") << QStringLiteral("tiff");
    const std::vector<IQD_FileTypeControl*>& controls = m_app->GetFileTypeControls();
    // The first controller that accepts the suffix wins, so the application's controller order
    // decides. It serves twice: to filter the offered suffixes and to pick the writer.
    auto writerFor = [&](const QString& suffix) -> IQD_FileTypeControl* {
        for (IQD_FileTypeControl* control : controls)
            if (control->CanSaveAs(suffix, document)) return control;
        return nullptr;
    };
    QStringList suffixes;
    for (const QString& suffix : offered)
        if (writerFor(suffix)) suffixes.append(suffix);
    if (suffixes.isEmpty()) {
        Message(tr("文档格式不支持保存。"));
        return false;
    }
    const QString path = m_saveFile(this, tr("另存为"), QDir(folder).filePath(name), suffixes);
    if (path.isEmpty()) return false;
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Writing over the document's own source is refused; both sides are made absolute first, so a
    // relative spelling is caught as well.
    if (!source.isEmpty() && native == QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath())) {
        Message(tr("无法另存为此文档。它可能是只读的，或者正在被其他应用程序使用。请检查或者采用不同路径。"));
        return false;
    }
    // Lowered to match the offered list: "A.PDF" is handled as "pdf". A suffix typed by hand that
    // was not offered finds no writer and is refused below.
    const QString suffix = QFileInfo(path).suffix().toLower();
    IQD_FileTypeControl* writer = suffixes.contains(suffix) ? writerFor(suffix) : nullptr;
    if (!writer) {
        Message(tr("文档格式不支持保存。"));
        return false;
    }
    // Remembered before the save, because m_active may be another frame afterwards; it is checked
    // with Find before use.
    IQD_ChildFrame* saved = m_active;
    if (!writer->SaveAs(native)) {
        // An OFD document says why its own save failed; a PDF document's copy
        // or conversion (a protected PDF does not convert) fails without a
        // word, so the window tells the user that nothing was saved.
        if (kind == kPdfKind)
            Message(IsFileLocked(native)
                        ? tr("无法保存为此文档。它可能是只读的，或者正在其他应用程序使用。请重命名文档或者在其他文件夹下保存。")
                        : tr("文档保存失败！"));
        return false;
    }
    // Text and image files are written and left alone; no window opens for them.
    if (suffix == QLatin1String("ofd") || suffix == QLatin1String("pdf")) {
        // A document that took the new name (an OFD document saved as OFD:
        // its later saves go there) keeps its window, which now names the
        // new file; any other copy opens in a window of its own.
        if (saved && Find(saved) && FindByPath(native) == saved) {
            ShowFrameName(saved);
            ActivateChildFrame(saved);
            UpdateRecentLists(native, false);
        } else {
            OpenDocument(native);
        }
    }
    UpdateTitle();
    RefreshPropertiesPage();
    return true;
}

// ---- backstage ------------------------------------------------------------------

namespace {
// These must equal the names given to AddPage in OnRibbonBuilt, or the lookups below find no page.
const QString kBackstageOpen = QStringLiteral("Ribbon_Backstage_Item_Open");
const QString kBackstageSaveAs = QStringLiteral("Ribbon_Backstage_Item_SaveAs");
const QString kBackstageProperties = QStringLiteral("Ribbon_Backstage_Item_DocProperty");
}  // namespace

// Goes through GetRibbonBar and FindPage, so asking may build the ribbon and the page. Null if the
// page is not a CQD_RibbonBackstagePage.
CQD_RibbonBackstagePage* CQD_MainWindow::BackstagePage(const QString& name) const {
    CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->GetRibbonBar() : nullptr;
    CQD_RibbonBackstageView* backstage = bar ? bar->GetBackstageView() : nullptr;
    return backstage ? dynamic_cast<CQD_RibbonBackstagePage*>(backstage->FindPage(name)) : nullptr;
}

// Selects the page, reloads the recent lists of the open and save-as pages, loads the active
// document's properties and starts a timer that updates the modified mark once a second until
// hideBackstage.
void CQD_MainWindow::showBackstage(bool docProperty) {
    CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->GetRibbonBar() : nullptr;
    CQD_RibbonBackstageView* backstage = bar ? bar->GetBackstageView() : nullptr;
    if (!backstage) return;
    backstage->SetCurrentPage(docProperty ? kBackstageProperties : kBackstageOpen);
    for (const QString& name : {kBackstageOpen, kBackstageSaveAs})
        if (CQD_RibbonBackstagePage* page = BackstagePage(name)) page->ReloadRecentLists();
    CQD_RibbonBackstagePage* properties = BackstagePage(kBackstageProperties);
    if (!properties) return;
    properties->LoadActiveDocument();
    hideBackstage();  // a second show keeps one timer
    m_backstageTimer = new QTimer(this);
    m_backstageTimer->setInterval(1000);
    // The page is the connection's context object, so the connection ends with the page and the
    // lambda cannot run on a deleted one.
    connect(m_backstageTimer, &QTimer::timeout, properties, [properties] { properties->UpdateModifyFlag(); });
    m_backstageTimer->start();
}

void CQD_MainWindow::hideBackstage() {
    // Deleting null is allowed and the pointer is cleared, so this may run at any time, also from
    // the destructor or before the first show.
    delete m_backstageTimer;
    m_backstageTimer = nullptr;
}

void CQD_MainWindow::RefreshPropertiesPage() {
    // A page not made yet has nothing to refresh: it reads the active
    // document when the backstage first shows it.
    CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->BuiltRibbonBar() : nullptr;
    CQD_RibbonBackstageView* backstage = bar ? bar->GetBackstageView() : nullptr;
    QWidget* made = backstage ? backstage->FindMadePage(kBackstageProperties) : nullptr;
    if (auto* page = dynamic_cast<CQD_RibbonBackstagePage*>(made)) page->RefreshForDocument();
}

// ---- auto-save ------------------------------------------------------------------

void CQD_MainWindow::StartAutoSaveTimer() {
    // An embedded reader has no auto-save. Otherwise the old timer goes before the setting is
    // read, so switching auto-save off stops it at the next call.
    if (m_app && m_app->IsEmbedded()) return;
    delete m_autoSaveTimer;
    m_autoSaveTimer = nullptr;
    if (!m_app) return;
    IQD_RegistryManager* settings = m_app->GetRegistryManager();
    if (!settings->Value(QStringLiteral("bAutoSave"), false, kPreferences).toBool()) return;
    bool ok = false;
    const int minutes = settings->Value(QStringLiteral("AutoSaveTime"), 3, kPreferences).toInt(&ok);
    m_autoSaveTimer = new QTimer(this);
    // A missing, unreadable, zero or negative number counts as 3 minutes. With 5 the interval is 5
    // * 60000 = 300000 ms.
    m_autoSaveTimer->setInterval((ok && minutes > 0 ? minutes : 3) * 60000);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &CQD_MainWindow::AutoSave);
    m_autoSaveTimer->start();
}

// AutoSave and RemoveAutoSaveCopy both take the path from here and must agree on it. "/docs/a.ofd"
// gives "/AutoSave/a.ofd" under the data folder; a document without a path uses the default name.
QString CQD_MainWindow::AutoSavePath(const QString& documentPath) const {
    QString name = QFileInfo(documentPath).fileName();
    if (name.isEmpty()) name = QStringLiteral("未命名.ofd");
    return GetDataDir() + QStringLiteral("/AutoSave/") + name;
}

void CQD_MainWindow::AutoSave() {
    for (const Frame& entry : m_frames) {
        IQD_Base_Document* document = entry.frame->GetDocument();
        // Unmodified documents and kinds other than OFD are passed over.
        if (!document || document->GetDocType() != kOfdKind || !document->IsModified()) continue;
        const QString target = AutoSavePath(document->GetFilePath());
        // Never the document's own file.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(document->GetSourceFileName()).absoluteFilePath())
            continue;
        QByteArray bytes;
        // The document is serialised into memory first, so a failed or empty result leaves an
        // earlier copy untouched.
        if (!document->SaveToBuffer(bytes) || bytes.isEmpty()) continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QString error;
        // A failed write is only logged, and the loop goes on with the next document.
        if (!WriteFileSafely(target, bytes, TargetRule::kReplace, &error))
            WriteLog(QStringLiteral("CQD_MainWindow::AutoSave failed %1: %2").arg(target, error), kGeneral);
    }
}

// Called after a successful save and when an unmodified document closes, as the copy is then no
// longer needed.
void CQD_MainWindow::RemoveAutoSaveCopy(IQD_ChildFrame* frame) {
    IQD_Base_Document* document = frame ? frame->GetDocument() : nullptr;
    if (!document || document->GetDocType() != kOfdKind) return;
    const QString copy = AutoSavePath(document->GetFilePath());
    if (QFileInfo(copy).isFile()) QFile::remove(copy);
}

// ---- settings applied to every window ----------------------------------------------

void CQD_MainWindow::ApplyNavPanel(int value) {
    if (!m_panelMgr) return;
    // Indexed by value - 1, so value 3 is the SemanticTreePanel. The PDF lines below use the same
    // numbers for the three pages they have: 2, 5 and 6.
    static const char* const kOfdPages[] = {"OutlinePanel", "ThumbnailPanel", "SemanticTreePanel",
                                            "LayerPanel",   "FileAttachmentPanel", "BookmarkPanel"};
    for (const Frame& entry : m_frames) {
        const int kind = entry.frame->GetDocType();
        if (kind != kOfdKind && kind != kPdfKind) continue;
        // Value 0 does not show the panel, and as it names no page, the last branch closes the
        // open one.
        if (value != 0) m_panelMgr->SetPanelVisible(entry.frame, true);
        QString page;
        if (kind == kOfdKind && value >= 1 && value <= 6) page = QLatin1String(kOfdPages[value - 1]);
        if (kind == kPdfKind && value == 2) page = QStringLiteral("ThumbnailPanel");
        if (kind == kPdfKind && value == 5) page = QStringLiteral("FileAttachmentPanel");
        if (kind == kPdfKind && value == 6) page = QStringLiteral("BookmarkPanel");
        // A value without a page for this kind also ends in ClosePage: value 3 shows a PDF
        // window's panel with no page open.
        if (!page.isEmpty())
            m_panelMgr->ShowPage(entry.frame, page);
        else if (CQD_Panel* panel = m_panelMgr->FindPanel(entry.frame))
            panel->ClosePage();
    }
}

void CQD_MainWindow::ApplyPageLayout(int value) {
    // Turns the setting's value into the frame's layout mode: 1 and 2 change places, the others
    // stay. A value outside 0 to 5 gives mode 2.
    static const int kModes[] = {0, 2, 1, 3, 4, 5};
    const int mode = value >= 0 && value <= 5 ? kModes[value] : 2;
    for (const Frame& entry : m_frames) {
        const int kind = entry.frame->GetDocType();
        if (kind == kOfdKind || kind == kPdfKind) entry.frame->SetLayoutMode(mode);
    }
}

void CQD_MainWindow::ApplyZoom(int value, float factor) {
    // Values 0 to 2 pass unchanged and 3 becomes mode 5; anything else falls back to mode 0. The
    // factor is handed on as it is.
    static const int kModes[] = {0, 1, 2, 5};
    const int mode = value >= 0 && value <= 3 ? kModes[value] : 0;
    for (const Frame& entry : m_frames) {
        const int kind = entry.frame->GetDocType();
        if (kind == kOfdKind || kind == kPdfKind) entry.frame->SetZoom(mode, factor);
    }
}

void CQD_MainWindow::SetPageBackground(int commandId) {
    if (commandId == 10234) {
        if (m_settingsRunner) m_settingsRunner(1);
        return;
    }
    if (commandId < 10231 || commandId > 10233 || !m_app) return;
    IQD_RegistryManager* settings = m_app->GetRegistryManager();
    // Commands 10231 to 10233 become modes 0 to 2, which index the two colour tables: 10232 is
    // mode 1, a black page with white text.
    const int mode = commandId - 10231;
    // Choosing the current mode again writes no setting and redraws nothing.
    if (settings->Value(QStringLiteral("ColorMode"), 0, kPreferences).toInt() == mode) return;
    static const uint kPage[] = {0xFFFFFFu, 0x000000u, 0xCCEDC7u};
    static const uint kText[] = {0x000000u, 0xFFFFFFu, 0x000000u};
    settings->SetValue(QStringLiteral("ColorMode"), mode, kPreferences);
    for (const Frame& entry : m_frames)
        if (entry.frame->GetDocType() == kOfdKind) entry.frame->RefreshView();
    // Stored as 1 for mode 0 alone; the other two modes store 0.
    settings->SetValue(QStringLiteral("bUseAppColor"), mode == 0 ? 1 : 0, kPreferences);
    settings->SetValue(QStringLiteral("PageBgColor"), kPage[mode], kPreferences);
    settings->SetValue(QStringLiteral("TextColor"), kText[mode], kPreferences);
    settings->SetValue(QStringLiteral("bOnlyForWB"), 1, kPreferences);
    IQD_Base_Document* document = m_active ? m_active->GetDocument() : nullptr;
    if (document && document->GetDocType() == kOfdKind) document->UpdateView(true);
}

// ---- docks, full screen, overlay --------------------------------------------------------

void CQD_MainWindow::AddDockWidget(const QString& name, QDockWidget* dock) {
    if (!dock) return;
    const auto it = m_docks.find(name);
    // Another dock under the same name is taken out and hidden, not deleted. Adding the same dock
    // again just places and shows it.
    if (it != m_docks.end() && it->second && it->second != dock) {
        removeDockWidget(it->second);
        it->second->hide();
    }
    m_docks[name] = dock;
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->show();
}

void CQD_MainWindow::RemoveDockWidget(const QString& name) {
    const auto it = m_docks.find(name);
    // The entry stays in m_docks after removal, which is why ExitFullScreen checks a dock's area
    // before showing it.
    if (it == m_docks.end() || !it->second) return;
    // Hidden, never deleted: its owner keeps it.
    removeDockWidget(it->second);
    it->second->hide();
}

void CQD_MainWindow::EnterFullScreen() {
    // A second call would hide nothing new; the flag also lets ExitFullScreen ignore a call
    // without a matching entry.
    if (m_fullScreen) return;
    m_fullScreen = true;
    if (m_ribbon) m_ribbon->hide();
    for (auto& [name, dock] : m_docks)
        if (dock) dock->hide();
    if (CQD_StatusBar* bar = StatusBarOf(m_active)) bar->hide();
    if (m_active) m_active->EnterFullScreen(true);
    showFullScreen();
}

void CQD_MainWindow::ExitFullScreen() {
    if (!m_fullScreen) return;
    m_fullScreen = false;
    if (m_ribbon) m_ribbon->show();
    // A dock taken out by RemoveDockWidget has no area in the window and stays hidden.
    for (auto& [name, dock] : m_docks)
        if (dock && dockWidgetArea(dock) != Qt::NoDockWidgetArea) dock->show();
    if (CQD_StatusBar* bar = StatusBarOf(m_active)) bar->show();
    if (m_active) m_active->ExitFullScreen(true);
    showNormal();
}

void CQD_MainWindow::MinimizeRibbon() {
    if (CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->GetRibbonBar() : nullptr) bar->Minimize(true);
}

void CQD_MainWindow::SetOverlayWidget(QWidget* overlay) {
    m_overlay = overlay;
    FollowOverlay();
}

void CQD_MainWindow::FollowOverlay() {
    if (!m_overlay) return;
    // A top-level overlay needs screen coordinates, so it takes the window's geometry; a child is
    // placed relative to the window and takes rect(), which starts at 0,0.
    m_overlay->setGeometry(m_overlay->isWindow() ? geometry() : rect());
}

void CQD_MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FollowOverlay();
}

// Moving matters for a top-level overlay, which does not travel with this window as a child would.
void CQD_MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    FollowOverlay();
}

// ---- messages, print slots, keys ---------------------------------------------------------

void CQD_MainWindow::OnInstanceMessage(const QString& message) {
    // Any message other than this one is taken as the path of a file to open.
    if (message == QLatin1String("/ActiveMainWindow")) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
        return;
    }
    if (m_busy && m_busy()) {
        // Kept while the OFD provider is busy; OpenPendingDocuments opens the queue later, in
        // order of arrival.
        m_pending.append(message);
        return;
    }
    OpenDocument(message);
    raise();
    activateWindow();
}

void CQD_MainWindow::OpenPendingDocuments() {
    QStringList pending;
    // Swapped out first, so paths that arrive while these are being opened wait for the next call
    // and the loop does not run over a changing list.
    pending.swap(m_pending);
    for (const QString& path : pending) OpenDocument(path);
}

void CQD_MainWindow::on_actionPrintSetting() {
    if (IQD_PrintMgr* printMgr = m_app ? m_app->GetPrintMgr() : nullptr) printMgr->ShowPrintSettings();
}

// The print manager takes quiet before gray, the reverse of this slot. Both are bool, so the
// compiler would not notice them exchanged.
void CQD_MainWindow::on_actionPrintFile(QString title, bool gray, bool quiet) {
    if (IQD_PrintMgr* printMgr = m_app ? m_app->GetPrintMgr() : nullptr)
        printMgr->PrintCurrentDocumentWithOptions(true, title, quiet, gray);
}

void CQD_MainWindow::CheckNameSpace() {
    IQD_Base_Document* document = m_active ? m_active->GetDocument() : nullptr;
    auto* ofd = dynamic_cast<IQD_OFD_Document*>(document);
    if (!ofd) return;
    std::map<std::string, QString> faults;
    // The good news needs both a check that ran and an empty list; a check that failed goes on to
    // the runner below.
    if (ofd->CheckNamespaces(faults) && faults.empty()) {
        Message(tr("本文档不包含命名空间错误。"), kIconInformation);
        return;
    }
    QString savePath;
    // The runner gets the faults and fills in savePath; a missing runner, a refusal or an empty
    // path ends the repair.
    if (!m_namespaceRunner || !m_namespaceRunner(faults, savePath) || savePath.isEmpty()) return;
    // The open document's own file is not written under it.
    const QString source = document->GetSourceFileName();
    if (!source.isEmpty() &&
        QFileInfo(savePath).absoluteFilePath() == QFileInfo(source).absoluteFilePath()) {
        Message(tr("无法另存为此文档。它可能是只读的，或者正在被其他应用程序使用。请检查或者采用不同路径。"));
        return;
    }
    if (!ofd->RepairNamespacesInto(savePath)) Message(tr("命名空间修复失败"));
}

void CQD_MainWindow::on_actionSign() {
    if (m_app && m_app->GetActiveDocument()) DispatchUiTrigger(m_app, QStringLiteral("OFD_Seal"), 11071);
}

void CQD_MainWindow::OnTextEditingChanged(bool editing) {
    CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->GetRibbonBar() : nullptr;
    CQD_RibbonTab* format = bar ? bar->FindTab(QStringLiteral("Ribbon_Page_Format")) : nullptr;
    if (!format) return;
    // The Format tab is visible just while text is edited; leaving the edit goes back to the Home
    // tab, so the current tab is not a hidden one.
    format->GetWidget()->setVisible(editing);
    bar->SetCurrentTab(editing ? QStringLiteral("Ribbon_Page_Format") : QStringLiteral("Ribbon_Page_Home"));
}

// True means the key went to the text editor and is finished with. False, when no text is edited
// or a key is already being forwarded, lets keyPressEvent go on.
bool CQD_MainWindow::ForwardKeyToTextEditor(QKeyEvent* event) {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    QWidget* view = m_active && provider && provider->IsTextEditing() ? m_active->GetDisplayView() : nullptr;
    // If the view ignores Ctrl+F, Qt passes it up to this window, which gets here again with the
    // flag set; false then lets the shortcut below run.
    if (!view || m_forwardingKey) return false;
    // A key the view leaves comes back up to this window: it is not sent
    // again.
    m_forwardingKey = true;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QCoreApplication::sendEvent(view, &copy);
    m_forwardingKey = false;
    // Accepted whatever the view did with its copy, as the nested delivery has already offered the
    // key to this window.
    event->accept();
    return true;
}

void CQD_MainWindow::keyPressEvent(QKeyEvent* event) {
    // While text is edited in place, the keys belong to the editor in the
    // active document's view.
    if (ForwardKeyToTextEditor(event)) return;
    // Masks out the keypad and other modifiers, so only Ctrl, Shift and Alt count. Ctrl+Shift+F
    // differs from plain Ctrl and matches none of the shortcuts below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_K) {
        if (m_settingsRunner) m_settingsRunner(0);
        event->accept();
        return;
    }
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_F) {
        // Before the page with the find box is built there is nothing to focus, but the key is
        // still taken.
        if (QLineEdit* find = FindEdit()) {
            find->setFocus(Qt::ShortcutFocusReason);
            find->selectAll();
        }
        event->accept();
        return;
    }
    // Ctrl+D: the backstage on the document's properties.
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_D) {
        // GetRibbonBar builds the ribbon if this is the first use, so the shortcut does not depend
        // on it being there.
        if (CQD_RibbonBar* bar = m_uiMgr ? m_uiMgr->GetRibbonBar() : nullptr) bar->ShowBackstage(true);
        event->accept();
        return;
    }
    // The open command's key, unless an action of the ribbon took it.
    if (modifiers == Qt::ControlModifier && event->key() == Qt::Key_O) {
        OpenDocumentWithDialog();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
