// The document's annotation parts: the index and the directory, their
// accessors, and their place in Document.xml, in the save, in the part walk,
// in page deletion and in the ID scan.
#include "ofd/document/CDocument.h"

#include <algorithm>
#include <string_view>

#include "ofd/document/CAnnotationsDir.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CPage.h"

namespace XK {

namespace {

const wchar_t kDefaultIndexLocation[] = L"Annots/Annotations.xml";
const wchar_t kDefaultFolder[] = L"AnnotsDir";

std::wstring EntryPathOf(const std::wstring& path) {
    std::wstring normal = path;
    NormalizeSlashes(normal);
    return StripLeadingChar(normal, L'/');
}

// Whether the list's part can be the entry at all. A list's path is its
// index's folder joined with its location, and the join resolves only
// leading "./" and "../" steps: a location without them (and without a
// closing slash) is always the end of the path. The entry not ending with such
// a location, on a folder boundary, rules the list out without building its
// path, which a search for a free name would otherwise do for every list
// and every name tried. Anything else is left to the full comparison.
bool MayBeEntry(const CAnnots& list, const std::wstring& entry) {
    std::wstring_view location = list.GetFileLoc();
    if (location.empty() || location.back() == L'/' || location.find(L'\\') != std::wstring_view::npos)
        return true;
    // An absolute location is the path itself.
    while (!location.empty() && location.front() == L'/') location.remove_prefix(1);
    if (location.empty() || location.front() == L'.') return true;
    if (entry.size() < location.size()) return false;
    const size_t start = entry.size() - location.size();
    return std::wstring_view(entry).substr(start) == location && (start == 0 || entry[start - 1] == L'/');
}

// The lists of one index, each with its further parts.
template <typename Visit>
void ForEachList(const CAnnotations& index, Visit visit) {
    index.ForEachPageAnnots([&](CAnnots& list) {
        visit(list);
        for (int f = 0; f < list.GetFurtherPartCount(); ++f)
            visit(*const_cast<CAnnots*>(list.PeekFurtherPart(f)));
    });
}

}  // namespace

// ---- reading --------------------------------------------------------------------

void CDocument::LoadAnnotationParts() {
    // The present bit stays set whether or not the read succeeds. An index
    // that cannot be read is carried as it is stored (its element and its
    // part), so that a damaged part is never lost by a save.
    if (HasPart(kPartAnnotations)) {
        const std::wstring location = GetPartPath(kPartAnnotations);
        if (!location.empty()) {
            auto index = std::make_unique<CAnnotations>(m_key);
            if (index->Load(location)) m_annotations = std::move(index);
        }
    }
    if (HasPart(kPartAnnotationsDir)) {
        const std::wstring folder = GetPartPath(kPartAnnotationsDir);
        if (!folder.empty()) {
            auto directory = std::make_unique<CAnnotationsDir>(m_key);
            if (directory->Load(folder)) m_annotationsDir = std::move(directory);
        }
    }
}

// The stored index part while no index object is held: one whose read
// failed. Empty when there is none or it was removed.
std::wstring CDocument::UnreadAnnotationIndexPath() const {
    if (m_annotations || !HasPart(kPartAnnotations) || (m_removedMask & kChangedAnnotations))
        return {};
    return GetPartPath(kPartAnnotations);
}

// ---- accessors ------------------------------------------------------------------

CAnnotations* CDocument::CreateAnnotations() {
    if (m_annotations) return nullptr;
    m_annotations = std::make_unique<CAnnotations>(m_key);
    m_annotations->SetFileLoc(kDefaultIndexLocation);
    m_annotations->SetModified(true);
    m_partPaths[kPartAnnotations] = kDefaultIndexLocation;
    m_changedMask |= kChangedAnnotations;
    // Counted present, so that HasPart answers for a created index too.
    m_presentMask |= kPartAnnotations;
    if (m_removedMask & kChangedAnnotations) {
        UnmarkPartDeleted(m_annotations->GetPartPath());
        m_removedMask &= ~kChangedAnnotations;
    }
    MarkChanged();
    return m_annotations.get();
}

bool CDocument::RemoveAnnotations() {
    std::wstring unread = UnreadAnnotationIndexPath();
    if (!m_annotations && unread.empty()) return false;
    if (m_annotations) {
        m_annotations->RemoveAll();
        if (m_annotations->IsLoaded()) MarkPartDeleted(m_annotations->GetPartPath());
        m_annotations.reset();
    } else {
        // An index that could not be read goes as its stored part.
        NormalizeSlashes(unread);
        MarkPartDeleted(JoinPackagePath(GetDocDir(), unread));
    }
    NotePartRemoved(kPartAnnotations, kChangedAnnotations);
    return true;
}

CAnnotationsDir* CDocument::CreateAnnotationsDir() {
    if (m_annotationsDir) return nullptr;
    m_annotationsDir = std::make_unique<CAnnotationsDir>(m_key);
    m_annotationsDir->SetFolder(kDefaultFolder);
    m_partPaths[kPartAnnotationsDir] = kDefaultFolder;
    NotePartCreated(kPartAnnotationsDir, kChangedAnnotationsDir);
    return m_annotationsDir.get();
}

std::vector<CAnnots*> CDocument::GetPageAnnotLists(CPage* page) const {
    std::vector<CAnnots*> lists;
    if (!page) return lists;
    if (m_annotations)
        if (CAnnots* list = m_annotations->GetPageAnnotsByPage(page)) lists.push_back(list);
    if (m_annotationsDir)
        for (int i = 0; i < m_annotationsDir->GetIndexCount(); ++i)
            if (CAnnotations* index = m_annotationsDir->GetIndex(i))
                if (CAnnots* list = index->GetPageAnnotsByPage(page)) lists.push_back(list);
    return lists;
}

bool CDocument::RemoveAnnotationsDir() {
    if (!m_annotationsDir) return false;
    // The directory's indexes mark their own stored parts deleted.
    m_annotationsDir->RemoveAll();
    m_annotationsDir.reset();
    NotePartRemoved(kPartAnnotationsDir, kChangedAnnotationsDir);
    return true;
}

bool CDocument::IsAnnotationPathTaken(const std::wstring& path) {
    const std::wstring entry = EntryPathOf(path);
    if (entry.empty()) return true;
    if (CPackageArchive* archive = GetPackageArchive())
        if (archive->HasEntry(entry)) return true;
    if (m_reservedNames.count(entry)) return true;
    bool taken = false;
    auto check = [&](CAnnots& list) {
        taken = taken || (MayBeEntry(list, entry) && EntryPathOf(list.GetPartPath()) == entry);
    };
    if (m_annotations) ForEachList(*m_annotations, check);
    if (m_annotationsDir)
        for (int i = 0; i < m_annotationsDir->GetIndexCount(); ++i)
            ForEachList(*m_annotationsDir->GetIndex(i), check);
    return taken;
}

// ---- saving ---------------------------------------------------------------------

void CDocument::AppendAnnotationParts(XmlNodePtr root) {
    // An emptied index writes no part, so Document.xml must not name it.
    if (m_annotations && !m_annotations->IsEmptied())
        XmlAppendTextElement(root, kOfdPrefix, "Annotations", m_annotations->GetFileLoc());
    const std::wstring unread = UnreadAnnotationIndexPath();
    if (!unread.empty()) XmlAppendTextElement(root, kOfdPrefix, "Annotations", unread);
    if (m_annotationsDir) XmlAppendTextElement(root, kOfdPrefix, "AnnotationsDir", m_annotationsDir->GetFolder());
}

void CDocument::WriteAnnotationIndexes(CSaveContext* context) {
    if (m_annotations) m_annotations->WritePart(context);
    const std::wstring unread = UnreadAnnotationIndexPath();
    if (!unread.empty()) {
        std::wstring location = unread;
        NormalizeSlashes(location);
        WriteUnchangedPart(context, m_key, JoinPackagePath(GetDocDir(), location));
    }
    if (m_annotationsDir) m_annotationsDir->WritePart(context);
}

void CDocument::WritePageAnnotations(CSaveContext* context, const CPage* page) {
    if (!context || !page) return;
    auto write = [&](CAnnotations& index) {
        // A regenerating save rebuilds every list, so it reads them first.
        CAnnots* list = context->MustRegenerateParts() ? index.GetPageAnnotsByPage(page)
                                                       : index.FindPageAnnots(page);
        if (list) list->WritePart(context);
    };
    if (m_annotations) write(*m_annotations);
    if (m_annotationsDir)
        for (int i = 0; i < m_annotationsDir->GetIndexCount(); ++i)
            write(*m_annotationsDir->GetIndex(i));
}

// ---- pages, IDs, the part walk --------------------------------------------------

void CDocument::RemovePageAnnotations(int index) {
    if (m_annotations) m_annotations->RemovePageAnnots(index);
    if (m_annotationsDir) m_annotationsDir->RemovePageAnnots(index);
}

uint32_t CDocument::FindMaxAnnotationID() const {
    uint32_t highest = 0;
    auto visit = [&](CAnnots& list) { highest = std::max(highest, list.FindMaxUsedID()); };
    if (m_annotations) ForEachList(*m_annotations, visit);
    if (m_annotationsDir)
        for (int i = 0; i < m_annotationsDir->GetIndexCount(); ++i)
            ForEachList(*m_annotationsDir->GetIndex(i), visit);
    return highest;
}

void CDocument::ListAnnotationIndexPaths(std::vector<std::wstring>& paths) {
    auto add = [&paths](std::wstring path) {
        if (!path.empty()) paths.push_back(std::move(path));
    };
    if (m_annotations && !m_annotations->IsEmptied()) add(m_annotations->GetPartPath());
    std::wstring unread = UnreadAnnotationIndexPath();
    NormalizeSlashes(unread);
    if (!unread.empty()) add(JoinPackagePath(GetDocDir(), unread));
    if (m_annotationsDir)
        for (int i = 0; i < m_annotationsDir->GetIndexCount(); ++i)
            if (!m_annotationsDir->GetIndex(i)->IsEmptied())
                add(m_annotationsDir->GetIndex(i)->GetPartPath());
}

void CDocument::ListPageAnnotationPaths(const CPage* page, std::vector<std::wstring>& paths) {
    if (m_annotations)
        if (const CAnnots* list = m_annotations->FindPageAnnots(page)) list->ListPartPaths(paths);
    if (m_annotationsDir)
        for (int i = 0; i < m_annotationsDir->GetIndexCount(); ++i)
            if (const CAnnots* list = m_annotationsDir->GetIndex(i)->FindPageAnnots(page))
                list->ListPartPaths(paths);
}

}  // namespace XK
