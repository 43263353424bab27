// Building the entry file (OFD.xml / FFD.xml) of a package being saved, for
// the two creators.
#pragma once

#include <string>

#include "ofd/package/XmlLayer.h"

namespace XK {

class CDocument;
class CSaveContext;

// A new entry file: root "ofd:OFD" with the OFD namespace declared, DocType
// when docType is not empty, Version "1.1". Null on failure.
XmlDocHandle* NewEntryFile(const std::wstring& docType);

// Appends the DocBody of a document being written: document information
// (the document's own writer, which also writes a split folder's files),
// DocRoot, versions (the document's version list, which also writes the
// version files) and the path of the document's signature list. False when
// the element cannot be made.
bool AppendDocBody(XmlNodePtr root, CDocument* document, CSaveContext* context);

// Appends a deep copy of an element (a DocBody of the old entry file).
bool AppendCopyOf(XmlNodePtr root, XmlNodePtr element);

// Deletes from the output every part the document marked deleted.
void DeleteMarkedParts(CDocument* document, CSaveContext* context);

// Serialises the entry file and hands it to the context under name as a
// rewritten part ({1, 1, IsEncrypting}).
bool WriteEntryFile(CSaveContext* context, XmlDocHandle* entryFile, const std::wstring& name);

}  // namespace XK
