// A page object: the application-side wrapper of one text, path or image
// object of an OFD page while its content is edited. The page-object
// handler manager makes them for a page view, which keeps them with the
// layer of their object; the document's page-object selection and current
// page object point at them. A selected wrapper is in its document's
// selection and an unselected one is not. Deleted through its destructor,
// which never touches the graphic object. GUI thread only.
#pragma once

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {
class CGraphicObject;
}

class IQD_PageObject {
public:
    virtual ~IQD_PageObject() = default;
    virtual XK::CGraphicObject* GetXKObject() = 0;
    virtual int GetPageIndex() { return -1; }
    virtual bool IsSelected() { return false; }
    virtual void SetSelected(bool /*selected*/) {}
    // The graphic object's kind code (0 text, 1 path, 2 image).
    virtual int GetObjectType() { return 6; }
    // Page millimetres.
    virtual XK::CFX_RectF GetBoundary() { return {}; }
    virtual void SetBoundary(float /*x*/, float /*y*/, float /*width*/, float /*height*/) {}
    virtual int GetAlpha() { return 0; }
    virtual void SetAlpha(int /*alpha*/) {}
    virtual XK::CFX_Matrix GetCTM() { return {}; }
    virtual void SetCTM(float /*a*/, float /*b*/, float /*c*/, float /*d*/, float /*e*/, float /*f*/) {}
    // How many undo items keep this wrapper; they count themselves in and
    // out. A page view asks the undo service to let go of a wrapper it
    // drops only when some item keeps it; -1 (not counted) always asks.
    virtual int GetUndoHolders() { return -1; }
    virtual void AddUndoHolder(int /*delta*/) {}
};
