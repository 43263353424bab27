/*
 * Undoes and redoes one bookmark edit by changing the document's lists or the bookmark itself, and
 * then brings the panel into line if there is one. Add and delete mirror each other and share
 * Remove and Recreate, while rename and re-aim load one of two stored texts. Recreate yields a new
 * object, so it ends by having the undo service pass the new pointer on to the document's items.
 */
#include "panels/bookmarks/CBM_Undo.h"

#include <algorithm>
#include <memory>

#include "app/IQD_App.h"
#include "app/IUndoMgr.h"
#include "ofd/document/CBookmark.h"
#include "ofd/document/CBookmarks.h"
#include "panels/PanelDocument.h"
#include "panels/bookmarks/CQD_BM_Panel.h"

CBM_Undo::CBM_Undo(IQD_App* app, IQD_Base_Document* document, XK::CBookmark* bookmark, std::string snapshot,
                   XK::CBookmarks* list, int index, Kind kind)
    : m_app(app),
      m_document(document),
      m_kind(kind),
      m_bookmark(bookmark),
      m_first(std::move(snapshot)),
      m_list(list),
      m_index(index) {}

CBM_Undo::CBM_Undo(IQD_App* app, IQD_Base_Document* document, XK::CBookmark* bookmark, std::string before,
                   std::string after, Kind kind)
    : m_app(app),
      m_document(document),
      m_kind(kind),
      m_bookmark(bookmark),
      m_first(std::move(before)),
      m_second(std::move(after)),
      m_key(QString::fromStdString(m_second)) {}

void CBM_Undo::Undo() {
    if (m_kind == kAdded)
        Remove();
    else if (m_kind == kDeleted)
        Recreate();
    else
        Restore(m_first);
}

void CBM_Undo::Redo() {
    if (m_kind == kAdded)
        Recreate();
    else if (m_kind == kDeleted)
        Remove();
    else
        Restore(m_second);
}

void CBM_Undo::RemapOutline(XK::CSerialObject* oldObject, const QString& key, XK::CSerialObject* newObject) {
    if (!m_bookmark || oldObject != m_bookmark) return;
    auto* bookmark = dynamic_cast<XK::CBookmark*>(newObject);
    // A rename or re-aim follows only the same bookmark in the state it
    // left it; otherwise its object is gone and it lets go.
    if (m_kind == kRenamed || m_kind == kDestinationSet)
        m_bookmark = key == m_key ? bookmark : nullptr;
    else
        m_bookmark = bookmark;
}

void CBM_Undo::Remove() {
    // By identity: a drag since may have moved it to another index.
    int index = -1;
    XK::CBookmarks* list = FindBookmarkList(PanelSdkDocument(m_document), m_bookmark, &index);
    if (!list) return;
    auto* page = dynamic_cast<CQD_BM_PanelWidget*>(FindDocumentPanel(m_app, m_document, kBookmarkPanel));
    // The row goes before the bookmark does, so that the tree is not left with a pointer to a
    // removed object.
    if (page) page->RemoveBookmarkItem(m_bookmark);
    // The pointer stays as the identity the re-creation hands on.
    list->RemoveBookmark(index);
    // The place is noted anew at each removal, so that a later Recreate puts the bookmark where it
    // last was.
    m_list = list;
    m_index = index;
}

void CBM_Undo::Recreate() {
    XK::CDocument* document = PanelSdkDocument(m_document);
    const std::vector<XK::CBookmarks*> lists = BookmarkLists(document);
    XK::CBookmarks* list = m_list;
    // The stored list is compared by address and used only if the document still has it.
    if (std::find(lists.begin(), lists.end(), list) == lists.end()) list = BookmarkListForNew(document);
    if (!list) return;
    std::unique_ptr<XK::CBookmark> made = XK::CBookmark::Create();
    if (!made->FromXmlString(m_first)) return;
    XK::CBookmark* bookmark = made.get();
    // The list takes ownership here, which empties made; the plain pointer therefore had to be
    // taken before.
    m_index = list->InsertBookmark(std::move(made), m_index);
    m_list = list;
    XK::CBookmark* old = m_bookmark;
    m_bookmark = bookmark;
    auto* page = dynamic_cast<CQD_BM_PanelWidget*>(FindDocumentPanel(m_app, m_document, kBookmarkPanel));
    // Has to follow the insertion, since the panel works out the row from the bookmark's place in
    // its list.
    if (page) page->InsertBookmarkItem(bookmark);
    IUndoMgr* undo = m_app ? m_app->GetUndoMgr() : nullptr;
    // m_bookmark is the new object by now, so this item ignores the call if it gets it too.
    if (undo && old) undo->RemapOutline(m_document, old, QString::fromStdString(bookmark->ToXmlString({})), bookmark);
}

void CBM_Undo::Restore(const std::string& snapshot) {
    if (!m_bookmark || snapshot.empty()) return;
    m_bookmark->FromXmlString(snapshot);
    auto* page = dynamic_cast<CQD_BM_PanelWidget*>(FindDocumentPanel(m_app, m_document, kBookmarkPanel));
    if (page) page->RefreshBookmarkItem(m_bookmark);
}
