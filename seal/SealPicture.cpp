#include "seal/SealPicture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QPainter>

#include "app/helpers/BitmapImage.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/SealImage.h"
#include "ofd/render/RenderPage.h"
#include "ofd/seal/CDerNode.h"
#include "ofd/seal/SealReaders.h"

namespace {

bool StartsWith(std::span<const uint8_t> bytes, const char* magic) {
    const size_t length = std::strlen(magic);
    return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
}

// Page 0 of the package's first document on opaque white, its crop box
// fitted to the picture with the page's quarter turns.
QImage RenderPackagePicture(std::span<const uint8_t> package) {
    // The stream reads the caller's bytes without owning them; the parser
    // takes its reference.
    XK::IFileStream* stream =
        XK::CreateMemoryStream(const_cast<uint8_t*>(package.data()), package.size(), false);
    std::unique_ptr<XK::CParser> parser(stream ? XK::CreateParserFromStream(stream) : nullptr);
    if (!parser || parser->GetDocumentCount() < 1) return {};
    XK::CDocument* document = parser->GetDocument(XK::DocRef{0, -1});
    XK::CPage* page = document ? document->GetPage(0) : nullptr;
    if (!page) return {};

    int turns = (page->GetRotate() / 90) % 4;
    if (turns < 0) turns += 4;
    const XK::CFX_RectF physical = page->GetBox(0);
    const XK::CFX_RectF crop = page->GetBox(4);
    XK::CFX_Matrix fit;
    XK::CPage::GetDisplayMatrix(fit, crop, 0, 0, kSealPictureSize, kSealPictureSize, turns);
    const XK::CFX_Matrix matrix = XK::CFX_Matrix::Concat(
        XK::CFX_Matrix::Translation(physical.left - crop.left, physical.top - crop.top), fit);
    std::unique_ptr<XK::CFX_DIBitmap> bitmap =
        XK::RenderPageToNewBitmap(page, matrix, kSealPictureSize, kSealPictureSize, 0xFFFFFFFF, nullptr);
    return BitmapToImage(bitmap.get(), QImage::Format_ARGB32);
}

// An image file scaled over the whole picture, on transparent white; the
// picture stays blank when the bytes do not decode.
QImage DecodeImagePicture(std::span<const uint8_t> picture) {
    QImage canvas(kSealPictureSize, kSealPictureSize, QImage::Format_ARGB32);
    canvas.fill(QColor::fromRgba(0x00FFFFFF));
    XK::SealBitmap decoded;
    if (XK::DecodeSealImage(picture.data(), picture.size(), decoded) != XK::SealImageResult::kDecoded ||
        decoded.width <= 0 || decoded.height <= 0)
        return canvas;
    const QImage source(reinterpret_cast<const uchar*>(decoded.pixels.data()), decoded.width, decoded.height,
                        decoded.width * 4, QImage::Format_ARGB32);
    const QImage scaled = source.scaled(kSealPictureSize, kSealPictureSize, Qt::IgnoreAspectRatio,
                                        Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return canvas;
}

}  // namespace

QImage DecodeSealPictureBytes(std::span<const uint8_t> picture) {
    if (picture.empty() || StartsWith(picture, "%PDF")) return {};
    if (StartsWith(picture, "PK")) return RenderPackagePicture(picture);
    return DecodeImagePicture(picture);
}

SealPictureResult BuildSealPicture(std::span<const uint8_t> seal) {
    SealPictureResult result;
    std::unique_ptr<XK::CDerNode> tree = XK::ParseDer(seal.data(), seal.size());
    const XK::SealPicture found = XK::ReadSealPicture(tree.get());
    if (!found.data || found.length == 0) return result;
    result.found = true;
    result.width = static_cast<int>(std::min<uint32_t>(found.width, INT32_MAX));
    result.height = static_cast<int>(std::min<uint32_t>(found.height, INT32_MAX));
    result.image = DecodeSealPictureBytes({found.data, found.length});
    return result;
}

QImage ScaledSealPicture(const QByteArray& bytes, int side) {
    if (bytes.isEmpty() || side <= 0) return {};
    QImage image;
    // A picture that is an OFD package is drawn by the seal picture decoder.
    if (!image.loadFromData(bytes) && bytes.startsWith("PK"))
        image = DecodeSealPictureBytes(
            std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    // Palette and one-bit pictures are turned into colour with alpha
    // first: scaled as they are, a transparent palette entry would lose
    // its alpha and show its colour (often black).
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const float factor = std::max(static_cast<float>(image.width()) / static_cast<float>(side),
                                  static_cast<float>(image.height()) / static_cast<float>(side));
    const int width = std::max(1, static_cast<int>(static_cast<float>(image.width()) / factor));
    const int height = std::max(1, static_cast<int>(static_cast<float>(image.height()) / factor));
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
