// The transfer marks, a pair made in two steps with "ProofRead_Transfer":
// the user selects text on one page (the selection never leaves the page
// of the press) and gets a "TransferTo" mark outlining it, with the remark
// "转移到第？页"; the tool then waits for the destination. A click on a
// character of the same document asks "确定将批注移出内容移入到此处？";
// Yes puts a "TransferFrom" caret at the insertion position, with the
// remark "从第%1页移入：" and the text, and links the two: each carries the
// other's page number and ID in "RelationPageIndex" and "RelationAnnotID",
// and the To mark's remark becomes "移出到第%1页" (shown in its open
// pop-up). Cancel, or a click on no character, keeps waiting.
//
// The waiting belongs to the document of the To mark: it ends when another
// tool is chosen, when that document's view goes or it is deactivated, when
// the To mark is deleted or its wrapper released; a click in another
// document's page view is never the destination. Neither mark is recorded
// for undo (both set the document modified). The relation parameters are
// written, never read: a later reader must treat them as untrusted. The
// rules are TransferEngine's. GUI thread only.
#pragma once

#include <QString>

#include "annot/proofread/CQD_TextMarkBase.h"
#include "annot/proofread/TransferEngine.h"

class IQD_Base_Document;

class CQD_TransferToolHandler : public CQD_TextMarkToolHandler {
public:
    explicit CQD_TransferToolHandler(IQD_App* app);

    void Deactivate() override { Forget(); }
    void ForgetDocument(IQD_Base_Document* document) override;
    // Before the annotation list deletes an annotation.
    void CommitEdit(XK::CAnnot* annot) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonDblClk(IQD_PageView*, const QPoint&) override { return true; }

    bool IsWaiting() const { return m_engine.IsWaiting(); }
    IQD_Annot* PendingToMark() const { return m_engine.IsWaiting() ? m_pendingTo : nullptr; }
    const QString& SelectedText() const { return m_text; }

    // The wrapper goes: when it is the pending To mark, the waiting ends.
    void ForgetPendingToMark(IQD_Annot* wrapper);
    // The document is no longer the active one: its waiting ends.
    void ForgetWaitingIn(IQD_Base_Document* document);

    // The To mark over the view's selected lines, for which the tool then
    // waits; null when none is made.
    IQD_Annot* CreateToMark(IQD_PageView* view);
    // The From mark at the insertion box (page millimetres) and the link of
    // the pair; null when none is made.
    IQD_Annot* CreateFromMark(IQD_PageView* view, const XK::CFX_RectF& insertBox);

private:
    void Forget();

    // The rules; the To mark is kept here for its use, valid while the
    // engine waits.
    TransferEngine m_engine;
    IQD_Annot* m_pendingTo = nullptr;
    QString m_text;
};

class CQD_TransferAnnot : public CQD_TextMarkAnnot {
public:
    CQD_TransferAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_TextMarkAnnot(annot, view, {}, Anchor::kCorner) {}
};

// One object for "TransferFrom" (hit and framed in its box), one for
// "TransferTo" (hit on its stroke, framed along it).
class CQD_TransferAnnotHandler : public CQD_TextMarkAnnotHandler {
public:
    CQD_TransferAnnotHandler(IQD_App* app, const QString& subtype);

    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_TransferAnnot(annot, view) : nullptr;
    }
    // Tells the transfer tool first.
    void ReleaseAnnot(IQD_Annot* annot) override;
};
