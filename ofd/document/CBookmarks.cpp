#include "ofd/document/CBookmarks.h"

#include <utility>

#include "ofd/document/CBookmarksDir.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"

namespace XK {

CBookmarks::~CBookmarks() = default;

void CBookmarks::ReportChange() {
    m_changed = true;
    if (!m_documentKey.empty()) GetDocumentRegistry()->SetModified(m_documentKey, true, 2);
}

CBookmark* CBookmarks::GetBookmark(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_bookmarks[static_cast<size_t>(index)].get();
}

int CBookmarks::InsertBookmark(std::unique_ptr<CBookmark> bookmark, int index) {
    if (!bookmark) return -1;
    bookmark->SetOwner(this);
    if (index < 0 || index >= GetCount()) index = GetCount();
    m_bookmarks.insert(m_bookmarks.begin() + index, std::move(bookmark));
    ReportChange();
    return index;
}

bool CBookmarks::RemoveBookmark(int index) {
    if (index < 0 || index >= GetCount()) return false;
    m_bookmarks.erase(m_bookmarks.begin() + index);
    ReportChange();
    return true;
}

bool CBookmarks::RemoveAll() {
    if (m_bookmarks.empty()) return false;
    ReportChange();
    m_bookmarks.clear();
    return true;
}

bool CBookmarks::ParseNode(XmlNodePtr element) {
    if (!element) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(element));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Bookmark")
            continue;
        auto bookmark = std::make_unique<CBookmark>();
        bookmark->ParseNode(child);
        bookmark->SetOwner(this);
        m_bookmarks.push_back(std::move(bookmark));
    }
    return true;
}

XmlNodePtr CBookmarks::WriteNode(CSaveContext* context, const std::string& /*name*/) {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Bookmarks");
    if (!element) return nullptr;
    for (const auto& bookmark : m_bookmarks) {
        XmlNodePtr child = bookmark->WriteNode(context, {});
        if (child && !XmlAppendChild(element, child)) XmlFreeNode(child);
    }
    return element;
}

std::unique_ptr<CBookmarks> BookmarksSplitTraits::Load(const std::string& documentKey,
                                                       XmlNodePtr root) {
    auto list = std::make_unique<CBookmarks>();
    list->SetDocumentKey(documentKey);
    if (!list->ParseNode(root)) return nullptr;
    return list;
}

}  // namespace XK
