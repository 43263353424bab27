/*
 * Keeps one OFD document in memory between load and save. Loading parses Document.xml into page
 * records, template pages, resource file entries and a mask of the parts present, and keeps the
 * source tree so that unchanged elements can be copied back later. A page starts as a slot with an
 * ID and a record number; its object is made on first request, under a mutex, and published
 * through an atomic pointer. Saving rewrites, copies or keeps Document.xml, then has the
 * resources, pages and other parts write their own files. The sets of deleted, added and signature
 * parts sit behind spin locks and share one form of key.
 */
#include "ofd/document/CDocument.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "ofd/document/CSplitPartDir.h"
#include "ofd/document/NumberParse_p.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CDocFontEmbedder.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"

namespace XK {

namespace {

// A part path as the package archive names it: '\' turned into '/', leading
// '/' removed.
std::wstring EntryPathOf(const std::wstring& path) {
    std::wstring normal = path;
    NormalizeSlashes(normal);
    return StripLeadingChar(normal, L'/');
}

// The key of the deleted, added and signature collections. Unlike EntryPathOf it leaves '\' alone,
// so a part has to be looked up with the same slashes it was stored with.
std::string EntryKeyOf(const std::wstring& path) {
    return WideToUtf8(StripLeadingChar(path, L'/'));
}

// Only A to Z change; other characters pass through, so the result does not depend on the locale.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The first place at or after from where the lower-case ASCII marker stands
// in text, ASCII letters compared in either case; npos when nowhere.
size_t FindAsciiMarker(std::wstring_view text, std::string_view marker, size_t from = 0) {
    // The bound keeps text[at + i] inside the text. A text shorter than the marker, or a start
    // past its end, gives no round at all and ends in npos.
    for (size_t at = from; at + marker.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < marker.size() && FoldAscii(text[at + i]) == static_cast<wchar_t>(marker[i])) ++i;
        if (i == marker.size()) return at;
    }
    return std::wstring_view::npos;
}

// The number that names a page or template page folder, found in a BaseLoc
// (leading '/' removed, lower-cased): after the folder marker up to the next
// '/', else after the short marker up to the next '/', else after the file
// marker up to ".xml". False when no marker with its terminator is found.
bool FolderNumberOf(std::wstring_view baseLoc, std::string_view folderMarker, std::string_view shortMarker,
                    std::string_view fileMarker, int64_t& number) {
    // Read for every page while a document opens: no copy is made.
    const size_t first = baseLoc.find_first_not_of(L'/');
    // A location that is empty or holds nothing but slashes becomes an empty view, in which no
    // marker is found.
    const std::wstring_view text = first == std::wstring_view::npos ? std::wstring_view() : baseLoc.substr(first);
    std::wstring_view digits;
    bool found = false;
    // For "Pages/Page_12/Content.xml" and the marker "page_", the match is at 6, because "Pages"
    // fails at its fifth letter. The digits run from 11 up to the '/' at 13, which gives "12".
    for (std::string_view marker : {folderMarker, shortMarker}) {
        const size_t at = FindAsciiMarker(text, marker);
        if (at == std::wstring_view::npos) continue;
        const size_t from = at + marker.size();
        const size_t end = text.find(L'/', from);
        // A marker with no '/' after it does not count, and the next form is tried. "Page_3.xml"
        // therefore yields nothing from the folder marker.
        if (end == std::wstring_view::npos) continue;
        digits = text.substr(from, end - from);
        found = true;
        break;
    }
    if (!found) {
        // The form without a folder per page: in "Pages/PC7.xml" the marker "pc" stands at 6 and
        // ".xml" at 9, so the digits are "7".
        const size_t at = FindAsciiMarker(text, fileMarker);
        if (at != std::wstring_view::npos) {
            const size_t from = at + fileMarker.size();
            const size_t end = FindAsciiMarker(text, ".xml", from);
            if (end != std::wstring_view::npos) {
                digits = text.substr(from, end - from);
                found = true;
            }
        }
    }
    if (!found) return false;
    // Digits only matter here; the letters of the text are compared folded.
    number = static_cast<int64_t>(ReadNumber(digits, NumberKind::kDecimalId).value);
    return true;
}

// Keeps the highest number seen among the locations read, whatever their order: 0, 4, 2 leaves the
// counter at 4. A location without a number leaves it as it was.
void RaiseCounter(int64_t& counter, std::wstring_view baseLoc, bool templatePage) {
    int64_t number = 0;
    bool found = templatePage ? FolderNumberOf(baseLoc, "temp_", "ts/t", "tc", number)
                              : FolderNumberOf(baseLoc, "page_", "ps/p", "pc", number);
    if (found && number > counter) counter = number;
}

// An order outside the three gives empty text, on which BuildCommonData leaves the ZOrder
// attribute out.
std::wstring ZOrderText(int zOrder) {
    switch (zOrder) {
        case kZOrderBody: return L"Body";
        case kZOrderForeground: return L"Foreground";
        case kZOrderBackground: return L"Background";
        default: return {};
    }
}

// The largest uint64_t has 20 digits, so 24 characters hold any value and the conversion cannot
// fail; that is why the error is dropped. No terminator is written, hence the string is built from
// the two ends.
std::wstring DecimalText(uint64_t value) {
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    return std::wstring(buffer, end);
}

// The new node belongs to the caller until XmlAppendChild accepts it; the callers below free it
// themselves when the append is refused.
XmlNodePtr NewOfdElement(const char* local) { return XmlNewPrefixedElement(kOfdPrefix, local); }

// Two boxes are the same when their edges are equal as floats.
bool SameBox(const OfdBox& a, const OfdBox& b) {
    return a.x == b.x && a.y == b.y && a.x + a.width == b.x + b.width &&
           a.y + a.height == b.y + b.height;
}

// A part that Document.xml may give in either of two forms, each with its own bit in
// m_presentMask. Loading sets at most one bit of a pair.
struct ExclusivePair {
    const char* inlineName;
    uint32_t inlineBit;
    const char* locName;
    uint32_t locBit;
};

const ExclusivePair kExclusivePairs[] = {
    {"Outlines", kPartOutlines, "OutlinesLoc", kPartOutlinesLoc},
    {"Permissions", kPartPermissions, "PermissionsLoc", kPartPermissionsLoc},
    {"VPreferences", kPartVPreferences, "VPreferencesLoc", kPartVPreferencesLoc},
    {"Bookmarks", kPartBookmarks, "BookmarksLoc", kPartBookmarksLoc},
    {"Annotations", kPartAnnotations, "AnnotationsDir", kPartAnnotationsDir},
};

// An element whose text is a path. These have no partner: CustomTags and CustomTagsDir can both be
// recorded in one document.
struct PathPart {
    const char* name;
    uint32_t bit;
};

const PathPart kPathParts[] = {
    {"CustomTags", kPartCustomTags},   {"CustomTagsDir", kPartCustomTagsDir},
    {"Attachments", kPartAttachments}, {"AttachmentsDir", kPartAttachmentsDir},
    {"Extensions", kPartExtensions},
};

}  // namespace

CDocument::CDocument()
    : m_deleteLock(NewLockWord()),
      m_addedLock(NewLockWord()),
      m_signatureLock(NewLockWord()) {}

CDocument::~CDocument() = default;

// Hands the key to the objects that exist already. Pages and resources made later take it from
// m_key when they are created, so the key may be set before or after loading.
void CDocument::SetDocumentKey(const std::string& key) {
    m_key = key;
    m_documentKey = key;
    // Slots without an object are skipped rather than filled, so setting the key does not create
    // pages. The acquire load pairs with the release store in MakePageLocked.
    for (const PageSlot& slot : m_pages)
        if (CPage* page = slot.page.load(std::memory_order_acquire)) page->SetDocumentKey(key);
    for (auto& page : m_templates) page->SetDocumentKey(key);
    if (m_resources) m_resources->SetDocumentKey(key);
}

// Null when no parser is set, which the callers here test before they use the archive.
CPackageArchive* CDocument::GetPackageArchive() const {
    return m_parser ? m_parser->GetArchive() : nullptr;
}

void CDocument::SetDocBodyModified(bool value) {
    m_docBodyDirty = value;
    // Only a change makes OFD.xml stale; clearing the flag after a save must
    // not mark the package modified again.
    if (value && m_parser) m_parser->SetModified(true);
}

// Sets up a document that has no source: number 0 gets the root "Doc_0/Document.xml" and no
// version. The dirty root flag makes the first WritePart build Document.xml instead of looking for
// a stored one.
void CDocument::InitNew(int docNumber) {
    m_docBodyNumber = docNumber;
    m_versionIndex = -1;
    m_docRootPath = L"Doc_" + std::to_wstring(docNumber) + L"/Document.xml";
    m_modified = true;
    m_docRootDirty = true;
    SetDocBodyModified(true);
}

void CDocument::MarkUnknownContent() {
    if (m_parser) m_parser->MarkUnknownContent(true);
}

// Gives the location as the XML spells it, not resolved against the document folder, and empty
// text when no path was recorded for the bit.
std::wstring CDocument::GetPartPath(uint32_t presentBit) const {
    auto it = m_partPaths.find(presentBit);
    return it == m_partPaths.end() ? std::wstring() : it->second;
}

// ---- loading ----------------------------------------------------------------

bool CDocument::LoadFromDocBody(XmlNodePtr docBody, DocRef ref) {
    // A false return here leaves the document untouched, but later ones can come after the
    // DocBody, the version and the root path have been set. m_loaded becomes true only at the very
    // end.
    if (!m_parser || !docBody || XmlGetNodeName(docBody) != "DocBody") return false;
    m_docBody = docBody;
    m_docBodyNumber = ref.index;
    m_versionIndex = ref.version;

    // The chosen version (or the current one) names the document root;
    // without one, or when its root cannot be opened, the DocBody's DocRoot
    // does.
    LoadVersions(docBody, ref.version);
    // When the chosen root opens, this stream is the one parsed further down, so the entry is not
    // opened twice.
    CStreamRef stream;
    if (!m_docRootPath.empty())
        stream = CStreamRef::Adopt(OpenPartEntry(ResolvePartPath(L"", m_docRootPath)));
    if (!stream) {
        XmlNodePtr docRoot = XmlFindFirstChild(docBody, "DocRoot");
        if (!docRoot) return false;
        m_docRootPath = XmlGetText(docRoot);
    }

    // Resolved again because the path may since have been replaced by the DocRoot text. The
    // resolved form is stored, and GetDocDir derives the document folder from it.
    std::wstring path = ResolvePartPath(L"", m_docRootPath);
    if (path.empty()) return false;
    m_docRootPath = path;
    CDiagnosticsScope scope(m_parser->GetDiagnostics(), path);
    XmlDocumentPtr source;
    // The page records are taken as the part is parsed: a document of
    // thousands of pages builds no tree of them.
    StreamedPageLists streamedPages;
    // Set by the parser. When true, the page records are in streamedPages and the "Pages" elements
    // are matched to them by position; otherwise the pages are read from the tree.
    bool streamed = false;
    {
        if (!stream) stream = CStreamRef::Adopt(OpenPartEntry(path));
        if (!stream) return false;
        source.reset(XmlParseStreamListing(
            stream.Get(), "Pages", "Page",
            [&](size_t list, const std::vector<XmlItemAttribute>& attributes) {
                streamedPages.Add(list, attributes);
            },
            &streamed));
        // The tree is complete, so the stream is given back before the annotation and signature
        // parts are read.
        stream = CStreamRef();
    }
    if (!source) return false;
    XmlNodePtr root = XmlGetRootElement(source.get());
    if (!root || XmlGetNodeName(root) != "Document") return false;
    // The member takes over the tree; root stays valid because the nodes do not move. AppendCopy
    // reads from this tree on a later save.
    m_sourceDocumentXml = std::move(source);

    // Counts the "Pages" elements so that the nth one meets the nth streamed list. It also
    // advances for one without pages, which keeps the following ones in step.
    size_t pagesLists = 0;
    XmlChildIteratorPtr children(XmlNewChildIterator(root));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) {
            MarkUnknownContent();
            continue;
        }
        const std::string name = XmlGetNodeName(child);
        if (name == "CommonData") {
            ReadCommonData(child);
            continue;
        }
        if (name == "Pages") {
            if (streamed)
                ReadPages(streamedPages, pagesLists++);
            else
                ReadPages(child);
            continue;
        }
        bool handled = false;
        for (const ExclusivePair& pair : kExclusivePairs) {
            const bool isInline = name == pair.inlineName;
            if (!isInline && name != pair.locName) continue;
            // Set even when the element is skipped as the second of its pair, so that it does not
            // go on to the path table.
            handled = true;
            // The first form met wins; its partner is skipped like any other
            // element.
            if (m_presentMask & (pair.inlineBit | pair.locBit)) break;
            // If "Outlines" comes first, its bit is set and a later "OutlinesLoc" is passed over.
            // For the pairs other than annotations just the bit is noted here; the content stays
            // in the source tree.
            m_presentMask |= isInline ? pair.inlineBit : pair.locBit;
            // The annotation parts are read once the walk is over (below).
            if (pair.inlineBit == kPartAnnotations)
                m_partPaths[isInline ? pair.inlineBit : pair.locBit] = XmlGetText(child);
            break;
        }
        if (handled) continue;
        for (const PathPart& part : kPathParts) {
            if (name != part.name) continue;
            // Unlike the pairs, a repeated element replaces the path stored before it, so the last
            // one counts.
            m_partPaths[part.bit] = XmlGetText(child);
            m_presentMask |= part.bit;
            break;
        }
        // Actions and elements of other names are read on demand or skipped.
    }
    // After the walk, so that an index met before "Pages" still finds every
    // page it names.
    LoadAnnotationParts();
    // The signature list, named by the DocBody; its stamps find the pages.
    LoadSignatures(docBody);
    // From here on GetDocRootPath no longer makes up a path for an empty one.
    m_loaded = true;
    return true;
}

// Adds to what is already held: template pages and resource files are appended in the order met,
// and BuildCommonData writes them back from those lists. Elements of other names are passed over.
bool CDocument::ReadCommonData(XmlNodePtr commonData) {
    if (!commonData) return false;
    XmlChildIteratorPtr children(XmlNewChildIterator(commonData));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) {
            MarkUnknownContent();
            continue;
        }
        const std::string name = XmlGetNodeName(child);
        if (name == "MaxUnitID") {
            m_maxUnitId = ParseU32Text(XmlGetText(child), "MaxUnitID");
        } else if (name == "PageArea") {
            m_pageArea.ReadNode(child);
        } else if (name == "PublicRes" || name == "PublicResDir" || name == "DocumentRes" ||
                   name == "DocumentResDir") {
            ResourceFileEntry entry;
            // The kind is 1 for the public names and 0 for the document ones. With the ending
            // "Dir" it gives the four cases: "PublicResDir" is kind 1 and a split folder,
            // "DocumentRes" is kind 0 and a plain file.
            entry.kind = name.compare(0, 6, "Public") == 0 ? 1 : 0;
            entry.path = XmlGetText(child);
            entry.splitFolder = name.size() > 3 && name.compare(name.size() - 3, 3, "Dir") == 0;
            m_resourceFiles.push_back(std::move(entry));
        } else if (name == "TemplatePage") {
            ReadTemplatePage(child);
        } else if (name == "DefaultCS") {
            m_defaultCs = ParseU32Text(XmlGetText(child), "DefaultCS");
        }
    }
    return true;
}

// Fills the template page completely before it joins m_templates. The unique_ptr frees it should
// anything throw on the way.
void CDocument::ReadTemplatePage(XmlNodePtr element) {
    std::unique_ptr<CTemplatePage> page(CTemplatePage::Create());
    std::wstring zOrder;
    bool hasZOrder = false;
    std::string attrName;
    std::wstring value;
    for (XmlAttrPtr a = XmlGetFirstAttribute(element); XmlNextAttribute(a, attrName, value);) {
        if (attrName == "ID") {
            page->SetID(ParseU32Text(value));
        } else if (attrName == "BaseLoc") {
            page->SetBaseLoc(value);
        } else if (attrName == "Name") {
            page->InitName(value);
        } else if (attrName == "ZOrder") {
            zOrder = value;
            hasZOrder = true;
        } else {
            MarkUnknownContent();
        }
    }
    // A missing ZOrder, or a text other than "Foreground" and "Body", counts as Background. The
    // comparison is exact, so "body" is Background too, and a rewritten Document.xml then says
    // "Background".
    int order = kZOrderBackground;
    if (hasZOrder && zOrder == L"Foreground") order = kZOrderForeground;
    if (hasZOrder && zOrder == L"Body") order = kZOrderBody;
    page->InitZOrder(order);
    page->SetDocumentKey(m_key);
    page->SetLoadPending(true);
    page->SetTemplatePage(true);
    RaiseCounter(m_templateFileCounter, page->GetBaseLoc(), true);
    m_templates.push_back(std::move(page));
}

void CDocument::StreamedPageLists::Add(size_t list, const std::vector<XmlItemAttribute>& attributes) {
    // Growing to the given index makes empty lists for any "Pages" elements skipped in between,
    // which keeps the index equal to the element's position.
    if (lists.size() <= list) lists.resize(list + 1);
    Record record;
    // The first attribute of each name counts, as an element's lookup
    // finds it.
    for (const XmlItemAttribute& attribute : attributes) {
        if (!record.hasId && attribute.name == "ID") {
            record.hasId = true;
            // A span is an offset and a length, not a pointer, because text may move as it grows.
            // With an empty buffer, ID "12" followed by BaseLoc "Pages/Page_0/Content.xml" gives
            // {0, 2} and {2, 24}.
            record.id = {text.size(), attribute.value.size()};
            text.append(attribute.value);
        } else if (!record.hasBaseLoc && attribute.name == "BaseLoc") {
            record.hasBaseLoc = true;
            record.baseLoc = {text.size(), attribute.value.size()};
            text.append(attribute.value);
        }
    }
    // A "Page" without either attribute is recorded as well, so that the page count matches the
    // elements.
    lists[list].push_back(record);
}

std::wstring CDocument::StreamedPageLists::Text(Span span) const {
    return Utf8ToWide(text.data() + span.first, span.second);
}

// Room is made for all new slots at once. The lookup tables are cleared here because the slots
// about to be added are not in them; the next lookup builds them again.
void CDocument::BeginPages(size_t count) {
    m_pages.reserve(m_pages.size() + count);
    PagesChanged();
}

// The page just added to the list joins the page list; its object is made
// on first use.
void CDocument::AddReadPage(uint32_t id, CReadPageList& list) {
    // The page must have been added to the list beforehand: its record is the last one, and on an
    // empty list the subtraction would wrap round.
    const size_t record = list.GetCount() - 1;
    RaiseCounter(m_pageFileCounter, list.GetBaseLoc(record), false);
    // The slot keeps the record number, not its own position, so it still finds its location after
    // the slots are moved. The null pointer means that no page object has been made.
    m_pages.emplace_back(id, static_cast<uint32_t>(record), nullptr);
}

// A new list: a running scan keeps reading the one it was given.
std::shared_ptr<CReadPageList> CDocument::NewReadPageList(size_t more) {
    // Starting from a copy of the earlier records keeps the record numbers valid in slots that
    // came from a previous "Pages" element; new records continue after them.
    auto list = m_readPages ? std::make_shared<CReadPageList>(*m_readPages)
                            : std::make_shared<CReadPageList>(GetDocDir());
    list->Reserve(list->GetCount() + more);
    return list;
}

bool CDocument::ReadPages(XmlNodePtr pages) {
    const int count = XmlCountChildrenNamed(pages, "Page");
    // Without "Page" children nothing is changed, and a list read earlier stays in force.
    if (count <= 0) return false;
    BeginPages(static_cast<size_t>(count));
    auto list = NewReadPageList(static_cast<size_t>(count));
    // One walk over the children: a lookup by index would start again from
    // the first child for every page.
    XmlChildIteratorPtr children(XmlNewChildIterator(pages));
    std::wstring id;
    std::wstring baseLoc;
    while (XmlNodePtr element = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(element) != kXmlElementNode || XmlGetNodeName(element) != "Page") continue;
        XmlGetAttribute(element, "ID", id);
        XmlGetAttribute(element, "BaseLoc", baseLoc);
        const uint32_t pageId = ParseU32Text(id);
        // Added to the list first, because AddReadPage takes the list's last record as this page.
        list->Add(pageId, baseLoc);
        AddReadPage(pageId, *list);
    }
    list->ShrinkToFit();
    // The member is replaced when the list is complete, so m_readPages never points to a
    // half-filled one.
    m_readPages = std::move(list);
    return true;
}

bool CDocument::ReadPages(const StreamedPageLists& streamed, size_t list) {
    // The index may lie past the end, since a "Pages" element without pages need not have produced
    // a list.
    if (list >= streamed.lists.size() || streamed.lists[list].empty()) return false;
    const std::vector<StreamedPageLists::Record>& records = streamed.lists[list];
    BeginPages(records.size());
    auto pages = NewReadPageList(records.size());
    for (const StreamedPageLists::Record& record : records) {
        const uint32_t id = ParseU32Text(record.hasId ? streamed.Text(record.id) : std::wstring());
        // The location goes over as UTF-8 straight from the shared buffer, without a wide string
        // per page; just the ID is widened to be parsed.
        pages->AddUtf8(id, record.hasBaseLoc ? std::string_view(streamed.text).substr(record.baseLoc.first,
                                                                                    record.baseLoc.second)
                                             : std::string_view());
        AddReadPage(id, *pages);
    }
    pages->ShrinkToFit();
    m_readPages = std::move(pages);
    return true;
}

// Taken from the records as read, not from m_pages, so no page object is made. The result is empty
// when no page list was read.
std::vector<std::wstring> CDocument::GetPagePaths() const {
    std::vector<std::wstring> paths;
    if (!m_readPages) return paths;
    paths.reserve(m_readPages->GetCount());
    for (size_t i = 0; i < m_readPages->GetCount(); ++i) paths.push_back(m_readPages->GetPartPath(i));
    return paths;
}

// ---- paths and part streams ---------------------------------------------------

std::wstring CDocument::GetDocRootPath() {
    // This getter can change the document: with no path and nothing loaded it settles on
    // "Doc_<number>/Document.xml" and marks the document and its DocBody modified. GetDocDir goes
    // through here and has the same effect.
    if (m_docRootPath.empty() && !m_loaded) {
        m_docRootPath = L"Doc_" + std::to_wstring(m_docBodyNumber) + L"/Document.xml";
        m_modified = true;
        SetDocBodyModified(true);
    }
    return ResolvePartPath(L"", m_docRootPath);
}

// The root named by the DocBody itself, which can differ from m_docRootPath when a version was
// chosen. Empty when there is no DocBody or no DocRoot.
std::wstring CDocument::GetDocRootFromDocBody() const {
    XmlNodePtr docRoot = m_docBody ? XmlFindFirstChild(m_docBody, "DocRoot") : nullptr;
    return docRoot ? ResolvePartPath(L"", XmlGetText(docRoot)) : std::wstring();
}

std::wstring CDocument::GetDocDir() { return ParentPath(GetDocRootPath()); }

// Opens a part by its logical path. In an enciphered package the default encrypter may know the
// part under another stored name, which then takes precedence; without one the path itself is the
// entry name. The caller owns the returned stream and must adopt or release it.
IFileStream* CDocument::OpenPartEntry(const std::wstring& path) {
    CPackageArchive* archive = GetPackageArchive();
    if (!archive) return nullptr;
    const std::wstring entry = EntryPathOf(path);
    if (entry.empty()) return nullptr;
    if (CEncrypterMgr* manager = m_parser->GetEncrypterMgr()) {
        if (CEncrypter* encrypter = manager->GetDefaultEncrypter()) {
            std::wstring stored = encrypter->FindEntry(entry);
            if (!stored.empty()) return archive->OpenEntry(stored);
        }
    }
    return archive->OpenEntry(entry);
}

// Finds the entry as OpenPartEntry does, but returns a shared, counted stream. Under a stored
// name, the archive is also given the logical name.
CStreamRef CDocument::OpenPartStream(const std::wstring& path) {
    CPackageArchive* archive = GetPackageArchive();
    if (!archive) return {};
    const std::wstring entry = EntryPathOf(path);
    if (entry.empty()) return {};
    if (CEncrypterMgr* manager = m_parser->GetEncrypterMgr()) {
        if (CEncrypter* encrypter = manager->GetDefaultEncrypter()) {
            std::wstring stored = encrypter->FindEntry(entry);
            if (!stored.empty()) return archive->OpenEntrySharedAs(stored, entry);
        }
    }
    return archive->OpenEntryShared(entry);
}

// Null when the entry cannot be opened. The caller takes over the tree, as nothing here keeps hold
// of it.
XmlDocHandle* CDocument::ReadPartXml(const std::wstring& path) {
    CStreamRef stream = CStreamRef::Adopt(OpenPartEntry(path));
    if (!stream) return nullptr;
    CDiagnosticsScope scope(m_parser ? m_parser->GetDiagnostics() : nullptr, path);
    return XmlParseStream(stream.Get());
}

void CDocument::ReleasePartCache() {
    if (CPackageArchive* archive = GetPackageArchive()) archive->ClearEntryCache();
}

// The key is made before the lock is taken, so that no text conversion runs while other threads
// spin. Marking a part twice has no further effect.
bool CDocument::MarkPartDeleted(const std::wstring& path) {
    std::string key = EntryKeyOf(path);
    CSpinLockGuard guard(m_deleteLock.get());
    m_partsToDelete.insert(std::move(key));
    return true;
}

// True only when the part had been marked, so the caller can tell whether anything changed.
bool CDocument::UnmarkPartDeleted(const std::wstring& path) {
    std::string key = EntryKeyOf(path);
    CSpinLockGuard guard(m_deleteLock.get());
    return m_partsToDelete.erase(key) > 0;
}

// Returns a copy made under the lock; the caller can walk it while other threads go on marking
// parts.
std::set<std::string> CDocument::GetPartsToDelete() {
    CSpinLockGuard guard(m_deleteLock.get());
    return m_partsToDelete;
}

void CDocument::AddPartStream(const std::wstring& path, const CStreamRef& stream) {
    std::string key = EntryKeyOf(path);
    CStreamRef old;  // released after the lock is given back
    // Declared after old on purpose: locals are destroyed in reverse order, so the lock goes first
    // and the replaced stream afterwards. Swapping the two lines would release the stream inside
    // the spin lock.
    CSpinLockGuard guard(m_addedLock.get());
    CStreamRef& slot = m_addedStreams[key];
    old = std::move(slot);
    slot = stream;
}

// A stream already held under the path stays and the new one is ignored, where AddPartStream would
// replace it.
void CDocument::AddPartStreamIfAbsent(const std::wstring& path, const CStreamRef& stream) {
    std::string key = EntryKeyOf(path);
    CSpinLockGuard guard(m_addedLock.get());
    m_addedStreams.emplace(std::move(key), stream);
}

// The returned reference is counted and taken under the lock, so the stream lives on even if
// another thread replaces the slot right after. An empty reference means that nothing was added
// under the path.
CStreamRef CDocument::FindAddedPartStream(const std::wstring& path) {
    std::string key = EntryKeyOf(path);
    CSpinLockGuard guard(m_addedLock.get());
    auto it = m_addedStreams.find(key);
    return it == m_addedStreams.end() ? CStreamRef() : it->second;
}

void CDocument::SetSignatureStream(const std::wstring& path, const CStreamRef& stream) {
    std::string key = EntryKeyOf(path);
    // Stands before the guard for the same reason as in AddPartStream.
    CStreamRef old;
    CSpinLockGuard guard(m_signatureLock.get());
    CStreamRef& slot = m_signatureStreams[key];
    old = std::move(slot);
    slot = stream;
}

CStreamRef CDocument::GetSignatureStream(const std::wstring& path) {
    std::string key = EntryKeyOf(path);
    CSpinLockGuard guard(m_signatureLock.get());
    auto it = m_signatureStreams.find(key);
    return it == m_signatureStreams.end() ? CStreamRef() : it->second;
}

void CDocument::ClearSignatureStreams() {
    std::unordered_map<std::string, CStreamRef> old;
    {
        // Under the lock the map is just swapped with an empty one. The streams are released when
        // old goes out of scope, after the inner block has given the lock back.
        CSpinLockGuard guard(m_signatureLock.get());
        old.swap(m_signatureStreams);
    }
}

// Tries base_0, base_1 and so on until a name is neither in the archive nor handed out before.
// With "Image_0.png" stored and "Image_1.png" reserved, the answer is "Image_2.png". The result is
// the bare name, while the reservation covers the full path. No lock guards the reserved names, so
// calls must not overlap.
std::wstring CDocument::NewUniquePartName(const std::wstring& folder, const std::wstring& base,
                                          const std::wstring& extension) {
    CPackageArchive* archive = GetPackageArchive();
    for (uint32_t i = 0;; ++i) {
        std::wstring name = base + L"_" + DecimalText(i) + L"." + extension;
        std::wstring path = JoinPackagePath(folder, name);
        if (archive && archive->HasEntry(path)) continue;
        if (!m_reservedNames.insert(path).second) continue;
        return name;
    }
}

// ---- CommonData, pages, fonts --------------------------------------------------

CResources* CDocument::GetResources() {
    // Once the list is ready, callers get it without the mutex. Those that find null take the
    // mutex and test m_resources again, so that just one thread builds it.
    if (CResources* ready = m_resourcesReady.load(std::memory_order_acquire)) return ready;
    std::lock_guard<std::mutex> guard(m_resourcesMutex);
    if (!m_resources) {
        m_resources = std::make_unique<CResources>();
        m_resources->SetDocumentKey(m_key);
        // Split folders are left out here; BuildCommonData writes them back from m_resourceFiles.
        for (const ResourceFileEntry& entry : m_resourceFiles)
            if (!entry.splitFolder) m_resources->AddResourceFile(entry.kind, entry.path);
        // Listing the files that were read is not a change, so the flag is cleared after they are
        // added.
        m_resources->SetModifiedFlag(false);
    }
    // Stored last, with release order: a thread that sees the pointer also sees the list filled.
    m_resourcesReady.store(m_resources.get(), std::memory_order_release);
    return m_resources.get();
}

// ---- the page list -------------------------------------------------------------

CDocument::PageSlot::PageSlot(PageSlot&& other) noexcept
    : id(other.id), record(other.record), page(other.page.exchange(nullptr)) {}

// A slot owns its page, and an atomic cannot be moved by itself, so the move is written by hand.
// The inner exchange empties the other slot, the outer one puts its page here and returns the old
// page to be deleted. Thus no page has two owners.
CDocument::PageSlot& CDocument::PageSlot::operator=(PageSlot&& other) noexcept {
    if (this != &other) {
        delete page.exchange(other.page.exchange(nullptr));
        id = other.id;
        record = other.record;
    }
    return *this;
}

// A slot whose page was never made, or was moved away, holds null, and deleting null does nothing.
CDocument::PageSlot::~PageSlot() { delete page.load(); }

// The caller must hold m_pageMutex. Under it a relaxed load is enough, because pages are stored
// here under the same mutex.
CPage* CDocument::MakePageLocked(const PageSlot& slot) const {
    if (CPage* made = slot.page.load(std::memory_order_relaxed)) return made;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetID(slot.id);
    page->SetDocumentKey(m_key);
    // A slot whose record lies outside the list read gets no location from it.
    if (m_readPages && slot.record < m_readPages->GetCount())
        page->SetBaseLoc(std::wstring(m_readPages->GetBaseLoc(slot.record)));
    page->SetLoadPending(true);
    CPage* made = page.release();
    // Published once the ID, key, location and load flag are set. The release order lets PageOf
    // use the page without the mutex.
    slot.page.store(made, std::memory_order_release);
    return made;
}

CPage* CDocument::PageOf(const PageSlot& slot) const {
    if (CPage* made = slot.page.load(std::memory_order_acquire)) return made;
    // Another thread may have made the page between the load above and this lock, so
    // MakePageLocked looks again before it creates one.
    std::lock_guard<std::mutex> guard(m_pageMutex);
    return MakePageLocked(slot);
}

// Makes all page objects that are still missing. Callers may then load each pointer with relaxed
// order and use it without a null test. The reference outlives the lock, so the page list must not
// change while it is walked.
const std::vector<CDocument::PageSlot>& CDocument::AllPages() {
    std::lock_guard<std::mutex> guard(m_pageMutex);
    for (const PageSlot& slot : m_pages) MakePageLocked(slot);
    return m_pages;
}

// Needed whenever slots are added, moved or removed, since GetPageByID trusts its index as long as
// it is not empty. It takes m_pageMutex, so the caller must not hold it.
void CDocument::PagesChanged() {
    std::lock_guard<std::mutex> guard(m_pageMutex);
    m_pageIdIndex.clear();
    m_pageIndexCache.clear();
}

// An index out of range gives null. A valid one may create the page, so walking all pages this way
// builds them all.
CPage* CDocument::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return PageOf(m_pages[static_cast<size_t>(index)]);
}

CPage* CDocument::GetPageByID(uint32_t id) const {
    std::lock_guard<std::mutex> guard(m_pageMutex);
    // The index holds pairs of ID and list position sorted by ID, and is built at the first lookup
    // after a change.
    if (m_pageIdIndex.empty() && !m_pages.empty()) {
        m_pageIdIndex.reserve(m_pages.size());
        for (size_t i = 0; i < m_pages.size(); ++i) m_pageIdIndex.emplace_back(m_pages[i].id, static_cast<uint32_t>(i));
        // Stable: of pages that share an ID, the first in the list answers.
        std::stable_sort(m_pageIdIndex.begin(), m_pageIdIndex.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // For pages with the IDs 7, 3, 7 the index is (3,1), (7,0), (7,2). Looking up 7 stops at (7,0)
    // and gives the first page.
    auto it = std::lower_bound(m_pageIdIndex.begin(), m_pageIdIndex.end(), id,
                               [](const auto& entry, uint32_t value) { return entry.first < value; });
    // The search stops at the first ID not below the one asked for, which may be a larger one, so
    // equality still has to be tested.
    if (it == m_pageIdIndex.end() || it->first != id) return nullptr;
    // Calls the locked form directly; PageOf would lock the same mutex a second time and deadlock.
    return MakePageLocked(m_pages[it->second]);
}

int CDocument::GetPageIndex(const CPage* page) const {
    if (!page) return -1;
    // The cache answers when its index still holds the page; otherwise it
    // is made again from the page list (pages were added, moved or
    // deleted), so a save that asks for every annotated page walks the list
    // once, not once per page.
    // Pages not made yet cannot be the one asked for.
    std::lock_guard<std::mutex> guard(m_pageMutex);
    // A cached index is just a hint: the slot there must still hold this very page. The range test
    // comes first, as the list may have become shorter.
    auto valid = [&](int index) {
        return index >= 0 && static_cast<size_t>(index) < m_pages.size() &&
               m_pages[static_cast<size_t>(index)].page.load(std::memory_order_relaxed) == page;
    };
    auto cached = m_pageIndexCache.find(page);
    if (cached != m_pageIndexCache.end() && valid(cached->second)) return cached->second;
    m_pageIndexCache.clear();
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (const CPage* made = m_pages[i].page.load(std::memory_order_relaxed))
            m_pageIndexCache.emplace(made, static_cast<int>(i));
    // A page that is not in the list is still missing after the rebuild and gives -1, at the cost
    // of a full walk on each such call.
    cached = m_pageIndexCache.find(page);
    return cached == m_pageIndexCache.end() ? -1 : cached->second;
}

std::wstring CDocument::GetPageLocationAsRead(uint32_t id) const {
    // A walk over the list: asked once per save, for the first page.
    return m_readPages ? m_readPages->FindBaseLoc(id) : std::wstring();
}

CTemplatePage* CDocument::GetTemplatePage(int index) const {
    if (index < 0 || index >= GetTemplatePageCount()) return nullptr;
    return m_templates[static_cast<size_t>(index)].get();
}

CTemplatePage* CDocument::GetTemplatePageByID(uint32_t id) const {
    // Walks the list in order, so of template pages that share an ID the first one answers.
    for (const auto& page : m_templates)
        if (page->GetID() == id) return page.get();
    return nullptr;
}

bool CDocument::MarkFontForEmbedding(uint32_t fontId) {
    m_markedFonts[fontId] = 1;
    return true;
}

// ---- the Document.xml writer ------------------------------------------------

XmlNodePtr CDocument::BuildCommonData() {
    // Builds the element from the current state, not from the source tree, and hands the new node
    // to the caller.
    XmlNodePtr common = NewOfdElement("CommonData");
    XmlAppendTextElement(common, kOfdPrefix, "MaxUnitID", DecimalText(m_maxUnitId));

    XmlNodePtr area = NewOfdElement("PageArea");
    OfdBox physical;
    m_pageArea.GetBox(kPhysicalBox, physical);
    XmlAppendTextElement(area, kOfdPrefix, "PhysicalBox", BoxToWString(physical, 6));
    // The position in this table is both the box kind and the bit tested: i = 2 is "ContentBox"
    // with bit 4. Entry 0 has been written above, so the loop starts at 1.
    static const char* const kBoxNames[5] = {"PhysicalBox", "ApplicationBox", "ContentBox",
                                             "BleedBox", "CropBox"};
    for (int i = 1; i < 5; ++i) {
        if (!m_pageArea.HasAttribute(1u << i)) continue;
        OfdBox box;
        m_pageArea.GetBox(i, box);
        // A box that matches the physical box is left out, even if the source spelled it out.
        if (SameBox(box, physical)) continue;
        XmlAppendTextElement(area, kOfdPrefix, kBoxNames[i], BoxToWString(box, 6));
    }
    if (m_pageArea.GetRotate() > 0)
        XmlAppendTextElement(area, kOfdPrefix, "Rotate", DecimalText(static_cast<uint32_t>(m_pageArea.GetRotate())));
    if (!XmlAppendChild(common, area)) XmlFreeNode(area);

    // Resource files in list order. The plain entries come from the resource
    // list (which may have gained files); the split folders, which it does not
    // hold, are written back under their own names where they were read.
    CResources* resources = GetResources();
    // Position in the resource list while the recorded order is replayed. With PublicRes A,
    // DocumentResDir D and DocumentRes B read, and C added later, the output is A, D, B, and then
    // C from the loop at the end.
    size_t next = 0;
    const std::vector<CResources::ResourceFile>& files = resources->GetResourceFiles();
    auto writeFile = [&](const CResources::ResourceFile& file) {
        XmlAppendTextElement(common, kOfdPrefix, file.isPublic ? "PublicRes" : "DocumentRes", file.location);
    };
    for (const ResourceFileEntry& entry : m_resourceFiles) {
        if (entry.splitFolder) {
            XmlAppendTextElement(common, kOfdPrefix, entry.kind == 1 ? "PublicResDir" : "DocumentResDir",
                              entry.path);
        } else if (next < files.size()) {
            writeFile(files[next++]);
        }
    }
    for (; next < files.size(); ++next) writeFile(files[next]);

    for (const auto& page : m_templates) {
        XmlNodePtr element = NewOfdElement("TemplatePage");
        XmlSetAttribute(element, "ID", DecimalText(page->GetID()));
        if (!page->GetName().empty()) XmlSetAttribute(element, "Name", page->GetName());
        std::wstring zOrder = ZOrderText(page->GetZOrder());
        if (!zOrder.empty()) XmlSetAttribute(element, "ZOrder", zOrder);
        XmlSetAttribute(element, "BaseLoc", page->GetBaseLoc());
        if (!XmlAppendChild(common, element)) XmlFreeNode(element);
    }
    // Zero stands for no default, so a DefaultCS read as 0 is not written back.
    if (m_defaultCs != 0) XmlAppendTextElement(common, kOfdPrefix, "DefaultCS", DecimalText(m_defaultCs));
    return common;
}

// Takes the ID and location from the page objects, so changes made to them are written. In return,
// each page still missing its object gets one here.
XmlNodePtr CDocument::BuildPages() {
    XmlNodePtr pages = NewOfdElement("Pages");
    for (const PageSlot& slot : AllPages()) {
        const CPage* page = slot.page.load(std::memory_order_relaxed);
        XmlNodePtr element = NewOfdElement("Page");
        XmlSetAttribute(element, "ID", DecimalText(page->GetID()));
        XmlSetAttribute(element, "BaseLoc", page->GetBaseLoc());
        if (!XmlAppendChild(pages, element)) XmlFreeNode(element);
    }
    return pages;
}

// Appends a deep copy of the source Document.xml's first child named name
// (or, for a pair, named either name or partner) when that child is of the
// form asked for.
void CDocument::AppendCopy(XmlNodePtr root, const char* name, const char* partner) {
    XmlNodePtr sourceRoot = XmlGetRootElement(m_sourceDocumentXml.get());
    if (!sourceRoot) return;
    XmlChildIteratorPtr children(XmlNewChildIterator(sourceRoot));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string local = XmlGetNodeName(child);
        if (local == name) {
            // A copy, because the source tree must stay whole for the next save.
            XmlNodePtr copy = XmlCopyNode(child);
            if (copy && !XmlAppendChild(root, copy)) XmlFreeNode(copy);
            return;
        }
        // The partner came first, so loading took that form and this one must not be written.
        // Asked for "Outlines" with the partner "OutlinesLoc", a source that has "OutlinesLoc"
        // first adds nothing.
        if (partner && local == partner) return;
    }
}

// A part held only as a path (annotation lists until their model exists).
void CDocument::AppendPathElement(XmlNodePtr root, const char* name, uint32_t presentBit,
                                  uint32_t removedBit) {
    // Removal wins over a path that is still stored; after that, both the path and its present bit
    // are required.
    if (m_removedMask & removedBit) return;
    auto it = m_partPaths.find(presentBit);
    if (it == m_partPaths.end() || !(m_presentMask & presentBit)) return;
    XmlAppendTextElement(root, kOfdPrefix, name, it->second);
}

// The order of the calls is the order of the elements in Document.xml. AppendInfoParts runs twice,
// once per flag value, so that the actions come between its two halves.
void CDocument::AppendDocumentParts(XmlNodePtr root) {
    // Permissions and viewer preferences come from their objects (they copy
    // the stored elements while unchanged). The part objects of outlines,
    // actions, bookmarks, custom tags, attachments and extensions are built
    // on first use by their own code; while none is held, the elements of
    // the source Document.xml are carried over unless the part was removed.
    AppendOutlineParts(root);

    AppendInfoParts(root, true);

    AppendActionsPart(root);

    AppendInfoParts(root, false);

    AppendBookmarkParts(root);

    AppendAnnotationParts(root);

    AppendCustomTagParts(root);
    AppendAttachmentParts(root);
    AppendExtensionsPart(root);
}

// The files of the document's parts after Document.xml itself.
void CDocument::WriteFileParts(CSaveContext* context) {
    // Runs on every save with a context, whatever became of Document.xml, so a changed page or
    // resource file is written even when Document.xml is kept.
    GetResources()->WritePart(context);
    WriteInfoPartFiles(context);
    WriteOutlineFiles(context);
    WriteSignatures(context);
    // The annotation indexes; each page writes its own lists.
    WriteAnnotationIndexes(context);
    for (const auto& page : m_templates) page->WritePart(context);
    for (const PageSlot& slot : AllPages()) slot.page.load(std::memory_order_relaxed)->WritePart(context);
    // Custom tags and attachments with the files they list.
    WriteCustomTagParts(context);
    WriteAttachmentParts(context);
    // The extensions part with its extend-data files.
    WriteExtensionParts(context);
}

bool CDocument::WritePart(CSaveContext* context) {
    if (!context) return true;
    const std::wstring path = GetDocRootPath();

    enum class Outcome { kRewrite, kCopy, kKeep, kNothing };
    // Tested in order of weight: a stale or forced part is rewritten, then copying goes before
    // keeping. A context that asks for both copying and keeping gives kCopy, and the KeepPart call
    // further down covers the keeping unless the save enciphers.
    Outcome outcome = Outcome::kNothing;
    if (m_docRootDirty || context->MustRegenerateParts())
        outcome = Outcome::kRewrite;
    else if (context->MustCopyUnchangedParts())
        outcome = Outcome::kCopy;
    else if (context->KeepsUnchangedParts())
        outcome = Outcome::kKeep;

    IFileStream* stream = nullptr;
    if (outcome == Outcome::kRewrite) {
        XmlNodePtr root = NewOfdElement("Document");
        XmlNodePtr common = BuildCommonData();
        if (!XmlAppendChild(root, common)) XmlFreeNode(common);
        XmlNodePtr pages = BuildPages();
        if (!XmlAppendChild(root, pages)) XmlFreeNode(pages);
        AppendDocumentParts(root);
        XmlDocumentPtr document(NewPartDocument(root));
        stream = document ? CreateNamedMemoryStream(path) : nullptr;
        // On failure the stream is dropped, so a partly written Document.xml does not reach the
        // package.
        if (stream && !XmlSaveToStream(document.get(), stream)) {
            stream->Release();
            stream = nullptr;
        }
    } else if (outcome == Outcome::kCopy) {
        stream = OpenPartEntry(path);
    }

    // A plain copy leaves the stored entry in place, so it is kept as well
    // when only kept entries survive the save.
    if (outcome == Outcome::kKeep ||
        (outcome == Outcome::kCopy && context->KeepsUnchangedParts() && !context->IsEncrypting()))
        context->KeepPart(path, true);
    if (outcome != Outcome::kKeep && stream) {
        // A package written enciphered carries a plain cover document, which
        // must be in place before the real Document.xml replaces the plain
        // entry.
        CEncrypterMgr* manager = context->GetEncrypterMgr();
        CEncrypter* encrypter = manager ? manager->GetDefaultEncrypter() : nullptr;
        // The cover is wanted only with an encrypter that is not yet activated and a document that
        // has pages. The test below also asks that the first page has a location in the list read.
        if (encrypter && !encrypter->IsActivated() && !m_pages.empty()) {
            const std::wstring firstPage = GetPageLocationAsRead(m_pages.front().id);
            if (!firstPage.empty()) context->WriteCoverDocument(GetPage(0)->GetFilePath());
        }
        WriteFlags flags;
        // Rewritten content needs a new entry; a copied part already has one.
        flags.writeEntry = outcome == Outcome::kRewrite;
        flags.reference = true;
        flags.encrypt = context->IsEncrypting();
        context->WritePart(stream, path, flags);
    }

    WriteFileParts(context);
    return true;
}

bool CDocument::EmbedFonts() {
    // Mode 2 switches embedding off: the result is false and no embedder is made.
    if (m_fontEmbedMode == 2) return false;
    CDocFontEmbedder embedder(this);
    embedder.Run();
    return true;
}

// ---- the part walk -----------------------------------------------------------

void CDocument::ListPartPaths(std::vector<std::wstring>& paths) {
    // Skips an empty root path. Paths are appended to what the caller's list already holds, and
    // repeats are not filtered here.
    auto add = [&paths](std::wstring path) {
        if (!path.empty()) paths.push_back(std::move(path));
    };
    add(GetDocRootPath());
    GetResources()->ListPartPaths(paths);
    ListSignaturePaths(paths);
    for (const auto& page : m_templates) page->ListPartPaths(paths);
    ListAnnotationIndexPaths(paths);
    // Creates the missing page objects, since each page lists its own paths; its annotation paths
    // follow directly after.
    for (const PageSlot& slot : AllPages()) {
        CPage* page = slot.page.load(std::memory_order_relaxed);
        page->ListPartPaths(paths);
        ListPageAnnotationPaths(page, paths);
    }
    ListAttachmentPaths(paths);
    ListCustomTagPaths(paths);
    ListExtensionPaths(paths);
    ListVersionPaths(paths);
}

// Resolves a stored location against the document folder. Empty when changeBit is set in
// m_removedMask, when the part is not present or when it has no path, so the caller has one value
// to test.
std::wstring CDocument::UnreadListPartPath(uint32_t presentBit, uint32_t changeBit) {
    if ((m_removedMask & changeBit) || !HasPart(presentBit)) return {};
    const std::wstring location = GetPartPath(presentBit);
    return location.empty() ? std::wstring() : ResolvePartPath(GetDocDir(), location);
}

}  // namespace XK
