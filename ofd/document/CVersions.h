// The version list of a document: the "Versions" element of its DocBody in
// OFD.xml, one CVersion per entry whose version file could be read.
//
// A list in a form this code does not read (a "VersionsDir" folder, or
// entries none of which could be read) is kept as the element read and
// written back unchanged, so that the version history survives a save.
//
// Owned by its document. Used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialObject.h"
#include "ofd/document/CVersion.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CVersions : public CSerialObject {
public:
    CVersions() = default;
    ~CVersions() override;
    CVersions(const CVersions&) = delete;
    CVersions& operator=(const CVersions&) = delete;

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }

    // Reads the first "Versions" child of the DocBody. False for a null
    // element or when there is none; true otherwise, also when no version
    // could be read (a version that fails is left out).
    bool Read(XmlNodePtr docBody);
    int GetCount() const { return static_cast<int>(m_versions.size()); }
    CVersion* GetVersion(int index) const;
    // With a Current text on the list, the first version whose ID prints as
    // that text; without one, the first version marked current. Null and -1
    // when none.
    CVersion* FindCurrent(int& index) const;
    const std::wstring& GetCurrentText() const { return m_currentText; }
    int32_t GetHighestIndex() const { return m_highestIndex; }
    // Whether the element read is kept to be written back as it was.
    bool IsKeptUnread() const { return m_unread != nullptr; }

    // The "Versions" element for OFD.xml (null at stage 3, and when there
    // is nothing to write); unless the stage is 2, every version file is
    // written too.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

private:
    std::string m_documentKey;
    std::wstring m_currentText;
    std::vector<std::unique_ptr<CVersion>> m_versions;
    int32_t m_highestIndex = 0;
    XmlNodePtr m_unread = nullptr;  // owned copy
};

}  // namespace XK
