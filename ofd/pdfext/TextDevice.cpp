/*
 * Places runs of glyphs and sends them to a render device in one of two forms. The text form
 * collects the glyphs in one MuPDF text object and fills and strokes that; the outline form joins
 * the glyph paths into one path and draws it like any other. Text falls back to outlines on a
 * vector device that cannot embed the face. Both forms use the same item matrix and leave out
 * glyphs without a finite position, and a MuPDF failure in the text form marks the device as
 * failed.
 */
#include "ofd/pdfext/TextDevice.h"

#include <mupdf/pdf.h>

#include <cmath>
#include <memory>

#include "ofd/pdfext/CGlyphCache.h"
#include "ofd/pdfext/FontFz.h"
#include "ofd/pdfext/FzPathConversion.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/pdfext/RenderDeviceFz.h"
#include "ofd/pdfext/WeightedGlyph.h"

namespace XK {

using PdfExt::FzCall;
using PdfExt::RenderDeviceAccess;
using PdfExt::ToFzMatrix;

namespace {

void ArgbToFloats(uint32_t argb, float rgb[3], float& alpha) {
    rgb[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    rgb[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    rgb[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    alpha = static_cast<float>(argb >> 24) / 255.0f;
}

// The font's slant as a matrix applied in em space before the item's.
CFX_Matrix SlantOf(const Font& font) {
    const FontSubstitute* substitute = font.GetSubstitute();
    const float skew = substitute ? GetItalicSkew(substitute->italicAngle) : 0.0f;
    // The skew moves x in proportion to the height above the baseline, so points on the baseline
    // stay put.
    return {1, 0, skew, 1, 0, 0};
}

bool IsFinite(const CFX_Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

}  // namespace

CFX_Matrix GetGlyphToTextMatrix(const FXTEXT_CHARPOS& item, float fontSize) {
    CFX_Matrix m;
    if (item.glyphAdjust)
        m = {item.adjustMatrix[0], item.adjustMatrix[1], item.adjustMatrix[2], item.adjustMatrix[3], 0, 0};
    // The adjustment has no translation and comes first, so it never shifts the origin. With no
    // adjustment, size 10 and origin (100, 50), the em point (0.5, 0.7) lands at (105, 57).
    m.Concat(CFX_Matrix(fontSize, 0, 0, fontSize, item.originX, item.originY));
    return m;
}

bool DrawNormalText(RenderDevice& device, int count, const FXTEXT_CHARPOS* items, const uint32_t* unicodes,
                    const Font& font, float fontSize, const CFX_Matrix& textToDevice, uint32_t fillArgb,
                    const CFX_GraphStateData* strokeState, uint32_t strokeArgb) {
    const bool fill = (fillArgb >> 24) != 0;
    const bool stroke = strokeState && (strokeArgb >> 24) != 0;
    // Nothing to draw counts as success, and this is tested before the device's failed state, so
    // an empty run returns true even on a failed device.
    if (count <= 0 || !items || (!fill && !stroke) || !IsFinite(textToDevice)) return true;
    if (device.HasFailed()) return false;
    fz_context* ctx = RenderDeviceAccess::Context(device);
    fz_device* dev = RenderDeviceAccess::Device(device);
    fz_font* face = PdfExt::GetFzFont(font);
    if (!ctx || !dev || !face) return false;
    // A vector device writes text with its font embedded; a face MuPDF
    // cannot embed (a font collection, a face it cannot write) is drawn as
    // its glyph outlines, which stay vector but are no text.
    if (device.IsVectorDriver() && !pdf_font_writing_supported(face))
        return DrawTextPath(device, count, items, font, nullptr, fontSize, nullptr, textToDevice, strokeState,
                            fill ? fillArgb : 0, stroke ? strokeArgb : 0, 400, kFillWinding);
    const CFX_Matrix slant = SlantOf(font);

    // The text object is built outside fz_try; it is only read by the calls.
    fz_text* text = FzCall(ctx, [&] { return fz_new_text(ctx); });
    if (!text) {
        RenderDeviceAccess::SetFailed(device);
        return false;
    }
    int shown = 0;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const FXTEXT_CHARPOS& item = items[i];
        if (item.glyphIndex == kInvisibleGlyph) continue;
        // The slant goes first, in em space, so that the item's adjustment acts on the already
        // slanted glyph.
        const CFX_Matrix glyphMatrix = CFX_Matrix::Concat(slant, GetGlyphToTextMatrix(item, fontSize));
        // A position no number describes (a NaN read from a file) is no place.
        if (!IsFinite(glyphMatrix)) continue;
        const fz_matrix trm = ToFzMatrix(glyphMatrix);
        const int glyph = static_cast<int>(item.glyphIndex);
        const int unicode = unicodes ? static_cast<int>(unicodes[i]) : 0;
        ok = FzCall(ctx, [&] { fz_show_glyph(ctx, text, face, trm, glyph, unicode, 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET); });
        if (ok) ++shown;
    }
    // The deleter is a plain function pointer and cannot capture ctx, so it asks for the context
    // of the thread it runs on.
    std::unique_ptr<fz_stroke_state, void (*)(fz_stroke_state*)> strokeOwner(nullptr, [](fz_stroke_state* s) {
        if (fz_context* c = PdfExt::CFzContext::ForThisThread()) fz_drop_stroke_state(c, s);
    });
    if (ok && shown > 0 && stroke) {
        strokeOwner.reset(PdfExt::NewFzStrokeState(ctx, *strokeState));
        ok = strokeOwner != nullptr;
    }
    // A run whose glyphs were all skipped makes no device call and still succeeds.
    if (ok && shown > 0) {
        const fz_matrix ctm = ToFzMatrix(textToDevice);
        float fillRgb[3], fillAlpha, strokeRgb[3], strokeAlpha;
        ArgbToFloats(fillArgb, fillRgb, fillAlpha);
        ArgbToFloats(strokeArgb, strokeRgb, strokeAlpha);
        fz_stroke_state* strokeRaw = strokeOwner.get();
        // Fill first, then stroke, so that the outline lies over the fill. strokeRaw is null
        // unless a visible stroke was asked for.
        ok = FzCall(ctx, [&] {
            fz_colorspace* rgb = fz_device_rgb(ctx);
            if (fill) fz_fill_text(ctx, dev, text, ctm, rgb, fillRgb, fillAlpha, fz_default_color_params);
            if (strokeRaw)
                fz_stroke_text(ctx, dev, text, strokeRaw, ctm, rgb, strokeRgb, strokeAlpha, fz_default_color_params);
        });
    }
    // Reached on success and failure alike, since FzCall reports errors by its result.
    fz_drop_text(ctx, text);
    if (!ok) RenderDeviceAccess::SetFailed(device);
    return ok;
}

int AppendTextOutlines(int count, const FXTEXT_CHARPOS* items, const Font& font, CGlyphCache* cache,
                       float fontSize, int weight, const CFX_Matrix* textToUser, CFX_PathData& out) {
    if (count <= 0 || !items) return 0;
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const FXTEXT_CHARPOS& item = items[i];
        if (item.glyphIndex == kInvisibleGlyph) continue;
        // The shared pointer keeps the outline alive while it is appended, even if the cache lets
        // go of it meanwhile.
        std::shared_ptr<const CFX_PathData> outline;
        if (cache) outline = cache->LoadGlyphPath(font, item.glyphIndex, weight);
        else outline = LoadWeightedGlyphPath(font, item.glyphIndex, weight);
        if (!outline) continue;
        CFX_Matrix m = GetGlyphToTextMatrix(item, fontSize);
        if (textToUser) m.Concat(*textToUser);
        if (!IsFinite(m)) continue;
        out.Append(*outline, &m);
        ++added;
    }
    return added;
}

bool DrawTextPath(RenderDevice& device, int count, const FXTEXT_CHARPOS* items, const Font& font,
                  CGlyphCache* cache, float fontSize, const CFX_Matrix* textToUser, const CFX_Matrix& userToDevice,
                  const CFX_GraphStateData* graphState, uint32_t fillArgb, uint32_t strokeArgb, int weight,
                  int fillMode) {
    if ((fillArgb >> 24) == 0 && (!graphState || (strokeArgb >> 24) == 0)) return true;
    CFX_PathData path;
    // One path for the whole run means the glyphs are painted in one go, so a translucent fill
    // does not build up where they overlap.
    if (AppendTextOutlines(count, items, font, cache, fontSize, weight, textToUser, path) == 0) return true;
    return device.DrawPath(path, &userToDevice, graphState, fillArgb, strokeArgb, fillMode);
}

}  // namespace XK
