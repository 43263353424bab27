// The zip archive layer: reading and writing OFD packages.
//
// An OFD package is a zip archive. Two opaque handles carry the state: a read
// handle (ZipArchiveHandle) through which entries are looked up and read, and
// a writer handle (ZipWriterHandle) through which a new package is written or
// an opened one rewritten. A read handle reads the central directory with
// the layer's own reader (ZipDirectory.h: one compact table, no work per
// entry beyond its record) and reads stored and deflated entries itself;
// libzip reads entries of other methods and does all writing. libzip sees
// only the library's own streams, through custom zip sources; this layer
// never opens a file path.
//
// Failures are a null pointer, false, 0 or -1; opening an archive and an
// entry can also say why, as a sentence.
//
// Streams are reference-counted. The read handle holds a reference to its
// package stream while the archive is open; a writer holds references to its
// input and output streams until it is committed. The entry input handed to
// ZipAddEntry is copied at once, so the caller may change or release it as
// soon as the call returns.
//
// Entry names. Names are written as UTF-8 (with the zip UTF-8 flag for
// non-ASCII names). A wide name is looked up as UTF-8 first, byte for byte
// with the stored names; when that fails and the name is not ASCII, its
// GB18030 form is compared, which finds entries written by Windows tools in
// their local code page without the UTF-8 flag, and last the CP437 reading
// of the names that are no UTF-8 (the zip default, as other zip tools show
// them). Of several entries of one name the first is found. ZipGetEntryName
// returns UTF-8 in every case.
//
// Threads. Entry streams may be read from any thread: every read takes the
// lock given to ZipOpenEntryStream (when there is one) and then the
// archive's own lock, since all entries of one package read one package
// stream. Lookups on one read handle may run concurrently with each other
// and with entry reads; ZipReopenArchive and ZipCloseArchive must not run
// concurrently with other calls on the same handle (the package archive
// serialises them with its own lock). A writer is used by one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ofd/package/ArchiveLock.h"
#include "ofd/package/IFileStream.h"

namespace XK {

// One entry of an opened archive: its index and its uncompressed size as far
// as it can be true (the declared size, at most the stored bytes of a
// stored entry and deflate's largest expansion of a compressed one).
// Records belong to the opened archive; callers keep pointers to them and
// never free them. ZipReopenArchive and ZipCloseArchive invalidate every
// record handed out before (a handle from ZipShareArchive keeps its own).
struct ZipEntryRecord {
    uint64_t index;
    uint64_t size;
};

struct ZipArchiveHandle;
struct ZipWriterHandle;

// Compression methods for the add functions (libzip's numbers).
constexpr int kZipMethodDefault = -1;  // deflate
constexpr int kZipMethodStore = 0;
constexpr int kZipMethodDeflate = 8;

// ---- reading --------------------------------------------------------------

// Opens the package held by the stream; null for a null or empty stream or
// when the bytes are no zip archive or its central directory is damaged
// (why goes to *error when given). Bytes before the first local header (a
// prefix some producers write) are skipped when the end record allows the
// archive's start to be found.
ZipArchiveHandle* ZipOpenArchive(IFileStream* package, std::string* error = nullptr);
// A second read handle over the same opened archive (its directory and
// package stream are shared, nothing is read again); null for a missing
// handle or archive. Each handle is closed on its own; reopening one does
// not change the other.
ZipArchiveHandle* ZipShareArchive(ZipArchiveHandle* handle);
// Whether the stream's last 64 KiB hold a zip end-of-central-directory
// record: what tells a damaged archive from bytes that are no zip at all.
bool ZipHasEndRecord(IFileStream* package);

// Closes the archive, releases its package stream and deletes the handle;
// null is allowed. Entry streams opened from the handle stay readable until
// they are released.
void ZipCloseArchive(ZipArchiveHandle* handle);

// Closes the archive and opens it again over another stream (after the
// package was saved elsewhere). False when handle or stream is missing or the
// new stream is no archive; the handle then has no archive, and every call
// but ZipReopenArchive and ZipCloseArchive fails on it.
bool ZipReopenArchive(ZipArchiveHandle* handle, IFileStream* package);

// Replaces the stream the open archive reads from, without reopening; the new
// stream must hold the same bytes. False for a missing handle, archive or
// stream, or when the new stream's size differs.
bool ZipSetSourceStream(ZipArchiveHandle* handle, IFileStream* package);

// Number of entries; 0 for a missing handle or archive.
uint64_t ZipGetEntryCount(ZipArchiveHandle* handle);

// The record of the entry at index; null when out of range.
const ZipEntryRecord* ZipGetEntryByIndex(ZipArchiveHandle* handle, uint64_t index);

// The record of the named entry (exact, case-sensitive); null for an empty
// name or a name not found. The same name gives the same record.
const ZipEntryRecord* ZipFindEntry(ZipArchiveHandle* handle, const std::wstring& name);
// The index of the entry ZipFindEntry finds, without making its record; -1
// when there is none.
int64_t ZipLocateEntry(ZipArchiveHandle* handle, const std::wstring& name);

// Whether two entries of the archive are stored under one name. Lookups
// find the first of them, other zip readers may read another: the package
// is ambiguous. Found on the first call, then kept. False for a missing
// handle or archive.
bool ZipHasDuplicateNames(ZipArchiveHandle* handle);

// The entry's name as UTF-8: the stored bytes when they are UTF-8, otherwise
// converted from GB18030 (or, when that fails, from CP437). False for a
// missing handle, archive or record.
bool ZipGetEntryName(ZipArchiveHandle* handle, const ZipEntryRecord* record, std::string& utf8);
// The same for the entry at index; false out of range.
bool ZipGetEntryNameAt(ZipArchiveHandle* handle, uint64_t index, std::string& utf8);
// Calls visit with every entry's index and name as ZipGetEntryName gives it,
// in entry order; the view lasts for the call only. False for a missing
// handle or archive.
bool ZipVisitEntryNames(ZipArchiveHandle* handle,
                        const std::function<void(uint64_t, std::string_view)>& visit);

// The record's uncompressed size; -1 for a missing record.
int64_t ZipGetEntrySize(ZipArchiveHandle* handle, const ZipEntryRecord* record);

// A new read-only stream over the entry (a CZIPStream holding one reference
// for the caller). Its reads take lock (when not null) and the archive's own
// lock. Null when the entry cannot be opened, with why in *error when given:
// an encrypted entry, a method no reader here knows, a local header that is
// not where the directory says, data past the start of the central
// directory or over another entry, sizes that cannot be true.
IFileStream* ZipOpenEntryStream(ZipArchiveHandle* handle, const ZipEntryRecord* record,
                                SharedArchiveLock lock, std::string* error = nullptr);
// Whether the entry is stored without compression or encryption, so that
// its stream seeks in place (reads at any offset cost no decompression).
bool ZipIsEntryStored(ZipArchiveHandle* handle, const ZipEntryRecord* record);

// ---- writing ----------------------------------------------------------------

// A writer for a new archive written to output at ZipCommit, from offset 0
// (output should be empty). Null for a null output.
ZipWriterHandle* ZipCreateArchive(IFileStream* output);

// A writer whose archive starts with the entries of the package; the output
// is set with ZipSetOutput. Null for a null or empty stream or when the
// package cannot be opened.
ZipWriterHandle* ZipOpenForUpdate(IFileStream* package);

// Sets the output of a writer opened for update; the result is written from
// offset 0, so the output should be empty. A writer made by
// ZipCreateArchive keeps its output and the call only reports true. False for
// a missing writer or output, and when output is the stream being read: a
// package is never rewritten in place.
bool ZipSetOutput(ZipWriterHandle* writer, IFileStream* output);

// Adds an entry, or replaces the entry of that name. The whole input is
// copied into storage of the writer before the call returns; libzip
// compresses and writes it at ZipCommit. method: kZipMethodDefault, Store or
// Deflate (or another method libzip can write). False for a missing writer,
// an empty name, a null or unreadable input, or when libzip refuses.
bool ZipAddEntry(ZipWriterHandle* writer, IFileStream* input, const std::wstring& name,
                 int method);
// The same with a name that is already UTF-8 (looked up as UTF-8 only);
// false when it is not valid UTF-8.
bool ZipAddEntryA(ZipWriterHandle* writer, IFileStream* input, const std::string& utf8Name,
                  int method);

// Deletes the named entry of the package. False when it is not found, or
// when it was added or replaced through this writer (it then stays).
bool ZipDeleteEntry(ZipWriterHandle* writer, const std::wstring& name);

// Marks the named entry as kept for the keep-marked-only mode; false when it
// is not found.
bool ZipKeepEntry(ZipWriterHandle* writer, const std::wstring& name);

// With the mode on, ZipCommit writes only the entries marked kept and those
// added or replaced through this writer; every other entry of the package is
// dropped.
bool ZipSetKeepMarkedOnly(ZipWriterHandle* writer, bool on);

// Writes the result and deletes the writer (also on failure; null is
// allowed and gives false). Entries carried over from the package are first
// read through: one that cannot be read whole with a matching check value
// (or past kMaxPartBytes) makes the result false; a second entry of a name
// already seen and a name outside the package root (absolute, a drive
// letter, a ".." step) are dropped. A package opened for update that nothing
// changed is copied to the output byte for byte; any failed read or write
// makes the result false. A result without entries is written as an empty archive.
// When an entry carried over did not read back, its stored name goes to
// failedEntry (when given).
bool ZipCommit(ZipWriterHandle* writer, std::string* failedEntry = nullptr);

// Deletes the writer without writing anything to its output (a save that
// failed or was abandoned); null is allowed.
void ZipDiscardWriter(ZipWriterHandle* writer);

}  // namespace XK
