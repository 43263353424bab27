/*
 * Keeps one lazily made path object as a mark's editable outline and refills that object from the
 * appearance.
 */
#include "annot/proofread/CQD_ProofReadMarkAnnot.h"

#include "annot/proofread/ProofReadMarks.h"
#include "ofd/page/CPathData.h"

CQD_ProofReadMarkAnnot::CQD_ProofReadMarkAnnot(XK::CAnnot* annot, IQD_PageView* view) : CQD_BaseAnnot(annot, view) {}

CQD_ProofReadMarkAnnot::~CQD_ProofReadMarkAnnot() = default;

// The same path object, loaded again: a handler holding it mid-gesture
// never keeps a freed one.
void CQD_ProofReadMarkAnnot::ReloadGeometry() { LoadWorkingPath(); }

XK::CPathData* CQD_ProofReadMarkAnnot::GetWorkingPath() {
    if (!m_working) LoadWorkingPath();
    return m_working.get();
}

void CQD_ProofReadMarkAnnot::LoadWorkingPath() {
    if (!m_working) m_working.reset(XK::CPathData::Create());
    LoadMarkPoints(this, -1, m_working.get());
}

// Sets only the Boundary and does not call LoadWorkingPath itself; a caller that needs the
// outline's points at the new place reloads them afterwards.
void CQD_ProofReadMarkAnnot::TranslateMark(float dx, float dy) {
    XK::CFX_RectF b = GetBoundary();
    b.left += dx;
    b.top += dy;
    SetBoundary(b);
}
