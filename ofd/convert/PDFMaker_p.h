// The object makers of the page-object PDF writer (CPDFMaker.h): one per
// OFD object kind, each turning one object into PDF page objects in a
// holder (the page, or a Form XObject being filled) under the writer's
// current graphics state, which it saves before the object and restores
// after it. The page matrix a maker is given maps the space of the
// object's Boundary into the holder's space (points, y up).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ofd/convert/CFontProgramWriter.h"
#include "ofd/page/IXK_EmbedFontEx.h"
#include "ofd/pdfext/CPDF_Dictionary.h"

#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class CGraphicObject;
class CPDF_Font;
class Font;
class CGraphicUnit;
class CPageBlockObject;
class CPDFMaker;
class CPDF_FormObject;
class CPDF_PageObjectHolder;

class CGObjectMaker {
public:
    CGObjectMaker(CPDFMaker& maker, CGraphicObject* object) : m_maker(maker), m_object(object) {}
    virtual ~CGObjectMaker() = default;
    CGObjectMaker(const CGObjectMaker&) = delete;
    CGObjectMaker& operator=(const CGObjectMaker&) = delete;

    // The enclosing block's clip rectangle and matrix; kept by the
    // composite and block makers only.
    virtual void SetContext(const CFX_RectF& clip, const CFX_Matrix& matrix) {
        (void)clip;
        (void)matrix;
    }
    // The enclosing group's alpha, multiplied into the object's.
    void SetAlpha(uint8_t alpha) { m_alpha = alpha; }
    virtual void Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) = 0;

protected:
    CPDFMaker& m_maker;
    CGraphicObject* m_object;
    uint8_t m_alpha = 255;
};

class CPathMaker final : public CGObjectMaker {
public:
    using CGObjectMaker::CGObjectMaker;
    void Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) override;
};

class CImageMaker final : public CGObjectMaker {
public:
    using CGObjectMaker::CGObjectMaker;
    void Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) override;
};

// A maker that keeps the enclosing block's clip rectangle and matrix
// (empty and identity until set): composite objects and page blocks.
class CContextMaker : public CGObjectMaker {
public:
    using CGObjectMaker::CGObjectMaker;
    void SetContext(const CFX_RectF& clip, const CFX_Matrix& matrix) override {
        m_clip = clip;
        m_matrix = matrix;
    }

protected:
    CFX_RectF m_clip;
    CFX_Matrix m_matrix;
};

class CCompositeMaker final : public CContextMaker {
public:
    using CContextMaker::CContextMaker;
    void Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) override;
};

// Text objects: the renderer's glyph layout in the fonts of CFontMaker.
class CTextMaker final : public CGObjectMaker {
public:
    using CGObjectMaker::CGObjectMaker;
    // Invisible text (render mode 3) only: over a picture of the text, so
    // that it still reads.
    void SetInvisible(bool invisible) { m_invisible = invisible; }
    void Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) override;

private:
    bool m_invisible = false;
};

// The PDF font of one face and how its codes are made.
struct PdfMakerFont {
    const Font* face = nullptr;  // the document's font cache owns it
    // The Type0 font dictionary (indirect) and its handle for text objects.
    CPDF_Dictionary dict;
    std::shared_ptr<CPDF_Font> pdfFont;
    // kGlyph: glyph indices; kCid: the program's CIDs; kCharacter: Unicode
    // values; kNone: numbered on first use, shown through the subset.
    FontCodes codes = FontCodes::kNone;
    // Written after the last page (an installed face); a program of the
    // document is written whole when made.
    bool finishLater = false;
    bool cff = false;
    std::unique_ptr<IXK_EmbedFontEx> subset;
    std::map<uint32_t, uint32_t> codeOfGlyph;
    std::map<uint32_t, uint32_t> glyphOfCode;
    std::map<uint32_t, int> widths;
    std::map<uint32_t, std::u32string> unicodes;
};

// Makers of resources a page object names.
class CResObjectMaker {
public:
    virtual ~CResObjectMaker() = default;
    // The resource, kept by the writer; null when none can be made.
    virtual PdfMakerFont* Make() = 0;
};

// The Type0 font of a face: a program of the document through the font
// program writer (glyph indices as codes with the identity map), an
// installed face as a subset finished after the last page.
class CFontMaker final : public CResObjectMaker {
public:
    // fontName: the OFD font's FontName, the BaseFont of a program of the
    // document.
    CFontMaker(CPDFMaker& maker, const Font* face, const std::wstring& fontName, bool vertical, bool identityMap);
    PdfMakerFont* Make() override;

private:
    CPDFMaker& m_maker;
    const Font* m_face;
    std::wstring m_fontName;
    bool m_vertical;
    bool m_identityMap;
};

class CBlockMaker final : public CContextMaker {
public:
    using CContextMaker::CContextMaker;
    void Make(CPDF_PageObjectHolder& holder, const CFX_Matrix& pageMatrix) override;
};

// The maker of the object's kind (text, path, image, composite, page
// block), with alpha 255 and an empty context; null for another kind.
std::unique_ptr<CGObjectMaker> CreateObjectMaker(CPDFMaker& maker, CGraphicObject* object);

// One object of a layer or block into the holder: an invisible text,
// path, image or composite object is skipped; one that needs a picture
// becomes one (counted against the page's limit while the page's content
// is drawn); any other goes to its maker.
void MakeObject(CPDFMaker& maker, CPDF_PageObjectHolder& holder, CGraphicObject* object,
                const CFX_Matrix& pageMatrix, uint8_t alpha);

// The colours, alphas and line style of the object into the current state.
void ApplyDrawState(CPDFMaker& maker, CGraphicObject* object, uint8_t alpha, const CFX_Matrix& pageMatrix);
// The object's clips and its Boundary into the current clip path.
void ApplyClips(CPDFMaker& maker, CGraphicObject* object, const CFX_Matrix& pageMatrix);

// The object's actions as a Screen annotation over its Boundary, when the
// maker writes in the page's own space.
void AttachObjectActions(CPDFMaker& maker, const CGraphicUnit& unit, const CFX_Matrix& pageMatrix);

// The object's CTM moved by its Boundary origin, then the page matrix.
CFX_Matrix ObjectMatrixOf(const CGraphicUnit& unit, const CFX_Matrix& pageMatrix);

// A new form object whose form holds the block's objects, drawn with the
// box matrix as page matrix, its content written; the form's BBox is the
// box mapped by the box matrix ([0 0 w h]).
std::unique_ptr<CPDF_FormObject> MakeBlockForm(CPDFMaker& maker, CPageBlockObject* block, const CFX_RectF& box,
                                               uint8_t alpha, const CFX_Matrix& boxMatrix);

}  // namespace XK
