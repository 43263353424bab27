// Helpers over the OFD document model that several tools share: the RGB
// colour space and font resources new content refers to, the box of a
// path object, and the dates of the document information. They run on the
// document's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "app/helpers/DateTimeText.h"
#include "ofd/package/NumberText.h"

namespace XK {
class CDocument;
class CFont;
class CPathObject;
class CResources;
class CSign;
}  // namespace XK

// The ID of the first RGB colour-space resource; one is added when there is
// none. 0 for a null list or when no resource can be added.
uint32_t GetRgbColorSpaceId(XK::CResources* resources);

// Whether the font resource carries a font program of its own (a program
// removed until the next save does not count).
bool HasFontProgram(const XK::CFont* font);

// The ID of the first font resource whose FontName or FamilyName equals
// name and that carries no font program of its own (an embedded program,
// often a subset, cannot draw new text); when there is none a font
// resource with that FontName and FamilyName is added. 0 for a null list,
// an empty name or when no resource can be added.
uint32_t GetFontResourceId(XK::CResources* resources, const QString& name);

// The same for a font of a given style (bits: 1 Serif, 2 Bold, 4 Italic,
// 8 FixedWidth) and Charset: the first such resource of that name, style
// and Charset without a program of its own, else a new one with both
// names, the Charset and the style bits.
uint32_t GetStyledFontResourceId(XK::CResources* resources, const QString& name, uint32_t style, int charset);

// A new multimedia resource of Type "Image" whose file
// ("Image_<n>.<extension>") holds a copy of the bytes; its ID, or 0 (and
// nothing left) for a null list, no bytes or when a step fails.
uint32_t AddImageResource(XK::CResources* resources, const QByteArray& bytes, const std::wstring& extension);

// The box of the path's outline points moved by the object's Boundary
// origin, then mapped through its CTM when applyCtm is set; the Boundary
// when the path has no points; a zero box for a null object.
XK::OfdBox GetPathObjectBounds(XK::CPathObject* object, bool applyCtm);

// Stamps now (DateTimeText) into the document information: the
// creation date when it is empty, the modification date always. False
// when the document has no inline document information to stamp.
bool TouchDocInfoDates(XK::CDocument* document, const QDateTime& now = AppNow());

// The two inputs of a signature's seal picture: the stored (or newly set)
// seal file, empty when the signature has none, and the signed value.
// False when the seal file cannot be read.
bool ReadSignatureInputs(XK::CSign* sign, std::vector<uint8_t>& sealFile, std::vector<uint8_t>& signedValue);
