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
    // The whole program is embedded and the codes are its glyph numbers;
    // otherwise the codes are numbered as the glyphs are first used and a
    // subset is embedded.
    bool wholeProgram = false;
    // Subsets: code -> glyph of the source program, in first-use order.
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
