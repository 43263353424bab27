/*
 * Builds the two kinds of attachment annotation, rescales their appearances and handles mouse
 * moves and resizes on them. A press records the box, the handle and the view; dragging then
 * changes only a preview rectangle, and the annotation itself is written when the move or resize
 * ends. The shared base does pressing, previewing and moving, while each derived handler supplies
 * its own box and its own end of a resize. Appearance coordinates are relative to the Boundary, so
 * a move changes the Boundary alone, but a resize must also rewrite the paths or picture matrices.
 */
#include "annot/attachments/CQD_FAAnnots.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QWidget>

#include "annot/AnnotBoxHandles.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/helpers/DocHelpers.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathData.h"
#include "ofd/page/CPathObject.h"

namespace {

// The frame's margin inside the Boundary, millimetres.
constexpr float kMargin = 3.0f;
// A cover box is never resized to this size or less.
constexpr float kMinCoverSide = 2.0f;

// Ratio of new to old length, always non-negative: 20 to 30 gives 1.5. An old length of almost
// zero or below gives 1, which avoids dividing by zero and leaves the content at its size.
float Scale(float to, float from) { return from < 0.0001f ? 1.0f : std::fabs(to / from); }

// Gives null for a null block, a missing object or one of another kind, so callers need a single
// null test. The kind is checked first because the static_cast does no check of its own.
XK::CPathObject* PathAt(XK::CPageBlockObject* block, int index) {
    XK::CGraphicObject* object = block ? block->GetObject(index) : nullptr;
    return object && object->GetObjectKind() == XK::kObjectPath ? static_cast<XK::CPathObject*>(object) : nullptr;
}

}  // namespace

QPoint ClampToPage(IQD_PageView* view, const QPoint& point) {
    const XK::CFX_RectF page = view->GetPageRect();
    const int left = static_cast<int>(page.left);
    const int top = static_cast<int>(page.top);
    // The last pixel inside the page: left 10 and width 100 allow x from 10 to 109. The max keeps
    // the upper limit from falling below the lower one on an empty page, since std::clamp is
    // undefined for such limits.
    const int right = std::max(left, left + static_cast<int>(page.width) - 1);
    const int bottom = std::max(top, top + static_cast<int>(page.height) - 1);
    return {std::clamp(point.x(), left, right), std::clamp(point.y(), top, bottom)};
}

// Makes the underlying annotation on an OFD page view and stamps creator, date and the read-only
// flag; any other view gives null. The caller still has to wrap the result in an annotation
// object.
XK::CAnnot* CreateAttachmentAnnot(IQD_App* app, IQD_PageView* view, int type, const QString& subtype,
                                  const std::string& element) {
    auto* page = dynamic_cast<IQD_OFD_PageView*>(view);
    if (!page) return nullptr;
    // Declared outside the if because the root element belongs to this document, which must stay
    // alive during CreateSdkAnnot. With an empty element text the root passed is null.
    XK::XmlDocumentPtr parsed;
    if (!element.empty()) parsed.reset(XK::XmlParseMemory(element.data(), element.size()));
    XK::CAnnot* annot = page->CreateSdkAnnot(parsed ? XK::XmlGetRootElement(parsed.get()) : nullptr, type,
                                             subtype.toStdWString());
    if (!annot) return nullptr;
    annot->SetCreator((app ? app->GetUserName() : QString()).toStdWString());
    annot->SetLastModDate(AnnotDateText(AnnotNow()));
    annot->SetReadOnly(false);
    return annot;
}

// ---- the cover box --------------------------------------------------------------------------

XK::CFX_RectF CQD_CoverBoxAnnot::GetFrameBox() {
    // Inverse of the outset that the cover handler applies after a resize: a 46 x 36 mm Boundary
    // holds a 40 x 30 mm frame.
    const XK::CFX_RectF b = GetBoundary();
    return {b.left + kMargin, b.top + kMargin, b.width - 2 * kMargin, b.height - 2 * kMargin};
}

// Redraws the frame from the current Boundary, so a new Boundary must be set first. The frame has
// to be object 0 of the appearance; if that is not a path, only the date changes. For a 46 x 36 mm
// Boundary the rectangle runs from (3, 3) to (43, 33).
void CQD_CoverBoxAnnot::UpdateAppearance() {
    const XK::CFX_RectF b = GetBoundary();
    if (XK::CPathObject* frame = PathAt(GetAppearance(), 0)) {
        frame->SetBoundary({0, 0, b.width, b.height});
        XK::CPathData* path = frame->GetPathData();
        if (!path) {
            frame->SetPathData(XK::CPathData::Create());
            path = frame->GetPathData();
        }
        if (path) {
            path->Clear();
            path->MoveTo(kMargin, kMargin);
            path->LineTo(b.width - kMargin, kMargin);
            path->LineTo(b.width - kMargin, b.height - kMargin);
            path->LineTo(kMargin, b.height - kMargin);
            path->ClosePath();
        }
    }
    UpdateLastModDate();
}

// Takes frame boxes, without the margin, and touches only the image objects. The old box must be
// measured before the frame is rewritten, or the ratio is lost.
void CQD_CoverBoxAnnot::RescaleCoverImages(const XK::CFX_RectF& oldBox, const XK::CFX_RectF& newBox,
                                          float lineWidth) {
    XK::CPageBlockObject* look = GetAppearance();
    const float sx = Scale(newBox.width, oldBox.width);
    const float sy = Scale(newBox.height, oldBox.height);
    for (int i = 0; look && i < look->GetObjectCount(); ++i) {
        XK::CGraphicObject* object = look->GetObject(i);
        if (!object || object->GetObjectKind() != XK::kObjectImage) continue;
        auto* image = static_cast<XK::CImageObject*>(object);
        XK::OfdMatrix m = image->GetCTM();
        m.a *= sx;
        // In the matrix a and c feed x while b and d feed y, hence sx for the first pair and sy
        // for the second.
        m.b *= sy;
        m.c *= sx;
        m.d *= sy;
        // The offset is computed anew, not scaled. Widening the box from 40 to 80 turns an a of 20
        // into 40, and with a line width of 0.5 e becomes 20 + 3 + 0.5 = 23.5.
        m.e = (newBox.width - m.a) * 0.5f + kMargin + lineWidth;
        m.f = (newBox.height - m.d) * 0.5f + kMargin + lineWidth;
        image->SetCTM(m);
        image->SetBoundary({0, 0, newBox.width, newBox.height});
    }
}

// ---- the attachment icon --------------------------------------------------------------------

void CQD_FAActionAnnot::RescaleIconPaths(const XK::CFX_RectF& oldBox, const XK::CFX_RectF& newBox) {
    // Points scale about the Boundary's top-left corner: going from 10 to 15 mm wide moves x = 4
    // to 6. Objects that are not paths, or have no path data, are left alone.
    XK::CPageBlockObject* look = GetAppearance();
    const float sx = Scale(newBox.width, oldBox.width);
    const float sy = Scale(newBox.height, oldBox.height);
    for (int i = 0; look && i < look->GetObjectCount(); ++i) {
        XK::CPathObject* path = PathAt(look, i);
        XK::CPathData* data = path ? path->GetPathData() : nullptr;
        if (!data) continue;
        // A separate copy, so that Clear below does not lose the points.
        std::vector<XK::CPathPoint> points = data->GetPoints();
        for (XK::CPathPoint& point : points) {
            point.x *= sx;
            point.y *= sy;
        }
        data->Clear();
        data->AppendPoints(points);
        path->SetBoundary({0, 0, newBox.width, newBox.height});
    }
}

// ---- the handlers ---------------------------------------------------------------------------

QRect CQD_FABoxHandler::BoxRect(IQD_PageView* view, IQD_Annot* annot) { return view->PageRectToDevice(GetBox(annot)); }

void CQD_FABoxHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    out = BoxRect(view, annot).adjusted(-4, -4, 4, 4);
}

bool CQD_FABoxHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    return HitTestBoxWithHandles(view, GetBox(annot), point);
}

void CQD_FABoxHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    // Paints the selection frame only, so an unselected annotation gets nothing here.
    if (!annot->IsSelected()) return;
    auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument());
    DrawSelectionFrame(painter, BoxRect(view, annot), document && document->GetCurrentAnnot() == annot);
}

// Kinds 1 and 2 are always allowed. Kind 0 needs the attachment tool to be the provider's current
// tool, and a missing app, manager or provider counts as no.
bool CQD_FABoxHandler::IsEnabled(int kind) {
    if (kind == 1 || kind == 2) return true;
    if (kind != 0) return false;
    IQD_ProviderMgr* providers = m_app ? m_app->GetProviderMgr() : nullptr;
    IQD_OFD_Provider* provider = providers ? providers->GetOFDProvider() : nullptr;
    return provider && provider->GetCurrentToolName() == QLatin1String(kFileAttachmentToolName);
}

int CQD_FABoxHandler::GetResizeHandleAt(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // The leading :: is needed because this method hides the free function of the same name.
    return ::GetResizeHandleAt(BoxRect(view, annot), point);
}

bool CQD_FABoxHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // m_press stays as the starting rectangle for a resize, while m_drag follows the mouse. A
    // non-null m_view marks a press in progress; the drag and end methods do nothing without it.
    m_press = m_drag = BoxRect(view, annot);
    m_handle = annot->IsSelected() ? GetResizeHandleAt(view, annot, point) : 0;
    m_view = view;
    return true;
}

bool CQD_FABoxHandler::OnMouseHover(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    m_handle = annot->IsSelected() ? GetResizeHandleAt(view, annot, point) : 0;
    SetHandleCursor(m_handle, view);
    return true;
}

void CQD_FABoxHandler::AfterChange(IQD_PageView* view) {
    if (IQD_Base_Document* document = view ? view->GetDocument() : nullptr) document->UpdateView(true);
    if (QWidget* display = view ? view->GetDisplayView() : nullptr) display->repaint();
}

void CQD_FABoxHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view) return;
    // The annotation is unchanged until the move ends, so the offset is applied to the original
    // box each time and does not accumulate.
    m_drag = BoxRect(view, annot).translated(offset);
    view->AddInkRect(m_drag);
    if (QWidget* display = view->GetDisplayView()) display->repaint();
}

void CQD_FABoxHandler::OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    if (!m_view) return;
    // Subtracting the converted origin turns a position into a distance: if (0, 0) maps to x = -10
    // mm and the offset to -5 mm, the box moves 5 mm.
    const QPointF origin = view->DevicePointToPage(0, 0);
    const QPointF moved = view->DevicePointToPage(offset.x(), offset.y());
    XK::CFX_RectF box = annot->GetBoundary();
    box.left += static_cast<float>(moved.x() - origin.x());
    box.top += static_cast<float>(moved.y() - origin.y());
    // The appearance is relative to the Boundary: it moves with it.
    annot->SetBoundary(box);
    annot->UpdateLastModDate();
    m_view = nullptr;
    AfterChange(view);
}

void CQD_FABoxHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot*, const QPoint& point) {
    if (!m_view) return;
    const QPoint p = ClampToPage(view, point);
    // Computed from the rectangle at the press, not from the last preview, so rounding does not
    // build up during the drag.
    m_drag = ResizeRectByHandle(m_press, m_handle, p);
    view->AddInkRect(m_drag);
    if (QWidget* display = view->GetDisplayView()) display->repaint();
}

// Converts the last preview to page units; false means no press is in progress and box is left
// untouched.
bool CQD_FABoxHandler::TakeDragBox(IQD_PageView* view, XK::CFX_RectF& box) {
    if (!m_view) return false;
    box = view->DeviceRectToPage(m_drag.left(), m_drag.top(), m_drag.right(), m_drag.bottom());
    return true;
}

IQD_Annot* CQD_CoverBoxAnnotHandler::WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) {
    auto* object = new CQD_CoverBoxAnnot(annot, view);
    object->SetSubtype(L"CoverBox");
    return object;
}

IQD_Annot* CQD_CoverBoxAnnotHandler::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    XK::CAnnot* annot = CreateAttachmentAnnot(m_app, view, 1, subtype);
    return annot ? WrapAnnot(annot, view) : nullptr;
}

XK::CFX_RectF CQD_CoverBoxAnnotHandler::GetBox(IQD_Annot* annot) {
    const XK::CFX_RectF b = annot->GetBoundary();
    // Without a path as object 0 the whole Boundary serves as the box. Otherwise the outline,
    // relative to the Boundary, is shifted into page coordinates.
    XK::CPathObject* frame = PathAt(annot->GetAppearance(), 0);
    if (!frame) return b;
    // The frame's own box in the page, as the paths are drawn.
    const XK::OfdBox outline = GetPathObjectBounds(frame, true);
    return {b.left + outline.x, b.top + outline.y, outline.width, outline.height};
}

void CQD_CoverBoxAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    XK::CFX_RectF next;
    if (!TakeDragBox(view, next)) return;
    auto* cover = dynamic_cast<CQD_CoverBoxAnnot*>(annot);
    if (!cover || next.width <= kMinCoverSide || next.height <= kMinCoverSide) return;
    // Measured before anything is written, because GetBox reads the frame path that
    // UpdateAppearance replaces.
    const XK::CFX_RectF old = GetBox(annot);
    annot->BakeTransform();
    const float lineWidth = annot->GetLineWidth();
    cover->RescaleCoverImages(old, next, lineWidth);
    // The dragged box is the frame, so the Boundary grows by the margin on each side: 40 x 30 mm
    // becomes 46 x 36 mm. UpdateAppearance follows because it reads this Boundary.
    annot->SetBoundary({next.left - kMargin, next.top - kMargin, next.width + 2 * kMargin, next.height + 2 * kMargin});
    annot->UpdateAppearance();
    m_view = nullptr;
    AfterChange(view);
}

IQD_Annot* CQD_FAAnnotHandler::WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) {
    auto* object = new CQD_FAActionAnnot(annot, view);
    object->SetSubtype(L"FAAction");
    return object;
}

IQD_Annot* CQD_FAAnnotHandler::CreateAnnot(const QString& subtype, IQD_PageView* view) {
    XK::CAnnot* annot = CreateAttachmentAnnot(m_app, view, 3, subtype);
    return annot ? WrapAnnot(annot, view) : nullptr;
}

XK::CFX_RectF CQD_FAAnnotHandler::GetBox(IQD_Annot* annot) {
    auto* icon = dynamic_cast<CQD_FAActionAnnot*>(annot);
    return icon ? icon->GetIconBox() : annot->GetBoundary();
}

void CQD_FAAnnotHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    XK::CFX_RectF next;
    if (!TakeDragBox(view, next)) return;
    auto* icon = dynamic_cast<CQD_FAActionAnnot*>(annot);
    if (!icon) return;
    // Read before SetBoundary; afterwards old and new would be equal and the icon's paths would
    // keep their size.
    const XK::CFX_RectF old = annot->GetBoundary();
    annot->SetBoundary(next);
    icon->RescaleIconPaths(old, next);
    annot->UpdateLastModDate();
    m_view = nullptr;
    AfterChange(view);
}
