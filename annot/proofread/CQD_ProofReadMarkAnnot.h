// The marks that derive from CQD_BaseAnnot directly (the exchange marks
// here, the transfer, move, space, replace and insert marks later) share
// this small base: the working path, an editable copy of the mark's outline
// in page millimetres (every point of every path object of the appearance,
// LoadMarkPoints), made and loaded on first request and reloaded by
// LoadWorkingPath and after every undo or redo (ReloadGeometry); the move
// of the whole mark (TranslateMark: the Boundary moves, the appearance with
// it); and a pop-up note (HasPopup). The wrapper never owns its model
// annotation. GUI thread only.
#pragma once

#include <memory>

#include "annot/CQD_BaseAnnot.h"

namespace XK {
class CPathData;
}

class CQD_ProofReadMarkAnnot : public CQD_BaseAnnot {
public:
    CQD_ProofReadMarkAnnot(XK::CAnnot* annot, IQD_PageView* view);
    ~CQD_ProofReadMarkAnnot() override;

    bool HasPopup() override { return true; }
    // Loads the working path again from the appearance.
    void ReloadGeometry() override;

    // Owned by the mark; never null.
    XK::CPathData* GetWorkingPath();
    void LoadWorkingPath();
    // Moves the Boundary by (dx, dy) page millimetres; its size stays.
    void TranslateMark(float dx, float dy);

private:
    std::unique_ptr<XK::CPathData> m_working;
};
