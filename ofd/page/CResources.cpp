#include "ofd/page/CResources.h"

#include <memory>

#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/NumberText.h"

namespace XK {

bool CResources::AddResourceFile(int kind, const std::wstring& location) {
    if (location.empty()) return false;
    ResourceFile file;
    file.isPublic = kind == 1;
    file.location = location;
    m_files.push_back(std::move(file));
    m_modified = true;
    return true;
}

const CResources::ResourceFile* CResources::GetResourceFile(int index) const {
    if (index < 0 || index >= GetResourceFileCount()) return nullptr;
    return &m_files[static_cast<size_t>(index)];
}

std::wstring CResources::FullPath(const ResourceFile& file) const {
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return {};
    std::wstring location = file.location;
    NormalizeSlashes(location);
    return JoinPackagePath(document->GetDocDir(), location);
}

bool CResources::WritePart(CSaveContext* context) {
    if (!context) return true;
    for (const ResourceFile& file : m_files) {
        std::wstring path = FullPath(file);
        if (!path.empty()) WriteUnchangedPart(context, m_documentKey, path);
    }
    return true;
}

void CResources::ListPartPaths(std::vector<std::wstring>& paths) const {
    for (const ResourceFile& file : m_files) {
        std::wstring path = FullPath(file);
        if (!path.empty()) paths.push_back(std::move(path));
    }
}

}  // namespace XK
