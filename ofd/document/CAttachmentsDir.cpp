#include "ofd/document/CAttachmentsDir.h"

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

std::vector<std::wstring> PackageEntriesUnder(const std::string& documentKey,
                                              const std::wstring& folderPath) {
    std::vector<std::wstring> entries;
    std::wstring folder = folderPath;
    NormalizeSlashes(folder);
    folder = TrimTrailingChar(StripLeadingChar(folder, L'/'), L'/');
    if (folder.empty()) return entries;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(documentKey);
    CPackageArchive* archive = document ? document->GetPackageArchive() : nullptr;
    if (!archive) return entries;
    const std::string prefix = WideToUtf8(folder) + "/";
    const uint64_t count = archive->GetEntryCount();
    for (uint64_t i = 0; i < count; ++i) {
        std::string name;
        if (!archive->GetEntryName(archive->GetEntryByIndex(i), name)) continue;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.back() == '/') continue;  // a folder entry
        entries.push_back(Utf8ToWide(name));
    }
    return entries;
}

std::unique_ptr<CAttachmentsDir> CAttachmentsDir::Create() {
    return std::make_unique<CAttachmentsDir>();
}

bool CAttachmentsDir::LoadFolder(const std::wstring& folder) {
    if (m_loaded) return true;
    if (folder.empty()) return false;
    m_folder = folder;
    m_loaded = true;
    return true;
}

std::wstring CAttachmentsDir::ResolveFolder() const {
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document || m_folder.empty()) return {};
    std::wstring folder = m_folder;
    NormalizeSlashes(folder);
    return JoinPackagePath(document->GetDocDir(), folder);
}

bool CAttachmentsDir::RemoveAll() {
    if (!m_loaded) return true;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return true;
    for (const std::wstring& entry : PackageEntriesUnder(m_documentKey, ResolveFolder()))
        document->MarkPartDeleted(entry);
    return true;
}

bool CAttachmentsDir::WritePart(CSaveContext* context) {
    if (!context) return true;
    for (const std::wstring& entry : PackageEntriesUnder(m_documentKey, ResolveFolder()))
        WriteUnchangedPart(context, m_documentKey, entry);
    return true;
}

void CAttachmentsDir::ListPartPaths(std::vector<std::wstring>& paths) const {
    for (std::wstring& entry : PackageEntriesUnder(m_documentKey, ResolveFolder()))
        paths.push_back(std::move(entry));
}

}  // namespace XK
