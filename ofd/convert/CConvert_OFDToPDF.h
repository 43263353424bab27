// OFD to PDF by writing content streams (conversion type 7): every page of
// the range becomes a PDF page whose content stream the converter composes
// itself, operator by operator, so that a PDF viewer draws what the reader
// draws: the page's boxes and rotation, its templates and layers in OFD
// order (Background, Body, Foreground), its annotations and the stamps of
// its signatures, with the skip flags of the options honoured.
//
// Objects are written by kind: paths with their clips, colours, alphas and
// line styles (OFDToPDF_paths.cpp); images as image XObjects stored once
// per distinct picture, composite objects as Form XObjects, and whatever
// PDF cannot express (pattern and shading colours, text without a usable
// font) as a picture of the object drawn by the OFD renderer
// (OFDToPDF_images.cpp); text as real, searchable text in the fonts the
// renderer draws it with, embedded whole or as subsets (OFDToPDF_text.cpp);
// annotations and signature stamps (OFDToPDF_annots.cpp). Fonts, images,
// forms and graphics-state dictionaries are PDF objects made through the
// MuPDF-free handles of ofd/pdfext/, which MuPDF serialises when Finish
// saves the document.
//
// Life cycle: constructed over the streams and options, then Open (or
// AttachDocument for a document the caller holds open), Convert and Finish,
// each only after the one before succeeded; Finish is true only when the
// whole file was written. One converter converts one document once, on the
// caller's thread. Content read from the document is released page by page.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ofd/convert/CConverter.h"
#include "ofd/convert/CESealProvider.h"
#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/pdfext/CPDF_Dictionary.h"
#include "ofd/pdfext/CPDF_GeneralState.h"

namespace XK {

class CAnnots;
class CDocument;
class CFX_DIBitmap;
class CGraphicObject;
class CGraphicUnit;
class CImageObject;
class CLayer;
class CPage;
class CParser;
class CPdfDocumentParts;
class CPDF_Document;
class CRipContentCache;
class CStamp;
class Font;
class PredefinedCMap;
struct GlyphRun;
struct OfdToPdfFontRecord;
struct SystemFontEncoding;

// What every object writer receives for one object.
struct DrawContext {
    // The page dictionary, or the Form XObject's dictionary being filled:
    // resources named by the writers go into its "Resources".
    CPDF_Dictionary target;
    CGraphicObject* object = nullptr;
    // Maps the object's Boundary space into the target's space.
    CFX_Matrix parent;
    // Opacity inherited from enclosing composite objects.
    uint8_t alpha = 255;
    // Area of the target's space outside which text, path, image and
    // composite objects are skipped.
    CFX_RectF visible;
    // Line style handed down by an enclosing composite object.
    std::optional<CFX_GraphStateData> lineStyle;
    // Blend mode and alphas written with " gs " for the object.
    std::optional<CPDF_GeneralState> extraState;
};

class CConvert_OFDToPDF final : public CConverter {
public:
    // Points per millimetre of both OFD to PDF writers.
    static constexpr float kPointsPerMm = 2.835f;
    // Pixels per millimetre of the picture fallback.
    static constexpr float kPicturePixelsPerMm = 5.0f;

    CConvert_OFDToPDF(CStreamRef input, CStreamRef output, const ConvertOptions& options);
    ~CConvert_OFDToPDF() override;

    // Opens the package of the input stream (seal pictures from the seal
    // data) and prepares an empty PDF document.
    bool Open() override;
    // In place of Open: converts a document the caller holds open (not
    // owned; it must outlive the converter).
    bool AttachDocument(CDocument* document);
    // Writes the pages of the options' range, then the fonts.
    bool Convert() override;
    // Saves the PDF document to the output stream: false when any write
    // failed.
    bool Finish() override;

    // The slot functions of the converter table.
    static std::unique_ptr<CConverter> ForStreams(CStreamRef input, CStreamRef output, const ConvertOptions& options);
    static std::unique_ptr<CConverter> ForDocument(CDocument* document, CStreamRef output,
                                                   const ConvertOptions& options);

    // Names an indirect object in the target's "Resources" under the
    // category ("XObject", "ExtGState"): "J", the category's first letter
    // and the first number not yet used there (JX1, JX2, JE1). A new name on
    // every call; empty for object number 0 or no target.
    std::string AddNamedResource(CPDF_Dictionary target, uint32_t objNum, const char* category);

private:
    // ---- pages (CConvert_OFDToPDF.cpp) ------------------------------------------
    bool CreatePdfDocument();
    bool ConvertPage(CPage* page);
    struct PageItem {
        int kind = 0;  // 0 template page, 1 layer, 2 annotation list, 3 signature stamp
        CPage* page = nullptr;
        CLayer* layer = nullptr;
        CAnnots* annots = nullptr;
        CStamp* stamp = nullptr;
    };
    std::vector<PageItem> CollectPageItems(CPage* page);
    void DrawPageItems(const std::vector<PageItem>& items, std::string& buffer);
    void DrawLayer(CLayer* layer, std::string& buffer);
    void DrawObject(const DrawContext& context, std::string& buffer);
    void DrawPageBlock(const DrawContext& context, std::string& buffer);

    // ---- paths and the graphic prologue (OFDToPDF_paths.cpp) ---------------------
    void DrawPath(const DrawContext& context, std::string& buffer);
    void BeginGraphic(const DrawContext& context, uint32_t fill, uint32_t stroke, bool pathFlag,
                      std::string& buffer);
    void WriteColours(CPDF_Dictionary target, uint32_t fill, uint32_t stroke, bool pathFlag, std::string& buffer);
    void WriteGraphicsState(CPDF_Dictionary target, const std::optional<CPDF_GeneralState>& state,
                            std::string& buffer);
    void WriteClips(const DrawContext& context, std::string& buffer);

    // ---- images, composites and pictures (OFDToPDF_images.cpp) -------------------
    void DrawImage(const DrawContext& context, std::string& buffer);
    // The image XObject of the object's picture; 0 when none can be made.
    uint32_t MakeImageXObject(CImageObject* image);
    uint32_t MakeImageFromResource(uint32_t resourceId, uint32_t maskId);
    uint32_t FindImageByDigest(const CFX_DIBitmap& bitmap, std::string& digest);
    // An image XObject set from the bitmap (lossless); 0 on failure.
    uint32_t AddBitmapImage(const CFX_DIBitmap& bitmap, bool interpolate);
    // box: fill the object's Boundary (a picture) instead of its CTM and
    // clips.
    void PlaceImage(const DrawContext& context, uint32_t objNum, bool box, const std::string& borderClip,
                    std::string& buffer);
    void DrawAsPicture(const DrawContext& context, std::string& buffer);
    void DrawComposite(const DrawContext& context, std::string& buffer);

    // ---- text (OFDToPDF_text.cpp) -------------------------------------------------
    void DrawText(const DrawContext& context, std::string& buffer);
    // How a font's text is shown: its own program (a subset), a carrier's
    // program (invisible text only), or its name without a program.
    enum class FontUse { kProgram, kCarrier, kSystem };
    // The record of a font for the use, made on its first use and named in
    // the target's resources; null for a font without face.
    OfdToPdfFontRecord* GetFontRecord(CPDF_Dictionary target, const Font* font, FontUse use = FontUse::kProgram);
    // The record that shows the run: visible, as the renderer draws it
    // (null when no font can), or invisible text over outlines.
    OfdToPdfFontRecord* ChooseRecord(CPDF_Dictionary target, const GlyphRun& run, bool visible);
    // ---- fonts named without their programs (OFDToPDF_sysfonts.cpp) ---------------
    // The encoding of an installed font named without its program; null
    // when there is none (a CJK CMap MuPDF lacks).
    const SystemFontEncoding* SystemEncodingOf(const Font* font);
    // Every glyph of the run is a character the encoding has a code for
    // (and, visible, the glyph the font shows for that character).
    bool RunEncodes(const GlyphRun& run, const SystemFontEncoding& encoding, bool visible);
    // The character's code in the encoding (empty when none), cached.
    const std::string& EncodedCharacter(const SystemFontEncoding& encoding, char32_t c);
    const PredefinedCMap* CMapNamed(const std::string& name);
    void MakeSystemRecord(OfdToPdfFontRecord& record);
    // The code of the character in the record's encoding, its width
    // recorded; the width the PDF declares for it in *width.
    std::string SystemCode(OfdToPdfFontRecord& record, uint32_t glyph, char32_t c, int* width);
    void FinishSystemFont(OfdToPdfFontRecord& record);
    // The code that shows the glyph, numbered on first use; the Unicode
    // text it stands for is recorded with the first code.
    uint32_t CodeOfGlyph(OfdToPdfFontRecord& record, uint32_t glyph, const std::u32string& unicode);
    // The runs as text objects (BT ... ET), each glyph at its place;
    // invisible: render mode 3.
    bool WriteRuns(CPDF_Dictionary target, const std::vector<GlyphRun>& runs, float size,
                   const CFX_Matrix& textMatrix, bool invisible, std::string& buffer);
    // Font dictionaries, subsets, widths and ToUnicode maps of every font
    // used, after the last page.
    void FinishFonts();

    // ---- annotations and stamps (OFDToPDF_annots.cpp) ------------------------------
    void DrawAnnotations(CAnnots* annots);
    void DrawSignatureStamp(CStamp* stamp);
    // The first page of an OFD seal as a transparency-group Form of
    // width x height points (the page's visible box stretched onto it, as
    // the reader draws a seal), its content written as any page's; 0 when
    // the package has no page.
    uint32_t MakeOfdSealForm(IFileStream* package, float width, float height);

    // The resource of the ID and type through the current page's resources,
    // then the document's; null when missing or of another type.
    template <typename T>
    T* FindResource(uint32_t id, int type);

    CESealProvider m_sealPictures;
    std::unique_ptr<CParser> m_parser;
    CDocument* m_document = nullptr;
    CPage* m_currentPage = nullptr;
    // The page whose content is being written: the current page, or the
    // template page drawn into it (resources and fonts are found from it).
    CPage* m_resourcePage = nullptr;
    std::unique_ptr<CPDF_Document> m_pdf;
    // The outlines and the document information, written after the last
    // page; it knows every page written.
    std::unique_ptr<CPdfDocumentParts> m_documentParts;
    CPDF_Dictionary m_pageDict;
    CFX_Matrix m_pageMatrix;
    CFX_RectF m_visibleArea;
    // Pixels per millimetre of the picture fallback (tests lower it).
    float m_picturePixels = kPicturePixelsPerMm;
    // Image XObjects by the SHA-1 of their pixels, and by the resources they
    // were made from (a resource placed again is not decoded again).
    std::unordered_map<std::string, uint32_t> m_imageDigests;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_imagesByResource;
    // Form XObjects of composite units by unit, target and drawing state.
    std::map<std::string, uint32_t> m_forms;
    // Graphics-state dictionaries by their blend mode and alphas.
    std::map<std::string, uint32_t> m_extGStates;
    // Fonts of the whole document, by their key; the names in use.
    std::map<std::string, std::unique_ptr<OfdToPdfFontRecord>> m_fonts;
    std::set<std::string> m_fontNames;
    std::map<const Font*, std::unique_ptr<SystemFontEncoding>> m_systemEncodings;
    std::map<std::pair<std::string, char32_t>, std::string> m_encodedCharacters;
    std::map<std::string, std::unique_ptr<PredefinedCMap>> m_cmaps;
    // The text object's CGTransform glyphs and the characters they stand for.
    std::map<uint32_t, std::u32string> m_glyphText;
    // Composite-unit content read once per unit.
    std::unique_ptr<CRipContentCache> m_unitContent;
    bool m_finished = false;
    // An OFD seal's page is being written: it has no annotations or stamps
    // of its own here.
    bool m_drawingSeal = false;
    // The packages of OFD seals written as content; their fonts and units
    // are used until the fonts are finished.
    std::vector<std::unique_ptr<CParser>> m_sealPackages;
};

}  // namespace XK
