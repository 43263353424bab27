// The HarfBuzz side of the font subset builders (IXK_EmbedFont.h,
// IXK_EmbedFontEx.h): one face of an OpenType / TrueType program (a face of a
// collection by index), the glyphs and code points marked on it, and the
// subset made from them with hb-subset.
//
// hb-subset numbers the kept glyphs by ascending source glyph over the
// closure of the marks (composite components and CFF seac parts join it;
// glyph 0 stays the missing glyph), and that numbering is known only once
// the whole set is. So marking and numbering are separate steps: mark
// every glyph first, Build, Commit once the program is safely handed on,
// then ask Lookup. Layout features are left out of the closure: the text
// addresses glyphs directly, and substitution targets would only grow the
// subset and shift the numbers.
//
// Symbol fonts ("Symbol", "Wingdings", "Wingdings 2", "Wingdings 3",
// "ZapfDingbats" as PostScript or family name, ASCII case ignored) are not
// subset: Build gives the program unchanged (the face alone, when it lies in
// a collection) and Lookup answers every glyph with itself.
//
// The builder reads the program in place: the bytes must stay valid and
// unchanged until Build has returned for the last time. Lookup needs them
// no more. Internal to ofd/page/; used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace XK {

class CFontSubsetBuilder {
public:
    ~CFontSubsetBuilder();
    CFontSubsetBuilder(const CFontSubsetBuilder&) = delete;
    CFontSubsetBuilder& operator=(const CFontSubsetBuilder&) = delete;

    // Null for no bytes, a face index outside the program's faces, and a
    // program HarfBuzz finds no glyphs in (Type 1, PCF, damaged data).
    static std::unique_ptr<CFontSubsetBuilder> Open(const uint8_t* data, size_t size, int faceIndex);
    // The index of the face of a collection whose PostScript name this is;
    // 0 for a single font, an empty name, or when no face has the name.
    static int FindFaceIndex(const uint8_t* data, size_t size, const std::string& postscriptName);

    bool IsSymbolFont() const { return m_symbol; }
    uint32_t GetGlyphCount() const { return m_glyphCount; }
    const std::string& GetPostScriptName() const { return m_postscriptName; }

    // Marks a source glyph for the subset; false, nothing marked, for glyph
    // 0 and glyphs at or beyond the glyph count.
    bool MarkGlyph(uint32_t glyph);
    // Keeps the code point in the subset's character map (its glyph joins
    // the subset when the face maps it).
    void MarkCodePoint(uint32_t codePoint);
    bool HasMarkedGlyphs() const { return !m_glyphs.empty(); }
    size_t GetMarkedGlyphCount() const { return m_glyphs.size(); }

    // The subset program in out (replaced) and its numbering, held until
    // Commit. False when no glyph is marked or HarfBuzz fails; out is then
    // left as it was. Symbol fonts give their program.
    bool Build(std::vector<uint8_t>& out);
    // Makes the numbering of the last successful Build the one Lookup
    // answers: the caller has kept its program.
    void Commit();
    bool IsBuilt() const { return m_built; }
    // The subset's number of a source glyph after a committed Build; -1
    // before one, for glyph 0 and for glyphs the subset does not hold.
    // Symbol fonts: the glyph itself.
    int64_t Lookup(uint32_t glyph) const;

private:
    CFontSubsetBuilder() = default;

    struct HbHandles;
    std::unique_ptr<HbHandles> m_hb;
    std::vector<uint32_t> m_glyphs;      // marked, in first-mark order
    std::vector<uint8_t> m_glyphMarked;  // one flag per source glyph
    std::vector<uint32_t> m_codePoints;
    std::unordered_map<uint32_t, uint32_t> m_oldToNew;
    std::unordered_map<uint32_t, uint32_t> m_pending;  // of the last Build
    std::string m_postscriptName;
    uint32_t m_glyphCount = 0;
    bool m_symbol = false;
    bool m_built = false;
};

}  // namespace XK
