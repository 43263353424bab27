// Number, geometry, colour and package-path texts.
//
// OFD keeps numbers, points, boxes, matrices, number lists, colours and part
// paths as attribute and element texts. Every reader and writer converts them
// here, so that a whole package is written in one number style: a requested
// number of decimals, trailing zeros removed, single spaces between numbers
// and the "g" repeat form in glyph position lists.
//
// Numbers are single-precision floats, texts are wide strings. No function
// here looks at the C or C++ locale: numbers are read with std::from_chars
// and written with std::to_chars, so a decimal comma locale changes nothing.
// All functions are free of shared state and safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace XK {

// A rectangle as OFD writes it: origin, then extent.
struct OfdBox {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// An affine matrix as OFD writes it ("a b c d e f"): x' = a*x + c*y + e,
// y' = b*x + d*y + f.
struct OfdMatrix {
    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;
    float e = 0;
    float f = 0;
};

// Colour kinds used by ColorToWString and PackColorComponents.
inline constexpr int kColorKindGray = 1;
inline constexpr int kColorKindRgb = 2;
inline constexpr int kColorKindCmyk = 3;

// ParseDeltaList never lets a list grow beyond this many entries, so that a
// text such as "g 200000000 1" cannot exhaust memory.
inline constexpr size_t kMaxDeltaListSize = size_t{1} << 20;

// ---- Comparison and scalar parsing -----------------------------------------

// Whether |a - b|, computed in single precision, is below 10^-digits; digits
// below 0 count as 0, above 6 as 6. False when either value is NaN.
bool IsNearlyEqual(float a, float b, int digits);

// The leading number of the text, read the way the C library's wtof reads a
// decimal number: leading white space, an optional sign, digits with an
// optional '.', an optional exponent. 0 when there is no number. Values
// beyond the float range give +-infinity, values below it 0.
float WStringToFloat(const std::wstring& text);

// True when the text is not empty and holds only '0' to '9'.
bool IsAllDigits(const std::wstring& text);

// ---- Reading one number ----------------------------------------------------
//
// One reader per kind of number, over one scanner with one set of rules:
//  - leading white space (space, tab, line feed, vertical tab, form feed,
//    carriage return) is skipped;
//  - the number is the longest start of the rest that its kind allows, and
//    what follows is ignored: NumberReading::end says where it stopped, for
//    a caller that must refuse trailing text;
//  - a value beyond the kind's range saturates at the nearest bound (a
//    float at +-infinity, as the C library's strtod) and is marked
//    saturated; a float too small for a double becomes 0 of its sign;
//  - "inf", "nan" and hexadecimal floats are no numbers; nothing depends on
//    the locale.
enum class NumberKind : uint8_t {
    // An object ID: an optional '+' and decimal digits, unsigned 32 bits.
    // A '.' or an exponent ends it ("12.9" and "1e3" are 12 and 1).
    kDecimalId,
    // An optional sign and decimal digits, signed 32 bits; a '.' ends it.
    kSignedInt,
    // An optional sign, digits with an optional '.', an optional exponent.
    kFloat,
    // An optional "0x" or "0X" and hexadecimal digits, unsigned 32 bits.
    kHex,
};

struct NumberReading {
    bool found = false;      // at least one digit was read
    bool negative = false;   // led by '-' (kinds without sign: found is false)
    bool saturated = false;  // beyond the kind's range; value is the bound
    size_t end = 0;          // index just after the number; 0 when none
    double value = 0;        // exact for every 32-bit integer
};

NumberReading ReadNumber(std::wstring_view text, NumberKind kind);

// The readers of each kind, with the value they give when there is no
// number. An ID that is missing, negative or beyond 32 bits is 0 (no ID):
// the bound would name another object.
uint32_t ReadDecimalId(std::wstring_view text);
int32_t ReadSignedInt(std::wstring_view text);
double ReadFloat(std::wstring_view text);
uint32_t ReadHex(std::wstring_view text);

// ---- Formatting ------------------------------------------------------------

std::wstring IntToWString(int value);

// The number with at most `decimals` decimals, trailing zeros and a trailing
// '.' removed:
//  - zero (either sign) gives "0";
//  - 0 decimals: rounded half away from zero;
//  - 1 to 5 decimals: value * 10^decimals is stored as a float and rounded
//    half away from zero, and the result is that integer / 10^decimals.
//    When that integer does not fit 32 bits (|value| >= 21474.83647 for 5
//    decimals) the exact value is rounded half away from zero instead;
//  - other decimal counts: six decimals.
// NaN and infinity give "0"; a value that rounds to zero never gives "-0".
std::wstring FloatToWString(int decimals, float value);

// "x y", "x y width height" and "a b c d e f" of FloatToWString texts.
std::wstring PointToWString(float x, float y, int decimals);
std::wstring BoxToWString(float x, float y, float width, float height, int decimals);
std::wstring BoxToWString(const OfdBox& box, int decimals);
std::wstring MatrixToWString(float a, float b, float c, float d, float e, float f, int decimals);
std::wstring MatrixToWString(const OfdMatrix& matrix, int decimals);

// The numbers joined by single spaces; empty for an empty list.
std::wstring FloatArrayToWString(const std::vector<float>& values, int decimals);
std::wstring IntArrayToWString(const std::vector<int>& values);

// A glyph position list with runs written as "g <count> <value>". A run is
// every following element IsNearlyEqual (same decimals) to its first
// element, so [1, 1.04, 1.08] with 1 decimal gives "g 3 1".
std::wstring DeltaListToWString(const std::vector<float>& values, int decimals);

// Kind 1 (gray): the low byte; kind 2 (0x00RRGGBB): "R G B"; kind 3
// (0xCCMMYYKK): "C M Y K"; any other kind: empty.
std::wstring ColorToWString(int kind, uint32_t color);

// ---- Parsing ---------------------------------------------------------------
//
// Numbers are separated by the space character only; any other character
// belongs to a token. Floats are read like WStringToFloat. Integers follow
// the integer rule: an optional '-', then decimal digits up to the first
// other character; digits stop being added once the value exceeds
// 214748363 (so it never overflows); no digits give 0.

// Appends every token of the text to the list (which is not cleared).
void ParseFloatArray(const std::wstring& text, std::vector<float>& values);
void ParseIntArray(const std::wstring& text, std::vector<int>& values);

// Reads tokens of text[0, length) into values until `count` values are read
// or the text ends, and sets count to the number read. Returns the index just
// after the last token read (0 when none was). Null text or values read
// nothing.
size_t ParseFloatValues(const wchar_t* text, size_t length, float* values, size_t& count);

// Reads up to two numbers, missing ones 0. Returns 1 when two were read,
// else 0.
int ParsePoint(const std::wstring& text, float& x, float& y);

// Reads up to two numbers; with only one, second repeats first; with none,
// both are 0. Returns how many were read (0, 1 or 2).
int ParseNumberPair(const std::wstring& text, float& first, float& second);

// Sets the box from the first four numbers when there are at least four and
// returns true; otherwise leaves it untouched and returns false.
bool ParseBox(const std::wstring& text, OfdBox& box);

// For a non-empty text sets the six values from the first six numbers,
// missing ones 0, and returns true; an empty text leaves the matrix untouched
// and returns false.
bool ParseMatrix(const std::wstring& text, OfdMatrix& matrix);

// Appends the list, expanding "g <count> <value>" into count copies of value
// (none for a count of 0 or below). usedRepeatForm is set to whether a
// complete "g" group was met, so a writer can keep the form it read. An
// unfinished "g" group at the end ends the parsing. Returns false, with the
// list holding kMaxDeltaListSize entries, when the expansion would pass that
// limit. A "g" group expands only as far as maxEntries entries in all
// (values written out are always taken): a caller that knows how many
// entries can be used sizes the expansion by that.
bool ParseDeltaList(const std::wstring& text, std::vector<float>& values, bool& usedRepeatForm,
                    size_t maxEntries = kMaxDeltaListSize);

// Reads a colour of `components` (1 to 4) values of `bitsPerComponent` (1 to
// 16) bits, each written in decimal ("255") or in hexadecimal led by '#'
// ("#FF"), separated by spaces. Each value v is scaled to a byte,
// truncate(v / (2^bits - 1) * 255), and ORed into color, the first component
// in the highest byte used (so "255 0 0" gives 0xFF0000). Callers start from
// 0.
// Fails for an empty text, a missing component, a negative value, a value
// above 2^bits - 1, a '#' without hexadecimal digits, or any token after the
// last component. A text of spaces only succeeds and sets nothing.
bool ParseColorValue(const std::wstring& text, int components, int bitsPerComponent,
                     uint32_t& color);

// The index-th palette entry, upper-cased and read with ParseColorValue using
// 1 component for colour-space kind 1 (gray), 4 for kind 3 (CMYK) and 3
// otherwise. color is set to 0 first. False for an index outside the palette,
// an empty entry or an entry that does not parse.
bool GetPaletteColor(int colorSpaceKind, int bitsPerComponent,
                     const std::vector<std::wstring>& palette, int index, uint32_t& color);

// ---- Colour conversions (integer arithmetic, results truncated) ------------

// (30 R + 59 G + 11 B) / 100 of 0x00RRGGBB.
uint32_t RgbToGray(uint32_t rgb);
// (25500 - 30 C - 59 M - 11 Y) * (255 - K) / 25500 of 0xCCMMYYKK.
uint32_t CmykToGray(uint32_t cmyk);
// 0xAARRGGBB with R = 255 - min(255, C + K), likewise G from M and B from Y.
uint32_t CmykToArgb(uint8_t alpha, uint32_t cmyk);
// 0xCCMMYYKK with C = 255 - R, M = 255 - G, Y = 255 - B, K = min(C, M, Y);
// K is not taken out of C, M and Y.
uint32_t RgbToCmyk(uint32_t rgb);
// Components clamped to 0..255; kind 1 gives RgbToGray, kind 3 RgbToCmyk,
// any other kind 0x00RRGGBB.
uint32_t PackColorComponents(int kind, int red, int green, int blue);

// ---- Strings and package paths ---------------------------------------------

// ASCII letters change case; every other character is kept.
std::wstring ToUpperW(const std::wstring& text);
std::wstring ToLowerW(const std::wstring& text);
std::string ToLowerA(const std::string& text);

// The index just after the last '.', or -1 when there is none.
std::ptrdiff_t FindExtensionStart(const std::wstring& text);

// Turns every '\' into '/'.
void NormalizeSlashes(std::wstring& path);

// Copy without the leading run of ch (with '/': package path to zip entry
// name).
std::wstring StripLeadingChar(const std::wstring& text, wchar_t ch);
// Copy without the trailing run of ch.
std::wstring TrimTrailingChar(const std::wstring& text, wchar_t ch);

// The part before the last '/', '\' or ':'; empty when there is none.
std::wstring ParentPath(const std::wstring& path);

// Resolves a part reference against the folder it is relative to:
//  - an empty relative path gives the base;
//  - a relative path starting with '/' is absolute in the package and is
//    returned as it is;
//  - otherwise leading "./" and "../" segments (and a relative path that is
//    just "." or "..") are applied to the base, then the two are joined with
//    one '/'.
// "../" never climbs above the package root: with nothing left in the base
// it is dropped. A base starting with '/' stays absolute. Only '/' separates
// segments: callers holding '\' run NormalizeSlashes first. Segments inside
// the relative path ("a/../b") are kept as they are.
std::wstring JoinPackagePath(const std::wstring& base, const std::wstring& relative);

}  // namespace XK
