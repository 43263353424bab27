// What the seal tools (OFD, PDF and the XKJ tool) share: the seal the seal
// command chose in the signing service, its preview under the pointer
// (held inside the page), the tracking and hold flags, and cancelling or
// leaving a placement. Each tool adds its units (the seal's size on its
// views), the preview's turn and what a left release does.
//
// GUI thread only.
#pragma once

#include <memory>

#include <QPoint>
#include <QSize>

#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_Seal_Instance;
class CSeal_Sign;
class IQD_App;
class QImage;
class QPainter;
struct SealInfo;

// ---- geometry shared by the seal tools --------------------------------------

// Whether the point lies on the page rectangle (left and top inclusive).
bool IsPointOnSealPage(const XK::CFX_RectF& page, const QPoint& point);
// The pointer moved so that a seal of that device size centred on it stays
// on the page: x raised to int(left + half width) when below it and lowered
// to int(left + width - half width) when above it (halves are integer
// halves), each test on the unclamped x; y the same.
QPoint ClampSealPointer(const QPoint& point, const XK::CFX_RectF& page, const QSize& sealSize);
// The preview picture: scaled to size ignoring the aspect ratio (smooth),
// then turned by degrees (fast).
QImage SealPreviewImage(const QImage& picture, const QSize& size, int degrees);
// Draws the preview of the picture at that device size, turned by degrees,
// centred on the pointer.
void DrawSealPreview(QPainter* painter, const QImage& picture, const QSize& size, int degrees,
                     const QPoint& pointer);

class CQD_SealToolBase : public IQD_ToolHandler {
public:
    bool HasCapture() override { return m_tracking; }
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    // Over the page the preview follows the pointer, held inside the page
    // edges while a seal is chosen; off the page the move is not taken.
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;

    // The module goes before the provider that owns the tool: from then on
    // the tool has no seal to place.
    void DetachModule() { m_module = nullptr; }
    // Where the preview stands (device pixels of the page views' widget).
    void SetPointerPos(const QPoint& point) { m_pointer = point; }
    QPoint GetPointerPos() const { return m_pointer; }
    bool IsTracking() const { return m_tracking; }
    // The chosen seal's size in device pixels on the view; empty without one.
    virtual QSize SealDeviceSize(IQD_PageView* view) const = 0;

protected:
    // Neither is owned.
    CQD_SealToolBase(IQD_App* app, CQD_Seal_Instance* module) : m_app(app), m_module(module) {}

    CSeal_Sign* Signer() const;
    // The chosen seal; null without one (or without the module).
    std::shared_ptr<SealInfo> CurrentSeal() const;
    // Whether a seal with a picture is chosen.
    bool HasSealPicture() const;
    // The chosen seal, millimetres of an OFD page, in device pixels on the
    // view; empty without one.
    QSize MillimetreSealSize(IQD_PageView* view) const;
    // The chosen seal's rectangle in page millimetres of an OFD page,
    // centred on the device point; empty without a seal.
    XK::CFX_RectF MillimetreSealRect(IQD_PageView* view, const QPoint& point) const;
    // Asks the view's display view for a paint.
    static void RepaintView(IQD_PageView* view);
    // A press on the page starts tracking at the point; false off the page.
    bool StartTracking(IQD_PageView* view, const QPoint& point);
    // The preview at the pointer, turned by degrees; then moves are shown
    // again.
    void DrawPreview(IQD_PageView* view, QPainter* painter, int degrees);
    // Drops the chosen seal and redraws the active document (refresh as
    // its UpdateView takes it); nothing without a chosen seal.
    void DropSeal(bool refresh);
    // A right release: the seal dropped, the signing flag cleared, the
    // active document redrawn and the placement left.
    void CancelPlacement(bool refresh);
    // Leaves the placement: "Hand" current, the flags cleared.
    void EndPlacement();
    // Makes "Hand" the current tool of the tool's own provider.
    virtual void MakeHandCurrent() = 0;

    IQD_App* m_app;
    CQD_Seal_Instance* m_module;
    QPoint m_pointer;
    bool m_tracking = false;
    // Set from a release until the next paint: moves meanwhile only note
    // the pointer.
    bool m_hold = false;
};
