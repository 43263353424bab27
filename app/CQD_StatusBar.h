// The status bar of one document window (the main window makes one for
// each and hands it over with SetStatusBarWidget): the pointer's page
// coordinates, a page of the window that could not be drawn whole, the
// page "i / n", the zoom text on a button whose menu
// offers "缩放至(&T)...", and the zoom slider 0 .. 200 (ZoomSlider.h).
// Moving the slider zooms the active window to the slider's percentage;
// what the views set is shown without zooming again.
//
// CQD_StatusBarMgr is the IQD_StatusBarMgr of the UI manager: it forwards
// to the active window's bar and does nothing without one. GUI thread only.
#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "app/IQD_StatusBarMgr.h"

class CQD_DialogZoomto;
class IQD_App;
class QAction;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;

class CQD_StatusBar : public QWidget, public IQD_StatusBarMgr {
public:
    // How the zoom-to dialog runs (exec by default; tests drive it).
    using DialogRunner = std::function<int(CQD_DialogZoomto& dialog)>;

    explicit CQD_StatusBar(IQD_App* app, QWidget* parent = nullptr);

    void SetStatusText(const QString& text) override;
    void SetPageCount(int count) override;
    int GetCurrentPageIndex() override { return m_pageIndex; }
    void SetCurrentPageIndex(int index) override;
    void SetZoomSliderValue(int value) override;
    void SetCoordinates(float x, float y) override;
    void SetPageProblem(const QString& text) override;

    // The zoom menu's entries; without an active window it does nothing.
    void OnZoomButtonMenuActionTriggered(QAction* action);
    void SetDialogRunner(DialogRunner runner) { m_runner = std::move(runner); }

    QSlider* Slider() const { return m_slider; }
    QToolButton* ZoomButton() const { return m_zoomButton; }
    QAction* ZoomToAction() const { return m_zoomTo; }
    QString PageText() const;
    QString CoordinatesText() const;

private:
    void OnSliderMoved(int value);
    void ShowPage();

    IQD_App* m_app;
    QLabel* m_coordinates = nullptr;
    QLabel* m_problem = nullptr;
    QLabel* m_page = nullptr;
    QToolButton* m_zoomButton = nullptr;
    QMenu* m_zoomMenu = nullptr;
    QAction* m_zoomTo = nullptr;
    QSlider* m_slider = nullptr;
    DialogRunner m_runner;
    int m_pageIndex = 0;
    int m_pageCount = 0;
};

class CQD_StatusBarMgr : public IQD_StatusBarMgr {
public:
    void SetActiveStatusBar(CQD_StatusBar* bar) { m_bar = bar; }
    CQD_StatusBar* GetActiveStatusBar() const { return m_bar.data(); }

    void SetStatusText(const QString& text) override;
    void SetPageCount(int count) override;
    int GetCurrentPageIndex() override;
    void SetCurrentPageIndex(int index) override;
    void SetZoomSliderValue(int value) override;
    void SetCoordinates(float x, float y) override;
    void SetPageProblem(const QString& text) override;

private:
    QPointer<CQD_StatusBar> m_bar;
};
