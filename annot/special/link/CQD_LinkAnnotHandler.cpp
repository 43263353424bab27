/*
 * Creates link annotations, limits when they take the pointer, and turns a finished resize into a
 * new path and Boundary. The dragging itself runs in the base class, whose rectangle is read at
 * the end.
 */
#include "annot/special/link/CQD_LinkAnnotHandler.h"

#include "annot/CreateSdkAnnotation.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/link/CQD_Link.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPathData.h"

CQD_LinkAnnotHandler::CQD_LinkAnnotHandler(IQD_App* app)
    : CQD_FrameAnnotHandler(app, QStringLiteral("Link"), QStringLiteral("LinkAnnotHandler"), false) {}

CQD_Graphic_BaseAnnot* CQD_LinkAnnotHandler::MakeObject(XK::CAnnot* annot, IQD_PageView* view) {
    return new CQD_Link(annot, view);
}

IQD_Annot* CQD_LinkAnnotHandler::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    IQD_OFD_Document* document = OfdDocumentOf(view);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    // Any missing link in the chain, from document to model to new annotation, makes the result
    // null.
    XK::CAnnot* annot = model ? CreateSdkAnnotation(m_app, model, view->GetPageIndex(), subtype, XK::kAnnotLink) : nullptr;
    return annot ? WrapAnnot(annot, view) : nullptr;
}

// Kinds 1 and 2 are accepted whatever the tool; kind 0 depends on the current tool, and other
// kinds are refused.
bool CQD_LinkAnnotHandler::IsEnabled(int kind) {
    if (kind == 1 || kind == 2) return true;
    if (kind != 0) return false;
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    return tool && tool->GetName() == QLatin1String("Link");
}

void CQD_LinkAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    CQD_Graphic_BaseAnnot* link = Graphic(annot);
    if (!m_view || !view || !link) return;
    annot->BakeTransform();
    XK::CFX_RectF r;
    if (!ResizedBox(view, r)) return;
    // Path and Boundary must both be set before UpdateAppearance, which subtracts one from the
    // other. A box (10, 20, 30, 5) gets the Boundary (7, 17, 36, 11), and its first corner is
    // stored as (3, 3).
    SetRectanglePath(link->GetWorkingPath(), r, true);
    if (XK::CAnnot* model = annot->GetXKAnnot()) model->SetBoundary(r.left - 3, r.top - 3, r.width + 6, r.height + 6);
    annot->UpdateAppearance();
    EndGesture(view);
}
