// The one way into conversion: the options' Type picks the converter from
// the converter table (ConverterTable.h), which runs synchronously on the
// caller's thread. Every function answers true only when the whole output
// was written (a cancelled page loop still writes the pages converted so
// far and counts as written); a type without a converter, a null argument
// or any failed step answers false.
//
// Stream references: with handedOver set the call takes over one reference
// of each stream it is given (also when it fails); otherwise the caller's
// references stay as they were and its streams stay usable.
//
// The file forms never put a failed output in place: the output is written
// into a new file beside the target (CSafeFile) and renamed over it only on
// success, so a file that was at the target stays whole when the conversion
// fails. They never write into their input (the same path, or the same file
// under another name).
#pragma once

#include <memory>
#include <string>

#include "ofd/convert/ConvertOptions.h"
#include "ofd/convert/IPDFMaker.h"

namespace XK {

class CDocument;
class IFileStream;

// Input stream to output stream. A type 4 input is opened as an OFD package
// whose seal pictures come from the seal data (CESealProvider); its first
// document is converted.
bool ConvertStreams(IFileStream* input, IFileStream* output, const ConvertOptions* options,
                    bool handedOver);

// An open document (which outlives the call) to an output stream; types 4
// and 7 only.
bool ConvertDocumentToStream(CDocument* document, IFileStream* output, const ConvertOptions* options,
                             bool handedOver);

// An open document to a file. False, nothing written, when the output is
// the document's own package file.
bool ConvertDocument(CDocument* document, const std::wstring& outputPath, const ConvertOptions* options);

// A file to a file.
bool ConvertFile(const std::wstring& inputPath, const std::wstring& outputPath,
                 const ConvertOptions* options);

// The page-object PDF writer over the document; null for a null document
// and while type 4 has no writer.
std::unique_ptr<IPDFMaker> CreatePDFMaker(CDocument* document, const ConvertOptions& options);

}  // namespace XK
