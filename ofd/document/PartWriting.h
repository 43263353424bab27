// Helpers shared by the part writers of the document model: the namespace of
// part files, building a part document from a root element, and the rules by
// which a part file is handed to the save context.
//
// A part that is new or changed is serialised and handed on with write-entry
// 1, reference 1 and encrypt = IsEncrypting. An unchanged part is copied from
// the stored package (write-entry 0, so that a signature being built or the
// encrypter still sees it) when the context must copy unchanged parts, kept
// when the context keeps unchanged parts, and otherwise left alone.
#pragma once

#include <string>

#include "ofd/package/XmlLayer.h"

namespace XK {

class CSaveContext;

// The OFD namespace, bound to the prefix "ofd" on the root of every part.
inline constexpr const char* kOfdNamespaceUri = "http://www.ofdspec.org/2016";
inline constexpr const char* kOfdPrefix = "ofd";

// A new document with the unattached element as root and the "ofd" prefix
// declared on it; null (the element freed) when either step fails.
XmlDocHandle* NewPartDocument(XmlNodePtr root);

// Serialises the document into a memory stream named after the path and
// hands it to the context as a rewritten part: {1, 1, IsEncrypting}. The
// document stays the caller's. False when the context is null or the
// serialisation or the write fails.
bool WriteXmlPartDocument(CSaveContext* context, XmlDocHandle* document, const std::wstring& path);

// The unchanged-part rule for the part at path of the document with key:
// copied through the registry (write-entry 0) when the context must copy
// unchanged parts (and, when not enciphered, also kept when the context keeps
// unchanged parts, so that the stored entry survives a keep-marked-only
// save), kept when it keeps unchanged parts, else nothing. Returns
// what it did: 1 copied, 2 kept, 0 nothing (also when the copy found no
// stored part).
int WriteUnchangedPart(CSaveContext* context, const std::string& documentKey,
                       const std::wstring& path);

// Renumbers copied content in document order: every ID attribute gets a
// fresh object ID, and resource, draw-parameter, composite-unit and
// attachment references are mapped through the context's ID map. A
// reference without a number is left alone. Strict: false as soon as the
// map cannot give an ID; otherwise such a reference keeps its old value.
bool RenumberCopiedContent(XmlNodePtr root, CSaveContext* context, bool strict = true);

// A part path relative to base ('\' turned into '/'), as JoinPackagePath
// resolves it.
std::wstring ResolvePartPath(const std::wstring& base, const std::wstring& relative);
// Appends the child, or frees it when it cannot be appended; null allowed.
void AppendOwned(XmlNodePtr parent, XmlNodePtr child);

}  // namespace XK
