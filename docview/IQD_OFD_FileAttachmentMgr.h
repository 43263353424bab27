// The attachment manager of OFD documents, as the OFD provider hands it out
// (IQD_OFD_Provider::GetAttachmentModule). The action manager opens the
// target of a GotoA action through it. GUI thread only.
#pragma once

#include <cstdint>

namespace XK {
class CAttachment;
}

class IQD_OFD_FileAttachmentMgr {
public:
    // Opens the attachment of the active document whose ID is attachmentId.
    // confirmed: the user has just agreed to open this attachment, so it is
    // not asked for a second time. False when nothing was opened.
    virtual bool OpenAttachmentById(uint32_t /*attachmentId*/, bool /*confirmed*/ = false) { return false; }
    // Shows the entry in the attachments panel of the active window; false
    // when that window has no such panel.
    virtual bool ShowAttachmentInPanel(XK::CAttachment* /*entry*/) { return false; }

protected:
    ~IQD_OFD_FileAttachmentMgr() = default;
};
