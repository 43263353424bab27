// PDF pages drawn with their annotations, electronic seals blended in.
//
// An electronic seal on a PDF page is a signature widget whose appearance
// holds the seal picture. So that text under such a seal stays readable,
// as it does under OFD seals, the images of a signature widget's
// appearance are not painted over the page: the widget's other drawing
// goes onto the page as usual, its images (at any depth of nested forms,
// with their masks and soft masks) are drawn alone into a transparent
// bitmap, and that bitmap is blended into the page with the seal blend of
// ofd/pdfext/SealBlend.h. A signature widget is one whose own dictionary
// says FT Sig; a widget whose field type is only inherited from its parent
// field is painted like any other annotation. Text a widget draws over its
// own seal image therefore ends up under the blended image.
//
// PDF text is never drawn emboldened: MuPDF's fake bold of substituted
// fonts is switched off.
//
// The header shows no MuPDF type; ofd/pdfext/PdfSealRender_p.h has the
// annotation pass for pdfext code that draws PDF pages itself. A renderer
// (its document) is used by one thread at a time.
#pragma once

#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {

class IFileStream;

// What one page draw did: annotations and widgets run, signature widgets
// among them, and seal images blended into the page.
struct PdfSealStats {
    int annotations = 0;
    int sealWidgets = 0;
    int blendedImages = 0;
};

// Bits of PdfSealRenderer::RenderPage's flags.
enum PdfRenderFlag : unsigned {
    kPdfNoAnnotations = 0x1,  // page content only
    kPdfNoSealBlend = 0x2,    // signature widgets painted like the others
};

class PdfSealRenderer {
public:
    // A renderer over the PDF in the stream, which it reads as needed (it
    // keeps a reference of its own). Null for a null stream, a stream that
    // is not a PDF, or when MuPDF is not started.
    static std::unique_ptr<PdfSealRenderer> Open(IFileStream* stream);
    ~PdfSealRenderer();
    PdfSealRenderer(const PdfSealRenderer&) = delete;
    PdfSealRenderer& operator=(const PdfSealRenderer&) = delete;

    int GetPageCount() const;
    // The page's size in points as it is shown (its Rotate applied); false
    // out of range or when the page cannot be loaded.
    bool GetPageSize(int index, float& width, float& height) const;

    // Draws the page over what the target (kBgra) holds: its content, then
    // its annotations and widgets in order. matrix maps the page as shown
    // (points, origin at its top-left corner, y down) to target pixels.
    // False for a target that is not kBgra, a page out of range or one that
    // fails to draw (what was drawn stays).
    bool RenderPage(int index, const CFX_Matrix& matrix, CFX_DIBitmap* target, unsigned flags = 0,
                    PdfSealStats* stats = nullptr) const;

private:
    struct Impl;
    explicit PdfSealRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace XK
