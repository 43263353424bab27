/*
 * Turns one glyph of a font into a path in em units, slanted and made heavier or lighter on the
 * way. LoadWeightedGlyphPath loads the outline into the face's glyph slot, shears it by
 * GetItalicSkew, changes its stroke width by GetEmboldenStrength, then has FreeType walk it
 * through the four callbacks. These share a DecomposeState, which holds the path being filled and
 * the pen position.
 */
#include "ofd/pdfext/WeightedGlyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

#include "ofd/pdfext/FontFz.h"

namespace XK {

namespace {

using PdfExt::CFreeTypeLock;
using PdfExt::CFzContext;

// 64 pixels per em, in 26.6 units: one em is 4096 outline units.
constexpr int kPixelsPerEm = 64;
constexpr float kEmUnits = 64.0f * kPixelsPerEm;

struct DecomposeState {
    CFX_PathData* path;
    // The pen in 26.6 units: FreeType hands a conic callback only the control and end points, so
    // ConicTo takes its start from here and each callback must update it.
    FT_Vector current{0, 0};
    bool open = false;
};

float Em(FT_Pos v) { return static_cast<float>(v) / kEmUnits; }

void CloseFigure(DecomposeState& s) {
    if (!s.open || s.path->IsEmpty()) return;
    const CFX_PathData::Point& last = s.path->GetPoint(s.path->GetPointCount() - 1);
    // The flag is added to those already there, so the point stays a line or curve end.
    s.path->SetPoint(s.path->GetPointCount() - 1, last.x, last.y, last.flag | CFX_PathData::kCloseFigure);
    s.open = false;
}

int MoveTo(const FT_Vector* to, void* user) {
    auto& s = *static_cast<DecomposeState*>(user);
    CloseFigure(s);
    s.path->AppendPoint(Em(to->x), Em(to->y), CFX_PathData::kMoveTo);
    s.current = *to;
    s.open = true;
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    auto& s = *static_cast<DecomposeState*>(user);
    s.path->AppendPoint(Em(to->x), Em(to->y), CFX_PathData::kLineTo);
    s.current = *to;
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& s = *static_cast<DecomposeState*>(user);
    s.path->AppendPoint(Em(c1->x), Em(c1->y), CFX_PathData::kBezierTo);
    s.path->AppendPoint(Em(c2->x), Em(c2->y), 0);
    s.path->AppendPoint(Em(to->x), Em(to->y), 0);
    s.current = *to;
    return 0;
}

// A quadratic segment as the cubic that traces the same curve.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto& s = *static_cast<DecomposeState*>(user);
    const float x0 = Em(s.current.x), y0 = Em(s.current.y);
    const float qx = Em(control->x), qy = Em(control->y);
    const float x3 = Em(to->x), y3 = Em(to->y);
    // Each cubic control lies two thirds of the way from its end point to the quadratic control:
    // for x of 0, 0.3 and 0.6 they land at 0.2 and 0.4.
    s.path->AppendPoint(x0 + 2.0f / 3.0f * (qx - x0), y0 + 2.0f / 3.0f * (qy - y0), CFX_PathData::kBezierTo);
    s.path->AppendPoint(x3 + 2.0f / 3.0f * (qx - x3), y3 + 2.0f / 3.0f * (qy - y3), 0);
    s.path->AppendPoint(x3, y3, 0);
    s.current = *to;
    return 0;
}

}  // namespace

// At 4096, weight 500 gives 4096 / 72 = 56, level 56, xs 33 (from 33.6) and ys 16; weight 300
// gives -33 and -16.
void GetEmboldenStrength(long emScaled, int weight, int& xs, int& ys) {
    xs = ys = 0;
    if (weight < 100) return;
    const long level = emScaled / 72 * (weight - 400) / 100;
    xs = static_cast<int>(static_cast<double>(level) * 0.6);
    ys = xs / 2;
}

float GetItalicSkew(int italicAngle) {
    if (italicAngle == 0 || italicAngle <= -90 || italicAngle >= 90) return 0.0f;
    return static_cast<float>(std::tan(-italicAngle * 3.14159265358979323846 / 180.0));
}

std::unique_ptr<CFX_PathData> LoadWeightedGlyphPath(const Font& font, uint32_t glyph, int weight) {
    if (glyph == kInvisibleGlyph) return nullptr;
    fz_font* fzFont = PdfExt::GetFzFont(font);
    fz_context* ctx = CFzContext::ForThisThread();
    if (!fzFont || !ctx) return nullptr;
    auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, fzFont));
    if (!face) return nullptr;
    const FontSubstitute* substitute = font.GetSubstitute();
    const int italicAngle = substitute ? substitute->italicAngle : 0;

    auto path = std::make_unique<CFX_PathData>();
    {
        // Held until the path is filled, because the outline lives in the glyph slot, which the
        // next load on this face overwrites.
        CFreeTypeLock lock(ctx);
        if (FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm) != 0) return nullptr;
        // MuPDF keeps its own transform on the shared face and sets it
        // before each use; the identity is what the load below needs.
        FT_Set_Transform(face, nullptr, nullptr);
        // Unhinted, as MuPDF renders device text: hinting at 64 pixels per
        // em would snap stems to 1/64 em, and the two routes would part.
        const FT_Error error = FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
        if (error != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
        FT_Outline& outline = face->glyph->outline;
        if (outline.n_points <= 0) return nullptr;

        if (const float skew = GetItalicSkew(italicAngle); skew != 0) {
            // In 16.16 fixed point a skew of 0.2126 becomes about 13930: x gains that share of y,
            // and y stays.
            FT_Matrix slant{0x10000, static_cast<FT_Fixed>(std::lround(skew * 0x10000)), 0, 0x10000};
            FT_Outline_Transform(&outline, &slant);
        }
        int xs = 0, ys = 0;
        // The product is the em height in 26.6 units, 4096 here whatever the font's own units per
        // em.
        GetEmboldenStrength(FT_MulFix(face->units_per_EM, face->size->metrics.y_scale), weight, xs, ys);
        if (xs != 0 || ys != 0) FT_Outline_EmboldenXY(&outline, xs, ys);

        FT_Outline_Funcs funcs{};
        funcs.move_to = MoveTo;
        funcs.line_to = LineTo;
        funcs.conic_to = ConicTo;
        funcs.cubic_to = CubicTo;
        DecomposeState state{path.get()};
        if (FT_Outline_Decompose(&outline, &funcs, &state) != 0) return nullptr;
        // MoveTo closes only the contour before it, so the last one is closed here.
        CloseFigure(state);
    }
    if (path->IsEmpty()) return nullptr;
    return path;
}

}  // namespace XK
