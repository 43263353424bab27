// The font records of the content-stream converter: one per distinct font
// of the document, made when a text first uses the font and written out
// after the last page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/PdfPredefinedCMap.h"

namespace XK {

class Font;

// How a font that the PDF names without its program (an installed font
// when fonts are not embedded) encodes its characters, by the Windows
// character set its code pages declare.
struct SystemFontEncoding {
    int charset = 0;
    // A Type0 font over a predefined CMap; else a simple TrueType font.
    bool cjk = false;
    // Simple fonts: 1252 for WinAnsiEncoding, else the code page whose
    // upper half the Differences name.
    int codePage = 1252;
    // Type0 fonts: the CMap, the CIDSystemInfo it belongs to.
    std::string cmapName;
    std::string ordering;
    int supplement = 0;
    // The iconv name of the character codes ("CP1252", "UCS-2BE", "CP950").
    std::string iconvName;
};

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
    // The font's own CID-keyed CFF program is subset; its codes are the
    // glyphs' CIDs, which the subset's charset keeps.
    bool cff = false;
    uint32_t carrierGlyph = 0;
    // code -> glyph of the source program, and back.
    std::map<uint32_t, uint32_t> glyphOfCode;
    std::map<uint32_t, uint32_t> codeOfGlyph;
    // code -> advance width in 1/1000 em, and code -> Unicode text.
    std::map<uint32_t, int> widths;
    std::map<uint32_t, std::u32string> unicodes;
    std::unique_ptr<IXK_EmbedFontEx> subset;

    // A font named without its program: codes are the characters' codes in
    // the encoding (one or more bytes), widths go under the code (simple
    // fonts) or its CID (Type0 fonts).
    bool system = false;
    SystemFontEncoding encoding;
    const PredefinedCMap* cmap = nullptr;  // the converter keeps the CMaps
    std::map<std::string, std::u32string> unicodeOfCode;
    std::map<uint32_t, int> cidWidths;
    int simpleWidths[224] = {};  // codes 32..255
};

namespace ofdtopdf {

// The Windows character set of a face's code-page mask (CharsetMaskFromOS2):
// the first of GB2312, Shift-JIS, Big5, Hangul, ANSI, symbol, Thai, Greek,
// East European, Turkish, Hebrew, Arabic, Baltic and Russian it covers,
// else 1 (default).
int CharsetOfCodePageMask(uint32_t mask);
// The encoding of a system font of that character set.
SystemFontEncoding SystemEncodingOfCharset(int charset);
// The character's code in the iconv encoding; empty when it has none.
std::string EncodeCharacter(const std::string& iconvName, char32_t c);
// The character of a one-byte code of the code page; 0 when none.
char32_t DecodeCodePageByte(int codePage, unsigned char byte);

}  // namespace ofdtopdf

}  // namespace XK
