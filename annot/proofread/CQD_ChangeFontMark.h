// The change-font mark: the user drags over text with "ProofRead_ChangeFont";
// every page of the selection gets a "ChangeFont" mark, the outline of its
// selected lines and the double-T symbol beside the outline's upper right
// corner (BuildChangeFontSymbol), all of one release one undo step. The
// mark is selected, deleted and given a pop-up note; it never moves.
// GUI thread only.
#pragma once

#include "annot/proofread/CQD_TextMarkBase.h"

class CQD_ChangeFontToolHandler : public CQD_OutlineMarkToolHandler {
public:
    explicit CQD_ChangeFontToolHandler(IQD_App* app);

protected:
    XK::CPathData* BuildSecondPart(const XK::CPathData* outline) override;
};

class CQD_ChangeFontAnnot : public CQD_OutlineMarkAnnot {
public:
    CQD_ChangeFontAnnot(XK::CAnnot* annot, IQD_PageView* view)
        : CQD_OutlineMarkAnnot(annot, view, QStringLiteral("ChangeFont")) {}
};

class CQD_ChangeFontAnnotHandler : public CQD_OutlineMarkAnnotHandler {
public:
    explicit CQD_ChangeFontAnnotHandler(IQD_App* app)
        : CQD_OutlineMarkAnnotHandler(app, QStringLiteral("ChangeFont"), QStringLiteral("ProofRead_ChangeFont")) {}

    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_ChangeFontAnnot(annot, view) : nullptr;
    }
};
