#include "ofd/document/ReadPageList.h"

#include "ofd/document/PartWriting.h"

namespace XK {

void CReadPageList::Add(uint32_t id, std::wstring_view baseLoc) {
    m_entries.push_back({id, m_text.size(), baseLoc.size()});
    m_text.append(baseLoc);
}

std::wstring_view CReadPageList::GetBaseLoc(size_t index) const {
    const Entry& entry = m_entries[index];
    return std::wstring_view(m_text).substr(entry.offset, entry.length);
}

std::wstring CReadPageList::GetPartPath(size_t index) const {
    return ResolvePartPath(m_docDir, std::wstring(GetBaseLoc(index)));
}

std::wstring CReadPageList::FindBaseLoc(uint32_t id) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id) return std::wstring(GetBaseLoc(i));
    return {};
}

}  // namespace XK
