// What reading a PDF page's content (CPDF_Page::ParseContent) leaves on
// the page objects besides their state parts: the facts of a text's font,
// a shading's geometry and colour stops, how one object is drawn alone
// (for the objects a converter turns into pictures) and an image's picture.
// No MuPDF type shows; the MuPDF objects behind a painter stay alive with
// it. A painter is used by one thread at a time, as its document is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CFX_Matrix.h"

namespace XK {

// A font as the text that uses it was read: the names and kind the font
// dictionary gives and the program MuPDF draws its glyphs from.
struct CPDF_FontInfo {
    uint32_t objectNumber = 0;  // the font dictionary's; 0 for a direct one
    std::string baseFont;       // BaseFont as written (bytes)
    std::string subtype;        // "Type1", "TrueType", "Type0", "Type3", ...
    bool embedded = false;      // the file carries the program
    bool programRefused = false;  // it names a program MuPDF could not load
    bool type3 = false;
    bool vertical = false;      // a CID font written top to bottom
    bool standard = false;      // one of the 14 standard fonts, not embedded
    std::string standardName;   // its standard name ("Helvetica-Bold")
    bool substitute = false;    // MuPDF drew it with one of its own stand-ins
    bool hasFace = false;       // FreeType loaded the program
    bool faceItalic = false;
    bool faceBold = false;
    // The program every glyph number of the text refers to (embedded, or
    // MuPDF's built-in or stand-in program); empty for a Type 3 font.
    std::shared_ptr<const std::string> program;
};

// An axial (type 2) or radial (type 3) shading ready for OFD: its geometry
// in the space its matrix maps to the holder, and colour stops sampled
// along the axis (position 0 at the first point, 1 at the second, colours
// as red in bits 16-23, green 8-15, blue 0-7). Other shadings carry their
// type only: they are drawn as pictures.
struct CPDF_ShadingInfo {
    int type = 0;  // 1 function-based, 2 axial, 3 radial, 4-7 meshes
    bool simple = false;  // axial or radial with coordinates, a function and no background
    float x0 = 0, y0 = 0, r0 = 0, x1 = 0, y1 = 0, r1 = 0;
    bool extendStart = false;
    bool extendEnd = false;
    CFX_Matrix matrix;  // shading space to the holder
    std::vector<std::pair<float, uint32_t>> stops;
    CFX_FloatRect bbox;  // in the holder; empty when unbounded
};

// Draws one object alone, as MuPDF draws it within its clip: the object
// over a transparent bitmap.
class CPDF_ObjectPainter {
public:
    virtual ~CPDF_ObjectPainter() = default;
    // holderToDevice maps the object's holder space to target's pixels
    // (kBgra). False when MuPDF fails.
    virtual bool Paint(const CFX_Matrix& holderToDevice, CFX_DIBitmap& target) const = 0;
};

// An image XObject's picture.
class CPDF_ImageSource {
public:
    virtual ~CPDF_ImageSource() = default;
    int width = 0;
    int height = 0;
    bool isMask = false;       // a stencil mask, painted in the fill colour
    bool deviceRgb = false;
    bool iccBased = false;
    // The stream's bytes as stored when they are a JPEG that needs nothing
    // else (DCTDecode alone, DeviceRGB, no mask, no Decode); empty otherwise.
    std::string plainJpeg;
    // The picture as MuPDF draws it (masks, Matte and Decode applied), one
    // pixel per sample: kBgra, premultiplied. Null when it cannot be decoded
    // or is larger than the bitmap bound.
    virtual std::unique_ptr<CFX_DIBitmap> Decode() const = 0;
};

}  // namespace XK
