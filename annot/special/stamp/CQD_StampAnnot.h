// The annotation object over one OFD stamp annotation (Type Stamp): a
// picture whose appearance is one image object filling the Boundary. The
// subtype is the one given at construction, "Stamp" when empty; as every
// wrapper it writes nothing to the model when made (the handler writes a
// new stamp's Subtype). The stamp's box is its Boundary. GUI thread only;
// made and released by CQD_StampAnnotHandler.
#pragma once

#include <string>

#include "annot/CQD_BaseAnnot.h"

class CQD_StampAnnot : public CQD_BaseAnnot {
public:
    CQD_StampAnnot(XK::CAnnot* annot, IQD_PageView* view, const std::wstring& subtype);

    std::wstring GetSubtype() override { return m_stampSubtype; }

private:
    std::wstring m_stampSubtype;
};
