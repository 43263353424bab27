// The resource list of a document (its PublicRes and DocumentRes parts) or
// of a page (its PageRes parts): the parts in list order and one map from ID
// text to the part that holds the entry, across all parts.
//
// Content finds a resource by ID in its page's list first, then in its
// document's: the list implements IResourceLookup, and the process-wide
// content resolver installed here answers with CPage::GetPageRes and
// CDocument::GetResources.
//
// New resources get an ID from the document and a part of their kind with
// room (fewer than 2000 entries); without one a new part is made
// ("PublicRes_0.xml", "DocumentRes_0.xml" in the document folder,
// "PageRes_0.xml" in the page folder, first free number).
//
// Owned by its document or page; used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/document/CSerialFile.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

class CPage;
class CSaveContext;

class CResources : public CSerialFile, public IResourceLookup {
public:
    // A part listed in CommonData, as the Document.xml writer lists it.
    struct ResourceFile {
        bool isPublic = false;  // PublicRes (else DocumentRes)
        std::wstring location;  // as listed
    };

    // A part may hold this many entries; a new one goes elsewhere at this count.
    static constexpr int kMaxResourcesPerPart = 2000;

    CResources();
    ~CResources() override = default;
    CResources(const CResources&) = delete;
    CResources& operator=(const CResources&) = delete;
    // A new empty list; the creator sets the document key and, for a page,
    // the page. Owned by the caller.
    static CResources* Create() { return new CResources(); }

    void SetDocumentKey(const std::string& key);
    const std::string& GetDocumentKey() const { return m_documentKey; }
    void SetPage(CPage* page) { m_page = page; }
    CPage* GetPage() const { return m_page; }
    // The folder part paths are relative to: the page's folder for a page
    // list, else the document folder; empty when the document is not open.
    std::wstring GetFolder() const;

    // Reads a part (kind 0 DocumentRes, 1 PublicRes, 2 PageRes) and appends
    // it. False when it cannot be read: it is then listed all the same,
    // without entries, so that it is still named and carried over at save.
    // False, nothing added, for an empty path.
    bool AddResourceFile(int kind, const std::wstring& path);
    int GetItemCount() const { return static_cast<int>(m_parts.size()); }
    CResource* GetItemAt(int index) const;
    bool HasParts() const { return m_hasParts; }

    // Exact lookup of the ID text ("%u" of the number): 12 misses "012".
    // The entry is parsed first. Empty when absent.
    std::shared_ptr<CResourceObject> GetResourceByID(uint32_t id);
    std::shared_ptr<CResourceObject> FindResource(const std::string& idText);
    bool HasResourceID(uint32_t id) const;
    bool HasIDText(const std::string& idText) const { return m_idMap.count(idText) != 0; }
    // The part that holds the ID text; null when none.
    CResource* FindPartOf(const std::string& idText) const;

    // A new entry of the type (1..5), not owned by the caller. ID 0 takes
    // new IDs from the document until one is free in this list. Null for an
    // unknown type, when no ID can be had, and for an ID the list already
    // holds (nothing changed then).
    CResourceObject* NewResource(int type, uint32_t id = 0);
    // False when the ID text is in no part.
    bool RemoveResource(const std::string& idText, bool deleteFiles);

    // Every part in order. True.
    bool WritePart(CSaveContext* context) override;
    // Page list: the page's SetModified(value, false); document list: the
    // document modified, with alsoDocumentPart also its Document.xml.
    void SetModified(bool value, bool alsoDocumentPart);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool value) { m_modified = value; }

    // The document parts in list order, as CommonData names them.
    std::vector<ResourceFile> GetResourceFiles() const;
    // The package paths of the parts.
    void ListPartPaths(std::vector<std::wstring>& paths) const;

    // IResourceLookup: the entry with the ID when it is of the type.
    const IDrawParamValues* FindDrawParam(uint32_t id) override;
    const IColorSpaceValues* FindColorSpace(uint32_t id) override;

private:
    friend class CResource;
    void RecordID(const std::string& idText, CResource* part) { m_idMap[idText] = part; }
    void ForgetID(const std::string& idText) { m_idMap.erase(idText); }
    CResource* FindPartWithRoom(int kind) const;
    CResource* NewPart(int kind);

    CPage* m_page = nullptr;
    std::vector<std::shared_ptr<CResource>> m_parts;
    std::unordered_map<std::string, std::shared_ptr<CResource>> m_partMap;
    std::unordered_map<std::string, CResource*> m_idMap;
    bool m_hasParts = false;
    bool m_modified = false;
};

// Installs the resolver that serves content lookups from CPage::GetPageRes
// and CDocument::GetResources, unless another one is installed. Done once
// when the library starts; tests that install their own restore it.
void InstallResourceResolver();

}  // namespace XK
