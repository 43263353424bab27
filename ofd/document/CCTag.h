// One custom-tag set of a document: its entry in the tag list (TypeID,
// SchemaLoc, FileLoc) and the tag tree of its tag file, read on first use.
//
// SchemaLoc and FileLoc are relative to the folder of the tag list part and
// resolved inside the package only. Owned by its list (CCTags); used on the
// document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"
#include "ofd/document/CTagGroupNode.h"

namespace XK {

class CCTags;

class CCTag : public CSerialObject {
public:
    // Change bit: the tree changed, the tag file is regenerated at every
    // save from then on.
    static constexpr uint32_t kTreeChanged = 0x80;
    // Tag-file and schema state bits.
    static constexpr uint32_t kFileInPackage = 1;
    static constexpr uint32_t kFileAdded = 2;

    CCTag() = default;
    ~CCTag() override = default;
    CCTag(const CCTag&) = delete;
    CCTag& operator=(const CCTag&) = delete;

    CCTags* GetOwner() const { return m_owner; }
    void SetOwner(CCTags* owner) { m_owner = owner; }

    // The TypeID; an empty one is first derived from the tag file ("od" for
    // an e-government document tree).
    std::wstring GetTypeID();
    // Marks the tag set and the list modified when it differs.
    void SetTypeID(const std::wstring& typeId);
    const std::wstring& GetSchemaLoc() const { return m_schemaLoc; }
    const std::wstring& GetFileLoc() const { return m_fileLoc; }
    // Package paths of SchemaLoc and FileLoc; empty without an owner.
    std::wstring GetSchemaPath() const;
    std::wstring GetFilePath() const;

    // The tree, read from the tag file on first use; null when there is
    // none (a missing or bad file is tried again on the next call). Reading
    // marks nothing.
    CTagGroupNode* GetRootNode();
    // A new empty root declaring the namespaces for the type ("od" its own,
    // else prefix = uri when a prefix is given, then always "ofd") and a new
    // FileLoc; null when the tag set has a root already.
    CTagGroupNode* CreateRootNode(const std::wstring& typeId, const std::wstring& prefix,
                                  const std::wstring& uri);
    // A root read from a tag file in memory; null for no bytes, an existing
    // root or XML that does not parse.
    CTagGroupNode* LoadRootFromBuffer(const void* bytes, size_t length);
    // Gives an empty FileLoc a free name in the list's folder: "Tag_OfficeDoc"
    // for "od", "Tag_" and the TypeID otherwise ("Tag" for none), ".xml",
    // numbered "_N" when taken.
    void AssignFileLoc(const std::wstring& typeId);

    // By the context's stage: 1 the "ofd:CustomTag" element and the files;
    // 2 the element; 3 the files only (null returned).
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // The element alone.
    XmlNodePtr CreateNode(const std::string& name) override;
    // An edit: takes SchemaLoc, FileLoc and TypeID from the element; false
    // for null.
    bool ReadNode(XmlNodePtr node) override;
    // The list reader's form: no change is marked; false when FileLoc is
    // empty (the entry is dropped).
    bool ParseListEntry(XmlNodePtr node);

    bool IsModified() const { return m_modified; }
    // The locations came from the stored tag list.
    bool AreLocationsSet() const { return m_locationsSet; }
    uint32_t GetChangeBits() const { return m_changeBits; }
    uint32_t GetFileState() const { return m_fileState; }
    // Marks the tree changed: the tag set, the list and the document.
    void MarkTreeChanged();

private:
    void MarkModified();
    // The folder FileLoc and SchemaLoc are relative to; empty without an
    // owner in a registered document.
    std::wstring Folder() const;
    // The parsed tag file: added data first when held, then the package.
    XmlDocHandle* ReadTagFile();
    // Makes the root from a parsed document (taken over); null when it
    // cannot be loaded.
    CTagGroupNode* AdoptRoot(XmlDocHandle* document);
    void DeriveTypeID(const std::string& rootName);

    CCTags* m_owner = nullptr;
    std::unique_ptr<CTagGroupNode> m_root;
    std::wstring m_typeId;
    std::wstring m_schemaLoc;
    std::wstring m_fileLoc;
    uint32_t m_changeBits = 0;
    uint32_t m_fileState = 0;
    uint32_t m_schemaState = 0;
    bool m_locationsSet = false;
    bool m_readFromList = false;
    bool m_modified = false;
};

}  // namespace XK
