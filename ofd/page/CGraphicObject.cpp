/*
 * Passes an object's changes on to its owner and layer, and finds the draw parameter that answers
 * for one attribute. The instance lookup turns the owner and its kind into a page and a document
 * key, then hands one resource list at a time to the static lookup, which follows Relative links
 * inside that list alone. Nothing found is kept between calls.
 */
#include "ofd/page/CGraphicObject.h"

#include <unordered_set>

#include "ofd/page/CPage.h"
#include "ofd/page/DrawParamChain_p.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

bool CGraphicObject::ParseNode(XmlNodePtr) { return false; }

void CGraphicObject::MarkModified(bool flag) {
    NotifyOwnerModified(m_owner, m_ownerKind, flag);
    if (m_layer) m_layer->SetLayerModified(flag);
}

std::string CGraphicObject::GetDocumentKey() const { return GetOwnerDocumentKey(m_owner, m_ownerKind); }

const IDrawParamValues* CGraphicObject::FindDrawParamIn(IResourceLookup* list, uint32_t id,
                                                        uint32_t attribute) {
    if (!list || id == 0) return nullptr;
    // The Relative IDs met so far; a repeat is a cycle, and so is a chain
    // longer than kMaxRelativeHops.
    std::unordered_set<uint32_t> visited;
    uint32_t current = id;
    for (size_t hops = 0;; ++hops) {
        const IDrawParamValues* param = list->FindDrawParam(current);
        // A link to an ID that this list lacks ends the lookup with null; unlike a cycle, it does
        // not fall back to the start.
        if (!param) return nullptr;
        if (param->HasAttribute(attribute)) return param;
        if (!param->HasAttribute(kDrawParamRelative)) return nullptr;
        const uint32_t relative = param->GetRelative();
        // The start ID is not recorded beforehand: with 5 linking to 7 and 7 back to 5, the walk
        // records 7, then 5, and stops when 7 repeats, answering with 5.
        if (hops >= kMaxRelativeHops || !visited.insert(relative).second) {
            // A cycle: the draw parameter the lookup started from answers,
            // with its own (default) value.
            return list->FindDrawParam(id);
        }
        current = relative;
    }
}

const IDrawParamValues* CGraphicObject::FindDrawParam(uint32_t id, uint32_t attribute) const {
    IContentResolver* resolver = GetContentResolver();
    if (!resolver || id == 0) return nullptr;
    CPage* page = nullptr;
    // The kind alone tells what the untyped owner points to, so it must match the type the pointer
    // was stored from.
    switch (m_ownerKind) {
        case kOwnerPage:
            page = static_cast<CPage*>(m_owner);
            if (!page) return nullptr;
            break;
        case kOwnerAnnotationList:
            if (!m_owner) return nullptr;
            page = static_cast<IContentOwner*>(m_owner)->GetOwnerPage();
            // Appearance content of a list without page finds nothing.
            if (!page) return nullptr;
            break;
        case kOwnerResourceFile:
            if (!m_owner) return nullptr;
            page = static_cast<IContentOwner*>(m_owner)->GetOwnerPage();
            break;
        default:
            break;
    }
    if (page) {
        if (const IDrawParamValues* found =
                FindDrawParamIn(resolver->GetPageResources(page), id, attribute))
            return found;
    }
    const std::string key = GetDocumentKey();
    if (key.empty()) return nullptr;
    return FindDrawParamIn(resolver->GetDocumentResources(key), id, attribute);
}

}  // namespace XK
