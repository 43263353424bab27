/*
 * Reads one document version from its list entry and the version file that entry names, and writes
 * both back. ReadVersion takes Index, BaseLoc and Current from the entry, then fetches the file
 * through the document registered under the owner's key. BuildEntry makes the list entry again;
 * WritePart rebuilds the file or hands it to WriteUnchangedPart.
 */
#include "ofd/document/CVersion.h"

#include <charconv>
#include <memory>
#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/document/CVersions.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

// An ID attribute (ReadDecimalId); 0 when absent or no ID.
uint32_t PositiveIntegerAttribute(XmlNodePtr element, const char* name) {
    std::wstring value;
    return XmlGetAttribute(element, name, value) ? ReadDecimalId(value) : 0;
}

// A signed integer attribute (ReadSignedInt); 0 when absent or no number.
int32_t IntegerAttribute(XmlNodePtr element, const char* name) {
    std::wstring value;
    return XmlGetAttribute(element, name, value) ? ReadSignedInt(value) : 0;
}

std::wstring Decimal(int64_t value) {
    // The longest int64_t text has 20 characters, sign included, so 24 are enough. The wide type
    // takes both the unsigned IDs and the signed index.
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::wstring(buffer, end);
}

}  // namespace

const std::string& CVersion::Key() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return m_owner ? m_owner->GetDocumentKey() : kNone;
}

// Members are filled as reading goes on, so after false some of them may be set already. m_files
// is appended to, so the call expects a fresh object.
bool CVersion::ReadVersion(XmlNodePtr element) {
    if (!element) return false;
    m_index = IntegerAttribute(element, "Index");
    XmlGetAttribute(element, "BaseLoc", m_baseLoc);
    std::wstring current;
    m_current = XmlGetAttribute(element, "Current", current) && current == L"true";
    if (m_baseLoc.empty()) return false;

    // The shared pointer keeps the document alive while its part is read.
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(Key());
    if (!document) return false;
    // Owns the parsed tree that root, docRoot and list point into.
    XmlDocumentPtr file(document->ReadPartXml(m_baseLoc));
    XmlNodePtr root = XmlGetRootElement(file.get());
    if (!root) return false;
    XmlNodePtr docRoot = XmlFindFirstChild(root, "DocRoot");
    if (!docRoot) return false;
    m_docRoot = XmlGetText(docRoot);
    if (m_docRoot.empty()) return false;

    // The ID comes from the version file, not from the list entry; BuildEntry writes it into the
    // entry.
    m_id = PositiveIntegerAttribute(root, "ID");
    XmlGetAttribute(root, "Version", m_version);
    XmlGetAttribute(root, "Name", m_name);
    XmlGetAttribute(root, "CreationDate", m_creationDate);
    if (XmlNodePtr list = XmlFindFirstChild(root, "FileList")) {
        XmlChildIteratorPtr children(XmlNewChildIterator(list));
        while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
            if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "File")
                continue;
            FileEntry entry;
            int32_t id = 0;
            // An absent, zero or negative ID leaves 0; the entry is still kept for its path.
            if (XmlGetAttributeInt(child, "ID", id) && id > 0) entry.id = static_cast<uint32_t>(id);
            entry.path = XmlGetText(child);
            m_files.push_back(std::move(entry));
        }
    }
    return true;
}

XmlNodePtr CVersion::BuildEntry() const {
    XmlNodePtr element = XmlNewPrefixedElement(kOfdPrefix, "Version");
    if (!element) return nullptr;
    XmlSetAttribute(element, "ID", Decimal(m_id));
    XmlSetAttribute(element, "Index", Decimal(m_index));
    XmlSetAttribute(element, "Current", m_current ? L"true" : L"false");
    XmlSetAttribute(element, "BaseLoc", m_baseLoc);
    return element;
}

bool CVersion::WritePart(CSaveContext* context) {
    if (!context || m_baseLoc.empty()) return true;
    if (!(m_modified || context->MustRegenerateParts())) {
        WriteUnchangedPart(context, Key(), m_baseLoc);
        return true;
    }
    // An older version's document root is stored enciphered as well when
    // the package is written enciphered.
    int currentIndex = -1;
    // FindCurrent decides here, not m_current; without an owner the version counts as not current.
    const bool isCurrent = m_owner && m_owner->FindCurrent(currentIndex) == this;
    if (!isCurrent && context->IsEncrypting() && !m_docRoot.empty()) {
        // A document root that cannot be opened is passed over, and the version file is still
        // written.
        if (IFileStream* stored = GetDocumentRegistry()->OpenPart(Key(), m_docRoot)) {
            WriteFlags flags;
            flags.writeEntry = false;
            flags.reference = true;
            flags.encrypt = true;
            context->WritePart(stored, m_docRoot, flags);
        }
    }
    XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "DocVersion");
    if (!root) return true;
    XmlSetAttribute(root, "ID", Decimal(m_id));
    if (!m_version.empty()) XmlSetAttribute(root, "Version", m_version);
    if (!m_name.empty()) XmlSetAttribute(root, "Name", m_name);
    if (!m_creationDate.empty()) XmlSetAttribute(root, "CreationDate", m_creationDate);
    XmlAppendTextElement(root, kOfdPrefix, "DocRoot", m_docRoot);
    // The list element is written even when there are no files.
    if (XmlNodePtr list = XmlAppendTextElement(root, kOfdPrefix, "FileList", {})) {
        for (const FileEntry& entry : m_files)
            if (XmlNodePtr file = XmlAppendTextElement(list, kOfdPrefix, "File", entry.path))
                XmlSetAttribute(file, "ID", Decimal(entry.id));
    }
    XmlDocumentPtr document(NewPartDocument(root));
    if (document) WriteXmlPartDocument(context, document.get(), m_baseLoc);
    return true;
}

}  // namespace XK
