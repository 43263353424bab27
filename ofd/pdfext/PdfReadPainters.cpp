/*
 * Paints objects read from a PDF onto a BGRA bitmap through MuPDF, and turns MuPDF's fonts,
 * shadings and images into records the reader can keep. CPainterBase::Paint is the common path: it
 * lays a pixmap over the bitmap, pushes the clip list, calls the painter's Draw and pops the
 * clips. A Draw may raise a MuPDF error; one that holds MuPDF objects frees them and rethrows, and
 * the FzCall in Paint turns the error into false. An object's own ctm is applied before the
 * holder's matrix, while patterns follow the holder's matrix alone.
 */
#include "ofd/pdfext/PdfReadPainters_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ofd/pdfext/CPDF_Object_p.h"
#include "ofd/pdfext/FzPathConversion.h"

namespace XK::PdfExt {
namespace {

// Paints the paint's pattern over the area (device pixels) under the clips
// already pushed: a shading as MuPDF fills it; a tiling pattern as MuPDF's
// content runner tiles it, its cell drawn afresh for this device (MuPDF
// keeps drawn tiles by pattern and scale alone, so a tile drawn for
// another picture, or for the page, would come back out of phase), an
// uncoloured one as a mask filled with its colour.
void FillPatternArea(fz_context* ctx, fz_device* dev, fz_matrix device, fz_rect area, const PaintSpec& paint) {
    if (paint.shade && paint.shade->raw) {
        fz_fill_shade(ctx, dev, paint.shade->raw, device, paint.alpha, fz_default_color_params);
        return;
    }
    const PatternFill* tiling = paint.tiling.get();
    const pdf_pattern* pattern = tiling && tiling->pattern ? tiling->pattern->raw : nullptr;
    // The steps are tested as "not greater" so that a NaN step is refused along with a zero one;
    // the tiling could not advance by either.
    if (!pattern || !pattern->document || !(std::fabs(pattern->xstep) > 1e-6f) || !(std::fabs(pattern->ystep) > 1e-6f))
        return;
    const fz_matrix ptm = fz_concat(pattern->matrix, device);
    // MuPDF wants the area to tile in pattern space, so the device area goes back through the
    // inverse: with a ptm that scales by 2, an area 200 pixels wide becomes 100 units.
    const fz_rect local = fz_transform_rect(area, fz_invert_matrix(ptm));
    const bool mask = pattern->ismask != 0;
    pdf_processor* proc = nullptr;
    fz_path* box = nullptr;
    // Both pointers change inside fz_try and are read in fz_always; without fz_var their values
    // could be lost when an error jumps out.
    fz_var(proc);
    fz_var(box);
    fz_try(ctx) {
        // The cell's content sets its own colours and alpha, so the paint's alpha can only be
        // applied to the finished tiling, through a group around it.
        if (paint.alpha < 1.0f) fz_begin_group(ctx, dev, area, nullptr, 0, 0, FZ_BLEND_NORMAL, paint.alpha);
        if (mask) fz_begin_mask(ctx, dev, area, 0, nullptr, nullptr, fz_default_color_params);
        // The last argument, id 0, is what keeps MuPDF from looking for a stored tile.
        fz_begin_tile_id(ctx, dev, local, pattern->bbox, pattern->xstep, pattern->ystep, ptm, 0);
        proc = pdf_new_run_processor(ctx, dev, ptm, "View", nullptr, nullptr, nullptr);
        pdf_process_contents(ctx, proc, pattern->document, pattern->resources, pattern->contents, nullptr);
        pdf_close_processor(ctx, proc);
        fz_end_tile(ctx, dev);
        if (mask) {
            // Ending the mask turns it into a clip. The box filled next therefore shows only where
            // the cell painted, and the fz_pop_clip after it removes that clip.
            fz_end_mask(ctx, dev);
            box = fz_new_path(ctx);
            fz_rectto(ctx, box, area.x0, area.y0, area.x1, area.y1);
            const float black[FZ_MAX_COLORS] = {};
            fz_colorspace* cs = tiling->space && tiling->space->raw ? tiling->space->raw : fz_device_gray(ctx);
            // With fewer components than the colour space needs, zeros are used instead, so that
            // fz_fill_path does not read past the end of the vector.
            const float* values =
                static_cast<int>(tiling->components.size()) >= fz_colorspace_n(ctx, cs) ? tiling->components.data() : black;
            // The box is already in device pixels, hence the identity matrix; alpha is 1 because
            // the surrounding group applies the paint's alpha.
            fz_fill_path(ctx, dev, box, 0, fz_identity, cs, values, 1.0f, fz_default_color_params);
            fz_pop_clip(ctx, dev);
        }
        if (paint.alpha < 1.0f) fz_end_group(ctx, dev);
    }
    fz_always(ctx) {
        pdf_drop_processor(ctx, proc);
        fz_drop_path(ctx, box);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// An image as the content interpreter paints it: its first row at the top
// of its unit square (the PDF image space flipped), under its soft mask; a
// stencil mask in the fill colour or its pattern (device: the holder to
// the device, for the pattern).
void PaintImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                const float* color, const PaintSpec& paint, fz_matrix device, fz_rect area) {
    // An image point (x, y) lands at (x, 1 - y) of the unit square before ctm applies, so the
    // picture's top left corner (0, 0) goes to (0, 1).
    const fz_matrix m = fz_pre_scale(fz_pre_translate(ctm, 0, 1), 1, -1);
    if (image->mask) fz_clip_image_mask(ctx, dev, image->mask, m, fz_infinite_rect);
    if (image->imagemask && paint.IsPattern()) {
        // The stencil becomes a clip and the pattern is painted through it. The pattern gets
        // device and not m, since it does not move or scale with the image.
        fz_clip_image_mask(ctx, dev, image, m, area);
        FillPatternArea(ctx, dev, device, area, paint);
        fz_pop_clip(ctx, dev);
    } else if (image->imagemask) {
        fz_fill_image_mask(ctx, dev, image, m, cs, color, paint.alpha, fz_default_color_params);
    } else {
        fz_fill_image(ctx, dev, image, m, paint.alpha, fz_default_color_params);
    }
    if (image->mask) fz_pop_clip(ctx, dev);
}

// A pixmap over the target's pixels (premultiplied BGRA, as PdfPage::Render
// draws); null when MuPDF fails.
fz_pixmap* PixmapOver(fz_context* ctx, CFX_DIBitmap& target) {
    return FzCall(ctx, [&] {
        // The pixmap borrows the bitmap's buffer and does not free it: drawing changes the target
        // at once, and the target must outlive the pixmap.
        return fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), target.GetWidth(), target.GetHeight(), nullptr, 1,
                                       target.GetPitch(), target.GetBuffer());
    });
}

// The pointer leads into the paint or the fallback and is valid only as long as they are. Callers
// pass FZ_MAX_COLORS zeros as the fallback, enough for any MuPDF colour space.
const float* Components(const PaintSpec& paint, const float* fallback) {
    if (!paint.components.empty()) return paint.components.data();
    return fallback;
}

// The space is borrowed, so callers do not drop it. Grey together with the zero fallback of
// Components paints black.
fz_colorspace* SpaceOf(fz_context* ctx, const PaintSpec& paint) {
    return paint.space && paint.space->raw ? paint.space->raw : fz_device_gray(ctx);
}

const char* const kStandardNames[] = {
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique", "Helvetica",
    "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique", "Times-Roman", "Times-Bold",
    "Times-Italic", "Times-BoldItalic", "Symbol",          "ZapfDingbats"};

// The comparison is exact and knows no aliases, which is why ReadFont cleans the name first.
bool IsStandardName(const char* name) {
    for (const char* standard : kStandardNames)
        if (std::strcmp(name, standard) == 0) return true;
    return false;
}

uint32_t RgbOf(fz_context* ctx, fz_colorspace* cs, const float* values) {
    float rgb[3] = {0, 0, 0};
    if (cs)
        FzCall(ctx, [&] { fz_convert_color(ctx, cs, values, fz_device_rgb(ctx), rgb, nullptr, fz_default_color_params); });
    auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (byte(rgb[0]) << 16) | (byte(rgb[1]) << 8) | byte(rgb[2]);
}

// An image that can be decoded later, independent of the reading run: it shares the MuPDF image
// and has its own copy of the fill paint, which a stencil mask needs for its colour. Every failure
// in Decode gives null, not a partly drawn bitmap.
class CImageSourceImpl final : public CPDF_ImageSource {
public:
    std::shared_ptr<CFzImageRef> image;
    PaintSpec fill;

    std::unique_ptr<CFX_DIBitmap> Decode() const override {
        fz_context* ctx = CFzContext::ForThisThread();
        if (!ctx || !image || !image->raw || !CFX_DIBitmap::IsSizeAllowed(width, height)) return nullptr;
        // A stencil painted with a pattern has no picture of its own: the
        // pattern lies in the space of the page, not of the image.
        if (isMask && fill.IsPattern()) return nullptr;
        auto bitmap = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
        if (!bitmap) return nullptr;
        // Taken before the first drawing call and held until the function returns, so the device
        // and the pixmap are also dropped under it.
        auto lock = LockPdfInterpreter();
        fz_pixmap* pixmap = PixmapOver(ctx, *bitmap);
        if (!pixmap) return nullptr;
        fz_device* dev = FzCall(ctx, [&] { return fz_new_draw_device(ctx, fz_identity, pixmap); });
        bool ok = dev != nullptr;
        if (dev) {
            // The unit square onto the bitmap, the top row of the picture
            // at the top.
            const fz_matrix ctm = fz_make_matrix(static_cast<float>(width), 0, 0, -static_cast<float>(height), 0,
                                                 static_cast<float>(height));
            const float black[FZ_MAX_COLORS] = {};
            const float* values = Components(fill, black);
            fz_colorspace* cs = SpaceOf(ctx, fill);
            fz_image* raw = image->raw;
            // The bitmap shows only the image's own transparency. The paint's alpha stays in fill
            // and is not worked into the pixels.
            PaintSpec opaque = fill;
            opaque.alpha = 1.0f;
            const fz_rect area = fz_make_rect(0, 0, static_cast<float>(width), static_cast<float>(height));
            ok = FzCall(ctx, [&] {
                PaintImage(ctx, dev, raw, ctm, cs, values, opaque, fz_identity, area);
                // Closing finishes the drawing and can raise an error itself, so it belongs inside
                // the FzCall and before the drop.
                fz_close_device(ctx, dev);
            });
            fz_drop_device(ctx, dev);
        }
        fz_drop_pixmap(ctx, pixmap);
        if (!ok) return nullptr;
        return bitmap;
    }
};

// Stops where straight lines between them stay within two steps of every
// sample.
std::vector<std::pair<float, uint32_t>> SimplifyStops(const std::vector<uint32_t>& samples) {
    std::vector<std::pair<float, uint32_t>> stops;
    if (samples.empty()) return stops;
    const size_t n = samples.size();
    // Samples are spread evenly over 0 ... 1; a single sample sits at 0, which also avoids a
    // division by zero.
    auto position = [n](size_t i) { return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f; };
    auto channel = [](uint32_t c, int k) { return static_cast<int>((c >> (16 - 8 * k)) & 0xFF); };
    // Greedy: the line from start is stretched sample by sample until one in between strays too
    // far, then the stop is set at the last end that fitted. For a channel of 0, 10, 20, 20, 20
    // the line to index 3 wants 6.7 at index 1 where 10 stands, so a stop goes to index 2; the
    // result has stops at 0, 0.5 and 1. An even ramp keeps just its two ends.
    size_t start = 0;
    stops.emplace_back(0.0f, samples[0]);
    for (size_t end = 2; end < n; ++end) {
        bool fits = true;
        for (size_t i = start + 1; i < end && fits; ++i) {
            const double t = static_cast<double>(i - start) / static_cast<double>(end - start);
            for (int k = 0; k < 3; ++k) {
                const double want =
                    channel(samples[start], k) + t * (channel(samples[end], k) - channel(samples[start], k));
                if (std::fabs(want - channel(samples[i], k)) > 2.0) {
                    fits = false;
                    break;
                }
            }
        }
        if (!fits) {
            // The new segment starts at end - 1. The next end is then two samples further on, so
            // there is again one sample between them to test.
            start = end - 1;
            stops.emplace_back(position(start), samples[start]);
        }
    }
    if (n > 1) stops.emplace_back(1.0f, samples[n - 1]);
    return stops;
}

}  // namespace

// Both the ref and its path have to be tested by users, as the painters do, because the ref is
// returned even if its path is null.
std::shared_ptr<CFzPathRef> CFzPathRef::Make(fz_context* ctx, const CFX_PathData& data) {
    auto ref = std::make_shared<CFzPathRef>();
    ref->path = NewFzPath(ctx, data);
    return ref;
}

// The last owner may let go on another thread than the one that made the path, so the context is
// that of the current thread. If there is none, the path is not dropped.
CFzPathRef::~CFzPathRef() {
    if (path)
        if (fz_context* ctx = CFzContext::ForThisThread()) fz_drop_path(ctx, path);
}

void CClipList::Add(fz_context* ctx, const CFX_PathData& path, bool evenOdd) {
    Entry entry;
    entry.path = CFzPathRef::Make(ctx, path);
    entry.evenOdd = evenOdd;
    entries.push_back(std::move(entry));
}

// Only the painter is stored. Its glyphs are turned into a MuPDF text anew at each Paint, and its
// paints and render mode play no part in clipping.
void CClipList::AddText(std::shared_ptr<const CTextPainter> text) {
    Entry entry;
    entry.text = std::move(text);
    entries.push_back(std::move(entry));
}

// Draws over what the target already holds. After a false return the target may contain part of
// the drawing, since the pixels are written in place.
bool CPainterBase::Paint(const CFX_Matrix& holderToDevice, CFX_DIBitmap& target) const {
    fz_context* ctx = CFzContext::ForThisThread();
    // PixmapOver describes the buffer as BGR plus alpha, four bytes per pixel; a bitmap of another
    // format would be overrun or misread.
    if (!ctx || target.GetFormat() != DibFormat::kBgra) return false;
    auto lock = LockPdfInterpreter();
    fz_pixmap* pixmap = PixmapOver(ctx, target);
    if (!pixmap) return false;
    fz_device* dev = FzCall(ctx, [&] { return fz_new_draw_device(ctx, fz_identity, pixmap); });
    if (!dev) {
        fz_drop_pixmap(ctx, pixmap);
        return false;
    }
    // The clip's texts as MuPDF texts, made before the drawing run.
    std::vector<fz_text*> texts;
    // There is one slot per entry, null for a path entry, so that textList[i] in the drawing run
    // belongs to entries[i].
    if (clip)
        for (const CClipList::Entry& entry : clip->entries) texts.push_back(entry.text ? entry.text->MakeText(ctx) : nullptr);
    const fz_matrix ctm = ToFzMatrix(holderToDevice);
    const fz_rect area =
        fz_make_rect(0, 0, static_cast<float>(target.GetWidth()), static_cast<float>(target.GetHeight()));
    // A MuPDF error leaves the lambda by a jump that runs no destructors. Raw pointers are
    // therefore taken out here, and the owning objects stay outside it.
    const CClipList* list = clip.get();
    fz_text** textList = texts.data();
    const CPainterBase* self = this;
    const bool ok = FzCall(ctx, [&] {
        int pushed = 0;
        if (list) {
            const size_t count = list->entries.size();
            for (size_t i = 0; i < count; ++i) {
                const CClipList::Entry& entry = list->entries[i];
                // Clips add up by intersection in list order. Only those really pushed are
                // counted, because each pop in the loop after Draw must meet a push.
                if (entry.path && entry.path->path) {
                    fz_clip_path(ctx, dev, entry.path->path, entry.evenOdd, ctm, fz_infinite_rect);
                    ++pushed;
                } else if (textList[i]) {
                    // The text's own ctm comes first and the holder's matrix second, the same
                    // order as in CTextPainter::Draw, so clip and painted text coincide.
                    fz_clip_text(ctx, dev, textList[i], fz_concat(ToFzMatrix(entry.text->ctm), ctm), fz_infinite_rect);
                    ++pushed;
                }
            }
        }
        self->Draw(ctx, dev, ctm, area);
        for (int i = 0; i < pushed; ++i) fz_pop_clip(ctx, dev);
        fz_close_device(ctx, dev);
    });
    // Reached after success and failure alike: neither the texts nor the device and pixmap are
    // freed by the FzCall above.
    for (fz_text* text : texts)
        if (text) fz_drop_text(ctx, text);
    fz_drop_device(ctx, dev);
    fz_drop_pixmap(ctx, pixmap);
    return ok;
}

// The fill is painted first and the stroke over it. A fill of 2 means the even-odd rule, any other
// value but 0 the nonzero winding rule.
void CPathPainter::Draw(fz_context* ctx, fz_device* dev, fz_matrix device, fz_rect area) const {
    if (!path || !path->path) return;
    const fz_matrix m = fz_concat(ToFzMatrix(ctm), device);
    const float black[FZ_MAX_COLORS] = {};
    if (fill) {
        if (fillPaint.IsPattern()) {
            fz_clip_path(ctx, dev, path->path, fill == 2, m, area);
            // Under the path's clip the pattern is placed with device, not m: the path's ctm
            // shapes the outline but must not move the pattern.
            FillPatternArea(ctx, dev, device, area, fillPaint);
            fz_pop_clip(ctx, dev);
        } else if (!fillPaint.components.empty() && fillPaint.space) {
            // A plain paint without components or without a space paints nothing here, while
            // CTextPainter::Draw falls back to zero components and grey.
            fz_fill_path(ctx, dev, path->path, fill == 2, m, SpaceOf(ctx, fillPaint), Components(fillPaint, black),
                         fillPaint.alpha, fz_default_color_params);
        }
    }
    if (stroke) {
        fz_stroke_state* state = NewFzStrokeState(ctx, graph);
        if (!state) return;
        // The stroke state belongs to this call. The inner fz_try drops it when drawing fails,
        // then passes the error on to Paint.
        fz_try(ctx) {
            if (strokePaint.IsPattern()) {
                fz_clip_stroke_path(ctx, dev, path->path, state, m, area);
                FillPatternArea(ctx, dev, device, area, strokePaint);
                fz_pop_clip(ctx, dev);
            } else if (!strokePaint.components.empty() && strokePaint.space) {
                fz_stroke_path(ctx, dev, path->path, state, m, SpaceOf(ctx, strokePaint),
                               Components(strokePaint, black), strokePaint.alpha, fz_default_color_params);
            }
        }
        fz_always(ctx) { fz_drop_stroke_state(ctx, state); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

// The caller owns the text and must drop it. Null means there is no usable font or MuPDF failed; a
// text with only some of its glyphs is not returned.
fz_text* CTextPainter::MakeText(fz_context* ctx) const {
    if (!font || !font->desc || !font->desc->font) return nullptr;
    fz_text* text = FzCall(ctx, [&] { return fz_new_text(ctx); });
    if (!text) return nullptr;
    fz_font* raw = font->desc->font;
    const Glyph* glyph = glyphs.data();
    const size_t count = glyphs.size();
    const bool ok = FzCall(ctx, [&] {
        // Each glyph is placed by its own matrix, without advances from the font. A negative glyph
        // index is replaced by glyph 0.
        for (size_t i = 0; i < count; ++i)
            fz_show_glyph(ctx, text, raw, ToFzMatrix(glyph[i].trm), glyph[i].gid < 0 ? 0 : glyph[i].gid, glyph[i].ucs,
                          glyph[i].vertical ? 1 : 0, 0, FZ_BIDI_NEUTRAL, FZ_LANG_UNSET);
    });
    if (!ok) {
        fz_drop_text(ctx, text);
        return nullptr;
    }
    return text;
}

void CTextPainter::Draw(fz_context* ctx, fz_device* dev, fz_matrix device, fz_rect area) const {
    fz_text* text = MakeText(ctx);
    if (!text) return;
    const fz_matrix m = fz_concat(ToFzMatrix(ctm), device);
    const float black[FZ_MAX_COLORS] = {};
    // PDF's render modes 4 to 7 repeat 0 to 3 (fill, stroke, both, invisible) and also add to the
    // clip. The lower two bits thus say what to paint: mode 6 paints like 2, and mode 7 paints
    // nothing. The clip part is not done here but through CClipList::AddText.
    const int mode = render & 3;
    // The state doubles as the sign that a stroke is wanted. If it can't be made, the fill is
    // still painted and the stroke left out.
    fz_stroke_state* state = (mode == 1 || mode == 2) ? NewFzStrokeState(ctx, graph) : nullptr;
    fz_try(ctx) {
        if ((mode == 0 || mode == 2) && fillPaint.IsPattern()) {
            fz_clip_text(ctx, dev, text, m, area);
            FillPatternArea(ctx, dev, device, area, fillPaint);
            fz_pop_clip(ctx, dev);
        } else if (mode == 0 || mode == 2) {
            fz_fill_text(ctx, dev, text, m, SpaceOf(ctx, fillPaint), Components(fillPaint, black), fillPaint.alpha,
                         fz_default_color_params);
        }
        if (state && strokePaint.IsPattern()) {
            fz_clip_stroke_text(ctx, dev, text, state, m, area);
            FillPatternArea(ctx, dev, device, area, strokePaint);
            fz_pop_clip(ctx, dev);
        } else if (state) {
            fz_stroke_text(ctx, dev, text, state, m, SpaceOf(ctx, strokePaint), Components(strokePaint, black),
                           strokePaint.alpha, fz_default_color_params);
        }
    }
    fz_always(ctx) {
        fz_drop_stroke_state(ctx, state);
        fz_drop_text(ctx, text);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// The area is not needed: the shading covers its own extent, limited by the clips that Paint has
// pushed.
void CShadePainter::Draw(fz_context* ctx, fz_device* dev, fz_matrix device, fz_rect) const {
    if (!shade || !shade->raw) return;
    fz_fill_shade(ctx, dev, shade->raw, fz_concat(ToFzMatrix(ctm), device), alpha, fz_default_color_params);
}

void CImagePainter::Draw(fz_context* ctx, fz_device* dev, fz_matrix device, fz_rect area) const {
    if (!image || !image->raw) return;
    const float black[FZ_MAX_COLORS] = {};
    // The combined matrix places the image; device is passed beside it for a stencil filled with a
    // pattern, which PaintImage places without the image's ctm.
    PaintImage(ctx, dev, image->raw, fz_concat(ToFzMatrix(ctm), device), SpaceOf(ctx, fillPaint),
               Components(fillPaint, black), fillPaint, device, area);
}

void CFormPainter::Draw(fz_context* ctx, fz_device* dev, fz_matrix device, fz_rect) const {
    if (!doc || !doc->raw || !form || !form->raw) return;
    pdf_document* pdf = doc->raw;
    // "/F Do" over resources that name the form: the run processor places
    // the form as the content did (Matrix, BBox, group).
    pdf_obj* resources = nullptr;
    pdf_obj* contents = nullptr;
    fz_buffer* buffer = nullptr;
    pdf_processor* proc = nullptr;
    fz_var(resources);
    fz_var(contents);
    fz_var(buffer);
    fz_var(proc);
    fz_try(ctx) {
        resources = pdf_new_dict(ctx, pdf, 2);
        // This dictionary is borrowed from resources and goes with it, so it is not dropped below.
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, "F", form->raw);
        // The 5 is the length of "/F Do" without its closing zero byte.
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>("/F Do"), 5);
        // Adds an object to the open document, so this Draw changes the pdf_document although it
        // is const; it runs under the interpreter lock that Paint holds.
        contents = pdf_add_stream(ctx, pdf, buffer, nullptr, 0);
        proc = pdf_new_run_processor(ctx, dev, fz_concat(ToFzMatrix(ctm), device), "View", nullptr, nullptr, nullptr);
        // One group around the whole form applies alpha once. At 0.5, two opaque shapes that
        // overlap in the form are dimmed as one picture and do not show through each other.
        if (alpha < 1.0f) fz_begin_group(ctx, dev, fz_infinite_rect, nullptr, 0, 0, FZ_BLEND_NORMAL, alpha);
        pdf_process_contents(ctx, proc, pdf, resources, contents, nullptr);
        // Closing lets the processor end what the content left open on the device, which has to
        // happen before the group around it ends.
        pdf_close_processor(ctx, proc);
        if (alpha < 1.0f) fz_end_group(ctx, dev);
    }
    fz_always(ctx) {
        pdf_drop_processor(ctx, proc);
        pdf_drop_obj(ctx, contents);
        pdf_drop_obj(ctx, resources);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Collects what MuPDF knows of a loaded font. Without desc the result is null; without dict the
// font still gets its face data, but no names, no object number and no handle. A direct dictionary
// has object number 0.
std::shared_ptr<const CPDF_Font> ReadFont(fz_context* ctx, pdf_obj* dict, pdf_font_desc* desc) {
    if (!desc) return nullptr;
    auto info = std::make_shared<CPDF_FontInfo>();
    info->objectNumber = dict ? static_cast<uint32_t>(std::max(0, pdf_to_num(ctx, dict))) : 0;
    if (dict) {
        info->baseFont = pdf_to_name(ctx, pdf_dict_get(ctx, dict, PDF_NAME(BaseFont)));
        info->subtype = pdf_to_name(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subtype)));
    }
    fz_font* font = desc->font;
    info->embedded = desc->is_embedded != 0;
    if (!info->embedded && dict) {
        // A descriptor (of the font, or of a Type 0 font's descendant) that
        // names a program MuPDF could not load: MuPDF drew a stand-in.
        pdf_obj* descriptor = pdf_dict_get(ctx, dict, PDF_NAME(FontDescriptor));
        if (!descriptor)
            descriptor = pdf_dict_get(ctx, pdf_array_get(ctx, pdf_dict_get(ctx, dict, PDF_NAME(DescendantFonts)), 0),
                                      PDF_NAME(FontDescriptor));
        info->programRefused = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile)) ||
                               pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)) ||
                               pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile3));
    }
    info->type3 = font && font->t3procs != nullptr;
    info->vertical = desc->wmode != 0;
    if (font) {
        info->substitute = font->flags.ft_substitute != 0;
        info->hasFace = font->ft_face != nullptr;
        info->faceItalic = fz_font_is_italic(ctx, font) != 0;
        info->faceBold = fz_font_is_bold(ctx, font) != 0;
        if (font->buffer && !info->type3) {
            unsigned char* data = nullptr;
            const size_t size = fz_buffer_storage(ctx, font->buffer, &data);
            if (data && size)
                info->program = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
        }
    }
    if (!info->embedded && !info->type3 && (info->subtype == "Type1" || info->subtype == "MMType1")) {
        // MuPDF maps common aliases to the standard names, so standardName can differ from
        // baseFont: "ArialMT" gives "Helvetica". The result may point into baseFont, which must
        // stay unchanged until it is copied.
        const char* clean = pdf_clean_font_name(info->baseFont.c_str());
        if (IsStandardName(clean)) {
            info->standard = true;
            info->standardName = clean;
        }
    }
    // The added reference is for the CPDF_Dictionary made from the handle; the caller's own
    // reference to dict is left alone.
    pdf_obj* handle = dict ? pdf_keep_obj(ctx, dict) : nullptr;
    auto result = std::make_shared<CPDF_Font>(CPDF_ObjectAccess::Adopt<CPDF_Dictionary>(handle),
                                              info->subtype == "Type0" ? 2 : 1);
    result->m_pInfo = std::move(info);
    return result;
}

// The result is never null: a missing shade gives a record with its defaults. Shadings other than
// linear and radial get only type, matrix and, when finite, the box.
std::shared_ptr<const CPDF_ShadingInfo> ReadShading(fz_context* ctx, fz_shade* shade, fz_matrix matrix) {
    auto info = std::make_shared<CPDF_ShadingInfo>();
    if (!shade) return info;
    info->type = shade->type;
    info->matrix = FromFzMatrix(matrix);
    if (!fz_is_infinite_rect(shade->bbox)) {
        const fz_rect box = fz_transform_rect(shade->bbox, matrix);
        info->bbox = {box.x0, box.y0, box.x1, box.y1};
    }
    if (shade->type != FZ_LINEAR && shade->type != FZ_RADIAL) return info;
    // The coordinates stay in the shading's own space and need info->matrix, whereas bbox above
    // has already been transformed by it.
    info->x0 = shade->u.l_or_r.coords[0][0];
    info->y0 = shade->u.l_or_r.coords[0][1];
    info->r0 = shade->u.l_or_r.coords[0][2];
    info->x1 = shade->u.l_or_r.coords[1][0];
    info->y1 = shade->u.l_or_r.coords[1][1];
    info->r1 = shade->u.l_or_r.coords[1][2];
    info->extendStart = shade->u.l_or_r.extend[0] != 0;
    info->extendEnd = shade->u.l_or_r.extend[1] != 0;
    // A background paints outside the shading's extent, which the OFD
    // gradients cannot say: such a shading becomes a picture.
    info->simple = shade->use_function && !shade->use_background && shade->colorspace;
    // The geometry is filled in even here; empty stops go with a shading that is not simple.
    if (!info->simple) return info;
    std::vector<uint32_t> samples;
    samples.reserve(256);
    // The function table runs from the start of the shading to its end in 256 steps, which
    // SimplifyStops places at i / 255: entry 51 lies at 0.2.
    for (int i = 0; i < 256; ++i) samples.push_back(RgbOf(ctx, shade->colorspace, shade->function[i]));
    info->stops = SimplifyStops(samples);
    return info;
}

// The result is never null, but without an image it is an empty source whose Decode returns null.
std::shared_ptr<const CPDF_ImageSource> ReadImage(fz_context* ctx, fz_image* image, pdf_obj* dict,
                                                  const PaintSpec& fill) {
    auto source = std::make_shared<CImageSourceImpl>();
    if (!image) return source;
    source->image = CFzImageRef::Make(ctx, image);
    source->fill = fill;
    source->width = image->w;
    source->height = image->h;
    source->isMask = image->imagemask != 0;
    pdf_obj* cs = dict ? pdf_dict_get(ctx, dict, PDF_NAME(ColorSpace)) : nullptr;
    // Only the plain name counts: a colour space that is an array, ICCBased included, leaves
    // deviceRgb false and so gets no plainJpeg.
    source->deviceRgb = pdf_name_eq(ctx, cs, PDF_NAME(DeviceRGB)) != 0;
    source->iccBased = pdf_is_array(ctx, cs) && pdf_name_eq(ctx, pdf_array_get(ctx, cs, 0), PDF_NAME(ICCBased));
    if (dict && source->deviceRgb && !source->isMask && pdf_is_stream(ctx, dict)) {
        pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
        // The filter may be a name or an array of one. In a longer chain the raw bytes would still
        // carry another coding and be no JPEG file.
        const bool dct = pdf_name_eq(ctx, filter, PDF_NAME(DCTDecode)) ||
                         (pdf_is_array(ctx, filter) && pdf_array_len(ctx, filter) == 1 &&
                          pdf_name_eq(ctx, pdf_array_get(ctx, filter, 0), PDF_NAME(DCTDecode)));
        // A soft mask, a mask or a Decode array changes how the samples look, so the JPEG on its
        // own would not show the same picture.
        if (dct && !pdf_dict_get(ctx, dict, PDF_NAME(SMask)) && !pdf_dict_get(ctx, dict, PDF_NAME(Mask)) &&
            !pdf_dict_get(ctx, dict, PDF_NAME(Decode))) {
            // These are the stream's bytes before any filter is undone. If they can't be loaded,
            // plainJpeg stays empty and Decode remains the way to the picture.
            fz_buffer* raw = FzCall(ctx, [&] { return pdf_load_raw_stream(ctx, dict); });
            if (raw) {
                unsigned char* data = nullptr;
                const size_t size = fz_buffer_storage(ctx, raw, &data);
                // FF D8 is the marker that opens every JPEG; the size is tested first so that both
                // bytes exist.
                if (data && size > 2 && data[0] == 0xFF && data[1] == 0xD8)
                    source->plainJpeg.assign(reinterpret_cast<const char*>(data), size);
                fz_drop_buffer(ctx, raw);
            }
        }
    }
    return source;
}

}  // namespace XK::PdfExt
