// Helpers that the files of the content-stream converter share: boxes and
// matrices of the OFD model as the PDF handles take them, and the number
// and operator text of content streams.
#pragma once

#include <initializer_list>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ofd/package/NumberText.h"
#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"
#include "ofd/pdfext/CFX_PointF.h"
#include "ofd/pdfext/CFX_RectF.h"
#include "ofd/pdfext/CPDF_Array.h"
#include "ofd/pdfext/CPDF_Stream.h"
#include "ofd/pdfext/PdfNumberText.h"

namespace XK {

class CDecodedImage;
class CFX_DIBitmap;
class CGraphicUnit;
class CMultimedia;
class IFileStream;
class CPDF_Document;
class CTextObject;
class CTextRip;
class Font;
struct FXTEXT_CHARPOS;
struct GlyphRun;
struct ImageInfo;

namespace ofdtopdf {

CFX_RectF ToRect(const OfdBox& box);
CFX_Matrix ToMatrix(const OfdMatrix& m);
// The object's CTM moved by its Boundary origin, then the parent matrix:
// the object's own space to the target's.
CFX_Matrix ObjectMatrix(const CGraphicUnit& unit, const CFX_Matrix& parent);
bool HasArea(const CFX_RectF& r);
// Empty (no area) when the two do not overlap.
CFX_RectF Intersect(const CFX_RectF& a, const CFX_RectF& b);

// Content text: numbers in PDF form, separated by single spaces.
void Number(std::string& out, float value);
void Numbers(std::string& out, std::initializer_list<float> values);
// "a b c d e f cm ".
void WriteMatrix(std::string& out, const CFX_Matrix& m);
// "x y w h re\n".
void WriteRect(std::string& out, const CFX_RectF& r);
// The path's segments, mapped by the matrix when one is given.
void WritePath(std::string& out, const CFX_PathData& path, const CFX_Matrix* matrix);
// Width (always), cap, join, miter limit and dashes where they differ from
// PDF's defaults.
void WriteLineStyle(std::string& out, const CFX_GraphStateData& style);
// [x y x+w y+h] of the rectangle.
CPDF_Array RectArray(CPDF_Document& pdf, const CFX_RectF& r);

// The PDF subtype of an OFD annotation type and Subtype text ("Watermark"
// for what PDF has no kind of).
const char* AnnotSubtype(int type, const std::wstring& subtype);
// "F": 4 Print, 8 NoZoom, 16 NoRotate, 64 ReadOnly.
int AnnotFlags(bool print, bool noZoom, bool noRotate, bool readOnly);
// The numbers of a Vertices text, x and y in turn, each mapped on its own
// axis by the matrix.
std::vector<float> ParseVertices(const CFX_Matrix& matrix, const std::wstring& text);

// The SHA-1 of the bitmap's pixels, its size and format in front.
std::string PixelDigest(const CFX_DIBitmap& bitmap);
// The PDF name of an OFD BlendMode code ("Normal" for none or unknown).
const char* BlendModeName(int code);
// The media file of a multimedia resource, decoded; null when it is missing
// or does not decode. bytes receives the file.
std::unique_ptr<CDecodedImage> DecodeResource(CMultimedia* resource, std::vector<uint8_t>& bytes);
// The 1-bit mask resampled (nearest pixel) to the size.
std::unique_ptr<CFX_DIBitmap> MaskAtSize(const CFX_DIBitmap& mask, int width, int height);
// Whether a decoded picture's file can be the image's data as it stands
// (no second loss): a JPEG of 8-bit grey or RGB samples.
bool IsPlainJpeg(const ImageInfo& info);
// A new image XObject (indirect) over samples already coded for the
// filter, 8 bits per component, DeviceGray for one component and DeviceRGB
// for three; empty when the document refuses it.
CPDF_Stream NewCodedImage(CPDF_Document& pdf, int width, int height, int components, const char* filter,
                          std::string_view data);

// The renderer's glyph layout of the text, group by group on one rip (X
// and Y carry over from group to group), the runs starting in the font.
std::vector<GlyphRun> LayOutGlyphRuns(CTextRip& rip, const CTextObject& text, Font* font);

// The text of glyph i of the run: the character it was drawn for, else
// the characters a CGTransform gives its glyph (glyphText, by glyph).
std::u32string GlyphText(const GlyphRun& run, size_t i, const std::map<uint32_t, std::u32string>& glyphText);
// A glyph of a run under the text matrix: its 2 x 2 matrix (the glyph's
// own at the size, then the text matrix's) and its origin.
void PlaceGlyph(const FXTEXT_CHARPOS& item, float size, const CFX_Matrix& textMatrix, CFX_Matrix& linear,
                CFX_PointF& at);
// Whether a glyph whose 2 x 2 matrix is linear, moved by `move` (page
// space) from the previous glyph, continues the text segment started with
// the matrix `segment` (inverse its inverse): the same matrix and on its
// baseline. adjust is then the TJ number after the previous glyph of that
// width, in hundredths of a thousandth of an em (far below any device's
// pixel; the rounding keeps float noise out of the numbers).
bool ContinuesSegment(const CFX_Matrix& linear, const CFX_Matrix& segment, const CFX_Matrix& inverse,
                      const CFX_PointF& move, int previousWidth, float& adjust);

// The characters each CGTransform glyph of the text stands for, by glyph
// index: the covered text spread over the glyphs in order, the last glyph
// taking what is left.
std::map<uint32_t, std::u32string> CGTransformGlyphText(const CTextObject& text);

// An OFD seal's first page drawn into round(width) x round(height) pixels
// over a clear background; null past the seal picture's pixel bound or
// when the package has no page.
std::unique_ptr<CFX_DIBitmap> RenderOfdSeal(IFileStream* stream, float width, float height);

}  // namespace ofdtopdf

}  // namespace XK
