// The signature list of an OFD document ("Signs/Signatures.xml", named by
// the DocBody's "Signatures" element): the signatures in order and the
// counter MaxSignId, from which signature IDs and stamp IDs are drawn.
//
// A document holds at most one list (CDocument::CreateSignatures /
// GetSignatures / RemoveSignatures); the list owns its signatures and keeps
// its document's key. Used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CSerialFile.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CSign;

class CSigns : public CSerialFile {
public:
    // A new list: empty, dirty, not stored, MaxSignId 0.
    explicit CSigns(const std::string& documentKey);
    ~CSigns() override;
    CSigns(const CSigns&) = delete;
    CSigns& operator=(const CSigns&) = delete;

    const std::string& GetDocumentKey() const { return m_documentKey; }
    // The package path of Signatures.xml as the DocBody names it.
    const std::wstring& GetPartPath() const { return m_path; }
    void SetPartPath(const std::wstring& path) { m_path = path; }
    // The folder of the list part; the signatures' BaseLoc values are
    // relative to it.
    std::wstring GetFolder() const;

    // Reads the list and every listed Signature.xml (a signature whose file
    // is missing or unreadable is left out). MaxSignId is raised to the
    // highest signature or stamp ID read, so that new IDs never repeat one.
    // True when the part was parsed (also when it lists nothing), and at
    // once for a list read before; false for an empty path or a part that
    // is missing or not XML.
    bool Read(const std::wstring& path);
    // Signatures.xml (rebuilt when changed, else copied or kept), then the
    // parts of every finished signature. True.
    bool WritePart(CSaveContext* context) override;
    // Signatures.xml as a new document owned by the caller.
    XmlDocHandle* ToXmlDocument() override;

    int GetSignCount() const { return static_cast<int>(m_signs.size()); }
    // Null out of range.
    CSign* GetSign(int n) const;
    int IndexOf(const CSign* sign) const;
    // A new empty signature with the next ID and the next "Sign_N" folder,
    // inserted before the index-th one (appended for a negative index or
    // one past the end). Null when the document is not open or no ID is
    // left.
    CSign* AddSign(int index);
    // Removes the n-th signature and its stamps; with deleteFiles the files
    // of a signature read from the package are deleted on the next save.
    // False for n out of range.
    bool DeleteSign(int n, bool deleteFiles);
    // Removes every signature, deleting the stored ones' files on save;
    // false for an empty list.
    bool DeleteAllSigns();

    // When set, the list part is recorded as a Reference of the signature
    // being built.
    void SetIncludeListInReferences(bool include) { m_includeInReferences = include; }
    bool IsListIncludedInReferences() const { return m_includeInReferences; }
    // The list is in the package: read from it, or written by a signing
    // save that committed.
    bool IsStored() const { return m_stored; }
    void MarkStored(bool stored) { m_stored = stored; }
    bool IsDirty() const { return m_dirty; }
    void MarkDirty(bool dirty) { m_dirty = dirty; }

    uint32_t GetMaxSignId() const { return m_maxSignId; }
    // Advances MaxSignId and gives the new value; -1 when no ID is left.
    // Marks the list changed.
    int64_t NewSignID();
    // The highest N of the Sign_N folders in use; -1 for none.
    int64_t GetFolderCounter() const { return m_folderCounter; }

private:
    friend class CSign;
    // Dirty, and the document modified.
    void MarkChanged();

    XmlDocumentPtr m_parsed;
    std::wstring m_path;
    std::wstring m_loadedPath;
    std::vector<std::unique_ptr<CSign>> m_signs;
    uint32_t m_maxSignId = 0;
    // The MaxSignId text read when it is not a plain number, written back
    // while the counter still has the value read from it.
    std::wstring m_maxSignIdText;
    uint32_t m_maxSignIdTextValue = 0;
    int64_t m_folderCounter = -1;
    bool m_includeInReferences = false;
    bool m_stored = false;
    bool m_dirty = true;
};

}  // namespace XK
