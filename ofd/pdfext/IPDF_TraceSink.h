// The trace sink: the trace engine outside the library that the trace
// conversions are given (TraceFontProvider). It chooses, glyph by glyph,
// replacement values and trace-font names for the text of the eligible
// Chinese fonts, supplies the trace fonts (FindFont answers an XK::Font
// the sink owns) and may process the picture of a page that is one image
// when it is printed. The OFD trace pass (CRipPubFun) and the PDF one
// (CPDF_TraceCollector) call it; MuPDF-free.
#pragma once

#include <cstddef>
#include <cstdint>

namespace XK {

// The trace sink, supplied by the trace conversion.
class IPDF_TraceSink {
public:
    virtual ~IPDF_TraceSink() = default;
    // Starts a pass with the parameter block: bytes (the prefix string
    // followed by the first string, NUL-terminated), the first string's
    // length, 1, the mode, 0, the third string (NUL-terminated), whether
    // the prefix is there and its length. Negative refuses the pass.
    virtual int Start(const uint8_t* bytes, int length, int one, int mode, int reserved, const uint8_t* third,
                      int prefixed, int prefixLength) = 0;
    // Ends a pass; *out is 0 before the call. The result is ignored.
    virtual int End(int mode, int* out) = 0;
    // Replacement codes for the characters of text (NUL-terminated) drawn
    // in the font at the size in points: at most codesCapacity - 1 codes
    // into codes and a font name of at most nameCapacity units into name
    // (both zero-filled before the call). At or above 0 the outputs are
    // taken; above 0 counts as a replacement.
    virtual int MapGlyphs(const wchar_t* text, const wchar_t* fontName, int sizePoints, wchar_t* codes,
                          size_t codesCapacity, wchar_t* name, size_t nameCapacity, int mode) = 0;
    // A font the sink supplies for a replacement font name; null when none.
    virtual void* FindFont(const wchar_t* name) = 0;
    // A page image at 600 dpi; *out receives the sink's data (freed with
    // FreeData). Negative is a failure.
    virtual int ImageBits(const uint8_t* pixels, int width, int height, int bitsPerPixel, int dpi, void** out,
                          int widthMm, int heightMm, int a, int b, int mode) = 0;
    virtual void FreeData(void* data) = 0;
};

}  // namespace XK
