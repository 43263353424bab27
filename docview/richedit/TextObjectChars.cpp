/*
 * Walks the text code groups of a text object and builds a QString from the codes, swapping in a
 * glyph's Unicode value where a transformation covers the position. The font needed for that is
 * looked up at most once per call, on the first covered code that has a glyph. The second function
 * is a cheap test that stops at the first non-empty text code.
 */
#include "docview/richedit/TextObjectChars.h"

#include <algorithm>

#include "ofd/font/FontLookup.h"
#include "ofd/page/CCGTransform.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/Font.h"

QString TextObjectChars(XK::CPage* page, XK::CTextObject* text) {
    QString chars;
    if (!text) return chars;
    XK::Font* font = nullptr;
    bool fontLooked = false;
    for (int g = 0; g < text->GetTextCodeGroupCount(); ++g) {
        const XK::CTextCodeGroup* group = text->GetTextCodeGroup(g);
        const XK::CTextCode* code = group ? group->GetTextCode() : nullptr;
        if (!code) continue;
        const std::wstring value = code->GetText();
        for (size_t k = 0; k < value.size(); ++k) {
            char32_t c = static_cast<char32_t>(value[k]);
            if (c < 255) {
                // A code inside a glyph transformation shows its glyph's
                // Unicode value when the font's encoding knows one.
                for (int t = 0; t < group->GetCGTransformCount(); ++t) {
                    const XK::CCGTransform* transform = group->GetCGTransform(t);
                    if (!transform) continue;
                    const size_t start = transform->GetCodePosition();
                    const size_t length = static_cast<size_t>(std::max(1, transform->GetCodeCount()));
                    // The range is half open: start 2 with length 3 covers positions 2, 3 and 4. A
                    // code count of zero or less was raised to 1 above.
                    if (k < start || k >= start + length) continue;
                    const std::vector<int>& glyphs = transform->GetGlyphs();
                    const size_t at = k - start;
                    // With fewer glyphs than codes the stored character stays, and later
                    // transformations are not tried.
                    if (at >= glyphs.size()) break;
                    // The flag, not the pointer, records the lookup, so a failed one is not
                    // repeated for every character.
                    if (!fontLooked) {
                        fontLooked = true;
                        font = page ? XK::GetTextObjectFont(page, text) : nullptr;
                    }
                    const int64_t unicode = font ? font->CharCodeFromGlyph(static_cast<uint32_t>(glyphs[at])) : -1;
                    if (unicode > 0 && unicode <= 0x10FFFF) c = static_cast<char32_t>(unicode);
                    break;
                }
            }
            // Tested after the mapping, so a value taken from the font is filtered too.
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
            chars.append(QString::fromUcs4(&c, 1));
        }
    }
    return chars;
}

bool TextObjectHasText(const XK::CTextObject* text) {
    for (int g = 0; text && g < text->GetTextCodeGroupCount(); ++g) {
        const XK::CTextCodeGroup* group = text->GetTextCodeGroup(g);
        const XK::CTextCode* code = group ? group->GetTextCode() : nullptr;
        if (code && !code->GetText().empty()) return true;
    }
    return false;
}
