/*
 * Turns an annotation index part into a map from page ID to annotation list and writes that map
 * back as XML. Load only registers the lists; their own files are read later, on the first page
 * lookup or by LoadAllPageAnnots. Adding and removing lists changes the map and the modified and
 * emptied flags and tells the document which stored parts are to go, and WritePart then decides
 * from the flags whether the index is built, copied, kept or left out. Part paths are worked out
 * anew from m_fileLoc at each use, so the location has to be set before a list is placed or found.
 */
#include "ofd/document/CAnnotations.h"

#include <algorithm>
#include <mutex>

#include "ofd/document/CAnnotationsDir.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CPage.h"

namespace XK {

namespace {

const wchar_t kListFile[] = L"Annotation.xml";

std::wstring PageFolder(int index) { return L"Page_" + std::to_wstring(index); }

}  // namespace

CAnnotations::CAnnotations(const std::string& documentKey, CAnnotationsDir* ownerDir)
    : m_ownerDir(ownerDir) {
    m_documentKey = documentKey;
}

CAnnotations::~CAnnotations() = default;

std::shared_ptr<CDocument> CAnnotations::FindDocument() const {
    return GetDocumentRegistry()->FindShared(m_documentKey);
}

std::wstring CAnnotations::GetPartPath() const {
    if (m_ownerDir) {
        // The directory answers an empty folder while its document is not registered. That is
        // passed on as an empty path, which WritePart takes as nothing to write.
        const std::wstring folder = m_ownerDir->GetFolderPath();
        return folder.empty() ? std::wstring() : ResolvePartPath(folder, m_fileLoc);
    }
    std::shared_ptr<CDocument> document = FindDocument();
    if (!document) return {};
    return ResolvePartPath(document->GetDocDir(), m_fileLoc);
}

// ---- loading ------------------------------------------------------------------

bool CAnnotations::Load(const std::wstring& location) {
    if (m_loaded) return true;
    std::shared_ptr<CDocument> document = FindDocument();
    if (location.empty() || !document) return false;
    // GetPartPath resolves m_fileLoc, so the location is stored before the path is asked for. It
    // stays stored when the read fails, while m_loaded stays false so that Load can be tried
    // again.
    m_fileLoc = location;
    const std::wstring path = GetPartPath();
    XmlDocumentPtr index(document->ReadPartXml(path));
    XmlNodePtr root = XmlGetRootElement(index.get());
    if (!root) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr entry = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(entry) != kXmlElementNode || XmlGetNodeName(entry) != "Page") continue;
        std::wstring text;
        XmlGetAttribute(entry, "PageID", text);
        const uint32_t pageId = ParseU32Text(text);
        CPage* page = pageId ? document->GetPageByID(pageId) : nullptr;
        XmlNodePtr fileLoc = XmlFindFirstChild(entry, "FileLoc");
        // An entry with ID 0, with an ID no page has, or without a FileLoc gets no list, so it is
        // also absent from the index the next time that is built.
        if (!page || !fileLoc) continue;
        auto list = std::make_shared<CAnnots>(page, this, XmlGetText(fileLoc));
        // The flag says that the content waits in a file. Without it the lookups would never load
        // the list, and a removal would not mark its file deleted.
        list->SetFileBacked(true);
        // emplace copies the pointer and leaves an existing entry alone, so list can still be
        // moved below. With two entries for PageID 5, the first becomes the list in the map and
        // the second a further part of it.
        auto [it, first] = m_lists.emplace(pageId, list);
        // Further entries for the same page hold more of its annotations.
        if (!first) it->second->AddFurtherPart(std::move(list));
    }
    m_loaded = true;
    return true;
}

bool CAnnotations::LoadAllPageAnnots() {
    bool ok = true;
    for (auto& [id, list] : m_lists) {
        // A failed load is noted but does not stop the walk, so the remaining lists are still
        // read.
        if (list->IsFileBacked() && !list->IsLoaded() && !list->Load()) ok = false;
        for (int f = 0; f < list->GetFurtherPartCount(); ++f) {
            // GetFurtherPart tries the load itself, so a part that is still unloaded afterwards is
            // one whose load failed.
            CAnnots* further = list->GetFurtherPart(f);
            if (further && further->IsFileBacked() && !further->IsLoaded()) ok = false;
        }
    }
    return ok;
}

// ---- lookups ------------------------------------------------------------------

CAnnots* CAnnotations::FindPageAnnots(const CPage* page) const {
    if (!page) return nullptr;
    auto it = m_lists.find(page->GetID());
    return it == m_lists.end() ? nullptr : it->second.get();
}

// The result of Load is not passed on: a list whose file cannot be read is returned unloaded, and
// the next lookup tries the file again.
CAnnots* CAnnotations::GetPageAnnotsByPage(const CPage* page) {
    CAnnots* list = FindPageAnnots(page);
    if (list && list->IsFileBacked() && !list->IsLoaded()) {
        // Renderers of several pages may ask at once; a list is read once.
        static std::mutex loadMutex;
        std::lock_guard<std::mutex> guard(loadMutex);
        if (!list->IsLoaded()) list->Load();
    }
    return list;
}

CAnnots* CAnnotations::GetPageAnnots(int pageIndex) {
    std::shared_ptr<CDocument> document = FindDocument();
    if (!document) return nullptr;
    return GetPageAnnotsByPage(document->GetPage(pageIndex));
}

// visit must not add or remove lists: the first pass counts against the size of the map, and the
// second looks up collected IDs with at(), which throws for a missing one.
void CAnnotations::ForEachPageAnnots(const std::function<void(CAnnots&)>& visit) const {
    std::shared_ptr<CDocument> document = FindDocument();
    std::vector<uint32_t> rest;
    size_t visited = 0;
    if (document) {
        for (int i = 0; i < document->GetPageCount() && visited < m_lists.size(); ++i) {
            auto it = m_lists.find(document->GetPage(i)->GetID());
            // The page pointer is compared as well as the ID, so a list is visited only for the
            // very page it was made for.
            if (it == m_lists.end() || it->second->GetPage() != document->GetPage(i)) continue;
            visit(*it->second);
            ++visited;
        }
    }
    if (visited == m_lists.size()) return;
    for (const auto& [id, list] : m_lists)
        if (!document || document->GetPageIndex(list->GetPage()) < 0) rest.push_back(id);
    // The map has no order of its own, so the IDs are sorted to make the result repeatable:
    // leftovers 12, 4 and 9 are visited as 4, 9, 12.
    std::sort(rest.begin(), rest.end());
    for (uint32_t id : rest) visit(*m_lists.at(id));
}

// ---- adding and removing -----------------------------------------------------------

std::wstring CAnnotations::NewListLocation(CDocument& document, int pageIndex) const {
    // List locations are relative to the folder of the index file, so a candidate is resolved
    // against that folder before it is compared with paths in use. The caller has already checked
    // that the page exists.
    const std::wstring indexFolder = ParentPath(GetPartPath());
    auto taken = [&](const std::wstring& location) {
        return document.IsAnnotationPathTaken(ResolvePartPath(indexFolder, location));
    };
    std::wstring prefix;
    if (m_ownerDir) {
        // A folder of its own per list, so indexes of one directory never meet.
        prefix = L"Annots_" + NewGuidStringW() + L"/";
    } else {
        std::wstring own = m_fileLoc;
        NormalizeSlashes(own);
        // "Annotations.xml" or "/Annotations.xml" has no parent folder and takes this branch,
        // while "Annots/Annotations.xml" goes straight to the numbered folders below.
        if (ParentPath(StripLeadingChar(own, L'/')).empty()) {
            // An index beside Document.xml keeps each list next to its page.
            std::wstring baseLoc = document.GetPage(pageIndex)->GetBaseLoc();
            NormalizeSlashes(baseLoc);
            const std::wstring folder = ParentPath(baseLoc);
            // A page at "Pages/Page_0/Content.xml" gets "Pages/Page_0/Annotation.xml". When that
            // path is taken, the numbered search below supplies another.
            std::wstring location = folder.empty() ? std::wstring(kListFile)
                                                   : folder + L"/" + kListFile;
            if (!taken(location)) return location;
        }
    }
    // Counts up from the page index until a path is free: for index 2 with Page_2 and Page_3
    // taken, the result is "Page_4/Annotation.xml", after the prefix if there is one.
    for (int64_t n = pageIndex;; ++n) {
        std::wstring location = prefix + L"Page_" + std::to_wstring(n) + L"/" + kListFile;
        if (!taken(location)) return location;
    }
}

CAnnots* CAnnotations::AddPageAnnots(int pageIndex) {
    std::shared_ptr<CDocument> document = FindDocument();
    CPage* page = document ? document->GetPage(pageIndex) : nullptr;
    // The map holds one list per page ID, so a page that already has one gets null here and not
    // its existing list.
    if (!page || m_lists.count(page->GetID())) return nullptr;
    auto list = std::make_shared<CAnnots>(page, this, NewListLocation(*document, pageIndex));
    list->SetModified(true);
    // A list added where one was removed before the save must be written.
    document->UnmarkPartDeleted(list->GetPartPath());
    // The plain pointer is taken before the move below empties list.
    CAnnots* result = list.get();
    m_lists.emplace(page->GetID(), std::move(list));
    m_modified = true;
    // While m_emptied is set, WritePart returns before it builds an index, so a new list has to
    // clear it.
    m_emptied = false;
    document->SetModified(true);
    return result;
}

void CAnnotations::MarkListFilesDeleted(CDocument& document, const CAnnots& list) const {
    // A list that was added and never saved has no stored file, so there is nothing to mark for
    // it.
    if (list.IsFileBacked()) document.MarkPartDeleted(list.GetPartPath());
    for (int f = 0; f < list.GetFurtherPartCount(); ++f) {
        // Only the path is needed, so the part is not read just to be dropped.
        const CAnnots* further = list.PeekFurtherPart(f);
        if (further->IsFileBacked()) document.MarkPartDeleted(further->GetPartPath());
    }
}

bool CAnnotations::RemovePageAnnots(int pageIndex) {
    std::shared_ptr<CDocument> document = FindDocument();
    CPage* page = document ? document->GetPage(pageIndex) : nullptr;
    // end() stands for a missing document, a missing page and a page without a list alike, so one
    // test covers all three.
    auto it = page ? m_lists.find(page->GetID()) : m_lists.end();
    if (it == m_lists.end()) return false;
    // The paths come from the list itself, so its files are marked before the list is erased.
    MarkListFilesDeleted(*document, *it->second);
    m_lists.erase(it);
    if (m_lists.empty()) {
        // m_loaded also tells that the index part is stored; an index that was never read or
        // written has no part to mark.
        if (m_loaded) document->MarkPartDeleted(GetPartPath());
        m_emptied = true;
        // Document.xml must stop naming the index that is no longer written.
        document->SetDocRootModified(true);
    }
    m_modified = true;
    document->SetModified(true);
    return true;
}

bool CAnnotations::RemoveAll() {
    std::shared_ptr<CDocument> document = FindDocument();
    if (m_lists.empty()) {
        m_emptied = true;
        return true;
    }
    // Without a registered document the lists are still dropped, only no part is marked. The
    // marking needs the lists and so comes before the clear.
    if (document) {
        if (m_loaded) document->MarkPartDeleted(GetPartPath());
        for (const auto& [id, list] : m_lists) MarkListFilesDeleted(*document, *list);
        document->SetModified(true);
        document->SetDocRootModified(true);
    }
    m_lists.clear();
    m_modified = true;
    m_emptied = true;
    return true;
}

bool CAnnotations::RenewPageAnnotLocations() {
    std::shared_ptr<CDocument> document = FindDocument();
    if (!document) return true;
    std::wstring own = m_fileLoc;
    NormalizeSlashes(own);
    // Decides where the page folders go. For page index 3, an index at "Annots/Annotations.xml"
    // gives "Page_3/Annotation.xml", and one at "Annotations.xml" gives
    // "Annots/Page_3/Annotation.xml".
    const bool hasFolder = !ParentPath(StripLeadingChar(own, L'/')).empty();
    for (auto& [id, list] : m_lists) {
        // The content must survive the renaming: read it before the old
        // location is forgotten.
        if (!list->IsModified() && !list->IsLoaded()) list->Load();
        const int index = document->GetPageIndex(list->GetPage());
        // A list whose page is no longer in the document has no index to be named after and keeps
        // its location.
        if (index < 0) continue;
        const std::wstring folder = hasFolder ? PageFolder(index) : L"Annots/" + PageFolder(index);
        list->SetFileLoc(folder + L"/" + kListFile);
        // Nothing is stored at the new location yet, so the list must be written from memory and
        // not copied. The call also marks this index modified, which gets the new location into
        // its XML.
        list->SetModified(true);
    }
    return true;
}

// ---- writing ------------------------------------------------------------------

XmlDocHandle* CAnnotations::BuildIndexXml() const {
    // The caller owns the returned handle; WritePart puts it into an XmlDocumentPtr at once.
    XmlDocHandle* document = NewPartDocument(XmlNewPrefixedElement(kOfdPrefix, "Annotations"));
    XmlNodePtr root = XmlGetRootElement(document);
    if (!root) return document;
    auto appendEntry = [root](const CAnnots& list) {
        XmlNodePtr page = XmlNewPrefixedElement(kOfdPrefix, "Page");
        if (!page) return;
        XmlSetAttribute(page, "PageID", std::to_wstring(list.GetPage() ? list.GetPage()->GetID() : 0));
        XmlNodePtr fileLoc = XmlNewPrefixedElement(kOfdPrefix, "FileLoc");
        if (fileLoc) {
            XmlSetText(fileLoc, list.GetFileLoc());
            // The parent takes the node over only when the append succeeds; otherwise it still
            // belongs to this function and is freed here.
            if (!XmlAppendChild(page, fileLoc)) XmlFreeNode(fileLoc);
        }
        if (!XmlAppendChild(root, page)) XmlFreeNode(page);
    };
    ForEachPageAnnots([&](const CAnnots& list) {
        // The list's own entry comes before those of its further parts, because Load makes the
        // first entry of a page the main list and hangs the later ones on it.
        appendEntry(list);
        // An entry needs only the location: further parts are not loaded.
        for (int f = 0; f < list.GetFurtherPartCount(); ++f) appendEntry(*list.PeekFurtherPart(f));
    });
    return document;
}

bool CAnnotations::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = GetPartPath();
    if (path.empty()) return true;
    WriteFlags flags;
    flags.reference = context->AnnotationsUnprotected() != 1;
    flags.encrypt = context->IsEncrypting();
    IFileStream* stream = nullptr;
    if (m_modified || context->MustRegenerateParts()) {
        // An emptied index writes no file (its stored part, if any, is
        // marked deleted).
        if (m_emptied) return true;
        XmlDocumentPtr document(BuildIndexXml());
        stream = document ? CreateNamedMemoryStream(path) : nullptr;
        // When the XML cannot be written to the stream, the stream is released here and must not
        // be used again, so the pointer is cleared.
        if (stream && !XmlSaveToStream(document.get(), stream)) {
            stream->Release();
            stream = nullptr;
        }
        flags.writeEntry = true;
    } else if (context->MustCopyUnchangedParts()) {
        // The stored bytes are handed on as they are, without building XML, so the lists need not
        // be loaded for this.
        stream = GetDocumentRegistry()->OpenPart(m_documentKey, path);
        flags.writeEntry = false;
        if (!flags.encrypt && context->KeepsUnchangedParts()) context->KeepPart(path, true);
    } else {
        if (context->KeepsUnchangedParts()) context->KeepPart(path, true);
        return true;
    }
    // Once the entry is written the part counts as stored: a later removal marks it deleted, and
    // Load returns at once and does not add its entries a second time.
    if (context->WritePart(stream, path, flags) && flags.writeEntry) m_loaded = true;
    return true;
}

}  // namespace XK
