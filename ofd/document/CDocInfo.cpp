/*
 * Keeps the descriptive data of a document and translates it to and from the DocInfo element.
 * ParseNode fills the object without marking anything, while the setters, the list edits and
 * ReadNode go through MarkChanged, which tells the registry and collects bits in m_changedBits.
 * WriteNode builds the element and, depending on the save stage, also handles the cover image, for
 * which WriteCoverFile consults the cover bit. CreateNode and ReadNode take the element out and
 * put one in outside a save.
 */
#include "ofd/document/CDocInfo.h"

#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

// The bit the parser's entry-file mask keeps for changed document
// information.
constexpr uint32_t kEntryDocInfoChanged = 0x1;

// An empty text gives no element unless always is set, so an unset field leaves no trace in the
// output.
void AppendText(XmlNodePtr parent, const char* local, const std::wstring& text,
                bool always = false) {
    if (!text.empty() || always) XmlAppendTextElement(parent, kOfdPrefix, local, text);
}

// Whether index names an existing item (negative indexes name none).
bool InRange(int index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count;
}

}  // namespace

// Needs the document key, as each registry call is made under it. The bits only accumulate here; a
// nonzero m_changedBits is what DocInfoSplitTraits::IsChanged reports.
void CDocInfo::MarkChanged(uint32_t bits) {
    CDocumentRegistry* registry = GetDocumentRegistry();
    registry->SetModified(m_documentKey, true, 3);
    registry->MarkDocInfoChanged(m_documentKey, kEntryDocInfoChanged);
    registry->SetModified(m_documentKey, true, 1);
    m_changedBits |= bits;
}

void CDocInfo::SetField(std::wstring& field, const std::wstring& value, uint32_t bit) {
    // Compared before marking, so setting a new title twice in a row marks the document once.
    if (field == value) return;
    MarkChanged(bit);
    field = value;
}

void CDocInfo::SetTitle(const std::wstring& value) {
    SetField(m_title, value, kDocInfoChangedTitle);
}
void CDocInfo::SetAuthor(const std::wstring& value) {
    SetField(m_author, value, kDocInfoChangedAuthor);
}
void CDocInfo::SetSubject(const std::wstring& value) {
    SetField(m_subject, value, kDocInfoChangedSubject);
}
void CDocInfo::SetAbstract(const std::wstring& value) {
    SetField(m_abstract, value, kDocInfoChangedAbstract);
}
void CDocInfo::SetCreationDate(const std::wstring& value) {
    SetField(m_creationDate, value, kDocInfoChangedCreationDate);
}
void CDocInfo::SetModDate(const std::wstring& value) {
    SetField(m_modDate, value, kDocInfoChangedModDate);
}
void CDocInfo::SetCreator(const std::wstring& value) {
    SetField(m_creator, value, kDocInfoChangedCreator);
}

bool CDocInfo::GetKeyword(int index, std::wstring& keyword) const {
    if (!InRange(index, m_keywords.size())) return false;
    keyword = m_keywords[static_cast<size_t>(index)];
    return true;
}

// With two keywords, index 0 puts the new one first and returns 0, while -1 or 5 appends it and
// returns 2. Duplicates are accepted, so every call counts as a change.
int CDocInfo::InsertKeyword(const std::wstring& keyword, int index) {
    MarkChanged(kDocInfoChangedKeywords);
    if (!InRange(index, m_keywords.size())) {
        m_keywords.push_back(keyword);
        return static_cast<int>(m_keywords.size() - 1);
    }
    m_keywords.insert(m_keywords.begin() + index, keyword);
    return index;
}

void CDocInfo::RemoveAllKeywords() {
    if (m_keywords.empty()) return;
    MarkChanged(kDocInfoChangedKeywords);
    m_keywords.clear();
}

bool CDocInfo::GetCustomData(int index, std::wstring& name, std::wstring& value) const {
    if (!InRange(index, m_customDatas.size())) return false;
    const auto& pair = m_customDatas[static_cast<size_t>(index)];
    name = pair.first;
    value = pair.second;
    return true;
}

int CDocInfo::InsertCustomData(const std::wstring& name, const std::wstring& value, int index) {
    MarkChanged(kDocInfoChangedCustomDatas);
    if (!InRange(index, m_customDatas.size())) {
        m_customDatas.emplace_back(name, value);
        return static_cast<int>(m_customDatas.size() - 1);
    }
    m_customDatas.emplace(m_customDatas.begin() + index, name, value);
    return index;
}

// Unlike InsertCustomData, an index equal to the count does not append. Writing the pair already
// there marks nothing.
void CDocInfo::SetCustomData(const std::wstring& name, const std::wstring& value, int index) {
    if (!InRange(index, m_customDatas.size())) return;
    auto& pair = m_customDatas[static_cast<size_t>(index)];
    if (pair.first == name && pair.second == value) return;
    MarkChanged(kDocInfoChangedCustomDatas);
    pair.first = name;
    pair.second = value;
}

void CDocInfo::RemoveAllCustomDatas() {
    if (m_customDatas.empty()) return;
    MarkChanged(kDocInfoChangedCustomDatas);
    m_customDatas.clear();
}

// Marks even when the path is the same, because the image behind it may differ; the cover bit set
// here lets WriteCoverFile use the held image.
void CDocInfo::SetCoverImage(const std::wstring& path, const CStreamRef& image) {
    MarkChanged(kDocInfoChangedCover);
    m_cover = path;
    m_coverImage = image;
}

bool CDocInfo::ParseNode(XmlNodePtr node) {
    if (!node) return false;
    struct TextField {
        const char* name;
        std::wstring CDocInfo::*member;
    };
    // Maps element names to members, so a plain text field is parsed by adding a row; it also
    // needs a line in WriteNode and, to be reset, one in ReadNode. An element that occurs twice
    // leaves its last text.
    static const TextField kFields[] = {
        {"DocID", &CDocInfo::m_docId},
        {"Title", &CDocInfo::m_title},
        {"Author", &CDocInfo::m_author},
        {"Subject", &CDocInfo::m_subject},
        {"Abstract", &CDocInfo::m_abstract},
        {"CreationDate", &CDocInfo::m_creationDate},
        {"ModDate", &CDocInfo::m_modDate},
        {"DocUsage", &CDocInfo::m_docUsage},
        {"Cover", &CDocInfo::m_cover},
        {"Creator", &CDocInfo::m_creator},
        {"CreatorVersion", &CDocInfo::m_creatorVersion},
    };
    XmlChildIteratorPtr children(XmlNewChildIterator(node));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        bool done = false;
        for (const TextField& field : kFields) {
            if (name != field.name) continue;
            this->*field.member = XmlGetText(child);
            done = true;
            break;
        }
        if (done) continue;
        if (name == "Keywords") {
            XmlChildIteratorPtr items(XmlNewChildIterator(child));
            while (XmlNodePtr item = XmlChildIteratorNext(items.get()))
                if (XmlGetNodeType(item) == kXmlElementNode && XmlGetNodeName(item) == "Keyword")
                    m_keywords.push_back(XmlGetText(item));
        } else if (name == "CustomDatas") {
            XmlChildIteratorPtr items(XmlNewChildIterator(child));
            while (XmlNodePtr item = XmlChildIteratorNext(items.get())) {
                if (XmlGetNodeType(item) != kXmlElementNode || XmlGetNodeName(item) != "CustomData")
                    continue;
                // Declared inside the loop so that a name cannot carry over from the item before.
                std::wstring dataName;
                XmlGetAttribute(item, "Name", dataName);
                m_customDatas.emplace_back(std::move(dataName), XmlGetText(item));
            }
        }
    }
    return true;
}

void CDocInfo::WriteCoverFile(CSaveContext* context) {
    // A copy is normalised, so the Cover element keeps the spelling that was read or set.
    std::wstring path = m_cover;
    NormalizeSlashes(path);
    if (path.empty()) return;
    // A held image counts only together with the cover bit. Otherwise the file stored in the
    // package is copied, and only when the context asks for it; without a stored file nothing is
    // written.
    if (m_coverImage && (m_changedBits & kDocInfoChangedCover)) {
        WriteFlags flags;
        flags.writeEntry = true;
        flags.reference = true;
        flags.encrypt = context->IsEncrypting();
        context->WritePartShared(m_coverImage, path, flags);
    } else if (context->MustCopyUnchangedParts()) {
        IFileStream* stored = GetDocumentRegistry()->OpenPart(m_documentKey, path);
        if (!stored) return;
        WriteFlags flags;
        flags.writeEntry = false;
        flags.reference = true;
        flags.encrypt = context->IsEncrypting();
        context->WritePart(stored, path, flags);
    }
}

XmlNodePtr CDocInfo::WriteNode(CSaveContext* context, const std::string&) {
    if (!context) return nullptr;
    XmlNodePtr root = nullptr;
    // Stage 3 skips the element and leaves root null, so a null result there is not a failure.
    if (context->GetStage() != 3) {
        root = XmlNewPrefixedElement(kOfdPrefix, "DocInfo");
        if (!root) return nullptr;
        // An identifier made once, so that every later write gives the same.
        if (m_docId.empty()) m_docId = NewGuidStringW();
        AppendText(root, "DocID", m_docId, true);
        AppendText(root, "Title", m_title);
        AppendText(root, "Author", m_author);
        AppendText(root, "Subject", m_subject);
        AppendText(root, "Abstract", m_abstract);
        AppendText(root, "CreationDate", m_creationDate);
        AppendText(root, "ModDate", m_modDate);
        AppendText(root, "DocUsage", m_docUsage);
        AppendText(root, "Cover", m_cover);
        if (!m_keywords.empty()) {
            XmlNodePtr keywords = XmlAppendTextElement(root, kOfdPrefix, "Keywords");
            // Empty keywords are written too, so a list of three with a blank in the middle keeps
            // three entries.
            for (const std::wstring& keyword : m_keywords)
                AppendText(keywords, "Keyword", keyword, true);
        }
        AppendText(root, "Creator", m_creator);
        AppendText(root, "CreatorVersion", m_creatorVersion);
        if (!m_customDatas.empty()) {
            XmlNodePtr datas = XmlAppendTextElement(root, kOfdPrefix, "CustomDatas");
            for (const auto& [dataName, value] : m_customDatas) {
                XmlNodePtr data = XmlNewPrefixedElement(kOfdPrefix, "CustomData");
                if (!data) continue;
                // Written also when empty: the attribute is required.
                XmlSetAttribute(data, "Name", dataName);
                XmlSetText(data, value);
                // An element that could not be attached still belongs to this code and has to be
                // freed.
                if (!XmlAppendChild(datas, data)) XmlFreeNode(data);
            }
        }
    }
    if (context->GetStage() != 2) WriteCoverFile(context);
    return root;
}

XmlNodePtr CDocInfo::CreateNode(const std::string& name) {
    std::unique_ptr<CSaveContext> context(CSaveContext::Create());
    if (!context) return nullptr;
    // Stage 2 keeps WriteNode from reaching WriteCoverFile. A missing DocID is still made and kept
    // in the object.
    context->SetStage(2);
    return WriteNode(context.get(), name);
}

bool CDocInfo::ReadNode(XmlNodePtr node) {
    if (!node || XmlGetNodeName(node) != "DocInfo") return false;
    // Replaced by ParseNode when the element has a DocID; otherwise the content goes on under this
    // new identifier.
    m_docId = NewGuidStringW();
    // ParseNode appends to the lists and sets just the fields it finds, so old content would mix
    // with the new without these resets. Cover is left alone and changes only if the element has
    // one.
    for (std::wstring* field : {&m_title, &m_author, &m_subject, &m_abstract, &m_creationDate,
                                &m_modDate, &m_docUsage, &m_creator, &m_creatorVersion})
        field->clear();
    m_keywords.clear();
    m_customDatas.clear();
    MarkChanged(kDocInfoChangedAll);
    return ParseNode(node);
}

std::unique_ptr<CDocInfo> DocInfoSplitTraits::Load(const std::string& documentKey,
                                                   XmlNodePtr root) {
    auto element = std::make_unique<CDocInfo>(documentKey);
    // ParseNode marks nothing, so a freshly loaded entry counts as unchanged until it is edited.
    if (!element->ParseNode(root)) return nullptr;
    return element;
}

}  // namespace XK
