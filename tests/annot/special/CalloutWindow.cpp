#include "tests/annot/special/CalloutWindow.h"

#include "annot/AnnotToolStyle.h"
#include "annot/CQD_AnnotHandlerMgr.h"
#include "annot/special/textbox/CQD_CallOutAnnotHandler.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "annot/special/textbox/CalloutRecord.h"
#include "annot/special/textbox/IQD_AnnotEditTool.h"
#include "app/CQD_App.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/page/CPageBlockObject.h"

namespace annottest {
namespace {

// The callout tool's stand-in: edits the annotation it is told.
struct CalloutToolStandIn : IQD_ToolHandler, IQD_AnnotEditTool {
    QString GetName() override { return QStringLiteral("CalloutBox"); }
    bool IsEditingAnnot(IQD_Annot* annot) override { return annot && annot == editing; }
    IQD_Annot* editing = nullptr;
};

}  // namespace

void CalloutWindow::SetUp() {
    DrawingWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!Manager()->FindHandler(QStringLiteral("CallOut")))
        Manager()->RegisterHandler(new CQD_CallOutAnnotHandler(m_app.get()));
    if (!m_provider->GetToolHandler(QStringLiteral("CalloutBox"))) m_provider->RegisterToolHandler(new CalloutToolStandIn);
    Use(QStringLiteral("CalloutBox"));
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
    LayoutCallout(view, layout.anchor, end, layout.knee, layout.attach, layout.frame);
    layout.head = ComputeArrowHead(view, 1.0f, layout.knee, layout.anchor, layout.p1, layout.p2);
    BuildNewCallout(annot, Document(), CalloutLayoutToPage(view, layout), AnnotToolStyle{});
    XK::CPageBlockObject* appearance = annot->GetAppearance();
    for (size_t i = 0; appearance && i < texts.size(); ++i) {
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
    auto* tool = dynamic_cast<CalloutToolStandIn*>(m_provider->GetToolHandler(QStringLiteral("CalloutBox")));
    if (!tool) return false;
    tool->editing = annot;
    return true;
}

}  // namespace annottest
