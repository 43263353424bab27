// The pages as Document.xml lists them, kept compact: each page's ID and
// BaseLoc (one UTF-8 text holds every BaseLoc, a quarter of the wide form
// for the usual ASCII paths) and the document folder their parts resolve
// against.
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
    // The BaseLoc as UTF-8, as Document.xml holds it.
    void AddUtf8(uint32_t id, std::string_view baseLoc);
    // Gives back the text's spare room once every page is added.
    void ShrinkToFit() { m_text.shrink_to_fit(); }

    size_t GetCount() const { return m_entries.size(); }
    uint32_t GetID(size_t index) const { return m_entries[index].id; }
    // The BaseLoc as read.
    std::wstring GetBaseLoc(size_t index) const;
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
    std::string m_text;
    std::vector<Entry> m_entries;
};

}  // namespace XK
