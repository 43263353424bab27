// Where the change notices of page content go. Content objects keep an
// untyped owner pointer and an owner kind and report their changes through
// NotifyOwnerModified, which casts the owner by its kind.
#pragma once

namespace XK {

enum OwnerKind : int {
    kOwnerNone = 0,
    kOwnerDocument = 1,        // XK::CDocument
    kOwnerPage = 2,            // XK::CPage or XK::CTemplatePage
    kOwnerAnnotationList = 3,  // XK::CAnnots of annotation appearances, as IContentOwner*
    kOwnerResourceFile = 4,    // XK::CResource of composite units, as IContentOwner*
};

// Sends the modified flag to the owner:
//   document: its Document.xml flag, then its modified flag;
//   page: CPage::SetModified(flag, false), which also marks the page's
//   document through the registry;
//   annotation list or resource file (always handed over as IContentOwner*,
//   see ContentLookup.h): its SetModified(flag), which marks the list, or the
//   resource file's page or document.
// Returns whether the notice was delivered: false for a null owner, kind 0
// and an unknown kind.
bool NotifyOwnerModified(void* owner, int ownerKind, bool flag);

}  // namespace XK
