// Helpers shared by the signature records (CSigns, CSign, CSignRef,
// CStamp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/package/NumberText.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

class CDocument;

namespace sign_detail {

// The open document of the key; empty for an empty key or none.
std::shared_ptr<CDocument> FindDocument(const std::string& key);

// A package path as a Reference's FileRef: '\' read as '/', one leading '/'.
std::wstring FileRefOf(const std::wstring& path);

std::wstring DecimalText(uint64_t value);

// Boxes are equal when their edges are equal as floats.
bool SameBox(const OfdBox& a, const OfdBox& b);

}  // namespace sign_detail
}  // namespace XK
