// The pages as Document.xml lists them, kept compact: each page's ID and
// BaseLoc (one text holds every BaseLoc) and the document folder their parts
// resolve against.
//
// Threads: a list is made by one thread and then never changed, so that
// others may share it (the page-area scans read it on their own threads);
// a document that reads more pages makes a new list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace XK {

class CReadPageList {
public:
    CReadPageList() = default;
    explicit CReadPageList(std::wstring docDir) : m_docDir(std::move(docDir)) {}

    void Reserve(size_t count) { m_entries.reserve(count); }
    void Add(uint32_t id, std::wstring_view baseLoc);

    size_t GetCount() const { return m_entries.size(); }
    uint32_t GetID(size_t index) const { return m_entries[index].id; }
    // The BaseLoc as read; valid while the list lives.
    std::wstring_view GetBaseLoc(size_t index) const;
    // The page's part: its BaseLoc resolved against the document folder.
    std::wstring GetPartPath(size_t index) const;
    // The BaseLoc of the first page of that ID; empty when there is none.
    std::wstring FindBaseLoc(uint32_t id) const;
    const std::wstring& GetDocDir() const { return m_docDir; }

private:
    struct Entry {
        uint32_t id;
        size_t offset;
        size_t length;
    };
    std::wstring m_docDir;
    std::wstring m_text;
    std::vector<Entry> m_entries;
};

}  // namespace XK
