// Internals shared by the zip archive layer and its entry stream.
#pragma once

#include <zip.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ofd/package/ArchiveLock.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/ZipArchive.h"
#include "ofd/package/ZipDirectory.h"

namespace XK {

struct ZipReadSourceState;

// One archive opened read-only over a package stream: its central directory
// read by ZipDirectory, the package stream the entries are read from, and,
// made only when an entry needs it, a libzip archive over the same bytes for
// the compression methods that are neither stored nor deflate. The read
// handle holds the core, and so does every entry stream opened from it, so
// the core outlives its entries. Its lock guards every read of the package
// stream, the lazily made parts and every call into libzip.
struct ZipArchiveCore {
    ZipArchiveCore() = default;
    ~ZipArchiveCore();
    ZipArchiveCore(const ZipArchiveCore&) = delete;
    ZipArchiveCore& operator=(const ZipArchiveCore&) = delete;

    ZipDirectory directory;
    CStreamRef stream;
    std::unique_ptr<std::mutex> lock = std::make_unique<std::mutex>();

    // Every entry's local header offset, sorted: made on the first entry
    // opened, for the overlap check.
    std::vector<uint64_t> sortedOffsets;
    bool offsetsMade = false;

    // The CP437 readings of the names that are no UTF-8 (what libzip and
    // other zip tools show for them), as (hash, entry) pairs sorted by hash:
    // made on the first lookup that needs them.
    std::vector<std::pair<size_t, uint64_t>> cp437Names;
    bool cp437Made = false;

    // libzip's archive over the same bytes, for entries of other methods;
    // opened on first need (fallbackTried) and null when it fails.
    zip_t* fallback = nullptr;
    ZipReadSourceState* fallbackSource = nullptr;  // freed with its source
    bool fallbackTried = false;

    // The record of entry index, or null; the record of a directory entry
    // is its first member.
    const ZipEntryRecord* Record(uint64_t index) const {
        return index < directory.entries.size() ? &directory.entries[index].record : nullptr;
    }
    // The entry of a record handed out by this core, or null.
    const ZipDirEntry* EntryOf(const ZipEntryRecord* record) const;
    // The sorted local header offsets; the lock is held.
    const std::vector<uint64_t>& SortedOffsetsLocked();
    // The libzip archive for entries of other methods; the lock is held.
    zip_t* FallbackLocked();
};

}  // namespace XK
