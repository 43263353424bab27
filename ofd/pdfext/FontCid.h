// The CIDs of a CID-keyed CFF face (bare or inside an OpenType font): a PDF
// CIDFont over such a program shows a code as the glyph that the program's
// charset gives that CID, so writers that embed the program name glyphs
// by their CIDs.
#pragma once

#include <cstdint>

namespace XK {

class Font;

// Whether the font's face is a CID-keyed CFF font.
bool IsCidKeyedFont(const Font& font);
// The CID of the face's glyph (FreeType's glyph index: for a bare CFF
// program already the CID, inside OpenType the program's glyph order); -1
// when the face is not CID-keyed or the glyph has none.
int64_t CidOfGlyph(const Font& font, uint32_t glyph);

}  // namespace XK
