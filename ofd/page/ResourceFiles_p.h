// Helpers shared by the resource classes: the package-file pass of fonts,
// multimedia objects and colour spaces, whole-stream copies, and the
// document of an entry. Private to ofd/page.
#pragma once

#include <cstdint>
#include <string>

#include "ofd/package/IFileStream.h"

namespace XK {

class CDocument;
class CResource;
class CResourceObject;
class CSaveContext;

namespace resource_files {

// Copies above this size share the source stream instead of a memory copy;
// an entry stream holds its package's archive open, so the share outlives
// the source document.
inline constexpr uint64_t kLargeFileLimit = 0x4000000;

// The open document of the entry's owner part; null without owner or when
// the document is not registered.
CDocument* OwnerDocument(const CResourceObject& object);

// The package file of an entry at save: data from the added parts is
// written as a new entry when writeBit is set; otherwise the stored file is
// copied (signature or encipherment) or kept by the unchanged-part rules.
// Nothing for an empty name or without owner.
void FilePass(CSaveContext* context, CResource* owner, const std::wstring& name, bool writeBit);

// The whole stream read into a new memory stream; the stream itself when
// its size is 0; empty when it cannot be read.
CStreamRef ReadIntoMemory(const CStreamRef& stream);

// The lower-case text after the last '.' of name; fallback when there is
// no '.' or nothing follows it.
std::wstring ExtensionOf(const std::wstring& name, const std::wstring& fallback);

// Path of the parent folder (before the last separator).
std::wstring FolderOf(const std::wstring& path);

}  // namespace resource_files
}  // namespace XK
