// One resource part (root "Res"): its entries grouped by type, the BaseLoc
// folder its package files resolve against, and its place in a resource
// list (a document's public and document resources, or a page's own).
//
// A part read from the package keeps its parsed document; the entries point
// into it and are parsed on first use. A changed part is regenerated at
// save; an unchanged one is copied or kept by the unchanged-part rules. A
// part that could not be read (missing, not XML, root not "Res") stays
// listed so that its reference and its data survive a save, but holds no
// entries.
//
// The part is the owner (kind 4) of the content inside its entries (colours
// of draw parameters, composite-unit content): it implements IContentOwner.
// Owned by its list through a shared pointer; used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/document/CSerialFile.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

class CPage;
class CResources;
class CSaveContext;

// Kinds of resource part.
enum ResourcePartKind : int {
    kResourcePartDocument = 0,  // DocumentRes: draw parameters, media, composite units
    kResourcePartPublic = 1,    // PublicRes: colour spaces and fonts
    kResourcePartPage = 2,      // PageRes: every resource of a page
};

class CResource : public CSerialFile, public IContentOwner {
public:
    // A new empty part of the kind, not loaded, not in a list.
    static std::shared_ptr<CResource> Create(int kind);
    explicit CResource(int kind) : m_kind(kind) {}
    ~CResource() override = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    // Reads the part at path (relative to the folder of the list: the
    // page's folder or the document folder). False when the document is not
    // open, the part is not in a list, cannot be read or parsed, or its root
    // is not "Res". Entries without ID, with an ID text already in the list,
    // or of an unknown element are skipped.
    bool Load(int kind, const std::wstring& path);

    int GetKind() const { return m_kind; }
    const std::string& GetDocumentKey() const { return m_documentKey; }
    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetPartKey() const { return m_partKey; }
    void SetPartKey(const std::string& key) { m_partKey = key; }
    CResources* GetList() const { return m_list; }
    void SetList(CResources* list) { m_list = list; }
    // The path as listed (relative to the list's folder).
    const std::wstring& GetPath() const { return m_path; }
    void SetPath(const std::wstring& path) { m_path = path; }
    bool IsLoaded() const { return m_loaded; }
    // The part is listed but could not be read.
    bool IsUnreadable() const { return m_unreadable; }
    void SetUnreadable(bool value) { m_unreadable = value; }
    bool IsModified() const { return m_modified; }

    int GetResourceCount() const { return static_cast<int>(m_resources.size()); }
    // Entry i, parsed first; null out of range.
    CResourceObject* GetResourceAt(int index);
    // Within this part only; parsed first; empty when absent.
    std::shared_ptr<CResourceObject> GetResourceByID(uint32_t id);
    std::shared_ptr<CResourceObject> FindResource(const std::string& idText);
    bool HoldsIDText(const std::string& idText) const { return m_map.count(idText) != 0; }
    // False for null or an ID text the part holds; else appended.
    bool AddResource(const std::shared_ptr<CResourceObject>& resource);
    // Removes the first entry with the ID text; with deleteFiles a font or
    // media file goes with it (colour-space profiles stay). True.
    bool RemoveResource(const std::string& idText, bool deleteFiles);

    // Regenerated when modified or when the context regenerates parts, else
    // copied, kept or left alone; then the package files of colour spaces,
    // fonts and multimedia objects, unless option bit 0x8 is set. True.
    bool WritePart(CSaveContext* context) override;
    // The part regenerated as a document ("ofd:Res" with BaseLoc and the
    // groups in order of their first entry); owned by the caller.
    XmlDocHandle* ToXmlDocument() override;
    XmlDocHandle* BuildDocument(CSaveContext* context);

    // ---- paths -------------------------------------------------------------
    // The package path; empty when the part is in no list.
    std::wstring GetFilePath() const;
    // BaseLoc; a part not read from the package and without one gets "Res".
    const std::wstring& GetBaseLoc();
    void SetBaseLoc(const std::wstring& baseLoc) { m_baseLoc = baseLoc; }
    // The package path (no leading '/') of a file name relative to BaseLoc;
    // a name starting with '/' is a package path. Empty for an empty name.
    std::wstring ResolveFilePath(const std::wstring& name);
    // The first free "<base>_<n>.<extension>" in the BaseLoc folder (a GUID
    // name when the document is not open). The name only.
    std::wstring NewFileName(const std::wstring& base, const std::wstring& extension);
    // The data becomes an added part of the document at ResolveFilePath(name).
    void AddFileStream(const std::wstring& name, const CStreamRef& stream);
    CStreamRef OpenFileStream(const std::wstring& name, bool fromAddedParts);

    // The part's flag, then its list's page or document (with
    // alsoDocumentPart also its Document.xml).
    void SetModified(bool value, bool alsoDocumentPart);
    // Only the flag.
    void SetModifiedFlag(bool value) { m_modified = value; }

    // IContentOwner (kind 4 owner of entry content).
    CPage* GetOwnerPage() const override;
    std::string GetOwnerDocumentKey() const override { return m_documentKey; }
    void SetModified(bool flag) override { SetModified(flag, false); }

private:
    std::string m_partKey;
    CResources* m_list = nullptr;
    XmlDocumentPtr m_document;
    std::wstring m_path;
    std::wstring m_baseLoc;
    std::unordered_map<std::string, std::shared_ptr<CResourceObject>> m_map;
    std::vector<std::shared_ptr<CResourceObject>> m_resources;
    int m_kind;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_unreadable = false;
};

}  // namespace XK
