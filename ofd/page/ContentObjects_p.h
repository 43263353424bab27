// The object lists shared by layers and page blocks: reading an object
// child, writing the objects in order, and making a new object for
// AddObject. Internal to ofd/page/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/package/XmlLayer.h"
#include "ofd/page/CGraphicObject.h"

namespace XK {

class CSaveContext;

using GraphicObjectList = std::vector<std::shared_ptr<CGraphicObject>>;

// The object kind an element of a layer or page block makes (TextObject 0,
// PathObject 1, ImageObject and VideoObject 2, CompositeObject 3,
// PageBlock 4); -1 for any other name.
int ContentObjectKind(const std::string& localName);

// A new object of the kind with the owner, owner kind and layer, that read
// the element; null when it did not read (the object is dropped).
std::shared_ptr<CGraphicObject> ReadContentObject(int kind, XmlNodePtr element, void* owner,
                                                  int ownerKind, ILayerLink* layer);

// Appends the elements of the objects: kinds 0 to 3 under their own names,
// page blocks as "PageBlock"; null entries and other kinds are skipped.
void AppendContentObjects(XmlNodePtr element, const GraphicObjectList& objects,
                          CSaveContext* context);

// A new object for AddObject: made by kind, given the owner, layer, ID and
// the default element name, inserted before index (appended for a negative
// index or one not below the count). Null for a kind that makes nothing.
CGraphicObject* InsertNewObject(GraphicObjectList& objects, int kind, int index, uint32_t id,
                                void* owner, int ownerKind, ILayerLink* layer);

// A new object of the kind that reads a copy of the element, inserted before
// index as InsertNewObject does: the element's ID is kept, and one without
// an ID gets a fresh ID of the document. Null, the list unchanged, when the
// element does not read as that kind or no ID can be had. Layers and page
// blocks add objects from elements through it.
CGraphicObject* InsertObjectFromElement(GraphicObjectList& objects, int kind, XmlNodePtr element, int index,
                                        const std::string& documentKey, void* owner, int ownerKind,
                                        ILayerLink* layer);

// Gives the owner (and kind) to the object and, for page blocks, to every
// object inside.
void SetContentOwner(CGraphicObject& object, void* owner, int ownerKind);

// The highest "ID" the objects write, at any depth.
uint32_t MaxContentID(const GraphicObjectList& objects);

// The registry's next object ID for the key, or 0 when none can be had.
uint32_t NewContentID(const std::string& documentKey);

}  // namespace XK
