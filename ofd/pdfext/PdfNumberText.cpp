#include "ofd/pdfext/PdfNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace XK {

namespace {

void AppendUnsigned(std::string& out, uint64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

}  // namespace

bool AppendPdfNumber(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out.push_back('0');
        return false;
    }
    if (value == 0.0f) {  // -0 too
        out.push_back('0');
        return true;
    }
    const bool negative = value < 0.0f;
    const float magnitude = std::fabs(value);
    if (magnitude >= 100000.0f) {
        // Six significant digits are reached before the point: the rounded
        // integer, exactly (a float this large needs no more than to_chars'
        // fixed form without decimals; it never uses an exponent there).
        if (negative) out.push_back('-');
        char digits[64];
        const auto written = std::to_chars(digits, digits + sizeof digits,
                                           static_cast<double>(std::round(magnitude)), std::chars_format::fixed, 0);
        out.append(digits, written.ptr);
        return true;
    }
    // The products are taken at single precision, as the value is.
    int64_t scale = 1;
    int64_t scaled = std::llround(magnitude);
    while (scaled < 100000 && scale < 1000000) {
        scale *= 10;
        scaled = std::llround(magnitude * static_cast<float>(scale));
    }
    if (scaled == 0) {
        out.push_back('0');
        return true;
    }
    if (negative) out.push_back('-');
    AppendUnsigned(out, static_cast<uint64_t>(scaled / scale));
    int64_t fraction = scaled % scale;
    if (fraction == 0) return true;
    out.push_back('.');
    scale /= 10;
    while (fraction != 0) {
        out.push_back(static_cast<char>('0' + fraction / scale));
        fraction %= scale;
        scale /= 10;
    }
    return true;
}

std::string PdfNumberText(float value) {
    std::string out;
    AppendPdfNumber(out, value);
    return out;
}

void AppendPdfInteger(std::string& out, long long value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

}  // namespace XK
