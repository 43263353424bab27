// The font records of the content-stream converter: one per distinct font
// of the document, made when a text first uses the font and written out
// after the last page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/CPDF_Dictionary.h"

namespace XK {

class Font;

struct OfdToPdfFontRecord {
    const Font* font = nullptr;  // the document's font cache owns it
    // The Type0 font dictionary (indirect), filled when the fonts finish.
    CPDF_Dictionary dict;
    uint32_t objNum = 0;
    // "JF%d", unique in the document.
    std::string name;
    // Codes are numbered as the glyphs are first used; the subset of the
    // program is embedded after the last page.
    // The font's own TrueType program is subset and shows the text itself;
    // otherwise the subset is a carrier's, for invisible text only.
    bool trueType = false;
    uint32_t carrierGlyph = 0;
    // code -> glyph of the source program, and back.
    std::map<uint32_t, uint32_t> glyphOfCode;
    std::map<uint32_t, uint32_t> codeOfGlyph;
    // code -> advance width in 1/1000 em, and code -> Unicode text.
    std::map<uint32_t, int> widths;
    std::map<uint32_t, std::u32string> unicodes;
    std::unique_ptr<IXK_EmbedFontEx> subset;
};

namespace ofdtopdf {

// The ToUnicode CMap of the codes: bfchar blocks of at most 100 entries
// (one empty block when there are none), the text as UTF-16 (a character
// above U+FFFF as its surrogate pair).
std::string BuildToUnicode(const std::map<uint32_t, std::u32string>& unicodes);

}  // namespace ofdtopdf

}  // namespace XK
