// Integer texts of Document.xml and page records (MaxUnitID, IDs, DefaultCS,
// Rotate), read without the locale and never through a float, so that every
// 32-bit value survives exactly.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "ofd/package/Diagnostics.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

namespace number_parse_detail {

// The ASCII form of the leading number: blanks skipped, then an optional
// sign and the digits; the fraction and anything after it dropped.
inline std::string LeadingInteger(const std::wstring& text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\r' ||
                               text[i] == L'\n'))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    std::string digits;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        digits.push_back(static_cast<char>(text[i]));
        ++i;
    }
    return digits;
}

}  // namespace number_parse_detail

// A non-negative 32-bit number: "12.9" gives 12; a negative number, text
// without digits and a value beyond 32 bits give 0, and a non-empty text
// that gives 0 that way is recorded as a diagnostic under the element.
inline uint32_t ParseU32Text(const std::wstring& text, std::string_view element = {}) {
    bool negative = false;
    std::string digits = number_parse_detail::LeadingInteger(text, negative);
    uint32_t value = 0;
    bool read = false;
    if (!digits.empty() && !negative) {
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        (void)end;
        read = error == std::errc();
    }
    if (!read && !text.empty())
        ReportDiagnostic(DiagnosticSeverity::kWarning, element,
                         "\"" + WideToUtf8(text) + "\" is not an unsigned 32-bit number; 0 is used");
    return read ? value : 0;
}

// A signed 32-bit number, fraction dropped; 0 without digits or out of range.
inline int32_t ParseIntText(const std::wstring& text) {
    bool negative = false;
    std::string digits = number_parse_detail::LeadingInteger(text, negative);
    if (digits.empty()) return 0;
    if (negative) digits.insert(digits.begin(), '-');
    int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)end;
    return error == std::errc() ? value : 0;
}

}  // namespace XK
