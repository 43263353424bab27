// The undo item of the bookmark panel's edits: a bookmark added or deleted
// (its XML text and its place: the list that holds it and the index
// there), renamed or re-aimed (its XML text before and after).
//
// Re-creating a bookmark (undoing a delete, redoing an add) makes a new
// object and tells the undo service, so that the document's items follow
// it (RemapOutline: old bookmark, the new one's XML text, new bookmark).
// An added or deleted item follows by identity; a rename or re-aim item
// follows only when the text also equals its own (the text after its
// change), and lets the bookmark go otherwise, since the old object is
// gone: an item without its bookmark does nothing. GUI thread only; the
// undo service owns the item once it is pushed.
#pragma once

#include <string>

#include "app/IUndoDataItem.h"

class IQD_App;
class IQD_Base_Document;

namespace XK {
class CBookmark;
class CBookmarks;
}  // namespace XK

class CBM_Undo : public IUndoDataItem {
public:
    enum Kind { kAdded = 0, kDeleted = 1, kRenamed = 2, kDestinationSet = 4 };

    // Added or deleted: the bookmark's text and its place.
    CBM_Undo(IQD_App* app, IQD_Base_Document* document, XK::CBookmark* bookmark, std::string snapshot,
             XK::CBookmarks* list, int index, Kind kind);
    // Renamed or re-aimed: the text before and after.
    CBM_Undo(IQD_App* app, IQD_Base_Document* document, XK::CBookmark* bookmark, std::string before,
             std::string after, Kind kind);

    int GetType() override { return 2; }
    bool IsGroup() override { return false; }
    void Undo() override;
    void Redo() override;
    void RemapOutline(XK::CSerialObject* oldObject, const QString& key, XK::CSerialObject* newObject) override;

    XK::CBookmark* Bookmark() const { return m_bookmark; }
    Kind GetKind() const { return m_kind; }

private:
    void Remove();
    void Recreate();
    void Restore(const std::string& snapshot);

    IQD_App* m_app;
    IQD_Base_Document* m_document;
    Kind m_kind;
    XK::CBookmark* m_bookmark;
    std::string m_first;
    std::string m_second;
    XK::CBookmarks* m_list = nullptr;
    int m_index = -1;
    QString m_key;
};
