/*
 * Runs the part of a drawing annotation's life that does not depend on its shape: it creates the
 * model annotation, wraps it through the subclass's MakeObject, and turns a finished drag into a
 * page translation. A gesture counts as under way while m_view is set; OnMoveEnd does nothing
 * without it, and both EndGesture and OnLButtonUp clear it.
 */
#include "annot/graphic/CQD_GraphicAnnotHandlerBase.h"

#include "annot/graphic/CQD_Graphic_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_ToolHandler.h"

CQD_GraphicAnnotHandlerBase::CQD_GraphicAnnotHandlerBase(IQD_App* app, QString subtype, QString handlerName)
    : m_app(app), m_subtype(std::move(subtype)), m_handlerName(std::move(handlerName)) {}

IQD_Annot* CQD_GraphicAnnotHandlerBase::WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) {
    return annot ? MakeObject(annot, view) : nullptr;
}

// The wrapper comes from the virtual WrapAnnot, so the subclass decides its class; null comes back
// when no model annotation could be made.
IQD_Annot* CQD_GraphicAnnotHandlerBase::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    XK::CAnnot* annot = CreatePathAnnot(m_app, view, subtype);
    return annot ? WrapAnnot(annot, view) : nullptr;
}

void CQD_GraphicAnnotHandlerBase::ReleaseAnnot(IQD_Annot* annot) { delete annot; }

void CQD_GraphicAnnotHandlerBase::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    AppearanceDeviceRect(out, view, annot);
}

// Kinds 1 and 2 pass whatever tool is current. Kind 0 depends on the current tool's name and is
// refused when the application, provider or tool is absent. Other kinds are refused.
bool CQD_GraphicAnnotHandlerBase::IsEnabled(int kind) {
    if (kind == 1 || kind == 2) return true;
    if (kind != 0) return false;
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (!tool) return false;
    const QString name = tool->GetName();
    return name == m_subtype || name == QLatin1String("Hand");
}

CQD_Graphic_BaseAnnot* CQD_GraphicAnnotHandlerBase::Graphic(IQD_Annot* annot) {
    return dynamic_cast<CQD_Graphic_BaseAnnot*>(annot);
}

bool CQD_GraphicAnnotHandlerBase::IsCurrent(IQD_Annot* annot) {
    auto* graphic = Graphic(annot);
    IQD_OFD_Document* document = graphic ? OfdDocumentOf(graphic->GetPageView()) : nullptr;
    return document && document->GetCurrentAnnot() == annot;
}

// The Boundary is the starting value and stays the answer for an annotation that is not a drawing
// one.
XK::CFX_RectF CQD_GraphicAnnotHandlerBase::AppearanceBox(IQD_Annot* annot) {
    XK::CFX_RectF box = annot ? annot->GetBoundary() : XK::CFX_RectF{};
    if (auto* graphic = Graphic(annot)) graphic->GetAppearanceBox(box);
    return box;
}

void CQD_GraphicAnnotHandlerBase::EndGesture(IQD_PageView* view) {
    if (IQD_OFD_Document* document = OfdDocumentOf(view)) document->UpdateView(true);
    RepaintView(view);
    m_view = nullptr;
}

void CQD_GraphicAnnotHandlerBase::OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    auto* graphic = Graphic(annot);
    if (!m_view || !graphic || !view) return;
    // Subtracting two mapped points cancels the page's position in the view and leaves zoom and
    // rotation. If (0, 0) maps to (10, 20) and the offset to (25, 20), the shape moves by (15, 0).
    const QPointF from = view->DevicePointToPage(0, 0);
    const QPointF to = view->DevicePointToPage(offset.x(), offset.y());
    graphic->Translate(static_cast<float>(to.x() - from.x()), static_cast<float>(to.y() - from.y()));
    // Translate changes the Boundary that the working path was computed from, so the path is
    // loaded again after it, not before.
    graphic->LoadWorkingPath();
    EndGesture(view);
}

bool CQD_GraphicAnnotHandlerBase::OnLButtonUp(IQD_PageView*, IQD_Annot*, const QPoint&) {
    m_view = nullptr;
    return true;
}
