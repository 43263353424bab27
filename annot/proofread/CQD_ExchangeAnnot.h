// The near and far exchange marks ("NearExchange", "FarExchange"): Path
// annotations whose appearance holds the meander as one open path. The
// constructor writes the kind's Subtype (SetSubtype writes only a
// different one); the pop-up note hangs at the outline's upper right point
// (CornerPopupAnchor). GUI thread only.
#pragma once

#include "annot/proofread/CQD_ProofReadMarkAnnot.h"
#include "annot/proofread/ExchangeGeometry.h"

class CQD_ExchangeAnnot : public CQD_ProofReadMarkAnnot {
public:
    CQD_ExchangeAnnot(XK::CAnnot* annot, IQD_PageView* view, ExchangeKind kind);

    QPoint GetPopupAnchor() override;
    ExchangeKind Kind() const { return m_kind; }

private:
    ExchangeKind m_kind;
};

class CQD_NearExchangeAnnot : public CQD_ExchangeAnnot {
public:
    CQD_NearExchangeAnnot(XK::CAnnot* annot, IQD_PageView* view)
        : CQD_ExchangeAnnot(annot, view, ExchangeKind::kNear) {}
};

class CQD_FarExchangeAnnot : public CQD_ExchangeAnnot {
public:
    CQD_FarExchangeAnnot(XK::CAnnot* annot, IQD_PageView* view)
        : CQD_ExchangeAnnot(annot, view, ExchangeKind::kFar) {}
};
