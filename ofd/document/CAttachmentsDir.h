// The split form of a document's attachments: a folder ("AttachsDir" when
// the document creates it, else the folder Document.xml names). It holds no
// attachment records; the package entries under the folder are carried
// through saves as unchanged parts (kept, copied or enciphered by the save
// context's rules), so that a keep-marked-only save, an enciphering save or
// a signature sees them.
//
// Owned by its document, reached by key; used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialFile.h"

namespace XK {

// The package paths of the plain entries below the folder path (any depth,
// folder entries left out), in zip order. Empty for an empty folder or an
// unregistered key.
std::vector<std::wstring> PackageEntriesUnder(const std::string& documentKey,
                                              const std::wstring& folderPath);

class CAttachmentsDir : public CSerialFile {
public:
    CAttachmentsDir() = default;
    ~CAttachmentsDir() override = default;

    static std::unique_ptr<CAttachmentsDir> Create();

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    void SetLoc(const std::wstring& folder) { m_folder = folder; }
    const std::wstring& GetLoc() const { return m_folder; }
    // Takes the folder read from Document.xml. False for an empty folder;
    // true when loaded or done before. Reads nothing.
    bool LoadFolder(const std::wstring& folder);
    bool IsLoaded() const { return m_loaded; }
    // The folder's package path (document folder joined with the folder);
    // empty when the document is not registered.
    std::wstring ResolveFolder() const;
    // A folder read from the package has its entries deleted on save. True.
    bool RemoveAll();
    // Every entry under the folder as an unchanged part. True.
    bool WritePart(CSaveContext* context) override;
    void ListPartPaths(std::vector<std::wstring>& paths) const;

private:
    std::wstring m_folder;
    bool m_loaded = false;
};

}  // namespace XK
