// OFD to PDF through PDF page objects (conversion type 4): every page of the
// range becomes a PDF page whose content is a list of page objects (text,
// path, image and form objects) made by one maker per OFD object kind
// (PDFMaker_p.h) and written out by the content writer (CPDF_ContentWriter).
// Each layer of a page, its templates' layers included, becomes a Form
// XObject over the page's effective box, in OFD order (Background, Body,
// Foreground). What page objects cannot say (pattern and shading colours,
// weights other than 400 and 700, clips of several areas, clip areas of
// their own matrix, stroked or bold clip text) is drawn by the reader into
// a picture of the object at 7.559 pixels per millimetre (192 dpi); a page
// that needs more than 15 such pictures becomes one picture of the whole
// page, stored as JPEG, without annotations, seal stamps or page actions,
// and is listed (GetPagesRenderedWhole, and a diagnostic). Pictures are
// stored once per distinct picture (SHA-1 of the pixels). After the last
// page: the outlines, the document information and the attachments
// (CPdfDocumentParts).
//
// Life cycle: CreatePDFMaker (state 1), SetOutput (3), Build, Finish (4),
// each answering 0 for success and -1 for failure; a cancelled Build writes
// what it converted and succeeds. Finish answers the writer's result, so a
// failed write is never a success. One maker converts one document once, on
// the caller's thread; the document outlives it. The page's content is
// released after each page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/convert/CFontProgramWriter.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/convert/IPDFMaker.h"
#include "ofd/package/IFileStream.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/pdfext/CPDF_Array.h"
#include "ofd/pdfext/CPDF_ClipPath.h"
#include "ofd/pdfext/CPDF_ColorState.h"
#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_GeneralState.h"
#include "ofd/pdfext/CPDF_GraphState.h"
#include "ofd/pdfext/CPDF_TextState.h"

namespace XK {

class CBorder;
class CCompositeUnit;
class CDocument;
class CFX_DIBitmap;
class CGraphicObject;
class CLayer;
class CPage;
class CPageBlockObject;
class CParser;
class CPdfDocumentParts;
class CPDF_Document;
class CPDF_Form;
class CPDF_FormObject;
class CPDF_Image;
class CPDF_Page;
class CPDF_PageObject;
class CPDF_PageObjectHolder;
class CResourceObject;
class CRipContentCache;
class Font;
struct PdfMakerFont;

// The five parts of the graphics state that page objects take.
struct PdfMakerState {
    CPDF_ClipPath clip;
    CPDF_GraphState graph;
    CPDF_ColorState colour;
    CPDF_TextState text;
    CPDF_GeneralState general;
};

class CPDFMaker final : public IPDFMaker {
public:
    // Points per millimetre.
    static constexpr float kPointsPerMm = 2.835f;
    // Pixels per millimetre of object and page pictures (192 dpi).
    static constexpr float kPicturePixelsPerMm = 7.559f;
    // Objects of a page that may be pictures before the page becomes one.
    static constexpr int kMaxPictures = 15;

    CPDFMaker(CDocument* document, const ConvertOptions& options);
    ~CPDFMaker() override;
    CPDFMaker(const CPDFMaker&) = delete;
    CPDFMaker& operator=(const CPDFMaker&) = delete;

    // The slot function of the converter table; null for a null document.
    static std::unique_ptr<IPDFMaker> Create(CDocument* document, const ConvertOptions& options);

    int SetOutput(IFileStream* stream) override;
    int Build() override;
    int Finish() override;

    // 0-based indexes of the pages written as one picture.
    const std::vector<int>& GetPagesRenderedWhole() const { return m_pagesRenderedWhole; }

    // ---- services of the makers ---------------------------------------------------
    void PushGraphicState();
    // The top copy becomes current; nothing on an empty stack.
    void PopGraphicState();
    PdfMakerState& State() { return m_graphic; }
    // The object takes the clip and general state always, the others when
    // asked.
    void ApplyGraphicState(CPDF_PageObject& object, bool colour, bool text, bool line);

    // The resource of the ID and kind: the current page's, else the
    // document's; null when missing or of another kind.
    CResourceObject* FindResource(uint32_t id, int kind);
    // The image stored for the bitmap's pixels (the digest into digest);
    // null when none is.
    std::shared_ptr<CPDF_Image> FindImageByDigest(const CFX_DIBitmap& bitmap, std::string& digest);
    void RegisterImage(const std::shared_ptr<CPDF_Image>& image, const std::string& digest);
    // A new image of the bitmap (lossless, or JPEG when lossy), registered
    // under its digest, or the one already stored; null when it cannot be
    // made.
    std::shared_ptr<CPDF_Image> ImageOfBitmap(const CFX_DIBitmap& bitmap, bool lossy);
    // The image of a multimedia resource (with the 1-bit mask resource when
    // given), decoded once per pair; null when it cannot be had.
    std::shared_ptr<CPDF_Image> ImageOfResource(uint32_t resourceId, uint32_t maskId);

    // A new Form XObject of the box mapped by the matrix: BBox [0 0 w h], or
    // (ForArea) the mapped box itself; empty resources.
    std::shared_ptr<CPDF_Form> NewFormForBox(const CFX_RectF& box, const CFX_Matrix& matrix);
    std::shared_ptr<CPDF_Form> NewFormForArea(const CFX_RectF& box, const CFX_Matrix& matrix);
    // The form's object list written as its content stream.
    void WriteFormContent(CPDF_FormObject& formObject);

    // (2.835, 0, 0, -2.835, 0, 2.835 x height).
    static CFX_Matrix ComputePageMatrix(float width, float height);
    // The border's path around the box: false without border or box; true
    // without points for a line width below 0.001; a rounded rectangle
    // (rounded set) when both radii are positive, else a closed rectangle.
    static bool BuildBorderPath(CFX_PathData& path, const CFX_RectF& box, const CBorder* border, bool& rounded);
    // The rounded rectangle of the radii (each at most half its side).
    static CFX_PathData BuildRoundRectPath(const CFX_RectF& box, float a, float b);

    // Draws the object alone into a picture of its Boundary at 7.559 pixels
    // per millimetre over a clear background; null for a Boundary without
    // area, a page block or a size the bitmap cap refuses.
    std::unique_ptr<CFX_DIBitmap> RenderObjectBitmap(CGraphicObject* object);
    // Whether the object needs a picture (see the top of this header).
    bool NeedsRaster(CGraphicObject* object);
    // Counts a picture against the page's limit while the page's content is
    // drawn; false once the limit is passed (the page becomes one picture).
    bool CountPicture();
    bool PageIsWholePicture() const { return m_tooMany; }
    // Whether objects' actions may become Screen annotations of the page
    // (not while a seal's page is drawn).
    bool ObjectActionsAllowed() const { return !m_drawingSeal; }

    // A composite unit's content as a page block, read once per unit; null
    // when it has none.
    CPageBlockObject* UnitContent(CCompositeUnit* unit);
    // The Form XObject made for the unit at the alpha, kept for its next
    // placements; null before it is made.
    std::shared_ptr<CPDF_Form> FindUnitForm(const CCompositeUnit* unit, uint8_t alpha) const;
    void KeepUnitForm(const CCompositeUnit* unit, uint8_t alpha, std::shared_ptr<CPDF_Form> form);

    // ---- fonts (PDFMaker_text.cpp) ------------------------------------------------
    // The PDF font of the face, made on its first use; null when none can
    // be made.
    PdfMakerFont* FontFor(const Font* face, const std::wstring& fontName = {});
    void KeepFont(const Font* face, std::unique_ptr<PdfMakerFont> font);
    // The code that shows the glyph in the font, its width and text
    // recorded.
    uint32_t CodeOfGlyph(PdfMakerFont& font, uint32_t glyph, const std::u32string& unicode);
    EmbeddedFontCache& EmbeddedFonts() { return m_embeddedFonts; }
    CPage* GetResourcePage() const { return m_resourcePage; }

    CDocument* GetDocument() const { return m_document; }
    CPage* GetCurrentPage() const { return m_currentPage; }
    CPDF_Document* GetPdf() const { return m_pdf.get(); }
    const CFX_Matrix& GetPageMatrix() const { return m_pageMatrix; }
    const CFX_RectF& GetEffectiveBox() const { return m_effectiveBox; }
    const ConvertOptions& GetOptions() const { return m_options; }
    CPdfDocumentParts& DocumentParts() { return *m_documentParts; }

private:
    // The PDF document and every handle into it, handles first.
    void ReleaseDocument();
    bool ConvertPage(CPage* page, int index);
    void DrawPage(CPage* page, CPDF_PageObjectHolder& holder);
    // The first page of an OFD seal package drawn as page objects into a
    // transparency-group Form that fills the rectangle (the holder's
    // space); null when the package has no page.
    std::shared_ptr<CPDF_Form> MakeOfdSealForm(IFileStream* package, const CFX_RectF& rect);
    void DrawLayerObjects(CPDF_PageObjectHolder& holder, CLayer* layer);
    // The visible box drawn whole into a white picture at 7.559 pixels per
    // millimetre; null when it cannot be made.
    std::unique_ptr<CFX_DIBitmap> RenderPageBitmap();
    bool RenderPageAsPicture(CPDF_Page& pdfPage);
    void WritePageContents(CPDF_Page& pdfPage);
    void WritePageActions(CPage* page);
    // The subsets, widths and ToUnicode maps of the installed faces used.
    void FinishFonts();
    // The page's visible annotations with their appearances, then the seal
    // stamps that stand on it (PDFMaker_annots.cpp).
    void WriteAnnotations();
    void WriteSealStamps();
    // The four corners of every text, path and image object of the block
    // (composite units and page blocks entered), moved by (ox, oy) and
    // mapped by the matrix.
    void AddQuadPoints(CPDF_Array& array, CPageBlockObject* block, const CFX_Matrix& matrix, float ox, float oy,
                       int depth);

    CDocument* m_document;
    const ConvertOptions& m_options;
    // 1 made, 3 output set, 4 finished.
    int m_stage = 1;
    CStreamRef m_output;
    std::unique_ptr<CPDF_Document> m_pdf;
    std::unique_ptr<CPdfDocumentParts> m_documentParts;
    CPage* m_currentPage = nullptr;
    // The page whose resources the makers look in: the current page, or
    // the template page being drawn into it.
    CPage* m_resourcePage = nullptr;
    CPDF_Dictionary m_pageDict;
    CFX_Matrix m_pageMatrix;
    CFX_RectF m_pageBox;
    CFX_RectF m_effectiveBox;
    PdfMakerState m_graphic;
    std::vector<PdfMakerState> m_savedStates;
    int m_rasterCount = 0;
    bool m_tooMany = false;
    bool m_countPictures = false;
    bool m_drawingSeal = false;
    // The packages of OFD seals drawn as content, open until Finish.
    std::vector<std::unique_ptr<CParser>> m_sealPackages;
    std::map<std::string, std::shared_ptr<CPDF_Image>> m_images;
    std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<CPDF_Image>> m_imagesByResource;
    std::vector<int> m_pagesRenderedWhole;
    std::unique_ptr<CRipContentCache> m_unitContent;
    std::map<const Font*, std::unique_ptr<PdfMakerFont>> m_fonts;
    EmbeddedFontCache m_embeddedFonts;
    std::map<std::pair<const CCompositeUnit*, int>, std::shared_ptr<CPDF_Form>> m_unitForms;
};

}  // namespace XK
