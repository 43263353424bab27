// A font subset builder that hands back the subset as a new stream: the PDF
// and trace converters use it.
//
// It works like IXK_EmbedFontEx (see there for marking, numbering and
// symbol fonts), but keeps its own copy of the program, so the caller's
// bytes may go once the builder is made, and an unknown glyph maps to 0
// rather than -1. The copy and the subset are held in memory: no file is
// written. A builder is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace XK {

class Font;
class IFileStream;

class IXK_EmbedFont {
public:
    // The subset's number of a source glyph after a successful BuildSubset;
    // 0 before one, for glyph 0, and for glyphs the subset does not hold.
    // Symbol fonts: the glyph itself.
    virtual int32_t MapCode(uint32_t glyph) const = 0;
    // A new memory stream (one reference, the caller's) holding the subset
    // font; null when no glyph was marked (symbol fonts need none) or the
    // subset cannot be made.
    virtual IFileStream* BuildSubset() = 0;
    virtual ~IXK_EmbedFont() = default;

    // False, nothing marked, for glyph 0 and glyphs beyond the face.
    virtual bool MarkGlyph(uint32_t glyph) = 0;
    virtual void MarkCodePoint(uint32_t codePoint) = 0;
    virtual bool IsSymbolFont() const = 0;
};

// A builder over a copy of face faceIndex's program. Null for no bytes, a
// face index the program does not have, and a program that is no OpenType
// / TrueType font.
std::unique_ptr<IXK_EmbedFont> CreateEmbedFont(const uint8_t* data, size_t size, int faceIndex);
// The same over the program of a loaded font (the face chosen as
// CreateEmbedFontExFromFont chooses it). Null for a null font or one
// without program.
std::unique_ptr<IXK_EmbedFont> CreateEmbedFontFromFont(const Font* font);

}  // namespace XK
