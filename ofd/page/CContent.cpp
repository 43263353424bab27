/*
 * Holds a page's layers in order, reading them from the Content element, writing them back and
 * adding new ones. ParseNode and WriteNode do the work; the generic node and XML string entry
 * points are stubs that refuse or return nothing. Layers are owned here, while the page is
 * borrowed and may be null.
 */
#include "ofd/page/CContent.h"

#include <algorithm>

#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/ContentObjects_p.h"
#include "ofd/page/ContentText_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

CContent::CContent() { SetElementName("Content"); }

CContent::~CContent() = default;

XmlNodePtr CContent::CreateNode(const std::string&) { return nullptr; }

bool CContent::ReadNode(XmlNodePtr) { return false; }

std::string CContent::ToXmlString(const std::string&) { return {}; }

bool CContent::FromXmlString(const std::string&) { return false; }

// The pointer is borrowed, and an index outside 0..count-1 gives null.
CLayer* CContent::GetLayer(int index) const {
    if (index < 0 || index >= GetLayerCount()) return nullptr;
    return m_layers[static_cast<size_t>(index)].get();
}

bool CContent::ParseNode(XmlNodePtr node) {
    if (!node) return false;
    XmlChildIteratorPtr it(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(it.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Layer") continue;
        std::unique_ptr<CLayer> layer = CLayer::Create();
        // The owner is set before parsing, so the layer already knows its page while it reads its
        // children.
        layer->SetOwner(m_page, kOwnerPage);
        // A layer that fails to parse is dropped without failing the content. Layers are appended
        // to those already held; nothing is cleared first.
        if (layer->ParseNode(child)) m_layers.push_back(std::move(layer));
    }
    return true;
}

XmlNodePtr CContent::WriteNode(CSaveContext* context, const std::string&) {
    XmlNodePtr element = XmlNewPrefixedElement("ofd", "Content");
    if (!element) return nullptr;
    for (const auto& layer : m_layers) {
        if (!layer) continue;
        XmlNodePtr child = layer->WriteNode(context, {});
        if (child && !XmlAppendChild(element, child)) XmlFreeNode(child);
    }
    return element;
}

// Builds a small Layer element carrying a new ID and parses it, so an added layer is set up the
// same way as one read from a page. Gives null, with the list unchanged, when no ID is available
// or the parse fails.
CLayer* CContent::AddLayer(int index) {
    const uint32_t id = NewContentID(m_page ? m_page->GetDocumentKey() : std::string());
    if (id == 0) return nullptr;
    XmlNodePtr element = XmlNewElement("Layer");
    if (!element) return nullptr;
    SetContentUInt(element, "ID", id);
    // The layer reads its ID as a read layer would; no Type, so a body layer.
    std::unique_ptr<CLayer> layer = CLayer::Create();
    layer->SetOwner(m_page, kOwnerPage);
    const bool read = layer->ParseNode(element);
    XmlFreeNode(element);
    if (!read) return nullptr;
    layer->SetModifiedFlag(true);
    // Taken before the move, which leaves the unique_ptr empty.
    CLayer* raw = layer.get();
    // With three layers, index 1 inserts before the second, while -1 or 3 appends.
    if (index < 0 || index >= GetLayerCount())
        m_layers.push_back(std::move(layer));
    else
        m_layers.insert(m_layers.begin() + index, std::move(layer));
    if (m_page) m_page->SetModified(true, false);
    return raw;
}

// Gives 0 when there are no layers.
uint32_t CContent::FindMaxUsedID() const {
    uint32_t highest = 0;
    for (const auto& layer : m_layers)
        if (layer) highest = std::max(highest, layer->FindMaxUsedID());
    return highest;
}

}  // namespace XK
