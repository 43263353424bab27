/*
 * Keeps the process-wide resolver in an atomic pointer, which it does not own, and finds the
 * document key behind an untyped owner.
 */
#include "ofd/page/ContentLookup.h"

#include <atomic>

#include "ofd/document/CDocument.h"
#include "ofd/page/CPage.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

std::atomic<IContentResolver*> g_resolver{nullptr};

}  // namespace

IContentResolver* SetContentResolver(IContentResolver* resolver) {
    return g_resolver.exchange(resolver);
}

IContentResolver* GetContentResolver() { return g_resolver.load(); }

std::string GetOwnerDocumentKey(void* owner, int ownerKind) {
    if (!owner) return {};
    // The kind alone decides the cast, so the pointer must have been converted to void* from
    // exactly that type.
    switch (ownerKind) {
        case kOwnerDocument:
            return static_cast<CDocument*>(owner)->GetDocumentKey();
        case kOwnerPage:
            return static_cast<CPage*>(owner)->GetDocumentKey();
        case kOwnerAnnotationList:
        case kOwnerResourceFile:
            return static_cast<IContentOwner*>(owner)->GetOwnerDocumentKey();
        default:
            return {};
    }
}

}  // namespace XK
