// The attachment list of a document: the part "Attachs/Attachments.xml" (or
// the path Document.xml names) with one record per attachment, and the
// attached files it points to.
//
// The list is owned by its document and reaches it by key through the
// registry; it owns its attachments. Used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CAttachment.h"
#include "ofd/document/CSerialFile.h"
#include "ofd/package/IFileStream.h"

namespace XK {

class CAttachments : public CSerialFile {
public:
    CAttachments() = default;
    ~CAttachments() override = default;
    CAttachments(const CAttachments&) = delete;
    CAttachments& operator=(const CAttachments&) = delete;

    // An empty list: no key, no location, not loaded, not changed.
    static std::unique_ptr<CAttachments> Create();

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }
    // The list part's path relative to the document folder.
    void SetLoc(const std::wstring& location) { m_location = location; }
    const std::wstring& GetLoc() const { return m_location; }
    // Changed: the list part is regenerated on save (a save does not clear
    // it).
    void SetChanged(bool changed) { m_changed = changed; }
    bool IsChanged() const { return m_changed; }
    bool IsLoaded() const { return m_loaded; }

    int GetCount() const { return static_cast<int>(m_attachments.size()); }
    CAttachment* GetAttachment(int index) const;
    // The first attachment with the ID; null when none.
    CAttachment* FindByID(uint32_t id) const;
    // A new attachment with a new object ID of the document; null when the
    // document gives none.
    CAttachment* InsertAttachment(int index);
    // A new attachment with the ID, placed at index (appended for a negative
    // index or one not below the count). Marks the list changed.
    CAttachment* InsertAttachmentWithID(int index, uint32_t id);
    // Deletes the attachment; a file stored in the package is deleted on
    // save. False for a bad index.
    bool RemoveAttachment(int index);
    // Takes the attachment out of the list without destroying it: the
    // caller owns it (an undo keeps it to put it back). Its stored file is
    // deleted on save and the list is marked changed. Null for a bad index.
    std::unique_ptr<CAttachment> RemoveAt(int index);
    // Deletes every attachment, as RemoveAttachment; true.
    bool RemoveAll();

    // Reads the list part at the location; true when done or done before.
    // False for an unregistered key, a missing or unreadable part. Reading
    // reports no change.
    bool Load();
    // The list part's package path; empty when the key is not registered.
    std::wstring GetPartPath() const;
    // The folder of the list part: FileLocs are relative to it.
    std::wstring GetFolder() const;
    // The package path of a FileLoc; empty for an empty FileLoc or without a
    // registered document.
    std::wstring ResolveFileLoc(const std::wstring& fileLoc) const;
    // Holds the stream among the document's added parts under the FileLoc's
    // path (replacing an earlier one).
    void AddFileStream(const std::wstring& fileLoc, const CStreamRef& stream);
    // The file at the FileLoc's path: fromAdded 1 the added parts, 0 the
    // package. Empty when absent.
    CStreamRef OpenFile(const std::wstring& fileLoc, int fromAdded) const;

    // The list part and the attached files. True.
    bool WritePart(CSaveContext* context) override;
    // The list part and every attachment's file path.
    void ListPartPaths(std::vector<std::wstring>& paths) const;

    // Marks the list changed and reports the document modified.
    void ReportChange();

private:
    std::vector<std::unique_ptr<CAttachment>> m_attachments;
    std::wstring m_location;
    bool m_loaded = false;
    bool m_changed = false;
};

}  // namespace XK
