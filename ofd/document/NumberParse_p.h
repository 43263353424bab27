// Integer texts of Document.xml and page records (MaxUnitID, IDs, DefaultCS,
// Rotate), read by the number readers of NumberText.h: without the locale
// and never through a float, so that every 32-bit value survives exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ofd/package/Diagnostics.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

// A non-negative 32-bit number: "12.9" gives 12; a negative number, text
// without digits and a value beyond 32 bits give 0, and a non-empty text
// that gives 0 that way is recorded as a diagnostic under the element.
inline uint32_t ParseU32Text(const std::wstring& text, std::string_view element = {}) {
    const NumberReading reading = ReadNumber(text, NumberKind::kDecimalId);
    const bool read = reading.found && !reading.saturated;
    if (!read && !text.empty())
        ReportDiagnostic(DiagnosticSeverity::kWarning, element,
                         "\"" + WideToUtf8(text) + "\" is not an unsigned 32-bit number; 0 is used");
    return read ? static_cast<uint32_t>(reading.value) : 0;
}

// A signed 32-bit number, fraction dropped; 0 without digits; values out of
// range saturate.
inline int32_t ParseIntText(const std::wstring& text) { return ReadSignedInt(text); }

}  // namespace XK
