// Glyph outlines at an OFD text weight. MuPDF emboldens only by a fixed
// amount, so OFD's Weight 100 ... 900 is applied here to the FreeType
// outline of the glyph before it becomes a path:
//
//  - the face is set to 64 pixels per em and the glyph loaded without
//    bitmaps and without hinting (MuPDF's device text is unhinted too, so
//    outlines and device text cover the same pixels);
//  - a substitute font's italic angle slants the outline (a negative angle
//    leans it to the right);
//  - for weights of 100 and above the outline is widened (or, below 400,
//    thinned) with FT_Outline_EmboldenXY by the strengths of
//    GetEmboldenStrength; weight 400 leaves FreeType's outline untouched;
//  - the outline becomes a path in em units (y up), each contour closed.
//
// The FreeType work runs under MuPDF's FreeType lock (the face belongs to a
// MuPDF font shared by threads). MuPDF-free header.
#pragma once

#include <cstdint>
#include <memory>

#include "ofd/pdfext/CFX_PathData.h"

namespace XK {

class Font;

// The glyph index of an item that draws nothing.
inline constexpr uint32_t kInvisibleGlyph = 0xFFFFFFFFu;

// The emboldening strengths of a weight, in 1/64 pixel of a face whose em
// is emScaled 1/64 pixels high (4096 at 64 pixels per em):
// L = (emScaled / 72) * (weight - 400) / 100, xs = L * 0.6, ys = xs / 2,
// every step truncated towards zero. Weight 700 at 4096 gives 100 and 50,
// weight 100 gives -100 and -50; weights below 100 give 0 and 0.
void GetEmboldenStrength(long emScaled, int weight, int& xs, int& ys);

// The horizontal shear of a substitute font's italic angle in degrees:
// x += skew * y in em space (y up). Angle -12 gives tan 12 degrees, 0.2126,
// leaning to the right; 0 and angles outside (-90, 90) give 0.
float GetItalicSkew(int italicAngle);

// The outline of the glyph at the weight, in em units; null without face,
// for kInvisibleGlyph, when the glyph does not load and for a glyph without
// outline points.
std::unique_ptr<CFX_PathData> LoadWeightedGlyphPath(const Font& font, uint32_t glyph, int weight);

}  // namespace XK
