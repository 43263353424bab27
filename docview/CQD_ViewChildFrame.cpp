#include "docview/CQD_ViewChildFrame.h"

#include <QCloseEvent>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "docview/CQD_DisplayViewBase.h"
#include "docview/CQD_RenderEngine.h"

namespace {

CQD_RenderEngine* EngineOf(CQD_DisplayViewBase* view) { return view ? view->GetEngine() : nullptr; }

IQD_PanelMgr* PanelMgrOf(IQD_App* app) {
    IQD_UIMgr* ui = app ? app->GetUIMgr() : nullptr;
    return ui ? ui->GetPanelMgr() : nullptr;
}

}  // namespace

bool CQD_ViewChildFrame::AddToMainWindow(IQD_App* app, CQD_ViewChildFrame* frame, const QString& title) {
    IQD_MainFrame* main = app ? app->GetMainFrame() : nullptr;
    frame->setWindowTitle(title);
    if (!main || !main->AddChildFrame(frame)) {
        frame->SetSaveReadingHistory(false);
        delete frame;
        return false;
    }
    frame->show();
    if (app->IsReadingMode()) frame->HideSidePanels();
    return true;
}

void CQD_ViewChildFrame::SaveReadingHistoryOnClose() {
    IQD_RegistryManager* settings = App() ? App()->GetRegistryManager() : nullptr;
    if (!m_saveHistory || !settings ||
        !settings->Value(QStringLiteral("RecordHistory"), false, QStringLiteral("prefersetting")).toBool()) {
        return;
    }
    if (CQD_DisplayViewBase* view = DisplayViewBase()) view->SaveReadingHistory();
}

QWidget* CQD_ViewChildFrame::GetDisplayView() { return DisplayViewBase(); }

void CQD_ViewChildFrame::UpdateStatusBar(bool withPageCount) {
    if (CQD_DisplayViewBase* view = DisplayViewBase()) view->UpdateStatusBar(withPageCount);
}

bool CQD_ViewChildFrame::GetCoverPageAlone() {
    CQD_RenderEngine* engine = EngineOf(DisplayViewBase());
    return engine && engine->GetCoverPageAlone() != 0;
}

void CQD_ViewChildFrame::SetCoverPageAlone(bool alone) {
    CQD_DisplayViewBase* view = DisplayViewBase();
    if (CQD_RenderEngine* engine = EngineOf(view)) {
        engine->SetCoverPageAlone(alone ? 1 : 0);
        view->UpdateScrollBars();
    }
}

int CQD_ViewChildFrame::GetLayoutMode() {
    CQD_RenderEngine* engine = EngineOf(DisplayViewBase());
    return engine ? engine->GetLayoutMode() : 0;
}

void CQD_ViewChildFrame::SetLayoutMode(int mode) {
    CQD_DisplayViewBase* view = DisplayViewBase();
    if (!view) return;
    view->SetLayoutMode(mode);
    view->update();
}

int CQD_ViewChildFrame::GetZoomMode() {
    CQD_RenderEngine* engine = EngineOf(DisplayViewBase());
    return engine ? engine->GetZoomMode() : 0;
}

float CQD_ViewChildFrame::GetZoom() {
    CQD_RenderEngine* engine = EngineOf(DisplayViewBase());
    return engine ? engine->GetZoom() : 0.0f;
}

void CQD_ViewChildFrame::SetZoom(int zoomMode, float factor) {
    CQD_DisplayViewBase* view = DisplayViewBase();
    CQD_RenderEngine* engine = EngineOf(view);
    if (!engine) return;
    engine->SetZoom(zoomMode, factor);
    view->UpdateScrollBars();
    view->UpdateStatusBar(false);
    OnZoomSet();
}

void CQD_ViewChildFrame::Rotate(bool clockwise) {
    if (CQD_DisplayViewBase* view = DisplayViewBase()) view->Rotate(clockwise);
}

void CQD_ViewChildFrame::ZoomStep(bool zoomIn) {
    if (CQD_DisplayViewBase* view = DisplayViewBase()) view->ZoomStep(zoomIn);
}

int CQD_ViewChildFrame::GetCurrentPageIndex() {
    CQD_DisplayViewBase* view = DisplayViewBase();
    return view && view->GetEngine() ? view->GetCurrentPage() : -1;
}

void CQD_ViewChildFrame::EnterFullScreen(bool enter) {
    if (IQD_PanelMgr* panels = PanelMgrOf(App())) panels->SetPanelVisible(this, false);
    CQD_DisplayViewBase* view = DisplayViewBase();
    if (enter && view) {
        view->setWindowFlags(Qt::Window);
        view->showFullScreen();
        view->SetFullScreenView(true);
        view->UpdateScrollBars();
    }
    CQD_Base_ChildFrame::EnterFullScreen(enter);
}

void CQD_ViewChildFrame::ExitFullScreen(bool flag) {
    if (IQD_PanelMgr* panels = PanelMgrOf(App())) panels->SetPanelVisible(this, true);
    if (CQD_DisplayViewBase* view = DisplayViewBase()) {
        view->setWindowFlags(Qt::SubWindow);
        view->showNormal();
        view->SetFullScreenView(false);
        view->UpdateScrollBars();
    }
    CQD_Base_ChildFrame::ExitFullScreen(flag);
}

bool CQD_ViewChildFrame::IsAtLastPage() {
    CQD_RenderEngine* engine = EngineOf(DisplayViewBase());
    return engine && engine->IsAtLastPage();
}

void CQD_ViewChildFrame::closeEvent(QCloseEvent* event) {
    if (IQD_MainFrame* main = App() ? App()->GetMainFrame() : nullptr) main->CloseChildFrame(this);
    CQD_Base_ChildFrame::closeEvent(event);
}
