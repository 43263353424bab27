// One version of a document: an entry of the DocBody's version list and its
// version file (DocVersion), which names the version's own document root and
// lists its files.
//
// Owned by its CVersions list, through which it reaches the document key.
// Used on the document's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/document/CSerialFile.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CVersions;

class CVersion : public CSerialFile {
public:
    struct FileEntry {
        uint32_t id = 0;
        std::wstring path;
    };

    explicit CVersion(CVersions* owner) : m_owner(owner) {}
    ~CVersion() override = default;
    CVersion(const CVersion&) = delete;
    CVersion& operator=(const CVersion&) = delete;

    // Reads a "Version" entry (Index, BaseLoc, Current) and the version file
    // it names. False when BaseLoc is empty, the file is missing or not XML,
    // or it has no DocRoot with text.
    bool ReadVersion(XmlNodePtr element);
    // The list entry "Version" (ID, Index, Current, BaseLoc).
    XmlNodePtr BuildEntry() const;
    // The version file at BaseLoc: rebuilt when modified or regenerated,
    // else the unchanged-part rule. True.
    bool WritePart(CSaveContext* context) override;

    uint32_t GetID() const { return m_id; }
    int32_t GetIndex() const { return m_index; }
    bool IsCurrent() const { return m_current; }
    const std::wstring& GetBaseLoc() const { return m_baseLoc; }
    const std::wstring& GetVersion() const { return m_version; }
    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetCreationDate() const { return m_creationDate; }
    const std::wstring& GetDocRoot() const { return m_docRoot; }
    const std::vector<FileEntry>& GetFiles() const { return m_files; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    const std::string& Key() const;

    CVersions* m_owner = nullptr;
    uint32_t m_id = 0;
    int32_t m_index = 0;
    bool m_current = false;
    std::wstring m_baseLoc;
    std::wstring m_version;
    std::wstring m_name;
    std::wstring m_creationDate;
    std::wstring m_docRoot;
    std::vector<FileEntry> m_files;
    bool m_modified = false;
};

}  // namespace XK
