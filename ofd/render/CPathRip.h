// Draws one path object: its plain fill and stroke in one device call, or a
// pattern or shading through the clip of its fill area or stroke outline.
// Also draws the path overlays of a render context (on a rip made without
// an object).
#pragma once

#include <cstdint>

#include "ofd/render/CObjectRip.h"

namespace XK {

class CColor;
class CFX_PathData;
class CPathObject;
struct RipOverlay;

class CPathRip : public CObjectRip {
public:
    CPathRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
             CGraphicObject* object);

    // 0, also when nothing is drawn.
    int Draw(int alpha, const CFX_GraphStateData* graphState) override;
    // Fill and stroke (ARGB, 0 for none) in one pass; true at once when both
    // are 0, false without path data.
    bool DrawPlain(uint32_t fill, uint32_t stroke);
    // A pattern or shading clipped to the fill area (isFill) or the stroke
    // outline.
    bool DrawComplexColor(CColor* color, bool isFill);
    // False for a null record or a record without path.
    bool DrawOverlayPath(const RipOverlay* overlay);

    // The object's matrix: its CTM moved by the Boundary origin, then the
    // rip matrix.
    CFX_Matrix GetObjectMatrix() const;

private:
    // Whether the path's drawing, with its stroke when one is given, lies
    // wholly outside the device's clip box: drawing it would change no
    // pixel, and a long path is then not flattened for nothing.
    bool IsOutsideClip(const CFX_PathData& path, const CFX_Matrix& matrix, const CFX_GraphStateData* stroke) const;

    // The stroked polyline cut down to the segments whose stroke can reach
    // into the clip box, each run of them a subpath of its own: the pixels
    // inside the clip stay as they are. False, out unused, for curves,
    // closed figures and when no segment would go.
    bool CutToClip(const CFX_PathData& path, const CFX_Matrix& matrix, const CFX_GraphStateData& stroke,
                   CFX_PathData& out) const;

    CPathObject* m_path;
};

}  // namespace XK
