/*
 * Settles the subtype once at construction, so GetSubtype never consults the model.
 */
#include "annot/special/stamp/CQD_StampAnnot.h"

CQD_StampAnnot::CQD_StampAnnot(XK::CAnnot* annot, IQD_PageView* view, const std::wstring& subtype)
    : CQD_BaseAnnot(annot, view), m_stampSubtype(subtype.empty() ? std::wstring(L"Stamp") : subtype) {}
