// The replace and insert marks.
//
// Replace: the user drags over text with "ProofRead_Replace" (across
// pages); every page of the selection gets a "Replace" mark, a strike line
// through each selected line (BuildStrikeLine, the style's line width above
// its middle) and a caret after the last (BuildCaret), each page one undo
// step. Its path objects' boxes are its parts (GetPartRects): the handler
// frames each of them. Insert: a click with "ProofRead_Insert" puts a
// caret with a stem at the insertion position under the pointer (an
// "Insert" mark, one undo step), hit and framed in its box. Neither asks
// for a text; the pop-up note takes one. GUI thread only.
#pragma once

#include <QVector>

#include "annot/proofread/CQD_TextMarkBase.h"

class CQD_ReplaceToolHandler : public CQD_TextMarkToolHandler {
public:
    explicit CQD_ReplaceToolHandler(IQD_App* app);

    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;

    // Every page of the selection, one mark and one undo step each.
    void CreateReplaceMarks();
    // The mark of one page's line rectangles (page millimetres, in line
    // order); null when the page takes none.
    IQD_Annot* CreateReplaceMark(IQD_PageView* view, const QVector<XK::CFX_RectF>& lines);
};

class CQD_InsertToolHandler : public CQD_TextMarkToolHandler {
public:
    explicit CQD_InsertToolHandler(IQD_App* app);

    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;

    // The caret and stem at the insertion box (page millimetres).
    IQD_Annot* CreateInsertMark(IQD_PageView* view, const XK::CFX_RectF& insertBox);
};

class CQD_ReplaceAnnot : public CQD_TextMarkAnnot {
public:
    CQD_ReplaceAnnot(XK::CAnnot* annot, IQD_PageView* view)
        : CQD_TextMarkAnnot(annot, view, QStringLiteral("Replace"), Anchor::kBox) {}

    // The boxes of the strike lines and the caret, page millimetres (empty
    // without path objects).
    void GetPartRects(QVector<XK::CFX_RectF>& out) { MarkPartRects(this, out); }
};

class CQD_InsertAnnot : public CQD_TextMarkAnnot {
public:
    CQD_InsertAnnot(XK::CAnnot* annot, IQD_PageView* view)
        : CQD_TextMarkAnnot(annot, view, QStringLiteral("Insert"), Anchor::kBox) {}
};

class CQD_ReplaceAnnotHandler : public CQD_TextMarkAnnotHandler {
public:
    explicit CQD_ReplaceAnnotHandler(IQD_App* app)
        : CQD_TextMarkAnnotHandler(app, QStringLiteral("Replace"), QStringLiteral("ProofRead_Replace"), Hit::kStroke,
                                   Frame::kParts) {}
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_ReplaceAnnot(annot, view) : nullptr;
    }
};

class CQD_InsertAnnotHandler : public CQD_TextMarkAnnotHandler {
public:
    explicit CQD_InsertAnnotHandler(IQD_App* app)
        : CQD_TextMarkAnnotHandler(app, QStringLiteral("Insert"), QStringLiteral("ProofRead_Insert"), Hit::kBox,
                                   Frame::kBox) {}
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_InsertAnnot(annot, view) : nullptr;
    }
};
