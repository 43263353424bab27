// The extensions part of a document ("Extends/Extensions.xml" in the
// document folder unless Document.xml names another): the list of extension
// records, read, kept and written back. The system adds no records itself.
//
// Owned by its document, reached by key through the registry; owns its
// records. Used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CExtension.h"
#include "ofd/document/CSerialFile.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CExtensions : public CSerialFile {
public:
    CExtensions() = default;
    ~CExtensions() override;
    CExtensions(const CExtensions&) = delete;
    CExtensions& operator=(const CExtensions&) = delete;

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }
    // The part's path relative to the document folder.
    void SetPath(const std::wstring& path) { m_path = path; }
    const std::wstring& GetPath() const { return m_path; }
    // The part's package path; empty when the document is not registered
    // or no path is set.
    std::wstring ResolvePath() const;

    // Reads the part at location (relative to the document folder; it
    // becomes the part's path). True at once when loaded; false for an
    // empty location, an unregistered document, or a part that is missing
    // or not XML (then nothing changes).
    bool Load(const std::wstring& location);
    bool IsLoaded() const { return m_loaded; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    int GetCount() const { return static_cast<int>(m_extensions.size()); }
    CExtension* GetExtension(int index) const;

    // Writes the part: rebuilt when modified or regenerated, else the
    // unchanged-part rule, which also carries the extend-data files. True.
    bool WritePart(CSaveContext* context) override;
    // Marks the part and the document modified when the list is not empty,
    // marks every extend-data file deleted and destroys the records. True.
    bool RemoveAll();
    // The part and every extend-data file.
    void ListPartPaths(std::vector<std::wstring>& paths) const;

private:
    XmlDocumentPtr m_source;
    std::vector<std::unique_ptr<CExtension>> m_extensions;
    std::wstring m_path;
    bool m_loaded = false;
    bool m_modified = false;
};

}  // namespace XK
