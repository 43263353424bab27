#include "ofd/document/CAttachments.h"

#include <utility>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"

namespace XK {

namespace {

std::wstring Normalized(const std::wstring& path) {
    std::wstring normal = path;
    NormalizeSlashes(normal);
    return normal;
}

}  // namespace

std::unique_ptr<CAttachments> CAttachments::Create() { return std::make_unique<CAttachments>(); }

void CAttachments::ReportChange() {
    m_changed = true;
    GetDocumentRegistry()->SetModified(m_documentKey, true, 1);
}

CAttachment* CAttachments::GetAttachment(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_attachments[static_cast<size_t>(index)].get();
}

CAttachment* CAttachments::FindByID(uint32_t id) const {
    for (const auto& attachment : m_attachments)
        if (attachment->GetID() == id) return attachment.get();
    return nullptr;
}

CAttachment* CAttachments::InsertAttachment(int index) {
    const int64_t id = GetDocumentRegistry()->NewUnitID(m_documentKey);
    if (id < 0) return nullptr;
    return InsertAttachmentWithID(index, static_cast<uint32_t>(id));
}

CAttachment* CAttachments::InsertAttachmentWithID(int index, uint32_t id) {
    std::unique_ptr<CAttachment> attachment = CAttachment::Create();
    attachment->SetID(id);
    attachment->SetOwner(this);
    CAttachment* result = attachment.get();
    if (index >= 0 && index < GetCount())
        m_attachments.insert(m_attachments.begin() + index, std::move(attachment));
    else
        m_attachments.push_back(std::move(attachment));
    ReportChange();
    return result;
}

namespace {

// A file to delete on save: one read from the package, or one a save put
// there since (its data stays among the added parts, so that the file state
// alone does not tell).
void MarkFileDeleted(const CAttachments& list, const CAttachment& attachment) {
    const std::wstring path = attachment.GetFilePath();
    if (path.empty()) return;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(list.GetDocumentKey());
    if (!document) return;
    bool stored = (attachment.GetFileState() & CAttachment::kFileInPackage) != 0;
    if (!stored && attachment.GetUsage() != L"external")
        if (CPackageArchive* archive = document->GetPackageArchive())
            stored = (attachment.GetFileState() & CAttachment::kFileAdded) && archive->HasEntry(path);
    if (stored) document->MarkPartDeleted(path);
}

}  // namespace

bool CAttachments::RemoveAttachment(int index) { return RemoveAt(index) != nullptr; }

std::unique_ptr<CAttachment> CAttachments::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    std::unique_ptr<CAttachment> taken = std::move(m_attachments[static_cast<size_t>(index)]);
    MarkFileDeleted(*this, *taken);
    m_attachments.erase(m_attachments.begin() + index);
    ReportChange();
    return taken;
}

bool CAttachments::RemoveAll() {
    if (!m_attachments.empty()) ReportChange();
    for (const auto& attachment : m_attachments) MarkFileDeleted(*this, *attachment);
    m_attachments.clear();
    return true;
}

std::wstring CAttachments::GetPartPath() const {
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document || m_location.empty()) return {};
    return JoinPackagePath(document->GetDocDir(), Normalized(m_location));
}

std::wstring CAttachments::GetFolder() const { return ParentPath(GetPartPath()); }

std::wstring CAttachments::ResolveFileLoc(const std::wstring& fileLoc) const {
    if (fileLoc.empty()) return {};
    const std::wstring partPath = GetPartPath();
    if (partPath.empty()) return {};
    // JoinPackagePath keeps "../" from climbing above the package root, and
    // the path is only ever opened inside the package.
    return JoinPackagePath(ParentPath(partPath), Normalized(fileLoc));
}

void CAttachments::AddFileStream(const std::wstring& fileLoc, const CStreamRef& stream) {
    const std::wstring path = ResolveFileLoc(fileLoc);
    if (path.empty()) return;
    GetDocumentRegistry()->AddPartStream(m_documentKey, path, stream);
}

CStreamRef CAttachments::OpenFile(const std::wstring& fileLoc, int fromAdded) const {
    const std::wstring path = ResolveFileLoc(fileLoc);
    if (path.empty()) return {};
    return GetDocumentRegistry()->OpenPartShared(m_documentKey, path, fromAdded == 1 ? 1 : 0);
}

bool CAttachments::Load() {
    if (m_loaded) return true;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return false;
    const std::wstring path = GetPartPath();
    if (path.empty()) return false;
    XmlDocumentPtr part(document->ReadPartXml(path));
    XmlNodePtr root = XmlGetRootElement(part.get());
    if (!root) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Attachment") continue;
        std::unique_ptr<CAttachment> attachment = CAttachment::Create();
        attachment->SetOwner(this);
        if (attachment->ParseNode(child)) m_attachments.push_back(std::move(attachment));
    }
    m_loaded = true;
    return true;
}

bool CAttachments::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = GetPartPath();
    if (path.empty()) return true;
    WriteFlags flags;
    flags.writeEntry = false;
    flags.reference = true;
    flags.encrypt = context->IsEncrypting();

    IFileStream* stream = nullptr;
    bool keep = false;
    if (m_changed || context->MustRegenerateParts()) {
        XmlNodePtr root = XmlNewPrefixedElement(kOfdPrefix, "Attachments");
        const int stage = context->GetStage();
        context->SetStage(2);
        for (const auto& attachment : m_attachments) {
            XmlNodePtr element = attachment->WriteNode(context, std::string());
            if (element && !XmlAppendChild(root, element)) XmlFreeNode(element);
        }
        context->SetStage(stage);
        XmlDocumentPtr document(NewPartDocument(root));
        if (document) {
            stream = CreateNamedMemoryStream(path);
            if (stream && !XmlSaveToStream(document.get(), stream)) {
                stream->Release();
                stream = nullptr;
            }
        }
        flags.writeEntry = true;
    } else if (context->MustCopyUnchangedParts()) {
        stream = GetDocumentRegistry()->OpenPart(m_documentKey, path);
        // A plain copy leaves the stored entry in place; it must survive a
        // keep-marked-only save too.
        if (stream && !flags.encrypt && context->KeepsUnchangedParts()) context->KeepPart(path, true);
    } else if (context->KeepsUnchangedParts()) {
        keep = true;
    }

    const int stage = context->GetStage();
    context->SetStage(3);
    for (const auto& attachment : m_attachments) attachment->WriteNode(context, std::string());
    context->SetStage(stage);

    if (keep)
        context->KeepPart(path, true);
    else if (stream)
        context->WritePart(stream, path, flags);
    return true;
}

void CAttachments::ListPartPaths(std::vector<std::wstring>& paths) const {
    const std::wstring path = GetPartPath();
    if (path.empty()) return;
    paths.push_back(path);
    for (const auto& attachment : m_attachments) {
        std::wstring file = attachment->GetFilePath();
        if (!file.empty() && attachment->GetUsage() != L"external") paths.push_back(std::move(file));
    }
}

}  // namespace XK
