/*
 * Converts between the attribute texts of page content and numbers, and passes unknown-content
 * reports on to the document registry. Reads go through Finite, so geometry gets 0 in place of an
 * infinity or NaN; IDs bypass float and keep all 32 bits. Writers format the value first and
 * return what the attribute setter returns.
 */
#include "ofd/page/ContentText_p.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "ofd/package/CDocumentRegistry.h"

namespace XK {

namespace {

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

float ReadContentNumber(const std::wstring& text) { return Finite(WStringToFloat(text)); }

int ReadContentInt(const std::wstring& text) {
    const float value = ReadContentNumber(text);
    // The float constant rounds up to 2147483648, the first value an int cannot hold. The cast is
    // undefined from there on, while the next smaller float, 2147483520, still converts.
    if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

uint32_t ReadContentID(const std::wstring& text) { return ReadDecimalId(text); }

void MakeFinite(float& value) { value = Finite(value); }

void MakeFinite(std::vector<float>& values) {
    for (float& value : values) value = Finite(value);
}

void MakeFinite(OfdMatrix& m) {
    for (float* v : {&m.a, &m.b, &m.c, &m.d, &m.e, &m.f}) *v = Finite(*v);
}

void MakeFinite(OfdBox& box) {
    for (float* v : {&box.x, &box.y, &box.width, &box.height}) *v = Finite(*v);
}

std::wstring ContentFloatText(float value) { return FloatToWString(6, value); }

bool SetContentFloat(XmlNodePtr node, const std::string& name, float value) {
    return XmlSetAttribute(node, name, ContentFloatText(value));
}

bool SetContentUInt(XmlNodePtr node, const std::string& name, uint32_t value) {
    char buffer[16];
    // to_chars writes no terminator, so the string ends at result.ptr; 4294967295 needs ten
    // characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return XmlSetAttributeA(node, name, std::string(buffer, result.ptr));
}

void ReportUnknownContent(const std::string& documentKey) {
    if (!documentKey.empty()) GetDocumentRegistry()->MarkUnknownContent(documentKey, true);
}

void ReportUnknownNode(const std::string& documentKey, XmlNodePtr node) {
    if (!documentKey.empty())
        GetDocumentRegistry()->MarkUnknownNode(documentKey, XmlGetNodeType(node), true);
}

}  // namespace XK
