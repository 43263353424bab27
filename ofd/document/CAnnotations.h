// The annotation index of an OFD document: the part (by default
// "Annots/Annotations.xml") that lists, per page, the locations of that
// page's annotation files. An index also lives in an annotation directory
// (CAnnotationsDir), as one of its "annotations_N.xml" files.
//
// Ownership: the document (or the directory) owns the index; the index holds
// its page lists through shared pointers, at most one per page ID, and hands
// out plain pointers that stay valid while it keeps the list. Every lookup
// goes through the registry by the document key and answers null, false or
// an empty path while the document is not registered. Used on the
// document's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/document/CAnnots.h"
#include "ofd/document/CSerialFile.h"

namespace XK {

class CAnnotationsDir;
class CDocument;
class CPage;
class CSaveContext;

class CAnnotations : public CSerialFile {
public:
    explicit CAnnotations(const std::string& documentKey, CAnnotationsDir* ownerDir = nullptr);
    ~CAnnotations() override;
    CAnnotations(const CAnnotations&) = delete;
    CAnnotations& operator=(const CAnnotations&) = delete;

    const std::string& GetDocumentKey() const { return m_documentKey; }
    CAnnotationsDir* GetOwnerDir() const { return m_ownerDir; }
    const std::wstring& GetFileLoc() const { return m_fileLoc; }
    void SetFileLoc(const std::wstring& location) { m_fileLoc = location; }
    // The full package path of the index part; empty when the document is
    // not registered.
    std::wstring GetPartPath() const;

    // A new, modified list for the page at the index: null without document
    // or page, or when the page has a list. Its folder is the first
    // "Page_N" (N from the page index up) whose path no list, package entry
    // or reserved part name uses, so that a list never takes another's file
    // after pages were inserted, moved or deleted.
    CAnnots* AddPageAnnots(int pageIndex);
    // The page's list, loaded on first use (a failed load still gives the
    // list, empty); null without document, page or list.
    CAnnots* GetPageAnnots(int pageIndex);
    CAnnots* GetPageAnnotsByPage(const CPage* page);
    // The page's list without loading it; null when there is none.
    CAnnots* FindPageAnnots(const CPage* page) const;
    // Drops the page's list (its stored files marked deleted); when it was
    // the last, the index is emptied (and its stored part marked deleted).
    // False without document, page or list.
    bool RemovePageAnnots(int pageIndex);
    // Drops every list (stored parts marked deleted) and empties the index.
    bool RemoveAll();
    // Gives every list the folder of its page's current index ("Page_N");
    // unmodified lists are loaded first. True.
    bool RenewPageAnnotLocations();
    // Loads every list and its further parts; false when any load failed.
    bool LoadAllPageAnnots();

    // Reads the index part at the location (relative to the document folder,
    // or to the directory's folder for an index of a directory). True at
    // once when loaded; false for an empty location, an unregistered
    // document or a part that cannot be read or parsed.
    bool Load(const std::wstring& location);
    // Writes the index (rewritten when modified or regenerating, nothing
    // when emptied; else copied or kept). The page lists are written by
    // their pages. True.
    bool WritePart(CSaveContext* context) override;

    bool IsLoaded() const { return m_loaded; }
    void SetModified(bool flag) { m_modified = flag; }
    bool IsModified() const { return m_modified; }
    bool IsEmptied() const { return m_emptied; }
    // Whether the index part exists in the package (read from it, or written
    // by a save since).
    bool IsStored() const { return m_loaded; }
    int GetPageAnnotsCount() const { return static_cast<int>(m_lists.size()); }
    // Calls visit for every list in page order (lists of pages no longer in
    // the document last, by page ID).
    void ForEachPageAnnots(const std::function<void(CAnnots&)>& visit) const;

private:
    std::shared_ptr<CDocument> FindDocument() const;
    // The location of a new list for the page at pageIndex.
    std::wstring NewListLocation(CDocument& document, int pageIndex) const;
    // Marks the stored files of the list and its further parts deleted.
    void MarkListFilesDeleted(CDocument& document, const CAnnots& list) const;
    XmlDocHandle* BuildIndexXml() const;

    CAnnotationsDir* m_ownerDir = nullptr;
    std::wstring m_fileLoc;
    std::unordered_map<uint32_t, std::shared_ptr<CAnnots>> m_lists;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_emptied = false;
};

}  // namespace XK
