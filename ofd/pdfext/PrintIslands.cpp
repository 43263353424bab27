/*
 * Stands between a source of drawing calls and a target device, and turns shadings, soft-masked
 * content and tiling patterns into pictures on the way. Outside an island each call goes to the
 * target, with colours turned to gray if asked. StartCapture points the base's out at a display
 * list, the handlers then record into it and count open clips and tiles, and EndCapture replays
 * the list into a pixmap, places that as an image and points out back at the target. The depth
 * counters decide when an island ends, so begin and end calls must arrive balanced. Closing the
 * device ends an island still open, and must come before dropping it.
 */
#include "ofd/pdfext/PrintIslands_p.h"

#include <algorithm>
#include <cmath>

#include "ofd/pdfext/FzForwardDevice_p.h"

namespace XK::PdfExt {

namespace {

constexpr float kIslandDpi = 300.0f;
constexpr double kMaxIslandPixels = 16.0 * 1024 * 1024;

// What is being recorded into an island.
enum Capture : int { kNone = 0, kMask = 1, kTile = 2 };

// Calls go to the base's out: the island being recorded, else the sheet.
struct IslandDevice {
    // Must stay the first member: Self casts the fz_device pointer straight to IslandDevice, which
    // works only while both start at the same address.
    ForwardDevice base;
    // Stays the same for the device's life, while base.out switches between this and listDevice.
    // Finished islands are drawn here directly.
    fz_device* target;
    fz_rect area;
    float scale;  // island pixels per device pixel
    int gray;
    // Pictures placed so far; a capture that turns out empty or outside the area is not counted.
    int islands;
    // The content of the island being recorded, and where it ends: the
    // pop_clip that brings the clip depth back under the soft mask, or the
    // end_tile of the outermost tile.
    int capture;
    // This and listDevice are null except during a capture.
    fz_display_list* list;
    fz_device* listDevice;
    // Counts only clips opened during the capture. One opened earlier belongs to the target, and
    // its pop must go there too.
    int clipDepth;
    int tileDepth;
};

IslandDevice* Self(fz_device* dev) { return reinterpret_cast<IslandDevice*>(dev); }

bool Capturing(fz_device* dev) { return Self(dev)->capture != kNone; }

// The colour for the target: gray when asked (the converted value in out).
fz_colorspace* ColourFor(fz_context* ctx, fz_device* dev, fz_colorspace* cs, const float* color, float* out,
                         fz_color_params params) {
    // While capturing, colours are recorded unchanged, because the island's pixmap is itself gray
    // when gray is asked for and the replay converts them. A null colour space or colour is passed
    // on as it came.
    if (!Self(dev)->gray || !cs || !color || Capturing(dev)) return cs;
    fz_convert_color(ctx, cs, color, fz_device_gray(ctx), out, nullptr, params);
    return fz_device_gray(ctx);
}

// The condition must stay the same as in ColourFor: if the two differed, a colour space would be
// paired with component values of another one.
const float* ValuesFor(fz_device* dev, fz_colorspace* cs, const float* color, const float* converted) {
    return (!Self(dev)->gray || !cs || !color || Capturing(dev)) ? color : converted;
}

fz_device* Out(fz_device* dev) { return ForwardOut(dev); }

// Both depths start at zero, so a caller that opens a mask or tile must count it itself after this
// call.
void StartCapture(fz_context* ctx, IslandDevice* self, int kind) {
    self->list = fz_new_display_list(ctx, fz_infinite_rect);
    self->listDevice = fz_new_list_device(ctx, self->list);
    self->capture = kind;
    self->base.out = self->listDevice;
    self->clipDepth = 0;
    self->tileDepth = 0;
}

// Forgets the recording without drawing it, and sends later calls to the target again.
void DropCapture(fz_context* ctx, IslandDevice* self) {
    fz_drop_device(ctx, self->listDevice);
    fz_drop_display_list(ctx, self->list);
    self->listDevice = nullptr;
    self->list = nullptr;
    self->capture = kNone;
    self->base.out = self->target;
}

// Draws what was recorded into a picture of the area it covers and places
// it on the sheet.
void EndCapture(fz_context* ctx, IslandDevice* self) {
    fz_pixmap* pixmap = nullptr;
    fz_device* draw = nullptr;
    fz_image* image = nullptr;
    // MuPDF's fz_try is built on setjmp, so locals assigned inside it and read in fz_always need
    // fz_var to keep their values after a throw.
    fz_var(pixmap);
    fz_var(draw);
    fz_var(image);
    fz_try(ctx) {
        // The list device has to be closed before its list is measured and replayed.
        fz_close_device(ctx, self->listDevice);
        const fz_rect bounds = fz_intersect_rect(fz_bound_display_list(ctx, self->list), self->area);
        if (!fz_is_empty_rect(bounds)) {
            float scale = self->scale;
            const double pixels = static_cast<double>(bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0) * scale * scale;
            // The excess is in pixels but the scale works on both sides, hence the square root. At
            // scale 0.5, bounds of 16384 by 16384 give 8192 by 8192 pixels, four times the limit;
            // the factor is then 0.5, the scale 0.25 and the picture 4096 by 4096.
            if (pixels > kMaxIslandPixels) scale *= static_cast<float>(std::sqrt(kMaxIslandPixels / pixels));
            const fz_matrix toPixels = fz_scale(scale, scale);
            const fz_irect box = fz_round_rect(fz_transform_rect(bounds, toPixels));
            if (box.x1 > box.x0 && box.y1 > box.y0) {
                // The final 1 asks for an alpha channel; with the clear below, pixels the replay
                // does not touch stay transparent.
                pixmap = fz_new_pixmap_with_bbox(ctx, self->gray ? fz_device_gray(ctx) : fz_device_rgb(ctx), box,
                                                 nullptr, 1);
                fz_clear_pixmap(ctx, pixmap);
                draw = fz_new_draw_device(ctx, toPixels, pixmap);
                fz_run_display_list(ctx, self->list, draw, fz_identity, fz_infinite_rect, nullptr);
                fz_close_device(ctx, draw);
                image = fz_new_image_from_pixmap(ctx, pixmap, nullptr);
                // The unit square onto the island's device pixels.
                const fz_matrix place = {static_cast<float>(box.x1 - box.x0) / scale, 0, 0,
                                         static_cast<float>(box.y1 - box.y0) / scale, box.x0 / scale,
                                         box.y0 / scale};
                // Goes to target and not to Out, which still leads to the list device until
                // DropCapture. Alpha is 1 because the content's own opacity is already in the
                // pixels.
                fz_fill_image(ctx, self->target, image, place, 1.0f, fz_default_color_params);
                ++self->islands;
            }
        }
    }
    fz_always(ctx) {
        fz_drop_image(ctx, image);
        fz_drop_device(ctx, draw);
        fz_drop_pixmap(ctx, pixmap);
        // Runs on failure as well, so the device leaves the capture even when the picture could
        // not be made.
        DropCapture(ctx, self);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    float gray[FZ_MAX_COLORS] = {};
    fz_colorspace* out = ColourFor(ctx, dev, cs, color, gray, params);
    fz_fill_path(ctx, Out(dev), path, evenOdd, ctm, out, ValuesFor(dev, cs, color, gray), alpha, params);
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    float gray[FZ_MAX_COLORS] = {};
    fz_colorspace* out = ColourFor(ctx, dev, cs, color, gray, params);
    fz_stroke_path(ctx, Out(dev), path, stroke, ctm, out, ValuesFor(dev, cs, color, gray), alpha, params);
}

void ClipPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect scissor) {
    // The clip handlers count before forwarding; PopClip takes one off for each pop, whichever
    // kind of clip it closes.
    if (Capturing(dev)) ++Self(dev)->clipDepth;
    fz_clip_path(ctx, Out(dev), path, evenOdd, ctm, scissor);
}

void ClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
    if (Capturing(dev)) ++Self(dev)->clipDepth;
    fz_clip_stroke_path(ctx, Out(dev), path, stroke, ctm, scissor);
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    float gray[FZ_MAX_COLORS] = {};
    fz_colorspace* out = ColourFor(ctx, dev, cs, color, gray, params);
    fz_fill_text(ctx, Out(dev), text, ctm, out, ValuesFor(dev, cs, color, gray), alpha, params);
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    float gray[FZ_MAX_COLORS] = {};
    fz_colorspace* out = ColourFor(ctx, dev, cs, color, gray, params);
    fz_stroke_text(ctx, Out(dev), text, stroke, ctm, out, ValuesFor(dev, cs, color, gray), alpha, params);
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    if (Capturing(dev)) ++Self(dev)->clipDepth;
    fz_clip_text(ctx, Out(dev), text, ctm, scissor);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
    if (Capturing(dev)) ++Self(dev)->clipDepth;
    fz_clip_stroke_text(ctx, Out(dev), text, stroke, ctm, scissor);
}

void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
    IslandDevice* self = Self(dev);
    if (Capturing(dev)) {
        fz_fill_shade(ctx, self->listDevice, shade, ctm, alpha, params);
        return;
    }
    // A shading alone is an island of its own.
    StartCapture(ctx, self, kMask);
    fz_fill_shade(ctx, self->listDevice, shade, ctm, alpha, params);
    EndCapture(ctx, self);
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
    IslandDevice* self = Self(dev);
    // Only an unmasked image in a non-gray colour space is converted. The gray copy below is built
    // without a mask, so a masked image passes through as it is, and so does one recorded into an
    // island.
    if (!self->gray || Capturing(dev) || image->mask || !image->colorspace ||
        fz_colorspace_is_gray(ctx, image->colorspace)) {
        fz_fill_image(ctx, Out(dev), image, ctm, alpha, params);
        return;
    }
    fz_pixmap* pixmap = nullptr;
    fz_pixmap* grayPixmap = nullptr;
    fz_image* grayImage = nullptr;
    fz_var(pixmap);
    fz_var(grayPixmap);
    fz_var(grayImage);
    fz_try(ctx) {
        pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
        grayPixmap = fz_convert_pixmap(ctx, pixmap, fz_device_gray(ctx), nullptr, nullptr, params, 1);
        grayImage = fz_new_image_from_pixmap(ctx, grayPixmap, nullptr);
        fz_fill_image(ctx, self->target, grayImage, ctm, alpha, params);
    }
    fz_always(ctx) {
        fz_drop_image(ctx, grayImage);
        fz_drop_pixmap(ctx, grayPixmap);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
    float gray[FZ_MAX_COLORS] = {};
    fz_colorspace* out = ColourFor(ctx, dev, cs, color, gray, params);
    fz_fill_image_mask(ctx, Out(dev), image, ctm, out, ValuesFor(dev, cs, color, gray), alpha, params);
}

void ClipImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_rect scissor) {
    if (Capturing(dev)) ++Self(dev)->clipDepth;
    fz_clip_image_mask(ctx, Out(dev), image, ctm, scissor);
}

void PopClip(fz_context* ctx, fz_device* dev) {
    IslandDevice* self = Self(dev);
    if (!Capturing(dev)) {
        fz_pop_clip(ctx, self->target);
        return;
    }
    // Recorded before the island may end, so the list holds the closing pop when it is replayed.
    fz_pop_clip(ctx, self->listDevice);
    // The pop of the soft mask's own clip ends its island.
    if (--self->clipDepth == 0 && self->capture == kMask && self->tileDepth == 0) EndCapture(ctx, self);
}

void BeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
               fz_color_params params) {
    IslandDevice* self = Self(dev);
    // A mask inside an open capture joins that island and only deepens the count; a second
    // StartCapture would replace the list being recorded.
    if (!Capturing(dev)) StartCapture(ctx, self, kMask);
    // The mask counts as a clip until its pop_clip.
    ++self->clipDepth;
    fz_begin_mask(ctx, self->listDevice, area, luminosity, cs, bc, params);
}

int BeginTile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id) {
    IslandDevice* self = Self(dev);
    if (!Capturing(dev)) StartCapture(ctx, self, kTile);
    ++self->tileDepth;
    return fz_begin_tile_id(ctx, self->listDevice, area, view, xstep, ystep, ctm, id);
}

void EndTile(fz_context* ctx, fz_device* dev) {
    IslandDevice* self = Self(dev);
    if (!Capturing(dev)) {
        fz_end_tile(ctx, self->target);
        return;
    }
    fz_end_tile(ctx, self->listDevice);
    // Mirrors PopClip: nested tiles run 1, 2, 1, 0 and the outermost end finishes the island,
    // provided the clips opened within it are popped.
    if (--self->tileDepth == 0 && self->capture == kTile && self->clipDepth == 0) EndCapture(ctx, self);
}

// Finishes only this device's own recording; the target is not closed here.
void CloseDevice(fz_context* ctx, fz_device* dev) {
    // Content left open at the end (a page that never popped its mask)
    // still prints.
    if (Capturing(dev)) EndCapture(ctx, Self(dev));
}

// A device dropped without being closed, as after an error, discards its open recording undrawn.
void DropDevice(fz_context* ctx, fz_device* dev) {
    if (Capturing(dev)) DropCapture(ctx, Self(dev));
}

}  // namespace

fz_device* NewPrintIslandDevice(fz_context* ctx, fz_device* target, fz_rect area, float deviceDpi, bool gray) {
    IslandDevice* dev = NewForwardDevice<IslandDevice>(ctx, target);
    dev->target = target;
    dev->area = area;
    // A 600 dpi device gives 0.5 and a 150 dpi one gives 2; a resolution of zero or less falls
    // back to one island pixel per device pixel.
    dev->scale = deviceDpi > 0 ? kIslandDpi / deviceDpi : 1.0f;
    dev->gray = gray ? 1 : 0;
    dev->islands = 0;
    dev->capture = kNone;
    dev->list = nullptr;
    dev->listDevice = nullptr;
    dev->clipDepth = 0;
    dev->tileDepth = 0;
    // What an island changes; the rest passes on to the base's out.
    fz_device& d = dev->base.super;
    d.close_device = CloseDevice;
    d.drop_device = DropDevice;
    d.fill_path = FillPath;
    d.stroke_path = StrokePath;
    // The handlers that open clips and the pop_clip handler belong together: a clip opened without
    // being counted would make its pop end the island too early.
    d.clip_path = ClipPath;
    d.clip_stroke_path = ClipStrokePath;
    d.fill_text = FillText;
    d.stroke_text = StrokeText;
    d.clip_text = ClipText;
    d.clip_stroke_text = ClipStrokeText;
    d.fill_shade = FillShade;
    d.fill_image = FillImage;
    d.fill_image_mask = FillImageMask;
    d.clip_image_mask = ClipImageMask;
    d.pop_clip = PopClip;
    d.begin_mask = BeginMask;
    d.begin_tile = BeginTile;
    d.end_tile = EndTile;
    return &d;
}

// The cast is unchecked, so the device must come from NewPrintIslandDevice; null gives 0. An
// island still being recorded is counted only once it ends, so the full number is known after the
// close.
int PrintIslandCount(fz_device* device) { return device ? Self(device)->islands : 0; }

}  // namespace XK::PdfExt
