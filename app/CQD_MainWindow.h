// The main window: the ribbon on top, the document area below (a tabbed
// QMdiArea whose sub-windows are maximised and whose tabs close), dock
// windows on the right, and no status bar of its own: each document
// window gets a CQD_StatusBar in AddChildFrame, and the active one is the
// status-bar manager's. At most kMaxDocuments windows are open at once.
//
// Opening goes through the application's file-type controllers and keeps
// the recent lists; closing a window whose document is modified asks
// whether to save first ("是" saves, a failed save keeps the window; "否"
// closes; "取消" keeps it); closing the main window asks so per modified
// document, in window order. Paths a second start sends wait while the
// OFD provider is busy and are opened by OpenPendingDocuments.
//
// Dialogs that later modules provide (the preferences, the namespace
// check) run through runners installed here; without one the command does
// nothing. Message boxes and the file dialogs go through seams so that
// tests can drive them; the defaults are Qt's own (non-native) widgets.
//
// GUI thread only. The window lives from InitMainFrame until the
// application ends; document windows own themselves and their documents.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "app/IQD_MainFrame.h"

class CQD_App;
class CQD_PanelMgr;
class CQD_RibbonBackstagePage;
class CQD_RibbonBar;
class CQD_StatusBar;
class CQD_StatusBarMgr;
class CQD_UIMgr;
class QComboBox;
class QLineEdit;
class IQD_FileTypeControl;
class QMdiArea;
class QMdiSubWindow;
class QTimer;

class CQD_MainWindow : public QMainWindow, public IQD_MainFrame {
    Q_OBJECT
public:
    static constexpr int kMaxDocuments = 25;

    // ShowMessageBox's form (AppDialogs.h): the value of the button pressed.
    using MessageBoxFn = std::function<int(QWidget* parent, const QString& text, int icon,
                                           const QStringList& buttons, const QList<int>& values)>;
    // (parent, start folder, filters) -> the chosen files, none when cancelled.
    using OpenFilesFn = std::function<QStringList(QWidget* parent, const QString& folder, const QStringList& filters)>;
    // (parent, title, proposed path, suffixes) -> the chosen path, empty when
    // cancelled.
    using SaveFileFn = std::function<QString(QWidget* parent, const QString& title, const QString& proposed,
                                             const QStringList& suffixes)>;
    // Runs the preferences dialog on a row of its page list (0: the first);
    // the default runs CSettingDlg modally.
    using SettingsRunner = std::function<void(int page)>;
    // Runs the namespace check dialog over the faults found (part name ->
    // text); true, with the path to save the repaired copy to, when the
    // repair was chosen.
    using NamespaceCheckRunner =
        std::function<bool(const std::map<std::string, QString>& faults, QString& savePath)>;
    // Whether the OFD provider is busy (paths from a second start wait).
    using BusyFn = std::function<bool()>;

    explicit CQD_MainWindow(CQD_App* app, QWidget* parent = nullptr);
    ~CQD_MainWindow() override;

    // Builds the window: minimum size 850 x 600, the ribbon's place, the
    // document area, the status-bar and panel managers handed to the
    // application, then the application's modules (LoadSubInstances).
    void InitMainFrame();

    // Seams (see above).
    void SetMessageBox(MessageBoxFn fn) { m_messageBox = std::move(fn); }
    void SetOpenFilesDialog(OpenFilesFn fn) { m_openFiles = std::move(fn); }
    void SetSaveFileDialog(SaveFileFn fn) { m_saveFile = std::move(fn); }
    void SetSettingsRunner(SettingsRunner runner) { m_settingsRunner = std::move(runner); }
    void SetBusyCheck(BusyFn fn) { m_busy = std::move(fn); }
    void SetNamespaceCheckRunner(NamespaceCheckRunner runner) { m_namespaceRunner = std::move(runner); }

    // The namespace check of the active OFD document: "none found", or the
    // check dialog and, when the repair is chosen, a repaired copy written
    // to the path it names (never the document's own file).
    void CheckNameSpace() override;
    // The widget in the ribbon's place (the ribbon bar once built).
    void SetRibbonWidget(QWidget* ribbon);
    QWidget* RibbonWidget() const { return m_ribbon; }

    // IQD_MainFrame
    int GetChildFrameCount() override;
    IQD_ChildFrame* GetChildFrame(int index) override;
    IQD_ChildFrame* GetActiveChildFrame() override { return m_active; }
    IQD_ChildFrame* FindChildFrameByDocument(IQD_Base_Document* document) override;
    bool AddChildFrame(IQD_ChildFrame* frame) override;
    void ActivateChildFrame(IQD_ChildFrame* frame) override;
    void CloseChildFrame(IQD_ChildFrame* frame) override;
    bool IsDocumentOpen(const QString& path) override;
    bool OpenDocument(const QString& path) override;
    bool OpenDocumentWithDialog() override { return OpenDocumentWithDialogIn(QString()); }
    bool SaveDocumentAs(const QString& startFolder) override;
    QString GetActiveDocumentPath() override;
    void AddDockWidget(const QString& name, QDockWidget* dock) override;
    void RemoveDockWidget(const QString& name) override;
    void EnterFullScreen() override;
    void ExitFullScreen() override;
    // Folds the ribbon to its tab row (the pages pop up on a tab click).
    void MinimizeRibbon() override;
    void SetOverlayWidget(QWidget* overlay) override;
    QWidget* GetOverlayWidget() const { return m_overlay; }
    void OpenPendingDocuments() override;
    // Events for an embedding host; the stand-alone window has none.
    void PostHostEvent(const QString& /*event*/, const QString& /*xml*/) {}

    bool OpenDocumentWithDialogIn(const QString& startFolder) override;
    // Saves the active document where it belongs (the save command).
    bool SaveActiveDocument();
    void ShowDocumentName(IQD_ChildFrame* frame) override;
    void UpdateRecentLists(const QString& path, bool remove) override;
    void StartAutoSaveTimer() override;
    // One auto-save round: every modified OFD document's bytes to the
    // data folder's "AutoSave" copy of its file name.
    void AutoSave();
    // The auto-save copy of a document's file.
    QString AutoSavePath(const QString& documentPath) const;
    QTimer* AutoSaveTimer() const { return m_autoSaveTimer; }

    void ApplyNavPanel(int value) override;
    void ApplyPageLayout(int value) override;
    void ApplyZoom(int value, float factor) override;
    void SetPageBackground(int commandId) override;
    // Through the settings runner (by default the preferences dialog).
    void ShowSettings(int row) override {
        if (m_settingsRunner) m_settingsRunner(row);
    }

    // Closes every document window without asking (the exit order); false
    // when one refused.
    bool CloseAllChildFrames();

    QMdiArea* DocumentArea() const { return m_area; }
    CQD_StatusBar* StatusBarOf(IQD_ChildFrame* frame) const;
    CQD_PanelMgr* PanelMgr() const { return m_panelMgr.get(); }
    CQD_StatusBarMgr* StatusBarMgr() const { return m_statusBarMgr.get(); }
    CQD_UIMgr* UIMgr() const { return m_uiMgr.get(); }
    // The ribbon's find box; null without it.
    QLineEdit* FindEdit() const;

    // While text is edited the format page is shown and current; after,
    // it is hidden and the home page current.
    void OnTextEditingChanged(bool editing) override;

signals:
    void OnPrintSetting();
    void OnPrintFile(QString title, bool gray, bool quiet);
    // Asks for the active document to be sealed.
    void OnSignSeal();

public slots:
    // A text from a second start: "/ActiveMainWindow" raises the window, a
    // path is opened (or waits while the provider is busy).
    void OnInstanceMessage(const QString& message);
    void on_actionPrintSetting();
    void on_actionPrintFile(QString title, bool gray, bool quiet);
    // Runs the seal module's sealing command (11071) on the active document.
    void on_actionSign();
    // The backstage shows: the document-properties page when asked for,
    // else the Open page; the recent lists reloaded, the active document
    // loaded into the properties page, whose edits are then written back
    // every second until hideBackstage.
    void showBackstage(bool docProperty);
    void hideBackstage();
    // The timer of that write-back while the backstage shows, null otherwise
    // (tests fire its ticks instead of waiting for them).
    QTimer* BackstageWriteBackTimer() const { return m_backstageTimer; }

protected:
    // Sends the key to the active display view while text is edited in
    // place; false when it is not.
    bool ForwardKeyToTextEditor(QKeyEvent* event);
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The Format page's font name and size boxes.
    std::vector<QComboBox*> FormatFontBoxes() const;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

public:
    // Builds the ribbon (if not yet built) before the window first shows.
    void setVisible(bool visible) override;

private:
    void OnRibbonBuilt(CQD_RibbonBar* bar);
    struct Frame {
        IQD_ChildFrame* frame = nullptr;
        QPointer<QMdiSubWindow> sub;
        QPointer<CQD_StatusBar> bar;
        bool closing = false;
    };

    Frame* Find(IQD_ChildFrame* frame);
    Frame* FindBySub(QMdiSubWindow* sub);
    IQD_ChildFrame* FindByPath(const QString& nativePath);
    void OnSubWindowActivated(QMdiSubWindow* sub);
    void SetActive(IQD_ChildFrame* frame);
    void Forget(IQD_ChildFrame* frame);
    void UpdateTitle();
    // The window's tab and title name the file its document now has.
    void ShowFrameName(IQD_ChildFrame* frame);
    // Asks whether to save a modified document; true when the window may close.
    bool ConfirmClose(IQD_ChildFrame* frame);
    void RemoveAutoSaveCopy(IQD_ChildFrame* frame);
    void FollowOverlay();
    // The backstage page of an item; null while the item has none.
    CQD_RibbonBackstagePage* BackstagePage(const QString& name) const;
    // Tells the properties page that the active document changed or was saved.
    void RefreshPropertiesPage();
    int Message(const QString& text, int icon = 1);

public:
    // The message that the update was installed.
    void ShowUpdateDone() { Message(tr("更新完成！")); }

    CQD_App* m_app;
    QWidget* m_ribbon = nullptr;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<CQD_StatusBarMgr> m_statusBarMgr;
    std::unique_ptr<CQD_PanelMgr> m_panelMgr;
    std::unique_ptr<CQD_UIMgr> m_uiMgr;
    std::vector<Frame> m_frames;  // in the order they were added
    IQD_ChildFrame* m_active = nullptr;
    std::map<QString, QPointer<QDockWidget>> m_docks;
    QStringList m_pending;
    QTimer* m_autoSaveTimer = nullptr;
    QTimer* m_backstageTimer = nullptr;  // the properties page's write-back while the backstage shows
    QPointer<QWidget> m_overlay;
    bool m_closingAll = false;
    bool m_forwardingKey = false;
    std::vector<QMetaObject::Connection> m_subConnections;
    bool m_fullScreen = false;
    bool m_modulesLoaded = false;

    MessageBoxFn m_messageBox;
    OpenFilesFn m_openFiles;
    SaveFileFn m_saveFile;
    SettingsRunner m_settingsRunner;
    NamespaceCheckRunner m_namespaceRunner;
    BusyFn m_busy;
};
