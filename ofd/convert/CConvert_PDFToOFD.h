// PDF to OFD as OFD objects (conversion type 0): every PDF page becomes an
// OFD page of native objects, its annotations OFD annotations.
//
// The PDF is read through the MuPDF-free page reader (CPDF_Page::
// ParseContent): text stays text (the font's program embedded where the
// PDF embeds it or MuPDF draws with a stand-in of its own, the standard
// fonts named), paths keep their clips, fill rules, colours and axial and
// radial gradients, images are stored once per document by the SHA-1 of
// their encoded bytes (a plain DeviceRGB JPEG byte for byte), forms become
// page blocks, optional content the viewer hides becomes invisible
// objects, and what OFD cannot say (a Type 3 text, a tiling pattern, a
// mesh shading, a form holding one) becomes a picture of the object drawn
// by MuPDF at 2 pixels per unit. The annotations are carried over through
// their normal appearances.
//
// Lengths: points times 0.35277778 (single precision) are millimetres; the
// extra page images of a CEB file use 0.3527. The converter writes through
// the OFD model only, on the caller's thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/convert/CConverter.h"
#include "ofd/package/NumberText.h"
#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {

class CDocument;
class CGraphicObject;
class CGraphicUnit;
class CImageObject;
class CLayer;
class CPageBlockObject;
class CPathObject;
class CTextObject;
class CWriteCreator;
class CPDF_Document;
class CPDF_FormObject;
class CPDF_ImageObject;
class CPDF_Page;
class CPDF_PageObject;
class CPDF_PageObjectHolder;
class CPDF_PathObject;
class CPDF_ShadingObject;
class CPDF_TextObject;
struct CPDF_ShadingInfo;
struct CPDF_FontInfo;
class CColor;

// A picture to lay on a page after the conversion (from a CEB file): the
// 1-based page, the rectangle in points with y growing downwards ((x1, y1)
// the top-left corner) and the BMP file's bytes.
struct ExtraPageImage {
    int32_t page = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string bytes;
};

// The OFD rotation of a PDF Rotate value: truncated to quarter turns, a
// negative one counted back from four, anything else 0 (45 gives 0).
int OfdRotationOfPdfRotate(int degrees);

// The OFD modification date of a PDF date ("D:20240305090705+08'00" gives
// "2024-03-05 09:07:05"); the zone is read and not used, missing fields
// are 0 (a missing month or day 1). Empty when no year can be read.
std::wstring OfdDateOfPdfDate(const std::string& pdfDate);

class CConvert_PDFToOFD final : public CConverter {
public:
    CConvert_PDFToOFD(CStreamRef input, CStreamRef output, const ConvertOptions& options);
    ~CConvert_PDFToOFD() override;

    // Reads the PDF (false when it cannot be read or needs a password) and
    // makes the new OFD document.
    bool Open() override;
    // The pages of the range, each read, converted and dropped before the
    // next; false for an empty range.
    bool Convert() override;
    // Lays the extra page images, dates the document and writes the
    // package; false when it is not written whole.
    bool Finish() override;

    // The CEB shell hands its page images over after Convert; the list
    // replaces any earlier one. A record naming no page is skipped.
    void SetExtraPageImages(std::vector<ExtraPageImage> images);

    // The OFD document being made (for tests); null before Open.
    CDocument* GetOfdDocument() const { return m_document; }
    // What the conversion left out or drew as a picture, one line each.
    const std::vector<std::string>& GetNotes() const { return m_notes; }

    // The objects turned into pictures so far, and the time they took.
    int GetRasterisedCount() const { return m_rasterised; }
    double GetRasteriseSeconds() const { return m_rasteriseSeconds; }

private:
    // Where converted objects go: a layer or a page block.
    struct Container {
        CLayer* layer = nullptr;
        CPageBlockObject* block = nullptr;
        CGraphicObject* Add(int kind);
        void RemoveLast();
    };
    // The form being walked: the object and the matrix that applies to it.
    struct Enclosing {
        const CPDF_FormObject* form = nullptr;
        CFX_Matrix matrix;       // the form object's holder to millimetres
        bool rasterise = false;  // the form is to be drawn whole
        const Enclosing* outer = nullptr;
        bool hidden = false;  // under hidden optional content
    };

    bool ConvertPage(int index);
    void Walk(const CPDF_PageObjectHolder& holder, Container container, const CFX_Matrix& m, int alpha,
              Enclosing* enclosing, int depth);
    // The object converted into a new object of the container; false when
    // it must become a picture (the object appended is then removed).
    bool ConvertObject(const CPDF_PageObject& object, Container container, const CFX_Matrix& m, int alpha,
                       Enclosing* enclosing, int depth, CGraphicObject*& made);

    // Text (PDFToOFD_text.cpp) and fonts (PDFToOFD_fonts.cpp).
    bool ConvertText(const CPDF_TextObject& text, CTextObject* out, const CFX_Matrix& m);
    // The font resource's ID; 0 when the text must become a picture.
    uint32_t FontResourceFor(const CPDF_FontInfo& font);

    // Paths, colours, clips, line styles and shadings (PDFToOFD_paths.cpp).
    bool ConvertPath(const CPDF_PathObject& path, CPathObject* out, const CFX_Matrix& m);
    bool ConvertShading(const CPDF_ShadingObject& shading, CPathObject* out, const CFX_Matrix& m);
    bool NeedsPicture(const CPDF_PageObject& object, bool fill, bool stroke) const;
    uint32_t RgbColorSpace();
    void SetPlainColor(CColor* color, uint32_t rgb, int alpha);
    bool SetShadingColor(CColor* color, const CPDF_ShadingInfo& shading, const CFX_Matrix& toObject);
    void ApplyClip(const CPDF_PageObject& object, CGraphicUnit* out, const CFX_Matrix& m);
    void ApplyLineStyle(const CPDF_PageObject& object, CGraphicUnit* out, float unit);

    // Images and pictures (PDFToOFD_images.cpp).
    bool ConvertImage(const CPDF_ImageObject& image, CImageObject* out, const CFX_Matrix& m);
    // The object drawn by MuPDF at 2 pixels per unit of its holder into a
    // PNG image object; false (nothing stored) when it cannot be drawn.
    bool Rasterise(const CPDF_PageObject& object, CImageObject* out, const CFX_Matrix& m);
    // The resource holding the bytes, one per distinct picture; 0 on failure.
    uint32_t StorePicture(const std::string& bytes, const std::wstring& format);

    // Annotations (PDFToOFD_annots.cpp).
    void ConvertAnnots(const CPDF_Page& page, int pageIndex, const CFX_Matrix& m);

    void Note(std::string text);

    std::unique_ptr<CPDF_Document> m_pdf;
    std::unique_ptr<CWriteCreator> m_creator;
    CDocument* m_document = nullptr;
    uint32_t m_rgbSpace = 0;
    std::map<uint32_t, uint32_t> m_fontsByObject;     // font dictionary's number -> resource
    std::map<std::string, uint32_t> m_fontsByProgram;  // SHA-1 of the program -> resource
    std::map<std::string, uint32_t> m_fontsByName;     // a font named without a program -> resource
    std::map<std::string, uint32_t> m_pictures;        // SHA-1 of the encoded bytes -> resource
    std::vector<ExtraPageImage> m_extraImages;
    std::vector<std::string> m_notes;
    int m_currentPage = 0;
    int m_rasterised = 0;
    double m_rasteriseSeconds = 0;
};

std::unique_ptr<CConverter> MakePdfToOfdConverter(CStreamRef input, CStreamRef output,
                                                  const ConvertOptions& options);

}  // namespace XK
