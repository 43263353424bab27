// The one way this program puts a file in place, and saving an opened
// package through it.
//
// CSafeFile writes a file so that nothing the user had is lost: the bytes go
// to a new temporary file beside the target, made exclusively (a link or
// node planted at its name is never followed), every write and the flush to
// disk are checked, and only a complete file takes the target's name; the
// folder is flushed after the rename so that the new name survives a crash.
// A symbolic link at the target is refused, never written through or
// replaced, and so is a link put in the temporary file's place while it was
// being written. A failure at any step removes the temporary file and leaves
// the target as it was. Every byte written counts against the write limit
// of SetFileWriteLimitForTesting.
//
// Packages are saved through it: the package is written to the temporary
// file, renamed over the target and the parser rebound to it. Any failure
// before the rename leaves the target (often the package file itself)
// untouched.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "ofd/package/IFileStream.h"
#include "ofd/package/SaveOptions.h"

namespace XK {

class CEnvParser;
class CParser;

// What happens when the target's name is taken at the moment of the rename.
enum class SafeTargetRule {
    kReplace,       // a regular file there is replaced
    kKeepExisting,  // anything there is kept and the write fails
};

// Whether Commit flushes the file and then its folder to disk. Files that
// can be made again (page images, which never replace anything) go
// unsynced: a flush per file costs more than drawing a page.
enum class SafeFileSync {
    kSynced,
    kUnsynced,
};

// Why a step of CSafeFile failed.
enum class SafeFileFailure {
    kNone,
    kNoName,
    // The target is a link, a folder, a device, a FIFO, a socket, or a
    // write-protected file, or its folder is write-protected.
    kNotReplaceable,
    // kKeepExisting, and something is at the target's name.
    kTargetExists,
    kCannotCreate,
    kCannotWrite,
    // The temporary file's name no longer names the file written (a link or
    // another file was put there).
    kTemporaryReplaced,
};

// The mode CSafeFile::Open gives the new file by default: the target's own
// permission bits, or 0666 less the process umask for a new target.
inline constexpr int kTargetMode = -1;

class CSafeFile {
public:
    CSafeFile() = default;
    ~CSafeFile();
    CSafeFile(const CSafeFile&) = delete;
    CSafeFile& operator=(const CSafeFile&) = delete;

    // Starts the temporary file "<folder>/.<name><infix>XXXXXX<suffix>" for
    // target (a native path). False when the target may not be replaced
    // (kReplace: see SafeFileFailure::kNotReplaceable), is taken
    // (kKeepExisting), or the folder cannot take a new file.
    bool Open(const std::string& target, SafeTargetRule rule = SafeTargetRule::kReplace,
              SafeFileSync sync = SafeFileSync::kSynced, int mode = kTargetMode, const std::string& infix = ".",
              const std::string& suffix = std::string());
    // Appends size bytes; false (and the file condemned) when not all of
    // them could be written.
    bool Write(const void* data, size_t size);
    // Writes size bytes at offset; the same.
    bool WriteAt(const void* data, int64_t offset, size_t size);
    // A stream over the temporary file, for writers that take a stream (the
    // package writer seeks and reads back): its writes go through WriteAt.
    // Null before Open. It must not be used after Commit or Cancel.
    CStreamRef Stream();
    // Flushes the file to disk, renames it over the target and flushes the
    // folder; false when anything failed, and then no file is left behind.
    bool Commit();
    // Drops the temporary file.
    void Cancel();

    SafeFileFailure Failure() const { return m_failure; }
    // The errno of the failed step; 0 when there was none.
    int ErrorNumber() const { return m_errno; }
    // For kNotReplaceable: what is at the target ("a symbolic link",
    // "a folder", "write-protected", ...).
    const char* Refusal() const { return m_refusal; }
    const std::string& TemporaryPath() const { return m_temporary; }

private:
    bool Fail(SafeFileFailure failure, int error);

    std::string m_target;
    std::string m_temporary;
    SafeTargetRule m_rule = SafeTargetRule::kReplace;
    SafeFileSync m_sync = SafeFileSync::kSynced;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int64_t m_end = 0;
    bool m_failed = false;
    SafeFileFailure m_failure = SafeFileFailure::kNone;
    int m_errno = 0;
    const char* m_refusal = nullptr;
};

// Why path may not be replaced by CSafeFile (kReplace): null when nothing is
// there or a regular file that is not write-protected, in a folder that is
// not write-protected; else what is there ("a symbolic link" also for a
// dangling one, "a folder", "a FIFO", "a device", "not a regular file",
// "write-protected", "in a write-protected folder", "in no folder").
const char* ReplaceRefusal(const std::string& path);

// Reads a file whose content decides what this program trusts or how it
// runs (the trusted certificates, the font answers): only a regular file
// owned by this process's user and writable by nobody else, opened without
// blocking (a FIFO or device at its name never stalls the reader), with
// links followed only when asked, and at most maxBytes long. kRefused with
// the reason in why ("not a regular file", "owned by another user",
// "writable by group or others", "larger than ... bytes", "unreadable",
// "a symbolic link").
enum class PrivateFileRead { kRead, kMissing, kRefused };
PrivateFileRead ReadPrivateFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string* why,
                                bool followLinks = true);

// For tests of a full disk: after limit more bytes, every write of every
// CSafeFile fails as on a full file system (ENOSPC). A negative limit ends
// it.
void SetFileWriteLimitForTesting(int64_t limit);

// Tests see each folder flushed after a rename; null ends it. Returns the
// observer used before.
using FolderSyncObserver = void (*)(const std::string& folder);
FolderSyncObserver SetFolderSyncObserverForTesting(FolderSyncObserver observer);

// Whether the file of that status is write-protected for this process: its
// permission bits give the process no right to write it (for root: no write
// bit at all, the mark a user sets on a file to keep it as it is). A save
// never renames over such a file, which would replace it regardless.
bool IsWriteProtected(const struct stat& status, const char* path);

// The process umask, read from /proc (reading it with umask() would change it
// for a moment under other threads); 077 when it cannot be read.
mode_t ProcessUmask();

// Saves the parser's package to path (which may be the file the parser
// reads) and Reopens the parser over the saved file. entryFileMode as
// CReadCreator::SetEntryFileMode. An existing target keeps its permission
// bits; a new one gets 0666 less the process umask. False when any step
// fails; the target is then unchanged, and so is the parser unless the
// failure came after the rename (the new file is in place, but the parser
// could not be rebound to it). When the package could not be written
// because one of its parts could not be read or written, that part's
// package path goes to failedPart (when given).
bool SavePackageToFile(CParser* parser, const std::wstring& path, const SaveOptions& options,
                       uint8_t entryFileMode = 0, std::string* failedPart = nullptr);

// A new empty file beside target to write its replacement into: created
// exclusively (never through a link) in target's folder as
// ".<name>.tempSign-XXXXXX<extension>" with mode 0600, so that nobody else
// reads the document before it is in place, and on target's own file system,
// so that the rename cannot fail for crossing devices. Its path; empty when
// it cannot be made, and when target could not be replaced anyway (not a
// regular file, or write-protected).
std::wstring OpenSiblingTempFile(const std::wstring& target);

// The file made by OpenSiblingTempFile (or a new output file, made 0600)
// opened to be written whole: emptied, never through a link, every write
// checked and counted by the write limit of SetFileWriteLimitForTesting like
// those of CSafeFile; Flush flushes it to disk. Null when temp is no regular
// file that can be opened so.
CStreamRef OpenSiblingTempStream(const std::wstring& temp);

// Puts a file written after OpenSiblingTempFile in place of target: flushed
// to disk, given target's permission bits (0666 less the umask for a new
// target), renamed over it and the folder flushed. False when any step
// fails; temp is then removed and target is untouched.
bool CommitSiblingTempFile(const std::wstring& temp, const std::wstring& target);

// Tests make the rename of the replacing saves fail; null restores rename().
// Returns the function used before.
using RenameFunction = int (*)(const char*, const char*);
RenameFunction SetRenameFunctionForTesting(RenameFunction function);

// The parser's package written through the read creator into a new memory
// stream; null when the save fails. The parser is not rebound: it goes on
// reading its package as before, unsaved changes included.
CStreamRef SavePackageToMemory(CParser* parser, const SaveOptions& options);

// The parser's package with its unsaved changes written plain into a new
// memory stream: the parts of an Encryptions.xml package deciphered and its
// descriptors left out, while the parser and its encrypter stay as they
// were, so that the next save writes the package protected again. A plain
// package is written as SavePackageToMemory writes it. Null when the save
// fails, and when the package's protection refuses a decrypted copy
// (CEncrypter::CanExport).
CStreamRef SavePlainCopyToMemory(CParser* parser);

// A document opened from an envelope, wrapped again: the inner parser's
// package written anew into memory and enciphered with the envelope's
// content key and cipher under its own "Envelope.xml", so that the result
// opens with the same password or certificate. Null when any step fails;
// nothing is rebound.
CStreamRef SaveEnvelopeToMemory(CEnvParser* envelope, CParser* inner);

// SaveEnvelopeToMemory into a temporary file beside path, flushed and
// renamed over it (an existing target keeps its permission bits); then the
// envelope parser reads the new file and the inner parser the new inner
// package. False when any step fails; the target and both parsers are then
// unchanged, unless the failure came after the rename.
bool SaveEnvelopeToFile(CEnvParser* envelope, CParser* inner, const std::wstring& path);

}  // namespace XK
