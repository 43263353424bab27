// Annotation exchange: moves the annotations of a document between copies of
// it through an exchange package (".ffd", entry file "FFD.xml", DocType
// "FFD") that holds the pages' areas, page resources and annotations but no
// page content.
//
// The object has no state: create one, call one operation, delete it. Both
// operations run on the application's thread and open their own parser over
// the stream they are given, destroyed before they return.
#pragma once

#include <cstdint>

#include "ofd/package/CParser.h"
#include "ofd/package/IFileStream.h"

namespace XK {

class CDocument;

// Export option bits.
enum AnnotExportOption : uint32_t {
    kExportSkipPagesWithoutAnnots = 0x1,  // leave out pages without annotations
};

// Result codes of the two operations.
enum AnnotExchangeResult : int32_t {
    kExchangeOk = 0,
    kExchangeNoInput = 1,           // export: no stream, or the source is no package;
                                    // import: no target, no stream (or an import is open)
    kExchangeNoDocument = 2,        // export: no document, or it does not load
    kExchangeNoTargetPages = 3,     // export: the document has no pages; import: the target
    kExchangeNoExchangePages = 4,   // import: the exchange document has no pages
    kExchangeNoAnnotations = 5,     // no annotation list (export: or no annotated page)
    kExchangeNotExchangePackage = 6,// import: no first document, or a page has content
    kExchangeNothingToImport = 7,   // import: no compared page has an importable annotation
    kExchangeNotWritten = 8,        // export: the package could not be written
};

class CAnnotExchange {
public:
    CAnnotExchange() = default;

    // Writes the annotations of the document ref of the package read from
    // source into a new exchange package on output. source: the caller's
    // reference is taken over, also on failure. output: the caller keeps its
    // reference. options may be null (no options). Stamps with Subtype
    // "SignAdjust" or "SignatureInFile" and Path annotations with Subtype
    // "xkj" are never exported. The package carries no signatures, and of
    // the document's fonts and media only those that annotations and the
    // document's actions use; parts nothing references are left out. Only
    // the document this call loads from source changes; another parser's
    // document over the same bytes stays as it was. kExchangeNotWritten
    // when a step of the save fails: the output then holds nothing usable.
    int32_t ExportAnnotations(IFileStream* source, DocRef ref, IFileStream* output,
                              const uint32_t* options);

    // Copies the annotations of the first n pages of the exchange package
    // (n: the smaller page count) into pages 0..n-1 of target, with new IDs
    // and the resources they use. stream: the caller's reference is taken
    // over, also on failure. Watermarks are left out when the target has
    // inline permissions that forbid them.
    int32_t ImportAnnotations(CDocument* target, IFileStream* stream);
};

}  // namespace XK
