// PDF to OFD as page images (conversion type 1): every page of the PDF
// becomes one OFD page holding a single image object, the page as the
// reader draws it (contents, annotations, widgets, signature seals) at 150
// dots per inch on white, stored as a JPEG picture of quality 75. The exact
// look of any page is kept; its text and vectors are not.
#pragma once

#include <cstdint>

namespace XK {

class IFileStream;

// The picture size of a page of width x height points: each truncated to
// whole points, then scaled by 0.3527 mm per point at 150 dots per inch and
// truncated (A4, 595 x 842 pt, gives 1239 x 1753 pixels).
struct PageImageSize {
    int32_t width = 0;
    int32_t height = 0;
};
PageImageSize PageImagePixels(float widthPoints, float heightPoints);

// The OFD page size in millimetres of such a page: the whole points times
// 0.3527 in single precision (A4 gives 209.8565 x 296.9734 mm).
float PageImageMillimetres(float points);

// Reads the PDF from input and writes the OFD package to output; neither
// reference is taken over. The whole document is converted; no option is
// read. False for a null stream, a file that is not a PDF or needs a
// password, a page that cannot be loaded, drawn or encoded, a picture the
// bitmap bound refuses, or a package that cannot be written whole; nothing
// counts as converted then.
bool ConvertPDFToOFDImages(IFileStream* input, IFileStream* output);

}  // namespace XK
