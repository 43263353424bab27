/*
 * Packs every BaseLoc into one UTF-8 string and finds each again by offset and length, converting
 * to wide text only when asked. Indexes are not checked, so callers stay below GetCount.
 */
#include "ofd/document/ReadPageList.h"

#include "ofd/document/PartWriting.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

void CReadPageList::Add(uint32_t id, std::wstring_view baseLoc) { AddUtf8(id, WideToUtf8(std::wstring(baseLoc))); }

void CReadPageList::AddUtf8(uint32_t id, std::string_view baseLoc) {
    // The offset is taken before the append: after a first path of 7 bytes, the second entry
    // starts at 7.
    m_entries.push_back({id, m_text.size(), baseLoc.size()});
    m_text.append(baseLoc);
}

std::wstring CReadPageList::GetBaseLoc(size_t index) const {
    const Entry& entry = m_entries[index];
    return Utf8ToWide(m_text.data() + entry.offset, entry.length);
}

std::wstring CReadPageList::GetPartPath(size_t index) const { return ResolvePartPath(m_docDir, GetBaseLoc(index)); }

std::wstring CReadPageList::FindBaseLoc(uint32_t id) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].id == id) return GetBaseLoc(i);
    return {};
}

}  // namespace XK
