/*
 * Keeps the ordered list of resource parts of a document or of one page, and finds entries by ID
 * across them. An index from ID text to part leads a lookup to the part that holds the entry. New
 * entries go to the first part of the fitting kind with room, or else to a new part. Changes are
 * reported to the page if the list has one, otherwise to the document registry. A resolver
 * installed during static initialisation opens these lists to content lookups.
 */
#include "ofd/page/CResources.h"

#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CDrawParam.h"
#include "ofd/page/CPage.h"

namespace XK {

namespace {

// Serves content lookups from the real resource lists.
class CResourceResolver final : public IContentResolver {
public:
    IResourceLookup* GetPageResources(CPage* page) override {
        return page ? page->GetPageRes() : nullptr;
    }
    IResourceLookup* GetDocumentResources(const std::string& documentKey) override {
        if (documentKey.empty()) return nullptr;
        CDocument* document = GetDocumentRegistry()->Find(documentKey);
        return document ? document->GetResources() : nullptr;
    }
};

CResourceResolver g_resourceResolver;

const bool g_resolverInstalled = (InstallResourceResolver(), true);

const wchar_t* BaseNameOf(int kind) {
    switch (kind) {
        case kResourcePartPage: return L"PageRes";
        case kResourcePartPublic: return L"PublicRes";
        default: return L"DocumentRes";
    }
}

}  // namespace

void InstallResourceResolver() {
    (void)g_resolverInstalled;
    // Fills an empty slot and nothing else, so a resolver set earlier stays in place.
    if (!GetContentResolver()) SetContentResolver(&g_resourceResolver);
}

CResources::CResources() = default;

void CResources::SetDocumentKey(const std::string& key) {
    m_documentKey = key;
    for (const auto& part : m_parts) part->SetDocumentKey(key);
}

std::wstring CResources::GetFolder() const {
    // A page's list resolves against the folder of the page file, a document's list against the
    // document folder. A document that is not registered gives an empty folder.
    if (m_page) return ParentPath(m_page->GetFilePath());
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    return document ? document->GetDocDir() : std::wstring();
}

// ---- parts -------------------------------------------------------------------------

bool CResources::AddResourceFile(int kind, const std::wstring& path) {
    if (path.empty()) return false;
    std::shared_ptr<CResource> part = CResource::Create(kind);
    part->SetPartKey(NewGuidString());
    part->SetDocumentKey(m_documentKey);
    // Must come before Load, which fails for a part that is in no list.
    part->SetList(this);
    const bool loaded = part->Load(kind, path);
    if (!loaded) {
        // Kept without entries: still named and carried over at save.
        part->SetPath(path);
        part->SetUnreadable(true);
    }
    // The map copies the shared pointer first, because the move on the next line empties this one.
    // A part that failed to load is listed too.
    m_partMap.emplace(part->GetPartKey(), part);
    m_parts.push_back(std::move(part));
    m_hasParts = true;
    m_modified = true;
    return loaded;
}

CResource* CResources::GetItemAt(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return m_parts[static_cast<size_t>(index)].get();
}

// ---- lookup --------------------------------------------------------------------

CResource* CResources::FindPartOf(const std::string& idText) const {
    auto it = m_idMap.find(idText);
    return it == m_idMap.end() ? nullptr : it->second;
}

std::shared_ptr<CResourceObject> CResources::FindResource(const std::string& idText) {
    CResource* part = FindPartOf(idText);
    return part ? part->FindResource(idText) : nullptr;
}

std::shared_ptr<CResourceObject> CResources::GetResourceByID(uint32_t id) {
    // The search goes by decimal text, so 12 looks for "12"; an entry with the ID "F1" is reached
    // through FindResource.
    return FindResource(std::to_string(id));
}

bool CResources::HasResourceID(uint32_t id) const {
    CResource* part = FindPartOf(std::to_string(id));
    return part && part->HoldsIDText(std::to_string(id));
}

const IDrawParamValues* CResources::FindDrawParam(uint32_t id) {
    std::shared_ptr<CResourceObject> found = GetResourceByID(id);
    // The type test makes the cast below valid: an ID that names a font gives null here. The raw
    // pointer outlives the local shared pointer because the part holds the entry too.
    if (!found || found->GetType() != kResourceDrawParam) return nullptr;
    return static_cast<CDrawParam*>(found.get());
}

const IColorSpaceValues* CResources::FindColorSpace(uint32_t id) {
    std::shared_ptr<CResourceObject> found = GetResourceByID(id);
    if (!found || found->GetType() != kResourceColorSpace) return nullptr;
    return static_cast<CColorSpace*>(found.get());
}

// ---- new and removed resources ------------------------------------------------

CResource* CResources::FindPartWithRoom(int kind) const {
    // The first match in list order wins. An unreadable part is passed over although it counts no
    // entries, since its data is carried over as it was.
    for (const auto& part : m_parts)
        if (part->GetKind() == kind && !part->IsUnreadable() &&
            part->GetResourceCount() < kMaxResourcesPerPart)
            return part.get();
    return nullptr;
}

CResource* CResources::NewPart(int kind) {
    std::shared_ptr<CResource> part = CResource::Create(kind);
    part->SetList(this);
    part->SetDocumentKey(m_documentKey);
    part->SetPartKey(NewGuidString());
    part->SetBaseLoc(L"Res");
    CDocument* document = GetDocumentRegistry()->Find(m_documentKey);
    const std::wstring base = BaseNameOf(kind);
    // With an open document the name is one not yet taken in the list's folder; without one, a
    // GUID after the base name keeps it unique.
    part->SetPath(document ? document->NewUniquePartName(StripLeadingChar(GetFolder(), L'/'), base, L"xml")
                           : base + L"_" + NewGuidStringW() + L".xml");
    CResource* raw = part.get();
    m_partMap.emplace(part->GetPartKey(), part);
    m_parts.push_back(std::move(part));
    // The document part (or the page part) must name the new part.
    SetModified(true, m_page == nullptr);
    return raw;
}

CResourceObject* CResources::NewResource(int type, uint32_t id) {
    std::shared_ptr<CResourceObject> object = CResourceObject::Create(type);
    if (!object) return nullptr;
    if (id != 0) {
        // An ID the list holds already would be shadowed by the first entry.
        if (HasIDText(std::to_string(id))) return nullptr;
        object->SetID(id);
    } else {
        // Draws numbers until one is free in this list. A result of 0 or less, or above
        // 4294967295, is no usable ID and ends the call before any part is touched.
        do {
            const int64_t next = GetDocumentRegistry()->NewUnitID(m_documentKey);
            if (next <= 0 || next > UINT32_MAX) return nullptr;
            object->SetID(static_cast<uint32_t>(next));
        } while (HasIDText(object->GetIDText()));
    }

    // A page's list uses one kind. In a document's list a font or colour space goes to a PublicRes
    // part, and a draw parameter, media object or composite unit to a DocumentRes part.
    const int kind = m_page ? kResourcePartPage
                            : (type == kResourceColorSpace || type == kResourceFont)
                                  ? kResourcePartPublic
                                  : kResourcePartDocument;
    CResource* part = FindPartWithRoom(kind);
    if (part)
        SetModified(true, false);
    else
        part = NewPart(kind);

    object->SetOwner(part);
    RecordID(object->GetIDText(), part);
    // The page or document was notified above, by SetModified or inside NewPart, so the part needs
    // just its own flag to be regenerated.
    part->SetModifiedFlag(true);
    part->AddResource(object);
    return object.get();
}

bool CResources::RemoveResource(const std::string& idText, bool deleteFiles) {
    CResource* part = FindPartOf(idText);
    if (!part) return false;
    const bool removed = part->RemoveResource(idText, deleteFiles);
    // The index must follow the part, or FindPartOf would still name this part for the removed ID.
    ForgetID(idText);
    return removed;
}

// ---- saving and flags -------------------------------------------------------------

bool CResources::WritePart(CSaveContext* context) {
    if (!context) return true;
    for (const auto& part : m_parts) part->WritePart(context);
    return true;
}

void CResources::SetModified(bool value, bool alsoDocumentPart) {
    m_modified = value;
    // A page's list reports to its page and ignores alsoDocumentPart. For a document's list that
    // argument matters when a part is added, because the document part must name it.
    if (m_page) {
        m_page->SetModified(value, false);
        return;
    }
    CDocumentRegistry* registry = GetDocumentRegistry();
    registry->SetModified(m_documentKey, value, 1);
    if (alsoDocumentPart) registry->SetModified(m_documentKey, value, 0);
}

std::vector<CResources::ResourceFile> CResources::GetResourceFiles() const {
    std::vector<ResourceFile> files;
    for (const auto& part : m_parts) {
        if (part->GetKind() == kResourcePartPage) continue;
        // The first field is true for a public part and false for a document part. Unreadable
        // parts are included, so their references survive a save.
        files.push_back({part->GetKind() == kResourcePartPublic, part->GetPath()});
    }
    return files;
}

void CResources::ListPartPaths(std::vector<std::wstring>& paths) const {
    for (const auto& part : m_parts) {
        std::wstring path = part->GetFilePath();
        if (!path.empty()) paths.push_back(std::move(path));
    }
}

}  // namespace XK
