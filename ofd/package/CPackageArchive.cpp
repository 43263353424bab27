#include "ofd/package/CPackageArchive.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "ofd/package/Diagnostics.h"
#include "ofd/package/CEncrypterMgr.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

std::wstring NormalizeEntryPath(const std::wstring& path) {
    std::wstring normalized = path;
    NormalizeSlashes(normalized);
    return StripLeadingChar(normalized, L'/');
}

namespace {

// ASCII letters folded to lower case; other bytes (UTF-8 included) stay.
std::string FoldAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A stored UTF-8 name as NormalizeEntryPath gives it, then folded: slashes
// for backslashes, no leading slash. Done on the bytes, since no byte of a
// multi-byte UTF-8 sequence is ASCII.
std::string FoldedEntryName(const std::string& stored) {
    std::string folded = FoldAscii(stored);
    std::replace(folded.begin(), folded.end(), '\\', '/');
    const size_t first = folded.find_first_not_of('/');
    return first == std::string::npos ? std::string() : folded.substr(first);
}

// FNV-1a over the bytes FoldedEntryName gives for a stored name, without
// making them; 0 stands for a name that folds to nothing.
uint64_t FoldedNameHash(std::string_view stored) {
    size_t i = 0;
    while (i < stored.size() && (stored[i] == '/' || stored[i] == '\\')) ++i;
    if (i == stored.size()) return 0;
    uint64_t hash = 14695981039346656037ull;
    for (; i < stored.size(); ++i) {
        char c = stored[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\') c = '/';
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash == 0 ? 1 : hash;
}

}  // namespace

CPackageArchive::CPackageArchive() : m_lock(NewArchiveLock()) {}

CPackageArchive::~CPackageArchive() {
    // Cached streams first: they read through the zip handle and this
    // archive's word.
    m_cache.clear();
    ZipCloseArchive(m_zip);
    m_zip = nullptr;
    m_source.Reset();
}

bool CPackageArchive::Open(IFileStream* stream) {
    ZipArchiveHandle* previous = nullptr;
    CStreamRef oldSource;
    std::unordered_map<std::string, CStreamRef> oldCache;
    bool opened = false;
    {
        CArchiveLockGuard guard(m_lock.get());
        ZipArchiveHandle* handle = ZipOpenArchive(stream);
        previous = std::exchange(m_zip, handle);
        oldSource = std::exchange(m_source, CStreamRef::Share(stream));
        // Streams of the previous package must not answer for this one.
        oldCache.swap(m_cache);
        ResetFoldedNames();
        opened = m_zip != nullptr;
    }
    oldCache.clear();
    ZipCloseArchive(previous);
    return opened;
}

bool CPackageArchive::OpenSharing(CPackageArchive& other) {
    ZipArchiveHandle* handle = nullptr;
    CStreamRef source;
    {
        CArchiveLockGuard guard(other.m_lock.get());
        handle = ZipShareArchive(other.m_zip);
        source = other.m_source;
    }
    if (!handle) return false;
    ZipArchiveHandle* previous = nullptr;
    CStreamRef oldSource;
    std::unordered_map<std::string, CStreamRef> oldCache;
    {
        CArchiveLockGuard guard(m_lock.get());
        previous = std::exchange(m_zip, handle);
        oldSource = std::exchange(m_source, std::move(source));
        oldCache.swap(m_cache);
        ResetFoldedNames();
    }
    oldCache.clear();
    ZipCloseArchive(previous);
    return true;
}

bool CPackageArchive::Rebind(IFileStream* stream) {
    if (!stream) return false;
    CStreamRef oldSource;
    std::unordered_map<std::string, CStreamRef> oldCache;
    bool opened = false;
    {
        CArchiveLockGuard guard(m_lock.get());
        if (m_zip)
            opened = ZipReopenArchive(m_zip, stream);
        else
            opened = (m_zip = ZipOpenArchive(stream)) != nullptr;
        oldSource = std::exchange(m_source, CStreamRef::Share(stream));
        oldCache.swap(m_cache);
        ResetFoldedNames();
    }
    // The old streams and the archive's reference to the old package go
    // here, outside the word.
    return opened;
}

bool CPackageArchive::SetSourceStream(IFileStream* stream) {
    if (!stream) return false;
    CStreamRef oldSource;
    CArchiveLockGuard guard(m_lock.get());
    if (!ZipSetSourceStream(m_zip, stream)) return false;
    oldSource = std::exchange(m_source, CStreamRef::Share(stream));
    return true;
}

void CPackageArchive::SetFilter(CEncrypter* filter) { m_filter = filter; }

uint64_t CPackageArchive::GetEntryCount() {
    CArchiveLockGuard guard(m_lock.get());
    return m_zip ? ZipGetEntryCount(m_zip) : 0;
}

bool CPackageArchive::HasDuplicateEntries() {
    CArchiveLockGuard guard(m_lock.get());
    return m_zip && ZipHasDuplicateNames(m_zip);
}

const ZipEntryRecord* CPackageArchive::GetEntryByIndex(uint64_t index) {
    CArchiveLockGuard guard(m_lock.get());
    return m_zip ? ZipGetEntryByIndex(m_zip, index) : nullptr;
}

std::string CPackageArchive::GetEntryName(const ZipEntryRecord* record) {
    std::string name;
    if (!GetEntryName(record, name)) name.clear();
    return name;
}

bool CPackageArchive::GetEntryName(const ZipEntryRecord* record, std::string& utf8) {
    if (!record) return false;
    CArchiveLockGuard guard(m_lock.get());
    return m_zip && ZipGetEntryName(m_zip, record, utf8);
}

int64_t CPackageArchive::GetEntrySize(const ZipEntryRecord* record) {
    if (!record) return -1;
    CArchiveLockGuard guard(m_lock.get());
    return m_zip ? ZipGetEntrySize(m_zip, record) : -1;
}

IFileStream* CPackageArchive::OpenEntryAt(const ZipEntryRecord* record) {
    if (!record) return nullptr;
    CArchiveLockGuard guard(m_lock.get());
    return m_zip ? ZipOpenEntryStream(m_zip, record, m_lock) : nullptr;
}

void CPackageArchive::ResetFoldedNames() {
    m_folded.clear();
    m_foldedBuilt = false;
    m_foldsLogged.clear();
}

const ZipEntryRecord* CPackageArchive::FindRecordLocked(const std::wstring& name) {
    if (!m_zip || name.empty()) return nullptr;
    if (const ZipEntryRecord* exact = ZipFindEntry(m_zip, name)) return exact;
    std::string stored;
    if (!m_foldedBuilt) {
        m_foldedBuilt = true;
        // Built from the names alone, a hash each: a record is made only for
        // the entry a lookup finds.
        m_folded.reserve(static_cast<size_t>(ZipGetEntryCount(m_zip)));
        ZipVisitEntryNames(m_zip, [this](uint64_t index, std::string_view name) {
            if (const uint64_t hash = FoldedNameHash(name)) m_folded.emplace_back(hash, index);
        });
        std::sort(m_folded.begin(), m_folded.end());
    }
    const std::string wanted = WideToUtf8(name);
    const std::string folded = FoldedEntryName(wanted);
    const uint64_t hash = FoldedNameHash(wanted);
    if (!hash) return nullptr;
    // The one entry whose folded name is the wanted one; two make it
    // ambiguous.
    int64_t match = -1;
    auto from = std::lower_bound(m_folded.begin(), m_folded.end(), std::make_pair(hash, uint64_t{0}));
    for (auto it = from; it != m_folded.end() && it->first == hash; ++it) {
        if (!ZipGetEntryNameAt(m_zip, it->second, stored) || FoldedEntryName(stored) != folded) continue;
        if (match >= 0) return nullptr;
        match = static_cast<int64_t>(it->second);
    }
    if (match < 0) return nullptr;
    const ZipEntryRecord* record = ZipGetEntryByIndex(m_zip, static_cast<uint64_t>(match));
    if (record && m_foldsLogged.insert(wanted).second) {
        ZipGetEntryName(m_zip, record, stored);
        ReportDiagnostic(DiagnosticSeverity::kInfo, wanted,
                         "read from the entry \"" + stored + "\", whose name differs in letter case");
    }
    return record;
}

bool CPackageArchive::HasEntry(const std::wstring& path) {
    std::wstring name = NormalizeEntryPath(path);
    if (name.empty()) return false;
    CArchiveLockGuard guard(m_lock.get());
    return FindRecordLocked(name) != nullptr;
}

std::wstring CPackageArchive::ResolveEntryName(const std::wstring& path) {
    std::wstring name = NormalizeEntryPath(path);
    if (name.empty()) return {};
    CArchiveLockGuard guard(m_lock.get());
    if (!m_zip) return {};
    std::string stored;
    // An exact name is answered without a record: a scan asks this for
    // every page of the document.
    if (const int64_t index = ZipLocateEntry(m_zip, name); index >= 0) {
        if (!ZipGetEntryNameAt(m_zip, static_cast<uint64_t>(index), stored)) return {};
        return NormalizeEntryPath(Utf8ToWide(stored));
    }
    const ZipEntryRecord* record = FindRecordLocked(name);
    if (!record) return {};
    if (!ZipGetEntryName(m_zip, record, stored)) return {};
    return NormalizeEntryPath(Utf8ToWide(stored));
}

IFileStream* CPackageArchive::OpenStoredEntry(const std::wstring& path) {
    // Other producers write part references with a leading '/' or with
    // backslashes; they name the same entry as the plain form.
    std::wstring name = NormalizeEntryPath(path);
    if (name.empty()) return nullptr;
    CArchiveLockGuard guard(m_lock.get());
    if (!m_zip) return nullptr;
    const ZipEntryRecord* record = FindRecordLocked(name);
    return record ? ZipOpenEntryStream(m_zip, record, m_lock) : nullptr;
}

IFileStream* CPackageArchive::OpenEntry(const std::wstring& path) {
    IFileStream* entry = OpenStoredEntry(path);
    if (!entry) return nullptr;
    // The filter runs outside the word: it reads the entry, and every read
    // takes the word itself.
    if (CEncrypter* filter = m_filter) return filter->DecryptEntry(entry);
    return entry;
}

CStreamRef CPackageArchive::OpenEntryShared(const std::wstring& path) {
    std::wstring name = NormalizeEntryPath(path);
    if (name.empty()) return {};
    return OpenCached(name, WideToUtf8(name));
}

CStreamRef CPackageArchive::OpenEntrySharedAs(const std::wstring& entryName,
                                              const std::wstring& partPath) {
    std::wstring name = NormalizeEntryPath(entryName);
    if (name.empty()) return {};
    // With a filter the deciphered stream answers for the plain part path;
    // both are normalised so that OpenEntryShared of the part path finds it.
    std::wstring keyPath = m_filter ? NormalizeEntryPath(partPath) : name;
    if (keyPath.empty()) return {};
    return OpenCached(name, WideToUtf8(keyPath));
}

CStreamRef CPackageArchive::OpenCached(const std::wstring& entryName, const std::string& key) {
    {
        CArchiveLockGuard guard(m_lock.get());
        auto it = m_cache.find(key);
        if (it != m_cache.end()) return it->second;
    }
    // Opened without the word: OpenEntry takes it itself, and the word is
    // not recursive.
    CStreamRef opened = CStreamRef::Adopt(OpenEntry(entryName));
    if (!opened) return {};  // failures are not cached; the next call retries
    CStreamRef result;
    {
        CArchiveLockGuard guard(m_lock.get());
        // Another thread may have opened the part meanwhile: its stream is
        // the one every user shares, and ours is dropped.
        result = m_cache.try_emplace(key, opened).first->second;
    }
    return result;
}

void CPackageArchive::ClearEntryCache() {
    std::unordered_map<std::string, CStreamRef> oldCache;
    {
        CArchiveLockGuard guard(m_lock.get());
        oldCache.swap(m_cache);
    }
}

}  // namespace XK
