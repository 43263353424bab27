// The MuPDF side of reading a content stream: references that keep MuPDF
// objects alive with the page objects, the painters that draw one object
// alone, and the readers of fonts, shadings and images. Only the content
// reader and its painters include this header.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <memory>
#include <vector>

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/CPDF_Font.h"
#include "ofd/pdfext/CPDF_ReadParts.h"

namespace XK {
class CPDF_Document;
}

namespace XK::PdfExt {

// One kept reference, dropped with the object.
template <typename T, T* (*Keep)(fz_context*, T*), void (*Drop)(fz_context*, T*)>
struct CKeptRef {
    T* raw = nullptr;
    static std::shared_ptr<CKeptRef> Make(fz_context* ctx, T* value) {
        auto ref = std::make_shared<CKeptRef>();
        ref->raw = value ? Keep(ctx, value) : nullptr;
        return ref;
    }
    ~CKeptRef() {
        if (raw)
            if (fz_context* ctx = CFzContext::ForThisThread()) Drop(ctx, raw);
    }
};

inline pdf_document* KeepPdfDoc(fz_context* ctx, pdf_document* doc) { return pdf_keep_document(ctx, doc); }
inline void DropPdfDoc(fz_context* ctx, pdf_document* doc) { pdf_drop_document(ctx, doc); }

using CFzShadeRef = CKeptRef<fz_shade, fz_keep_shade, fz_drop_shade>;
using CFzColorspaceRef = CKeptRef<fz_colorspace, fz_keep_colorspace, fz_drop_colorspace>;
using CFzImageRef = CKeptRef<fz_image, fz_keep_image, fz_drop_image>;
using CPdfObjRef = CKeptRef<pdf_obj, pdf_keep_obj, pdf_drop_obj>;
using CPdfDocRef = CKeptRef<pdf_document, KeepPdfDoc, DropPdfDoc>;
using CFzPatternRef = CKeptRef<pdf_pattern, pdf_keep_pattern, pdf_drop_pattern>;

struct CFzFontRef {
    pdf_font_desc* desc = nullptr;
    static std::shared_ptr<CFzFontRef> Make(fz_context* ctx, pdf_font_desc* value) {
        auto ref = std::make_shared<CFzFontRef>();
        ref->desc = value ? pdf_keep_font(ctx, value) : nullptr;
        return ref;
    }
    ~CFzFontRef() {
        if (desc)
            if (fz_context* ctx = CFzContext::ForThisThread()) pdf_drop_font(ctx, desc);
    }
};

// A path of the library as a MuPDF path, made once.
struct CFzPathRef {
    fz_path* path = nullptr;
    static std::shared_ptr<CFzPathRef> Make(fz_context* ctx, const CFX_PathData& data);
    ~CFzPathRef();
};

struct CTextPainter;

// The clip of an object for its picture: paths in the holder with their
// rule, and clip texts, intersected.
struct CClipList {
    struct Entry {
        std::shared_ptr<CFzPathRef> path;
        bool evenOdd = false;
        std::shared_ptr<const CTextPainter> text;
    };
    std::vector<Entry> entries;
    void Add(fz_context* ctx, const CFX_PathData& path, bool evenOdd);
    void AddText(std::shared_ptr<const CTextPainter> text);
};

// A tiling pattern to paint with, and for an uncoloured one the colour
// its cell is painted in.
struct PatternFill {
    std::shared_ptr<CPdfDocRef> doc;  // the pattern's, which it does not keep
    std::shared_ptr<CFzPatternRef> pattern;
    std::shared_ptr<CFzColorspaceRef> space;
    std::vector<float> components;
};

// A colour to paint with: its space and components, alpha, and the
// shading of a shading pattern or the tiling pattern.
struct PaintSpec {
    std::shared_ptr<CFzColorspaceRef> space;
    std::vector<float> components;
    float alpha = 1.0f;
    std::shared_ptr<CFzShadeRef> shade;
    std::shared_ptr<const PatternFill> tiling;
    bool IsPattern() const { return (shade && shade->raw) || tiling; }
};

class CPainterBase : public CPDF_ObjectPainter {
public:
    bool Paint(const CFX_Matrix& holderToDevice, CFX_DIBitmap& target) const final;
    std::shared_ptr<const CClipList> clip;

protected:
    // Draws into dev with ctm = holder to device; area is the target's
    // rectangle in device pixels.
    virtual void Draw(fz_context* ctx, fz_device* dev, fz_matrix ctm, fz_rect area) const = 0;
};

struct CPathPainter final : CPainterBase {
    std::shared_ptr<CFzPathRef> path;  // in the object's space
    CFX_Matrix ctm;                    // object space to the holder
    int fill = 0;                      // 0 none, 1 non-zero, 2 even-odd
    bool stroke = false;
    CFX_GraphStateData graph;
    PaintSpec fillPaint;
    PaintSpec strokePaint;
    void Draw(fz_context* ctx, fz_device* dev, fz_matrix ctm, fz_rect area) const override;
};

struct CTextPainter final : CPainterBase {
    struct Glyph {
        CFX_Matrix trm;  // glyph space to the space the painter's ctm maps
        int gid = 0;
        int ucs = 0;
        bool vertical = false;
    };
    std::shared_ptr<CFzFontRef> font;
    std::vector<Glyph> glyphs;
    int render = 0;
    PaintSpec fillPaint;
    PaintSpec strokePaint;
    CFX_GraphStateData graph;
    CFX_Matrix ctm;  // for the stroke width
    // A new fz_text of the glyphs (null on failure); the caller drops it.
    fz_text* MakeText(fz_context* ctx) const;
    void Draw(fz_context* ctx, fz_device* dev, fz_matrix ctm, fz_rect area) const override;
};

struct CShadePainter final : CPainterBase {
    std::shared_ptr<CFzShadeRef> shade;
    CFX_Matrix ctm;
    float alpha = 1.0f;
    void Draw(fz_context* ctx, fz_device* dev, fz_matrix ctm, fz_rect area) const override;
};

struct CImagePainter final : CPainterBase {
    std::shared_ptr<CFzImageRef> image;
    CFX_Matrix ctm;
    PaintSpec fillPaint;  // for a stencil mask
    void Draw(fz_context* ctx, fz_device* dev, fz_matrix ctm, fz_rect area) const override;
};

struct CFormPainter final : CPainterBase {
    std::shared_ptr<CPdfDocRef> doc;
    std::shared_ptr<CPdfObjRef> form;
    std::shared_ptr<CPdfObjRef> resources;  // of the holder that places the form
    CFX_Matrix ctm;                         // at the Do
    float alpha = 1.0f;
    void Draw(fz_context* ctx, fz_device* dev, fz_matrix ctm, fz_rect area) const override;
};

// The font's facts and program; null without a font.
std::shared_ptr<const CPDF_Font> ReadFont(fz_context* ctx, pdf_obj* dict, pdf_font_desc* desc);
// The shading's geometry through matrix (shading space to the holder).
std::shared_ptr<const CPDF_ShadingInfo> ReadShading(fz_context* ctx, fz_shade* shade, fz_matrix matrix);
// The image's picture; dict is the XObject (null for an inline image).
std::shared_ptr<const CPDF_ImageSource> ReadImage(fz_context* ctx, fz_image* image, pdf_obj* dict,
                                                  const PaintSpec& fill);

}  // namespace XK::PdfExt
