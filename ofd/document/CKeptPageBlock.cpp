#include "ofd/document/CKeptPageBlock.h"

#include <algorithm>
#include <vector>

#include "ofd/document/IDWalk_p.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"

namespace XK {

namespace {

std::wstring DecimalText(int64_t value) { return std::to_wstring(value); }

// How an attribute of copied content is renumbered.
enum class Remap { kNone, kNewObject, kResource, kDrawParam, kCompositeUnit, kAttachment };

Remap RemapOf(const std::string& element, const std::string& attribute) {
    if (attribute == "ID") return Remap::kNewObject;
    if (attribute == "ResourceID")
        return element == "CompositeObject" ? Remap::kCompositeUnit : Remap::kResource;
    if (attribute == "Font" || attribute == "ImageMask" || attribute == "ColorSpace" ||
        attribute == "Substitution" || attribute == "Thumbnail")
        return Remap::kResource;
    if (attribute == "DrawParam") return Remap::kDrawParam;
    if (attribute == "AttachID") return Remap::kAttachment;
    return Remap::kNone;
}

int64_t Apply(CSaveContext* context, Remap remap, uint32_t id) {
    switch (remap) {
        case Remap::kNewObject: return context->NewObjectID();
        case Remap::kResource: return context->MapResourceID(id);
        case Remap::kDrawParam: return context->MapDrawParamID(id);
        case Remap::kCompositeUnit: return context->MapCompositeUnitID(id);
        case Remap::kAttachment: return context->MapAttachmentID(id);
        case Remap::kNone: break;
    }
    return id;
}

bool ValidID(int64_t id) { return id >= 0 && id <= static_cast<int64_t>(UINT32_MAX) - 1; }

// Renumbers a copied subtree in document order (iteratively, so that deep
// content cannot exhaust the stack). References without a number are left
// alone. False when the map cannot give an ID.
bool RenumberTree(XmlNodePtr root, CSaveContext* context) {
    std::vector<XmlNodePtr> pending{root};
    std::vector<std::pair<std::string, int64_t>> changes;
    while (!pending.empty()) {
        XmlNodePtr node = pending.back();
        pending.pop_back();
        const std::string element = XmlGetNodeName(node);
        changes.clear();
        std::string name;
        std::wstring value;
        for (XmlAttrPtr a = XmlGetFirstAttribute(node); XmlNextAttribute(a, name, value);) {
            const Remap remap = RemapOf(element, name);
            if (remap == Remap::kNone) continue;
            const uint32_t id = ParseU32Text(value);
            if (id == 0 && remap != Remap::kNewObject) continue;
            const int64_t mapped = Apply(context, remap, id);
            if (!ValidID(mapped)) return false;
            changes.emplace_back(name, mapped);
        }
        // Set after the walk: setting would disturb the attribute cursor.
        for (const auto& [attribute, id] : changes)
            XmlSetAttribute(node, attribute, DecimalText(id));
        std::vector<XmlNodePtr> children;
        XmlChildIteratorPtr iterator(XmlNewChildIterator(node));
        while (XmlNodePtr child = XmlChildIteratorNext(iterator.get()))
            if (XmlGetNodeType(child) == kXmlElementNode) children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return true;
}

}  // namespace

CKeptPageBlock::~CKeptPageBlock() { Clear(); }

void CKeptPageBlock::Clear() {
    if (m_objects) XmlFreeNode(m_objects);
    m_objects = nullptr;
    m_id = 0;
}

bool CKeptPageBlock::ParseNode(XmlNodePtr element) {
    if (!element || XmlGetNodeType(element) != kXmlElementNode) return false;
    Clear();
    std::wstring id;
    if (XmlGetAttribute(element, "ID", id)) m_id = ParseU32Text(id);
    m_objects = XmlNewElement("Objects");
    if (!m_objects) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        XmlNodePtr copy = XmlCopyNode(child);
        if (copy && !XmlAppendChild(m_objects, copy)) XmlFreeNode(copy);
    }
    return true;
}

XmlNodePtr CKeptPageBlock::WriteNode(CSaveContext* context, const std::string& name) const {
    XmlNodePtr block = XmlNewPrefixedElement(kOfdPrefix, name.empty() ? "PageBlock" : name);
    if (!block) return nullptr;
    const bool renumber = context && context->HasIDMap();
    if (m_id != 0) {
        const int64_t id = renumber ? context->NewObjectID() : m_id;
        if (!ValidID(id)) {
            XmlFreeNode(block);
            return nullptr;
        }
        XmlSetAttribute(block, "ID", DecimalText(id));
    }
    XmlChildIteratorPtr children(XmlNewChildIterator(m_objects));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        XmlNodePtr copy = XmlCopyNode(child);
        if (!copy) continue;
        if (renumber && !RenumberTree(copy, context)) {
            XmlFreeNode(copy);
            XmlFreeNode(block);
            return nullptr;
        }
        if (!XmlAppendChild(block, copy)) XmlFreeNode(copy);
    }
    return block;
}

int CKeptPageBlock::GetObjectCount() const {
    int count = 0;
    XmlChildIteratorPtr children(XmlNewChildIterator(m_objects));
    while (XmlChildIteratorNext(children.get())) ++count;
    return count;
}

uint32_t CKeptPageBlock::FindMaxUsedID() const { return std::max(m_id, MaxIDInTree(m_objects)); }

}  // namespace XK
