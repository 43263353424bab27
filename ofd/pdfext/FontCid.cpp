#include "ofd/pdfext/FontCid.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include "ofd/pdfext/FontFz.h"

namespace XK {

namespace {

template <typename R, typename F>
R WithFace(const Font& font, R fallback, F&& fn) {
    fz_font* fz = PdfExt::GetFzFont(font);
    fz_context* ctx = fz ? PdfExt::CFzContext::ForThisThread() : nullptr;
    if (!ctx) return fallback;
    auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, fz));
    if (!face) return fallback;
    PdfExt::CFreeTypeLock lock(ctx);
    return fn(face);
}

}  // namespace

bool IsCidKeyedFont(const Font& font) {
    return WithFace(font, false, [](FT_Face face) {
        FT_Bool keyed = 0;
        return FT_Get_CID_Is_Internally_CID_Keyed(face, &keyed) == 0 && keyed;
    });
}

int64_t CidOfGlyph(const Font& font, uint32_t glyph) {
    return WithFace(font, int64_t{-1}, [&](FT_Face face) -> int64_t {
        FT_Bool keyed = 0;
        if (FT_Get_CID_Is_Internally_CID_Keyed(face, &keyed) != 0 || !keyed) return -1;
        // FreeType numbers the glyphs of a bare CFF program by CID (its
        // charset maps them to the program's own glyph order as it loads
        // them); only a program inside OpenType numbers them in glyph order.
        if (!FT_IS_SFNT(face)) return glyph < static_cast<FT_ULong>(face->num_glyphs) ? int64_t{glyph} : int64_t{-1};
        FT_UInt cid = 0;
        if (FT_Get_CID_From_Glyph_Index(face, glyph, &cid) != 0) return -1;
        return static_cast<int64_t>(cid);
    });
}

}  // namespace XK
