// The split form of a document's outline: numbered "outlines_N.xml" files
// in a folder named by "OutlinesLoc", each holding one outline tree.
// Include ofd/document/CSplitPartDir.h to use it.
//
// A tree read from a file is written back unchanged until it is edited;
// every edit marks the tree changed, and a changed tree rewrites its file.
#pragma once

#include <memory>
#include <string>

#include "ofd/document/COutline.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

template <class Traits>
class CSplitPartDir;

struct OutlinesSplitTraits {
    using Element = COutline;
    static constexpr const char* kFilePrefix = "outlines_";
    static constexpr const char* kRootName = "Outlines";
    static constexpr const char* kWriteName = "Outlines";
    // A new root with the key, read from the file's root element.
    static std::unique_ptr<COutline> Load(const std::string& documentKey, XmlNodePtr root);
    static bool IsChanged(const COutline& root) { return root.IsChanged(); }
};
using COutlinesDir = CSplitPartDir<OutlinesSplitTraits>;

}  // namespace XK
