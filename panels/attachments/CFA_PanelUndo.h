// The undo item of an attachment added to or removed from an OFD document
// through the attachments panel. It keeps its own copy of the attachment
// (fields and content), so that the attachment can be taken out and put
// back any number of times. A put-back attachment is a new entry with a new
// ID: the item re-points every GotoA action of the document's pages at it
// and tells the other undo items of the document (which follow the ID
// through RemapAnnot).
//
// The copy of the content is made once, in blocks: in memory up to 64 MiB,
// beyond that in an unlinked private file; the entries the item puts back
// share it (streams are never written to once made). Owned by the undo
// service. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/IUndoDataItem.h"
#include "ofd/package/IFileStream.h"

class CQD_OFD_FA_Instance;
class IQD_App;
class IQD_Base_Document;

namespace XK {
class CAttachment;
class CDocument;
}  // namespace XK

class CFA_PanelUndo : public IUndoDataItem {
public:
    enum Kind { kAdded = 0, kDeleted = 1 };

    // entry: the attachment just added, or about to be removed; row: its
    // top-level row in the panel (-1 for none).
    CFA_PanelUndo(IQD_App* app, IQD_Base_Document* document, XK::CAttachment* entry, int row, int kind);
    ~CFA_PanelUndo() override;
    CFA_PanelUndo(const CFA_PanelUndo&) = delete;
    CFA_PanelUndo& operator=(const CFA_PanelUndo&) = delete;

    int GetType() override { return 2; }
    bool IsGroup() override { return false; }
    void Undo() override;
    void Redo() override;
    // The attachment of oldId was put back as newObject: the item follows it.
    void RemapAnnot(uint32_t oldId, XK::CSerialObject* newObject) override;

    // The ID of the entry the item stands for now.
    uint32_t GetAttachmentId() const { return m_id; }
    // Whether the item holds the attachment's content.
    bool HasContent() const { return static_cast<bool>(m_content); }

    // Re-points every GotoA action to oldId on the document's pages (every
    // layer, page blocks at any depth, every annotation appearance) at
    // newId; the number re-pointed.
    static int RelinkGotoAActions(XK::CDocument* document, uint32_t oldId, uint32_t newId);
    // A copy of the stream's bytes that lives as long as its references,
    // read in 1-MiB blocks; empty when the stream does not read whole.
    static XK::CStreamRef KeepCopy(XK::IFileStream* stream);

private:
    XK::CDocument* SdkDocument() const;
    CQD_OFD_FA_Instance* Module() const;
    void RemoveRecordedAttachment(XK::CDocument* document);
    uint32_t RestoreRecordedAttachment(XK::CDocument* document);
    void CaptureFields(XK::CAttachment* entry);

    IQD_App* m_app;
    IQD_Base_Document* m_document;
    int m_kind;
    uint32_t m_id = 0;
    int m_row;
    XK::CStreamRef m_content;
    std::wstring m_format, m_name, m_usage;
    float m_size = 0.0f;
    std::wstring m_creationDate, m_modDate;
};
