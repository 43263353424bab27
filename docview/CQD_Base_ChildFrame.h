// The common base of the document windows (OFD, PDF, OPG, multi-document).
// From top to bottom it lays out an optional tip bar (the document's
// namespace error, or the notice that an OFD/A document may not be
// edited), the view widget the derived window gives (beside the window's
// side-panel container in a splitter when the window has side panels) and
// the window's status bar. While the side panels are closed only their
// 36-pixel button bar stays beside the view; dragging the splitter past it
// opens the panel. The base also provides full screen (bars hidden, an
// exit button over the view) and hiding the side panels.
//
// A derived window calls SetupLayout once from its constructor and
// answers GetDocType (and whatever else it has). The window is made with
// delete-on-close; it does not own the application. The side-panel
// container is made by the application's panel manager and lives as the
// splitter's child; the window's pages get StopPanel when the window goes
// (DestroySidePanels, which a derived window that owns its document calls
// before it frees the document). GUI thread only.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include "app/IQD_PanelMgr.h"  // IQD_Panel, complete for the QPointer
#include "docview/IQD_ChildFrame.h"

class IQD_App;
class QPushButton;
class QSplitter;
class QToolButton;
class QVBoxLayout;

class CQD_Base_ChildFrame : public QWidget, public IQD_ChildFrame {
    Q_OBJECT
public:
    // The width of the side panels' button bar, which stays beside the view
    // while no page is open.
    static constexpr int kPanelBarWidth = 36;
    // The side panel's width (with its button bar) when it opens the first
    // time, or from a stored state that left it at the bar alone.
    static constexpr int kDefaultPanelWidth = 280;

    explicit CQD_Base_ChildFrame(IQD_App* app, QWidget* parent = nullptr);
    ~CQD_Base_ChildFrame() override;

    // IQD_ChildFrame
    QWidget* GetWidget() override { return this; }
    // Appends the bar to the bottom of the window's layout and keeps it.
    void SetStatusBarWidget(QWidget* statusBar) override;
    QWidget* GetStatusBarWidget() override { return m_statusBar.data(); }
    // With true: the tip bar and the status bar are hidden (whether they
    // showed is remembered) and the exit button shown. False does nothing.
    void EnterFullScreen(bool enter) override;
    // The bars that showed before come back; the exit button goes. The
    // flag is not used here.
    void ExitFullScreen(bool flag) override;
    bool IsFullScreen() override { return m_fullScreen != 0; }
    // The panel manager hides (shows) this window's panels; the tip bar
    // and the status bar are hidden (shown again when they showed).
    void HideSidePanels() override;
    void RestoreSidePanels() override;

    // Builds the layout (once, from the derived window's constructor):
    // the tip bar when ofdA is true (the OFD/A notice) or namespacesOk is
    // false (the namespace error), then the view, in a splitter after the
    // side-panel container when withPanels is true.
    void SetupLayout(QWidget* view, bool withPanels, bool namespacesOk, bool ofdA);
    // The exit button over the reference widget (the window for
    // multi-document windows, else the display view): made once, placed
    // at (left + 150, top + 75)-(left + 181, top + 106) of the reference
    // widget's geometry, or at (right - 200, top + 75)-(right - 169,
    // top + 106) for multi-document and OPG windows, raised and shown.
    void ShowExitFullScreenButton();
    void HideExitFullScreenButton();
    // The current page told to this window's thumbnail page, when it was
    // made: the page's proxy gets the window's document first, then the
    // page OnPageChanged (pageIndex, false). Nothing otherwise.
    void NotifyThumbnailPage(int pageIndex);

    // What an OFD window passes to SetupLayout: namespacesOk is the
    // document's namespace check while preference "bCheckNameSpace" is on
    // (true when it is off); ofdA is preference "bCheckOFDA" and the
    // document's type "OFD-A" in any letter case.
    static bool LayoutNamespacesOk(IQD_App* app, bool namespaceCheckPassed);
    static bool LayoutOfdANotice(IQD_App* app, const QString& docType);

    IQD_App* App() const { return m_app; }
    QWidget* ViewWidget() const { return m_view; }
    QSplitter* Splitter() const { return m_splitter; }
    IQD_Panel* PanelArea() const { return m_panelArea.data(); }
    QWidget* TipBar() const { return m_tipBar; }
    QPushButton* DetailButton() const { return m_detailButton; }
    QPushButton* TipButton() const { return m_tipButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    QToolButton* ExitFullScreenButton() const { return m_exitButton; }
    bool IsOfdANotice() const { return m_ofdA != 0; }

public slots:
    // The panel closed: the splitter's state is stored, then only the
    // button bar stays beside the view.
    void SaveUiState();
    // A panel opened: the stored state comes back; a panel left at its
    // button bar takes kDefaultPanelWidth (at most half the frame).
    void RestoreUiState();
    // Dragging the splitter past the button bar opens the panel.
    void OnSplitterMoved(int pos, int index);
    void OnDetailBtnClicked();
    // "不再提示" / "不再检测": the bar goes and the check is turned off.
    void OnTipBtnClicked();
    void OnCloseBtnClicked();
    void OnExitFullscreen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // StopPanel on every page of this window's side panels and the proxies
    // deleted (the panel manager's DestroyPanel); once. The container
    // itself goes with the window.
    void DestroySidePanels();

private:
    IQD_PanelMgr* PanelMgr() const;
    void BuildTipBar();
    void CollapsePanelSide();
    void HideBars();
    void ShowRememberedBars();

    IQD_App* m_app;
    QByteArray m_savedState;
    QPointer<IQD_Panel> m_panelArea;
    QWidget* m_view = nullptr;
    QSplitter* m_splitter = nullptr;
    QPointer<QWidget> m_statusBar;
    uint8_t m_fullScreen = 0;
    QToolButton* m_exitButton = nullptr;
    uint8_t m_tipBarWasVisible = 0;
    uint8_t m_statusBarWasVisible = 0;
    QWidget* m_tipBar = nullptr;
    QPushButton* m_detailButton = nullptr;
    QPushButton* m_tipButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    uint8_t m_ofdA = 0;
    QVBoxLayout* m_layout = nullptr;
    bool m_panelsDestroyed = false;
};
