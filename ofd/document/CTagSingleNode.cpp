/*
 * Edits the ObjectRef list of a leaf node, loading the node first so that indexes count the
 * references read from the file.
 */
#include "ofd/document/CTagSingleNode.h"

namespace XK {

int CTagSingleNode::InsertObjectRef(uint32_t pageId, uint32_t objectId, int index) {
    EnsureLoaded();
    if (pageId == 0 || objectId == 0) return -1;
    const int count = static_cast<int>(m_objectRefs.size());
    // With three references, index 1 gives 1, while -1 and 7 both give 3, the end.
    const int at = index < 0 || index >= count ? count : index;
    m_objectRefs.insert(m_objectRefs.begin() + at, {pageId, objectId});
    MarkChanged();
    return at;
}

bool CTagSingleNode::RemoveObjectRef(int index) {
    EnsureLoaded();
    if (index < 0 || index >= static_cast<int>(m_objectRefs.size())) return false;
    m_objectRefs.erase(m_objectRefs.begin() + index);
    MarkChanged();
    return true;
}

}  // namespace XK
