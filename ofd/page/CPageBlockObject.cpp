/*
 * Keeps an ordered list of graphic objects, reads it from an element and writes it back. ReadNode
 * empties the block and hands over to ParseNode, which does its work once until the parsed flag is
 * cleared. Reading and inserting both pass the block's owner, owner kind and layer on to the new
 * objects. Inserting also needs the document key, from which fresh IDs are drawn, and marks the
 * block modified when it succeeds.
 */
#include "ofd/page/CPageBlockObject.h"

#include <algorithm>

#include "ofd/package/CSaveContext.h"
#include "ofd/page/ContentObjects_p.h"
#include "ofd/page/ContentText_p.h"

namespace XK {

CPageBlockObject::CPageBlockObject() : CGraphicObject(kObjectPageBlock) { m_objects.reserve(10); }

CPageBlockObject::~CPageBlockObject() = default;

void CPageBlockObject::SetOwner(void* owner, int ownerKind) {
    CGraphicObject::SetOwner(owner, ownerKind);
    for (const auto& object : m_objects)
        if (object) SetContentOwner(*object, owner, ownerKind);
}

void CPageBlockObject::SetBlockLayer(ILayerLink* layer) {
    SetLayer(layer);
    for (const auto& object : m_objects) {
        if (!object) continue;
        // A nested block is entered through SetBlockLayer so that the layer reaches its own
        // objects too. The cast relies on every object of this kind being a CPageBlockObject.
        if (object->GetObjectKind() == kObjectPageBlock)
            static_cast<CPageBlockObject&>(*object).SetBlockLayer(layer);
        else
            object->SetLayer(layer);
    }
}

CGraphicObject* CPageBlockObject::GetObject(int index) const {
    if (index < 0 || index >= GetObjectCount()) return nullptr;
    return m_objects[static_cast<size_t>(index)].get();
}

std::shared_ptr<CGraphicObject> CPageBlockObject::GetObjectShared(int index) const {
    if (index < 0 || index >= GetObjectCount()) return nullptr;
    return m_objects[static_cast<size_t>(index)];
}

CGraphicObject* CPageBlockObject::AddObject(int objectKind, int index) {
    if (objectKind < kObjectText || objectKind > kObjectPageBlock) return nullptr;
    const uint32_t id = NewContentID(GetDocumentKey());
    // The ID is drawn before the insert, so a failure here leaves the list and the modified mark
    // as they were.
    if (id == 0) return nullptr;
    CGraphicObject* object =
        InsertNewObject(m_objects, objectKind, index, id, GetOwner(), GetOwnerKind(), GetLayer());
    if (object) MarkModified(true);
    return object;
}

CGraphicObject* CPageBlockObject::AddObjectFromElement(int objectKind, XmlNodePtr element, int index) {
    CGraphicObject* object = InsertObjectFromElement(m_objects, objectKind, element, index, GetDocumentKey(),
                                                     GetOwner(), GetOwnerKind(), GetLayer());
    if (object) MarkModified(true);
    return object;
}

bool CPageBlockObject::RemoveObject(int index) {
    if (index < 0 || index >= GetObjectCount()) return false;
    m_objects.erase(m_objects.begin() + index);
    MarkModified(true);
    return true;
}

bool CPageBlockObject::ReadNode(XmlNodePtr node) {
    if (XmlGetNodeType(node) != kXmlElementNode || XmlGetNodeName(node) != GetElementName())
        return false;
    ClearMask();
    // The flag must be cleared before ParseNode, which otherwise returns true at once and would
    // leave the block empty.
    SetParsed(false);
    SetIDValue(0);
    m_objects.clear();
    MarkModified(true);
    return ParseNode(node);
}

bool CPageBlockObject::FromXmlString(const std::string& text) {
    if (text.empty()) return false;
    XmlDocumentPtr document(XmlParseMemory(text.data(), text.size()));
    return document && ReadNode(XmlGetRootElement(document.get()));
}

bool CPageBlockObject::ParseNode(XmlNodePtr node) {
    if (IsParsed()) return true;
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    // The name decides what ReadNode accepts later: a block parsed from an Appearance refuses a
    // PageBlock element.
    SetElementName(XmlGetNodeName(node));
    SetObjectKind(kObjectPageBlock);
    const std::string key = GetDocumentKey();

    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        if (name == "ID") {
            SetPresent(kAttrID);
            SetIDValue(ReadContentID(value));
        } else if (name == "Boundary" && GetElementName() == "Appearance") {
            // An annotation appearance carries its annotation's Boundary,
            // which the annotation reads.
        } else {
            ReportUnknownContent(key);
        }
    }
    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(it.get())) {
        // A node that is not an element gets -1 and is reported in the same way as an element
        // whose name has no kind.
        const int kind =
            XmlGetNodeType(child) == kXmlElementNode ? ContentObjectKind(XmlGetNodeName(child)) : -1;
        if (kind < 0) {
            ReportUnknownNode(key, child);
            continue;
        }
        if (auto object = ReadContentObject(kind, child, GetOwner(), GetOwnerKind(), GetLayer()))
            m_objects.push_back(std::move(object));
    }
    // Set even when some children were dropped, so that a second call does not append the same
    // objects again.
    SetParsed(true);
    return true;
}

XmlNodePtr CPageBlockObject::WriteNode(CSaveContext* context, const std::string& name) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", name.empty() ? std::string("PageBlock") : name);
    if (!element) return nullptr;
    if (HasAttribute(kAttrID) && GetID() != 0) {
        // Under an ID map the block's old ID is not written. If the new one is 0, negative or
        // above UINT32_MAX, the element gets no ID at all. The block itself keeps its own ID in
        // either case.
        if (context && context->HasIDMap()) {
            const int64_t fresh = context->NewObjectID();
            if (fresh > 0 && fresh <= UINT32_MAX) SetContentUInt(element, "ID", static_cast<uint32_t>(fresh));
        } else {
            SetContentUInt(element, "ID", GetID());
        }
    }
    AppendContentObjects(element, m_objects, context);
    return element;
}

uint32_t CPageBlockObject::FindMaxUsedID() const { return std::max(GetID(), MaxContentID(m_objects)); }

}  // namespace XK
