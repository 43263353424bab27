// The tool "Seal Tool" of OFD document windows. After the seal command has
// chosen a seal in the signing service, the seal's picture follows the
// pointer over the page (held inside the page edges, turned with the page);
// a left release applies the seal there: the signing service writes a
// signed copy beside the document's file, the copy replaces the file and
// the document is read from it again. A right release cancels. With fine
// adjustment the release lays a movable "SignAdjust" stamp instead, which
// ApplyAdjustedSeal later turns into the real seal at the stamp's place.
//
// The seal module makes the tool and files it with the OFD provider, which
// owns it. GUI thread only.
#pragma once

#include <map>

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_Seal_Instance;
class IQD_App;
class IQD_Base_Document;
class QImage;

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
// centred on the pointer. Both seal tools draw their seal with it.
void DrawSealPreview(QPainter* painter, const QImage& picture, const QSize& size, int degrees,
                     const QPoint& pointer);

class CQD_Seal_OFD_ToolHandler : public IQD_ToolHandler {
public:
    CQD_Seal_OFD_ToolHandler(IQD_App* app, CQD_Seal_Instance* module);

    QString GetName() override { return QStringLiteral("Seal Tool"); }
    // Drops the chosen seal.
    void Deactivate() override;
    // The document's remembered seal goes.
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return m_tracking; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, const QPoint&) override { return true; }
    // Cancels the placement.
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    // The preview at the pointer.
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The module goes before the provider that owns the tool: from then on
    // the tool has no seal to place.
    void DetachModule() { m_module = nullptr; }

    // Where the preview stands (device pixels of the page views' widget).
    void SetPointerPos(const QPoint& point) { m_pointer = point; }
    QPoint GetPointerPos() const { return m_pointer; }
    bool IsTracking() const { return m_tracking; }

    // The seal remembered for the active document when its "SignAdjust"
    // stamp was laid, applied at boundary (page millimetres) on the view's
    // page; afterwards "Hand" is current, the signature panel refreshed and
    // the document's unlocked seal cleared. Whether the seal was applied.
    bool ApplyAdjustedSeal(IQD_PageView* view, const XK::CFX_RectF& boundary);
    // The current seal at rect (page millimetres) on the active document's
    // page, with the checks, messages and file replacement of a placement
    // by mouse. Whether the seal was applied.
    bool AddSeal(int pageIndex, const QRectF& rect);

private:
    // A placement at the pointer position (its page point is the seal's
    // centre).
    bool AddSeal(IQD_PageView* view, const QPoint& point);
    // The seal at boundary on the view's page: signed, put in place, read
    // again.
    bool SealAt(int pageIndex, const XK::CFX_RectF& boundary);
    bool AddAdjustableSeal(IQD_PageView* view, const QPoint& point);
    // The seal's size in device pixels on the view.
    QSize SealDeviceSize(IQD_PageView* view) const;
    // Leaves the placement: "Hand" current, the flags cleared.
    void EndPlacement();

    IQD_App* m_app;
    CQD_Seal_Instance* m_module;
    QPoint m_pointer;
    bool m_tracking = false;
    bool m_hold = false;
    std::map<IQD_Base_Document*, QString> m_adjustProviders;
    std::map<IQD_Base_Document*, QString> m_adjustSeals;
};
