// What the converters that write OFD share: the package written whole or
// reported failed, and pictures stored as multimedia resources.
#pragma once

#include <cstdint>
#include <string>

namespace XK {

class CDocument;
class CStreamRef;
class CWriteCreator;
class IFileStream;

// Start, Continue and Close of the creator on the output with default save
// options; true only when every step succeeded, so a package that was not
// written whole never counts as converted.
bool WriteOfdPackage(CWriteCreator& creator, IFileStream* output);

// A new multimedia resource of type "Image" in the document's resources
// whose file holds the bytes, named "Image" with the format as extension
// ("jpg", "png", "bmp", "jb2"); its ID, or 0 when no resource can be made
// (nothing is left behind then).
uint32_t AddImageResource(CDocument* document, const std::string& bytes, const std::wstring& format);
// The same over a stream the resource shares (a file's bytes are then read
// when the package is written, never copied into memory first).
uint32_t AddImageResource(CDocument* document, const CStreamRef& stream, const std::wstring& format);

// The local time as OFD writes document dates: "2024-03-05T09:07:05".
std::wstring LocalDateTimeText();

}  // namespace XK
