/*
 * Turns an untyped owner pointer back into its class by the kind stored beside it and passes the
 * modified flag on, so pointer and kind must be set together.
 */
#include "ofd/page/OwnerNotice.h"

#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/page/ContentLookup.h"

namespace XK {

bool NotifyOwnerModified(void* owner, int ownerKind, bool flag) {
    if (!owner) return false;
    switch (ownerKind) {
        case kOwnerDocument: {
            auto* document = static_cast<CDocument*>(owner);
            document->SetDocRootModified(flag);
            document->SetModified(flag);
            return true;
        }
        case kOwnerPage:
            // The cast adjusts nothing, so the pointer must have been a CPage* when it became
            // void*.
            static_cast<CPage*>(owner)->SetModified(flag, false);
            return true;
        case kOwnerAnnotationList:
        case kOwnerResourceFile:
            // The annotation list or resource part, handed over as its
            // IContentOwner.
            static_cast<IContentOwner*>(owner)->SetModified(flag);
            return true;
        default:
            return false;
    }
}

}  // namespace XK
