/*
 * Keeps a document's list of signatures: it reads Signatures.xml into CSign objects, gives new
 * ones an ID and a folder, removes them, and writes the list back in a save. Reading raises two
 * counters, the largest ID and the largest folder number, and additions continue from there. Edits
 * set the dirty flag, which makes WritePart rebuild the list instead of copying or keeping the
 * stored part. The document is looked up by its key at each use, so calls that need it fail once
 * it is closed.
 */
#include "ofd/package/CSigns.h"

#include <algorithm>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSign_p.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace {

using sign_detail::DecimalText;
using sign_detail::FindDocument;

// The last ID NewSignID can hand out; 0xFFFFFFFF itself is never issued.
constexpr uint32_t kLargestID = 0xFFFFFFFEu;

// N of ".../Sign_N/..." in a BaseLoc; false when there is none.
bool FolderNumberOf(const std::wstring& baseLoc, int64_t& number) {
    // For "/Doc_0/Signs/Sign_12/Signature.xml" the search skips "Signs", which has no underscore,
    // and stops at "Sign_"; the text up to the next slash is "12", so number becomes 12.
    // "Sign_2a/" and a name without a following slash give false.
    const size_t marker = baseLoc.find(L"Sign_");
    if (marker == std::wstring::npos) return false;
    const size_t from = marker + 5;
    const size_t end = baseLoc.find(L'/', from);
    if (end == std::wstring::npos || end == from) return false;
    // Digits only, the whole folder name.
    const std::wstring digits = baseLoc.substr(from, end - from);
    if (!IsAllDigits(digits)) return false;
    const NumberReading reading = ReadNumber(digits, NumberKind::kDecimalId);
    // A number too large to read exactly must not reach the folder counter, which would then count
    // on from a wrong value.
    if (reading.saturated) return false;
    number = static_cast<int64_t>(reading.value);
    return true;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

CSigns::CSigns(const std::string& documentKey) { SetSerialKey(documentKey); }

CSigns::~CSigns() = default;

std::wstring CSigns::GetFolder() const { return ParentPath(m_path); }

void CSigns::MarkChanged() {
    // Two marks are needed: the flag makes the next save rebuild this list, and the registry entry
    // tells the document that it was modified.
    m_dirty = true;
    GetDocumentRegistry()->SetModified(m_documentKey, true, 1);
}

// ---- reading ----------------------------------------------------------------------

bool CSigns::Read(const std::wstring& path) {
    // Reading twice would append every signature a second time.
    if (m_stored) return true;
    if (path.empty()) return false;
    std::shared_ptr<CDocument> document = FindDocument(m_documentKey);
    if (!document) return false;
    m_path = path;
    m_loadedPath = path;
    XmlDocumentPtr parsed(document->ReadPartXml(path));
    XmlNodePtr root = XmlGetRootElement(parsed.get());
    if (!root) return false;

    uint32_t highest = 0;
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        if (name == "MaxSignId") {
            const std::wstring text = XmlGetText(child);
            bool keepText = false;
            m_maxSignId = ParseSignID(text, keepText);
            m_maxSignIdText = keepText ? text : std::wstring();
            // Remembers which number the odd text stood for, so ToXmlDocument can tell whether
            // that text still fits.
            m_maxSignIdTextValue = m_maxSignId;
        } else if (name == "Signature") {
            std::wstring idText;
            std::wstring type;
            std::wstring baseLoc;
            XmlGetAttribute(child, "ID", idText);
            XmlGetAttribute(child, "Type", type);
            XmlGetAttribute(child, "BaseLoc", baseLoc);
            bool keepText = false;
            const uint32_t id = ParseSignID(idText, keepText);
            auto sign = std::make_unique<CSign>(this);
            sign->InitID(id, keepText ? idText : std::wstring());
            sign->m_type = type.empty() ? std::wstring(L"Seal") : type;
            sign->m_signed = true;
            // A listed signature whose file cannot be read is left out; its
            // files stay in the package.
            if (!sign->Read(baseLoc)) continue;
            highest = std::max(highest, id);
            // Stamps draw their IDs from the same counter as signatures. With signatures 1 and 2,
            // a stamp 7 and a MaxSignId of 3, highest becomes 7 and the next new ID is 8.
            for (int i = 0; i < sign->GetStampAnnotCount(); ++i)
                highest = std::max(highest, sign->GetStampAnnot(i)->GetID());
            int64_t number = 0;
            if (FolderNumberOf(baseLoc, number))
                m_folderCounter = std::max(m_folderCounter, number);
            m_signs.push_back(std::move(sign));
        }
    }
    // MaxSignId is optional and producers get it wrong: new IDs must follow
    // every ID in use, or they repeat one.
    m_maxSignId = std::max(m_maxSignId, highest);
    m_parsed = std::move(parsed);
    // Set only at the end, so a read that failed earlier can be tried again. A MaxSignId raised
    // above does not make the list dirty; it reaches the file with the next rebuild.
    m_stored = true;
    m_dirty = false;
    return true;
}

// ---- the list ---------------------------------------------------------------------

CSign* CSigns::GetSign(int n) const {
    if (n < 0 || static_cast<size_t>(n) >= m_signs.size()) return nullptr;
    return m_signs[static_cast<size_t>(n)].get();
}

int CSigns::IndexOf(const CSign* sign) const {
    for (size_t i = 0; i < m_signs.size(); ++i)
        if (m_signs[i].get() == sign) return static_cast<int>(i);
    return -1;
}

// The result is 64 bits wide so that -1 cannot be mistaken for an ID. Deleting a signature does
// not lower the counter, so its ID is not given out again.
int64_t CSigns::NewSignID() {
    if (m_maxSignId >= kLargestID) return -1;
    ++m_maxSignId;
    MarkChanged();
    return m_maxSignId;
}

CSign* CSigns::AddSign(int index) {
    std::shared_ptr<CDocument> document = FindDocument(m_documentKey);
    // Checked before NewSignID, so a call without an open document neither uses up an ID nor marks
    // the list changed.
    if (!document) return nullptr;
    const int64_t id = NewSignID();
    if (id < 0) return nullptr;

    // A list at "/Doc_0/Signs/Signatures.xml" gives "/Doc_0/Signs/Sign_1"; one at
    // "/Doc_0/Signatures.xml" gets the "Signs" level added and leads to the same folder.
    std::wstring folder = GetFolder();
    if (!folder.empty() && folder[0] != L'/') folder.insert(0, 1, L'/');
    const std::wstring prefix =
        (EndsWith(folder, L"Signs") || EndsWith(folder, L"Signs/")) ? L"Sign_" : L"Signs/Sign_";
    // A folder of the package that no listed signature names (one whose
    // Signature.xml could not be read) is not taken over.
    CPackageArchive* archive = document->GetPackageArchive();
    std::wstring signFolder;
    do {
        // Counts up before each try: if the largest folder read was Sign_3, Sign_4 is tried first,
        // then Sign_5 if the package already has a Signature.xml there.
        ++m_folderCounter;
        signFolder =
            JoinPackagePath(folder, prefix + DecimalText(static_cast<uint64_t>(m_folderCounter)));
        if (signFolder.empty() || signFolder[0] != L'/') signFolder.insert(0, 1, L'/');
    } while (archive && archive->HasEntry(JoinPackagePath(signFolder, L"Signature.xml")));

    auto sign = std::make_unique<CSign>(this);
    sign->InitID(static_cast<uint32_t>(id), std::wstring());
    sign->AssignFolder(signFolder);
    sign->m_dirty = true;
    // Taken before the move below, which leaves the unique_ptr empty.
    CSign* raw = sign.get();
    if (index >= 0 && static_cast<size_t>(index) < m_signs.size())
        m_signs.insert(m_signs.begin() + index, std::move(sign));
    else
        m_signs.push_back(std::move(sign));
    MarkChanged();
    return raw;
}

bool CSigns::DeleteSign(int n, bool deleteFiles) {
    CSign* sign = GetSign(n);
    if (!sign) return false;
    // A signature still being built has no finished files in the package, so there is nothing to
    // mark as deleted.
    if (deleteFiles && sign->IsLoaded()) {
        CDocumentRegistry* registry = GetDocumentRegistry();
        for (const std::wstring* path : {&sign->m_resolvedFile, &sign->m_resolvedSeal,
                                         &sign->m_resolvedSignedValue})
            if (!path->empty()) registry->MarkPartDeleted(m_documentKey, *path);
    }
    sign->DetachStamps();
    // Destroys the CSign, so pointers obtained from GetSign or AddSign end here, and the later
    // signatures move down by one index.
    m_signs.erase(m_signs.begin() + n);
    MarkChanged();
    return true;
}

bool CSigns::DeleteAllSigns() {
    // An empty list returns before MarkChanged, so the document does not count as modified.
    if (m_signs.empty()) return false;
    CDocumentRegistry* registry = GetDocumentRegistry();
    for (const auto& sign : m_signs) {
        if (sign->IsLoaded()) {
            for (const std::wstring* path : {&sign->m_resolvedFile, &sign->m_resolvedSeal,
                                             &sign->m_resolvedSignedValue})
                if (!path->empty()) registry->MarkPartDeleted(m_documentKey, *path);
        }
        sign->DetachStamps();
    }
    m_signs.clear();
    MarkChanged();
    return true;
}

// ---- writing ------------------------------------------------------------------------

XmlDocHandle* CSigns::ToXmlDocument() {
    XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "Signatures");
    if (!root) return nullptr;
    XmlDocumentPtr document(NewPartDocument(root));
    if (!document) return nullptr;
    // The text read is reused only while the number is unchanged: if it stood for 5 and AddSign
    // made it 6, the decimal "6" is written.
    const bool keepText = !m_maxSignIdText.empty() && m_maxSignId == m_maxSignIdTextValue;
    XmlAppendTextElement(root, kOfdPrefix, "MaxSignId", keepText ? m_maxSignIdText : DecimalText(m_maxSignId));
    for (const auto& sign : m_signs) {
        XmlNodePtr element = XmlAppendTextElement(root, kOfdPrefix, "Signature");
        if (!element) return nullptr;
        XmlSetAttribute(element, "ID", sign->GetIDText());
        XmlSetAttribute(element, "Type", sign->GetType());
        XmlSetAttribute(element, "BaseLoc", sign->GetFileLoc());
    }
    return document.release();
}

bool CSigns::WritePart(CSaveContext* context) {
    if (!context) return true;
    const bool encrypt = context->IsEncrypting();
    IFileStream* stream = nullptr;
    bool rebuilt = false;
    // Changed content takes precedence over the copy and keep rules, since the stored part no
    // longer matches the model.
    if (m_dirty || context->MustRegenerateParts()) {
        XmlDocumentPtr document(ToXmlDocument());
        stream = document ? CreateNamedMemoryStream(m_path) : nullptr;
        if (stream && !XmlSaveToStream(document.get(), stream)) {
            stream->Release();
            stream = nullptr;
        }
        rebuilt = stream != nullptr;
    } else if (context->MustCopyUnchangedParts()) {
        std::shared_ptr<CDocument> document = FindDocument(m_documentKey);
        stream = document ? document->OpenPartEntry(m_path) : nullptr;
        // When encrypting, the opened bytes are written anew under the encrypt flag, so the stored
        // part is not registered as kept.
        if (context->KeepsUnchangedParts() && !encrypt) context->KeepPart(m_path, true);
    } else if (context->KeepsUnchangedParts()) {
        context->KeepPart(m_path, true);
    }
    // Stays null when the part is merely kept; then nothing passes through the context's
    // WritePart.
    if (stream)
        context->WritePart(stream, m_path, WriteFlags{rebuilt, m_includeInReferences, encrypt});

    // Signatures still being built are written by the signing save itself.
    for (const auto& sign : m_signs)
        if (sign->IsSigned()) sign->WritePart(context);
    return true;
}

}  // namespace XK
