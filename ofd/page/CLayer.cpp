/*
 * Keeps a layer's objects in drawing order and moves them between XML and memory. ParseNode fills
 * the list without marking a change, while the add and remove calls edit it and then both set the
 * layer's own modified flag and pass a notice on through MarkModified. WriteNode emits the layer's
 * attributes and then its objects, with IDs renewed or mapped when the save context carries an ID
 * map.
 */
#include "ofd/page/CLayer.h"

#include <algorithm>

#include "ofd/package/CSaveContext.h"
#include "ofd/page/ContentObjects_p.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

CLayer::CLayer() : CGraphicObject(kObjectLayer) {
    SetElementName("Layer");
    // Room for 512 pointers is taken up front, so filling a layer up to that count moves no
    // storage; a larger layer simply grows.
    m_objects.reserve(512);
}

CLayer::~CLayer() = default;

XmlNodePtr CLayer::CreateNode(const std::string&) { return nullptr; }

bool CLayer::ReadNode(XmlNodePtr) { return false; }

std::string CLayer::ToXmlString(const std::string&) { return {}; }

bool CLayer::FromXmlString(const std::string&) { return false; }

void CLayer::SetType(int type) {
    // An unchanged type still becomes present. Setting Body on a new layer therefore makes
    // WriteNode emit the Type, although no change is flagged.
    const bool changed = type != m_type;
    m_type = type;
    SetPresent(kAttrType);
    if (changed) {
        m_modified = true;
        MarkModified(true);
    }
}

void CLayer::SetDrawParam(uint32_t id) {
    const bool changed = id != m_drawParam;
    m_drawParam = id;
    SetPresent(kAttrDrawParam);
    if (changed) {
        m_modified = true;
        MarkModified(true);
    }
}

CGraphicObject* CLayer::GetObject(int index) const {
    // Checked while the index is still signed: a cast of -1 to size_t would give a huge position.
    if (index < 0 || index >= GetObjectCount()) return nullptr;
    return m_objects[static_cast<size_t>(index)].get();
}

std::shared_ptr<CGraphicObject> CLayer::GetObjectShared(int index) const {
    if (index < 0 || index >= GetObjectCount()) return nullptr;
    // The caller shares ownership, so the object outlives a later RemoveObject, unlike the plain
    // pointer from GetObject.
    return m_objects[static_cast<size_t>(index)];
}

CGraphicObject* CLayer::AddObject(int objectKind, int index) {
    // The ID is taken first: a refused kind still spends it.
    const uint32_t id = NewContentID(GetDocumentKey());
    if (id == 0) return nullptr;
    CGraphicObject* object =
        InsertNewObject(m_objects, objectKind, index, id, GetOwner(), GetOwnerKind(), this);
    if (!object) return nullptr;
    MarkModified(true);
    m_modified = true;
    return object;
}

CGraphicObject* CLayer::AddObjectFromElement(int objectKind, XmlNodePtr element, int index) {
    CGraphicObject* object = InsertObjectFromElement(m_objects, objectKind, element, index, GetDocumentKey(),
                                                     GetOwner(), GetOwnerKind(), this);
    if (!object) return nullptr;
    MarkModified(true);
    m_modified = true;
    return object;
}

bool CLayer::RemoveObject(int index) {
    if (index < 0 || index >= GetObjectCount()) return false;
    // Later objects move down by one: after removing index 2, the former index 3 is found at 2.
    m_objects.erase(m_objects.begin() + index);
    MarkModified(true);
    m_modified = true;
    return true;
}

bool CLayer::ParseNode(XmlNodePtr node) {
    if (IsParsed()) return true;
    if (XmlGetNodeType(node) != kXmlElementNode) return false;
    SetElementName(XmlGetNodeName(node));
    SetObjectKind(kObjectLayer);
    const std::string key = GetDocumentKey();

    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
        if (name == "ID") {
            SetPresent(kAttrID);
            SetIDValue(ReadContentID(value));
        } else if (name == "DrawParam") {
            SetPresent(kAttrDrawParam);
            m_drawParam = ReadContentID(value);
        } else if (name == "Type") {
            SetPresent(kAttrType);
            // The match is exact, so "foreground" in lower case reads as Body.
            m_type = value == L"Foreground" ? kLayerForeground
                     : value == L"Background" ? kLayerBackground
                                              : kLayerBody;
        } else {
            ReportUnknownContent(key);
        }
    }
    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(it.get())) {
        // Text and other non-element nodes get -1, so they share the report path of element names
        // that are no content object.
        const int kind =
            XmlGetNodeType(child) == kXmlElementNode ? ContentObjectKind(XmlGetNodeName(child)) : -1;
        if (kind < 0) {
            ReportUnknownNode(key, child);
            continue;
        }
        // Objects go straight into the list instead of through AddObject, so parsing spends no new
        // ID and leaves m_modified alone. A child that yields no object adds no entry, hence an
        // index counts objects, not children.
        if (auto object = ReadContentObject(kind, child, GetOwner(), kOwnerPage, this))
            m_objects.push_back(std::move(object));
    }
    SetParsed(true);
    return true;
}

XmlNodePtr CLayer::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "Layer");
    if (!element) return nullptr;
    const bool mapping = context && context->HasIDMap();
    if (GetID() != 0) {
        if (mapping) {
            // Under an ID map the layer takes a new ID of its own, while DrawParam below is a
            // reference and is mapped to follow its target. Either attribute is left out when the
            // number does not fit 32 bits or is not positive.
            const int64_t fresh = context->NewObjectID();
            if (fresh > 0 && fresh <= UINT32_MAX) SetContentUInt(element, "ID", static_cast<uint32_t>(fresh));
        } else {
            SetContentUInt(element, "ID", GetID());
        }
    }
    if (HasAttribute(kAttrType)) {
        XmlSetAttribute(element, "Type",
                        m_type == kLayerForeground   ? L"Foreground"
                        : m_type == kLayerBackground ? L"Background"
                                                     : L"Body");
    }
    if (HasAttribute(kAttrDrawParam) && m_drawParam != 0) {
        if (mapping) {
            const int64_t mapped = context->MapDrawParamID(m_drawParam);
            if (mapped > 0 && mapped <= UINT32_MAX) SetContentUInt(element, "DrawParam", static_cast<uint32_t>(mapped));
        } else {
            SetContentUInt(element, "DrawParam", m_drawParam);
        }
    }
    AppendContentObjects(element, m_objects, context);
    return element;
}

// A layer with ID 12 whose objects reach 40 gives 40.
uint32_t CLayer::FindMaxUsedID() const { return std::max(GetID(), MaxContentID(m_objects)); }

}  // namespace XK
