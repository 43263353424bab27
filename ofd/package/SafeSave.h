// Saving an opened package to a file without ever putting the original at
// risk: the package is written to a new temporary file in the target's
// folder, flushed to disk, renamed over the target and the parser rebound to
// it. Any failure before the rename removes the temporary file and leaves the
// target (often the package file itself) untouched.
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
