// A document window in the main window's document area: the OFD, PDF, OPG
// and multi-document windows implement it. The application, the modules
// and the main window talk to any document window through it. Every
// operation but GetWidget and GetDocType has a default body that does
// nothing or answers the neutral value, so a window overrides only what it
// has.
//
// GUI thread only. A window deletes itself when closed and owns its views
// and its document.
#pragma once

#include <QString>

class IQD_Base_Document;
class QWidget;

namespace XK {
class CAction;
}

class IQD_ChildFrame {
public:
    virtual ~IQD_ChildFrame() = default;
    virtual QWidget* GetWidget() = 0;
    // The kind of the window's document (see IQD_Base_Document.h).
    virtual int GetDocType() = 0;
    virtual QWidget* GetDisplayView() { return nullptr; }
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void EnableViewUpdates() {}
    virtual void DisableViewUpdates() {}
    virtual bool HasSidePanels() { return true; }
    // The window's own status bar, laid out at its bottom.
    virtual void SetStatusBarWidget(QWidget* /*statusBar*/) {}
    virtual QWidget* GetStatusBarWidget() { return nullptr; }
    virtual void UpdateStatusBar(bool /*withPageCount*/) {}
    virtual void RefreshView() {}
    virtual IQD_Base_Document* GetDocument() { return nullptr; }
    virtual bool IsDocumentModified() { return false; }
    virtual QString GetSourceFileName() { return QString(); }
    virtual QString GetCurrentToolName() { return QString(); }
    virtual void SetCurrentTool(const QString& /*name*/) {}
    virtual bool GetCoverPageAlone() { return false; }
    virtual void SetCoverPageAlone(bool /*alone*/) {}
    virtual int GetLayoutMode() { return 0; }
    virtual void SetLayoutMode(int /*mode*/) {}
    virtual int GetZoomMode() { return 0; }
    virtual float GetZoom() { return 0.0f; }
    virtual void SetZoom(int /*zoomMode*/, float /*factor*/) {}
    virtual void Rotate(bool /*clockwise*/) {}
    virtual void ZoomStep(bool /*zoomIn*/) {}
    virtual int GetCurrentPageIndex() { return 0; }
    virtual int GetPageCount() { return 0; }
    virtual void GoToDestination(int /*pageIndex*/) {}
    virtual void EnterFullScreen(bool /*enter*/) {}
    virtual void ExitFullScreen(bool /*flag*/) {}
    virtual bool IsFullScreen() { return false; }
    virtual void HideSidePanels() {}
    virtual void RestoreSidePanels() {}
    // The page render flags the window's render proxy keeps for a page, and
    // its show-annotations byte.
    virtual int GetRenderProxyValue(int /*pageIndex*/) { return 0; }
    virtual void SetRenderProxyValue(int /*pageIndex*/, int /*flags*/) {}
    virtual bool GetRenderProxyFlags() { return false; }
    virtual void SetRenderProxyFlags(bool /*showAnnotations*/) {}
    virtual void GoToAction(XK::CAction* /*action*/) {}
    virtual bool IsAtLastPage() { return false; }
    virtual bool SupportsViewCommands() { return true; }
};
