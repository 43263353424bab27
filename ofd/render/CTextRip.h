// Draws one OFD text object, the text overlays of a render context, and
// gives the glyph outlines of a text for clip areas.
//
// Placement. Every TextCode starts at its X, Y (a TextCode without X or Y
// takes the value of the last TextCode of the object that had one); each
// further glyph moves by the next DeltaX / DeltaY entry, counted by glyph
// items, not characters: glyph advance widths never move the pen, and
// ReadDirection moves nothing. CGTransform entries replace CodeCount
// characters from CodePosition on by their Glyphs, when the font is the
// document's own program; in any other font the glyph indices mean nothing,
// and the covered characters are drawn through its character map on the
// transform's DeltaX slots (one character per glyph slot; further
// characters follow at their advance, slots without a character stay
// empty). A glyph is turned by CharDirection, slanted by Italic (unless the
// face is italic), widened by HScale and scaled by Size; the text matrix
// (CTM moved by the Boundary origin, then the rip matrix) takes the
// object's space to the device.
//
// Fonts. The text's font comes from the document's font cache. Where no
// program of the document draws them, the characters below U+2E80 of
// Song, FangSong and Hei text come from an installed half-width face (the
// Windows faces give ASCII half an em; see FontAliases.h). A character
// the font lacks goes into a one-glyph run of a fallback font: for an
// embedded font the installed font of its FontName, and when that lacks it
// too, or for a font that is not embedded, SimSun's stand-in (宋体, code
// page 134) for a CJK character, else the installed family that covers it.
// A character no font provides, or whose fallback font cannot be made,
// leaves an invisible glyph item, so that later glyphs keep their DeltaX
// slots. Glyph 0 of the face "Marlett" is drawn as it is.
//
// Routes. Text at Weight 400 in plain colours is device text (MuPDF's
// glyph cache); other weights draw the glyph outlines at the weight (the
// document's glyph cache, CDocument::GetGlyphCache); patterns and shadings
// fill through a clip of the glyph outlines over the Boundary box. Weight is
// clamped to 100 ... 900 on every route.
//
// A rip is made for one call (Draw, DrawOverlayText or BuildTextOutline)
// and used by one thread. Page, object, device and options are borrowed;
// fonts belong to the document's font cache, except the fonts of an
// overlay, which the rip loads and frees itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/TextDevice.h"
#include "ofd/render/CObjectRip.h"

namespace XK {

class CColor;
class CGlyphCache;
class CTextCode;
class CTextCodeGroup;
class CTextObject;
class Font;
struct RipOverlay;

// Glyphs drawn with one font in one device call.
struct GlyphRun {
    std::vector<FXTEXT_CHARPOS> items;
    // One per item: the character's code point, 0 for CGTransform glyphs.
    std::vector<uint32_t> unicodes;
    Font* font = nullptr;  // borrowed
};

// True for code points of the CJK ideographs and compatibility forms, the
// CJK symbols, kana, Hangul, Yi, bopomofo, braille, dingbats, the
// miscellaneous symbols and the private use area: the characters that take
// SimSun's stand-in as their fallback.
bool IsCJKCodePoint(uint32_t codePoint);

class CTextRip : public CObjectRip {
public:
    static constexpr int kMinWeight = 100;
    static constexpr int kMaxWeight = 900;
    // tan 12 degrees: the slant of Italic text in a face that is not italic.
    static constexpr float kItalicSlant = 0.2126f;

    // object: the text object; null for a rip that draws overlays.
    CTextRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
             CGraphicObject* object);
    ~CTextRip() override;

    // 0 drawn or nothing to draw (draw alpha 0 included); -1 without device,
    // page, object or font, or when patterned or shaded text has no glyph
    // outline.
    int Draw(int alpha, const CFX_GraphStateData* graphState) override;

    // A free text at (x, y) of the overlay space, which the matrix (identity
    // when null), then the rip matrix, take to the device; the font is
    // chosen by name (weight 700 and italic are synthesised when the face
    // lacks them). Glyphs advance by their widths; y stays. False for no
    // text, no font name or a name that gives no face.
    bool DrawOverlayText(float x, float y, const wchar_t* text, const CFX_Matrix* matrix, const std::string& fontName,
                         float size, uint32_t color, int weight, bool italic);
    // The text overlay of a render context; false for another kind.
    bool DrawOverlay(const RipOverlay* overlay);
    // The runs of an overlay text in the font, in drawing order: a one-glyph
    // run for each character drawn from a fallback font (loaded into
    // ownedFonts), then the run of every other character.
    std::vector<GlyphRun> BuildOverlayRuns(float x, float y, const wchar_t* text, Font& font, float size,
                                           int glyphWeight, std::vector<std::unique_ptr<Font>>& ownedFonts);

    // Appends the outlines of every glyph of the text (font: the text's own
    // when null) at its clamped weight, mapped from the object's space by
    // the matrix (unmapped when null). False without page, text object or
    // font.
    bool BuildTextOutline(Font* font, const CFX_Matrix* matrix, CFX_PathData& out);

    // The object's space to the device: CTM moved by the Boundary origin,
    // then the rip matrix.
    CFX_Matrix GetTextMatrix() const;

    // ---- glyph building -----------------------------------------------------------
    // The per-glyph matrix for the font: CharDirection's quarter turn, the
    // italic slant, the mirror that the negated size undoes, HScale.
    void BuildGlyphMatrix(const Font* font);
    const CFX_Matrix& GetGlyphMatrix() const { return m_glyphMatrix; }
    // The glyphs of one TextCode group, appended to current (whose font
    // must be set) and runs; runs closed for fallback glyphs go into runs.
    // The caller appends current when it holds glyphs. False for a missing
    // group, TextCode or font, and for an empty text. Groups of one object
    // are built in order on one rip (X and Y carry over).
    bool BuildGlyphRuns(std::vector<GlyphRun>& runs, const CTextCodeGroup* group, GlyphRun& current);

    // ---- fonts ----------------------------------------------------------------------
    // An installed font by family name, cached in the document (the first
    // request of a name decides its style).
    Font* GetSystemFont(const std::string& family, uint32_t styleFlags, int codePage);
    // The installed font named like the text's font resource, in its Bold
    // and Italic; null when the Font names no font resource.
    virtual Font* GetStyledSystemFont();
    // The installed half-width face for the characters below U+2E80 of the
    // text (GetLatinStandInFamily); null when there is none.
    virtual Font* GetLatinStandInFont();
    // A cached fallback font for a character the reference font lacks.
    virtual Font* GetFallbackFont(const Font* reference, uint32_t codePoint);
    // The same font, uncached: owned by the caller.
    static std::unique_ptr<Font> LoadFallbackFont(const Font* reference, uint32_t codePoint);
    // The document's glyph cache; null without page or open document.
    CGlyphCache* GetGlyphCache();

    // ---- colours ----------------------------------------------------------------------
    // The effective FillColor or StrokeColor is a pattern or shading.
    bool HasComplexColor() const;

private:
    struct FontTraits {
        bool symbol = false;   // a symbol map and no Unicode map
        bool marlett = false;  // face name "Marlett"
        bool italic = false;
    };
    const FontTraits& TraitsOf(const Font* font);
    static void FallbackRequest(const Font* reference, uint32_t codePoint, std::string& family, uint32_t& flags,
                                int& codePage);

    // A glyph item made for a character, and the font it is drawn in.
    struct PlacedGlyph {
        const Font* font = nullptr;
        uint32_t glyph = 0;
    };
    int AddGlyphs(std::vector<GlyphRun>& runs, const CTextCodeGroup* group, const CTextCode* textCode,
                  const std::wstring& text, size_t index, float& x, float& y, GlyphRun& current);
    // One character through the font's character map, or a fallback font:
    // on its DeltaX slot (the pen moves to it), or else at (x, y) outside
    // the slot count.
    PlacedGlyph AddCharacter(std::vector<GlyphRun>& runs, const CTextCode* textCode, uint32_t ch, bool first,
                             bool onSlot, float& x, float& y, GlyphRun& current);
    // The characters of a CGTransform drawn in a font that is not the
    // document's program: one per slot of the transform's glyphs, further
    // characters at their advance after the slot, slots without a
    // character left empty.
    void AddCoveredCharacters(std::vector<GlyphRun>& runs, const CTextCode* textCode, const std::wstring& text,
                              size_t index, size_t codeCount, size_t glyphCount, float& x, float& y,
                              GlyphRun& current);
    // The pen movement of a placed glyph's advance width, in object space.
    void GlyphAdvance(const PlacedGlyph& placed, float& dx, float& dy) const;
    void GetGlyphDelta(const std::vector<GlyphRun>& runs, const CTextCode* textCode, float& dx, float& dy, bool first,
                       const GlyphRun& run) const;
    void AppendGlyph(uint32_t glyph, uint32_t externalId, float x, float y, uint32_t codePoint, bool symbol,
                     GlyphRun& run) const;

    // The trace replacement route: the page's trace pass replaced the text.
    int DrawReplacedText(int alpha, const CFX_GraphStateData* graphState);
    bool BuildReplacedGlyphs(std::vector<GlyphRun>& runs, const CTextCodeGroup* group, GlyphRun& current);

    // One run in the text's plain colours (graph state in object space).
    void DrawRun(const GlyphRun& run, const CFX_Matrix& textMatrix, const CFX_GraphStateData& state, uint32_t fill,
                 uint32_t stroke);
    // The colours of the plain routes.
    void GetPlainColors(uint32_t& fill, uint32_t& stroke) const;
    // Patterned or shaded text: the outline (device space) filled or
    // stroked through clips.
    bool PaintOutline(const CFX_PathData& path);
    bool DrawOutlinePath(const CFX_PathData& path, uint32_t fill, uint32_t stroke);
    bool FillClipWithColor(CColor* color, bool isFill);
    // The inherited graph state with the object's line style in device units.
    CFX_GraphStateData DeviceGraphState() const;
    uint8_t ObjectAlpha() const;
    uint8_t DrawAlpha() const;
    int ClampedWeight() const;

    CTextObject* m_text;
    CFX_Matrix m_glyphMatrix;
    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    // DeltaX slots minus glyph items of the TextCode being built: a
    // CGTransform drawn by characters may place more or fewer items than
    // its glyphs.
    int m_slotShift = 0;
    int m_weight = 400;
    CGlyphCache* m_glyphCache = nullptr;
    bool m_glyphCacheLooked = false;
    Font* m_styledFont = nullptr;
    bool m_styledLooked = false;
    Font* m_latinFont = nullptr;
    bool m_latinLooked = false;
    std::map<const Font*, FontTraits> m_traits;
    std::map<std::pair<const Font*, uint32_t>, Font*> m_fallbacks;
};

}  // namespace XK
