// Making graphic objects by kind, for the readers and the AddObject
// operations of layers and page blocks.
#pragma once

#include <memory>

#include "ofd/page/CGraphicObject.h"

namespace XK {

// A new object at its defaults: kind 0 CTextObject, 1 CPathObject, 2
// CImageObject, 3 CCompositeObject, 4 CPageBlockObject, 5 CLayer; null for
// any other kind.
std::unique_ptr<CGraphicObject> CreateGraphicObject(int objectKind);

// The element name of an object made by AddObject: "TextObject",
// "PathObject", "ImageObject", "CompositeObject", "PageBlock" for kinds 0
// to 4; empty otherwise.
const char* DefaultElementName(int objectKind);

}  // namespace XK
