// Putting a signed copy in place of an open document's file: the one path
// every sealing and signing flow takes once the signed document is written.
//
// The copy is written first into a sibling temporary file
// (XK::OpenSiblingTempFile beside the document's file), so the document's
// file is never touched until a whole, checked copy is there; the rename
// that puts it in place never crosses file systems.
//
// GUI thread only.
#pragma once

#include <QString>

class IQD_Base_Document;

// The signed copy at temp replaces the document's file (its source file):
// - the copy is checked first: an OFD package must open and list the
//   document's signatures as the document in memory has them (the new one
//   last, by ID); a PDF must be non-empty and open;
// - the document lets go of its file (CloseStream), the copy is committed
//   (XK::CommitSiblingTempFile: flushed, the file's permission bits, renamed,
//   the folder flushed) and the document opens its path again (an OFD
//   package is read again while the documents in memory stay; a PDF is
//   parsed again), then it is marked unmodified: the signing changed the
//   model, but memory and file now agree.
// When the copy is refused or the commit fails, temp is removed and the
// document opens its unchanged file again. True when the file was replaced.
bool ReplaceDocumentFile(IQD_Base_Document* document, const QString& temp);

// Whether the signed copy at path would be accepted for the document (the
// check above), without touching anything.
bool IsAcceptableSignedCopy(IQD_Base_Document* document, const QString& path);
