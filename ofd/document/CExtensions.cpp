/*
 * Holds the extension records of one document and reads, writes, lists and removes them together
 * with their extend-data files. The document is looked up in the registry by key whenever it is
 * needed, so key and path must be set before a path can be resolved. Load fills the list;
 * WritePart then either rebuilds the part from the records or carries the stored one over,
 * depending on whether anything changed.
 */
#include "ofd/document/CExtensions.h"

#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

CExtensions::~CExtensions() = default;

std::wstring CExtensions::ResolvePath() const {
    if (m_path.empty()) return {};
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    // An empty result means the path is unset or no document is registered under the key;
    // WritePart and ListPartPaths then do nothing.
    if (!document) return {};
    std::wstring relative = m_path;
    NormalizeSlashes(relative);
    return JoinPackagePath(document->GetDocDir(), relative);
}

// The list keeps ownership; the pointer is no longer valid after RemoveAll.
CExtension* CExtensions::GetExtension(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_extensions[static_cast<size_t>(index)].get();
}

bool CExtensions::Load(const std::wstring& location) {
    if (m_loaded) return true;
    if (location.empty()) return false;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return false;
    const std::wstring previous = m_path;
    // Set before reading because ResolvePath works from m_path; a failed read puts the old path
    // back and leaves m_loaded false.
    m_path = location;
    XmlDocumentPtr part(document->ReadPartXml(ResolvePath()));
    XmlNodePtr root = XmlGetRootElement(part.get());
    if (!root) {
        m_path = previous;
        return false;
    }
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Extension")
            continue;
        auto extension = std::make_unique<CExtension>();
        // The record keeps a plain pointer to this list, which it needs to resolve its files.
        extension->SetOwner(this);
        extension->ParseNode(child);
        m_extensions.push_back(std::move(extension));
    }
    m_source = std::move(part);
    m_loaded = true;
    return true;
}

bool CExtensions::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = ResolvePath();
    if (path.empty()) return true;
    // Rebuilding writes only what the records hold; an unmodified part otherwise takes the
    // unchanged-part route.
    if (m_modified || context->MustRegenerateParts()) {
        XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "Extensions");
        for (const auto& extension : m_extensions) {
            XmlNodePtr element = extension->WriteNode(context, std::string());
            if (element && !XmlAppendChild(root, element)) XmlFreeNode(element);
        }
        XmlDocumentPtr document(NewPartDocument(root));
        if (document) WriteXmlPartDocument(context, document.get(), path);
    } else {
        WriteUnchangedPart(context, m_documentKey, path);
    }
    // The extend-data files are never changed here: they follow the
    // unchanged-part rule, so that a save that copies or keeps only what is
    // named carries them too.
    std::vector<std::wstring> files;
    for (const auto& extension : m_extensions) extension->ListFiles(files);
    for (const std::wstring& file : files) WriteUnchangedPart(context, m_documentKey, file);
    return true;
}

bool CExtensions::RemoveAll() {
    if (!m_extensions.empty()) {
        m_modified = true;
        GetDocumentRegistry()->SetModified(m_documentKey, true, 1);
    }
    // Runs while the records are still in the list and m_path is set, since each one resolves its
    // files through this owner. The extensions part itself is not marked deleted here;
    // CDocument::RemoveExtensions does that for a loaded list.
    for (const auto& extension : m_extensions) extension->RemoveFiles();
    std::vector<std::unique_ptr<CExtension>> removed;
    removed.swap(m_extensions);
    return true;
}

// The part comes first, then the files record by record; a file named by two records is listed
// twice.
void CExtensions::ListPartPaths(std::vector<std::wstring>& paths) const {
    const std::wstring path = ResolvePath();
    if (path.empty()) return;
    paths.push_back(path);
    for (const auto& extension : m_extensions) extension->ListFiles(paths);
}

}  // namespace XK
