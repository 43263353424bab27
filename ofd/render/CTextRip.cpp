/*
 * Turns a text object's characters into runs of placed glyphs, one font to a run, and paints them
 * on the device. Draw builds the runs group by group and sends them out as plain text, or gathers
 * them into one outline when a colour is a pattern or shading; text with a trace record is built
 * from the record's characters instead. Building a run copies the glyph matrix and weight into its
 * items and finds DeltaX entries by counting the items built so far, so the weight, matrix and
 * slot shift must be set before the first glyph. Overlay text takes a separate way with fonts of
 * its own, sharing only the device, page matrix and options.
 */
#include "ofd/render/CTextRip.h"

#include <algorithm>
#include <cmath>

#include "ofd/document/CDocument.h"
#include "ofd/font/FontLookup.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSpinLockGuard.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CGlyphCache.h"
#include "ofd/pdfext/CInstalledFamilyList.h"
#include "ofd/pdfext/Font.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/pdfext/WeightedGlyph.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/CRipPubFun.h"
#include "ofd/render/ComplexFill.h"
#include "ofd/render/RenderBudget.h"
#include "ofd/render/RipStyle.h"

namespace XK {

// The document's glyph cache lives with the text drawing, like the font
// cache with the fonts; CDocument.h only names the class.
CGlyphCache* CDocument::GetGlyphCache() {
    // The lock covers both the test and the creation, so two threads asking at once get one cache.
    // The document keeps ownership; callers borrow the plain pointer.
    CSpinLockGuard guard(m_glyphCacheLock.get());
    if (!m_glyphCache) m_glyphCache = std::make_shared<CGlyphCache>();
    return m_glyphCache.get();
}

namespace {

// A span of code points with both ends included.
struct CodeRange {
    uint32_t first;
    uint32_t last;
};

// Searched from first to last, so the order does not affect the answer. The table reaches past
// ideographs: kana, Hangul, Braille patterns, dingbats and the private use area are in it too, so
// a fallback for U+2714 (inside 0x2700 to 0x27BF) asks for the Song family without consulting the
// installed family list.
constexpr CodeRange kCjkRanges[] = {
    {0x3400, 0x4DB5}, {0x4E00, 0x9FA5}, {0x9FA6, 0x9FBB}, {0xF900, 0xFA2D}, {0xFA30, 0xFA6A}, {0xFA70, 0xFAD9},
    {0xFF00, 0xFFEF}, {0x2E80, 0x2EFF}, {0x3000, 0x303F}, {0x31C0, 0x31EF}, {0x2F00, 0x2FDF}, {0x2FF0, 0x2FFF},
    {0x3100, 0x312F}, {0x31A0, 0x31BF}, {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x31F0, 0x31FF}, {0xAC00, 0xD7AF},
    {0x1100, 0x11FF}, {0x3130, 0x318F}, {0x4DC0, 0x4DFF}, {0xA000, 0xA48F}, {0xA490, 0xA4CF}, {0x2800, 0x28FF},
    {0x3200, 0x32FF}, {0x3300, 0x33FF}, {0x2700, 0x27BF}, {0x2600, 0x26FF}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE4F},
    {0xE000, 0xF8FF},
};

// SimSun as the fonts package names it; code page 134 asks for Simplified
// Chinese.
constexpr const char* kSongTi = "宋体";
// Passed together with kSongTi in FallbackRequest; characters outside the table get the charset
// reported by the installed family list instead.
constexpr int kSongTiCodePage = 134;

// Rounds outward so that partly covered pixels stay inside: edges 10.2 and 20.1 give 10 and 21.
// The clamp comes before the cast because converting a float beyond the range of int is undefined;
// fmin and fmax also turn a NaN into a finite number.
FX_RECT WholePixels(const CFX_RectF& box) {
    auto clamp = [](float v) { return std::fmax(-1e9f, std::fmin(1e9f, v)); };
    return {static_cast<int>(std::floor(clamp(box.left))), static_cast<int>(std::floor(clamp(box.top))),
            static_cast<int>(std::ceil(clamp(box.right()))), static_cast<int>(std::ceil(clamp(box.bottom())))};
}

// Bold counts whether the face itself is bold or its substitute record asks for weight 700.
// DrawOverlayText sets that weight on a face that is not bold, and a fallback chosen for such a
// font is then requested bold as well.
bool IsBoldFont(const Font* font) {
    if (!font) return false;
    const FontSubstitute* substitute = font->GetSubstitute();
    return font->IsBold() || (substitute && substitute->weight == 700);
}

// The same two sources as for bold; the angle -12 is the value DrawOverlayText stores for a slant
// made by the substitute.
bool IsItalicFont(const Font* font) {
    if (!font) return false;
    const FontSubstitute* substitute = font->GetSubstitute();
    return font->IsItalic() || (substitute && substitute->italicAngle == -12);
}

// The glyph of a code point through the font's Unicode encoding.
uint32_t GlyphOf(const Font& font, uint32_t codePoint) { return font.GlyphFromCharCode(codePoint); }

}  // namespace

bool IsCJKCodePoint(uint32_t codePoint) {
    for (const CodeRange& range : kCjkRanges)
        if (codePoint >= range.first && codePoint <= range.last) return true;
    return false;
}

// The cast leaves m_text null when the object is not a text object; Draw then returns -1. Helpers
// such as DrawRun and DeviceGraphState use m_text without a test and rely on their callers for
// that.
CTextRip::CTextRip(RenderDevice* device, const RipOptions* options, const CFX_Matrix& matrix, CPage* page,
                   CGraphicObject* object)
    : CObjectRip(device, options, matrix, page, object), m_text(dynamic_cast<CTextObject*>(object)) {}

CTextRip::~CTextRip() = default;

// ---- matrices ------------------------------------------------------------------------

CFX_Matrix CTextRip::GetTextMatrix() const {
    // Maps text space to device pixels in three steps: the CTM, the Boundary's origin, the page
    // matrix. The origin is added to the CTM's own shift, so e = 2 with a Boundary at x = 10 gives
    // 12, and it is not scaled by the CTM.
    if (!m_text) return m_matrix;
    const OfdMatrix ctm = m_text->GetCTM();
    const OfdBox box = m_text->GetBoundary();
    CFX_Matrix t(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + box.x, ctm.f + box.y);
    t.Concat(m_matrix);
    return t;
}

// Builds the 2x2 part that AppendGlyph copies into each item, in the order turn, slant, mirror,
// horizontal scale. An upright glyph at scale 1 ends as (-1, 0, 0, 1). The order matters: swapping
// the slant and the turn would lean a turned glyph along another axis.
void CTextRip::BuildGlyphMatrix(const Font* font) {
    CFX_Matrix m;
    if (m_text) {
        // Quarter turns given exactly: as seen on the page, 1 turns a glyph
        // clockwise, 2 upside down, 3 counter-clockwise.
        switch (m_text->GetCharDirection()) {
            case 1: m.Concat(CFX_Matrix(0, -1, 1, 0, 0, 0)); break;
            case 2: m.Concat(CFX_Matrix(-1, 0, 0, -1, 0, 0)); break;
            case 3: m.Concat(CFX_Matrix(0, 1, -1, 0, 0, 0)); break;
            default: break;
        }
        // The slant is added only when the face is not already italic; otherwise the glyph would
        // lean twice. Without a font there is nothing to ask, so the slant applies.
        if (m_text->IsItalic() && (!font || !TraitsOf(font).italic))
            m.Concat(CFX_Matrix(1, 0, kItalicSlant, 1, 0, 0));
    }
    // The negated font size mirrors x back and turns y down the page.
    m.Concat(CFX_Matrix(-1, 0, 0, 1, 0, 0));
    // Applied after the turn, so the scale acts along the text's x axis rather than the glyph's
    // own: a quarter-turned glyph at 0.5 is halved in its height, which then lies along the line.
    m.Concat(CFX_Matrix(m_text ? m_text->GetHScale() : 1.0f, 0, 0, 1, 0, 0));
    m_glyphMatrix = m;
}

// ---- glyph building ----------------------------------------------------------------------

const CTextRip::FontTraits& CTextRip::TraitsOf(const Font* font) {
    // The answers are kept per font pointer because AddCharacter asks for them at each character.
    // A null font is a valid key and gets the default traits.
    auto found = m_traits.find(font);
    if (found != m_traits.end()) return found->second;
    FontTraits traits;
    if (font) {
        traits.symbol = font->IsSymbolOnly();
        traits.marlett = font->GetFaceName() == "Marlett";
        traits.italic = font->IsItalic();
    }
    return m_traits.emplace(font, traits).first->second;
}

// Places one group's characters. Finished runs go to runs, but the last one stays in current, and
// the caller has to push it when it holds items. Returns false when there is no font, no text code
// or no text; nothing has been added then.
bool CTextRip::BuildGlyphRuns(std::vector<GlyphRun>& runs, const CTextCodeGroup* group, GlyphRun& current) {
    if (!group || !current.font) return false;
    const CTextCode* code = group->GetTextCode();
    if (!code) return false;
    const std::wstring text = code->GetText();
    if (text.empty()) return false;
    float x = 0, y = 0;
    code->GetPosition(x, y);
    // A text code without its own X or Y starts where the latest one that gave it started, not
    // where the pen stopped. With X="10" on the first code and none on the second, both start at x
    // = 10.
    if (code->HasAttribute(kTextCodeX)) m_lastX = x;
    else x = m_lastX;
    if (code->HasAttribute(kTextCodeY)) m_lastY = y;
    else y = m_lastY;
    // Done for each group and before any glyph is added, since the slant depends on the font and
    // the items take a copy of the matrix.
    BuildGlyphMatrix(current.font);
    // The shift belongs to one text code's DeltaX list. It starts at zero together with the empty
    // runs the caller passes, or the first lookups would miss their entries.
    m_slotShift = 0;
    // AddGlyphs returns at least 1, so the loop ends. A transform may claim more characters than
    // are left; the index then passes the end and the loop stops.
    for (size_t i = 0; i < text.size();) i += static_cast<size_t>(AddGlyphs(runs, group, code, text, i, x, y, current));
    return true;
}

// Adds what starts at index and returns how many characters that used up. The pen x, y is moved in
// place, so the next call goes on from the last slot.
int CTextRip::AddGlyphs(std::vector<GlyphRun>& runs, const CTextCodeGroup* group, const CTextCode* textCode,
                        const std::wstring& text, size_t index, float& x, float& y, GlyphRun& current) {
    // Explicit glyphs: the first CGTransform starting at this character.
    for (int t = 0; t < group->GetCGTransformCount(); ++t) {
        // A transform without glyphs ends the search, and the character is drawn through the
        // character map as if no transform named it.
        const CCGTransform* transform = group->GetCGTransform(t);
        if (!transform || transform->GetCodePosition() != index) continue;
        const std::vector<int>& glyphs = transform->GetGlyphs();
        if (glyphs.empty()) break;
        // A code count of zero or less counts as one, which keeps the caller's loop moving.
        const int consumed = std::max(transform->GetCodeCount(), 1);
        // Glyph indices name glyphs of the font program they were taken
        // from: only the document's own program has them. A substitute
        // draws the characters the transform covers through its own
        // character map, on the transform's DeltaX slots.
        if (!current.font->IsEmbedded()) {
            AddCoveredCharacters(runs, textCode, text, index, static_cast<size_t>(consumed), glyphs.size(), x, y,
                                 current);
            return consumed;
        }
        // Slots follow glyphs here, not characters: a transform of two characters and one ligature
        // glyph takes one slot. Only the very first glyph of the text code takes no delta, as it
        // stands at the start position.
        for (size_t j = 0; j < glyphs.size(); ++j) {
            float dx = 0, dy = 0;
            GetGlyphDelta(runs, textCode, dx, dy, index == 0 && j == 0, current);
            x += dx;
            y += dy;
            // The index is drawn as given, 0 included.
            const auto glyph = static_cast<uint32_t>(glyphs[j]);
            // The code point is recorded as 0 because an explicit glyph has no single character,
            // and the symbol argument is true so that AppendGlyph does not make index 0 invisible.
            AppendGlyph(glyph, glyph, x, y, 0, true, current);
        }
        return consumed;
    }
    AddCharacter(runs, textCode, static_cast<uint32_t>(text[index]), index == 0, true, x, y, current);
    return 1;
}

// Draws the characters of a transform with a font that does not share its glyph indices. With
// three characters and two glyphs, the first two take slots and the third follows the second by
// its width; with one character and three glyphs, two slots pass empty.
void CTextRip::AddCoveredCharacters(std::vector<GlyphRun>& runs, const CTextCode* textCode, const std::wstring& text,
                                    size_t index, size_t codeCount, size_t glyphCount, float& x, float& y,
                                    GlyphRun& current) {
    // The transform's count may reach past the end of the text. The subtraction cannot wrap,
    // because index is below the text's size here.
    const size_t count = std::min(codeCount, text.size() - index);
    // Where a character beyond the transform's slots goes: after the one
    // before it, at that character's advance in the font that drew it.
    float nextX = x, nextY = y;
    for (size_t k = 0; k < count; ++k) {
        const auto ch = static_cast<uint32_t>(text[index + k]);
        PlacedGlyph placed;
        if (k < glyphCount) {
            placed = AddCharacter(runs, textCode, ch, index + k == 0, true, x, y, current);
            nextX = x, nextY = y;
        } else {
            // Passes the side position instead of the pen, with onSlot false, so x and y stay at
            // the last real slot for the glyphs after the transform.
            placed = AddCharacter(runs, textCode, ch, false, false, nextX, nextY, current);
        }
        // The advance comes from the font and glyph actually used, which may be a fallback, since
        // the requested font's width could differ.
        float advanceX = 0, advanceY = 0;
        GlyphAdvance(placed, advanceX, advanceY);
        nextX += advanceX;
        nextY += advanceY;
    }
    // Slots the producer gave more glyphs than characters stay empty; the
    // pen still passes them, so the glyphs after the transform keep theirs.
    for (size_t k = count; k < glyphCount; ++k) {
        // Each empty slot reads its own entry because the shift grows after the lookup. With one
        // character drawn first and three glyphs given, the two turns read entries 0 and 1, and
        // the next character reads entry 2.
        float dx = 0, dy = 0;
        GetGlyphDelta(runs, textCode, dx, dy, false, current);
        x += dx;
        y += dy;
        ++m_slotShift;
    }
}

// Gives a zero advance for an invisible glyph or a missing font, so the next character outside the
// slots lands on the same spot.
void CTextRip::GlyphAdvance(const PlacedGlyph& placed, float& dx, float& dy) const {
    dx = dy = 0;
    if (!placed.font || placed.glyph == kInvisibleGlyph || !m_text) return;
    // The advance along the glyph's own x axis, turned, slanted and widened
    // like the glyph itself; the negated size undoes the mirror.
    const float advance = static_cast<float>(placed.font->GetGlyphWidth(placed.glyph)) / 1000.0f * -m_text->GetSize();
    // Widths are in thousandths of the size. A width of 500 at size 4 gives an advance of -2, and
    // the mirrored a = -1 turns it into +2 along the line.
    dx = advance * m_glyphMatrix.a;
    dy = advance * m_glyphMatrix.b;
}

CTextRip::PlacedGlyph CTextRip::AddCharacter(std::vector<GlyphRun>& runs, const CTextCode* textCode, uint32_t ch,
                                             bool first, bool onSlot, float& x, float& y, GlyphRun& current) {
    const FontTraits& traits = TraitsOf(current.font);
    uint32_t glyph = GlyphOf(*current.font, ch);
    const bool symbol = traits.symbol;
    // A symbol font maps its characters into the private area at 0xF000.
    if (glyph == 0 && symbol) {
        // Works both ways: 0x41 is tried again as 0xF041, and 0xF041 as 0x41. Other characters are
        // not tried a second time.
        uint32_t moved = ch;
        if (ch >= 0xF000 && ch <= 0xF0FF) moved = ch & 0xFF;
        else if (ch <= 0xFF) moved = ch + 0xF000;
        if (moved != ch) glyph = GlyphOf(*current.font, moved);
    }
    GlyphRun fallback;
    GlyphRun* target = &current;
    bool fallbackSymbol = symbol;
    const bool embedded = current.font->IsEmbedded();
    // Latin of an installed Song or Hei stand-in is proportional; the
    // half-width face draws it where the document's program does not.
    Font* latin = ch < kLatinStandInLimit && !symbol && (!embedded || glyph == 0) ? GetLatinStandInFont() : nullptr;
    const uint32_t latinGlyph = latin ? GlyphOf(*latin, ch) : 0;
    // Ends the open run before an item in another font is added, so that runs stay in text order.
    // The run is copied, which leaves current its font for later characters. The DeltaX count does
    // not change, because GetGlyphDelta counts both places.
    auto closeCurrent = [&] {
        if (current.items.empty()) return;
        runs.push_back(current);
        current.items.clear();
        current.unicodes.clear();
    };
    if (latinGlyph != 0) {
        closeCurrent();
        glyph = latinGlyph;
        fallback.font = latin;
        target = &fallback;
        fallbackSymbol = false;
    } else if (glyph == 0 && !traits.marlett) {
        closeCurrent();
        // A missing character of an embedded program is looked up first in the installed font of
        // the same name and style, which should look closest; an installed font goes straight to a
        // family chosen for the character.
        Font* font = embedded ? GetStyledSystemFont() : GetFallbackFont(current.font, ch);
        if (font) {
            glyph = GlyphOf(*font, ch);
            // The second step for embedded fonts: the installed namesake lacks the character too.
            // If the further font also lacks it, the glyph stays 0 and becomes an invisible item
            // of that font.
            if (glyph == 0 && embedded) {
                if (Font* further = GetFallbackFont(font, ch)) {
                    font = further;
                    glyph = GlyphOf(*font, ch);
                }
            }
            fallback.font = font;
            target = &fallback;
            fallbackSymbol = false;
        }
        // Without any fallback font the character keeps an invisible item
        // in the text's run, so that the glyphs after it keep their DeltaX
        // slots.
    }
    if (onSlot) {
        // Must come before AppendGlyph: the entry number is derived from the items already
        // present, without the new one.
        float dx = 0, dy = 0;
        GetGlyphDelta(runs, textCode, dx, dy, first, *target);
        x += dx;
        y += dy;
    } else {
        // An item outside the DeltaX slots: the glyphs after it count as if
        // it were not there.
        --m_slotShift;
    }
    AppendGlyph(glyph, glyph, x, y, ch, fallbackSymbol, *target);
    // Read before the fallback run is moved into runs below, as moving it empties its items.
    const PlacedGlyph placed{target->font, target->items.back().glyphIndex};
    if (target == &fallback) {
        // Characters in a row from one other font share its run.
        if (current.items.empty() && !runs.empty() && runs.back().font == fallback.font) {
            // Fonts are matched by pointer. Items and code points are appended together to keep
            // the two lists in step.
            runs.back().items.push_back(fallback.items.back());
            runs.back().unicodes.push_back(fallback.unicodes.back());
        } else {
            runs.push_back(std::move(fallback));
        }
    }
    return placed;
}

// Finds the step from the previous slot to the next one by counting all items built for this text
// code, across its runs. The first glyph has no step.
void CTextRip::GetGlyphDelta(const std::vector<GlyphRun>& runs, const CTextCode* textCode, float& dx, float& dy,
                             bool first, const GlyphRun& run) const {
    dx = dy = 0;
    if (first || !textCode) return;
    int64_t count = static_cast<int64_t>(run.items.size());
    for (const GlyphRun& r : runs) count += static_cast<int64_t>(r.items.size());
    // The entry between the previous slot and the new one; items placed
    // outside the slots, and slots left empty, shift the count.
    count += m_slotShift;
    // With two slots filled, the third glyph reads entry 1, the gap between the second and the
    // third. The clamp keeps the number from going negative and within the range of int.
    const int n = static_cast<int>(std::clamp<int64_t>(count - 1, 0, 0x7FFFFFFF));
    dx = textCode->GetDeltaX(n);
    dy = textCode->GetDeltaY(n);
}

// Adds one item and its code point. Both lists must keep the same length, because DrawRun passes
// them with a single count.
void CTextRip::AppendGlyph(uint32_t glyph, uint32_t externalId, float x, float y, uint32_t codePoint, bool symbol,
                           GlyphRun& run) const {
    FXTEXT_CHARPOS item;
    // Glyph 0 is the missing-glyph shape; outside symbol fonts it is swapped for the invisible
    // index, so the item keeps its slot without drawing a box.
    item.glyphIndex = glyph == 0 && !symbol ? kInvisibleGlyph : glyph;
    item.originX = x;
    item.originY = y;
    item.fontCharWidth = 0;
    item.glyphAdjust = true;
    item.adjustMatrix[0] = m_glyphMatrix.a;
    item.adjustMatrix[1] = m_glyphMatrix.b;
    item.adjustMatrix[2] = m_glyphMatrix.c;
    item.adjustMatrix[3] = m_glyphMatrix.d;
    item.extGlyphIndex = externalId;
    item.fontStyle = true;
    item.weight = m_weight;
    run.items.push_back(item);
    run.unicodes.push_back(codePoint);
}

// ---- fonts ------------------------------------------------------------------------------------

Font* CTextRip::GetSystemFont(const std::string& family, uint32_t styleFlags, int codePage) {
    return GetCachedSystemFont(m_page, family, styleFlags, codePage);
}

// Looks up the installed font with the name and style of the object's font resource, once for each
// drawing object. The flag is set before the search, so a failed search is not repeated.
Font* CTextRip::GetStyledSystemFont() {
    if (m_styledLooked) return m_styledFont;
    m_styledLooked = true;
    if (!m_text) return nullptr;
    CResourceObject* resource = CRipPubFun::GetResourceByIDText(m_page, m_text->GetFont());
    // The type test has to precede the static_cast, as the ID may name a resource of another kind.
    if (!resource || resource->GetType() != kResourceFont) return nullptr;
    auto* fontResource = static_cast<CFont*>(resource);
    uint32_t flags = 0;
    if (fontResource->IsBold()) flags |= kFontFlagBold;
    if (fontResource->IsItalic()) flags |= kFontFlagItalic;
    m_styledFont = GetSystemFont(WideToUtf8(fontResource->GetFontName()), flags, 0);
    return m_styledFont;
}

Font* CTextRip::GetLatinStandInFont() {
    if (m_latinLooked) return m_latinFont;
    m_latinLooked = true;
    if (!m_text) return nullptr;
    CResourceObject* resource = CRipPubFun::GetResourceByIDText(m_page, m_text->GetFont());
    if (!resource || resource->GetType() != kResourceFont) return nullptr;
    auto* fontResource = static_cast<CFont*>(resource);
    const std::string family = GetLatinStandInFamily(fontResource);
    if (family.empty()) return nullptr;
    uint32_t flags = 0;
    if (fontResource->IsBold()) flags |= kFontFlagBold;
    if (fontResource->IsItalic()) flags |= kFontFlagItalic;
    m_latinFont = GetSystemFont(family, flags, 0);
    return m_latinFont;
}

// Works out which family to ask for, shared by the cached and the owned lookup so that both choose
// alike. The bold and italic flags follow the reference font, so a replacement matches the text
// around it.
void CTextRip::FallbackRequest(const Font* reference, uint32_t codePoint, std::string& family, uint32_t& flags,
                               int& codePage) {
    family.clear();
    codePage = 0;
    if (IsCJKCodePoint(codePoint)) {
        family = kSongTi;
        codePage = kSongTiCodePage;
    } else if (std::shared_ptr<CInstalledFamilyList> list = CInstalledFamilyList::Get()) {
        int charset = 0;
        family = list->FamilyForCharacter(codePoint, &charset);
        // The charset is taken over only along with a family; otherwise the code page stays 0.
        if (!family.empty()) codePage = charset;
    }
    flags = 0;
    if (IsBoldFont(reference)) flags |= kFontFlagBold;
    if (IsItalicFont(reference)) flags |= kFontFlagItalic;
}

Font* CTextRip::GetFallbackFont(const Font* reference, uint32_t codePoint) {
    // The reference font is part of the key because the flags come from it: one character may need
    // a regular fallback beside one font and a bold one beside another.
    const auto key = std::make_pair(reference, codePoint);
    auto found = m_fallbacks.find(key);
    if (found != m_fallbacks.end()) return found->second;
    std::string family;
    uint32_t flags = 0;
    int codePage = 0;
    FallbackRequest(reference, codePoint, family, flags, codePage);
    Font* font = GetSystemFont(family, flags, codePage);
    // A null result is stored as well, so a character that no font covers is searched for once.
    m_fallbacks.emplace(key, font);
    return font;
}

// Makes the same choice as GetFallbackFont, but hands the font to the caller and bypasses the
// lookup table. BuildOverlayRuns uses it.
std::unique_ptr<Font> CTextRip::LoadFallbackFont(const Font* reference, uint32_t codePoint) {
    std::string family;
    uint32_t flags = 0;
    int codePage = 0;
    FallbackRequest(reference, codePoint, family, flags, codePage);
    return LoadFamilyFont(family, flags, codePage);
}

// Returns null without a page or a registered document, and remembers that too. The cache belongs
// to the document, whose shared reference is let go here, so the document has to stay alive while
// this object draws.
CGlyphCache* CTextRip::GetGlyphCache() {
    if (m_glyphCacheLooked) return m_glyphCache;
    m_glyphCacheLooked = true;
    if (!m_page) return nullptr;
    std::shared_ptr<CDocument> document = GetDocumentRegistry()->FindShared(m_page->GetDocumentKey());
    if (document) m_glyphCache = document->GetGlyphCache();
    return m_glyphCache;
}

// ---- colours and styles ------------------------------------------------------------------------

uint8_t CTextRip::ObjectAlpha() const { return static_cast<uint8_t>(std::clamp(m_text ? m_text->GetAlpha() : 255, 0, 255)); }

// The alpha passed to Draw, kept apart from the object's own. The clamp comes before the cast, as
// 300 would otherwise wrap to 44 instead of becoming 255.
uint8_t CTextRip::DrawAlpha() const { return static_cast<uint8_t>(std::clamp(m_alpha, 0, 255)); }

// Without a text object the weight is 400, the value for which DrawRun takes the normal text
// route.
int CTextRip::ClampedWeight() const {
    return m_text ? std::clamp(m_text->GetWeight(), kMinWeight, kMaxWeight) : 400;
}

// Looks at both colours whether or not the object is filled or stroked, so a patterned stroke
// colour selects the outline route even for text that is only filled; PaintOutline then checks
// what to paint.
bool CTextRip::HasComplexColor() const {
    if (!m_text) return false;
    const CColor* fill = m_text->GetFillColor(true);
    const CColor* stroke = m_text->GetStrokeColor(true);
    return (fill && !fill->IsPlain()) || (stroke && !stroke->IsPlain());
}

void CTextRip::GetPlainColors(uint32_t& fill, uint32_t& stroke) const {
    // Zero has a transparent top byte, which is how Draw recognises a part that is not painted.
    fill = stroke = 0;
    if (m_text->IsFill())
        fill = GetEffectiveARGB(m_text->GetFillColor(true), ObjectAlpha(), DrawAlpha(), true, m_options, kRipColorText);
    if (m_text->IsStroke())
        stroke = GetEffectiveARGB(m_text->GetStrokeColor(true), ObjectAlpha(), DrawAlpha(), false, m_options,
                                  kRipColorText);
}

// The line style for outlines already in device pixels. Their widths must be scaled by the CTM and
// page matrix here, whereas the plain route keeps object units and lets the text matrix scale
// them. The CTM's shift is left out because a width does not depend on position.
CFX_GraphStateData CTextRip::DeviceGraphState() const {
    CFX_GraphStateData state = m_graphState ? *m_graphState : CFX_GraphStateData{};
    const OfdMatrix ctm = m_text->GetCTM();
    CFX_Matrix scale(ctm.a, ctm.b, ctm.c, ctm.d, 0, 0);
    scale.Concat(m_matrix);
    GetGraphState(m_text, &scale, state);
    return state;
}

// ---- drawing -----------------------------------------------------------------------------------

void CTextRip::DrawRun(const GlyphRun& run, const CFX_Matrix& textMatrix, const CFX_GraphStateData& state,
                       uint32_t fill, uint32_t stroke) {
    if (run.items.empty() || !run.font) return;
    const int count = static_cast<int>(run.items.size());
    // The negative size pairs with the mirrored glyph matrix: two minus signs restore x, while y
    // ends up pointing down the page. Changing one alone would draw the text mirrored.
    const float size = -m_text->GetSize();
    // A weight other than 400 is drawn as outlines, which can be made bolder or lighter; 400 goes
    // through normal text drawing.
    if (m_weight != 400) {
        DrawTextPath(*m_device, count, run.items.data(), *run.font, GetGlyphCache(), size, nullptr, textMatrix, &state,
                     fill, stroke, m_weight, kFillWinding);
    } else {
        DrawNormalText(*m_device, count, run.items.data(), run.unicodes.data(), *run.font, size, textMatrix, fill,
                       &state, stroke);
    }
}

// Returns 0 when the text was drawn or has nothing visible to draw, and -1 when it could not be:
// no device, page, text or font, a spent budget, or an empty outline on the complex colour route.
int CTextRip::Draw(int alpha, const CFX_GraphStateData* graphState) {
    if (!m_device || !m_page || !m_text) return -1;
    // Each character places at most one glyph (and a few fallback ones).
    uint64_t characters = 0;
    for (int g = 0; g < m_text->GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = m_text->GetTextCodeGroup(g);
        if (group && group->GetTextCode()) characters += group->GetTextCode()->GetRawText().size();
    }
    // Charged before the alpha test, so fully transparent text counts against the budget too.
    if (!ChargeRenderWork(kWorkGlyphs, characters)) return -1;
    m_alpha = alpha;
    m_graphState = graphState;
    if (alpha <= 0) return 0;
    // Tested before the font lookup because replaced text brings its own font and does not need
    // the object's.
    if (CRipPubFun* helper = (m_page ? m_page->GetRipPubFun() : nullptr); helper && helper->IsTraceFontText(m_text))
        return DrawReplacedText(alpha, graphState);
    // Set before any run is built, since AppendGlyph stores the weight in each item.
    m_weight = ClampedWeight();
    Font* font = GetTextObjectFont(m_page, m_text);
    if (!font) return -1;
    const CFX_Matrix textMatrix = GetTextMatrix();
    // A pattern or shading needs the shape of the whole text as one clip, so the glyphs of all
    // groups are gathered into a single path.
    if (HasComplexColor()) {
        CFX_PathData path;
        return BuildTextOutline(font, &textMatrix, path) && PaintOutline(path) ? 0 : -1;
    }
    // The line style in the object's space: the text matrix scales it.
    CFX_GraphStateData state;
    GetGraphState(m_text, nullptr, state);
    uint32_t fill = 0, stroke = 0;
    GetPlainColors(fill, stroke);
    // Stops before any glyph is built when neither part has any alpha.
    if ((fill >> 24) == 0 && (stroke >> 24) == 0) return 0;
    // Reset once for the object and not for each group, so that a later group can inherit the
    // start position of an earlier one.
    m_lastX = m_lastY = 0;
    for (int g = 0; g < m_text->GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = m_text->GetTextCodeGroup(g);
        if (!group) continue;
        // New for each group: leftover runs would be counted as slots and shift the DeltaX
        // entries.
        std::vector<GlyphRun> runs;
        GlyphRun current;
        current.font = font;
        BuildGlyphRuns(runs, group, current);
        if (!current.items.empty()) runs.push_back(std::move(current));
        for (const GlyphRun& run : runs) DrawRun(run, textMatrix, state, fill, stroke);
    }
    return 0;
}

// Appends the outlines of all groups to out without clearing it, using the same run building as
// Draw. A null font means the object's own. Returns true even when no glyph added anything, so
// callers test the path for emptiness.
bool CTextRip::BuildTextOutline(Font* font, const CFX_Matrix* matrix, CFX_PathData& out) {
    if (!m_page || !m_text) return false;
    if (!font) font = GetTextObjectFont(m_page, m_text);
    if (!font) return false;
    // Weight is clamped here as well: setters store any value, and an
    // unclamped weight would embolden the outlines out of all shape.
    const int weight = ClampedWeight();
    const float size = -m_text->GetSize();
    CGlyphCache* cache = GetGlyphCache();
    m_lastX = m_lastY = 0;
    for (int g = 0; g < m_text->GetTextCodeGroupCount(); ++g) {
        const CTextCodeGroup* group = m_text->GetTextCodeGroup(g);
        if (!group) continue;
        std::vector<GlyphRun> runs;
        GlyphRun current;
        current.font = font;
        BuildGlyphRuns(runs, group, current);
        if (!current.items.empty()) runs.push_back(std::move(current));
        for (const GlyphRun& run : runs) {
            if (!run.font || run.items.empty()) continue;
            AppendTextOutlines(static_cast<int>(run.items.size()), run.items.data(), *run.font, cache, size, weight,
                               matrix, out);
        }
    }
    return true;
}

// Paints the fill first and the stroke over it. The path must already be in device pixels.
bool CTextRip::PaintOutline(const CFX_PathData& path) {
    if (path.IsEmpty() || !m_text) return false;
    if (m_text->IsFill()) {
        CColor* fill = m_text->GetFillColor(true);
        if (fill && !fill->IsPlain()) {
            // The clip limits the pattern to the letter shapes, since FillClipWithColor paints the
            // whole Boundary. Restoring the state removes the clip before the stroke is painted.
            m_device->SaveState();
            m_device->SetClip_PathFill(path, nullptr, kFillWinding);
            FillClipWithColor(fill, true);
            m_device->RestoreState();
        } else {
            // Without a FillColor: black at the object's Alpha, as on the
            // plain route.
            DrawOutlinePath(path, GetEffectiveARGB(fill, ObjectAlpha(), DrawAlpha(), true, m_options, kRipColorText), 0);
        }
    }
    // A stroke without a colour is skipped, unlike a fill, which falls back to a default.
    CColor* stroke = m_text->IsStroke() ? m_text->GetStrokeColor(true) : nullptr;
    if (stroke) {
        if (stroke->IsPlain()) {
            DrawOutlinePath(path, 0, GetEffectiveARGB(stroke, ObjectAlpha(), DrawAlpha(), true, m_options, kRipColorText));
        } else {
            m_device->SaveState();
            // Clips to the area the pen would cover, so the pattern shows only along the outlines.
            m_device->SetClip_PathStroke(path, nullptr, DeviceGraphState());
            FillClipWithColor(stroke, false);
            m_device->RestoreState();
        }
    }
    return true;
}

// Passing 0 for one of the colours leaves that part unpainted. No matrix is given because the path
// is in device pixels.
bool CTextRip::DrawOutlinePath(const CFX_PathData& path, uint32_t fill, uint32_t stroke) {
    const CFX_GraphStateData state = DeviceGraphState();
    return m_device->DrawPath(path, nullptr, &state, fill, stroke, kFillWinding);
}

// Covers the Boundary's device rectangle, rounded outward. The caller has to set the clip first
// and restore it afterwards.
bool CTextRip::FillClipWithColor(CColor* color, bool isFill) {
    const OfdBox box = m_text->GetBoundary();
    const FX_RECT rect = WholePixels(m_matrix.TransformRect(CFX_RectF{box.x, box.y, box.width, box.height}));
    // The pattern or shading lies in the Boundary's space: the text's CTM
    // does not move it.
    FillWithComplexColor(m_page, m_device, rect, box.x, box.y, CFX_Matrix(), m_matrix, color, ObjectAlpha(), !isFill,
                         m_options);
    return true;
}

// ---- trace replacement --------------------------------------------------------------------------

bool CTextRip::BuildReplacedGlyphs(std::vector<GlyphRun>& runs, const CTextCodeGroup* group, GlyphRun& current) {
    // Builds one group from its trace record: the record's characters in the record's font, on the
    // original text code's DeltaX and DeltaY slots. On false, current has no items, so the caller
    // draws nothing for the group.
    const CTextCode* code = group ? group->GetTextCode() : nullptr;
    CRipPubFun* helper = (m_page ? m_page->GetRipPubFun() : nullptr);
    if (!code || !helper) return false;
    const TraceRun* record = helper->FindTraceText(code);
    if (!record || record->codes.empty() || record->codes[0] == 0) return false;
    // The sink hands out fonts of this library, owned by the sink.
    auto* font = static_cast<Font*>(helper->GetTraceFont(record->replacementName));
    if (!font) return false;
    current.font = font;
    float x = 0, y = 0;
    code->GetPosition(x, y);
    BuildGlyphMatrix(font);
    m_slotShift = 0;
    // The codes end at the first zero or at the end of the list, whichever comes first.
    for (size_t i = 0; i < record->codes.size() && record->codes[i] != 0; ++i) {
        const auto ch = static_cast<uint32_t>(record->codes[i]);
        const uint32_t glyph = GlyphOf(*font, ch);
        float dx = 0, dy = 0;
        GetGlyphDelta(runs, code, dx, dy, i == 0, current);
        x += dx;
        y += dy;
        // No fallback font is tried here; a character the replacement font lacks becomes an
        // invisible item and still holds its slot.
        AppendGlyph(glyph, glyph, x, y, ch, false, current);
    }
    return true;
}

int CTextRip::DrawReplacedText(int alpha, const CFX_GraphStateData* graphState) {
    // Sets the same members as Draw before building, because the colours and the items read them.
    // Colours are taken by the plain route only.
    m_alpha = alpha;
    m_graphState = graphState;
    m_weight = ClampedWeight();
    const CFX_Matrix textMatrix = GetTextMatrix();
    CFX_GraphStateData state;
    GetGraphState(m_text, nullptr, state);
    uint32_t fill = 0, stroke = 0;
    GetPlainColors(fill, stroke);
    for (int g = 0; g < m_text->GetTextCodeGroupCount(); ++g) {
        std::vector<GlyphRun> runs;
        GlyphRun current;
        BuildReplacedGlyphs(runs, m_text->GetTextCodeGroup(g), current);
        if (!current.items.empty()) runs.push_back(std::move(current));
        for (const GlyphRun& run : runs) DrawRun(run, textMatrix, state, fill, stroke);
    }
    return 0;
}

// ---- overlays ------------------------------------------------------------------------------------

std::vector<GlyphRun> CTextRip::BuildOverlayRuns(float x, float y, const wchar_t* text, Font& font, float size,
                                                 int glyphWeight, std::vector<std::unique_ptr<Font>>& ownedFonts) {
    // Lays out a single line from x by the glyph widths, without DeltaX. The runs point to fonts
    // held in ownedFonts, so that vector must outlive them.
    std::vector<GlyphRun> runs;
    GlyphRun main;
    main.font = &font;
    auto itemAt = [&](uint32_t glyph, float at) {
        FXTEXT_CHARPOS item;
        item.glyphIndex = glyph;
        item.originX = at;
        item.originY = y;
        item.adjustMatrix[0] = -1;  // undone by the negated size: upright, no slant
        item.extGlyphIndex = glyph;
        item.weight = glyphWeight;
        return item;
    };
    for (const wchar_t* p = text; p && *p; ++p) {
        const auto ch = static_cast<uint32_t>(*p);
        const uint32_t glyph = GlyphOf(font, ch);
        float advance = 0;
        if (glyph != 0) {
            main.items.push_back(itemAt(glyph, x));
            main.unicodes.push_back(ch);
            // A width of 500 at size 12 moves the pen by 6.
            advance = static_cast<float>(font.GetGlyphWidth(glyph)) * size / 1000.0f;
        } else if (std::unique_ptr<Font> fallback = LoadFallbackFont(&font, ch)) {
            const uint32_t fallbackGlyph = GlyphOf(*fallback, ch);
            GlyphRun one;
            one.font = fallback.get();
            // When the fallback lacks the character as well, the item is invisible, but the pen
            // still moves by the width of the font's glyph 0. Without any fallback font the pen
            // does not move.
            one.items.push_back(itemAt(fallbackGlyph == 0 ? kInvisibleGlyph : fallbackGlyph, x));
            one.unicodes.push_back(ch);
            advance = static_cast<float>(fallback->GetGlyphWidth(fallbackGlyph)) * size / 1000.0f;
            runs.push_back(std::move(one));
            // Moving the owner does not move the font itself, so the pointer stored in the run
            // stays valid.
            ownedFonts.push_back(std::move(fallback));
        }
        x += advance;
    }
    // The main run comes last although its characters may precede the others; the items hold
    // absolute positions, so the order of the runs does not affect the layout.
    runs.push_back(std::move(main));
    return runs;
}

bool CTextRip::DrawOverlayText(float x, float y, const wchar_t* text, const CFX_Matrix* matrix,
                               const std::string& fontName, float size, uint32_t color, int weight, bool italic) {
    if (!text || !m_device) return false;
    uint32_t flags = 0;
    if (weight == 700) flags |= kFontFlagBold;
    if (italic) flags |= kFontFlagItalic;
    auto font = std::make_unique<Font>();
    if (!font->LoadSubst(fontName, true, flags, weight, 0, 0, false) || !font->HasFace()) return false;
    int glyphWeight = 400;
    if (FontSubstitute* substitute = font->GetSubstitute()) {
        // Only exactly 700 is drawn as bold; with other weights the glyphs keep 400. The
        // substitute is marked when the face is not bold itself, which also makes the fallback
        // fonts bold.
        if (weight == 700) {
            glyphWeight = 700;
            if (!font->IsBold()) substitute->weight = 700;
        }
        if (italic && !font->IsItalic()) substitute->italicAngle = -12;
    }
    // The overlay's own matrix is applied first, then the page matrix; without one the position is
    // in page units.
    CFX_Matrix m = matrix ? *matrix : CFX_Matrix();
    m.Concat(m_matrix);
    if (m_options) color = m_options->MapColor(color, kRipColorText);
    // Declared before the runs, so that the fallback fonts are destroyed after the runs that point
    // to them.
    std::vector<std::unique_ptr<Font>> owned;
    const std::vector<GlyphRun> runs = BuildOverlayRuns(x, y, text, *font, size, glyphWeight, owned);
    bool ok = true;
    for (const GlyphRun& run : runs) {
        if (run.items.empty()) continue;
        const int count = static_cast<int>(run.items.size());
        if (glyphWeight != 400)
            ok = DrawTextPath(*m_device, count, run.items.data(), *run.font, nullptr, -size, nullptr, m, nullptr, color,
                              0, glyphWeight, kFillWinding);
        else
            ok = DrawNormalText(*m_device, count, run.items.data(), run.unicodes.data(), *run.font, -size, m, color,
                                nullptr, 0);
    }
    return ok;
}

// Accepts text overlays only; for a null pointer or another kind it returns false and draws
// nothing.
bool CTextRip::DrawOverlay(const RipOverlay* overlay) {
    if (!overlay || overlay->kind != kOverlayText) return false;
    return DrawOverlayText(overlay->x, overlay->y, overlay->text.c_str(), &overlay->matrix, overlay->fontName,
                           overlay->fontSize, overlay->color, overlay->weight, overlay->italic);
}

}  // namespace XK
