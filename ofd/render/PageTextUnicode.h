// Character classes of the page text: which characters join two lines
// without a separator (ideographs and the scripts written like them), which
// characters are written right to left, and how a character code becomes a
// unit of the page text.
//
// Pure functions over constant tables: callable from any thread.
#pragma once

#include <cstdint>

namespace XK {

// Ideographs, kana, Hangul, CJK radicals and compatibility forms, halfwidth
// katakana, CJK vertical forms and the curly quotation marks; within the CJK
// symbols block only the iteration and numeral marks.
bool IsIdeographic(uint32_t code);

// Whether the character's bidirectional class is R or AL (Hebrew, Arabic,
// Syriac, Thaana, N'Ko, ... and the unassigned code points that default to
// those classes).
bool IsRightToLeft(uint32_t code);

// The unit a character code gives in the page text: the code itself for a
// Unicode scalar value; U+FFFD for 0 (no code could be found for the glyph);
// U+00B7 for a surrogate or a value above U+10FFFF.
wchar_t PageTextUnit(uint32_t code);

}  // namespace XK
