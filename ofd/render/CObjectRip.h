// The base of the drawing classes: one object is drawn by one drawing
// object, made for one call of Draw and deleted. The page, object, device
// and options are borrowed.
#pragma once

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {

class CGraphicObject;
class CPage;
class RenderDevice;
class RipOptions;

class CObjectRip {
public:
    // matrix maps the space of the object's Boundary (the layer or page
    // block space, millimetres) onto device pixels.
    CObjectRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
               CGraphicObject* object)
        : m_page(page), m_object(object), m_matrix(matrix), m_device(device), m_options(options) {}
    virtual ~CObjectRip() = default;
    CObjectRip(const CObjectRip&) = delete;
    CObjectRip& operator=(const CObjectRip&) = delete;

    // Draws the object at the draw alpha (the group alpha of the enclosing
    // composite objects) over the inherited graph state (may be null).
    // 0 drawn or nothing to draw, -1 not drawn.
    virtual int Draw(int alpha, const CFX_GraphStateData* graphState) = 0;

protected:
    CPage* m_page;
    CGraphicObject* m_object;
    CFX_Matrix m_matrix;
    RenderDevice* m_device;
    const RipOptions* m_options;
    int m_alpha = 0;
    const CFX_GraphStateData* m_graphState = nullptr;
};

}  // namespace XK
