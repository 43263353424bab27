// A font subset builder that writes into the caller's stream: the font
// embedding of a save and the PDF converter use it.
//
// A builder holds one face of a font program. The caller marks the glyphs
// its text uses (MarkGlyph) and the characters whose glyphs the subset's
// character map must keep (MarkCodePoint), then writes the subset
// (WriteSubset), and only then asks the new glyph numbers (MapCode): the
// subset keeps the marked glyphs, their composite components and glyph 0,
// numbered densely by ascending source glyph (glyph 0 stays 0, the missing
// glyph), so a number is known only when the whole set is. Marks 40, 7,
// 40, 12 give 7 -> 1, 12 -> 2, 40 -> 3.
//
// The subset is an OpenType font of the source's flavour: TrueType outlines
// stay 'glyf', CFF outlines stay 'CFF '. Symbol fonts ("Symbol",
// "Wingdings", "Wingdings 2", "Wingdings 3", "ZapfDingbats", by PostScript
// or family name, ASCII case ignored) are never subset: WriteSubset writes
// the program unchanged (the face alone when it lies in a collection) and
// MapCode returns every glyph as it is.
//
// Nothing is written to disk. A builder is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace XK {

class Font;
class IFileStream;

class IXK_EmbedFontEx {
public:
    // The subset's number of a source glyph after a successful WriteSubset;
    // -1 before one, for glyph 0, and for glyphs the subset does not hold.
    // Symbol fonts: the glyph itself.
    virtual int32_t MapCode(uint32_t glyph) const = 0;
    // Appends the subset font to a writable stream. False, nothing written,
    // for a null stream, when no glyph was marked (symbol fonts need none)
    // or when the subset cannot be made; the numbering of an earlier
    // successful call then stays. May be called again (after more marks).
    virtual bool WriteSubset(IFileStream* stream) = 0;
    virtual ~IXK_EmbedFontEx() = default;
    // Components of composite glyphs join the subset by themselves when it
    // is written; nothing is left to resolve. Kept for callers that ask.
    virtual void ResolveComponents() = 0;

    // False, nothing marked, for glyph 0 and glyphs beyond the face.
    virtual bool MarkGlyph(uint32_t glyph) = 0;
    virtual void MarkCodePoint(uint32_t codePoint) = 0;
    virtual bool IsSymbolFont() const = 0;
    virtual uint32_t GetGlyphCount() const = 0;
};

// A builder over face faceIndex of the program. The bytes are not copied:
// they must stay valid and unchanged while the builder lives. Null for no
// bytes, a face index the program does not have, and a program that is no
// OpenType / TrueType font (Type 1, bitmap formats, damaged data).
std::unique_ptr<IXK_EmbedFontEx> CreateEmbedFontEx(const uint8_t* data, size_t size, int faceIndex);
// The same over the program of a loaded font: for a collection, the face
// whose PostScript name is the font's (else the first). The font must
// outlive the builder. Null for a null font or one without program.
std::unique_ptr<IXK_EmbedFontEx> CreateEmbedFontExFromFont(const Font* font);

}  // namespace XK
