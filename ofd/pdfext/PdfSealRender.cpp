/*
 * Draws PDF pages so that the images of signature widgets blend into the page pixels instead of
 * painting over them. RenderPage runs contents, annotations and widgets through a filter device
 * onto the caller's bitmap; a signature widget runs twice, first without its images, then with
 * only them into a scratch bitmap. RecordPageWithSeals and DrawRecordedPage split that work
 * through display lists, cut around seals so that what lies beneath is drawn before the blend.
 * PdfSealRenderer holds the interpreter lock around its MuPDF work, while the free functions take
 * no lock themselves.
 */
#include "ofd/pdfext/PdfSealRender.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ofd/package/IFileStream.h"
#include "ofd/pdfext/FzForwardDevice_p.h"
#include "ofd/pdfext/FzPathConversion.h"
#include "ofd/pdfext/PdfSealRender_p.h"
#include "ofd/pdfext/SealBlend.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace PdfExt {

namespace {

// ---- a filtering device ------------------------------------------------------------
//
// Passes the calls it gets on to its target, except the drawing its mode
// leaves out. Clips, groups, tiles and layers always pass, so that what is
// drawn is clipped and grouped as without the filter; inside a soft mask's
// definition everything passes, since the mask is made of all of it. The
// fonts of the text that passes lose their fake bold.

enum FilterMode : int {
    kPassAll = 0,
    kAllButImages = 1,
    kOnlyImages = 2,
};

// The device itself carries the filter's state, since MuPDF hands the callbacks nothing but the
// fz_device pointer. NewFilterDevice sets only the mode, so maskDepth and images have to be zero
// when NewForwardDevice returns.
struct FilterDevice {
    ForwardDevice base;
    int mode;
    // A depth and not a flag, because mask definitions can nest: after two begins and one end it
    // is 1 and everything still passes.
    int maskDepth;
    int images;  // images passed
};

// The cast holds only while base stays the first member and the fz_device lies at the start of
// base.
FilterDevice* Self(fz_device* dev) { return reinterpret_cast<FilterDevice*>(dev); }

// Answers for paths, text and shadings. Outside a mask definition they are left out in kOnlyImages
// alone.
bool PassesDrawing(fz_device* dev) {
    FilterDevice* self = Self(dev);
    return self->maskDepth > 0 || self->mode != kOnlyImages;
}

// The counterpart for images and stencil masks, which are left out in kAllButImages alone. With
// kPassAll both tests are true, so that filter only changes fonts and counts images.
bool PassesImages(fz_device* dev) {
    FilterDevice* self = Self(dev);
    return self->maskDepth > 0 || self->mode != kAllButImages;
}

// Clears the flag on the font object itself, not on a copy, so the change outlasts the call and
// holds for every later use of that font. Running the same text through two filters does no more
// than running it through one. Null text and spans without a font are skipped.
void Unbold(fz_context* ctx, const fz_text* text) {
    for (const fz_text_span* span = text ? text->head : nullptr; span; span = span->next) {
        if (!span->font) continue;
        fz_font_flags_t* flags = fz_font_flags(span->font);
        if (flags && flags->fake_bold) flags->fake_bold = 0;
    }
    (void)ctx;
}

void FillPath(fz_context* ctx, fz_device* dev, const fz_path* path, int evenOdd, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    if (PassesDrawing(dev)) fz_fill_path(ctx, ForwardOut(dev), path, evenOdd, ctm, cs, color, alpha, params);
}

void StrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    if (PassesDrawing(dev)) fz_stroke_path(ctx, ForwardOut(dev), path, stroke, ctm, cs, color, alpha, params);
}

void FillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
              const float* color, float alpha, fz_color_params params) {
    if (!PassesDrawing(dev)) return;
    Unbold(ctx, text);
    fz_fill_text(ctx, ForwardOut(dev), text, ctm, cs, color, alpha, params);
}

void StrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke, fz_matrix ctm,
                fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
    if (!PassesDrawing(dev)) return;
    Unbold(ctx, text);
    fz_stroke_text(ctx, ForwardOut(dev), text, stroke, ctm, cs, color, alpha, params);
}

// No test of the mode here or in ClipStrokeText: a clip is closed later by a pop that always
// passes, and leaving out the clip alone would unbalance the target's stack.
void ClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect scissor) {
    Unbold(ctx, text);
    fz_clip_text(ctx, ForwardOut(dev), text, ctm, scissor);
}

void ClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state* stroke,
                    fz_matrix ctm, fz_rect scissor) {
    Unbold(ctx, text);
    fz_clip_stroke_text(ctx, ForwardOut(dev), text, stroke, ctm, scissor);
}

void FillShade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha, fz_color_params params) {
    if (PassesDrawing(dev)) fz_fill_shade(ctx, ForwardOut(dev), shade, ctm, alpha, params);
}

void FillImage(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha, fz_color_params params) {
    if (!PassesImages(dev)) return;
    // Counted before the call, and images inside a soft mask's definition count too, in whatever
    // mode. A count above zero therefore means that some image reached the target, not that it was
    // painted visibly.
    ++Self(dev)->images;
    fz_fill_image(ctx, ForwardOut(dev), image, ctm, alpha, params);
}

void FillImageMask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                   const float* color, float alpha, fz_color_params params) {
    if (!PassesImages(dev)) return;
    ++Self(dev)->images;
    fz_fill_image_mask(ctx, ForwardOut(dev), image, ctm, cs, color, alpha, params);
}

// The depth goes up before the call is passed on, so that the drawing that follows, up to EndMask,
// is let through whole. What is then painted through the finished mask is filtered by the mode
// again.
void BeginMask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs, const float* bc,
               fz_color_params params) {
    ++Self(dev)->maskDepth;
    fz_begin_mask(ctx, ForwardOut(dev), area, luminosity, cs, bc, params);
}

void EndMask(fz_context* ctx, fz_device* dev) {
    if (Self(dev)->maskDepth > 0) --Self(dev)->maskDepth;
    fz_end_mask(ctx, ForwardOut(dev));
}

// Throws on a failed allocation: call under fz_try.
fz_device* NewFilterDevice(fz_context* ctx, fz_device* target, int mode) {
    FilterDevice* dev = NewForwardDevice<FilterDevice>(ctx, target);
    // Stored before any callback can run; the callbacks installed below all read it, directly or
    // through the two tests.
    dev->mode = mode;
    // What the filter changes; clips, groups, tiles and layers pass on.
    fz_device& d = dev->base.super;
    d.fill_path = FillPath;
    d.stroke_path = StrokePath;
    d.fill_text = FillText;
    d.stroke_text = StrokeText;
    d.clip_text = ClipText;
    d.clip_stroke_text = ClipStrokeText;
    d.fill_shade = FillShade;
    d.fill_image = FillImage;
    d.fill_image_mask = FillImageMask;
    d.begin_mask = BeginMask;
    d.end_mask = EndMask;
    return &d;
}

// Runs the widget through a filter of the mode onto target; the number of
// images that passed into images. False when MuPDF failed.
bool RunFiltered(fz_context* ctx, pdf_annot* widget, fz_device* target, int mode, fz_matrix ctm, int& images) {
    fz_device* filter = FzCall(ctx, [&] { return NewFilterDevice(ctx, target, mode); });
    if (!filter) return false;
    bool ok = FzCall(ctx, [&] {
        pdf_run_annot(ctx, widget, filter, ctm, nullptr);
        fz_close_device(ctx, filter);
    });
    // The count has to be read before the drop frees the device. It replaces the caller's value
    // and is not added to it, and it is also set when the run failed. If the filter could not be
    // made, images keeps its old value.
    images = Self(filter)->images;
    fz_drop_device(ctx, filter);
    return ok;
}

// The pixel box (inside the pixels) that page-space bounds cover under ctm.
fz_irect PixelBox(fz_rect bounds, fz_matrix ctm, const CFX_DIBitmap& pixels) {
    // Rounds outwards to whole pixels: bounds that map to 10.2 to 20.7 across give 10 to 21, and
    // on a bitmap 15 pixels wide the intersection leaves 10 to 15. A widget wholly off the bitmap
    // gives an empty box, which BlendSealImages takes as nothing to do.
    fz_irect box = fz_round_rect(fz_transform_rect(bounds, ctm));
    return fz_intersect_irect(box, fz_make_irect(0, 0, pixels.GetWidth(), pixels.GetHeight()));
}

// The pixel box (inside the pixels) that the widget covers.
fz_irect WidgetBox(fz_context* ctx, pdf_annot* widget, fz_matrix ctm, const CFX_DIBitmap& pixels) {
    fz_rect bounds = fz_empty_rect;
    FzCall(ctx, [&] { bounds = pdf_bound_annot(ctx, widget); });
    return PixelBox(bounds, ctm, pixels);
}

// Seal images drawn by drawImages (given a draw device over a transparent
// bitmap of the box, translated so that ctm still maps to page pixels) and
// blended into the pixels under the box. images is what drawImages passed;
// nothing is blended when it passed none. Without memory for the blend the
// images are painted onto the page by paintImages instead. False when MuPDF
// failed.
template <typename Draw, typename Paint>
bool BlendSealImages(fz_context* ctx, fz_irect box, CFX_DIBitmap& pixels, Draw&& drawImages, Paint&& paintImages,
                     const int& images, PdfSealStats& stats) {
    // Success, not failure: a seal outside the bitmap must not stop the rest of the page.
    if (fz_is_empty_irect(box)) return true;
    const int width = box.x1 - box.x0, height = box.y1 - box.y0;
    std::unique_ptr<CFX_DIBitmap> seal = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    std::unique_ptr<CFX_DIBitmap> backdrop = CFX_DIBitmap::Create(width, height, DibFormat::kBgra);
    if (!seal || !backdrop) return paintImages();
    fz_pixmap* pixmap = FzCall(ctx, [&] {
        // The pixmap borrows the bitmap's memory and does not own it. Dropping it below leaves the
        // drawn pixels in seal, and seal must outlive both the pixmap and the draw device.
        return fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), width, height, nullptr, 1, seal->GetPitch(),
                                       seal->GetBuffer());
    });
    if (!pixmap) return false;
    fz_device* draw = FzCall(ctx, [&] {
        // Shifts page pixels into the small bitmap: with a box that starts at (100, 200), page
        // pixel (110, 205) lands at (10, 5). The caller's ctm can thus be used unchanged.
        return fz_new_draw_device(ctx, fz_translate(static_cast<float>(-box.x0), static_cast<float>(-box.y0)),
                                  pixmap);
    });
    bool ok = false;
    if (draw) {
        ok = drawImages(draw);
        // Closing comes first in the expression so that it also runs when drawing failed. The
        // device must be finished before the seal pixels are read.
        ok = FzCall(ctx, [&] { fz_close_device(ctx, draw); }) && ok;
        fz_drop_device(ctx, draw);
    }
    fz_drop_pixmap(ctx, pixmap);
    if (!ok) return false;
    // images is a reference because drawImages sets the count while it runs; a copy taken at the
    // call would still hold the value from before.
    if (images == 0) return true;
    // The page pixels under the box, the seal blended in, and back.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Each row is copied by itself since the two bitmaps can differ in pitch. For a box 30 pixels
    // wide at x0 = 100, a row is 120 bytes, taken from byte 400 of the page row. The copy must
    // happen after everything beneath the seal has been drawn into pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(backdrop->GetScanline(y), pixels.GetScanline(box.y0 + y) + static_cast<size_t>(box.x0) * 4,
                    rowBytes);
    if (!BlendSealBitmap(*seal, *backdrop, false)) return true;
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.GetScanline(box.y0 + y) + static_cast<size_t>(box.x0) * 4, backdrop->GetScanline(y),
                    rowBytes);
    stats.blendedImages += images;
    return true;
}

// A signature widget: all but its images onto the page, then its images
// alone into a transparent bitmap that is seal-blended into the pixels.
bool RunSealWidget(fz_context* ctx, pdf_annot* widget, fz_device* pageDevice, CFX_DIBitmap& pixels, fz_matrix ctm,
                   PdfSealStats& stats) {
    int images = 0;
    // This pass goes first, so the seal's images blend with the widget's own text and paths as
    // well as with the page. The images end up on top even where the appearance draws them
    // earlier. The count from this pass is overwritten by the next.
    if (!RunFiltered(ctx, widget, pageDevice, kAllButImages, ctm, images)) return false;
    return BlendSealImages(
        ctx, WidgetBox(ctx, widget, ctm, pixels), pixels,
        [&](fz_device* draw) { return RunFiltered(ctx, widget, draw, kOnlyImages, ctm, images); },
        [&] { return RunFiltered(ctx, widget, pageDevice, kOnlyImages, ctm, images); }, images, stats);
}

// ---- reading an IFileStream as a MuPDF stream --------------------------------------------

struct FileStreamState {
    IFileStream* file;
    int64_t position;
    unsigned char buffer[65536];
};

// Refills the buffer and hands out its first byte, as MuPDF asks of a next callback. A failed read
// is treated like the end of the file.
int NextFromFile(fz_context*, fz_stream* stm, size_t) {
    auto* state = static_cast<FileStreamState*>(stm->state);
    size_t got = 0;
    if (!state->file->ReadBlock(state->buffer, static_cast<FileSize>(state->position), sizeof state->buffer, &got))
        got = 0;
    stm->rp = state->buffer;
    stm->wp = state->buffer + got;
    state->position += static_cast<int64_t>(got);
    // MuPDF takes pos as the offset of wp, the end of the buffered bytes, and works out the
    // reading place from it. After a first full block pos is 65536 although only one byte has been
    // handed out.
    stm->pos = state->position;
    if (got == 0) return EOF;
    return *stm->rp++;
}

void SeekInFile(fz_context*, fz_stream* stm, int64_t offset, int whence) {
    auto* state = static_cast<FileStreamState*>(stm->state);
    int64_t size = static_cast<int64_t>(state->file->GetSize());
    // A relative seek starts at the reading place, so the unread bytes are taken off pos. With pos
    // 65536 and 65436 bytes unread the base is 100, and an offset of 20 leads to 120.
    int64_t base = whence == SEEK_END ? size : whence == SEEK_CUR ? stm->pos - (stm->wp - stm->rp) : 0;
    int64_t target = std::clamp<int64_t>(base + offset, 0, size);
    state->position = target;
    stm->pos = target;
    // An empty buffer makes the next read call NextFromFile at the new position; otherwise stale
    // bytes from the old place would be returned.
    stm->rp = stm->wp = state->buffer;
}

void DropFileState(fz_context* ctx, void* opaque) {
    auto* state = static_cast<FileStreamState*>(opaque);
    state->file->Release();
    fz_free(ctx, state);
}

// Takes one reference of the file; throws (call under fz_try).
fz_stream* OpenFileStream(fz_context* ctx, IFileStream* file) {
    auto* state = static_cast<FileStreamState*>(fz_malloc(ctx, sizeof(FileStreamState)));
    state->file = file;
    state->position = 0;
    fz_stream* stm = nullptr;
    fz_try(ctx) { stm = fz_new_stream(ctx, state, NextFromFile, DropFileState); }
    fz_catch(ctx) {
        fz_free(ctx, state);
        fz_rethrow(ctx);
    }
    stm->seek = SeekInFile;
    return stm;
}

}  // namespace

pdf_document* OpenPdfFromFile(fz_context* ctx, IFileStream* file) {
    IFileStream* reference = file->Retain();
    fz_stream* stm = FzCall(ctx, [&] { return OpenFileStream(ctx, reference); });
    if (!stm) {
        reference->Release();
        return nullptr;
    }
    pdf_document* document = FzCall(ctx, [&] { return pdf_open_document_with_stream(ctx, stm); });
    // The document holds its own reference to the stream, so this one is dropped whether or not
    // opening worked.
    fz_drop_stream(ctx, stm);
    return document;
}

// A missing FT entry or a MuPDF error gives false, and the widget is then painted like any other.
bool IsSealWidget(fz_context* ctx, pdf_annot* widget) {
    if (!widget) return false;
    int seal = 0;
    FzCall(ctx, [&] {
        pdf_obj* type = pdf_dict_get(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(FT));
        seal = pdf_name_eq(ctx, type, PDF_NAME(Sig));
    });
    return seal != 0;
}

// Null when the device could not be made. The caller closes and drops the result.
fz_device* NewPdfTextDevice(fz_context* ctx, fz_device* target) {
    return FzCall(ctx, [&] { return NewFilterDevice(ctx, target, kPassAll); });
}

// pageDevice has to draw straight into pixels, because a seal's blend reads the backdrop from
// there in the middle of the run. The first failure ends the run and what was drawn so far stays.
// The counts are handed over even then, and include the widget that failed.
bool RunAnnotationsWithSealBlend(fz_context* ctx, pdf_page* page, fz_device* pageDevice, CFX_DIBitmap& pixels,
                                 fz_matrix ctm, bool blendSeals, PdfSealStats* stats) {
    if (!ctx || !page || !pageDevice || pixels.GetFormat() != DibFormat::kBgra) return false;
    PdfSealStats counts;
    bool ok = FzCall(ctx, [&] {
        // MuPDF lists widgets apart from the other annotations, hence the second loop below. All
        // annotations are drawn before the first widget.
        for (pdf_annot* annot = pdf_first_annot(ctx, page); annot; annot = pdf_next_annot(ctx, annot)) {
            pdf_run_annot(ctx, annot, pageDevice, ctm, nullptr);
            ++counts.annotations;
        }
    });
    pdf_annot* widget = nullptr;
    if (ok) ok = FzCall(ctx, [&] { widget = pdf_first_widget(ctx, page); });
    while (ok && widget) {
        ++counts.annotations;
        if (blendSeals && IsSealWidget(ctx, widget)) {
            ++counts.sealWidgets;
            ok = RunSealWidget(ctx, widget, pageDevice, pixels, ctm, counts);
        } else {
            ok = FzCall(ctx, [&] { pdf_run_annot(ctx, widget, pageDevice, ctm, nullptr); });
        }
        if (ok) ok = FzCall(ctx, [&] { widget = pdf_next_widget(ctx, widget); });
    }
    if (stats) *stats = counts;
    return ok;
}

// ---- pages recorded into display lists -----------------------------------------------------

namespace {

// A new display list with a list device over it, wrapped in the text
// filter that every recorded drawing passes through. False when MuPDF
// failed (nothing is left then).
struct Recorder {
    fz_display_list* list = nullptr;
    fz_device* listDevice = nullptr;
    fz_device* textDevice = nullptr;

    bool Start(fz_context* ctx) {
        // The infinite rectangle keeps the list from being limited to a page area; the box of a
        // seal is kept with its piece instead.
        list = FzCall(ctx, [&] { return fz_new_display_list(ctx, fz_infinite_rect); });
        if (list) listDevice = FzCall(ctx, [&] { return fz_new_list_device(ctx, list); });
        if (listDevice) textDevice = NewPdfTextDevice(ctx, listDevice);
        if (textDevice) return true;
        Drop(ctx);
        return false;
    }
    // Closes the devices; the list, when closing worked, into out.
    bool Finish(fz_context* ctx, std::vector<PdfRecordedPiece>& out, bool sealImages = false, fz_rect bounds = {}) {
        bool ok = FzCall(ctx, [&] {
            // The filter is closed before the list device that it draws into.
            fz_close_device(ctx, textDevice);
            fz_close_device(ctx, listDevice);
        });
        fz_drop_device(ctx, textDevice);
        fz_drop_device(ctx, listDevice);
        textDevice = listDevice = nullptr;
        if (ok) {
            out.push_back({list, sealImages, bounds});
        } else {
            fz_drop_display_list(ctx, list);
        }
        list = nullptr;
        return ok;
    }
    void Drop(fz_context* ctx) {
        fz_drop_device(ctx, textDevice);
        fz_drop_device(ctx, listDevice);
        fz_drop_display_list(ctx, list);
        textDevice = listDevice = nullptr;
        list = nullptr;
    }
};

}  // namespace

// The pieces must be drawn in order. A page with one image seal gives three: the page with all of
// the widget but its images, the seal's images, and whatever follows. On failure out is left
// empty.
bool RecordPageWithSeals(fz_context* ctx, pdf_page* page, bool blendSeals, std::vector<PdfRecordedPiece>& out) {
    DropRecordedPage(ctx, out);
    if (!ctx || !page) return false;
    Recorder recorder;
    if (!recorder.Start(ctx)) return false;
    bool ok = FzCall(ctx, [&] {
        // Recorded with the identity matrix, so the pieces are in page space and one recording can
        // be drawn at several scales; the real matrix comes in DrawRecordedPage.
        pdf_run_page_contents(ctx, page, recorder.textDevice, fz_identity, nullptr);
        for (pdf_annot* annot = pdf_first_annot(ctx, page); annot; annot = pdf_next_annot(ctx, annot))
            pdf_run_annot(ctx, annot, recorder.textDevice, fz_identity, nullptr);
    });
    pdf_annot* widget = nullptr;
    if (ok) ok = FzCall(ctx, [&] { widget = pdf_first_widget(ctx, page); });
    while (ok && widget) {
        if (blendSeals && IsSealWidget(ctx, widget)) {
            // What is not an image goes onto the page in order; the images
            // are a piece of their own, blended when drawn.
            int images = 0;
            // Goes to the list device directly, since this filter clears fake bold itself. The
            // piece is then closed and a new one begun, which puts the cut exactly where the
            // images belong.
            ok = RunFiltered(ctx, widget, recorder.listDevice, kAllButImages, fz_identity, images) &&
                 recorder.Finish(ctx, out) && recorder.Start(ctx);
            Recorder seal;
            if (ok) ok = seal.Start(ctx);
            if (ok) {
                fz_rect bounds = fz_empty_rect;
                ok = RunFiltered(ctx, widget, seal.listDevice, kOnlyImages, fz_identity, images) &&
                     FzCall(ctx, [&] { bounds = pdf_bound_annot(ctx, widget); });
                // Without any image no seal piece is stored. This lets DrawRecordedPage rely on
                // every piece marked sealImages having something to blend.
                if (ok && images > 0) {
                    ok = seal.Finish(ctx, out, true, bounds);
                } else {
                    seal.Drop(ctx);
                }
            }
        } else {
            ok = FzCall(ctx, [&] { pdf_run_annot(ctx, widget, recorder.textDevice, fz_identity, nullptr); });
        }
        if (ok) ok = FzCall(ctx, [&] { widget = pdf_next_widget(ctx, widget); });
    }
    if (ok) ok = recorder.Finish(ctx, out);
    if (!ok) {
        // Harmless when Finish has already run, as the members are then null.
        recorder.Drop(ctx);
        DropRecordedPage(ctx, out);
    }
    return ok;
}

// Does not take over the pieces; DropRecordedPage frees them. A failure stops at that piece and
// leaves the earlier ones in pixels.
bool DrawRecordedPage(fz_context* ctx, const std::vector<PdfRecordedPiece>& pieces, fz_device* pageDevice,
                      CFX_DIBitmap& pixels, fz_matrix ctm) {
    if (!ctx || !pageDevice || pixels.GetFormat() != DibFormat::kBgra) return false;
    PdfSealStats stats;
    for (const PdfRecordedPiece& piece : pieces) {
        auto run = [&](fz_device* device) {
            return FzCall(ctx, [&] { fz_run_display_list(ctx, piece.list, device, ctm, fz_infinite_rect, nullptr); });
        };
        bool ok = true;
        if (!piece.sealImages) {
            ok = run(pageDevice);
        } else {
            // The number recorded is not kept, only that it was above zero, so any positive value
            // serves to get past the test for no images. The statistics it feeds are local and go
            // nowhere.
            const int images = 1;
            ok = BlendSealImages(ctx, PixelBox(piece.bounds, ctm, pixels), pixels, run, [&] { return run(pageDevice); },
                                 images, stats);
        }
        if (!ok) return false;
    }
    return true;
}

void DropRecordedPage(fz_context* ctx, std::vector<PdfRecordedPiece>& pieces) {
    if (ctx) {
        for (PdfRecordedPiece& piece : pieces) fz_drop_display_list(ctx, piece.list);
    }
    pieces.clear();
}

}  // namespace PdfExt

// ---- the renderer ---------------------------------------------------------------------------

struct PdfSealRenderer::Impl {
    PdfExt::CFzDocument document;
    int pageCount = 0;
};

PdfSealRenderer::PdfSealRenderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// The reset is explicit because members are destroyed only after the destructor's body, when the
// lock would already be released. The document must be dropped while the lock is held.
PdfSealRenderer::~PdfSealRenderer() {
    auto lock = PdfExt::LockPdfInterpreter();
    m_impl.reset();
}

std::unique_ptr<PdfSealRenderer> PdfSealRenderer::Open(IFileStream* stream) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!stream || !ctx) return nullptr;
    // Declared before impl, so on each early return below the document is dropped first and the
    // lock released after it.
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* pdf = PdfExt::OpenPdfFromFile(ctx, stream);
    if (!pdf) return nullptr;
    fz_document* document = &pdf->super;
    auto impl = std::make_unique<Impl>();
    impl->document = PdfExt::CFzDocument::Adopt(document);
    bool isPdf = FzCall(ctx, [&] { return pdf_specifics(ctx, document) != nullptr; });
    // A failed count is caught by the test below for a page count of zero or less.
    impl->pageCount = FzCall(ctx, [&] { return fz_count_pages(ctx, document); });
    if (!isPdf || impl->pageCount <= 0) return nullptr;
    return std::unique_ptr<PdfSealRenderer>(new PdfSealRenderer(std::move(impl)));
}

int PdfSealRenderer::GetPageCount() const { return m_impl->pageCount; }

// The size is in page space, before any render matrix. width and height are written only on
// success.
bool PdfSealRenderer::GetPageSize(int index, float& width, float& height) const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || index < 0 || index >= m_impl->pageCount) return false;
    auto lock = PdfExt::LockPdfInterpreter();
    fz_document* document = m_impl->document.Get();
    PdfExt::CFzPage page = PdfExt::CFzPage::Adopt(FzCall(ctx, [&] { return fz_load_page(ctx, document, index); }));
    if (!page) return false;
    fz_rect bounds = fz_empty_rect;
    if (!FzCall(ctx, [&] { bounds = fz_bound_page(ctx, page.Get()); })) return false;
    width = bounds.x1 - bounds.x0;
    height = bounds.y1 - bounds.y0;
    return true;
}

bool PdfSealRenderer::RenderPage(int index, const CFX_Matrix& matrix, CFX_DIBitmap* target, unsigned flags,
                                 PdfSealStats* stats) const {
    fz_context* ctx = CFzContext::ForThisThread();
    // Cleared before the checks, so the caller reads zeros and not old counts when the call
    // returns early or annotations are switched off.
    if (stats) *stats = PdfSealStats{};
    if (!ctx || !target || target->GetFormat() != DibFormat::kBgra) return false;
    if (index < 0 || index >= m_impl->pageCount) return false;
    auto lock = PdfExt::LockPdfInterpreter();
    fz_document* document = m_impl->document.Get();
    PdfExt::CFzPage page = PdfExt::CFzPage::Adopt(FzCall(ctx, [&] { return fz_load_page(ctx, document, index); }));
    if (!page) return false;
    // Wraps the target's own buffer, so drawing shows up in target at once and the seal blend can
    // read the page from it. Nothing clears the target here: the page is drawn over what it
    // already holds.
    fz_pixmap* pixmap = FzCall(ctx, [&] {
        return fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), target->GetWidth(), target->GetHeight(), nullptr, 1,
                                       target->GetPitch(), target->GetBuffer());
    });
    if (!pixmap) return false;
    fz_device* draw = FzCall(ctx, [&] { return fz_new_draw_device(ctx, fz_identity, pixmap); });
    fz_device* text = draw ? PdfExt::NewPdfTextDevice(ctx, draw) : nullptr;
    const fz_matrix ctm = PdfExt::ToFzMatrix(matrix);
    bool ok = text != nullptr;
    if (ok) ok = FzCall(ctx, [&] { fz_run_page_contents(ctx, page.Get(), text, ctm, nullptr); });
    if (ok && !(flags & kPdfNoAnnotations)) {
        pdf_page* pdfPage = FzCall(ctx, [&] { return pdf_page_from_fz_page(ctx, page.Get()); });
        ok = pdfPage && PdfExt::RunAnnotationsWithSealBlend(ctx, pdfPage, text, *target, ctm,
                                                            !(flags & kPdfNoSealBlend), stats);
    }
    // Unwinds in reverse order, filter, draw device, then pixmap. This also runs after a failure,
    // and an error on closing turns the result to false.
    if (text) {
        ok = FzCall(ctx, [&] { fz_close_device(ctx, text); }) && ok;
        fz_drop_device(ctx, text);
    }
    if (draw) {
        ok = FzCall(ctx, [&] { fz_close_device(ctx, draw); }) && ok;
        fz_drop_device(ctx, draw);
    }
    fz_drop_pixmap(ctx, pixmap);
    return ok;
}

}  // namespace XK
