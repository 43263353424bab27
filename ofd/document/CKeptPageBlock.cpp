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

bool ValidID(int64_t id) { return id >= 0 && id <= static_cast<int64_t>(UINT32_MAX) - 1; }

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
        if (renumber && !RenumberCopiedContent(copy, context)) {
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
