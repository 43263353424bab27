// The split form of a document's custom tags: a folder ("TagsDir" when the
// document creates it). It holds no tag lists; the package entries under the
// folder are carried through saves as unchanged parts (kept, copied or
// enciphered by the save context's rules).
//
// Owned by its document, reached by key; used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CCTags.h"
#include "ofd/document/CSerialFile.h"

namespace XK {

class CCTagsDir : public CSerialFile {
public:
    CCTagsDir() = default;
    ~CCTagsDir() override = default;

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    void SetLoc(const std::wstring& folder) { m_folder = folder; }
    const std::wstring& GetLoc() const { return m_folder; }
    // False when not loaded and the folder is empty; else true. Reads
    // nothing.
    bool Load(const std::wstring& folder);
    bool IsLoaded() const { return m_loaded; }
    std::wstring ResolveFolder() const;
    // Empties the lists it holds (none are ever added) and has the folder's
    // entries of a folder read from the package deleted on save; marks the
    // document modified. True.
    bool RemoveAll();
    // Every entry under the folder as an unchanged part. True.
    bool WritePart(CSaveContext* context) override;
    void ListPartPaths(std::vector<std::wstring>& paths) const;

private:
    std::vector<std::unique_ptr<CCTags>> m_lists;
    std::wstring m_folder;
    bool m_loaded = false;
};

}  // namespace XK
