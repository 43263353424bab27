// The read side of one opened OFD package: the zip read handle over the
// package stream, one lock serialising every use of it (entry streams
// opened here take the same lock), a cache that shares one stream per part
// among its users, and an optional decrypting filter.
//
// Part lookup. Every path is normalised (see NormalizeEntryPath) and looked
// up as it is; when no entry has that name, the one entry whose normalised
// name equals it with ASCII letters folded answers for it. Producers on
// case-insensitive file systems write references such as "Doc_0/..." to
// parts stored as "DOC_0/...". Two entries that differ only by letter case
// make such a name ambiguous, and it finds nothing. Each name found by
// folding is recorded once in the package diagnostics (severity info).
//
// Threads: every operation may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ofd/package/ArchiveLock.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

class CEncrypter;

class CPackageArchive {
public:
    CPackageArchive();
    ~CPackageArchive();
    CPackageArchive(const CPackageArchive&) = delete;
    CPackageArchive& operator=(const CPackageArchive&) = delete;

    // Opens the zip over the stream, replacing any earlier handle (and
    // emptying the entry cache). The archive keeps a reference of its own to
    // the stream. True when a handle exists afterwards.
    bool Open(IFileStream* stream);
    // Opens over the zip that other has open, without reading anything: the
    // two share its directory and package stream (ZipShareArchive), each
    // with its own lock, cache and filter (none). False when other has no
    // handle.
    bool OpenSharing(CPackageArchive& other);
    // Reopens the zip over the new stream and empties the entry cache; the
    // reference to the old stream is released. False for a null stream or
    // when the new stream is no archive (the archive then has no handle).
    bool Rebind(IFileStream* stream);
    // The open zip reads from a stream with the same bytes from now on; the
    // reference to the old stream is released. False (nothing changes) for
    // a null stream, no handle or a stream of another size.
    bool SetSourceStream(IFileStream* stream);
    IFileStream* GetSourceStream() const { return m_source.Get(); }

    // The filter deciphers every entry opened through OpenEntry and the
    // shared opens; null for a plain package. Not owned.
    void SetFilter(CEncrypter* filter);
    CEncrypter* GetFilter() const { return m_filter; }

    uint64_t GetEntryCount();
    // Whether two entries share one stored name (ZipHasDuplicateNames): the
    // first is read everywhere here, but the package is ambiguous, and no
    // signature over it can count as intact.
    bool HasDuplicateEntries();
    const ZipEntryRecord* GetEntryByIndex(uint64_t index);
    std::string GetEntryName(const ZipEntryRecord* record);
    bool GetEntryName(const ZipEntryRecord* record, std::string& utf8);
    int64_t GetEntrySize(const ZipEntryRecord* record);
    // A raw entry stream (no filter); one reference for the caller.
    IFileStream* OpenEntryAt(const ZipEntryRecord* record);

    // Paths are normalised: '\' becomes '/' and leading '/' go.
    bool HasEntry(const std::wstring& path);
    // The stored entry name (normalised) that answers for the path, by the
    // lookup above; empty when none does.
    std::wstring ResolveEntryName(const std::wstring& path);
    // A new stream over the entry (path normalised as for HasEntry),
    // deciphered when a filter is set; one reference for the caller; null
    // when absent or the filter fails. The stream reads through this
    // archive's word and must not outlive the archive.
    IFileStream* OpenEntry(const std::wstring& path);
    // The same, never deciphered: the entry as stored.
    IFileStream* OpenStoredEntry(const std::wstring& path);
    // The shared stream of a part, one per path; failures are not cached.
    CStreamRef OpenEntryShared(const std::wstring& path);
    // For protected packages, whose stored entry names differ from the part
    // paths: opens the stored entry and caches it under the part path (under
    // the entry name when no filter is set). Both are normalised.
    CStreamRef OpenEntrySharedAs(const std::wstring& entryName, const std::wstring& partPath);
    // Drops the archive's references to the cached streams.
    void ClearEntryCache();


private:
    // The entry of a normalised name, exact or by folding; m_lock held.
    const ZipEntryRecord* FindRecordLocked(const std::wstring& name);
    // Forgets the folded names of the previous package; m_lock held.
    void ResetFoldedNames();

    // The shared stream cached under key, opening entryName on a miss. The
    // word guards the lookup and the insertion only, never the open.
    CStreamRef OpenCached(const std::wstring& entryName, const std::string& key);

    ZipArchiveHandle* m_zip = nullptr;
    CStreamRef m_source;
    SharedArchiveLock m_lock;  // entry streams opened here share it
    CEncrypter* m_filter = nullptr;
    std::unordered_map<std::string, CStreamRef> m_cache;  // guarded by m_lock
    // The folded entry names by hash: (hash, entry index) pairs sorted,
    // made on the first lookup that misses and checked against the names on
    // a hit. Guarded by m_lock.
    std::vector<std::pair<uint64_t, uint64_t>> m_folded;
    bool m_foldedBuilt = false;
    std::unordered_set<std::string> m_foldsLogged;  // guarded by m_lock
};

// The normalised entry path of a package path: '\' turned into '/', leading
// '/' removed.
std::wstring NormalizeEntryPath(const std::wstring& path);

}  // namespace XK
