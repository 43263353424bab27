/*
 * Answers geometry, hit and drawing requests for these marks from the path points in their
 * appearance. The working path is cached in the mark, while the first and second paths are fresh
 * copies on each call, which callers here hold in a unique_ptr so that they are freed on return.
 */
#include "annot/proofread/CQD_ProofReadBaseAnnot.h"

#include <QPainter>

#include "annot/graphic/GraphicRoutines.h"
#include "annot/proofread/ProofReadMarks.h"
#include "docview/IQD_PageView.h"
#include "ofd/page/CPathData.h"

namespace {

constexpr int kCursorArrow = 1;

// Null for an annotation of another class, so callers test the result before using it.
CQD_ProofReadBaseAnnot* Mark(IQD_Annot* annot) { return dynamic_cast<CQD_ProofReadBaseAnnot*>(annot); }

}  // namespace

CQD_ProofReadBaseAnnot::CQD_ProofReadBaseAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_BaseAnnot(annot, view) {}

CQD_ProofReadBaseAnnot::~CQD_ProofReadBaseAnnot() = default;

XK::CPathData* CQD_ProofReadBaseAnnot::GetWorkingPath() {
    if (!m_working) LoadWorkingPath();
    return m_working.get();
}

// Refills the existing object when called again, so a pointer from GetWorkingPath stays valid. An
// override must call this one: m_working is private, and GetWorkingPath would return null if it
// stayed unset.
void CQD_ProofReadBaseAnnot::LoadWorkingPath() {
    if (!m_working) m_working.reset(XK::CPathData::Create());
    LoadMarkPoints(this, -1, m_working.get());
}

XK::CPathData* CQD_ProofReadBaseAnnot::GetFirstPathPoints() {
    XK::CPathData* out = XK::CPathData::Create();
    LoadMarkPoints(this, 0, out);
    return out;
}

XK::CPathData* CQD_ProofReadBaseAnnot::GetSecondPathPoints() {
    XK::CPathData* out = XK::CPathData::Create();
    LoadMarkPoints(this, 1, out);
    return out;
}

QPoint CQD_ProofReadBaseAnnot::GetPopupAnchor() {
    const std::unique_ptr<XK::CPathData> first(GetFirstPathPoints());
    return OutlinePopupAnchor(GetPageView(), this, first.get());
}

void CQD_ProofReadBaseAnnotHandler::GetDeviceRect(QRect& out, IQD_PageView* view, IQD_Annot* annot) {
    CQD_ProofReadBaseAnnot* mark = Mark(annot);
    out = MarkDeviceRect(view, mark ? mark->GetWorkingPath() : nullptr);
}

// The point is tested against the strokes of outline and symbol with the mark's line width, not
// against the device rectangle.
bool CQD_ProofReadBaseAnnotHandler::HitTest(IQD_PageView* view, IQD_Annot* annot, const QPoint& point) {
    CQD_ProofReadBaseAnnot* mark = Mark(annot);
    if (!mark) return false;
    const std::unique_ptr<XK::CPathData> first(mark->GetFirstPathPoints());
    const std::unique_ptr<XK::CPathData> second(mark->GetSecondPathPoints());
    return StrokeHitTest(view, mark->GetLineWidth(), point, first.get(), second.get());
}

void CQD_ProofReadBaseAnnotHandler::Draw(IQD_PageView* view, IQD_Annot* annot, QPainter* painter, QPaintDevice*) {
    CQD_ProofReadBaseAnnot* mark = Mark(annot);
    // An unselected mark gets nothing drawn here.
    if (!mark || !painter || !mark->IsSelected()) return;
    const std::unique_ptr<XK::CPathData> first(mark->GetFirstPathPoints());
    painter->save();
    QPen pen(QColor(kMarkSelectionRgb[0], kMarkSelectionRgb[1], kMarkSelectionRgb[2]));
    // A cosmetic pen of width 0 stays one pixel wide whatever the painter's scale.
    pen.setCosmetic(true);
    pen.setWidth(0);
    painter->setPen(pen);
    painter->drawPath(MarkDevicePath(view, first.get()));
    painter->restore();
}

bool CQD_ProofReadBaseAnnotHandler::OnLButtonDblClk(IQD_PageView* view, IQD_Annot* annot, const QPoint&) {
    return ToggleMarkPopup(m_app, view, annot);
}

bool CQD_ProofReadBaseAnnotHandler::OnMouseHover(IQD_PageView* view, IQD_Annot*, const QPoint&) {
    SetViewCursor(view, kCursorArrow);
    return true;
}
