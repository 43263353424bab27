// An annotation directory: a folder of the document (by default
// "AnnotsDir") whose files "annotations_N.xml" are further annotation
// indexes. The directory writes no file of its own.
//
// Owned by the document; owns its indexes. Used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CAnnotations.h"
#include "ofd/document/CSerialFile.h"

namespace XK {

class CSaveContext;

class CAnnotationsDir : public CSerialFile {
public:
    explicit CAnnotationsDir(const std::string& documentKey);
    ~CAnnotationsDir() override;
    CAnnotationsDir(const CAnnotationsDir&) = delete;
    CAnnotationsDir& operator=(const CAnnotationsDir&) = delete;

    const std::string& GetDocumentKey() const { return m_documentKey; }
    // Reads every index file of the package under the folder (entries whose
    // name, lower-cased, has "annotations_" and ".xml" after the folder);
    // indexes that fail to read are left out. True at once when loaded;
    // false for an empty folder or an unregistered document.
    bool Load(const std::wstring& folder);
    // Every index's WritePart, in order. True.
    bool WritePart(CSaveContext* context) override;

    // The folder name; an empty one becomes "AnnotsDir" first.
    const std::wstring& GetFolder();
    void SetFolder(const std::wstring& folder) { m_folder = folder; }
    // The folder resolved against the document folder; empty when the
    // document is not registered.
    std::wstring GetFolderPath();

    // RemovePageAnnots on every index; false when there is none.
    bool RemovePageAnnots(int pageIndex);
    // RemoveAll on every index, then the indexes are dropped; true.
    bool RemoveAll();
    bool IsLoaded() const { return m_loaded; }

    int GetIndexCount() const { return static_cast<int>(m_indexes.size()); }
    CAnnotations* GetIndex(int i) const;
    // A new, modified, empty index "annotations_N.xml" (N the first number
    // no index of the directory uses); owned by the directory.
    CAnnotations* AddIndex();

private:
    std::wstring m_folder;
    std::vector<std::unique_ptr<CAnnotations>> m_indexes;
    bool m_loaded = false;
};

}  // namespace XK
