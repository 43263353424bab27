// Where the change notices of page content go. Content objects keep an
// untyped owner pointer and an owner kind and report their changes through
// NotifyOwnerModified, which casts the owner by its kind.
#pragma once

namespace XK {

enum OwnerKind : int {
    kOwnerNone = 0,
    kOwnerDocument = 1,        // XK::CDocument
    kOwnerPage = 2,            // XK::CPage or XK::CTemplatePage
    kOwnerAnnotationList = 3,  // the page annotation list of annotation appearances
    kOwnerResourceFile = 4,    // the resource file of composite-unit resources
};

// Sends the modified flag to the owner:
//   document: its Document.xml flag, then its modified flag;
//   page: CPage::SetModified(flag, false), which also marks the page's
//   document through the registry;
//   resource file (an IContentOwner, see ContentLookup.h):
//   CResource::SetModified(flag, false), which marks its page or document.
// Returns whether the notice was delivered: false for a null owner, kind 0,
// an unknown kind, and for now the annotation-list kind.
bool NotifyOwnerModified(void* owner, int ownerKind, bool flag);

}  // namespace XK
