// Internals shared by the zip archive layer and its entry stream.
#pragma once

#include <zip.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "ofd/package/ArchiveLock.h"
#include "ofd/package/ZipArchive.h"

namespace XK {

struct ZipReadSourceState;

// One libzip archive opened read-only over a package stream. The read handle
// holds it, and so does every entry stream opened from it: libzip frees an
// entry's chain of sources with the archive, so the archive must outlive the
// entries. Its lock guards every call into the archive and the records.
struct ZipArchiveCore {
    ZipArchiveCore() = default;
    ~ZipArchiveCore();
    ZipArchiveCore(const ZipArchiveCore&) = delete;
    ZipArchiveCore& operator=(const ZipArchiveCore&) = delete;

    zip_t* archive = nullptr;
    // The state of the archive's source; libzip frees it with the source.
    ZipReadSourceState* source = nullptr;
    std::unique_ptr<std::mutex> lock = std::make_unique<std::mutex>();
    std::map<uint64_t, std::unique_ptr<ZipEntryRecord>> records;
    // The records handed out, to check a caller's record without reading it.
    std::unordered_set<const ZipEntryRecord*> known;
    // Whether two entries share a stored name: -1 not looked at yet, else
    // 0 or 1.
    int duplicateNames = -1;
    // The stored names' hashes with their entries, sorted by hash: made on
    // the first lookup of a name in its stored bytes or the duplicate
    // check; a read archive never changes, so it stays true.
    std::vector<std::pair<uint64_t, uint64_t>> rawNames;
    bool rawNamesMade = false;
};

}  // namespace XK
