#include "ofd/package/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

namespace XK {
namespace {

constexpr float kTolerance[] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f, 0.000001f};
constexpr float kPow10f[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f};
constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};

// The integer rule stops adding digits above this value, so that one more
// digit (at most 2147483639) still fits an int.
constexpr int kIntRuleLimit = 214748363;

// Exponents are saturated here; anything this large is far outside the
// double range either way.
constexpr int kExponentLimit = 100000;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// White space as the "C" locale's iswspace sees it.
bool IsCSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return static_cast<int>(c - L'0');
    if (c >= L'a' && c <= L'f') return static_cast<int>(c - L'a' + 10);
    if (c >= L'A' && c <= L'F') return static_cast<int>(c - L'A' + 10);
    return -1;
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// printf("%.*f") without the locale.
std::string FormatFixed(double value, int precision) {
    // A double has at most 309 integer digits; the precisions used here are
    // at most 6.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

template <typename Integer>
std::wstring FormatInteger(Integer value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::wstring(buffer, result.ptr);
}

// Removes trailing zeros, then a trailing '.', when the text has a '.' past
// its first character.
void TrimFraction(std::string& text) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0) return;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
}

// value rounded half away from zero to `decimals` (1 to 5) decimals, exactly.
// value * 10^decimals is exact in a double: 24 significant bits of the float
// times 5^decimals (at most 12 bits) times a power of two.
std::string FormatScaledExactly(float value, int decimals) {
    const double rounded = std::round(static_cast<double>(value) * kPow10[decimals]);
    std::string digits = FormatFixed(std::fabs(rounded), 0);
    const size_t width = static_cast<size_t>(decimals);
    if (digits.size() <= width) digits.insert(0, width + 1 - digits.size(), '0');
    digits.insert(digits.size() - width, 1, '.');
    if (rounded < 0) digits.insert(0, 1, '-');
    return digits;
}

// The decimal number at the start of [p, end): white space, an optional
// sign, digits with an optional '.', an optional exponent, read as a double
// (ScanNumber's float rules). Only ASCII characters can belong to it.
NumberReading ScanFloat(const wchar_t* begin, const wchar_t* end) {
    NumberReading reading;
    const wchar_t* p = begin;
    while (p != end && IsCSpace(*p)) ++p;
    std::string narrow;
    if (p != end && (*p == L'+' || *p == L'-')) {
        if (*p == L'-') narrow += '-';
        ++p;
    }
    reading.negative = narrow.starts_with('-');
    // Digits left of the first significant one do not count for the
    // magnitude estimate below.
    long long magnitude = 0;  // decimal exponent of the leading digit, plus one
    bool significant = false;
    bool anyDigit = false;
    for (; p != end && IsDigit(*p); ++p) {
        anyDigit = true;
        if (*p != L'0') significant = true;
        if (significant) {
            narrow += static_cast<char>(*p);
            if (magnitude < kExponentLimit) ++magnitude;
        }
    }
    if (p != end && *p == L'.') {
        const wchar_t* fraction = p + 1;
        if (fraction != end && IsDigit(*fraction)) anyDigit = true;
        if (anyDigit) {
            narrow += '.';
            for (p = fraction; p != end && IsDigit(*p); ++p) {
                if (*p != L'0' && !significant) significant = true;
                if (!significant && magnitude > -kExponentLimit) --magnitude;
                narrow += static_cast<char>(*p);
            }
        }
    }
    if (!anyDigit) return NumberReading{};
    reading.found = true;
    if (p != end && (*p == L'e' || *p == L'E')) {
        const wchar_t* q = p + 1;
        bool negativeExponent = false;
        if (q != end && (*q == L'+' || *q == L'-')) {
            negativeExponent = *q == L'-';
            ++q;
        }
        if (q != end && IsDigit(*q)) {
            int exponent = 0;
            for (; q != end && IsDigit(*q); ++q) {
                if (exponent < kExponentLimit) exponent = exponent * 10 + static_cast<int>(*q - L'0');
            }
            exponent = std::min(exponent, kExponentLimit);
            if (negativeExponent) exponent = -exponent;
            narrow += 'e';
            narrow += std::to_string(exponent);
            magnitude += exponent;
            p = q;
        }
    }
    reading.end = static_cast<size_t>(p - begin);
    if (!significant) {
        reading.value = reading.negative ? -0.0 : 0.0;
        return reading;
    }
    // A leading "-0" keeps from_chars' sign handling; from_chars wants at
    // least one digit before a '.'.
    if (narrow.starts_with("-.")) narrow.insert(1, 1, '0');
    else if (narrow.starts_with('.')) narrow.insert(0, 1, '0');

    double value = 0.0;
    const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) {
            reading.saturated = true;
            value = std::numeric_limits<double>::infinity();
        } else {
            value = 0.0;
        }
        reading.value = reading.negative ? -value : value;
        return reading;
    }
    if (result.ec != std::errc()) return NumberReading{};
    reading.value = value;
    return reading;
}

// Decimal or hexadecimal digits at the start of [begin, end), after white
// space and the sign the kind allows; the magnitude saturates at limit.
NumberReading ScanInteger(const wchar_t* begin, const wchar_t* end, NumberKind kind) {
    NumberReading reading;
    const wchar_t* p = begin;
    while (p != end && IsCSpace(*p)) ++p;
    if (p != end && (*p == L'+' || *p == L'-')) {
        reading.negative = *p == L'-';
        // Only a signed integer takes a '-'; an ID or a hexadecimal number
        // with one is no number at all.
        if (reading.negative && kind != NumberKind::kSignedInt) return NumberReading{};
        if (kind == NumberKind::kHex) return NumberReading{};
        ++p;
    }
    const bool hex = kind == NumberKind::kHex;
    if (hex && end - p >= 3 && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && HexDigitValue(p[2]) >= 0)
        p += 2;
    const int base = hex ? 16 : 10;
    const uint64_t limit = kind == NumberKind::kSignedInt
                               ? (reading.negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX})
                               : uint64_t{UINT32_MAX};
    uint64_t magnitude = 0;
    for (; p != end; ++p) {
        const int digit = hex ? HexDigitValue(*p) : (IsDigit(*p) ? static_cast<int>(*p - L'0') : -1);
        if (digit < 0) break;
        reading.found = true;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (magnitude > limit) {
            magnitude = limit;
            reading.saturated = true;
        }
    }
    if (!reading.found) return NumberReading{};
    reading.end = static_cast<size_t>(p - begin);
    reading.value = reading.negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
    return reading;
}

float ReadFloat(const wchar_t* p, const wchar_t* end) {
    // Beyond the float range a double becomes +-infinity (IEEE rounding).
    return static_cast<float>(ScanFloat(p, end).value);
}

// The integer rule: an optional '-', then decimal digits; digits stop being
// added once the value exceeds kIntRuleLimit.
int ReadInt(const wchar_t* p, const wchar_t* end) {
    bool negative = false;
    if (p != end && *p == L'-') {
        negative = true;
        ++p;
    }
    int value = 0;
    for (; p != end && IsDigit(*p) && value <= kIntRuleLimit; ++p)
        value = value * 10 + static_cast<int>(*p - L'0');
    return negative ? -value : value;
}

// A hexadecimal colour value: the family's hexadecimal number, which must
// fill the token. False when there is none.
bool ReadHexToken(const wchar_t* p, const wchar_t* end, long long& value) {
    const NumberReading reading = ScanInteger(p, end, NumberKind::kHex);
    if (!reading.found) return false;
    value = static_cast<long long>(reading.value);
    return true;
}

// Walks the space-separated tokens of a text.
class CTokenReader {
public:
    CTokenReader(const wchar_t* begin, const wchar_t* end) : m_begin(begin), m_pos(begin), m_end(end) {}
    explicit CTokenReader(const std::wstring& text)
        : CTokenReader(text.data(), text.data() + text.size()) {}

    bool Next(const wchar_t*& tokenBegin, const wchar_t*& tokenEnd) {
        while (m_pos != m_end && *m_pos == L' ') ++m_pos;
        if (m_pos == m_end) return false;
        tokenBegin = m_pos;
        while (m_pos != m_end && *m_pos != L' ') ++m_pos;
        tokenEnd = m_pos;
        return true;
    }

    size_t Offset() const { return static_cast<size_t>(m_pos - m_begin); }

private:
    const wchar_t* m_begin;
    const wchar_t* m_pos;
    const wchar_t* m_end;
};

size_t ParseFloats(const std::wstring& text, float* values, size_t wanted) {
    size_t count = wanted;
    ParseFloatValues(text.data(), text.size(), values, count);
    return count;
}

uint32_t ClampByte(int value) { return static_cast<uint32_t>(std::clamp(value, 0, 255)); }

}  // namespace

// ---- Comparison and scalar parsing -----------------------------------------

bool IsNearlyEqual(float a, float b, int digits) {
    const int index = std::clamp(digits, 0, 6);
    return std::fabs(a - b) < kTolerance[index];
}

float WStringToFloat(const std::wstring& text) {
    return ReadFloat(text.data(), text.data() + text.size());
}

NumberReading ReadNumber(std::wstring_view text, NumberKind kind) {
    const wchar_t* begin = text.data();
    const wchar_t* end = begin + text.size();
    return kind == NumberKind::kFloat ? ScanFloat(begin, end) : ScanInteger(begin, end, kind);
}

uint32_t ReadDecimalId(std::wstring_view text) {
    const NumberReading reading = ReadNumber(text, NumberKind::kDecimalId);
    return reading.found && !reading.saturated ? static_cast<uint32_t>(reading.value) : 0;
}

int32_t ReadSignedInt(std::wstring_view text) {
    return static_cast<int32_t>(ReadNumber(text, NumberKind::kSignedInt).value);
}

double ReadFloat(std::wstring_view text) { return ReadNumber(text, NumberKind::kFloat).value; }

uint32_t ReadHex(std::wstring_view text) {
    return static_cast<uint32_t>(ReadNumber(text, NumberKind::kHex).value);
}

bool IsAllDigits(const std::wstring& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// ---- Formatting ------------------------------------------------------------

std::wstring IntToWString(int value) { return FormatInteger(value); }

std::wstring FloatToWString(int decimals, float value) {
    if (value == 0.0f || !std::isfinite(value)) return L"0";
    std::string text;
    if (decimals == 0) {
        // Half away from zero; printed exactly whatever the size.
        const double rounded = std::round(static_cast<double>(value));
        if (rounded == 0.0) return L"0";
        return Widen(FormatFixed(rounded, 0));
    }
    if (decimals >= 1 && decimals <= 5) {
        // The scaled value goes through a float on purpose: that is the
        // rounding other OFD producers apply, and saved parts stay byte for
        // byte what they expect.
        const float scaled = value * kPow10f[decimals];
        const double rounded = std::round(static_cast<double>(scaled));
        if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
            rounded <= static_cast<double>(std::numeric_limits<int32_t>::max())) {
            const int32_t units = static_cast<int32_t>(rounded);
            text = FormatFixed(units / kPow10[decimals], decimals);
        } else {
            // Too large for the 32-bit step: round the exact value instead.
            text = FormatScaledExactly(value, decimals);
        }
    } else {
        text = FormatFixed(static_cast<double>(value), 6);
    }
    TrimFraction(text);
    if (text == "-0") return L"0";
    return Widen(text);
}

std::wstring PointToWString(float x, float y, int decimals) {
    return FloatToWString(decimals, x) + L' ' + FloatToWString(decimals, y);
}

std::wstring BoxToWString(float x, float y, float width, float height, int decimals) {
    return FloatArrayToWString({x, y, width, height}, decimals);
}

std::wstring BoxToWString(const OfdBox& box, int decimals) {
    return BoxToWString(box.x, box.y, box.width, box.height, decimals);
}

std::wstring MatrixToWString(float a, float b, float c, float d, float e, float f, int decimals) {
    return FloatArrayToWString({a, b, c, d, e, f}, decimals);
}

std::wstring MatrixToWString(const OfdMatrix& m, int decimals) {
    return MatrixToWString(m.a, m.b, m.c, m.d, m.e, m.f, decimals);
}

std::wstring FloatArrayToWString(const std::vector<float>& values, int decimals) {
    std::wstring text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += L' ';
        text += FloatToWString(decimals, values[i]);
    }
    return text;
}

std::wstring IntArrayToWString(const std::vector<int>& values) {
    std::wstring text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += L' ';
        text += FormatInteger(values[i]);
    }
    return text;
}

std::wstring DeltaListToWString(const std::vector<float>& values, int decimals) {
    // Decimal counts that FloatToWString prints with six decimals compare
    // with six digits too; IsNearlyEqual alone would turn a negative count
    // into a tolerance of 1 and merge values that are written apart.
    const int digits = (decimals < 0 || decimals > 5) ? 6 : decimals;
    std::wstring text;
    size_t a = 0;
    while (a < values.size()) {
        size_t run = 1;
        while (a + run < values.size() && IsNearlyEqual(values[a + run], values[a], digits)) ++run;
        if (!text.empty()) text += L' ';
        if (run > 1) {
            text += L"g ";
            text += FormatInteger(run);
            text += L' ';
        }
        text += FloatToWString(decimals, values[a]);
        a += run;
    }
    return text;
}

std::wstring ColorToWString(int kind, uint32_t color) {
    const auto byte = [color](int shift) { return FormatInteger((color >> shift) & 0xFFu); };
    switch (kind) {
        case kColorKindGray:
            return byte(0);
        case kColorKindRgb:
            return byte(16) + L' ' + byte(8) + L' ' + byte(0);
        case kColorKindCmyk:
            return byte(24) + L' ' + byte(16) + L' ' + byte(8) + L' ' + byte(0);
        default:
            return std::wstring();
    }
}

// ---- Parsing ---------------------------------------------------------------

void ParseFloatArray(const std::wstring& text, std::vector<float>& values) {
    CTokenReader reader(text);
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;
    while (reader.Next(begin, end)) values.push_back(ReadFloat(begin, end));
}

void ParseIntArray(const std::wstring& text, std::vector<int>& values) {
    CTokenReader reader(text);
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;
    while (reader.Next(begin, end)) values.push_back(ReadInt(begin, end));
}

size_t ParseFloatValues(const wchar_t* text, size_t length, float* values, size_t& count) {
    const size_t wanted = count;
    count = 0;
    if (text == nullptr || values == nullptr) return 0;
    CTokenReader reader(text, text + length);
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;
    size_t after = 0;
    while (count < wanted && reader.Next(begin, end)) {
        values[count++] = ReadFloat(begin, end);
        after = reader.Offset();
    }
    return after;
}

int ParsePoint(const std::wstring& text, float& x, float& y) {
    float values[2] = {0.0f, 0.0f};
    const size_t count = ParseFloats(text, values, 2);
    x = values[0];
    y = values[1];
    return count == 2 ? 1 : 0;
}

int ParseNumberPair(const std::wstring& text, float& first, float& second) {
    float values[2] = {0.0f, 0.0f};
    const size_t count = ParseFloats(text, values, 2);
    first = values[0];
    second = count == 1 ? values[0] : values[1];
    return static_cast<int>(count);
}

bool ParseBox(const std::wstring& text, OfdBox& box) {
    float values[4];
    if (ParseFloats(text, values, 4) != 4) return false;
    box = OfdBox{values[0], values[1], values[2], values[3]};
    return true;
}

bool ParseMatrix(const std::wstring& text, OfdMatrix& matrix) {
    if (text.empty()) return false;
    float values[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    ParseFloats(text, values, 6);
    matrix = OfdMatrix{values[0], values[1], values[2], values[3], values[4], values[5]};
    return true;
}

bool ParseDeltaList(const std::wstring& text, std::vector<float>& values, bool& usedRepeatForm,
                    size_t maxEntries) {
    const size_t expansionLimit = std::min(maxEntries, kMaxDeltaListSize);
    usedRepeatForm = false;
    CTokenReader reader(text);
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;
    while (reader.Next(begin, end)) {
        if (*begin != L'g') {
            if (values.size() >= kMaxDeltaListSize) return false;
            values.push_back(ReadFloat(begin, end));
            continue;
        }
        const wchar_t* countBegin = nullptr;
        const wchar_t* countEnd = nullptr;
        const wchar_t* valueBegin = nullptr;
        const wchar_t* valueEnd = nullptr;
        if (end - begin > 1) {
            // Producers also write the count right after the 'g' ("g3 1").
            countBegin = begin + 1;
            countEnd = end;
        } else if (!reader.Next(countBegin, countEnd)) {
            break;
        }
        if (!reader.Next(valueBegin, valueEnd)) break;
        const int repeat = ReadInt(countBegin, countEnd);
        const float value = ReadFloat(valueBegin, valueEnd);
        usedRepeatForm = true;
        if (repeat <= 0) continue;
        const size_t room = kMaxDeltaListSize - std::min(values.size(), kMaxDeltaListSize);
        if (static_cast<size_t>(repeat) > room && expansionLimit == kMaxDeltaListSize) {
            values.insert(values.end(), room, value);
            return false;
        }
        // Past what the caller can use, a run is not expanded further.
        const size_t usable = expansionLimit - std::min(values.size(), expansionLimit);
        if (static_cast<size_t>(repeat) > usable) {
            values.insert(values.end(), usable, value);
            continue;
        }
        values.insert(values.end(), static_cast<size_t>(repeat), value);
    }
    return true;
}

bool ParseColorValue(const std::wstring& text, int components, int bitsPerComponent,
                     uint32_t& color) {
    if (text.empty()) return false;
    if (components < 1 || components > 4 || bitsPerComponent < 1 || bitsPerComponent > 16)
        return false;
    const float max = static_cast<float>((1u << bitsPerComponent) - 1u);

    CTokenReader reader(text);
    const wchar_t* begin = nullptr;
    const wchar_t* end = nullptr;
    if (!reader.Next(begin, end)) return true;  // spaces only: nothing to set

    uint32_t packed = 0;
    for (int i = 0; i < components; ++i) {
        if (i > 0 && !reader.Next(begin, end)) return false;
        long long value = 0;
        if (*begin == L'#') {
            if (!ReadHexToken(begin + 1, end, value)) return false;
        } else {
            value = ReadInt(begin, end);
        }
        if (value < 0 || static_cast<double>(value) > static_cast<double>(max)) return false;
        const int scaled = static_cast<int>(static_cast<float>(value) / max * 255.0f);
        packed |= (static_cast<uint32_t>(scaled) & 0xFFu) << (8 * (components - 1 - i));
    }
    // Anything after the last component means the text holds more
    // components than the colour space has; so does a run of two or more
    // blanks at the end, which other readers take for one more (empty)
    // component. One trailing blank is harmless.
    if (reader.Next(begin, end)) return false;
    const size_t last = text.find_last_not_of(L' ');
    if (text.size() - last - 1 >= 2) return false;
    color |= packed;
    return true;
}

bool GetPaletteColor(int colorSpaceKind, int bitsPerComponent,
                     const std::vector<std::wstring>& palette, int index, uint32_t& color) {
    color = 0;
    if (index < 0 || static_cast<size_t>(index) >= palette.size()) return false;
    const std::wstring& entry = palette[static_cast<size_t>(index)];
    if (entry.empty()) return false;
    const int components =
        colorSpaceKind == kColorKindGray ? 1 : (colorSpaceKind == kColorKindCmyk ? 4 : 3);
    return ParseColorValue(ToUpperW(entry), components, bitsPerComponent, color);
}

// ---- Colour conversions ----------------------------------------------------

uint32_t RgbToGray(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFFu;
    const uint32_t g = (rgb >> 8) & 0xFFu;
    const uint32_t b = rgb & 0xFFu;
    return (30 * r + 59 * g + 11 * b) / 100;
}

uint32_t CmykToGray(uint32_t cmyk) {
    const uint32_t c = (cmyk >> 24) & 0xFFu;
    const uint32_t m = (cmyk >> 16) & 0xFFu;
    const uint32_t y = (cmyk >> 8) & 0xFFu;
    const uint32_t k = cmyk & 0xFFu;
    // 30 c + 59 m + 11 y is at most 25500, so the difference stays >= 0.
    return (25500 - 30 * c - 59 * m - 11 * y) * (255 - k) / 25500;
}

uint32_t CmykToArgb(uint8_t alpha, uint32_t cmyk) {
    const uint32_t c = (cmyk >> 24) & 0xFFu;
    const uint32_t m = (cmyk >> 16) & 0xFFu;
    const uint32_t y = (cmyk >> 8) & 0xFFu;
    const uint32_t k = cmyk & 0xFFu;
    const uint32_t r = 255 - std::min<uint32_t>(255, c + k);
    const uint32_t g = 255 - std::min<uint32_t>(255, m + k);
    const uint32_t b = 255 - std::min<uint32_t>(255, y + k);
    return (static_cast<uint32_t>(alpha) << 24) | (r << 16) | (g << 8) | b;
}

uint32_t RgbToCmyk(uint32_t rgb) {
    const uint32_t c = 255 - ((rgb >> 16) & 0xFFu);
    const uint32_t m = 255 - ((rgb >> 8) & 0xFFu);
    const uint32_t y = 255 - (rgb & 0xFFu);
    const uint32_t k = std::min({c, m, y});
    return (c << 24) | (m << 16) | (y << 8) | k;
}

uint32_t PackColorComponents(int kind, int red, int green, int blue) {
    const uint32_t rgb = (ClampByte(red) << 16) | (ClampByte(green) << 8) | ClampByte(blue);
    if (kind == kColorKindGray) return RgbToGray(rgb);
    if (kind == kColorKindCmyk) return RgbToCmyk(rgb);
    return rgb;
}

// ---- Strings and package paths ---------------------------------------------

std::wstring ToUpperW(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return out;
}

std::wstring ToLowerW(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

std::string ToLowerA(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::ptrdiff_t FindExtensionStart(const std::wstring& text) {
    const size_t dot = text.rfind(L'.');
    if (dot == std::wstring::npos) return -1;
    return static_cast<std::ptrdiff_t>(dot + 1);
}

void NormalizeSlashes(std::wstring& path) { std::replace(path.begin(), path.end(), L'\\', L'/'); }

std::wstring StripLeadingChar(const std::wstring& text, wchar_t ch) {
    const size_t first = text.find_first_not_of(ch);
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

std::wstring TrimTrailingChar(const std::wstring& text, wchar_t ch) {
    const size_t last = text.find_last_not_of(ch);
    return last == std::wstring::npos ? std::wstring() : text.substr(0, last + 1);
}

std::wstring ParentPath(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"/\\:");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

namespace {

// text without its trailing runs of ch.
std::wstring_view WithoutTrailing(std::wstring_view text, wchar_t ch) {
    const size_t last = text.find_last_not_of(ch);
    return last == std::wstring_view::npos ? std::wstring_view() : text.substr(0, last + 1);
}

}  // namespace

// Works on views of its arguments and builds the result once: documents
// resolve a path per page while they open.
std::wstring JoinPackagePath(const std::wstring& base, const std::wstring& relative) {
    if (relative.empty()) return base;
    if (relative[0] == L'/') return relative;

    const bool absoluteBase = !base.empty() && base[0] == L'/';
    std::wstring_view folder = WithoutTrailing(base, L'/');
    std::wstring_view rest = WithoutTrailing(relative, L'/');
    for (;;) {
        if (rest.starts_with(L"./") || rest == L".") {
            rest.remove_prefix(std::min<size_t>(2, rest.size()));
        } else if (rest.starts_with(L"../") || rest == L"..") {
            rest.remove_prefix(std::min<size_t>(3, rest.size()));
            // Up one folder; at the package root there is nothing to drop.
            const size_t slash = folder.rfind(L'/');
            if (slash == std::wstring_view::npos || slash == 0) folder = {};
            else folder = WithoutTrailing(folder.substr(0, slash), L'/');
        } else {
            break;
        }
    }
    std::wstring joined;
    if (folder.empty()) {
        joined.reserve(rest.size() + 1);
        if (absoluteBase) joined += L'/';
        joined += rest;
        return joined;
    }
    if (rest.empty()) return std::wstring(folder);
    joined.reserve(folder.size() + 1 + rest.size());
    joined += folder;
    joined += L'/';
    joined += rest;
    return joined;
}

}  // namespace XK
