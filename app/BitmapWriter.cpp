#include "app/BitmapWriter.h"

#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "app/ExportNaming.h"
#include "app/SafeFileWriter.h"

namespace {

// B, G, R bytes of pixel x of a row, opaque.
void PixelToRgb(const XK::CFX_DIBitmap& bitmap, const uint8_t* row, int x, uint8_t& r, uint8_t& g,
                uint8_t& b) {
    switch (bitmap.GetFormat()) {
        case XK::DibFormat::kBgra: {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            // Premultiplied over white: c + (255 - a).
            const uint8_t lift = static_cast<uint8_t>(255 - p[3]);
            b = static_cast<uint8_t>(std::min(255, p[0] + lift));
            g = static_cast<uint8_t>(std::min(255, p[1] + lift));
            r = static_cast<uint8_t>(std::min(255, p[2] + lift));
            return;
        }
        case XK::DibFormat::kBgr: {
            const uint8_t* p = row + static_cast<size_t>(x) * 3;
            b = p[0];
            g = p[1];
            r = p[2];
            return;
        }
        default:
            r = g = b = row[x];
            return;
    }
}

bool IsOpaqueBgra(const XK::CFX_DIBitmap& bitmap) {
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (row[static_cast<size_t>(x) * 4 + 3] != 0xFF) return false;
    }
    return true;
}

// The bitmap as a QImage in RGB32. An opaque kBgra bitmap is wrapped without
// a copy (its bytes are RGB32's); the image must not outlive the bitmap.
QImage ToImage(const XK::CFX_DIBitmap& bitmap) {
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (bitmap.GetFormat() == XK::DibFormat::kBgra && IsOpaqueBgra(bitmap))
        return QImage(bitmap.GetBuffer(), width, height, bitmap.GetPitch(), QImage::Format_RGB32);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            uint8_t r, g, b;
            PixelToRgb(bitmap, row, x, r, g, b);
            out[x] = qRgb(r, g, b);
        }
    }
    return image;
}

bool EncodeWithQt(const XK::CFX_DIBitmap& bitmap, const char* format, int quality, QByteArray& out) {
    QImage image = ToImage(bitmap);
    if (image.isNull()) return false;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    return writer.write(image);
}

// ---- GIF ----------------------------------------------------------------------

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int size) {
    auto* out = static_cast<QByteArray*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), size);
    return size;
}

bool EncodeGif(const XK::CFX_DIBitmap& bitmap, QByteArray& out) {
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // The logical screen of a GIF is 16 bits wide and high.
    if (width > 0xFFFF || height > 0xFFFF) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            PixelToRgb(bitmap, row, x, red[i], green[i], blue[i]);
        }
    }
    GifColorType palette[256] = {};
    int paletteSize = 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &paletteSize,
                          red.data(), green.data(), blue.data(), indices.data(),
                          palette) != GIF_OK)
        return false;
    // The colour table of a GIF has a power-of-two size; the unused entries
    // stay black.
    ColorMapObject* map = GifMakeMapObject(256, palette);
    if (!map) return false;

    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                         width) == GIF_OK;
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

// ---- TIFF ---------------------------------------------------------------------

// A growable memory file for libtiff's client I/O.
struct TiffMemory {
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

tmsize_t TiffRead(thandle_t handle, void* data, tmsize_t size) {
    auto* file = static_cast<TiffMemory*>(handle);
    if (size <= 0 || file->position >= file->bytes.size()) return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), file->bytes.size() - file->position);
    std::memcpy(data, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t TiffWrite(thandle_t handle, void* data, tmsize_t size) {
    auto* file = static_cast<TiffMemory*>(handle);
    if (size <= 0) return 0;
    const uint64_t end = file->position + static_cast<uint64_t>(size);
    if (end > file->bytes.size()) file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->position, data, static_cast<size_t>(size));
    file->position = end;
    return size;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<TiffMemory*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    file->position = base + offset;
    return file->position;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffMemory*>(handle)->bytes.size(); }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

bool EncodeTiff(const XK::CFX_DIBitmap& bitmap, QByteArray& out) {
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    TiffMemory memory;
    TIFF* tiff = TIFFClientOpen("page", "w", &memory, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                TiffSize, TiffMap, TiffUnmap);
    if (!tiff) return false;
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
              TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    std::vector<uint8_t> line(static_cast<size_t>(width) * 3);
    for (int y = 0; ok && y < height; ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < width; ++x) {
            uint8_t* rgb = line.data() + static_cast<size_t>(x) * 3;
            PixelToRgb(bitmap, row, x, rgb[0], rgb[1], rgb[2]);
        }
        ok = TIFFWriteScanline(tiff, line.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    ok = TIFFFlush(tiff) == 1 && ok;
    TIFFClose(tiff);
    if (!ok || memory.bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    out = QByteArray(reinterpret_cast<const char*>(memory.bytes.data()),
                     static_cast<qsizetype>(memory.bytes.size()));
    return true;
}

}  // namespace

std::optional<ImageFileFormat> ImageFileFormatFromSuffix(const QString& suffix) {
    const QString s = suffix.toLower();
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg")) return ImageFileFormat::kJpeg;
    if (s == QLatin1String("bmp")) return ImageFileFormat::kBmp;
    if (s == QLatin1String("png")) return ImageFileFormat::kPng;
    if (s == QLatin1String("gif")) return ImageFileFormat::kGif;
    if (s == QLatin1String("tif") || s == QLatin1String("tiff")) return ImageFileFormat::kTiff;
    return std::nullopt;
}

bool EncodeBitmap(const XK::CFX_DIBitmap& bitmap, ImageFileFormat format, QByteArray& out) {
    out.clear();
    if (bitmap.IsMask() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return false;
    switch (format) {
        case ImageFileFormat::kJpeg: return EncodeWithQt(bitmap, "jpeg", 75, out);
        case ImageFileFormat::kBmp: return EncodeWithQt(bitmap, "bmp", -1, out);
        case ImageFileFormat::kPng: return EncodeWithQt(bitmap, "png", -1, out);
        case ImageFileFormat::kGif: return EncodeGif(bitmap, out);
        case ImageFileFormat::kTiff: return EncodeTiff(bitmap, out);
    }
    return false;
}

bool WriteBitmapFile(const XK::CFX_DIBitmap& bitmap, ImageFileFormat format, const QString& path,
                     TargetRule rule, QString* error) {
    QByteArray bytes;
    if (path.isEmpty() || !EncodeBitmap(bitmap, format, bytes)) return false;
    return WriteFileSafely(path, bytes, rule, error);
}

bool WriteBitmap(const XK::CFX_DIBitmap* bitmap, int formatCode, const QString& path) {
    if (!bitmap) return false;
    switch (formatCode) {
        case kExportJpeg: return WriteBitmapFile(*bitmap, ImageFileFormat::kJpeg, path);
        case kExportBmp: return WriteBitmapFile(*bitmap, ImageFileFormat::kBmp, path);
        case kExportPng: return WriteBitmapFile(*bitmap, ImageFileFormat::kPng, path);
        default: return false;
    }
}
