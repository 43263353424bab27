// The resource list of an OFD document, as far as the document layer needs
// it: one entry per resource file listed in CommonData (PublicRes or
// DocumentRes) with its location relative to the document folder. The
// resource objects inside the files are not read here; each file is written
// by the unchanged-part rules of the save context.
//
// Owned by its document and used on the document's thread.
#pragma once

#include <string>
#include <vector>

#include "ofd/document/CSerialFile.h"

namespace XK {

class CSaveContext;

class CResources : public CSerialFile {
public:
    struct ResourceFile {
        bool isPublic = false;  // PublicRes (else DocumentRes)
        std::wstring location;  // as listed in CommonData
    };

    CResources() = default;
    ~CResources() override = default;

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }

    // Lists a resource file: kind 1 PublicRes, 0 DocumentRes. False for an
    // empty location.
    bool AddResourceFile(int kind, const std::wstring& location);
    int GetResourceFileCount() const { return static_cast<int>(m_files.size()); }
    const ResourceFile* GetResourceFile(int index) const;
    const std::vector<ResourceFile>& GetResourceFiles() const { return m_files; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool value) { m_modified = value; }

    // Every resource file by the unchanged-part rules. True.
    bool WritePart(CSaveContext* context) override;
    // The package paths of the resource files.
    void ListPartPaths(std::vector<std::wstring>& paths) const;

private:
    std::wstring FullPath(const ResourceFile& file) const;

    std::vector<ResourceFile> m_files;
    bool m_modified = false;
};

}  // namespace XK
