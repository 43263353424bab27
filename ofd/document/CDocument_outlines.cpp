// The outlines, bookmarks and document actions of a document: lazy loading
// from the stored Document.xml, the create, get and remove operations with
// their part masks, and their place in the Document.xml writer and the
// split files.
#include "ofd/document/CDocument.h"

#include "ofd/document/CSplitPartDir.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/OwnerNotice.h"

namespace XK {

namespace {

const wchar_t kOutlinesFolder[] = L"Outlines";
const wchar_t kBookmarksFolder[] = L"Bookmarks";

// A null node gives false, so the loaders can pass the result of FindStoredPart on unchecked.
bool IsNamed(XmlNodePtr node, const char* name) { return node && XmlGetNodeName(node) == name; }

}  // namespace

// ---- loading ---------------------------------------------------------------------

void CDocument::LoadOutlines() {
    if (m_outlines) return;
    // Without a source Document.xml the attempt bit stays clear. With one, the bit limits the
    // lookup to a single try, even when nothing usable was found.
    if (!m_sourceDocumentXml || (m_loadAttemptedMask & kChangedOutlines)) return;
    XmlNodePtr element = FindStoredPart("Outlines", "OutlinesLoc");
    m_loadAttemptedMask |= kChangedOutlines;
    // Only an element really named Outlines counts as the inline form; anything else leaves the
    // present bit as it was.
    if (!IsNamed(element, "Outlines")) return;
    m_presentMask |= kPartOutlines;
    auto root = std::make_unique<COutline>(m_key);
    root->ParseNode(element);
    m_outlines = std::move(root);
}

void CDocument::LoadOutlinesDir() {
    std::wstring folder;
    if (m_outlinesDir ||
        !TakeStoredSplitFolder("Outlines", "OutlinesLoc", kChangedOutlinesDir,
                               kPartOutlinesLoc, folder))
        return;
    // A folder that cannot be scanned holds nothing: the stored element is
    // then carried over as it is.
    auto dir = std::make_unique<COutlinesDir>(m_key);
    if (dir->LoadFolder(folder)) m_outlinesDir = std::move(dir);
}

void CDocument::LoadBookmarks() {
    if (m_bookmarks) return;
    if (!m_sourceDocumentXml || (m_loadAttemptedMask & kChangedBookmarks)) return;
    XmlNodePtr element = FindStoredPart("Bookmarks", "BookmarksLoc");
    m_loadAttemptedMask |= kChangedBookmarks;
    if (!IsNamed(element, "Bookmarks")) return;
    m_presentMask |= kPartBookmarks;
    auto list = std::make_unique<CBookmarks>();
    list->SetDocumentKey(m_key);
    // If parsing fails, the present bit stays set while m_bookmarks stays null.
    // AppendBookmarkParts then copies the stored element instead of writing an empty list.
    if (list->ParseNode(element)) m_bookmarks = std::move(list);
}

void CDocument::LoadBookmarksDir() {
    std::wstring folder;
    if (m_bookmarksDir ||
        !TakeStoredSplitFolder("Bookmarks", "BookmarksLoc", kChangedBookmarksDir,
                               kPartBookmarksLoc, folder))
        return;
    auto dir = std::make_unique<CBookmarksDir>(m_key);
    if (dir->LoadFolder(folder)) m_bookmarksDir = std::move(dir);
}

void CDocument::LoadActions() {
    if (m_actions) return;
    if (!m_sourceDocumentXml || (m_loadAttemptedMask & kChangedActions)) return;
    XmlNodePtr element = FindStoredPart("Actions", "Actions");
    m_loadAttemptedMask |= kChangedActions;
    // There is no name check and no present bit here, because actions have no folder form: the
    // same name is passed twice to FindStoredPart.
    if (!element) return;
    auto actions = std::make_unique<CActions>();
    actions->SetOwner(this, kOwnerDocument);
    if (actions->ParseNode(element)) m_actions = std::move(actions);
}

// ---- outlines ----------------------------------------------------------------------

COutline* CDocument::CreateOutlines() {
    // Null from this function means that an outline already exists in either form, so callers
    // wanting the existing inline one use GetOutlines. Parts marked as removed are not loaded,
    // since the stored XML may still hold them.
    if (!(m_removedMask & kChangedOutlinesDir)) LoadOutlinesDir();
    if (m_outlinesDir) return nullptr;
    if (!(m_removedMask & kChangedOutlines)) LoadOutlines();
    if (m_outlines) return nullptr;
    m_outlines = std::make_unique<COutline>(m_key);
    // The changed bit makes AppendOutlineParts write the new outline even if the object itself
    // reports no change. The removed bit must go too: while it is set, GetOutlines returns null
    // and the writer passes the object over.
    m_changedMask |= kChangedOutlines;
    m_presentMask |= kPartOutlines;
    m_removedMask &= ~kChangedOutlines;
    MarkChanged();
    return m_outlines.get();
}

COutline* CDocument::GetOutlines() {
    if (m_removedMask & kChangedOutlines) return nullptr;
    LoadOutlines();
    return m_outlines.get();
}

bool CDocument::RemoveOutlines() {
    if (m_removedMask & kChangedOutlines) return true;
    // The load comes first so that an outline not yet read can be removed. A document without one
    // returns false and records no removal, whereas repeating a successful removal returns true.
    LoadOutlines();
    if (!m_outlines) return false;
    m_outlines.reset();
    NotePartRemoved(kPartOutlines, kChangedOutlines);
    return true;
}

COutlinesDir* CDocument::CreateOutlinesDir() {
    if (m_presentMask & kPartOutlines) return nullptr;
    if (!(m_removedMask & kChangedOutlinesDir)) LoadOutlinesDir();
    if (m_outlinesDir) return nullptr;
    m_outlinesDir = std::make_unique<COutlinesDir>(m_key);
    // This location is what AppendOutlineParts later writes as the text of OutlinesLoc.
    m_outlinesDir->SetLoc(kOutlinesFolder);
    m_changedMask |= kChangedOutlinesDir;
    m_presentMask |= kPartOutlinesLoc;
    m_removedMask &= ~kChangedOutlinesDir;
    MarkChanged();
    return m_outlinesDir.get();
}

COutlinesDir* CDocument::GetOutlinesDir() {
    if (m_removedMask & kChangedOutlinesDir) return nullptr;
    LoadOutlinesDir();
    return m_outlinesDir.get();
}

// ---- document actions ----------------------------------------------------------------

CActions* CDocument::CreateActions() {
    LoadActions();
    if (m_actions) return nullptr;
    m_actions = std::make_unique<CActions>();
    m_actions->SetOwner(this, kOwnerDocument);
    // No changed bit is set for actions: the new list is written only if its own IsChanged reports
    // true, otherwise AppendActionsPart copies the stored element.
    MarkChanged();
    return m_actions.get();
}

CActions* CDocument::GetActions() {
    LoadActions();
    return m_actions.get();
}

// ---- bookmarks ---------------------------------------------------------------------

CBookmarks* CDocument::CreateBookmarks() {
    // The present bit is tested rather than m_bookmarksDir, so a known folder form blocks the
    // inline list whether or not its object is loaded.
    if (m_presentMask & kPartBookmarksLoc) return nullptr;
    // RemoveBookmarks does not load the list first, so the attempt bit may still be clear after a
    // removal; loading here would then bring the removed bookmarks back.
    if (!(m_removedMask & kChangedBookmarks)) LoadBookmarks();
    if (m_bookmarks) return nullptr;
    m_bookmarks = std::make_unique<CBookmarks>();
    m_bookmarks->SetDocumentKey(m_key);
    m_changedMask |= kChangedBookmarks;
    m_presentMask |= kPartBookmarks;
    m_removedMask &= ~kChangedBookmarks;
    MarkChanged();
    return m_bookmarks.get();
}

CBookmarks* CDocument::GetBookmarks() {
    if (m_removedMask & kChangedBookmarks) return nullptr;
    LoadBookmarks();
    return m_bookmarks.get();
}

bool CDocument::RemoveBookmarks() {
    if (m_removedMask & kChangedBookmarks) return true;
    if (!(m_presentMask & kPartBookmarks)) return false;
    // The present bit can be set without an object, for instance after a failed parse. The removal
    // must still be noted, or the stored element would be copied on save.
    if (m_bookmarks) {
        m_bookmarks->RemoveAll();
        m_bookmarks.reset();
    }
    NotePartRemoved(kPartBookmarks, kChangedBookmarks);
    return true;
}

CBookmarksDir* CDocument::CreateBookmarksDir() {
    if (m_presentMask & kPartBookmarks) return nullptr;
    if (!(m_removedMask & kChangedBookmarksDir)) LoadBookmarksDir();
    if (m_bookmarksDir) return nullptr;
    m_bookmarksDir = std::make_unique<CBookmarksDir>(m_key);
    m_bookmarksDir->SetLoc(kBookmarksFolder);
    m_changedMask |= kChangedBookmarksDir;
    m_presentMask |= kPartBookmarksLoc;
    m_removedMask &= ~kChangedBookmarksDir;
    MarkChanged();
    return m_bookmarksDir.get();
}

CBookmarksDir* CDocument::GetBookmarksDir() {
    if (m_removedMask & kChangedBookmarksDir) return nullptr;
    LoadBookmarksDir();
    return m_bookmarksDir.get();
}

// ---- the writers -----------------------------------------------------------------------

// A part object is written once it was created or changed; an untouched one
// (and a part never loaded) carries its stored element over byte for byte,
// unless the part was removed.
void CDocument::AppendOutlineParts(XmlNodePtr root) {
    const bool inlineRemoved = (m_removedMask & kChangedOutlines) != 0;
    const bool dirRemoved = (m_removedMask & kChangedOutlinesDir) != 0;
    // The order decides which form is written: a loaded inline outline first, then a loaded
    // folder, then the stored elements. The early returns keep a second form from being added
    // beside the first.
    if (m_outlines && !inlineRemoved) {
        if (m_outlines->IsChanged() || (m_changedMask & kChangedOutlines))
            AppendOwned(root, m_outlines->WriteNode(nullptr, "Outlines"));
        else
            AppendCopy(root, "Outlines", "OutlinesLoc");
        return;
    }
    if (m_outlinesDir && !dirRemoved) {
        XmlAppendTextElement(root, kOfdPrefix, "OutlinesLoc", m_outlinesDir->GetLoc());
        return;
    }
    // A null object does not prove that the part is absent. With nothing loaded and nothing
    // removed, the inline copy is tried first, and the folder reference follows only if no inline
    // outline is known.
    if (!inlineRemoved) AppendCopy(root, "Outlines", "OutlinesLoc");
    if (!dirRemoved && !(m_presentMask & kPartOutlines)) AppendCopy(root, "OutlinesLoc", "Outlines");
}

void CDocument::AppendActionsPart(XmlNodePtr root) {
    if (m_actions && m_actions->IsChanged()) {
        // An emptied list writes no element.
        AppendOwned(root, m_actions->WriteNode(nullptr, {}));
        // Without this return, an emptied list would fall through to the copy below and its stored
        // actions would reappear.
        return;
    }
    AppendCopy(root, "Actions", nullptr);
}

void CDocument::AppendBookmarkParts(XmlNodePtr root) {
    const bool inlineRemoved = (m_removedMask & kChangedBookmarks) != 0;
    const bool dirRemoved = (m_removedMask & kChangedBookmarksDir) != 0;
    if (m_bookmarks && !inlineRemoved) {
        // IsChanged catches edits to a loaded list; the mask catches a list made by
        // CreateBookmarks that has not been edited since.
        if (m_bookmarks->IsChanged() || (m_changedMask & kChangedBookmarks))
            AppendOwned(root, m_bookmarks->WriteNode(nullptr, {}));
        else
            AppendCopy(root, "Bookmarks", "BookmarksLoc");
        return;
    }
    if (m_bookmarksDir && !dirRemoved) {
        XmlAppendTextElement(root, kOfdPrefix, "BookmarksLoc", m_bookmarksDir->GetLoc());
        return;
    }
    if (!inlineRemoved) AppendCopy(root, "Bookmarks", "BookmarksLoc");
    if (!dirRemoved && !(m_presentMask & kPartBookmarks))
        AppendCopy(root, "BookmarksLoc", "Bookmarks");
}

void CDocument::WriteOutlineFiles(CSaveContext* context) {
    if (!context) return;
    // A save that copies (or keeps) unchanged parts hands on only the parts
    // some object names; a split folder never read would be dropped.
    if (context->MustCopyUnchangedParts() || context->KeepsUnchangedParts()) {
        // The getters are called only for their loading effect. They skip removed folders, so a
        // removed one is not revived by the save.
        GetOutlinesDir();
        GetBookmarksDir();
    }
    if (m_outlinesDir && !(m_removedMask & kChangedOutlinesDir)) m_outlinesDir->WritePart(context);
    if (m_bookmarksDir && !(m_removedMask & kChangedBookmarksDir))
        m_bookmarksDir->WritePart(context);
}

}  // namespace XK
