// The document's attachment parts: the list and the split folder, their
// accessors, and their place in Document.xml, in the save, in the part walk
// and in page imports.
#include "ofd/document/CDocument.h"

#include "ofd/document/CIDMap.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

const wchar_t kDefaultListLocation[] = L"Attachs/Attachments.xml";
const wchar_t kDefaultFolder[] = L"AttachsDir";

}  // namespace

bool CDocument::ReservePartName(const std::wstring& path) {
    if (path.empty()) return false;
    if (CPackageArchive* archive = GetPackageArchive())
        if (archive->HasEntry(path)) return false;
    return m_reservedNames.insert(path).second;
}

// ---- loading ----------------------------------------------------------------------

void CDocument::LoadAttachments() {
    if (m_attachments || m_attachmentsLoadTried || !m_sourceDocumentXml) return;
    const std::wstring location = GetPartPath(kPartAttachments);
    if (location.empty()) return;
    m_attachmentsLoadTried = true;
    m_presentMask |= kPartAttachments;
    std::unique_ptr<CAttachments> list = CAttachments::Create();
    list->SetDocumentKey(m_key);
    list->SetLoc(location);
    // A list that cannot be read is dropped; its element and part are
    // carried over unchanged.
    if (list->Load()) m_attachments = std::move(list);
}

void CDocument::LoadAttachmentsDir() {
    if (m_attachmentsDir || m_attachmentsDirLoadTried || !m_sourceDocumentXml) return;
    const std::wstring folder = GetPartPath(kPartAttachmentsDir);
    if (folder.empty()) return;
    m_attachmentsDirLoadTried = true;
    m_presentMask |= kPartAttachmentsDir;
    std::unique_ptr<CAttachmentsDir> dir = CAttachmentsDir::Create();
    dir->SetDocumentKey(m_key);
    if (dir->LoadFolder(folder)) m_attachmentsDir = std::move(dir);
}

// ---- accessors ----------------------------------------------------------------------

CAttachments* CDocument::CreateAttachments() {
    if (!(m_removedMask & kChangedAttachments)) LoadAttachments();
    if (m_attachments) return nullptr;
    m_attachments = CAttachments::Create();
    m_attachments->SetDocumentKey(m_key);
    m_attachments->SetLoc(kDefaultListLocation);
    m_attachments->SetChanged(true);
    m_partPaths[kPartAttachments] = kDefaultListLocation;
    m_changedMask |= kChangedAttachments;
    m_presentMask |= kPartAttachments;
    if (m_removedMask & kChangedAttachments) {
        UnmarkPartDeleted(ResolvePartPath(GetDocDir(), kDefaultListLocation));
        m_removedMask &= ~kChangedAttachments;
    }
    MarkChanged();
    return m_attachments.get();
}

CAttachments* CDocument::GetAttachments() {
    if (m_removedMask & kChangedAttachments) return nullptr;
    LoadAttachments();
    return m_attachments.get();
}

bool CDocument::RemoveAttachments() {
    if (m_removedMask & kChangedAttachments) return true;
    LoadAttachments();
    if (!m_attachments) return false;
    m_attachments->RemoveAll();
    if (m_attachments->IsLoaded()) MarkPartDeleted(m_attachments->GetPartPath());
    m_attachments.reset();
    m_changedMask |= kChangedAttachments;
    m_removedMask |= kChangedAttachments;
    m_presentMask &= ~kPartAttachments;
    // Document.xml must drop the element in every case.
    MarkChanged();
    return true;
}

CAttachmentsDir* CDocument::CreateAttachmentsDir() {
    if (!(m_removedMask & kChangedAttachmentsDir)) LoadAttachmentsDir();
    if (m_attachmentsDir) return nullptr;
    m_attachmentsDir = CAttachmentsDir::Create();
    m_attachmentsDir->SetDocumentKey(m_key);
    m_attachmentsDir->SetLoc(kDefaultFolder);
    m_partPaths[kPartAttachmentsDir] = kDefaultFolder;
    NotePartCreated(kPartAttachmentsDir, kChangedAttachmentsDir);
    return m_attachmentsDir.get();
}

CAttachmentsDir* CDocument::GetAttachmentsDir() {
    if (m_removedMask & kChangedAttachmentsDir) return nullptr;
    LoadAttachmentsDir();
    return m_attachmentsDir.get();
}

bool CDocument::RemoveAttachmentsDir() {
    if (m_removedMask & kChangedAttachmentsDir) return true;
    LoadAttachmentsDir();
    if (!m_attachmentsDir) return false;
    // The folder's stored entries are deleted by the split form itself.
    m_attachmentsDir->RemoveAll();
    m_attachmentsDir.reset();
    NotePartRemoved(kPartAttachmentsDir, kChangedAttachmentsDir);
    return true;
}

// ---- saving and the part walk --------------------------------------------------------

void CDocument::AppendAttachmentParts(XmlNodePtr root) {
    if (m_attachments)
        XmlAppendTextElement(root, kOfdPrefix, "Attachments", m_attachments->GetLoc());
    else if (!(m_removedMask & kChangedAttachments))
        AppendCopy(root, "Attachments", nullptr);
    if (m_attachmentsDir)
        XmlAppendTextElement(root, kOfdPrefix, "AttachmentsDir", m_attachmentsDir->GetLoc());
    else if (!(m_removedMask & kChangedAttachmentsDir))
        AppendCopy(root, "AttachmentsDir", nullptr);
}

void CDocument::WriteAttachmentParts(CSaveContext* context) {
    // Read first, so that a save that copies, keeps or regenerates parts
    // hands on every attached file too.
    GetAttachments();
    GetAttachmentsDir();
    if (m_attachments) {
        m_attachments->WritePart(context);
    } else if (const std::wstring stored = UnreadListPartPath(kPartAttachments, kChangedAttachments);
               !stored.empty()) {
        // A list that could not be read is carried over as it is.
        WriteUnchangedPart(context, m_key, stored);
    }
    if (m_attachmentsDir) m_attachmentsDir->WritePart(context);
}

void CDocument::ListAttachmentPaths(std::vector<std::wstring>& paths) {
    GetAttachments();
    GetAttachmentsDir();
    if (m_attachments) {
        m_attachments->ListPartPaths(paths);
    } else if (const std::wstring stored = UnreadListPartPath(kPartAttachments, kChangedAttachments);
               !stored.empty()) {
        paths.push_back(stored);
    }
    if (m_attachmentsDir) m_attachmentsDir->ListPartPaths(paths);
}

// The attachments that copied pages refer to (kind 7 of the map), copied
// from the source's list under the IDs the map gave them. Within one
// document the map keeps attachment IDs and records none.
void CDocument::CopyRecordedAttachments(CSaveContext* context) {
    CIDMap* map = context->GetIDMap();
    const int count = map->GetSourceIDCount(CIDMap::kAttachment);
    if (count <= 0) return;
    std::shared_ptr<CDocument> source = GetDocumentRegistry()->FindShared(map->GetSourceKey());
    if (!source || source.get() == this) return;
    CAttachments* from = source->GetAttachments();
    if (!from) return;
    CAttachments* to = GetAttachments();
    if (!to) to = CreateAttachments();
    if (!to) return;
    for (int i = 0; i < count; ++i) {
        const int64_t oldId = map->GetSourceID(CIDMap::kAttachment, i);
        if (oldId < 0) continue;
        const int64_t newId = map->FindAttachmentID(static_cast<uint32_t>(oldId));
        CAttachment* original = from->FindByID(static_cast<uint32_t>(oldId));
        if (!original || newId < 0 || to->FindByID(static_cast<uint32_t>(newId))) continue;
        CAttachment* copy = to->InsertAttachmentWithID(-1, static_cast<uint32_t>(newId));
        if (copy) copy->CopyFrom(original);
    }
}

}  // namespace XK
