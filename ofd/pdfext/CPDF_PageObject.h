// The objects of a PDF page's or form's content, in painting order: text,
// path, image, shading and form objects. Each holds its state parts (clip,
// stroke parameters, colours, text parameters, general state), which objects
// made under one graphics state share and which are copied when one object
// changes them. Objects are owned by their holder's list
// (CPDF_PageObjectHolder); one thread uses them at a time.
#pragma once

#include <memory>

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CPDF_ClipPath.h"
#include "ofd/pdfext/CPDF_ColorState.h"
#include "ofd/pdfext/CPDF_GeneralState.h"
#include "ofd/pdfext/CPDF_GraphState.h"
#include "ofd/pdfext/CPDF_ReadParts.h"
#include "ofd/pdfext/CPDF_TextState.h"

namespace XK {

class CPDF_PageObject {
public:
    enum Type : int { kText = 1, kPath = 2, kImage = 3, kShading = 4, kForm = 5 };

    virtual ~CPDF_PageObject() = default;
    virtual Type GetType() const = 0;

    // The object's box on the page (or in the form), set by whoever makes it;
    // clip boxes of clip texts come from it.
    const CFX_FloatRect& GetRect() const { return m_rect; }
    void SetRect(const CFX_FloatRect& rect) { m_rect = rect; }

    // Takes every state part of the other object, shared.
    void CopyStates(const CPDF_PageObject& other) {
        m_ClipPath = other.m_ClipPath;
        m_GraphState = other.m_GraphState;
        m_ColorState = other.m_ColorState;
        m_TextState = other.m_TextState;
        m_GeneralState = other.m_GeneralState;
    }

    CPDF_ClipPath m_ClipPath;
    CPDF_GraphState m_GraphState;
    CPDF_ColorState m_ColorState;
    CPDF_TextState m_TextState;
    CPDF_GeneralState m_GeneralState;

    // Left by reading a content stream (CPDF_Page::ParseContent): the
    // object lies under optional content the viewer hides; a fill or
    // stroke colour that is a pattern (a shading one carries its shading,
    // a tiling one none); the object drawn alone.
    bool m_bHiddenByOC = false;
    bool m_bFillPattern = false;
    bool m_bStrokePattern = false;
    std::shared_ptr<const CPDF_ShadingInfo> m_pFillShading;
    std::shared_ptr<const CPDF_ShadingInfo> m_pStrokeShading;
    std::shared_ptr<const CPDF_ObjectPainter> m_pPainter;

protected:
    CPDF_PageObject() = default;
    CPDF_PageObject(const CPDF_PageObject&) = default;
    CPDF_PageObject& operator=(const CPDF_PageObject&) = default;

private:
    CFX_FloatRect m_rect;
};

}  // namespace XK
