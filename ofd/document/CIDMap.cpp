#include "ofd/document/CIDMap.h"

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/page/CPage.h"

namespace XK {

std::unique_ptr<CIDMap> CreateIDMap() { return std::make_unique<CIDMap>(); }

int64_t CIDMap::NewObjectID() { return GetDocumentRegistry()->NewUnitID(m_targetKey); }

int64_t CIDMap::Record(int kind, uint32_t id) {
    Table& table = m_tables[kind];
    auto it = table.map.find(id);
    if (it != table.map.end()) return it->second;
    const int64_t fresh = NewObjectID();
    table.map.emplace(id, fresh);
    table.order.push_back(id);
    return fresh;
}

bool CIDMap::IsSourcePageResource(uint32_t id) const {
    return m_sourcePage && m_sourcePage->HasPageResource(id);
}

int64_t CIDMap::MapResourceID(uint32_t id) {
    if (IsSourcePageResource(id)) return MapPageResourceID(id);
    if (m_sameDocument) return id;
    return Record(kResource, id);
}

int64_t CIDMap::MapDrawParamID(uint32_t id) {
    if (IsSourcePageResource(id)) return MapPageDrawParamID(id);
    if (m_sameDocument) return id;
    return Record(kDrawParam, id);
}

int64_t CIDMap::MapCompositeUnitID(uint32_t id) {
    if (IsSourcePageResource(id)) return MapPageCompositeUnitID(id);
    if (m_sameDocument) return id;
    const Table& own = m_tables[kCompositeUnit];
    auto it = own.map.find(id);
    if (it != own.map.end()) return it->second;
    const Table& plain = m_tables[kResource];
    auto asResource = plain.map.find(id);
    if (asResource != plain.map.end()) return asResource->second;
    return Record(kCompositeUnit, id);
}

int64_t CIDMap::MapPageResourceID(uint32_t id) { return Record(kPageResource, id); }
int64_t CIDMap::MapPageDrawParamID(uint32_t id) { return Record(kPageDrawParam, id); }
int64_t CIDMap::MapPageCompositeUnitID(uint32_t id) { return Record(kPageCompositeUnit, id); }

int64_t CIDMap::MapTemplatePageID(uint32_t id) {
    if (m_sameDocument) return id;
    return Record(kTemplatePage, id);
}

int64_t CIDMap::MapAttachmentID(uint32_t id) {
    if (m_sameDocument) return id;
    return Record(kAttachment, id);
}

int64_t CIDMap::MapStampID(uint32_t id) {
    Table& table = m_tables[kStamp];
    auto it = table.map.find(id);
    if (it != table.map.end()) return it->second;
    // Stamp IDs come from the target's signature counter (MaxSignId), not
    // from its unit IDs; without a signature list every stamp maps to none.
    std::shared_ptr<CDocument> target = GetDocumentRegistry()->FindShared(m_targetKey);
    const int64_t fresh = target ? target->NewSignID() : -1;
    table.map.emplace(id, fresh);
    table.order.push_back(id);
    return fresh;
}

int64_t CIDMap::FindID(int kind, uint32_t id) const {
    if (kind < 0 || kind >= kKindCount) return -1;
    const Table& table = m_tables[kind];
    auto it = table.map.find(id);
    return it == table.map.end() ? -1 : it->second;
}

int CIDMap::GetSourceIDCount(int kind) const {
    if (kind < 0 || kind >= kKindCount) return 0;
    return static_cast<int>(m_tables[kind].order.size());
}

int64_t CIDMap::GetSourceID(int kind, int index) const {
    if (kind < 0 || kind >= kKindCount || index < 0) return -1;
    const std::vector<uint32_t>& order = m_tables[kind].order;
    if (static_cast<size_t>(index) >= order.size()) return -1;
    return order[static_cast<size_t>(index)];
}

void CIDMap::AddPageMapping(uint32_t oldPageId, uint32_t newPageId) {
    m_pageMap[oldPageId] = newPageId;
}

int64_t CIDMap::FindPageMapping(uint32_t oldPageId) const {
    auto it = m_pageMap.find(oldPageId);
    return it == m_pageMap.end() ? -1 : static_cast<int64_t>(it->second);
}

}  // namespace XK
