// The custom-tag list of a document: the part "Tags/CustomTags.xml" (or the
// path Document.xml names) naming the tag sets, each with its tag file.
//
// Owned by its document, reached by key through the registry; owns its tag
// sets. No lock of its own; used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CCTag.h"
#include "ofd/document/CSerialFile.h"

namespace XK {

class CCTags : public CSerialFile {
public:
    CCTags() = default;
    ~CCTags() override = default;
    CCTags(const CCTags&) = delete;
    CCTags& operator=(const CCTags&) = delete;

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }

    int GetItemCount() const { return static_cast<int>(m_tags.size()); }
    CCTag* GetItemAt(int index) const;
    // A new empty tag set at index (appended for a negative index or one not
    // below the count); marks the list and the document modified.
    CCTag* InsertTag(int index);
    // Removes every tag set; the files read from the package are deleted on
    // save. False when the list is empty.
    bool RemoveAll();

    // Reads the list part at location (relative to the document folder);
    // true when done or done before. Marks nothing.
    bool Load(const std::wstring& location);
    // Writes the list part (none for an empty list) and the tag sets'
    // files. True.
    bool WritePart(CSaveContext* context) override;
    // The list part's package path; empty when the document is not
    // registered.
    std::wstring GetPartPath() const;
    // The list part and the tag sets' files.
    void ListPartPaths(std::vector<std::wstring>& paths) const;

    bool IsLoaded() const { return m_loaded; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    const std::wstring& GetFileLoc() const { return m_fileLoc; }
    void SetFileLoc(const std::wstring& location) { m_fileLoc = location; }

private:
    std::vector<std::unique_ptr<CCTag>> m_tags;
    std::wstring m_fileLoc;
    bool m_loaded = false;
    bool m_modified = false;
};

}  // namespace XK
