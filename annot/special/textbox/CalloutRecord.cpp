/*
 * Turns a callout laid out in device pixels into page millimetres and stores it in an annotation.
 * CalloutLayoutToPage does the mapping and works out the enclosing Boundary; WriteCalloutLayout
 * then stores Boundary, Vertices and path data, which must agree because the readers in
 * CalloutGeometry.h take the points from one and the frame from the other. BuildNewCallout makes
 * the styled path and text objects around that same write. ShowCalloutFeedback needs no annotation
 * and draws straight from the pixel layout.
 */
#include "annot/special/textbox/CalloutRecord.h"

#include <algorithm>
#include <vector>

#include <QObject>

#include "annot/AnnotToolStyle.h"
#include "annot/CQD_BaseAnnot.h"
#include "annot/graphic/GraphicRoutines.h"
#include "annot/special/textbox/CalloutGeometry.h"
#include "app/helpers/DocHelpers.h"
#include "app/helpers/GeometryHelpers.h"
#include "docview/IQD_Annot.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"

namespace {

// Millimetres added on each side of the spanned box, which leaves the barb ends out. At scale 1 a
// barb is about 6.5 mm long at 18 degrees to the leader, so it reaches about 2 mm sideways and
// stays within the margin.
constexpr float kMargin = 3.0f;

// The casts cut fractions towards zero, so a barb end at 10.9 maps from pixel 10.
QPointF PagePoint(IQD_PageView* view, const QPointF& device) {
    return view->DevicePointToPage(static_cast<int>(device.x()), static_cast<int>(device.y()));
}

}  // namespace

CalloutPageLayout CalloutLayoutToPage(IQD_PageView* view, const CalloutDeviceLayout& d) {
    CalloutPageLayout out;
    if (!view) return out;
    out.frame = view->DeviceRectToPage(d.frame.left(), d.frame.top(), d.frame.right(), d.frame.bottom());
    out.anchor = PagePoint(view, d.anchor);
    out.knee = PagePoint(view, d.knee);
    out.attach = PagePoint(view, d.attach);
    out.head = d.head;
    if (d.head) {
        out.p1 = PagePoint(view, d.p1);
        out.p2 = PagePoint(view, d.p2);
    }
    // The attach point needs no widening of its own since it lies on the frame's edge. With the
    // anchor at x 120, the frame's left at 100 and the knee at 80, the union starts at 100 and the
    // knee moves it to 80.
    QRect spanned = UnionPointRect(d.anchor, d.frame);
    spanned = QRect(QPoint(std::min(spanned.left(), d.knee.x()), std::min(spanned.top(), d.knee.y())),
                    QPoint(std::max(spanned.right(), d.knee.x()), std::max(spanned.bottom(), d.knee.y())));
    const XK::CFX_RectF u = view->DeviceRectToPage(spanned.left(), spanned.top(), spanned.right(), spanned.bottom());
    // Twice the margin in the extents, because the origin has already moved by one: left 10, width
    // 40 becomes left 7, width 46.
    out.boundary = {u.left - kMargin, u.top - kMargin, u.width + 2 * kMargin, u.height + 2 * kMargin};
    return out;
}

// A null path still updates Boundary and Vertices; without an underlying annotation model nothing
// is written.
void WriteCalloutLayout(IQD_Annot* annot, XK::CPathObject* path, const CalloutPageLayout& l) {
    XK::CAnnot* model = annot ? annot->GetXKAnnot() : nullptr;
    if (!model) return;
    const XK::CFX_RectF& b = l.boundary;
    model->SetBoundary(b.left, b.top, b.width, b.height);
    model->SetVertices(CalloutVerticesText(l.anchor, l.knee, l.attach));
    if (!path) return;
    path->SetBoundary(XK::OfdBox{0, 0, b.width, b.height});
    const QPointF o(b.left, b.top);
    // Without a head these differences mean nothing, and null is passed in their place below.
    const QPointF p1 = l.p1 - o, p2 = l.p2 - o;
    XK::CPathData* data = path->GetPathData();
    if (!data) {
        path->SetPathData(XK::CPathData::Create());
        data = path->GetPathData();
    }
    if (!data) return;
    // AppendCalloutPath only adds points. Without the clear, a resize would leave the old frame at
    // point index 6, where GetCalloutTextRect starts reading.
    data->Clear();
    AppendCalloutPath(data, l.head ? &p1 : nullptr, l.head ? &p2 : nullptr, l.anchor - o, l.knee - o, l.attach - o,
                      {l.frame.left - b.left, l.frame.top - b.top, l.frame.width, l.frame.height});
}

void BuildNewCallout(IQD_Annot* annot, IQD_OFD_Document* document, const CalloutPageLayout& layout,
                     const AnnotToolStyle& style) {
    auto* base = dynamic_cast<CQD_BaseAnnot*>(annot);
    if (!base || !annot->GetXKAnnot()) return;
    XK::CPageBlockObject* appearance = base->GetAppearance();
    if (!appearance) appearance = base->GetOrCreateAppearance();
    // The path goes in before the text object because the readers take the first appearance object
    // for the callout's path.
    XK::CGraphicObject* added = appearance ? appearance->AddObject(XK::kObjectPath, -1) : nullptr;
    if (!added || added->GetObjectKind() != XK::kObjectPath) return;
    auto* path = static_cast<XK::CPathObject*>(added);
    SetStyleColor(path->CreateStrokeColor(XK::kColorPlain), document, style.Alpha, style.LineColor);
    path->SetStroke(true);
    if (style.bFillColor) SetStyleColor(path->CreateFillColor(XK::kColorPlain), document, style.Alpha, style.FillColor);
    path->SetFill(style.bFillColor);
    path->SetCap(style.Cap);
    path->SetLineWidth(style.LineWidth);
    path->SetJoin(style.Join);
    WriteCalloutLayout(annot, path, layout);
    // A LineStyle below 1 sets no dash, and neither does a pattern of fewer than two lengths.
    if (style.LineStyle >= 1) {
        const std::vector<float> dash = GetPageDashPattern(style.LineStyle);
        if (dash.size() >= 2) path->SetDashPattern(dash);
    }

    XK::CGraphicObject* text = appearance->AddObject(XK::kObjectText, -1);
    if (!text || text->GetObjectKind() != XK::kObjectText) return;
    auto* object = static_cast<XK::CTextObject*>(text);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    object->SetFontID(GetFontResourceId(model ? model->GetResources() : nullptr, QObject::tr("宋体")));
    SetStyleColor(object->CreateFillColor(XK::kColorPlain), document, 255, 0);
    object->SetFill(true);
    object->SetSize(5.0f);
    const float lw = style.LineWidth;
    const XK::CFX_RectF& f = layout.frame;
    const XK::CFX_RectF& b = layout.boundary;
    // Relative to the Boundary, like the path. With a line width of 1, a frame at left 30 in a
    // Boundary at left 10, 35 x 8 mm, gives a text box at left 20.5, 34 x 7 mm.
    object->SetBoundary(XK::OfdBox{f.left - b.left + lw / 2, f.top - b.top + lw / 2, f.width - lw, f.height - lw});
    base->ForgetStyle();
}

void ShowCalloutFeedback(IQD_PageView* view, const CalloutDeviceLayout& d) {
    if (!view) return;
    constexpr int kMove = 6, kLine = 2, kOutline = 2;
    // Each call replaces the previous feedback, so repeated calls during a drag don't pile up.
    view->ClearInk();
    view->AddInkRect(d.frame);
    view->AddInkPoint(d.anchor, kMove, kOutline);
    view->AddInkPoint(d.knee, kLine, kOutline);
    view->AddInkPoint(d.attach, kLine, kOutline);
    // A leader without direction has no barb ends to show, so the feedback stops after frame and
    // leader.
    if (!d.head) return;
    const QPoint p1 = d.p1.toPoint(), p2 = d.p2.toPoint();
    view->AddInkPoint(p1, kMove, kOutline);
    view->AddInkPoint(d.anchor, kLine, kOutline);
    view->AddInkPoint(p2, kMove, kOutline);
    view->AddInkPoint(d.anchor, kLine, kOutline);
}
