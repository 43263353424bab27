/*
 * Keeps file data that refers to itself from being drawn without end, and turns kept XML content
 * into page blocks that can be drawn. The drawing path is a per-thread stack of keys, pushed and
 * popped by scoped guards. Unit content is parsed on first use and then served from the cache,
 * which owns the blocks.
 */
#include "ofd/render/RipContent_p.h"

#include <algorithm>
#include <vector>

#include "ofd/package/XmlLayer.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CKeptElement.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResource.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

thread_local std::vector<const void*> t_path;

}  // namespace

CRipPathGuard::CRipPathGuard(const void* key) {
    // With 32 keys on the path the next guard fails, whatever its key. A null key is refused as
    // well.
    if (!key || static_cast<int>(t_path.size()) >= kMaxDepth) return;
    if (std::find(t_path.begin(), t_path.end(), key) != t_path.end()) return;
    t_path.push_back(key);
    m_entered = true;
}

CRipPathGuard::~CRipPathGuard() {
    // Removes the last key, not a searched one, so guards on a thread must end in the reverse
    // order of their start.
    if (m_entered) t_path.pop_back();
}

int CRipPathGuard::Depth() { return static_cast<int>(t_path.size()); }

std::unique_ptr<CPageBlockObject> ReadKeptBlock(const CKeptElement* element, void* owner, int ownerKind,
                                                ILayerLink* layer) {
    if (!element) return nullptr;
    // The kept element is written out as a temporary node for the parser; it is freed below
    // whether or not parsing succeeds.
    XmlNodePtr node = element->WriteNode(nullptr, std::string());
    if (!node) return nullptr;
    std::unique_ptr<CPageBlockObject> block(CPageBlockObject::Create());
    block->SetOwner(owner, ownerKind);
    block->SetBlockLayer(layer);
    bool ok = block->ParseNode(node);
    XmlFreeNode(node);
    if (!ok) return nullptr;
    return block;
}

CRipContentCache::CRipContentCache() = default;
CRipContentCache::~CRipContentCache() = default;

CPageBlockObject* CRipContentCache::GetUnitContent(CCompositeUnit* unit) {
    const CKeptElement* content = unit ? unit->GetContent() : nullptr;
    if (!content) return nullptr;
    auto it = m_blocks.find(content);
    if (it != m_blocks.end()) return it->second.get();
    // The unit's resource part owns its content (owner kind 4), so that
    // draw parameters are found through the part's page or document.
    auto* owner = static_cast<IContentOwner*>(unit->GetOwner());
    std::unique_ptr<CPageBlockObject> block =
        ReadKeptBlock(content, owner, owner ? kOwnerResourceFile : kOwnerNone, nullptr);
    CPageBlockObject* raw = block.get();
    // A failed read is stored as null too, so bad content is not parsed again at each placement.
    // Keys are element addresses, so the elements must outlive the cache.
    m_blocks.emplace(content, std::move(block));
    return raw;
}

}  // namespace XK
