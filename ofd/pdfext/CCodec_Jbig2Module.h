// The JBIG2 encoder of the PDF writers: one page of one immediate lossless
// generic region (ITU-T T.88), arithmetic-coded with template 0, typical
// prediction on and the four adaptive pixels at their nominal places.
//
// Plain byte work (no MuPDF); any thread may encode, each call on its own
// data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace XK {

class CFX_DIBitmap;

// A 1-bit picture: rows of at least (width + 7) / 8 bytes, stride bytes
// apart, the leftmost pixel in the most significant bit, 1 for a black
// (foreground) pixel. Bits past the width are ignored.
struct Jbig2Plane {
    int width = 0;
    int height = 0;
    size_t stride = 0;
    const uint8_t* bits = nullptr;
};

class CCodec_Jbig2Module {
public:
    // The number of header bytes around the coded data: the page
    // information and region segments of the embedded form (what a PDF
    // "JBIG2Decode" filter reads), and with the file header and the
    // end-of-page and end-of-file segments of the stand-alone file form.
    static constexpr size_t kEmbeddedHeaderBytes = 67;
    static constexpr size_t kFileHeaderBytes = 102;

    // The coded picture into out (replaced): the embedded form, or with
    // embedded false the file form. False, out empty, for a plane without
    // bits or with a size a bitmap may not have (CFX_DIBitmap::IsSizeAllowed).
    static bool Encode(const Jbig2Plane& plane, std::vector<uint8_t>& out, bool embedded);

    // The same for a mask bitmap (DibFormat::kMask, the form 1-bit masks are
    // kept in): coverage of 128 or more is a black pixel. False for any
    // other format.
    static bool Encode(const CFX_DIBitmap& bitmap, std::vector<uint8_t>& out, bool embedded);
};

}  // namespace XK
