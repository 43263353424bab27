// PDF images to OFD image objects, and objects OFD cannot say drawn as
// pictures. Every picture is stored once per document by the SHA-1 of its
// encoded bytes.
#include <chrono>
#include <cmath>
#include <memory>

#include "ofd/convert/CConvert_PDFToOFD.h"
#include "ofd/convert/OfdPackageOutput.h"
#include "ofd/convert/PDFToOFD_p.h"
#include "ofd/convert/PictureEncoding.h"
#include "ofd/page/CImageObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_ImageObject.h"

namespace XK {
namespace {

// Places pictures in OFD image objects, either from a PDF image or by painting another page object
// into a bitmap. Both ways go through StorePicture for a shared resource id, then set the
// boundary, the resource and a CTM that maps the unit square into the boundary's space. The
// boundary has to be known before the CTM, which subtracts its origin, and before ApplyClip, which
// reads it back from the object.
constexpr int kJpegQuality = 75;
constexpr int kJpegQualityIcc = 95;
// Pixels per unit of the holder (points) of a picture of an object.
constexpr float kPictureScale = 2.0f;

}  // namespace

uint32_t CConvert_PDFToOFD::StorePicture(const std::string& bytes, const std::wstring& format) {
    if (bytes.empty()) return 0;
    const std::string digest = Sha1Of(bytes);
    if (digest.empty()) return 0;
    // The format is part of the key, so equal bytes stored as two formats stay two resources.
    // Failures are not remembered.
    const std::string key = digest + std::string(format.begin(), format.end());
    auto known = m_pictures.find(key);
    if (known != m_pictures.end()) return known->second;
    const uint32_t id = AddImageResource(m_document, bytes, format);
    if (id) m_pictures.emplace(key, id);
    return id;
}

// True also covers an image that is left out as too large or whose boundary is unusable; out is
// then untouched. False means that no picture could be made from the source.
bool CConvert_PDFToOFD::ConvertImage(const CPDF_ImageObject& image, CImageObject* out, const CFX_Matrix& m) {
    const CPDF_ImageSource* source = image.m_pSource.get();
    if (!source || source->width <= 0 || source->height <= 0) return false;
    uint32_t resource = 0;
    // A plain JPEG is stored byte for byte, with no decoding and no second loss of quality, so the
    // bitmap size bound does not apply to it.
    if (!source->plainJpeg.empty()) {
        resource = StorePicture(source->plainJpeg, L"jpg");
    } else {
        if (!CFX_DIBitmap::IsSizeAllowed(source->width, source->height)) {
            Note("an image larger than the bitmap bound is left out");
            return true;
        }
        std::unique_ptr<CFX_DIBitmap> bitmap = source->Decode();
        if (!bitmap) return false;
        std::string bytes;
        // JPEG has no alpha channel, so only opaque pictures that are not masks use it. If that
        // path yields no resource, PNG is tried next.
        if (IsOpaque(*bitmap) && !source->isMask) {
            if (EncodeJpegBgra(*bitmap, source->iccBased ? kJpegQualityIcc : kJpegQuality, bytes))
                resource = StorePicture(bytes, L"jpg");
        }
        if (!resource && EncodePngRgba(*bitmap, bytes)) resource = StorePicture(bytes, L"png");
    }
    if (!resource) return false;
    const CFX_FloatRect unit{0, 0, 1, 1};
    const OfdBox boundary = MappedBoundary(image.m_Matrix.TransformRect(unit), m);
    if (!IsUsableBox(boundary)) return true;
    out->SetBoundary(boundary);
    out->SetResourceID(resource);
    // The picture's top row at the image space's top (v = 1).
    const CFX_Matrix ctm = CFX_Matrix::Concat(CFX_Matrix::Concat(CFX_Matrix(1, 0, 0, -1, 0, 1), image.m_Matrix),
                                              CFX_Matrix::Concat(m, CFX_Matrix::Translation(-boundary.x, -boundary.y)));
    // The flip sends the picture's (0, 0) to (0, 1). With an image matrix of 200 0 0 100 50 60,
    // the top left corner is thus the holder point (50, 160) before m applies.
    out->SetCTM(ToOfdMatrix(ctm));
    const CPDF_GeneralState::Data* general = image.m_GeneralState.GetObject();
    if (general && !source->isMask) {
        // Rounded, not cut: 0.5 gives 128. A result of 255 is not written.
        const int alpha = static_cast<int>(std::lround(general->fillAlpha * 255.0f));
        if (alpha < 255) out->SetAlpha(alpha);
    }
    ApplyClip(image, out, m);
    return true;
}

bool CConvert_PDFToOFD::Rasterise(const CPDF_PageObject& object, CImageObject* out, const CFX_Matrix& m) {
    const auto started = std::chrono::steady_clock::now();
    const CFX_FloatRect box = object.GetRect();
    // Written as negated comparisons so that NaN edges are refused as well.
    if (!object.m_pPainter || !(box.left < box.right) || !(box.bottom < box.top)) return false;
    const double w = std::ceil((box.right - box.left) * kPictureScale);
    const double h = std::ceil((box.top - box.bottom) * kPictureScale);
    // The limits are tested while the sizes are still doubles, because casting an out-of-range
    // double to an integer is undefined. A box 10.2 points wide needs 21 pixels (20.4 rounded up).
    if (!(w >= 1 && h >= 1) || w > 2147483647.0 || h > 2147483647.0 ||
        !CFX_DIBitmap::IsSizeAllowed(static_cast<int64_t>(w), static_cast<int64_t>(h))) {
        Note("an object too large for a picture is left out");
        return false;
    }
    auto bitmap = CFX_DIBitmap::Create(static_cast<int>(w), static_cast<int>(h), DibFormat::kBgra);
    if (!bitmap) return false;
    // The holder's box onto the bitmap, its top at row 0.
    const CFX_Matrix toPixels(kPictureScale, 0, 0, -kPictureScale, -box.left * kPictureScale, box.top * kPictureScale);
    // For a box from (10, 20) to (110, 70), toPixels sends (10, 70) to (0, 0) and (110, 20) to
    // (200, 100), which is the whole bitmap.
    if (!object.m_pPainter->Paint(toPixels, *bitmap)) {
        Note("an object could not be drawn as a picture");
        return false;
    }
    std::string png;
    if (!EncodePngRgba(*bitmap, png)) return false;
    const uint32_t resource = StorePicture(png, L"png");
    if (!resource) return false;
    const OfdBox boundary = MappedBoundary(box, m);
    if (!IsUsableBox(boundary)) return false;
    out->SetBoundary(boundary);
    out->SetResourceID(resource);
    // The unit square onto the box's corners, through m.
    const CFX_Matrix unitToHolder(box.right - box.left, 0, 0, -(box.top - box.bottom), box.left, box.top);
    const CFX_Matrix ctm =
        CFX_Matrix::Concat(unitToHolder, CFX_Matrix::Concat(m, CFX_Matrix::Translation(-boundary.x, -boundary.y)));
    out->SetCTM(ToOfdMatrix(ctm));
    // Count and time grow only for finished pictures; earlier returns add nothing.
    ++m_rasterised;
    m_rasteriseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

}  // namespace XK
