/*
 * Finds annotation indexes by scanning the package's entry names below one folder and holds a
 * CAnnotations for each file that could be read. Saving and removal are passed on to these
 * indexes. Each index keeps a plain pointer back to the directory and asks it for the folder
 * whenever it works out its own path, so the folder must be set before an index is loaded and the
 * directory must outlive its indexes.
 */
#include "ofd/document/CAnnotationsDir.h"

#include "ofd/document/CDocument.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

CAnnotationsDir::CAnnotationsDir(const std::string& documentKey) { m_documentKey = documentKey; }

CAnnotationsDir::~CAnnotationsDir() = default;

const std::wstring& CAnnotationsDir::GetFolder() {
    // The default is stored in the member and not just returned, which is why this getter and
    // GetFolderPath are not const.
    if (m_folder.empty()) m_folder = L"AnnotsDir";
    return m_folder;
}

std::wstring CAnnotationsDir::GetFolderPath() {
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (!document) return {};
    std::wstring folder = GetFolder();
    NormalizeSlashes(folder);
    return JoinPackagePath(document->GetDocDir(), folder);
}

bool CAnnotationsDir::Load(const std::wstring& folder) {
    if (m_loaded) return true;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_documentKey);
    if (folder.empty() || !document) return false;
    m_folder = folder;
    // Entries are matched below the resolved folder, so that a folder of the
    // same name in another document is not taken.
    const std::string wanted = ToLowerA(WideToUtf8(StripLeadingChar(GetFolderPath(), L'/')));
    if (CPackageArchive* archive = document->GetPackageArchive()) {
        const uint64_t count = archive->GetEntryCount();
        for (uint64_t i = 0; i < count; ++i) {
            const std::string name = archive->GetEntryName(archive->GetEntryByIndex(i));
            const std::string lower = ToLowerA(name);
            const size_t at = lower.find(wanted);
            if (wanted.empty() || at == std::string::npos) continue;
            // For the folder "doc_0/annotsdir" and the entry "Doc_0/AnnotsDir/Annotations_1.xml",
            // the search starts at 15 and finds 16. The offset is then used on the original name,
            // giving "Annotations_1.xml" in its own case, which relies on lower-casing keeping the
            // length.
            const size_t index = lower.find("annotations_", at + wanted.size());
            if (index == std::string::npos || lower.find(".xml", index) == std::string::npos)
                continue;
            auto annotations = std::make_unique<CAnnotations>(m_documentKey, this);
            if (annotations->Load(Utf8ToWide(name.substr(index))))
                m_indexes.push_back(std::move(annotations));
        }
    }
    // Set even when no entry matched, so a folder without indexes is not scanned again.
    m_loaded = true;
    return true;
}

bool CAnnotationsDir::WritePart(CSaveContext* context) {
    for (const auto& index : m_indexes) index->WritePart(context);
    return true;
}

bool CAnnotationsDir::RemovePageAnnots(int pageIndex) {
    if (m_indexes.empty()) return false;
    // The single results are ignored: true says that there were indexes to ask, not that one of
    // them had a list for the page.
    for (const auto& index : m_indexes) index->RemovePageAnnots(pageIndex);
    return true;
}

bool CAnnotationsDir::RemoveAll() {
    if (m_indexes.empty()) return true;
    // Each index marks its stored files deleted here, so this has to come before the indexes are
    // destroyed. Pointers handed out by GetIndex or AddIndex end with the clear.
    for (const auto& index : m_indexes) index->RemoveAll();
    m_indexes.clear();
    GetDocumentRegistry()->SetModified(m_documentKey, true);
    return true;
}

CAnnotations* CAnnotationsDir::GetIndex(int i) const {
    if (i < 0 || i >= GetIndexCount()) return nullptr;
    return m_indexes[static_cast<size_t>(i)].get();
}

CAnnotations* CAnnotationsDir::AddIndex() {
    // Gaps are filled first: with annotations_0.xml and annotations_2.xml in use, the new index is
    // annotations_1.xml.
    for (int n = 0;; ++n) {
        const std::wstring name = L"annotations_" + std::to_wstring(n) + L".xml";
        bool used = false;
        for (const auto& index : m_indexes) used = used || index->GetFileLoc() == name;
        if (used) continue;
        auto annotations = std::make_unique<CAnnotations>(m_documentKey, this);
        annotations->SetFileLoc(name);
        // The new index has no stored part to copy, so it is marked modified to have WritePart
        // build it.
        annotations->SetModified(true);
        m_indexes.push_back(std::move(annotations));
        GetDocumentRegistry()->SetModified(m_documentKey, true);
        // The vector holds owning pointers, so the returned address stays good when later indexes
        // make the vector grow.
        return m_indexes.back().get();
    }
}

}  // namespace XK
