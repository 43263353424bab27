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
#include <QSize>
#include <QString>

#include "ofd/pdfext/CFX_RectF.h"
#include "seal/CQD_SealToolBase.h"

class CQD_Seal_OFD_ToolHandler;

namespace XK {
class CAnnot;
class CDocument;
}  // namespace XK

class CQD_XKJ_ToolHandler : public CQD_SealToolBase {
public:
    // The modes: which stage a release runs.
    static constexpr int kFirstStage = 0;
    static constexpr int kSecondStage = 1;

    CQD_XKJ_ToolHandler(IQD_App* app, CQD_Seal_Instance* module) : CQD_SealToolBase(app, module) {}

    QString GetName() override { return QStringLiteral("XKJ Tool"); }
    // The seal tool's: the chosen seal goes.
    void Deactivate() override;
    // Unlike the seal tools, the tool never holds the pointer and leaves
    // double clicks to the view.
    bool HasCapture() override { return false; }
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return false; }
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    // Runs the stage of the mode at the pointer, then "Hand" is current.
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    // The seal tools' move, except that without a seal picture to place
    // the move is not taken (the pointer is still noted over the page).
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    // The seal tool's: the right button cancels, without a context menu.
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    // The preview at the pointer, turned with the page; false without a
    // seal picture.
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The seal, millimetres of the page, in device pixels on the view.
    QSize SealDeviceSize(IQD_PageView* view) const override;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // The text of the second stage's annotation.
    void SetText(const QString& text) { m_text = text; }
    QString GetText() const { return m_text; }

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
    // After a stage: the views drawn again when signed; "Hand", the flags
    // cleared and the signature panel refreshed in every case.
    void EndStage(IQD_PageView* view, bool signedOk);
    void MakeHandCurrent() override;

    // The base's hold flag is the tool's busy flag: set while a stage
    // signs, cleared by the next paint.
    int m_mode = kFirstStage;
    QString m_text;
};
