/*
 * Two switches over the same kind numbers, one building the object and one naming its element, so
 * a new kind needs a case in both.
 */
#include "ofd/page/GraphicObjectFactory.h"

#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CTextObject.h"

namespace XK {

std::unique_ptr<CGraphicObject> CreateGraphicObject(int objectKind) {
    switch (objectKind) {
        case kObjectText: return std::make_unique<CTextObject>();
        case kObjectPath: return std::make_unique<CPathObject>();
        case kObjectImage: return std::make_unique<CImageObject>();
        case kObjectComposite: return std::make_unique<CCompositeObject>();
        // Create hands back a raw pointer, so it is wrapped at once and the caller owns the result
        // as for the other kinds.
        case kObjectPageBlock: return std::unique_ptr<CGraphicObject>(CPageBlockObject::Create());
        case kObjectLayer: return std::make_unique<CLayer>();
        default: return nullptr;
    }
}

const char* DefaultElementName(int objectKind) {
    switch (objectKind) {
        case kObjectText: return "TextObject";
        case kObjectPath: return "PathObject";
        case kObjectImage: return "ImageObject";
        case kObjectComposite: return "CompositeObject";
        case kObjectPageBlock: return "PageBlock";
        // A layer ends up here too: CreateGraphicObject can make one, but it gets no element name.
        default: return "";
    }
}

}  // namespace XK
