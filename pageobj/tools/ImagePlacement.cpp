/*
 * Fits a picture into a page box and finds a picture's pixel size. ReadPictureFile loads a file
 * and leaves the size to ReadPictureBytes, which asks Qt first and the renderer's header reader
 * second. PlaceUprightImage needs only such a size, the box and the page's rotation, and keeps no
 * state.
 */
#include "pageobj/tools/ImagePlacement.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "ofd/package/CFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/ImageDecoder.h"

// Remainders keep their sign in C++, so 4 is added before the second one: -90 gives -1, then 3;
// 450 gives 5, then 1.
int QuarterTurnsOf(int rotate) { return ((rotate / 90) % 4 + 4) % 4; }

ImagePlacement PlaceUprightImage(const XK::CFX_RectF& box, int width, int height, int rotate) {
    ImagePlacement out;
    out.boundary = XK::OfdBox{box.left, box.top, box.width, box.height};
    const int q = QuarterTurnsOf(rotate);
    const float w = box.width, h = box.height;
    const float W = (q == 1 || q == 3) ? h : w;
    const float H = (q == 1 || q == 3) ? w : h;
    // Must precede the divisions below; the result then has its Boundary but only a default ctm.
    if (width <= 0 || height <= 0) return out;
    const float s = std::min(W / static_cast<float>(width), H / static_cast<float>(height));
    const float dw = static_cast<float>(width) * s, dh = static_cast<float>(height) * s;
    const float ex = (W - dw) / 2, ey = (H - dh) / 2;
    // (dw, 0, 0, dh, ex, ey) followed by the turn by -q quarters and the
    // move back into the box, written out so that the zeros are exact.
    switch (q) {
        // A 200 x 100 picture in a 100 x 50 box at 90 degrees: W = 50, H = 100, s = 0.25, dw = 50,
        // dh = 25, ex = 0, ey = 37.5, so the ctm is {0, -50, 25, 0, 37.5, 50}.
        case 1: out.ctm = {0, -dw, dh, 0, ey, h - ex}; break;
        case 2: out.ctm = {-dw, 0, 0, -dh, w - ex, h - ey}; break;
        case 3: out.ctm = {0, dw, -dh, 0, w - ey, ex}; break;
        default: out.ctm = {dw, 0, 0, dh, ex, ey}; break;
    }
    return out;
}

PictureRead ReadPictureBytes(const QByteArray& bytes, QSize& size) {
    size = QSize();
    if (bytes.isEmpty()) return PictureRead::kNotPicture;
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize header = reader.canRead() ? reader.size() : QSize();
        // The limit is in megabytes, hence the shift to bytes; 0 means no limit. At 4 bytes a
        // pixel, 256 MB admits 8192 x 8192.
        const qint64 limit = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
        if (header.width() > 0 && header.height() > 0 &&
            (limit <= 0 || qint64{header.width()} * header.height() * 4 <= limit)) {
            size = header;
            return PictureRead::kRead;
        }
    }
    XK::ImageInfo info;
    const int status =
        XK::ReadImageInfo(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()), info);
    if (status != XK::kDecodeFinished || info.width <= 0 || info.height <= 0) return PictureRead::kNotPicture;
    const bool reduces = info.type == XK::kImageJpeg || info.type == XK::kImageJpx;
    if (!reduces && uint64_t(info.width) * uint64_t(info.height) > XK::CFX_DIBitmap::kMaxPixels)
        return PictureRead::kNotPicture;
    size = QSize(info.width, info.height);
    return PictureRead::kRead;
}

PictureRead ReadPictureFile(const QString& path, PictureFile& out) {
    out = PictureFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) return PictureRead::kMissing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return PictureRead::kMissing;
    // Checked before readAll, so an oversized file is not loaded.
    if (!XK::PartFitsInMemory(file.size())) return PictureRead::kNotPicture;
    out.bytes = file.readAll();
    out.suffix = info.suffix();
    return ReadPictureBytes(out.bytes, out.size);
}
