// A loaded font: a MuPDF font over a FreeType face, with what the OFD font
// code needs beside it — whether the program came from the document, the
// substitute record of a font chosen by name, and the queries of the text
// drawing and extraction (glyph widths and boxes, the adjusted ascent, the
// Unicode-to-glyph walk over the face's character maps).
//
// This header shows no MuPDF type; code inside ofd/pdfext/ reaches the MuPDF
// font through FontFz.h.
//
// Threads: a loaded font may be shared by threads. Every query that calls
// FreeType on the face holds MuPDF's FreeType lock; the loaders run on one
// thread before the font is shared. Faces of installed fonts are shared
// between fonts through a process-wide cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace XK {

namespace PdfExt {
struct FontAccess;
}

// Style flags of font requests.
enum FontFlag : uint32_t {
    kFontFlagFixedPitch = 0x1,
    kFontFlagSerif = 0x2,
    kFontFlagSymbolic = 0x4,
    kFontFlagItalic = 0x40,
    kFontFlagBold = 0x40000,
};

// How a font chosen by name stands in for the request.
struct FontSubstitute {
    std::string family;  // family of the chosen face (UTF-8)
    int charset = 0;     // Windows charset: 0 ANSI, 1 default, 2 symbol, 128, 129, 134, 136, ...
    // The weight to draw at: the text drawing emboldens a face that is not
    // bold itself when this is above 400; 0 asks for no emboldening.
    int weight = 400;
    // Slant to synthesise, in degrees (negative leans right); 0 none.
    int italicAngle = 0;
    // No installed family answered: the face is the catalogue's general
    // fallback (the caller usually asks for SimSun's stand-in instead).
    bool generic = false;
    // The installed file of the face and its index in the file; empty for
    // MuPDF's built-in faces. Editors register the same file with their
    // own text layout so that what they lay out is what the page draws.
    std::string file;
    int faceIndex = 0;
};

// A glyph box in units of 1/1000 em, y upwards.
struct FontGlyphBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Font-format indices of GetFontFormat.
enum FontFormat : int {
    kFontFormatNone = -1,
    kFontFormatTrueType = 0,
    kFontFormatCFF = 1,
    kFontFormatType1 = 2,
    kFontFormatCIDType1 = 3,
    kFontFormatType42 = 4,
    kFontFormatBDF = 5,
    kFontFormatPCF = 6,
    kFontFormatPFR = 7,
    kFontFormatWindowsFNT = 8,
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // ---- loading (each replaces what the font held) -------------------------
    // A font program from the document; the bytes are copied. False, and no
    // face, when they are no font MuPDF can read (a creation failure is
    // logged).
    bool LoadEmbedded(const uint8_t* data, size_t size);
    // An installed font chosen by name through the catalogue and the
    // Chinese stand-ins (see FontMapper.h); the font gets a substitute
    // record. Code page 0 asks for none; charset codes (134, ...) are taken
    // where a code page is meant. False when not even a fallback loads.
    bool LoadSubst(const std::string& faceName, bool trueType, uint32_t flags, int weight, int italicAngle,
                   int codePage, bool vertical);
    // The face of an installed file (shared with other fonts of the same
    // file and index); not embedded, no substitute record.
    bool LoadInstalled(const std::string& path, int index);

    bool HasFace() const;
    bool IsEmbedded() const;
    bool IsVertical() const;
    // Null unless the font was loaded by LoadSubst.
    FontSubstitute* GetSubstitute();
    const FontSubstitute* GetSubstitute() const;

    // ---- names and style of the face ----------------------------------------
    std::string GetFamilyName() const;
    std::string GetStyleName() const;
    // The substitute's family for a substitute; otherwise the family, plus
    // " " and the style unless the style is "Regular".
    std::string GetFaceName() const;
    std::string GetPostScriptName() const;
    bool IsBold() const;
    bool IsItalic() const;

    // ---- metrics (1/1000 em unless stated) -------------------------------------
    int GetUnitsPerEm() const;
    // ascender * 1000 / units per EM (the raw value when that is 0).
    int GetAscent() const;
    int GetDescent() const;
    // The ascent and descent of text extraction: embedded SimSun, KaiTi,
    // KaiTi_GB2312, FZXiaoBiaoSong, FangSong_GB2312 and SimHei programs
    // scale by 256 units (when the EM is neither 0 nor 256), and an
    // embedded "FzBookMaker..." face of EM 1000 with ascender 1 and
    // descender 0 gets 859 / -241; otherwise GetAscent / GetDescent.
    int GetAscentAdjusted() const;
    int GetDescentAdjusted() const;
    // FontFormat index of FreeType's format name; -1 without face.
    int GetFontFormat() const;
    // CharsetMaskFromOS2 of the face's OS/2 table (0x2 without one).
    uint32_t GetCodePageMask() const;
    // The Windows charset the face declares: OS/2 code pages (bit 16 Thai
    // 222, 17 128, 18 134, 20 136, 19 or 21 129, 31 symbol 2) and the
    // encoding of the selected character map, or of the first map when none
    // is selected (Johab or Wansung 129, Big5
    // 136, GB2312 134, symbol 2). When several apply the first of 134, 136,
    // 128, 129, 222, 2 wins; 0 when none does or without face.
    int DeduceCharset() const;
    // Advance of the glyph loaded unscaled; 0 when it does not load.
    int GetGlyphWidth(uint32_t glyph) const;
    bool GetGlyphBBox(uint32_t glyph, FontGlyphBox& box) const;
    // The face's box (for SFNT faces the head table's xMin, yMin, xMax,
    // yMax); false without face.
    bool GetFaceBBox(FontGlyphBox& box) const;
    // The number of glyphs of the face; 0 without face.
    int GetGlyphCount() const;
    // The advance of every glyph, 0 to GetGlyphCount() - 1, read from the
    // metrics tables without loading the glyphs (one call for a whole CJK
    // face); empty without face.
    std::vector<int> GetGlyphWidths() const;
    // Whether every glyph of the face has the same advance.
    bool IsFixedPitch() const;
    // The face has exactly one character map, Apple Roman.
    bool HasOnlyAppleRomanCharmap() const;
    // The face has no Unicode map but a Microsoft symbol map.
    bool IsSymbolOnly() const;

    // ---- Unicode encoding ------------------------------------------------------
    // The glyph of a Unicode code point: the Unicode map's answer when the
    // face has one (0 included); else the symbol map, then the Apple Roman
    // map, when they give a glyph; else the GB2312 map at the character's
    // GBK code; 0 when no map resolves it. The code itself without face.
    uint32_t GlyphFromCharCode(uint32_t code) const;
    // The first code, over the face's maps in order, whose glyph is the
    // argument; -1 when none or without face.
    int64_t CharCodeFromGlyph(uint32_t glyph) const;
    // The (code point, glyph) pairs of the face's Unicode maps only: the
    // Windows BMP map (3,1), the Unicode platform's maps (0,x) and the
    // Windows full map (3,10), in the face's order, each walked in code
    // order; pairs with glyph 0 are left out. Symbol, Apple Roman and CJK
    // code-page maps are not Unicode and are passed over.
    std::vector<std::pair<uint32_t, uint32_t>> GetUnicodeMapEntries() const;

    // ---- program ---------------------------------------------------------------
    // The font program the face reads (the document's bytes for an embedded
    // font); null and 0 when unknown. Valid while the font lives.
    const uint8_t* GetProgramData() const;
    size_t GetProgramSize() const;
    // The index of the face in its program (a face of a collection file);
    // 0 for a single font or without face.
    int GetFaceIndex() const;

private:
    friend struct PdfExt::FontAccess;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace XK
