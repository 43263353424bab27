/*
 * Provides a MuPDF device that hands the drawing calls it receives to a second device.
 * NewForwardDevice allocates it and fills its call table with the small functions above; these
 * read `out` through ForwardOut at the time of the call, so a changed `out` takes effect with the
 * next one. They use the public fz_ functions, not the target's table, so entries the target
 * leaves null are skipped. A MuPDF error raised in the target jumps through them and skips no
 * destructor, as they hold no C++ objects.
 */
#include "ofd/pdfext/FzForwardDevice_p.h"

namespace XK::PdfExt {

namespace {

// The matrix goes on as received, here and in the calls below, so the target draws in the caller's
// own space.
void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    fz_fill_path(ctx, ForwardOut(dev), path, evenOdd, ctm, cs, color, alpha, params);
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_stroke_path(ctx, ForwardOut(dev), path, stroke, ctm, cs, color, alpha, params);
}

// Opens a clip level on the target, as the other clip calls do. The matching PopClip must reach
// the same device, so `out` may move only where such pairs are balanced.
void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor) {
    fz_clip_path(ctx, ForwardOut(dev), path, evenOdd, ctm, scissor);
}

void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
    fz_clip_stroke_path(ctx, ForwardOut(dev), path, stroke, ctm, scissor);
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    fz_fill_text(ctx, ForwardOut(dev), text, ctm, cs, color, alpha, params);
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    fz_stroke_text(ctx, ForwardOut(dev), text, stroke, ctm, cs, color, alpha, params);
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    fz_clip_text(ctx, ForwardOut(dev), text, ctm, scissor);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
    fz_clip_stroke_text(ctx, ForwardOut(dev), text, stroke, ctm, scissor);
}

// Carries text that is not painted; it still has to go on, because devices that collect text make
// use of it.
void IgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    fz_ignore_text(ctx, ForwardOut(dev), text, ctm);
}

// Takes no colour arguments, as the shade brings its own.
void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
    fz_fill_shade(ctx, ForwardOut(dev), shade, ctm, alpha, params);
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
    fz_fill_image(ctx, ForwardOut(dev), image, ctm, alpha, params);
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
    fz_fill_image_mask(ctx, ForwardOut(dev), image, ctm, cs, color, alpha, params);
}

void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
    fz_clip_image_mask(ctx, ForwardOut(dev), image, ctm, scissor);
}

void PopClip(fz_context* ctx, fz_device* dev) { fz_pop_clip(ctx, ForwardOut(dev)); }

void BeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
               fz_color_params params) {
    fz_begin_mask(ctx, ForwardOut(dev), area, luminosity, cs, bc, params);
}

// From here the finished mask acts as a clip until PopClip removes it, so one mask needs three
// calls on the same target: begin, end, pop.
void EndMask(fz_context* ctx, fz_device* dev) { fz_end_mask(ctx, ForwardOut(dev)); }

void BeginGroup(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated, int knockout,
                int blendmode, float alpha) {
    fz_begin_group(ctx, ForwardOut(dev), area, cs, isolated, knockout, blendmode, alpha);
}

void EndGroup(fz_context* ctx, fz_device* dev) { fz_end_group(ctx, ForwardOut(dev)); }

// The result must go back to the caller: nonzero means the target already holds the tile under
// this id, and its content need not be drawn again.
int BeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id) {
    return fz_begin_tile_id(ctx, ForwardOut(dev), area, view, xstep, ystep, ctm, id);
}

void EndTile(fz_context* ctx, fz_device* dev) { fz_end_tile(ctx, ForwardOut(dev)); }

void RenderFlags(fz_context* ctx, fz_device* dev, int set, int clear) {
    fz_render_flags(ctx, ForwardOut(dev), set, clear);
}

void SetDefaultColorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* spaces) {
    fz_set_default_colorspaces(ctx, ForwardOut(dev), spaces);
}

void BeginLayer(fz_context* ctx, fz_device* dev, const char* name) { fz_begin_layer(ctx, ForwardOut(dev), name); }

void EndLayer(fz_context* ctx, fz_device* dev) { fz_end_layer(ctx, ForwardOut(dev)); }

}  // namespace

// size must be at least sizeof(ForwardDevice), since `out` is written behind the fz_device. No
// reference to `out` is taken, so the caller has to keep that device alive for as long as calls
// may arrive.
fz_device* NewForwardDevice(fz_context* ctx, size_t size, fz_device* out) {
    auto* dev = reinterpret_cast<ForwardDevice*>(fz_new_device_of_size(ctx, static_cast<int>(size)));
    dev->out = out;
    fz_device& d = dev->super;
    // A call is forwarded only through an entry set here, as MuPDF skips null ones. The close and
    // drop entries are not set, which is why the target is left open. A derived device must
    // install its own functions after this returns, or they would be overwritten.
    d.fill_path = FillPath;
    d.stroke_path = StrokePath;
    d.clip_path = ClipPath;
    d.clip_stroke_path = ClipStrokePath;
    d.fill_text = FillText;
    d.stroke_text = StrokeText;
    d.clip_text = ClipText;
    d.clip_stroke_text = ClipStrokeText;
    d.ignore_text = IgnoreText;
    d.fill_shade = FillShade;
    d.fill_image = FillImage;
    d.fill_image_mask = FillImageMask;
    d.clip_image_mask = ClipImageMask;
    d.pop_clip = PopClip;
    d.begin_mask = BeginMask;
    d.end_mask = EndMask;
    d.begin_group = BeginGroup;
    d.end_group = EndGroup;
    d.begin_tile = BeginTile;
    d.end_tile = EndTile;
    d.render_flags = RenderFlags;
    d.set_default_colorspaces = SetDefaultColorspaces;
    d.begin_layer = BeginLayer;
    d.end_layer = EndLayer;
    return &d;
}

}  // namespace XK::PdfExt
