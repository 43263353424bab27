/*
 * Recognises an image file by its first bytes, reads its size, depth and resolution, and decodes
 * it into a CFX_DIBitmap. ReadImageInfo comes first: its ImageInfo carries the type that
 * DecodeImage switches on and the size that is held against the pixel cap before a bitmap is made.
 * JPEG, PNG, TIFF and JPEG 2000 go to their own libraries, while BMP, GIF and JBIG2 go through
 * MuPDF. The walks over JBIG2 segments and GIF frames run in ReadImageInfo and are not repeated by
 * DecodeImage, so the info must come from the same bytes. Library messages end up in the
 * diagnostics, and callers get a status code. Bitmaps with alpha hold premultiplied colour.
 */
#include "ofd/pdfext/ImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
}

#include "ofd/package/Diagnostics.h"
#include "ofd/pdfext/CFzContext.h"

namespace XK {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJbig2Signature[8] = {0x97, 'J', 'B', '2', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'};
constexpr uint8_t kJ2kSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// Every JPEG 2000 decode stays within this many pixels: OpenJPEG keeps 32
// bits per component and pixel besides the result.
constexpr uint64_t kMaxJpxPixels = uint64_t{1} << 26;

// A resolution per inch or per centimetre in dots per metre, rounded, within
// the int range (0 for none).
int DotsPerMetre(double perMetre) {
    // Written as a negated comparison so that NaN gives 0 as well as zero and negative values.
    if (!(perMetre > 0)) return 0;
    return perMetre >= INT32_MAX ? INT32_MAX : static_cast<int>(std::lround(perMetre));
}
// 300 dots per inch are 300 * 100 / 2.54 = 11811.02, so 11811 dots per metre; 72 give 2835.
int DotsPerMetreOfInch(double perInch) { return DotsPerMetre(perInch * 100.0 / 2.54); }
int DotsPerMetreOfCentimetre(double perCentimetre) { return DotsPerMetre(perCentimetre * 100.0); }

// The pixels per metre of a BMP file's info header (40 bytes or more), 0
// for a core header or a value that is not positive.
void ReadBmpResolution(const uint8_t* data, size_t size, ImageInfo& info) {
    // Reads without a bounds check; the size test below covers the highest offset used, 42 + 3.
    auto le32 = [data](size_t at) {
        return static_cast<int32_t>(uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
                                    uint32_t{data[at + 3]} << 24);
    };
    // 54 is the 14-byte file header plus a 40-byte info header, whose own size stands at offset
    // 14. A header size with its top bit set reads as negative and is turned away here too.
    if (size < 54 || le32(14) < 40) return;
    info.xDotsPerMetre = std::max(0, le32(38));
    info.yDotsPerMetre = std::max(0, le32(42));
}

bool StartsWith(const uint8_t* data, size_t size, const uint8_t* sig, size_t n) {
    return size >= n && std::memcmp(data, sig, n) == 0;
}

// Each test checks the size before it reads, so data that is too short falls through to
// kImageUnknown. No two signatures can match the same bytes, so the order of the tests does not
// matter.
int SignatureType(const uint8_t* data, size_t size) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return kImageBmp;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return kImageJpeg;
    if (StartsWith(data, size, kPngSignature, 8)) return kImagePng;
    if (size >= 6 && std::memcmp(data, "GIF8", 4) == 0) return kImageGif;
    if (size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                      (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
        return kImageTiff;
    if (StartsWith(data, size, kJp2Signature, 12) || StartsWith(data, size, kJ2kSignature, 4)) return kImageJpx;
    if (StartsWith(data, size, kJbig2Signature, 8)) return kImageJbig2;
    return kImageUnknown;
}

// c * a / 255, rounded, without a division, for c and a in 0..255. For c = 200 and a = 128, t is
// 25728 and the result 100; with a = 255 the colour comes back unchanged.
uint8_t Premul(int c, int a) {
    int t = c * a + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// ---- JPEG ------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: the handlers get only cinfo->err and cast it back to JpegError
    // to reach the jump buffer.
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// libjpeg's message of the current fault, into the diagnostics.
void ReportJpeg(j_common_ptr cinfo, DiagnosticSeverity severity) {
    char text[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, text);
    ReportDiagnostic(severity, "JPEG", text);
}

// libjpeg requires that error_exit does not return. The jump lands in the setjmp of ReadJpegInfo
// or DecodeJpegRaw, skipping the destructors of the frames between, which is why those functions
// hold no objects that need one.
void JpegErrorExit(j_common_ptr cinfo) {
    ReportJpeg(cinfo, DiagnosticSeverity::kError);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
// Level -1 is a warning (damaged data the decoder carries on over); higher
// levels are trace messages.
void JpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) ReportJpeg(cinfo, DiagnosticSeverity::kWarning);
}
// Replaces the default, which would print to stderr.
void JpegOutput(j_common_ptr) {}

void SetupJpegErrors(JpegError& err) {
    // Fills in the whole table of handlers, so the replacements have to follow it.
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegMessage;
    err.mgr.output_message = JpegOutput;
}

// Plain data only between setjmp and longjmp.
bool ReadJpegInfo(const uint8_t* data, size_t size, ImageInfo& info) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    SetupJpegErrors(err);
    cinfo.err = &err.mgr;
    // Set before the first libjpeg call that can fault, as the error handler jumps here from then
    // on.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    info.width = static_cast<int>(cinfo.image_width);
    info.height = static_cast<int>(cinfo.image_height);
    info.components = cinfo.num_components;
    // Reported as 8 whatever precision the header gives.
    info.bitsPerComponent = 8;
    // Unit 1 is dots per inch and unit 2 dots per centimetre. Unit 0 gives only the pixel's aspect
    // ratio, so the resolution fields stay as they were.
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        if (cinfo.density_unit == 1) {
            info.xDpi = cinfo.X_density;
            info.yDpi = cinfo.Y_density;
            info.xDotsPerMetre = DotsPerMetreOfInch(cinfo.X_density);
            info.yDotsPerMetre = DotsPerMetreOfInch(cinfo.Y_density);
        } else if (cinfo.density_unit == 2) {
            // Truncated, where the metre values below are exact: 118 dots per centimetre become
            // 299 dpi (from 299.72) but 11800 dots per metre.
            info.xDpi = static_cast<int>(cinfo.X_density * 2.54);
            info.yDpi = static_cast<int>(cinfo.Y_density * 2.54);
            info.xDotsPerMetre = cinfo.X_density * 100;
            info.yDotsPerMetre = cinfo.Y_density * 100;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return info.width > 0 && info.height > 0;
}

// A progressive JPEG may repeat its scans without end: libjpeg would take
// them all before the first row (30 000 scans of a 12 KB image took
// minutes). Real images have ten or so; past this many the image is not
// decoded.
constexpr int kMaxJpegScans = 500;

// libjpeg calls this through the progress manager while it works, also while it takes in the scans
// of a progressive image, so the count is checked before any row is out. Scan 500 still passes,
// scan 501 ends the decode.
void JpegScanLimit(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
    ReportDiagnostic(DiagnosticSeverity::kError, "JPEG",
                     "the image needs more than " + std::to_string(kMaxJpegScans) +
                         " progressive scans; it is not decoded");
    // The strings of the message were destroyed at the end of the statement above; the jump would
    // skip their destructors.
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Decodes at 1/denom of the full size and returns a bitmap the caller owns, or null. It works with
// raw pointers because a longjmp out of libjpeg runs no destructors.
CFX_DIBitmap* DecodeJpegRaw(const uint8_t* data, size_t size, int denom) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    SetupJpegErrors(err);
    cinfo.err = &err.mgr;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = JpegScanLimit;
    // Volatile, since it changes between setjmp and a possible longjmp and the handler reads it to
    // delete the bitmap; otherwise its value there would be indeterminate.
    CFX_DIBitmap* volatile bitmap = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        delete bitmap;
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // jpeg_create_decompress clears the struct apart from err, so the monitor can be attached only
    // after it.
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so both are asked for as CMYK and the
    // loop below makes BGR from them.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    bool gray = cinfo.num_components == 1;
    // Adobe writes CMYK JPEGs with inverted channels.
    bool inverted = cmyk && cinfo.saw_Adobe_marker;
    // BGR is the byte order of kBgr, so gray and colour rows are read straight into the bitmap.
    cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned int>(denom);
    // Works out the scaled size before decoding starts, so the bitmap can be made first. The size
    // is rounded up: 1001 pixels at a denominator of 4 are 251.
    jpeg_calc_output_dimensions(&cinfo);
    bitmap = CFX_DIBitmap::Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                                  gray ? DibFormat::kGray : DibFormat::kBgr)
                 .release();
    if (!bitmap) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_start_decompress(&cinfo);
    JSAMPARRAY cmykRow = nullptr;
    // The row comes from libjpeg's image pool and goes with jpeg_destroy_decompress, also after an
    // error jump.
    if (cmyk)
        cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             cinfo.output_width * 4, 1);
    // jpeg_read_scanlines advances output_scanline, which is what ends the loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* row = bitmap->GetScanline(static_cast<int>(cinfo.output_scanline));
        if (!cmyk) {
            JSAMPROW rows[1] = {row};
            jpeg_read_scanlines(&cinfo, rows, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, cmykRow, 1);
        const uint8_t* s = cmykRow[0];
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x, s += 4, row += 3) {
            int c = s[0], m = s[1], y = s[2], k = s[3];
            if (inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            // Black is added to each ink, capped at 255, and taken from white; yellow lowers blue,
            // magenta green and cyan red. With c = 0, m = 100, y = 200 and k = 80 the pixel is
            // blue 0, green 75 and red 175.
            row[0] = static_cast<uint8_t>(255 - std::min(255, y + k));
            row[1] = static_cast<uint8_t>(255 - std::min(255, m + k));
            row[2] = static_cast<uint8_t>(255 - std::min(255, c + k));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return bitmap;
}

int DecodeJpeg(const uint8_t* data, size_t size, const ImageInfo& info, std::unique_ptr<CFX_DIBitmap>& out) {
    // The smallest DCT reduction that fits the pixel cap.
    int denom = 1;
    // Tries 1, 2 and 4 and goes no further than 8. The sizes are rounded up as libjpeg rounds
    // them, so the check sees the size the bitmap will have. If Create gives no bitmap at the
    // chosen size, the decode fails.
    while (denom < 8 && !CFX_DIBitmap::IsSizeAllowed((info.width + denom - 1) / denom,
                                                      (info.height + denom - 1) / denom))
        denom *= 2;
    out.reset(DecodeJpegRaw(data, size, denom));
    return out ? kDecodeFinished : kDecodeFailed;
}

// ---- PNG -------------------------------------------------------------------

struct PngReader {
    // Points into the caller's bytes and owns nothing. offset never passes size, so size - offset
    // cannot wrap.
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // libpng expects the full length or an error, so a short read is not handed back as one.
    if (length > r->size - r->offset) png_error(png, "truncated");
    std::memcpy(out, r->data + r->offset, length);
    r->offset += length;
}

void PngWarning(png_structp, png_const_charp message) {
    ReportDiagnostic(DiagnosticSeverity::kWarning, "PNG", message ? message : "");
}
// libpng requires that an error function does not return. The jump goes to the setjmp of the
// function that is reading, which frees what it holds.
void PngErrorFn(png_structp png, png_const_charp message) {
    ReportDiagnostic(DiagnosticSeverity::kError, "PNG", message ? message : "");
    png_longjmp(png, 1);
}

bool ReadPngInfo(const uint8_t* data, size_t size, ImageInfo& info) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFn, PngWarning);
    if (!png) return false;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReader reader{data, size, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return false;
    }
    // From here any libpng call may jump to the handler above. png_read_info stops before the
    // pixel data, so reading the info decompresses no image rows.
    png_set_read_fn(png, &reader, PngRead);
    png_read_info(png, pinfo);
    info.width = static_cast<int>(png_get_image_width(png, pinfo));
    info.height = static_cast<int>(png_get_image_height(png, pinfo));
    // Channels and depth are those stored in the file, before any conversion: a palette image
    // counts as one channel.
    info.components = png_get_channels(png, pinfo);
    info.bitsPerComponent = png_get_bit_depth(png, pinfo);
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (png_get_pHYs(png, pinfo, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
        // Truncated: 11811 dots per metre come out as 299 dpi (from 299.9994). The metre fields
        // keep the value itself, capped to the int range because the file's number is unsigned.
        info.xDpi = static_cast<int>(rx / 100.0 * 2.54);
        info.yDpi = static_cast<int>(ry / 100.0 * 2.54);
        info.xDotsPerMetre = static_cast<int>(std::min<png_uint_32>(rx, INT32_MAX));
        info.yDotsPerMetre = static_cast<int>(std::min<png_uint_32>(ry, INT32_MAX));
    }
    png_destroy_read_struct(&png, &pinfo, nullptr);
    return info.width > 0 && info.height > 0;
}

// Returns a bitmap the caller owns, or null. Errors found here are raised with png_error as well,
// so that they share the one cleanup path after setjmp.
CFX_DIBitmap* DecodePngRaw(const uint8_t* data, size_t size) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFn, PngWarning);
    if (!png) return nullptr;
    png_infop pinfo = png_create_info_struct(png);
    if (!pinfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngReader reader{data, size, 0};
    // Both pointers are volatile because they are set after setjmp and read by the handler. Null
    // is fine for either delete, so the handler works at whatever point the jump comes.
    CFX_DIBitmap* volatile bitmap = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        delete[] rows;
        delete bitmap;
        return nullptr;
    }
    png_set_read_fn(png, &reader, PngRead);
    png_read_info(png, pinfo);
    int w = static_cast<int>(png_get_image_width(png, pinfo));
    int h = static_cast<int>(png_get_image_height(png, pinfo));
    // Checked again from this read of the header, before any memory is taken for pixels.
    if (!CFX_DIBitmap::IsSizeAllowed(w, h)) png_error(png, "too large");
    int colorType = png_get_color_type(png, pinfo);
    // The conversions are requested before png_read_update_info, after which channels and row size
    // describe the converted rows. Together they leave 8-bit samples: 16 bits are cut to 8,
    // palette entries become RGB, low-depth gray is stretched (2-bit 3 becomes 255) and
    // transparency data becomes an alpha channel.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, pinfo) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, pinfo, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, pinfo);
    int channels = png_get_channels(png, pinfo);
    // Gray stays one byte; gray with alpha, colour and colour with alpha
    // become BGR or BGRA.
    DibFormat format = channels == 1 ? DibFormat::kGray : channels == 3 ? DibFormat::kBgr : DibFormat::kBgra;
    // Released at once to a raw pointer, as a jump would skip the destructor of a unique_ptr.
    bitmap = CFX_DIBitmap::Create(w, h, format).release();
    if (!bitmap) png_error(png, "no memory");
    // Compared with the pitch below, because libpng writes this many bytes to each row pointer and
    // a longer row would run past its scanline.
    size_t rowBytes = png_get_rowbytes(png, pinfo);
    // Gray with alpha is read as two bytes per pixel and widened in place:
    // the kBgra row (4 bytes a pixel) has room.
    if (rowBytes > static_cast<size_t>(bitmap->GetPitch())) png_error(png, "unexpected row size");
    rows = new (std::nothrow) png_bytep[static_cast<size_t>(h)];
    if (!rows) png_error(png, "no memory");
    // png_read_image wants the address of every row, as an interlaced image fills the rows over
    // several passes.
    for (int y = 0; y < h; ++y) rows[y] = bitmap->GetScanline(y);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    // No libpng call follows, so nothing jumps back to the handler and neither rows nor bitmap can
    // be freed twice.
    png_destroy_read_struct(&png, &pinfo, nullptr);
    delete[] rows;
    if (channels == 2) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = bitmap->GetScanline(y);
            // From right to left, since pixel x takes bytes 4x to 4x + 3 and its source lies at 2x
            // and 2x + 1. Going the other way, pixel 0 would overwrite bytes 2 and 3, the source
            // of pixel 1. Gray and alpha are copied out first because the two places overlap at x
            // = 0.
            for (int x = w - 1; x >= 0; --x) {
                uint8_t g = row[2 * x], a = row[2 * x + 1];
                uint8_t p = Premul(g, a);
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = p;
                row[4 * x + 3] = a;
            }
        }
    } else if (channels == 4) {
        for (int y = 0; y < h; ++y) {
            uint8_t* p = bitmap->GetScanline(y);
            for (int x = 0; x < w; ++x, p += 4) {
                // Opaque pixels would come out of Premul unchanged, so they are skipped.
                if (p[3] == 255) continue;
                p[0] = Premul(p[0], p[3]);
                p[1] = Premul(p[1], p[3]);
                p[2] = Premul(p[2], p[3]);
            }
        }
    }
    return bitmap;
}

// ---- TIFF ------------------------------------------------------------------

struct TiffReader {
    // The caller's bytes and a read position for libtiff's client calls. The reader lives on the
    // stack of the function that opens the file and must outlast the TIFF handle, which keeps its
    // address.
    const uint8_t* data;
    toff_t size;
    toff_t offset;
};

tsize_t TiffRead(thandle_t h, tdata_t buf, tsize_t n) {
    auto* r = static_cast<TiffReader*>(h);
    // Gives 0 at the end of the data; otherwise a request past the end gets the bytes that are
    // left, and libtiff judges the short count.
    if (n <= 0 || r->offset >= r->size) return 0;
    toff_t count = std::min<toff_t>(static_cast<toff_t>(n), r->size - r->offset);
    std::memcpy(buf, r->data + r->offset, count);
    r->offset += count;
    return static_cast<tsize_t>(count);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    auto* r = static_cast<TiffReader*>(h);
    uint64_t base = whence == SEEK_CUR ? r->offset : whence == SEEK_END ? r->size : 0;
    // A step back arrives as a huge unsigned offset and the sum wraps to the right place: from
    // 100, a step of -20 gives 80. A position equal to the size is allowed, and reads there return
    // 0.
    uint64_t pos = base + off;
    if (pos > r->size) return static_cast<toff_t>(-1);
    r->offset = pos;
    return pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffReader*>(h)->size; }
// 0 says that the data cannot be mapped, so libtiff fetches it through TiffRead.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

void ReportTiff(DiagnosticSeverity severity, const char* module, const char* format, va_list args) {
    // A longer message is cut to 511 characters.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string message = module && *module ? std::string(module) + ": " + text : std::string(text);
    ReportDiagnostic(severity, "TIFF", message);
}
void TiffError(const char* module, const char* format, va_list args) {
    ReportTiff(DiagnosticSeverity::kError, module, format, args);
}
void TiffWarning(const char* module, const char* format, va_list args) {
    ReportTiff(DiagnosticSeverity::kWarning, module, format, args);
}

// libtiff reports through process-wide handlers, set once; they print
// nothing and record into the diagnostics scope of the calling thread.
void QuietTiff() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(TiffError);
        TIFFSetWarningHandler(TiffWarning);
    });
}

TIFF* OpenTiff(TiffReader& reader) {
    QuietTiff();
    // The m in the mode asks libtiff not to map the file.
    return TIFFClientOpen("image", "rm", &reader, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                          TiffUnmap);
}

bool ReadTiffInfo(const uint8_t* data, size_t size, ImageInfo& info) {
    TiffReader reader{data, size, 0};
    TIFF* tif = OpenTiff(reader);
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    uint16_t spp = 1, bps = 1, unit = RESUNIT_INCH;
    float xr = 0, yr = 0;
    // A missing width or height leaves 0, which is refused further down. The tags read with
    // TIFFGetFieldDefaulted fall back to the values of the standard, one sample of one bit and
    // inches.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr)) {
        double k = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        // A file whose unit is neither inch nor centimetre gives no absolute resolution, so its
        // values are left out.
        if (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER) {
            info.xDpi = static_cast<int>(xr * k);
            info.yDpi = static_cast<int>(yr * k);
            info.xDotsPerMetre = unit == RESUNIT_INCH ? DotsPerMetreOfInch(xr) : DotsPerMetreOfCentimetre(xr);
            info.yDotsPerMetre = unit == RESUNIT_INCH ? DotsPerMetreOfInch(yr) : DotsPerMetreOfCentimetre(yr);
        }
    }
    TIFFClose(tif);
    // Tested after TIFFClose so that this return needs no cleanup. Sizes beyond the int range are
    // refused before the casts.
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
    info.width = static_cast<int>(w);
    info.height = static_cast<int>(h);
    info.components = spp;
    info.bitsPerComponent = bps;
    return true;
}

int DecodeTiff(const uint8_t* data, size_t size, const ImageInfo& info, std::unique_ptr<CFX_DIBitmap>& out) {
    if (!CFX_DIBitmap::IsSizeAllowed(info.width, info.height)) return kDecodeFailed;
    TiffReader reader{data, size, 0};
    TIFF* tif = OpenTiff(reader);
    if (!tif) return kDecodeFailed;
    // libtiff's RGBA reader gives premultiplied R, G, B, A words, top row first.
    auto bitmap = CFX_DIBitmap::Create(info.width, info.height, DibFormat::kBgra);
    // libtiff writes width * height words one after the other, so a kBgra bitmap must have a pitch
    // of exactly width * 4. The final 0 lets it carry on over damaged strips instead of stopping
    // at the first error.
    bool ok = bitmap && TIFFReadRGBAImageOriented(tif, static_cast<uint32_t>(info.width),
                                                  static_cast<uint32_t>(info.height),
                                                  reinterpret_cast<uint32_t*>(bitmap->GetBuffer()),
                                                  ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tif);
    if (!ok) return kDecodeFailed;
    bool opaque = true;
    for (int y = 0; y < info.height; ++y) {
        uint8_t* p = bitmap->GetScanline(y);
        for (int x = 0; x < info.width; ++x, p += 4) {
            uint32_t word;
            // The word is copied out before its four bytes are overwritten, so the conversion can
            // work in place. The TIFFGet macros take the channels from the word's value, whatever
            // the byte order of the machine.
            std::memcpy(&word, p, 4);
            p[0] = static_cast<uint8_t>(TIFFGetB(word));
            p[1] = static_cast<uint8_t>(TIFFGetG(word));
            p[2] = static_cast<uint8_t>(TIFFGetR(word));
            p[3] = static_cast<uint8_t>(TIFFGetA(word));
            opaque = opaque && p[3] == 255;
        }
    }
    // With every pixel at alpha 255 the alpha channel tells nothing and is dropped. If the
    // conversion gives no bitmap, the kBgra one is kept and the decode still succeeds.
    if (opaque) {
        auto narrow = bitmap->CloneConvert(info.components == 1 ? DibFormat::kGray : DibFormat::kBgr);
        if (narrow) bitmap = std::move(narrow);
    }
    out = std::move(bitmap);
    return kDecodeFinished;
}

// ---- JPEG 2000 ---------------------------------------------------------------

struct JpxReader {
    const uint8_t* data;
    OPJ_UINT64 size;
    OPJ_UINT64 offset;
};

OPJ_SIZE_T JpxRead(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* r = static_cast<JpxReader*>(user);
    // OpenJPEG takes -1, not 0, as the end of the stream.
    if (r->offset >= r->size) return static_cast<OPJ_SIZE_T>(-1);
    OPJ_UINT64 count = std::min<OPJ_UINT64>(n, r->size - r->offset);
    std::memcpy(buffer, r->data + r->offset, count);
    r->offset += count;
    return static_cast<OPJ_SIZE_T>(count);
}
OPJ_OFF_T JpxSkip(OPJ_OFF_T n, void* user) {
    auto* r = static_cast<JpxReader*>(user);
    if (n < 0) return -1;
    // A skip past the end stops at the end and reports the distance really moved.
    OPJ_UINT64 count = std::min<OPJ_UINT64>(static_cast<OPJ_UINT64>(n), r->size - r->offset);
    r->offset += count;
    return static_cast<OPJ_OFF_T>(count);
}
OPJ_BOOL JpxSeek(OPJ_OFF_T pos, void* user) {
    auto* r = static_cast<JpxReader*>(user);
    if (pos < 0 || static_cast<OPJ_UINT64>(pos) > r->size) return OPJ_FALSE;
    r->offset = static_cast<OPJ_UINT64>(pos);
    return OPJ_TRUE;
}
void JpxQuiet(const char*, void*) {}
void JpxWarning(const char* message, void*) {
    ReportDiagnostic(DiagnosticSeverity::kWarning, "JPEG 2000", message ? message : "");
}
void JpxError(const char* message, void*) {
    ReportDiagnostic(DiagnosticSeverity::kError, "JPEG 2000", message ? message : "");
}

// A codec and a stream over the data, dropped together.
struct JpxSession {
    // The stream keeps the address of this member, so the reader has to live as long as the stream
    // does.
    JpxReader reader;
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;

    JpxSession(const uint8_t* data, size_t size) : reader{data, size, 0} {}
    // Runs on every return of the functions using a session, so ReadHeader can fail halfway and
    // leave its handles here.
    ~JpxSession() {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
    }
    // A copy would destroy the same handles twice, and its stream would still read through the
    // other session's reader.
    JpxSession(const JpxSession&) = delete;
    JpxSession& operator=(const JpxSession&) = delete;

    // Makes the stream and the codec, then reads the header into image. Call it once per session,
    // as a second call would replace the handles without destroying the first ones. A reduction of
    // n halves the decoded size n times.
    bool ReadHeader(int reduction) {
        bool jp2 = StartsWith(reader.data, static_cast<size_t>(reader.size), kJp2Signature, 12);
        stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        if (!stream) return false;
        // No free function is given, because the reader belongs to the session.
        opj_stream_set_user_data(stream, &reader, nullptr);
        opj_stream_set_user_data_length(stream, reader.size);
        opj_stream_set_read_function(stream, JpxRead);
        opj_stream_set_skip_function(stream, JpxSkip);
        opj_stream_set_seek_function(stream, JpxSeek);
        // Data without the JP2 signature box is taken as a bare codestream.
        codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (!codec) return false;
        opj_set_info_handler(codec, JpxQuiet, nullptr);
        opj_set_warning_handler(codec, JpxWarning, nullptr);
        opj_set_error_handler(codec, JpxError, nullptr);
        opj_dparameters_t params;
        opj_set_default_decoder_parameters(&params);
        if (!opj_setup_decoder(codec, &params)) return false;
        if (!opj_read_header(stream, codec, &image) || !image) return false;
        // Set after the header, since OpenJPEG checks the factor against the resolution levels the
        // header declares. A factor the image has no level for fails the call, and with it the
        // decode.
        if (reduction > 0 && !opj_set_decoded_resolution_factor(codec, static_cast<OPJ_UINT32>(reduction)))
            return false;
        return true;
    }
};

bool ReadJpxInfo(const uint8_t* data, size_t size, ImageInfo& info) {
    JpxSession s(data, size);
    if (!s.ReadHeader(0)) return false;
    const opj_image_t* im = s.image;
    // Tested before the subtractions, which are unsigned and would wrap.
    if (im->numcomps == 0 || im->x1 <= im->x0 || im->y1 <= im->y0) return false;
    // The image may start away from the origin of its grid: x0 = 100 and x1 = 900 make a width of
    // 800. This is the full size, before any reduction.
    uint64_t w = im->x1 - im->x0, h = im->y1 - im->y0;
    if (w > INT32_MAX || h > INT32_MAX) return false;
    info.width = static_cast<int>(w);
    info.height = static_cast<int>(h);
    info.components = static_cast<int>(im->numcomps);
    info.bitsPerComponent = static_cast<int>(im->comps[0].prec);
    return true;
}

// Decodes all components, then builds the bitmap pixel by pixel from them. The first component
// sets the size of the result and the others are stretched to it.
int DecodeJpx(const uint8_t* data, size_t size, int reduction, std::unique_ptr<CFX_DIBitmap>& out) {
    JpxSession s(data, size);
    if (!s.ReadHeader(reduction)) return kDecodeFailed;
    if (!opj_decode(s.codec, s.stream, s.image) || !opj_end_decompress(s.codec, s.stream)) return kDecodeFailed;
    const opj_image_t* im = s.image;
    unsigned n = im->numcomps;
    if (n == 0) return kDecodeFailed;
    const opj_image_comp_t* c0 = &im->comps[0];
    // The component's own size, which already has the reduction applied, unlike the width in
    // ImageInfo.
    int w = static_cast<int>(c0->w), h = static_cast<int>(c0->h);
    if (!CFX_DIBitmap::IsSizeAllowed(w, h) || !c0->data) return kDecodeFailed;
    // sample reads any component it is asked for without a test, so all of them must hold data.
    for (unsigned i = 0; i < n; ++i)
        if (!im->comps[i].data || im->comps[i].w == 0 || im->comps[i].h == 0) return kDecodeFailed;
    // The channel layout follows from the number of components. Two are gray and alpha, three are
    // colour, four are colour and alpha unless the file says CMYK; CMYK has its alpha in a fifth.
    // Further components are ignored.
    bool cmyk = im->color_space == OPJ_CLRSPC_CMYK && n >= 4;
    int colour = n >= 3 ? 3 : 1;
    bool alpha = cmyk ? n >= 5 : (n == 2 || n >= 4);
    DibFormat format = alpha ? DibFormat::kBgra : colour == 3 ? DibFormat::kBgr : DibFormat::kGray;
    auto bitmap = CFX_DIBitmap::Create(w, h, format);
    if (!bitmap) return kDecodeFailed;
    // A sample of component i at pixel (x, y), scaled to 8 bits; components
    // may be subsampled against the first one.
    auto sample = [&](unsigned i, int x, int y) -> int {
        const opj_image_comp_t& c = im->comps[i];
        // With w = 800 and a component 400 wide, pixel 401 reads column 200. As x is below w, the
        // result stays below c.w; the product is taken in 64 bits.
        uint64_t cx = static_cast<uint64_t>(x) * c.w / static_cast<uint64_t>(w);
        uint64_t cy = static_cast<uint64_t>(y) * c.h / static_cast<uint64_t>(h);
        int v = c.data[cy * c.w + cx];
        // Moves signed samples up to start at 0: at 8 bits, -128 becomes 0 and 127 becomes 255.
        if (c.sgnd) v += 1 << (c.prec - 1);
        int prec = static_cast<int>(c.prec);
        // Deeper samples lose their low bits (12-bit 4095 becomes 255), shallower ones are
        // stretched over the full range (4-bit 15 becomes 255, 4-bit 5 becomes 85).
        if (prec > 8) v >>= prec - 8;
        else if (prec < 8 && prec > 0) v = v * 255 / ((1 << prec) - 1);
        return std::clamp(v, 0, 255);
    };
    int bpp = bitmap->GetBytesPerPixel();
    for (int y = 0; y < h; ++y) {
        uint8_t* p = bitmap->GetScanline(y);
        for (int x = 0; x < w; ++x, p += bpp) {
            int r, g, b, a = 255;
            if (cmyk) {
                int k = sample(3, x, y);
                // Ink plus black, capped and taken from white, as for CMYK JPEGs.
                r = 255 - std::min(255, sample(0, x, y) + k);
                g = 255 - std::min(255, sample(1, x, y) + k);
                b = 255 - std::min(255, sample(2, x, y) + k);
                if (alpha) a = sample(4, x, y);
            } else if (colour == 3) {
                r = sample(0, x, y), g = sample(1, x, y), b = sample(2, x, y);
                if (alpha) a = sample(3, x, y);
            } else {
                r = g = b = sample(0, x, y);
                if (alpha) a = sample(1, x, y);
            }
            if (format == DibFormat::kGray) {
                p[0] = static_cast<uint8_t>(r);
            } else if (format == DibFormat::kBgr) {
                p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
            } else {
                p[0] = Premul(b, a), p[1] = Premul(g, a), p[2] = Premul(r, a), p[3] = static_cast<uint8_t>(a);
            }
        }
    }
    out = std::move(bitmap);
    return kDecodeFinished;
}

// ---- BMP, GIF and JBIG2 through MuPDF ---------------------------------------

// Whether no region of a JBIG2 file is larger than its page, and no symbol
// dictionary declares more than 65 536 symbols. The decoder works on a
// region's whole declared size before clipping it to the page, so a few bytes
// declaring a region of gigapixels on a small page would take minutes; the
// page's size is what the budget is charged for. The other segments that
// allocate before they read their data are bounded too: pattern
// dictionaries, halftone grids and the growth of a striped page. Segment
// headers are walked in both organisations (sequential: header then data;
// random access: all headers, then the data in their order, then whatever
// follows as sequential segments, which the decoder reads on into).
constexpr uint32_t kMaxJbig2Symbols = 1u << 16;

}  // namespace

// Works in two passes. The first collects type, length and data position of the segments, the
// second reads the declared sizes from each segment's data and measures them against the page and
// the pixel cap. False means that the file must not reach the decoder.
bool Jbig2SegmentsWithinBounds(const uint8_t* data, size_t size) {
    // Reads without a bounds check; each use is preceded by a test of the bytes left.
    auto be32 = [&](size_t at) {
        return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) |
               uint32_t{data[at + 3]};
    };
    if (size < 9) return false;
    const uint8_t fileFlags = data[8];
    // The file header is the 8-byte signature, the flags and, unless bit 0x02 says the page count
    // is unknown, four bytes of page count.
    size_t at = 9 + ((fileFlags & 0x02) ? 0 : 4);
    const bool sequential = (fileFlags & 0x01) != 0;
    struct Segment {
        uint8_t type;
        uint32_t length;
        size_t dataAt;
    };
    std::vector<Segment> segments;
    uint64_t pageWidth = 0, pageHeight = 0;
    bool havePage = false;
    bool damaged = false;
    // The header at pos, which moves past it; false at the end of the data.
    auto readHeader = [&](size_t& pos, Segment& segment) {
        if (pos + 6 > size || segments.size() >= 65536) return false;
        const uint32_t number = be32(pos);
        const uint8_t flags = data[pos + 4];
        pos += 5;
        // The top three bits count the segments referred to. The value 7 marks the long form, a
        // 29-bit count followed by one flag bit for each of them and one more, in whole bytes: a
        // count of 10 takes 4 + 2 bytes.
        uint32_t referred = data[pos] >> 5;
        if (referred == 7) {
            if (pos + 4 > size) {
                damaged = true;
                return false;
            }
            referred = be32(pos) & 0x1FFFFFFF;
            pos += 4 + (referred + 1 + 7) / 8;
        } else {
            pos += 1;
        }
        // The references are as wide as this segment's own number requires: segment 300 uses two
        // bytes for each. The page number after them takes one byte, or four when flag 0x40 is
        // set.
        const size_t refSize = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        pos += static_cast<size_t>(referred) * refSize + ((flags & 0x40) ? 4 : 1);
        if (pos + 4 > size) return false;
        // A data position of 0 stands for not yet known; the walks below fill it in.
        segment = Segment{static_cast<uint8_t>(flags & 0x3F), be32(pos), 0};
        pos += 4;
        return true;
    };
    // Header, data, header, data... from pos.
    auto walkSequential = [&](size_t pos) {
        Segment segment;
        while (readHeader(pos, segment)) {
            segment.dataAt = pos;
            segments.push_back(segment);
            // After an unknown length or one past the end the next header cannot be found, so the
            // walk stops, but the segment is already in the list and is checked. readHeader leaves
            // pos at or below size, so the subtraction cannot wrap.
            if (segment.length == 0xFFFFFFFF || segment.length > size - pos) break;
            pos += segment.length;
        }
    };
    if (sequential) {
        walkSequential(at);
    } else {
        Segment segment;
        while (readHeader(at, segment)) {
            segments.push_back(segment);
            // Type 51 is the end-of-file segment, the last header before the data starts.
            if (segment.type == 51) break;
        }
        bool bodiesWhole = true;
        for (Segment& body : segments) {
            body.dataAt = at;
            // at may lie past the end after the last header, hence the min. Bodies after a broken
            // one keep position 0.
            if (body.length == 0xFFFFFFFF || body.length > size - std::min(at, size)) {
                bodiesWhole = false;
                break;
            }
            at += body.length;
        }
        // The decoder reads on past the last body as if the file were
        // sequential, so what follows is checked as well.
        if (bodiesWhole) walkSequential(at);
    }
    if (damaged) return false;
    for (const Segment& segment : segments) {
        // Only an immediate generic region may leave its length unknown;
        // for any other segment the decoder guesses it from the bytes it
        // happens to hold, which need not be where this walk looked.
        if (segment.length == 0xFFFFFFFF && segment.type != 38 && segment.type != 39) return false;
        // The body was never located, so there is nothing to read sizes from.
        if (segment.dataAt == 0) continue;
        const size_t left = segment.dataAt < size ? size - segment.dataAt : 0;
        if (segment.type == 16 && left >= 7) {
            // A pattern dictionary: GRAYMAX + 1 patterns of HDPW x HDPH,
            // decoded as one collective bitmap.
            const uint64_t patternWidth = data[segment.dataAt + 1], patternHeight = data[segment.dataAt + 2];
            // Widened before the 1 is added, as the field may hold the largest 32-bit value. A
            // largest gray value of 15 with 8 x 8 patterns makes 16 * 64 = 1024 pixels.
            const uint64_t patterns = uint64_t{be32(segment.dataAt + 3)} + 1;
            if (patterns * patternWidth * patternHeight > CFX_DIBitmap::kMaxPixels) return false;
            continue;
        }
        if (segment.type == 50 && left >= 4) {
            // The end of a stripe grows a page of unknown height to its row.
            if (!havePage || pageHeight != 0xFFFFFFFF) continue;
            // The segment names the last row of the stripe, so the height is one more: row 999
            // means 1000 rows.
            if (pageWidth * (uint64_t{be32(segment.dataAt)} + 1) > CFX_DIBitmap::kMaxPixels) return false;
            continue;
        }
        if (left < 16) continue;
        // Page information and region segments both begin with width and height, so one read
        // serves all the types below.
        const uint64_t width = be32(segment.dataAt), height = be32(segment.dataAt + 4);
        if (segment.type == 48) {
            // MuPDF decodes the page to read its size: a page beyond any
            // bitmap's size is refused here.
            if (width > CFX_DIBitmap::kMaxPixels ||
                (height != 0xFFFFFFFF && width * height > CFX_DIBitmap::kMaxPixels))
                return false;
            // Regions that follow are measured against the latest page seen.
            pageWidth = width, pageHeight = height, havePage = true;
            continue;
        }
        if (segment.type == 0) {
            // A symbol dictionary: the decoder allocates for its declared
            // symbol counts before reading any symbol.
            const uint16_t flags = static_cast<uint16_t>((data[segment.dataAt] << 8) | data[segment.dataAt + 1]);
            const bool huffman = flags & 0x01, refinement = flags & 0x02;
            const int symbolTemplate = (flags >> 10) & 3, refinementTemplate = (flags >> 12) & 1;
            // The counts stand after the flags and a variable run of template pixels: 8 bytes for
            // template 0 or 2 for the others when not Huffman coded, and 4 more for refinement
            // template 0. With arithmetic coding, template 0 and no refinement, they start at byte
            // 10.
            size_t counts = segment.dataAt + 2;
            if (!huffman) counts += symbolTemplate == 0 ? 8 : 2;
            if (refinement && refinementTemplate == 0) counts += 4;
            if (counts + 8 > size) return false;
            if (be32(counts) > kMaxJbig2Symbols || be32(counts + 4) > kMaxJbig2Symbols) return false;
            continue;
        }
        // A halftone region decodes a grid of HGW x HGH grey values besides
        // its region.
        if ((segment.type == 20 || segment.type == 22 || segment.type == 23) && left >= 26) {
            // The grid size follows 17 bytes of region information and one byte of flags. Two
            // 32-bit values multiplied in 64 bits cannot overflow.
            const uint64_t gridWidth = be32(segment.dataAt + 18), gridHeight = be32(segment.dataAt + 22);
            if (gridWidth * gridHeight > CFX_DIBitmap::kMaxPixels) return false;
        }
        // Text, halftone, generic and refinement regions.
        static constexpr uint8_t kRegions[] = {4, 6, 7, 20, 22, 23, 36, 38, 39, 40, 42, 43};
        if (std::find(std::begin(kRegions), std::end(kRegions), segment.type) == std::end(kRegions)) continue;
        // A region ahead of any page has nothing to be measured against. With a known page height
        // the test below compares pixel counts, not sides: on a 1000 x 1000 page a region of 2000
        // x 400 passes and one of 2000 x 600 does not.
        if (!havePage) return false;
        // A striped page (height unknown) grows with its regions.
        if (pageHeight == 0xFFFFFFFF ? width > pageWidth : width * height > pageWidth * pageHeight) return false;
        // Still needed for a striped page, where only the width was compared above.
        if (width * height > CFX_DIBitmap::kMaxPixels) return false;
    }
    return true;
}

namespace {

// Whether no frame of a GIF file is larger than its logical screen. The decoder
// fills a frame's whole declared size before placing it on the screen, whose
// size is what the budget is charged for: a 1 x 1 screen may declare a frame
// of 65 534 x 32 767 pixels in fifty bytes.
bool GifFramesFitScreen(const uint8_t* data, size_t size) {
    auto le16 = [&](size_t at) { return uint64_t{data[at]} | (uint64_t{data[at + 1]} << 8); };
    // 13 bytes are the 6-byte signature and version plus the 7-byte screen descriptor, which
    // covers the reads up to data[10].
    if (size < 13) return false;
    const uint64_t screenWidth = le16(6), screenHeight = le16(8);
    size_t at = 13;
    // The low three bits give the size of the global colour table: 7 means 256 entries, 768 bytes.
    if (data[10] & 0x80) at += 3 * (size_t{2} << (data[10] & 7));
    // Steps over blocks that each start with their length, then over the zero that ends them. at
    // may end up past the data, which stops the outer loop.
    auto skipSubBlocks = [&] {
        while (at < size && data[at] != 0) at += 1 + data[at];
        ++at;
    };
    while (at < size) {
        const uint8_t block = data[at++];
        if (block == 0x3B) break;
        if (block == 0x21) {
            ++at;  // the extension's label
            skipSubBlocks();
        } else if (block == 0x2C) {
            if (at + 9 > size) break;
            // Width and height come after the frame's left and top positions, two bytes each.
            const uint64_t width = le16(at + 4), height = le16(at + 6);
            // Compares the number of pixels, which is what the decoder has to fill, and leaves the
            // frame's position aside.
            if (width * height > screenWidth * screenHeight) return false;
            const uint8_t flags = data[at + 8];
            at += 9;
            if (flags & 0x80) at += 3 * (size_t{2} << (flags & 7));
            ++at;  // the LZW code size
            skipSubBlocks();
        } else {
            break;
        }
    }
    return true;
}

bool ReadMuPdfInfo(const uint8_t* data, size_t size, ImageInfo& info) {
    fz_context* ctx = PdfExt::CFzContext::ForThisThread();
    if (!ctx) return false;
    int w = 0, h = 0, n = 0, bpc = 0, xres = 0, yres = 0;
    // The sizes are written to the variables outside the lambda and count only if the call
    // succeeded.
    bool ok = PdfExt::FzCall(ctx, [&] {
        // The buffer only borrows the bytes, so data must stay valid until it is dropped.
        fz_buffer* buf = fz_new_buffer_from_shared_data(ctx, data, size);
        fz_image* image = nullptr;
        // Image is set inside fz_try and read in fz_always, which may be reached by a longjmp;
        // fz_var keeps its value from being lost in a register.
        fz_var(image);
        fz_try(ctx) {
            image = fz_new_image_from_buffer(ctx, buf);
            w = image->w, h = image->h, n = image->n, bpc = image->bpc;
            xres = image->xres, yres = image->yres;
        }
        fz_always(ctx) {
            // Dropping null does nothing, so this also holds when making the image raised the
            // error.
            fz_drop_image(ctx, image);
            fz_drop_buffer(ctx, buf);
        }
        fz_catch(ctx) fz_rethrow(ctx);
    });
    if (!ok || w <= 0 || h <= 0) return false;
    info.width = w, info.height = h, info.components = n, info.bitsPerComponent = bpc;
    // Dots per metre are not set here; for a BMP, ReadImageInfo adds them from the file's own
    // header.
    info.xDpi = xres, info.yDpi = yres;
    return true;
}

// Decodes through a MuPDF pixmap and copies it row by row into a bitmap. The result is a kMask for
// JBIG2 and kBgr or kBgra for BMP and GIF; any other channel count counts as failed.
int DecodeMuPdf(const uint8_t* data, size_t size, const ImageInfo& info, std::unique_ptr<CFX_DIBitmap>& out) {
    if (!CFX_DIBitmap::IsSizeAllowed(info.width, info.height)) return kDecodeFailed;
    fz_context* ctx = PdfExt::CFzContext::ForThisThread();
    if (!ctx) return kDecodeFailed;
    bool jbig2 = info.type == kImageJbig2;
    fz_pixmap* pix = PdfExt::FzCall(ctx, [&] {
        fz_pixmap* result = nullptr;
        if (jbig2) {
            // Index 0 is the first page of the file. This path makes no other object, so it needs
            // no fz_try of its own.
            result = fz_load_jbig2_subimage(ctx, data, size, 0);
        } else {
            fz_buffer* buf = fz_new_buffer_from_shared_data(ctx, data, size);
            fz_image* image = nullptr;
            fz_pixmap* decoded = nullptr;
            fz_var(image);
            fz_var(decoded);
            fz_try(ctx) {
                image = fz_new_image_from_buffer(ctx, buf);
                decoded = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
                // Converted to device BGR so that the samples can be copied as they are. The last
                // argument keeps an alpha channel if there is one, giving four components instead
                // of three.
                result = fz_convert_pixmap(ctx, decoded, fz_device_bgr(ctx), nullptr, nullptr,
                                           fz_default_color_params, 1);
            }
            fz_always(ctx) {
                fz_drop_pixmap(ctx, decoded);
                fz_drop_image(ctx, image);
                fz_drop_buffer(ctx, buf);
            }
            fz_catch(ctx) fz_rethrow(ctx);
        }
        return result;
    });
    if (!pix) return kDecodeFailed;
    int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix);
    int n = fz_pixmap_components(ctx, pix);  // alpha included
    int stride = static_cast<int>(fz_pixmap_stride(ctx, pix));
    const uint8_t* samples = fz_pixmap_samples(ctx, pix);
    int status = kDecodeFailed;
    std::unique_ptr<CFX_DIBitmap> bitmap;
    if (jbig2 && n == 1) {
        // MuPDF gives JBIG2 as grey with black at 0; the mask marks black.
        bitmap = CFX_DIBitmap::Create(w, h, DibFormat::kMask);
        if (bitmap)
            for (int y = 0; y < h; ++y) {
                // The pixmap's stride and the bitmap's pitch may differ, hence a copy for each
                // row.
                const uint8_t* s = samples + static_cast<size_t>(y) * stride;
                uint8_t* d = bitmap->GetScanline(y);
                for (int x = 0; x < w; ++x) d[x] = static_cast<uint8_t>(255 - s[x]);
            }
    } else if (!jbig2 && (n == 3 || n == 4)) {
        // MuPDF holds colour premultiplied, as the other decoders here deliver kBgra.
        bitmap = CFX_DIBitmap::Create(w, h, n == 4 ? DibFormat::kBgra : DibFormat::kBgr);
        if (bitmap)
            for (int y = 0; y < h; ++y)
                std::memcpy(bitmap->GetScanline(y), samples + static_cast<size_t>(y) * stride,
                            static_cast<size_t>(w) * n);
    }
    // Only after the copy, since samples points into the pixmap. This is reached for each pixmap,
    // also one whose layout was not taken.
    fz_drop_pixmap(ctx, pix);
    if (bitmap) {
        out = std::move(bitmap);
        status = kDecodeFinished;
    }
    return status;
}

}  // namespace

// Fills info from the file's header and picks the reader by signature, not by a name or a declared
// type.
int ReadImageInfo(const uint8_t* data, size_t size, ImageInfo& info) {
    info = ImageInfo{};
    if (!data || size == 0) return kDecodeNoData;
    int type = SignatureType(data, size);
    if (type == kImageUnknown) return kDecodeUnknownFormat;
    info.type = type;
    bool ok = false;
    switch (type) {
        case kImageJpeg: ok = ReadJpegInfo(data, size, info); break;
        case kImagePng: ok = ReadPngInfo(data, size, info); break;
        case kImageTiff: ok = ReadTiffInfo(data, size, info); break;
        case kImageJpx: ok = ReadJpxInfo(data, size, info); break;
        default:
            // MuPDF decodes a JBIG2 file already to read its size, so the
            // regions are checked first.
            ok = (type != kImageJbig2 || Jbig2SegmentsWithinBounds(data, size)) &&
                 (type != kImageGif || GifFramesFitScreen(data, size)) && ReadMuPdfInfo(data, size, info);
            // Runs after the MuPDF call and adds only the two metre fields.
            if (ok && type == kImageBmp) ReadBmpResolution(data, size, info);
            break;
    }
    if (!ok) {
        // A reader may have filled some fields before it failed. They are cleared, but the type
        // stays, so a caller can tell a damaged image from an unknown format.
        info = ImageInfo{};
        info.type = type;
        return kDecodeFailed;
    }
    return kDecodeFinished;
}

namespace {

// The first level from `level` on at which the reduced image fits the
// decode budget.
int RaiseJpxReduction(const ImageInfo& info, int level) {
    // The size after l halvings, rounded up: 5001 at level 3 is 626. Computed in 64 bits, as the
    // addition could pass the int range.
    auto reduced = [&](int l, int v) { return (static_cast<int64_t>(v) + (int64_t{1} << l) - 1) >> l; };
    // 20000 x 10000 pixels are over the budget of 67 108 864; at level 1 they are 10000 x 5000,
    // which fits. The search goes no further than level 16.
    while (level < 16 && static_cast<uint64_t>(reduced(level, info.width)) *
                                 static_cast<uint64_t>(reduced(level, info.height)) >
                             kMaxJpxPixels)
        ++level;
    return level;
}

}  // namespace

int ChooseJpxReduction(const ImageInfo& info) {
    if (info.type != kImageJpx) return 0;
    // Only an image with both sides above 4000 starts at level 3: 8000 x 6000 is decoded as 1000 x
    // 750, while 5000 x 3000 starts at level 0 and, being within the budget, stays there.
    return RaiseJpxReduction(info, info.width > 4000 && info.height > 4000 ? 3 : 0);
}

int DecodeImage(const uint8_t* data, size_t size, const ImageInfo& info, int reduction,
                std::unique_ptr<CFX_DIBitmap>& out) {
    // Emptied first, so no earlier bitmap survives a failure.
    out.reset();
    if (!data || size == 0) return kDecodeNoData;
    if (info.width <= 0 || info.height <= 0) return kDecodeFailed;
    switch (info.type) {
        // reduction counts for JPEG 2000 alone; DecodeJpeg works out its own from the size.
        case kImageJpeg: return DecodeJpeg(data, size, info, out);
        case kImagePng: {
            if (!CFX_DIBitmap::IsSizeAllowed(info.width, info.height)) return kDecodeFailed;
            out.reset(DecodePngRaw(data, size));
            return out ? kDecodeFinished : kDecodeFailed;
        }
        case kImageTiff: return DecodeTiff(data, size, info, out);
        case kImageJpx: {
            // Never below the level the decode budget needs, whatever the
            // caller asked for.
            reduction = RaiseJpxReduction(info, std::max(reduction, 0));
            return DecodeJpx(data, size, reduction, out);
        }
        case kImageBmp:
        case kImageGif:
        case kImageJbig2: return DecodeMuPdf(data, size, info, out);
        default: return kDecodeUnknownFormat;
    }
}

}  // namespace XK
