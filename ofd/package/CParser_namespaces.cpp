/*
 * Examines and changes the parts of a mounted package as a whole. The namespace check and the
 * repair share one path: ReadEntryBytes fetches an entry, FindFirstTag decides whether it is an
 * OFD XML part, and Inspect classifies its declaration by plain text search, without an XML
 * parser. The check only reports, while the repair writes its result to a separate stream. The
 * purge instead asks the documents for the paths they use, compares these with the entry names and
 * marks the rest in the document registry. The resource clean-up hands the work to the documents,
 * loading them where needed.
 */
#include "ofd/package/CParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "ofd/document/CBookmarksDir.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutlinesDir.h"
#include "ofd/document/CPermissions.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/document/CVPreferences.h"
#include "ofd/document/CVersions.h"
#include "ofd/document/UsedResources.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CPackageArchive.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTemplatePage.h"

namespace XK {

namespace {

// Compared byte for byte, so a trailing slash or a different letter case already makes a
// declaration wrong.
constexpr std::string_view kOfdNamespace = "http://www.ofdspec.org/2016";
// Searched without the equals sign, so the spaced form that RepairedText writes is found as well
// as the compact one.
constexpr std::string_view kDeclaration = "xmlns:ofd";
// The check judges a part only when its first tag closes and an "ofd:" element begins within this
// head. A first tag that closes at byte 600 is passed over by the check, while the repair reads
// whole entries and does see it.
constexpr size_t kCheckHeadBytes = 512;
constexpr int64_t kSmallestXmlPart = 5;

const wchar_t kMessageAbsent[] = L"OFD命名空间不存在";
const wchar_t kMessageUnreadable[] = L"OFD命名空间属性值解析错误";
const wchar_t kMessageWrong[] = L"OFD命名空间不正确";

// Where the first element tag of an OFD XML part lies: its "<" and its
// first ">".
struct FirstTag {
    // Byte offsets from the start of the text, meaningful only after FindFirstTag has returned
    // true. The text must not change between that call and the use of the offsets.
    size_t open = 0;
    size_t close = 0;
};

// True when the bytes look like an OFD XML part: an XML declaration, a
// first tag after it that is not a one-character tag, and an "ofd:" element
// somewhere in the bytes.
bool FindFirstTag(std::string_view text, FirstTag& tag) {
    if (text.find("<?xml") == std::string_view::npos) return false;
    const size_t declEnd = text.find("?>");
    if (declEnd == std::string_view::npos) return false;
    // The search starts behind the two characters that end the declaration, so the declaration's
    // own brackets cannot be taken for the first tag.
    const size_t open = text.find('<', declEnd + 2);
    if (open == std::string_view::npos) return false;
    const size_t close = text.find('>', open + 1);
    // With the opening bracket at 40 and the closing one at 42 there is room for a single
    // character between them, and the bytes are not treated as an OFD part.
    if (close == std::string_view::npos || close == open + 2) return false;
    if (text.find("<ofd:") == std::string_view::npos) return false;
    tag.open = open;
    tag.close = close;
    return true;
}

// kLater means that the first declaration stands behind the first tag. CheckNamespaces reports it
// with the same message as kAbsent, while RepairedText leaves such a part as it is.
enum class Finding { kCorrect, kAbsent, kUnreadable, kWrong, kLater };

// The state of the first "xmlns:ofd" of the bytes; valueBegin/valueEnd give
// the text between its quotes when it has both.
Finding Inspect(std::string_view text, const FirstTag& tag, size_t& valueBegin,
                size_t& valueEnd) {
    // Only the first occurrence counts. valueBegin and valueEnd are set for kCorrect and kWrong
    // alone and keep the caller's values otherwise.
    const size_t at = text.find(kDeclaration);
    if (at == std::string_view::npos) return Finding::kAbsent;
    if (at > tag.close) return Finding::kLater;
    const size_t first = text.find('"', at + kDeclaration.size());
    if (first == std::string_view::npos) return Finding::kUnreadable;
    const size_t second = text.find('"', first + 1);
    if (second == std::string_view::npos) return Finding::kUnreadable;
    valueBegin = first + 1;
    valueEnd = second;
    if (text.substr(valueBegin, valueEnd - valueBegin) != kOfdNamespace) return Finding::kWrong;
    return Finding::kCorrect;
}

// An entry's name (UTF-8) and bytes: the first `limit` bytes, or all of
// them with limit 0. False for entries that are too small or cannot be
// opened or read; bad_alloc passes through.
bool ReadEntryBytes(CPackageArchive* archive, const ZipEntryRecord* record, size_t limit,
                    std::string& name, std::string& bytes) {
    // Callers pass the result of the index lookup straight in, so a null record ends here as an
    // entry to skip.
    if (!record) return false;
    const int64_t size = archive->GetEntrySize(record);
    // A negative size is turned away here too, which keeps the cast to size_t below from producing
    // a huge length.
    if (size < kSmallestXmlPart) return false;
    if (!archive->GetEntryName(record, name) || name.empty()) return false;
    CStreamRef stream = CStreamRef::Adopt(archive->OpenEntryAt(record));
    if (!stream) return false;
    if (limit == 0) return ReadWholeStream(stream.Get(), bytes);
    // An entry of 300 bytes with a limit of 512 asks for 300; one of 9000 bytes asks for 512.
    const size_t want = std::min(limit, static_cast<size_t>(size));
    bytes.assign(want, '\0');
    size_t got = 0;
    if (!stream->ReadBlock(bytes.data(), 0, want, &got)) return false;
    // A short read leaves zero bytes at the end of the buffer; cutting to the count received keeps
    // them out of the text searches.
    bytes.resize(got);
    return true;
}

// The repaired text of a part, or false when the part is left as it is.
bool RepairedText(const std::string& text, std::string& out) {
    FirstTag tag;
    if (!FindFirstTag(text, tag)) return false;
    size_t valueBegin = 0;
    size_t valueEnd = 0;
    switch (Inspect(text, tag, valueBegin, valueEnd)) {
    case Finding::kAbsent: {
        size_t insertAt = tag.close;
        // In a self-closing tag the attribute has to stand before the slash: with the slash at
        // offset 9 and the bracket at 10, the text goes in at 9. The leading space of the inserted
        // text parts it from the tag name or the last attribute.
        if (insertAt > tag.open && text[insertAt - 1] == '/') --insertAt;
        out = text.substr(0, insertAt);
        out += " xmlns:ofd = \"";
        out += kOfdNamespace;
        out += '"';
        out.append(text, insertAt, std::string::npos);
        return true;
    }
    case Finding::kWrong:
        // Only the text between the quotes is exchanged; the quotes and everything around them
        // stay. For an empty value valueBegin equals valueEnd, and the URI is simply inserted
        // there.
        out = text.substr(0, valueBegin);
        out += kOfdNamespace;
        out.append(text, valueEnd, std::string::npos);
        return true;
    default:
        return false;
    }
}

// A package path as compared by the purge: '\' read as '/', one leading
// separator dropped, lower-cased.
std::wstring PurgeKey(std::wstring path) {
    // Both sides of the comparison must pass through here, or a part in use would look
    // unreferenced. "\Doc_0\Pages\P.XML" becomes "doc_0/pages/p.xml".
    std::replace(path.begin(), path.end(), L'\\', L'/');
    if (!path.empty() && path.front() == L'/') path.erase(0, 1);
    return ToLowerW(path);
}

// The numbered files of a part stored split (read first when needed).
template <class SplitDir>
void AddSplitPartPaths(SplitDir* dir, std::vector<std::wstring>& paths) {
    if (!dir) return;
    const std::wstring folder = dir->ResolveFolder();
    if (folder.empty()) return;
    for (size_t i = 0; i < dir->GetEntryCount(); ++i)
        if (const auto* entry = dir->GetEntry(i)) paths.push_back(JoinPackagePath(folder, entry->fileName));
}

// Adds to the set without clearing it, so one set gathers the paths of several documents and
// versions. An extra path merely keeps an entry, but a path left out gets a part in use marked as
// deleted; a new kind of part must therefore be listed here.
void AddDocumentPaths(CDocument* document, std::unordered_set<std::wstring>& referenced) {
    std::vector<std::wstring> paths;
    if (CDocInfo* info = document->GetDocInfo(true)) {
        const std::wstring cover = info->GetCover();
        if (!cover.empty()) {
            paths.push_back(cover);
            // A relative cover may also be meant inside the document folder.
            const std::wstring folder = document->GetDocDir();
            if (!folder.empty()) paths.push_back(folder + L"/" + cover);
        }
    }
    document->ListPartPaths(paths);
    // The files the resources name (fonts, media, colour profiles) are
    // parts too: of the document's resources and of every page's own.
    ListResourceFilePaths(document->GetResources(), paths);
    for (int i = 0; i < document->GetPageCount(); ++i)
        if (CPage* page = document->GetPage(i)) ListResourceFilePaths(page->GetPageRes(), paths);
    for (int i = 0; i < document->GetTemplatePageCount(); ++i)
        if (CTemplatePage* page = document->GetTemplatePage(i))
            ListResourceFilePaths(page->GetPageRes(), paths);
    // The parts stored split are named by their folders only.
    AddSplitPartPaths(document->GetDocInfoDir(), paths);
    AddSplitPartPaths(document->GetPermissionsDir(), paths);
    AddSplitPartPaths(document->GetVPreferencesDir(), paths);
    AddSplitPartPaths(document->GetOutlinesDir(), paths);
    AddSplitPartPaths(document->GetBookmarksDir(), paths);
    for (const std::wstring& path : paths)
        if (!path.empty()) referenced.insert(PurgeKey(path));
}

}  // namespace

bool CParser::CheckNamespaces(CNSLog* sink) {
    CPackageArchive* archive = m_archive.get();
    if (!archive) return false;
    bool allCorrect = true;
    const uint64_t count = archive->GetEntryCount();
    for (uint64_t i = 0; i < count; ++i) {
        std::string name;
        std::string head;
        try {
            if (!ReadEntryBytes(archive, archive->GetEntryByIndex(i), kCheckHeadBytes, name, head))
                continue;
        } catch (const std::bad_alloc&) {
            continue;  // an unreadable entry is skipped
        }
        FirstTag tag;
        // Entries that do not look like OFD XML, such as images, are passed over and do not affect
        // the result.
        if (!FindFirstTag(head, tag)) continue;
        size_t valueBegin = 0;
        size_t valueEnd = 0;
        const wchar_t* message = nullptr;
        switch (Inspect(head, tag, valueBegin, valueEnd)) {
        case Finding::kCorrect: break;
        case Finding::kAbsent:
        case Finding::kLater: message = kMessageAbsent; break;
        case Finding::kUnreadable: message = kMessageUnreadable; break;
        case Finding::kWrong: message = kMessageWrong; break;
        }
        if (!message) continue;
        // Cleared before the sink is asked, so the result is false even when the sink lets the
        // check run to its end.
        allCorrect = false;
        if (!sink) return false;
        if (sink->Report(name, message) == 1) return false;
    }
    return allCorrect;
}

int32_t CParser::RepairNamespaces(IFileStream* output) {
    CPackageArchive* archive = m_archive.get();
    IFileStream* package = archive ? archive->GetSourceStream() : nullptr;
    if (!package) package = m_package.Get();
    if (!archive || !output || !package) return -1;
    // The copy is read from the package while output is being written, so the two must be
    // different streams. Both the archive's source and the parser's own reference are compared, as
    // they need not be the same object.
    if (output == package || output == m_package.Get()) return -1;

    ZipWriterHandle* writer = nullptr;
    const uint64_t count = archive->GetEntryCount();
    for (uint64_t i = 0; i < count; ++i) {
        std::string name;
        std::string repaired;
        try {
            std::string text;
            if (!ReadEntryBytes(archive, archive->GetEntryByIndex(i), 0, name, text)) continue;
            if (!RepairedText(text, repaired)) continue;
        } catch (const std::bad_alloc&) {
            ZipDiscardWriter(writer);
            return -2;
        }
        // The writer is opened only at the first part that needs repair. Without such a part it
        // stays null, output is never touched and the result is 0. Once opened, it must end in
        // ZipDiscardWriter or ZipCommit on every way out.
        if (!writer) {
            writer = ZipOpenForUpdate(package);
            if (!writer) return -3;
            if (!ZipSetOutput(writer, output)) {
                ZipDiscardWriter(writer);
                return -1;
            }
        }
        // The repaired text lives for one round of the loop, whereas the writer stays open until
        // the commit, so the part is handed over as a memory stream. A null stream gives -2, a
        // refused entry -3.
        CStreamRef part = CreateMemoryStreamCopy(repaired.data(), repaired.size());
        if (!part || !ZipAddEntryA(writer, part.Get(), name, kZipMethodDefault)) {
            ZipDiscardWriter(writer);
            return part ? -3 : -2;
        }
    }
    if (!writer) return 0;
    return ZipCommit(writer) ? 1 : -3;
}

int32_t CParser::CleanUpResources(uint32_t flags) {
    const int documents = GetDocumentCount();
    for (int index = 0; index < documents; ++index) {
        // A document already in memory is used as it stands; only otherwise is the current version
        // (-1) requested.
        CDocument* document = FindLoadedDocument(index);
        if (!document) document = GetDocument(DocRef{index, -1});
        if (document) document->CleanUpResources(flags);
    }
    return 0;
}

bool CParser::PurgeUnreferencedParts(PurgedPartList* list) {
    if (list) *list = PurgedPartList{};
    CPackageArchive* archive = m_archive.get();
    if (!archive) return true;
    // The stored names of a protected package are not its part paths: the
    // descriptors and every enciphered entry would count as unreferenced.
    const bool hasDefaultEncrypter = m_encrypterMgr && m_encrypterMgr->GetDefaultEncrypter();
    if (archive->GetFilter() || hasDefaultEncrypter || archive->HasEntry(L"Encryptions.xml"))
        return true;

    // The set must be complete over the documents and versions before the entries are looked at,
    // because a part shared by two of them stays when either one names it. The entry file is put
    // in already in the form PurgeKey yields.
    std::unordered_set<std::wstring> referenced;
    referenced.insert(L"ofd.xml");
    const int documents = GetDocumentCount();
    for (int index = 0; index < documents; ++index) {
        CDocument* document = FindLoadedDocument(index);
        if (!document) document = GetDocument(DocRef{index, -1});
        if (!document) continue;
        AddDocumentPaths(document, referenced);
        CVersions* versions = document->GetVersions();
        if (!versions || versions->GetCount() == 0) continue;
        // The other versions' documents, read through a parser of their own
        // over the same package bytes.
        IFileStream* package = archive->GetSourceStream();
        if (!package) continue;
        CParser other(m_sealProxy);
        if (!other.Open(package)) continue;
        for (int v = 0; v < versions->GetCount(); ++v) {
            // This version's paths were added above. If the document's version index is 2 and
            // there are three versions, the second parser reads 0 and 1.
            if (v == document->GetVersionIndex()) continue;
            // The set keeps strings of its own, so nothing in it refers to these documents once
            // the second parser goes out of scope.
            if (CDocument* older = other.GetDocument(DocRef{index, v}))
                AddDocumentPaths(older, referenced);
        }
    }

    // Collected apart from the caller's list, which stays empty when a return below is taken
    // before anything is marked.
    PurgedPartList found;
    const uint64_t count = archive->GetEntryCount();
    for (uint64_t i = 0; i < count; ++i) {
        const ZipEntryRecord* record = archive->GetEntryByIndex(i);
        if (!record) continue;
        std::string utf8;
        if (!archive->GetEntryName(record, utf8) || utf8.empty()) continue;
        const std::wstring name = Utf8ToWide(utf8);
        if (name.empty()) continue;
        const bool folder = name.back() == L'/' || name.back() == L'\\';
        if (!folder && referenced.count(PurgeKey(name)) != 0) continue;
        const int64_t size = archive->GetEntrySize(record);
        found.names.push_back(name);
        // Kept in step with names, one size for each name. A negative size is recorded as 0 and
        // one of 5000000000 bytes as 4294967295.
        found.sizes.push_back(size < 0 ? 0u
                              : size > static_cast<int64_t>(UINT32_MAX)
                                  ? UINT32_MAX
                                  : static_cast<uint32_t>(size));
    }
    if (found.names.empty()) return true;
    if (m_keys.empty() || m_keys.front().empty()) return true;
    found.documentKey = m_keys.front();
    CDocumentRegistry* registry = GetDocumentRegistry();
    // Marked under the name as stored in the zip, not under its PurgeKey form. The list is moved
    // out only after this loop, which still reads it.
    for (const std::wstring& name : found.names) registry->MarkPartDeleted(found.documentKey, name);
    if (list) *list = std::move(found);
    return true;
}

}  // namespace XK
