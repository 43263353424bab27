// Decoding of the image files that OFD multimedia resources hold: JPEG, PNG,
// TIFF and JPEG 2000 through libjpeg, libpng, libtiff and OpenJPEG; BMP, GIF
// and standalone JBIG2 files (header 97 4A 42 32 0D 0A 1A 0A) through
// MuPDF's image loaders.
//
// The functions work on bytes in memory and keep no state; each call may run
// on any thread (callers that want one decode at a time lock around them).
// Sizes come from the file, so a decode never makes a bitmap above
// CFX_DIBitmap::kMaxPixels: JPEG images that are larger decode at a DCT
// reduction, JPEG 2000 images at a resolution reduction, other formats fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace XK {

// Image types, in the order detection tries them (6 recognises nothing).
enum ImageType : int {
    kImageUnknown = 0,
    kImageBmp = 1,
    kImageJpeg = 2,
    kImagePng = 3,
    kImageGif = 4,
    kImageTiff = 5,
    kImageJpx = 7,
    kImageJbig2 = 8,
};

// Decode statuses (the values callers record).
enum DecodeStatus : int {
    kDecodeNotDone = -1,
    kDecodeFinished = 4,
    kDecodeFailed = 5,
    kDecodeUnknownFormat = 9,
    kDecodeNoData = 10,
};

struct ImageInfo {
    int type = kImageUnknown;
    int width = 0;
    int height = 0;
    int components = 0;
    int bitsPerComponent = 0;
    // Dots per inch; 0 when the file gives none.
    int xDpi = 0;
    int yDpi = 0;
    // The resolution in dots per metre: as stored (PNG, BMP), or from dots
    // per inch as trunc(100 x d / 2.54) and from dots per centimetre as
    // d x 100 (JPEG, TIFF); 0 when the file gives none.
    int xDotsPerMetre = 0;
    int yDotsPerMetre = 0;
};

// Recognises the type by the file's signature and reads the header.
// kDecodeFinished with info filled; kDecodeNoData for no bytes;
// kDecodeUnknownFormat when no type accepts the data; kDecodeFailed when the
// signature matches but the header cannot be read (info.type is still set,
// with no size).
int ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info);

// The JPEG 2000 resolution reduction for an image: 3 (one eighth in each
// direction) when both sides exceed 4000 pixels, raised further while the
// reduced image would exceed the pixel cap; 0 for every other image.
int ChooseJpxReduction(const ImageInfo& info);

// Decodes into a new bitmap: colour images as kBgr (kBgra when they have
// alpha), one-component images as kGray (kBgra with alpha), JBIG2 as a kMask
// whose coverage marks the black pixels. reduction applies to JPEG 2000
// only: each level halves width and height, rounding up. kDecodeFinished
// with out set, else a failure status and out empty.
int DecodeImage(const uint8_t* data, size_t size, const ImageInfo& info, int reduction,
                std::unique_ptr<CFX_DIBitmap>& out);

// Whether the segments of a standalone JBIG2 file that allocate before they
// read their data stay within bounds: regions within their page, the page
// and its stripes within CFX_DIBitmap::kMaxPixels, symbol dictionaries of at
// most 65 536 symbols, pattern dictionaries and halftone grids within the
// pixel cap. ReadImageInfo refuses a file that fails it before MuPDF sees it.
bool Jbig2SegmentsWithinBounds(const uint8_t* data, size_t size);

}  // namespace XK
