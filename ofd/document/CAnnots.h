// The annotation list of one page: one page annotation file ("PageAnnot")
// of the package, listed by an annotation index (CAnnotations).
//
// A list read from an index is file-backed and unloaded until first use.
// Further parts are more lists of the same page (one per further index entry
// with the same PageID); the page's annotations, as callers see them, are the
// list's own followed by those of each further part in order, and
// GetAnnotCount, GetAnnot and RemoveAnnot use that one index space.
//
// Ownership: the list owns its annotations; lists are shared between the
// index's map and further-part lists; the page and the owner index are
// borrowed (the document removes a page's list before the page goes). Used
// on the document's thread; loading on first use mutates the list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CSerialFile.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

class CAnnotations;
class CPage;
class CSaveContext;

// Bits of BuildPageAnnotXml's filter: annotations left out.
enum PageAnnotFilter : uint32_t {
    kFilterSignAdjustStamps = 0x1,       // Stamp, Subtype "SignAdjust"
    kFilterSignatureInFileStamps = 0x2,  // Stamp, Subtype "SignatureInFile"
    kFilterXkjPaths = 0x4,               // Path, Subtype "xkj"
    kFilterWatermarks = 0x8,             // every Watermark
};

// Graphic objects of annotation appearances report to their list as an
// IContentOwner (owner kind 3), like resource files do for kind 4.
class CAnnots : public CSerialFile, public IContentOwner {
public:
    // A list of the page, listed by owner, whose file lies at fileLoc
    // (relative to the folder of the owner index's part).
    CAnnots(CPage* page, CAnnotations* owner, std::wstring fileLoc);
    ~CAnnots() override;
    CAnnots(const CAnnots&) = delete;
    CAnnots& operator=(const CAnnots&) = delete;

    CPage* GetPage() const { return m_page; }
    CAnnotations* GetOwner() const { return m_owner; }
    // The owner index's document key; empty without owner.
    std::string GetDocumentKey() const;
    const std::wstring& GetFileLoc() const { return m_fileLoc; }
    void SetFileLoc(const std::wstring& location) { m_fileLoc = location; }
    // The full package path: the location resolved against the folder of
    // the owner index's part; empty without page or owner.
    std::wstring GetPartPath() const;

    // ---- the combined index space (further parts loaded as needed) ----
    int GetAnnotCount();
    CAnnot* GetAnnot(int i);
    // A new annotation of the type with a fresh unit ID, placed at n in the
    // own list (appended for n negative or not below the own count); the
    // list is marked modified. Null, nothing changed, without an ID.
    CAnnot* InsertAnnot(int type, int n);
    // Removes the i-th annotation from whichever part holds it and marks that
    // part modified; false when i is at or beyond the total.
    bool RemoveAnnot(int i);

    // ---- own annotations (no loading) ----
    int GetOwnAnnotCount() const { return static_cast<int>(m_annots.size()); }
    CAnnot* GetOwnAnnot(int i) const;

    // ---- further parts ----
    int GetFurtherPartCount() const { return static_cast<int>(m_further.size()); }
    // Loaded first when file-backed; null out of range.
    CAnnots* GetFurtherPart(int i);
    // The same without loading.
    const CAnnots* PeekFurtherPart(int i) const;
    void AddFurtherPart(std::shared_ptr<CAnnots> part) { m_further.push_back(std::move(part)); }

    // ---- state ----
    // Sets the list's flag, the owner index's and the document's modified
    // flag (registry, default mode).
    void SetModified(bool flag) override;
    CPage* GetOwnerPage() const override { return m_page; }
    std::string GetOwnerDocumentKey() const override { return GetDocumentKey(); }
    bool IsModified() const { return m_modified; }
    bool IsLoaded() const { return m_loaded; }
    bool IsFileBacked() const { return m_fileBacked; }
    void SetFileBacked(bool value) { m_fileBacked = value; }
    bool HasPageRef() const { return m_hasPageRef; }
    uint32_t GetPageRef() const { return m_pageRef; }

    // Reads the list's file once (a failed read is tried again next time).
    // False when the location is empty, the list has no page, the document
    // is not registered, or the file is missing, unparsable or not a
    // "PageAnnot"; the list then stays empty and unloaded.
    bool Load();
    // Appends the annotations of a "PageAnnot" element in memory (page
    // copies): false without page or for another element name; true for a
    // null element; else true when at least one annotation was added (the
    // list is then marked modified).
    bool ReadPageAnnotNode(XmlNodePtr element);
    // A new document (the caller's) with root "ofd:PageAnnot", the PageRef
    // as the file writer makes it and every annotation of the combined space
    // the filter does not exclude.
    XmlDocHandle* BuildPageAnnotXml(CSaveContext* context, uint32_t filter);
    // Writes the list (rewritten when modified or when the context
    // regenerates parts; else copied or kept), then every further part.
    bool WritePart(CSaveContext* context) override;

    // The highest ID of the own annotations and their appearances: of the
    // loaded objects, else of the stored file (walked and freed).
    uint32_t FindMaxUsedID() const;
    // Every package path of the list and its further parts.
    void ListPartPaths(std::vector<std::wstring>& paths) const;

private:
    // The annotations of the root's "Annot" children; failed ones dropped.
    int ReadAnnots(XmlNodePtr root);
    // Part i of the combined space: this list (-1) or a further part, and
    // the index within it; false past the end.
    bool Locate(int i, CAnnots*& part, int& local);

    CPage* m_page = nullptr;
    CAnnotations* m_owner = nullptr;
    std::wstring m_fileLoc;
    std::vector<std::unique_ptr<CAnnot>> m_annots;
    std::vector<std::shared_ptr<CAnnots>> m_further;
    uint32_t m_pageRef = 0;
    bool m_hasPageRef = false;
    // Set once the list part is read (renderers on several threads ask).
    std::atomic<bool> m_loaded{false};
    // Read without the load mutex by renderers asking whether to load.
    std::atomic<bool> m_fileBacked{false};
    bool m_modified = false;
};

}  // namespace XK
