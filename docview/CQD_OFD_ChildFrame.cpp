/*
 * Ties one open OFD document to its view area and passes window calls on to the object that
 * answers them. Calls about pages, drawing and render flags go through GetOFDDisplayView() to the
 * display view and its render proxy; calls about tools, actions and document events go through
 * Provider() to the OFD provider. Both are looked up anew for a call and may be null, and then the
 * call does nothing or answers 0, false or an empty string. The document is held from the
 * constructor to the destructor, whose steps must keep their order: handlers, view area, undo
 * steps, document.
 */
#include "docview/CQD_OFD_ChildFrame.h"

#include <QCloseEvent>

#include "app/IQD_App.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_PanelMgr.h"
#include "app/IQD_ProviderMgr.h"
#include "app/IQD_RegistryManager.h"
#include "app/IQD_UIMgr.h"
#include "app/IUndoMgr.h"
#include "docview/CQD_OFD_DisplayView.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_OFD_RenderProxy.h"
#include "docview/CQD_OFD_ViewArea.h"
#include "docview/CQD_PageView.h"
#include "docview/CQD_RenderEngine.h"
#include "docview/IQD_OFD_ActionMgr.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"

CQD_OFD_ChildFrame::CQD_OFD_ChildFrame(IQD_App* app, CQD_OFD_Document* document, QWidget* parent)
    : CQD_ViewChildFrame(app, parent), m_app(app), m_document(document) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_area = new CQD_OFD_ViewArea(app, this);
    m_area->SetUp(this, document);
    // A null document counts as one whose namespaces are fine, and the OFD-A notice gets an empty
    // string unless the document reports itself as OFD-A.
    const bool namespacesOk = LayoutNamespacesOk(app, !document || document->GetNamespacesOk());
    const bool ofdA = LayoutOfdANotice(app, document && document->IsOfdA() ? QStringLiteral("OFD-A") : QString());
    SetupLayout(m_area, true, namespacesOk, ofdA);
}

CQD_OFD_ChildFrame::~CQD_OFD_ChildFrame() {
    // Done first, while m_area and m_document still exist and virtual calls still reach this
    // class; from the base class destructor, overrides such as DisplayViewBase() could no longer
    // be reached.
    SaveReadingHistoryOnClose();
    // Handlers that keep state per document drop it on Closing; Closed
    // still finds the window's source path.
    if (IQD_OFD_Provider* provider = Provider()) {
        provider->BroadcastDocumentClosing(m_document);
        provider->BroadcastDocumentClosed(m_document);
    }
    DestroySidePanels();
    if (m_document) m_document->SetFilePath(QString());
    // Deleted by hand because Qt would delete this child only after the body of this destructor,
    // when the document is gone, and the display view's destructor still passes the document to
    // the tool.
    delete m_area;  // the display view goes with it; its tool forgets the document
    m_area = nullptr;
    // The document's undo steps hold pointers into it; they go before it
    // does (after the handlers and the tool, which may still record a
    // last step as the window closes).
    if (IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr) undo->ForgetDocument(m_document);
    delete m_document;  // stops the scan, releases the parser, then the seal proxy
    m_document = nullptr;
}

IQD_OFD_Provider* CQD_OFD_ChildFrame::Provider() {
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

CQD_OFD_DisplayView* CQD_OFD_ChildFrame::GetOFDDisplayView() const {
    return m_area ? m_area->GetDisplayView() : nullptr;
}

CQD_DisplayViewBase* CQD_OFD_ChildFrame::DisplayViewBase() const { return GetOFDDisplayView(); }

void CQD_OFD_ChildFrame::Activate() {
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastDocumentActivated(m_document);
}

void CQD_OFD_ChildFrame::Deactivate() {
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastDocumentDeactivated(m_document);
}

void CQD_OFD_ChildFrame::RefreshView() {
    if (CQD_OFD_DisplayView* view = GetOFDDisplayView()) view->UpdateView(true);
}

IQD_Base_Document* CQD_OFD_ChildFrame::GetDocument() { return m_document; }

bool CQD_OFD_ChildFrame::IsDocumentModified() { return m_document && m_document->IsModified(); }

QString CQD_OFD_ChildFrame::GetSourceFileName() { return m_document ? m_document->GetSourceFileName() : QString(); }

QString CQD_OFD_ChildFrame::GetCurrentToolName() {
    IQD_OFD_Provider* provider = Provider();
    return provider ? provider->GetCurrentToolName() : QString();
}

void CQD_OFD_ChildFrame::SetCurrentTool(const QString& name) {
    if (IQD_OFD_Provider* provider = Provider()) provider->SetCurrentTool(name);
}

void CQD_OFD_ChildFrame::OnZoomSet() {
    if (IQD_OFD_Provider* provider = Provider()) provider->BroadcastZoomChanged(m_document);
}

int CQD_OFD_ChildFrame::GetPageCount() { return m_document ? m_document->GetPageCount() : 0; }

void CQD_OFD_ChildFrame::GoToDestination(int pageIndex) {
    CQD_OFD_DisplayView* view = GetOFDDisplayView();
    if (!view) return;
    // A polygon, polyline or cloud being drawn is finished first, as a
    // double click would (its tools ignore the point).
    IQD_OFD_Provider* provider = Provider();
    // Only a tool that is in the middle of a drawing and has one of the three names gets the
    // double click; other tools keep their capture across the jump.
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    const QString name = tool ? tool->GetName() : QString();
    if (tool && tool->HasCapture() &&
        (name == QLatin1String("Polygon") || name == QLatin1String("PolyLine") || name == QLatin1String("Cloudy"))) {
        // Must come before GoToPageTop(), after which the current page view may be that of the
        // destination.
        tool->OnLButtonDblClk(view->GetCurrentPageView(), QPoint(0, 0));
    }
    view->GoToPageTop(pageIndex);
}

int CQD_OFD_ChildFrame::GetRenderProxyValue(int pageIndex) {
    CQD_OFD_DisplayView* view = GetOFDDisplayView();
    CQD_OFD_RenderProxy* proxy = view ? view->GetRenderProxy() : nullptr;
    return proxy ? proxy->GetMappedValue(pageIndex) : 0;
}

void CQD_OFD_ChildFrame::SetRenderProxyValue(int pageIndex, int flags) {
    CQD_OFD_DisplayView* view = GetOFDDisplayView();
    if (CQD_OFD_RenderProxy* proxy = view ? view->GetRenderProxy() : nullptr) proxy->SetMappedValue(pageIndex, flags);
}

// Answers a single flag, whether annotations are shown; without a view or a proxy the answer is
// false as well.
bool CQD_OFD_ChildFrame::GetRenderProxyFlags() {
    CQD_OFD_DisplayView* view = GetOFDDisplayView();
    CQD_OFD_RenderProxy* proxy = view ? view->GetRenderProxy() : nullptr;
    return proxy && proxy->ShowAnnotations();
}

// Asks the view for a refresh right after the change, a call SetRenderProxyValue() does not make.
void CQD_OFD_ChildFrame::SetRenderProxyFlags(bool showAnnotations) {
    CQD_OFD_DisplayView* view = GetOFDDisplayView();
    CQD_OFD_RenderProxy* proxy = view ? view->GetRenderProxy() : nullptr;
    if (!proxy) return;
    proxy->SetShowAnnotations(showAnnotations);
    view->UpdateView(true);
}

// The result of DoAction() is dropped, so the caller does not learn whether the action was
// performed.
void CQD_OFD_ChildFrame::GoToAction(XK::CAction* action) {
    IQD_OFD_Provider* provider = Provider();
    if (IQD_OFD_ActionMgr* actions = provider ? provider->GetActionMgr() : nullptr) actions->DoAction(this, action);
}
