// The bookmark list of a document: the "Bookmarks" element, inline in
// Document.xml or the root of one file of the split form (CBookmarksDir).
//
// Every change (insert, remove, a bookmark's name or destination) marks the
// list changed and the document modified and its Document.xml dirty through
// the registry, by the list's document key (nothing for an empty key).
// Reading a list reports nothing, so opening a document leaves it
// unmodified.
//
// The list owns its bookmarks; the document (or a split entry) owns the
// list. Used on the document's thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/CBookmark.h"
#include "ofd/document/CSerialObject.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

class CBookmarks : public CSerialObject {
public:
    CBookmarks() = default;
    ~CBookmarks() override;
    CBookmarks(const CBookmarks&) = delete;
    CBookmarks& operator=(const CBookmarks&) = delete;

    // A new empty list with an empty key.
    static std::unique_ptr<CBookmarks> Create() { return std::make_unique<CBookmarks>(); }

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }

    int GetCount() const { return static_cast<int>(m_bookmarks.size()); }
    // Null when index is negative or not below the count.
    CBookmark* GetBookmark(int index) const;
    // Takes the bookmark, inserted at index or appended when index is
    // negative or not below the count; a change. Its position, or -1 for
    // null.
    int InsertBookmark(std::unique_ptr<CBookmark> bookmark, int index);
    // Deletes the bookmark at index; a change. False for a bad index.
    bool RemoveBookmark(int index);
    // Deletes every bookmark; a change. False (nothing reported) when empty.
    bool RemoveAll();

    // Appends every "Bookmark" child (the first attribute whose name is
    // "name" in any case gives the name; the first "Dest" child the
    // destination). Reports nothing. False for a null element.
    bool ParseNode(XmlNodePtr element);
    // "ofd:Bookmarks" with every bookmark, also when empty. The name is not
    // used.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;

    // Set by every change since the list was read or made.
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    // The change report of the list and its bookmarks.
    void ReportChange();

private:
    std::string m_documentKey;
    std::vector<std::unique_ptr<CBookmark>> m_bookmarks;
    bool m_changed = false;
};

}  // namespace XK
