/*
 * Holds the annotations of one page as read from one file, together with further parts, which are
 * lists of the same kind from additional files of that page. Callers see one run of positions, own
 * annotations first and then those of each further part, and Locate turns such a position into a
 * part and a place within it. Files are read on demand, a further part when GetFurtherPart reaches
 * it. Inserting or removing an annotation marks the list that holds it, and WritePart goes through
 * the list and its parts one by one, so an unchanged file can be copied or kept while its
 * neighbour is rewritten.
 */
#include "ofd/document/CAnnots.h"

#include <algorithm>

#include "ofd/document/CAnnotations.h"
#include "ofd/document/IDWalk_p.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CPage.h"

namespace XK {

namespace {

XmlDocHandle* ParsePart(const std::string& key, const std::wstring& path) {
    if (key.empty() || path.empty()) return nullptr;
    // Adopt takes over the reference OpenPart returns, so the stream is released on every way out.
    // The parsed tree belongs to the caller.
    CStreamRef stream = CStreamRef::Adopt(GetDocumentRegistry()->OpenPart(key, path));
    if (!stream) return nullptr;
    return XmlParseStream(stream.Get());
}

// The filter bits work independently, and a filter of 0 excludes nothing. Watermarks go by type
// alone, while stamps and paths also need the exact subtype: with only kFilterSignAdjustStamps
// set, a stamp "SignAdjust" is left out and a stamp of another subtype stays.
bool Excluded(const CAnnot& annot, uint32_t filter) {
    const int type = annot.GetType();
    if ((filter & kFilterWatermarks) && type == kAnnotWatermark) return true;
    const std::wstring subtype = annot.GetSubtype();
    if (type == kAnnotStamp) {
        if ((filter & kFilterSignAdjustStamps) && subtype == L"SignAdjust") return true;
        if ((filter & kFilterSignatureInFileStamps) && subtype == L"SignatureInFile") return true;
    }
    return (filter & kFilterXkjPaths) && type == kAnnotPath && subtype == L"xkj";
}

}  // namespace

CAnnots::CAnnots(CPage* page, CAnnotations* owner, std::wstring fileLoc)
    : m_page(page), m_owner(owner), m_fileLoc(std::move(fileLoc)) {
    // The key is copied while the owner is at hand; a list made without an owner has an empty one,
    // and ParsePart reads nothing for that.
    if (owner) m_documentKey = owner->GetDocumentKey();
}

CAnnots::~CAnnots() = default;

std::string CAnnots::GetDocumentKey() const {
    return m_owner ? m_owner->GetDocumentKey() : std::string();
}

std::wstring CAnnots::GetPartPath() const {
    if (!m_page || !m_owner) return {};
    const std::wstring index = m_owner->GetPartPath();
    if (index.empty()) return {};
    std::wstring location = m_fileLoc;
    NormalizeSlashes(location);
    // The location is relative to the folder of the index file: index
    // "Doc_0/Annots/Annotations.xml" and location "Page_0/Annotation.xml" give
    // "Doc_0/Annots/Page_0/Annotation.xml".
    return JoinPackagePath(ParentPath(index), location);
}

// ---- loading ------------------------------------------------------------------

int CAnnots::ReadAnnots(XmlNodePtr root) {
    // Annotations are appended to those already held and nothing is cleared, so reading the same
    // element twice would double them. Load guards against that with m_loaded.
    int added = 0;
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode || XmlGetNodeName(child) != "Annot") continue;
        auto annot = std::make_unique<CAnnot>();
        annot->SetOwner(this);
        // An annotation that cannot be read is dropped; its neighbours stay.
        if (!annot->ReadElement(child)) continue;
        m_annots.push_back(std::move(annot));
        ++added;
    }
    return added;
}

bool CAnnots::Load() {
    if (m_loaded) return true;
    if (m_fileLoc.empty() || !m_page) return false;
    const std::string key = GetDocumentKey();
    if (!GetDocumentRegistry()->Find(key)) return false;
    XmlDocumentPtr document(ParsePart(key, GetPartPath()));
    XmlNodePtr root = XmlGetRootElement(document.get());
    if (!root || XmlGetNodeName(root) != "PageAnnot") return false;
    std::wstring pageRef;
    if (XmlGetAttribute(root, "PageRef", pageRef)) {
        m_pageRef = ParseU32Text(pageRef);
        // Remembers that the attribute was present, because writing adds PageRef only then. The
        // value read is not written back.
        m_hasPageRef = true;
    }
    ReadAnnots(root);
    // Set last, so a list whose file could not be read stays unloaded and can be tried again. A
    // file without a readable annotation still counts as loaded, as an empty list.
    m_loaded = true;
    m_fileBacked = true;
    return true;
}

// Adds the annotations of an element supplied by the caller to those already held. No element is a
// success that changes nothing, while an element without one readable annotation is a failure and
// leaves the list unmodified.
bool CAnnots::ReadPageAnnotNode(XmlNodePtr element) {
    if (!m_page) return false;
    if (!element) return true;
    if (XmlGetNodeName(element) != "PageAnnot") return false;
    if (ReadAnnots(element) == 0) return false;
    SetModified(true);
    return true;
}

// ---- the combined index space -----------------------------------------------------

bool CAnnots::Locate(int i, CAnnots*& part, int& local) {
    if (i < 0) return false;
    if (i < GetOwnAnnotCount()) {
        part = this;
        local = i;
        return true;
    }
    // From here i counts from the end of the own annotations. With 3 own and further parts of 2
    // and 4, position 6 becomes 3, passes the first part as 1, and is found as local 1 in the
    // second.
    i -= GetOwnAnnotCount();
    for (int f = 0; f < GetFurtherPartCount(); ++f) {
        CAnnots* further = GetFurtherPart(f);
        if (!further) continue;
        if (i < further->GetOwnAnnotCount()) {
            part = further;
            local = i;
            return true;
        }
        i -= further->GetOwnAnnotCount();
    }
    return false;
}

// Counting loads the further parts that are still unread, but not this list's own file, whose
// annotations count only once Load has run.
int CAnnots::GetAnnotCount() {
    int count = GetOwnAnnotCount();
    for (int f = 0; f < GetFurtherPartCount(); ++f)
        if (CAnnots* further = GetFurtherPart(f)) count += further->GetOwnAnnotCount();
    return count;
}

CAnnot* CAnnots::GetAnnot(int i) {
    CAnnots* part = nullptr;
    int local = 0;
    return Locate(i, part, local) ? part->GetOwnAnnot(local) : nullptr;
}

CAnnot* CAnnots::GetOwnAnnot(int i) const {
    if (i < 0 || i >= GetOwnAnnotCount()) return nullptr;
    return m_annots[static_cast<size_t>(i)].get();
}

CAnnots* CAnnots::GetFurtherPart(int i) {
    if (i < 0 || i >= GetFurtherPartCount()) return nullptr;
    CAnnots* part = m_further[static_cast<size_t>(i)].get();
    // The result is not checked: a part that fails to load is still returned, adds no annotations
    // to the count, and is tried again at the next access.
    if (part->IsFileBacked() && !part->IsLoaded()) part->Load();
    return part;
}

// Leaves an unread part unread, for work that needs only its path or location, such as building
// the index or marking files deleted.
const CAnnots* CAnnots::PeekFurtherPart(int i) const {
    if (i < 0 || i >= GetFurtherPartCount()) return nullptr;
    return m_further[static_cast<size_t>(i)].get();
}

CAnnot* CAnnots::InsertAnnot(int type, int n) {
    const int64_t id = GetDocumentRegistry()->NewUnitID(GetDocumentKey());
    // IDs are stored in 32 bits, so a negative or larger number is refused before the cast. The
    // highest one accepted is 4294967294, one below UINT32_MAX.
    if (id < 0 || id > static_cast<int64_t>(UINT32_MAX) - 1) return nullptr;
    auto annot = std::make_unique<CAnnot>();
    annot->SetOwner(this);
    annot->SetID(static_cast<uint32_t>(id));
    annot->SetType(type);
    CAnnot* result = annot.get();
    // n counts this list's own annotations only, not the combined positions. With 3 of them, n = 1
    // inserts before the second, while -1 or 3 appends.
    if (n < 0 || n >= GetOwnAnnotCount())
        m_annots.push_back(std::move(annot));
    else
        m_annots.insert(m_annots.begin() + n, std::move(annot));
    SetModified(true);
    return result;
}

bool CAnnots::RemoveAnnot(int i) {
    CAnnots* part = nullptr;
    int local = 0;
    if (!Locate(i, part, local)) return false;
    // Destroys the annotation, so pointers to it end here, and the combined positions after it
    // move down by one.
    part->m_annots.erase(part->m_annots.begin() + local);
    // The mark goes to the part that held the annotation, because that is the file to be
    // rewritten.
    part->SetModified(true);
    return true;
}

// A raised flag must also reach the index and the document, so that a save takes the change up. A
// list without an owner keeps it to itself.
void CAnnots::SetModified(bool flag) {
    m_modified = flag;
    if (!m_owner) return;
    m_owner->SetModified(flag);
    GetDocumentRegistry()->SetModified(m_owner->GetDocumentKey(), flag);
}

// ---- writing ------------------------------------------------------------------

XmlDocHandle* CAnnots::BuildPageAnnotXml(CSaveContext* context, uint32_t filter) {
    XmlDocHandle* document = NewPartDocument(XmlNewPrefixedElement(kOfdPrefix, "PageAnnot"));
    XmlNodePtr root = XmlGetRootElement(document);
    if (!root) return document;
    // The page reference always names the page's present ID.
    if (m_hasPageRef && m_page) XmlSetAttribute(root, "PageRef", std::to_wstring(m_page->GetID()));
    // Takes in the further parts too, loading them as needed, and so gives one tree for the whole
    // page. WritePart, by contrast, writes each part to its own file and filters nothing.
    const int count = GetAnnotCount();
    for (int i = 0; i < count; ++i) {
        CAnnot* annot = GetAnnot(i);
        if (!annot || Excluded(*annot, filter)) continue;
        XmlNodePtr element = annot->WriteNode(context, {});
        // A node that could not be appended has no parent to free it, so it is freed here.
        if (element && !XmlAppendChild(root, element)) XmlFreeNode(element);
    }
    return document;
}

bool CAnnots::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = GetPartPath();
    // Without a path only this list's own file is skipped; the further parts below still get their
    // turn.
    if (!path.empty()) {
        WriteFlags flags;
        flags.reference = context->AnnotationsUnprotected() != 1;
        flags.encrypt = context->IsEncrypting();
        IFileStream* stream = nullptr;
        // Stays true when there is a stream to pass to the context, built or copied, and is
        // cleared when the stored entry is merely left alone.
        bool handOn = true;
        if (m_modified || context->MustRegenerateParts()) {
            // Only this list's own annotations: further parts write their
            // own files below.
            XmlDocumentPtr document(NewPartDocument(XmlNewPrefixedElement(kOfdPrefix, "PageAnnot")));
            XmlNodePtr root = XmlGetRootElement(document.get());
            if (root && m_hasPageRef && m_page)
                XmlSetAttribute(root, "PageRef", std::to_wstring(m_page->GetID()));
            for (const auto& annot : m_annots) {
                XmlNodePtr element = annot->WriteNode(context, {});
                if (element && !XmlAppendChild(root, element)) XmlFreeNode(element);
            }
            stream = root ? CreateNamedMemoryStream(path) : nullptr;
            if (stream && !XmlSaveToStream(document.get(), stream)) {
                stream->Release();
                stream = nullptr;
            }
            flags.writeEntry = true;
        } else if (context->MustCopyUnchangedParts()) {
            stream = GetDocumentRegistry()->OpenPart(GetDocumentKey(), path);
            flags.writeEntry = false;
            // A plain copy leaves the stored entry in place: keep it for a
            // save that drops every entry nobody kept.
            if (!flags.encrypt && context->KeepsUnchangedParts()) context->KeepPart(path, true);
        } else if (context->KeepsUnchangedParts()) {
            context->KeepPart(path, true);
            handOn = false;
        } else {
            handOn = false;
        }
        if (handOn && context->WritePart(stream, path, flags) && flags.writeEntry) {
            // The part exists in the saved package and holds what the list
            // holds: reading it again would add every annotation twice.
            m_fileBacked = true;
            m_loaded = true;
        }
    }
    for (int f = 0; f < GetFurtherPartCount(); ++f) {
        CAnnots* further = m_further[static_cast<size_t>(f)].get();
        // Regenerating builds each file from memory, so a part that is still unread is loaded
        // first; otherwise its annotations would be missing from the new file. In other saves it
        // stays unread and can be copied as stored.
        if (context->MustRegenerateParts() && further->IsFileBacked() && !further->IsLoaded())
            further->Load();
        further->WritePart(context);
    }
    return true;
}

// ---- walks --------------------------------------------------------------------

uint32_t CAnnots::FindMaxUsedID() const {
    if (!m_loaded && m_fileBacked) {
        // The IDs are searched in the raw XML, without creating annotations, so the list stays
        // unloaded after the question.
        XmlDocumentPtr document(ParsePart(GetDocumentKey(), GetPartPath()));
        return MaxIDInDocument(document.get());
    }
    uint32_t highest = 0;
    for (const auto& annot : m_annots) highest = std::max(highest, annot->FindMaxUsedID());
    return highest;
}

// Appends to paths without clearing it, so one vector can collect the paths of many lists. A list
// is named whether or not its file has been stored yet.
void CAnnots::ListPartPaths(std::vector<std::wstring>& paths) const {
    std::wstring path = GetPartPath();
    if (!path.empty()) paths.push_back(std::move(path));
    for (const auto& further : m_further) further->ListPartPaths(paths);
}

}  // namespace XK
