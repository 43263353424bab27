/*
 * Wraps a MuPDF device so that chosen glyphs are drawn from trace fonts and, on a printer, a page
 * made of one image goes out as the picture a sink returns. Creating the device turns the
 * collector's records into a list of replaced glyphs, indexed by position in a grid. Each text
 * call then maps its items back to user space, looks them up there and forwards either a rebuilt
 * text or the one it got. Filled images go on unchanged except in the printer case. The collector
 * and the fonts it supplies are borrowed and must outlive the device.
 */
#include "ofd/pdfext/TraceDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_TraceCollector.h"
#include "ofd/pdfext/FontFz.h"
#include "ofd/pdfext/FzForwardDevice_p.h"
#include "ofd/pdfext/RenderDevice.h"

namespace XK::PdfExt {

namespace {

// A replaced glyph: where its origin lies in user space, what reading found
// it shows, and the trace font's glyph that draws in its place.
struct TracedGlyph {
    float x = 0, y = 0, tolerance = 0;
    char32_t unicode = 0;  // 0 when reading found none
    fz_font* font = nullptr;  // borrowed from the sink's font
    int glyph = 0;
};

struct TraceState {
    CPDF_TraceCollector* collector = nullptr;
    fz_matrix deviceToUser = fz_identity;
    int deviceClass = kDeviceBitmap;
    float cell = 4;
    std::vector<TracedGlyph> glyphs;
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid;  // cell -> glyphs

    // Packs the two cell numbers into one key, cx in the upper half and the low 32 bits of cy in
    // the lower; the unsigned cast keeps a negative cy from spilling into cx. Cell (1, -1) gives
    // 0x1FFFFFFFF.
    uint64_t Key(int64_t cx, int64_t cy) const {
        return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint32_t>(cy);
    }
    // Runs once, after the list is complete. The cell is at least as wide as the largest
    // tolerance, so a match is at most one cell away in each direction and Find needs only nine
    // cells. With tolerance 6, a glyph at x 11 sits in cell 1 and an origin at x 16.9 in cell 2.
    void Index() {
        float widest = 0;
        for (const TracedGlyph& g : glyphs) widest = std::max(widest, g.tolerance);
        cell = std::max(4.0f, widest);
        for (uint32_t i = 0; i < glyphs.size(); ++i)
            grid[Key(static_cast<int64_t>(std::floor(glyphs[i].x / cell)),
                     static_cast<int64_t>(std::floor(glyphs[i].y / cell)))]
                .push_back(i);
    }
    // The replaced glyph at a user-space origin showing the character.
    const TracedGlyph* Find(fz_point at, int ucs) const {
        if (glyphs.empty() || !std::isfinite(at.x) || !std::isfinite(at.y)) return nullptr;
        // Keeps the conversion to integers in range: at the smallest cell of 4 the cell number
        // stays within 250,000,000, which the 32-bit half of the key can hold.
        if (std::fabs(at.x) > 1e9f || std::fabs(at.y) > 1e9f) return nullptr;
        const auto cx = static_cast<int64_t>(std::floor(at.x / cell)), cy = static_cast<int64_t>(std::floor(at.y / cell));
        const TracedGlyph* best = nullptr;
        float bestDistance = 0;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto it = grid.find(Key(cx + dx, cy + dy));
                if (it == grid.end()) continue;
                for (uint32_t i : it->second) {
                    const TracedGlyph& g = glyphs[i];
                    const float ex = std::fabs(at.x - g.x), ey = std::fabs(at.y - g.y);
                    if (ex > g.tolerance || ey > g.tolerance) continue;
                    // A glyph without a known character matches by position alone; otherwise the
                    // item's character must agree, so that a different neighbour within the
                    // tolerance is not taken for it.
                    if (g.unicode != 0 && static_cast<char32_t>(ucs) != g.unicode) continue;
                    // Nearest by the sum of the axis distances: for an origin at (100, 200), a
                    // glyph at (100.5, 200.25) scores 0.75 and beats one at (101, 200) with 1. On
                    // a tie the one met first stays.
                    if (!best || ex + ey < bestDistance) {
                        best = &g;
                        bestDistance = ex + ey;
                    }
                }
            }
        return best;
    }
};

struct TraceDevice {
    // base must stay the first member: the hooks get an fz_device pointer and State casts it
    // straight to TraceDevice.
    ForwardDevice base;
    TraceState* state;
};

TraceState& State(fz_device* dev) { return *reinterpret_cast<TraceDevice*>(dev)->state; }

// The replaced glyphs of the collector's records with their trace fonts;
// a name the sink gives no font for, and a replacement the font lacks,
// keep the glyph.
void CollectGlyphs(TraceState& state) {
    // Remembers the font of each name, a null one included, so the collector is asked once per
    // name.
    std::map<std::wstring, Font*> fonts;
    for (const std::vector<CPDF_TraceCollector::Entry>* group : state.collector->GetGroups()) {
        for (const CPDF_TraceCollector::Entry& entry : *group) {
            const TraceTextRecord& record = *entry.record;
            const size_t i = entry.index;
            if (i >= record.x.size() || i >= record.y.size()) continue;
            auto known = fonts.find(record.replacementName);
            if (known == fonts.end())
                known = fonts.emplace(record.replacementName, state.collector->GetFont(record.replacementName)).first;
            const Font* font = known->second;
            fz_font* face = font && font->HasFace() ? GetFzFont(*font) : nullptr;
            if (!face) continue;
            const uint32_t glyph = ReplacementGlyph(record, i, *font);
            if (glyph == 0) continue;
            TracedGlyph g;
            g.x = record.x[i];
            g.y = record.y[i];
            g.tolerance = ReplacedGlyphTolerance(record.size);
            g.unicode = record.unicodes[i].empty() ? 0 : record.unicodes[i][0];
            g.font = face;
            g.glyph = static_cast<int>(glyph);
            state.glyphs.push_back(g);
        }
    }
    state.Index();
}

// The text with its replaced glyphs in their trace fonts; null when it
// holds none (the text then goes on as it is). Throws as MuPDF does.
fz_text* Rebuild(fz_context* ctx, const TraceState& state, const fz_text* text, fz_matrix ctm) {
    if (state.glyphs.empty() || !text) return nullptr;
    // ctm takes text space to device space and deviceToUser takes it on to user space, where the
    // records keep their positions. With a page scale of 2, an item at (10, 20) reaches (20, 40)
    // and comes back to (10, 20).
    const fz_matrix toUser = fz_concat(ctm, state.deviceToUser);
    auto traced = [&](const fz_text_item& item) -> const TracedGlyph* {
        // MuPDF uses a negative glyph number for items that only carry a further character of a
        // glyph already shown; nothing is drawn for them, so they are never replaced.
        if (item.gid < 0) return nullptr;
        return state.Find(fz_transform_point(fz_make_point(item.x, item.y), toUser), item.ucs);
    };
    // A first pass only looks, so text without a replaced glyph costs no new object.
    bool any = false;
    for (const fz_text_span* span = text->head; span && !any; span = span->next)
        for (int i = 0; i < span->len && !any; ++i) any = traced(span->items[i]) != nullptr;
    if (!any) return nullptr;
    fz_text* rebuilt = fz_new_text(ctx);
    fz_try(ctx) {
        for (const fz_text_span* span = text->head; span; span = span->next) {
            for (int i = 0; i < span->len; ++i) {
                const fz_text_item& item = span->items[i];
                // A span keeps one matrix for all its items and each item its own position, so the
                // full matrix is put together again here; a replacement thus keeps the size, slant
                // and place of the glyph it stands for.
                fz_matrix trm = span->trm;
                trm.e = item.x;
                trm.f = item.y;
                const TracedGlyph* g = traced(item);
                // The item's character goes along unchanged, so devices further on that read text
                // see the same characters.
                fz_show_glyph(ctx, rebuilt, g ? g->font : span->font, trm, g ? g->glyph : item.gid, item.ucs,
                              span->wmode, span->bidi_level, static_cast<fz_bidi_direction>(span->markup_dir),
                              static_cast<fz_text_language>(span->language));
            }
        }
    }
    fz_catch(ctx) {
        fz_drop_text(ctx, rebuilt);
        fz_rethrow(ctx);
    }
    return rebuilt;
}

// Runs call with the text rebuilt (or as it was) and drops the rebuilt one.
template <typename Call>
void WithText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, Call&& call) {
    fz_text* rebuilt = Rebuild(ctx, State(dev), text, ctm);
    fz_try(ctx) { call(rebuilt ? rebuilt : text); }
    // Null when nothing was replaced, which MuPDF's drop functions accept; the original text
    // belongs to the caller and is not dropped.
    fz_always(ctx) { fz_drop_text(ctx, rebuilt); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    WithText(ctx, dev, text, ctm,
             [&](const fz_text* t) { fz_fill_text(ctx, ForwardOut(dev), t, ctm, cs, color, alpha, params); });
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    WithText(ctx, dev, text, ctm, [&](const fz_text* t) {
        fz_stroke_text(ctx, ForwardOut(dev), t, stroke, ctm, cs, color, alpha, params);
    });
}

void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    WithText(ctx, dev, text, ctm, [&](const fz_text* t) { fz_clip_text(ctx, ForwardOut(dev), t, ctm, scissor); });
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
    WithText(ctx, dev, text, ctm,
             [&](const fz_text* t) { fz_clip_stroke_text(ctx, ForwardOut(dev), t, stroke, ctm, scissor); });
}

void IgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    WithText(ctx, dev, text, ctm, [&](const fz_text* t) { fz_ignore_text(ctx, ForwardOut(dev), t, ctm); });
}

// The pixels of an image for the sink: 8-bit grey as it is, anything else
// as 24-bit B, G, R (32-bit B, G, R, A when it has alpha), rows padded to
// four bytes. Throws as MuPDF does.
// The bytes go into the caller's vector, which must outlive the pixels.
void SinkPixels(fz_context* ctx, fz_image* image, std::vector<uint8_t>& bytes, TracePixels& pixels) {
    fz_pixmap* decoded = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    fz_pixmap* rgb = nullptr;
    fz_try(ctx) {
        const int w = fz_pixmap_width(ctx, decoded), h = fz_pixmap_height(ctx, decoded);
        // Only MuPDF's own device grey without alpha is copied directly; any other grey space is
        // converted to RGB first.
        const bool gray = fz_pixmap_components(ctx, decoded) == 1 && fz_pixmap_alpha(ctx, decoded) == 0 &&
                          fz_pixmap_colorspace(ctx, decoded) == fz_device_gray(ctx);
        const fz_pixmap* from = decoded;
        if (!gray) {
            rgb = fz_convert_pixmap(ctx, decoded, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
            from = rgb;
        }
        const int alpha = fz_pixmap_alpha(ctx, from);
        const int n = fz_pixmap_components(ctx, from);
        const int bits = gray ? 8 : alpha ? 32 : 24;
        // A refused size leaves pixels untouched; the caller tells by its buffer whether there is
        // anything to hand over.
        if (w > 0 && h > 0 && CFX_DIBitmap::IsSizeAllowed(w, h)) {
            // The bytes of a row are rounded up to a multiple of four: 5 pixels at 24 bits take 15
            // bytes and get a pitch of 16.
            const size_t pitch = (static_cast<size_t>(w) * static_cast<size_t>(bits) / 8 + 3) / 4 * 4;
            bytes.assign(pitch * static_cast<size_t>(h), 0);
            const unsigned char* samples = fz_pixmap_samples(ctx, from);
            const ptrdiff_t stride = fz_pixmap_stride(ctx, from);
            for (int y = 0; y < h; ++y) {
                const unsigned char* in = samples + stride * y;
                uint8_t* out = bytes.data() + pitch * static_cast<size_t>(y);
                for (int x = 0; x < w; ++x, in += n) {
                    if (gray) {
                        out[x] = in[0];
                    } else {
                        uint8_t* px = out + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
                        // MuPDF stores R, G, B, so the first and third byte trade places. With
                        // alpha, the colours stay premultiplied as decoded.
                        px[0] = in[2];
                        px[1] = in[1];
                        px[2] = in[0];
                        if (alpha) px[3] = in[3];
                    }
                }
            }
            pixels = TracePixels{bytes.data(), w, h, bits, static_cast<int>(pitch), false};
        }
    }
    fz_always(ctx) {
        fz_drop_pixmap(ctx, rgb);
        fz_drop_pixmap(ctx, decoded);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// What the sink returned, as an RGB picture: 1-bit (set is white), 8-bit
// grey or 24-bit B, G, R pixels of width x height, rows padded to four
// bytes; null for another format or size.
fz_pixmap* SinkPicture(fz_context* ctx, const uint8_t* data, int format, int w, int h) {
    if (!data || w <= 0 || h <= 0 || !CFX_DIBitmap::IsSizeAllowed(w, h)) return nullptr;
    if (format != 1 && format != 8 && format != 24) return nullptr;
    // Counted in whole 32-bit units, so a 1-bit row of 10 pixels takes 4 bytes.
    const size_t pitch = (static_cast<size_t>(w) * static_cast<size_t>(format) + 31) / 32 * 4;
    fz_pixmap* pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), w, h, nullptr, 0);
    unsigned char* samples = fz_pixmap_samples(ctx, pix);
    const ptrdiff_t stride = fz_pixmap_stride(ctx, pix);
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = data + pitch * static_cast<size_t>(y);
        unsigned char* out = samples + stride * y;
        for (int x = 0; x < w; ++x, out += 3) {
            if (format == 24) {
                out[0] = in[x * 3 + 2];
                out[1] = in[x * 3 + 1];
                out[2] = in[x * 3];
            } else {
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted
                // down by 5.
                const uint8_t v = format == 8 ? in[x] : ((in[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
                out[0] = out[1] = out[2] = v;
            }
        }
    }
    return pix;
}

// A printed page that is one image: the sink's picture in its place.
void PrintThroughSink(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                      fz_color_params params) {
    CPDF_TraceCollector& collector = *State(dev).collector;
    if (collector.Begin() < 0) return;  // refused: the image is left out
    void* returned = nullptr;
    fz_pixmap* picture = nullptr;
    fz_image* drawn = nullptr;
    // These are assigned inside the try and read in fz_always; fz_var keeps their values from
    // being lost when an error jumps out.
    fz_var(returned);
    fz_var(picture);
    fz_var(drawn);
    // Outside the try: MuPDF's errors unwind without destructors.
    std::vector<uint8_t> bytes;
    TracePixels pixels;
    fz_try(ctx) {
        SinkPixels(ctx, image, bytes, pixels);
        int format = 0, w = 0, h = 0;
        if (pixels.buffer) returned = collector.HandOverBitmap(pixels, &format, &w, &h);
        if (returned) picture = SinkPicture(ctx, static_cast<const uint8_t*>(returned), format, w, h);
        // Without a usable picture nothing is drawn; the original image is not put in its place.
        if (picture) {
            drawn = fz_new_image_from_pixmap(ctx, picture, nullptr);
            // The matrix maps the unit square an image fills, so a picture of another pixel size
            // still covers the same area.
            fz_fill_image(ctx, ForwardOut(dev), drawn, ctm, alpha, params);
        }
    }
    // Runs after an error too, so a Begin that was accepted is matched by its End.
    fz_always(ctx) {
        // The device has drawn the pixels before they go back to the sink.
        fz_drop_image(ctx, drawn);
        fz_drop_pixmap(ctx, picture);
        collector.FreeBuffer(returned);
        collector.End();
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
    TraceState& state = State(dev);
    if (state.deviceClass == kDevicePrinter && state.collector->IsSingleImagePage()) {
        PrintThroughSink(ctx, dev, image, ctm, alpha, params);
        return;
    }
    fz_fill_image(ctx, ForwardOut(dev), image, ctm, alpha, params);
}

void DropTraceDevice(fz_context*, fz_device* dev) {
    delete reinterpret_cast<TraceDevice*>(dev)->state;
    reinterpret_cast<TraceDevice*>(dev)->state = nullptr;
}

}  // namespace

fz_device* NewTraceDevice(fz_context* ctx, fz_device* out, CPDF_TraceCollector& collector, fz_matrix userToDevice,
                          int deviceClass) {
    // C++ exceptions must not travel through MuPDF's C frames, so a failed allocation becomes a
    // MuPDF error.
    auto* state = new (std::nothrow) TraceState;
    if (!state) fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for the trace device");
    try {
        state->collector = &collector;
        state->deviceToUser = fz_invert_matrix(userToDevice);
        state->deviceClass = deviceClass;
        CollectGlyphs(*state);
    } catch (...) {
        delete state;
        fz_throw(ctx, FZ_ERROR_MEMORY, "no memory for the trace device");
    }
    TraceDevice* dev = nullptr;
    fz_try(ctx) { dev = NewForwardDevice<TraceDevice>(ctx, out); }
    fz_catch(ctx) {
        delete state;
        fz_rethrow(ctx);
    }
    // The state is in place before any text or image hook can run, and from here on drop_device
    // frees it.
    dev->state = state;
    fz_device& d = dev->base.super;
    d.drop_device = DropTraceDevice;
    d.fill_text = FillText;
    d.stroke_text = StrokeText;
    d.clip_text = ClipText;
    d.clip_stroke_text = ClipStrokeText;
    d.ignore_text = IgnoreText;
    d.fill_image = FillImage;
    return &d;
}

}  // namespace XK::PdfExt
