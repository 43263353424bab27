// Text device calls: runs of glyph items drawn in one font, either as
// device text (MuPDF's fill and stroke text over the font's MuPDF face, so
// MuPDF's glyph cache serves repeated glyphs) or as glyph outlines at a
// weight (one path per run, filled and stroked like any path). Both place a
// glyph the same way:
//
//   em space (y up) --slant--> --adjust (a b c d)--> --scale by fontSize-->
//   --move to the item's origin--> text space --matrix--> device
//
// where the slant is the font's substitute italic angle (GetItalicSkew)
// and fontSize is handed over negated by the OFD text drawing, which turns
// the em's y axis down the page. Items whose glyph is 0xFFFFFFFF draw
// nothing.
//
// Threads: the calls run on the render device's thread; fonts and glyph
// caches may be shared with other threads (see Font.h, CGlyphCache.h).
// MuPDF-free header.
#pragma once

#include <cstdint>

#include "ofd/pdfext/CFX_GraphStateData.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PathData.h"

namespace XK {

class CGlyphCache;
class Font;
class RenderDevice;

// One glyph to draw (the glyph item of the text drawing).
struct FXTEXT_CHARPOS {
    uint32_t glyphIndex = 0;  // 0xFFFFFFFF: nothing drawn
    float originX = 0.0f;     // text space
    float originY = 0.0f;
    int32_t fontCharWidth = 0;  // 0: no width forcing (the only form used)
    bool glyphAdjust = true;    // the adjust matrix applies
    float adjustMatrix[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    uint32_t extGlyphIndex = 0;
    bool fontStyle = true;
    int32_t weight = 400;  // 100 ... 900 for OFD text
};

// The matrix from the glyph's em space to text space for the item (without
// the font's slant): (adjust a, b, c, d, 0, 0) (the identity when the
// adjust flag is off), then (fontSize, 0, 0, fontSize, origin x, origin y).
CFX_Matrix GetGlyphToTextMatrix(const FXTEXT_CHARPOS& item, float fontSize);

// Device text. Fills the glyphs with fillArgb (nothing when its alpha is 0)
// and strokes them with strokeArgb when a stroke state is given (its widths
// in text space); unicodes (one per item, or null) go with the glyphs. The
// weights of the items are not applied: weighted text takes DrawTextPath.
// False when MuPDF fails (the device then draws nothing more) or the font
// has no face; true when there was nothing to draw.
bool DrawNormalText(RenderDevice& device, int count, const FXTEXT_CHARPOS* items, const uint32_t* unicodes,
                    const Font& font, float fontSize, const CFX_Matrix& textToDevice, uint32_t fillArgb,
                    const CFX_GraphStateData* strokeState, uint32_t strokeArgb);

// Appends the outlines of the glyphs at the weight to out, in the space
// textToUser maps text space into (text space when null). The outlines come
// from the cache when one is given, else they are loaded for this call.
// Glyphs that do not load are skipped. The number of glyph outlines added.
int AppendTextOutlines(int count, const FXTEXT_CHARPOS* items, const Font& font, CGlyphCache* cache,
                       float fontSize, int weight, const CFX_Matrix* textToUser, CFX_PathData& out);

// The glyph outlines at the weight, as one path in user space (text space
// mapped by textToUser) drawn through userToDevice: filled with fillArgb
// under the fill mode and stroked with strokeArgb under the graph state
// (user-space widths), a colour with alpha 0 not drawn. False when the
// device refuses the path; true when no glyph has an outline.
bool DrawTextPath(RenderDevice& device, int count, const FXTEXT_CHARPOS* items, const Font& font,
                  CGlyphCache* cache, float fontSize, const CFX_Matrix* textToUser, const CFX_Matrix& userToDevice,
                  const CFX_GraphStateData* graphState, uint32_t fillArgb, uint32_t strokeArgb, int weight,
                  int fillMode);

}  // namespace XK
