/*
 * Builds a document window's frame and keeps its side panel, bars and exit button in step with the
 * window's state. SetupLayout creates the widgets once and connects the panel container's open and
 * close signals to the splitter: closing saves the sizes and collapses the panel, opening restores
 * them. Full screen and hiding the side panels use the same pair of helpers, which remember which
 * bars showed and bring back just those. Most widgets are optional, so the methods test their
 * pointers before use.
 */
#include "docview/CQD_Base_ChildFrame.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/IQD_App.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_PanelProxy.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "app/PreferenceKeys.h"
#include "app/WidgetStyles.h"

namespace {

// Window kinds whose exit button sits at the right (GetDocType).
constexpr int kMultiDocumentWindow = 4;
constexpr int kOpgWindow = 5;

}  // namespace

CQD_Base_ChildFrame::CQD_Base_ChildFrame(IQD_App* app, QWidget* parent) : QWidget(parent), m_app(app) {
    setAttribute(Qt::WA_DeleteOnClose);
}

CQD_Base_ChildFrame::~CQD_Base_ChildFrame() {
    // The slots work on the splitter and the saved state, so they are cut off before the teardown
    // below, during which the panel container might still signal a close.
    if (m_panelArea) {
        disconnect(m_panelArea.data(), &IQD_Panel::OnPanelOpen, this, &CQD_Base_ChildFrame::RestoreUiState);
        disconnect(m_panelArea.data(), &IQD_Panel::OnPanelClose, this, &CQD_Base_ChildFrame::SaveUiState);
    }
    DestroySidePanels();
    m_savedState.clear();
}

// Null when there is no application, no UI manager or no panel manager; callers have to test the
// result.
IQD_PanelMgr* CQD_Base_ChildFrame::PanelMgr() const {
    IQD_UIMgr* ui = m_app ? m_app->GetUIMgr() : nullptr;
    return ui ? ui->GetPanelMgr() : nullptr;
}

void CQD_Base_ChildFrame::DestroySidePanels() {
    if (m_panelsDestroyed || !m_panelArea) return;
    // Set before the call, so that neither a nested call nor the base destructor, after a derived
    // window has already called this, destroys the panels twice.
    m_panelsDestroyed = true;
    if (IQD_PanelMgr* manager = PanelMgr()) manager->DestroyPanel(this);
}

void CQD_Base_ChildFrame::SetupLayout(QWidget* view, bool withPanels, bool namespacesOk, bool ofdA) {
    if (m_layout) return;  // built once
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_view = view;

    if (ofdA) {
        // Has to be set before BuildTipBar, which chooses its text and buttons by it. When both
        // conditions hold, the OFD/A notice wins and the namespace error is not shown.
        m_ofdA = 1;
        BuildTipBar();
    } else if (!namespacesOk) {
        BuildTipBar();
    }

    if (withPanels) {
        m_splitter = new QSplitter(Qt::Horizontal, this);
        m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle{background-color:rgb(214,218,224)}"));
        m_splitter->setHandleWidth(1);
        m_splitter->setMinimumWidth(kPanelBarWidth);
        // The children are resized when the handle is released instead of at every mouse move,
        // which spares the view repeated layouts during a drag.
        m_splitter->setOpaqueResize(false);
        connect(m_splitter, &QSplitter::splitterMoved, this, &CQD_Base_ChildFrame::OnSplitterMoved);
        IQD_PanelMgr* manager = PanelMgr();
        m_panelArea = manager ? manager->CreatePanel(this) : nullptr;
        if (m_panelArea) {
            // The container goes in first: index 0 is the panel and index 1 the view, the order on
            // which the size lists in CollapsePanelSide and RestoreUiState rely.
            m_splitter->addWidget(m_panelArea.data());
            connect(m_panelArea.data(), &IQD_Panel::OnPanelOpen, this, &CQD_Base_ChildFrame::RestoreUiState);
            connect(m_panelArea.data(), &IQD_Panel::OnPanelClose, this, &CQD_Base_ChildFrame::SaveUiState);
        }
        if (view) m_splitter->addWidget(view);
        m_layout->addWidget(m_splitter, 1);
    } else if (view) {
        m_layout->addWidget(view, 1);
    }
}

void CQD_Base_ChildFrame::BuildTipBar() {
    m_tipBar = new QWidget(this);
    m_tipBar->setObjectName(QStringLiteral("TipBar"));
    m_tipBar->setFixedHeight(35);
    m_tipBar->setStyleSheet(
        QStringLiteral("QWidget{background-color:rgb(255,255,225);border: 1px solid #C4C4C3;}"));
    auto* row = new QHBoxLayout(m_tipBar);
    row->setContentsMargins(10, 5, 10, 5);

    auto* icon = new QLabel(m_tipBar);
    icon->setFixedSize(24, 24);
    icon->setPixmap(QPixmap(QStringLiteral(":/res/warn_24.png")));
    // The bar's own "QWidget" style rule reaches its children as well, so the icon and the text
    // each have to switch the border off again.
    icon->setStyleSheet(QStringLiteral("QLabel{border:none;background:transparent}"));
    row->addWidget(icon);

    auto* text = new QLabel(m_tipBar);
    text->setObjectName(QStringLiteral("TipText"));
    QFont font = text->font();
    font.setPointSize(9);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("QLabel{border:none}"));
    text->setText(m_ofdA ? tr("该文档是OFD/A文档,不允许编辑！") : tr("文档命名空间错误！"));
    row->addWidget(text);
    // The expanding spacer takes the free width and pushes the buttons to the right edge.
    row->addSpacerItem(new QSpacerItem(20, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));

    const QSize buttonSize = IsHighDpi() ? QSize(75, 25) : QSize(60, 25);
    // Only the namespace error has details to show; for the OFD/A notice m_detailButton stays
    // null, and so does what DetailButton returns.
    if (!m_ofdA) {
        m_detailButton = new QPushButton(tr("查看详情"), m_tipBar);
        m_detailButton->setFixedSize(buttonSize);
        connect(m_detailButton, &QPushButton::clicked, this, &CQD_Base_ChildFrame::OnDetailBtnClicked);
        row->addWidget(m_detailButton);
    }
    m_tipButton = new QPushButton(m_ofdA ? tr("不再提示") : tr("不再检测"), m_tipBar);
    m_tipButton->setFixedSize(buttonSize);
    connect(m_tipButton, &QPushButton::clicked, this, &CQD_Base_ChildFrame::OnTipBtnClicked);
    row->addWidget(m_tipButton);

    m_closeButton = new QPushButton(m_tipBar);
    m_closeButton->setFixedSize(16, 16);
    m_closeButton->setIcon(QIcon(QStringLiteral(":/res/close.png")));
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton{border:none}                             "
                       "QPushButton:hover{border:1px solid #C4C4C3;}"));
    connect(m_closeButton, &QPushButton::clicked, this, &CQD_Base_ChildFrame::OnCloseBtnClicked);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);

    m_layout->addWidget(m_tipBar);
}

void CQD_Base_ChildFrame::SetStatusBarWidget(QWidget* statusBar) {
    m_statusBar = statusBar;
    // Call this after SetupLayout: the bar lands at the bottom because it is appended last, and
    // without a layout it is merely remembered, not placed.
    if (statusBar && m_layout) m_layout->addWidget(statusBar);
}

void CQD_Base_ChildFrame::OnTipBtnClicked() {
    if (m_tipBar) m_tipBar->hide();
    // The key switched off is the one LayoutOfdANotice or LayoutNamespacesOk reads, so windows
    // laid out later get no such bar. In this window the bar is just hidden.
    if (IQD_RegistryManager* settings = m_app ? m_app->GetRegistryManager() : nullptr)
        settings->SetValue(m_ofdA ? QStringLiteral("bCheckOFDA") : QStringLiteral("bCheckNameSpace"), false,
                           kGroupPreferences);
}

void CQD_Base_ChildFrame::OnCloseBtnClicked() {
    if (m_tipBar) m_tipBar->hide();
}

void CQD_Base_ChildFrame::OnDetailBtnClicked() {
    if (m_app) m_app->CheckNameSpace();
}

namespace {

// Without an application or a settings store the key's default decides.
bool Preference(IQD_App* app, const QString& key) {
    IQD_RegistryManager* settings = app ? app->GetRegistryManager() : nullptr;
    const QVariant fallback = PreferenceDefault(key);
    return settings ? settings->Value(key, fallback, kGroupPreferences).toBool() : fallback.toBool();
}

}  // namespace

bool CQD_Base_ChildFrame::LayoutNamespacesOk(IQD_App* app, bool namespaceCheckPassed) {
    return !Preference(app, QStringLiteral("bCheckNameSpace")) || namespaceCheckPassed;
}

bool CQD_Base_ChildFrame::LayoutOfdANotice(IQD_App* app, const QString& docType) {
    return Preference(app, QStringLiteral("bCheckOFDA")) && docType.toUpper() == QLatin1String("OFD-A");
}

void CQD_Base_ChildFrame::NotifyThumbnailPage(int pageIndex) {
    if (!m_panelArea) return;
    IQD_PanelWidget* page = m_panelArea->FindPageWidget(tr("ThumbnailPanel"));
    if (!page) return;
    if (IQD_PanelProxy* proxy = page->GetProxy()) proxy->SetDocument(GetDocument());
    page->OnPageChanged(pageIndex, false);
}

// ---- splitter ----------------------------------------------------------------

void CQD_Base_ChildFrame::CollapsePanelSide() {
    if (!m_splitter) return;
    const int width = m_splitter->width();
    // A splitter 1000 pixels wide gets 36 and 964; one narrower than the button bar gets 0 for the
    // view instead of a negative size.
    m_splitter->setSizes({kPanelBarWidth, std::max(0, width - kPanelBarWidth)});
}

void CQD_Base_ChildFrame::SaveUiState() {
    if (!m_splitter) return;
    // Saved before the collapse; the other way round the state would hold the collapsed sizes and
    // reopening would not bring back the user's width.
    m_savedState = m_splitter->saveState();
    CollapsePanelSide();
}

void CQD_Base_ChildFrame::RestoreUiState() {
    if (!m_splitter) return;
    if (!m_savedState.isEmpty()) m_splitter->restoreState(m_savedState);
    // Opened for the first time the page would get only its minimum width,
    // which cuts its titles.
    const QList<int> sizes = m_splitter->sizes();
    // Fewer than two sizes means that the container or the view is absent. A panel wider than 37
    // pixels already has a usable width and is left alone; the extra pixel is tolerance around the
    // 36 of the bar.
    if (sizes.size() < 2 || sizes[0] > kPanelBarWidth + 1) return;
    const int width = m_splitter->width();
    // With a width of 1000 the panel gets 280 and the view 720; with 400 both get 200. At 60 the
    // half, 30, is less than the bar's 36, so the sizes stay as they are.
    const int panel = std::min(kDefaultPanelWidth, width / 2);
    if (panel > sizes[0]) m_splitter->setSizes({panel, width - panel});
}

// A splitter shares a new width among its children, which would widen a closed panel beyond its
// button bar, so the collapsed sizes are set again on each resize.
void CQD_Base_ChildFrame::resizeEvent(QResizeEvent* event) {
    // The layout has already given the splitter its new width.
    if (m_panelArea && !m_panelArea->IsExpanded()) CollapsePanelSide();
    QWidget::resizeEvent(event);
}

void CQD_Base_ChildFrame::OnSplitterMoved(int pos, int /*index*/) {
    // Reacts from 37 pixels on, and just while the panel is closed, so that further moves of an
    // open panel do not ask for a page again.
    if (pos >= kPanelBarWidth + 1 && m_panelArea && !m_panelArea->IsExpanded()) m_panelArea->ShowPage(QString());
}

// ---- full screen and side panels ---------------------------------------------

void CQD_Base_ChildFrame::HideBars() {
    // Hidden by hand, not merely off screen: a window not yet shown still
    // counts its bars as showing.
    m_tipBarWasVisible = m_tipBar && !m_tipBar->isHidden();
    // Both states are read before either bar is hidden; afterwards isHidden would be true for both
    // and nothing would come back.
    m_statusBarWasVisible = m_statusBar && !m_statusBar->isHidden();
    if (m_tipBar) m_tipBar->hide();
    if (m_statusBar) m_statusBar->hide();
}

void CQD_Base_ChildFrame::ShowRememberedBars() {
    if (m_tipBar && m_tipBarWasVisible) m_tipBar->show();
    if (m_statusBar && m_statusBarWasVisible) m_statusBar->show();
}

void CQD_Base_ChildFrame::EnterFullScreen(bool enter) {
    if (!enter) return;
    HideBars();
    ShowExitFullScreenButton();
}

void CQD_Base_ChildFrame::ExitFullScreen(bool /*flag*/) {
    ShowRememberedBars();
    HideExitFullScreenButton();
}

void CQD_Base_ChildFrame::ShowExitFullScreenButton() {
    m_fullScreen = 1;
    const int kind = GetDocType();
    QWidget* reference = kind == kMultiDocumentWindow ? this : GetDisplayView();
    if (!reference) reference = this;
    // Made on first use and kept: HideExitFullScreenButton just hides it, so its click is
    // connected once, while the position is worked out anew at each call.
    if (!m_exitButton) {
        m_exitButton = new QToolButton(reference);
        m_exitButton->setObjectName(QStringLiteral("ExitFullScreenButton"));
        m_exitButton->setIcon(QIcon(QStringLiteral(":/res/view/ExitFullScreen_24.png")));
        m_exitButton->setToolTip(tr("退出全屏模式"));
        m_exitButton->setCheckable(false);
        m_exitButton->setCursor(Qt::ArrowCursor);
        m_exitButton->setIconSize(QSize(32, 32));
        connect(m_exitButton, &QToolButton::clicked, this, &CQD_Base_ChildFrame::OnExitFullscreen);
    }
    // A QRect made from two corner points includes both, so 150 .. 181 is 32 pixels wide and 75 ..
    // 106 is 32 high, the size of the icon. The right-hand variant, -200 .. -169, gives the same
    // 32.
    const QRect area = reference->geometry();
    if (kind == kMultiDocumentWindow || kind == kOpgWindow)
        m_exitButton->setGeometry(
            QRect(QPoint(area.right() - 200, area.top() + 75), QPoint(area.right() - 169, area.top() + 106)));
    else
        m_exitButton->setGeometry(
            QRect(QPoint(area.left() + 150, area.top() + 75), QPoint(area.left() + 181, area.top() + 106)));
    // Raised above its sibling widgets, and shown explicitly because a child added to a visible
    // parent stays hidden until then.
    m_exitButton->raise();
    m_exitButton->show();
}

void CQD_Base_ChildFrame::HideExitFullScreenButton() {
    m_fullScreen = 0;
    if (m_exitButton) m_exitButton->hide();
}

// Leaving full screen is the application's decision; this slot changes neither the bars nor
// m_fullScreen itself.
void CQD_Base_ChildFrame::OnExitFullscreen() {
    if (m_app) m_app->ExitFullScreen();
}

void CQD_Base_ChildFrame::HideSidePanels() {
    if (IQD_PanelMgr* manager = PanelMgr()) manager->SetPanelVisible(this, false);
    HideBars();
}

// Counterpart of HideSidePanels: the bars depend on what HideBars recorded there, so a bar the
// user had closed before stays closed.
void CQD_Base_ChildFrame::RestoreSidePanels() {
    if (IQD_PanelMgr* manager = PanelMgr()) manager->SetPanelVisible(this, true);
    ShowRememberedBars();
}
