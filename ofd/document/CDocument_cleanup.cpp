// The resource clean-up of a document: unused fonts and multimedia objects
// are removed, used ones whose files hold the same bytes share one file.
#include "ofd/document/CDocument.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ofd/document/CAnnot.h"
#include "ofd/document/CAnnotations.h"
#include "ofd/document/CAnnotationsDir.h"
#include "ofd/document/CAnnots.h"
#include "ofd/document/COutlinesDir.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/document/UsedResources.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResource.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"

namespace XK {

namespace {

constexpr size_t kChunk = 64 * 1024;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

// MD5 of the whole stream, read piece by piece so that a large font is never
// held in memory twice; false when the stream cannot be read to its end.
bool StreamMd5(IFileStream* stream, Md5Digest& out) {
    if (!stream || !EnsureOpenSslProviders()) return false;
    const FileSize size = stream->GetSize();
    if (size < 0) return false;
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return false;
    std::vector<uint8_t> buffer(kChunk);
    for (FileSize offset = 0; offset < size;) {
        const size_t want = static_cast<size_t>(std::min<FileSize>(kChunk, size - offset));
        if (!ReadExact(stream, buffer.data(), offset, want)) return false;
        if (EVP_DigestUpdate(context.get(), buffer.data(), want) != 1) return false;
        offset += static_cast<FileSize>(want);
    }
    unsigned int length = 0;
    return EVP_DigestFinal_ex(context.get(), out.data(), &length) == 1 && length == out.size();
}

// Whether two streams hold the same bytes (the digests matched; this rules
// out a collision before one file replaces another).
bool SameBytes(IFileStream* a, IFileStream* b) {
    if (!a || !b) return false;
    const FileSize size = a->GetSize();
    if (size < 0 || size != b->GetSize()) return false;
    std::vector<uint8_t> left(kChunk);
    std::vector<uint8_t> right(kChunk);
    for (FileSize offset = 0; offset < size;) {
        const size_t want = static_cast<size_t>(std::min<FileSize>(kChunk, size - offset));
        if (!ReadExact(a, left.data(), offset, want) || !ReadExact(b, right.data(), offset, want))
            return false;
        if (std::memcmp(left.data(), right.data(), want) != 0) return false;
        offset += static_cast<FileSize>(want);
    }
    return true;
}

// One font or multimedia entry of the document's resources.
struct FileResource {
    CResourceObject* object = nullptr;
    int type = kResourceNone;
    std::wstring path;  // package path of its file; empty when none
    bool used = false;
    bool removed = false;  // to be removed
};

std::wstring FilePathOf(const FileResource& entry) {
    if (entry.type == kResourceFont) return static_cast<CFont*>(entry.object)->GetFontFilePath();
    return static_cast<CMultimedia*>(entry.object)->GetMediaFilePath();
}

CStreamRef OpenFileOf(const FileResource& entry) {
    if (entry.type == kResourceFont) return static_cast<CFont*>(entry.object)->OpenFontFileStream();
    return static_cast<CMultimedia*>(entry.object)->OpenMediaFileStream();
}

bool ShareFile(const FileResource& member, const FileResource& first, bool deleteOld) {
    if (member.type == kResourceFont)
        return static_cast<CFont*>(member.object)
            ->CopyFontFileFrom(static_cast<CFont*>(first.object), deleteOld);
    return static_cast<CMultimedia*>(member.object)
        ->CopyMediaFileFrom(static_cast<CMultimedia*>(first.object), deleteOld);
}

// Whether pieces of the page beyond its Area were read before the walk (the
// application uses them): such a page is left as it is afterwards.
bool PageWasRead(const CPage& page) {
    const uint32_t pieces = kPageLoadedTemplates | kPageLoadedPageRes | kPageLoadedContent |
                            kPageLoadedContentDir | kPageLoadedActions;
    return page.IsParsed() || (page.GetLoadedMask() & pieces) != 0 ||
           (page.GetHeldMask() & ~static_cast<uint32_t>(kPageHeldArea)) != 0;
}

// Unloads a page the walk read, when it is stored in the package, unchanged
// and in use nowhere else.
void ReleasePageAfterWalk(CPage& page, bool readBefore) {
    if (readBefore || !page.IsLoadPending() || page.IsModified() || page.GetUseCount() != 0) return;
    page.Unload();
}

void WalkAnnotations(CAnnots* list, UsedResources& used, std::unordered_set<const CAnnots*>& seen) {
    if (!list || !seen.insert(list).second) return;
    if (list->IsFileBacked() && !list->IsLoaded()) list->Load();
    const int count = list->GetAnnotCount();
    for (int i = 0; i < count; ++i)
        if (const CAnnot* annot = list->GetAnnot(i)) used.AddObject(annot->GetAppearance());
}

// The annotation indexes of the document: the inline one and those of the
// directory.
std::vector<CAnnotations*> AnnotationIndexes(CDocument& document) {
    std::vector<CAnnotations*> indexes;
    if (CAnnotations* index = document.GetAnnotations()) indexes.push_back(index);
    if (CAnnotationsDir* directory = document.GetAnnotationsDir())
        for (int i = 0; i < directory->GetIndexCount(); ++i)
            if (CAnnotations* index = directory->GetIndex(i)) indexes.push_back(index);
    return indexes;
}

// The walk over every user of resources (pages, annotation appearances,
// template pages, action lists).
void CollectUsed(CDocument& document, uint32_t flags, UsedResources& used) {
    // Media named by actions of the document and its outlines.
    used.AddActions(document.GetActions());
    used.AddOutline(document.GetOutlines());
    if (COutlinesDir* outlines = document.GetOutlinesDir())
        for (size_t i = 0; i < outlines->GetEntryCount(); ++i)
            used.AddOutline(outlines->GetEntry(i)->element.get());

    const std::vector<CAnnotations*> indexes = AnnotationIndexes(document);
    std::unordered_set<const CAnnots*> seen;
    for (int i = 0; i < document.GetPageCount(); ++i) {
        CPage* page = document.GetPage(i);
        if (!page) continue;
        const bool readBefore = PageWasRead(*page);
        used.SetPage(page);
        if (!(flags & CDocument::kCleanUpSkipPageContent)) used.AddPageContent(*page);
        for (CAnnotations* index : indexes) WalkAnnotations(index->GetPageAnnotsByPage(page), used, seen);
        used.SetPage(nullptr);
        ReleasePageAfterWalk(*page, readBefore);
    }
    // Lists of pages the document no longer holds are still written.
    for (CAnnotations* index : indexes)
        index->ForEachPageAnnots([&](CAnnots& list) {
            used.SetPage(list.GetPage());
            WalkAnnotations(&list, used, seen);
        });
    used.SetPage(nullptr);

    for (int i = 0; i < document.GetTemplatePageCount(); ++i) {
        CTemplatePage* page = document.GetTemplatePage(i);
        if (!page) continue;
        const bool readBefore = PageWasRead(*page);
        used.AddPageContent(*page);
        used.SetPage(nullptr);
        ReleasePageAfterWalk(*page, readBefore);
    }
}

// Used entries of one kind that may share files: those whose files can be
// read, grouped by size first so that only files that can be equal are
// digested; then, in walk order, each entry whose bytes equal an earlier
// entry's (of another path) takes that entry's file. Streams are opened one
// or two at a time, never one per entry at once.
void MergeIdenticalFiles(const std::vector<FileResource*>& members,
                         const std::unordered_map<std::wstring, int>& pathUsers) {
    struct Candidate {
        FileResource* entry;
        FileSize size;
    };
    std::vector<Candidate> candidates;
    std::map<FileSize, int> sizeCounts;
    for (FileResource* entry : members) {
        CStreamRef stream = OpenFileOf(*entry);
        const FileSize size = stream ? stream->GetSize() : -1;
        if (size < 0) continue;
        candidates.push_back({entry, size});
        ++sizeCounts[size];
    }

    // The first entry of each (size, digest), in walk order.
    std::map<std::pair<FileSize, Md5Digest>, FileResource*> firsts;
    for (const Candidate& candidate : candidates) {
        if (sizeCounts[candidate.size] < 2) continue;
        Md5Digest digest{};
        if (!StreamMd5(OpenFileOf(*candidate.entry).Get(), digest)) continue;
        auto [at, inserted] = firsts.emplace(std::make_pair(candidate.size, digest), candidate.entry);
        if (inserted) continue;
        FileResource& member = *candidate.entry;
        const FileResource& owner = *at->second;
        if (member.path == owner.path) continue;  // shares the file already
        if (!SameBytes(OpenFileOf(member).Get(), OpenFileOf(owner).Get())) continue;
        // The old file goes only when this entry was its one user.
        const auto users = pathUsers.find(member.path);
        const bool onlyUser = users != pathUsers.end() && users->second == 1;
        if (ShareFile(member, owner, onlyUser)) member.path = owner.path;
    }
}

}  // namespace

void CDocument::CleanUpResources(uint32_t flags) {
    CResources* resources = GetResources();
    if (!resources) return;
    UsedResources used(resources);
    CollectUsed(*this, flags, used);

    const bool keepFonts = (flags & kCleanUpKeepFonts) != 0;
    std::vector<FileResource> entries;
    for (int p = 0; p < resources->GetItemCount(); ++p) {
        CResource* part = resources->GetItemAt(p);
        for (int r = 0; part && r < part->GetResourceCount(); ++r) {
            CResourceObject* object = part->GetResourceAt(r);
            if (!object) continue;
            const int type = object->GetType();
            if (type != kResourceFont && type != kResourceMultimedia) continue;
            FileResource entry;
            entry.object = object;
            entry.type = type;
            entry.path = FilePathOf(entry);
            entry.used = used.IsUsed(*object);
            entry.removed = !entry.used && !(keepFonts && type == kResourceFont);
            entries.push_back(std::move(entry));
        }
    }

    // Users of each file among the entries that stay. A file that one of
    // them names stays with it, whatever the kind of the entry going.
    std::unordered_map<std::wstring, int> pathUsers;
    for (const FileResource& entry : entries)
        if (!entry.removed && !entry.path.empty()) ++pathUsers[entry.path];

    for (FileResource& entry : entries) {
        if (!entry.removed) continue;
        const bool owns = !entry.path.empty() && pathUsers.count(entry.path) == 0 &&
                          static_cast<bool>(OpenFileOf(entry));
        entry.object->SetFileShareState(true, owns);
    }
    // Media first, then fonts. The ID text is taken before the entry goes.
    for (int type : {kResourceMultimedia, kResourceFont}) {
        for (FileResource& entry : entries) {
            if (!entry.removed || entry.type != type) continue;
            const std::string idText = entry.object->GetIDText();
            const bool owns = entry.object->OwnsFile();
            entry.object = nullptr;
            resources->RemoveResource(idText, owns);
        }
    }

    for (int type : {kResourceMultimedia, kResourceFont}) {
        if (type == kResourceFont && keepFonts) continue;
        std::vector<FileResource*> members;
        for (FileResource& entry : entries)
            if (entry.used && entry.type == type && !entry.path.empty()) members.push_back(&entry);
        MergeIdenticalFiles(members, pathUsers);
    }
}

}  // namespace XK
