// The page's list of signature stamps: the stamp annotations of the
// document's signatures that the renderer draws over this page.
#include "ofd/page/CPage.h"

#include <algorithm>

namespace XK {

int CPage::InsertStamp(CStamp* stamp, int index) {
    if (!stamp) return -1;
    auto listed = std::find(m_stamps.begin(), m_stamps.end(), stamp);
    if (listed != m_stamps.end()) return static_cast<int>(listed - m_stamps.begin());
    if (index >= 0 && static_cast<size_t>(index) < m_stamps.size()) {
        m_stamps.insert(m_stamps.begin() + index, stamp);
        return index;
    }
    m_stamps.push_back(stamp);
    return static_cast<int>(m_stamps.size() - 1);
}

bool CPage::RemoveStamp(CStamp* stamp) {
    auto listed = std::find(m_stamps.begin(), m_stamps.end(), stamp);
    if (!stamp || listed == m_stamps.end()) return false;
    m_stamps.erase(listed);
    return true;
}

}  // namespace XK
