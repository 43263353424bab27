// A document-level part stored split: a folder, named by a location element
// of the parent file, holding numbered part files ("outlines_1.xml",
// "outlines_2.xml", ...), each with one element of the part.
//
// The template is instantiated once per part kind with a traits type:
//
//     struct OutlinesSplitTraits {
//         using Element = COutline;                 // a CSerialObject
//         static constexpr const char* kFilePrefix = "outlines_";
//         static constexpr const char* kRootName = "Outlines";   // local name
//         static constexpr const char* kWriteName = "Outlines";  // "" = class's own
//         // A new element with the document key, filled from the root
//         // element of a part file; null when it cannot be read.
//         static std::unique_ptr<COutline> Load(const std::string& key, XmlNodePtr root);
//         // Whether the element changed since it was read.
//         static bool IsChanged(const COutline& element);
//     };
//
// Entries are kept in ascending file number, not in zip order. The split part
// is owned by its document, reaches it only through the registry by key and
// is used on the document's thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/document/CSerialFile.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

template <class Traits>
class CSplitPartDir : public CSerialFile {
public:
    using Element = typename Traits::Element;

    struct Entry {
        std::unique_ptr<Element> element;
        std::wstring fileName;     // relative to the folder, case as stored
        bool changed = false;      // set by the owner of the element
    };

    explicit CSplitPartDir(const std::string& documentKey = {}) { m_documentKey = documentKey; }
    ~CSplitPartDir() override = default;

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }

    // Scans the package for the folder's part files. True when done or done
    // before; false for an empty folder or an unregistered document key.
    bool LoadFolder(const std::wstring& folder);

    // The folder's package path: the document folder joined with the
    // folder; empty when the document is not registered.
    std::wstring ResolveFolder() const;

    const std::wstring& GetLoc() const { return m_folder; }
    // For a split part made in memory (not read from the package).
    void SetLoc(const std::wstring& folder) { m_folder = folder; }
    bool IsLoaded() const { return m_loaded; }
    bool IsFromPackage() const { return m_fromPackage; }

    size_t GetEntryCount() const { return m_entries.size(); }
    Entry* GetEntry(size_t index) { return index < m_entries.size() ? &m_entries[index] : nullptr; }
    // Appends an entry made in memory; the split part owns the element.
    Entry& AddEntry(std::unique_ptr<Element> element, const std::wstring& fileName) {
        Entry entry;
        entry.element = std::move(element);
        entry.fileName = fileName;
        entry.changed = true;
        m_entries.push_back(std::move(entry));
        return m_entries.back();
    }

    // Writes every entry's file: rewritten when changed or when the split
    // part was not read from the package, otherwise by the unchanged-part
    // rules. Always true.
    bool WritePart(CSaveContext* context) override;

private:
    bool IsEntryChanged(const Entry& entry) const {
        return entry.changed || (entry.element && Traits::IsChanged(*entry.element));
    }

    std::vector<Entry> m_entries;
    std::wstring m_folder;
    bool m_loaded = false;
    bool m_fromPackage = false;
};

template <class Traits>
std::wstring CSplitPartDir<Traits>::ResolveFolder() const {
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return {};
    std::wstring folder = m_folder;
    NormalizeSlashes(folder);
    return JoinPackagePath(ParentPath(document->GetDocRootPath()), folder);
}

template <class Traits>
bool CSplitPartDir<Traits>::LoadFolder(const std::wstring& folder) {
    if (m_loaded) return true;
    if (folder.empty()) return false;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return false;
    m_folder = folder;

    std::wstring folderText = folder;
    NormalizeSlashes(folderText);
    const std::string wanted = ToLowerA(WideToUtf8(folderText));
    const std::string prefix = Traits::kFilePrefix;
    const std::wstring base = ResolveFolder();

    // Numbered files by number; a later file of the same number replaces
    // an earlier one.
    std::map<int, Entry> found;
    if (CPackageArchive* archive = document->GetPackageArchive()) {
        const uint64_t count = archive->GetEntryCount();
        for (uint64_t i = 0; i < count; ++i) {
            std::string name;
            if (!archive->GetEntryName(archive->GetEntryByIndex(i), name)) continue;
            // Lower-casing is ASCII only, so offsets in the lower-cased name
            // are offsets in the stored name too.
            const std::string lower = ToLowerA(name);
            const size_t folderAt = lower.find(wanted);
            if (folderAt == std::string::npos) continue;
            const size_t prefixAt = lower.find(prefix, folderAt);
            if (prefixAt == std::string::npos) continue;
            if (lower.find(".xml", prefixAt + prefix.size()) == std::string::npos) continue;

            int number = 0;
            const size_t digitsAt = prefixAt + prefix.size();
            if (lower.size() >= 4 && lower.size() - 4 > digitsAt)
                number = ReadSignedInt(Utf8ToWide(lower.substr(digitsAt, lower.size() - 4 - digitsAt)));

            const std::wstring fileName = Utf8ToWide(name.substr(prefixAt));
            XmlDocumentPtr part(document->ReadPartXml(JoinPackagePath(base, fileName)));
            XmlNodePtr root = XmlGetRootElement(part.get());
            if (!root || XmlGetNodeName(root) != Traits::kRootName) continue;
            std::unique_ptr<Element> element = Traits::Load(m_documentKey, root);
            if (!element) continue;
            Entry entry;
            entry.element = std::move(element);
            entry.fileName = fileName;
            found.insert_or_assign(number, std::move(entry));
        }
    }
    m_entries.clear();
    m_entries.reserve(found.size());
    for (auto& [number, entry] : found) m_entries.push_back(std::move(entry));
    m_loaded = true;
    m_fromPackage = true;
    return true;
}

template <class Traits>
bool CSplitPartDir<Traits>::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring base = ResolveFolder();
    for (Entry& entry : m_entries) {
        const std::wstring path = JoinPackagePath(base, entry.fileName);
        if (IsEntryChanged(entry) || !m_fromPackage) {
            XmlNodePtr node =
                entry.element ? entry.element->WriteNode(context, Traits::kWriteName) : nullptr;
            if (!node) continue;
            XmlDocumentPtr part(NewPartDocument(node));
            if (part) WriteXmlPartDocument(context, part.get(), path);
        } else {
            WriteUnchangedPart(context, m_documentKey, path);
        }
    }
    return true;
}

}  // namespace XK
