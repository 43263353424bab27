// The document information of one OFD document: identifier, title, author,
// subject, abstract, dates, usage, cover, keywords, creator and custom data.
//
// Inline it is the "DocInfo" element of the document's DocBody in OFD.xml,
// owned by the document; split, each "docinfo_N.xml" file of the folder that
// "DocInfoRoot" names holds one (CDocInfoDir), owned by its entry. Every
// setter that really changes a value records the change through the
// registry under the document key: the DocBody (and so OFD.xml) is marked
// for rewriting and the document modified. Used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/IFileStream.h"

namespace XK {

// Changed bits of a DocInfo. ReadNode sets them all (kDocInfoChangedAll).
enum DocInfoChangedBit : uint32_t {
    kDocInfoChangedTitle = 0x2,
    kDocInfoChangedAuthor = 0x4,
    kDocInfoChangedSubject = 0x8,
    kDocInfoChangedAbstract = 0x10,
    kDocInfoChangedCreationDate = 0x20,
    kDocInfoChangedModDate = 0x40,
    kDocInfoChangedCover = 0x80,
    kDocInfoChangedCreator = 0x100,
    kDocInfoChangedKeywords = 0x400,
    kDocInfoChangedCustomDatas = 0x800,
    kDocInfoChangedAll = 0x3ff,
};

class CDocInfo : public CSerialObject {
public:
    explicit CDocInfo(const std::string& documentKey = {}) : m_documentKey(documentKey) {}

    void SetDocumentKey(const std::string& key) { m_documentKey = key; }
    const std::string& GetDocumentKey() const { return m_documentKey; }

    std::wstring GetDocID() const { return m_docId; }
    std::wstring GetTitle() const { return m_title; }
    std::wstring GetAuthor() const { return m_author; }
    std::wstring GetSubject() const { return m_subject; }
    std::wstring GetAbstract() const { return m_abstract; }
    std::wstring GetCreationDate() const { return m_creationDate; }
    std::wstring GetModDate() const { return m_modDate; }
    std::wstring GetDocUsage() const { return m_docUsage; }
    std::wstring GetCreator() const { return m_creator; }
    // Read-only: they pass unchanged from reading to writing.
    std::wstring GetCover() const { return m_cover; }
    std::wstring GetCreatorVersion() const { return m_creatorVersion; }

    // Setting a field to the value it holds changes and marks nothing. Dates
    // are kept exactly as given.
    void SetTitle(const std::wstring& value);
    void SetAuthor(const std::wstring& value);
    void SetSubject(const std::wstring& value);
    void SetAbstract(const std::wstring& value);
    void SetCreationDate(const std::wstring& value);
    void SetModDate(const std::wstring& value);
    void SetCreator(const std::wstring& value);

    // Keywords in document order.
    int GetKeywordCount() const { return static_cast<int>(m_keywords.size()); }
    bool GetKeyword(int index, std::wstring& keyword) const;
    // Before the keyword at index; appended when the index is negative or
    // not below the count. Returns the index used.
    int InsertKeyword(const std::wstring& keyword, int index);
    void RemoveAllKeywords();

    // Custom data (Name, Value) in document order; names need not be unique.
    int GetCustomDataCount() const { return static_cast<int>(m_customDatas.size()); }
    bool GetCustomData(int index, std::wstring& name, std::wstring& value) const;
    // As InsertKeyword.
    int InsertCustomData(const std::wstring& name, const std::wstring& value, int index);
    // Replaces the pair at index; nothing for an index out of range.
    void SetCustomData(const std::wstring& name, const std::wstring& value, int index);
    void RemoveAllCustomDatas();

    // A cover image to be written under path on the next save (marks the
    // document information changed). The stream is shared, not copied.
    void SetCoverImage(const std::wstring& path, const CStreamRef& image);

    uint32_t GetChangedBits() const { return m_changedBits; }

    // Reads the children of a DocInfo element on top of what the object
    // holds (lists are appended to); no marks. False only for null.
    bool ParseNode(XmlNodePtr node);

    // Null for a null context. Stage 1 and 2: the "ofd:DocInfo" element (a
    // missing DocID is made once here and kept); stage 1 and 3: the cover
    // image file (the held image when it was set, else a copy of the stored
    // file when the context must copy unchanged parts). Null at stage 3.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // The element only (stage 2), never the cover file.
    XmlNodePtr CreateNode(const std::string& name) override;
    // An edit: false unless the element is a "DocInfo". Every field but the
    // Cover is reset (a new DocID unless the element has one), the document
    // is marked and all changed bits set, then the element is parsed.
    bool ReadNode(XmlNodePtr node) override;

private:
    void SetField(std::wstring& field, const std::wstring& value, uint32_t bit);
    // The three registry marks of a change: DocBody, DocInfo entry, modified.
    void MarkChanged(uint32_t bits);
    void WriteCoverFile(CSaveContext* context);

    std::string m_documentKey;
    std::wstring m_docId;
    std::wstring m_title;
    std::wstring m_author;
    std::wstring m_subject;
    std::wstring m_abstract;
    std::wstring m_creationDate;
    std::wstring m_modDate;
    std::wstring m_docUsage;
    CStreamRef m_coverImage;
    std::wstring m_cover;
    std::wstring m_creator;
    std::wstring m_creatorVersion;
    std::vector<std::wstring> m_keywords;
    std::vector<std::pair<std::wstring, std::wstring>> m_customDatas;
    uint32_t m_changedBits = 0;
};

template <class Traits>
class CSplitPartDir;

// The split form: numbered "docinfo_N.xml" files in a folder. Include
// ofd/document/CSplitPartDir.h to use it.
struct DocInfoSplitTraits {
    using Element = CDocInfo;
    static constexpr const char* kFilePrefix = "docinfo_";
    static constexpr const char* kRootName = "DocInfo";
    static constexpr const char* kWriteName = "";
    static std::unique_ptr<CDocInfo> Load(const std::string& documentKey, XmlNodePtr root);
    static bool IsChanged(const CDocInfo& element) { return element.GetChangedBits() != 0; }
};
using CDocInfoDir = CSplitPartDir<DocInfoSplitTraits>;

}  // namespace XK
