// The main window as the application object and the modules see it: the
// document windows of its document area, opening and saving, dock windows,
// and the window-wide modes the application forwards to it. The main
// window (CQD_MainWindow) implements it; every operation has a neutral
// default so that stand-ins override only what they need. GUI thread only.
#pragma once

#include <QString>

class IQD_Base_Document;
class IQD_ChildFrame;
class QColor;
class QDockWidget;
class QWidget;

class IQD_MainFrame {
public:
    virtual ~IQD_MainFrame() = default;
    virtual int GetChildFrameCount() { return 0; }
    virtual IQD_ChildFrame* GetChildFrame(int /*index*/) { return nullptr; }
    // The active document window; null when none is open.
    virtual IQD_ChildFrame* GetActiveChildFrame() { return nullptr; }
    virtual IQD_ChildFrame* FindChildFrameByDocument(IQD_Base_Document* /*document*/) { return nullptr; }
    // False, without adding it, when 25 windows are open already.
    virtual bool AddChildFrame(IQD_ChildFrame* /*frame*/) { return false; }
    virtual void ActivateChildFrame(IQD_ChildFrame* /*frame*/) {}
    virtual void CloseChildFrame(IQD_ChildFrame* /*frame*/) {}
    virtual bool IsDocumentOpen(const QString& /*path*/) { return false; }
    // True when the document is open afterwards; an open file's window is
    // brought to the front instead.
    virtual bool OpenDocument(const QString& /*path*/) { return false; }
    virtual bool OpenDocumentWithDialog() { return false; }
    virtual bool SaveDocumentAs(const QString& /*startFolder*/) { return false; }
    // The window's document was saved under a name it chose itself (a
    // document without a file): its tab, the title and the recent lists
    // follow the new name.
    virtual void ShowDocumentName(IQD_ChildFrame* /*frame*/) {}
    // The open dialog in startFolder (empty: the latest recent folder, else
    // the desktop); every file chosen is opened.
    virtual bool OpenDocumentWithDialogIn(const QString& /*startFolder*/) { return false; }
    // The file first in the recent files, its folder first in the recent
    // folders; remove: the file leaves the recent files.
    virtual void UpdateRecentLists(const QString& /*path*/, bool /*remove*/) {}
    // The preferences put into effect: the auto-save timer from the stored
    // settings; the side panel, page layout and zoom of every OFD and PDF
    // window from a "NavPanel", "PageLayout" and "ZoomMode" value.
    virtual void StartAutoSaveTimer() {}
    virtual void ApplyNavPanel(int /*value*/) {}
    virtual void ApplyPageLayout(int /*value*/) {}
    virtual void ApplyZoom(int /*value*/, float /*factor*/) {}
    // The page-background menu's command (10231 .. 10234).
    virtual void SetPageBackground(int /*commandId*/) {}
    // Runs the preferences dialog on a row of its page list (0 reading,
    // 1 colours).
    virtual void ShowSettings(int /*row*/) {}
    virtual QString GetActiveDocumentPath() { return QString(); }
    virtual void AddDockWidget(const QString& /*name*/, QDockWidget* /*dock*/) {}
    virtual void RemoveDockWidget(const QString& /*name*/) {}

    // What the application object forwards (IQD_App has the same names).
    virtual void EnterFullScreen() {}
    virtual void ExitFullScreen() {}
    virtual void MinimizeRibbon() {}
    virtual void CheckNameSpace() {}
    // Shows the colour on the ribbon's text-colour button without telling
    // the font-setting listeners.
    virtual void SetTextColor(const QColor& /*color*/) {}
    virtual void SetOverlayWidget(QWidget* /*overlay*/) {}
    virtual void OpenPendingDocuments() {}
    // The OFD provider's text-editing flag changed (an in-place text
    // editor opened or closed).
    virtual void OnTextEditingChanged(bool /*editing*/) {}
    // Hands an event record (its XML text) to the host the reader is
    // embedded in; the stand-alone window has none and ignores it.
    virtual void PostHostEvent(const QString& /*eventName*/, const QString& /*xml*/) {}
};
