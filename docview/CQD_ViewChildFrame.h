// The document windows over one display view (OFD and PDF): the window
// calls that go to the view and its render engine (zoom, layout, rotation,
// pages, the status bar, full screen) and closing through the main window.
// A derived window answers DisplayViewBase and the rest of its kind.
//
// GUI thread only.
#pragma once

#include "docview/CQD_Base_ChildFrame.h"

class CQD_DisplayViewBase;

class CQD_ViewChildFrame : public CQD_Base_ChildFrame {
    Q_OBJECT
public:
    using CQD_Base_ChildFrame::CQD_Base_ChildFrame;

    // The window's display view; null once the view area is gone.
    virtual CQD_DisplayViewBase* DisplayViewBase() const = 0;

    // Titles the window, hands it to the main window's document area and
    // shows it (its side panels hidden in reading mode). When the main
    // window refuses it (the document area is full) the window is deleted
    // with nothing of it remembered, and the answer is false.
    static bool AddToMainWindow(IQD_App* app, CQD_ViewChildFrame* frame, const QString& title);
    // Cleared when the main window refuses the window.
    void SetSaveReadingHistory(bool save) { m_saveHistory = save; }

    QWidget* GetDisplayView() override;
    void UpdateStatusBar(bool withPageCount) override;
    bool GetCoverPageAlone() override;
    void SetCoverPageAlone(bool alone) override;
    int GetLayoutMode() override;
    // The view's layout change, then a repaint.
    void SetLayoutMode(int mode) override;
    int GetZoomMode() override;
    float GetZoom() override;
    // The engine's zoom, the scroll bars and the status bar, then OnZoomSet.
    void SetZoom(int zoomMode, float factor) override;
    void Rotate(bool clockwise) override;
    void ZoomStep(bool zoomIn) override;
    // -1 without an engine.
    int GetCurrentPageIndex() override;
    // The side panel hidden; with enter, the display view shown full
    // screen as a window of its own.
    void EnterFullScreen(bool enter) override;
    // The side panel shown again and the display view back in the window.
    void ExitFullScreen(bool flag) override;
    bool IsAtLastPage() override;

protected:
    virtual void OnZoomSet() {}
    // With "RecordHistory" on, the view saves the reading position, unless
    // the window was refused; from the derived destructor, while the view
    // exists.
    void SaveReadingHistoryOnClose();
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_saveHistory = true;
};
