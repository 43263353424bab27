/*
 * Treats an annotation as one rectangle, its Boundary converted to device pixels by BoxRect, and
 * draws, hit-tests and drags that rectangle. A button press stores the handle and drag mode that
 * the later resize calls read, so it has to come first. While a drag runs, just an ink outline is
 * added to the view; the Boundary changes when the drag ends. Counters record the calls for the
 * tests to check.
 */
#include "tests/annot/support/TestBoxHandler.h"

#include "annot/AnnotBoxHandles.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/IQD_PageView.h"
#include "ofd/document/CAnnot.h"

namespace annottest {

QRect BoxRect(IQD_PageView* view, IQD_Annot* annot) { return view->PageRectToDevice(annot->GetBoundary()); }

IQD_Annot* TestBoxHandler::WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) {
    // The popup switch is copied here, so changing it later does not affect annotations already
    // wrapped.
    return new TestBoxAnnot(annot, view, popup);
}

IQD_Annot* TestBoxHandler::CreateAnnot(const QString&, IQD_PageView*) { return nullptr; }

void TestBoxHandler::ReleaseAnnot(IQD_Annot* annot) {
    ++released;
    delete annot;
}

void TestBoxHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) { out = BoxRect(view, annot); }

bool TestBoxHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    return HitTestBoxWithHandles(view, annot->GetBoundary(), point);
}

void TestBoxHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    ++draws;
    if (!annot->IsSelected()) return;
    auto* document = dynamic_cast<CQD_OFD_Document*>(view->GetDocument());
    DrawSelectionFrame(painter, BoxRect(view, annot), document && document->GetCurrentAnnot() == annot);
}

bool TestBoxHandler::IsEnabled(int kind) {
    switch (kind) {
        case 0: return enabledPointer;
        case 1: return movable;
        case 2: return deletable;
        default: return false;
    }
}

bool TestBoxHandler::OnKeyDown(int) {
    ++keyDowns;
    return true;
}

bool TestBoxHandler::OnLButtonDown(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    // Handles count on a selected box alone; 0 means none was hit, which leaves mode 1.
    handle = annot->IsSelected() ? GetResizeHandleAt(BoxRect(view, annot), point) : 0;
    dragMode = handle ? 2 : 1;
    return true;
}

void TestBoxHandler::OnMoveDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    view->AddInkRect(BoxRect(view, annot).translated(offset));
}

void TestBoxHandler::OnMoveEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& offset) {
    // The offset is a device distance, so two points are converted and subtracted to cancel the
    // page's position: if (0,0) maps to x = -5 and the offset to x = -2.5, left grows by 2.5.
    const QPointF origin = view->DevicePointToPage(0, 0);
    const QPointF moved = view->DevicePointToPage(offset.x(), offset.y());
    XK::CFX_RectF box = annot->GetBoundary();
    box.left += static_cast<float>(moved.x() - origin.x());
    box.top += static_cast<float>(moved.y() - origin.y());
    annot->SetBoundary(box);
}


void TestBoxHandler::OnResizeDrag(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    view->AddInkRect(ResizeRectByHandle(BoxRect(view, annot), handle, point));
}

void TestBoxHandler::OnResizeEnd(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    const QRect r = ResizeRectByHandle(BoxRect(view, annot), handle, point);
    annot->SetBoundary(view->DeviceRectToPage(r.left(), r.top(), r.right(), r.bottom()));
}

}  // namespace annottest
