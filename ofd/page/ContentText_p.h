// Number texts of page content: how the content readers turn attribute
// texts into numbers and IDs, and floats back into texts. Internal to
// ofd/page/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ofd/package/NumberText.h"
#include "ofd/package/XmlLayer.h"

namespace XK {

// The leading decimal number of the text (WStringToFloat); 0 when there is
// none and also when it is out of the float range, so that no infinity
// reaches geometry.
float ReadContentNumber(const std::wstring& text);
// The number's integer part as an int, saturated to the int range.
int ReadContentInt(const std::wstring& text);
// An ID: leading white space and one '+' skipped, then the decimal digits
// read as an unsigned 32-bit number; anything after them (a fraction
// included) is dropped. 0 for no digits, a '-' and values beyond 32 bits.
uint32_t ReadContentID(const std::wstring& text);
// Replaces every non-finite value by 0.
void MakeFinite(float& value);
void MakeFinite(std::vector<float>& values);
void MakeFinite(OfdMatrix& matrix);
void MakeFinite(OfdBox& box);

// "%f" without trailing zeros and point; 0 as "0".
std::wstring ContentFloatText(float value);
bool SetContentFloat(XmlNodePtr node, const std::string& name, float value);
bool SetContentUInt(XmlNodePtr node, const std::string& name, uint32_t value);

// Reports an unknown attribute or child to the registry for the key.
void ReportUnknownContent(const std::string& documentKey);
void ReportUnknownNode(const std::string& documentKey, XmlNodePtr node);

}  // namespace XK
