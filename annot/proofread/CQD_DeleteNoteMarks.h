// The delete and note marks: the user drags over text with
// "ProofRead_Delete" or "ProofRead_Note"; every page of the selection gets a
// "Delete" mark (the outline of its selected lines and a looped tail,
// BuildDeleteTail) or a "Note" mark (the outline and a curve ending in three
// circles, BuildNoteTail), all of one release one undo step. The marks are
// hit on both parts, framed along the outline, deleted and given a pop-up
// note; they never move. GUI thread only.
#pragma once

#include "annot/proofread/CQD_TextMarkBase.h"

class CQD_DeleteToolHandler : public CQD_OutlineMarkToolHandler {
public:
    explicit CQD_DeleteToolHandler(IQD_App* app);

protected:
    XK::CPathData* BuildSecondPart(const XK::CPathData* outline) override;
};

class CQD_NoteToolHandler : public CQD_OutlineMarkToolHandler {
public:
    explicit CQD_NoteToolHandler(IQD_App* app);

protected:
    XK::CPathData* BuildSecondPart(const XK::CPathData* outline) override;
};

class CQD_DeleteAnnot : public CQD_OutlineMarkAnnot {
public:
    CQD_DeleteAnnot(XK::CAnnot* annot, IQD_PageView* view)
        : CQD_OutlineMarkAnnot(annot, view, QStringLiteral("Delete")) {}
};

class CQD_NoteAnnot : public CQD_OutlineMarkAnnot {
public:
    CQD_NoteAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_OutlineMarkAnnot(annot, view, QStringLiteral("Note")) {}
};

class CQD_DeleteAnnotHandler : public CQD_OutlineMarkAnnotHandler {
public:
    explicit CQD_DeleteAnnotHandler(IQD_App* app)
        : CQD_OutlineMarkAnnotHandler(app, QStringLiteral("Delete"), QStringLiteral("ProofRead_Delete")) {}

    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_DeleteAnnot(annot, view) : nullptr;
    }
};

class CQD_NoteAnnotHandler : public CQD_OutlineMarkAnnotHandler {
public:
    explicit CQD_NoteAnnotHandler(IQD_App* app)
        : CQD_OutlineMarkAnnotHandler(app, QStringLiteral("Note"), QStringLiteral("ProofRead_Note")) {}

    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_NoteAnnot(annot, view) : nullptr;
    }
};
