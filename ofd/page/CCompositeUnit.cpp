/*
 * Reads, writes and edits a composite graphic unit: its size, two image references and one kept
 * Content element. The content is not interpreted here; it passes through CKeptElement in both
 * directions. When the save context carries an ID map, image references are mapped one by one and
 * the IDs inside the content are renumbered after it has been written to a node.
 */
#include "ofd/page/CCompositeUnit.h"

#include <vector>

#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {


}  // namespace

void CCompositeUnit::Reset() {
    m_content.reset();
    m_width = 0;
    m_height = 0;
    m_thumbnail = 0;
    m_substitution = 0;
}

bool CCompositeUnit::ParseNode(XmlNodePtr element) {
    if (!IsOwnElement(element)) return false;
    std::string name;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, name, value);) {
        if (name == "ID")
            ReadID(value);
        else if (name == "Width")
            m_width = WStringToFloat(value);
        else if (name == "Height")
            m_height = WStringToFloat(value);
    }
    // A unit without an ID cannot be referred to and is refused. Width and height may already have
    // been stored by then.
    if (m_id == 0) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string local = XmlGetNodeName(child);
        if (local == "Thumbnail") {
            m_thumbnail = ParseU32Text(XmlGetText(child));
        } else if (local == "Substitution") {
            m_substitution = ParseU32Text(XmlGetText(child));
        } else if (local == "Content" && !m_content) {
            // The first Content that parses is kept and later ones are skipped, whereas a repeated
            // Thumbnail or Substitution overwrites the earlier one.
            auto content = std::make_unique<CKeptElement>();
            if (content->ParseNode(child)) m_content = std::move(content);
        }
    }
    return true;
}

XmlNodePtr CCompositeUnit::WriteNode(CSaveContext* context, const std::string&) {
    // Stage 3 takes no element from a resource, and a unit has no file of its own to write.
    if (context && context->GetStage() == 3) return nullptr;
    XmlNodePtr element = NewElementWithID(context, 2);
    if (!element) return nullptr;
    XmlSetAttribute(element, "Width", FloatToWString(6, m_width));
    XmlSetAttribute(element, "Height", FloatToWString(6, m_height));
    const std::pair<uint32_t, const char*> images[] = {{m_thumbnail, "Thumbnail"},
                                                       {m_substitution, "Substitution"}};
    for (const auto& [id, name] : images) {
        // Zero means no image, so neither an element nor a mapping is produced for it.
        if (id == 0) continue;
        XmlNodePtr child = XmlNewPrefixedElement(kOfdPrefix, name);
        XmlSetText(child, std::to_wstring(MapReference(context, 0, id)));
        if (!XmlAppendChild(element, child)) XmlFreeNode(child);
    }
    if (m_content) {
        XmlNodePtr content = m_content->WriteNode(context, "Content");
        // Works on the node just written and not on m_content, so the unit keeps its own IDs and
        // can be saved again under a different map.
        if (content && context && context->HasIDMap()) RenumberCopiedContent(content, context, false);
        if (content && !XmlAppendChild(element, content)) XmlFreeNode(content);
    }
    return element;
}

void CCompositeUnit::SetWidth(float width) {
    // The exact comparison keeps setting the same width from marking the resource modified.
    if (width == m_width) return;
    m_width = width;
    NotifyModified(true);
}

void CCompositeUnit::SetHeight(float height) {
    if (height == m_height) return;
    m_height = height;
    NotifyModified(true);
}

// Null means either that content already exists or that the new element could not be kept;
// GetContent tells the two apart. The unit owns the returned object.
CKeptElement* CCompositeUnit::CreateContent() {
    if (m_content) return nullptr;
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Content");
    auto content = std::make_unique<CKeptElement>();
    const bool kept = content->ParseNode(element);
    // The temporary element is freed whether or not it was kept, since CKeptElement holds its own
    // copy.
    XmlFreeNode(element);
    if (!kept) return nullptr;
    m_content = std::move(content);
    NotifyModified(true);
    return m_content.get();
}

}  // namespace XK
