/*
 * Creates, reads, inserts and writes the objects of a content list, and finds or allocates their
 * IDs. Both insert functions set owner and layer, parse an element and only then touch the list,
 * so a failure leaves the list unchanged. The list owns its objects, and the returned pointers are
 * borrowed.
 */
#include "ofd/page/ContentObjects_p.h"

#include <algorithm>

#include "ofd/document/IDWalk_p.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/GraphicObjectFactory.h"

namespace XK {

namespace {

// A new object takes its element name, ID and ID bit the way a read object
// does: its own reader reads a minimal element "<Name ID=...>".
bool GiveIdentity(CGraphicObject& object, uint32_t id, const char* elementName) {
    // The element lives only for this call, so a reader must not keep pointers into it. The object
    // must not be parsed yet, or its reader may skip the element.
    XmlNodePtr element = XmlNewElement(elementName);
    if (!element) return false;
    SetContentUInt(element, "ID", id);
    const bool read = object.ParseNode(element);
    XmlFreeNode(element);
    return read;
}

}  // namespace

int ContentObjectKind(const std::string& name) {
    if (name == "TextObject") return kObjectText;
    if (name == "PathObject") return kObjectPath;
    // Two element names share the image kind, so the kind alone does not tell them apart.
    if (name == "ImageObject" || name == "VideoObject") return kObjectImage;
    if (name == "CompositeObject") return kObjectComposite;
    if (name == "PageBlock") return kObjectPageBlock;
    return -1;
}

std::shared_ptr<CGraphicObject> ReadContentObject(int kind, XmlNodePtr element, void* owner,
                                                  int ownerKind, ILayerLink* layer) {
    std::shared_ptr<CGraphicObject> object(CreateGraphicObject(kind));
    if (!object) return nullptr;
    // Owner and layer come before ParseNode because readers use them: a text object hands them to
    // its colours while parsing.
    object->SetOwner(owner, ownerKind);
    // Page blocks take the layer through their own method; the cast relies on CreateGraphicObject
    // returning the class that matches the kind.
    if (kind == kObjectPageBlock)
        static_cast<CPageBlockObject*>(object.get())->SetBlockLayer(layer);
    else
        object->SetLayer(layer);
    if (!object->ParseNode(element)) return nullptr;
    return object;
}

void AppendContentObjects(XmlNodePtr element, const GraphicObjectList& objects,
                          CSaveContext* context) {
    for (const auto& object : objects) {
        if (!object) continue;
        const int kind = object->GetObjectKind();
        // The range test needs the kinds from text to page block to be numbered without gaps.
        if (kind < kObjectText || kind > kObjectPageBlock) continue;
        XmlNodePtr child = object->WriteNode(context, kind == kObjectPageBlock ? "PageBlock" : "");
        // A child that could not be attached has no parent to free it, so it is freed here.
        if (child && !XmlAppendChild(element, child)) XmlFreeNode(child);
    }
}

CGraphicObject* InsertNewObject(GraphicObjectList& objects, int kind, int index, uint32_t id,
                                void* owner, int ownerKind, ILayerLink* layer) {
    if (kind < kObjectText || kind > kObjectPageBlock) return nullptr;
    std::shared_ptr<CGraphicObject> object(CreateGraphicObject(kind));
    if (!object) return nullptr;
    object->SetOwner(owner, ownerKind);
    if (kind == kObjectPageBlock)
        static_cast<CPageBlockObject*>(object.get())->SetBlockLayer(layer);
    else
        object->SetLayer(layer);
    if (!GiveIdentity(*object, id, DefaultElementName(kind))) return nullptr;
    CGraphicObject* raw = object.get();
    // In a list of three, index 1 inserts before the second object, while 3 or -1 appends.
    if (index < 0 || index >= static_cast<int>(objects.size()))
        objects.push_back(std::move(object));
    else
        objects.insert(objects.begin() + index, std::move(object));
    return raw;
}

CGraphicObject* InsertObjectFromElement(GraphicObjectList& objects, int kind, XmlNodePtr element, int index,
                                        const std::string& documentKey, void* owner, int ownerKind,
                                        ILayerLink* layer) {
    if (!element || kind < kObjectText || kind > kObjectPageBlock) return nullptr;
    // Works on a copy so that adding an ID does not alter the caller's element. An ID already
    // present is kept, and the copy is freed on every path after this.
    XmlNodePtr copy = XmlCopyNode(element);
    if (!copy) return nullptr;
    std::wstring id;
    if (!XmlGetAttribute(copy, "ID", id) || id.empty()) {
        const uint32_t fresh = NewContentID(documentKey);
        if (fresh == 0) {
            XmlFreeNode(copy);
            return nullptr;
        }
        SetContentUInt(copy, "ID", fresh);
    }
    std::shared_ptr<CGraphicObject> object = ReadContentObject(kind, copy, owner, ownerKind, layer);
    XmlFreeNode(copy);
    if (!object) return nullptr;
    CGraphicObject* raw = object.get();
    if (index < 0 || index >= static_cast<int>(objects.size()))
        objects.push_back(std::move(object));
    else
        objects.insert(objects.begin() + index, std::move(object));
    return raw;
}

// The cast makes the call start from the block's own SetOwner rather than the base declaration.
void SetContentOwner(CGraphicObject& object, void* owner, int ownerKind) {
    if (object.GetObjectKind() == kObjectPageBlock)
        static_cast<CPageBlockObject&>(object).SetOwner(owner, ownerKind);
    else
        object.SetOwner(owner, ownerKind);
}

// For an object with ID 5 whose clip has ID 9, the result is 9; an empty list gives 0. The null
// context means no ID map applies, so the IDs are seen as stored.
uint32_t MaxContentID(const GraphicObjectList& objects) {
    uint32_t highest = 0;
    for (const auto& object : objects) {
        if (!object) continue;
        highest = std::max(highest, object->GetID());
        // Clips and nested blocks carry IDs too: walk what the object writes.
        XmlNodePtr element = object->WriteNode(nullptr, {});
        if (element) {
            highest = std::max(highest, MaxIDInTree(element));
            XmlFreeNode(element);
        }
    }
    return highest;
}

uint32_t NewContentID(const std::string& documentKey) {
    const int64_t id = GetDocumentRegistry()->NewUnitID(documentKey);
    // Valid IDs run from 1 to UINT32_MAX, which leaves 0 free to signal failure to callers.
    return (id > 0 && id <= static_cast<int64_t>(UINT32_MAX)) ? static_cast<uint32_t>(id) : 0;
}

}  // namespace XK
