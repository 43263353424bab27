/*
 * Sets up the drawing test window for callouts and builds them without mouse input. Set-up
 * registers the callout handler and tool only where a lookup by name finds none, then makes the
 * tool current. A new callout is laid out in device pixels, converted to page units, written into
 * its annotation and painted before the test gets it. The editing switch and the finders work on
 * the handler and tool registered under those names.
 */
#include "tests/annot/special/CalloutWindow.h"

#include "annot/AnnotToolStyle.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/special/textbox/CQD_CallOutAnnotHandler.h"
#include "annot/special/textbox/CQD_CallOutToolHandler.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "annot/special/textbox/CalloutRecord.h"
#include "app/CQD_App.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"

namespace annottest {

void CalloutWindow::SetUp() {
    DrawingWindow::SetUp();
    // A skip or a fatal failure in the base only returns from the base's SetUp, so it is checked
    // here before the manager and the provider are used.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!Manager()->FindHandler(QStringLiteral("CallOut")))
        Manager()->RegisterHandler(new CQD_CallOutAnnotHandler(m_app.get()));
    if (!m_provider->GetToolHandler(QStringLiteral("CalloutBox")))
        m_provider->RegisterToolHandler(new CQD_CallOutToolHandler(m_app.get()));
    Use(QStringLiteral("CalloutBox"));
}

CQD_CallOutToolHandler* CalloutWindow::Tool() {
    return dynamic_cast<CQD_CallOutToolHandler*>(m_provider->GetToolHandler(QStringLiteral("CalloutBox")));
}

CQD_CallOutAnnotHandler* CalloutWindow::Handler() {
    return dynamic_cast<CQD_CallOutAnnotHandler*>(Manager()->FindHandler(QStringLiteral("CallOut")));
}

IQD_Annot* CalloutWindow::MakeCallout(const QPoint& anchor, const QPoint& end, const std::vector<XK::OfdBox>& texts) {
    CQD_PageView* view = PageView(0);
    IQD_Annot* annot = view ? view->CreateAnnotObject(QStringLiteral("CallOut")) : nullptr;
    if (!annot) return nullptr;
    CalloutDeviceLayout layout;
    layout.anchor = anchor;
    // Fills knee, attach and frame from the two end points. The arrow head needs the knee, so it
    // is computed after this.
    LayoutCallout(view, layout.anchor, end, layout.knee, layout.attach, layout.frame);
    layout.head = ComputeArrowHead(view, 1.0f, layout.knee, layout.anchor, layout.p1, layout.p2);
    BuildNewCallout(annot, Document(), CalloutLayoutToPage(view, layout), AnnotToolStyle{});
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    for (size_t i = 0; appearance && i < texts.size(); ++i) {
        // The first box goes to the text object already at index 1; each further box gets a text
        // object appended. Two boxes thus resize one object and add one.
        XK::CGraphicObject* object =
            i == 0 ? appearance->GetObject(1) : appearance->AddObject(XK::kObjectText, -1);
        if (auto* unit = dynamic_cast<XK::CGraphicUnit*>(object)) unit->SetBoundary(texts[i]);
    }
    Document()->ClearAnnotSelection();
    Document()->SetCurrentAnnot(nullptr);
    Paint();
    return annot;
}

XK::CFX_RectF CalloutWindow::Frame(IQD_Annot* annot) {
    XK::CFX_RectF box{};
    GetCalloutTextRect(annot, box);
    return box;
}

IQD_Annot* CalloutWindow::FindObject(uint32_t id) {
    for (IQD_Annot* object : PageView(0)->GetAnnotObjects())
        if (object->GetXKAnnot() && object->GetXKAnnot()->GetID() == id) return object;
    return nullptr;
}

bool CalloutWindow::SetEditing(IQD_Annot* annot) {
    CQD_CallOutToolHandler* tool = Tool();
    if (!tool) return false;
    if (!annot) {
        tool->EndTextEditing();
        return false;
    }
    return tool->BeginTextEditing(annot);
}

}  // namespace annottest
