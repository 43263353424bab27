// The document's custom-tag parts: the tag list and the split folder, their
// accessors, and their place in Document.xml, in the save and in the part
// walk.
#include "ofd/document/CDocument.h"

#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

const wchar_t kDefaultListLocation[] = L"Tags/CustomTags.xml";
const wchar_t kDefaultFolder[] = L"TagsDir";

// Whether the list has a part on the package after the save: an empty list
// writes none, unless it was read and left alone.
bool ListHasPart(const CCTags& list) {
    return list.GetItemCount() > 0 || (list.IsLoaded() && !list.IsModified());
}

}  // namespace

void CDocument::LoadCustomTags() {
    if (m_customTags || m_customTagsLoadTried || !m_sourceDocumentXml) return;
    const std::wstring location = GetPartPath(kPartCustomTags);
    if (location.empty()) return;
    m_customTagsLoadTried = true;
    m_presentMask |= kPartCustomTags;
    auto list = std::make_unique<CCTags>();
    list->SetDocumentKey(m_key);
    if (list->Load(location)) m_customTags = std::move(list);
}

void CDocument::LoadCustomTagsDir() {
    if (m_customTagsDir || m_customTagsDirLoadTried || !m_sourceDocumentXml) return;
    const std::wstring folder = GetPartPath(kPartCustomTagsDir);
    if (folder.empty()) return;
    m_customTagsDirLoadTried = true;
    m_presentMask |= kPartCustomTagsDir;
    auto dir = std::make_unique<CCTagsDir>();
    dir->SetDocumentKey(m_key);
    if (dir->Load(folder)) m_customTagsDir = std::move(dir);
}

CCTags* CDocument::CreateCustomTags() {
    if (!(m_removedMask & kChangedCustomTags)) LoadCustomTags();
    if (m_customTags) return nullptr;
    m_customTags = std::make_unique<CCTags>();
    m_customTags->SetDocumentKey(m_key);
    m_customTags->SetFileLoc(kDefaultListLocation);
    m_customTags->SetModified(true);
    m_partPaths[kPartCustomTags] = kDefaultListLocation;
    m_changedMask |= kChangedCustomTags;
    m_presentMask |= kPartCustomTags;
    if (m_removedMask & kChangedCustomTags) {
        UnmarkPartDeleted(ResolvePartPath(GetDocDir(), kDefaultListLocation));
        m_removedMask &= ~kChangedCustomTags;
    }
    MarkChanged();
    return m_customTags.get();
}

CCTags* CDocument::GetCustomTags() {
    if (m_removedMask & kChangedCustomTags) return nullptr;
    LoadCustomTags();
    return m_customTags.get();
}

bool CDocument::RemoveCustomTags() {
    if (m_removedMask & kChangedCustomTags) return true;
    LoadCustomTags();
    if (!m_customTags) return false;
    // RemoveAll marks the stored list and tag files deleted; an empty list
    // read from the package has its part deleted here.
    if (!m_customTags->RemoveAll() && m_customTags->IsLoaded())
        MarkPartDeleted(m_customTags->GetPartPath());
    m_customTags.reset();
    NotePartRemoved(kPartCustomTags, kChangedCustomTags);
    return true;
}

CCTagsDir* CDocument::CreateCustomTagsDir() {
    if (!(m_removedMask & kChangedCustomTagsDir)) LoadCustomTagsDir();
    if (m_customTagsDir) return nullptr;
    m_customTagsDir = std::make_unique<CCTagsDir>();
    m_customTagsDir->SetDocumentKey(m_key);
    m_customTagsDir->SetLoc(kDefaultFolder);
    m_partPaths[kPartCustomTagsDir] = kDefaultFolder;
    NotePartCreated(kPartCustomTagsDir, kChangedCustomTagsDir);
    return m_customTagsDir.get();
}

CCTagsDir* CDocument::GetCustomTagsDir() {
    if (m_removedMask & kChangedCustomTagsDir) return nullptr;
    LoadCustomTagsDir();
    return m_customTagsDir.get();
}

bool CDocument::RemoveCustomTagsDir() {
    if (m_removedMask & kChangedCustomTagsDir) return true;
    LoadCustomTagsDir();
    if (!m_customTagsDir) return false;
    m_customTagsDir->RemoveAll();
    m_customTagsDir.reset();
    NotePartRemoved(kPartCustomTagsDir, kChangedCustomTagsDir);
    return true;
}

void CDocument::AppendCustomTagParts(XmlNodePtr root) {
    if (m_customTags) {
        if (ListHasPart(*m_customTags)) XmlAppendTextElement(root, kOfdPrefix, "CustomTags", m_customTags->GetFileLoc());
    } else if (!(m_removedMask & kChangedCustomTags)) {
        AppendCopy(root, "CustomTags", nullptr);
    }
    // The split folder is written back like the attachments' one, so that
    // it survives a rewrite of Document.xml.
    if (m_customTagsDir)
        XmlAppendTextElement(root, kOfdPrefix, "CustomTagsDir", m_customTagsDir->GetLoc());
    else if (!(m_removedMask & kChangedCustomTagsDir))
        AppendCopy(root, "CustomTagsDir", nullptr);
}

void CDocument::WriteCustomTagParts(CSaveContext* context) {
    // Read first, so that saves that copy or keep unchanged parts carry the
    // tag files too.
    GetCustomTags();
    GetCustomTagsDir();
    if (m_customTags) {
        m_customTags->WritePart(context);
    } else if (const std::wstring stored = UnreadListPartPath(kPartCustomTags, kChangedCustomTags);
               !stored.empty()) {
        // A list that could not be read is carried over as it is.
        WriteUnchangedPart(context, m_key, stored);
    }
    if (m_customTagsDir) m_customTagsDir->WritePart(context);
}

void CDocument::ListCustomTagPaths(std::vector<std::wstring>& paths) {
    GetCustomTags();
    GetCustomTagsDir();
    if (m_customTags) {
        if (ListHasPart(*m_customTags)) {
            const size_t before = paths.size();
            m_customTags->ListPartPaths(paths);
            // A list read empty still has its part.
            if (paths.size() == before) {
                const std::wstring path = m_customTags->GetPartPath();
                if (!path.empty()) paths.push_back(path);
            }
        }
    } else if (const std::wstring stored = UnreadListPartPath(kPartCustomTags, kChangedCustomTags);
               !stored.empty()) {
        paths.push_back(stored);
    }
    if (m_customTagsDir) m_customTagsDir->ListPartPaths(paths);
}

}  // namespace XK
