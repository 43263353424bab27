// The text of a real number in written PDF content: the value is taken at
// single precision and written in plain decimal without the locale, "0" for
// zero, a leading "-" when negative, no exponent and no trailing zeros. The
// digits come from scaling the value by powers of ten until the rounded
// scaled value reaches 100000 or the scale reaches 1000000, so a number gets
// at least six significant digits and at most six decimals: 841.995 stays
// "841.995", 123456.789 becomes "123457", 0.0000001 becomes "0".
//
// NaN and the infinities have no PDF form; they are written as "0", and the
// call tells the caller so that it can count them in its diagnostics.
// Free functions, safe on any thread.
#pragma once

#include <string>

namespace XK {

// Appends the number's text; false (and "0" appended) when the value is NaN
// or infinite.
bool AppendPdfNumber(std::string& out, float value);

// The number's text on its own.
std::string PdfNumberText(float value);

// Integers in decimal.
void AppendPdfInteger(std::string& out, long long value);

}  // namespace XK
