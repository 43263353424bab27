// Fuzz target of image decoding: the bytes are decoded as an image file
// (JPEG, PNG, TIFF, JPEG 2000, BMP, GIF or JBIG2, by signature) the way a
// page's image resource is, within the library's pixel cap, and the mask and
// a scaled copy are made from the result.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ofd/package/Library.h"
#include "ofd/render/CDecodedImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    XK::InitLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!XK::IsLibraryStarted()) XK::InitLibrary();
    XK::CDecodedImage image;
    image.SetData(std::vector<uint8_t>(data, data + size));
    image.Decode();
    image.GetMaskBitmap();
    image.GetScaledBitmap(8, 8);
    return 0;
}
