// The attachment manager of OFD documents, as the OFD provider hands it out
// (IQD_OFD_Provider::GetAttachmentModule). The action manager opens the
// target of a GotoA action through it; the attachment and link tools add
// and extract attachments through it. The attachments module implements
// it. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

class IQD_Base_Document;
class IUndoDataItem;

namespace XK {
class CAttachment;
class CDocument;
}  // namespace XK

class IQD_OFD_FileAttachmentMgr {
public:
    // Opens the attachment of the active document whose ID is attachmentId.
    // confirmed: the user has just agreed to open this attachment, so it is
    // not asked for a second time. False when nothing was opened.
    virtual bool OpenAttachmentById(uint32_t /*attachmentId*/, bool /*confirmed*/ = false) { return false; }
    // Shows the entry in the attachments panel of the active window; false
    // when that window has no such panel.
    virtual bool ShowAttachmentInPanel(XK::CAttachment* /*entry*/) { return false; }
    // A temporary copy of the stored attachment with that ID, or empty.
    virtual QString ExtractAttachmentById(XK::CDocument* /*document*/, uint32_t /*attachmentId*/) { return {}; }
    // Adds the local file at path to document as a new visible attachment
    // at the end of its list; a file that cannot be read and a type that is
    // never handed over are refused, and the user is told why. The new
    // entry, or null; no undo item, and the document's window is not told.
    virtual XK::CAttachment* AddAttachmentFromFile(XK::CDocument* /*document*/, const QString& /*path*/) {
        return nullptr;
    }
    // The same for the active document, with the entry's row appended to
    // the window's attachments panel. The new ID, or 0 when nothing was
    // added.
    virtual uint32_t AddAttachmentFromFile(const QString& /*path*/) { return 0; }
    // The undo item of an attachment just added to document by another
    // tool than the panel (a link to it, for one): undoing takes it out
    // again, redoing puts it back. A new item for the undo service, which
    // owns it once pushed (else Release it); null when there is none.
    virtual IUndoDataItem* CreateAddedUndo(IQD_Base_Document* /*document*/, XK::CAttachment* /*entry*/) {
        return nullptr;
    }

    // The attachments of document that are shown to the user, in list order.
    static std::vector<XK::CAttachment*> VisibleAttachments(XK::CDocument* document);
    // "The attachment's file is missing or damaged", as the user reads it.
    static const QString& ExtractErrorText();
    // Types that are never handed to the system's program (case-insensitive).
    static bool IsBlockedFormat(const QString& format);

protected:
    ~IQD_OFD_FileAttachmentMgr() = default;
};
