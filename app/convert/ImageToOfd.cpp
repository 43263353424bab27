/*
 * Lays one image out on a page of its own physical size and writes that page as an OFD package.
 * ReadImagePageSize takes pixels and resolution from the header and derives the millimetres;
 * ConvertImageFile uses them for the page area, the page box, the object's boundary and its
 * matrix, which therefore have to stay equal. The source is read once for its header and opened a
 * second time as the stream that supplies the media file.
 */
#include "app/convert/ImageToOfd.h"

#include <algorithm>
#include <memory>
#include <string>

#include <QBuffer>
#include <QImageReader>

extern "C" {
#include <tiffio.h>
}

#include "app/SafeFileWriter.h"
#include "app/convert/ConvertSource.h"
#include "app/helpers/AppLog.h"
#include "app/helpers/DocHelpers.h"
#include "ofd/convert/OfdPackageOutput.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CWriteCreator.h"
#include "ofd/page/CContent.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/ImageDecoder.h"

namespace {

// The resolution of an image that states none (the toolkit's default of
// 3780 dots per metre) and of one whose stated resolution is below 1 dpi.
constexpr int kDefaultDpi = 96;

// The images of the file: the directories of a TIFF (its chain of headers
// only), the frames of a GIF (its blocks skipped, nothing decoded); 1 for
// the other kinds.
int ImageCount(const QString& source, const QByteArray& bytes) {
    if (bytes.startsWith("II*") || bytes.startsWith("MM\0*")) {
        TIFF* tif = TIFFOpen(source.toLocal8Bit().constData(), "r");
        // The count only serves the result and the log, so a TIFF that cannot be opened here
        // counts as one image and does not stop the conversion.
        if (!tif) return 1;
        const int count = static_cast<int>(TIFFNumberOfDirectories(tif));
        TIFFClose(tif);
        return std::max(1, count);
    }
    if (bytes.startsWith("GIF")) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "gif");
        // The reader reports 0 when it cannot tell the number of frames, hence the floor of 1.
        return std::max(1, reader.imageCount());
    }
    return 1;
}

}  // namespace

bool ReadImagePageSize(const QByteArray& bytes, ImagePageSize& out, QString* why) {
    // The record is reset here and again on each failure, so the caller never sees a half-filled
    // size.
    out = ImagePageSize{};
    XK::ImageInfo info;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // Stays 0 on the fallback path, which asks for no resolution; the page is then laid out at 96
    // dpi.
    int dotsPerMetre = 0;
    if (XK::ReadImageInfo(data, static_cast<size_t>(bytes.size()), info) == XK::kDecodeFinished) {
        out.width = info.width;
        out.height = info.height;
        dotsPerMetre = info.xDotsPerMetre;
    } else {
        // Kinds the library's readers do not know: the toolkit's reader,
        // for the size its header gives (never a decode).
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        if (reader.supportsOption(QImageIOHandler::Size)) {
            // An unknown size comes back as -1 by -1 and is caught by the test for positive sides
            // below.
            const QSize size = reader.size();
            out.width = size.width();
            out.height = size.height();
        }
    }
    if (out.width <= 0 || out.height <= 0) {
        if (why) *why = QStringLiteral("the image header cannot be read");
        out = ImagePageSize{};
        return false;
    }
    if (!XK::CFX_DIBitmap::IsSizeAllowed(out.width, out.height)) {
        if (why) *why = QStringLiteral("the image is larger than %1 x %2 pixels allow").arg(out.width).arg(out.height);
        out = ImagePageSize{};
        return false;
    }
    // Dots per metre to dots per inch, cut and not rounded: 3780 gives 96.01 and so 96, while
    // 11811 gives 299.9994 and so 299.
    const int dpi = static_cast<int>(static_cast<double>(dotsPerMetre) * 2.54 / 100.0);
    out.dpi = dpi >= 1 ? dpi : kDefaultDpi;
    // Pixels to millimetres at that resolution: 960 pixels at 96 dpi make 254 mm. The vertical
    // side uses the same horizontal resolution, so pixels come out square.
    out.widthMm = static_cast<float>(out.width * 25.4 / out.dpi);
    out.heightMm = static_cast<float>(out.height * 25.4 / out.dpi);
    return true;
}

ImageConversionResult ConvertImageFile(const QString& source, const QString& target, const QString& suffix) {
    ImageConversionResult result;
    QByteArray bytes;
    if (!ReadConversionSource(source, QStringLiteral("an image"), bytes, result.error)) return result;
    QString why;
    if (!ReadImagePageSize(bytes, result.page, &why)) {
        result.error = QStringLiteral("%1: %2").arg(source, why);
        return result;
    }
    // Counted only after the header was accepted; a file refused above keeps the default of 1.
    result.images = ImageCount(source, bytes);
    if (result.images > 1)
        WriteLog(QStringLiteral("ConvertImageFile %1: %2 images, the first one converted").arg(source).arg(result.images),
                 QStringLiteral("OFD_General"));
    const float w = result.page.widthMm;
    const float h = result.page.heightMm;

    std::unique_ptr<XK::CWriteCreator> creator(XK::CreateWriteCreator());
    XK::CDocument* document = creator ? creator->NewDocument(-1) : nullptr;
    if (!document) {
        result.error = QStringLiteral("no document could be made");
        return result;
    }
    TouchDocInfoDates(document);
    document->SetPageArea(0, XK::OfdBox{0, 0, w, h});
    XK::CPage* page = document->InsertPage(-1);
    XK::CContent* content = page ? page->CreateContent() : nullptr;
    XK::CLayer* layer = content ? content->AddLayer(-1) : nullptr;
    // The media file is the source itself, read again as the package is
    // written: its bytes go into the package unchanged and uncopied.
    XK::CStreamRef media = XK::CStreamRef::Adopt(XK::OpenFileStream(source.toStdWString(), XK::kFileReadOnly));
    // Each step gives null or 0 when the one before it failed, so the single test of image below
    // covers page, content, layer, stream and resource.
    const uint32_t resource =
        layer && media ? XK::AddImageResource(document, media, suffix.toLower().toStdWString()) : 0;
    auto* image = resource ? dynamic_cast<XK::CImageObject*>(layer->AddObject(XK::kObjectImage, -1)) : nullptr;
    if (!image) {
        result.error = QStringLiteral("no page could be made");
        return result;
    }
    page->SetBox(0, XK::CFX_RectF{0, 0, w, h});
    image->SetResourceID(resource);
    image->SetAlpha(255);
    image->SetBoundary(XK::OfdBox{0, 0, w, h});
    // An image object fills the unit square, so the matrix stretches it by w and h to cover
    // exactly its boundary.
    image->SetCTM(XK::OfdMatrix{w, 0, 0, h, 0, 0});
    QString error;
    // The creator, and with it the document, must live until this call returns, because the
    // package is produced inside the callback.
    result.ok = WriteStreamSafely(
        target, TargetRule::kReplace,
        [&creator](XK::IFileStream* output) { return XK::WriteOfdPackage(*creator, output); }, &error);
    if (!result.ok) result.error = error;
    return result;
}
