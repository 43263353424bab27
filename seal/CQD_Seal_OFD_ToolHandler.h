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

#include "ofd/pdfext/CFX_RectF.h"
#include "seal/CQD_SealToolBase.h"

class IQD_Base_Document;

class CQD_Seal_OFD_ToolHandler : public CQD_SealToolBase {
public:
    CQD_Seal_OFD_ToolHandler(IQD_App* app, CQD_Seal_Instance* module);

    QString GetName() override { return QStringLiteral("Seal Tool"); }
    // Drops the chosen seal.
    void Deactivate() override;
    // The document's remembered seal goes.
    void ForgetDocument(IQD_Base_Document* document) override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView*, const QPoint&) override { return true; }
    // Cancels the placement.
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    // The preview at the pointer.
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The seal, millimetres of the page, in device pixels on the view.
    QSize SealDeviceSize(IQD_PageView* view) const override;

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
    void MakeHandCurrent() override;

    std::map<IQD_Base_Document*, QString> m_adjustProviders;
    std::map<IQD_Base_Document*, QString> m_adjustSeals;
};
