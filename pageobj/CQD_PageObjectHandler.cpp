/*
 * Gives page objects their frame on screen, their hit test and their drag preview, and writes a
 * finished move or resize into the model. FrameOf, the Boundary in device pixels, is the base for
 * drawing, hovering and previews. Hovering leaves the handle under the mouse in m_handle, which
 * the handler manager reads back to choose between moving and resizing; one handler serves all
 * objects of its kind, so the value belongs to the last object hovered. The drag methods only add
 * ink, and the two end methods alone change the object.
 */
#include "pageobj/CQD_PageObjectHandler.h"

#include <cmath>

#include <QPainter>
#include <QWidget>

#include "annot/AnnotBoxHandles.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "docview/IQD_OFD_Document.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageView.h"
#include "ofd/page/CGraphicUnit.h"
#include "pageobj/CQD_BasePageObject.h"
#include "pageobj/tools/CQD_PageObjectToolHandler.h"

namespace {

IQD_OFD_Provider* OfdProvider(IQD_App* app) {
    IQD_ProviderMgr* providers = app ? app->GetProviderMgr() : nullptr;
    return providers ? providers->GetOFDProvider() : nullptr;
}

// QRect keeps its right edge as left + width - 1, so a rectangle of width 0 at 0 has right -1 and
// fails the test.
bool Proper(const QRect& rect) { return rect.left() <= rect.right() && rect.top() <= rect.bottom(); }

}  // namespace

IQD_PageObject* CQD_PageObjectHandler::WrapObject(XK::CGraphicObject* object, IQD_PageView* view) {
    if (!object) return nullptr;
    const int kind = object->GetObjectKind();
    // Must come before the cast below: only these three kinds are treated as a CGraphicUnit.
    if (kind != XK::kObjectText && kind != XK::kObjectPath && kind != XK::kObjectImage) return nullptr;
    return new CQD_BasePageObject(static_cast<XK::CGraphicUnit*>(object), view);
}

void CQD_PageObjectHandler::ReleaseObject(IQD_PageObject* object) { delete object; }

QRect CQD_PageObjectHandler::FrameOf(IQD_PageView* view, IQD_PageObject* object) {
    // Yields the corners (0, 0) and (-2, -2), a rectangle of width -1 that Proper rejects.
    if (!view || !object) return QRect(0, 0, 0, 0).adjusted(0, 0, -1, -1);
    return view->PageRectToDevice(object->GetBoundary());
}

QRect CQD_PageObjectHandler::GetDeviceRect(IQD_PageView* view, IQD_PageObject* object) {
    const QRect frame = FrameOf(view, object);
    // A frame spanning 10 to 19 grows to 6 to 23. An improper one is returned as it is, since
    // growing 0 to -2 would give -4 to 2 and make nothing look like a real area.
    return Proper(frame) ? frame.adjusted(-4, -4, 4, 4) : frame;
}

bool CQD_PageObjectHandler::HitTest(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    if (!view || !object) return false;
    return HitTestBoxWithHandles(view, object->GetBoundary(), point);
}

void CQD_PageObjectHandler::Draw(IQD_PageView* view, IQD_PageObject* object, QPainter* painter,
                                 QPaintDevice* /*device*/) {
    if (!view || !object || !painter || !object->IsSelected()) return;
    auto* document = dynamic_cast<IQD_OFD_Document*>(view->GetDocument());
    const bool current = document && document->GetCurrentPageObject() == object;
    const QRect frame = FrameOf(view, object);
    if (!current) {
        // Selected objects other than the current one get a bare outline without handles. The
        // painter is shared with other drawing, so its pen and brush are put back.
        painter->save();
        painter->setPen(QPen(SelectionFrameColor()));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame);
        painter->restore();
        return;
    }
    DrawSelectionFrame(painter, frame, true);
}

void CQD_PageObjectHandler::OnMoveDrag(IQD_PageView* view, IQD_PageObject* object, const QPoint& offset) {
    if (!view || !object) return;
    // The Boundary does not change during a drag, so offset is the whole way from the press and
    // not the step since the last move.
    view->AddInkRect(FrameOf(view, object).translated(offset));
    if (QWidget* widget = view->GetDisplayView()) widget->update();
}

void CQD_PageObjectHandler::OnResizeDrag(IQD_PageView* view, IQD_PageObject* /*object*/, const QRect& track) {
    if (!view) return;
    view->AddInkRect(track);
    if (QWidget* widget = view->GetDisplayView()) widget->update();
}

namespace {

// Writes a finite Boundary whose sizes are not negative (a line keeps its
// zero height) into the object's model.
void WriteBoundary(IQD_PageObject* object, const XK::CFX_RectF& box) {
    auto* base = dynamic_cast<CQD_BasePageObject*>(object);
    XK::CGraphicUnit* unit = base ? base->GetUnit() : nullptr;
    if (!unit) return;
    // The finite tests are needed besides the sign tests: NaN < 0 is false, so a NaN size would
    // otherwise pass. A refused box leaves the Boundary as it was.
    if (!std::isfinite(box.left) || !std::isfinite(box.top) || !std::isfinite(box.width) ||
        !std::isfinite(box.height) || box.width < 0 || box.height < 0)
        return;
    unit->SetBoundary(XK::OfdBox{box.left, box.top, box.width, box.height});
}

}  // namespace

void CQD_PageObjectHandler::OnMoveEnd(IQD_PageObject* object, const XK::CFX_RectF& box) { WriteBoundary(object, box); }

void CQD_PageObjectHandler::OnResizeEnd(IQD_PageObject* object, const XK::CFX_RectF& box, float sx, float sy) {
    if (!object || !std::isfinite(sx) || !std::isfinite(sy)) return;
    XK::CFX_Matrix ctm = object->GetCTM();
    // The scale goes into the CTM and the new box into the Boundary. With the Boundary alone the
    // frame would change while the content inside kept its old size.
    ctm.Concat(XK::CFX_Matrix::Scaling(sx, sy));
    object->SetCTM(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f);
    WriteBoundary(object, box);
}

bool CQD_PageObjectHandler::OnLButtonDown(IQD_PageView* /*view*/, IQD_PageObject* /*object*/,
                                          const QPoint& /*point*/) {
    // Accepts the press; the manager selects nothing and arms no drag when a handler answers
    // false.
    return true;
}

bool CQD_PageObjectHandler::OnMouseHover(IQD_PageView* view, IQD_PageObject* object, const QPoint& point) {
    // Only a selected object can have a handle under the mouse; 0 means none. The value lasts
    // until the next hover, and GetDragMode and GetActiveHandle answer from it.
    m_handle = object && object->IsSelected() ? GetResizeHandleAt(FrameOf(view, object), point) : 0;
    SetHandleCursor(m_handle, view);
    return true;
}

bool CQD_PageObjectHandler::ToolServes(int filter) const {
    IQD_OFD_Provider* provider = OfdProvider(m_app);
    if (!provider || provider->GetCurrentToolName() != QLatin1String(kPageObjectToolName)) return false;
    auto* tool = dynamic_cast<CQD_PageObjectToolHandler*>(provider->GetCurrentToolHandler());
    // Filter 0 lets every kind through. With filter 2 only the image handler is enabled, and the
    // manager treats text and path objects as if they had no handler.
    const int current = tool ? tool->GetObjectFilter() : 0;
    return current == 0 || current == filter;
}
