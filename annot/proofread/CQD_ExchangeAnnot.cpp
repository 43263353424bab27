/*
 * Binds an exchange mark to its kind by writing that kind's subtype, and takes the pop-up anchor
 * from the working path.
 */
#include "annot/proofread/CQD_ExchangeAnnot.h"

#include "annot/proofread/ProofReadMarks.h"

CQD_ExchangeAnnot::CQD_ExchangeAnnot(XK::CAnnot* annot, IQD_PageView* view, ExchangeKind kind)
    : CQD_ProofReadMarkAnnot(annot, view), m_kind(kind) {
    if (annot) SetSubtype(QString::fromLatin1(TraitsOf(kind).subtype).toStdWString());
}

QPoint CQD_ExchangeAnnot::GetPopupAnchor() { return CornerPopupAnchor(GetPageView(), this, GetWorkingPath()); }
