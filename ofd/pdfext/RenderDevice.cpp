/*
 * Turns clip, path, rectangle and image calls into MuPDF device calls, over a bitmap's own memory,
 * a text trace or a vector device owned elsewhere. The factories differ in what they build, but
 * all end in one Impl, which holds a device reference, the list of open clips and an integer clip
 * box. Each drawing method converts its arguments to MuPDF objects held by scoped owners, then
 * makes its calls inside FzCall, and a failure there sets m_failed and returns false. A clip is
 * recorded once MuPDF has taken it, and RestoreState and the destructor unwind by that record.
 * Read-back copies straight from the target bitmap and depends on the same record to know whether
 * the pixels are up to date.
 */
#include "ofd/pdfext/RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/FzPathConversion.h"
#include "ofd/pdfext/RenderDeviceFz.h"

namespace XK {

using PdfExt::FzCall;
using PdfExt::NewFzPath;
using PdfExt::NewFzStrokeState;
using PdfExt::ToFzMatrix;

namespace {

// An owner of a MuPDF object dropped on the device's context.
template <typename T, auto Drop>
struct Owned {
    // The context is kept beside the object because MuPDF's drop functions need both. A null raw
    // means the object could not be made or was not wanted, and nothing is dropped then.
    fz_context* ctx;
    T* raw;
    Owned(fz_context* c, T* r) : ctx(c), raw(r) {}
    // Runs on every return path, so the methods below can leave early without cleaning up. Owners
    // declared later are released first.
    ~Owned() {
        if (raw) Drop(ctx, raw);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};
using OwnedPath = Owned<fz_path, fz_drop_path>;
using OwnedStroke = Owned<fz_stroke_state, fz_drop_stroke_state>;
using OwnedPixmap = Owned<fz_pixmap, fz_drop_pixmap>;
using OwnedImage = Owned<fz_image, fz_drop_image>;

FX_RECT ToDeviceRect(const fz_rect& r) {
    if (fz_is_empty_rect(r)) return {};
    // Whole pixels touched by the box, kept inside int range.
    auto clampd = [](float v) {
        // NaN is the one value unequal to itself. It has to be caught here because converting it
        // to int is undefined.
        if (!(v == v)) return 0.0;  // NaN
        // One thousand million fits in a 32-bit int, so the casts below cannot overflow even for
        // an infinite box.
        return std::fmax(-1e9, std::fmin(1e9, static_cast<double>(v)));
    };
    FX_RECT out;
    out.left = static_cast<int>(std::floor(clampd(r.x0)));
    out.top = static_cast<int>(std::floor(clampd(r.y0)));
    out.right = static_cast<int>(std::ceil(clampd(r.x1)));
    out.bottom = static_cast<int>(std::ceil(clampd(r.y1)));
    if (out.IsEmpty()) return {};
    return out;
}

// Whether the path under the matrix is one axis-aligned rectangle: MuPDF
// keeps drawing into the target inside such a clip.
bool IsAxisAlignedRect(const CFX_PathData& path, const CFX_Matrix* matrix) {
    // Four points leave the closing edge implied, while five must come back to the first point,
    // which is checked after the loop.
    size_t n = path.GetPointCount();
    if (n != 4 && n != 5) return false;
    CFX_PointF pts[5];
    for (size_t i = 0; i < n; ++i) {
        const auto& p = path.GetPoint(i);
        if (i == 0 ? p.Type() != CFX_PathData::kMoveTo : p.Type() != CFX_PathData::kLineTo) return false;
        pts[i] = {p.x, p.y};
        // The edges are tested in device space, since a rectangle turned by 30 degrees is no
        // longer aligned with the pixels.
        if (matrix) matrix->TransformPoint(pts[i].x, pts[i].y);
    }
    if (n == 5 && (pts[4].x != pts[0].x || pts[4].y != pts[0].y)) return false;
    for (size_t i = 0; i < 4; ++i) {
        const CFX_PointF& a = pts[i];
        const CFX_PointF& b = pts[(i + 1) % 4];
        // The comparison is exact. A corner that rounding moved slightly off makes the clip count
        // as non-rectangular, which costs a refused read-back but never a stale one.
        if (a.x != b.x && a.y != b.y) return false;
    }
    // Alternating horizontal and vertical edges.
    bool firstHorizontal = pts[0].y == pts[1].y;
    // For (0,0), (10,0), (10,5), (0,5) the first edge is horizontal and the second is not, so the
    // path is accepted. Points folded back along one line give two edges of the same direction and
    // are rejected.
    bool secondHorizontal = pts[1].y == pts[2].y;
    return firstHorizontal != secondHorizontal;
}

// Splits 0xAARRGGBB into the 0 to 1 range without multiplying colour by alpha: 0x80FF0000 gives 1,
// 0, 0 with alpha 128/255, about 0.502.
void ArgbToFloats(uint32_t argb, float rgb[3], float& alpha) {
    rgb[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    rgb[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    rgb[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    alpha = static_cast<float>(argb >> 24) / 255.0f;
}

}  // namespace

// The MuPDF side of the device, kept out of the header. The destructor of RenderDevice releases
// what is held here, as Impl has no destructor of its own.
struct RenderDevice::Impl {
    fz_context* ctx = nullptr;
    fz_pixmap* pixmap = nullptr;  // null for a device that does not draw into the target
    fz_device* device = nullptr;
    // A trace device's output over its buffer, and where the text goes.
    fz_output* output = nullptr;
    // Set together with output and trace, and only for a trace device. The destructor takes a
    // non-null output as the sign that all three are there.
    fz_buffer* buffer = nullptr;
    std::string* trace = nullptr;
    // Clips open on MuPDF's stack, in push order; true for rectangles.
    std::vector<bool> layers;
    // The number of false entries in layers, so GetDIBits need not walk the list. PushLayer and
    // PopLayer must be the only places that change either.
    int nonRectLayers = 0;
    struct Saved {
        size_t layerCount;
        FX_RECT clip;
    };
    // SaveState marks, innermost last. The depth says how far to pop, and the box is stored
    // because an intersection cannot be undone.
    std::vector<Saved> saved;
    // Starts as the whole device and only shrinks until a RestoreState. It is a bounding box, so a
    // round clip covers less than it says.
    FX_RECT clip;
    // False for a device another owner closes (a print sheet's).
    bool closeDevice = true;

    void PushLayer(bool rect) {
        layers.push_back(rect);
        if (!rect) ++nonRectLayers;
    }
    // Needs at least one open layer. The record is shortened whatever FzCall answers, so the loops
    // that pop down to a depth always end.
    void PopLayer() {
        fz_context* c = ctx;
        fz_device* d = device;
        FzCall(c, [&] { fz_pop_clip(c, d); });
        if (!layers.back()) --nonRectLayers;
        layers.pop_back();
    }
};

RenderDevice::RenderDevice(CFX_DIBitmap* target, int deviceClass, std::unique_ptr<Impl> impl)
    : m_target(target),
      m_width(target->GetWidth()),
      m_height(target->GetHeight()),
      m_deviceClass(deviceClass),
      m_impl(std::move(impl)) {}

// The null target is what marks a vector device: IsVectorDriver, GetDIBits and the colour
// conversion in DrawBitmap all go by it.
RenderDevice::RenderDevice(int width, int height, int deviceClass, std::unique_ptr<Impl> impl)
    : m_target(nullptr), m_width(width), m_height(height), m_deviceClass(deviceClass), m_impl(std::move(impl)) {}

std::unique_ptr<RenderDevice> RenderDevice::Create(CFX_DIBitmap* target, int deviceClass) {
    if (!target || target->GetFormat() != DibFormat::kBgra) return nullptr;
    fz_context* ctx = PdfExt::CFzContext::ForThisThread();
    if (!ctx) return nullptr;
    int w = target->GetWidth();
    int h = target->GetHeight();
    int stride = target->GetPitch();
    unsigned char* samples = target->GetBuffer();
    fz_pixmap* pixmap = FzCall(ctx, [&] {
        // The pixmap is laid over the bitmap's memory with the bitmap's row pitch, so drawing
        // lands there without a copy. Blue, green, red plus the alpha flag make the four bytes of
        // a kBgra pixel.
        return fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), w, h, nullptr, 1, stride, samples);
    });
    if (!pixmap) return nullptr;
    fz_device* device = FzCall(ctx, [&] { return fz_new_draw_device(ctx, fz_identity, pixmap); });
    if (!device) {
        fz_drop_pixmap(ctx, pixmap);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->ctx = ctx;
    impl->pixmap = pixmap;
    impl->device = device;
    impl->clip = {0, 0, w, h};
    return std::unique_ptr<RenderDevice>(new RenderDevice(target, deviceClass, std::move(impl)));
}

std::unique_ptr<RenderDevice> PdfExt::RenderDeviceAccess::Wrap(fz_context* ctx, fz_device* device,
                                                                CFX_DIBitmap* target, int deviceClass) {
    if (!ctx || !device || !target || target->GetFormat() != DibFormat::kBgra) return nullptr;
    auto impl = std::make_unique<RenderDevice::Impl>();
    impl->ctx = ctx;
    // Takes a reference of its own, so the caller still has to drop the one it holds. As
    // closeDevice stays true, destroying the wrapper also closes the device for every other
    // holder.
    impl->device = fz_keep_device(ctx, device);
    impl->clip = {0, 0, target->GetWidth(), target->GetHeight()};
    return std::unique_ptr<RenderDevice>(new RenderDevice(target, deviceClass, std::move(impl)));
}

std::unique_ptr<RenderDevice> PdfExt::RenderDeviceAccess::WrapVector(fz_context* ctx, fz_device* device, int width,
                                                                      int height, int deviceClass) {
    if (!ctx || !device || width <= 0 || height <= 0) return nullptr;
    auto impl = std::make_unique<RenderDevice::Impl>();
    impl->ctx = ctx;
    impl->device = fz_keep_device(ctx, device);
    impl->clip = {0, 0, width, height};
    // Destroying this wrapper pops its clips and drops its reference but leaves the device open,
    // so several wrappers can draw on one sheet in turn.
    impl->closeDevice = false;
    return std::unique_ptr<RenderDevice>(new RenderDevice(width, height, deviceClass, std::move(impl)));
}

std::unique_ptr<RenderDevice> RenderDevice::CreateTrace(CFX_DIBitmap* target, std::string* trace,
                                                        int deviceClass) {
    if (!trace || !target || target->GetFormat() != DibFormat::kBgra) return nullptr;
    fz_context* ctx = PdfExt::CFzContext::ForThisThread();
    if (!ctx) return nullptr;
    fz_buffer* buffer = FzCall(ctx, [&] { return fz_new_buffer(ctx, 4096); });
    if (!buffer) return nullptr;
    fz_output* output = FzCall(ctx, [&] { return fz_new_output_with_buffer(ctx, buffer); });
    fz_device* device = output ? FzCall(ctx, [&] { return fz_new_trace_device(ctx, output); }) : nullptr;
    std::unique_ptr<RenderDevice> wrapped =
        device ? PdfExt::RenderDeviceAccess::Wrap(ctx, device, target, deviceClass) : nullptr;
    // Wrap kept its own reference, so this one is given up whether or not wrapping succeeded.
    if (device) fz_drop_device(ctx, device);
    // One exit for a failed output, device or wrapper. The output may be null here, which MuPDF's
    // drop functions accept.
    if (!wrapped) {
        fz_drop_output(ctx, output);
        fz_drop_buffer(ctx, buffer);
        return nullptr;
    }
    // From here the wrapper owns the output and the buffer, and its destructor fills the trace
    // string.
    wrapped->m_impl->output = output;
    wrapped->m_impl->buffer = buffer;
    wrapped->m_impl->trace = trace;
    return wrapped;
}

RenderDevice::~RenderDevice() {
    // The order below matters: clips are popped while the device still takes calls, the device is
    // closed before it is dropped, and a trace's output goes after the device that writes to it.
    Impl& d = *m_impl;
    while (!d.layers.empty()) d.PopLayer();
    fz_context* ctx = d.ctx;
    fz_device* device = d.device;
    if (d.closeDevice) FzCall(ctx, [&] { fz_close_device(ctx, device); });
    fz_drop_device(ctx, device);
    fz_drop_pixmap(ctx, d.pixmap);
    if (d.output) {
        fz_output* output = d.output;
        // The buffer is read only after the output closed without error. Otherwise the caller's
        // string keeps what it held before.
        if (FzCall(ctx, [&] { fz_close_output(ctx, output); })) {
            unsigned char* data = nullptr;
            // This yields a pointer into the buffer, not a copy, so the text must be assigned
            // before the buffer is dropped.
            const size_t length = fz_buffer_storage(ctx, d.buffer, &data);
            d.trace->assign(reinterpret_cast<const char*>(data), length);
        }
        fz_drop_output(ctx, output);
        fz_drop_buffer(ctx, d.buffer);
    }
}

FX_RECT RenderDevice::GetClipBox() const { return m_impl->clip; }
int RenderDevice::GetSavedStateCount() const { return static_cast<int>(m_impl->saved.size()); }
int RenderDevice::GetOpenLayerCount() const { return static_cast<int>(m_impl->layers.size()); }

// Makes no MuPDF call; it only notes how many clips are open and the current box.
void RenderDevice::SaveState() { m_impl->saved.push_back({m_impl->layers.size(), m_impl->clip}); }

bool RenderDevice::RestoreState() {
    Impl& d = *m_impl;
    if (d.saved.empty()) return false;
    // Copied, since pop_back would leave a reference dangling. If one clip was open at the save
    // and three are now, two are popped.
    Impl::Saved s = d.saved.back();
    d.saved.pop_back();
    while (d.layers.size() > s.layerCount) d.PopLayer();
    d.clip = s.clip;
    return true;
}

bool RenderDevice::SetClip_PathFill(const CFX_PathData& path, const CFX_Matrix* matrix, int fillMode) {
    Impl& d = *m_impl;
    fz_context* ctx = d.ctx;
    fz_device* dev = d.device;
    OwnedPath p(ctx, NewFzPath(ctx, path));
    if (!p.raw) {
        m_failed = true;
        return false;
    }
    fz_matrix ctm = matrix ? ToFzMatrix(*matrix) : fz_identity;
    int evenOdd = fillMode == kFillAlternate ? 1 : 0;
    fz_rect bounds = fz_empty_rect;
    bool ok = FzCall(ctx, [&] {
        // Measured in the same guarded call as the clip, because both can raise a MuPDF error. An
        // empty path gets an empty box, which empties the clip box below.
        bounds = path.IsEmpty() ? fz_empty_rect : fz_bound_path(ctx, p.raw, nullptr, ctm);
        fz_clip_path(ctx, dev, p.raw, evenOdd, ctm, fz_infinite_rect);
    });
    if (!ok) {
        m_failed = true;
        return false;
    }
    // Reached only after MuPDF took the clip, so each recorded layer has one pop to match it. An
    // empty path has no four corners and counts as non-rectangular.
    d.PushLayer(IsAxisAlignedRect(path, matrix));
    // With a box of 0 to 100 and a path from 10.5 to 50.2, the box becomes 10 to 51.
    d.clip.Intersect(ToDeviceRect(bounds));
    return true;
}

bool RenderDevice::SetClip_PathStroke(const CFX_PathData& path, const CFX_Matrix* matrix,
                                      const CFX_GraphStateData& state) {
    Impl& d = *m_impl;
    fz_context* ctx = d.ctx;
    fz_device* dev = d.device;
    OwnedPath p(ctx, NewFzPath(ctx, path));
    OwnedStroke s(ctx, NewFzStrokeState(ctx, state));
    if (!p.raw || !s.raw) {
        m_failed = true;
        return false;
    }
    fz_matrix ctm = matrix ? ToFzMatrix(*matrix) : fz_identity;
    fz_rect bounds = fz_empty_rect;
    bool ok = FzCall(ctx, [&] {
        // The stroke state is passed so that the box includes the line's width, not just the
        // path's own points.
        bounds = path.IsEmpty() ? fz_empty_rect : fz_bound_path(ctx, p.raw, s.raw, ctm);
        fz_clip_stroke_path(ctx, dev, p.raw, s.raw, ctm, fz_infinite_rect);
    });
    if (!ok) {
        m_failed = true;
        return false;
    }
    // Recorded as non-rectangular whatever its shape, so GetDIBits refuses until this clip is
    // popped.
    d.PushLayer(false);
    d.clip.Intersect(ToDeviceRect(bounds));
    return true;
}

// The rectangle is in device pixels, hence the null matrix. Going through the path method keeps
// the layer record and the clip box in one place.
bool RenderDevice::SetClip_Rect(const FX_RECT& rect) {
    CFX_PathData path;
    float l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
    float r = static_cast<float>(rect.right), b = static_cast<float>(rect.bottom);
    path.AppendPoint(l, t, CFX_PathData::kMoveTo);
    path.AppendPoint(r, t, CFX_PathData::kLineTo);
    path.AppendPoint(r, b, CFX_PathData::kLineTo);
    path.AppendPoint(l, b, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    return SetClip_PathFill(path, nullptr, kFillWinding);
}

bool RenderDevice::DrawPath(const CFX_PathData& path, const CFX_Matrix* matrix, const CFX_GraphStateData* state,
                            uint32_t fillArgb, uint32_t strokeArgb, int fillMode) {
    // A path with nothing visible to paint counts as success, and no MuPDF object is made for it.
    bool fill = (fillArgb >> 24) != 0;
    bool stroke = state && (strokeArgb >> 24) != 0;
    if (!fill && !stroke) return true;
    if (path.IsEmpty()) return true;
    Impl& d = *m_impl;
    fz_context* ctx = d.ctx;
    fz_device* dev = d.device;
    OwnedPath p(ctx, NewFzPath(ctx, path));
    OwnedStroke s(ctx, stroke ? NewFzStrokeState(ctx, *state) : nullptr);
    // A null stroke state is an error only if a stroke was asked for.
    if (!p.raw || (stroke && !s.raw)) {
        m_failed = true;
        return false;
    }
    fz_matrix ctm = matrix ? ToFzMatrix(*matrix) : fz_identity;
    int evenOdd = fillMode == kFillAlternate ? 1 : 0;
    float fillRgb[3], fillAlpha, strokeRgb[3], strokeAlpha;
    ArgbToFloats(fillArgb, fillRgb, fillAlpha);
    ArgbToFloats(strokeArgb, strokeRgb, strokeAlpha);
    // A translucent stroke over its own fill: a knockout group makes the
    // stroke replace the fill where they overlap, instead of blending over it.
    bool knockout = fill && stroke && (strokeArgb >> 24) < 255;
    bool ok = FzCall(ctx, [&] {
        fz_colorspace* rgb = fz_device_rgb(ctx);
        if (knockout)
            fz_begin_group(ctx, dev, fz_bound_path(ctx, p.raw, s.raw, ctm), nullptr, 0, 1, FZ_BLEND_NORMAL, 1);
        // The fill goes first so that the stroke lies on top of it. With a stroke alpha of 128
        // both sit in the group, whose area was measured with the stroke so that the outer half of
        // the line is not cut off.
        if (fill) fz_fill_path(ctx, dev, p.raw, evenOdd, ctm, rgb, fillRgb, fillAlpha, fz_default_color_params);
        if (stroke)
            fz_stroke_path(ctx, dev, p.raw, s.raw, ctm, rgb, strokeRgb, strokeAlpha, fz_default_color_params);
        if (knockout) fz_end_group(ctx, dev);
    });
    if (!ok) m_failed = true;
    return ok;
}

bool RenderDevice::FillRect(const FX_RECT& rect, uint32_t argb) {
    if (rect.IsEmpty()) return true;
    CFX_PathData path;
    float l = static_cast<float>(rect.left), t = static_cast<float>(rect.top);
    float r = static_cast<float>(rect.right), b = static_cast<float>(rect.bottom);
    path.AppendPoint(l, t, CFX_PathData::kMoveTo);
    path.AppendPoint(r, t, CFX_PathData::kLineTo);
    path.AppendPoint(r, b, CFX_PathData::kLineTo);
    path.AppendPoint(l, b, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
    // Without a graph state DrawPath ignores the stroke colour, so 0 is only a filler. A colour
    // with alpha 0 draws nothing and still answers true.
    return DrawPath(path, nullptr, nullptr, argb, 0, kFillWinding);
}

bool RenderDevice::GetImageDeviceSize(const CFX_Matrix& matrix, int& width, int& height) {
    // The matrix is snapped to the pixel grid first, so the size is that of the snapped image and
    // not of the matrix as given.
    fz_matrix m = fz_gridfit_matrix(0, ToFzMatrix(matrix));
    float w = 0, h = 0;
    // Width and height follow the image's own axes, not the device's. In a quarter turn the
    // image's x axis runs along device y, so b = 200 and c = -100 give a width of 200 and a height
    // of 100.
    if (std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f) w = std::fabs(m.a), h = std::fabs(m.d);
    else if (std::fabs(m.a) < 1e-6f && std::fabs(m.d) < 1e-6f) w = std::fabs(m.b), h = std::fabs(m.c);
    else return false;
    // Written as negated range tests so that NaN fails as well. The upper bound keeps the rounded
    // values within int, and the outputs are untouched on false.
    if (!(w >= 1 && w < 1e8f) || !(h >= 1 && h < 1e8f)) return false;
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
    return true;
}

int RenderDevice::MapBlendMode(int code) {
    if (code >= 1 && code <= 11) return code;
    // Closes the gap in the codes: 22 becomes 22 - 21 + 12 = 13. Codes 12 to 20 belong to neither
    // range and fall through to normal.
    if (code >= 21 && code <= 24) return code - 21 + FZ_BLEND_HUE;
    return FZ_BLEND_NORMAL;
}

bool RenderDevice::DrawBitmap(const CFX_DIBitmap& bitmap, int alpha, uint32_t maskArgb, const CFX_Matrix& matrix,
                              int blend) {
    // Nothing to paint is a success. Higher values are capped at 255, so the factor used later
    // stays at or below 1.
    if (alpha <= 0) return true;
    if (alpha > 255) alpha = 255;
    Impl& d = *m_impl;
    fz_context* ctx = d.ctx;
    fz_device* dev = d.device;
    DibFormat format = bitmap.GetFormat();
    int w = bitmap.GetWidth();
    int h = bitmap.GetHeight();
    int stride = bitmap.GetPitch();
    // MuPDF only reads the samples; the pixmap does not own them.
    auto* samples = const_cast<unsigned char*>(bitmap.GetBuffer());
    // A mask has no colour space, so its single channel is the alpha. For gray and kBgr images the
    // flag is 0 and every pixel is opaque.
    int hasAlpha = format == DibFormat::kBgra || format == DibFormat::kMask ? 1 : 0;
    OwnedPixmap pix(ctx, FzCall(ctx, [&] {
        fz_colorspace* cs = nullptr;
        if (format == DibFormat::kBgra || format == DibFormat::kBgr) cs = fz_device_bgr(ctx);
        else if (format == DibFormat::kGray) cs = fz_device_gray(ctx);
        return fz_new_pixmap_with_data(ctx, cs, w, h, nullptr, hasAlpha, stride, samples);
    }));
    if (!pix.raw) {
        m_failed = true;
        return false;
    }
    // A PDF (a vector device's output) has no BGR: its images are RGB.
    OwnedPixmap converted(ctx, nullptr);
    // Only a device without a target needs this copy; a bitmap device takes the BGR samples as
    // they are. Gray images and masks pass through unchanged.
    if (!m_target && pix.raw->colorspace == fz_device_bgr(ctx)) {
        converted.raw = FzCall(ctx, [&] {
            return fz_convert_pixmap(ctx, pix.raw, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
        });
        if (!converted.raw) {
            m_failed = true;
            return false;
        }
    }
    OwnedImage image(ctx, FzCall(ctx, [&] {
        return fz_new_image_from_pixmap(ctx, converted.raw ? converted.raw : pix.raw, nullptr);
    }));
    if (!image.raw) {
        m_failed = true;
        return false;
    }
    fz_matrix ctm = ToFzMatrix(matrix);
    int mode = MapBlendMode(blend);
    float a = static_cast<float>(alpha) / 255.0f;
    float rgb[3], maskAlpha;
    // Used for masks only. The two alphas multiply: 128 in both gives 0.502 * 0.502, about 0.25.
    ArgbToFloats(maskArgb, rgb, maskAlpha);
    bool isMask = format == DibFormat::kMask;
    // The group covers the parallelogram the unit square maps to, and its own alpha is 1 because
    // the image already carries the opacity; setting it on both would apply it twice.
    bool ok = FzCall(ctx, [&] {
        if (mode != FZ_BLEND_NORMAL)
            fz_begin_group(ctx, dev, fz_transform_rect(fz_unit_rect, ctm), nullptr, 1, 0, mode, 1);
        if (isMask)
            fz_fill_image_mask(ctx, dev, image.raw, ctm, fz_device_rgb(ctx), rgb, a * maskAlpha,
                               fz_default_color_params);
        else
            fz_fill_image(ctx, dev, image.raw, ctm, a, fz_default_color_params);
        if (mode != FZ_BLEND_NORMAL) fz_end_group(ctx, dev);
    });
    if (!ok) m_failed = true;
    return ok;
}

bool RenderDevice::SetDIBits(const CFX_DIBitmap& bitmap, int left, int top) {
    // Scales the unit square to the bitmap's size and moves it: a 200 x 100 bitmap at (30, 40)
    // covers x 30 to 230 and y 40 to 140.
    CFX_Matrix m(static_cast<float>(bitmap.GetWidth()), 0, 0, static_cast<float>(bitmap.GetHeight()),
                 static_cast<float>(left), static_cast<float>(top));
    // This composites under the current clip and does not overwrite, so transparent source pixels
    // leave the target as it was. A mask paints in opaque black.
    return DrawBitmap(bitmap, 255, 0xFF000000, m, 0);
}

bool RenderDevice::GetDIBits(CFX_DIBitmap* bitmap, int left, int top) const {
    if (!bitmap || !m_target) return false;
    // The refusals come before the first write, so a false answer leaves the caller's bitmap
    // unchanged.
    if (m_impl->nonRectLayers > 0) return false;
    DibFormat format = bitmap->GetFormat();
    if (format != DibFormat::kBgra && format != DibFormat::kBgr) return false;
    int bpp = bitmap->GetBytesPerPixel();
    // The columns that lie inside the device.
    const int64_t firstX = std::max<int64_t>(0, -int64_t{left});
    // With left = -3 and a 10-wide bitmap on a 100-wide device, columns 3 to 9 receive device
    // columns 0 to 6; with left = 95, only columns 0 to 4 are filled. The 64-bit arithmetic keeps
    // extreme offsets from overflowing.
    const int64_t endX = std::min<int64_t>(bitmap->GetWidth(), int64_t{m_target->GetWidth()} - left);
    for (int y = 0; y < bitmap->GetHeight(); ++y) {
        uint8_t* dst = bitmap->GetScanline(y);
        // The row is cleared before the bounds test, so rows and columns outside the device end up
        // zero without further handling.
        std::memset(dst, 0, static_cast<size_t>(bitmap->GetPitch()));
        int64_t sy = int64_t{top} + y;
        if (sy < 0 || sy >= m_target->GetHeight() || endX <= firstX) continue;
        // Four bytes per pixel holds because each factory that takes a target insists on kBgra.
        const uint8_t* src = m_target->GetScanline(static_cast<int>(sy)) + (left + firstX) * 4;
        if (bpp == 4) {
            std::memcpy(dst + firstX * 4, src, static_cast<size_t>(endX - firstX) * 4);
            continue;
        }
        // Copies the leading colour bytes of each pixel and steps over the alpha. The colours stay
        // premultiplied, as if the page lay on black.
        for (int64_t x = firstX; x < endX; ++x, src += 4) std::memcpy(dst + x * bpp, src, static_cast<size_t>(bpp));
    }
    return true;
}

// ---- the text drawing's access (RenderDeviceFz.h) ---------------------------------

fz_context* PdfExt::RenderDeviceAccess::Context(const RenderDevice& device) { return device.m_impl->ctx; }
// Lends the pointer without adding a reference. Clips pushed directly on it are not in the layer
// record, so whoever pushes them must pop them; RestoreState does not know of them.
fz_device* PdfExt::RenderDeviceAccess::Device(const RenderDevice& device) { return device.m_impl->device; }
// Lets text drawing report its own MuPDF failures, so HasFailed covers those calls too.
void PdfExt::RenderDeviceAccess::SetFailed(RenderDevice& device) { device.m_failed = true; }

}  // namespace XK
