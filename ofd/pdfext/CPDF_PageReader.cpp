// CPDF_Page::ParseContent: a pdf_processor of our own keeps the objects
// the content paints in the page-object model. MuPDF's interpreter parses
// the operators and loads fonts, images, shadings and colour spaces; the
// graphics state, text positions and the objects are ours.
//
// Every callback runs inside the interpreter's fz_try: a C++ exception is
// caught in the callback and parked, then a MuPDF error is raised once the
// catch block is left, and the parked exception is rethrown after the run.
// MuPDF calls that can raise are made through FzCall, so no longjmp crosses
// a C++ frame that owns anything.
#include "ofd/pdfext/CPDF_Page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Form.h"
#include "ofd/pdfext/CPDF_FormObject.h"
#include "ofd/pdfext/CPDF_ImageObject.h"
#include "ofd/pdfext/CPDF_Object_p.h"
#include "ofd/pdfext/CPDF_PathObject.h"
#include "ofd/pdfext/CPDF_ShadingObject.h"
#include "ofd/pdfext/CPDF_TextObject.h"
#include "ofd/pdfext/CPDF_TraceCollector.h"
#include "ofd/pdfext/FzPathConversion.h"
#include "ofd/pdfext/PdfReadPainters_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FromFzMatrix;
using PdfExt::FzCall;
using PdfExt::ToFzMatrix;

namespace {

// The limit covers one ParseContent call: the page, its nested forms and the annotation
// appearances share one Reader and so draw on the same count.
constexpr size_t kMaxObjectsPerPage = 200000;

// A colour as the state keeps it: its RGB value (red in the low byte, as
// CPDF_ColorState stores it) and, for a pattern, what it paints with.
struct PaintColor {
    CPDF_Color color{CPDF_Color::kDeviceGray, {0.0f}};
    uint32_t rgb = 0;
    // A counted reference managed by hand. A plain struct copy duplicates the pointer without a
    // keep, so PushState and RunContent keep it after copying, and DropPaints drops it when a
    // state goes.
    fz_colorspace* space = nullptr;  // kept
    std::vector<float> components{0.0f};
    bool pattern = false;
    std::shared_ptr<const CPDF_ShadingInfo> shading;
    std::shared_ptr<PdfExt::CFzShadeRef> shade;  // a shading pattern's, for pictures
    std::shared_ptr<const PdfExt::PatternFill> tiling;  // a tiling pattern's, for pictures
};

// The text part of the graphics state, which q and Q save and restore; the text matrices sit in
// Run and are not saved. font is the model's font that goes into the text object, desc is MuPDF's,
// used for decoding and metrics. ShowText needs both.
struct TextParams {
    std::shared_ptr<const CPDF_Font> font;
    std::shared_ptr<PdfExt::CFzFontRef> desc;
    float size = 1.0f;
    float charSpace = 0.0f;
    float wordSpace = 0.0f;
    float scale = 1.0f;  // Tz / 100
    float leading = 0.0f;
    float rise = 0.0f;
    int render = 0;
};

// One level of the graphics state. clip and clipList describe the same clip in two forms and must
// change together: Paint, ShowText and RunContent update both. The two paints hold counted colour
// spaces, so a state has to go through DropPaints before it is discarded.
struct GState {
    CFX_Matrix ctm;
    CPDF_ClipPath clip;
    // The clip as MuPDF paths in the holder, for pictures of objects.
    std::shared_ptr<const PdfExt::CClipList> clipList;
    CPDF_GraphState graph;
    CPDF_GeneralState general;
    PaintColor fill;
    PaintColor stroke;
    TextParams text;
};

struct Reader;

// One content run (a page's content or a form's), its holder and state.
struct Run {
    CPDF_PageObjectHolder* holder = nullptr;
    pdf_obj* resources = nullptr;
    // Not empty while content runs: RunContent pushes the first state and PopState refuses to
    // remove the last one. Reader::State relies on this when it calls back() unchecked.
    std::vector<GState> stack;
    CFX_PathData path;
    // Set by W and W*, used up by the next painting operator. The clip takes effect after that
    // operator has painted, so the object it makes still carries the earlier clip.
    int pendingClip = 0;  // 0 none, 1 non-zero, 2 even-odd
    // The text matrix, and below it the matrix of the current line's start. Showing text moves tm
    // alone; the positioning operators change tlm and copy it to tm.
    fz_matrix tm = fz_identity;
    fz_matrix tlm = fz_identity;
    std::vector<bool> marks;  // per open marked-content item: hides
    // The number of true entries in marks, kept so that TakeStates need not scan them. Hiding
    // marks can be nested, and content shows again when the count is back to 0.
    int hiddenMarks = 0;
};

// The state of one ParseContent call, living in memory that MuPDF allocates for the processor. No
// constructor or destructor runs for the whole, so the initialisers written here take no effect:
// ParseContent builds formPath, fonts and parked in place, assigns the plain fields, and destroys
// the three by hand. A new member with a constructor needs both steps added there.
struct Reader {
    pdf_processor super;  // first: MuPDF hands back this pointer
    fz_context* ctx = nullptr;
    pdf_document* doc = nullptr;
    CPDF_Document* owner = nullptr;
    CPDF_Page* page = nullptr;
    Run* run = nullptr;
    std::vector<int> formPath;  // object numbers of the forms being read
    // One model font for each MuPDF font met on the page, so text objects set in the same font
    // share it and ReadFont does not run again for every Tf.
    std::unordered_map<pdf_font_desc*, std::shared_ptr<const CPDF_Font>> fonts;
    size_t objects = 0;
    std::exception_ptr parked;

    GState& State() { return run->stack.back(); }
    void Note(const std::string& text) { page->AddNote(text); }
};

Reader* From(pdf_processor* proc) { return reinterpret_cast<Reader*>(proc); }

// Runs body; a C++ exception is parked and reported as a failure.
template <typename F>
bool Guard(Reader* reader, F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        reader->parked = std::current_exception();
        return false;
    }
}

// Defines one operator callback, with r as its Reader. The body is the variadic part, so commas in
// it do not split the macro's arguments. It runs as a lambda, so a return inside it leaves the
// operator without raising an error. params has to name ctx and proc, because the macro's own text
// uses both.
#define KR_READER_OP(name, params, ...)                                                          \
    void name params {                                                                            \
        Reader* r = From(proc);                                                                   \
        if (!Guard(r, [&] { __VA_ARGS__; })) fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed"); \
    }

// Components are clamped to 0 to 1 and rounded to the nearest byte. For 1, 0.5, 0 the bytes are
// 255, 128 (0.5 x 255 + 0.5 = 128) and 0, which gives 0x0080FF. fmax returns its other operand for
// a NaN, so a NaN becomes 0.
uint32_t RgbValue(const float rgb[3]) {
    auto byte = [](float v) {
        v = std::fmin(1.0f, std::fmax(0.0f, v));
        return static_cast<uint32_t>(v * 255.0f + 0.5f);
    };
    return byte(rgb[0]) | (byte(rgb[1]) << 8) | (byte(rgb[2]) << 16);
}

// Goes by the type MuPDF reports, not by how the file wrote the space, so an ICC-based RGB space
// also comes out as kDeviceRGB. The converted rgb value is kept next to the family, so a kUnknown
// space still has a usable colour.
CPDF_Color::Family FamilyOf(fz_context* ctx, fz_colorspace* cs) {
    switch (fz_colorspace_type(ctx, cs)) {
        case FZ_COLORSPACE_GRAY: return CPDF_Color::kDeviceGray;
        case FZ_COLORSPACE_RGB:
        case FZ_COLORSPACE_BGR: return CPDF_Color::kDeviceRGB;
        case FZ_COLORSPACE_CMYK: return CPDF_Color::kDeviceCMYK;
        case FZ_COLORSPACE_LAB: return CPDF_Color::kLab;
        case FZ_COLORSPACE_INDEXED: return CPDF_Color::kIndexed;
        case FZ_COLORSPACE_SEPARATION: return CPDF_Color::kSeparation;
        default: return CPDF_Color::kUnknown;
    }
}

// The colour in the space, converted to RGB by MuPDF.
void SetPlainColor(Reader* r, PaintColor& paint, fz_colorspace* cs, int n, const float* values) {
    fz_context* ctx = r->ctx;
    // sc and SC pass the paint's own space back in. Without this test it would be dropped before
    // it is kept, and the drop could free it.
    if (cs != paint.space) {
        fz_drop_colorspace(ctx, paint.space);
        paint.space = fz_keep_colorspace(ctx, cs);
    }
    const int count = std::max(0, std::min(n, static_cast<int>(FZ_MAX_COLORS)));
    paint.components.assign(values, values + count);
    // A plain colour ends any pattern set before it. If these parts stayed, later objects would
    // still be flagged and drawn as pattern-painted.
    paint.pattern = false;
    paint.shading.reset();
    paint.shade.reset();
    paint.tiling.reset();
    float rgb[3] = {0, 0, 0};
    // Conversion needs a value for each component of the space. With too few values, or with no
    // space at all, rgb keeps its zeros and the colour is black.
    if (cs && count >= fz_colorspace_n(ctx, cs)) {
        float in[FZ_MAX_COLORS] = {};
        std::copy(values, values + count, in);
        FzCall(ctx, [&] { fz_convert_color(ctx, cs, in, fz_device_rgb(ctx), rgb, nullptr, fz_default_color_params); });
    }
    paint.rgb = RgbValue(rgb);
    paint.color = CPDF_Color(FamilyOf(ctx, cs), paint.components);
}

void CopyPaint(fz_context* ctx, PaintColor& to, const PaintColor& from) {
    fz_colorspace* old = to.space;
    to = from;
    to.space = fz_keep_colorspace(ctx, from.space);
    fz_drop_colorspace(ctx, old);
}

// Gives back the state's two colour space references and nulls them, so a second call does no
// harm. It must run before a state leaves the stack.
void DropPaints(fz_context* ctx, GState& state) {
    fz_drop_colorspace(ctx, state.fill.space);
    fz_drop_colorspace(ctx, state.stroke.space);
    state.fill.space = state.stroke.space = nullptr;
}

// The copy duplicates the raw space pointers, so the new level takes references of its own.
// Otherwise its Q would drop the ones the level below still uses.
void PushState(Reader* r) {
    GState copy = r->State();
    copy.fill.space = fz_keep_colorspace(r->ctx, copy.fill.space);
    copy.stroke.space = fz_keep_colorspace(r->ctx, copy.stroke.space);
    r->run->stack.push_back(std::move(copy));
}

void PopState(Reader* r) {
    if (r->run->stack.size() <= 1) return;  // an unbalanced Q keeps the run's own state
    DropPaints(r->ctx, r->run->stack.back());
    r->run->stack.pop_back();
}

// The state parts every object takes, shared.
void TakeStates(Reader* r, CPDF_PageObject& object) {
    GState& s = r->State();
    object.m_ClipPath = s.clip;
    object.m_GraphState = s.graph;
    object.m_GeneralState = s.general;
    object.m_ColorState.SetFillColor(s.fill.color, s.fill.rgb);
    object.m_ColorState.SetStrokeColor(s.stroke.color, s.stroke.rgb);
    // Any open hiding mark counts, not just the innermost. Marks belong to the Run, so a mark
    // around a form's Do flags the form object and not the objects inside the form.
    object.m_bHiddenByOC = r->run->hiddenMarks > 0;
    object.m_bFillPattern = s.fill.pattern;
    object.m_bStrokePattern = s.stroke.pattern;
    object.m_pFillShading = s.fill.shading;
    object.m_pStrokeShading = s.stroke.shading;
}

// Takes one place in the page's budget, or refuses. The first refusal finds the count at exactly
// 200000, writes the note and moves the count to 200001, so later refusals add no further notes.
bool RoomForObject(Reader* r) {
    if (r->objects >= kMaxObjectsPerPage) {
        if (r->objects == kMaxObjectsPerPage) r->Note("more than 200000 objects on the page; the rest left out");
        ++r->objects;
        return false;
    }
    ++r->objects;
    return true;
}

// Boxes that do not meet give a result turned inside out: 0 to 10 against 20 to 30 gives left 20
// and right 10.
CFX_FloatRect Intersect(const CFX_FloatRect& a, const CFX_FloatRect& b) {
    return {std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right), std::min(a.top, b.top)};
}

// The object's box cut to its clip.
CFX_FloatRect ClippedBox(const CFX_FloatRect& box, const CPDF_ClipPath& clip) {
    // A clip with no paths and no texts means unclipped, not an empty area, so the box is returned
    // whole.
    if (clip.GetPathCount() == 0 && clip.GetTextCount() == 0) return box;
    return Intersect(box, clip.GetClipBox());
}

// Bundles a paint with references of its own, so a painter can draw its object after the state has
// moved on or been dropped. alpha comes separately because PaintColor has none; callers pass the
// fill or stroke alpha, or 1 when there is no general state.
PdfExt::PaintSpec PaintOf(Reader* r, const PaintColor& paint, float alpha) {
    PdfExt::PaintSpec spec;
    spec.space = PdfExt::CFzColorspaceRef::Make(r->ctx, paint.space);
    spec.components = paint.components;
    spec.alpha = alpha;
    spec.shade = paint.shade;
    spec.tiling = paint.tiling;
    return spec;
}

// ---- paths ------------------------------------------------------------------------------------

void ClosePath(CFX_PathData& path) {
    // Closing is a flag on the last point, not a point of its own, so an empty path has nothing to
    // carry it.
    if (path.IsEmpty()) return;
    const CFX_PathData::Point last = path.GetPoints().back();
    path.SetPoint(path.GetPointCount() - 1, last.x, last.y, last.flag | CFX_PathData::kCloseFigure);
}

// Ends the current path for every painting operator, n included. fill is 0 for none, 1 for
// non-zero winding and 2 for even-odd. The order matters: the object is made under the clip in
// force, then a pending W or W* narrows the clip, then the path is cleared. For W n neither fill
// nor stroke is set, so no object is made and the clip alone changes. A path refused by
// RoomForObject still clips.
void Paint(Reader* r, bool close, int fill, bool stroke) {
    Run* run = r->run;
    if (close) ClosePath(run->path);
    GState& s = r->State();
    if ((fill || stroke) && !run->path.IsEmpty() && RoomForObject(r)) {
        auto object = std::make_unique<CPDF_PathObject>();
        TakeStates(r, *object);
        // The path stays in the operators' coordinates and m_Matrix takes it to the holder's
        // space; the mapped copy below serves the box alone.
        object->m_Path = run->path;
        object->m_FillType = fill == 0 ? CPDF_PathObject::kFillNone
                             : fill == 2 ? CPDF_PathObject::kFillEvenOdd
                                         : CPDF_PathObject::kFillWinding;
        object->m_bStroke = stroke;
        object->m_Matrix = s.ctm;
        const CFX_GraphStateData* g = s.graph.GetObject();
        const float width = g ? g->lineWidth : 1.0f;
        CFX_PathData mapped = run->path;
        mapped.Transform(s.ctm);
        CFX_FloatRect box = mapped.GetBoundingBox();
        if (stroke) {
            // Half the line width times the square root of the determinant, which is the matrix's
            // mean scale. A width of 2 under a uniform scale of 3 gives 1 x 3 = 3. A negative
            // width counts as 0.
            const float grow = std::max(width, 0.0f) * 0.5f * std::sqrt(std::fabs(s.ctm.a * s.ctm.d - s.ctm.b * s.ctm.c));
            box.Inflate(grow, grow);
        }
        object->SetRect(ClippedBox(box, s.clip));
        // A plain colour is complete in the object's own states, so a path gets a painter when its
        // fill or stroke is a pattern.
        if (object->m_bFillPattern || object->m_bStrokePattern) {
            auto painter = std::make_shared<PdfExt::CPathPainter>();
            painter->path = PdfExt::CFzPathRef::Make(r->ctx, run->path);
            painter->ctm = s.ctm;
            painter->fill = fill;
            painter->stroke = stroke;
            painter->graph = g ? *g : CFX_GraphStateData{};
            const CPDF_GeneralState::Data* general = s.general.GetObject();
            painter->fillPaint = PaintOf(r, s.fill, general ? general->fillAlpha : 1.0f);
            painter->strokePaint = PaintOf(r, s.stroke, general ? general->strokeAlpha : 1.0f);
            painter->clip = s.clipList;
            object->m_pPainter = painter;
        }
        run->holder->AppendPageObject(std::move(object));
    }
    if (run->pendingClip) {
        CFX_PathData mapped = run->path;
        mapped.Transform(s.ctm);
        const int rule = run->pendingClip == 2 ? CPDF_ClipPath::kEvenOdd : CPDF_ClipPath::kWinding;
        s.clip.AppendPath(mapped, rule);
        // The list is copied before it grows. Painters made earlier and states saved by q share
        // the old one, and they must keep the clip they were made under.
        auto list = std::make_shared<PdfExt::CClipList>(s.clipList ? *s.clipList : PdfExt::CClipList{});
        list->Add(r->ctx, mapped, rule == CPDF_ClipPath::kEvenOdd);
        s.clipList = std::move(list);
        run->pendingClip = 0;
    }
    run->path.Clear();
}

KR_READER_OP(op_m, (fz_context * ctx, pdf_processor* proc, float x, float y),
             r->run->path.AppendPoint(x, y, CFX_PathData::kMoveTo))
KR_READER_OP(op_l, (fz_context * ctx, pdf_processor* proc, float x, float y),
             r->run->path.AppendPoint(x, y, CFX_PathData::kLineTo))
KR_READER_OP(op_c, (fz_context * ctx, pdf_processor* proc, float x1, float y1, float x2, float y2, float x3, float y3), {
    r->run->path.AppendPoint(x1, y1, CFX_PathData::kBezierTo);
    r->run->path.AppendPoint(x2, y2, 0);
    r->run->path.AppendPoint(x3, y3, 0);
})

void CurrentPoint(Run* run, float& x, float& y) {
    x = y = 0;
    if (!run->path.IsEmpty()) {
        x = run->path.GetPoints().back().x;
        y = run->path.GetPoints().back().y;
    }
}

// Each curve is stored as three points, the first flagged kBezierTo and the others 0. v leaves out
// the first control point, which is the current point: after 10, 10 the operands 20 30 40 50 store
// 10, 10 then 20, 30 then 40, 50. y leaves out the second control point, so the end point is
// stored twice.
KR_READER_OP(op_v, (fz_context * ctx, pdf_processor* proc, float x2, float y2, float x3, float y3), {
    float x = 0, y = 0;
    CurrentPoint(r->run, x, y);
    r->run->path.AppendPoint(x, y, CFX_PathData::kBezierTo);
    r->run->path.AppendPoint(x2, y2, 0);
    r->run->path.AppendPoint(x3, y3, 0);
})
KR_READER_OP(op_y, (fz_context * ctx, pdf_processor* proc, float x1, float y1, float x3, float y3), {
    r->run->path.AppendPoint(x1, y1, CFX_PathData::kBezierTo);
    r->run->path.AppendPoint(x3, y3, 0);
    r->run->path.AppendPoint(x3, y3, 0);
})
KR_READER_OP(op_h, (fz_context * ctx, pdf_processor* proc), ClosePath(r->run->path))
KR_READER_OP(op_re, (fz_context * ctx, pdf_processor* proc, float x, float y, float w, float h), {
    CFX_PathData& p = r->run->path;
    p.AppendPoint(x, y, CFX_PathData::kMoveTo);
    p.AppendPoint(x + w, y, CFX_PathData::kLineTo);
    p.AppendPoint(x + w, y + h, CFX_PathData::kLineTo);
    p.AppendPoint(x, y + h, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
})

KR_READER_OP(op_S, (fz_context * ctx, pdf_processor* proc), Paint(r, false, 0, true))
KR_READER_OP(op_s, (fz_context * ctx, pdf_processor* proc), Paint(r, true, 0, true))
KR_READER_OP(op_f, (fz_context * ctx, pdf_processor* proc), Paint(r, false, 1, false))
KR_READER_OP(op_fstar, (fz_context * ctx, pdf_processor* proc), Paint(r, false, 2, false))
KR_READER_OP(op_B, (fz_context * ctx, pdf_processor* proc), Paint(r, false, 1, true))
KR_READER_OP(op_Bstar, (fz_context * ctx, pdf_processor* proc), Paint(r, false, 2, true))
KR_READER_OP(op_b, (fz_context * ctx, pdf_processor* proc), Paint(r, true, 1, true))
KR_READER_OP(op_bstar, (fz_context * ctx, pdf_processor* proc), Paint(r, true, 2, true))
KR_READER_OP(op_n, (fz_context * ctx, pdf_processor* proc), Paint(r, false, 0, false))
KR_READER_OP(op_W, (fz_context * ctx, pdf_processor* proc), r->run->pendingClip = 1)
KR_READER_OP(op_Wstar, (fz_context * ctx, pdf_processor* proc), r->run->pendingClip = 2)

// ---- graphics state ---------------------------------------------------------------------------

KR_READER_OP(op_w, (fz_context * ctx, pdf_processor* proc, float width), r->State().graph.SetLineWidth(width))
KR_READER_OP(op_j, (fz_context * ctx, pdf_processor* proc, int join),
             r->State().graph.SetLineJoin(static_cast<CFX_GraphStateData::LineJoin>(std::clamp(join, 0, 2))))
KR_READER_OP(op_J, (fz_context * ctx, pdf_processor* proc, int cap),
             r->State().graph.SetLineCap(static_cast<CFX_GraphStateData::LineCap>(std::clamp(cap, 0, 2))))
KR_READER_OP(op_M, (fz_context * ctx, pdf_processor* proc, float limit), r->State().graph.SetMiterLimit(limit))
KR_READER_OP(op_d, (fz_context * ctx, pdf_processor* proc, pdf_obj* array, float phase), {
    std::vector<float> dashes;
    const int n = std::min(pdf_array_len(ctx, array), 64);
    for (int i = 0; i < n; ++i) dashes.push_back(pdf_to_real(ctx, pdf_array_get(ctx, array, i)));
    r->State().graph.SetLineDash(std::move(dashes), phase);
})
void op_ignore_name(fz_context*, pdf_processor*, const char*) {}
// Empty handlers stand in for operators whose effect the object model does not keep. There is one
// for each argument list, because the processor's fields are typed function pointers.
void op_ignore_float(fz_context*, pdf_processor*, float) {}
void op_ignore(fz_context*, pdf_processor*) {}
void op_ignore_int(fz_context*, pdf_processor*, int) {}
// The entries of a gs dictionary arrive as separate callbacks, between op_gs_begin and op_gs_end,
// so each one changes its own part of the state. A missing blend mode counts as Normal.
KR_READER_OP(op_gs_BM, (fz_context * ctx, pdf_processor* proc, const char* mode),
             r->State().general.SetBlendMode(mode ? mode : "Normal"))
KR_READER_OP(op_gs_ca, (fz_context * ctx, pdf_processor* proc, float alpha),
             r->State().general.SetFillAlpha(std::clamp(alpha, 0.0f, 1.0f)))
KR_READER_OP(op_gs_CA, (fz_context * ctx, pdf_processor* proc, float alpha),
             r->State().general.SetStrokeAlpha(std::clamp(alpha, 0.0f, 1.0f)))
void op_gs_SMask(fz_context* ctx, pdf_processor* proc, pdf_obj* smask, pdf_obj*, float*, int) {
    Reader* r = From(proc);
    // A null mask means none is set, so nothing is lost and no note is written.
    if (smask) Guard(r, [&] { r->Note("a soft mask of the graphics state is not carried over"); });
    (void)ctx;
}
void op_gs_begin(fz_context*, pdf_processor*, const char*, pdf_obj*) {}
void op_gs_UseBlackPtComp(fz_context*, pdf_processor*, pdf_obj*) {}

// Both work on the run's own stack, so a form that leaves them unbalanced does not disturb the
// states of the content that draws it. cm, below, puts the new matrix in front of the old one:
// under a scale of 2, a translation by 10 moves the origin to 20.
KR_READER_OP(op_q, (fz_context * ctx, pdf_processor* proc), PushState(r))
KR_READER_OP(op_Q, (fz_context * ctx, pdf_processor* proc), PopState(r))
KR_READER_OP(op_cm, (fz_context * ctx, pdf_processor* proc, float a, float b, float c, float d, float e, float f),
             r->State().ctm = CFX_Matrix::Concat(CFX_Matrix(a, b, c, d, e, f), r->State().ctm))

// ---- colours ------------------------------------------------------------------------------------

void SetSpace(Reader* r, PaintColor& paint, fz_colorspace* cs) {
    float zero[FZ_MAX_COLORS] = {};
    // The initial colour of a space: 0 in every component, 1 for CMYK's K.
    if (cs && fz_colorspace_type(r->ctx, cs) == FZ_COLORSPACE_CMYK) zero[3] = 1.0f;
    if (cs && fz_colorspace_type(r->ctx, cs) == FZ_COLORSPACE_SEPARATION) zero[0] = 1.0f;
    // With no space a single zero goes in; SetPlainColor then has nothing to convert, and the
    // paint is black until a colour or pattern follows.
    SetPlainColor(r, paint, cs, cs ? fz_colorspace_n(r->ctx, cs) : 1, zero);
}

void op_CS(fz_context* ctx, pdf_processor* proc, const char*, fz_colorspace* cs) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { SetSpace(r, r->State().stroke, cs); })) fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
void op_cs(fz_context* ctx, pdf_processor* proc, const char*, fz_colorspace* cs) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { SetSpace(r, r->State().fill, cs); })) fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
// These change the components within the space that cs or CS chose. The short operators below,
// such as g, rg and k, set space and components in one step.
KR_READER_OP(op_SC_color, (fz_context * ctx, pdf_processor* proc, int n, float* color),
             SetPlainColor(r, r->State().stroke, r->State().stroke.space, n, color))
KR_READER_OP(op_sc_color, (fz_context * ctx, pdf_processor* proc, int n, float* color),
             SetPlainColor(r, r->State().fill, r->State().fill.space, n, color))
KR_READER_OP(op_G, (fz_context * ctx, pdf_processor* proc, float g),
             SetPlainColor(r, r->State().stroke, fz_device_gray(ctx), 1, &g))
KR_READER_OP(op_g, (fz_context * ctx, pdf_processor* proc, float g),
             SetPlainColor(r, r->State().fill, fz_device_gray(ctx), 1, &g))
KR_READER_OP(op_RG, (fz_context * ctx, pdf_processor* proc, float cr, float cg, float cb), {
    const float v[3] = {cr, cg, cb};
    SetPlainColor(r, r->State().stroke, fz_device_rgb(ctx), 3, v);
})
KR_READER_OP(op_rg, (fz_context * ctx, pdf_processor* proc, float cr, float cg, float cb), {
    const float v[3] = {cr, cg, cb};
    SetPlainColor(r, r->State().fill, fz_device_rgb(ctx), 3, v);
})
KR_READER_OP(op_K, (fz_context * ctx, pdf_processor* proc, float c, float m, float y, float k), {
    const float v[4] = {c, m, y, k};
    SetPlainColor(r, r->State().stroke, fz_device_cmyk(ctx), 4, v);
})
KR_READER_OP(op_k, (fz_context * ctx, pdf_processor* proc, float c, float m, float y, float k), {
    const float v[4] = {c, m, y, k};
    SetPlainColor(r, r->State().fill, fz_device_cmyk(ctx), 4, v);
})

void SetPattern(Reader* r, PaintColor& paint) {
    (void)r;
    // space and components are left as they were, since SetTilingPattern may need the space to
    // colour an uncoloured pattern. rgb becomes 0, so code that reads the value alone sees black;
    // the pattern flag tells the two apart.
    paint.pattern = true;
    paint.shading.reset();
    paint.shade.reset();
    paint.tiling.reset();
    paint.rgb = 0;
    paint.color = CPDF_Color(CPDF_Color::kPattern, {});
}
void SetShadingPattern(Reader* r, PaintColor& paint, fz_shade* shade) {
    SetPattern(r, paint);
    // With no shading the paint stays marked as a pattern that has nothing to paint with.
    // SetTilingPattern does the same for a null pattern.
    if (!shade) return;
    paint.shade = PdfExt::CFzShadeRef::Make(r->ctx, shade);
    // Pattern space is the default space of the page or form the pattern
    // is named in: the shading matrix holds the pattern's Matrix.
    paint.shading = PdfExt::ReadShading(r->ctx, shade, shade->matrix);
}
// A tiling pattern: its picture is tiled from the pattern itself, an
// uncoloured one in the colour the operator gives in the underlying space.
void SetTilingPattern(Reader* r, PaintColor& paint, pdf_pattern* pattern, int n, const float* color) {
    fz_colorspace* base = paint.space;
    SetPattern(r, paint);
    if (!pattern) return;
    auto fill = std::make_shared<PdfExt::PatternFill>();
    fill->doc = PdfExt::CPdfDocRef::Make(r->ctx, r->doc);
    fill->pattern = PdfExt::CFzPatternRef::Make(r->ctx, pattern);
    // ismask marks an uncoloured pattern: its cell gives shape only, and the operator's operands
    // give the colour, read as gray when there is no underlying space. A coloured pattern brings
    // its own colours, so space and components stay unset for it.
    if (pattern->ismask) {
        fill->space = PdfExt::CFzColorspaceRef::Make(r->ctx, base ? base : fz_device_gray(r->ctx));
        fill->components.assign(color, color + std::clamp(n, 0, static_cast<int>(FZ_MAX_COLORS)));
    }
    paint.tiling = std::move(fill);
}
void op_SC_pattern(fz_context* ctx, pdf_processor* proc, const char*, pdf_pattern* pattern, int n, float* color) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { SetTilingPattern(r, r->State().stroke, pattern, n, color); }))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
void op_sc_pattern(fz_context* ctx, pdf_processor* proc, const char*, pdf_pattern* pattern, int n, float* color) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { SetTilingPattern(r, r->State().fill, pattern, n, color); }))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
void op_SC_shade(fz_context* ctx, pdf_processor* proc, const char*, fz_shade* shade) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { SetShadingPattern(r, r->State().stroke, shade); }))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
void op_sc_shade(fz_context* ctx, pdf_processor* proc, const char*, fz_shade* shade) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { SetShadingPattern(r, r->State().fill, shade); }))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}

// ---- text ----------------------------------------------------------------------------------------

KR_READER_OP(op_BT, (fz_context * ctx, pdf_processor* proc), { r->run->tm = r->run->tlm = fz_identity; })
void op_ET(fz_context*, pdf_processor*) {}
// These text settings live in the graphics state, so Q undoes them and a form inherits them. Tz is
// stored as a factor, 50 as 0.5, and the render mode is clamped to 0 to 7, which ShowText's test
// for the clip modes relies on.
KR_READER_OP(op_Tc, (fz_context * ctx, pdf_processor* proc, float v), r->State().text.charSpace = v)
KR_READER_OP(op_Tw, (fz_context * ctx, pdf_processor* proc, float v), r->State().text.wordSpace = v)
KR_READER_OP(op_Tz, (fz_context * ctx, pdf_processor* proc, float v), r->State().text.scale = v / 100.0f)
KR_READER_OP(op_TL, (fz_context * ctx, pdf_processor* proc, float v), r->State().text.leading = v)
KR_READER_OP(op_Tr, (fz_context * ctx, pdf_processor* proc, int v), r->State().text.render = std::clamp(v, 0, 7))
KR_READER_OP(op_Ts, (fz_context * ctx, pdf_processor* proc, float v), r->State().text.rise = v)

void op_Tf(fz_context* ctx, pdf_processor* proc, const char* name, pdf_font_desc* desc, float size) {
    Reader* r = From(proc);
    // Looked up before Guard: an error raised here jumps straight to the interpreter's fz_try, and
    // this frame owns no C++ object yet that the jump could skip.
    pdf_obj* dict = r->run->resources
                        ? pdf_dict_gets(ctx, pdf_dict_get(ctx, r->run->resources, PDF_NAME(Font)), name ? name : "")
                        : nullptr;
    if (!Guard(r, [&] {
            TextParams& t = r->State().text;
            t.size = size;
            t.desc = desc ? PdfExt::CFzFontRef::Make(ctx, desc) : nullptr;
            // Cleared first, so a Tf without a usable font does not leave the earlier one in
            // force. ShowText then skips the text with a note.
            t.font = nullptr;
            if (desc) {
                auto known = r->fonts.find(desc);
                if (known == r->fonts.end()) known = r->fonts.emplace(desc, PdfExt::ReadFont(ctx, dict, desc)).first;
                t.font = known->second;
            }
        }))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}

// The move starts at the beginning of the current line, not where the last string ended, and is
// measured in the line matrix's units: after a Tm that scales by 12, 1 0 Td moves by 12. TD also
// sets the leading, so 0 -14 TD stores 14 and the next T* goes down by 14 again.
KR_READER_OP(op_Td, (fz_context * ctx, pdf_processor* proc, float tx, float ty), {
    r->run->tlm = fz_pre_translate(r->run->tlm, tx, ty);
    r->run->tm = r->run->tlm;
})
KR_READER_OP(op_TD, (fz_context * ctx, pdf_processor* proc, float tx, float ty), {
    r->State().text.leading = -ty;
    r->run->tlm = fz_pre_translate(r->run->tlm, tx, ty);
    r->run->tm = r->run->tlm;
})
KR_READER_OP(op_Tm, (fz_context * ctx, pdf_processor* proc, float a, float b, float c, float d, float e, float f), {
    r->run->tlm = fz_make_matrix(a, b, c, d, e, f);
    r->run->tm = r->run->tlm;
})
void NextLine(Reader* r) {
    r->run->tlm = fz_pre_translate(r->run->tlm, 0, -r->State().text.leading);
    r->run->tm = r->run->tlm;
}
KR_READER_OP(op_Tstar, (fz_context * ctx, pdf_processor* proc), NextLine(r))

// One text object for the string, or for the strings of a TJ array (a
// number moves the position).
void ShowText(Reader* r, pdf_obj* array, const unsigned char* bytes, size_t length) {
    fz_context* ctx = r->ctx;
    GState& s = r->State();
    TextParams& t = s.text;
    // Without a font there is nothing to decode the codes with and no widths, so the text matrix
    // stays put and no place in the object budget is taken.
    if (!t.desc || !t.font) {
        r->Note("text shown without a font is left out");
        return;
    }
    pdf_font_desc* desc = t.desc->desc;
    fz_font* font = desc->font;
    const bool vertical = desc->wmode != 0;
    auto object = std::make_unique<CPDF_TextObject>();
    TakeStates(r, *object);
    const fz_matrix ctm = ToFzMatrix(s.ctm);
    // The 2 x 2 part of the text rendering matrix without the font size.
    const fz_matrix tm2 = fz_concat(fz_concat(fz_make_matrix(t.scale, 0, 0, 1, 0, 0), r->run->tm), ctm);
    object->m_TextState.SetFont(t.font);
    object->m_TextState.SetFontSize(t.size);
    // Taken once at the start, which is enough: showing glyphs translates tm and leaves its other
    // four numbers alone. With Tz 50, an identity Tm and a CTM that scales by 2, the values are 1,
    // 0, 0 and 2.
    object->m_TextState.SetMatrix(tm2.a, tm2.b, tm2.c, tm2.d);
    object->m_TextState.SetRenderMode(t.render);
    object->m_CTM = s.ctm;
    fz_rect bbox = fz_empty_rect;
    // Text gets a painter whatever its colour, unlike a path, and collects its glyphs as the
    // strings are walked.
    auto painter = std::make_shared<PdfExt::CTextPainter>();
    painter->font = t.desc;
    painter->render = t.render;
    const CPDF_GeneralState::Data* general = s.general.GetObject();
    painter->fillPaint = PaintOf(r, s.fill, general ? general->fillAlpha : 1.0f);
    painter->strokePaint = PaintOf(r, s.stroke, general ? general->strokeAlpha : 1.0f);
    painter->graph = s.graph.GetObject() ? *s.graph.GetObject() : CFX_GraphStateData{};
    painter->ctm = s.ctm;
    painter->clip = s.clipList;

    auto showString = [&](const unsigned char* p, const unsigned char* end) {
        while (p < end) {
            unsigned int cpt = 0;
            const int used = pdf_decode_cmap(desc->encoding, const_cast<unsigned char*>(p),
                                             const_cast<unsigned char*>(end), &cpt);
            // A code that cannot be decoded uses up one byte, so the loop still moves on and ends
            // with the string.
            p += used > 0 ? used : 1;
            const int cid = pdf_lookup_cmap(desc->encoding, cpt);
            CPDF_TextObject::CharInfo ch;
            ch.code = cpt;
            // A code outside the encoding is shown as CID 0. cid itself stays negative, which
            // keeps it out of the cid_to_ucs table below.
            ch.cid = cid < 0 ? 0 : static_cast<uint32_t>(cid);
            // Stays -1 when the lookup raises an error. The character and the painter record that
            // value, while the box further down is measured with glyph 0.
            int gid = -1;
            FzCall(ctx, [&] { gid = pdf_font_cid_to_gid(ctx, desc, cid < 0 ? 0 : cid); });
            ch.glyph = gid;
            int ucs[8] = {};
            int n = desc->to_unicode ? pdf_lookup_cmap_full(desc->to_unicode, cpt, ucs) : 0;
            // ToUnicode comes first; the table indexed by CID serves when it gives nothing. A lone
            // 0 or U+FFFD from either means the character is unknown, so unicode stays empty and
            // the painter is given U+FFFD.
            if (n == 0 && cid >= 0 && static_cast<size_t>(cid) < desc->cid_to_ucs_len) {
                ucs[0] = desc->cid_to_ucs[cid];
                n = 1;
            }
            if (!(n == 1 && (ucs[0] == 0 || ucs[0] == 0xFFFD)))
                for (int k = 0; k < n && k < 8; ++k)
                    if (ucs[k] > 0 && ucs[k] < 0x110000) ch.unicode.push_back(static_cast<char32_t>(ucs[k]));
            // The glyph's origin: the current point, raised by the rise, and
            // for vertical writing moved by the glyph's position vector.
            float ox = 0, oy = t.rise;
            float advance = 0;
            if (vertical) {
                pdf_vmtx v {};
                FzCall(ctx, [&] { v = pdf_lookup_vmtx(ctx, desc, cid < 0 ? 0 : cid); });
                // The position vector leads from the horizontal origin to the vertical one, in
                // thousandths of the font size, so it is subtracted. With v.x 500, v.y 880, size
                // 10 and no rise, ox is -5 and oy is -8.8.
                ox = -v.x * std::fabs(t.size) * 0.001f;
                oy = t.rise - v.y * t.size * 0.001f;
                advance = v.w * t.size * 0.001f + t.charSpace;
            } else {
                pdf_hmtx h {};
                FzCall(ctx, [&] { h = pdf_lookup_hmtx(ctx, desc, cid < 0 ? 0 : cid); });
                // Widths are in thousandths of the font size: 500 at size 12 with a character
                // spacing of 0.5 advances 500 x 12 x 0.001 + 0.5 = 6.5.
                advance = h.w * t.size * 0.001f + t.charSpace;
            }
            // PDF gives word spacing to the single-byte code 32. A two-byte code with the same
            // value gets none, hence the test on used.
            if (cpt == 32 && used == 1) advance += t.wordSpace;
            // textTrm takes the glyph to the run's user space and trm goes on through the CTM. The
            // painter stores textTrm because it holds the CTM separately; the character's position
            // comes from trm, with rise and vertical offset included.
            const fz_matrix textTrm = fz_concat(fz_make_matrix(t.size * t.scale, 0, 0, t.size, ox, oy), r->run->tm);
            const fz_matrix trm = fz_concat(textTrm, ctm);
            ch.x = trm.e;
            ch.y = trm.f;
            painter->glyphs.push_back({FromFzMatrix(textTrm), gid,
                                       ch.unicode.empty() ? 0xFFFD : static_cast<int>(ch.unicode[0]), vertical});
            if (font) {
                fz_rect glyph = fz_empty_rect;
                // The glyphs of a Type 3 font are content streams without an outline to measure,
                // so the font's overall box stands in for each of them.
                if (!font->t3procs) FzCall(ctx, [&] { glyph = fz_bound_glyph(ctx, font, gid < 0 ? 0 : gid, trm); });
                else glyph = fz_transform_rect(fz_font_bbox(ctx, font), trm);
                if (!fz_is_empty_rect(glyph)) bbox = fz_union_rect(bbox, glyph);
            }
            object->m_Chars.push_back(std::move(ch));
            // Horizontal scaling applies to the whole advance, spacing included, so 6.5 with Tz 50
            // moves by 3.25. Vertical writing moves along y and is not scaled.
            r->run->tm = vertical ? fz_pre_translate(r->run->tm, 0, advance) : fz_pre_translate(r->run->tm, advance * t.scale, 0);
        }
    };
    if (array) {
        const int n = pdf_array_len(ctx, array);
        for (int i = 0; i < n; ++i) {
            pdf_obj* item = pdf_array_get(ctx, array, i);
            if (pdf_is_string(ctx, item)) {
                const auto* p = reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, item));
                showString(p, p + pdf_to_str_len(ctx, item));
            } else if (pdf_is_number(ctx, item)) {
                // A number in the array is in thousandths of the font size and is subtracted from
                // the position. At size 12 and no scaling, -250 moves 3 forward and 100 moves 1.2
                // back.
                const float adjust = -pdf_to_real(ctx, item) * 0.001f * t.size;
                r->run->tm = vertical ? fz_pre_translate(r->run->tm, 0, adjust) : fz_pre_translate(r->run->tm, adjust * t.scale, 0);
            }
        }
    } else if (bytes) {
        showString(bytes, bytes + length);
    }
    // The text matrix has already moved, so text that makes no object still leaves the right
    // position for the next string. The budget is asked last, so an empty string takes no place in
    // it.
    if (object->m_Chars.empty() || !RoomForObject(r)) return;
    object->SetPosition(object->m_Chars.front().x, object->m_Chars.front().y);
    // Text whose glyphs have no visible shape, such as spaces, gets a box of no size at its first
    // character.
    if (fz_is_empty_rect(bbox)) bbox = fz_make_rect(object->GetPosX(), object->GetPosY(), object->GetPosX(), object->GetPosY());
    object->SetRect(ClippedBox(CFX_FloatRect{bbox.x0, bbox.y0, bbox.x1, bbox.y1}, s.clip));
    object->m_pPainter = painter;
    // Clip modes add the text to the clip for later objects.
    if (t.render >= 4) {
        // The clip gets a copy, because the object itself goes to the holder's list. TakeStates
        // gave the object its clip before this point, so it is not clipped by its own shape. clip
        // and clipList are extended together, the list by the same painter.
        auto clipText = std::make_shared<CPDF_TextObject>(*object);
        s.clip.AppendText(clipText);
        auto list = std::make_shared<PdfExt::CClipList>(s.clipList ? *s.clipList : PdfExt::CClipList{});
        list->AddText(painter);
        s.clipList = std::move(list);
    }
    r->run->holder->AppendPageObject(std::move(object));
}

KR_READER_OP(op_TJ, (fz_context * ctx, pdf_processor* proc, pdf_obj* array), ShowText(r, array, nullptr, 0))
KR_READER_OP(op_Tj, (fz_context * ctx, pdf_processor* proc, char* str, size_t len),
             ShowText(r, nullptr, reinterpret_cast<const unsigned char*>(str), len))
KR_READER_OP(op_squote, (fz_context * ctx, pdf_processor* proc, char* str, size_t len), {
    NextLine(r);
    ShowText(r, nullptr, reinterpret_cast<const unsigned char*>(str), len);
})
KR_READER_OP(op_dquote, (fz_context * ctx, pdf_processor* proc, float aw, float ac, char* str, size_t len), {
    r->State().text.wordSpace = aw;
    r->State().text.charSpace = ac;
    NextLine(r);
    ShowText(r, nullptr, reinterpret_cast<const unsigned char*>(str), len);
})
void op_d0(fz_context*, pdf_processor*, float, float) {}
void op_d1(fz_context*, pdf_processor*, float, float, float, float, float, float) {}

// ---- shadings, images, forms ---------------------------------------------------------------------

bool HiddenXObject(Reader* r, pdf_obj* xobject) {
    pdf_obj* oc = pdf_dict_get(r->ctx, xobject, PDF_NAME(OC));
    if (!oc) return false;
    // Keeps its 0 when the check raises an error, so such an object counts as visible. Hidden ones
    // are read all the same; the callers just set a flag.
    int hidden = 0;
    FzCall(r->ctx, [&] { hidden = pdf_is_ocg_hidden(r->ctx, r->doc, nullptr, "View", oc); });
    return hidden != 0;
}

void op_sh(fz_context* ctx, pdf_processor* proc, const char*, fz_shade* shade) {
    Reader* r = From(proc);
    if (!Guard(r, [&] {
            if (!shade || !RoomForObject(r)) return;
            GState& s = r->State();
            auto object = std::make_unique<CPDF_ShadingObject>();
            TakeStates(r, *object);
            object->m_Matrix = s.ctm;
            // sh paints in the current user space, so the shading's matrix goes on through the
            // CTM. A shading pattern uses shade->matrix alone, because later changes of the CTM do
            // not move it.
            auto info = PdfExt::ReadShading(ctx, shade, fz_concat(shade->matrix, ToFzMatrix(s.ctm)));
            fz_rect bounds = fz_infinite_rect;
            FzCall(ctx, [&] { bounds = fz_bound_shade(ctx, shade, ToFzMatrix(s.ctm)); });
            CFX_FloatRect box{bounds.x0, bounds.y0, bounds.x1, bounds.y1};
            const CFX_FloatRect pageBox = r->page->GetPageBox();
            // A shading may be unbounded, and its box then starts as the page box. It is cut to
            // the clip if there is one; otherwise the page box limits it in the page's own
            // content, but not in a form, whose coordinates are not the page's.
            if (fz_is_infinite_rect(bounds)) box = pageBox;
            if (s.clip.GetPathCount() > 0 || s.clip.GetTextCount() > 0) box = Intersect(box, s.clip.GetClipBox());
            else if (r->run->holder == r->page) box = Intersect(box, pageBox);
            object->SetRect(box);
            object->m_pInfo = info;
            auto painter = std::make_shared<PdfExt::CShadePainter>();
            painter->shade = PdfExt::CFzShadeRef::Make(ctx, shade);
            painter->ctm = s.ctm;
            const CPDF_GeneralState::Data* general = s.general.GetObject();
            painter->alpha = general ? general->fillAlpha : 1.0f;
            painter->clip = s.clipList;
            object->m_pPainter = painter;
            r->run->holder->AppendPageObject(std::move(object));
        }))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}

// Serves Do and inline images. An inline image comes with a null dict, so it has no stream to
// share and no OC entry to test; the rest is the same for both.
void AddImage(Reader* r, fz_image* image, pdf_obj* dict) {
    fz_context* ctx = r->ctx;
    if (!image || !RoomForObject(r)) return;
    GState& s = r->State();
    auto object = std::make_unique<CPDF_ImageObject>();
    TakeStates(r, *object);
    // The flag is set here but not cleared, so an image without a hidden OC entry keeps what
    // TakeStates found from the open marks.
    if (dict && HiddenXObject(r, dict)) object->m_bHiddenByOC = true;
    object->m_Matrix = s.ctm;
    object->m_pImage = std::make_shared<CPDF_Image>(r->owner);
    if (dict && pdf_is_stream(ctx, dict))
        object->m_pImage->SetStream(CPDF_ObjectAccess::Share<CPDF_Stream>(ctx, dict));
    object->m_pImage->SetInfo(image->w, image->h, image->imagemask != 0);
    // PDF paints an image into the unit square of user space. Under the matrix 200 0 0 100 50 60
    // the box runs from 50, 60 to 250, 160 before the clip cuts it.
    const CFX_FloatRect unit{0, 0, 1, 1};
    object->SetRect(ClippedBox(s.ctm.TransformRect(unit), s.clip));
    const CPDF_GeneralState::Data* general = s.general.GetObject();
    // An image mask has shape but no colour and is painted in the current fill, so the fill paint
    // goes to ReadImage and to the painter.
    object->m_pSource = PdfExt::ReadImage(ctx, image, dict, PaintOf(r, s.fill, general ? general->fillAlpha : 1.0f));
    auto painter = std::make_shared<PdfExt::CImagePainter>();
    painter->image = PdfExt::CFzImageRef::Make(ctx, image);
    painter->ctm = s.ctm;
    painter->fillPaint = PaintOf(r, s.fill, general ? general->fillAlpha : 1.0f);
    painter->clip = s.clipList;
    object->m_pPainter = painter;
    r->run->holder->AppendPageObject(std::move(object));
}

void op_BI(fz_context* ctx, pdf_processor* proc, fz_image* image, const char*) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { AddImage(r, image, nullptr); })) fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
void op_Do_image(fz_context* ctx, pdf_processor* proc, const char* name, fz_image* image) {
    Reader* r = From(proc);
    pdf_obj* dict = r->run->resources
                        ? pdf_dict_gets(ctx, pdf_dict_get(ctx, r->run->resources, PDF_NAME(XObject)), name ? name : "")
                        : nullptr;
    if (!Guard(r, [&] { AddImage(r, image, dict); })) fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}

void ReadForm(Reader* r, pdf_obj* form, pdf_obj* pageResources, CPDF_PageObjectHolder* holder, const CFX_Matrix& ctm,
              const GState* inherited, bool noteDepth);

void op_Do_form(fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form, pdf_obj* pageResources) {
    Reader* r = From(proc);
    if (!Guard(r, [&] {
            if (!form || !RoomForObject(r)) return;
            const int number = pdf_to_num(ctx, form);
            // formPath runs from the outermost form to the one whose content is being read, so its
            // length is the current depth. A form refused here leaves no object behind.
            if (static_cast<int>(r->formPath.size()) >= CPDF_Page::kMaxFormDepth) {
                r->Note("forms nested deeper than 64 are left out");
                return;
            }
            // Just the forms still being read are compared. Drawing a form twice in a row is
            // allowed, as ReadForm takes its number off at the end, but A drawing B drawing A
            // stops at the second A. Number 0 identifies no object and is not compared; the depth
            // limit covers that case.
            for (int on : r->formPath)
                if (number != 0 && on == number) {
                    r->Note("a form that draws itself is left out");
                    return;
                }
            GState& s = r->State();
            auto object = std::make_unique<CPDF_FormObject>();
            TakeStates(r, *object);
            if (HiddenXObject(r, form)) object->m_bHiddenByOC = true;
            object->m_pForm = std::make_shared<CPDF_Form>(r->owner, CPDF_ObjectAccess::Share<CPDF_Stream>(ctx, form));
            fz_matrix matrix = fz_identity;
            fz_rect bbox = fz_empty_rect;
            FzCall(ctx, [&] {
                matrix = pdf_dict_get_matrix(ctx, form, PDF_NAME(Matrix));
                bbox = pdf_dict_get_rect(ctx, form, PDF_NAME(BBox));
            });
            // The form's Matrix applies first, then the CTM. Its objects are read under an
            // identity matrix and stay in form space; this matrix takes them to the space of the
            // content that draws the form.
            object->m_FormMatrix = CFX_Matrix::Concat(FromFzMatrix(matrix), s.ctm);
            const fz_rect mapped = fz_transform_rect(bbox, ToFzMatrix(object->m_FormMatrix));
            object->SetRect(ClippedBox(CFX_FloatRect{mapped.x0, mapped.y0, mapped.x1, mapped.y1}, s.clip));
            auto painter = std::make_shared<PdfExt::CFormPainter>();
            painter->doc = PdfExt::CPdfDocRef::Make(ctx, r->doc);
            painter->form = PdfExt::CPdfObjRef::Make(ctx, form);
            painter->resources = PdfExt::CPdfObjRef::Make(ctx, pageResources);
            painter->ctm = s.ctm;
            const CPDF_GeneralState::Data* general = s.general.GetObject();
            painter->alpha = general ? general->fillAlpha : 1.0f;
            painter->clip = s.clipList;
            object->m_pPainter = painter;
            // Fetched before the move, which hands the object to the list. The object is appended
            // before its content is read, so a form that breaks off partway still stands in the
            // list with what was read.
            CPDF_Form* holder = object->m_pForm.get();
            CPDF_FormObject* raw = r->run->holder->AppendPageObject(std::move(object));
            (void)raw;
            // Runs the interpreter again inside this callback, with a Run of its own. s stays
            // valid meanwhile, because the nested run leaves this run's stack alone. A MuPDF error
            // in the form ends there as a note and this content goes on. A C++ exception is
            // rethrown, and the Guard around this callback parks it again, so it climbs out level
            // by level.
            ReadForm(r, form, pageResources, holder, CFX_Matrix(), &s, true);
        }))
        fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}

// ---- marked content -----------------------------------------------------------------------------

void BeginMark(Reader* r, const char* tag, pdf_obj* cooked) {
    bool hides = false;
    // Optional content is hidden through marks tagged OC that carry properties. Other marks are
    // recorded as well, as not hiding, because EMC does not say which mark it ends.
    if (tag && std::strcmp(tag, "OC") == 0 && cooked) {
        int hidden = 0;
        FzCall(r->ctx, [&] { hidden = pdf_is_ocg_hidden(r->ctx, r->doc, nullptr, "View", cooked); });
        hides = hidden != 0;
    }
    if (r->run->marks.size() < 4096) {
        r->run->marks.push_back(hides);
        if (hides) ++r->run->hiddenMarks;
    }
}
void op_BMC(fz_context* ctx, pdf_processor* proc, const char* tag) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { BeginMark(r, tag, nullptr); })) fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
void op_BDC(fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj*, pdf_obj* cooked) {
    Reader* r = From(proc);
    if (!Guard(r, [&] { BeginMark(r, tag, cooked); })) fz_throw(ctx, FZ_ERROR_GENERIC, "reader failed");
}
// An EMC without an open mark is ignored. The count goes down for a mark that had raised it, which
// keeps hiddenMarks in step with marks.
KR_READER_OP(op_EMC, (fz_context * ctx, pdf_processor* proc), {
    if (!r->run->marks.empty()) {
        if (r->run->marks.back()) --r->run->hiddenMarks;
        r->run->marks.pop_back();
    }
})
void op_MP(fz_context*, pdf_processor*, const char*) {}
void op_DP(fz_context*, pdf_processor*, const char*, pdf_obj*, pdf_obj*) {}

void op_END(fz_context*, pdf_processor*) {}

pdf_processor* NewReaderProcessor(fz_context* ctx) {
    // One block is both MuPDF's processor and the Reader; the size passed here makes room for the
    // members after super. Those are still zero bytes, so this function touches nothing but super,
    // and ParseContent sets up the rest.
    auto* r = static_cast<Reader*>(pdf_new_processor(ctx, sizeof(Reader)));
    pdf_processor& p = r->super;
    p.op_w = op_w;
    p.op_j = op_j;
    p.op_J = op_J;
    p.op_M = op_M;
    p.op_d = op_d;
    p.op_ri = op_ignore_name;
    p.op_i = op_ignore_float;
    p.op_gs_begin = op_gs_begin;
    p.op_gs_BM = op_gs_BM;
    p.op_gs_ca = op_gs_ca;
    p.op_gs_CA = op_gs_CA;
    p.op_gs_SMask = op_gs_SMask;
    p.op_gs_end = op_ignore;
    p.op_q = op_q;
    p.op_Q = op_Q;
    p.op_cm = op_cm;
    p.op_m = op_m;
    p.op_l = op_l;
    p.op_c = op_c;
    p.op_v = op_v;
    p.op_y = op_y;
    p.op_h = op_h;
    p.op_re = op_re;
    p.op_S = op_S;
    p.op_s = op_s;
    // F is the older spelling of f in PDF and means the same, so both share a handler.
    p.op_F = op_f;
    p.op_f = op_f;
    p.op_fstar = op_fstar;
    p.op_B = op_B;
    p.op_Bstar = op_Bstar;
    p.op_b = op_b;
    p.op_bstar = op_bstar;
    p.op_n = op_n;
    p.op_W = op_W;
    p.op_Wstar = op_Wstar;
    p.op_BT = op_BT;
    p.op_ET = op_ET;
    p.op_Tc = op_Tc;
    p.op_Tw = op_Tw;
    p.op_Tz = op_Tz;
    p.op_TL = op_TL;
    p.op_Tf = op_Tf;
    p.op_Tr = op_Tr;
    p.op_Ts = op_Ts;
    p.op_Td = op_Td;
    p.op_TD = op_TD;
    p.op_Tm = op_Tm;
    p.op_Tstar = op_Tstar;
    p.op_TJ = op_TJ;
    p.op_Tj = op_Tj;
    p.op_squote = op_squote;
    p.op_dquote = op_dquote;
    p.op_d0 = op_d0;
    p.op_d1 = op_d1;
    p.op_CS = op_CS;
    p.op_cs = op_cs;
    p.op_SC_pattern = op_SC_pattern;
    p.op_sc_pattern = op_sc_pattern;
    p.op_SC_shade = op_SC_shade;
    p.op_sc_shade = op_sc_shade;
    p.op_SC_color = op_SC_color;
    p.op_sc_color = op_sc_color;
    p.op_G = op_G;
    p.op_g = op_g;
    p.op_RG = op_RG;
    p.op_rg = op_rg;
    p.op_K = op_K;
    p.op_k = op_k;
    p.op_BI = op_BI;
    p.op_sh = op_sh;
    p.op_Do_image = op_Do_image;
    p.op_Do_form = op_Do_form;
    p.op_MP = op_MP;
    p.op_DP = op_DP;
    p.op_BMC = op_BMC;
    p.op_BDC = op_BDC;
    p.op_EMC = op_EMC;
    p.op_BX = op_ignore;
    p.op_EX = op_ignore;
    p.op_gs_OP = op_ignore_int;
    p.op_gs_op = op_ignore_int;
    p.op_gs_OPM = op_ignore_int;
    p.op_gs_UseBlackPtComp = op_gs_UseBlackPtComp;
    p.op_END = op_END;
    p.usage = nullptr;  // nothing skipped: hidden content is marked instead
    return &p;
}

// Runs one content stream into the holder. The reader's objects (C++) are
// made before the run and torn down after it, outside any fz_try.
void RunContent(Reader* r, pdf_obj* contents, pdf_obj* resources, CPDF_PageObjectHolder* holder, const CFX_Matrix& ctm,
                const GState* inherited, const CFX_FloatRect* clipBox) {
    fz_context* ctx = r->ctx;
    // Lives on this frame for one content stream. A nested form gets another, so its path, text
    // matrices, marks and state stack start fresh and do not reach the content that draws it.
    Run run;
    run.holder = holder;
    run.resources = resources;
    GState initial;
    if (inherited) {
        // A form starts from the state in force where it is drawn, so colours, line settings and
        // text settings carry over. The copied space pointers then need references of their own.
        initial = *inherited;
        initial.fill.space = fz_keep_colorspace(ctx, inherited->fill.space);
        initial.stroke.space = fz_keep_colorspace(ctx, inherited->stroke.space);
        // A form's objects start clean of the placing object's clip (the
        // converter applies it to the form as a whole).
        initial.clip = CPDF_ClipPath();
        initial.clipList.reset();
        // Alpha and blend mode are reset for the same reason as the clip: the form object took
        // them in TakeStates and holds them for the form as a whole.
        initial.general = CPDF_GeneralState();
    } else {
        // Page content and annotation appearances start in black: PaintColor's defaults already
        // say gray 0, and just the space has to be supplied.
        initial.fill.space = fz_keep_colorspace(ctx, fz_device_gray(ctx));
        initial.stroke.space = fz_keep_colorspace(ctx, fz_device_gray(ctx));
    }
    initial.ctm = ctm;
    // A form's BBox clips its content. The rectangle is taken through ctm and entered in both
    // kinds of clip; the page's own content passes null and starts unclipped.
    if (clipBox) {
        CFX_PathData box;
        box.AppendPoint(clipBox->left, clipBox->bottom, CFX_PathData::kMoveTo);
        box.AppendPoint(clipBox->right, clipBox->bottom, CFX_PathData::kLineTo);
        box.AppendPoint(clipBox->right, clipBox->top, CFX_PathData::kLineTo);
        box.AppendPoint(clipBox->left, clipBox->top, CFX_PathData::kLineTo | CFX_PathData::kCloseFigure);
        box.Transform(ctm);
        initial.clip.AppendPath(box, CPDF_ClipPath::kWinding);
        auto list = std::make_shared<PdfExt::CClipList>();
        list->Add(ctx, box, false);
        initial.clipList = std::move(list);
    }
    run.stack.push_back(std::move(initial));
    // Restored after the run, whether or not it failed. Otherwise the outer content would go on
    // through a pointer to a Run that no longer exists.
    Run* outer = r->run;
    r->run = &run;
    std::string error;
    pdf_processor* proc = &r->super;
    const bool ok = FzCall(ctx, [&] { pdf_process_contents(ctx, proc, r->doc, resources, contents, nullptr); }, &error);
    r->run = outer;
    // Content may end with q still open, so several states can be left, each with two colour space
    // references to give back.
    while (!run.stack.empty()) {
        DropPaints(ctx, run.stack.back());
        run.stack.pop_back();
    }
    // A parked exception comes before any note, since the MuPDF error was then raised just to stop
    // the interpreter. parked is emptied before the rethrow, so an outer run does not find the
    // same exception a second time.
    if (r->parked) {
        std::exception_ptr parked = std::exchange(r->parked, nullptr);
        std::rethrow_exception(parked);
    }
    // An error of MuPDF's own costs the rest of this stream and nothing more: the objects read so
    // far stay, and the caller carries on.
    if (!ok) r->Note("the content stream breaks off: " + error);
}

void ReadForm(Reader* r, pdf_obj* form, pdf_obj* pageResources, CPDF_PageObjectHolder* holder, const CFX_Matrix& ctm,
              const GState* inherited, bool) {
    fz_context* ctx = r->ctx;
    pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
    // A form without Resources of its own looks names up in the ones passed down to it.
    if (!resources) resources = pageResources;
    fz_rect bbox = fz_empty_rect;
    FzCall(ctx, [&] { bbox = pdf_dict_get_rect(ctx, form, PDF_NAME(BBox)); });
    const CFX_FloatRect box{bbox.x0, bbox.y0, bbox.x1, bbox.y1};
    // Entered before the content runs, so a Do inside it can recognise this form. It is removed on
    // both ways out; left behind, it would make a later Do of the same form look like one that
    // draws itself.
    r->formPath.push_back(pdf_to_num(ctx, form));
    try {
        RunContent(r, form, resources, holder, ctm, inherited, &box);
    } catch (...) {
        r->formPath.pop_back();
        throw;
    }
    r->formPath.pop_back();
}

// The annotations with a normal appearance, their appearance forms read.
void ReadAnnots(Reader* r, pdf_obj* pageObj, pdf_obj* pageResources) {
    fz_context* ctx = r->ctx;
    pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
    // A missing Annots, or one that is not an array, has length 0, and the page ends up with an
    // empty list. Entries past the first 10000 are not read.
    const int n = std::min(pdf_array_len(ctx, annots), 10000);
    std::vector<CPDF_Page::Annot> list;
    for (int i = 0; i < n; ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (!pdf_is_dict(ctx, annot)) continue;
        const char* subtype = pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)));
        if (std::strcmp(subtype, "Popup") == 0) continue;
        pdf_obj* normal = pdf_dict_getp(ctx, annot, "AP/N");
        // N may be a dictionary of streams, one for each state, with AS naming the current one. If
        // N holds On and Off and AS is Off, the Off stream is read. Without AS, or when the named
        // state has no stream, the annotation is left out.
        if (normal && !pdf_is_stream(ctx, normal)) {
            pdf_obj* state = pdf_dict_get(ctx, annot, PDF_NAME(AS));
            normal = state ? pdf_dict_get(ctx, normal, state) : nullptr;
        }
        if (!normal || !pdf_is_stream(ctx, normal)) continue;
        CPDF_Page::Annot item;
        item.subtype = subtype;
        item.flags = pdf_dict_get_int(ctx, annot, PDF_NAME(F));
        pdf_obj* m = pdf_dict_get(ctx, annot, PDF_NAME(M));
        if (pdf_is_string(ctx, m)) item.modified.assign(pdf_to_str_buf(ctx, m), pdf_to_str_len(ctx, m));
        fz_rect rect = fz_empty_rect, bbox = fz_empty_rect;
        fz_matrix matrix = fz_identity;
        FzCall(ctx, [&] {
            rect = pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect));
            bbox = pdf_dict_get_rect(ctx, normal, PDF_NAME(BBox));
            matrix = pdf_dict_get_matrix(ctx, normal, PDF_NAME(Matrix));
        });
        item.rect = {rect.x0, rect.y0, rect.x1, rect.y1};
        const fz_rect mapped = fz_transform_rect(bbox, matrix);
        const float w = mapped.x1 - mapped.x0, h = mapped.y1 - mapped.y0;
        // w and h are divisors below, so an appearance whose mapped box has no area is left out.
        // Written this way round, the test also rejects a NaN.
        if (!(w > 0 && h > 0)) continue;
        // The BBox through the Matrix stretched over the Rect.
        const fz_matrix fit = fz_concat(fz_translate(-mapped.x0, -mapped.y0),
                                        fz_concat(fz_scale((rect.x1 - rect.x0) / w, (rect.y1 - rect.y0) / h),
                                                  fz_translate(rect.x0, rect.y0)));
        item.matrix = FromFzMatrix(fz_concat(matrix, fit));
        item.appearance = std::make_shared<CPDF_Form>(r->owner, CPDF_ObjectAccess::Share<CPDF_Stream>(ctx, normal));
        // No state is inherited, because an appearance does not depend on what the page's content
        // left behind. Its objects stay in form space, and item.matrix takes them to the page.
        ReadForm(r, normal, pageResources, item.appearance.get(), CFX_Matrix(), nullptr, false);
        for (size_t k = 0; k < item.appearance->GetPageObjectCount(); ++k) {
            const CPDF_GeneralState::Data* g = item.appearance->GetPageObjectByIndex(k)->m_GeneralState.GetObject();
            if (g && g->blendMode == "Multiply") item.multiply = true;
        }
        list.push_back(std::move(item));
    }
    r->page->SetAnnots(std::move(list));
}

}  // namespace

CPDF_Page::~CPDF_Page() {
    // The collector's records point at the objects: it goes first.
    m_traceCollector.reset();
    // The objects hold MuPDF references; they go under the interpreter lock.
    auto lock = PdfExt::LockPdfInterpreter();
    // Emptied here although the destructors would do it too: members and base class are destroyed
    // after this body, when the lock has already been released.
    ClearPageObjects();
    m_annots.clear();
}

bool CPDF_Page::AttachTraceCollector(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength,
                                     const uint8_t* second, size_t secondLength, const uint8_t* third,
                                     size_t thirdLength, int mode) {
    if (!m_traceCollector) m_traceCollector = std::make_unique<CPDF_TraceCollector>(this);
    return m_traceCollector->SetParams(sink, first, firstLength, second, secondLength, third, thirdLength, mode);
}

bool CPDF_Page::RunTrace() { return m_traceCollector && m_traceCollector->Run(); }

CFX_FloatRect CPDF_Page::GetPageBox() const {
    fz_context* ctx = CFzContext::ForThisThread();
    pdf_obj* page = CPDF_ObjectAccess::Raw(m_dict);
    if (!ctx || !page) return {0, 0, 612, 792};
    fz_rect media = fz_empty_rect, crop = fz_empty_rect;
    FzCall(ctx, [&] {
        media = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
        crop = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox)));
    });
    if (fz_is_empty_rect(media)) media = fz_make_rect(0, 0, 612, 792);
    // The CropBox counts where it overlaps the MediaBox; without an overlap the MediaBox stands. A
    // MediaBox of 0 0 600 800 with a CropBox of -10 50 500 900 gives 0 50 500 800.
    if (!fz_is_empty_rect(crop)) {
        const fz_rect cut = fz_intersect_rect(crop, media);
        if (!fz_is_empty_rect(cut)) media = cut;
    }
    return {media.x0, media.y0, media.x1, media.y1};
}

bool CPDF_Page::GetRotate(int& degrees) const {
    fz_context* ctx = CFzContext::ForThisThread();
    pdf_obj* page = CPDF_ObjectAccess::Raw(m_dict);
    if (!ctx || !page) return false;
    pdf_obj* rotate = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate));
    if (!pdf_is_number(ctx, rotate)) return false;
    const float value = pdf_to_real(ctx, rotate);
    // The number is passed on as written, neither reduced to 0 to 359 nor rounded to quarter
    // turns: 90.7 gives 90 and -90 stays -90. A value too large for an int gives 0, and the result
    // is still true because the entry exists.
    degrees = std::isfinite(value) && std::fabs(value) < 1e9f ? static_cast<int>(value) : 0;
    return true;
}

bool CPDF_Page::ParseContent() {
    fz_context* ctx = CFzContext::ForThisThread();
    CPDF_Document* document = GetDocument();
    pdf_obj* pageObj = CPDF_ObjectAccess::Raw(m_dict);
    if (!ctx || !document || !pageObj) return false;
    auto lock = PdfExt::LockPdfInterpreter();
    // The collector's records point at the page objects, so they are cleared before the objects
    // are.
    if (m_traceCollector) m_traceCollector->Clear();
    ClearPageObjects();
    m_annots.clear();
    m_notes.clear();
    pdf_processor* proc = FzCall(ctx, [&] { return NewReaderProcessor(ctx); });
    if (!proc) return false;
    Reader* r = From(proc);
    // pdf_new_processor gives zeroed memory: the C++ members are made here.
    new (&r->formPath) std::vector<int>();
    // These members must exist before anything uses them; each one made here has its destructor
    // call further down. The plain fields can simply be assigned.
    new (&r->parked) std::exception_ptr();
    new (&r->fonts) decltype(r->fonts)();
    r->ctx = ctx;
    r->doc = static_cast<pdf_document*>(document->GetRaw());
    r->owner = document;
    r->page = this;
    r->run = nullptr;
    r->objects = 0;
    bool ok = true;
    try {
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, pageObj, PDF_NAME(Resources));
        pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
        // The identity matrix keeps the page's objects in user space. The annotations follow with
        // the same Reader, so they share its fonts and its object count.
        RunContent(r, contents, resources, this, CFX_Matrix(), nullptr, nullptr);
        ReadAnnots(r, pageObj, resources);
    } catch (...) {
        // Reached for a C++ exception, such as failed allocation; an error in a content stream has
        // already become a note. Objects read before the exception stay in the list.
        ok = false;
        AddNote("reading the page failed");
    }
    // The members are destroyed while the processor's memory still exists, since dropping the
    // processor frees it without knowing about them. NewReaderProcessor sets no close or drop
    // callback, so nothing uses them afterwards.
    r->formPath.~vector();
    r->parked.~exception_ptr();
    using FontMap = decltype(r->fonts);
    r->fonts.~FontMap();
    // MuPDF expects a processor to be closed before it is dropped. Closing can raise an error, so
    // it goes through FzCall, and the drop follows whether or not it succeeded.
    FzCall(ctx, [&] {
        pdf_close_processor(ctx, proc);
    });
    pdf_drop_processor(ctx, proc);
    return ok;
}

}  // namespace XK
