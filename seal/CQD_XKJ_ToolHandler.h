// The tool "XKJ Tool" of OFD document windows: two-stage signing with the
// seal chosen in the signing service. The first stage (mode 0) seals an
// unsigned document where the user releases the mouse (a "Seal" signature
// that leaves the annotations unprotected and reserves 100000 object IDs,
// then a "Sign" signature over the signature list) and adds the font
// resource "宋体". The second stage (mode 1) replaces the "Sign" signature
// by a second seal at the release point and a "Sign" signature over a new
// "xkj" annotation with the tool's text, whose IDs come from the reserved
// room, so that Document.xml and every part the first seal covers stay as
// they were. Every signed copy is written beside the document's file and
// put in place by ReplaceDocumentFile.
//
// The preview follows the pointer as with the seal tool; the press, the
// right button and deactivation are the seal tool's. The seal module makes
// the tool and files it with the OFD provider, which owns it. GUI thread
// only.
#pragma once

#include <cstdint>

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class CQD_Seal_Instance;
class CQD_Seal_OFD_ToolHandler;
class IQD_App;

namespace XK {
class CAnnot;
class CDocument;
}  // namespace XK

class CQD_XKJ_ToolHandler : public IQD_ToolHandler {
public:
    // The modes: which stage a release runs.
    static constexpr int kFirstStage = 0;
    static constexpr int kSecondStage = 1;

    CQD_XKJ_ToolHandler(IQD_App* app, CQD_Seal_Instance* module) : m_app(app), m_module(module) {}

    QString GetName() override { return QStringLiteral("XKJ Tool"); }
    // The seal tool's: the chosen seal goes.
    void Deactivate() override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    // Runs the stage of the mode at the pointer, then "Hand" is current.
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    // The seal tool's: the right button cancels, without a context menu.
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    // The preview at the pointer.
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The module goes before the provider that owns the tool: from then on
    // the tool has no seal to place.
    void DetachModule() { m_module = nullptr; }

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // The text of the second stage's annotation.
    void SetText(const QString& text) { m_text = text; }
    QString GetText() const { return m_text; }
    QPoint GetPointerPos() const { return m_pointer; }
    bool IsTracking() const { return m_tracking; }

    // The ID of the first font resource named "宋体" of the document's
    // resource parts, in order; 0 when there is none.
    static uint32_t FindSimSunFontID(XK::CDocument* document);
    // A "xkj" annotation at (x, y) (page millimetres) on the page, with
    // text in the "宋体" resource at 15 points; null without the page's
    // annotation list or when an ID cannot be had (nothing is left then).
    XK::CAnnot* CreateXkjAnnot(XK::CDocument* document, int pageIndex, const QString& text, float x, float y);

private:
    CQD_Seal_OFD_ToolHandler* SealTool() const;
    // The checks of both stages: the release on the page, a chosen seal
    // with a picture, an OFD document with its own file (or held in memory)
    // that no other program locks (else the message).
    bool CanSign(IQD_PageView* view, const QPoint& point);
    bool RunFirstStage(IQD_PageView* view);
    bool RunSecondStage(IQD_PageView* view);
    // The chosen seal's signature of that type over the active document,
    // at the pointer, put in place of the document's file.
    bool SignAtPoint(IQD_PageView* view, const QString& signType, bool listReferenced, int protection);
    // The second stage's "Sign" signature over a new "xkj" annotation made
    // with IDs of the reserved room.
    bool SignAddition(IQD_PageView* view, const QString& signType);
    // AddSeal_OFD at rect (page millimetres) and the file replacement; on a
    // failed replacement the message, and the new signature goes again.
    bool ApplySeal(int pageIndex, const XK::CFX_RectF& rect, const QString& signType, bool listReferenced,
                   int protection);
    // The seal's rectangle centred on the pointer, in page millimetres.
    XK::CFX_RectF SealRectAtPointer(IQD_PageView* view) const;
    QSize SealDeviceSize(IQD_PageView* view) const;
    // After a stage: the views drawn again when signed; "Hand", the flags
    // cleared and the signature panel refreshed in every case.
    void EndStage(IQD_PageView* view, bool signedOk);

    IQD_App* m_app;
    CQD_Seal_Instance* m_module;
    QPoint m_pointer;
    bool m_tracking = false;
    bool m_busy = false;
    int m_mode = kFirstStage;
    QString m_text;
};
