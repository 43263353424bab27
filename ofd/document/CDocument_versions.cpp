// The document's extensions part and version list: their accessors, the
// choice of the version a document is read from, and their place in
// Document.xml, in the DocBody of OFD.xml, in the save and in the part walk.
#include "ofd/document/CDocument.h"

#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

const wchar_t kDefaultLocation[] = L"Extends/Extensions.xml";

}  // namespace

// ---- extensions ---------------------------------------------------------------------

void CDocument::LoadExtensions() {
    if (m_extensions || m_extensionsLoadTried || !m_sourceDocumentXml) return;
    const std::wstring location = GetPartPath(kPartExtensions);
    if (location.empty()) return;
    m_extensionsLoadTried = true;
    m_presentMask |= kPartExtensions;
    auto list = std::make_unique<CExtensions>();
    list->SetDocumentKey(m_key);
    // A part that cannot be read is dropped; its element and part are
    // carried over unchanged.
    if (list->Load(location)) m_extensions = std::move(list);
}

CExtensions* CDocument::CreateExtensions() {
    if (!(m_removedMask & kChangedExtensions)) LoadExtensions();
    if (m_extensions) return nullptr;
    // A part Document.xml names but that could not be read is not replaced
    // by an empty one (RemoveExtensions drops it first).
    if (!(m_removedMask & kChangedExtensions) && HasPart(kPartExtensions)) return nullptr;
    m_extensions = std::make_unique<CExtensions>();
    m_extensions->SetDocumentKey(m_key);
    m_extensions->SetPath(kDefaultLocation);
    m_extensions->SetModified(true);
    m_partPaths[kPartExtensions] = kDefaultLocation;
    m_changedMask |= kChangedExtensions;
    m_presentMask |= kPartExtensions;
    if (m_removedMask & kChangedExtensions) {
        UnmarkPartDeleted(ResolvePartPath(GetDocDir(), kDefaultLocation));
        m_removedMask &= ~kChangedExtensions;
    }
    MarkChanged();
    return m_extensions.get();
}

CExtensions* CDocument::GetExtensions() {
    if (m_removedMask & kChangedExtensions) return nullptr;
    LoadExtensions();
    return m_extensions.get();
}

bool CDocument::RemoveExtensions() {
    if (m_removedMask & kChangedExtensions) return true;
    LoadExtensions();
    if (m_extensions) {
        m_extensions->RemoveAll();
        if (m_extensions->IsLoaded()) MarkPartDeleted(m_extensions->ResolvePath());
        m_extensions.reset();
    } else {
        // The part named could not be read: the element goes, and so does
        // the part (its extend-data files are unknown and stay).
        const std::wstring location = GetPartPath(kPartExtensions);
        if (location.empty() && !FindStoredPart("Extensions", "Extensions")) return false;
        if (!location.empty()) MarkPartDeleted(ResolvePartPath(GetDocDir(), location));
    }
    NotePartRemoved(kPartExtensions, kChangedExtensions);
    return true;
}

void CDocument::AppendExtensionsPart(XmlNodePtr root) {
    if (m_extensions)
        XmlAppendTextElement(root, kOfdPrefix, "Extensions", m_extensions->GetPath());
    else if (!(m_removedMask & kChangedExtensions))
        AppendCopy(root, "Extensions", nullptr);
}

void CDocument::WriteExtensionParts(CSaveContext* context) {
    // Read first, so that saves that copy or keep unchanged parts carry the
    // extend-data files too.
    GetExtensions();
    if (m_extensions) {
        m_extensions->WritePart(context);
    } else if (const std::wstring stored = UnreadListPartPath(kPartExtensions, kChangedExtensions);
               !stored.empty()) {
        // A list that could not be read is carried over as it is.
        WriteUnchangedPart(context, m_key, stored);
    }
}

void CDocument::ListExtensionPaths(std::vector<std::wstring>& paths) {
    GetExtensions();
    if (m_extensions) {
        m_extensions->ListPartPaths(paths);
    } else if (const std::wstring stored = UnreadListPartPath(kPartExtensions, kChangedExtensions);
               !stored.empty()) {
        paths.push_back(stored);
    }
}

// ---- versions -----------------------------------------------------------------------

bool CDocument::LoadVersions(XmlNodePtr docBody, int versionIndex) {
    if (!docBody) return false;
    if (!m_versions) {
        auto list = std::make_unique<CVersions>();
        list->SetDocumentKey(m_key);
        if (list->Read(docBody)) m_versions = std::move(list);
    }
    if (!m_versions) return true;
    CVersion* chosen = nullptr;
    if (versionIndex == -1) {
        int index = -1;
        chosen = m_versions->FindCurrent(index);
        if (chosen) m_versionIndex = index;
    } else {
        chosen = m_versions->GetVersion(versionIndex);
    }
    if (chosen) m_docRootPath = StripLeadingChar(chosen->GetDocRoot(), L'/');
    return true;
}

void CDocument::WriteVersions(CSaveContext* context, XmlNodePtr docBody) {
    if (m_versions) {
        XmlNodePtr element = m_versions->WriteNode(context, std::string());
        if (!element) return;
        if (!docBody || !XmlAppendChild(docBody, element)) XmlFreeNode(element);
        return;
    }
    if (!docBody) return;
    if (XmlNodePtr source = XmlFindFirstChild(m_docBody, "Versions")) {
        XmlNodePtr copy = XmlCopyNode(source);
        if (copy && !XmlAppendChild(docBody, copy)) XmlFreeNode(copy);
    }
}

void CDocument::ListVersionPaths(std::vector<std::wstring>& paths) const {
    if (!m_versions) return;
    auto add = [&paths](const std::wstring& path) {
        std::wstring resolved = ResolvePartPath(L"", path);
        if (!resolved.empty()) paths.push_back(std::move(resolved));
    };
    for (int i = 0; i < m_versions->GetCount(); ++i) {
        const CVersion* version = m_versions->GetVersion(i);
        add(version->GetBaseLoc());
        add(version->GetDocRoot());
        for (const CVersion::FileEntry& file : version->GetFiles()) add(file.path);
    }
}

}  // namespace XK
