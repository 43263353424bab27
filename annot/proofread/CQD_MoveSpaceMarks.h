// The move and space marks, placed at one spot of the text.
//
// Move: "ProofRead_MoveForword" marks the characters before the one clicked
// with a bracket open to the left ("MoveForword", CalcMoveForwardRect);
// "ProofRead_MoveBack" marks the part of the first line a drag selects with
// a bracket open to the right ("MoveBack"). A press that is not on a
// character makes no mark. Space: "ProofRead_IncreaseSpace" and
// "ProofRead_ReduceSpace" put a V or an inverted V above the insertion
// position clicked ("IncreaseSpace", "ReduceSpace"). Each mark is one undo
// step. The move marks are hit on their stroke and framed along it, the
// space marks hit and framed in their box. GUI thread only.
#pragma once

#include <vector>

#include "annot/proofread/CQD_TextMarkBase.h"

class CQD_MoveToolHandler : public CQD_TextMarkToolHandler {
public:
    // "ProofRead_MoveForword" or "ProofRead_MoveBack".
    CQD_MoveToolHandler(IQD_App* app, const QString& toolName);

    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;

    bool IsForward() const { return m_forward; }
    // The back tool's rectangle: the first selected line of the drag so far.
    const XK::CFX_RectF& SavedRect() const { return m_saved; }

    // The rectangle of a forward move at the clicked character box among
    // the page's character boxes (page order), visibleLeft the left edge of
    // the page's visible box: from the previous character of the line (a
    // box the band from visibleLeft to the character's left edge overlaps,
    // its top within 0.5 mm) to the clicked character's right edge when a
    // gap of more than 0.5 mm lies between them, else the two character
    // widths ending at the clicked character's right edge; without a
    // previous character the two widths before the clicked one.
    static XK::CFX_RectF CalcMoveForwardRect(const std::vector<XK::CFX_RectF>& boxes, float visibleLeft,
                                             const XK::CFX_RectF& box);
    // The bracket on the rectangle as a mark of the tool's subtype.
    IQD_Annot* CreateMoveMark(IQD_PageView* view, const XK::CFX_RectF& rect);

private:
    bool m_forward;
    bool m_onCharacter = false;
    QPoint m_press;
    XK::CFX_RectF m_saved;
};

class CQD_SpaceToolHandler : public CQD_TextMarkToolHandler {
public:
    // "ProofRead_IncreaseSpace" or "ProofRead_ReduceSpace".
    CQD_SpaceToolHandler(IQD_App* app, const QString& toolName);

    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;

    // The V at the insertion box (page millimetres).
    IQD_Annot* CreateSpaceMark(IQD_PageView* view, const XK::CFX_RectF& insertBox);

private:
    bool m_increase;
};

class CQD_MoveAnnot : public CQD_TextMarkAnnot {
public:
    CQD_MoveAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_TextMarkAnnot(annot, view, {}, Anchor::kCorner) {}
};

class CQD_SpaceAnnot : public CQD_TextMarkAnnot {
public:
    CQD_SpaceAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_TextMarkAnnot(annot, view, {}, Anchor::kBox) {}
};

class CQD_MoveAnnotHandler : public CQD_TextMarkAnnotHandler {
public:
    CQD_MoveAnnotHandler(IQD_App* app, const QString& toolName);
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_MoveAnnot(annot, view) : nullptr;
    }
};

class CQD_SpaceAnnotHandler : public CQD_TextMarkAnnotHandler {
public:
    CQD_SpaceAnnotHandler(IQD_App* app, const QString& toolName);
    IQD_Annot* WrapAnnot(XK::CAnnot* annot, IQD_PageView* view) override {
        return annot ? new CQD_SpaceAnnot(annot, view) : nullptr;
    }
};
