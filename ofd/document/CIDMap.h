// Renumbering of IDs when content is copied from one open document into
// another (or within one document).
//
// A save context that carries an ID map hands every ID it meets in copied
// content to the map, which gives the ID to use in the target document: the
// first time an old ID of a kind is seen a new ID is drawn from the target
// document (through the registry, by the target key), recorded, and the old
// ID appended to the kind's list; later calls return the recorded ID. The
// copy code reads the lists afterwards to copy the objects themselves
// (resources, template pages, attachments) under their new IDs. Results are
// the new ID, or -1 when none can be given (no open target document, or its
// IDs exhausted); a -1 is recorded like any other result.
//
// One map serves one import; it is made by CreateIDMap and owned by the save
// context that carries it. The map keeps document keys, not documents, and
// the source page only for the duration of one page copy (not owned). Used
// by the thread that runs the copy.
//
// The mapping operations are virtual so that tests can put a fixed map into
// a save context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace XK {

class CPage;

class CIDMap {
public:
    // The kinds of IDs the map keeps apart; each has its own table and list.
    enum Kind : int {
        kResource = 0,            // document resources other than the two below
        kDrawParam = 1,           // DrawParam resources
        kCompositeUnit = 2,       // CompositeGraphicUnit resources
        kPageResource = 3,        // the source page's own resources
        kPageDrawParam = 4,
        kPageCompositeUnit = 5,
        kTemplatePage = 6,        // template pages referenced by copied pages
        kAttachment = 7,          // attachments copied or referred to
        kStamp = 8,               // stamp annotations of copied signatures
    };
    static constexpr int kKindCount = 9;

    CIDMap() = default;
    virtual ~CIDMap() = default;
    CIDMap(const CIDMap&) = delete;
    CIDMap& operator=(const CIDMap&) = delete;

    // The document that receives the copies (new IDs come from it) and the
    // one copied from.
    void SetTargetKey(const std::string& key) { m_targetKey = key; }
    const std::string& GetTargetKey() const { return m_targetKey; }
    void SetSourceKey(const std::string& key) { m_sourceKey = key; }
    const std::string& GetSourceKey() const { return m_sourceKey; }
    // Source and target are one document: document resources, template
    // pages and attachments keep their IDs.
    void SetSameDocument(bool same) { m_sameDocument = same; }
    bool IsSameDocument() const { return m_sameDocument; }
    // The page being copied while its content is mapped, or null. While a
    // page is set, resource IDs found among its own resources are mapped as
    // page resources (kinds 3 to 5).
    void SetSourcePage(const CPage* page) { m_sourcePage = page; }
    const CPage* GetSourcePage() const { return m_sourcePage; }

    // A fresh ID of the target document; nothing is recorded.
    virtual int64_t NewObjectID();

    // Kinds 0, 1, 2: the page-resource detour, then kept in the same
    // document, else recorded or drawn. A composite unit already mapped as a
    // plain resource keeps that mapping (nothing is added to kind 2).
    virtual int64_t MapResourceID(uint32_t id);
    virtual int64_t MapDrawParamID(uint32_t id);
    virtual int64_t MapCompositeUnitID(uint32_t id);
    // Kinds 3, 4, 5: always renumbered, also within one document.
    int64_t MapPageResourceID(uint32_t id);
    int64_t MapPageDrawParamID(uint32_t id);
    int64_t MapPageCompositeUnitID(uint32_t id);
    // Kinds 6, 7: kept in the same document, else recorded or drawn.
    virtual int64_t MapTemplatePageID(uint32_t id);
    virtual int64_t MapAttachmentID(uint32_t id);
    // Kind 8: always renumbered, from the target's signature counter
    // (CDocument::NewSignID); -1 when the target has no signature list.
    virtual int64_t MapStampID(uint32_t id);

    // The new ID recorded for an old one of the kind; -1 when none. Never
    // allocates. Kinds 0 to 8.
    int64_t FindID(int kind, uint32_t id) const;
    int64_t FindResourceID(uint32_t id) const { return FindID(kResource, id); }
    int64_t FindDrawParamID(uint32_t id) const { return FindID(kDrawParam, id); }
    int64_t FindCompositeUnitID(uint32_t id) const { return FindID(kCompositeUnit, id); }
    int64_t FindPageResourceID(uint32_t id) const { return FindID(kPageResource, id); }
    int64_t FindPageDrawParamID(uint32_t id) const { return FindID(kPageDrawParam, id); }
    int64_t FindPageCompositeUnitID(uint32_t id) const { return FindID(kPageCompositeUnit, id); }
    int64_t FindTemplatePageID(uint32_t id) const { return FindID(kTemplatePage, id); }
    int64_t FindAttachmentID(uint32_t id) const { return FindID(kAttachment, id); }

    // The old IDs of a kind in the order they were first mapped: the count
    // (0 for a bad kind) and the i-th (-1 out of range).
    int GetSourceIDCount(int kind) const;
    int64_t GetSourceID(int kind, int index) const;

    // Old page ID to new page ID, for the pages of one import step.
    void AddPageMapping(uint32_t oldPageId, uint32_t newPageId);
    int64_t FindPageMapping(uint32_t oldPageId) const;
    void ClearPageMap() { m_pageMap.clear(); }

private:
    struct Table {
        std::unordered_map<uint32_t, int64_t> map;
        std::vector<uint32_t> order;
    };

    // Recorded ID of the kind, else one drawn from the target and recorded.
    int64_t Record(int kind, uint32_t id);
    // The page detour of kinds 0 to 2.
    bool IsSourcePageResource(uint32_t id) const;

    std::string m_targetKey;
    std::string m_sourceKey;
    const CPage* m_sourcePage = nullptr;
    Table m_tables[kKindCount];
    std::unordered_map<uint32_t, uint32_t> m_pageMap;
    bool m_sameDocument = false;
};

// A new empty map: empty keys, no source page, not the same document.
std::unique_ptr<CIDMap> CreateIDMap();

}  // namespace XK
