/*
 * Encodes page bitmaps as image files in memory and hands the bytes to the safe file writer.
 * EncodeBitmap picks the path by format: Qt for JPEG and BMP, a PNG encoder built here on igzip,
 * giflib for GIF and libtiff for TIFF; apart from the alpha PNG, transparent pixels are laid over
 * white. CTiffPageWriter is the exception to encoding in memory: it lets libtiff write straight
 * into the safe writer's stream, in the order Open, AddPage for each page, Commit, and Cancel
 * drops whatever was not committed.
 */
#include "app/BitmapWriter.h"

#include <gif_lib.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <tiffio.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "app/ExportNaming.h"
#include "app/SafeFileWriter.h"
#include "app/helpers/BitmapImage.h"

namespace {

// R, G, B bytes of pixel x of a row, opaque.
void PixelToRgb(const XK::CFX_DIBitmap& bitmap, const uint8_t* row, int x, uint8_t& r, uint8_t& g,
                uint8_t& b) {
    // The GIF and TIFF encoders fetch single pixels through here; the PNG path converts whole rows
    // with RowToRgb instead.
    const QRgb pixel = BitmapPixelOverWhite(bitmap, row, x);
    r = static_cast<uint8_t>(qRed(pixel));
    g = static_cast<uint8_t>(qGreen(pixel));
    b = static_cast<uint8_t>(qBlue(pixel));
}

bool EncodeWithQt(const XK::CFX_DIBitmap& bitmap, const char* format, int quality, QByteArray& out) {
    // An opaque bitmap is shown without a copy; the image lives no longer.
    QImage image = BitmapOverWhite(&bitmap);
    if (image.isNull()) return false;
    QBuffer buffer(&out);
    // The buffer writes into out itself, so out must outlive the writer and grows as the image is
    // encoded.
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's own default in force; the BMP call passes -1 for
    // this.
    if (quality >= 0) writer.setQuality(quality);
    return writer.write(image);
}

// ---- PNG ----------------------------------------------------------------------

// The rows of a page are made RGB (RGBA for a picture with its alpha) and
// filtered with Up (each byte less the byte above it) in one pass, a strip at a time, and the strips are fed to
// ISA-L's igzip at level 1 as one zlib stream. Up is what the adaptive
// search picks for most rows of a page (white above white, text columns
// over text columns), and igzip at level 1 deflates such rows at memory
// speed; the buffers are kept per thread from one page to the next.
constexpr int kPngStripRows = 32;
constexpr uint8_t kPngFilterUp = 2;

// Working memory of EncodePng. The two rows swap roles after each converted row, so the row above
// is at hand without a copy.
struct PngScratch {
    std::vector<uint8_t> rows[2];  // RGB(A) of the previous and the current row
    std::vector<uint8_t> strip;    // filtered rows, each with its filter byte
    std::vector<uint8_t> level;    // igzip's level buffer
    std::vector<uint8_t> stream;   // the zlib stream
};

// One set of buffers per thread lets several threads encode at once without a lock. The vectors
// keep their capacity after a page, so what a page leaves in them must be overwritten or cleared
// by the next.
PngScratch& ThreadPngScratch() {
    thread_local PngScratch scratch;
    return scratch;
}

// The row's pixels as opaque RGB bytes.
#if defined(__x86_64__)
// The premultiplied BGRA pixels over white as RGB, four at a time: the
// saturating add of 255 - a is the scalar loop's min(255, c + 255 - a).
// Returns how many pixels it converted (a multiple of four).
__attribute__((target("ssse3"))) int BgraToRgbOverWhiteSsse3(const uint8_t* row, int width, uint8_t* rgb) {
    // The first mask copies each pixel's alpha over all four of its bytes. The second puts B, G, R
    // into R, G, B order and packs four pixels into 12 bytes; its -1 entries give zeros in the
    // last four.
    const __m128i alphas = _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    int x = 0;
    for (; x + 4 <= width; x += 4, row += 16, rgb += 12) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        // XOR with 0xFF gives 255 - a in each byte. A colour of 64 with alpha 128 gets a lift of
        // 127 and becomes 191.
        const __m128i lift = _mm_xor_si128(_mm_shuffle_epi8(pixels, alphas), ones);
        const __m128i out = _mm_shuffle_epi8(_mm_adds_epu8(pixels, lift), order);
        // The result goes through a 16-byte buffer and 12 bytes are copied, because a direct
        // 16-byte store for the last pixels could run 4 bytes past the end of the output row.
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), out);
        std::memcpy(rgb, bytes, 12);
    }
    return x;
}

// SSSE3 is not part of the x86-64 baseline, so the processor is asked before the function built
// for it is called; the answer is kept for later rows.
bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

void RowToRgb(const XK::CFX_DIBitmap& bitmap, const uint8_t* row, int width, uint8_t* rgb) {
    switch (bitmap.GetFormat()) {
        case XK::DibFormat::kBgra:
#if defined(__x86_64__)
            if (HasSsse3()) {
                // The vector code leaves up to three pixels to the loop below. For a width of 10
                // it converts 8, row moves on by 32 bytes, rgb by 24, and 2 pixels remain.
                const int done = BgraToRgbOverWhiteSsse3(row, width, rgb);
                row += static_cast<size_t>(done) * 4;
                rgb += static_cast<size_t>(done) * 3;
                width -= done;
            }
#endif
            for (int x = 0; x < width; ++x, row += 4, rgb += 3) {
                // Premultiplied over white: c + (255 - a).
                const int lift = 255 - row[3];
                rgb[0] = static_cast<uint8_t>(std::min(255, row[2] + lift));
                rgb[1] = static_cast<uint8_t>(std::min(255, row[1] + lift));
                rgb[2] = static_cast<uint8_t>(std::min(255, row[0] + lift));
            }
            return;
        case XK::DibFormat::kBgr:
            for (int x = 0; x < width; ++x, row += 3, rgb += 3) {
                rgb[0] = row[2];
                rgb[1] = row[1];
                rgb[2] = row[0];
            }
            return;
        default:
            // Formats other than the two above are read as one grey byte per pixel, repeated for
            // the three colours.
            for (int x = 0; x < width; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = row[x];
            return;
    }
}

// A kBgra row as straight RGBA bytes: the colours unpremultiplied (rounded
// to nearest), clear pixels all zero.
void RowToRgba(const uint8_t* row, int width, uint8_t* rgba) {
    for (int x = 0; x < width; ++x, row += 4, rgba += 4) {
        const int a = row[3];
        // Opaque pixels need no division and clear ones would divide by zero, so just the alphas
        // between go through the unpremultiplying.
        if (a == 255) {
            rgba[0] = row[2];
            rgba[1] = row[1];
            rgba[2] = row[0];
        } else if (a == 0) {
            rgba[0] = rgba[1] = rgba[2] = 0;
        } else {
            const uint32_t argb = XK::UnpremultiplyBgra(row);
            rgba[0] = static_cast<uint8_t>(argb >> 16);
            rgba[1] = static_cast<uint8_t>(argb >> 8);
            rgba[2] = static_cast<uint8_t>(argb);
        }
        rgba[3] = static_cast<uint8_t>(a);
    }
}

// PNG stores its integers with the high byte first; shifting gives that order whatever the
// machine's own is.
void AppendBigEndian(QByteArray& out, uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

// Length, type, data and the CRC of type and data.
void AppendPngChunk(QByteArray& out, const char type[4], const uint8_t* data, size_t size) {
    // The length counts the data alone, while the CRC also covers the four type bytes, hence size
    // + 4 below. An IEND chunk has length 0 and a CRC over its type.
    AppendBigEndian(out, static_cast<uint32_t>(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size > 0) out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The address is taken after both appends, since either can move the array's memory.
    const auto* typed = reinterpret_cast<const uint8_t*>(out.constData() + start);
    AppendBigEndian(out, crc32_gzip_refl(0, typed, size + 4));
}

// Runs igzip over the input until it is taken whole (and, at the end, until
// the stream is closed), growing the output as it fills.
bool DeflateInto(isal_zstream& z, std::vector<uint8_t>& stream, const uint8_t* data, size_t size, bool last) {
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = static_cast<uint32_t>(size);
    z.end_of_stream = last ? 1 : 0;
    z.flush = NO_FLUSH;
    for (;;) {
        // Growth happens when the output is exactly full, so the old size is also the number of
        // bytes written. A full 65536-byte stream becomes 131072 bytes. next_out is set anew
        // because resize can move the vector, and passing size-limited chunks keeps avail_out
        // within 32 bits.
        if (z.avail_out == 0) {
            const size_t used = stream.size();
            stream.resize(std::max<size_t>(used * 2, 1 << 16));
            z.next_out = stream.data() + used;
            z.avail_out = static_cast<uint32_t>(std::min<size_t>(stream.size() - used, UINT32_MAX));
        }
        if (isal_deflate(&z) != COMP_OK) return false;
        // On the last strip, consumed input is not enough: igzip may still hold compressed bytes
        // and the zlib checksum, so the loop goes on until its state says the stream has ended.
        if (z.avail_in == 0 && (!last || z.internal_state.state == ZSTATE_END)) return true;
    }
}

// alpha: RGBA from a kBgra bitmap (colour type 6), else opaque RGB (type 2).
bool EncodePng(const XK::CFX_DIBitmap& bitmap, bool alpha, QByteArray& out) {
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (alpha && bitmap.GetFormat() != XK::DibFormat::kBgra) return false;
    // The test below admits rows of up to 33554432 bytes with their filter byte, which is 11184810
    // RGB pixels. It also keeps a strip of 32 rows within 2^30 bytes, so its size fits igzip's
    // 32-bit avail_in.
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    // One zlib stream of filtered rows must fit one IDAT chunk's 31-bit size.
    if (rowBytes + 1 > (size_t{1} << 30) / kPngStripRows) return false;

    // The row comparison below covers just the bytes that hold pixels, so padding at the end of a
    // scanline cannot make equal rows differ.
    const size_t sourceRowBytes = static_cast<size_t>(width) * static_cast<size_t>(bitmap.GetBytesPerPixel());

    PngScratch& scratch = ThreadPngScratch();
    // Both rows must be zero at the start: the filter takes the row above the first one as zeros,
    // and the buffers may still hold the previous page.
    for (std::vector<uint8_t>& row : scratch.rows) row.assign(rowBytes, 0);
    scratch.strip.resize((rowBytes + 1) * kPngStripRows);
    scratch.level.resize(ISAL_DEF_LVL1_DEFAULT);
    // A page of text deflates to a few per cent; the stream grows when not.
    scratch.stream.resize(std::max<size_t>(1 << 16, rowBytes * static_cast<size_t>(height) / 16));

    isal_zstream z;
    isal_deflate_init(&z);
    // The level, its buffer and the zlib wrapper are set after the init, which resets these
    // fields. The level buffer must not be resized while the stream is in use.
    z.level = 1;
    z.level_buf = scratch.level.data();
    z.level_buf_size = static_cast<uint32_t>(scratch.level.size());
    z.gzip_flag = IGZIP_ZLIB;
    z.next_out = scratch.stream.data();
    z.avail_out = static_cast<uint32_t>(scratch.stream.size());

    int current = 0;
    for (int y0 = 0; y0 < height; y0 += kPngStripRows) {
        // The last strip may be shorter: a height of 70 gives strips of 32, 32 and 6 rows, and y0
        // + rows reaching the height marks the end of the stream.
        const int rows = std::min(kPngStripRows, height - y0);
        uint8_t* filtered = scratch.strip.data();
        for (int y = y0; y < y0 + rows; ++y, filtered += rowBytes + 1) {
            filtered[0] = kPngFilterUp;
            // A row that repeats the one above (most of a page: white
            // margins, gaps between lines) filters to zeros, and its
            // converted bytes are the row above's.
            if (y > 0 && std::memcmp(bitmap.GetScanline(y), bitmap.GetScanline(y - 1), sourceRowBytes) == 0) {
                // current is not flipped here. If row 1 repeats row 0, rows[0] still holds the
                // right bytes as the row above when row 2 is converted into rows[1].
                std::memset(filtered + 1, 0, rowBytes);
                continue;
            }
            const uint8_t* above = scratch.rows[current ^ 1].data();  // zeros above the first row
            uint8_t* rgb = scratch.rows[current].data();
            if (alpha)
                RowToRgba(bitmap.GetScanline(y), width, rgb);
            else
                RowToRgb(bitmap, bitmap.GetScanline(y), width, rgb);
            // The difference wraps modulo 256, as the PNG filter requires: 10 below 250 is stored
            // as 16, and the decoder's 250 + 16 wraps back to 10.
            for (size_t i = 0; i < rowBytes; ++i) filtered[i + 1] = static_cast<uint8_t>(rgb[i] - above[i]);
            current ^= 1;
        }
        if (!DeflateInto(z, scratch.stream, scratch.strip.data(), (rowBytes + 1) * static_cast<size_t>(rows),
                         y0 + rows >= height))
            return false;
    }
    // The vector is usually larger than what was written, so the length comes from igzip's count.
    // A PNG chunk cannot be longer than 2^31 - 1 bytes.
    const size_t streamSize = z.total_out;
    if (streamSize > 0x7FFFFFFF) return false;

    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    // The bytes around the stream come to 57: the signature 8, the IHDR chunk 25, the IDAT frame
    // 12 and the IEND chunk 12. So 64 spares a reallocation.
    out.reserve(static_cast<qsizetype>(streamSize) + 64);
    out.append(kSignature, 8);
    // The last three bytes stay zero: deflate compression, the standard filter method and no
    // interlacing.
    uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        // The size is written high byte first; a width of 300 becomes 0, 0, 1, 44.
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = alpha ? 6 : 2;  // RGBA or RGB
    AppendPngChunk(out, "IHDR", header, sizeof header);
    AppendPngChunk(out, "IDAT", scratch.stream.data(), streamSize);
    AppendPngChunk(out, "IEND", nullptr, 0);
    return true;
}

// ---- GIF ----------------------------------------------------------------------

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int size) {
    // UserData is the array given to EGifOpen. The full size is returned because giflib takes any
    // other count as a failed write.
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
    // The quantizer wants red, green and blue as separate planes and fills indices with one
    // palette index per pixel.
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bitmap.GetScanline(y);
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            PixelToRgb(bitmap, row, x, red[i], green[i], blue[i]);
        }
    }
    // The zeroed palette matters when the quantizer finds fewer than 256 colours: the map below
    // takes all 256 entries regardless.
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
    // The file is closed even after an error, since closing also frees gif; "&& ok" stands last so
    // that an earlier failure cannot skip the close.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // giflib made its own copy of the map for the screen description, so this one is still ours to
    // free.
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
    // A write beyond the end fills the gap with zeros: with 8 bytes held, 4 bytes written at
    // position 10 make 14, and bytes 8 and 9 are zero.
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
    // The offset is unsigned, so a step backwards arrives as a huge number and the addition wraps
    // to the right place. Nothing is resized here; that waits for the next write.
    file->position = base + offset;
    return file->position;
}

// There is nothing to close, as the storage belongs to whoever opened the TIFF. CTiffPageWriter
// uses this function and the two mapping ones as well.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<TiffMemory*>(handle)->bytes.size(); }
// Returning 0 says that the file cannot be mapped, which makes libtiff use the read function.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

bool EncodeTiff(const XK::CFX_DIBitmap& bitmap, QByteArray& out) {
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    // libtiff keeps the address of memory, so it must live until TIFFClose has returned.
    TiffMemory memory;
    TIFF* tiff = TIFFClientOpen("page", "w", &memory, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                TiffSize, TiffMap, TiffUnmap);
    if (!tiff) return false;
    // The strip size stands last in the chain because libtiff works it out from the width, samples
    // and bits already set.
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
    // The flush comes before the close because TIFFClose returns nothing, so a failed last write
    // would go unnoticed. It runs even when ok is already false.
    ok = TIFFFlush(tiff) == 1 && ok;
    TIFFClose(tiff);
    if (!ok || memory.bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    out = QByteArray(reinterpret_cast<const char*>(memory.bytes.data()),
                     static_cast<qsizetype>(memory.bytes.size()));
    return true;
}

}  // namespace

// The suffix is expected without its dot, in any case; "TIFF" and "tif" both give kTiff, and an
// unknown or empty one gives nothing.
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
    // Empty bitmaps and masks are turned away here, so the encoders can rely on a positive size
    // and on pixels that carry colour or grey.
    if (bitmap.IsMask() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return false;
    switch (format) {
        case ImageFileFormat::kJpeg: return EncodeWithQt(bitmap, "jpeg", 75, out);
        case ImageFileFormat::kBmp: return EncodeWithQt(bitmap, "bmp", -1, out);
        case ImageFileFormat::kPng: return EncodePng(bitmap, false, out);
        case ImageFileFormat::kGif: return EncodeGif(bitmap, out);
        case ImageFileFormat::kTiff: return EncodeTiff(bitmap, out);
    }
    return false;
}

bool EncodeAlphaPng(const XK::CFX_DIBitmap& bitmap, QByteArray& out) {
    out.clear();
    // EncodePng refuses any format but kBgra when alpha is asked for. out is emptied on failure so
    // that a caller never sees part of a file.
    if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || !EncodePng(bitmap, true, out)) {
        out.clear();
        return false;
    }
    return true;
}

bool WriteBitmapFile(const XK::CFX_DIBitmap& bitmap, ImageFileFormat format, const QString& path,
                     TargetRule rule, QString* error, FileSync sync) {
    QByteArray bytes;
    // The picture is encoded completely before the path is touched, so a failed encoding leaves an
    // existing file as it was. error is not set in that case, as just the file writer fills it.
    if (path.isEmpty() || !EncodeBitmap(bitmap, format, bytes)) return false;
    return WriteFileSafely(path, bytes, rule, error, sync);
}

bool WriteBitmap(const XK::CFX_DIBitmap* bitmap, int formatCode, const QString& path) {
    if (!bitmap) return false;
    // The export codes cover JPEG, BMP and PNG; any other code is refused without writing.
    switch (formatCode) {
        case kExportJpeg: return WriteBitmapFile(*bitmap, ImageFileFormat::kJpeg, path);
        case kExportBmp: return WriteBitmapFile(*bitmap, ImageFileFormat::kBmp, path);
        case kExportPng: return WriteBitmapFile(*bitmap, ImageFileFormat::kPng, path);
        default: return false;
    }
}

// ---- multi-page TIFF ---------------------------------------------------------------

// libtiff's client I/O over the safe writer's stream.
struct CTiffPageWriter::Io {
    XK::CStreamRef stream;
    TIFF* tiff = nullptr;
    uint64_t position = 0;
    uint64_t size = 0;
    bool failed = false;

    static tmsize_t Read(thandle_t handle, void* data, tmsize_t count) {
        auto* io = static_cast<Io*>(handle);
        if (count <= 0 || io->position >= io->size) return 0;
        const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), io->size - io->position);
        if (!io->stream->ReadBlock(data, io->position, static_cast<size_t>(n))) return 0;
        io->position += n;
        return static_cast<tmsize_t>(n);
    }
    static tmsize_t Write(thandle_t handle, void* data, tmsize_t count) {
        auto* io = static_cast<Io*>(handle);
        if (count <= 0) return 0;
        // libtiff seeks past the end to align what it writes; the stream
        // takes no holes, so the gap is written as zeros.
        if (io->position > io->size) {
            // With size 101 and position 104, three zeros go to offset 101 first; size then
            // becomes 104 and the data follows directly.
            const std::vector<uint8_t> zeros(static_cast<size_t>(io->position - io->size), 0);
            if (!io->stream->WriteBlock(zeros.data(), io->size, zeros.size())) {
                io->failed = true;
                return 0;
            }
            io->size = io->position;
        }
        if (!io->stream->WriteBlock(data, io->position, static_cast<size_t>(count))) {
            io->failed = true;
            return 0;
        }
        io->position += static_cast<uint64_t>(count);
        io->size = std::max(io->size, io->position);
        return count;
    }
    static toff_t Seek(thandle_t handle, toff_t offset, int whence) {
        auto* io = static_cast<Io*>(handle);
        const uint64_t base = whence == SEEK_CUR ? io->position : whence == SEEK_END ? io->size : 0;
        // Seeking moves the position alone and may go past the end; Write closes the gap if
        // something is written there.
        io->position = base + offset;
        return io->position;
    }
    static toff_t Size(thandle_t handle) { return static_cast<Io*>(handle)->size; }
};

CTiffPageWriter::CTiffPageWriter() = default;

CTiffPageWriter::~CTiffPageWriter() { Cancel(); }

// Just the first reason is kept, as later errors tend to follow from it. The failure lasts until
// the next Open, and returning false lets callers end with "return Fail(...)".
bool CTiffPageWriter::Fail(const QString& reason) {
    m_failed = true;
    if (m_error.isEmpty()) m_error = reason;
    return false;
}

bool CTiffPageWriter::Open(const QString& target, float xResolution, float yResolution, TargetRule rule) {
    // A document still under way is dropped first, so one writer can serve several files in turn.
    Cancel();
    m_failed = false;
    m_error.clear();
    m_pages = 0;
    m_xResolution = xResolution;
    m_yResolution = yResolution;
    if (!m_file.Open(target, rule)) return Fail(m_file.ErrorText());
    // Io lives on the heap because libtiff holds its address as the handle until the close.
    m_io = std::make_unique<Io>();
    m_io->stream = m_file.Stream();
    if (!m_io->stream) return Fail(m_file.ErrorText());
    m_io->tiff = TIFFClientOpen("export", "w", m_io.get(), &Io::Read, &Io::Write, &Io::Seek, TiffClose, &Io::Size,
                                TiffMap, TiffUnmap);
    if (!m_io->tiff) return Fail(QStringLiteral("%1: the TIFF could not be started").arg(target));
    return true;
}

bool CTiffPageWriter::AddPage(const XK::CFX_DIBitmap& bitmap) {
    if (m_failed || !m_io || !m_io->tiff) return false;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    if (bitmap.IsMask() || width <= 0 || height <= 0) return Fail(QStringLiteral("a page has no pixels"));
    TIFF* tiff = m_io->tiff;
    // The fields are set for every page, since TIFFWriteDirectory begins the next one with an
    // empty directory. Pages may therefore differ in size, while the resolution from Open applies
    // to all of them.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
              TIFFSetField(tiff, TIFFTAG_XRESOLUTION, m_xResolution) &&
              TIFFSetField(tiff, TIFFTAG_YRESOLUTION, m_yResolution) &&
              TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE) &&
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
    // Writing the directory ends this page. The failed flag is asked too, so that a write error
    // seen by Io fails the page even if libtiff reported success.
    ok = ok && TIFFWriteDirectory(tiff) == 1 && !m_io->failed;
    if (!ok)
        return Fail(m_io->failed && !m_file.ErrorText().isEmpty() ? m_file.ErrorText()
                                                                   : QStringLiteral("a page could not be encoded"));
    ++m_pages;
    return true;
}

bool CTiffPageWriter::Commit() {
    if (!m_io || !m_io->tiff) return Fail(QStringLiteral("the TIFF was not started"));
    // The result is not returned here: the TIFF must still be closed and the file cancelled below,
    // which the recorded failure brings about.
    if (!m_failed && m_pages == 0) Fail(QStringLiteral("no page was drawn"));
    const bool flushed = m_failed || TIFFFlush(m_io->tiff) == 1;
    TIFFClose(m_io->tiff);
    m_io->tiff = nullptr;
    // The flag is read after the close, which can still write, and before Io is destroyed.
    const bool writeFailed = m_io->failed;
    m_io.reset();  // the stream goes before the file takes its name
    if (m_failed || !flushed || writeFailed) {
        if (!m_failed)
            Fail(writeFailed && !m_file.ErrorText().isEmpty() ? m_file.ErrorText()
                                                               : QStringLiteral("the TIFF could not be ended"));
        m_file.Cancel();
        return false;
    }
    if (!m_file.Commit()) return Fail(m_file.ErrorText());
    return true;
}

void CTiffPageWriter::Cancel() {
    // libtiff may write through Io while closing, so the close comes first, then the stream goes,
    // and the file is dropped last. With nothing open the first two steps do nothing.
    if (m_io && m_io->tiff) TIFFClose(m_io->tiff);
    m_io.reset();
    m_file.Cancel();
}
