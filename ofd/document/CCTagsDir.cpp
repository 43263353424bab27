/*
 * Treats a folder of split custom tags as a plain set of package entries: Load only records the
 * folder, and removing, saving and listing each look up the entries under ResolveFolder afresh.
 */
#include "ofd/document/CCTagsDir.h"

#include "ofd/document/CAttachmentsDir.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/NumberText.h"

namespace XK {

bool CCTagsDir::Load(const std::wstring& folder) {
    // The first folder loaded stays; a later call with another one returns true and changes
    // nothing.
    if (m_loaded) return true;
    if (folder.empty()) return false;
    m_folder = folder;
    m_loaded = true;
    return true;
}

std::wstring CCTagsDir::ResolveFolder() const {
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document || m_folder.empty()) return {};
    std::wstring folder = m_folder;
    NormalizeSlashes(folder);
    return JoinPackagePath(document->GetDocDir(), folder);
}

bool CCTagsDir::RemoveAll() {
    for (auto& list : m_lists) list->RemoveAll();
    m_lists.clear();
    // A folder given by SetLoc alone gets no deletion marks, whereas WritePart and ListPartPaths
    // use it without asking whether it was loaded.
    if (m_loaded)
        for (const std::wstring& entry : PackageEntriesUnder(m_documentKey, ResolveFolder()))
            GetDocumentRegistry()->MarkPartDeleted(m_documentKey, entry);
    GetDocumentRegistry()->SetModified(m_documentKey, true, 1);
    return true;
}

bool CCTagsDir::WritePart(CSaveContext* context) {
    if (!context) return true;
    for (const std::wstring& entry : PackageEntriesUnder(m_documentKey, ResolveFolder()))
        WriteUnchangedPart(context, m_documentKey, entry);
    return true;
}

void CCTagsDir::ListPartPaths(std::vector<std::wstring>& paths) const {
    for (std::wstring& entry : PackageEntriesUnder(m_documentKey, ResolveFolder()))
        paths.push_back(std::move(entry));
}

}  // namespace XK
