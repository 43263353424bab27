/*
 * Wraps text markup records of an OFD page as view objects and lets their handler create, hit-test
 * and highlight them. A handler makes the record in the document's model first and then wraps it
 * in the object type its template argument names. Geometry is read from the appearance's path
 * objects on each call, so nothing here caches it. The four kinds share all the code and differ
 * only in the MarkupKindInfo that both the annotation and its handler keep by reference.
 */
#include "annot/markup/CQD_MarkupAnnots.h"

#include <QPainter>
#include <QPen>

#include "annot/textsel/CharBoxLookup.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CGraphicObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"

// Annotations and handlers store the returned reference, so the info is a function-local static:
// it is built on first use and outlives them.
const MarkupKindInfo& HighlightKind() {
    // An alpha of 2 out of 255 makes this selection fill almost invisible over the highlight; the
    // three line kinds use 128, about half opaque.
    static const MarkupKindInfo kind{"Highlight", "HighlightAnnotHandler", "Highlight", QColor(255, 255, 235, 2)};
    return kind;
}
const MarkupKindInfo& UnderlineKind() {
    static const MarkupKindInfo kind{"Underline", "UnderlineAnnotHandler", "Underline", QColor(0, 20, 253, 128)};
    return kind;
}
const MarkupKindInfo& SquigglyKind() {
    static const MarkupKindInfo kind{"Squiggly", "SquigglyAnnotHandler", "Squiggly", QColor(0, 20, 253, 128)};
    return kind;
}
const MarkupKindInfo& StrikeoutKind() {
    // The tool name is compared case-sensitively in IsEnabled, so its "StrikeOut" must not be
    // levelled with the subtype's "Strikeout".
    static const MarkupKindInfo kind{"Strikeout", "StrikeOutAnnotHandler", "StrikeOut", QColor(0, 20, 253, 128)};
    return kind;
}

namespace {

const QColor kCurrentFrame(120, 160, 185, 255);
// Device pixels added around the bounds in GetDeviceRect; the selection frame's pen is 2 wide and
// reaches past the rectangle it outlines.
constexpr int kDeviceMargin = 4;

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

}  // namespace

// ---- the annotation objects ------------------------------------------------------------------

CQD_MarkupAnnot::CQD_MarkupAnnot(XK::CAnnot* annot, IQD_PageView* view, const MarkupKindInfo& kind)
    : CQD_BaseAnnot(annot, view), m_kind(kind) {
    SetSubtype(QString::fromLatin1(kind.subtype).toStdWString());
}

std::wstring CQD_MarkupAnnot::GetSubtype() { return QString::fromLatin1(m_kind.subtype).toStdWString(); }

// Path boxes are relative to the annotation's Boundary, hence the offset: a Boundary at (10, 20)
// and a path box at (3, 3) of 50 x 5 give (13, 23) of 50 x 5. Objects that are not paths are
// skipped, and without an appearance the list is empty.
std::vector<XK::CFX_RectF> CQD_MarkupAnnot::GetMarkupRects() {
    std::vector<XK::CFX_RectF> out;
    XK::CPageBlockObject* appearance = GetAppearance();
    if (!appearance) return out;
    const XK::CFX_RectF boundary = GetBoundary();
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        auto* path = dynamic_cast<XK::CPathObject*>(appearance->GetObject(i));
        if (!path) continue;
        const XK::OfdBox box = path->GetBoundary();
        out.push_back({boundary.left + box.x, boundary.top + box.y, box.width, box.height});
    }
    return out;
}

XK::CFX_RectF CQD_MarkupAnnot::GetMarkupBounds() {
    const XK::CFX_RectF boundary = GetBoundary();
    XK::CPageBlockObject* appearance = GetAppearance();
    if (!appearance) return boundary;
    bool any = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < appearance->GetObjectCount(); ++i) {
        auto* path = dynamic_cast<XK::CPathObject*>(appearance->GetObject(i));
        if (!path) continue;
        const XK::OfdBox box = GetPathObjectBounds(path, true);
        // Only a box without extent in both directions is dropped; a flat underline with width but
        // no height still counts.
        if (!(box.width > 0.0f) && !(box.height > 0.0f)) continue;
        const float l = boundary.left + box.x, t = boundary.top + box.y;
        // The first box starts the union. While the union still has no area, the next box takes
        // its place instead of extending it.
        if (!any || !(right - left > 0.0f) || !(bottom - top > 0.0f)) {
            left = l;
            top = t;
            right = l + box.width;
            bottom = t + box.height;
            any = true;
            continue;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, l + box.width);
        bottom = std::max(bottom, t + box.height);
    }
    // Callers get a rectangle with area from the paths or else the Boundary, never a flat union.
    if (!any || !(right - left > 0.0f) || !(bottom - top > 0.0f)) return boundary;
    return {left, top, right - left, bottom - top};
}

// Each level of the model is looked up first and created only when absent, so existing annotations
// of the page are kept. The record belongs to the document from InsertAnnot on; wrapping it for a
// view is a separate step.
XK::CAnnot* CreateMarkupAnnot(IQD_App* app, int pageIndex, const QString& subtype, int typeCode) {
    // The cast of a null pointer gives null, so a missing app, no active document and a document
    // that is not OFD all end in the same null return.
    auto* document = dynamic_cast<IQD_OFD_Document*>(app ? app->GetActiveDocument() : nullptr);
    XK::CDocument* model = document ? document->GetSdkDocument() : nullptr;
    if (!model) return nullptr;
    XK::CAnnotations* index = model->GetAnnotations();
    if (!index) index = model->CreateAnnotations();
    XK::CAnnots* list = index ? index->GetPageAnnots(pageIndex) : nullptr;
    if (!list && index) list = index->AddPageAnnots(pageIndex);
    XK::CAnnot* annot = list ? list->InsertAnnot(typeCode, -1) : nullptr;
    if (!annot) return nullptr;
    annot->SetCreator(app->GetUserName().toStdWString());
    annot->SetLastModDate(AnnotDateText(AnnotNow()));
    annot->SetSubtype(subtype.toStdWString());
    annot->SetReadOnly(false);
    return annot;
}

// ---- the handlers ---------------------------------------------------------------------------

IQD_Annot* CQD_MarkupAnnotHandler::CreateAnnot(const QString& /*subtype*/, IQD_PageView* view) {
    // Checked before the record is made, since a record without a view could not be wrapped.
    if (!view) return nullptr;
    XK::CAnnot* annot = CreateMarkupAnnot(m_app, view->GetPageIndex(), GetSubtype(), XK::kAnnotHighlight);
    return annot ? WrapAnnot(annot, view) : nullptr;
}

void CQD_MarkupAnnotHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    auto* markup = dynamic_cast<CQD_MarkupAnnot*>(annot);
    if (!view || !markup) {
        out = QRect();
        return;
    }
    out = view->PageRectToDevice(markup->GetMarkupBounds())
              .adjusted(-kDeviceMargin, -kDeviceMargin, kDeviceMargin, kDeviceMargin);
}

// Tests the separate line boxes instead of their union, so the empty area beside a short line is
// not offered as part of the markup. The matched box itself is not used.
bool CQD_MarkupAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    auto* markup = dynamic_cast<CQD_MarkupAnnot*>(annot);
    if (!view || !markup) return false;
    XK::CFX_RectF box;
    return FindCharBoxAtPoint(markup->GetMarkupRects(), view->DevicePointToPage(point.x(), point.y()), box);
}

void CQD_MarkupAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    auto* markup = dynamic_cast<CQD_MarkupAnnot*>(annot);
    // An annotation that is current but not selected gets no frame either, because this return
    // comes first.
    if (!view || !markup || !painter || !markup->IsSelected()) return;
    painter->save();
    auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument());
    const bool current = document && document->GetCurrentAnnot() == annot;
    for (const XK::CFX_RectF& rect : markup->GetMarkupRects()) {
        const QRect device = view->PageRectToDevice(rect);
        painter->fillRect(device, m_kind.selectionFill);
        if (current) {
            QPen pen(kCurrentFrame, 2, Qt::DashLine);
            painter->setPen(pen);
            // Without a brush drawRect only outlines, leaving the translucent fill below as it is.
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(device);
        }
    }
    painter->restore();
}

// Kind 2 is accepted whatever the tool, kind 0 depends on the provider's current tool, and other
// values are refused. With no provider or no current tool, kind 0 is refused too.
bool CQD_MarkupAnnotHandler::IsEnabled(int kind) {
    if (kind == 2) return true;
    if (kind != 0) return false;
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    IQD_ToolHandler* tool = provider ? provider->GetCurrentToolHandler() : nullptr;
    if (!tool) return false;
    const QString name = tool->GetName();
    return name == QLatin1String(m_kind.toolName) || name == QLatin1String("Hand");
}
