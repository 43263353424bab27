/*
 * Converts a PDF to an OFD package in which each page is a single JPEG picture. Pages are taken in
 * order: each is rendered over white into a bitmap, encoded, stored as a resource and placed over
 * the full area of a new OFD page. Pixel size and page size both derive from the same whole number
 * of points. The package is written only after the last page has succeeded.
 */
#include "ofd/convert/PdfToOfdImages.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ofd/convert/OfdPackageOutput.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CWriteCreator.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/PdfDocument.h"
#include "ofd/pdfext/PdfImageSource.h"

namespace XK {
namespace {

// A point is 1/72 inch, about 0.35278 mm. The pixel and millimetre sizes both use this shorter
// value and would drift apart if only one were changed.
constexpr double kPageImageMmPerPoint = 0.3527;
constexpr double kPageImageDpi = 150.0;
constexpr int kPageImageJpegQuality = 75;

// The drawn page (opaque: it was drawn over white) as RGB rows.
std::vector<uint8_t> RgbRows(const CFX_DIBitmap& bitmap) {
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = bitmap.GetScanline(y);
        // Source pixels are four bytes in the order blue, green, red, alpha; JPEG takes three, so
        // red and blue swap places and alpha is dropped.
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return rgb;
}

// One PDF page into one new OFD page of the document; the bitmap is kept
// between pages of one size.
bool ConvertPage(const PdfDocument& pdf, int index, CDocument* document, std::unique_ptr<CFX_DIBitmap>& bitmap) {
    PdfPageGeometry geometry;
    if (!pdf.GetPageGeometry(index, geometry)) return false;
    std::unique_ptr<PdfPage> page = pdf.LoadPage(index);
    if (!page) return false;
    const PageImageSize size = PageImagePixels(geometry.width, geometry.height);
    if (!CFX_DIBitmap::IsSizeAllowed(size.width, size.height)) return false;
    if (!bitmap || bitmap->GetWidth() != size.width || bitmap->GetHeight() != size.height) {
        // The old bitmap is freed before the new one is made, so two page-sized buffers are not
        // held at once.
        bitmap.reset();
        bitmap = CFX_DIBitmap::Create(size.width, size.height, DibFormat::kBgra);
        if (!bitmap) return false;
    }
    // The bitmap may still hold the previous page, and areas the page does not paint have to come
    // out white.
    bitmap->Clear(0xFFFFFFFFu);
    if (!page->Render(PdfDisplayMatrix(geometry, 0, 0, size.width, size.height, 0), bitmap.get())) return false;
    std::string jpeg;
    const std::vector<uint8_t> rgb = RgbRows(*bitmap);
    if (!EncodeJpeg(rgb.data(), size.width, size.height, 3, kPageImageJpegQuality, jpeg)) return false;

    const float w = PageImageMillimetres(geometry.width);
    const float h = PageImageMillimetres(geometry.height);
    // The second page's size becomes the document's default page area; a
    // one-page document keeps the default it was made with.
    if (index == 1) document->SetPageArea(0, OfdBox{0, 0, w, h});
    CPage* ofdPage = document->InsertPage(-1);
    if (!ofdPage) return false;
    ofdPage->SetBox(0, CFX_RectF{0, 0, w, h});
    CContent* content = ofdPage->GetContent();
    if (!content) content = ofdPage->CreateContent();
    CLayer* layer = content ? content->AddLayer(-1) : nullptr;
    if (!layer) return false;
    const uint32_t resource = AddImageResource(document, jpeg, L"jpg");
    if (!resource) return false;
    auto* image = dynamic_cast<CImageObject*>(layer->AddObject(kObjectImage, -1));
    if (!image) return false;
    image->SetResourceID(resource);
    image->SetAlpha(255);
    image->SetBoundary(OfdBox{0, 0, w, h});
    // An image fills the unit square, which this matrix scales to the page: corner (1, 1) lands on
    // (w, h), in millimetres.
    image->SetCTM(OfdMatrix{w, 0, 0, h, 0, 0});
    return true;
}

}  // namespace

// Fractions of a point are cut before scaling and fractions of a pixel after it: 595.3 points
// count as 595, which is 1239.3 and so 1239 pixels.
PageImageSize PageImagePixels(float widthPoints, float heightPoints) {
    auto pixels = [](float points) {
        const double whole = std::trunc(static_cast<double>(points));
        const double value = whole * kPageImageMmPerPoint / 25.4 * kPageImageDpi;
        // Converting a double outside the int32_t range is undefined, so the range is tested
        // first; NaN fails both comparisons and gives 0 too.
        return value > 0 && value < 2147483647.0 ? static_cast<int32_t>(value) : 0;
    };
    return {pixels(widthPoints), pixels(heightPoints)};
}

float PageImageMillimetres(float points) {
    return static_cast<float>(std::trunc(points)) * static_cast<float>(kPageImageMmPerPoint);
}

// The first page that fails ends the conversion before anything is written to output.
bool ConvertPDFToOFDImages(IFileStream* input, IFileStream* output) {
    if (!input || !output) return false;
    std::unique_ptr<PdfDocument> pdf = PdfDocument::Open(input);
    if (!pdf || pdf->IsLocked()) return false;
    std::unique_ptr<CWriteCreator> creator(CreateWriteCreator());
    CDocument* document = creator ? creator->NewDocument(-1) : nullptr;
    if (!document) return false;
    std::unique_ptr<CFX_DIBitmap> bitmap;
    const int count = pdf->GetPageCount();
    for (int i = 0; i < count; ++i)
        if (!ConvertPage(*pdf, i, document, bitmap)) return false;
    // The pixels are no longer needed, so their memory is released before the package is
    // assembled.
    bitmap.reset();
    return WriteOfdPackage(*creator, output);
}

}  // namespace XK
