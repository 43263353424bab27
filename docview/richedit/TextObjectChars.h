// The characters of a text object as an editor shows them: every character
// of its text codes in order, a code below 255 inside a glyph
// transformation (CGTransform) replaced by the Unicode value of its glyph
// when the font's encoding knows one, control characters, lone surrogates
// and values past U+10FFFF left out. The text box editor and the
// page-object editor load their text through it.
#pragma once

#include <QString>

namespace XK {
class CPage;
class CTextObject;
}  // namespace XK

// The page gives the font (none: the glyph transformations are not mapped).
QString TextObjectChars(XK::CPage* page, XK::CTextObject* text);
// Whether any text code of the object has text.
bool TextObjectHasText(const XK::CTextObject* text);
