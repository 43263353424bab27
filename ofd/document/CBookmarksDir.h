// The split form of a document's bookmarks: numbered "bookmarks_N.xml"
// files in a folder named by "BookmarksLoc", each holding one bookmark
// list. Include ofd/document/CSplitPartDir.h to use it.
//
// A list read from a file is written back unchanged until it is edited;
// every edit marks the list changed, and a changed list rewrites its file.
#pragma once

#include <memory>
#include <string>

#include "ofd/document/CBookmarks.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

template <class Traits>
class CSplitPartDir;

struct BookmarksSplitTraits {
    using Element = CBookmarks;
    static constexpr const char* kFilePrefix = "bookmarks_";
    static constexpr const char* kRootName = "Bookmarks";
    static constexpr const char* kWriteName = "Bookmarks";
    // A new list with the key, read (without reports) from the file's root.
    static std::unique_ptr<CBookmarks> Load(const std::string& documentKey, XmlNodePtr root);
    static bool IsChanged(const CBookmarks& list) { return list.IsChanged(); }
};
using CBookmarksDir = CSplitPartDir<BookmarksSplitTraits>;

}  // namespace XK
